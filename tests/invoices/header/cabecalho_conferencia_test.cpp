// The conference tab and the release of divergences on the real header: where a divergence stands
// with and without the purchasing console, the send for analysis and its undo, the reception grid,
// the payment protocol, the direct release and the approval workflow.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/invoices/BaixaDivergencias.h"
#include "tests/invoices/CenarioCabecalho.h"
#include "tests/invoices/ProtocoloPagamento.h"
#include "tests/invoices/first_generation/primeira_geracao_fechamento_cenario.h"
#include "database/Fixture.h"
#include "invoices/rules/U_Consulta_Divergencia.h"
#include "platform/print/PrinterDevice.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "shell/forms/U_Preview.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrCancel;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

std::string texto(CenarioCabecalho& k, const std::string& sql) { return k.s().scalar(sql).asString(); }

// Writes the row directly, without running the validation, so the caller picks an unused id. TIPO
// "O" is a mandatory divergence and "A" a warning; the defaults make it pending and of the
// purchase order kind.
void divergencia(CenarioCabecalho& k, int id, int nota, const char* tipo, const char* situacao = "P", const char* tipoDiv = "OC") {
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA (ID_NOTA_ENTRADA_DIVERGENCIA, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                  " SITUACAO, TIPO_DIVERGENCIA, DESCRICAO, VALOR_A, VALOR_B) VALUES (:I, :N, :T, :S, :TD, :D, '1', '2')",
                  {{"I", id}, {"N", nota}, {"T", tipo}, {"S", situacao}, {"TD", tipoDiv}, {"D", "Divergência " + std::to_string(id)}});
}

// An occurrence of the purchasing console over a divergence.
void ocorrencia(CenarioCabecalho& k, int id, int nota, int divergenciaId, const char* situacao) {
    // The status given by the caller goes to the occurrence alone. Its item below is written with
    // 'P' whatever that status is.
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_OCORRENCIA (ID_NOTA_ENTRADA_OCORRENCIA, SEQUENCIAL_NOTA_ENTRADA, SITUACAO)"
                  " VALUES (:I, :N, :S)",
                  {{"I", id}, {"N", nota}, {"S", situacao}});
    // The item reuses the occurrence's id, so each call makes one occurrence with one item, and
    // this row is what ties the occurrence to the divergence.
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_OCORR_ITEM (ID_NOTA_ENTRADA_OCORR_ITEM, ID_NOTA_ENTRADA_OCORRENCIA,"
                  " ID_NOTA_ENTRADA_DIVERGENCIA, TIPO_DIVERGENCIA, SITUACAO) VALUES (:I, :I, :D, 'NO', 'P')",
                  {{"I", id}, {"D", divergenciaId}});
}

// Changes the parameters row that company 1 already has; without that row the update would touch
// nothing. A formaBaixar of 1 sends releases through the approval workflow, and 0 leaves the
// workflow out.
void console(CenarioCabecalho& k, int usa, int formaBaixar = 0) {
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA_PARAMETROS SET UTILIZA_CONSOLE_DIVERGENCIA = :U, FORMA_BAIXAR_DIVERGENCIA = :F"
                  " WHERE CODIGO_EMPRESA = 1",
                  {{"U", usa}, {"F", formaBaixar}});
}

// An invoice without items only warns when it has no products total either: the write-offs below
// need an invoice whose divergences are warnings.
void semTotalDeProdutos(CenarioCabecalho& k, int nota) {
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", nota}});
}

void abreConferencia(TF_Nota_Entrada_Detalhe_Novo& f) {
    ui::user::tab(f, "TabSheetConferencia");
}

// Takes the sheet itself and selects it by its name. The conference tab has to be open first,
// since these sheets lie inside it.
void abreSubAba(TF_Nota_Entrada_Detalhe_Novo& f, ui::TabSheet* aba) {
    ui::user::tab(f, aba->Name());
}

