#pragma once
// Where pages go. A device takes each page as the renderer finishes it and keeps no more of it
// than it needs, so that long reports run in flat memory.
#include "platform/print/Page.h"

namespace print {

class PageDevice {
public:
    virtual ~PageDevice() = default;
    virtual void AddPage(const Page& page) = 0;
    // Completes the output (closes the file, hands the job over); called once after the last page.
    virtual void Finish() {}
};

}  // namespace print
