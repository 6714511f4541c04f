// Customer returns and the header's small actions on the real header: the occurrence reports offered
// and linked with their value, unlinking, the card sale's refund, the financial rule a closing asks
// for, the apportionment table's date check and the items grid's search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/invoices/CenarioCabecalho.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "shell/forms/C_PesquisaGlobal5.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

// Return invoice 23 of customer 501 with a category that asks for reports and issues no return note
// of its own; reports of the customer (9100, worth 29.00), of its branch (9101), one another invoice
// covers (9102), one without items (9103) and one of another customer (9104).
void devolucoes(CenarioCabecalho& k) {
    // The statements run in order in the scenario's own session. The number 9100 is used twice:
    // here it is a customer, the branch whose CGC_MATRIZ names its head office, and below it is
    // also a report, which belongs to customer 501.
    for (const char* sql : {
             "UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITAR_BOLETIM_OCORRENCIA = 1, IMPRIME_NOTA_DEVOLUCAO = 0"
             " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3",
             "UPDATE KORVA_MAT.NOTA_ENTRADA SET CHAVE_ACESSO_NFE = NULL, ID_MODELO_DOCUMENTO_EFD = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 23",
             "INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, CGC_MATRIZ) VALUES (9100, 'MERCADO BOM PRECO FILIAL',"
             " '67890123000231', '67890123000116')",
             "INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC) VALUES (9200, 'OUTRO CLIENTE', '11111111000191')",
         })
        k.s().execute(sql);
    // The id serves as report, order and outgoing note number at once, so a test can go from a
    // report to its order by the same number. A nota of 0 stands for no linked invoice.
    struct Bo {
        int id, cliente, nota, notaEntrada;
        bool itens;
    };
    for (const Bo& b : {Bo{9100, 501, 0, 0, true}, Bo{9101, 9100, 0, 0, true}, Bo{9102, 501, 5, 1, true}, Bo{9103, 501, 0, 0, false},
                        Bo{9104, 9200, 0, 0, true}}) {
        // A nota of 0 is stored as NULL, not as 0, so a free report has a null
        // SEQUENCIAL_NOTA_ENTRADA and a NOTA_ENTRADA of 0. Report 9102 gets 5 and 1 instead, the
        // pair that marks it as covered.
        k.s().execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, OPERACAO, DATA,"
                      " GERA_RECEPCAO_FISICA, CODIGO_CLIENTE, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA)"
                      " VALUES (:I, :I, 'P', SYSDATE, 0, :C, 1, :N, :NE)",
                      {{"I", b.id}, {"C", b.cliente}, {"N", b.nota ? db::Value(b.nota) : db::Value()}, {"NE", b.notaEntrada}});
        // The order carries no collection kind here. The card sale test sets one on order 9100 to
        // turn report 9100 into a card sale.
        k.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE) VALUES (:I, 1, :C)",
                      {{"I", b.id}, {"C", b.cliente}});
        k.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_CLIENTE, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO)"
                      " VALUES (:I, :I, :C, 1, :I)",
                      {{"I", b.id}, {"C", b.cliente}});
        // The first item counts by weight, 10 x 2.5 = 25.00, and not by its quantity of 2. The
        // second has no weight and counts by quantity, 3 x 1.333 = 3.999, rounded to 4.00. Every
        // report with items is therefore worth 29.00, and an unrounded sum would show up as
        // 28.999.
        if (b.itens)
            // 10 kg at 2.50 and 3 pieces at 1.333: 25.00 + 4.00.
            k.s().execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_PRODUTO,"
                          " CODIGO_UNIDADE_MEDIDA, QUANTIDADE, PESO, VALOR_UNITARIO) VALUES (:I, 1, 'KG', 2, 10, 2.5), (:I, 2, 'UN', 3, 0, 1.333)",
                          {{"I", b.id}});
    }
}

// Walks the dialog's whole result and sorts the numbers, so the comparison does not depend on the
// order the search returns. It leaves the query at its end, and the caller has to position it
// again before choosing a row.
std::vector<double> oferecidos(shell::forms::TF_PesquisaGlobal5& p) {
    std::vector<double> r;
    for (p.Query.First(); !p.Query.Eof(); p.Query.Next()) r.push_back(p.Query.FieldByName("Número").AsFloat());
    std::sort(r.begin(), r.end());
    return r;
}

