// Every seed and every saved finding of the fuzz targets, fed to the entry its target calls: under
// the sanitizer build a fault shows here as it did in the fuzzer. The findings' fixes are checked
// by what the readers now answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "depthmig/text_grid.h"
#include "exchange/grid_files.h"
#include "exchange/parameter_ranges.h"
#include "fuzz/fuzz_entries.h"

using namespace tessik;

namespace fs = std::filesystem;

namespace {

const std::string kSource = TESSIK_SOURCE_DIR;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The seed fixtures of a target (fuzz/seeds.txt) and the files of tests/data/fuzz/<target>/.
std::vector<fs::path> corpus_of(const std::string& name) {
    std::vector<fs::path> files;
    std::istringstream seeds(read_bytes(kSource + "/fuzz/seeds.txt"));
    std::string target;
    std::string fixture;
    std::string line;
    while (std::getline(seeds, line)) {
        std::istringstream words(line);
        if (words >> target >> fixture && target == name) {
            files.push_back(kSource + "/tests/data/" + fixture);
        }
    }
    const fs::path own = kSource + "/tests/data/fuzz/" + name;
    if (fs::is_directory(own)) {
        for (const auto& entry : fs::directory_iterator(own)) {
            files.push_back(entry.path());
        }
    }
    return files;
}

} // namespace

TEST(FuzzReplay, EveryTargetRunsItsSeedsAndFindings) {
    for (const FuzzTarget& target : fuzz_targets()) {
        const std::vector<fs::path> files = corpus_of(target.name);
        EXPECT_FALSE(files.empty()) << target.name << " has no seed";
        for (const fs::path& file : files) {
            ASSERT_TRUE(fs::exists(file)) << file;
            const std::string bytes = read_bytes(file);
            EXPECT_EQ(target.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0)
                << target.name << ": " << file;
        }
    }
}

// A dimension file of 14 x 222312314 asked the viewer's binary grid reader for 12 GB of floats.
TEST(FuzzFindings, DimensionFileCannotDecideAnAllocationBeyondTheGridLimit) {
    const std::string path = kSource + "/tests/data/fuzz/grid_dims/oom_dims_beyond_memory";
    GridDims dims;
    ASSERT_EQ(read_grid_dims(path, dims), "");
    EXPECT_EQ(dims.rows, 14);
    EXPECT_EQ(dims.cols, 222312314);
    std::vector<float> values(3, 7.0f);
    std::size_t floats_read = 99;
    EXPECT_EQ(read_float_grid(path, std::size_t(dims.rows) * std::size_t(dims.cols), values, floats_read),
              path + ": 3112372396 cells is above the limit of 268435456");
    EXPECT_EQ(values, std::vector<float>(3, 7.0f)) << "left untouched";
    EXPECT_EQ(floats_read, 99u) << "left untouched";
    EXPECT_EQ(read_float_grid(path, 4, values, floats_read), "");
    EXPECT_EQ(floats_read, 4u);
}

// A long first row over many short rows once asked for a padded grid of 2.56e8 doubles (2 GB,
// padded_to_two_gigabytes.txt); padding may now need at most four cells per number plus 2^20.
TEST(FuzzFindings, TextMatrixPaddedBeyondTheGridLimitIsRefusedWithTheSizes) {
    const std::string path = kSource + "/tests/data/fuzz/text_grid/wide_first_row_then_short_rows.txt";
    try {
        load_text_grid(path);
        FAIL() << "not refused";
    } catch (const std::length_error& e) {
        EXPECT_EQ(std::string(e.what()), path +
                                             " has 1100 rows of 1100 values but holds 2199 numbers: padding "
                                             "its short rows needs 1.21e+06 cells, more than the limit of "
                                             "1.05737e+06");
    }
}
