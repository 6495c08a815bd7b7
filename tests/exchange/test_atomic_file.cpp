// Whole-file replacement: a failed write leaves the old file byte for byte and no temporary file;
// a completed one replaces it whole, with the permissions of a new file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "exchange/atomic_file.h"
#include "exchange/grid_files.h"
#include "exchange/seismic_parameters.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

using namespace tessik;

namespace fs = std::filesystem;

namespace {

// A directory is iterated in no fixed order, so the names are sorted before they are compared.
// Tests compare the whole list with the one name they expect, so a stray temporary file fails the
// check as surely as a missing target.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Takes a full path, for files that lie below a mounted folder. A file that cannot be opened reads
// as an empty string, not as an error.
std::string read_path(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string kOld = "the file as it was saved before\n";

} // namespace

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporaryFile) {
    TempWorkDir dir(false);
    dir.write("out.txt", kOld);
    ASSERT_EQ(replace_file(dir.file("out.txt"), "new text\n", Durability::synced), "");
    EXPECT_EQ(dir.read("out.txt"), "new text\n");
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"out.txt"});
    // A new file gets 0666 without the umask, as a plain open would give it.
    const mode_t mask = ::umask(022);
    ASSERT_EQ(replace_file(dir.file("fresh.txt"), "x", Durability::renamed), "");
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(dir.file("fresh.txt").c_str(), &info), 0);
    // The mask 0777 drops the file type bits from st_mode. With umask 022, 0666 & ~022 gives 0644.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// Job threads replace files and create folders side by side: every file comes out 0644 and every
// folder 0755 under umask 022, and the process's umask is still 022 afterwards. Reading the umask by
// setting it to 0 for a moment, once a thread at a time, let an overlap leave the process at umask 0.
TEST(AtomicFile, ThreadsSideBySideKeepTheUmask) {
    TempWorkDir dir(false);
    // The umask belongs to the whole process, so it is set once before the threads start. The old
    // value is kept so that the test can put it back.
    const mode_t before = ::umask(022);
    constexpr int kThreads = 8;
    constexpr int kFiles = 150;
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run. dir and failed
        // are captured by reference, which holds because the threads are joined before either goes
        // out of scope.
        threads.emplace_back([&dir, &failed, t] {
            for (int i = 0; i < kFiles; ++i) {
                // Each name is used once, for example t3_17, so the threads share nothing but the
                // process state under test.
                const std::string folder = dir.file("t" + std::to_string(t) + "_" + std::to_string(i));
                fs::create_directory(folder);
                // An empty string means success. The workers only count failures, and the main
                // thread asserts on the total after the join.
                failed += replace_file(folder + "/f.txt", "x").empty() ? 0 : 1;
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(failed, 0);
    // umask can only be read by setting it, so this one call both restores the caller's mask and
    // returns the one the threads left behind.
    const mode_t after = ::umask(before);
    EXPECT_EQ(after, 022u);
    int wrong = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path)) {
        struct stat info {};
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        // A folder made while the umask was 0 would show 0777 and a file 0666, so a brief slip in
        // one thread stays visible here. 8 threads with 150 rounds leave 1200 folders and 1200
        // files to look at.
        wrong += (info.st_mode & 0777) != (S_ISDIR(info.st_mode) ? 0755u : 0644u);
    }
    EXPECT_EQ(wrong, 0) << "of " << 2 * kThreads * kFiles << " files and folders";
}

TEST(AtomicFile, WriteFailingMidwayLeavesTheOldFileByteForByte) {
    TempWorkDir dir(false);
    // Each output is well past the 65,536 bytes allowed below, so each writer fails partway:
    // 1,048,576 bytes of plain text, 40,000 text values of 17 bytes each (680,000), and 90,000
    // floats of 4 bytes each (360,000). The lambdas capture nothing, which lets them convert to
    // plain function pointers.
    const struct {
        const char* what;
        std::string (*write)(const std::string& path);
    } writers[] = {
        {"replace_file", [](const std::string& p) { return replace_file(p, std::string(1 << 20, 'x')); }},
        {"write_text_grid",
         [](const std::string& p) {
             const std::vector<double> grid(200 * 200, 1.5);
             return write_text_grid(p, {grid.data(), 200, 200});
         }},
        {"write_binary_floats",
         [](const std::string& p) {
             const std::vector<double> grid(300 * 300, 1.5);
             return write_binary_floats(p, {grid.data(), 300, 300});
         }},
    };
    for (const auto& w : writers) {
        dir.write("out.txt", kOld);
        std::string failure;
        {
            // The limit lives only in this block, so the checks below and the next round's setup
            // run without it.
            FileSizeLimit limit(64 * 1024);
            testing::internal::CaptureStderr();
            failure = w.write(dir.file("out.txt"));
            testing::internal::GetCapturedStderr();
        }
        // "File too large" is the system's text for EFBIG. The message must name the target the
        // caller asked for, not a temporary file.
        EXPECT_NE(failure.find(dir.file("out.txt") + ": File too large"), std::string::npos) << w.what << failure;
        EXPECT_EQ(dir.read("out.txt"), kOld) << w.what;
        EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"out.txt"}) << w.what;
    }
}

