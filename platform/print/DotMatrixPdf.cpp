/*
 * Renders character-grid text pages as a PDF, one PDF page per text page, sized from its columns
 * and rows. Each run of text is placed by its cell, with the font size worked out from the run's
 * own pitch. The surface is created at the first page, and resized for each later one before
 * anything is drawn on it.
 */
#include "platform/print/DotMatrixPdf.h"

#include <cairo-pdf.h>

#include <stdexcept>

#include "platform/print/FontFaces.h"
#include "platform/sys/FileCreation.h"

namespace print {

namespace {
constexpr double kMonoAdvance = 0.6021;  // DejaVu Sans Mono: advance width per em
}

void WriteDotMatrixPdf(const std::vector<TextPage>& pages, const std::string& path, int linesPerInch) {
    double lineHeight = 72.0 / linesPerInch;
    cairo_surface_t* surface = nullptr;
    for (auto& page : pages) {
        double cellWidth = 72.0 / page.DefaultCpi();
        double w = page.Columns() * cellWidth, h = page.Rows() * lineHeight;
        if (!surface) {
            surface = cairo_pdf_surface_create(path.c_str(), w, h);
            if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(surface);
                throw std::runtime_error(sys::cannotCreateFile(path));
            }
        } else {
            cairo_pdf_surface_set_size(surface, w, h);
        }
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (auto& run : page.Runs()) {
            Font font;
            font.family = "Mono";
            font.bold = Has(run.attrs, Fonte::negrito);
            font.italic = Has(run.attrs, Fonte::italico);
            double cpi = CharsPerInch(run.attrs, page.DefaultCpi());
            // At 10 characters per inch this gives about 11.96 points.
            double size = 72.0 / cpi / kMonoAdvance;  // points for one character per pitch step
            cairo_set_font_face(cr, FaceFor(font));
            // The height is capped so that wide pitches do not run into neighbouring lines: at 6
            // lines per inch the cap is 13.2 points.
            cairo_set_font_size(cr, std::min(size, lineHeight * 1.1));
            cairo_save(cr);
            // Columns and rows count from 1, and the baseline sits a quarter line above the row's
            // bottom: row 1 at 6 lines per inch lies at 9 points.
            double x = (run.column - 1) * cellWidth, y = run.row * lineHeight - lineHeight * 0.25;
            cairo_move_to(cr, x, y);
            if (size > lineHeight * 1.1) {  // wide pitches stretch the glyphs sideways rather than grow them
                // The origin moves to the run's start before scaling, so only the glyphs stretch
                // and not their position. At 5 characters per inch, 23.92 points against the 13.2
                // cap stretch by about 1.81.
                cairo_translate(cr, x, y);
                cairo_scale(cr, size / (lineHeight * 1.1), 1);
                cairo_move_to(cr, 0, 0);
            }
            cairo_show_text(cr, run.text.c_str());
            cairo_restore(cr);
            if (Has(run.attrs, Fonte::sublinhado)) {
                // Drawn after the restore, so the stretch does not apply; the length counts
                // characters rather than bytes, at the run's pitch.
                cairo_rectangle(cr, x, y + 1.5, Utf8Length(run.text) * 72.0 / cpi, 0.6);
                cairo_fill(cr);
            }
        }
        cairo_show_page(cr);
        cairo_destroy(cr);
    }
    // The surface is still null only when there were no pages.
    if (!surface) throw std::runtime_error("Nenhuma página para gravar em " + path);
    // Finishing writes out what is pending, so the status is read after it, and before the surface
    // is destroyed.
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("Erro ao gravar o arquivo " + path + ": " + cairo_status_to_string(status));
}

}  // namespace print
