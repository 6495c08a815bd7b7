// Pointer input on the plot: wheel zoom about the pointer, Shift-drag pan, double-click reset,
// curtain and shutter divider drags, and the loupe's size, magnification and tracking.
#pragma once

#include "render/view_state.h"

namespace tessik {

// Input state of the main window between pointer events.
struct InputState {
    bool panning = false; // a Shift-drag is in progress
    int pan_last_x = 0;   // pointer at the last pan step, client pixels
    int pan_last_y = 0;
    int pan_acc_x = 0; // movement accumulated since the pan was last applied, pixels
    int pan_acc_y = 0;
    bool curtain_dragging = false; // the curtain or shutter divider is being dragged
    int drag_last_h = -1;          // percentage last applied by a curtain drag
    int drag_last_v = -1;          // percentage last applied by a shutter drag
    int loupe_centre_x = 0;        // latest pointer position, client pixels
    int loupe_centre_y = 0;
    int loupe_anchor_x = 0; // pointer position at the last loupe repaint, client pixels
    int loupe_anchor_y = 0;
};

// A rectangle of the client area, pixels.
struct ClientRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// What a handler asks to be repainted.
struct Repaint {
    enum class Area { none, plot, client, rects };
    Area area = Area::none;
    ClientRect rects[2]; // Area::rects: the loupe where it was and where it is now
    int rect_count = 0;
    bool erase = false;
    bool focus = false; // give the main window the keyboard focus
    int capture = 0;    // 1 capture the pointer, -1 release it, 0 leave it
};

inline bool inside_plot(const ViewState& v, int x, int y) {
    return x >= v.plot_left && x < v.plot_left + v.plot_width && y >= v.plot_top && y < v.plot_top + v.plot_height;
}

Repaint pointer_left_down(ViewState& view, InputState& input, int x, int y, bool shift);
Repaint pointer_left_up(ViewState& view, InputState& input);
Repaint pointer_double_click(ViewState& view, int x, int y);
Repaint pointer_move(ViewState& view, InputState& input, int x, int y);
// delta: wheel delta (positive away from the user); x, y already in client pixels.
Repaint pointer_wheel(ViewState& view, int delta, int x, int y, bool ctrl, bool shift);
// One wheel step of zoom about client (x, y), in or out, whatever the loupe: nothing outside the plot.
Repaint zoom_at(ViewState& view, bool in, int x, int y);
// The client rectangle the loupe covers around centre (x, y), its rim included.
ClientRect loupe_rect(const ViewState& view, int x, int y);

} // namespace tessik