TEST(AtomicFile, FullSmallFileSystemLeavesTheOldFile) {
    TempWorkDir dir(false);
    const std::string mount_point = dir.file("small");
    fs::create_directory(mount_point);
    if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    }
    // Locals are destroyed in reverse order, so this unmounts the small file system before dir
    // goes away, also when an ASSERT leaves the test early.
    struct Unmount {
        std::string point;
        ~Unmount() { ::umount(point.c_str()); }
    } unmount{mount_point};
    const std::string path = mount_point + "/seisparams.txt";
    {
        SeismicParameters params;
        ASSERT_EQ(write_seismic_parameters(params, path), "");
    }
    const std::string saved = read_path(path);
    // 256 KiB cannot fit into the 64 KiB mount, so the write runs out of space while the saved
    // file still occupies its place. A rename cannot cross file systems, so the new contents have
    // to be written on this same mount.
    const std::string failure = replace_file(path, std::string(256 * 1024, 'x'), Durability::synced);
    EXPECT_NE(failure.find(": No space left on device"), std::string::npos) << failure;
    EXPECT_EQ(read_path(path), saved);
    EXPECT_EQ(names_in(mount_point), std::vector<std::string>{"seisparams.txt"});
}

TEST(AtomicFile, FolderInThePlaceIsRefusedAndDevicesAreWrittenInPlace) {
    TempWorkDir dir(false);
    fs::create_directory(dir.file("busy"));
    EXPECT_EQ(replace_file(dir.file("busy"), "x"), dir.file("busy") + ": Is a directory");
    EXPECT_TRUE(fs::is_directory(dir.file("busy")));
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"busy"});
    // Renaming a regular file over a device path would replace the device node itself, so the test
    // checks afterwards that the path is still a character device.
    EXPECT_EQ(replace_file("/dev/null", "x"), "");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // On Linux, writes to /dev/full fail with ENOSPC, which exercises the error report of the
    // in-place path. The device is not present everywhere, hence the check.
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(replace_file("/dev/full", std::string(8192, 'x')), "/dev/full: No space left on device");
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
    EXPECT_EQ(replace_file(dir.file("missing/out.txt"), "x"),
              dir.file("missing/out.txt") + ": No such file or directory");
}

TEST(AtomicFile, LinkKeepsPointingAtTheReplacedFile) {
    TempWorkDir dir(false);
    dir.write("real.txt", kOld);
    // Renaming onto the link's own path would turn link.txt into a regular file and leave real.txt
    // with the old text. The link has to be followed to its target first.
    fs::create_symlink(dir.file("real.txt"), dir.file("link.txt"));
    ASSERT_EQ(replace_file(dir.file("link.txt"), "new\n"), "");
    EXPECT_TRUE(fs::is_symlink(dir.file("link.txt")));
    EXPECT_EQ(dir.read("real.txt"), "new\n");
}

TEST(AtomicFile, AbandonedReplacementLeavesTheOldFile) {
    TempWorkDir dir(false);
    dir.write("out.txt", kOld);
    AtomicFile out;
    ASSERT_EQ(open_atomic_file(dir.file("out.txt"), Durability::renamed, out), "");
    // Four bytes are already written when the replacement is given up, so abandoning must discard
    // them and remove the temporary file.
    atomic_write(out, "half", 4);
    abandon_atomic_file(out);
    EXPECT_EQ(dir.read("out.txt"), kOld);
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"out.txt"});
    // A failure found by the caller (here ENOMEM) is reported and nothing is renamed.
    ASSERT_EQ(open_atomic_file(dir.file("out.txt"), Durability::renamed, out), "");
    atomic_write(out, "half", 4);
    EXPECT_EQ(commit_atomic_file(out, ENOMEM), dir.file("out.txt") + ": Cannot allocate memory");
    EXPECT_EQ(dir.read("out.txt"), kOld);
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"out.txt"});
}
