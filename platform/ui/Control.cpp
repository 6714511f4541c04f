#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/Form.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/PageControl.h"

namespace ui {

Control::Control(Component* owner) : Component(owner) {}

Control::~Control() {
    forgetOverlay(this);
    if (Form* f = ParentForm(); f && f != this) f->forgetControl(this);
    for (Control* c : controls_) c->parent_ = nullptr;
    controls_.clear();
    if (parent_) parent_->dropChild(this);
}

// A control stands once among its parent's; the one made last most often goes first.
void Control::dropChild(Control* c) {
    if (!controls_.empty() && controls_.back() == c) controls_.pop_back();
    else if (auto it = std::find(controls_.begin(), controls_.end(), c); it != controls_.end()) controls_.erase(it);
}

void Control::SetParent(Control* parent) {
    if (parent == parent_) return;
    for (Control* p = parent; p; p = p->parent_)
        if (p == this) throw Error("um controle não pode ser pai de si mesmo");
    if (parent_) parent_->dropChild(this);
    parent_ = parent;
    if (parent_) parent_->controls_.push_back(this);
}

Form* Control::ParentForm() const {
    const Control* c = this;
    while (c->parent_) c = c->parent_;
    return dynamic_cast<Form*>(const_cast<Control*>(c));
}

void Control::SetEnabled(bool v) {
    enabled_ = v;
    if (!v)
        if (Form* f = ParentForm(); f && f != this) f->focusLost(this);
}

void Control::SetVisible(bool v) {
    // Shown or hidden already: nothing changes. A hidden control holds no focus (none is given to a
    // control that is not showing, nor to what it holds), so hiding it again has none to take.
    if (v == visible_) return;
    visible_ = v;
    Form* f = ParentForm();
    if (!v && f && f != this) f->focusLost(this);
    // A form's own sheets come to show once its OnShow has run (Form::Show).
    if (f && f != this && f->Visible()) refreshShowing(*this);
}

void Control::SetText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    Changed();
}

void Control::Changed() {
    if (OnChange) OnChange(this);
}

std::string Control::PlainCaption() const {
    std::string t = Text(), out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '&') {
            if (i + 1 < t.size() && t[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += t[i];
    }
    return out;
}

int Control::TabOrder() const {
    if (!parent_) return 0;
    auto& v = parent_->controls_;
    return int(std::find(v.begin(), v.end(), this) - v.begin());
}

void Control::SetTabOrder(int order) {
    if (!parent_) return;
    auto& v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    order = std::clamp(order, 0, int(v.size()));
    v.insert(v.begin() + order, this);
}

bool Control::CanFocus() const {
    if (!Windowed()) return false;
    Form* form = ParentForm();
    for (const Control* c = this; c && c != form; c = c->parent_)
        if (!c->Showing() || !c->enabled_) return false;
    return form != nullptr;
}

bool Control::Focused() const {
    Form* f = ParentForm();
    // A control running its own exit, or those of the containers it leaves, has given the focus up
    // already.
    return f && f->ActiveControl() == this && !f->Leaving(this);
}

void Control::SetFocus() {
    Form* f = ParentForm();
    if (!f || !f->Visible() || !CanFocus())
        throw Error("Não é possível focar uma janela desabilitada ou invisível (" + Name() + ")");
    f->SetActiveControl(this);
}

void Control::Click() {
    if (OnClick) OnClick(this);
}

void Control::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void Control::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void Control::DoExit() {
    if (OnExit) OnExit(this);
}

void Control::TypeText(const std::string& text) {
    if (!Editable()) throw Error("não é possível digitar em " + Name());
    if (!Focused()) SetFocus();
    if (ReadOnly) return;
    SetText(text);
}

}  // namespace ui
