// The generator program: its three modes, into temporary folders, and an unwritable folder.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

// Takes the arguments by value so that the program's own path can be put in front of them. The
// result is compared with the exit codes 0, 1 and 2 below.
int run_generator(std::vector<std::string> args) {
    args.insert(args.begin(), TESSIK_GENERATOR);
    return tessik::wait_program(tessik::start_program(args, "/dev/null", "/dev/null"));
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(Generator, WritesTheSixExamplesAsTheBuildDid) {
    TempDir dir;
    ASSERT_EQ(run_generator({dir.path}), 0);
    for (int n : {65, 295, 263, 474, 317, 475}) {
        const std::string name = "/modelresults" + std::to_string(n) + ".txt";
        const std::string text = read_file(dir.path + name);
        // The size floor matters because a missing file reads as an empty string, and two missing
        // files would otherwise compare equal.
        EXPECT_GT(text.size(), 100000u) << name;
        EXPECT_TRUE(text == read_file(std::string(TESSIK_EXAMPLES_DIR) + name)) << name;
    }
}

TEST(Generator, UserRunCreatesTheRunFolders) {
    TempDir dir;
    ASSERT_EQ(run_generator({"--user-run", dir.path + "/run1"}), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path + "/run1/modelresults/modelresults120.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.path + "/run1/footwallposn/footwall120.txt"));
}

// Each picture is a PNG as wide as asked, about as high as a section of 2 to 2.5 km over 8 to 12 km
// (plus the box walls), with its layers in many colours and discs filling its lower half.
TEST(Generator, PicturesArePngsOfTheDiscsInLayerColours) {
    TempDir dir;
    ASSERT_EQ(run_generator({"--pictures", dir.path + "/pictures"}), 0);
    // The user run's model, 120, is drawn along with the six examples.
    for (int n : {65, 295, 263, 474, 317, 475, 120}) {
        const std::string path = dir.path + "/pictures/model" + std::to_string(n) + ".png";
        cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
        // On failure cairo returns an error surface, not null. The status must be checked before
        // the pixels are touched, since such a surface has no data.
        ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS) << path;
        const int width = cairo_image_surface_get_width(picture);
        const int height = cairo_image_surface_get_height(picture);
        EXPECT_EQ(width, 2400) << path;
        // Integer arithmetic gives the limits 369 and 800 pixels, matching sections 2 km high over
        // 13 km and 6 km.
        EXPECT_GT(height, 2400 * 2 / 13) << path;
        EXPECT_LT(height, 2400 * 2 / 6) << path;
        const unsigned char* data = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        std::set<std::uint32_t> colours;
        long filled = 0;
        for (int j = height / 2; j < height; ++j) {
            // The stride is in bytes and may exceed four times the width, so the row is located on
            // the byte pointer before the cast to 32-bit pixels.
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<long>(j) * stride);
            for (int i = 0; i < width; ++i) {
                // Drops the top byte, which holds alpha or is unused depending on the surface
                // format, so that equal colours compare equal.
                const std::uint32_t rgb = row[i] & 0xFFFFFFu;
                colours.insert(rgb);
                filled += rgb != 0xFFFFFFu ? 1 : 0;
            }
        }
        EXPECT_GT(colours.size(), 20u) << path;
        // At least 60 per cent of the lower half must not be white. For a height of 500 that means
        // more than 360000 of 600000 pixels.
        EXPECT_GT(filled, static_cast<long>(width) * (height - height / 2) * 6 / 10) << path;
        cairo_surface_destroy(picture);
    }
}

TEST(Generator, ReportsAFolderItCannotWrite) {
    TempDir dir;
    const std::string blocker = dir.path + "/not_a_folder";
    // A regular file in place of the folder makes the write fail even for root, whom permission
    // bits would not stop. The temporary stream closes the file at the end of this statement.
    std::ofstream(blocker) << "x";
    EXPECT_EQ(run_generator({blocker}), 1);
    EXPECT_EQ(run_generator({"--user-run", blocker}), 1);
    EXPECT_EQ(run_generator({"--pictures", blocker}), 1);
}

TEST(Generator, RejectsUnknownArguments) {
    // Exit code 2 stands for bad arguments, distinct from 1 for a folder that cannot be written.
    EXPECT_EQ(run_generator({}), 2);
    EXPECT_EQ(run_generator({"--no-such-mode", "x"}), 2);
}
