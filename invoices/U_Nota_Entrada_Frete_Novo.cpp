/*
 * Builds and runs the entry form for one invoice covered by a freight invoice, showing the row
 * behind the detail form's DS_Frete_Nota. The user gives a supplier and then an invoice number,
 * either typed or picked from a search; leaving the supplier field fills in the name and unlocks
 * the invoice search. Both B_NovoClick and B_GravaClick first turn the number, the supplier and
 * the freight invoice's company into the invoice's sequential key, and only then hand over to the
 * base class. The invoice search and that key lookup share the company read from the detail form's
 * current record.
 */
#include "invoices/U_Nota_Entrada_Frete_Novo.h"

#include <cmath>

#include "invoices/CriaControle.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

namespace {

// A null field stays null as a bound parameter instead of turning into a number, so an equality
// test on it in SQL matches no row.
db::Value numero(const data::Field& f) { return f.IsNull() ? db::Value() : db::Value(f.AsFloat()); }

// The freight invoice's company, which the covered invoices must share.
db::Value empresaDoFrete() {
    // Without a detail form or a current record the company is null: b_NotaClick stops on that,
    // and ObtemSequencialNota binds it and finds no invoice.
    if (!F_Nota_Entrada_Detalhe_Novo || !F_Nota_Entrada_Detalhe_Novo->RegistroAtual()) return {};
    return numero(F_Nota_Entrada_Detalhe_Novo->Registro().FieldByName("CODIGO_EMPRESA"));
}

}  // namespace

TF_Nota_Entrada_Frete_Novo::TF_Nota_Entrada_Frete_Novo(ui::Component* owner)
    : TF_DetailGrid2(owner, "TF_Nota_Entrada_Frete_Novo") {
    SetCaption("Rateio de Frete");
    // The detail form may not exist when this form is built; the bound controls then get a null
    // data source.
    data::DataSource* ds = F_Nota_Entrada_Detalhe_Novo ? &F_Nota_Entrada_Detalhe_Novo->DS_Frete_Nota : nullptr;
    cria<ui::Label>(this, "Label1", this, "Fornecedor");
    DBEdit1 = cria<ui::DBEdit>(this, "DBEdit1", this);
    DBEdit1->SetDataSource(ds);
    DBEdit1->SetDataField("CODIGO_FORNECEDOR");
    DBEdit1->TabStop = true;
    DBEdit1->OnExit = [this](ui::Component* s) { DBEdit1Exit(s); };
    DBEdit1->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { DBEdit1KeyDown(s, k, sh); };
    b_fornecedor = cria<ui::SpeedButton>(this, "b_fornecedor", this);
    b_fornecedor->OnClick = [this](ui::Component* s) { b_fornecedorClick(s); };
    DBText1 = cria<ui::DBText>(this, "DBText1", this);
    DBText1->SetDataSource(ds);
    DBText1->SetDataField("RAZAO_SOCIAL");
    cria<ui::Label>(this, "Label2", this, "Nota Entrada");
    DBEdit2 = cria<ui::DBEdit>(this, "DBEdit2", this);
    DBEdit2->SetDataSource(ds);
    DBEdit2->SetDataField("NOTA_ENTRADA");
    DBEdit2->TabStop = true;
    b_Nota = cria<ui::SpeedButton>(this, "b_Nota", this);
    b_Nota->OnClick = [this](ui::Component* s) { b_NotaClick(s); };
    // These assignments take the place of any handler set earlier for the same events, which is
    // why all three methods call the TF_DetailGrid2 version themselves.
    OnShow = [this](ui::Component* s) { FormShow(s); };
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };
}

void TF_Nota_Entrada_Frete_Novo::FormShow(ui::Component* Sender) {
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow(Sender);
    // The invoice search is locked again at each showing, until DBEdit1Exit finds a supplier code
    // in the row.
    b_Nota->SetEnabled(false);
}

void TF_Nota_Entrada_Frete_Novo::B_NovoClick(ui::Component* Sender) {
    ObtemSequencialNota();
    TF_DetailGrid2::B_NovoClick(Sender);
}

void TF_Nota_Entrada_Frete_Novo::B_GravaClick(ui::Component* Sender) {
    // Has to run before the base handler, so that the key it finds is already in the row being
    // saved.
    ObtemSequencialNota();
    TF_DetailGrid2::B_GravaClick(Sender);
}

void TF_Nota_Entrada_Frete_Novo::DBEdit1KeyDown(ui::Component*, int& Key, unsigned) {
    // Function key codes are consecutive, so this is F3; it works as a click on the supplier
    // button and does nothing while that button is disabled.
    if (Key == ui::VK_F1 + 2 && b_fornecedor->Enabled()) b_fornecedor->Click();
}

// b_fornecedorClick calls this too, because setting the field from code does not make the edit
// lose focus.
void TF_Nota_Entrada_Frete_Novo::DBEdit1Exit(ui::Component*) {
    if (!MainTable) return;
    data::Field& codigo = MainTable->FieldByName("CODIGO_FORNECEDOR");
    MainTable->FieldByName("RAZAO_SOCIAL").SetValue(
        shell::BuscaValorTabela("KORVA_MAT.FORNECEDOR", "RAZAO_SOCIAL", "CODIGO_FORNECEDOR", codigo.Value()));
    b_Nota->SetEnabled(!codigo.IsNull() && !codigo.AsString().empty());
}

