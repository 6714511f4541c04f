// The open fuelling orders of the trips of the selected CT-e, one order a row with the dividing line
// under every other one.
#include <string>

#include "edoc/freight/MontagemFrete.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Types.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::manager {

void TF_eDoc::previewAbastecimentoViagem(bool p_imprimir) {
    shell::LimpaClausulaIn(5);
    try {
        data::Query& q = selecionarCTe();
        for (q.First(); !q.Eof(); q.Next())
            shell::InsereClausulaIn(5, data::Variant(freight::numero(q, "ID_CTE")));
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception&) {
        // The report says below whether anything was staged.
    }
    Q_CTE_Viagem_Abastecimento.Close();
    Q_CTE_Viagem_Abastecimento.Open();
    if (Q_CTE_Viagem_Abastecimento.IsEmpty()) {
        ui::MessageDlg("Não foi Encontrado Dados para a Impressão!", ui::mtWarning, {ui::mbOK});
        return;
    }
    if (p_imprimir) {
        freight::enviaRelatorio(*this, *ppRViagemAbastecimento, true);
        return;
    }
    habilitaBotoes(false);
    struct Religa {
        TF_eDoc& f;
        ~Religa() { f.habilitaBotoes(true); }
    } religa{*this};
    freight::enviaRelatorio(*this, *ppRViagemAbastecimento, false);
}

void TF_eDoc::ppDetailBandAbastecimentoBeforePrint() {
    ppRViagemAbastecimento->Find("ppLinhaDivisoria")->visible =
        freight::numero(Q_CTE_Viagem_Abastecimento, "PAG_PAR_IMPAR") == 1;
    freight::carregaLogo(ppRViagemAbastecimento->Find("ppImage1"), tagLogoAbastecimento);
}

}  // namespace edoc::manager
