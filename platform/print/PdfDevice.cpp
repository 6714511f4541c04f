/*
 * Writes pages to one PDF surface, created with the first page because cairo needs a size then.
 * Finish closes it and reports write errors.
 */
#include "platform/print/PdfDevice.h"

#include <cairo-pdf.h>

#include <stdexcept>

#include "platform/print/CairoPainter.h"
#include "platform/sys/FileCreation.h"

namespace print {

PdfDevice::PdfDevice(std::string path) : path_(std::move(path)) {}

PdfDevice::~PdfDevice() {
    if (surface_) cairo_surface_destroy(surface_);
}

void PdfDevice::AddPage(const Page& page) {
    double w = page.width * kPointsPerUnit, h = page.height * kPointsPerUnit;
    if (!surface_) {
        surface_ = cairo_pdf_surface_create(path_.c_str(), w, h);
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error(sys::cannotCreateFile(path_));
        cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Zarvento");
    } else {
        // Page sizes may differ; cairo wants the new size before anything is drawn on the page.
        cairo_pdf_surface_set_size(surface_, w, h);
    }
    cairo_t* cr = cairo_create(surface_);
    // Painting stays in layout units: a 794 unit width becomes 595.5 points.
    cairo_scale(cr, kPointsPerUnit, kPointsPerUnit);
    try {
        PaintPage(cr, page);
    } catch (...) {
        // The context is released here, the surface by the destructor.
        cairo_destroy(cr);
        throw;
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    ++pages_;
}

void PdfDevice::Finish() {
    if (!surface_) AddPage(Page{});  // a report with nothing to show is still one blank page
    cairo_surface_finish(surface_);
    // The status is read after finishing, since closing the file can itself fail.
    cairo_status_t status = cairo_surface_status(surface_);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("Erro ao gravar o arquivo " + path_ + ": " + cairo_status_to_string(status));
}

}  // namespace print
