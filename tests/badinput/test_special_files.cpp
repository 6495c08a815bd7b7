// Every reader of outside files given what is no regular file (a pipe, a device, a folder, a loop
// of links) or a file above its size bound: each refuses it at once, naming the file and what it is.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "batch/options.h"
#include "batch/stages.h"
#include "depthmig/driver.h"
#include "exchange/element_model.h"
#include "exchange/file_io.h"
#include "exchange/grid_files.h"
#include "exchange/seismic_parameters.h"
#include "model/dem_model.h"
#include "model/layer_table.h"
#include "model/particle_formats.h"
#include "rastermodel/gridding_params.h"
#include "tests/support/temp_dir.h"

using namespace tessik;

namespace {

// The kinds of thing put where a file is wanted, and what the refusal calls each.
enum class Kind { pipe, zero_device, folder, link_loop, oversized };

// Pairs a kind with a part of the refusal that must appear whichever reader gives it, so the
// readers have to share this wording.
struct KindCase {
    Kind kind;
    const char* said;
};

// A kind added to the enum is tested only once it has a row here. The oversized text leaves out
// the number, since the bound differs between readers.
const KindCase kKinds[] = {
    {Kind::pipe, "is a pipe (FIFO), not a regular file"},
    {Kind::zero_device, "is a character device, not a regular file"},
    {Kind::folder, "is a folder, not a file"},
    {Kind::link_loop, "is a loop of symbolic links"},
    {Kind::oversized, "bytes such a file may have"},
};

// Puts the kind of thing at path; an oversized file is a sparse file one byte above bound.
void make_special(Kind kind, const std::string& path, std::uint64_t bound) {
    // Some readers look in a subfolder, such as footwallposn, which a fresh directory does not
    // have yet.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    switch (kind) {
    case Kind::pipe:
        // Nothing ever opens the writing end, so a reader that opened the pipe in the ordinary
        // blocking way would hang the test. A failed ASSERT here leaves only this helper, not the
        // test that called it.
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    case Kind::zero_device:
        // A link to the device needs no special rights, unlike making a device node. Reading it
        // never reaches an end, so a reader has to judge the kind before it reads.
        ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
        break;
    case Kind::folder:
        std::filesystem::create_directory(path);
        break;
    case Kind::link_loop:
        // The two links point at each other, so following either one never arrives at a file.
        ASSERT_EQ(::symlink((path + ".other").c_str(), path.c_str()), 0);
        ASSERT_EQ(::symlink(path.c_str(), (path + ".other").c_str()), 0);
        break;
    case Kind::oversized:
        // The temporary stream creates the empty file and closes it at once, because truncate
        // needs an existing file. A bound of 10 gives a file of 11 bytes, with no data written
        // even for large bounds.
        std::ofstream{path};
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(bound + 1)), 0);
        break;
    }
}

// One reader: where its file lies in a fresh directory, the file's size bound, and a call that
// reads it and gives the refusal it reports.
struct ReaderCase {
    const char* name;
    const char* relative;
    // Used only to size the oversized file, so it must be the same constant the reader itself
    // applies.
    std::uint64_t bound;
    // Returns empty text when the reader accepts the file, which then fails both searches in the
    // test. It gets the directory as well, because some readers need other files there or take the
    // directory instead of a path.
    std::function<std::string(const TempDir& dir, const std::string& path)> read;
};

// Gets a reader past the model file when the file under test is one it opens later.
const std::string kGoodModel = "1\n10.5 -20.25 8 1\n";

// What the migration program run in dir prints on its error stream.
std::string depthmig_messages(const TempDir& dir) {
    std::ostringstream out;
    std::ostringstream err;
    // Runs the migration inside the test process. This is an EXPECT because an ASSERT cannot be
    // used in a function that returns a value.
    EXPECT_EQ(run_depthmig(dir.path, out, err), 1);
    return err.str();
}

