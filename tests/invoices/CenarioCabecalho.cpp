/*
 * Plays a clerk working on the entry-invoice list and its header form, against the database
 * session owned by `c`. The constructors open the list and keep it in `lista`, which the other
 * methods press their buttons on. `altera` and `novo` share one pattern: the turn is queued on the
 * scripted agent, then the button that opens the header is pressed, and the header is closed
 * unsaved when the turn ends. The free functions type into a header, move its focus or prepare
 * company data for such a turn.
 */
#include "CenarioCabecalho.h"

#include <gtest/gtest.h>

#include <cmath>

#include "database/demo/DemoData.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"

namespace invoices_teste {

CenarioCabecalho::CenarioCabecalho(const std::string& usuario) : c(ModoCabecalho::DoModulo, usuario) { lista = c.abre(); }

CenarioCabecalho::CenarioCabecalho(const std::string& arquivo, bool reusa, const std::string& usuario)
    : c(arquivo, reusa, usuario) {
    lista = c.abre();
}

// `lista` has to be assigned again here, because the pointer kept from the previous opening
// belongs to the list just closed.
void CenarioCabecalho::reabre() {
    c.fecha();
    lista = c.abre();
}

void CenarioCabecalho::posiciona(double sequencial) {
    // The clerk ticks every status box still unticked and types a start date far back.
    for (auto* b : {lista->CkbAbertas, lista->CkbAdvertencia, lista->CkbDivergentes, lista->CkbCanceladas,
                    lista->CkbDenegadas, lista->CkbFechadas, lista->ChkAgAnalise, lista->ChkAnalisado})
        if (!b->Checked()) ui::user::press(*lista, b->Name());
    // The start date is the session's own clock less 400 days, cut to a whole day by `floor`, so
    // the range follows the database's date and not a fixed one.
    ui::user::type(*lista, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(s().now() - 400)}));
    ui::user::press(*lista, "btnLocaliza");
    // The row must be among those the search brought. A missing one fails the test and shows the
    // number looked for.
    ASSERT_TRUE(lista->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(sequencial))) << sequencial;
}

// Does nothing when the turn has already closed the header, seen by its being hidden or having a
// modal result. Otherwise it throws the changes away first and only then works out which questions
// the close will ask, since these depend on the values left in the record.
void fechaSemGravar(Cenario& c, invoices::TF_Nota_Entrada_Detalhe_Novo& f) {
    if (!f.Visible() || f.ModalResult() != ui::mrNone) return;
    // The edit in progress is cancelled before the cached updates, so that the record is back in
    // browse state when those are dropped.
    if (f.RegistroAtual() && f.Registro().State() != data::DataSetState::Browse) f.Registro().Cancel();
    if (f.RegistroAtual() && f.Registro().UpdatesPending()) f.Registro().CancelUpdates();
    // An empty invoice sum counts as 0: with the tab visible and a VALOR_TOTAL of 1500, 0 differs
    // from 1500 and the question is expected.
    const double invoices = f.valor_total_invoice.IsNull() ? 0 : f.valor_total_invoice.AsFloat();
    if (f.TabInvoice->TabVisible && invoices != f.Registro().FieldByName("VALOR_TOTAL").AsFloat())
        c.agente.expectMessage(ui::mtConfirmation,
                               "A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! Deseja continuar?",
                               {ui::mrYes, ui::mrNo}, ui::mrYes);
    // Queued after the question on the sums, the order in which the two are expected when both
    // apply. Both must be queued before `Close`, which is what raises them.
    if (f.Registro().FieldByName("SITUACAO").AsString() == "D")
        c.agente.expectMessage(ui::mtConfirmation, "Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?",
                               {ui::mrYes, ui::mrNo}, ui::mrYes);
    f.Close();
}

void CenarioCabecalho::fechaSemGravar(invoices::TF_Nota_Entrada_Detalhe_Novo& f) { invoices_teste::fechaSemGravar(c, f); }

// The agent's expectation comes before the press because the header runs modally inside it. The
// lambda holds `turno` by reference, which is good only until this method returns. `cab()` is read
// inside the lambda, when the global header instance exists.
void CenarioCabecalho::altera(double sequencial, const std::function<void(invoices::TF_Nota_Entrada_Detalhe_Novo&)>& turno) {
    posiciona(sequencial);
    c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [&](ui::Form&) {
        turno(cab());
        fechaSemGravar(cab());
    });
    ui::user::press(*lista, "B_Altera");
}

