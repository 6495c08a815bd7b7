// Message boxes whose text may hold a list of "key<TAB>label" lines, such as the help's key list.
#pragma once

#include <string>

#include <gtk/gtk.h>

namespace tessik {

// A modal message dialog showing text. Lines without a tab are shown as wrapped prose; every run
// of lines that hold a tab becomes a two-column grid (text before the first tab, text after it),
// so the second column starts at one x on every line whatever the font. Destroy it after use.
GtkWidget* new_message_box(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons, const std::string& text);

} // namespace tessik
