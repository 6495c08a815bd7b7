// The two processing programs one after the other, as the viewer runs them: every output file's
// format and size, and the exit codes that stop a run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_test_support.h"
#include "tests/support/program_run.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) { return read_whole_file(path); }

void write_file(const fs::path& path, const std::string& text) { write_text_file(path, text); }

// A private working directory with ./seismicprocessing/ in it, removed at the end.
struct WorkDir : ProcessingDir {
    fs::path root{dir.path};
    RunResult run(const char* program) const {
        RunResult r;
        r.code = tessik::wait_program(tessik::start_program({program}, (root / "stdout.txt").string(),
                                                            (root / "stderr.txt").string(), root.string()));
        r.out = read_file(root / "stdout.txt");
        r.err = read_file(root / "stderr.txt");
        return r;
    }
};

// The viewer's parameter file, with a short record and few padding traces to keep the run small.
const char* const kParameters =
    "# Seismic Parameters Configuration\n"
    "DX = 20.00\nDZ = 20.00\nV = 3.00\nAP = 1.00\nf0 = 25.00\nn_ref = 5\npad_x = 10\nnt = 200\n"
    "noise_db = 6.00\nadd_noise = 1.00\nnoise_db2 = 18.00\nadd_noise2 = 1.00\npad_vel = 2200.00\n"
    "pad_dens = 2000.00\nbottom_vel = 2300.00\nbottom_dens = 2300.00\nDT = 0.0040\n";

// Discs of 10 m radius packed in rows over 600 m by 300 m, three layers whose boundaries dip.
std::string element_model() {
    std::ostringstream out;
    out << "model_increment_number_7\nID X(m) Y(m) Radius(m) LayerID Incr-maxshear Density Velocity\n";
    int id = 1;
    char line[160];
    for (int row = 0; row < 15; ++row) {
        for (int col = 0; col < 30; ++col) {
            const double x = 10.0 + 20.0 * col;
            const double y = 10.0 + 20.0 * row;
            const int layer = y < 100.0 + 0.2 * x ? 1 : (y < 220.0 ? 2 : 3);
            const double vp = 2000.0 + 400.0 * layer;
            const double rho = 2000.0 + 100.0 * layer;
            std::snprintf(line, sizeof line, "%d %f %f %f %d %f %f %f\n", id++, x, y, 10.0, layer, 0.0, rho, vp);
            out << line;
        }
    }
    return out.str();
}

struct Dims {
    long rows = -1;
    long cols = -1;
};

// The dimension file must be exactly "<rows> <cols>\n".
Dims read_dims(const fs::path& path) {
    const std::string text = read_file(path);
    Dims d;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%ld %ld%c", &d.rows, &d.cols, &tail) != 3 || tail != '\n' ||
        text != std::to_string(d.rows) + " " + std::to_string(d.cols) + "\n") {
        ADD_FAILURE() << path << " holds '" << text << "'";
    }
    return d;
}

std::vector<float> read_floats(const fs::path& path) {
    const std::string bytes = read_file(path);
    std::vector<float> values(bytes.size() / 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + 4 * i);
        const uint32_t bits = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        std::memcpy(&values[i], &bits, 4);
    }
    return values;
}

// Rows and columns of a text matrix, and its first value.
Dims text_matrix_size(const fs::path& path, double& first) {
    std::istringstream in(read_file(path));
    std::string line;
    Dims d{0, 0};
    while (std::getline(in, line)) {
        std::istringstream values(line);
        long n = 0;
        double v = 0.0;
        while (values >> v) {
            if (d.rows == 0 && n == 0) {
                first = v;
            }
            ++n;
        }
        d.cols = d.rows == 0 ? n : d.cols;
        EXPECT_EQ(n, d.cols) << path << " row " << d.rows;
        ++d.rows;
    }
    return d;
}

} // namespace

TEST(Pipeline, GriddingThenMigrationWritesEveryOutput) {
    WorkDir work;
    write_file(work.file("seisparams.txt"), kParameters);
    write_file(work.file("modeltoseismic.txt"), element_model());
    const RunResult grid = work.run(RASTERMODEL_EXE);
    ASSERT_EQ(grid.code, 0) << grid.err;

    double first_impedance = 0.0;
    double first_velocity = 0.0;
    const Dims model = text_matrix_size(work.file("impedance.txt"), first_impedance);
    const Dims velocity = text_matrix_size(work.file("velocity.txt"), first_velocity);
    ASSERT_GT(model.rows, 0);
    ASSERT_EQ(model.rows, velocity.rows);
    ASSERT_EQ(model.cols, velocity.cols);

    const RunResult mig = work.run(DEPTHMIG_EXE);
    ASSERT_EQ(mig.code, 0) << mig.err;
    EXPECT_EQ(mig.out.rfind("Migration pipeline running (", 0), 0u) << mig.out;
    EXPECT_NE(mig.out.find("\nMigration complete in "), std::string::npos) << mig.out;

    // 3500 m at 20 m is 175 rows: deeper than this model, so the crops keep all its rows.
    const long ncrop = std::min(model.rows, 175L);
    const struct {
        const char* bin;
        const char* dims;
        long rows;
        long cols;
    } outputs[] = {{"stack.bin", "stack_dim.txt", 200, model.cols},
                   {"migrated_image.bin", "migrated_dim.txt", model.rows, model.cols},
                   {"velocity_crop.bin", "velocity_crop_dim.txt", ncrop, model.cols},
                   {"velocity_smoothed.bin", "velocity_smoothed_dim.txt", ncrop, model.cols}};
    for (const auto& o : outputs) {
        const Dims d = read_dims(work.file(o.dims));
        EXPECT_EQ(d.rows, o.rows) << o.dims;
        EXPECT_EQ(d.cols, o.cols) << o.dims;
        EXPECT_EQ(fs::file_size(work.file(o.bin)), std::uintmax_t(4 * o.rows * o.cols)) << o.bin;
        for (float v : read_floats(work.file(o.bin))) {
            ASSERT_TRUE(std::isfinite(v)) << o.bin;
        }
    }
    EXPECT_EQ(read_file(work.file("impedance2_dim.txt")), read_file(work.file("velocity_crop_dim.txt")));
    // velocity_crop.bin holds the impedance of the gridding program, rounded to single precision.
    EXPECT_EQ(read_floats(work.file("velocity_crop.bin"))[0], float(first_impedance));
    // The stack carries signal: the layers reflect.
    float largest = 0.0f;
    for (float v : read_floats(work.file("stack.bin"))) {
        largest = std::max(largest, std::fabs(v));
    }
    EXPECT_GT(largest, 0.0f);
}

TEST(Pipeline, MigrationStopsWithExitCodeOne) {
    WorkDir work;
    write_file(work.file("seisparams.txt"), std::string(kParameters) + "DX = abc\n");
    RunResult r = work.run(DEPTHMIG_EXE);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Error: invalid stod argument\n");

    write_file(work.file("seisparams.txt"), kParameters);
    r = work.run(DEPTHMIG_EXE); // no grids yet
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Error: Could not load velocity.txt or impedance.txt\n");
    EXPECT_FALSE(fs::exists(work.file("stack.bin")));
}
