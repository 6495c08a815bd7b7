// Pointer handlers over the view state; each returns what the window must repaint.
#include "viewer/shell/pointer_input.h"

#include <algorithm>
#include <cstdlib>

namespace tessik {

namespace {

Repaint plot_repaint() {
    Repaint r;
    r.area = Repaint::Area::plot;
    return r;
}

Repaint client_repaint(bool erase) {
    Repaint r;
    r.area = Repaint::Area::client;
    r.erase = erase;
    return r;
}

bool hits_divider(const ViewState& v, int x, int y) {
    if (!v.curtain_vertical) {
        const int dx = v.plot_left + static_cast<int>(static_cast<float>(v.curtain_pos_h) / 100.0f *
                                                      static_cast<float>(v.plot_width));
        return x >= dx - 10 && x <= dx + 10 && y >= v.plot_top && y <= v.plot_top + v.plot_height;
    }
    const int dy =
        v.plot_top + static_cast<int>(static_cast<float>(v.curtain_pos_v) / 100.0f * static_cast<float>(v.plot_height));
    return x >= v.plot_left && x <= v.plot_left + v.plot_width && y >= dy - 10 && y <= dy + 10;
}

} // namespace

Repaint pointer_left_down(ViewState& view, InputState& input, int x, int y, bool shift) {
    Repaint r;
    r.focus = true;
    if (shift && !input.curtain_dragging) {
        input.panning = true;
        input.pan_last_x = x;
        input.pan_last_y = y;
        r.capture = 1;
        return r;
    }
    if (view.curtain_enabled && hits_divider(view, x, y)) {
        input.curtain_dragging = true;
        r.capture = 1;
    }
    return r;
}

Repaint pointer_left_up(ViewState&, InputState& input) {
    Repaint r;
    if (input.panning) {
        input.panning = false;
        r.capture = -1;
    } else if (input.curtain_dragging) {
        // The drag ends with its button even when the curtain was switched off meanwhile: a drag
        // left running would move the divider without a button once the curtain is on again.
        input.curtain_dragging = false;
        r.capture = -1;
    }
    return r;
}

Repaint pointer_double_click(ViewState& view, int x, int y) {
    if (!inside_plot(view, x, y)) {
        return {};
    }
    view.zoom = 1.0f;
    view.pan_x = 0;
    view.pan_y = 0;
    return client_repaint(true);
}

Repaint pointer_move(ViewState& view, InputState& input, int x, int y) {
    if (input.panning) {
        input.pan_acc_x += x - input.pan_last_x;
        input.pan_acc_y += y - input.pan_last_y;
        input.pan_last_x = x;
        input.pan_last_y = y;
        if (std::abs(input.pan_acc_x) < 3 && std::abs(input.pan_acc_y) < 3) {
            return {};
        }
        view.pan_x += input.pan_acc_x;
        view.pan_y += input.pan_acc_y;
        input.pan_acc_x = 0;
        input.pan_acc_y = 0;
        // The axes outside the plot follow the pan.
        return client_repaint(false);
    }
    if (input.curtain_dragging && view.curtain_enabled) {
        const bool vertical = view.curtain_vertical;
        const float o = static_cast<float>(vertical ? y - view.plot_top : x - view.plot_left);
        const float n = static_cast<float>(vertical ? view.plot_height : view.plot_width);
        const float percent = n != 0.0f ? std::clamp(o / n * 100.0f, 0.0f, 100.0f) : 0.0f;
        const int p = static_cast<int>(percent);
        int& last = vertical ? input.drag_last_v : input.drag_last_h;
        if (std::abs(p - last) < 3) {
            return {};
        }
        (vertical ? view.curtain_pos_v : view.curtain_pos_h) = p;
        last = p;
        return plot_repaint();
    }
    // Loupe tracking: the loupe follows the pointer on every move; only the rectangles it leaves
    // and enters are repainted, so a paint costs the loupe's area, not the window's.
    const int old_x = input.loupe_centre_x;
    const int old_y = input.loupe_centre_y;
    input.loupe_centre_x = x;
    input.loupe_centre_y = y;
    input.loupe_anchor_x = x;
    input.loupe_anchor_y = y;
    if (!view.loupe_enabled || (old_x == x && old_y == y)) {
        return {};
    }
    Repaint r;
    r.area = Repaint::Area::rects;
    r.rects[0] = loupe_rect(view, old_x, old_y);
    r.rects[1] = loupe_rect(view, x, y);
    r.rect_count = 2;
    return r;
}

ClientRect loupe_rect(const ViewState& view, int x, int y) {
    // The outer rim is a 2-pixel pen on a circle one pixel outside the radius; two more pixels
    // cover antialiasing.
    const int reach = view.loupe_radius + 4;
    return {x - reach, y - reach, 2 * reach + 1, 2 * reach + 1};
}

Repaint pointer_wheel(ViewState& view, int delta, int x, int y, bool ctrl, bool shift) {
    const bool up = delta >= 1;
    if (view.loupe_enabled) {
        if (ctrl) {
            view.loupe_magnification = std::clamp(view.loupe_magnification + (up ? 0.5f : -0.5f), 1.0f, 8.0f);
        } else if (shift) {
            view.loupe_radius = std::clamp(view.loupe_radius + (up ? 10 : -10), 40, 200);
        } else {
            return {};
        }
        return client_repaint(false);
    }
    return zoom_at(view, up, x, y);
}

Repaint zoom_at(ViewState& view, bool up, int x, int y) {
    if (!inside_plot(view, x, y)) {
        return {};
    }
    const float z0 = view.zoom;
    view.zoom = std::clamp(up ? z0 * 1.15f : z0 / 1.15f, 0.9f, 15.0f);
    const float r = view.zoom / z0;
    const float u = static_cast<float>(x - view.plot_left);
    const float v = static_cast<float>(y - view.plot_top);
    view.pan_x = static_cast<int>(u - (u - static_cast<float>(view.pan_x)) * r);
    view.pan_y = static_cast<int>(v - (v - static_cast<float>(view.pan_y)) * r);
    // The axes outside the plot follow the zoom.
    return client_repaint(false);
}

} // namespace tessik