void TF_Nota_Entrada_Frete_Novo::b_fornecedorClick(ui::Component* Sender) {
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p || !MainTable) return;
    // The 2 matches the place of CODIGO_FORNECEDOR in the select list, the value stored below;
    // b_NotaClick passes 1 and ObtemSequencialNota 6 in the same way, so keep number and column
    // order in step.
    const data::Variant escolhido = p->Open(
        "SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_FORNECEDOR \"Código\", CGC \"CGC\", NOME_FANTASIA \"Fantasia\""
        " FROM KORVA_MAT.FORNECEDOR",
        2, 1, 1, shell::forms::pgWordSearch, "Razão Social");
    if (escolhido.IsNull()) return;
    MainTable->FieldByName("CODIGO_FORNECEDOR").SetValue(escolhido);
    DBEdit1Exit(Sender);
}

void TF_Nota_Entrada_Frete_Novo::b_NotaClick(ui::Component*) {
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p || !MainTable) return;
    const data::Field& fornecedor = MainTable->FieldByName("CODIGO_FORNECEDOR");
    const db::Value empresa = empresaDoFrete();
    // Both codes are joined into the SQL text below, so neither may be null from here on.
    if (fornecedor.IsNull() || empresa.isNull()) return;
    // Both codes are numbers the form read from its own fields.
    const data::Variant escolhido = p->Open(
        "SELECT NOTA_ENTRADA \"Nota Entrada\", SERIE \"Série\", ESPECIE \"Espécie\", DATA_ENTRADA \"Data Entrada\""
        " FROM KORVA_MAT.NOTA_ENTRADA WHERE CODIGO_FORNECEDOR = " + data::FormatFloat("0", fornecedor.AsFloat()) +
            " AND CODIGO_EMPRESA = " + data::FormatFloat("0", empresa.asDouble()) + " ORDER BY DATA_EMISSAO DESC",
        1, 1, 1, shell::forms::pgWordSearch);
    // Only the number is stored here; invoices that share it, for instance in two series, are told
    // apart later by ObtemSequencialNota.
    if (!escolhido.IsNull()) MainTable->FieldByName("NOTA_ENTRADA").SetValue(escolhido);
}

void TF_Nota_Entrada_Frete_Novo::ObtemSequencialNota() {
    if (!MainTable) return;
    data::Query& q = *MainTable;
    const data::Field& numeroNota = q.FieldByName("NOTA_ENTRADA");
    if (numeroNota.IsNull()) return;
    const double n = numeroNota.AsFloat();
    const db::Value fornecedor = numero(q.FieldByName("CODIGO_FORNECEDOR")), empresa = empresaDoFrete();
    const auto notas = q.Session().query(
        "SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = :N AND CODIGO_FORNECEDOR = :F"
        " AND CODIGO_EMPRESA = :E",
        {{"N", std::trunc(n)}, {"F", fornecedor}, {"E", empresa}});
    if (notas.empty()) return;
    data::Field& sequencial = q.FieldByName("SEQUENCIAL_NOTA_ENTRADA");
    // A single match is taken without asking; the dialog and the search below are for two or more.
    if (notas.rows.size() == 1) {
        sequencial.SetAsFloat(notas.rows[0][0].asDouble());
        return;
    }
    // Supplier and company cannot be null at this point, since a null parameter would have matched
    // no invoice above; that is why both can be formatted into the text of the search.
    const std::string numeroTexto = data::FormatFloat("0", n);
    ui::MessageDlgCaption("Atenção",
                          "Existe  mais de uma Nota de Entrada com o Número " + numeroTexto +
                              " cadastrada para este Fornecedor\rPor favor clique em OK e selecione a Nota desejada",
                          ui::mtWarning, {ui::mbOK});
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    const data::Variant escolhido = p->Open(
        "SELECT NOTA_ENTRADA \"Nota Entrada\", SERIE \"Série\", ESPECIE \"Espécie\", DATA_ENTRADA \"Data Entrada\","
        " DATA_EMISSAO \"Data Emissão\", SEQUENCIAL_NOTA_ENTRADA \"Sequencial\" FROM KORVA_MAT.NOTA_ENTRADA"
        " WHERE NOTA_ENTRADA = " + numeroTexto + " AND CODIGO_FORNECEDOR = " + data::FormatFloat("0", fornecedor.asDouble()) +
            " AND CODIGO_EMPRESA = " + data::FormatFloat("0", empresa.asDouble()) + " ORDER BY DATA_EMISSAO DESC",
        6, 1, 1, shell::forms::pgWordSearch);
    if (!escolhido.IsNull()) sequencial.SetValue(escolhido);
}

ui::Form* CriaNotaEntradaFreteNovo() { return ui::createForm<TF_Nota_Entrada_Frete_Novo>(nullptr); }

}  // namespace invoices