// Both halves seed the same three rows, so the console parameter alone explains why divergence 900
// changes place.
TEST(InvoicesCabecalhoConferencia, TheConsoleDecidesTheSheetsAndWhereADivergenceStands) {
    {
        SCOPED_TRACE("without the console");
        CenarioCabecalho k;
        console(k, 0);
        divergencia(k, 900, 5, "O");
        divergencia(k, 901, 5, "A");
        // The occurrence is written even though the console is off, to show that it does not take
        // its divergence off the invoice's sheet.
        ocorrencia(k, 50, 5, 900, "P");
        k.altera(5, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            abreConferencia(f);
            EXPECT_FALSE(f.tbsDivergenciaCompra->TabVisible);
            EXPECT_FALSE(f.tbsDivergenciaResolvida->TabVisible);
            EXPECT_EQ(f.Q_Compra.RecordCount(), 2) << "every divergence row";
            // Mandatory rows are red; the focused row white on blue.
            f.grd_Conferencia->Paint();
            // Row 1 is the mandatory divergence and also the focused row, so the focus colour wins
            // over the red. Row 2 is the warning, which keeps plain black.
            EXPECT_EQ(f.grd_Conferencia->CellStyle(1, 0).Font.color, ui::clWhite);
            EXPECT_EQ(f.grd_Conferencia->CellStyle(2, 0).Font.color, ui::clBlack);
        });
    }
    {
        SCOPED_TRACE("with the console");
        CenarioCabecalho k;
        console(k, 1);
        divergencia(k, 900, 5, "O");
        divergencia(k, 901, 5, "A");
        ocorrencia(k, 50, 5, 900, "P");
        k.altera(5, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            abreConferencia(f);
            EXPECT_TRUE(f.tbsDivergenciaCompra->TabVisible);
            EXPECT_TRUE(f.tbsDivergenciaResolvida->TabVisible);
            // Divergence 900 has an occurrence and leaves this sheet, so 901 is the one row left.
            // The count is asserted first because the next line reads the current row.
            ASSERT_EQ(f.Q_Compra.RecordCount(), 1);
            EXPECT_EQ(f.Q_Compra.FieldByName("ID_NOTA_ENTRADA_DIVERGENCIA").AsInteger(), 901);
            abreSubAba(f, f.tbsDivergenciaCompra);
            ASSERT_EQ(f.Q_DivergenciaCompra.RecordCount(), 1);
            EXPECT_EQ(f.Q_DivergenciaCompra.FieldByName("ID_NOTA_ENTRADA_DIVERGENCIA").AsInteger(), 900);
            EXPECT_EQ(f.Q_DivergenciaCompra.FieldByName("SITUACAO_OCORRENCIA").AsString(), "Pendente");
            EXPECT_EQ(f.b_EnviarAnalise->Caption(), "Enviar para Análise");
            EXPECT_TRUE(f.b_EnviarAnalise->Enabled());
            // Resolved by the console: it moves to the resolved sheet.
            k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA_OCORRENCIA SET SITUACAO = 'R' WHERE ID_NOTA_ENTRADA_OCORRENCIA = 50");
            // The status was changed behind the form's back. Selecting the sheet again makes it
            // read the rows anew, and with none left there is nothing to send.
            abreSubAba(f, f.tbsDivergenciaCompra);
            EXPECT_EQ(f.Q_DivergenciaCompra.RecordCount(), 0);
            EXPECT_FALSE(f.b_EnviarAnalise->Enabled());
            abreSubAba(f, f.tbsDivergenciaResolvida);
            ASSERT_EQ(f.Q_ItensOcorencias.RecordCount(), 1);
            EXPECT_EQ(f.Q_ItensOcorencias.FieldByName("TIPO_DIVERGENCIA").AsString(), "Nota Entrada x Ordem Compra");
            // Only the occurrence was set to 'R'. Its item and the divergence still hold 'P', so
            // the row stands on the resolved sheet and yet reads as pending.
            EXPECT_EQ(f.Q_ItensOcorencias.FieldByName("SITUACAO").AsString(), "Pendente");
        });
    }
}

