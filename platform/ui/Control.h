#pragma once
// Visual controls without a window system: a parent chain inside a form, the properties the screens
// set and read (enabled, visible, read-only, colour, font, caption or text, hint, bounds, tab order)
// and the events the screens handle. Focus lives on the form (Form::ActiveControl); a control can take
// it only when it and every parent up to the form are visible and enabled, a tab sheet counting as
// visible only while it is its page control's active page.
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Component.h"

namespace ui {

class Form;
class PopupMenu;

class Control : public Component {
public:
    explicit Control(Component* owner = nullptr);
    ~Control() override;
    std::string ClassName() const override { return "TControl"; }

    Control* Parent() const { return parent_; }
    void SetParent(Control* parent);
    const std::vector<Control*>& Controls() const { return controls_; }
    int ControlCount() const { return int(controls_.size()); }
    // The form at the top of the parent chain (the control itself when it is a form).
    Form* ParentForm() const;

    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    // Visible in its parent: a tab sheet only while it is the active page.
    virtual bool Showing() const { return visible_; }

    // Caption and text are one property, as in the original.
    virtual std::string Text() const { return text_; }
    virtual void SetText(const std::string& text);
    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& c) { SetText(c); }
    // The caption without its "&" accelerator marks ("&&" is a literal "&").
    std::string PlainCaption() const;

    int TabOrder() const;
    void SetTabOrder(int order);
    // Controls that can hold the focus (labels, speed buttons and images cannot).
    virtual bool Windowed() const { return true; }
    bool CanFocus() const;
    bool Focused() const;
    // Raises ui::Error when the control cannot take the focus now.
    void SetFocus();

    virtual void Click();
    void DblClick();
    virtual void DoEnter();
    virtual void DoExit();
    // Default handling of a typed character once the events have seen it.
    virtual void KeyPressDefault(char& key) { (void)key; }
    // A control that handles Tab, Enter or Esc itself (a grid moving between its cells) takes them
    // before the form's dialog keys; KeyDownDefault then runs after the OnKeyDown handlers.
    virtual bool WantsKey(int key, unsigned shift) const {
        (void)key, (void)shift;
        return false;
    }
    virtual void KeyDownDefault(int& key, unsigned shift) { (void)key, (void)shift; }
    // What the control shows as its value, for texts of the screen ("" when it has none).
    virtual std::string ValueText() const { return ""; }
    // A short kind word for texts of the screen: "botão", "campo", ...
    virtual std::string Kind() const { return "controle"; }
    // Whether a script may type into it.
    virtual bool Editable() const { return false; }
    // Typing by the user: focus, then the text as if keyed in (read-only controls refuse).
    virtual void TypeText(const std::string& text);

    bool ReadOnly = false;
    bool TabStop = false;
    Color Color_ = clBtnFace;
    Font Font_;
    std::string Hint;
    bool ShowHint = false;
    // The caption the screens show for a control no label points at (Captions.h).
    std::string LabelCaption;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    ui::PopupMenu* PopupMenu = nullptr;

    NotifyEvent OnClick, OnDblClick, OnEnter, OnExit, OnChange;
    KeyPressEvent OnKeyPress;
    KeyEvent OnKeyDown, OnKeyUp;

protected:
    void Changed();
    std::string text_;

private:
    void dropChild(Control* c);
    Control* parent_ = nullptr;
    std::vector<Control*> controls_;
    bool enabled_ = true;
    bool visible_ = true;
};

// A windowed container (panel, group box, scroll box).
class Panel : public Control {
public:
    using Control::Control;
    std::string ClassName() const override { return "TPanel"; }
    std::string Kind() const override { return "painel"; }
};

class GroupBox : public Control {
public:
    using Control::Control;
    std::string ClassName() const override { return "TGroupBox"; }
    std::string Kind() const override { return "grupo"; }
};

}  // namespace ui
