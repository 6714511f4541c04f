/*
 * Implements how the standard controls react to typing, clicks and changes made by code. Edits
 * pass user changes through BeginUserEdit(), which can refuse them, and shape the text with
 * typed(). Check boxes, radio buttons and radio groups store the new state first and then call
 * Control::Click(), so a handler sees the finished change. A combo box separates SetItemIndex(),
 * for code, from Select(), which acts as the user and raises the events.
 */
#include "platform/ui/StdControls.h"

#include <algorithm>
#include <cctype>

#include "platform/db/Utf8.h"
#include "platform/ui/Captions.h"
#include "platform/ui/Form.h"

namespace ui {

namespace {
// Upper and lower case for ASCII and the Latin-1 letters of Portuguese in UTF-8 (á -> Á, ç -> Ç).
std::string recase(const std::string& s, bool upper) {
    // In UTF-8 these letters are the byte C3 and a second byte, with lower case 0x20 above upper:
    // á is C3 A1 and Á is C3 81. B7 and 97 are the signs ÷ and ×, which have no case. The length
    // in bytes does not change.
    std::string out = s;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = out[i];
        if (c < 0x80) {
            out[i] = char(upper ? std::toupper(c) : std::tolower(c));
        } else if (c == 0xC3 && i + 1 < out.size()) {
            unsigned char d = out[i + 1];
            if (upper && d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = char(d - 0x20);
            if (!upper && d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = char(d + 0x20);
            ++i;
        }
    }
    return out;
}

// Characters of a UTF-8 text.
long characters(const std::string& s) { return static_cast<long>(db::utf8::length(s)); }

// The first `max` characters of a UTF-8 text.
std::string firstCharacters(const std::string& s, long max) {
    return std::string(db::utf8::prefix(s, static_cast<size_t>(max)));
}
}  // namespace

Edit::Edit(Component* owner) : Control(owner) {
    TabStop = true;
    Color_ = clWindow;
}

std::string Edit::ValueText() const {
    return PasswordChar ? std::string(Text().size(), PasswordChar) : Text();
}

std::string Edit::typed(const std::string& text) const {
    std::string t = CharCase_ == ecUpperCase ? recase(text, true) : CharCase_ == ecLowerCase ? recase(text, false) : text;
    // The limit counts characters, not bytes, and the cut comes after the change of case.
    if (MaxLength > 0 && characters(t) > MaxLength) t = firstCharacters(t, MaxLength);
    return t;
}

void Edit::TypeText(const std::string& text) {
    if (!Focused()) SetFocus();
    // A text longer than the edit takes is refused whole, naming the field, rather than cut where
    // nobody sees it.
    auto tooLong = [this, &text] {
        const std::string caption = captionOf(*this);
        return Error("O texto tem " + std::to_string(characters(text)) + " caracteres; cabem no máximo " +
                     std::to_string(MaxLength) + " para o campo '" + (caption.empty() ? Name() : caption) + "'");
    };
    if (!OnKeyPress) {
        // Checked before BeginUserEdit(), so a refused text leaves the old one and Modified as
        // they were.
        if (MaxLength > 0 && characters(text) > MaxLength) throw tooLong();
        if (!BeginUserEdit()) return;
        Modified = true;
        SetText(typed(text));
        return;
    }
    // A field that watches its keys gets the text key by key over what it held, as a person types it,
    // so that its own handler refuses or shapes each character; the length counts what it kept. A
    // character beyond ASCII is shown to the handler by its first byte and, when let through
    // unchanged, goes in whole.
    if (!BeginUserEdit()) return;
    // Kept so that a text found too long halfway can be undone as a whole.
    const std::string before = Text();
    Modified = true;
    SetText("");
    const std::vector<size_t> at = db::utf8::offsets(text);
    // Neighbouring offsets bound one character: for "aç" the offsets 0, 1, 3 give "a" and then the
    // two bytes of "ç".
    for (size_t i = 0; i + 1 < at.size(); ++i) {
        const std::string typedChar = text.substr(at[i], at[i + 1] - at[i]);
        char key = typedChar[0];
        OnKeyPress(this, key);
        // A handler refuses a character by setting the key to 0.
        if (key == 0) continue;
        // Measured on what was kept so far. With MaxLength 3 and a handler that drops "-", "ab-c"
        // fits, while "ab-cd" fails at "d" and the old text comes back. A backspace is let through
        // since it adds nothing.
        if (MaxLength > 0 && key != '\b' && characters(Text()) >= MaxLength) {
            SetText(before);
            throw tooLong();
        }
        // Plain keys, and those the handler replaced, go through the virtual default, so a memo
        // can still treat a return its own way.
        if (typedChar.size() == 1 || key != typedChar[0]) KeyPressDefault(key);
        else if (BeginUserEdit()) SetText(typed(Text() + typedChar));
    }
}

void Edit::KeyPressDefault(char& key) {
    if (key == '\b') {
        if (!BeginUserEdit()) return;
        std::string t = Text();
        if (!t.empty()) t.pop_back();
        Modified = true;
        SetText(t);
    } else if ((unsigned char)key >= 32) {
        // Other control characters are ignored. Without the unsigned cast, bytes above 127 could
        // count as negative and be ignored too.
        if (!BeginUserEdit()) return;
        Modified = true;
        SetText(typed(Text() + key));
    }
}

std::vector<std::string> Memo::Lines() const {
    std::vector<std::string> out;
    const std::string t = Text();
    if (t.empty()) return out;
    size_t start = 0;
    while (true) {
        size_t nl = t.find('\n', start);
        std::string line = t.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
        // A closing line break ends the last line and does not start an empty one: "a\r\nb\r\n"
        // gives two lines, while "a\r\n\r\nb" gives three.
        if (start == t.size()) break;
    }
    return out;
}

void Memo::SetLines(const std::vector<std::string>& lines) {
    std::string t;
    // The last line gets its break too, which Lines() leaves out again when reading back.
    for (auto& l : lines) t += l + "\r\n";
    SetText(t);
}

void Memo::AddLine(const std::string& line) { SetText(Text() + line + "\r\n"); }

void Memo::KeyPressDefault(char& key) {
    if (key == '\r') {
        if (WantReturns && BeginUserEdit()) {
            Modified = true;
            SetText(Text() + "\r\n");
        }
        return;
    }
    Edit::KeyPressDefault(key);
}

Button::Button(Component* owner) : Control(owner) { TabStop = true; }

void Button::Click() {
    // Set first, so that the click handler finds the result in place and can still change it.
    if (ModalResult != mrNone)
        if (Form* f = ParentForm()) f->SetModalResult(ModalResult);
    Control::Click();
}

void Button::KeyPressDefault(char& key) {
    if (key == ' ' || key == '\r') Click();
}

CheckBox::CheckBox(Component* owner) : Control(owner) { TabStop = true; }

void CheckBox::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    // Calls the base Click() on purpose: the class's own Click() toggles through SetChecked() and
    // the two would call each other without end.
    Control::Click();
}

void CheckBox::Click() {
    // ReadOnly stops the toggle by click or space bar, while code can still call SetChecked().
    if (ReadOnly) return;
    SetChecked(!checked_);
}

void CheckBox::KeyPressDefault(char& key) {
    if (key == ' ') Click();
}

void RadioButton::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    // Siblings are the radio buttons directly under the same parent. Their state is cleared
    // directly, so they raise no click of their own. Unchecking a button leaves the others alone.
    if (v && Parent())
        for (Control* c : Parent()->Controls())
            if (auto* r = dynamic_cast<RadioButton*>(c); r && r != this) r->checked_ = false;
    Control::Click();
}

