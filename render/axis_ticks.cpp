// Tick positions and texts of the section axes, following the zoom and the pan.
#include "render/axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "exchange/number_text.h"

namespace tessik {

namespace {

std::string tick_text(const char* format, double value) {
    ScopedCNumericLocale c_numbers;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Step of about span / count whole units, at least 1.
long whole_step(double span, int count) {
    if (!(span > 0.0) || !std::isfinite(span)) {
        return 1;
    }
    const double n = std::trunc(span);
    if (n < count + 1) {
        return 1;
    }
    return std::max(1L, static_cast<long>(std::min(n / count, 1e9)));
}

// The indices of 0 .. count - 1 whose pixels k * per_index + pan may fall in 0 .. extent; all of
// them when per_index gives no scale.
void visible_indices(long count, double per_index, int pan, int extent, long& first, long& last) {
    first = 0;
    last = count - 1;
    if (per_index > 0.0) {
        first = std::max(0L, static_cast<long>(std::floor((0.0 - pan) / per_index)));
        last = std::min<long>(count - 1, static_cast<long>(std::ceil((extent - pan) / per_index)));
    }
}

} // namespace

HorizontalMapping horizontal_mapping(DisplayType type, int cols, double DX, double min_x, int plot_width, float zoom,
                                     int pan_x) {
    HorizontalMapping map;
    map.min_x = min_x;
    map.pan_x = pan_x;
    const double z = static_cast<double>(zoom);
    const bool seismic = type == DisplayType::stack || is_depth_image(type);
    if (seismic && cols > 1 && DX > 0.0) {
        map.pixels_per_metre = (plot_width - 1) * z / ((cols - 1) * DX);
    } else {
        double width = cols * DX;
        if (!(width >= 0.001)) {
            width = 1.0;
        }
        map.pixels_per_metre = plot_width / width * z;
    }
    if (!std::isfinite(map.pixels_per_metre)) {
        map.pixels_per_metre = 0.0;
    }
    return map;
}

double model_x_at_pixel(const HorizontalMapping& map, double pixel) {
    if (std::fabs(map.pixels_per_metre) <= 1e-6) {
        return map.min_x;
    }
    return (pixel - map.pan_x) / map.pixels_per_metre + map.min_x;
}

std::vector<AxisTick> depth_axis_ticks(const AxisInputs& in) {
    std::vector<AxisTick> ticks;
    double range = in.structure_range;
    if (!(range >= 0.001)) {
        range = 1.0;
    }
    const double zoom = in.zoom;
    const double raw = range / (zoom * 15.0);
    double step = 50.0;
    if (raw > 0.0) {
        step = std::pow(10.0, std::floor(std::log10(raw)));
        if (raw / step > 1.0) {
            if (raw / step <= 2.0) {
                step *= 2.0;
            } else if (raw / step <= 5.0) {
                step *= 5.0;
            } else {
                step *= 10.0;
            }
        }
    }
    // The raster and the readout map the structure onto plot_height - 1 pixels.
    const double p = std::max(1, in.plot_height - 1) / range * zoom;
    double first = 0.0, last = range;
    if (std::fabs(p) > 1e-6) {
        first = (0.0 - in.pan_y) / p;
        last = (in.plot_height - in.pan_y) / p;
        if (first > last) {
            std::swap(first, last);
        }
    }
    const double s = std::max(1.0, step);
    const bool whole = s >= 10.0;
    int previous = 0;
    bool labelled = false;
    int guard = 0;
    for (double d = std::max(0.0, std::floor(first / s) * s); d <= last + s && guard < 100000; d += s, ++guard) {
        const int y = in.plot_top + static_cast<int>(std::lround(d * p + in.pan_y));
        if (y < in.plot_top || y > in.plot_top + in.plot_height) {
            continue;
        }
        if (labelled && y - previous <= 13) {
            continue;
        }
        ticks.push_back({y, tick_text(whole ? "%.0f m" : "%.1f m", d)});
        previous = y;
        labelled = true;
    }
    return ticks;
}

std::vector<AxisTick> time_axis_ticks(const AxisInputs& in) {
    std::vector<AxisTick> ticks;
    if (in.rows < 1 || in.plot_height < 1) {
        return ticks;
    }
    const double zoom = in.zoom > 0.0f ? static_cast<double>(in.zoom) : 1.0;
    // Sample k lies at k * (plot_height - 1) / (rows - 1) pixels below the top at zoom 1, where
    // the raster draws it.
    const int span = std::max(1, in.plot_height - 1);
    const double per_sample = static_cast<double>(span) / std::max(1, in.rows - 1) * zoom;
    const long step = whole_step(in.rows / zoom, 20);
    long first = 0, last = 0;
    visible_indices(in.rows, per_sample, in.pan_y, in.plot_height, first, last);
    for (long k = (first + step - 1) / step * step; k <= last; k += step) {
        const double offset = std::round(static_cast<double>(k) * span * zoom / std::max(1, in.rows - 1) + in.pan_y);
        if (offset < 0.0 || offset > in.plot_height) {
            continue;
        }
        ticks.push_back(
            {in.plot_top + static_cast<int>(offset), tick_text("%.1f ms", k * static_cast<double>(in.DT) * 1000.0)});
    }
    return ticks;
}

std::vector<AxisTick> distance_axis_ticks(const AxisInputs& in) {
    std::vector<AxisTick> ticks;
    if (in.cols < 1 || in.plot_width < 1 || !(in.DX > 0.0)) {
        return ticks;
    }
    const HorizontalMapping map =
        horizontal_mapping(in.type, in.cols, in.DX, in.min_x, in.plot_width, in.zoom, in.pan_x);
    const double per_trace = map.pixels_per_metre * in.DX;
    const double zoom = in.zoom > 0.0f ? static_cast<double>(in.zoom) : 1.0;
    const long step = whole_step(in.cols / zoom, 10);
    long first = 0, last = 0;
    visible_indices(in.cols, per_trace, in.pan_x, in.plot_width, first, last);
    for (long k = (first + step - 1) / step * step; k <= last; k += step) {
        const long offset = std::lround(k * per_trace + in.pan_x);
        if (offset < 0 || offset > in.plot_width - 1) {
            continue;
        }
        ticks.push_back({in.plot_left + static_cast<int>(offset), tick_text("%.1fm", in.min_x + k * in.DX)});
    }
    return ticks;
}

std::vector<AxisTick> vertical_axis_ticks(const AxisInputs& in) {
    return in.type == DisplayType::stack ? time_axis_ticks(in) : depth_axis_ticks(in);
}

} // namespace tessik
