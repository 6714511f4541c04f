/*
 * Converts shortcuts between text and a number that joins a key code with modifier flags, and
 * keeps menus as trees of items under a root. A shortcut text given when an item is added is
 * stored as that number, and the search by key then walks the tree comparing numbers.
 */
#include "platform/ui/Menus.h"

#include <cctype>
#include <cstdlib>
#include <functional>
#include <utility>

namespace ui {

namespace {
const std::pair<const char*, int> kKeys[] = {
    {"BkSp", VK_BACK}, {"Tab", VK_TAB}, {"Enter", VK_RETURN}, {"Esc", VK_ESCAPE}, {"Space", VK_SPACE},
    {"PgUp", VK_PRIOR}, {"PgDn", VK_NEXT}, {"End", VK_END}, {"Home", VK_HOME}, {"Left", VK_LEFT},
    {"Up", VK_UP}, {"Right", VK_RIGHT}, {"Down", VK_DOWN}, {"Ins", VK_INSERT}, {"Del", VK_DELETE},
};

bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}
}  // namespace

ShortCut MakeShortCut(int key, unsigned shift) {
    ShortCut sc = ShortCut(key & 0xFF);
    if (shift & ssShift) sc |= scShift;
    if (shift & ssCtrl) sc |= scCtrl;
    if (shift & ssAlt) sc |= scAlt;
    return sc;
}

// Each pass strips the prefixes it finds at the front, so three passes cover every order:
// "Alt+Ctrl+S" loses Alt+ in the first and Ctrl+ in the second, leaving S with both flags.
ShortCut TextToShortCut(const std::string& text) {
    ShortCut flags = 0;
    std::string rest = text;
    // Modifiers may come in any order.
    for (int pass = 0; pass < 3; ++pass)
        for (auto [prefix, flag] : {std::pair<const char*, ShortCut>{"Shift+", scShift}, {"Ctrl+", scCtrl}, {"Alt+", scAlt}}) {
            std::string p = prefix;
            // A prefix with nothing after it is not stripped, so "Ctrl+" matches no key and gives
            // 0.
            if (rest.size() > p.size() && sameText(rest.substr(0, p.size()), p)) {
                flags |= flag;
                rest = rest.substr(p.size());
            }
        }
    if (rest.empty()) return 0;
    // Letters are stored in upper case, so "ctrl+s" equals "Ctrl+S". A lone F is taken here as the
    // letter, before the function keys.
    if (rest.size() == 1 && std::isalnum((unsigned char)rest[0]))
        return ShortCut(std::toupper((unsigned char)rest[0])) | flags;
    if ((rest[0] == 'F' || rest[0] == 'f') && rest.size() <= 3) {
        int n = std::atoi(rest.c_str() + 1);
        if (n >= 1 && n <= 12) return ShortCut(VK_F1 + n - 1) | flags;
    }
    for (auto& [name, key] : kKeys)
        if (sameText(rest, name)) return ShortCut(key) | flags;
    return 0;
}

std::string ShortCutToText(ShortCut sc) {
    if (!sc) return "";
    std::string out;
    if (sc & scShift) out += "Shift+";
    if (sc & scCtrl) out += "Ctrl+";
    if (sc & scAlt) out += "Alt+";
    int key = sc & 0xFF;
    if (key >= VK_F1 && key < VK_F1 + 12) return out + "F" + std::to_string(key - VK_F1 + 1);
    for (auto& [name, k] : kKeys)
        if (k == key) return out + name;
    // Letters and digits have their own character as key code, so they read back as typed.
    return out + char(key);
}

void MenuItem::Add(MenuItem* item) {
    item->parent_ = this;
    items_.push_back(item);
}

Menu* MenuItem::OwnerMenu() const {
    const MenuItem* i = this;
    while (i->parent_) i = i->parent_;
    // Only a menu's root item has menu_ set, hence the climb to the topmost parent.
    return i->menu_;
}

void MenuItem::Click() {
    if (Enabled && OnClick) OnClick(this);
}

std::string MenuItem::PlainCaption() const {
    std::string out;
    for (size_t i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == '&') {
            // A doubled & stands for one real &, and a single one is dropped: "&Grava" gives
            // "Grava", "A && B" gives "A & B".
            if (i + 1 < Caption.size() && Caption[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += Caption[i];
    }
    return out;
}

// Searches depth first, so an item wins over its own subitems and over later siblings. Skipping a
// disabled item skips everything below it too.
MenuItem* Menu::FindShortCut(ShortCut sc) {
    std::function<MenuItem*(MenuItem&)> find = [&](MenuItem& parent) -> MenuItem* {
        for (MenuItem* i : parent.Items()) {
            // A hidden item keeps its shortcut (a screen offers a hidden command by its key alone);
            // a disabled one does not.
            if (!i->Enabled) continue;
            if (i->ShortCut_ == sc) return i;
            if (MenuItem* deeper = find(*i)) return deeper;
        }
        return nullptr;
    };
    // Items without a shortcut hold 0, so searching for 0 would return the first enabled one.
    return sc ? find(root_) : nullptr;
}

MenuItem* Menu::AddItem(Component* owner, const std::string& name, const std::string& caption,
                        const std::string& shortCut, NotifyEvent onClick) {
    auto* item = new MenuItem(owner);
    item->SetName(name);
    item->Caption = caption;
    item->ShortCut_ = TextToShortCut(shortCut);
    item->OnClick = std::move(onClick);
    root_.Add(item);
    return item;
}

}  // namespace ui