// Only registers what to do when the search dialog opens, so it must be called before the press
// that opens it. The list is filled at that later moment through the pointer, which must still be
// valid then.
void escolhe(CenarioCabecalho& k, double bo, std::vector<double>* lista = nullptr) {
    k.c.agente.expectForm("TF_PesquisaGlobal5", [bo, lista](ui::Form& d) {
        auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
        // Read before the Locate below, because collecting the numbers moves the query's cursor
        // away from any chosen row.
        if (lista) *lista = oferecidos(p);
        // A failed ASSERT returns from this lambda alone: a report that is not offered leaves B_OK
        // unpressed, and the test goes on after the dialog.
        ASSERT_TRUE(p.Query.Locate("Número", data::Variant(bo)));
        ui::user::press(d, "B_OK");
    });
}

// Reads the record being edited rather than a control's text, so the tests compare unformatted
// numbers, whether codes or money.
double campo(TF_Nota_Entrada_Detalhe_Novo& f, const char* n) { return f.Registro().FieldByName(n).AsFloat(); }

TEST(InvoicesCabecalhoDevolucao, LinkingOffersTheCustomersAndBranchesFreeReportsAndFillsTheInvoice) {
    CenarioCabecalho k;
    Pesquisa5 pesquisa;
    devolucoes(k);
    // Lives outside the edit because the dialog fills it during the first choice and it is
    // compared after the form is done.
    std::vector<double> lista;
    k.altera(23, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_TRUE(f.gbBoletim->Visible());
        // A report without items is refused and nothing changes.
        const double total = campo(f, "TOTAL_PRODUTOS");
        // Report 9103 has no items yet can be chosen: the search offers it, and the refusal comes
        // only after the choice. This first opening also records the offered list, while no report
        // is linked to the invoice.
        escolhe(k, 9103, &lista);
        // The warning comes up during the press, so its answer is queued beforehand, after the
        // dialog that precedes it.
        k.c.agente.expectMessage(ui::mtWarning, "Não foram encontrados itens para este B.O. selecionado ! Favor verificar este B.O. ",
                                 {mrOk}, mrOk);
        ui::user::press(f, f.b_boletim->Name());
        EXPECT_EQ(campo(f, "TOTAL_PRODUTOS"), total);
        // The first report: its customer and value become the invoice's.
        escolhe(k, 9100);
        ui::user::press(f, f.b_boletim->Name());
        EXPECT_EQ(f.Q_BO.RecordCount(), 1);
        // Compared almost to the last bit, so the 3.999 of the second item must have been rounded
        // before it was added.
        EXPECT_DOUBLE_EQ(campo(f, "TOTAL_PRODUTOS"), 29.0);
        EXPECT_DOUBLE_EQ(campo(f, "VALOR_TOTAL"), 29.0);
        EXPECT_EQ(campo(f, "CODIGO_CLIENTE"), 501);
        // A second one, from the grid's menu, adds its value.
        escolhe(k, 9101);
        // The menu has to be opened on the grid before its entry can be pressed. This takes the
        // other way to the same search as the button used above.
        ui::user::popup(f, "grdBO");
        ui::user::press(f, "AdicionaBoletim1");
        EXPECT_EQ(f.Q_BO.RecordCount(), 2);
        // Both reports have the same items, so the total is 29.00 + 29.00. A link that replaced
        // the value instead of adding to it would leave 29.00.
        EXPECT_DOUBLE_EQ(campo(f, "TOTAL_PRODUTOS"), 58.0);
        // The links stand in the session's open work, saved with the invoice.
        const auto b = k.s().query("SELECT ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA"
                                   " FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV WHERE ID_BOLETIM_OCORRENCIA_DEV IN (9100, 9101) ORDER BY 1");
        for (const auto& l : b.rows) {
            EXPECT_EQ(l[1].asInt(), 23);
            // The link is two columns that change together: the invoice's number and this mark, 0
            // on a free report.
            EXPECT_EQ(l[2].asInt(), 1);
        }
    });
    // Report 9102 is left out because invoice 5 covers it, and 9104 because customer 9200 is
    // neither 501 nor a branch of it.
    EXPECT_EQ(lista, (std::vector<double>{9100, 9101, 9103})) << "the branch's report is offered, a covered one never";
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