// Follows the invoice's status through the whole round: D when opened, O once sent, still O after
// a refused and a declined undo, and D again after the accepted one.
TEST(InvoicesCabecalhoConferencia, SendingForAnalysisLocksTheHeaderAndItsUndoNeedsTheConsoleUndoneFirst) {
    CenarioCabecalho k;
    console(k, 1);
    divergencia(k, 900, 5, "O");
    ocorrencia(k, 50, 5, 900, "P");
    k.altera(5, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreConferencia(f);
        abreSubAba(f, f.tbsDivergenciaCompra);
        // The agent answers from a script, so each message has to be queued before the press that
        // raises it. The list holds the buttons offered and the last argument the one chosen.
        k.c.agente.expectMessage(ui::mtConfirmation, "Confirma o envio das divergências da Nota Fiscal de Entrada para Análise?",
                                 {mrYes, mrNo}, mrYes);
        ui::user::press(f, "b_EnviarAnalise");
        EXPECT_EQ(k.situacao(5), "O");
        // The send keeps the status it replaces. Here that is D, the same status the undo at the
        // end brings back.
        EXPECT_EQ(texto(k, "SELECT SITUACAO_ANTERIOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 5"), "D");
        EXPECT_EQ(f.Registro().FieldByName("SITUACAO").AsString(), "O") << "the list reloaded on the invoice";
        EXPECT_EQ(f.b_EnviarAnalise->Caption(), "Desfazer Envio");
        // While the invoice is under analysis it cannot be saved and its top panel takes no
        // typing. The undo has to lift this again, which the last checks on the save button
        // confirm.
        EXPECT_FALSE(f.B_Grava->Enabled());
        EXPECT_FALSE(f.pnTopoEsquerdo->Enabled());
        EXPECT_EQ(f.b_conferir_nota->Caption(), "&Fechar Nota");
        // The console resolved the divergence meanwhile: the undo is refused.
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA SET SITUACAO = 'R' WHERE ID_NOTA_ENTRADA_DIVERGENCIA = 900");
        const char* desfaz = "Deseja \"desfazer\" o envio das divergências da Nota Fiscal de Entrada para Análise?";
        k.c.agente.expectMessage(ui::mtConfirmation, desfaz, {mrYes, mrNo}, mrYes);
        // The refusal comes after the confirmation: the user answers Yes first, and only then is
        // the resolved divergence found. The two expectations must therefore stand in this order.
        k.c.agente.expectMessage(ui::mtError,
                                 "É necessário desfazer a Resolução no Console de Divergências Compras Suprimentos antes de "
                                 "Desfazer o Envio!",
                                 {mrOk}, mrOk);
        ui::user::press(f, "b_EnviarAnalise");
        EXPECT_EQ(k.situacao(5), "O");
        // Puts the divergence back to pending, as undoing the resolution in the console would, so
        // that the next two presses depend only on the user's answer.
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA SET SITUACAO = 'P' WHERE ID_NOTA_ENTRADA_DIVERGENCIA = 900");
        k.c.agente.expectMessage(ui::mtConfirmation, desfaz, {mrYes, mrNo}, mrNo);
        ui::user::press(f, "b_EnviarAnalise");
        EXPECT_EQ(k.situacao(5), "O") << "No changes nothing";
        k.c.agente.expectMessage(ui::mtConfirmation, desfaz, {mrYes, mrNo}, mrYes);
        ui::user::press(f, "b_EnviarAnalise");
        EXPECT_EQ(k.situacao(5), "D");
        EXPECT_EQ(f.b_EnviarAnalise->Caption(), "Enviar para Análise");
        EXPECT_TRUE(f.B_Grava->Enabled());
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// The reception grid: the tolerance text, and a negative weight difference in red bold.
TEST(InvoicesCabecalhoConferencia, ReceptionRowsShowTheToleranceAndANegativeDifferenceInRedBold) {
    CenarioCabecalho k;
    // A tolerance of 5 percent. The invoice has 100 of each material while the reception weighed
    // 100 of 9001 and 90 of 9002, so the differences are 0 and -10, the second beyond the limit.
    k.s().execute("UPDATE KORVA_VEN.PARAMETROS SET LIMITE_QUEBRA_PESO = 5 WHERE CODIGO_EMPRESA = 1");
    k.s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) VALUES (9001, 'CARNE'), (9002, 'OSSO')");
    k.s().execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO) VALUES (9001, 9001, 'CARNE'),"
                  " (9002, 9002, 'OSSO')");
    k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE,"
                  " CODIGO_UNIDADE_MEDIDA, VALOR_TOTAL) VALUES (9001, 5, 9001, 100, 'KG', 1), (9002, 5, 9002, 100, 'KG', 1)");
    // A reception knows its invoice by company, number and series and not by the invoice's key, so
    // the number and series are copied from invoice 5 itself.
    k.s().execute("INSERT INTO KORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_NOTA_ENTRADA, SERIE)"
                  " SELECT 9001, 1, NOTA_ENTRADA, SERIE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 5");
    k.s().execute("INSERT INTO KORVA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, CODIGO_PRODUTO,"
                  " QUANTIDADE, PESO) VALUES (1, 9001, 9001, 0, 100), (2, 9001, 9002, 0, 90)");
    k.altera(5, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreConferencia(f);
        ASSERT_EQ(f.Q_DivergenciaRecepcaoFisica.RecordCount(), 2);
        // The text is padded on the left and uses a decimal comma, so the four leading blanks are
        // part of the expected value.
        EXPECT_EQ(f.Q_DivergenciaRecepcaoFisica.FieldByName("TOLERANCIA_DESC").AsString(), "    5,00%");
        f.grd_RecepcaoFisica->Paint();
        int col = -1;
        // The column is found by its field, so moving columns in the grid does not break the
        // check. A col still at -1 means the field is gone, and the assertion below stops before
        // it is used as an index.
        for (size_t i = 0; i < f.grd_RecepcaoFisica->Columns.size(); ++i)
            if (f.grd_RecepcaoFisica->Columns[i].FieldName == "DIFERENCA_PESO") col = int(i);
        ASSERT_GE(col, 0);
        const auto& focada = f.grd_RecepcaoFisica->CellStyle(1, col);
        // The focused row keeps its white text in this column too. The red is looked for on row 2,
        // the short delivery, which does not have the focus.
        EXPECT_EQ(focada.Font.color, ui::clWhite);
        const auto& negativa = f.grd_RecepcaoFisica->CellStyle(2, col);
        EXPECT_EQ(negativa.Font.color, ui::clRed);
        EXPECT_TRUE(negativa.Font.bold);
    });
    // Beyond the tolerance the validation raises a physical-reception divergence.
    k.s().execute("BEGIN KORVA_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(5); END;");
    // Material 9002 lacks 10 of 100, twice the tolerance, so one mandatory row of kind RF is
    // expected for it. The filter by material leaves any other divergence of the invoice out of
    // the count.
    EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = 5"
                           " AND TIPO_DIVERGENCIA = 'RF' AND TIPO = 'O' AND CODIGO_MATERIAL = 9002").asInt(),
              1);
}

