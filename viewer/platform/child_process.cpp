// Child processes through posix_spawn: no shell, explicit working directory, output to a log file.
#include "viewer/platform/child_process.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with its output going to a log, polls it without blocking, and stops it on
// request. The pid from a successful start is what the caller hands to the other two functions.
// Either of them collects the exit status once the child has ended, and a status can be collected
// only once, so the first result other than running must be kept. The environment declared here is
// passed on to the child unchanged.
extern char** environ;

namespace tessik {

namespace {

std::string join_path(const std::string& dir, const std::string& path) {
    // With "/work", "run.log" becomes "/work/run.log", while "/tmp/run.log" stays as it is.
    if (path.empty() || path[0] == '/' || dir.empty()) {
        return path;
    }
    return dir + "/" + path;
}

ReapResult result_of_status(int status) {
    ReapResult result;
    result.state = ReapState::exited;
    if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // A child killed by SIGKILL, signal 9, reports 137.
        result.exit_code = 128 + WTERMSIG(status);
    }
    return result;
}

void sleep_ms(int ms) {
    // Nanoseconds must stay below one second, hence the split: 1500 ms becomes 1 s and 500000000
    // ns.
    timespec pause{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

} // namespace

SpawnResult spawn_child(const std::vector<std::string>& argv, const std::string& cwd, const std::string& log_path) {
    SpawnResult result;
    if (argv.empty() || argv[0].empty()) {
        result.error = "no program given";
        return result;
    }
    std::string log_file = join_path(cwd, log_path);
    // Opened here in the parent, so a failure can name the log. Close-on-exec drops this
    // descriptor in the child, but the duplicates on 1 and 2 survive and share one file offset.
    int log_fd = open(log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log_fd < 0) {
        result.error = log_file + ": " + std::strerror(errno);
        return result;
    }

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) {
        // The pointers borrow the caller's strings, which outlive the spawn call; the list must
        // end with a null pointer.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, log_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, log_fd, 2);
    if (!cwd.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    }

    // A fresh signal mask and default dispositions, whatever the toolkit set up for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t no_signals;
    sigset_t all_signals;
    sigemptyset(&no_signals);
    sigfillset(&all_signals);
    posix_spawnattr_setsigmask(&attributes, &no_signals);
    posix_spawnattr_setsigdefault(&attributes, &all_signals);
    // Without these flags the mask and signal set stored above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    bool search_path = argv[0].find('/') == std::string::npos;
    pid_t pid = -1;
    int rc = search_path ? posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ)
                         : posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(log_fd);
    // The spawn functions return the error number instead of setting errno.
    if (rc != 0) {
        result.error = join_path(cwd, argv[0]) + ": " + std::strerror(rc);
        return result;
    }
    result.pid = pid;
    return result;
}

ReapResult reap_child(pid_t pid) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == 0) {
        return ReapResult{};
    }
    if (done == pid) {
        return result_of_status(status);
    }
    ReapResult lost;
    lost.state = ReapState::lost;
    return lost;
}

ReapResult stop_child(pid_t pid, int grace_ms) {
    // Polling first avoids signalling a pid whose child has already ended.
    ReapResult result = reap_child(pid);
    if (result.state != ReapState::running) {
        return result;
    }
    kill(pid, SIGTERM);
    // A grace of 2000 ms allows up to 100 polls; zero goes straight to SIGKILL.
    for (int waited = 0; waited < grace_ms; waited += 20) {
        result = reap_child(pid);
        if (result.state != ReapState::running) {
            return result;
        }
        sleep_ms(20);
    }
    kill(pid, SIGKILL);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid) {
        return result_of_status(status);
    }
    result.state = ReapState::lost;
    return result;
}

} // namespace tessik
