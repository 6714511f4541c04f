/*
 * Connects the manager to its dialogs through the shared hooks, so that the manager can open them
 * by calling a hook. RegistraDialogos must run before those hooks are used. Each opening builds a
 * port, shows the dialog modally over it and releases both afterwards.
 */
#include "edoc/dialogs/RegistroDialogos.h"

#include "edoc/dialogs/PortaGerenciador.h"
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "edoc/dialogs/U_eDocContingenciaEPEC.h"
#include "edoc/dialogs/U_ImprimeDocumento.h"
#include "edoc/dialogs/U_eDocObservacao.h"
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"

namespace edoc::dialogs {

namespace {

// The observation row of the current document, when the manager has not opened it: the first NF-e
// or CT-e of the selection.
void abreObservacoesDoDocumento(manager::TF_eDoc& f) {
    // A query that is already open keeps its row and its cached edits.
    if (f.Q_Observacoes.Active()) return;
    auto primeiro = [](data::Query& q, const char* campo) {
        // A closed or empty selection gives a null value, and a comparison with null matches no
        // row, so that branch of the union returns nothing.
        return q.Active() && !q.IsEmpty() ? q.FieldByName(campo).Value() : data::Variant();
    };
    f.Q_Observacoes.ParamByName("ID_NOTA_FISCAL").SetValue(primeiro(f.Q_NFeSelecionada, "ID_NOTA_FISCAL"));
    f.Q_Observacoes.ParamByName("ID_CTE").SetValue(primeiro(f.Q_CTeSelecionado, "ID_CTE"));
    f.Q_Observacoes.ParamByName("ID_MDFE").Clear();
    f.Q_Observacoes.Open();
}

}  // namespace

void RegistraDialogos() {
    manager::Ganchos& g = manager::ganchos();
    g.abreObservacoes = [](manager::TF_eDoc& f) {
        abreObservacoesDoDocumento(f);
        // Declared before the dialog so that it is destroyed after it; the dialog works through
        // this port until it is freed.
        std::unique_ptr<PortaGerenciador> porta = portaDe(f);
        ui::Freed<TF_eDocObservacao> d(ui::createForm<TF_eDocObservacao>(&f, *porta));
        d->ShowModal();
    };
    g.abreContingenciaEPEC = [](manager::TF_eDoc& f) {
        std::unique_ptr<PortaGerenciador> porta = portaDe(f);
        ui::Freed<TF_eDocContingenciaEPEC> d(ui::createForm<TF_eDocContingenciaEPEC>(&f, *porta));
        d->ShowModal();
    };
    RegistraCancelamento();
    RegistraModelosDocumento();
}

}  // namespace edoc::dialogs
