// Child processes and the single-instance lock of the platform layer (no display needed).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "viewer/platform/child_process.h"
#include "viewer/platform/single_instance.h"

using namespace tessik;

namespace {

// Starts real child processes with spawn_child, follows them through reap_child or stop_child, and
// then takes and releases the instance lock on real files. Each test works in a temporary
// directory of its own, which holds its scripts, logs and lock files. wait_for turns the polling
// reap_child into a bounded wait of 500 rounds of 10 ms, about five seconds.
ReapResult wait_for(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        ReapResult result = reap_child(pid);
        if (result.state != ReapState::running) {
            return result;
        }
        usleep(10000);
    }
    return ReapResult{};
}

void write_script(const TempWorkDir& dir, const std::string& name, const std::string& body) {
    dir.write(name, "#!/bin/sh\n" + body);
    // The scripts are started by path, which needs the execute permission.
    chmod(dir.file(name).c_str(), 0755);
}

} // namespace

TEST(PlatformChild, OutputAndErrorGoToTheLogAndTheExitCodeComesBack) {
    TempWorkDir dir(false);
    SpawnResult child = spawn_child({"/bin/sh", "-c", "echo to-out; echo to-err >&2; exit 3"}, dir.path, "stage.log");
    ASSERT_GT(child.pid, 0) << child.error;
    ReapResult result = wait_for(child.pid);
    EXPECT_EQ(result.state, ReapState::exited);
    EXPECT_EQ(result.exit_code, 3);
    // The shell runs the two echoes one after the other, so the order is fixed, and neither stream
    // may overwrite the other in the shared log.
    EXPECT_EQ(dir.read("stage.log"), "to-out\nto-err\n");
}

TEST(PlatformChild, RunsARelativeProgramInTheGivenDirectoryWithStdinClosed) {
    TempWorkDir dir(false);
    // cat returns at once when its input is /dev/null rather than the viewer's terminal.
    write_script(dir, "stage", "pwd\ncat\n");
    SpawnResult child = spawn_child({"./stage"}, dir.path, "stage.log");
    ASSERT_GT(child.pid, 0) << child.error;
    EXPECT_EQ(wait_for(child.pid).exit_code, 0);
    // The temporary directory may lie behind a symbolic link, while pwd prints the resolved path
    // here.
    EXPECT_EQ(dir.read("stage.log"), std::filesystem::canonical(dir.path).string() + "\n");
}

TEST(PlatformChild, StartFailuresNameTheFileAndTheReason) {
    TempWorkDir dir(false);
    struct Case {
        std::vector<std::string> argv;
        std::string log;
        std::string expected; // part of the error text
    };
    // A name with a slash is reported joined to the working directory, hence "/./"; a bare name is
    // looked up on PATH and reported as given. The third program is fine but its log cannot be
    // opened.
    const Case cases[] = {
        {{"./rastermodel"}, "rastermodel.log", dir.path + "/./rastermodel: No such file or directory"},
        {{"no-such-program-on-path"}, "x.log", "no-such-program-on-path: No such file or directory"},
        {{"/bin/true"}, "missing/x.log", dir.path + "/missing/x.log: No such file or directory"},
        {{}, "x.log", "no program given"},
    };
    for (const Case& c : cases) {
        SpawnResult child = spawn_child(c.argv, dir.path, c.log);
        // A failed start has to come back from spawn_child itself, not later as the exit code of a
        // child.
        EXPECT_EQ(child.pid, -1);
        EXPECT_NE(child.error.find(c.expected), std::string::npos) << child.error;
    }
}

