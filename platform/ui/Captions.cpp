#include "platform/ui/Captions.h"

#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"

namespace ui {

namespace {

// Without "&" marks ("&&" is a literal "&"), blanks around and a closing ":".
std::string cleaned(const std::string& caption) {
    std::string text;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') text += '&', ++i;
            continue;
        }
        text += caption[i];
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.pop_back();
    const auto lead = text.find_first_not_of(' ');
    return lead == std::string::npos ? "" : text.substr(lead);
}

const Component& rootOf(const Control& c) {
    if (const Form* f = c.ParentForm()) return *f;
    const Component* r = &c;
    while (r->Owner()) r = r->Owner();
    return *r;
}

// Visible on its form whatever tab is active: a tab sheet counts while its tab shows.
bool visibleOnForm(const Control* c) {
    const Form* f = c->ParentForm();
    for (; c && c != f; c = c->Parent()) {
        if (!c->Visible()) return false;
        if (auto* t = dynamic_cast<const TabSheet*>(c); t && !t->TabVisible) return false;
    }
    return true;
}

}  // namespace

CaptionIndex::CaptionIndex(const Component& root) { add(root); }

// In the order the components were made, the first label of a control naming it. A label names a
// control of its own form: the forms this one owns (a list owns its record form, a record form its
// dialogs) keep their labels to themselves.
void CaptionIndex::add(const Component& owner) {
    for (Component* c : owner.Components()) {
        if (auto* l = dynamic_cast<Label*>(c); l && l->FocusControl && !byLabel_.count(l->FocusControl))
            if (std::string t = cleaned(l->Caption()); !t.empty()) byLabel_[l->FocusControl] = std::move(t);
        if (!dynamic_cast<const Form*>(c)) add(*c);
    }
}

std::string CaptionIndex::of(const Control& c) const {
    if (auto it = byLabel_.find(&c); it != byLabel_.end()) return it->second;
    return cleaned(c.LabelCaption);
}

std::string captionOf(const Control& c) { return CaptionIndex(rootOf(c)).of(c); }

std::vector<std::string> uncaptionedControls(const Form& form) {
    const CaptionIndex captions(form);
    std::vector<Component*> all;
    user::allComponents(form, all);
    std::vector<std::string> out;
    for (Component* k : all) {
        auto* c = dynamic_cast<Control*>(k);
        if (c && c->Editable() && c->ParentForm() == &form && visibleOnForm(c) && captions.of(*c).empty())
            out.push_back(c->Name().empty() ? c->ClassName() : c->Name());
    }
    return out;
}

}  // namespace ui
