/*
 * Renders each added page at once and stores its size, PNG and text, to be looked up later by page
 * number.
 */
#include "platform/print/PreviewDevice.h"

#include <stdexcept>

#include "platform/print/PngDevice.h"

namespace print {

void PreviewDevice::AddPage(const Page& page) {
    pages_.push_back(PreviewPage{page.width, page.height, RenderPng(page, dpi_), PageText(page)});
}

// Page 1 is at index 0. The reference lasts until the next AddPage or Clear, which may move or
// drop the stored pages.
const PreviewPage& PreviewDevice::PageAt(int number) const {
    if (number < 1 || number > PageCount())
        throw std::out_of_range("Página inexistente: " + std::to_string(number));
    return pages_[static_cast<size_t>(number - 1)];
}

}  // namespace print
