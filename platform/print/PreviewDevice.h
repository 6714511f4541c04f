#pragma once
// The preview keeps each page as a picture (PNG) and as its texts, so that the preview window can
// page through them and a scripted user can read what is shown.
#include <string>
#include <vector>

#include "platform/print/PageDevice.h"

namespace print {

struct PreviewPage {
    double width = 0, height = 0;  // layout units
    std::string png;
    std::string text;  // PageText of the page
};

class PreviewDevice : public PageDevice {
public:
    explicit PreviewDevice(double dpi = 48) : dpi_(dpi) {}
    void AddPage(const Page& page) override;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    const PreviewPage& PageAt(int number) const;  // 1-based, as the page box shows
    void Clear() { pages_.clear(); }

private:
    double dpi_;
    std::vector<PreviewPage> pages_;
};

}  // namespace print
