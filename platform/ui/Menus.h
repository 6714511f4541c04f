#pragma once
// Menus and their shortcuts. A shortcut works while the focus is inside a control (or form) whose
// pop-up menu holds it, or through the form's main menu, as in the original.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Component.h"

namespace ui {

// Key code in the low byte with scShift, scCtrl, scAlt flags, as the original numbered shortcuts.
using ShortCut = std::uint16_t;
constexpr ShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
ShortCut MakeShortCut(int key, unsigned shift);
// "Ctrl+S", "Alt+Enter", "Ins", "Esc", "F3", "Ctrl+Del"; 0 for an empty or unknown text.
ShortCut TextToShortCut(const std::string& text);
std::string ShortCutToText(ShortCut sc);

class MenuItem : public Component {
public:
    explicit MenuItem(Component* owner = nullptr) : Component(owner) {}
    std::string ClassName() const override { return "TMenuItem"; }

    void Add(MenuItem* item);
    const std::vector<MenuItem*>& Items() const { return items_; }
    MenuItem* Parent() const { return parent_; }
    // The menu the item is in (through its parent items); nullptr for an item in none.
    class Menu* OwnerMenu() const;
    void Click();
    std::string PlainCaption() const;

    std::string Caption;
    ShortCut ShortCut_ = 0;
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;
    std::string Hint;
    NotifyEvent OnClick;

private:
    friend class Menu;
    MenuItem* parent_ = nullptr;
    class Menu* menu_ = nullptr;  // of a menu's root item
    std::vector<MenuItem*> items_;
};

class Menu : public Component {
public:
    explicit Menu(Component* owner = nullptr) : Component(owner) { root_.menu_ = this; }
    MenuItem& Items() { return root_; }
    // An enabled item (at any depth) with that shortcut: a hidden item keeps its key.
    MenuItem* FindShortCut(ShortCut sc);
    // Adds an item: menu->AddItem(form, "Grava1", "&Grava", "Ctrl+S", handler).
    MenuItem* AddItem(Component* owner, const std::string& name, const std::string& caption,
                      const std::string& shortCut = "", NotifyEvent onClick = {});

private:
    MenuItem root_{nullptr};
};

class PopupMenu : public Menu {
public:
    using Menu::Menu;
    std::string ClassName() const override { return "TPopupMenu"; }
    // A menu a base form builds for a control of its descendants, its first BaseItems items the base's
    // own (without handlers): a descendant that gives them none and adds no item has no such control
    // and leaves the menu unshown. -1: a menu of the form itself.
    int BaseItems = -1;
};

class MainMenu : public Menu {
public:
    using Menu::Menu;
    std::string ClassName() const override { return "TMainMenu"; }
};

}  // namespace ui
