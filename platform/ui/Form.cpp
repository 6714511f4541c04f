#include "platform/ui/Form.h"
#include "platform/ui/Wiring.h"

#include <functional>

#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/UserAgent.h"

namespace ui {

Form::Form(Component* owner, std::string className) : Control(owner), className_(std::move(className)) {
    SetVisible(false);
    Color_ = clBtnFace;
    application().formCreated(this);
}

Form::~Form() {
    active_ = nullptr;
    application().formHidden(this);
    application().formDestroyed(this);
}

void Form::BeforeDestruction() {
    if (Visible()) {
        SetVisible(false);
        application().formHidden(this);
    }
    if (OnDestroy) OnDestroy(this);
}

void Form::DoCreate() {
    if (OnCreate) OnCreate(this);
}

void Form::Activated() {
    if (OnActivate) OnActivate(this);
}

void Form::Deactivated() {
    if (OnDeactivate) OnDeactivate(this);
}

void Form::MoveTo(int left, int top) {
    Left = left;
    Top = top;
    if (OnMove) OnMove(this);
}

void Form::Show() {
    if (Visible()) {
        application().formShown(this);
        return;
    }
    SetVisible(true);
    // A screen coming up with a hook of its registry that nothing installed says so.
    if (auto* declares = dynamic_cast<wiring::DeclaresHooks*>(this))
        for (const wiring::Hook& h : declares->Hooks())
            if (!h.installed && !h.optional) wiring::report({ClassName(), "gancho", h.name});
    if (OnShow) OnShow(this);
    if (!Visible()) return;  // OnShow may hide it again
    refreshShowing(*this);
    if (!Visible()) return;
    application().formShown(this);
    if (!active_) {
        for (Control* c : TabOrderList())
            if (c->CanFocus() && c->TabStop) {
                SetActiveControl(c);
                break;
            }
    } else if (active_->CanFocus()) {
        active_->DoEnter();
    }
    if (!modal_) agent().formShown(*this);
}

void Form::Hide() {
    if (!Visible()) return;
    SetVisible(false);
    refreshShowing(*this);
    if (OnHide) OnHide(this);
    application().formHidden(this);
}

int Form::ShowModal() {
    if (Visible() || modal_) throw Error("Não é possível tornar modal uma janela visível (" + Name() + ")");
    modal_ = true;
    modalResult_ = mrNone;
    struct Reset {
        Form* f;
        ~Reset() {
            f->modal_ = false;
            f->Hide();
        }
    } reset{this};
    Show();
    while (true) {
        application().ProcessMessages();
        if (modalResult_ != mrNone && closeModal()) break;
        if (modalResult_ != mrNone) continue;
        if (!agent().modalTurn(*this))
            throw AgentFailure("a tela " + ClassName() + " \"" + Caption() +
                               "\" espera uma resposta que o agente não tem");
    }
    return modalResult_;
}

bool Form::closeModal() {
    // An error out of OnCloseQuery or OnClose (a refused check, an abort, a database error) refuses the
    // close: the form stays shown, the modal run goes on, and the error goes to the application's handler
    // as one out of any other event does. A failure of the agent goes on and ends the run.
    CloseAction action = caNone;
    bool closed = false;
    application().Dispatch(this, [&] {
        if (CloseQuery()) {
            action = caHide;
            if (OnClose) OnClose(this, action);
        }
        closed = true;
    });
    if (!closed || action == caNone) {
        modalResult_ = mrNone;
        return false;
    }
    if (action == caFree) Release();
    return true;
}

bool Form::CloseQuery() {
    bool can = true;
    if (OnCloseQuery) OnCloseQuery(this, can);
    return can;
}

// Shown non-modally, the form hides only after OnClose returned: an error out of OnCloseQuery or
// OnClose leaves Close to its caller (the click that pressed the button) with the form still shown.
void Form::Close() {
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    CloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    switch (action) {
        case caNone: return;
        case caHide:
        case caMinimize: Hide(); return;
        case caFree: Hide(); Release(); return;
    }
}

void Form::Release() {
    application().post(this, [this] { Free(); });
}

void Form::PostClose() {
    application().post(this, [this] { Close(); });
}

void Form::SetActiveControl(Control* c) {
    const bool tabulando = tabbing_, avante = tabForward_, soTabStops = tabStopsOnly_;
    tabbing_ = false;
    if (redirectable_) {
        // The exit of the control the Tab key leaves sends the focus elsewhere: the Tab goes there.
        if (c && (c->ParentForm() != this || !c->CanFocus()))
            throw Error("Não é possível focar uma janela desabilitada ou invisível (" + c->Name() + ")");
        redirect_ = c;
        redirected_ = true;
        return;
    }
    if (c == active_) {
        // An exit sending the focus back to the control it leaves: the focus stays there.
        if (c && c == leaving_) keepLeaving_ = true;
        return;
    }
    if (c && (c->ParentForm() != this || !c->CanFocus()))
        throw Error("Não é possível focar uma janela desabilitada ou invisível (" + c->Name() + ")");
    if (!Visible()) {
        active_ = c;
        return;
    }
    if (Control* old = active_) {
        // Raising keeps the focus on `old`. The containers the focus leaves see their exit too,
        // innermost first. An exit that itself moves the focus does not run again for that move.
        bool movedByExit = false;
        if (old != leaving_) {
            struct Saindo {
                Form& f;
                Control* antes;
                ~Saindo() {
                    f.leaving_ = antes;
                    f.redirectable_ = false;
                }
            } saindo{*this, leaving_};
            leaving_ = old;
            redirectable_ = tabulando;
            redirected_ = false;
            keepLeaving_ = false;
            old->DoExit();
            if (!redirected_) {
                // Not by Tab: the exit kept the focus on its control ("refuse and stay"), or moved
                // it elsewhere itself.
                if (keepLeaving_ && active_ == old) {
                    keepLeaving_ = false;
                    return;
                }
                movedByExit = active_ != old;
            }
        }
        // Where the exit moved the focus to the control being gone to, or the move went nowhere, the
        // focus stays where the exit put it; else the move goes on to its control.
        if (movedByExit && (!c || c == active_)) return;
        if (redirected_) {
            redirected_ = false;
            c = redirect_;
            if (!c || c == old || !c->CanFocus()) return;
        }
        // The exit disabled or hid the control being gone to: a Tab goes on to the next control that can
        // take the focus now, any other move leaves the focus where it was.
        if (c && !c->CanFocus()) {
            c = tabulando ? nextFocusable(old, avante, soTabStops) : nullptr;
            if (!c) return;
        }
        auto holds = [](const Control* container, const Control* x) {
            for (; x; x = x->Parent())
                if (x == container) return true;
            return false;
        };
        // While the exits of the containers left run, the control left no longer counts as focused:
        // a field they change shows its display text there, not the text it is typed in.
        struct SaindoContainers {
            Form& f;
            Control* antes;
            ~SaindoContainers() { f.leavingContainers_ = antes; }
        } saindoContainers{*this, leavingContainers_};
        leavingContainers_ = old;
        for (Control* p = old->Parent(); p && p != this; p = p->Parent())
            if (!holds(p, c)) p->DoExit();
    }
    active_ = c;
    if (c) c->DoEnter();
}

std::vector<Control*> Form::TabOrderList() const {
    std::vector<Control*> out;
    std::function<void(const Control*)> walk = [&](const Control* parent) {
        for (Control* c : parent->Controls()) {
            if (!c->Windowed()) continue;
            out.push_back(c);
            walk(c);
        }
    };
    walk(this);
    return out;
}

Control* Form::nextFocusable(Control* current, bool forward, bool checkTabStop) const {
    auto list = TabOrderList();
    const int n = int(list.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[i] == current) start = i;
    if (start < 0) start = forward ? n - 1 : 0;
    for (int step = 1; step <= n; ++step) {
        int i = ((start + (forward ? step : -step)) % n + n) % n;
        Control* c = list[i];
        if (c == current) break;
        if (c->CanFocus() && (c->TabStop || !checkTabStop)) return c;
    }
    return nullptr;
}

void Form::SelectNext(Control* current, bool forward, bool checkTabStop) {
    Control* c = nextFocusable(current, forward, checkTabStop);
    if (!c) return;
    tabbing_ = true;
    tabForward_ = forward;
    tabStopsOnly_ = checkTabStop;
    SetActiveControl(c);
}

void Form::forgetControl(Control* c) {
    if (active_ == c) active_ = nullptr;
    if (leaving_ == c) leaving_ = nullptr;
    if (redirect_ == c) redirect_ = nullptr;
    if (popupOn_ == c) popupOn_ = nullptr;
}

void Form::focusLost(Control* c) {
    if (!active_) return;
    for (Control* p = active_; p; p = p->Parent())
        if (p == c) {
            active_ = nullptr;
            return;
        }
}

bool Form::shortCut(int key, unsigned shift) {
    const ShortCut sc = MakeShortCut(key, shift);
    std::vector<ui::Menu*> menus;
    for (Control* c = active_; c; c = c->Parent())
        if (c->PopupMenu) menus.push_back(c->PopupMenu);
    if (PopupMenu && (menus.empty() || menus.back() != PopupMenu)) menus.push_back(PopupMenu);
    if (Menu) menus.push_back(Menu);
    for (ui::Menu* m : menus)
        if (MenuItem* item = m->FindShortCut(sc)) {
            item->Click();
            return true;
        }
    return false;
}

bool Form::dialogKey(int key, unsigned shift) {
    if (key == VK_TAB && !(shift & (ssCtrl | ssAlt))) {
        SelectNext(active_, !(shift & ssShift), true);
        return true;
    }
    if (shift != ssNone) return false;
    if (key == VK_RETURN && !dynamic_cast<Memo*>(active_) && !dynamic_cast<Button*>(active_)) {
        for (Control* c : TabOrderList())
            if (auto* b = dynamic_cast<Button*>(c); b && b->Default && b->CanFocus()) {
                b->Click();
                return true;
            }
    }
    if (key == VK_ESCAPE) {
        for (Control* c : TabOrderList())
            if (auto* b = dynamic_cast<Button*>(c); b && b->Cancel && b->CanFocus()) {
                b->Click();
                return true;
            }
    }
    return false;
}

void Form::PressKey(int key, unsigned shift) {
    if (shortCut(key, shift)) return;
    const bool wanted = active_ && active_->WantsKey(key, shift);
    if (!wanted && dialogKey(key, shift)) return;
    if (KeyPreview && OnKeyDown) {
        OnKeyDown(this, key, shift);
        if (key == 0) return;
    }
    if (active_ && active_->OnKeyDown) {
        active_->OnKeyDown(active_, key, shift);
        if (key == 0) return;
    }
    if (active_) {
        active_->KeyDownDefault(key, shift);
        if (key == 0) return;
    }
    char ch = 0;
    if (key == VK_RETURN || key == VK_ESCAPE || key == VK_BACK || key == VK_TAB || key == VK_SPACE) ch = char(key);
    else if (!(shift & (ssCtrl | ssAlt)) && ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')))
        ch = (key >= 'A' && !(shift & ssShift)) ? char(key - 'A' + 'a') : char(key);
    if (ch) PressChar(ch);
}

void Form::PressChar(char ch) {
    if (KeyPreview && OnKeyPress) {
        OnKeyPress(this, ch);
        if (ch == 0) return;
    }
    if (!active_) return;
    if (active_->OnKeyPress) {
        active_->OnKeyPress(active_, ch);
        if (ch == 0) return;
    }
    active_->KeyPressDefault(ch);
}

}  // namespace ui
