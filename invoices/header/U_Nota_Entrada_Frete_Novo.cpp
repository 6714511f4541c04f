/*
 * A record form links a freight invoice to the invoices it covers, one row per invoice. The user
 * gives a supplier and an invoice number, and ObtemSequencialNota turns them, together with the
 * company, into the invoice's key before the row is saved or a new one is started. TF_RateioFrete
 * holds the behaviour; a profile switches its variations and a function supplies the company.
 * TF_Nota_Entrada_Frete_Novo derives from it and ties it to the open header form.
 */
#include "invoices/header/U_Nota_Entrada_Frete_Novo.h"

#include <cmath>
#include <map>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/DistribuicaoCusto.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

namespace {

// Keeps null as null instead of turning it into 0. Bound to an SQL comparison, null matches no
// row, whereas 0 could match a real code.
db::Value numero(const data::Field& f) { return f.IsNull() ? db::Value() : db::Value(f.AsFloat()); }

data::Variant variante(const db::Value& v) { return distribuicao::Variante(v); }

// The look-up over `sql`, whose parameters take the given values when it opens.
data::Variant pesquisa(const std::string& sql, int resultado, int campo, const db::Params& parametros) {
    auto* p = shell::forms::F_PesquisaGlobal5;
    // A missing look-up form gives the same empty result as a look-up without a choice, so callers
    // need one test for both.
    if (!p) return {};
    std::map<std::string, data::Variant> valores;
    for (const db::Param& prm : parametros) valores[prm.name] = variante(prm.value);
    // Opening is passed as a function, so the shared helper can have the parameter values at hand
    // when the query runs.
    return distribuicao::Pesquisa(*p, [&] { return p->Open(sql, resultado, campo, 1, shell::forms::pgWordSearch); }, valores);
}

}  // namespace

