// Starting and ending the independent programs the tests run as peers (the telnet servers,
// ser2net). A peer starts with a clean signal state (nothing blocked, every signal at its
// default, whatever the test process has set up), with exactly the environment it is given,
// and with none of the test process's descriptors beyond the three standard ones (other tests'
// sockets and terminals stay where they are). It is ended with SIGTERM, with SIGKILL when it
// has not gone in time, and reaped.
//
// Plain POSIX, no test framework: the GoogleTest tests and the end-to-end tests both use it.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace korvane::testing {

// Starts the program at the path args[0] with `args`, `environment` ("NAME=value" entries)
// and the standard descriptors `actions` sets up (closing every other descriptor is added to
// them); as the leader of a process group of its own when `ownGroup`. The pid, or -1.
pid_t StartPeer(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                posix_spawn_file_actions_t& actions, bool ownGroup);

// Ends a peer StartPeer started: SIGTERM to it (to its whole group when `group`), SIGKILL once
// `ms` have passed and it still runs; reaped either way.
void StopPeer(pid_t pid, bool group, int ms);

}  // namespace korvane::testing
