#pragma once
// PNG pictures of the pages through cairo: files named from a pattern, or the encoded bytes handed
// to a callback (the preview and the slip pictures take them that way).
#include <functional>
#include <string>

#include "platform/print/PageDevice.h"

namespace print {

// The page as a PNG at a resolution (dots per inch).
std::string RenderPng(const Page& page, double dpi);

class PngDevice : public PageDevice {
public:
    using Sink = std::function<void(int pageNumber, const std::string& png)>;
    PngDevice(Sink sink, double dpi = 96);
    // "%d" in the pattern becomes the page number: "/tmp/slip-%d.png".
    static PngDevice ToFiles(const std::string& pattern, double dpi = 96);
    void AddPage(const Page& page) override;
    int Pages() const { return pages_; }

private:
    Sink sink_;
    double dpi_;
    int pages_ = 0;
};

}  // namespace print