// Runs the same button twice: first on an invoice without titles, which gives only a warning, and
// then with two payable titles and an advance.
TEST(InvoicesCabecalhoConferencia, ThePaymentProtocolListsTheTitlesByDueDate) {
    CenarioCabecalho k;
    k.altera(17, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_TRUE(f.btnProtocolo->Enabled());
        k.c.agente.expectMessage(ui::mtWarning, "Não existe Protocolo a ser impresso!", {mrOk}, mrOk);
        ui::user::press(f, "btnProtocolo");
        // The query must be closed again after the warning too, not only after a printed protocol.
        EXPECT_FALSE(f.Q_Protocolo.Active());
    });
    // This title has the lower id but falls due 60 days after the entry, while the next one falls
    // due after 30. Printing in id order would therefore show up as the wrong order.
    k.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, NUMERO_TITULO,"
                  " VALOR, DATA_VENCIMENTO, ORIGEM) SELECT 9101, 1, 17, '00112312345672', 10, DATA_ENTRADA + 60, 'N'"
                  " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
    k.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, NUMERO_TITULO,"
                  " VALOR, DATA_VENCIMENTO, ORIGEM) SELECT 9102, 1, 17, '00112312345671', 20, DATA_ENTRADA + 30, 'N'"
                  " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
    // An advance title is no payment of the invoice.
    k.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, NUMERO_TITULO,"
                  " VALOR, DATA_VENCIMENTO, ORIGEM) VALUES (9103, 1, 17, '99999999999999', 5, SYSDATE, 'A')");
    // The company is in Paraguay: the list reads its country as it opens, so the clerk opens it again.
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
    // The list has to be closed and opened again before the invoice is altered, otherwise the
    // header would still work with the former country and print the numbers without the Paraguayan
    // grouping.
    k.c.fecha();
    k.lista = k.c.abre();
    ProtocoloVisto visto;
    k.altera(17, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        visto = imprimeProtocolo(k.c.agente, f);
        EXPECT_FALSE(f.Q_Protocolo.Active());
    });
    EXPECT_EQ(visto.relatorio, "ppProtocolo");
    EXPECT_EQ(visto.titulo, "Protocolo de Pagamento");
    const std::string& pagina = visto.pagina;
    // In Paraguay the fourteen digits print in groups of 3, 3, 7 and 1, so 00112312345671 becomes
    // 001-123-1234567-1. The last digit tells the two titles apart.
    const auto primeiro = pagina.find("001-123-1234567-1"), segundo = pagina.find("001-123-1234567-2");
    ASSERT_NE(primeiro, std::string::npos) << pagina;
    ASSERT_NE(segundo, std::string::npos) << pagina;
    EXPECT_LT(primeiro, segundo) << "by due date";
    // The advance title is numbered with nines only, so any run of four nines on the page would
    // give it away.
    EXPECT_EQ(pagina.find("9999"), std::string::npos);
    // Each run counts its bands afresh: the second band goes without the cut line on paper too.
    EXPECT_EQ(visto.ultimoCorte, (std::vector<bool>{false, false}));
    EXPECT_EQ(visto.impressas, std::vector<std::string>{pagina}) << "the paper reads as the preview";
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// Both generations print one protocol: the payee's salesperson beside "Vendedor:", and the supplier's
// street line and its postcode line "CEP ... - district - city - state".
TEST(InvoicesCabecalhoConferencia, TheProtocolOfEitherGenerationNamesTheSalespersonAndThePostcodeLine) {
    // Prepares either generation's database in the same way and returns the supplier's registered
    // name, which the caller later looks for on the page.
    auto prepara = [](db::Session& s) {
        // This subquery is spliced into the statements below, so they act on whichever supplier
        // invoice 17 has and no supplier code is fixed here.
        const char* fornecedor = "(SELECT CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 17)";
        s.execute(std::string("UPDATE KORVA_MAT.FORNECEDOR SET NOME_VENDEDOR = 'CARLOS VENDAS', CODIGO_BANCO = 0"
                              " WHERE CODIGO_FORNECEDOR = ") + fornecedor);
        // The address is kept on the entity and not on the supplier, hence the second subquery;
        // the closing parenthesis appended at the end belongs to it.
        s.execute(std::string("UPDATE KORVA_VEN.ENTIDADE SET ENDERECO = 'RUA DAS FLORES', NUMERO = '120', CEP = '78000-100',"
                              " BAIRRO = 'CENTRO NORTE', CIDADE = 'CUIABA', UF = 'MT' WHERE ID_ENTIDADE ="
                              " (SELECT ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = ") + fornecedor + ")");
        s.execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, NUMERO_TITULO,"
                  " VALOR, DATA_VENCIMENTO, ORIGEM, CODIGO_FORNECEDOR) SELECT 9101, 1, 17, '7001', 10, DATA_ENTRADA + 30, 'N',"
                  " CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
        return s.scalar(std::string("SELECT RAZAO_SOCIAL FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = ") + fornecedor)
            .asString();
    };
    // Queues the handling of the preview and must be called before the button is pressed. The page
    // is written through a reference, so the caller's string has to outlive that press.
    auto previa = [](ui::ScriptedAgent& agente, std::string& pagina) {
        agente.expectForm("TF_Preview", [&pagina](ui::Form& d) {
            auto& p = static_cast<shell::forms::TF_Preview&>(d);
            // Pages count from 1. With no page the string stays empty, and the check for an empty
            // page in the loop below reports it.
            if (p.ppViewer1->PageCount() > 0) pagina = p.ppViewer1->Device.PageAt(1).text;
            ui::user::press(d, "B_Sair");
        });
    };
    // The generations differ in scenario and form class, so each entry wraps its own run and hands
    // back only the page text. One loop can then hold both to the same expectations.
    const struct {
        const char* geracao;
        std::function<std::string(std::string&)> imprime;  // the page; the supplier's name through the argument
    } geracoes[] = {
        {"current",
         [&](std::string& razao) {
             CenarioCabecalho k;
             razao = prepara(k.s());
             std::string pagina;
             k.altera(17, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
                 previa(k.c.agente, pagina);
                 ui::user::press(f, "btnProtocolo");
             });
             EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
             return pagina;
         }},
        {"first",
         [&](std::string& razao) {
             CenarioV1 v;
             razao = prepara(v.s());
             std::string pagina;
             v.altera(17, [&](invoices::TF_Nota_Entrada_Detalhe& f) {
                 previa(v.c.agente, pagina);
                 ui::user::press(f, "btnProtocolo");
             });
             EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.pending());
             return pagina;
         }},
    };
    for (const auto& g : geracoes) {
        SCOPED_TRACE(g.geracao);
        std::string razao;
        const std::string pagina = g.imprime(razao);
        ASSERT_FALSE(pagina.empty());
        EXPECT_NE(pagina.find("Vendedor:"), std::string::npos) << pagina;
        EXPECT_NE(pagina.find("CARLOS VENDAS"), std::string::npos) << pagina;
        EXPECT_NE(pagina.find("RUA DAS FLORES, 120"), std::string::npos) << pagina;
        // The postcode, district, city and state are set in separate columns above; this is the
        // single line they must be joined into.
        EXPECT_NE(pagina.find("CEP 78000-100 - CENTRO NORTE - CUIABA - MT"), std::string::npos) << pagina;
        // The supplier's name prints once, as the supplier, never as the salesperson.
        const auto primeira = pagina.find(razao);
        ASSERT_NE(primeira, std::string::npos) << pagina;
        // The second search starts right after the first match, so finding nothing proves that the
        // name stands on the page only once.
        EXPECT_EQ(pagina.find(razao, primeira + razao.size()), std::string::npos) << pagina;
    }
}

