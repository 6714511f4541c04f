// The conference tab of the first-generation header: the write-off of the divergences (its refusals,
// the second user's login, the justification), the payment protocol and the physical-reception views.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "database/Fixture.h"
#include "platform/data/EditMask.h"
#include "platform/print/PrinterDevice.h"
#include "tests/invoices/BaixaDivergencias.h"
#include "tests/invoices/PeerReclassificacao.h"
#include "tests/invoices/ProtocoloPagamento.h"
#include "primeira_geracao_fechamento_cenario.h"
#include "shell/forms/U_Preview.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe;
using ui::mrOk;

TEST(InvoicesPrimeiraGeracaoConferencia, WriteOffWithJustificationClosesTheInvoiceAndPostsOnce) {
    // Declared before the scenario, so it is destroyed after it: the scenario works on the
    // database file that the peer supplies.
    PeerReclassificacao peer;
    CenarioV1 v(peer.arquivo());
    auto& s = v.s();
    v.webhookComItemComposto(8);
    peer.habilita(s, 8);
    // The item was created with a copy of the invoice's total, so both are set to zero to keep
    // them equal.
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 8");
    s.execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET VALOR_TOTAL = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 8");
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA (ID_NOTA_ENTRADA_DIVERGENCIA, SEQUENCIAL_NOTA_ENTRADA, TIPO, SITUACAO,"
              " TIPO_DIVERGENCIA, DESCRICAO) VALUES (900, 8, 'A', 'R', 'OC', 'Prazo da ordem')");
    // With 0 the header asks for the justification itself; the workflow case further down uses 2
    // and gets only a message.
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA_PARAMETROS SET FORMA_BAIXAR_DIVERGENCIA = 0");
    v.altera(8, [&](TF_Nota_Entrada_Detalhe& f) {
        ASSERT_TRUE(f.b_baixar->Enabled());
        // Cancelled: nothing changes.
        desisteDaBaixa(v.c.agente, f);
        // Read from the list's own dataset while the header is still open, so it shows that
        // backing out left the row untouched before the real write-off starts.
        EXPECT_EQ(v.r().FieldByName("SITUACAO").AsString(), "V");
        baixaComJustificativa(v.c.agente, f, "Conferido com o fornecedor");
        EXPECT_EQ(f.Tipo_Operacao, "I");
        EXPECT_EQ(v.r().FieldByName("DESCRICAO_SITUACAO").AsString(), "FECHADA");
        // A second save sends nothing more.
        v.r().FieldByName("OBSERVACOES").SetAsString("depois da baixa");
        // The post count checked at the end covers this save as well: a second post would make the
        // list of posts longer than one.
        f.Grava();
    });
    // Read from the table after the header has closed. Since fecha drops unsaved changes, whatever
    // is found here was really written by the write-off.
    const auto l = s.query("SELECT SITUACAO, USUARIO_BAIXA_DIVERGENCIA, JUSTIFICATIVA_BAIXA_DIVERGEN,"
                           " DATA_BAIXA_DIVERGENCIA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 8");
    EXPECT_EQ(l.rows[0][0].asString(), "F");
    EXPECT_EQ(l.rows[0][1].asString(), s.scalar("SELECT USER FROM DUAL").asString());
    EXPECT_EQ(l.rows[0][2].asString(), "Conferido com o fornecedor");
    // Dates are in days, so 0.01 allows about 14 minutes between the write-off and this check.
    EXPECT_NEAR(l.rows[0][3].asDouble(), s.now(), 0.01);
    // Compares the whole list, so a missing, repeated or additional post fails alike.
    EXPECT_EQ(peer.posts(), std::vector<std::string>{"POST /Reclassificacao 8:insert NE8"});
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    // The streamed part is evaluated only when the expectation fails, and then the list has a
    // first element to show.
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

// Each case builds its own scenario, so a divergence or a setting from one does not carry into the
// next. The invoice has to remain in situation "V" in all of them.
TEST(InvoicesPrimeiraGeracaoConferencia, WriteOffRefusals) {
    {
        SCOPED_TRACE("physical reception with stock control version 2");
        // Version 1 is the counterpart: the same "RF" divergence gets past the refusal and reaches
        // the write-off form, which is cancelled. Without it, a refusal that ignored the version
        // would go unnoticed.
        for (int versao : {2, 1}) {
            CenarioV1 v;
            v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 8");  // only warns
            v.s().execute("UPDATE KORVA.CONFIG_KORVA SET VERSAO_CONTROLE_ESTOQUE = :V", {{"V", versao}});
            v.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA (ID_NOTA_ENTRADA_DIVERGENCIA, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                          " SITUACAO, TIPO_DIVERGENCIA, DESCRICAO) VALUES (900, 8, 'A', 'R', 'RF', 'Peso recebido')");
            v.altera(8, [&](TF_Nota_Entrada_Detalhe& f) {
                if (versao == 2)
                    v.c.agente.expectMessage(ui::mtWarning, "Não é possível baixar divergências do tipo Recepção Física.", {mrOk}, mrOk);
                else
                    v.c.agente.expectForm("TF_Consulta_Divergencia_Baixar", [&](ui::Form& d) { ui::user::press(d, "B_Cancela"); });
                // Pressed after the expectation is queued, because the message or form comes up
                // during the press itself.
                ui::user::press(f, "b_baixar");
            });
            EXPECT_EQ(v.situacao(8), "V");
            EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        }
    }
    {
        SCOPED_TRACE("workflow mode never shows the write-off's own justification");
        CenarioV1 v;
        v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 8");  // only warns
        v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA_PARAMETROS SET FORMA_BAIXAR_DIVERGENCIA = 2");
        // Type "O" here, where the other write-off cases use "A"; the message expected below is
        // the one for this combination with the workflow mode.
        v.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA (ID_NOTA_ENTRADA_DIVERGENCIA, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                      " SITUACAO, TIPO_DIVERGENCIA, DESCRICAO) VALUES (900, 8, 'O', 'R', 'OC', 'Preço')");
        v.altera(8, [&](TF_Nota_Entrada_Detalhe& f) {
            // Only this message is queued and no justification form, so the press has to end with
            // the message.
            v.c.agente.expectMessage(ui::mtInformation, kBaixaPeloWorkflowComObrigatorias, {mrOk}, mrOk);
            ui::user::press(f, "b_baixar");
        });
        EXPECT_EQ(v.situacao(8), "V");
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    }
}

// With the login switch a user of the company's list confirms the write-off (typed in lower case);
// a cancelled login stops silently, a user off the list is refused.
TEST(InvoicesPrimeiraGeracaoConferencia, ASecondUserOnTheCompanysListConfirmsTheWriteOff) {
    // The process id keeps test processes running side by side from sharing one file.
    const std::string arquivo =
        (std::filesystem::temp_directory_path() / ("zv_v1_baixa_" + std::to_string(::getpid()) + ".db")).string();
    // Clears what an earlier run with the same process id may have left; removing a file that does
    // not exist is not an error.
    std::filesystem::remove(arquivo);
    {
        // The inner block ends the scenario, and with it the use of the file, before the file is
        // deleted below.
        CenarioV1 v(arquivo);
        v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 8");  // only warns
        usuarioDaBaixa(v.s());
        v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA_PARAMETROS SET FORMA_BAIXAR_DIVERGENCIA = 0");
        const auto login = [&] { confirmaLoginDaBaixa(v.c.agente); };
        // Two presses in one turn. The first login is cancelled and no message is queued after it,
        // which is how the silent stop is checked; the second login goes through, but the user is
        // not yet on the list and gets the warning.
        v.altera(8, [&](TF_Nota_Entrada_Detalhe& f) {
            v.c.agente.expectForm("TF_Login_Confirmacao", [](ui::Form& d) { ui::user::press(d, "B_Cancela"); });
            ui::user::press(f, "b_baixar");
            login();
            v.c.agente.expectMessage(ui::mtWarning, kUsuarioSemPermissaoBaixa, {mrOk}, mrOk);
            ui::user::press(f, "b_baixar");
        });
        EXPECT_EQ(v.situacao(8), "V");
        // The only change between the two turns, so the different outcome comes from the list
        // entry alone.
        v.s().execute("INSERT INTO KORVA_MAT.PARAMETRO_MATERIAIS_USUARIO_CP (CODIGO_EMPRESA, USUARIO) VALUES (1, 'JOAO')");
        v.altera(8, [&](TF_Nota_Entrada_Detalhe& f) {
            // The login is queued ahead of the write-off's own forms, since it has to be confirmed
            // before the justification is asked for.
            login();
            baixaComJustificativa(v.c.agente, f, "Liberada pelo comprador");
        });
        EXPECT_EQ(v.situacao(8), "F");
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.pending());
        EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    }
    std::filesystem::remove(arquivo);
}

