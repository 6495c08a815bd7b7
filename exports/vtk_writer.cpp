// VTK XML image data, poly data and collections with appended raw data.
#include "exports/vtk_writer.h"

#include "exchange/text_util.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tessik {

namespace {

// Shortest text that reads back as the same double, "." whatever the locale.
std::string number_text(double value) {
    // The shortest form of a double needs at most 24 characters, so 32 cannot overflow. to_chars
    // writes no terminating zero, so the string's end comes from result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Arrays of a file's appended block: each is a 64-bit byte count and the bytes.
struct AppendedData {
    std::string bytes;

    // Appends an array and returns its offset for the DataArray's "offset".
    template <class T>
    std::size_t add(const T* values, std::size_t count) {
        // Taken before the count goes in, so the offset points at the count and not at the values.
        // Three floats fill 8 + 12 = 20 bytes, so the next array starts at 20.
        const std::size_t offset = bytes.size();
        const std::uint64_t size = static_cast<std::uint64_t>(count * sizeof(T));
        bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
        bytes.append(reinterpret_cast<const char*>(values), count * sizeof(T));
        return offset;
    }
};

// The type is plain text that nothing compares with the array handed to add(), so the two must be
// changed together. One component is VTK's default and is left out.
std::string data_array(const char* type, const std::string& name, int components, std::size_t offset) {
    std::string text = std::string("        <DataArray type=\"") + type + "\" Name=\"" + name + "\"";
    if (components > 1) {
        text += " NumberOfComponents=\"" + std::to_string(components) + "\"";
    }
    return text + " format=\"appended\" offset=\"" + std::to_string(offset) + "\"/>\n";
}

const char* kHeader = "<?xml version=\"1.0\"?>\n";

// UInt64 declares the width of the count that AppendedData::add puts before each array; the two
// must agree or readers lose their place.
std::string file_open(const char* type) {
    return std::string(kHeader) + "<VTKFile type=\"" + type +
           "\" version=\"1.0\" byte_order=\"LittleEndian\" header_type=\"UInt64\">\n";
}

// Offsets count from the byte after the underscore, so nothing may come between it and the data.
// Call this once every array has been added, as it copies the bytes held at that moment.
std::string file_close(const AppendedData& data) {
    return "  <AppendedData encoding=\"raw\">\n   _" + data.bytes + "\n  </AppendedData>\n</VTKFile>\n";
}

// The image of the grids that share one size; rows reversed so that VTK's y index grows upwards.
std::string image_text(const RunProducts& run, const std::vector<const ProductGrid*>& grids) {
    // The list must not be empty. The first grid sets the size, row step and origin for the whole
    // image.
    const ProductGrid& first = *grids.front();
    const bool time = first.spec->rows == GridRows::time;
    const double dy = row_step(run, first);
    const double top = time ? 0.0 : datum_elevation(run);
    // The origin is the deepest row, since y grows upwards from it. With 5 rows, a step of 10 and
    // top 0 it is -40, and the last image row lands on 0.
    const double origin_y = top - (first.rows - 1) * dy;
    // Extents are inclusive point indices: 101 columns give "0 100".
    const std::string extent = "0 " + std::to_string(first.cols - 1) + " 0 " + std::to_string(first.rows - 1) + " 0 0";
    std::string xml = file_open("ImageData");
    xml += "  <ImageData WholeExtent=\"" + extent + "\" Origin=\"" + number_text(column_x(run, 0)) + " " +
           number_text(origin_y) + " 0\" Spacing=\"" + number_text(run.params.DX) + " " + number_text(dy) + " 1\">\n";
    xml += "    <Piece Extent=\"" + extent + "\">\n";
    xml += std::string("      <PointData Scalars=\"") + first.spec->name + "\">\n";
    AppendedData data;
    // One buffer serves all the grids because add() copies it. It has the first grid's size, so
    // the others must match that size.
    std::vector<float> flipped(static_cast<std::size_t>(first.rows) * static_cast<std::size_t>(first.cols));
    const float missing = std::numeric_limits<float>::quiet_NaN();
    for (const ProductGrid* g : grids) {
        const std::size_t cols = static_cast<std::size_t>(g->cols);
        for (int r = 0; r < g->rows; ++r) {
            const std::size_t from = static_cast<std::size_t>(g->rows - 1 - r) * cols;
            for (std::size_t c = 0; c < cols; ++c) {
                // Only the first g->present values exist, counted in the file's row order; the
                // rest become NaN. For 3 rows of 4 with 10 present, image row 0 reads from index
                // 8, and its last two columns (10 and 11) are NaN.
                flipped[static_cast<std::size_t>(r) * cols + c] =
                    static_cast<long>(from + c) < g->present ? g->values[from + c] : missing;
            }
        }
        xml += data_array("Float32", g->spec->name, 1, data.add(flipped.data(), flipped.size()));
    }
    xml += "      </PointData>\n    </Piece>\n  </ImageData>\n";
    return xml + file_close(data);
}

std::string particles_text(const Particles& p) {
    // The x array sets the count; y, radius, layer, vp and density are read to the same length and
    // must be at least as long.
    const std::size_t n = p.x.size();
    std::vector<double> points(3 * n);
    std::vector<std::int64_t> connectivity(n), offsets(n);
    for (std::size_t i = 0; i < n; ++i) {
        points[3 * i] = p.x[i];
        points[3 * i + 1] = p.y[i];
        points[3 * i + 2] = 0.0;
        // Each particle is a vertex cell of one point, and offsets hold the end of each cell:
        // three particles give connectivity 0, 1, 2 and offsets 1, 2, 3.
        connectivity[i] = static_cast<std::int64_t>(i);
        offsets[i] = static_cast<std::int64_t>(i + 1);
    }
    AppendedData data;
    std::string xml = file_open("PolyData");
    xml += "  <PolyData>\n    <Piece NumberOfPoints=\"" + std::to_string(n) + "\" NumberOfVerts=\"" +
           std::to_string(n) + "\" NumberOfLines=\"0\" NumberOfStrips=\"0\" NumberOfPolys=\"0\">\n";
    xml += "      <PointData Scalars=\"layer\">\n";
    xml += data_array("Float64", "radius", 1, data.add(p.radius.data(), n));
    xml += data_array("Int32", "layer", 1, data.add(p.layer.data(), n));
    xml += data_array("Float64", "Vp", 1, data.add(p.vp.data(), n));
    xml += data_array("Float64", "density", 1, data.add(p.density.data(), n));
    xml += "      </PointData>\n      <Points>\n";
    xml += data_array("Float64", "Points", 3, data.add(points.data(), points.size()));
    xml += "      </Points>\n      <Verts>\n";
    xml += data_array("Int64", "connectivity", 1, data.add(connectivity.data(), n));
    xml += data_array("Int64", "offsets", 1, data.add(offsets.data(), n));
    xml += "      </Verts>\n    </Piece>\n  </PolyData>\n";
    return xml + file_close(data);
}

std::string escaped(const std::string& text) {
    std::string out;
    append_xml_escaped(out, text);
    return out;
}

} // namespace

std::string write_vtk_results(const std::string& stem, const RunProducts& run, std::vector<VtkDataset>& datasets,
                              Durability durability) {
    datasets.clear();
    std::vector<std::string> labels; // one image per row dimension (the columns of one row size agree)
    for (const ProductGrid& g : run.grids) {
        // Grids over x are labelled by their row dimension alone; others add the column dimension,
        // so they get a file of their own.
        const std::string label = g.col_dim == "x" ? g.row_dim : g.row_dim + "_" + g.col_dim;
        bool known = false;
        for (const std::string& l : labels) {
            known = known || l == label;
        }
        if (!known) {
            labels.push_back(label);
        }
    }
    for (const std::string& label : labels) {
        std::vector<const ProductGrid*> grids;
        for (const ProductGrid& g : run.grids) {
            // This must stay the same expression as in the first loop. A label that matched no
            // grid would hand image_text an empty list.
            if ((g.col_dim == "x" ? g.row_dim : g.row_dim + "_" + g.col_dim) == label) {
                grids.push_back(&g);
            }
        }
        const std::string path = stem + "_" + label + ".vti";
        const std::string error = replace_file(path, image_text(run, grids), durability);
        if (!error.empty()) {
            return error;
        }
        // Added only after a successful write, so after an error datasets lists just the files
        // that were completed.
        datasets.push_back(VtkDataset{path, label});
    }
    if (!run.particles.x.empty()) {
        const std::string path = stem + "_particles.vtp";
        const std::string error = replace_file(path, particles_text(run.particles), durability);
        if (!error.empty()) {
            return error;
        }
        datasets.push_back(VtkDataset{path, "particles"});
    }
    return "";
}

std::string write_pvd(const std::string& path, const std::vector<PvdEntry>& entries, Durability durability) {
    // file_open is not used here: a collection has no appended data, so it needs no header_type.
    std::string xml =
        std::string(kHeader) + "<VTKFile type=\"Collection\" version=\"1.0\" byte_order=\"LittleEndian\">\n";
    xml += "  <Collection>\n";
    for (const PvdEntry& e : entries) {
        xml += "    <DataSet timestep=\"" + std::to_string(e.timestep) + "\" group=\"\" part=\"" +
               std::to_string(e.part) + "\" file=\"" + escaped(e.file) + "\"/>\n";
    }
    xml += "  </Collection>\n</VTKFile>\n";
    return replace_file(path, xml, durability);
}

std::vector<PvdEntry> pvd_entries(int timestep, const std::vector<VtkDataset>& datasets, const std::string& folder) {
    std::vector<PvdEntry> entries;
    // The slash keeps folder "out" from matching "output/a.vti", while "out/a.vti" becomes
    // "a.vti". Paths outside the folder are kept as they are.
    const std::string prefix = folder.empty() || folder == "." ? std::string() : folder + "/";
    for (std::size_t k = 0; k < datasets.size(); ++k) {
        std::string file = datasets[k].path;
        if (!prefix.empty() && file.compare(0, prefix.size(), prefix) == 0) {
            file = file.substr(prefix.size());
        }
        // The part is the position in datasets, so numbering restarts at 0 with each call.
        entries.push_back(PvdEntry{timestep, static_cast<int>(k), file});
    }
    return entries;
}

} // namespace tessik