const ReaderCase kReaders[] = {
    {"model file", "modelresults7.txt", kMaxModelFileBytes,
     [](const TempDir&, const std::string& path) {
         DemModel model;
         return load_model_file(model, path);
     }},
    {"footwall companion", "footwallposn/footwall7.txt", kMaxModelFileBytes,
     [](const TempDir& dir, const std::string&) {
         // The special file is the companion, and the model itself is good. Loading model 7 has to
         // lead to footwall7.txt in the neighbouring footwallposn folder for the refusal to
         // appear.
         dir.write("modelresults/modelresults7.txt", kGoodModel);
         DemModel model;
         return load_model_file(model, dir.file("modelresults/modelresults7.txt"));
     }},
    {"particle file", "dump.liggghts", kMaxParticleFileBytes,
     [](const TempDir&, const std::string& path) {
         DemModel model;
         return load_dem_file(model, path, ParticleImport{});
     }},
    {"seisparams.txt", "seisparams.txt", kMaxParameterFileBytes,
     [](const TempDir&, const std::string& path) {
         SeismicParameters params;
         std::string error;
         return read_seismic_parameters(params, path, &error) ? std::string() : error;
     }},
    {"modeltoseismic.txt", "modeltoseismic.txt", kMaxElementModelBytes,
     [](const TempDir&, const std::string& path) {
         ElementTable table;
         std::string open_error;
         // The reader's error is given without the path, so it is joined here to fit the check
         // that all cases share.
         return read_element_table(path, table, &open_error) ? std::string() : path + ": " + open_error;
     }},
    {"implayers.txt", "implayers.txt", kMaxLayerTableBytes,
     [](const TempDir&, const std::string& path) {
         LayerTable table;
         return read_layer_table(path, table);
     }},
    {"element export's layer table", "implayers.txt", kMaxLayerTableBytes,
     [](const TempDir& dir, const std::string& path) {
         DemModel model;
         dir.write("m.txt", kGoodModel);
         // The export needs a loaded model. Should loading fail, its message is returned and the
         // case fails with that text, not with a misleading one from the export.
         const std::string loaded = load_model_file(model, dir.file("m.txt"));
         if (!loaded.empty()) {
             return loaded;
         }
         StructureLimits limits;
         return export_element_model(model, 1, limits, path, dir.file("model.txt"), dir.file("limits.txt"));
     }},
    {"batch --params", "params.txt", kMaxParameterFileBytes,
     [](const TempDir&, const std::string& path) {
         BatchOptions options;
         // Only this path is set, so the refusal comes from the parameter file; the --layers case
         // does the same with the other option.
         options.params_path = path;
         RunSettings settings;
         return load_run_settings(options, settings);
     }},
    {"batch --layers", "layers.txt", kMaxLayerTableBytes,
     [](const TempDir&, const std::string& path) {
         BatchOptions options;
         options.layers_path = path;
         RunSettings settings;
         return load_run_settings(options, settings);
     }},
    {"depthmig's seisparams.txt", "seismicprocessing/seisparams.txt", kMaxParameterFileBytes,
     [](const TempDir& dir, const std::string&) { return depthmig_messages(dir); }},
    {"depthmig's velocity.txt", "seismicprocessing/velocity.txt", kMaxTextGridBytes,
     [](const TempDir& dir, const std::string&) { return depthmig_messages(dir); }},
    {"depthmig's impedance.txt", "seismicprocessing/impedance.txt", kMaxTextGridBytes,
     [](const TempDir& dir, const std::string&) {
         // The velocity grid has to be readable, or depthmig would stop there and never reach the
         // impedance file. No seisparams.txt is written, so the case also counts on its absence
         // not ending the run.
         dir.write("seismicprocessing/velocity.txt", "1500 1500\n");
         return depthmig_messages(dir);
     }},
    {"rastermodel's seisparams.txt", "seisparams.txt", kMaxParameterFileBytes,
     [](const TempDir&, const std::string& path) {
         GriddingParams params;
         std::string open_error;
         return read_gridding_params(path, params, &open_error) ? std::string() : path + ": " + open_error;
     }},
    {"dimension file", "stack_dim.txt", kMaxDimensionFileBytes,
     [](const TempDir&, const std::string& path) {
         GridDims dims;
         return read_grid_dims(path, dims);
     }},
    {"binary grid", "stack.bin", kMaxGridFileBytes,
     [](const TempDir&, const std::string& path) {
         std::vector<float> values;
         std::size_t floats_read = 0;
         return read_float_grid(path, 4, values, floats_read);
     }},
};

// Tries 15 readers with 5 kinds, 75 pairs in all.
TEST(SpecialFiles, EveryReaderRefusesThemNamingTheFileAndWhatItIs) {
    for (const ReaderCase& reader : kReaders) {
        for (const KindCase& kind : kKinds) {
            // A new directory for each pair, since mkfifo and symlink fail when the name is
            // already taken.
            TempDir dir;
            const std::string path = dir.file(reader.relative);
            make_special(kind.kind, path, reader.bound);
            const std::string refusal = reader.read(dir, path);
            EXPECT_NE(refusal.find(path + ": "), std::string::npos) << reader.name << ": " << refusal;
            EXPECT_NE(refusal.find(kind.said), std::string::npos) << reader.name << ": " << refusal;
        }
    }
}

// Covers the flag that lets a caller use defaults for an absent file, and the size bound at its
// exact edge.
TEST(SpecialFiles, RegularFilesAndMissingOnesAreToldApart) {
    TempDir dir;
    bool missing = false;
    FileHandle file;
    EXPECT_EQ(open_regular_file(dir.file("none.txt"), 10, file, &missing),
              dir.file("none.txt") + ": No such file or directory");
    EXPECT_TRUE(missing);
    dir.write("ten.txt", "0123456789");
    std::string text;
    // Ten bytes under a bound of 10 are accepted, so the bound is inclusive. The flag is still
    // true from the call before, so the reader has to clear it itself.
    EXPECT_EQ(read_regular_file(dir.file("ten.txt"), 10, text, &missing), "");
    EXPECT_FALSE(missing);
    EXPECT_EQ(text, "0123456789");
    text = "kept";
    // The same ten bytes are one too many for a bound of 9. The text is set beforehand to show
    // that a refusal does not clear it.
    EXPECT_NE(read_regular_file(dir.file("ten.txt"), 9, text), "");
    EXPECT_EQ(text, "kept") << "a refused file leaves the text alone";
    make_special(Kind::pipe, dir.file("pipe"), 0);
    EXPECT_NE(open_regular_file(dir.file("pipe"), 10, file, &missing), "");
    EXPECT_FALSE(missing) << "a pipe is there, so no reader may take its defaults instead";
}

} // namespace
