#pragma once
// Small helpers the payable-title units share: building a control with its caption, a nullable
// number read as a value or a bound parameter, the edit state of a dataset, the database user in
// capitals, the refusal that stops a save, and moving the focus only where it can go.
#include <functional>
#include <string>
#include <type_traits>

#include "platform/data/DataSet.h"
#include "platform/data/Variant.h"
#include "platform/db/Value.h"
#include "platform/ui/Component.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"

namespace payables {

// A control of `dono` inside `pai`; an empty caption leaves the control's own.
template <class T>
T* cria(ui::Component* dono, const std::string& nome, ui::Control* pai, const std::string& caption = "") {
    T* c = ui::make<T>(dono, nome, pai);
    if (!caption.empty()) c->SetCaption(caption);
    return c;
}

// A null number counts as 0.
inline double num(const data::Variant& v) { return v.IsNull() ? 0 : v.AsFloat(); }

// A number as a statement parameter; a null stays null.
inline db::Value valor(const data::Variant& v) { return v.IsNull() ? db::Value() : db::Value(v.AsFloat()); }

// A tab shown or hidden with its page: a page hidden alone would leave its tab to an empty page.
inline void mostraAba(ui::TabSheet& aba, bool visivel) {
    aba.SetVisible(visivel);
    aba.TabVisible = visivel;
}

inline bool emEdicao(const data::DataSet& ds) {
    return ds.State() == data::DataSetState::Edit || ds.State() == data::DataSetState::Insert;
}

// Parameter and user names are plain ASCII.
std::string maiusculas(std::string s);

// The database user, trimmed, in capitals.
std::string usuarioMaiusculo();

// A check that stops the save: its message, then the silent abort.
[[noreturn]] void recusa(const std::string& texto, ui::DialogKind tipo);

// The focus goes to `c` when it can take it now (not while the form is hidden).
void focaSePuder(ui::Control* c);

// `c` becomes the form's active control when it can take the focus.
void ativaSePuder(ui::Form& f, ui::Control* c);

// A show step another part may have taken too: both run, the earlier one first.
template <class Forma>
void encadeia(std::function<void(Forma&)>& passo, std::type_identity_t<std::function<void(Forma&)>> meu) {
    passo = [antes = std::move(passo), meu = std::move(meu)](Forma& f) {
        if (antes) antes(f);
        meu(f);
    };
}

}  // namespace payables
