/*
 * Renders a form as indented text by walking its tree of controls depth first. Each showing
 * control gives one line, a row view adds its headers and numbered rows below that line, and the
 * walk then goes down into the control's children.
 */
#include "platform/ui/ScreenText.h"

#include <functional>

#include "platform/ui/Actions.h"
#include "platform/ui/PageControl.h"

namespace ui {

std::string describeForm(const Form& form) {
    std::string out = "=== " + form.ClassName() + " \"" + form.Caption() + "\" ===\n";
    // Held in a named std::function so that the lambda can call itself.
    std::function<void(const Control&, int)> walk = [&](const Control& parent, int depth) {
        for (Control* c : parent.Controls()) {
            // Skipping here also leaves out the children of a control that is not showing.
            if (!c->Showing()) continue;
            std::string line(size_t(depth) * 2, ' ');
            line += c->Kind() + " " + c->Name();
            const std::string caption = c->PlainCaption();
            const std::string value = c->ValueText();
            if (!c->Editable() && !caption.empty()) line += " \"" + caption + "\"";
            // An editable control prints its value even when empty, as : "", and its caption is
            // left out.
            if (c->Editable()) line += ": \"" + value + "\"";
            else if (!value.empty()) line += ": " + value;
            if (!c->Enabled()) line += " (desabilitado)";
            if (c->Focused()) line += " *";
            out += line + "\n";
            if (auto* rows = dynamic_cast<const RowView*>(c)) {
                std::string head(size_t(depth) * 2 + 2, ' ');
                for (auto& h : rows->Headers()) head += "| " + h + " ";
                out += head + "|\n";
                int n = 0;
                for (auto& r : rows->VisibleRows()) {
                    std::string l(size_t(depth) * 2 + 2, ' ');
                    l += std::to_string(++n) + ". ";
                    for (auto& cell : r) l += "| " + cell + " ";
                    out += l + "|\n";
                }
            }
            walk(*c, depth + 1);
        }
    };
    walk(form, 1);
    return out;
}

}  // namespace ui
