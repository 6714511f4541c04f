/*
 * Uses the edit's text as the only store of the number: Value parses it on demand, while SetValue,
 * SetDecimals and DoEnter write it back with fixed decimals and no thousands separators. Typed
 * characters pass through OnKeyPress and then KeyPressDefault, which filters them and edits the
 * text at the caret. SetText keeps caret and selection inside the text, which those edits rely on.
 * Leaving the control checks the range before the base class handles the exit.
 */
#include "shell/forms/NumEdit.h"

#include "platform/data/FormatFloat.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Form.h"

namespace shell::forms {

namespace {
char separador() { return data::AppFormatSettings().DecimalSeparator; }
// With 2 decimals this gives "#,##0.00" for display and "0.00" for editing.
std::string mascara(int decimais, bool milhares) {
    std::string m = milhares ? "#,##0" : "0";
    if (decimais > 0) m += "." + std::string(size_t(decimais), '0');
    return m;
}
}  // namespace

TNumEdit::TNumEdit(ui::Component* owner) : ui::Edit(owner) { TabStop = true; }

std::string TNumEdit::fixo(double v) const { return data::FormatFloat(mascara(decimals_, false), v); }

double TNumEdit::Value() const {
    const std::string t = Text();
    // Text equal to the control's own name reads as 0; otherwise digits in the name would be taken
    // for a value.
    if (!Name().empty() && t == Name()) return 0;
    const char sep = separador();
    // The leading zero keeps stod from failing on empty text. With a comma as separator ",5"
    // becomes "0.5", and "1.234,50" becomes "01234.50" because other characters are dropped.
    std::string w = "0";
    bool temSep = false;
    for (char c : t) {
        if (c == sep && !temSep) {
            w += '.';
            temSep = true;
        } else if (c >= '0' && c <= '9') {
            w += c;
        }
    }
    double v = std::stod(w);
    // Only a minus in first place counts, and a lone "-" reads as plain 0.
    if (w != "0" && !t.empty() && t[0] == '-') v = -v;
    return v;
}

void TNumEdit::SetValue(double v) {
    SetText(fixo(v));
    if (Focused()) SelectAll();
}

void TNumEdit::SetDecimals(std::uint8_t d) {
    const double v = Value();
    decimals_ = d;
    SetText(fixo(v));
    if (Focused()) SelectAll();
}

void TNumEdit::SetAlignment(ui::Alignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    if (Focused()) SelectAll();
}

std::string TNumEdit::DisplayText() const {
    if (Focused()) return Text();
    return data::FormatFloat(mascara(decimals_, showSeparator_), Value());
}

void TNumEdit::SelectAll() {
    SelStart = 0;
    SelLength = int(Text().size());
}

bool TNumEdit::AllSelected() const { return SelStart == 0 && SelLength == int(Text().size()) && SelLength > 0; }

void TNumEdit::SetText(const std::string& text) {
    ui::Edit::SetText(text);
    const int n = int(Text().size());
    // A caret left beyond a shortened text would make the erase and replace calls in
    // KeyPressDefault throw.
    if (SelStart > n) SelStart = n;
    if (SelStart + SelLength > n) SelLength = n - SelStart;
}

void TNumEdit::KeyPressDefault(char& k) {
    const char sep = separador();
    // Comma and dot both stand for the decimal separator in use.
    if (k == ',' || k == '.') k = sep;
    const bool aceito = k == 3 || k == 8 || k == 22 || k == 24 || k == sep || k == '-' || (k >= '0' && k <= '9');
    // True when the caret stands before the minus sign with nothing selected; a digit typed there
    // would end up in front of the sign.
    const bool frenteDoMenos = Value() < 0 && !(SelStart > 0 || SelLength > 0 || k == '-');
    if (!aceito || frenteDoMenos || (k == sep && decimals_ == 0)) {
        beep();
        k = 0;
        return;
    }
    if (ReadOnly) return;
    std::string t = Text();
    // The minus toggles the sign wherever the caret is: "12" becomes "-12" and back, and a zero
    // value stays as it is. With everything selected it falls through and replaces the text,
    // starting a new number.
    if (k == '-' && !AllSelected()) {
        const double v = Value();
        if (v > 0) {
            SetText("-" + t);
            ++SelStart;
        } else if (v < 0) {
            SetText(t.substr(1));
            if (SelStart > 0) --SelStart;
        }
        k = 0;
        return;
    }
    if (k == sep) {
        const auto p = t.find(sep);
        // A second separator is not inserted; the caret jumps behind the existing one.
        if (p != std::string::npos && !AllSelected()) {
            SelStart = int(p) + 1;
            SelLength = 0;
            k = 0;
            return;
        }
        // A separator typed among digits must leave no more than decimals_ of them after it: in
        // "12345" with the caret at 1 and 2 decimals the text is cut to "123" and then becomes
        // "1,23".
        if (!AllSelected() && int(t.size()) - SelStart > decimals_) {
            t.resize(size_t(SelStart + decimals_));
            SetText(t);
        }
    }
    // The decimals are full. Inside them the last digit drops out to make room, so 9 typed right
    // after the comma of "1,23" gives "1,92"; at the end of the text the key is refused.
    if (const auto p = t.find(sep); p != std::string::npos && SelStart > int(p) && SelLength == 0 &&
                                    int(t.size()) - int(p) - 1 >= decimals_ && k != 8) {
        if (SelStart < int(t.size())) {
            t.pop_back();
            SetText(t);
        } else {
            beep();
            k = 0;
            return;
        }
    }
    if (k == 3 || k == 22 || k == 24) return;
    t = Text();
    if (k == 8) {
        if (SelLength > 0) {
            t.erase(size_t(SelStart), size_t(SelLength));
        } else if (SelStart > 0) {
            t.erase(size_t(SelStart - 1), 1);
            --SelStart;
        }
    } else {
        t.replace(size_t(SelStart), size_t(SelLength), 1, k);
        ++SelStart;
    }
    SelLength = 0;
    Modified = true;
    SetText(t);
}

void TNumEdit::TypeText(const std::string& text) {
    if (!Focused()) SetFocus();
    for (char c : text) {
        char k = c;
        if (OnKeyPress) OnKeyPress(this, k);
        if (k) KeyPressDefault(k);
    }
}

void TNumEdit::DoEnter() {
    SetText(fixo(Value()));
    ui::Edit::DoEnter();
    SelectAll();
}

void TNumEdit::Click() {
    // Noted before SetFocus changes it: only the click that brings the focus selects everything,
    // later ones leave the selection alone.
    const bool estava = Focused();
    if (!estava && CanFocus()) SetFocus();
    ui::Edit::Click();
    if (!estava) SelectAll();
}

void TNumEdit::DoExit() {
    // Both limits at 0 mean no range; setting either one turns on the check against both.
    if (MinValue != 0 || MaxValue != 0) {
        const double v = Value();
        if (v < MinValue || v > MaxValue) {
            if (OnOutOfRange)
                OnOutOfRange(this);
            else
                beep();
            SelectAll();
            ui::Abort();  // the focus stays here
        }
    }
    ui::Edit::DoExit();
}

}  // namespace shell::forms
