// Message boxes on real GTK widgets: the key lines of a help text line up in two columns in a
// proportional font, and the prose around them is all shown (needs a display).
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "viewer/platform/message_box.h"
#include "viewer/shell/viewer_app.h"

using namespace tessik;

namespace {

// Shows a message box, walks its widget tree for visible labels and checks their texts and places.
// shown_labels runs the whole cycle and destroys the box, so the tests work on copied ShownLabel
// values and hold no widget. key_lines cuts the expected key lines from the same source text, so
// the check follows the help text when it changes.
struct ShownLabel {
    std::string text;
    int x = 0;
    int y = 0;
    int width = 0;
};

void collect_labels(GtkWidget* widget, GtkWidget* top, std::vector<ShownLabel>& out) {
    if (GTK_IS_LABEL(widget)) {
        // Hidden labels are skipped, such as the dialog's own secondary label while it has no
        // text.
        if (gtk_widget_get_visible(widget)) {
            int x = 0, y = 0;
            // Labels sit in nested containers; measuring from the box's origin makes their x and y
            // comparable.
            gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y);
            out.push_back({gtk_label_get_text(GTK_LABEL(widget)), x, y, gtk_widget_get_allocated_width(widget)});
        }
    } else if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c != nullptr; c = c->next) {
            collect_labels(GTK_WIDGET(c->data), top, out);
        }
        // Only the list is the caller's to free; the child widgets still belong to the container.
        g_list_free(children);
    }
}

// The visible labels of the box's message area once it is shown and laid out, in reading order.
std::vector<ShownLabel> shown_labels(const std::string& text) {
    GtkWidget* box = new_message_box(nullptr, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, text);
    gtk_widget_show(box);
    // Ends once the box is mapped and no event waits, or after 200 rounds of 2 ms. The iteration
    // does not block, so an idle queue cannot hang the test; without the wait the labels would
    // have no final positions.
    for (int i = 0; i < 200 && (!gtk_widget_get_mapped(box) || gtk_events_pending()); ++i) {
        gtk_main_iteration_do(FALSE);
        g_usleep(2000);
    }
    std::vector<ShownLabel> labels;
    collect_labels(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box)), box, labels);
    gtk_widget_destroy(box);
    // Rows are ordered by y and then by x, so a key comes before its label only if both have
    // exactly the same y.
    std::stable_sort(labels.begin(), labels.end(),
                     [](const ShownLabel& a, const ShownLabel& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return labels;
}

std::vector<std::string> key_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // A last line without a newline makes find return npos, which min turns into the text's
        // size. For "a\tb" end is 3 and start becomes 4, which ends the loop.
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        if (line.find('\t') != std::string::npos) {
            lines.push_back(line);
        }
        start = end + 1;
    }
    return lines;
}

class PlatformMessageBox : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }
};

} // namespace

TEST_F(PlatformMessageBox, HelpKeyLabelsStartAtOneXPastTheWidestKey) {
    const std::string text = basic_functionality_text();
    const std::vector<std::string> keys = key_lines(text);
    // Without enough key lines the loops below would prove little, and keys.front() needs at least
    // one.
    ASSERT_GT(keys.size(), 5u);
    std::vector<ShownLabel> labels = shown_labels(text);
    std::map<std::string, ShownLabel> by_text;
    for (const ShownLabel& l : labels) {
        // Labels with equal text share one entry and the last in reading order wins.
        by_text[l.text] = l;
    }
    int key_right = 0;
    for (const std::string& line : keys) {
        const std::string key = line.substr(0, line.find('\t'));
        // Checked first because operator[] would insert a missing key as a label at 0, 0.
        ASSERT_TRUE(by_text.count(key)) << "key " << key << " is not shown";
        key_right = std::max(key_right, by_text[key].x + by_text[key].width);
    }
    int second_x = -1;
    for (const std::string& line : keys) {
        // Only the first tab separates; a later one stays in the label, as in "b\tc" below.
        const std::string label = line.substr(line.find('\t') + 1);
        ASSERT_TRUE(by_text.count(label)) << "label " << label << " is not shown";
        // -1 means not yet set: the first label fixes the column that the others must match.
        if (second_x < 0) {
            second_x = by_text[label].x;
        }
        EXPECT_EQ(by_text[label].x, second_x) << line;
    }
    EXPECT_GT(second_x, key_right) << "the labels start inside the key column";
    // The prose before the key list is shown whole, ending with the list's heading.
    ASSERT_FALSE(labels.empty());
    // Searching for the newline together with the first key line leaves that newline out:
    // "Keys:\nW\twide" would give "Keys:".
    const std::string prose = text.substr(0, text.find('\n' + keys.front()));
    EXPECT_EQ(labels.front().text, prose);
}

TEST_F(PlatformMessageBox, TextAroundTheKeyLinesKeepsItsOrder) {
    struct Case {
        const char* text;
        std::vector<std::string> shown; // every visible label, in order
    } cases[] = {
        {"No tabs here.\nA second line.", {"No tabs here.\nA second line."}},
        {"Keys:\nW\twide\ni\tnarrow\n\nAfter the list.", {"Keys:", "W", "wide", "i", "narrow", "\nAfter the list."}},
        {"a\tb\tc\nd\te", {"a", "b\tc", "d", "e"}},
        {"Keys:\nF1\thelp\n", {"Keys:", "F1", "help"}},
    };
    // A blank line after the list stays as the leading newline of the following prose, while a
    // newline that ends the text after the last key line adds no label.
    for (const Case& c : cases) {
        std::vector<std::string> shown;
        for (const ShownLabel& l : shown_labels(c.text)) {
            shown.push_back(l.text);
        }
        EXPECT_EQ(shown, c.shown) << c.text;
    }
}
