#include "platform/process_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quillmark {
namespace {

// The whole of /proc/PID/NAME, empty when it cannot be read. Plain reads: a process that ends
// while it is read makes read() fail with ESRCH, which a stream buffer would turn into an exception.
std::string readProcFile(pid_t pid, const char* name) {
    std::string text;
    int fd = ::open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

// The state letter and process group from /proc/PID/stat; false when the process is gone. The
// command name in parentheses may hold anything, so the fields are read after its last ')'.
bool readStat(pid_t pid, char& state, pid_t& group) {
    std::string stat = readProcFile(pid, "stat");
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return false;
    state = stat[close + 2];
    // Fields after the name: state, parent, group.
    const char* cursor = stat.c_str() + close + 3;
    char* end = nullptr;
    std::strtol(cursor, &end, 10);  // parent
    group = static_cast<pid_t>(std::strtol(end, &end, 10));
    return true;
}

template <typename Wanted>
std::vector<pid_t> scanProcesses(Wanted wanted) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        long number = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || number <= 0) continue;
        pid_t pid = static_cast<pid_t>(number);
        char state = 0;
        pid_t group = 0;
        if (!readStat(pid, state, group) || state == 'Z' || state == 'X') continue;
        if (wanted(pid, group)) found.push_back(pid);
    }
    closedir(proc);
    return found;
}

}  // namespace

std::vector<pid_t> livingProcessesInGroup(pid_t group) {
    return scanProcesses([group](pid_t, pid_t processGroup) { return processGroup == group; });
}

std::vector<pid_t> livingProcessesWithArgument(const std::string& argument) {
    const pid_t self = getpid();
    return scanProcesses([&](pid_t pid, pid_t) {
        if (pid == self) return false;
        std::string arguments = readProcFile(pid, "cmdline");
        std::size_t start = 0;
        while (start < arguments.size()) {
            std::size_t end = arguments.find('\0', start);
            if (end == std::string::npos) end = arguments.size();
            if (arguments.compare(start, end - start, argument) == 0) return true;
            start = end + 1;
        }
        return false;
    });
}

bool processIsAlive(pid_t pid) {
    if (pid <= 0) return false;
    if (kill(pid, 0) != 0 && errno == ESRCH) return false;
    char state = 0;
    pid_t group = 0;
    if (!readStat(pid, state, group)) return kill(pid, 0) == 0 || errno == EPERM;
    return state != 'Z' && state != 'X';
}

}  // namespace quillmark