// The justification dialog refuses an empty text; OK stores the user, the server's time and the text.
TEST(InvoicesCabecalhoConferencia, DirectReleaseClosesTheInvoiceWithItsJustification) {
    // Takes the shortest road of the release: no workflow and no second user, only the
    // justification between the button and the closed invoice.
    CenarioCabecalho k;
    semTotalDeProdutos(k, 8);
    // A company without invoice parameters releases directly.
    k.s().execute("DELETE FROM KORVA_MAT.NOTA_ENTRADA_PARAMETROS");
    k.altera(8, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreConferencia(f);
        ASSERT_TRUE(f.b_baixar->Enabled());
        k.c.agente.expectForm("TF_Consulta_Divergencia_Baixar", [&](ui::Form& d) {
            EXPECT_EQ(d.Caption(), "Informe uma Justificativa...");
            // The message is queued inside the dialog's handler because it is raised by the
            // dialog's own OK while the text is still empty.
            k.c.agente.expectMessage(ui::mtError, "Justificativa inválida !", {mrOk}, mrOk);
            ui::user::press(d, "B_OK");
            // A modal result still at none means the refusal did not close the dialog, so the text
            // can be typed and OK pressed again in the same one.
            EXPECT_EQ(d.ModalResult(), ui::mrNone) << "the dialog stays";
            ui::user::type(d, "Memo1", "Conferido com o fornecedor");
            ui::user::press(d, "B_OK");
        });
        ui::user::press(f, "b_baixar");
        EXPECT_EQ(f.Tipo_Operacao, "I");
    });
    const auto l = k.s().query("SELECT SITUACAO, USUARIO_BAIXA_DIVERGENCIA, JUSTIFICATIVA_BAIXA_DIVERGEN, DATA_BAIXA_DIVERGENCIA"
                               " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 8");
    EXPECT_EQ(l.rows[0][0].asString(), "F");
    EXPECT_EQ(l.rows[0][1].asString(), k.s().scalar("SELECT USER FROM DUAL").asString());
    EXPECT_EQ(l.rows[0][2].asString(), "Conferido com o fornecedor");
    // The dates are in days, so 0.01 allows about 14 minutes between the stored time and the
    // server's present one.
    EXPECT_NEAR(l.rows[0][3].asDouble(), k.s().now(), 0.01);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// Each block has a scenario of its own, and in both the status must stay at V after the refusal.
TEST(InvoicesCabecalhoConferencia, ReleaseRefusals) {
    {
        SCOPED_TRACE("physical reception under stock control version 2");
        CenarioCabecalho k;
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET VERSAO_CONTROLE_ESTOQUE = 2");
        // The row is only a warning, which by its type could be released. Its kind RF, together
        // with stock control version 2, is what the refusal is about.
        divergencia(k, 900, 8, "A", "P", "RF");
        k.altera(8, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            abreConferencia(f);
            k.c.agente.expectMessage(ui::mtWarning, "Não é possível baixar divergências do tipo Recepção Física.", {mrOk}, mrOk);
            ui::user::press(f, "b_baixar");
        });
        EXPECT_EQ(k.situacao(8), "V");
        EXPECT_TRUE(k.c.agente.done());
    }
    {
        SCOPED_TRACE("a mandatory divergence");
        CenarioCabecalho k;
        // No divergence is written by hand here. An item without a material is the set-up that
        // makes the release find a mandatory one.
        k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                      " QUANTIDADE, VALOR_TOTAL) VALUES (9001, 8, NULL, 1, 1)");
        k.altera(8, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            abreConferencia(f);
            k.c.agente.expectMessage(ui::mtInformation, "É necessário resolver todas as divergências do tipo \"Obrigatório!\"", {mrOk},
                                     mrOk);
            ui::user::press(f, "b_baixar");
        });
        EXPECT_EQ(k.situacao(8), "V");
        EXPECT_TRUE(k.c.agente.done());
    }
}

