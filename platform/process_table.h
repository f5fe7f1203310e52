#pragma once
// What the process table says about other processes: which are alive in a process group, which
// name a given argument. Zombies count as gone: they have exited and wait only to be reaped.

#include <string>
#include <sys/types.h>
#include <vector>

namespace quillmark {

// Processes of the group that have not exited.
std::vector<pid_t> livingProcessesInGroup(pid_t group);

// Processes of this user, other than this one, that have not exited and have an argument equal to
// the given text.
std::vector<pid_t> livingProcessesWithArgument(const std::string& argument);

// Whether a process of that number exists and has not exited.
bool processIsAlive(pid_t pid);

}  // namespace quillmark
