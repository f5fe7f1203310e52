/*
 * Reads owner and user passwords from a two-line stream, a tab-separated list keyed by path, or
 * the terminal, and converts them to the process code page. Failure is returned as an error text
 * rather than thrown. List keys go through normalisedPath, so a lookup must use a path normalised
 * the same way.
 */
#include "cli/password_source.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/code_page.h"

namespace quillmark::cli {
namespace {

bool readLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Passwords are typed in the terminal's UTF-8 and handed on in the process code page.
std::string toCodePage(const std::string& text) { return utf8ToCodePage(text); }

// Reads one line from the terminal with echo off; false when reading fails or is interrupted.
bool readHidden(int terminal, const char* prompt, std::string& line) {
    termios saved{};
    if (tcgetattr(terminal, &saved) != 0) return false;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The line feed is still echoed, so the next prompt starts on a line of its own.
    quiet.c_lflag |= ECHONL;
    // Echo goes off (and anything typed ahead is dropped) before the prompt shows, so nothing
    // typed in answer to it can ever be echoed.
    if (tcsetattr(terminal, TCSAFLUSH, &quiet) != 0) return false;
    if (write(terminal, prompt, std::char_traits<char>::length(prompt)) < 0) {
        tcsetattr(terminal, TCSANOW, &saved);
        return false;
    }
    line.clear();
    bool ok = true;
    for (;;) {
        char c = 0;
        ssize_t got = read(terminal, &c, 1);
        if (got < 0 && errno == EINTR) {
            ok = false;  // a stop request while typing
            break;
        }
        if (got <= 0) {
            // At end of input, text already typed counts as an answer, while nothing typed is a
            // failure. An empty line ended with Enter leaves ok true, so an empty password can be
            // given.
            ok = got == 0 && !line.empty();
            break;
        }
        if (c == '\n') break;
        line.push_back(c);
    }
    // Reached from every exit of the loop; otherwise the terminal would stay without echo after
    // the program ends.
    tcsetattr(terminal, TCSANOW, &saved);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return ok;
}

}  // namespace

PasswordLoad readPasswordFile(std::istream& in) {
    RowPasswords passwords;
    std::string line;
    if (readLine(in, line)) passwords.owner = toCodePage(line);
    if (readLine(in, line)) passwords.user = toCodePage(line);
    // A missing line is not an error: its password stays empty. Only a failed read is.
    if (in.bad()) return {std::nullopt, "cannot read the password file"};
    return {passwords, {}};
}

PasswordListLoad readPasswordList(std::istream& in) {
    PasswordListLoad load;
    std::string line;
    int number = 0;
    while (readLine(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) {
            load.error = "line " + std::to_string(number) + " of the password list is not PATH<tab>OWNER<tab>USER";
            // One malformed line rejects the whole list, so the entries gathered before it are
            // dropped.
            load.byPath.clear();
            return load;
        }
        RowPasswords passwords;
        std::string rest = line.substr(tab + 1);
        std::size_t second = rest.find('\t');
        // For "a.pdf<tab>x<tab>y" the owner is "x" and the user "y". Without a second tab, the
        // whole rest is the owner password and the user password stays empty; further tabs belong
        // to the user password.
        passwords.owner = toCodePage(rest.substr(0, second));
        if (second != std::string::npos) passwords.user = toCodePage(rest.substr(second + 1));
        // A later line for the same path replaces the earlier one.
        load.byPath[normalisedPath(line.substr(0, tab))] = passwords;
    }
    if (in.bad()) load.error = "cannot read the password list";
    return load;
}

// Works on the text alone: in "/work", "a/../b.pdf" becomes "/work/b.pdf", without resolving links
// or needing the file to exist.
std::string normalisedPath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    return absolute.lexically_normal().string();
}

PasswordLoad promptForPasswords() {
    // Opening the terminal itself lets the prompt work while standard input is redirected.
    int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (terminal < 0) return {std::nullopt, "--ask-password needs a terminal to ask on"};
    RowPasswords passwords;
    std::string line;
    bool ok = readHidden(terminal, "Owner password: ", line);
    passwords.owner = toCodePage(line);
    if (ok) ok = readHidden(terminal, "User password: ", line);
    passwords.user = toCodePage(line);
    close(terminal);
    if (!ok) return {std::nullopt, "no passwords were entered"};
    return {passwords, {}};
}

}  // namespace quillmark::cli
