// Tick positions and texts of the section axes, following the zoom and the pan.
#include "render/axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "exchange/number_text.h"

namespace tessik {

namespace {

// Depth-axis overload; the time and distance axes use the one with decimals and a unit. c_numbers
// is not read, but must be constructed before snprintf so that the formatting runs within its
// lifetime.
std::string tick_text(const char* format, double value) {
    ScopedCNumericLocale c_numbers;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Room for tick labels: the gap between neighbouring labels, and the least distance of two
// labelled vertical ticks.
constexpr double kLabelGap = 12.0;
constexpr double kMinVerticalLabelGap = 14.0;

// "<value> <unit>" with decimals digits after the point, "-0" shown as "0".
std::string tick_text(int decimals, double value, const char* unit) {
    ScopedCNumericLocale c_numbers;
    char buffer[64];
    // A value that would round to zero is replaced by 0.0 so that no minus sign is printed: with
    // one decimal the limit is 0.05, and -0.04 gives "0.0" rather than "-0.0".
    const double shown = std::fabs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value;
    std::snprintf(buffer, sizeof buffer, "%.*f %s", decimals, shown, unit);
    return buffer;
}

// Digits after the point that a step of 1, 2 or 5 times 10^n needs: none from 1 up.
int step_decimals(double step) {
    // A step of 0.5 gives ceil(0.301) = 1 digit, 0.01 gives 2. The 1e-9 keeps a logarithm that
    // lands just above a whole number from adding a digit.
    return step >= 1.0 ? 0 : std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

} // namespace

double round_step(double raw) {
    // The negated test also catches not-a-number, which would otherwise run through the logarithm.
    if (!(raw > 0.0) || !std::isfinite(raw)) {
        return 1.0;
    }
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        // For raw = 37 the power is 10 and 5 * 10 = 50 is the first fit; 73 fits none and falls
        // through to 100. The tolerance keeps a raw that rounding lifted just above 2 from jumping
        // to 5.
        if (raw <= m * power * (1.0 + 1e-9)) {
            return m * power;
        }
    }
    return 10.0 * power;
}

HorizontalMapping horizontal_mapping(DisplayType type, int cols, double DX, double min_x, int plot_width, float zoom,
                                     int pan_x) {
    HorizontalMapping map;
    map.min_x = min_x;
    map.pan_x = pan_x;
    const double z = static_cast<double>(zoom);
    const bool seismic = type == DisplayType::stack || is_depth_image(type);
    // 101 traces 10 m apart on 1001 pixels give 1000 / 1000 = 1 pixel per metre here, but 1001 /
    // 1010 in the other branch. A single trace has no spacing to divide by and takes the other
    // branch.
    if (seismic && cols > 1 && DX > 0.0) {
        map.pixels_per_metre = (plot_width - 1) * z / ((cols - 1) * DX);
    } else {
        double width = cols * DX;
        if (!(width >= 0.001)) {
            width = 1.0;
        }
        map.pixels_per_metre = plot_width / width * z;
    }
    // Zero is the degenerate mark: model_x_at_pixel then answers min_x and distance_axis_ticks
    // returns no ticks.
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
    // The 50 m step survives only when raw is not positive, as with a negative zoom.
    double step = 50.0;
    if (raw > 0.0) {
        // Takes the least of 1, 2, 5 or 10 times the power of ten below raw. A range of 3000 m at
        // zoom 1 gives raw = 200, power 100, ratio 2 and so a step of 200 m.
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
    // Inverts y = d * p + pan_y at both plot edges to find the visible depths; a negative p turns
    // them round, hence the swap. With p near zero the whole range stays, avoiding the division.
    if (std::fabs(p) > 1e-6) {
        first = (0.0 - in.pan_y) / p;
        last = (in.plot_height - in.pan_y) / p;
        if (first > last) {
            std::swap(first, last);
        }
    }
    // Steps never go below 1 m; from 10 m up the labels drop their decimal.
    const double s = std::max(1.0, step);
    const bool whole = s >= 10.0;
    int previous = 0;
    bool labelled = false;
    int guard = 0;
    // Starts on the multiple of s at or below first (130 with s = 50 starts at 100) but never
    // above the surface at depth 0. It may overshoot by a step at either end, which the pixel test
    // below discards; guard bounds the loop.
    for (double d = std::max(0.0, std::floor(first / s) * s); d <= last + s && guard < 100000; d += s, ++guard) {
        const int y = in.plot_top + static_cast<int>(std::lround(d * p + in.pan_y));
        if (y < in.plot_top || y > in.plot_top + in.plot_height) {
            continue;
        }
        // A crowded tick is dropped entirely, mark and label. labelled keeps the first tick from
        // being compared with the initial previous = 0.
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
    if (in.rows < 1 || in.plot_height < 1 || !(in.DT > 0.0f)) {
        return ticks;
    }
    const double zoom = in.zoom > 0.0f ? static_cast<double>(in.zoom) : 1.0;
    // Sample k lies at k * (plot_height - 1) / (rows - 1) pixels below the top at zoom 1, where
    // the raster draws it.
    const int span = std::max(1, in.plot_height - 1);
    const double ms_per_sample = static_cast<double>(in.DT) * 1000.0;
    // With 501 rows, 501 pixels, DT = 0.002 and zoom 1 this is 500 / 500 / 2 = 0.5 pixels per ms.
    // Then 1002 ms are visible, a twentieth is 50.1, and the step becomes 100 ms.
    const double pixels_per_ms = static_cast<double>(span) / std::max(1, in.rows - 1) * zoom / ms_per_sample;
    const double last_ms = (in.rows - 1) * ms_per_sample;
    const double visible_ms = in.plot_height / pixels_per_ms;
    double step = round_step(visible_ms / 20.0);
    // The factor 1.5 makes round_step move on to the next round value: 1 to 2, 2 to 5, 5 to 10.
    while (step * pixels_per_ms < kMinVerticalLabelGap) {
        step = round_step(step * 1.5);
    }
    const double first = std::max(0.0, (0.0 - in.pan_y) / pixels_per_ms);
    const double last = std::min(last_ms, (in.plot_height - in.pan_y) / pixels_per_ms);
    const int decimals = step_decimals(step);
    // Ticks are k * step rather than a running sum, so rounding errors do not pile up. The 1e-9
    // slack keeps a tick that falls exactly on either bound.
    for (double k = std::ceil(first / step - 1e-9); k * step <= last + 1e-9 * step; k += 1.0) {
        const double t = k * step;
        const double offset = std::round(t * pixels_per_ms + in.pan_y);
        if (offset < 0.0 || offset > in.plot_height - 1) { // on a pixel row of the raster
            continue;
        }
        ticks.push_back({in.plot_top + static_cast<int>(offset), tick_text(decimals, t, "ms")});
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
    const double ppm = map.pixels_per_metre;
    // Also stops the zero scale that horizontal_mapping gives for a degenerate case, before
    // visible divides by it.
    if (!(ppm > 1e-9)) {
        return ticks;
    }
    // The section's traces span (cols - 1) * DX on the seismic displays, cols * DX on the model ones.
    const bool seismic = in.type == DisplayType::stack || in.type == DisplayType::migrated;
    const double extent = (seismic ? std::max(0, in.cols - 1) : in.cols) * in.DX;
    const double visible = in.plot_width / ppm;
    double step = round_step(visible / 10.0);
    // Labels need room: a step narrower than the widest label takes the next round step.
    for (int guard = 0; guard < 40; ++guard) {
        // The label of the end with the larger magnitude sets the width: "1234 m" has 6
        // characters, so at 7 pixels each it needs 42 + 12 = 54 pixels per step. It is formatted
        // again each round because a wider step can need fewer decimals, as from 0.5 to 1.
        const double widest = std::max(std::fabs(in.min_x), std::fabs(in.min_x + extent));
        const int chars = static_cast<int>(tick_text(step_decimals(step), widest, "m").size());
        if (step * ppm >= chars * in.label_char_width + kLabelGap) {
            break;
        }
        step = round_step(step * 1.5);
    }
    // Intersects the section with the model x seen at the first and last pixel columns.
    const double lo = std::max(in.min_x, model_x_at_pixel(map, 0.0));
    const double hi = std::min(in.min_x + extent, model_x_at_pixel(map, in.plot_width - 1));
    const int decimals = step_decimals(step);
    // k may be negative: lo = -250 with a step of 100 starts at k = -2, x = -200.
    for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + 1e-9 * step; k += 1.0) {
        const double x = k * step;
        // The inverse of model_x_at_pixel, rounded to a pixel; rounding can still push an end tick
        // outside the plot, so the range is tested again.
        const long offset = std::lround((x - in.min_x) * ppm + in.pan_x);
        if (offset < 0 || offset > in.plot_width - 1) {
            continue;
        }
        ticks.push_back({in.plot_left + static_cast<int>(offset), tick_text(decimals, x, "m")});
    }
    return ticks;
}

std::vector<AxisTick> vertical_axis_ticks(const AxisInputs& in) {
    return in.type == DisplayType::stack ? time_axis_ticks(in) : depth_axis_ticks(in);
}

} // namespace tessik
