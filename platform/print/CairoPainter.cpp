/*
 * Paints one page: a white background, then the items in list order, so later ones cover earlier
 * ones. The visitor picks the Draw overload for each item's type, and text items also share a
 * record of the font last applied. Each overload sets the colour or image source it needs and
 * leaves no path behind for the next. Drawing errors are not checked item by item; the context's
 * status is read once at the end.
 */
#include "platform/print/CairoPainter.h"

#include <stdexcept>
#include <type_traits>

#include "platform/print/FontFaces.h"
#include "platform/print/ImageDecode.h"

namespace print {
namespace {

void DrawTextLine(cairo_t* cr, const TextItem& t, const std::string& line, double baseline) {
    // Only alignment and underlining need the width, so plain left-aligned text skips the
    // measuring.
    bool measure = t.align != Align::Left || t.font.underline;
    double w = measure ? TextWidth(t.font, line) : 0;
    double x = t.x;
    if (t.align == Align::Right) x = t.x + t.width - w;
    else if (t.align == Align::Center) x = t.x + (t.width - w) / 2;
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, line.c_str());
    if (t.font.underline) {
        double thickness = t.font.size / kPointsPerUnit / 14;
        cairo_rectangle(cr, x, baseline + thickness * 1.5, w, thickness);
        cairo_fill(cr);
    }
}

// Underline is left out because it is drawn as a rectangle and needs no change of font on the
// context.
bool SameFont(const Font& a, const Font& b) {
    return a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.family == b.family;
}

// Consecutive texts mostly share a font; setting it again costs more than the text itself.
struct FontState {
    // Points into the page's own items, which outlive the painting; null until the first text is
    // drawn.
    const Font* current = nullptr;
};

void Draw(cairo_t* cr, const TextItem& t, FontState& state) {
    if (!state.current || !SameFont(*state.current, t.font)) {
        ApplyFont(cr, t.font);
        state.current = &t.font;
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    double ascent = Ascent(t.font);
    if (!t.wrap) {
        DrawTextLine(cr, t, t.text, t.y + ascent);
        return;
    }
    double lh = LineHeight(t.font), y = t.y + ascent;
    for (auto& line : WrapText(t.font, t.text, t.width)) {
        DrawTextLine(cr, t, line, y);
        y += lh;
    }
}

void Draw(cairo_t* cr, const LineItem& l) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, l.width);
    cairo_move_to(cr, l.x1, l.y1);
    cairo_line_to(cr, l.x2, l.y2);
    cairo_stroke(cr);
}

void Draw(cairo_t* cr, const BoxItem& b) {
    cairo_rectangle(cr, b.x, b.y, b.width, b.height);
    if (b.filled) {
        cairo_set_source_rgb(cr, b.gray, b.gray, b.gray);
        // The path is kept so that the same rectangle can be stroked as the border below.
        cairo_fill_preserve(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, b.lineWidth);
    // A width of zero means no border; the path must still be dropped, or it would join the next
    // item's shape.
    if (b.lineWidth > 0) cairo_stroke(cr); else cairo_new_path(cr);
}

void Draw(cairo_t* cr, const ImageItem& i) {
    cairo_surface_t* img = DecodeImage(i.data);
    int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    // An empty image would make the scale below divide by zero.
    if (w > 0 && h > 0) {
        cairo_save(cr);
        cairo_translate(cr, i.x, i.y);
        // Maps image pixels onto the item's box: 200 pixels across a width of 50 scale by 0.25,
        // each axis on its own. The surrounding save and restore keep this from reaching later
        // items.
        cairo_scale(cr, i.width / w, i.height / h);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_surface_destroy(img);
}

void Draw(cairo_t* cr, const BarsItem& b) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    double x = b.x;
    for (size_t k = 0; k < b.widths.size(); ++k) {
        // Even positions are bars and odd ones spaces, which only advance x: widths 2, 1, 3 from 0
        // put bars at 0 and 3.
        if (k % 2 == 0) cairo_rectangle(cr, x, b.y, b.widths[k], b.height);
        x += b.widths[k];
    }
    cairo_fill(cr);
}

}  // namespace

void PaintPage(cairo_t* cr, const Page& page) {
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, page.width, page.height);
    cairo_fill(cr);
    // Lives no longer than this save/restore pair, since the restore also undoes the font that it
    // records as applied.
    FontState fonts;
    for (auto& item : page.items) {
        std::visit(
            [cr, &fonts](auto& it) {
                if constexpr (std::is_same_v<std::decay_t<decltype(it)>, TextItem>) Draw(cr, it, fonts);
                else Draw(cr, it);
            },
            item);
    }
    cairo_restore(cr);
    // A cairo context keeps its first error and ignores later drawing, so one check covers the
    // whole page.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("Erro ao desenhar a página: ") + cairo_status_to_string(cairo_status(cr)));
}

}  // namespace print
