#include "platform/web/PageRender.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "platform/db/Utf8.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Captions.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBText.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "platform/web/Html.h"

namespace web {

namespace {

bool sized(const ui::Control& c) { return c.Width > 0 && c.Height > 0; }

// A control goes where the form puts it when it has a size and a place of its own: one whose box is
// the box of a control before it in the same parent was given only a size (tool-bar buttons the
// screen never arranged), and keeps its size in the flow after them.
bool placed(const ui::Control& c) {
    if (!sized(c)) return false;
    if (const ui::Control* parent = c.Parent())
        for (const ui::Control* k : parent->Controls()) {
            if (k == &c) break;
            if (k->Showing() && sized(*k) && k->Left == c.Left && k->Top == c.Top && k->Width == c.Width &&
                k->Height == c.Height)
                return false;
        }
    return true;
}

std::string px(int v) { return std::to_string(v) + "px"; }

// Characters (UTF-8 code points) of a text.
std::size_t columns(const std::string& text) { return db::utf8::length(text); }

// Controls that paint a background of their own even in the button face colour.
bool paintsBackground(const ui::Control& c) {
    return dynamic_cast<const ui::Form*>(&c) || dynamic_cast<const ui::Panel*>(&c) ||
           dynamic_cast<const ui::GroupBox*>(&c) || dynamic_cast<const ui::TabSheet*>(&c) ||
           dynamic_cast<const ui::Edit*>(&c) || dynamic_cast<const ui::RichLog*>(&c) ||
           dynamic_cast<const ui::DBGrid*>(&c) || dynamic_cast<const ui::ListView*>(&c);
}

std::string lookCss(const ui::Control& c, const ui::Font& inherited) {
    std::string css;
    if (c.Font_ != inherited) css += cssFont(c.Font_);
    if (paintsBackground(c) || c.Color_ != ui::clBtnFace)
        if (const std::string bg = cssColor(c.Color_); !bg.empty()) css += "background-color:" + bg + ";";
    return css;
}

// Room for the placed children, so that the controls in the flow come beside and under them.
std::string childrenRoomCss(const ui::Control& parent) {
    int right = 0, bottom = 0;
    // A picture lies under the controls (a form's backdrop) and leaves them their place.
    for (const ui::Control* k : parent.Controls())
        if (k->Showing() && placed(*k) && !dynamic_cast<const ui::Image*>(k)) {
            right = std::max(right, k->Left + k->Width);
            bottom = std::max(bottom, k->Top + k->Height);
        }
    if (right == 0 && bottom == 0) return "";
    return "padding-left:" + px(right) + ";min-height:" + px(bottom) + ";";
}

std::string common(const ui::Control& c, const std::string& cls, const ui::Font& inherited,
                   const std::string& extraCss = "") {
    std::string a = attr("class", cls);
    if (!c.Name().empty()) a += attr("data-nome", c.Name());
    const std::string css = boxCss(c) + lookCss(c, inherited) + extraCss;
    if (!css.empty()) a += attr("data-css", css);
    if (placed(c)) a += attr("data-left", std::to_string(c.Left)) + attr("data-top", std::to_string(c.Top));
    // A field carries the caption the console names it by; without a hint it shows on pointing at it.
    const std::string caption = c.Editable() ? ui::captionOf(c) : "";
    if (!caption.empty()) a += attr("aria-label", caption);
    if (!c.Hint.empty()) a += attr("title", c.Hint);
    else if (!caption.empty()) a += attr("title", caption);
    if (c.Focused()) a += " data-foco";
    // A right click opens the control's pop-up menu.
    if (c.PopupMenu) a += attr("data-menu", c.PopupMenu->Name()) + attr("aria-haspopup", "menu");
    return a;
}

std::string action(const std::string& verb, const ui::Control& c) {
    return attr("data-acao", verb) + attr("data-alvo", c.Name());
}

// A control in a disabled panel is disabled with it, as the host's forms lock it.
std::string disabled(const ui::Control& c) { return ui::user::enabled(&c) ? "" : " disabled"; }

// A control the screen lays over a field of the same parent (a placeholder word): the field shows its
// text, it has no box of its own.
bool overlay(const ui::Control& c) {
    const ui::Control* under = ui::laidOn(c);
    return under && dynamic_cast<const ui::Edit*>(&c) && under->Showing();
}

// A speed button right after a field: the field's look-up, kept beside it.
bool lookupButton(const ui::Control& c) { return dynamic_cast<const ui::SpeedButton*>(&c) && !placed(c); }

// Whether a label anywhere on the form points at `c`.
bool namedByLabel(const ui::Control& root, const ui::Control& c) {
    for (const ui::Control* k : root.Controls()) {
        if (auto* l = dynamic_cast<const ui::Label*>(k); l && l->FocusControl == &c && !l->Caption().empty()) return true;
        if (namedByLabel(*k, c)) return true;
    }
    return false;
}

const ui::Control& formOf(const ui::Control& c) {
    if (const ui::Form* f = c.ParentForm()) return *f;
    const ui::Control* r = &c;
    while (r->Parent()) r = r->Parent();
    return *r;
}

// The controls of a parent in the flow. A label that names a field of the same parent (its
// FocusControl) comes just before that field, wherever the screen made it, and the two stay together
// on a line with the field's look-up buttons; a label of a field that is not shown is not shown either.
// A label that names nothing names the field right after it, and a field no label names shows the
// caption the screen gives it (LabelCaption) beside it, the same way. Placed controls keep their places.
std::string children(const ui::Control& parent, const ui::Font& font) {
    const std::vector<ui::Control*>& kids = parent.Controls();
    const auto isKid = [&](const ui::Control* c) { return std::find(kids.begin(), kids.end(), c) != kids.end(); };
    std::map<const ui::Control*, ui::Control*> labelOf;
    std::set<const ui::Control*> skipped;
    for (ui::Control* k : kids) {
        auto* l = dynamic_cast<ui::Label*>(k);
        if (!l || !l->Showing() || placed(*l) || !l->FocusControl || !isKid(l->FocusControl) || l->FocusControl == l) continue;
        ui::Control* field = l->FocusControl;
        if (!field->Showing() || overlay(*field)) {
            skipped.insert(l);
        } else if (!placed(*field) && !labelOf.count(field)) {
            labelOf[field] = l;
            skipped.insert(l);
        }
    }
    // A label that names no field is the caption of the field right after it, when no label names that
    // one (a screen that never linked its labels).
    std::set<const ui::Control*> unlinked;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        auto* l = dynamic_cast<ui::Label*>(kids[i]);
        if (!l || l->FocusControl || dynamic_cast<ui::DBText*>(l) || !l->Showing() || placed(*l) || l->PlainCaption().empty())
            continue;
        std::size_t j = i + 1;
        while (j < kids.size() && !kids[j]->Showing()) ++j;
        if (j == kids.size()) continue;
        ui::Control* field = kids[j];
        if (!field->Editable() || placed(*field) || overlay(*field) || labelOf.count(field) || namedByLabel(formOf(*field), *field))
            continue;
        labelOf[field] = l;
        skipped.insert(l);
        unlinked.insert(l);
    }
    std::string out;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        ui::Control& k = *kids[i];
        if (!k.Showing() || skipped.count(&k) || overlay(k)) continue;
        std::string caption;
        if (auto it = labelOf.find(&k); it != labelOf.end()) {
            caption = controlHtml(*it->second, font);
            if (unlinked.count(it->second)) caption.insert(std::string("<span").size(), attr("data-para", k.Name()));
        } else if (k.Editable() && !placed(k) && !k.LabelCaption.empty() && !namedByLabel(formOf(k), k)) {
            if (const std::string text = ui::captionOf(k); !text.empty())
                caption = "<span class=\"rotulo\"" + attr("data-para", k.Name()) + ">" + escaped(text) + "</span>";
        }
        if (caption.empty()) {
            out += controlHtml(k, font);
            continue;
        }
        std::string pair = caption + controlHtml(k, font);
        while (i + 1 < kids.size() && (!kids[i + 1]->Showing() || lookupButton(*kids[i + 1])) &&
               !labelOf.count(kids[i + 1])) {
            if (kids[++i]->Showing()) pair += controlHtml(*kids[i], font);
        }
        out += "<span class=\"par\">" + pair + "</span>";
    }
    return out;
}