void RadioButton::Click() { SetChecked(true); }

RadioGroup::RadioGroup(Component* owner) : Control(owner) { TabStop = true; }

std::string RadioGroup::ValueText() const {
    return index_ >= 0 && index_ < int(Items.size()) ? Items[size_t(index_)] : "";
}

bool RadioGroup::ItemEnabled(int i) const {
    // The flags may be shorter than Items; a choice without a flag counts as enabled.
    return i < 0 || size_t(i) >= itemEnabled_.size() || itemEnabled_[size_t(i)];
}

void RadioGroup::SetItemEnabled(int i, bool enabled) {
    if (i < 0) throw Error("índice de opção fora dos limites (" + std::to_string(i) + ")");
    // New flags start as enabled: disabling choice 2 first gives true, true, false.
    if (size_t(i) >= itemEnabled_.size()) itemEnabled_.resize(size_t(i) + 1, true);
    itemEnabled_[size_t(i)] = enabled;
}

void RadioGroup::TypeText(const std::string& text) {
    const auto folded = [](const std::string& t) {
        std::string out;
        for (char c : t)
            if (c != '&') out += char(std::tolower((unsigned char)c));
        return out;
    };
    for (int i = 0; i < int(Items.size()); ++i)
        if (folded(Items[size_t(i)]) == folded(text)) {
            // Tested before the focus moves, so a disabled choice leaves focus and index
            // untouched.
            if (!ItemEnabled(i)) throw AgentFailure("a opção '" + text + "' do grupo " + Name() + " está desabilitada");
            if (CanFocus() && !Focused()) SetFocus();
            return SetItemIndex(i);
        }
    throw Error("o grupo " + Name() + " não tem a opção '" + text + "'");
}