TEST(PlatformChild, StopEndsWithTermAndFallsBackToKill) {
    TempWorkDir dir(false);
    SpawnResult polite = spawn_child({"/bin/sleep", "30"}, dir.path, "a.log");
    ASSERT_GT(polite.pid, 0);
    // reap_child must answer at once while the child still sleeps.
    EXPECT_EQ(reap_child(polite.pid).state, ReapState::running);
    ReapResult ended = stop_child(polite.pid, 2000);
    EXPECT_EQ(ended.state, ReapState::exited);
    // A death by signal is given as 128 plus the signal number, as shells do: SIGTERM is 15, so
    // 143.
    EXPECT_EQ(ended.exit_code, 128 + 15);

    write_script(dir, "stubborn", "trap '' TERM\necho ready\nwhile :; do sleep 0.05; done\n");
    SpawnResult stubborn = spawn_child({"./stubborn"}, dir.path, "b.log");
    ASSERT_GT(stubborn.pid, 0);
    // The script prints "ready" only after it ignores TERM. Stopping it earlier could end it with
    // 143 and never reach the fallback. The wait is limited to about two seconds.
    for (int i = 0; i < 200 && dir.read("b.log").empty(); ++i) {
        usleep(10000); // trap installed
    }
    auto start = std::chrono::steady_clock::now();
    ended = stop_child(stubborn.pid, 300);
    auto waited = std::chrono::steady_clock::now() - start;
    // SIGKILL is 9, so 137 shows that the script survived TERM.
    EXPECT_EQ(ended.exit_code, 128 + 9);
    // The grace period is 300 ms; the bound leaves 50 ms of slack.
    EXPECT_GE(waited, std::chrono::milliseconds(250));
}

TEST(PlatformInstanceLock, SecondHolderIsRefusedUntilTheFirstReleases) {
    TempWorkDir dir(false);
    std::string path = dir.file("tessikseisviewMutex.lock");
    int first = -1;
    int second = -1;
    ASSERT_EQ(acquire_instance_lock(path, first), InstanceLock::acquired);
    // Both holders are in this one process, so the lock must belong to the open file; a lock owned
    // by the process would be granted twice.
    EXPECT_EQ(acquire_instance_lock(path, second), InstanceLock::held_elsewhere);
    EXPECT_EQ(second, -1);
    release_instance_lock(first);
    EXPECT_EQ(first, -1);
    ASSERT_EQ(acquire_instance_lock(path, second), InstanceLock::acquired);
    release_instance_lock(second);
    int none = -1;
    // A folder that does not exist is told apart from a lock someone else holds.
    EXPECT_EQ(acquire_instance_lock(dir.file("missing/lock"), none), InstanceLock::unavailable);
}

// In a shared /tmp another user could plant a link at the lock's name: it is not followed, and the
// file it points to is neither created nor touched.
TEST(PlatformInstanceLock, LinkAtTheLockNameIsNotFollowed) {
    TempWorkDir dir(false);
    const std::string target = dir.file("elsewhere.txt");
    const std::string link = dir.file("tessikseisviewMutex.lock");
    // The link's target does not exist, so following the link while creating the lock file would
    // make it appear.
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    int fd = -1;
    EXPECT_EQ(acquire_instance_lock(link, fd), InstanceLock::unavailable);
    EXPECT_EQ(fd, -1);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(PlatformInstanceLock, LockFileLivesInTheRuntimeDirectoryElseInTmpPerUser) {
    TempWorkDir dir(false);
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied because the setenv calls below may invalidate the pointer from getenv.
    std::string previous = saved != nullptr ? saved : "";
    setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1);
    EXPECT_EQ(instance_lock_path(), dir.path + "/tessikseisviewMutex.lock");
    std::string per_user = "/tmp/tessikseisviewMutex-" + std::to_string(getuid()) + ".lock";
    // The variable is set but names no existing directory, which must give the same fallback as an
    // unset one.
    setenv("XDG_RUNTIME_DIR", dir.file("gone").c_str(), 1);
    EXPECT_EQ(instance_lock_path(), per_user);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(instance_lock_path(), per_user);
    // If the variable was not set at the start, the unsetenv above has already restored that
    // state.
    if (saved != nullptr) {
        setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    }
}