std::string container(ui::Control& c, const std::string& cls, const ui::Font& inherited) {
    return "<div" + common(c, cls, inherited, childrenRoomCss(c)) + ">" + children(c, c.Font_) + "</div>";
}

std::string pagesHtml(ui::PageControl& pc, const ui::Font& inherited) {
    std::string out = "<div" + common(pc, "abas", inherited) + "><div class=\"guias\" role=\"tablist\">";
    ui::TabSheet* active = pc.ActivePage();
    for (ui::TabSheet* t : pc.Pages()) {
        if (!t->TabVisible) continue;
        out += "<button type=\"button\" role=\"tab\"" + attr("class", t == active ? "guia atual" : "guia") +
               action("tab", *t) + attr("aria-selected", t == active ? "true" : "false") + disabled(*t) + ">" +
               escaped(t->PlainCaption()) + "</button>";
    }
    out += "</div>";
    if (active) out += "<div" + common(*active, "pagina", pc.Font_, childrenRoomCss(*active)) + ">" +
                       children(*active, active->Font_) + "</div>";
    return out + "</div>";
}

std::string editHtml(ui::Edit& e, const ui::Font& inherited) {
    std::string kind = "text", value = e.Text(), extra;
    if (e.PasswordChar) {
        kind = "password";
    } else if (auto* d = dynamic_cast<ui::DateEdit*>(&e)) {
        extra = attr("placeholder", d->ShownFormat()) + attr("data-formato", "data");
    } else if (auto* m = dynamic_cast<ui::MaskEdit*>(&e); m && !m->EditMask().empty()) {
        extra = attr("data-mascara", m->EditMask());
    }
    if (e.MaxLength > 0) extra += attr("maxlength", std::to_string(e.MaxLength));
    if (e.ReadOnly) extra += " readonly";
    // The word the screen lays over the field while it is empty.
    if (const ui::Control* parent = e.Parent())
        for (const ui::Control* k : parent->Controls())
            if (k->Showing() && ui::laidOn(*k) == &e && overlay(*k)) {
                extra += attr("placeholder", k->Text());
                break;
            }
    // A field the screen gave no width is as wide as what it holds, so a long value (an access key)
    // shows whole, as the console prints it.
    std::string width;
    if (e.Width <= 0)
        if (const std::size_t n = columns(value); n > 12)
            width = "width:max(120px, calc(" + std::to_string(n + 3) + "ch + 8px));max-width:100%;";
    return "<input" + common(e, "campo", inherited, width) + attr("type", kind) + attr("value", value) + action("type", e) +
           extra + disabled(e) + ">";
}

