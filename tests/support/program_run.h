// Starting a program as a child process with its two output streams in files, and waiting for it
// (for the tests and benchmarks that run the built programs).
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tessik {

// Starts argv[0] with the arguments argv, its standard output into out_path and its standard error
// into err_path (each created or emptied, relative paths from the test's directory), in the
// working directory cwd when one is given; returns the pid, or -1 when it could not fork.
inline pid_t start_program(const std::vector<std::string>& argv, const std::string& out_path,
                           const std::string& err_path, const std::string& cwd = std::string()) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0 ||
            (!cwd.empty() && ::chdir(cwd.c_str()) != 0)) {
            ::_exit(126);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// Waits for pid: its exit code, or -1 when it was not started or did not exit normally.
inline int wait_program(pid_t pid) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace tessik