TEST(InvoicesCabecalhoDevolucao, UnlinkingTheOnlyReportOfTheInvoicesValueLeavesNoValue) {
    CenarioCabecalho k;
    devolucoes(k);
    // The link is written before the form opens, so the form loads it as stored work instead of
    // creating it through the search.
    k.s().execute("UPDATE KORVA_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_NOTA_ENTRADA = 23, NOTA_ENTRADA = 1"
                  " WHERE ID_BOLETIM_OCORRENCIA_DEV = 9100");
    // The invoice's value is exactly that of its one report, so taking the report away must bring
    // both totals to zero: 29 - 29 = 0.
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 29, VALOR_TOTAL = 29 WHERE SEQUENCIAL_NOTA_ENTRADA = 23");
    k.altera(23, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_TRUE(f.b_exclui_boletim->Enabled());
        // No: the list is read again and nothing changes.
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir o registro selecionado?", {mrYes, mrNo}, mrNo);
        ui::user::press(f, f.b_exclui_boletim->Name());
        EXPECT_EQ(f.Q_BO.RecordCount(), 1);
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir o registro selecionado?", {mrYes, mrNo}, mrYes);
        ui::user::press(f, f.b_exclui_boletim->Name());
        EXPECT_EQ(f.Q_BO.RecordCount(), 0);
        EXPECT_EQ(campo(f, "TOTAL_PRODUTOS"), 0);
        EXPECT_EQ(campo(f, "VALOR_TOTAL"), 0);
        const auto l = k.s().query("SELECT SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV"
                                   " WHERE ID_BOLETIM_OCORRENCIA_DEV = 9100");
        // The report returns to the state of a free one as devolucoes creates it: a null invoice
        // number and a mark of 0.
        EXPECT_TRUE(l.rows[0][0].isNull());
        EXPECT_EQ(l.rows[0][1].asInt(), 0);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

TEST(InvoicesCabecalhoDevolucao, WithTwoReportsTheOneSelectedInTheGridIsUnlinked) {
    CenarioCabecalho k;
    devolucoes(k);
    k.s().execute("UPDATE KORVA_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_NOTA_ENTRADA = 23, NOTA_ENTRADA = 1"
                  " WHERE ID_BOLETIM_OCORRENCIA_DEV IN (9100, 9101)");
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 58, VALOR_TOTAL = 58 WHERE SEQUENCIAL_NOTA_ENTRADA = 23");
    k.altera(23, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_EQ(f.Q_BO.RecordCount(), 2);
        // The second report is selected on purpose. If the button took the first row whatever the
        // selection, 9100 would go and the checks below would fail.
        ASSERT_TRUE(f.Q_BO.Locate("ID_BOLETIM_OCORRENCIA_DEV", data::Variant(9101.0)));
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir o registro selecionado?", {mrYes, mrNo}, mrYes);
        ui::user::press(f, f.b_exclui_boletim->Name());
        ASSERT_EQ(f.Q_BO.RecordCount(), 1);
        EXPECT_EQ(f.Q_BO.FieldByName("ID_BOLETIM_OCORRENCIA_DEV").AsFloat(), 9100);
        // Only the value of the unlinked report leaves the invoice: 58 - 29 = 29.
        EXPECT_DOUBLE_EQ(campo(f, "TOTAL_PRODUTOS"), 29.0);
        const auto l = k.s().query("SELECT ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA"
                                   " FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV WHERE ID_BOLETIM_OCORRENCIA_DEV IN (9100, 9101) ORDER BY 1");
        // The query orders by report number, so row 0 is 9100 and row 1 is 9101.
        EXPECT_EQ(l.rows[0][1].asInt(), 23) << "the first report stays linked";
        EXPECT_TRUE(l.rows[1][1].isNull());
        EXPECT_EQ(l.rows[1][2].asInt(), 0);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

TEST(InvoicesCabecalhoDevolucao, ACardSaleIsRefundedAndAClosingAsksForTheRule) {
    CenarioCabecalho k;
    Pesquisa5 pesquisa;
    devolucoes(k);
    // A start date far in the past puts the invoice under the new financial return, which the last
    // check of this test confirms.
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_NOVA_DEV_FINANCEIRA = SYSDATE - 1000");
    k.s().execute("INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (9100, 'CARTAO', 'CT')");
    {
        SCOPED_TRACE("a closing without the rule");
        // Order 9101 has no collection kind, so nothing settles the rule in advance: the group
        // stays open to the clerk, and closing has to ask for it.
        k.s().execute("UPDATE KORVA_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_NOTA_ENTRADA = 23 WHERE ID_BOLETIM_OCORRENCIA_DEV = 9101");
        k.altera(23, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            ASSERT_TRUE(f.rgRegraFinanceira->Visible());
            EXPECT_TRUE(f.rgRegraFinanceira->Enabled());
            k.c.agente.expectMessage(ui::mtWarning, "Atenção! Para continuar escolha a Regra Financeira na aba Dados!", {mrOk}, mrOk);
            ui::user::press(f, "b_conferir_nota");
        });
        // Still "A" after the refused closing; a closed invoice would read "F", as the bulletin
        // test below shows.
        EXPECT_EQ(k.situacao(23), "A");
    }
    {
        SCOPED_TRACE("a card sale");
        // Order 9100 is the one behind report 9100, so choosing that report below brings a card
        // sale into the invoice.
        k.s().execute("UPDATE KORVA_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = 9100 WHERE SEQUENCIAL_PEDIDO = 9100");
        k.altera(23, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            escolhe(k, 9100);
            ui::user::press(f, f.b_boletim->Name());
            // The card sale decides the rule by itself: the first option is chosen, the group is
            // locked against the clerk, and the record holds the matching "R".
            EXPECT_EQ(f.rgRegraFinanceira->ItemIndex(), 0);
            EXPECT_EQ(f.rgRegraFinanceira->Items[0], "Reembolso");
            EXPECT_FALSE(f.rgRegraFinanceira->Enabled());
            EXPECT_EQ(f.Registro().FieldByName("REGRA_FINANCEIRA_DEVOLUCAO").AsString(), "R");
            EXPECT_TRUE(f.BoletimPedidoCartao(23));
            EXPECT_TRUE(f.NovaDevolucaoFinanceiraAtiva());
        });
    }
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// Three cases of the cost system's date: a stored invoice before it hides the group, a new invoice
// moved to the day before is refused, and a new invoice after it receives the distribution.
TEST(InvoicesCabecalhoDevolucao, ApportionmentTableBeforeTheCostSystemDateSavesNothing) {
    CenarioCabecalho k;
    k.s().execute("INSERT INTO KORVA_GER.TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO) VALUES (5, 'ADMINISTRATIVO')");
    k.s().execute("INSERT INTO KORVA_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, PERCENTUAL)"
                  " VALUES (5, 1, 1, 60), (5, 2, 1, 40)");
    // The table is typed above the cost grid of a freight category. On a stored invoice entered before the
    // cost system's date the cost group is hidden as the cost tab opens.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SEQUENCIAL_CATEGORIA_ENTRADA = 4 WHERE SEQUENCIAL_NOTA_ENTRADA = 3");
    // Ten days ahead, so that the stored invoice's entry date falls before it.
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = SYSDATE + 10");
    k.altera(3, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetCusto");
        EXPECT_FALSE(f.GrCusto->Visible());
    });
    // A new freight invoice shows the group, and its category the table above the cost grid. The clerk
    // enters it on the cost system's date and opens the cost tab, which saves it; then he types an earlier
    // entry date in the header above the tabs and applies the table: the button's own date check refuses
    // before anything is saved, the typed date included.
    const double hoje = std::floor(k.s().now());
    const auto dia = [](double d) { return data::FormatDateTime("dd/mm/yyyy", data::DateTime{d}); };
    // The limit is today itself. An entry dated today passes, because the check refuses only an
    // earlier date, and hoje - 1 is the nearest date it refuses.
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = :D", {{"D", db::Value::dateTime(hoje)}});
    double recusada = 0;
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        cabecalhoNovo(f, "1000");
        EXPECT_TRUE(digita(f, "edtNotaEntrada", "8810"));
        EXPECT_TRUE(digita(f, "edtDataEntrada", dia(hoje)));
        ui::user::tab(f, "TabSheetCusto");
        // The number is read after the cost tab opens, because that step saves the invoice. It is
        // kept outside the edit for the checks on the stored rows.
        recusada = f.Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
        ASSERT_TRUE(f.GrCusto->Visible());
        EXPECT_TRUE(digita(f, "edtDataEntrada", dia(hoje - 1)));
        EXPECT_TRUE(digita(f, "Edit2", "5"));
        // The label shows the description of the table just typed, which proves that table 5 was
        // found and that the refusal is not about an unknown code.
        EXPECT_EQ(f.Label39->Caption(), "ADMINISTRATIVO");
        k.c.agente.expectMessage(ui::mtWarning, "Data de Entrada menor que a Data do Sistema de Custo!!!", {mrOk}, mrOk);
        ui::user::press(f, "SpeedButton3");
        // Checked while the form is still open, so the warning must have come from the button and
        // not from leaving the form.
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    });
    // The stored date is still today although the form held yesterday's, so the refused press did
    // not write the invoice. The floor removes any time of day.
    EXPECT_DOUBLE_EQ(std::floor(k.s()
                                    .scalar("SELECT DATA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                                            {{"N", recusada}})
                                    .asDouble()),
                     hoje);
    EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", recusada}})
                  .asInt(),
              0);
    // From the cost system's date on, the table's shares of the total become the distribution: on a new
    // freight invoice, whose category shows the table above the cost grid.
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = SYSDATE - 1000");
    // A second table with another description, so the label and the question below can only match
    // if this table is the one applied.
    k.s().execute("INSERT INTO KORVA_GER.TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO) VALUES (6, 'COMERCIAL')");
    k.s().execute("INSERT INTO KORVA_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, PERCENTUAL)"
                  " VALUES (6, 1, 1, 60), (6, 2, 1, 40)");
    double nova = 0;
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        cabecalhoNovo(f, "1000");
        ui::user::tab(f, "TabSheetCusto");
        nova = f.Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
        EXPECT_TRUE(digita(f, "Edit2", "6"));
        EXPECT_EQ(f.Label39->Caption(), "COMERCIAL");
        // The question carries the table's description, and only the Yes leads to the rows checked
        // below.
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja incluir a Distribuição Financeira com base na Tabela COMERCIAL?",
                                 {mrYes, mrNo}, mrYes);
        ui::user::press(f, "SpeedButton3");
    });
    const auto linhas = k.s().query("SELECT CODIGO_EMPENHO, VALOR FROM KORVA_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = :N"
                                    " ORDER BY CODIGO_EMPENHO", {{"N", nova}});
    // The rows are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(linhas.rows.size(), 2u);
    const double total =
        k.s().scalar("SELECT VALOR_TOTAL FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", nova}}).asDouble();
    // The two rows must add up to the total almost exactly, while a single share may be off by
    // half a cent from rounding. A total of 1000, for example, splits into 600 and 400.
    EXPECT_NEAR(linhas.rows[0][1].asDouble() + linhas.rows[1][1].asDouble(), total, 1e-9);
    EXPECT_NEAR(linhas.rows[0][1].asDouble(), total * 0.6, 0.005);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// A return linked to its bulletin on the screen: the list shows the bulletin's text, a new item of the