std::string memoHtml(ui::Memo& m, const ui::Font& inherited) {
    std::string text = m.Text();
    // The page's text areas keep lines with LF alone.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return "<textarea" + common(m, "memo", inherited) + action("type", m) + (m.ReadOnly ? " readonly" : "") + disabled(m) +
           ">" + escaped(text) + "</textarea>";
}

// `blank`: the current text is none of the items; the list shows it (as the console does), not to be
// chosen again, or an empty choice when there is none.
std::string optionsHtml(const std::vector<std::string>& items, const std::string& current, bool blank) {
    std::string out = !blank ? "" : current.empty() ? "<option value=\"\"></option>"
                                                    : "<option" + attr("value", current) + " selected disabled>" +
                                                          escaped(current) + "</option>";
    for (const std::string& i : items)
        out += "<option" + attr("value", i) + (i == current ? " selected" : "") + ">" + escaped(i) + "</option>";
    return out;
}

std::string comboHtml(ui::ComboBox& cb, const ui::Font& inherited) {
    const std::string text = cb.Text();
    if (cb.Style == ui::csDropDownList) {
        const bool known = std::find(cb.Items.begin(), cb.Items.end(), text) != cb.Items.end();
        return "<select" + common(cb, "lista", inherited) + action("type", cb) + (cb.ReadOnly ? " data-somente-leitura" : "") +
               disabled(cb) + ">" + optionsHtml(cb.Items, text, !known) + "</select>";
    }
    const std::string list = "opcoes-" + cb.Name();
    std::string out = "<input" + common(cb, "campo lista", inherited) + attr("type", "text") + attr("value", text) +
                      attr("list", list) + action("type", cb) + (cb.ReadOnly ? " readonly" : "") + disabled(cb) + ">";
    out += "<datalist" + attr("id", list) + ">" + optionsHtml(cb.Items, "", false) + "</datalist>";
    return out;
}

