/*
 * Two dialogs list a supplier's advance titles that still have an open balance and attach the
 * selected ones to an invoice. The first runs its own query and writes the invoice's key straight
 * into the chosen title rows, inside a transaction. The V3 form shows a query that belongs to the
 * mapping object and appends its choices to that object's title list, with no database update
 * here. Both share the grid columns, the amount format, the reading of the selection and the
 * refusal messages. In both, the click handler reads the selected rows by record number, copies
 * what it needs, and then reopens the list.
 */
#include "invoices/rules/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"

#include <algorithm>

#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_EntryGrid2.h"

namespace invoices {

// The inner SELECT computes columns that the outer WHERE can then filter by alias. VALOR_ABERTO
// takes payments, compensations and reimbursements off the title's value, while UTILIZADO leaves
// compensations out: a title of 1000 with 300 paid, 100 compensated and 50 reimbursed has 550 open
// and 350 used. A row stays if it has an open balance and is either unlinked or not fully used.
// Suppliers match by their own CGC or through a shared CGC_MATRIZ, and companies match as
// themselves, as parent, as branch or as a branch of the same parent.
const char* const kSqlTituloAdiantamento =
    "SELECT * FROM (\n"
    "SELECT /*PRG #1754*/ T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, T.DATA_EMISSAO, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR,\n"
    " T.VALOR - (NVL((SELECT SUM(V.VALOR_PAGO) FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0)\n"
    "   + NVL(KORVA_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO(T.SEQUENCIAL_TITULO_PAGAR), 0)\n"
    "   + NVL((SELECT SUM(KORVA_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(A.ID_ADIANTAMENTO_FORNECEDOR))\n"
    "           FROM KORVA_FIN.ADIANTAMENTO_FORNECEDOR A WHERE A.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0)) VALOR_ABERTO,\n"
    " NVL((SELECT SUM(KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(R.SEQUENCIAL_TITULO_RECEBER))\n"
    "       FROM KORVA_FIN.ADIANTAMENTO_FORNECEDOR A, KORVA_FIN.ADIANTAMENTO_RESARCIMENTO R\n"
    "      WHERE A.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND R.ID_ADIANTAMENTO_FORNECEDOR = A.ID_ADIANTAMENTO_FORNECEDOR), 0)\n"
    "   RESSARCIMENTO_ABERTO,\n"
    " T.DATA_BAIXA,\n"
    " DECODE(T.ORIGEM, 'M', 'Materiais', 'T', 'Contratos', 'A', 'Adiantamento', 'D', 'Diversos', 'P', 'Previsões', NULL) DESCRICAO_ORIGEM,\n"
    " T.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,\n"
    " NVL((SELECT SUM(V.VALOR_PAGO) FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0)\n"
    "   + NVL((SELECT SUM(KORVA_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(A.ID_ADIANTAMENTO_FORNECEDOR))\n"
    "           FROM KORVA_FIN.ADIANTAMENTO_FORNECEDOR A WHERE A.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0) UTILIZADO,\n"
    " (SELECT COUNT(*) FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) VINCULOS,\n"
    " T.SEQUENCIAL_NOTA_ENTRADA\n"
    "FROM KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.FORNECEDOR F\n"
    "WHERE T.ORIGEM IN ('A', 'T') AND F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
    " AND (F.CGC = :CGC_FORNECEDOR\n"
    "      OR F.CGC_MATRIZ IN (SELECT G.CGC_MATRIZ FROM KORVA_MAT.FORNECEDOR G WHERE G.CGC = :CGC_FORNECEDOR)\n"
    "      OR F.CGC IN (SELECT G.CGC_MATRIZ FROM KORVA_MAT.FORNECEDOR G WHERE G.CGC = :CGC_FORNECEDOR)\n"
    "      OR F.CGC_MATRIZ = :CGC_FORNECEDOR)\n"
    " AND (T.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "      OR T.CODIGO_EMPRESA IN (SELECT X.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL X WHERE X.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)\n"
    "      OR T.CODIGO_EMPRESA IN (SELECT X.CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL X WHERE X.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
    "      OR T.CODIGO_EMPRESA IN (SELECT Y.CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL X, KORVA_FIS.FILIAL Y\n"
    "                               WHERE X.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA AND Y.CODIGO_EMPRESA = X.CODIGO_EMPRESA))\n"
    ") A\n"
    "WHERE ((A.VINCULOS = 0 AND A.SEQUENCIAL_NOTA_ENTRADA IS NULL) OR A.VALOR > A.UTILIZADO) AND A.VALOR_ABERTO > 0\n"
    "ORDER BY A.DATA_VENCIMENTO, A.SEQUENCIAL_TITULO_PAGAR";

// Both dialogs build the refusal here so that its wording stays the same. The number may be empty:
// the V3 dialog passes an empty text for a null number, and the parentheses then stand empty.
std::string TextoAdiantamentoNaoLiquidado(const std::string& numero_titulo) {
    return "O adiantamento não está liquidado! Efetue a liquidação deste título (" + numero_titulo +
           ") para poder inclui-lo nos Vencimentos desta Nota!";
}

namespace {

// Pairs of caption and field name. Both grids use this list although they sit on different
// queries, so a field renamed in one query has to be renamed in the other as well.
std::vector<ui::GridColumn> colunasAdiantamento() {
    return {{"Empresa", "CODIGO_EMPRESA"},         {"Data Emissão", "DATA_EMISSAO"},
            {"Número Título", "NUMERO_TITULO"},    {"Origem", "DESCRICAO_ORIGEM"},
            {"Vencimento", "DATA_VENCIMENTO"},     {"Valor Título", "VALOR"},
            {"Valor Aberto", "VALOR_ABERTO"},      {"Ressarcimento em Aberto", "RESSARCIMENTO_ABERTO"},
            {"Data Liquidação", "DATA_BAIXA"},     {"Fornecedor", "CODIGO_FORNECEDOR"},
            {"Razão Social", "RAZAO_SOCIAL_FORNECEDOR"}};
}

// Changes how amounts are shown, with grouped thousands and two decimals, and leaves the stored
// values alone. FindField lets a query without one of these fields pass, where FieldByName would
// insist on it.
void formataValores(data::DataSet& ds) {
    for (const char* c : {"VALOR", "VALOR_ABERTO", "RESSARCIMENTO_ABERTO"})
        if (data::Field* f = ds.FindField(c)) f->DisplayFormat = ",0.00";
}

// The rows the user selected, in the list's order.
std::vector<int> selecionadas(ui::DBGrid& grade) {
    // Sorting makes the handlers work from the top of the list down: rows picked as 5, 2, 3 are
    // handled as 2, 3, 5, so the first title refused is the topmost one.
    std::vector<int> linhas = grade.SelectedRows();
    std::sort(linhas.begin(), linhas.end());
    return linhas;
}

// A dialog not on screen (a caller that drives it unseen) keeps its focus where it is.
void focaGrade(ui::Form& dialogo, ui::DBGrid& grade) {
    if (dialogo.Visible() && grade.CanFocus()) grade.SetFocus();
}

// Callers have no return after this call. They count on ui::Abort to end the click handler, so it
// has to stay the last step.
void recusaSemSelecao(ui::Form& dialogo, ui::DBGrid& grade) {
    ui::MessageDlg(kSelecioneTitulos, ui::mtError, {ui::mbOK});
    focaGrade(dialogo, grade);
    ui::Abort();
}

// The open invoice: the current header's record while that form exists, else the first-generation
// list's current row; and how its header's title list is read again.
struct NotaAberta {
    // Borrowed from the form that owns it, and null when no invoice is open.
    data::DataSet* registro = nullptr;
    // Holds a plain pointer to the form, so it must be called while that form still exists. Empty
    // when no invoice is open.
    std::function<void()> reabreTitulos;
};

NotaAberta notaAberta() {
    // The form alone is not enough: without a current record the search goes on to the
    // first-generation list.
    if (TF_Nota_Entrada_Detalhe_Novo* f = F_Nota_Entrada_Detalhe_Novo; f && f->RegistroAtual())
        return {f->RegistroAtual(), [f] { f->ReabreDaNota(f->Q_Titulo_Pagar); }};
    if (TF_Nota_Entrada* l = F_Nota_Entrada)
        return {&l->Q_Nota_Entrada, [l] {
                    // The detail form is looked up when the list is reread, not when this struct
                    // is built, so a list without an open detail form simply has nothing to
                    // refresh.
                    if (l->F_Nota_Entrada_Detalhe) l->F_Nota_Entrada_Detalhe->ReabreTitulosPagar();
                }};
    return {};
}

}  // namespace

TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento(ui::Component* owner)
    : TF_Single_Form(owner, "TF_Nota_Entrada_Detalhe_Titulo_Adiantamento") {
    SetCaption("Titulo Adiantamento");
    Q_Titulo_Adiantamento.SQL().SetText(kSqlTituloAdiantamento);
    // Hung on AfterOpen so that each reopening by Abre formats the fields again. The V3 form uses
    // a query it does not own and calls the formatter from Reabre instead.
    Q_Titulo_Adiantamento.AfterOpen = [](data::DataSet& ds) { formataValores(ds); };
    DS_Titulo_Adiantamento.SetDataSet(&Q_Titulo_Adiantamento);
    SpeedButton1 = cria<ui::SpeedButton>(this, "SpeedButton1", ToolBar1, "Adiciona no Vencimento");
    SpeedButton1->OnClick = [this](ui::Component* s) { SpeedButton1Click(s); };
    cxGrid1DBTableView1 = cria<ui::DBGrid>(this, "cxGrid1DBTableView1", this);
    // The grid serves for choosing rows; the link to the invoice is written by the button's
    // handler.
    cxGrid1DBTableView1->ReadOnly = true;
    cxGrid1DBTableView1->MultiSelect = true;
    cxGrid1DBTableView1->Columns = colunasAdiantamento();
    cxGrid1DBTableView1->OnTitleClick = [](ui::DBGrid& g, const ui::GridColumn& c) { shell::forms::OrdenaGrid(g, c); };
    cxGrid1DBTableView1->SetDataSource(&DS_Titulo_Adiantamento);
}

// The constructor sets the SQL text but opens nothing, so the list stays empty until this runs.
// The query is closed before the parameters change so that Open fetches rows for the new supplier
// and company.
void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::Abre(const data::Variant& CGC_FORNECEDOR, const data::Variant& CODIGO_EMPRESA) {
    Q_Titulo_Adiantamento.Close();
    Q_Titulo_Adiantamento.ParamByName("CGC_FORNECEDOR").SetValue(CGC_FORNECEDOR);
    Q_Titulo_Adiantamento.ParamByName("CODIGO_EMPRESA").SetValue(CODIGO_EMPRESA);
    Q_Titulo_Adiantamento.Open();
    // Selected rows are row numbers, which would point at other titles once the result has
    // changed.
    cxGrid1DBTableView1->ClearSelection();
}

// Every chosen title is checked before any is linked, and the links are stored together.
void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::SpeedButton1Click(ui::Component*) {
    const std::vector<int> linhas = selecionadas(*cxGrid1DBTableView1);
    if (linhas.empty()) recusaSemSelecao(*this, *cxGrid1DBTableView1);
    const NotaAberta nota = notaAberta();
    // With no invoice open there is nothing to link to, and the click ends without a message.
    if (!nota.registro) return;
    std::vector<double> titulos;
    for (int linha : linhas) {
        // Moves the query's current row. The keys are copied into titulos, so the updates further
        // down do not depend on where the query stands.
        Q_Titulo_Adiantamento.SetRecNo(linha);
        // An empty settlement date means the advance is not settled. If the second of three chosen
        // titles is unsettled, the message names it and none of the three is linked.
        if (Q_Titulo_Adiantamento.FieldByName("DATA_BAIXA").IsNull()) {
            ui::MessageDlg(TextoAdiantamentoNaoLiquidado(Q_Titulo_Adiantamento.FieldByName("NUMERO_TITULO").AsString()), ui::mtError,
                           {ui::mbOK});
            ui::Abort();
        }
        titulos.push_back(Q_Titulo_Adiantamento.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat());
    }
    db::Session& s = Q_Titulo_Adiantamento.Session();
    // A transaction already running belongs to the caller: the updates join it, and commit or
    // rollback is left to whoever started it.
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        for (double t : titulos)
            s.execute("UPDATE KORVA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = :N WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                      {{"N", nota.registro->FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}, {"T", t}});
        if (propria) s.commit();
    } catch (...) {
        // The second test covers a failure after which the transaction is no longer active, where
        // a rollback would have nothing to undo.
        if (propria && s.inTransaction()) s.rollback();
        // Passing the error on also skips the refresh below, so the list is not reopened as if the
        // links had been stored.
        throw;
    }
    // The supplier and company come from the invoice record, so the refreshed list follows the
    // open invoice and not the values last given to Abre.
    Abre(nota.registro->FieldByName("CGC_FORNECEDOR").Value(), nota.registro->FieldByName("CODIGO_EMPRESA").Value());
    if (nota.reabreTitulos) nota.reabreTitulos();
}

// The mapping is held by reference and supplies both the query and the target list, so it must
// outlive this form.
TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3(ui::Component* owner,
                                                                                               TitulosMapeamentoXml& mapeamento)
    : TF_Single_Form(owner, "TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3"), mapeamento_(mapeamento) {
    SetCaption("Titulo Adiantamento");
    DS_Titulo_Adiantamento.SetDataSet(&mapeamento_.Q_Titulo_Adiantamento());
    btnAdicionaVencimento = cria<ui::SpeedButton>(this, "btnAdicionaVencimento", ToolBar1, "Adiciona no Vencimento");
    btnAdicionaVencimento->OnClick = [this](ui::Component* s) { btnAdicionaVencimentoClick(s); };
    cxGrid1DBTableView1 = cria<ui::DBGrid>(this, "cxGrid1DBTableView1", this);
    cxGrid1DBTableView1->ReadOnly = true;
    cxGrid1DBTableView1->MultiSelect = true;
    cxGrid1DBTableView1->Columns = colunasAdiantamento();
    cxGrid1DBTableView1->OnTitleClick = [](ui::DBGrid& g, const ui::GridColumn& c) { shell::forms::OrdenaGrid(g, c); };
    cxGrid1DBTableView1->SetDataSource(&DS_Titulo_Adiantamento);
}

// Does not touch the query's parameters: the mapping object has to have set them beforehand.
// Closing first forces a fresh read, and formatting follows Open because it works on the opened
// fields.
void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::Reabre() {
    data::Query& q = mapeamento_.Q_Titulo_Adiantamento();
    q.Close();
    q.Open();
    formataValores(q);
    cxGrid1DBTableView1->ClearSelection();
}

// Works in two passes over the selection. The first copies the rows out of the query, the second
// appends them to the mapping's list, and the query is reopened at the end.
void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::btnAdicionaVencimentoClick(ui::Component*) {
    data::Query& q = mapeamento_.Q_Titulo_Adiantamento();
    data::DataSet& titulos = mapeamento_.RxMTitulos();
    const std::vector<int> linhas = selecionadas(*cxGrid1DBTableView1);
    // 1.
    if (linhas.empty()) recusaSemSelecao(*this, *cxGrid1DBTableView1);
    // Ends in ui::Abort, so the checks that call it need no return of their own.
    const auto recusa = [this](const char* texto) {
        ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK});
        focaGrade(*this, *cxGrid1DBTableView1);
        ui::Abort();
    };
    // 2.
    if (linhas.size() > 1) {
        double soma = 0;
        for (int linha : linhas) {
            q.SetRecNo(linha);
            soma += q.FieldByName("VALOR_ABERTO").AsFloat();
        }
        // Covers the case of both amounts being zero, which the next test would let through since
        // zero is not greater than zero.
        if (soma == 0 && rVALOR_TOTAL == 0)
            recusa("Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!");
        if (soma > rVALOR_TOTAL)
            recusa("Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao valor total da nota!");
    }
    // 3.
    shell::LimpaClausulaIn(1);
    // 4. The rows are read first: appending to the screen's list may reopen nothing here, but the
    // query moves while it is read.
    struct Escolhido {
        // Kept as variants so that a null number, due date or settlement date is still null when
        // it is tested or written to the list.
        data::Variant sequencial, numero, vencimento, fornecedor, razao, aprovado, baixa;
        double aberto = 0;
    };
    std::vector<Escolhido> escolhidos;
    for (int linha : linhas) {
        q.SetRecNo(linha);
        const auto f = [&q](const char* n) { return q.FieldByName(n).Value(); };
        escolhidos.push_back({f("SEQUENCIAL_TITULO_PAGAR"), f("NUMERO_TITULO"), f("DATA_VENCIMENTO"), f("CODIGO_FORNECEDOR"),
                              f("RAZAO_SOCIAL_FORNECEDOR"), f("SITUACAO_APROVACAO"), f("DATA_BAIXA"),
                              q.FieldByName("VALOR_ABERTO").AsFloat()});
    }
    for (const Escolhido& e : escolhidos) {
        // A title already in the list is passed over before its settlement date is looked at, so
        // choosing it again adds no second line.
        if (titulos.Locate("SequencialTitulo", {e.sequencial})) continue;
        if (e.baixa.IsNull()) {
            ui::MessageDlg(TextoAdiantamentoNaoLiquidado(e.numero.IsNull() ? "" : e.numero.AsString()), ui::mtError, {ui::mbOK});
            // Has to come before ui::Abort, since nothing after that call runs.
            Reabre();
            ui::Abort();
        }
        titulos.Append();
        // The line's value is capped at the invoice total: with a total of 500, an open balance of
        // 800 gives 500 and one of 300 stays 300.
        titulos.FieldByName("Valor").SetAsFloat(std::min(e.aberto, rVALOR_TOTAL));
        titulos.FieldByName("NumeroDuplicata").SetValue(e.numero);
        titulos.FieldByName("DataVencimento").SetValue(e.vencimento);
        titulos.FieldByName("Fornecedor").SetValue(e.fornecedor);
        titulos.FieldByName("RazaoSocial").SetValue(e.razao);
        titulos.FieldByName("Sequencial").SetValue(e.sequencial);
        // Same key as in Sequencial; this is the field the duplicate test above searches.
        titulos.FieldByName("SequencialTitulo").SetValue(e.sequencial);
        titulos.FieldByName("Aprovado").SetValue(e.aprovado);
        titulos.FieldByName("Adiantamento").SetAsInteger(1);
        titulos.Post();
        // Uses the same clause number that step 3 cleared, so keys from an earlier click are not
        // mixed with these.
        shell::InsereClausulaIn(1, e.sequencial);
    }
    // 5.
    Reabre();
}

}  // namespace invoices
