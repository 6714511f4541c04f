// The first-generation header's financial fields beside its titles: the currency index, the
// contract-expense instalment the invoice settles, and the sales, purchase-commission and
// purchase-freight closings it pays.
#include <cmath>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/PassosCabecalho.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/rules/ValoresCampo.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

namespace {

using apoio::editando;
namespace contrato = passos::contrato;

}  // namespace

// Bundles this form's record, edits, validation flags and profile for the shared contract steps. A
// new bundle is built on each call from the form's members as they are then, so call it after
// LigaEventosContrato has created the edits.
passos::NotaContrato TF_Nota_Entrada_Detalhe::Contrato() {
    passos::PerfilContrato perfil;
    perfil.vazioComoAusente = true;
    perfil.numeroDigitadoPorSi = true;
    perfil.vencimentoNuloSoComEntrada = true;
    perfil.fechamentoInterrompe = false;
    perfil.entidadeSoComCategoria = false;
    return {Registro(), edtContrato, edtParcela, DBE_ComissaoEntidade, DBContaCorrente, DBEdit1, txtValor,
            valida_comissao, valida_comissao_compra, valida_fechamento_frete_compra, contrato_despesa_, perfil};
}

void TF_Nota_Entrada_Detalhe::LigaEventosContrato() {
    // The header's rows belong to the list form. Without one, ds is null and the controls below
    // are created with no data source.
    data::DataSource* ds = lista_ ? &lista_->DS_Nota_Entrada : nullptr;
    edtContrato = campoDados(this, "edtContrato", grbContratoDespesas, ds, "ID_CONTRATO");
    btnContrato = cria<ui::SpeedButton>(this, "btnContrato", grbContratoDespesas);
    edtParcela = campoDados(this, "edtParcela", grbContratoDespesas, ds, "NUMERO_TITULO");
    btnParcela = cria<ui::SpeedButton>(this, "btnParcela", grbContratoDespesas);
    edtDataVencimento = cria<ui::DBDateEdit>(this, "edtDataVencimento", grbContratoDespesas);
    edtDataVencimento->SetDataSource(ds);
    edtDataVencimento->SetDataField("VENCIMENTO_PARCELA");

    PnlContaCorrente = cria<ui::Panel>(this, "PnlContaCorrente", TabSheetDados);
    // PnlContaCorrente must exist by now because it is passed in as a parent. The description is
    // then found by name, and the cast gives null if no DBText has that name.
    txtValor = contrato::MontaContrato(this, grbContratoDespesas, PnlContaCorrente, ds);
    // The contract's description is the shared group's own.
    txtDescricaoContrato = dynamic_cast<ui::DBText*>(FindComponent("txtDescricaoContrato"));
    DBContaCorrente = campoDados(this, "DBContaCorrente", PnlContaCorrente, ds, "ID_CONTA_CORRENTE_AGENTE");
    SbtContaCorrente = cria<ui::SpeedButton>(this, "SbtContaCorrente", PnlContaCorrente);
    Pnl_FechamentoComissaEntidade = cria<ui::Panel>(this, "Pnl_FechamentoComissaEntidade", TabSheetDados);
    Lb_ComissaoEntidade = cria<ui::Label>(this, "Lb_ComissaoEntidade", Pnl_FechamentoComissaEntidade, "Fechamento Comissão Compra");
    DBE_ComissaoEntidade = campoDados(this, "DBE_ComissaoEntidade", Pnl_FechamentoComissaEntidade, ds, "ID_CONTA_CORRENTE_ENTIDADE");
    b_comissaoentidade = cria<ui::SpeedButton>(this, "b_comissaoentidade", Pnl_FechamentoComissaEntidade);
    // F3 clicks the closings' look-ups also while they are disabled.
    contrato::LigaEventos(*this, false);
    DBEdit31->OnExit = [this](ui::Component* s) { DBEdit31Exit(s); };
    b_moeda->OnClick = [this](ui::Component* s) { b_moedaClick(s); };
    // F3 picks the currency while its look-up is enabled.
    DBEdit31->OnKeyDown = [this](ui::Component*, int& Key, unsigned) {
        if (Key == 114 && b_moeda->Enabled()) b_moeda->Click();
    };
}

// Lets the user pick a currency, stores its code in the record and then runs the edit's exit
// handler to bring in the description.
void TF_Nota_Entrada_Detalhe::b_moedaClick(ui::Component*) {
    if (DBEdit31->CanFocus()) DBEdit31->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal;
    if (!p) return;
    p->Query.Close();
    p->Query.SQL().SetText("SELECT /*PRG #1754*/ descricao \"Descrição\", codigo_indice \"Código\" FROM KORVA_FIN.INDICE");
    // Open returns the second selected column, the code. Reordering the SELECT without changing
    // this number would put the description into CODIGO_INDICE.
    p->ResultField = 2;
    p->WordSearch = false;
    const data::Variant escolhido = p->Open();
    // Leaving without a choice ends here, before the record is put into edit mode, so a mere look
    // leaves no pending change.
    if (escolhido.IsNull()) return;
    data::Query& r = Registro();
    if (!editando(r)) r.Edit();
    r.FieldByName("CODIGO_INDICE").SetValue(escolhido);
    // Setting the field from code does not fire the edit's exit event, so it is called by hand. It
    // must come after r.Edit(), since DBEdit31Exit does nothing on a record that is not being
    // edited.
    if (DBEdit31->OnExit) DBEdit31->OnExit(DBEdit31);
}

void TF_Nota_Entrada_Detalhe::DBEdit31Exit(ui::Component*) {
    data::Query& r = Registro();
    // Merely passing through the edit while browsing must not write to the record.
    if (!editando(r)) return;
    // The description is a display column that the query may lack, so FindField is tested for
    // null.
    if (data::Field* d = r.FindField("DESCRICAO_INDICE"))
        d->SetValue(shell::BuscaValorTabela("korva_fin.indice", "descricao", "codigo_indice", r.FieldByName("CODIGO_INDICE").Value()));
}

}  // namespace invoices
