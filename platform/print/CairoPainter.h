#pragma once
// Draws a laid-out page on a cairo context whose user space is already in layout units; the
// devices differ only in the surface and the scale they set up.
#include <cairo.h>

#include "platform/print/Page.h"

namespace print {

void PaintPage(cairo_t* cr, const Page& page);

}  // namespace print