void RadioGroup::SetItemIndex(int i) {
    if (i < -1 || i >= int(Items.size())) throw Error("índice de opção fora dos limites (" + std::to_string(i) + ")");
    // Setting the current choice again runs no handler; -1 clears the choice.
    if (i == index_) return;
    index_ = i;
    Control::Click();
}

void ComboBox::SetItemIndex(int i) {
    if (i < -1 || i >= int(Items.size())) throw Error("índice de lista fora dos limites (" + std::to_string(i) + ")");
    index_ = i;
    // With -1 a free-text combo keeps what was typed, while the list styles become empty. The text
    // is written directly to avoid an event.
    text_ = i >= 0 ? Items[size_t(i)] : (Style != csDropDown ? "" : text_);
}

void ComboBox::Select(int i) {
    if (i < 0 || i >= int(Items.size())) throw Error("índice de lista fora dos limites (" + std::to_string(i) + ")");
    if (!Focused() && CanFocus() && ParentForm() && ParentForm()->Visible()) SetFocus();
    // A refusal leaves index and text as they were and raises no event. Picking the current entry
    // again does go through the events below.
    if (!BeginUserEdit()) return;
    index_ = i;
    text_ = Items[size_t(i)];
    Modified = true;
    Changed();
    Control::Click();
    if (OnCloseUp) OnCloseUp(this);
}

int ComboBox::IndexOfText(const std::string& text) const {
    auto it = std::find(Items.begin(), Items.end(), text);
    if (it != Items.end()) return int(it - Items.begin());
    // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, so the result is
    // empty.
    auto seen = [](const std::string& t) { return t.substr(0, t.find_last_not_of(" \t") + 1); };
    const std::string typed = seen(text);
    if (typed.empty()) return -1;
    int found = -1;
    for (size_t i = 0; i < Items.size(); ++i) {
        if (seen(Items[i]) != typed) continue;
        // Two entries that read the same are ambiguous: typing "SP" against "SP " and "SP\t" gives
        // -1.
        if (found >= 0) return -1;
        found = int(i);
    }
    return found;
}

void ComboBox::TypeText(const std::string& text) {
    if (const int i = IndexOfText(text); i >= 0) {
        Select(i);
        return;
    }
    if (Style != csDropDown) throw Error("a lista " + Name() + " não tem a opção '" + text + "'");
    // Free text belongs to no entry, so the index is dropped before the edit's handlers can run.
    index_ = -1;
    Edit::TypeText(text);
}

ComboBox::ItemDrawing ComboBox::DrawItem(int index, bool selected) const {
    if (Style == csOwnerDrawFixed && OnDrawItem) return OnDrawItem(index, selected);
    ItemDrawing d;
    if (selected) {
        d.font = clHighlightText;
        d.background = clHighlight;
    }
    return d;
}

int ComboBox::ItemMarker(int index) const {
    return index >= 0 && size_t(index) < markers_.size() ? markers_[size_t(index)] : 0;
}

void ComboBox::SetItemMarker(int index, int value) {
    if (index < 0 || index >= int(Items.size()))
        throw Error("índice de lista fora dos limites (" + std::to_string(index) + ")");
    // Grown to the size of the list on first need, with 0 for the rest. Markers go by position and
    // do not follow an item that moves within Items.
    if (markers_.size() < Items.size()) markers_.resize(Items.size(), 0);
    markers_[size_t(index)] = value;
}

}  // namespace ui
