#pragma once
// Forms: shown non-modally or modally, closed with an action, freed by their owner or released.
// A modal run never waits for a person: after OnShow it hands each turn to the installed user agent
// until the modal result is set (a button with a modal result, Close, or the agent itself).
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace ui {

class MainMenu;

class Form : public Control {
public:
    explicit Form(Component* owner = nullptr, std::string className = "TForm");
    ~Form() override;
    std::string ClassName() const override { return className_; }
    std::string Kind() const override { return "tela"; }

    void Show();
    void Hide();
    int ShowModal();
    void Close();
    // Frees the form once the events under way have finished (at the next message processing).
    void Release();
    // Closes the form at the next message processing, as a posted close message does (a form may post
    // it from OnCreate to close as soon as it is shown).
    void PostClose();
    bool CloseQuery();
    bool Modal() const { return modal_; }

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r) { modalResult_ = r; }

    Control* ActiveControl() const { return active_; }
    // Whether the focus is leaving `c`: its exit is running, or those of the containers it leaves.
    bool Leaving(const Control* c) const { return c && (c == leaving_ || c == leavingContainers_); }
    // Moves the focus: the old control's exit handling runs first and, when it raises, the focus stays
    // there and the error goes on. nullptr takes the focus off every control. On a hidden form the
    // control is only remembered.
    void SetActiveControl(Control* c);
    // The control a person last right-clicked that cannot take the focus (a label, a speed button): its
    // pop-up menu is the one open.
    Control* PopupOpenedOn() const { return popupOn_; }
    void SetPopupOpenedOn(Control* c) { popupOn_ = c; }
    // Focuses the next (or previous) control in tab order after `current` that can take the focus,
    // passing over disabled and invisible ones; with checkTabStop only tab stops count.
    void SelectNext(Control* current, bool forward = true, bool checkTabStop = true);
    // Every windowed control of the form in tab order (containers before their children).
    std::vector<Control*> TabOrderList() const;

    // A key as the user presses it on this form: shortcuts of the menus, Tab/Enter/Esc dialog keys,
    // OnKeyDown (the form's first when KeyPreview), then the character through OnKeyPress.
    // Moves the form as the window manager would (the user drags it, or code sets its place), then
    // runs OnMove, where a form may correct its own place.
    void MoveTo(int left, int top);

    void PressKey(int key, unsigned shift = ssNone);
    void PressChar(char ch);

    bool KeyPreview = false;
    MainMenu* Menu = nullptr;

    NotifyEvent OnCreate, OnShow, OnHide, OnActivate, OnDeactivate, OnDestroy, OnMove;
    CloseEvent OnClose;
    CloseQueryEvent OnCloseQuery;

    // Runs OnCreate; createForm calls it once the whole object is built.
    void DoCreate();
    void Activated();
    void Deactivated();
    // Internal: a control going away or losing the ability to hold the focus.
    void forgetControl(Control* c);
    void focusLost(Control* c);

protected:
    void BeforeDestruction() override;

private:
    bool closeModal();
    // The next (or previous) control after `current` in tab order that can take the focus now.
    Control* nextFocusable(Control* current, bool forward, bool checkTabStop) const;
    bool shortCut(int key, unsigned shift);
    bool dialogKey(int key, unsigned shift);
    std::string className_;
    Control* active_ = nullptr;
    // The control whose exit is running; while the Tab key leaves it, a focus move its exit asks for
    // is kept and taken instead of the next control.
    Control* leaving_ = nullptr;
    // The control whose containers' exits are running as the focus leaves them.
    Control* leavingContainers_ = nullptr;
    bool tabbing_ = false;
    bool tabForward_ = true;
    bool tabStopsOnly_ = true;
    bool redirectable_ = false;
    bool redirected_ = false;
    // An exit, run while not tabbing, sent the focus back to the control it leaves.
    bool keepLeaving_ = false;
    Control* redirect_ = nullptr;
    Control* popupOn_ = nullptr;
    int modalResult_ = mrNone;
    bool modal_ = false;
};

// Creates a form and runs its OnCreate, as the original's constructor did once the form was built.
template <class F, class... A>
F* createForm(Component* owner, A&&... args) {
    F* f = new F(owner, std::forward<A>(args)...);
    try {
        f->DoCreate();
    } catch (...) {
        f->Free();
        throw;
    }
    return f;
}

}  // namespace ui
