#pragma once
// A PDF file through cairo, fonts embedded (subsets of the DejaVu files).
#include <cairo.h>

#include <string>

#include "platform/print/PageDevice.h"

namespace print {

class PdfDevice : public PageDevice {
public:
    explicit PdfDevice(std::string path);
    ~PdfDevice() override;
    void AddPage(const Page& page) override;
    void Finish() override;
    int Pages() const { return pages_; }

private:
    std::string path_;
    cairo_surface_t* surface_ = nullptr;
    int pages_ = 0;
};

}  // namespace print
