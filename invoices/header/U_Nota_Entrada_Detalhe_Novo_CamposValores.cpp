// The header's value fields (products, discounts, expenses) and its coded fields checked on exit
// (carrier, transport modality, product reception, commitment, cost object).
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"

#include "invoices/rules/CamposCabecalho.h"
#include "invoices/rules/DistribuicaoNota.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"

namespace invoices {

namespace {

using apoio::editando;

// Keeps null as null instead of letting it become 0 or an empty text, so a query parameter can
// tell a missing code from a real one. Field types other than String are passed as a double.
db::Value valorDe(const data::Field& f) {
    if (f.IsNull()) return {};
    if (f.DataType() == data::FieldType::String) return db::Value(f.AsString());
    return db::Value(f.AsFloat());
}

using apoio::variante;


// The note's total comes first, and only when there is a products' value; the item taxes are
// recalculated either way. With TOTAL_PRODUTOS at 0 and a discount of 10, only the taxes are
// redone. Either hook may be unset.
void recalcula(TF_Nota_Entrada_Detalhe_Novo& f, bool total) {
    if (total && f.Registro().FieldByName("TOTAL_PRODUTOS").AsFloat() > 0 && f.Valor_TotalCampos) f.Valor_TotalCampos(f);
    if (f.RecalculaImpostoItensCampos) f.RecalculaImpostoItensCampos(f);
}

}  // namespace

void TF_Nota_Entrada_Detalhe_Novo::DBEdit7Enter(ui::Component*) {
    data::Query& r = Registro();
    // Read before the field may be zeroed below, so it holds the value the note had on entering;
    // DBEdit7Exit records its counterpart in new_total_produtos.
    old_total_produtos = r.FieldByName("TOTAL_PRODUTOS").AsFloat();
    if (FsolicitarBoletimOcorrencia_ != 1) return;
    // Linked bulletins lock the value. A closed Q_BO counts as having none.
    if (Q_BO.Active() && !Q_BO.IsEmpty())
        apoio::recusaNoEdit(nullptr, "Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia vinculado na Nota de "
                        "Entrada ");
    // Without bulletins the products' value comes from them once they are linked.
    if (editando(r)) r.FieldByName("TOTAL_PRODUTOS").SetAsFloat(0);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit7Exit(ui::Component*) {
    if (!editando(Registro())) return;
    new_total_produtos = Registro().FieldByName("TOTAL_PRODUTOS").AsFloat();
    recalcula(*this, true);
}

// Takes over the note's discount, switches the item form's discount edits to match, then
// recalculates.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit8Exit(ui::Component*) {
    if (!editando(Registro())) return;
    new_descontos = Registro().FieldByName("DESCONTOS").AsFloat();
    // A discount on the note excludes discounts on its items.
    if (F_Nota_Entrada_Detalhe_Item_Novo)
        if (ui::Form* item = F_Nota_Entrada_Detalhe_Item_Novo->Tela())
            for (const char* nome : {"DBEdit12", "DBEdit17"})
                if (auto* e = dynamic_cast<ui::Control*>(item->FindComponent(nome))) e->SetEnabled(new_descontos <= 0);
    recalcula(*this, true);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit9Exit(ui::Component*) {
    if (!editando(Registro())) return;
    new_despesas_acessorias = Registro().FieldByName("DESPESAS_ACESSORIAS").AsFloat();
    recalcula(*this, true);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit13Exit(ui::Component*) {
    // 1. to 3.
    campos::SaiDaTransportadora(Registro(), edtTransportadora, btnTransportadora->Enabled(), campos::PerfilCamposNovo());
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit17Exit(ui::Component*) {
    // 1. The plate edits keep their visibility; 2.
    campos::SaiDaModalidade(Registro(), edtModalidade, campos::PerfilCamposNovo(),
                            [this](bool placa) { exibePlacaVeiculo(placa); });
}

// Also called by SpeedButton7Click once the chosen reception is on the record. The supplier is
// passed as parameter F, and stays null when the note has none.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit16Exit(ui::Component*) {
    campos::SaiDaRecepcao(Registro(), edtRecepcao, campos::PerfilCamposNovo(),
                          {{"F", valorDe(Registro().FieldByName("CODIGO_FORNECEDOR"))}});
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit23Exit(ui::Component*) {
    // The shared rule gets what differs in this header: whether the chart of accounts is unified,
    // how to check the account, and the SQL, whose parameter must keep the name CODIGO_EMPENHO.
    SaiDoEmpenhoNota(Registro(), edtEmpenho, plano_contas_unificado_ == 1, [this](const db::Value& e) { verifica_conta_contabil(e); },
                     "SELECT ATIVO, TIPO_EMPENHO_FINANCEIRO FROM KORVA_GER.EMPENHO WHERE CODIGO_EMPENHO = :CODIGO_EMPENHO");
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit24Exit(ui::Component*) { SaiDoObjetoCustoNota(Registro(), edtObjetoCusto); }

}  // namespace invoices
