// Shared fixtures of the display tests: a scratch working directory, a scene and pixel probes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cairo.h>

#include "tests/support/scene_support.h"
#include "tests/support/temp_dir.h"
#include "render/display_scene.h"

// A fresh directory with seismicprocessing/ inside, removed at the end of the test.
using namespace tessik;

struct ScratchDir : TempDir {
    ScratchDir();
    void write_dims(const char* name, int rows, int cols) const;
    void write_grid(const char* name, const std::vector<float>& values) const;
};

// The records one scene refers to, owned together.
struct SceneParts {
    ViewState view;
    DemModel model;
    SeismicParameters params;
    StructureLimits limits;
    LayerTable layers;
    DisplayCache cache;
    FileCache files;
    SectionScene scene{view, model, params, limits, layers, cache, files};

    // Chooses a display as its menu command does, with the run's results current or stale.
    void show_display(DisplayType display_type, bool results_valid = true) {
        view.display_type = display_type;
        view.seismic_view_requested = is_seismic_display(display_type);
        view.results_valid = results_valid;
    }
};

// An RGB24 image surface standing in for a window's client area.
struct ClientSurface {
    ClientSurface(int width, int height);
    ~ClientSurface();
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::uint32_t pixel(int x, int y); // 0x00RRGGBB
};

inline std::uint32_t rgb(int r, int g, int b) {
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}
