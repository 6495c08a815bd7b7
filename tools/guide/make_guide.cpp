// make_guide: typesets the quick guide's text source as an A4 PDF with cairo and pango.
// Source lines: "# " title, "## " heading, "- " or "1. " list item, blank line between
// paragraphs; other lines continue the paragraph above.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

namespace {

// Turns a plain text source into a paginated A4 PDF in two passes. parse_guide reads the stream
// into a list of Blocks, then main hands them in order to Typesetter::place, which measures each
// with pango and draws it at a running height. The cairo context, that height and the page number
// are shared through the Typesetter, so cr must be set before the first place. A page is emitted
// when the next block does not fit; the last one is left for main to finish.
constexpr double kPageWidth = 595.0; // A4, points
constexpr double kPageHeight = 842.0;
constexpr double kMargin = 56.0; // points
constexpr double kTextWidth = kPageWidth - 2 * kMargin;

enum class BlockKind { title, heading, paragraph, item };

struct Block {
    BlockKind kind = BlockKind::paragraph;
    std::string marker; // list marker ("•" or "3.")
    std::string text;
};

// The flag open tells whether a plain line may join the last block. Titles and headings leave it
// false, so text right below them starts a paragraph even without a blank line. Empty input gives
// an empty list.
std::vector<Block> parse_guide(std::istream& in) {
    std::vector<Block> blocks;
    std::string line;
    bool open = false; // the last block may take continuation lines
    while (std::getline(in, line)) {
        // With CRLF line ends a carriage return can remain here; a blank line would then not be
        // empty and would not end its paragraph.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            open = false;
            continue;
        }
        Block block;
        // A numbered item has one or two digits before the first ". ". For "12. Pick" dot is 2 and
        // so is the first non-digit, giving marker "12." and text from index 4. "100. Pick" has
        // dot 3 and is read as plain text.
        std::size_t dot = line.find(". ");
        if (line.rfind("# ", 0) == 0) {
            block.kind = BlockKind::title;
            block.text = line.substr(2);
        } else if (line.rfind("## ", 0) == 0) {
            block.kind = BlockKind::heading;
            block.text = line.substr(3);
        } else if (line.rfind("- ", 0) == 0) {
            block.kind = BlockKind::item;
            block.marker = "\xE2\x80\xA2";
            block.text = line.substr(2);
        } else if (dot != std::string::npos && dot > 0 && dot < 3 && line.find_first_not_of("0123456789") == dot) {
            block.kind = BlockKind::item;
            block.marker = line.substr(0, dot + 1);
            block.text = line.substr(dot + 2);
        } else if (open && !blocks.empty() && blocks.back().kind != BlockKind::title &&
                   blocks.back().kind != BlockKind::heading) {
            blocks.back().text += " " + line;
            continue;
        } else {
            block.text = line;
        }
        open = block.kind == BlockKind::paragraph || block.kind == BlockKind::item;
        blocks.push_back(block);
    }
    return blocks;
}

struct Typesetter {
    cairo_t* cr = nullptr;
    double y = kMargin; // points from the top of the page
    int page = 1;

    // The caller owns the returned layout and must release it with g_object_unref. Colour and
    // position are not part of it; they come from the context when it is shown.
    PangoLayout* layout_for(const Block& block, double width) {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        const char* font = "DejaVu Sans 10";
        if (block.kind == BlockKind::title) {
            font = "DejaVu Sans Bold 18";
        } else if (block.kind == BlockKind::heading) {
            font = "DejaVu Sans Bold 13";
        }
        PangoFontDescription* description = pango_font_description_from_string(font);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        // Pango takes the width in 1/PANGO_SCALE units: the full text width of 595 - 2 * 56 = 483
        // points becomes 483 * 1024 = 494592.
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_text(layout, block.text.c_str(), -1);
        return layout;
    }

    void footer() {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* description = pango_font_description_from_string("DejaVu Sans 8");
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        std::string text = "tessikseis quick guide \xE2\x80\x94 page " + std::to_string(page);
        pango_layout_set_text(layout, text.c_str(), -1);
        cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
        cairo_move_to(cr, kMargin, kPageHeight - kMargin + 16);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }

    void new_page() {
        // The footer must come first: it prints the number of the page being closed, and
        // cairo_show_page then emits that page and starts a blank one.
        footer();
        cairo_show_page(cr);
        ++page;
        y = kMargin;
    }

    void place(const Block& block) {
        double indent = block.kind == BlockKind::item ? 18.0 : 0.0;
        double before = block.kind == BlockKind::heading ? 14.0 : block.kind == BlockKind::item ? 3.0 : 7.0;
        PangoLayout* layout = layout_for(block, kTextWidth - indent);
        int width = 0;
        int height = 0;
        pango_layout_get_size(layout, &width, &height);
        double block_height = static_cast<double>(height) / PANGO_SCALE;
        // A heading keeps at least a few lines of its section with it.
        double keep = block.kind == BlockKind::heading ? block_height + 60.0 : block_height;
        // At the top of a page y equals kMargin, so the first block gets no gap and forces no
        // break, which would leave an empty page. A heading 20 points high at y = 700 needs 700 +
        // 14 + 80 = 794, more than the limit of 786, and moves to the next page.
        if (y > kMargin && y + before + keep > kPageHeight - kMargin) {
            new_page();
        } else if (y > kMargin) {
            y += before;
        }
        // The colour is set after the page break because footer leaves the context grey.
        if (block.kind == BlockKind::title || block.kind == BlockKind::heading) {
            cairo_set_source_rgb(cr, 0.05, 0.20, 0.40);
        } else {
            cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        }
        if (block.kind == BlockKind::item) {
            // Passing the marker as a paragraph block makes layout_for use the body font, so it
            // lines up with the first line of the item.
            Block marker{BlockKind::paragraph, "", block.marker};
            PangoLayout* marker_layout = layout_for(marker, indent);
            cairo_move_to(cr, kMargin + 2.0, y);
            pango_cairo_show_layout(cr, marker_layout);
            g_object_unref(marker_layout);
        }
        cairo_move_to(cr, kMargin + indent, y);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        y += block_height;
        if (block.kind == BlockKind::title) {
            y += 6.0;
            cairo_set_source_rgb(cr, 0.05, 0.20, 0.40);
            cairo_set_line_width(cr, 1.2);
            cairo_move_to(cr, kMargin, y);
            cairo_line_to(cr, kPageWidth - kMargin, y);
            cairo_stroke(cr);
            y += 6.0;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_guide guide.txt SeismicProcessing.pdf\n");
        return 1;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "make_guide: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<Block> blocks = parse_guide(in);
    cairo_surface_t* surface = cairo_pdf_surface_create(argv[2], kPageWidth, kPageHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "make_guide: cannot write %s\n", argv[2]);
        cairo_surface_destroy(surface);
        return 1;
    }
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "tessikseis Seismic Workflow Quick Guide");
    Typesetter typesetter;
    typesetter.cr = cairo_create(surface);
    for (const Block& block : blocks) {
        typesetter.place(block);
    }
    // new_page runs only on overflow, so the last page still needs its footer and has to be
    // emitted here. An empty guide gives one page with just the footer.
    typesetter.footer();
    cairo_show_page(typesetter.cr);
    cairo_destroy(typesetter.cr);
    // Finishing flushes pending output, so the status is read after it and before the surface is
    // destroyed; a late write error then gives exit code 1.
    cairo_surface_finish(surface);
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) {
        std::fprintf(stderr, "make_guide: writing %s failed\n", argv[2]);
        return 1;
    }
    return 0;
}
