#pragma once
// Where the console takes the owner and user passwords of protected files from: a file of two
// lines, a tab-separated list per file, or a prompt on the terminal without echo. Never the
// argument list. Passwords are handed on in the process code page and never printed.

#include <istream>
#include <map>
#include <optional>
#include <string>

#include "batch/conversion_host.h"

namespace quillmark::cli {

struct PasswordLoad {
    std::optional<RowPasswords> passwords;
    std::string error;  // names the file and line, never a password
};

// First line the owner password, second line the user password (either may be empty or missing).
// Line ends ("\n" or "\r\n") are not part of a password.
PasswordLoad readPasswordFile(std::istream& in);

struct PasswordListLoad {
    std::map<std::string, RowPasswords> byPath;  // keys: normalisedPath() of the listed paths
    std::string error;
};

// Lines "PATH<tab>OWNER<tab>USER" (USER may be missing, the user password then being empty);
// blank lines and lines starting with '#' are skipped. A line without a tab is an error.
PasswordListLoad readPasswordList(std::istream& in);

// An absolute, lexically normal path ("a/../b.pdf" and "./b.pdf" name the same file), so the list
// and the command line agree however a file is written.
std::string normalisedPath(const std::string& path);

// Asks for the owner and the user password on the controlling terminal with echo switched off.
// Nothing (and the error) when there is no terminal or the prompt is interrupted.
PasswordLoad promptForPasswords();

}  // namespace quillmark::cli
