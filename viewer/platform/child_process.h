// Child processes of the pipeline: started from an argument vector without a shell, in a given
// working directory, with standard output and error going to a log file.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tessik {

struct SpawnResult {
    pid_t pid = -1;    // -1 when the program could not be started
    std::string error; // why not, e.g. "./rastermodel: No such file or directory"
};

// Starts argv[0] (searched on PATH when it holds no "/", else taken relative to cwd) with
// stdin from /dev/null and stdout and stderr appended to a fresh log_path (relative paths are
// taken relative to cwd).
SpawnResult spawn_child(const std::vector<std::string>& argv, const std::string& cwd, const std::string& log_path);

enum class ReapState { running, exited, lost };

struct ReapResult {
    ReapState state = ReapState::running;
    int exit_code = 0; // exit status, or 128 + signal number for a child killed by a signal
};

// Non-blocking check whether the child has ended.
ReapResult reap_child(pid_t pid);

// Asks the child to stop (SIGTERM), waits up to grace_ms for it and then kills it (SIGKILL);
// the child is reaped either way and its result returned.
ReapResult stop_child(pid_t pid, int grace_ms = 2000);

} // namespace tessik