// Runs the protocol twice on invoice 17, first with nothing to print and then with three payables,
// of which two belong on the page.
TEST(InvoicesPrimeiraGeracaoConferencia, ProtocolListsThePayablesOfTheInvoice) {
    CenarioV1 v;
    auto& s = v.s();
    // The list reads the company's country when it opens.
    s.execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
    // No payable exists yet for the invoice, so the button warns, and the query must not be left
    // open afterwards.
    v.altera(17, [&](TF_Nota_Entrada_Detalhe& f) {
        ASSERT_TRUE(f.btnProtocolo->Enabled());
        v.c.agente.expectMessage(ui::mtWarning, "Não existe Protocolo a ser impresso!", {mrOk}, mrOk);
        ui::user::press(f, "btnProtocolo");
        EXPECT_FALSE(f.Q_Protocolo.Active());
    });
    // Wipes the bank and salesperson of every existing supplier, so that payee 9600, added next,
    // is the only one with either. The counts of one at the end depend on it.
    s.execute("UPDATE KORVA_MAT.FORNECEDOR SET CODIGO_BANCO = 0, NOME_VENDEDOR = NULL");
    s.execute("INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (341, 'BANCO ITAU')");
    s.execute("INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, CODIGO_BANCO, CODIGO_AGENCIA, CONTA_CORRENTE_FORNECEDOR,"
              " NOME_VENDEDOR) VALUES (9600, 'FAVORECIDO LTDA', '11222333000181', 341, '1234', '98765', 'CARLOS VENDAS')");
    // Carrying the key, linked through the due dates (of another invoice's key), and an advance.
    s.execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, NUMERO_TITULO,"
              " VALOR, DATA_VENCIMENTO, ORIGEM, CODIGO_FORNECEDOR) SELECT 9101, 1, 17, '00112312345672', 10, DATA_ENTRADA + 60, 'N',"
              " CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
    // Its own key is invoice 1, so only the due-date row below ties it to invoice 17. It has the
    // higher id but falls due 30 days after entry against 60 for 9101, so listing by id would put
    // the two the wrong way round.
    s.execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, NUMERO_TITULO,"
              " VALOR, DATA_VENCIMENTO, ORIGEM, CODIGO_FORNECEDOR, CODIGO_FAVORECIDO) SELECT 9102, 1, 1, '00112312345671', 20,"
              " DATA_ENTRADA + 30, 'N', CODIGO_FORNECEDOR, 9600 FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
    s.execute("INSERT INTO KORVA_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (17, 9102, 20)");
    // Carries the key of invoice 17, so a search by key alone would pick it up; its origin "A" is
    // what has to keep it out.
    s.execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, NUMERO_TITULO,"
              " VALOR, DATA_VENCIMENTO, ORIGEM) VALUES (9103, 1, 17, '99999999999999', 5, SYSDATE, 'A')");
    const std::string numero = v.coluna(17, "NOTA_ENTRADA").asString();
    ProtocoloVisto visto;
    // The printing happens inside the turn, while the header is open; what was seen is kept in
    // visto and examined after it closes.
    v.altera(17, [&](TF_Nota_Entrada_Detalhe& f) {
        visto = imprimeProtocolo(v.c.agente, f);
        EXPECT_FALSE(f.Q_Protocolo.Active());
    });
    EXPECT_EQ(visto.relatorio, "ppProtocolo");
    const std::string& pagina = visto.pagina;
    // Counts occurrences by moving on one character after each match, so overlapping ones count
    // too: "aa" is found twice in "aaa".
    const auto vezes = [](const std::string& texto, const std::string& parte) {
        int n = 0;
        for (auto i = texto.find(parte); i != std::string::npos; i = texto.find(parte, i + 1)) ++n;
        return n;
    };
    // The 14 digits are printed in groups of 3, 3, 7 and 1, so 00112312345671 reads
    // 001-123-1234567-1.
    const auto primeiro = pagina.find("001-123-1234567-1"), segundo = pagina.find("001-123-1234567-2");
    // These stop the test, because comparing positions means nothing when one of them is npos.
    ASSERT_NE(primeiro, std::string::npos) << pagina;
    ASSERT_NE(segundo, std::string::npos) << pagina;
    EXPECT_LT(primeiro, segundo) << "by due date";
    EXPECT_EQ(pagina.find("99999999999999"), std::string::npos) << "advances never";
    EXPECT_NE(pagina.find("341 - BANCO ITAU"), std::string::npos);
    // The invoice number is put through the mask here too, as the page shows it formatted and not
    // as stored.
    EXPECT_NE(pagina.find(data::FormatMaskText("000-###-#######;0;_", numero)), std::string::npos) << pagina;
    // The second band of each run goes without the cut line, in the preview and on paper alike; only the
    // payee with a salesperson and a bank shows them.
    EXPECT_EQ(visto.ultimoCorte, (std::vector<bool>{false, false}));
    // One printed entry, identical to the text of the preview.
    EXPECT_EQ(visto.impressas, std::vector<std::string>{pagina}) << "the paper reads as the preview";
    // Two payables are printed but the label appears once, so it is left out for the payee without
    // a salesperson, not printed empty.
    EXPECT_EQ(vezes(pagina, "Vendedor:"), 1) << pagina;
    EXPECT_EQ(vezes(pagina, "CARLOS VENDAS"), 1) << pagina;
    EXPECT_EQ(vezes(pagina, "Agência:"), 1) << pagina;
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.pending());
}

