// Modal settings dialogs laid out from the logic's control tables; the logic fills, reads and
// checks every field by control id.
#pragma once

#include <gtk/gtk.h>

#include "viewer/shell/dialogs.h"

namespace tessik {

// Runs the dialog until OK is accepted or it is cancelled; true when it closed with OK.
bool run_settings_dialog(GtkWindow* parent, const DialogLayout& layout, DialogLogic& logic);

// The settings dialog that runs now (nullptr when none): boxes it causes open over it.
GtkWindow* running_settings_dialog();

} // namespace tessik
