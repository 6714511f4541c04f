// The header's links to what the financial modules already hold: the instalment of an expense
// contract the invoice settles, and the purchase and sales commission closings it pays.
#include <cmath>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/PassosCabecalho.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

namespace contrato = passos::contrato;

std::string TF_Nota_Entrada_Detalhe_Novo::SqlPesquisaContrato() { return passos::contrato::SqlPesquisaContrato(); }

passos::NotaContrato TF_Nota_Entrada_Detalhe_Novo::Contrato() {
    return {Registro(), edtContrato, edtParcela, DBE_ComissaoEntidade, DBContaCorrente, edtCodigoFornecedor, txtValor,
            valida_comissao, valida_comissao_compra, valida_fechamento_frete_compra, contrato_despesa_, passos::PerfilContrato{}};
}

void TF_Nota_Entrada_Detalhe_Novo::LigaEventosContrato() {
    btnModalidade->OnClick = [this](ui::Component* s) { b_modalidadeClick(s); };
    Ganchos.SaidaParcelaContrato = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.edtParcelaExit(f.edtParcela); };

    data::DataSource* ds = lista_ ? &lista_->DS_Nota_Entrada : nullptr;
    const auto edita = [&](const char* nome, ui::Control* pai, const char* campo) {
        auto* e = cria<ui::DBEdit>(this, nome, pai);
        e->SetDataSource(ds);
        e->SetDataField(campo);
        e->TabStop = true;
        return e;
    };
    DBE_ComissaoEntidade = edita("DBE_ComissaoEntidade", Pnl_FechamentoComissaEntidade, "ID_CONTA_CORRENTE_ENTIDADE");
    b_comissaoentidade = cria<ui::SpeedButton>(this, "b_comissaoentidade", Pnl_FechamentoComissaEntidade);
    txtValor = passos::contrato::MontaContrato(this, gbContrato, PnlContaCorrente, ds);
    DBContaCorrente = edita("DBContaCorrente", PnlContaCorrente, "ID_CONTA_CORRENTE_AGENTE");
    SbtContaCorrente = cria<ui::SpeedButton>(this, "SbtContaCorrente", PnlContaCorrente);
    contrato::LigaEventos(*this, true);
}

// The transport modality picked in the global look-up goes through the modality edit's own exit,
// which looks the code up and fills the rest of the invoice's modality.
void TF_Nota_Entrada_Detalhe_Novo::b_modalidadeClick(ui::Component* Sender) {
    if (edtModalidade->CanFocus()) edtModalidade->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal;
    if (!p) return;
    p->Query.SQL().SetText(
        "SELECT CODIGO_MODALIDADE_TRANSPORTE \"Código\", DESCRICAO \"Descrição\" FROM KORVA_MAT.MODALIDADE_TRANSPORTE"
        " WHERE UPPER(DESCRICAO) LIKE :WordSearch ORDER BY DESCRICAO");
    p->ResultField = 1;
    p->WordSearch = true;
    const data::Variant escolhida = p->Open();
    if (escolhida.IsNull()) return;
    Registro().FieldByName("CODIGO_MODALIDADE_TRANSPORTE").SetValue(escolhida);
    DBEdit17Exit(Sender);
}

}  // namespace invoices