// Needs no row under the cursor, so unlike `altera` it leaves the list's filters and position
// alone.
void CenarioCabecalho::novo(const std::function<void(invoices::TF_Nota_Entrada_Detalhe_Novo&)>& turno) {
    c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [&](ui::Form&) {
        turno(cab());
        fechaSemGravar(cab());
    });
    ui::user::press(*lista, "B_Novo");
}

void CenarioCabecalho::itemCompostoComWebhook() {
    s().execute("INSERT INTO KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (1, 'ZarventoWebhooks', 'http://127.0.0.1:9')");
    s().execute("INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) VALUES (1, 1, 'Reclassificacao')");
    s().execute("INSERT INTO KORVA_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD, CODIGO, DESCRICAO) VALUES (1, '00', 'MERCADORIA')");
    s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO, ID_TIPO_ITEM_EFD) VALUES (10, 'CARCACA', 1), (11, 'TRASEIRO', 1)");
    s().execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO) VALUES (10, 10, 'CARCACA'), (11, 11, 'TRASEIRO')");
    s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE)"
                " VALUES (1, 1, 10, 1)");
    s().execute("INSERT INTO KORVA_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL, CODIGO_MATERIAL, QUANTIDADE) VALUES (1, 11, 1)");
    // Ties item 1, entered as material 10, to stock entry 1, which holds material 11. That
    // difference is the reclassification, so the item, the stock entry and this row must keep
    // matching keys.
    s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA_COMPOSTO (ID_ITEM_ENTRADA_COMPOSTO, SEQUENCIAL_NOTA_ENTRADA,"
                " SEQUENCIAL_ITEM_ENTRADA, CODIGO_MATERIAL, SEQUENCIAL_ESTOQUE, QUANTIDADE) VALUES (1, 1, 1, 11, 1, 1)");
}

// The same text goes into the products total and the invoice value, so the two agree. The Tab
// after the supplier makes the focus leave that field before the number is typed.
void cabecalhoNovo(invoices::TF_Nota_Entrada_Detalhe_Novo& f, const char* totalProdutos) {
    ui::user::type(f, "DBEdit28", "4");
    ui::user::type(f, "edtCodigoFornecedor", "102");
    ui::user::key(f, "Tab");
    ui::user::type(f, "edtNotaEntrada", "8809");
    ui::user::type(f, "edtDataEmissao", "15/12/2026");
    ui::user::type(f, "edtTotalProdutos", totalProdutos);
    ui::user::type(f, "edtValorTotal", totalProdutos);
}

// Fails the test when the name is not a control or the control cannot be reached by the user; the
// null check comes first, so `reachable` gets a real control.
void entra(ui::Form& f, const std::string& controle) {
    auto* c = dynamic_cast<ui::Control*>(ui::user::find(f, controle));
    ASSERT_TRUE(c && ui::user::reachable(c)) << controle;
    ui::application().Dispatch(c, [c] { c->SetFocus(); });
}

bool focado(ui::Form& f, const std::string& controle) {
    return f.ActiveControl() && f.ActiveControl()->Name() == controle;
}

// Reads the stored row, not the form's field, so an edit not yet posted does not show here.
std::string CenarioCabecalho::situacao(double sequencial) {
    return s().scalar("SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", sequencial}})
        .asString();
}

// The demo road is loaded first because the updates below change only rows that already exist. The
// list was opened by the constructor before any of this, so a test that needs it to read the new
// settings calls `reabre` afterwards.
db::Session& empresaNoParaguai(CenarioCabecalho& k) {
    auto& s = k.s();
    database::loadDemoRoad(s);
    s.execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
    s.execute("INSERT INTO KORVA_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME) VALUES (2, 595, 'PARAGUAI')");
    s.execute("UPDATE KORVA_FIS.EMPRESA SET ID_PAIS = 2");
    s.execute("UPDATE KORVA_MAT.MATERIAL SET IVA_CODIGO_CFOP = 2102, IVA_RUBRO = '000', IVA_INCISO = 'A', IVA_CAIXA = '12',"
              " IVA_ALIQUOTA = 10 WHERE CODIGO_MATERIAL = 2001");
    return s;
}

}  // namespace invoices_teste
