#pragma once
// What the screens of this area share around their controls: opening or closing an edit, a setting
// read, moving the focus, and the global search opened with bound parameters.
#include <string>

#include "invoices/rules/ValoresCampo.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices::apoio {

// A refused exit: the message, the focus back into the edit (none for nullptr), and a silent stop.
[[noreturn]] inline void recusaNoEdit(ui::Control* edit, const std::string& texto, ui::DialogKind tipo = ui::mtWarning) {
    ui::MessageDlg(texto, tipo, {ui::mbOK});
    if (edit && edit->CanFocus()) edit->SetFocus();
    ui::Abort();
}

// A closed edit is greyed so that the user sees at once which values are his to type.
inline void habilita(ui::Control* c, bool sim, ui::Color desabilitada = ui::clMenu) {
    c->SetEnabled(sim);
    c->Color_ = sim ? ui::clWindow : desabilitada;
}

// A whole-number setting of the system's configuration; an empty one is 0.
inline int configuracaoInteira(const char* coluna) {
    const data::Variant v = shell::LerConfiguracao(coluna);
    return v.IsNull() ? 0 : int(v.AsFloat());
}

// The focus moves where the control can take it.
inline void foca(ui::Control* c) {
    if (c->CanFocus()) c->SetFocus();
}

// Focus moves only on a form the user sees.
inline void focaVisivel(ui::Control* c) {
    if (c && c->CanFocus() && c->ParentForm() && c->ParentForm()->Visible()) c->SetFocus();
}

// The global search (word search, one line) over `sql`, whose parameters take the given values when
// it opens; the search's own opening hook comes back afterwards, also when the search fails.
inline data::Variant pesquisa(const std::string& sql, int resultado, int campo, const db::Params& parametros = {}) {
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p) return {};
    auto antes = p->Query.BeforeOpen;
    p->Query.BeforeOpen = [p, parametros](data::DataSet&) {
        for (const db::Param& prm : parametros)
            if (data::Param* q = p->Query.GetParams().FindParam(prm.name)) q->SetValue(variante(prm.value));
    };
    data::Variant r;
    try {
        r = p->Open(sql, resultado, campo, 1, shell::forms::pgWordSearch);
    } catch (...) {
        p->Query.BeforeOpen = antes;
        throw;
    }
    p->Query.BeforeOpen = antes;
    return r;
}

}  // namespace invoices::apoio
