// The layer property table ./seismicprocessing/implayers.txt: rows, default, reader, writer and
// the 200-slot view that the element export uses.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tessik {

inline constexpr const char* kLayerTablePath = "./seismicprocessing/implayers.txt";
inline constexpr int kLayerSlotCount = 200; // slots of the export's view; higher layers take the last

struct LayerProperty {
    int layer = 0;        // layer number, counted from the base
    double vp = 0.0;      // m/s
    double density = 0.0; // kg/m3
};

using LayerTable = std::vector<LayerProperty>;

// The 50 default rows.
LayerTable default_layer_table();

// The first row of layer, nullptr when the table has none.
const LayerProperty* find_layer_row(const LayerTable& table, int layer);

// Reads the table rows into table. Blank lines and lines starting with "#" are skipped; every other
// line must be a row (a layer number, then Vp and density), with Vp and density finite and inside
// the accepted velocity and density ranges. "" on success; otherwise "<path>: <reason>" (naming
// the line and the layer of a refused row) with table left as it was, and *missing (when given)
// tells whether the file does not exist at all.
[[nodiscard]] std::string read_layer_table(const std::string& path, LayerTable& table, bool* missing = nullptr);

// read_layer_table as a yes or no: false when the file cannot be read or is refused (table left
// as it was); *error, when given, receives the reason.
[[nodiscard]] bool load_layer_table(LayerTable& table, const std::string& path = kLayerTablePath,
                                    std::string* error = nullptr);

// The file text of the table: one "%d\t%.2f\t%.2f\n" line per row, "." as the decimal point.
std::string layer_table_text(const LayerTable& table);

// Writes one "%d\t%.2f\t%.2f\n" line per row. Returns "" on success, else "<path>: <reason>".
[[nodiscard]] std::string save_layer_table(const LayerTable& table, const std::string& path = kLayerTablePath);

// Slot k (1..200) holds Vp and density of layer k; slot 0 is unused.
struct LayerSlots {
    std::array<double, 201> vp{};
    std::array<double, 201> density{};
};

// The export's view of the file: defaults by slot, then the file's rows fill slots 1, 2, ... in
// order. A missing file leaves the defaults.
LayerSlots read_layer_slots(const std::string& path = kLayerTablePath);

// The export's view of the table as its file would give it (values at the file's two decimals).
LayerSlots layer_slots_of(const LayerTable& table);

// Reads a typed Vp or density: the whole text (blanks around it allowed) must be one finite number
// above zero. On success stores it in value; otherwise value is left as it was.
[[nodiscard]] bool parse_positive_value(const std::string& text, double& value);

} // namespace tessik
