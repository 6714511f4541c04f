/*
 * Edits one row of the freight apportionment: an invoice named by supplier and number, stored with
 * the key that the two resolve to. Leaving the supplier edit fills in the supplier's name and
 * opens the way to the invoice look-up. New and save both run ObtemSequencialNota before the base
 * handler, so a row reaches the base code only with a key in SEQUENCIAL_NOTA_ENTRADA. The controls
 * are bound through the owner, while the company is read from the global header form; both have to
 * be the same header.
 */
#include "invoices/first_generation/U_Nota_Entrada_Frete.h"

#include <cmath>

#include "invoices/CriaControle.h"
#include "invoices/ValoresCampo.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

namespace {

// A Null field stays Null instead of turning into 0. Bound to an SQL equality, Null matches no
// row, so a missing supplier or company finds no invoice.
db::Value numero(const data::Field& f) { return f.IsNull() ? db::Value() : db::Value(f.AsFloat()); }

// The header's company: the linked invoices are of the freight invoice's company.
db::Value empresaDoFrete() {
    // Without a header form or its table the company is Null, and ObtemSequencialNota then refuses
    // the row.
    if (!F_Nota_Entrada_Detalhe || !F_Nota_Entrada_Detalhe->MainTable) return {};
    return numero(F_Nota_Entrada_Detalhe->MainTable->FieldByName("CODIGO_EMPRESA"));
}

// The look-up over `sql` whose parameters take the given values when it opens.
data::Variant pesquisa(const std::string& sql, int resultado, int campo, const db::Params& parametros) {
    // The look-up form is a shared global, so its BeforeOpen is borrowed for this one search and
    // put back on both ways out. Left in place, the handler would set these parameters in the next
    // caller's search. Returns a Null variant when the form does not exist.
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return {};
    auto antes = p->Query.BeforeOpen;
    p->Query.BeforeOpen = [p, parametros](data::DataSet&) {
        // A parameter that the SQL does not mention is skipped, so the caller may pass more than
        // the text uses.
        for (const db::Param& prm : parametros)
            if (data::Param* q = p->Query.GetParams().FindParam(prm.name)) q->SetValue(apoio::variante(prm.value));
    };
    data::Variant r;
    try {
        r = p->Open(sql, resultado, campo, 1, shell::forms::pgWordSearch);
    } catch (...) {
        // Restored before the rethrow, so a failed search leaves the form as it was found.
        p->Query.BeforeOpen = antes;
        throw;
    }
    p->Query.BeforeOpen = antes;
    return r;
}

}  // namespace

TF_Nota_Entrada_Frete::TF_Nota_Entrada_Frete(ui::Component* owner) : TF_DetailGrid2(owner, "TF_Nota_Entrada_Frete") {
    SetName("F_Nota_Entrada_Frete");
    SetCaption("Rateio de Frete");
    auto* cabecalho = dynamic_cast<TF_Nota_Entrada_Detalhe*>(owner);
    // An owner of another type leaves the source null, and the controls are then bound to no
    // dataset.
    data::DataSource* ds = cabecalho ? &cabecalho->DS_Frete_Nota : nullptr;
    cria<ui::Label>(this, "Label1", this, "Fornecedor");
    DBEdit1 = campoDados(this, "DBEdit1", this, ds, "CODIGO_FORNECEDOR");
    DBEdit1->OnExit = [this](ui::Component* s) { DBEdit1Exit(s); };
    // VK_F1 + 2 is F3, which acts as the supplier button while that button is enabled. The button
    // is created further down; the handler reads the member only when a key is pressed.
    DBEdit1->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_F1 + 2 && b_fornecedor->Enabled()) b_fornecedor->Click();
    };
    b_fornecedor = cria<ui::SpeedButton>(this, "b_fornecedor", this);
    b_fornecedor->OnClick = [this](ui::Component* s) { b_fornecedorClick(s); };
    DBText1 = cria<ui::DBText>(this, "DBText1", this);
    DBText1->SetDataSource(ds);
    DBText1->SetDataField("RAZAO_SOCIAL");
    cria<ui::Label>(this, "Label2", this, "Nota Entrada");
    DBEdit2 = campoDados(this, "DBEdit2", this, ds, "NOTA_ENTRADA");
    b_Nota = cria<ui::SpeedButton>(this, "b_Nota", this);
    b_Nota->OnClick = [this](ui::Component* s) { b_NotaClick(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };
}

void TF_Nota_Entrada_Frete::FormShow(ui::Component* Sender) {
    FirstTabField = DBEdit1;
    // The invoice look-up filters by supplier, so its button stays off until DBEdit1Exit finds
    // text in the supplier edit.
    b_Nota->SetEnabled(false);
    TF_DetailGrid2::FormShow(Sender);
}

void TF_Nota_Entrada_Frete::B_NovoClick(ui::Component* Sender) {
    ObtemSequencialNota();
    TF_DetailGrid2::B_NovoClick(Sender);
}

// The key is resolved first; when that fails, the abort keeps the base handler from running.
void TF_Nota_Entrada_Frete::B_GravaClick(ui::Component* Sender) {
    ObtemSequencialNota();
    TF_DetailGrid2::B_GravaClick(Sender);
}

void TF_Nota_Entrada_Frete::DBEdit1Exit(ui::Component*) {
    if (!MainTable) return;
    data::Field& codigo = MainTable->FieldByName("CODIGO_FORNECEDOR");
    // The name is written into the row itself, where DBText1 shows it; it has to be fetched again
    // whenever the code changes.
    MainTable->FieldByName("RAZAO_SOCIAL").SetValue(
        shell::BuscaValorTabela("KORVA_MAT.Fornecedor", "Razao_Social", "codigo_fornecedor", codigo.Value()));
    b_Nota->SetEnabled(!DBEdit1->Text().empty());
}