// With the second-user check a user of the company's list confirms the release (the name typed in
// any case); a confirmed user off the list is refused.
TEST(InvoicesCabecalhoConferencia, ASecondUserOnTheCompanysListConfirmsTheRelease) {
    // The process id in the name keeps runs at the same time from sharing one database file.
    const std::string arquivo =
        (std::filesystem::temp_directory_path() / ("zv_baixa_" + std::to_string(::getpid()) + ".db")).string();
    // A run that was cut short may have left a file under this name, and its rows would disturb
    // the scenario. The inner block ends the scenario before the file is removed again at the end.
    std::filesystem::remove(arquivo);
    {
        CenarioCabecalho k(arquivo, false);
        semTotalDeProdutos(k, 8);
        usuarioDaBaixa(k.s());
        // Only queues the answers to the login dialog, so it has to be called before the release
        // is pressed and before whatever is expected to follow the login.
        const auto login = [&] { confirmaLoginDaBaixa(k.c.agente); };
        k.altera(8, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            abreConferencia(f);
            // The login itself succeeds; the refusal comes next, because the user is not yet on
            // the company's list. The invoice must stay at V.
            login();
            k.c.agente.expectMessage(ui::mtWarning, kUsuarioSemPermissaoBaixa, {mrOk}, mrOk);
            ui::user::press(f, "b_baixar");
        });
        EXPECT_EQ(k.situacao(8), "V");
        // The list is kept per company, and this row is the only change between the refused
        // attempt and the accepted one.
        k.s().execute("INSERT INTO KORVA_MAT.PARAMETRO_MATERIAIS_USUARIO_CP (CODIGO_EMPRESA, USUARIO) VALUES (1, 'JOAO')");
        k.altera(8, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            abreConferencia(f);
            login();
            baixaComJustificativa(k.c.agente, f, "Liberada pelo comprador");
        });
        EXPECT_EQ(k.situacao(8), "F");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
    std::filesystem::remove(arquivo);
}

// Returns the statuses of the invoice's approval requests from the lowest id to the highest. An
// empty result means that no request was written.
std::vector<std::string> pedidos(CenarioCabecalho& k, int nota) {
    std::vector<std::string> r;
    for (const auto& l : k.s().query("SELECT SITUACAO FROM KORVA_MAT.APROVACAO_DIVERGENCIA_WORKFLOW WHERE SEQUENCIAL_NOTA_ENTRADA = :N"
                                     " ORDER BY ID_APROVACAO_DIVERG_WORKFLOW",
                                     {{"N", nota}})
                             .rows)
        r.push_back(l[0].asString());
    return r;
}

// Takes the invoice through three stages: a cancelled release, a request that locks the header,
// and a rejection that frees it. The invoice's own status stays V throughout.
TEST(InvoicesCabecalhoConferencia, TheWorkflowWritesAPendingRequestThatLocksTheHeaderUntilRejected) {
    CenarioCabecalho k;
    semTotalDeProdutos(k, 8);
    // The console is off and the release goes through the workflow, so the header must show the
    // workflow's panel in place of Panel36.
    console(k, 0, 1);
    k.altera(8, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreConferencia(f);
        EXPECT_TRUE(f.pnlWorkflow->Visible());
        EXPECT_FALSE(f.Panel36->Visible());
        EXPECT_EQ(f.btnProtocolo->Left, 646);
        // Cancelled: nothing written.
        desisteDaBaixa(k.c.agente, f);
        // Giving up the justification must leave no request behind. The single P found after the
        // next release is therefore that release's own.
        EXPECT_TRUE(pedidos(k, 8).empty());
        baixaComJustificativa(k.c.agente, f, "Sem pedido de compra");
        EXPECT_EQ(pedidos(k, 8), std::vector<std::string>{"P"});
        EXPECT_EQ(f.lblSituacaoWorkflow->Caption(), "Pendente");
        // Locked but for new, save, exit and the reopening of divergences.
        EXPECT_TRUE(f.B_Grava->Enabled());
        EXPECT_TRUE(f.B_Novo->Enabled());
        EXPECT_TRUE(f.B_Sair->Enabled());
        EXPECT_TRUE(f.b_reabrir->Enabled());
        EXPECT_FALSE(f.b_baixar->Enabled());
        EXPECT_FALSE(f.b_conferir_nota->Enabled());
        EXPECT_FALSE(f.edtNotaEntrada->Enabled());
        EXPECT_FALSE(f.FecharNota1->Enabled);
        EXPECT_TRUE(f.ReabrirDivergncias1->Enabled);
    });
    // The justification is stored on the invoice as soon as the request is made, without waiting
    // for the approver.
    EXPECT_EQ(texto(k, "SELECT JUSTIFICATIVA_BAIXA_DIVERGEN FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 8"),
              "Sem pedido de compra");
    EXPECT_EQ(k.situacao(8), "V") << "the workflow never changes the status";
    // An older rejected request and a newer pending one: the newer decides, the header stays locked.
    k.s().execute("UPDATE KORVA_MAT.APROVACAO_DIVERGENCIA_WORKFLOW SET SITUACAO = 'R'");
    k.s().execute("INSERT INTO KORVA_MAT.APROVACAO_DIVERGENCIA_WORKFLOW (ID_APROVACAO_DIVERG_WORKFLOW, SEQUENCIAL_NOTA_ENTRADA, DATA,"
                  " USUARIO, SITUACAO) VALUES (100, 8, SYSDATE, 'ANA', 'P')");
    k.altera(8, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreConferencia(f);
        EXPECT_FALSE(f.b_conferir_nota->Enabled());
        EXPECT_TRUE(f.b_reabrir->Enabled());
        // The approver rejects it: "Rea&brir Divergências" frees the header, the status stays.
        k.s().execute("UPDATE KORVA_MAT.APROVACAO_DIVERGENCIA_WORKFLOW SET SITUACAO = 'R' WHERE ID_APROVACAO_DIVERG_WORKFLOW = 100");
        // The rejection was written directly to the database while the header was open. This
        // button reads the request again, and the caption turns from Pendente to Reprovado.
        ui::user::press(f, "b_reabrir");
        EXPECT_EQ(f.lblSituacaoWorkflow->Caption(), "Reprovado");
        // The two buttons change places: with the request rejected a new release can be asked for,
        // and there is nothing left to reopen.
        EXPECT_TRUE(f.b_baixar->Enabled());
        EXPECT_FALSE(f.b_reabrir->Enabled());
        EXPECT_TRUE(f.FecharNota1->Enabled);
        EXPECT_FALSE(f.ReabrirDivergncias1->Enabled);
        EXPECT_TRUE(f.edtTotalProdutos->Enabled());
        EXPECT_FALSE(f.edtCodigoFornecedor->Enabled()) << "the party stays as the lock left it";
    });
    EXPECT_EQ(k.situacao(8), "V");
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// The release buttons are found on the invoice's divergences, the send for analysis on the purchase
// ones; freeing the header under the workflow frees the release's buttons, not the tool bar's: the
// payment protocol stays for a closed invoice.
TEST(InvoicesCabecalhoConferencia, TheReleaseButtonsStandOnTheDivergenceSheets) {
    // The console and the workflow are both on here, so the purchase sheet and the release buttons
    // exist together and their places can be told apart.
    CenarioCabecalho k;
    semTotalDeProdutos(k, 8);
    console(k, 1, 1);
    k.altera(8, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        for (const char* botao : {"b_baixar", "b_reabrir", "b_EnviarAnalise"}) {
            SCOPED_TRACE(botao);
            // The scripted user can press only what is within reach on the open tab; elsewhere the
            // press fails with AgentFailure. That failure is how the buttons' places are checked.
            EXPECT_THROW(ui::user::press(f, botao), ui::AgentFailure) << "not on the items tab";
        }
        EXPECT_FALSE(f.btnProtocolo->Enabled()) << "an invoice with warnings has no payment protocol";
        abreConferencia(f);
        EXPECT_TRUE(f.b_baixar->Enabled());
        EXPECT_FALSE(f.b_reabrir->Enabled());
        EXPECT_FALSE(f.btnProtocolo->Enabled());
        EXPECT_THROW(ui::user::press(f, "b_EnviarAnalise"), ui::AgentFailure) << "on the purchase divergences";
        abreSubAba(f, f.tbsDivergenciaCompra);
        EXPECT_THROW(ui::user::press(f, "b_baixar"), ui::AgentFailure) << "on the invoice's divergences";
        // The button is in reach on this sheet but disabled. No occurrence was written for invoice
        // 8, so the sheet has no row to send.
        EXPECT_FALSE(f.b_EnviarAnalise->Enabled()) << "no purchase divergence to send";
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// The products total is left as it is and an item without a material is added, so the invoice has
// a mandatory divergence and the release must stop before it asks for a justification.
TEST(InvoicesCabecalhoConferencia, TheWorkflowRefusesMandatoryDivergences) {
    CenarioCabecalho k;
    console(k, 0, 1);
    k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                  " QUANTIDADE, VALOR_TOTAL) VALUES (9001, 8, NULL, 1, 1)");
    k.altera(8, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreConferencia(f);
        k.c.agente.expectMessage(ui::mtInformation, kBaixaPeloWorkflowComObrigatorias, {mrOk}, mrOk);
        ui::user::press(f, "b_baixar");
    });
    // The refusal has to come before the request is written, otherwise the header would be locked
    // waiting for an approval that cannot be given.
    EXPECT_TRUE(pedidos(k, 8).empty());
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

}  // namespace

