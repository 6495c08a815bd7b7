// The generator program: its three modes, into temporary folders, and an unwritable folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ScratchDir {
    std::string path;
    ScratchDir() {
        char pattern[] = "/tmp/tessik_models_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
};

int run_generator(const std::string& args) {
    const std::string cmd = std::string("'") + TESSIK_GENERATOR + "' " + args + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(Generator, WritesTheSixExamplesAsTheBuildDid) {
    ScratchDir dir;
    ASSERT_EQ(run_generator("'" + dir.path + "'"), 0);
    for (int n : {65, 295, 263, 474, 317, 475}) {
        const std::string name = "/modelresults" + std::to_string(n) + ".txt";
        const std::string text = read_file(dir.path + name);
        EXPECT_GT(text.size(), 100000u) << name;
        EXPECT_TRUE(text == read_file(std::string(TESSIK_EXAMPLES_DIR) + name)) << name;
    }
}

TEST(Generator, UserRunCreatesTheRunFolders) {
    ScratchDir dir;
    ASSERT_EQ(run_generator("--user-run '" + dir.path + "/run1'"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path + "/run1/modelresults/modelresults120.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.path + "/run1/footwallposn/footwall120.txt"));
}

TEST(Generator, ReportsAFolderItCannotWrite) {
    ScratchDir dir;
    const std::string blocker = dir.path + "/not_a_folder";
    std::ofstream(blocker) << "x";
    EXPECT_EQ(run_generator("'" + blocker + "'"), 1);
    EXPECT_EQ(run_generator("--user-run '" + blocker + "'"), 1);
}

TEST(Generator, RejectsUnknownArguments) {
    EXPECT_EQ(run_generator(""), 2);
    EXPECT_EQ(run_generator("--no-such-mode x"), 2);
}
