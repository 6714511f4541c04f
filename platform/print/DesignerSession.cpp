/*
 * Applies edited template text to the borrowed report and lets the close event veto closing.
 */
#include "platform/print/DesignerSession.h"

namespace print {

void DesignerSession::SetTemplateText(const std::string& text) {
    TemplateHeader h;
    // Parsed into locals first, so a throw leaves the session unchanged.
    Report r = ReadTemplate(text, &h);
    // The data source and clock value carry over from the current report.
    r.data = report_.data;
    r.now = report_.now;
    report_ = std::move(r);
    header_ = h;
    modified_ = true;
}

bool DesignerSession::RequestClose() {
    bool close = true;
    if (OnClose) OnClose(*this, close);
    return close;
}

}  // namespace print
