#pragma once
// The end-user report designer as a session that a user agent drives: it holds the report being
// designed and the pipelines offered to it; the agent replaces the template text (which marks the
// report modified) and asks to close, and the close event decides whether the designer closes.
#include <functional>
#include <string>
#include <vector>

#include "platform/print/Pipelines.h"
#include "platform/print/ReportTemplate.h"

namespace print {

class DesignerSession {
public:
    DesignerSession(Report& report, TemplateHeader& header) : report_(report), header_(header) {}

    std::string Caption = "Gerador de Relatórios";
    bool AllowSaveToFile = false;
    bool Maximized = false;
    bool Centered = false;
    // The pipelines offered to the report: their names and fields (borrowed).
    const Pipelines* Data = nullptr;

    Report& CurrentReport() { return report_; }
    const TemplateHeader& Header() const { return header_; }
    std::string TemplateText() const { return WriteTemplate(report_, header_); }
    // What the user's editing leaves: the report as the text describes it, marked modified. A text
    // that is no template raises TemplateError and changes nothing.
    void SetTemplateText(const std::string& text);
    bool Modified() const { return modified_; }
    void SetModified(bool m) { modified_ = m; }

    // The close event: may set `close` to false to keep the designer open.
    std::function<void(DesignerSession&, bool& close)> OnClose;
    // Runs the close event; true when the designer closes.
    bool RequestClose();

private:
    Report& report_;
    TemplateHeader& header_;
    bool modified_ = false;
};

}  // namespace print