// The comparison with the physical reception: the tolerance's text, the components of a composed
// product under it (weights only in kilograms), and the weight difference's colour.
TEST(InvoicesPrimeiraGeracaoConferencia, ReceptionViewsShowTheToleranceTheComponentsAndTheDifference) {
    CenarioV1 v;
    auto& s = v.s();
    // Invoice 3: the composed product 20 (material 20) with components 21 (KG) and 22 (UN).
    s.execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) VALUES (20, 'CARCACA'), (21, 'TRASEIRO'), (22, 'MIUDOS')");
    s.execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO, CODIGO_UNIDADE_MEDIDA) VALUES"
              " (20, 20, 'CARCACA', 'KG'), (21, 21, 'TRASEIRO', 'KG'), (22, 22, 'MIUDOS', 'UN'), (23, 23, 'AVULSO', 'KG')");
    s.execute("INSERT INTO KORVA_VEN.COMPOSICAO (ID_COMPOSICAO, CODIGO_PRODUTO_PAI, CODIGO_PRODUTO_FILHO, QUANTIDADE) VALUES"
              " (1, 20, 21, 2), (2, 20, 22, 1)");
    s.execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE,"
              " QUANTIDADE_UND, VALOR_TOTAL) VALUES (9301, 3, 20, 100, 4, 10)");
    // With no limit set, the tolerance has to read as zero per cent and not as blank.
    s.execute("UPDATE KORVA_VEN.PARAMETROS SET LIMITE_QUEBRA_PESO = NULL");
    // The reception is tied to the invoice by number, series and the supplier's entity, not by its
    // key, so these are copied from invoice 3 to make the two meet.
    s.execute("INSERT INTO KORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_NOTA_ENTRADA, SERIE, ID_ENTIDADE)"
              " SELECT 9301, 1, N.NOTA_ENTRADA, N.SERIE, F.ID_ENTIDADE FROM KORVA_MAT.NOTA_ENTRADA N"
              " JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR WHERE N.SEQUENCIAL_NOTA_ENTRADA = 3");
    // Component 21 comes in two rows, of 40 and 19, to show the grouping. Product 23 is in neither
    // the invoice item nor the composition, so it must stand apart.
    s.execute("INSERT INTO KORVA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, CODIGO_PRODUTO, QUANTIDADE,"
              " PESO) VALUES (1, 9301, 20, 4, 98.5), (2, 9301, 21, 2, 40), (3, 9301, 21, 1, 19), (4, 9301, 22, 3, 7), (5, 9301, 23, 1, 5)");
    v.altera(3, [&](TF_Nota_Entrada_Detalhe& f) {
        f.CarregaConferencia();
        auto& m = f.Q_DivergenciaRecepcaoFisica;
        // The checks that follow read the current row, so there must be exactly one: the single
        // composed item.
        ASSERT_EQ(m.RecordCount(), 1);
        EXPECT_EQ(m.FieldByName("TOLERANCIA_DESC").AsString(), "    0,00%");
        EXPECT_EQ(m.FieldByName("PRODUTO").AsString(), "20 - CARCACA");
        auto& d = f.Q_DivergenciaRecepcaoFisicaDet;
        std::vector<std::string> linhas;
        // The third value counts reception rows and not their quantities: 21 gives 2 although its
        // quantities add up to 3, and 20 gives 1 with a quantity of 4. The weight of 21 is 40 + 19
        // = 59, while the 7 received of 22 shows as 0 because its unit is not the kilogram.
        for (d.First(); !d.Eof(); d.Next())
            linhas.push_back(d.FieldByName("CODIGO_MATERIAL_PAI").AsString() + "|" + d.FieldByName("PRODUTO").AsString() + "|" +
                             d.FieldByName("QTDE_RECEPCAO").AsString() + "|" + d.FieldByName("PESO_RECEPCAO").AsString());
        // Sorted so that the comparison does not depend on the order in which the dataset returns
        // the rows.
        std::sort(linhas.begin(), linhas.end());
        // The parent itself, its components grouped (the KG one sums its weights, the UN one shows none),
        // and the unrelated product under its own material.
        EXPECT_EQ(linhas, (std::vector<std::string>{"20|    20 - CARCACA|1|98,5", "20|    21 - TRASEIRO|2|59", "20|    22 - MIUDOS|1|0",
                                                    "23|    23 - AVULSO|1|5"}))
            << testing::PrintToString(linhas);
        EXPECT_TRUE(f.cxGrdRecepcaoFisica->Expanded(1));
        // The weight difference: negative red and bold (also between -1 and 0), otherwise black.
        int coluna = -1;
        // Looked up by field name, so that moving columns around does not break the test. The
        // assertion below stops it if the column is gone, before -1 is used as an index.
        for (std::size_t i = 0; i < f.cxGrdRecepcaoFisica->Columns.size(); ++i)
            if (f.cxGrdRecepcaoFisica->Columns[i].FieldName == "DIFERENCA_PESO") coluna = int(i);
        ASSERT_GE(coluna, 0);
        // "-0,5000" is the delicate case: its whole part is zero, so a check that looked only at
        // the whole number would lose the sign and paint it black.
        for (auto [texto, negativo] : {std::pair{"-1,5000", true}, std::pair{"-0,5000", true}, std::pair{"0,0000", false},
                                       std::pair{"2,0000", false}}) {
            ui::CellDraw c;
            c.Column = coluna;
            c.Text = texto;
            f.RecepcaoFisicaDBDifPesoCustomDrawCell(*f.cxGrdRecepcaoFisica, c);
            EXPECT_EQ(c.Font.color, negativo ? ui::clRed : ui::clBlack) << texto;
            EXPECT_EQ(c.Font.bold, negativo) << texto;
        }
        // Selection wins over the sign: the value is negative, yet the text must be white on the
        // selection background and not red.
        ui::CellDraw focada;
        focada.Column = coluna;
        focada.Text = "-1,0000";
        focada.Selected = true;
        f.RecepcaoFisicaDBDifPesoCustomDrawCell(*f.cxGrdRecepcaoFisica, focada);
        EXPECT_EQ(focada.Font.color, ui::clWhite);
        EXPECT_EQ(focada.Background, ui::Color(6956042));
    });
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}