std::string lookupHtml(ui::DBLookupComboBox& cb, const ui::Font& inherited) {
    const std::vector<std::string> items = cb.ListTexts();
    const std::string text = cb.Text();
    const bool known = std::find(items.begin(), items.end(), text) != items.end();
    return "<select" + common(cb, "lista", inherited) + action("type", cb) + disabled(cb) + ">" +
           optionsHtml(items, text, !known) + "</select>";
}

std::string checkHtml(ui::CheckBox& cb, const ui::Font& inherited, bool radio) {
    return "<label" + common(cb, radio ? "opcao" : "caixa", inherited) + "><input" + attr("type", radio ? "radio" : "checkbox") +
           action("press", cb) + (cb.Checked() ? " checked" : "") + disabled(cb) + "><span>" + escaped(cb.PlainCaption()) +
           "</span></label>";
}

std::string radioGroupHtml(ui::RadioGroup& rg, const ui::Font& inherited) {
    std::string out = "<fieldset" + common(rg, "grupo-opcoes", inherited) + disabled(rg) + "><legend>" +
                      escaped(rg.PlainCaption()) + "</legend>";
    // A group a person picks from takes a click on a choice as the console's typing of its caption.
    const bool pickable = rg.Editable() && !rg.ReadOnly;
    for (std::size_t i = 0; i < rg.Items.size(); ++i) {
        const bool off = !pickable || !ui::user::enabled(&rg) || !rg.ItemEnabled(int(i));
        out += "<label class=\"opcao\"><input type=\"radio\"" +
               (pickable ? attr("data-acao", "choose") + attr("data-alvo", rg.Name()) + attr("data-opcao", rg.Items[i]) : "") +
               (off ? " disabled" : "") + std::string(int(i) == rg.ItemIndex() ? " checked" : "") + "><span>" +
               escaped(rg.Items[i]) + "</span></label>";
    }
    return out + "</fieldset>";
}

std::string logHtml(ui::RichLog& log, const ui::Font& inherited) {
    std::string out = "<div" + common(log, "registro", inherited) + attr("role", "log") + ">";
    for (const ui::LogLine& l : log.Lines()) {
        std::string css;
        if (const std::string color = cssColor(l.color); !color.empty()) css += "color:" + color + ";";
        if (l.bold) css += "font-weight:bold;";
        out += "<div class=\"linha-registro\"" + (css.empty() ? "" : attr("data-css", css)) + ">" + escaped(l.text) + "</div>";
    }
    return out + "</div>";
}

std::string progressHtml(ui::ProgressBar& p, const ui::Font& inherited) {
    const int range = std::max(1, p.Max - p.Min);
    const int value = std::clamp(p.Position - p.Min, 0, range);
    return "<progress" + common(p, "progresso", inherited) + attr("max", std::to_string(range)) +
           attr("value", std::to_string(value)) + ">" + escaped(p.ValueText()) + "</progress>";
}

std::string listViewHtml(ui::ListView& lv, const ui::Font& inherited) {
    std::string out = "<div" + common(lv, "grade", inherited) + "><table><thead><tr>";
    for (const ui::ListColumn& c : lv.Columns)
        out += "<th" + attr("data-css", "width:" + px(c.Width) + ";") + ">" + escaped(c.Caption) + "</th>";
    out += "</tr></thead><tbody>";
    for (const ui::ListItem& i : lv.Items) {
        out += std::string("<tr class=\"linha") + (i.Selected ? " atual" : "") + "\"><td>";
        if (lv.Checkboxes) out += std::string("<input type=\"checkbox\" disabled") + (i.Checked ? " checked" : "") + "> ";
        out += escaped(i.Caption) + "</td>";
        for (const std::string& s : i.SubItems) out += "<td>" + escaped(s) + "</td>";
        out += "</tr>";
    }
    return out + "</tbody></table></div>";
}

