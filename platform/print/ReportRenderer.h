#pragma once
// Fills pages from a report's data and hands each page to a device as soon as it is complete.
// When the report shows the page count, a first pass counts the pages without drawing.
#include "platform/print/PageDevice.h"
#include "platform/print/Report.h"

namespace print {

// Renders the report and finishes the device; returns the number of pages.
int RenderReport(Report& report, PageDevice& device);

}  // namespace print