namespace {

// The components of composed product 20 on invoice 5, each with the quantities one source gives it.
TEST(InvoicesCabecalhoConferencia, TheDetailLevelShowsReturnsAdjustmentsBatchesAndReceptionByMaterial) {
    // Each quantity column is fed from a table of its own, and the seeded figures differ, so a
    // value that lands in the wrong column or material shows up in the compared lines.
    CenarioCabecalho k;
    // The statements run in the order listed, with parents ahead of the rows that refer to them:
    // materials before products, products before the composition, notes before their returns.
    for (const char* sql : {
             "INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) VALUES (20, 'CARCACA'), (21, 'TRASEIRO'), (22, 'MIUDOS')",
             "INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO, CODIGO_UNIDADE_MEDIDA) VALUES"
             " (20, 20, 'CARCACA', 'KG'), (21, 21, 'TRASEIRO', 'KG'), (22, 22, 'MIUDOS', 'UN')",
             "INSERT INTO KORVA_VEN.COMPOSICAO (ID_COMPOSICAO, CODIGO_PRODUTO_PAI, CODIGO_PRODUTO_FILHO, QUANTIDADE) VALUES"
             " (1, 20, 21, 2), (2, 20, 22, 1)",
             "INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE,"
             " VALOR_TOTAL) VALUES (9301, 5, 20, 100, 10)",
             // A return issued for the invoice, and one still in typing that does not count.
             "INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, SITUACAO) VALUES"
             " (9501, 9501, 1, 'I'), (9502, 9502, 1, 'D')",
             "INSERT INTO KORVA_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_SAIDA) VALUES (1, 9501), (2, 9502)",
             "INSERT INTO KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO (ID_ENTRADA_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_DEVOLUCAO)"
             " VALUES (1, 5, 1), (2, 5, 2)",
             "INSERT INTO KORVA_MAT.ITEM_NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIA, CODIGO_MATERIAL, QUANTIDADE_DIGITADA,"
             " QUANTIDADE_CAIXA_DIGITADA) VALUES (1, 1, 21, 12.5, 3), (2, 1, 21, 99, 99)",
             "INSERT INTO KORVA_MAT.CONTA_CORRENTE_ESTOQUE_AJUSTE (ID_CONTA_CORRENTE_ESTOQUE_AJUSTE, SEQUENCIAL_NOTA_ENTRADA,"
             " CODIGO_MATERIAL, QUANTIDADE, OPERACAO, SEQUENCIAL_ITEM_ENTRADA) VALUES (1, 5, 21, 2, 'E', 9301), (2, 5, 22, 4, 'S', 9301)",
             // Goods back through a return batch of the invoice's bulletin, and received by material.
             "INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_ENTRADA, OPERACAO) VALUES (9601, 5, 'P')",
             "INSERT INTO KORVA_VEN.LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, ID_BOLETIM_OCORRENCIA_DEV) VALUES (1, 9601)",
             "INSERT INTO KORVA_VEN.ITEM_LOTE_DEVOLUCAO (ID_ITEM_LOTE_DEVOLUCAO, ID_LOTE_DEVOLUCAO, CODIGO_PRODUTO, QUANTIDADE, PESO)"
             " VALUES (1, 1, 21, 1, 5)",
             "INSERT INTO KORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_NOTA_ENTRADA, SERIE)"
             " SELECT 9301, 1, NOTA_ENTRADA, SERIE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 5",
             "INSERT INTO KORVA_VEN.ITEM_RECEPCAO_MATERIAL (ID_ITEM_RECEPCAO_MATERIAL, ID_RECEPCAO_PRODUTO, CODIGO_PRODUTO,"
             " QUANTIDADE, PESO) VALUES (1, 9301, 22, 6, 0)",
         })
        k.s().execute(sql);
    // Both lists are declared outside the handler so that they can be compared after the header
    // has closed.
    std::vector<std::string> linhas, colunas;
    k.altera(5, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreConferencia(f);
        auto& d = f.Q_DivergenciaRecepcaoFisicaDet;
        ASSERT_TRUE(d.Active());
        // Each row becomes one text of parent, component and six quantities. std::to_string writes
        // six decimals, so 12.5 reads 12.500000.
        for (d.First(); !d.Eof(); d.Next()) {
            std::string l = d.FieldByName("MATERIAL_PAI").AsString() + "|" + d.FieldByName("PRODUTO").AsString();
            for (const char* c : {"QTDE_RECEPCAO", "PESO_RECEPCAO", "QTDE_DEVOLUCAO", "PESO_DEVOLUCAO", "QTDE_AJUSTE_ENTRADA",
                                  "QTDE_AJUSTE_SAIDA"})
                l += "|" + std::to_string(d.FieldByName(c).AsFloat());
            linhas.push_back(l);
        }
        // The detail columns belong to the grid's first level and not to the grid itself; at(0)
        // throws if that level is missing.
        for (const auto& c : f.grd_RecepcaoFisica->Levels.at(0).Columns) colunas.push_back(c.FieldName);
    });
    // The order of the detail rows is not what is checked here, so they are sorted before the
    // comparison.
    std::sort(linhas.begin(), linhas.end());
    // For component 21, the return batch gives 1 and 5, the issued return 3 boxes and 12.5, and
    // the incoming adjustment 2. The 99s of the return still in typing are left out, and the 2
    // units per parent of the composition do not multiply anything. Component 22 has 6 received
    // and 4 adjusted out.
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          "20|21|1.000000|5.000000|3.000000|12.500000|2.000000|0.000000",
                          "20|22|6.000000|0.000000|0.000000|0.000000|0.000000|4.000000",
                      }))
        << testing::PrintToString(linhas);
    // The complement columns have no seeded data, so for them only their presence in the grid is
    // checked.
    for (const char* c : {"QTDE_DEVOLUCAO", "PESO_DEVOLUCAO", "QTDE_COMPLEMENTO", "PESO_COMPLEMENTO", "QTDE_AJUSTE_ENTRADA",
                          "QTDE_AJUSTE_SAIDA"})
        EXPECT_NE(std::find(colunas.begin(), colunas.end(), c), colunas.end()) << c;
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// Outside Paraguay a title number of digits prints as a number.
TEST(InvoicesCabecalhoConferencia, TheProtocolPrintsANumericTitleNumberWithoutLeadingZeros) {
    // The country is left as the scenario sets it. The title number is one also used in the
    // Paraguayan case, so only the country changes how it prints.
    CenarioCabecalho k;
    k.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, NUMERO_TITULO,"
                  " VALOR, DATA_VENCIMENTO, ORIGEM) SELECT 9101, 1, 17, '00112312345672', 10, DATA_ENTRADA + 60, 'N'"
                  " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
    std::string pagina;
    k.altera(17, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        k.c.agente.expectForm("TF_Preview", [&](ui::Form& d) {
            auto& p = static_cast<shell::forms::TF_Preview&>(d);
            // Without this guard a preview with no pages would be read at a page that does not
            // exist; with it the text stays empty and the first search below fails.
            if (p.ppViewer1->PageCount() > 0) pagina = p.ppViewer1->Device.PageAt(1).text;
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "btnProtocolo");
    });
    EXPECT_NE(pagina.find("112312345672"), std::string::npos) << pagina;
    // The number without zeros is also contained in the padded one, so the check above would pass
    // either way. This one proves that the two leading zeros are gone.
    EXPECT_EQ(pagina.find("00112312345672"), std::string::npos) << pagina;
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

}  // namespace