std::string rowViewHtml(ui::Control& c, ui::RowView& view, const ui::Font& inherited) {
    std::string out = "<div" + common(c, "grade", inherited) + "><table><thead><tr>";
    for (const std::string& h : view.Headers()) out += "<th>" + escaped(h) + "</th>";
    out += "</tr></thead><tbody>";
    int n = 0;
    for (const auto& cells : view.VisibleRows()) {
        out += "<tr class=\"linha\"" + action("pick", c) + attr("data-linha", std::to_string(++n)) + ">";
        for (const std::string& cell : cells) out += "<td>" + escaped(cell) + "</td>";
        out += "</tr>";
    }
    return out + "</tbody></table></div>";
}

}  // namespace

std::string boxCss(const ui::Control& c) {
    if (placed(c))
        return "position:absolute;left:" + px(c.Left) + ";top:" + px(c.Top) + ";width:" + px(c.Width) + ";height:" +
               px(c.Height) + ";";
    std::string css;
    // A size of its own keeps the control from stretching over its parent's line.
    if (c.Width > 0) css += "width:" + px(c.Width) + ";flex:0 0 auto;";
    if (c.Height > 0) css += "height:" + px(c.Height) + ";";
    return css;
}

std::string controlHtml(ui::Control& c, const ui::Font& inherited) {
    if (auto* g = dynamic_cast<ui::DBGrid*>(&c)) return gridHtml(*g, common(c, "grade", inherited));
    if (auto* v = dynamic_cast<ui::RowView*>(&c)) return rowViewHtml(c, *v, inherited);
    if (auto* p = dynamic_cast<ui::PageControl*>(&c)) return pagesHtml(*p, inherited);
    if (auto* l = dynamic_cast<ui::RichLog*>(&c)) return logHtml(*l, inherited);
    if (auto* p = dynamic_cast<ui::ProgressBar*>(&c)) return progressHtml(*p, inherited);
    if (auto* l = dynamic_cast<ui::ListView*>(&c)) return listViewHtml(*l, inherited);
    if (auto* r = dynamic_cast<ui::RadioGroup*>(&c)) return radioGroupHtml(*r, inherited);
    if (auto* r = dynamic_cast<ui::RadioButton*>(&c)) return checkHtml(*r, inherited, true);
    if (auto* k = dynamic_cast<ui::CheckBox*>(&c)) return checkHtml(*k, inherited, false);
    if (auto* b = dynamic_cast<ui::Button*>(&c)) {
        // A button without a caption had a picture on the screen (a look-up's magnifier): it shows
        // as an ellipsis, a button a person can see.
        const std::string caption = c.PlainCaption();
        return "<button type=\"button\"" +
               common(c, std::string(dynamic_cast<ui::SpeedButton*>(b) ? "botao rapido" : "botao") + (caption.empty() ? " icone" : ""),
                      inherited) +
               action("press", c) + disabled(c) + ">" +
               escaped(caption.empty() ? "…" : caption) + "</button>";
    }
    if (auto* l = dynamic_cast<ui::Label*>(&c)) {
        const std::string text = c.ValueText().empty() ? c.PlainCaption() : c.ValueText();
        // The field a label names, for whoever reads the page.
        const std::string names = l->FocusControl && !l->FocusControl->Name().empty() ? attr("data-para", l->FocusControl->Name()) : "";
        return "<span" + common(c, "rotulo", inherited) + names + ">" + escaped(text) + "</span>";
    }
    if (auto* m = dynamic_cast<ui::Memo*>(&c)) return memoHtml(*m, inherited);
    if (auto* cb = dynamic_cast<ui::ComboBox*>(&c)) return comboHtml(*cb, inherited);
    if (auto* e = dynamic_cast<ui::Edit*>(&c)) return editHtml(*e, inherited);
    if (auto* l = dynamic_cast<ui::DBLookupComboBox*>(&c)) return lookupHtml(*l, inherited);
    if (dynamic_cast<ui::Image*>(&c)) return "<div" + common(c, "imagem", inherited) + "></div>";
    if (auto* g = dynamic_cast<ui::GroupBox*>(&c))
        return "<fieldset" + common(c, "grupo", inherited, childrenRoomCss(c)) + "><legend>" + escaped(g->PlainCaption()) +
               "</legend>" + children(c, c.Font_) + "</fieldset>";
    if (dynamic_cast<ui::Panel*>(&c)) {
        // An empty panel the screen gave no size is a separator (between tool-bar buttons).
        const bool empty = c.Width == 0 && c.Height == 0 &&
                           std::none_of(c.Controls().begin(), c.Controls().end(), [](ui::Control* k) { return k->Showing(); });
        return container(c, empty ? "painel vazio" : "painel", inherited);
    }
    return container(c, "controle", inherited);
}