// bulletin's product is named after it, and closing the return marks the bulletin invoiced.
TEST(InvoicesCabecalhoDevolucao, ABulletinLinkedOnTheScreenIsTheInvoicesBulletinEverywhere) {
    // The real item form, whose material step names the item.
    AreaDoModulo area;
    // Declared after the area, so it is destroyed first and the area outlasts it.
    CenarioCabecalho k;
    Pesquisa5 pesquisa;
    devolucoes(k);
    k.s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, DESCRICAO, CODIGO_UNIDADE_MEDIDA, SITUACAO,"
                  " CODIGO_ALMOXARIFADO) VALUES (9301, 'CAIXA PAPELAO', 'EMBALAGEM SECUNDARIA', 'UN', 'A', 931)");
    k.s().execute("INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (931, 'DEVOLUCOES', 1)");
    k.s().execute("INSERT INTO KORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (931, 9301, '1')");
    // Product 1 is the one the report's first item names, and here it is tied to material 9301.
    // Its billing text differs from both its own description and the material's name, so the name
    // found later tells which source was used.
    k.s().execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO, DESCRICAO_FATURAMENTO)"
                  " VALUES (1, 9301, 'CAIXA', 'CAIXA DEVOLVIDA 60X40')");
    // The tax codes a new item starts with.
    k.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO)"
                  " VALUES ('003', 'ENTRADA NAO TRIBUTADA', 'E', 2)");
    k.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
                  " CODIGO_TIPO_TRIBUTACAO) VALUES ('70', 'AQUISICAO SEM DIREITO A CREDITO', 'E', 2)");
    std::string nome;
    k.altera(23, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        escolhe(k, 9100);
        ui::user::press(f, f.b_boletim->Name());
        ASSERT_EQ(f.Q_BO.RecordCount(), 1);
        // Registered after the bulletin is linked and before the button is pressed. The item form
        // runs inside that press, and the steps in this lambda act on it while the header stays
        // open behind.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
            ui::user::type(d, "DBEdit1", "9301");
            // Leaving the code field is what triggers the material step, so the name can be read
            // only after the Tab.
            ui::user::key(d, "Tab");
            // Copied while the item is still being edited, since the No below drops it.
            nome = f.Q_Item_Entrada().FieldByName("NOME_MATERIAL").AsString();
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                     mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_add_item");
    });
    EXPECT_EQ(nome, "CAIXA DEVOLVIDA 60X40");
    // The list is positioned again after the edit, so the text comes from the invoice with its new
    // link.
    k.posiciona(23);
    EXPECT_EQ(k.lista->Q_Nota_Entrada.FieldByName("DESC_BOLETIM").AsString(), "Pedido: 9100 - Parcial");
    // Its item, worth what the bulletin brought, lets the validation close it.
    k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                  " QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) SELECT KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL, 23, 9301, 1, TOTAL_PRODUTOS,"
                  " TOTAL_PRODUTOS FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 23");
    // A second edit, so that closing works on the link saved by the first one and on the item just
    // inserted. The item's value equals the invoice's product total.
    k.altera(23, [&](TF_Nota_Entrada_Detalhe_Novo& f) { ui::user::press(f, "b_conferir_nota"); });
    EXPECT_EQ(k.situacao(23), "F");
    EXPECT_EQ(k.s().scalar("SELECT SITUACAO FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV WHERE ID_BOLETIM_OCORRENCIA_DEV = 9100").asString(),
              "I");
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// "Descrição" searches the item's name, the one the grid shows, not the material's description.
TEST(InvoicesCabecalhoDevolucao, TheItemSearchPositionsByCodeOrTheStartOfTheDescription) {
    CenarioCabecalho k;
    // The data separates the two readings: "par" starts the name of 9002 but also the description
    // of 9001. A search on the material's description would stop at 9001.
    k.s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, DESCRICAO) VALUES"
                  " (9001, 'ARRUELA LISA', 'PARA FIXACAO DE PECAS'), (9002, 'PARAFUSO SEXTAVADO', 'ACO CARBONO')");
    k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE,"
                  " VALOR_TOTAL) VALUES (9001, 3, 9001, 1, 1), (9002, 3, 9002, 1, 1)");
    k.altera(3, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // Reads the item query's current row, which is what the search moves.
        auto atual = [&f] { return f.Q_Item_Entrada_.FieldByName("CODIGO_MATERIAL").AsInteger(); };
        // The grid's "Nome" is the item's name, which the search reads too.
        const auto nome = std::find_if(f.grdItens->Columns.begin(), f.grdItens->Columns.end(),
                                       [](const ui::GridColumn& c) { return c.Caption == "Nome"; });
        // The iterator is dereferenced next, so a grid without that column must stop here.
        ASSERT_NE(nome, f.grdItens->Columns.end());
        EXPECT_EQ(nome->FieldName, "NOME_MATERIAL");
        EXPECT_EQ(valores(*f.grdItens, "NOME_MATERIAL"), (std::vector<std::string>{"ARRUELA LISA", "PARAFUSO SEXTAVADO"}));
        const std::string descricao = f.cbCampoPesq->Items.at(1);
        const std::string codigo = f.cbCampoPesq->Items.at(0);
        ui::user::type(f, "cbCampoPesq", descricao);
        // Typed in lower case against names in upper case, so the match on the start of the name
        // ignores case.
        ui::user::type(f, "edtPesq", "par");
        EXPECT_EQ(atual(), 9002);
        ui::user::type(f, "cbCampoPesq", codigo);
        // The cursor stands on 9002 from the search before, so reaching 9001 proves that the code
        // search moved it.
        ui::user::type(f, "edtPesq", "9001");
        EXPECT_EQ(atual(), 9001);
        ui::user::type(f, "edtPesq", "abc");
        EXPECT_EQ(f.edtPesq->Text(), "") << "a code that is no number empties the search";
        // Choosing the field empties the search; typed keys in the field's list are dropped.
        ui::user::type(f, "edtPesq", "x");
        // Pressing the list is enough to clear the text, even though the chosen field stays the
        // same.
        ui::user::press(f, "cbCampoPesq");
        EXPECT_EQ(f.edtPesq->Text(), "");
        // The key goes to the form and so to the control in focus, the field list just pressed.
        // Its text must remain the code entry.
        ui::user::key(f, "a");
        EXPECT_EQ(f.cbCampoPesq->Text(), codigo);
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

}  // namespace
