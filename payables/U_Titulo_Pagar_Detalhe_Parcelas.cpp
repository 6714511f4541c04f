// The detail form's "Gerar Parcelas": the title is stored and its costs generated, the generator is
// prepared and shown, and the browse then holds the last instalment created (or the title again).
#include <cmath>

#include "payables/U_GerarParcelasContasPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/data/FormatFloat.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"

namespace payables {

// The order matters: costs are generated, the title is saved, the generator runs, and only then is
// the browse reopened. A null VALOR stops everything at the start, whereas zero goes through.
void TF_Titulo_Pagar_Detalhe::b_parcelaClick(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    if (t.FieldByName("VALOR").IsNull()) {
        ui::MessageDlg("Valor deve ser digitado !", ui::mtError, {ui::mbOK});
        if (DBEdit4->CanFocus()) SetActiveControl(DBEdit4);
        return;
    }
    if (GeraCustoTituloPagar) GeraCustoTituloPagar();
    const bool emEdicao = t.State() == data::DataSetState::Edit || t.State() == data::DataSetState::Insert;
    // Saves only a title that is open for changes, has no DATA_BAIXA and is being inserted or
    // edited.
    if (AtivaOuDesativa && t.FieldByName("DATA_BAIXA").IsNull() && emEdicao) Grava();
    TF_GerarParcelasContasPagar* g = GeradorParcelasDe(*this);
    if (!g) return;
    g->Edit1->SetText("1");
    g->Label7->SetCaption(data::FormatFloat("##,###,##0.00", t.FieldByName("VALOR").AsFloat()));
    const data::Variant primeiro = t.FieldByName("DATA_VENCIMENTO_ORIGINAL").Value();
    // The floor drops the time of day, so 45000.75 becomes 45000. A null date leaves the field
    // empty.
    g->cxDateEdit1->SetDate(primeiro.IsNull() ? std::optional<double>() : std::optional<double>(std::floor(primeiro.AsFloat())));
    g->AdrockRadioGroup1->SetItemIndex(2);
    g->ShowModal();
    // Zero means that no instalment was created, and the title's own key is used. It must be read
    // before the query is closed.
    const double chave = g->v_new_sequencial != 0 ? g->v_new_sequencial : t.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat();
    t.Close();
    const std::string inicial = Browse().GetSQLPrincipal();
    // An empty principal statement keeps the query's present text.
    if (!inicial.empty()) t.SQL().SetText(inicial);
    Browse().AbreNaChave(chave);
    if (!t.IsEmpty()) t.Edit();
    Q_Custo_Titulo_Pagar.Close();
    Q_Custo_Titulo_Pagar.ParamByName("SEQUENCIAL_TITULO_PAGAR").SetAsFloat(chave);
    Q_Custo_Titulo_Pagar.Open();
    PageControl1->SetActivePage(TabSheet1);
    if (DBDateEdit3->Enabled() && DBDateEdit3->CanFocus()) SetActiveControl(DBDateEdit3);
    gerou_parcela = 1;
}

}  // namespace payables