void TF_Nota_Entrada_Frete::b_fornecedorClick(ui::Component* Sender) {
    if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p || !MainTable) return;
    // The first number is the result column: 2 is codigo_fornecedor, second in the select list.
    // Reordering the columns means changing it too.
    const data::Variant v = p->Open(
        "SELECT razao_social \"Razão Social\", codigo_fornecedor \"Código\", cgc \"CGC\", nome_fantasia \"Fantasia\""
        " FROM KORVA_MAT.Fornecedor",
        2, 1, 1, shell::forms::pgWordSearch);
    if (v.IsNull()) return;
    MainTable->FieldByName("CODIGO_FORNECEDOR").SetValue(v);
    // Setting the field from code does not leave the edit, so the exit step is called here to
    // refresh the name and the invoice button.
    DBEdit1Exit(Sender);
}

void TF_Nota_Entrada_Frete::b_NotaClick(ui::Component*) {
    if (DBEdit2->CanFocus()) DBEdit2->SetFocus();
    if (!MainTable) return;
    // Result column 1 is the invoice number. The series picked is not kept, so a number shared by
    // several invoices is asked about again in ObtemSequencialNota.
    const data::Variant v = pesquisa(
        "SELECT /*PRG #1754*/ NOTA_ENTRADA \"Nota Entrada\", SERIE \"Série\", ESPECIE \"Espécie\", DATA_ENTRADA \"Data Entrada\""
        " FROM KORVA_MAT.NOTA_ENTRADA WHERE CODIGO_FORNECEDOR = :FORNECEDOR AND CODIGO_EMPRESA = :EMPRESA"
        " ORDER BY DATA_EMISSAO DESC",
        1, 2, {{"FORNECEDOR", numero(MainTable->FieldByName("CODIGO_FORNECEDOR"))}, {"EMPRESA", empresaDoFrete()}});
    // The result may arrive as text or as a number; a number is written without decimals, 1234.0
    // as "1234".
    if (!v.IsNull()) MainTable->FieldByName("NOTA_ENTRADA").SetAsString(v.Type() == data::VarType::String ? v.AsString()
                                                                                          : data::FormatFloat("0", v.AsFloat()));
}

// Turns supplier, number and company into the invoice's key: one match is taken directly, several
// are put to the user, none stops the operation with a warning.
void TF_Nota_Entrada_Frete::ObtemSequencialNota() {
    if (!MainTable) return;
    data::Query& q = *MainTable;
    const data::Field& numeroNota = q.FieldByName("NOTA_ENTRADA");
    // An empty or non-numeric number is a conversion error before anything is saved.
    const double n = std::trunc(numeroNota.AsFloat());
    const db::Value fornecedor = numero(q.FieldByName("CODIGO_FORNECEDOR")), empresa = empresaDoFrete();
    // The count and the look-up below share these parameters, so the user chooses among the same
    // invoices that were counted.
    const db::Params parametros{{"nota", n}, {"fornecedor", fornecedor}, {"empresa", empresa}};
    const auto notas = q.Session().query(
        "SELECT /*PRG #1754*/ sequencial_nota_entrada FROM KORVA_MAT.Nota_Entrada WHERE nota_entrada = :nota"
        " AND codigo_fornecedor = :fornecedor AND codigo_empresa = :empresa",
        parametros);
    data::Field& sequencial = q.FieldByName("SEQUENCIAL_NOTA_ENTRADA");
    if (notas.rows.size() == 1) {
        sequencial.SetAsFloat(notas.rows[0][0].asDouble());
    } else if (notas.rows.size() > 1) {
        const std::string numeroTexto = data::FormatFloat("0", n);
        ui::MessageDlgCaption("Atenção",
                              "Existe  mais de uma Nota de Entrada com o Número " + numeroTexto +
                                  " cadastrada para este Fornecedor\r\nPor favor clique em OK e selecione a Nota desejada",
                              ui::mtWarning, {ui::mbOK});
        // Result column 6 is SEQUENCIAL_NOTA_ENTRADA, last in the select list; the number alone
        // could not tell these invoices apart.
        const data::Variant v = pesquisa(
            "SELECT /*PRG #1754*/ NOTA_ENTRADA \"Nota Entrada\", SERIE \"Série\", ESPECIE \"Espécie\", DATA_ENTRADA \"Data Entrada\","
            " DATA_EMISSAO \"Data Emissão\", SEQUENCIAL_NOTA_ENTRADA \"Sequencial\" FROM KORVA_MAT.NOTA_ENTRADA"
            " WHERE NOTA_ENTRADA = :nota AND CODIGO_FORNECEDOR = :fornecedor AND CODIGO_EMPRESA = :empresa"
            " ORDER BY DATA_EMISSAO DESC",
            6, 2, parametros);
        if (!v.IsNull()) sequencial.SetValue(v);
    }
    // A row whose number resolves to no invoice is not stored without one.
    if (notas.empty() || sequencial.IsNull()) {
        ui::MessageDlg("A nota de entrada informada não foi localizada. Por favor, verifique os dados!", ui::mtWarning,
                       {ui::mbOK});
        // Focus moves only while the form is showing and the edit can take it.
        if (Visible() && DBEdit2->CanFocus()) DBEdit2->SetFocus();
        // Leaves through the callers too, so neither B_NovoClick nor B_GravaClick goes on to its
        // base handler.
        ui::Abort();
    }
}

}  // namespace invoices