// The company arrives as a function, not a value. It is called for each search, so the form
// follows the invoice that is open at that moment and not the one open when it was built.
TF_RateioFrete::TF_RateioFrete(ui::Component* owner, const PerfilRateioFrete& perfil, data::DataSource* ds,
                               std::function<db::Value()> empresa)
    : TF_DetailGrid2(owner, perfil.classe), perfil_(perfil), empresa_(std::move(empresa)) {
    if (perfil.nome) SetName(perfil.nome);
    SetCaption("Rateio de Frete");
    cria<ui::Label>(this, "Label1", this, "Fornecedor");
    DBEdit1 = campoDados(this, "DBEdit1", this, ds, "CODIGO_FORNECEDOR");
    DBEdit1->OnExit = [this](ui::Component* s) { DBEdit1Exit(s); };
    DBEdit1->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { DBEdit1KeyDown(s, k, sh); };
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

void TF_RateioFrete::FormShow(ui::Component* Sender) {
    FirstTabField = DBEdit1;
    // Stays disabled until DBEdit1Exit has seen a supplier, because the invoice look-up filters by
    // it.
    b_Nota->SetEnabled(false);
    TF_DetailGrid2::FormShow(Sender);
}

void TF_RateioFrete::B_NovoClick(ui::Component* Sender) {
    // Resolves the row in hand before the inherited handler moves on to a new one. If the row is
    // refused, ui::Abort keeps that handler from running.
    ObtemSequencialNota();
    TF_DetailGrid2::B_NovoClick(Sender);
}

void TF_RateioFrete::B_GravaClick(ui::Component* Sender) {
    // The key has to be in the row before the inherited handler stores it.
    ObtemSequencialNota();
    TF_DetailGrid2::B_GravaClick(Sender);
}

void TF_RateioFrete::DBEdit1KeyDown(ui::Component*, int& Key, unsigned) {
    if (Key == ui::VK_F1 + 2 && b_fornecedor->Enabled()) b_fornecedor->Click();
}

// Refreshes the supplier's name and the invoice button together from the code in the record. The
// pick in b_fornecedorClick calls it too, as setting the field from code does not leave the box.
void TF_RateioFrete::DBEdit1Exit(ui::Component*) {
    if (!MainTable) return;
    data::Field& codigo = MainTable->FieldByName("CODIGO_FORNECEDOR");
    MainTable->FieldByName("RAZAO_SOCIAL").SetValue(
        shell::BuscaValorTabela("KORVA_MAT.FORNECEDOR", "RAZAO_SOCIAL", "CODIGO_FORNECEDOR", codigo.Value()));
    // A cleared code may be null or an empty text, and both keep the button disabled.
    b_Nota->SetEnabled(!codigo.IsNull() && !codigo.AsString().empty());
}

void TF_RateioFrete::b_fornecedorClick(ui::Component* Sender) {
    if (perfil_.focaAntesDaPesquisa && DBEdit1->CanFocus()) DBEdit1->SetFocus();
    if (!MainTable) return;
    const std::string sql =
        "SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_FORNECEDOR \"Código\", CGC \"CGC\", NOME_FANTASIA \"Fantasia\""
        " FROM KORVA_MAT.FORNECEDOR";
    data::Variant escolhido;
    // The profile picks which look-up form is used. Both are asked for the second column, the
    // supplier code, so the steps below do not depend on the choice.
    if (perfil_.fornecedoresPesquisa2) {
        if (auto* p = shell::forms::F_PesquisaGlobal2) escolhido = p->Open(sql, 2, 1, 1, shell::forms::pgWordSearch);
    } else if (auto* p = shell::forms::F_PesquisaGlobal5) {
        escolhido = p->Open(sql, 2, 1, 1, shell::forms::pgWordSearch, "Razão Social");
    }
    if (escolhido.IsNull()) return;
    MainTable->FieldByName("CODIGO_FORNECEDOR").SetValue(escolhido);
    DBEdit1Exit(Sender);
}

void TF_RateioFrete::b_NotaClick(ui::Component*) {
    if (perfil_.focaAntesDaPesquisa && DBEdit2->CanFocus()) DBEdit2->SetFocus();
    if (!MainTable) return;
    // The company is read afresh here. The look-up needs both values, and without either one the
    // click ends quietly.
    const db::Value fornecedor = numero(MainTable->FieldByName("CODIGO_FORNECEDOR")), empresa = empresa_();
    if (fornecedor.isNull() || empresa.isNull()) return;
    const data::Variant v = pesquisa(
        "SELECT /*PRG #1754*/ NOTA_ENTRADA \"Nota Entrada\", SERIE \"Série\", ESPECIE \"Espécie\", DATA_ENTRADA \"Data Entrada\""
        " FROM KORVA_MAT.NOTA_ENTRADA WHERE CODIGO_FORNECEDOR = :FORNECEDOR AND CODIGO_EMPRESA = :EMPRESA"
        " ORDER BY DATA_EMISSAO DESC",
        1, perfil_.colunaNota, {{"FORNECEDOR", fornecedor}, {"EMPRESA", empresa}});
    // The number may come back as text or as a number. Formatting without decimals turns 5123.0
    // into "5123", so the field receives plain digits either way.
    if (!v.IsNull())
        MainTable->FieldByName("NOTA_ENTRADA").SetAsString(v.Type() == data::VarType::String ? v.AsString()
                                                                                            : data::FormatFloat("0", v.AsFloat()));
}

// One matching invoice sets the key directly, several make the user choose, and none leaves the
// key as it stands. The profile then decides whether an unresolved row may go on.
void TF_RateioFrete::ObtemSequencialNota() {
    if (!MainTable) return;
    data::Query& q = *MainTable;
    const data::Field& numeroNota = q.FieldByName("NOTA_ENTRADA");
    // An empty number is accepted at once unless the profile demands an invoice, in which case it
    // continues to the conversion below.
    if (numeroNota.IsNull() && !perfil_.recusaSemNota) return;
    // An empty or non-numeric number is a conversion error before anything is saved.
    const double n = std::trunc(numeroNota.AsFloat());
    const db::Params parametros{{"nota", n}, {"fornecedor", numero(q.FieldByName("CODIGO_FORNECEDOR"))}, {"empresa", empresa_()}};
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
                              "Existe  mais de uma Nota de Entrada com o Número " + numeroTexto + " cadastrada para este Fornecedor" +
                                  perfil_.quebraLinha + "Por favor clique em OK e selecione a Nota desejada",
                              ui::mtWarning, {ui::mbOK});
        // Number, supplier and company are the same for all these rows, so the list adds series,
        // kind and dates to tell them apart. It returns the sixth column, the key itself, since
        // the number would still be ambiguous.
        const data::Variant v = pesquisa(
            "SELECT /*PRG #1754*/ NOTA_ENTRADA \"Nota Entrada\", SERIE \"Série\", ESPECIE \"Espécie\", DATA_ENTRADA \"Data Entrada\","
            " DATA_EMISSAO \"Data Emissão\", SEQUENCIAL_NOTA_ENTRADA \"Sequencial\" FROM KORVA_MAT.NOTA_ENTRADA"
            " WHERE NOTA_ENTRADA = :nota AND CODIGO_FORNECEDOR = :fornecedor AND CODIGO_EMPRESA = :empresa"
            " ORDER BY DATA_EMISSAO DESC",
            6, perfil_.colunaNota, parametros);
        // If the user picks nothing, the key already in the row is kept.
        if (!v.IsNull()) sequencial.SetValue(v);
    }
    // A row whose number resolves to no invoice is not stored without one.
    if (perfil_.recusaSemNota && (notas.empty() || sequencial.IsNull())) {
        ui::MessageDlg("A nota de entrada informada não foi localizada. Por favor, verifique os dados!", ui::mtWarning,
                       {ui::mbOK});
        // Focus moves before ui::Abort, which ends the method. The visibility test leaves the
        // focus alone while the form is not on screen.
        if (Visible() && DBEdit2->CanFocus()) DBEdit2->SetFocus();
        ui::Abort();
    }
}

namespace {

// All switches are off here: the supplier look-up uses F_PesquisaGlobal5, focus is not moved
// before a look-up, and a row without a matching invoice is not refused. With no separate name
// given, the constructor leaves SetName out.
const PerfilRateioFrete kPerfilNovo{"TF_Nota_Entrada_Frete_Novo", nullptr, false, 1, false, "\r", false};

// The freight invoice's company, which the covered invoices must share.
db::Value empresaDoFrete() {
    // With no open freight invoice the company is null: the invoice look-up does not open, and a
    // search by number finds nothing.
    if (!F_Nota_Entrada_Detalhe_Novo || !F_Nota_Entrada_Detalhe_Novo->RegistroAtual()) return {};
    return numero(F_Nota_Entrada_Detalhe_Novo->Registro().FieldByName("CODIGO_EMPRESA"));
}

}  // namespace

// The data source is taken from the header form at construction, and is null if that form does not
// exist yet.
TF_Nota_Entrada_Frete_Novo::TF_Nota_Entrada_Frete_Novo(ui::Component* owner)
    : TF_RateioFrete(owner, kPerfilNovo, F_Nota_Entrada_Detalhe_Novo ? &F_Nota_Entrada_Detalhe_Novo->DS_Frete_Nota : nullptr,
                     empresaDoFrete) {}

ui::Form* CriaNotaEntradaFreteNovo() { return ui::createForm<TF_Nota_Entrada_Frete_Novo>(nullptr); }

}  // namespace invoices