std::string menuHtml(const std::string& on, ui::Menu& menu) {
    std::function<std::string(ui::MenuItem&)> entries = [&](ui::MenuItem& parent) {
        std::string out;
        for (ui::MenuItem* i : parent.Items()) {
            if (!i->Visible) continue;
            if (i->Caption == "-") {
                out += "<hr class=\"separador-menu\" role=\"separator\">";
                continue;
            }
            const std::string caption = i->PlainCaption();
            if (!i->Items().empty()) {
                out += "<div class=\"submenu\" role=\"group\"" + attr("aria-label", caption) + "><span class=\"legenda\">" +
                       escaped(caption) + "</span>" + entries(*i) + "</div>";
                continue;
            }
            out += "<button type=\"button\"" + attr("class", "item-menu") +
                   attr("role", i->Checked ? "menuitemcheckbox" : "menuitem") +
                   (i->Checked ? attr("aria-checked", "true") : "") + (i->Name().empty() ? "" : attr("data-nome", i->Name())) +
                   (i->Enabled ? attr("data-acao", "press") + attr("data-alvo", i->Name().empty() ? caption : i->Name())
                               : std::string(" disabled aria-disabled=\"true\"")) +
                   "><span class=\"marca\">" + (i->Checked ? "✓" : "") + "</span><span class=\"legenda\">" + escaped(caption) +
                   "</span><span class=\"atalho\">" + escaped(ui::ShortCutToText(i->ShortCut_)) + "</span></button>";
        }
        return out;
    };
    return "<div class=\"menu-popup\" role=\"menu\"" + attr("data-menu", menu.Name()) + attr("data-menu-de", on) +
           attr("aria-label", "Menu de " + on) + ">" + entries(menu.Items()) + "</div>";
}

std::string formHtml(ui::Form& form, bool active, const std::string& over) {
    // The form keeps its size, and grows where what it shows does not fit (the flow takes more room
    // than the placed form did).
    std::string css = sized(form) ? "width:" + px(form.Width) + ";min-height:" + px(form.Height) + ";" : "";
    std::string out = "<section" + attr("class", active ? "tela ativa" : "tela") + attr("data-tela", form.ClassName()) +
                      attr("data-nome", form.Name()) + (css.empty() ? "" : attr("data-css", css)) +
                      (form.PopupMenu ? attr("data-menu", form.PopupMenu->Name()) : "") +
                      (active ? "" : " inert") + ">";
    out += "<header class=\"barra-titulo\"><span class=\"titulo\">" + escaped(form.Caption()) +
           "</span><button type=\"button\" class=\"fechar\" data-acao=\"close\" title=\"Fechar\" aria-label=\"Fechar\">×</button></header>";
    std::string client = cssFont(form.Font_);
    if (const std::string bg = cssColor(form.Color_); !bg.empty()) client += "background-color:" + bg + ";";
    client += childrenRoomCss(form);
    out += "<div class=\"cliente\"" + attr("data-css", client) + ">" + children(form, form.Font_) + "</div>";
    return out + over + "</section>";
}

}  // namespace web
