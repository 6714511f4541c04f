#pragma once
// The cost page of an invoice header, bound to the members both headers share. The line dialog, the
// grid menu's delete entry and the way the header reaches its record are each header's own; the
// header whose deletes look at the current title only gives its payables list.
#include "invoices/rules/DistribuicaoNota.h"
#include "platform/data/Query.h"
#include "platform/ui/Menus.h"

namespace invoices {

template <class Cabecalho>
PaginaDistribuicao PaginaCustoNota(Cabecalho& f, LinhaCustoNota* dialogo, ui::MenuItem* menuExclui,
                                   data::Query& (Cabecalho::*registro)() const, data::Query* titulos = nullptr) {
    return {f.Q_DistribuicaoCusto,
            f.Q_Total_Custo,
            f.Q_validaAlteracaoDistribuicao,
            dialogo,
            f.b_add_custo,
            f.b_modifica_custo,
            f.b_exclui_custo,
            menuExclui,
            [&f, registro]() -> data::Query& { return (f.*registro)(); },
            [&f](data::Query& q) { f.ReabreDaNota(q); },
            [&f] { f.Grava(); },
            titulos};
}

}  // namespace invoices
