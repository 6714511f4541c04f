// Closing and reopening an invoice on the real header: the status the database's validation gives,
// the tax-authority status of the key and the awareness manifest, the refusals and what they leave
// untouched, the payables' approval on reopening and the status put back when the save fails.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/invoices/CenarioCabecalho.h"
#include "tests/invoices/PeerReclassificacao.h"
#include "invoices/first_generation/CabecalhoNotaEntradaDetalhe.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/RegistroArea.h"
#include "invoices/header/SubformulariosCabecalho.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "invoices/rules/U_Consulta_Divergencia.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrOk;

namespace {

// These three helpers read through the scenario's own session, so expected values come from the
// rows the test really has, not from constants copied out of the fixture. The sequence numbers
// joined into the SQL are ints turned to text; values that are strings go through bind parameters
// elsewhere.
double valor(CenarioCabecalho& k, const std::string& sql) { return k.s().scalar(sql).asDouble(); }
std::string texto(CenarioCabecalho& k, const std::string& sql) { return k.s().scalar(sql).asString(); }
std::string chaveDe(CenarioCabecalho& k, int nota) {
    return texto(k, "SELECT CHAVE_ACESSO_NFE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = " + std::to_string(nota));
}

// One item of the invoice worth `total`.
void item(CenarioCabecalho& k, int nota, double total, int material = 9001) {
    // The insert runs only when the material is missing, so several items, or two calls in one
    // scenario, can share material 9001 without inserting it twice. The description matters too:
    // the closing copies it into the payables' observation, where a test compares the whole text.
    k.s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) SELECT :M, 'PARAFUSO SEXTAVADO' FROM DUAL"
                  " WHERE NOT EXISTS (SELECT 1 FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :M)",
                  {{"M", material}});
    // The quantity is fixed at 1, so the same :T serves as unit value and as total and the two
    // agree for any amount.
    k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                  " QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) VALUES (KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL, :N, :M, 1, :T, :T)",
                  {{"N", nota}, {"M", material}, {"T", total}});
}

// Gives the invoice one item worth exactly its stored products total, so items and header agree
// and the closing can reach "F". An item of 1.0 is used instead where a mismatch is wanted.
void itemDoTotal(CenarioCabecalho& k, int nota) {
    item(k, nota, valor(k, "SELECT TOTAL_PRODUTOS FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = " + std::to_string(nota)));
}

// The divergence dialog of a closing: how many rows it lists.
void esperaDialogo(CenarioCabecalho& k, int& linhas) {
    // The handler runs later, when the closing opens the dialog, so this must be called before the
    // button is pressed. It writes to the caller's variable by reference, which therefore has to
    // outlive the press. Closing the dialog inside the handler hands control back to the closing.
    k.c.agente.expectForm("TF_Consulta_Divergencia_Detalhe_Novo", [&](ui::Form& d) {
        linhas = static_cast<invoices::TF_Consulta_Divergencia_Detalhe_Novo&>(d).Q_Compra.RecordCount();
        d.Close();
    });
}

// One button serves both directions; the form's state decides whether it closes or reopens. Tests
// that depend on the direction check the caption first, "&Fechar Nota" or "&Reabrir Nota".
void fecha(TF_Nota_Entrada_Detalhe_Novo& f) { ui::user::press(f, "b_conferir_nota"); }

// The clerk of the reopening, who notes at each message box whether the database holds a transaction
// open and what the IN-list of the titles holds.
struct ClerkDaReabertura : ui::ScriptedAgent {
    // The session is held by reference and not owned, so the clerk may not outlive the scenario it
    // was built from.
    db::Session& s;
    std::vector<std::string> vistos;
    explicit ClerkDaReabertura(db::Session& sessao) : s(sessao) {}
    int message(const ui::MessageRequest& r) override {
        // The note is taken before the base class answers, so it shows the database as it is while
        // the box is waiting. An entry reads like "fora, chave 10: 0", and later checks rely on
        // that exact wording or on its first word, "fora" or "em transação".
        vistos.push_back(std::string(s.inTransaction() ? "em transação" : "fora") + ", chave 10: " +
                         s.scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10").asString());
        return ScriptedAgent::message(r);
    }
};

// Each row prepares invoice 3 in a fresh scenario, presses the button and compares twice: the
// form's fields while it is still open, then the stored status once altera has returned. A row
// thus catches a screen that disagrees with the database.
TEST(InvoicesCabecalhoFechamento, TheValidationsCountsGiveTheStatus) {
    struct Caso {
        const char* nome;
        std::function<void(CenarioCabecalho&)> prepara;
        const char* situacao;
        const char* descricao;
        int linhasDialogo;  // -1: no dialog
    };
    const Caso casos[] = {
        {"only resolved rows",
         [](CenarioCabecalho& k) {
             itemDoTotal(k, 3);
             // Without this row the invoice would have nothing to list; with it, the case proves
             // that a divergence in situation 'R' neither holds back the "F" nor opens the dialog.
             k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA (ID_NOTA_ENTRADA_DIVERGENCIA, SEQUENCIAL_NOTA_ENTRADA,"
                           " TIPO, SITUACAO, TIPO_DIVERGENCIA, DESCRICAO) VALUES (900, 3, 'O', 'R', 'OC', 'Preço da ordem')");
         },
         "F", "FECHADA", -1},
        {"an unresolved mandatory row", [](CenarioCabecalho& k) { item(k, 3, 1.0); }, "D", "DIVERGÊNCIAS", 1},
        {"no items against a products total", [](CenarioCabecalho&) {}, "D", "DIVERGÊNCIAS", 1},
        {"a warning only (no items, no products total)",
         [](CenarioCabecalho& k) {
             // Zeroing the products total removes the mismatch that gives the previous row its
             // "D". The invoice still has no items, which by itself yields only the warning status
             // "V".
             k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 3");
         },
         "V", "ADVERTÊNCIAS", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CenarioCabecalho k;
        c.prepara(k);
        // Starts at the value the table uses for "no dialog", so one comparison after the press
        // covers both outcomes: it stays -1 if no dialog was handled, and otherwise holds the
        // number of listed rows.
        int linhas = -1;
        k.altera(3, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            // A failed ASSERT inside this lambda leaves the lambda only, not the test, so the
            // checks after altera still run and may report follow-on failures.
            ASSERT_EQ(f.b_conferir_nota->Caption(), "&Fechar Nota");
            if (c.linhasDialogo >= 0) esperaDialogo(k, linhas);
            fecha(f);
            EXPECT_EQ(f.Tipo_Operacao, "I");
            EXPECT_EQ(f.EnviaWebHooks, std::string(c.situacao) == "F" ? "S" : "N") << "the webhook is armed by a closing only";
            // The release button follows the outcome: it stays enabled after "D" and "V", where
            // something is left to release, and is disabled once the invoice is "F".
            EXPECT_EQ(f.b_baixar->Enabled(), std::string(c.situacao) != "F");
            EXPECT_EQ(f.Registro().FieldByName("DESCRICAO_SITUACAO").AsString(), c.descricao);
        });
        EXPECT_EQ(k.situacao(3), c.situacao);
        EXPECT_EQ(linhas, c.linhasDialogo);
        EXPECT_TRUE(k.c.agente.done());
        // The streamed text is evaluated only when the expectation fails, that is when the list
        // has an entry, so front() is not called on an empty vector.
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}

// A closing lists the items in the payables' observations; a reopening takes the list off again.
TEST(InvoicesCabecalhoFechamento, ClosingListsTheItemsInTheTitlesAndReopeningRemovesThem) {
    CenarioCabecalho k;
    // The item must match the products total, or the closing would end in "D" and the reopening
    // half of the test would have nothing to reopen.
    itemDoTotal(k, 3);
    k.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, VALOR,"
                  " OBSERVACAO, ORIGEM) VALUES (9100, 1, 3, 10, 'Parcela única', 'N')");
    k.altera(3, [&](TF_Nota_Entrada_Detalhe_Novo& f) { fecha(f); });
    ASSERT_EQ(k.situacao(3), "F");
    const std::string obs = texto(k, "SELECT OBSERVACAO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 9100");
    EXPECT_EQ(obs, "Parcela única Itens: 9001 - PARAFUSO SEXTAVADO");
    // The form is opened a second time so that the caption and the direction come from the stored
    // "F" and not from what the first form still held.
    k.altera(3, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_EQ(f.b_conferir_nota->Caption(), "&Reabrir Nota");
        fecha(f);
        EXPECT_EQ(f.Tipo_Operacao, "D");
    });
    EXPECT_EQ(k.situacao(3), "A");
    // Comparing with the full original text proves that the separating space before "Itens:" goes
    // away together with the list, so repeated closings and reopenings do not lengthen the
    // observation.
    EXPECT_EQ(texto(k, "SELECT OBSERVACAO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 9100"), "Parcela única");
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// Two scenarios share the setup. In the first the key's status stops the closing before any
// awareness event is recorded; in the second the status passes, the event is written, and a later
// check refuses. The order of those steps is what the event counts, 0 and 1, pin down.
TEST(InvoicesCabecalhoFechamento, KeyNotAuthorisedIsRefusedAndAnAuthorisedOneGetsItsAwarenessOnce) {
    const auto eventos = [](CenarioCabecalho& k, const std::string& chave) {
        return k.s().scalar("SELECT COUNT(*) FROM KORVA_NFE.HISTORICO_MANIFESTO WHERE EVENTO = '1' AND CHAVE_ACESSO = :K", {{"K", chave}}).asInt();
    };
    const auto prepara = [](CenarioCabecalho& k, const std::string& situacao) {
        // Switches on the check of the key's status at closing. The consultation row is tied to
        // the invoice by its access key and not by its sequence number, so the key is read from
        // the invoice itself.
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET VALIDA_SITUACAO_NE_FECHAMENTO = 1");
        k.s().execute("INSERT INTO KORVA_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, CHAVE, SITUACAO_NFE)"
                      " VALUES (9100, 1, :K, :S)",
                      {{"K", chaveDe(k, 3)}, {"S", situacao}});
    };
    {
        SCOPED_TRACE("cancelled at the tax authority");
        CenarioCabecalho k;
        // The stored status carries a prefix and a bar, yet the message expected below ends in
        // "CANCELADA!": only the part after the bar is shown. The second scenario stores
        // "AUTORIZADA" with no bar, so both forms are covered.
        prepara(k, "x|CANCELADA");
        const std::string numero = texto(k, "SELECT NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 3");
        const std::string esperado = "Nota de Entrada " + numero + ", Chave de Acesso " + chaveDe(k, 3) +
                                     " não pode ser fechada, pois encontra-se com a situação na sefaz de: CANCELADA!";
        k.altera(3, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            k.c.agente.expectMessage(ui::mtError, esperado, {mrOk}, mrOk);
            fecha(f);
        });
        EXPECT_EQ(k.situacao(3), "A");
        EXPECT_EQ(eventos(k, chaveDe(k, 3)), 0);
        // The XML import's unattended closing raises the same text into the import's box: the import's own
        // tests take a document of a cancelled key through the acquisition dialog and its save.
        EXPECT_TRUE(k.c.agente.done());
    }
    {
        SCOPED_TRACE("authorised, refused later for its emission date");
        CenarioCabecalho k;
        prepara(k, "AUTORIZADA");
        // The missing date is a refusal that comes after the key's check. That lets the test see
        // an event recorded by a closing that did not go through.
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_EMISSAO = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 3");
        k.altera(3, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            k.c.agente.expectMessage(ui::mtError, "Data de Emissão deve ser preenchida! ", {mrOk}, mrOk);
            fecha(f);
            // The second press repeats the whole attempt on the same form. The count of 1 below
            // then shows that the event survives the first refusal and is not written again.
            k.c.agente.expectMessage(ui::mtError, "Data de Emissão deve ser preenchida! ", {mrOk}, mrOk);
            fecha(f);
        });
        EXPECT_EQ(eventos(k, chaveDe(k, 3)), 1) << "recorded once, kept after the refusal";
        EXPECT_EQ(k.situacao(3), "A");
        EXPECT_TRUE(k.c.agente.done());
    }
}

// The refusals of both directions; what the action would write at its end stays as it was.
TEST(InvoicesCabecalhoFechamento, RefusalsLeaveTheInvoiceAndItsSideTablesUntouched) {
    struct Caso {
        const char* nome;
        int nota;
        std::function<void(CenarioCabecalho&)> prepara;
        ui::DialogKind tipo;
        std::string mensagem;
    };
    // Builds the chain by which the refusal finds the inventory: the item's material 9001 belongs
    // to product 9001, which inventory 77 counted. Dates are relative to the entry: for an entry
    // on day 10, the inventory is created on day 11 and its count ends on day 15, so it is later
    // whatever the fixture's date. The 77 reappears in the expected messages.
    const auto inventario = [](CenarioCabecalho& k, int nota) {
        item(k, nota, 1.0);
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ATUALIZA_ESTOQUE_ENTRADA = 'N'");
        k.s().execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO) VALUES (9001, 9001, 'PARAFUSO')");
        k.s().execute("INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (9001, 'CENTRAL', 1)");
        k.s().execute("INSERT INTO KORVA_PCP.PARAMETROS (CODIGO_EMPRESA, UTILIZA_DATA_BASE_INVENTARIO) VALUES (1, 0)");
        k.s().execute("INSERT INTO KORVA_PCP.INVENTARIO (ID_INVENTARIO, CODIGO_ALMOXARIFADO, SITUACAO, DATA_CRIACAO, DATA_FIM_CONTAGEM)"
                      " SELECT 77, 9001, 2, DATA_ENTRADA + 1, DATA_ENTRADA + 5 FROM KORVA_MAT.NOTA_ENTRADA"
                      " WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                      {{"N", nota}});
        k.s().execute("INSERT INTO KORVA_PCP.INVENTARIO_PRODUTO (ID_INVENTARIO, SEQUENCIAL_PRODUTO) VALUES (77, 9001)");
    };
    // Returns a preparation for the given assessment table, whose name also forms its key column,
    // as in ID_APURACAO_ICMS. The period runs from ten days before to ten days after the entry, in
    // whole days, so the entry lies inside it, and DATA_FECHAMENTO marks it closed. The name is
    // captured by value, since the returned lambda runs after this call has ended.
    const auto apuracao = [](const char* tabela) {
        return [tabela](CenarioCabecalho& k) {
            item(k, 17, 1.0);
            k.s().execute(std::string("INSERT INTO KORVA_FIS.") + tabela + " (ID_" + tabela + ", CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL,"
                          " DATA_FECHAMENTO) SELECT 1, 1, TRUNC(DATA_ENTRADA) - 10, TRUNC(DATA_ENTRADA) + 10, SYSDATE"
                          " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
        };
    };
    const Caso casos[] = {
        {"generated by the system", 3,
         [](CenarioCabecalho& k) { k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ORIGEM = 'A' WHERE SEQUENCIAL_NOTA_ENTRADA = 3"); },
         ui::mtWarning, "Essa Nota de Entrada foi gerada automaticamente pelo sistema e não poderá ser reaberta. Por favor Verifique."},
        {"from the accounting API", 17,
         [](CenarioCabecalho& k) {
             k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET IMPORTACAO_ZARVENTO_API = 7 WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
         },
         ui::mtError,
         "Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o cadastro de Manutenção "
         "Nota Entrada! "},
        {"without emission date", 3,
         [](CenarioCabecalho& k) { k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_EMISSAO = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 3"); },
         ui::mtError, "Data de Emissão deve ser preenchida! "},
        {"inventory finalised after the entry, closing", 3, [&](CenarioCabecalho& k) { inventario(k, 3); }, ui::mtError,
         "Atenção! Não é possível Fechar a Nota pois existe o Inventário 77 finalizado com data posterior a data de Entrada da Nota."},
        {"inventory finalised after the entry, reopening", 17, [&](CenarioCabecalho& k) { inventario(k, 17); }, ui::mtError,
         "Atenção! Não é possível Reabrir a Nota pois existe o Inventário 77 finalizado com data posterior a data de Entrada da Nota."},
        {"ICMS assessment closed", 17, apuracao("APURACAO_ICMS"), ui::mtError,
         "Não é possível reabrir a nota porque a Apuração ICMS/IPI deste período já está fechada. Por favor, reabra a apuração para "
         "prosseguir com a reabertura da Nota!"},
        {"PIS/COFINS assessment closed", 17, apuracao("APURACAO_PIS_COFINS"), ui::mtError,
         "Não é possível reabrir a nota porque a Apuração PIS/COFINS deste período já está fechada. Por favor, reabra a apuração "
         "para prosseguir com a reabertura da Nota!"},
        {"both assessments closed", 17,
         [&](CenarioCabecalho& k) {
             // The helper supplies the item and the ICMS row. The second assessment is inserted by
             // hand because calling the helper again would add another item to the invoice.
             apuracao("APURACAO_ICMS")(k);
             k.s().execute("INSERT INTO KORVA_FIS.APURACAO_PIS_COFINS (ID_APURACAO_PIS_COFINS, CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL,"
                           " DATA_FECHAMENTO) SELECT 1, 1, TRUNC(DATA_ENTRADA) - 10, TRUNC(DATA_ENTRADA) + 10, SYSDATE"
                           " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
         },
         ui::mtError,
         "Não é possível reabrir a nota porque as Apurações ICMS/IPI e PIS/COFINS deste período já estão fechadas. Por favor, reabra "
         "as apurações para prosseguir com a reabertura da Nota!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CenarioCabecalho k;
        const std::string nota = std::to_string(c.nota);
        // A bulletin with its return batch, a title carrying the item list and a finished reception.
        k.s().execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_ENTRADA, OPERACAO)"
                      " VALUES (9100, " + nota + ", 'I')");
        // The finishing user 'OUTRO' and the old date are markers: if a refused action still wrote
        // its end-of-process data here, the user would no longer read 'OUTRO'. The reception below
        // is marked the same way.
        k.s().execute("INSERT INTO KORVA_VEN.LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, ID_BOLETIM_OCORRENCIA_DEV, DATA_FIM_PROCESSO,"
                      " USUARIO_FIM_PROCESSO) VALUES (9100, 9100, TO_DATE('01/01/2020', 'DD/MM/YYYY'), 'OUTRO')");
        // The observation already carries an item list, so it would show a write from either
        // direction: a reopening would strip the list and a closing would put the real items in
        // it.
        k.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, VALOR,"
                      " OBSERVACAO, ORIGEM) VALUES (9100, 1, " + nota + ", 10, 'Parcela Itens: 1 - X', 'N')");
        k.s().execute("INSERT INTO KORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_NOTA_ENTRADA, SERIE,"
                      " DATA_FIM_PROCESSO, USUARIO_FIM_PROCESSO) SELECT 9100, 1, NOTA_ENTRADA, SERIE, TO_DATE('01/01/2020', 'DD/MM/YYYY'), 'OUTRO'"
                      " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = " + nota);
        c.prepara(k);
        // Read after the preparation and not written as a constant, because the table mixes
        // invoices 3 and 17, which start in different statuses.
        const std::string antes = k.situacao(c.nota);
        k.altera(c.nota, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            k.c.agente.expectMessage(c.tipo, c.mensagem, {mrOk}, mrOk);
            fecha(f);
        });
        EXPECT_EQ(k.situacao(c.nota), antes);
        EXPECT_EQ(texto(k, "SELECT USUARIO_FIM_PROCESSO FROM KORVA_VEN.LOTE_DEVOLUCAO WHERE ID_LOTE_DEVOLUCAO = 9100"), "OUTRO");
        EXPECT_EQ(texto(k, "SELECT OBSERVACAO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 9100"), "Parcela Itens: 1 - X");
        EXPECT_EQ(texto(k, "SELECT USUARIO_FIM_PROCESSO FROM KORVA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 9100"), "OUTRO");
        EXPECT_TRUE(k.c.agente.done());
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}

// Invoice 17 starts closed and has one title, and the rows vary the parameters around it. A
// refused row must keep the status, the release data and the title's text; an accepted one must
// open the invoice and clear the release.
TEST(InvoicesCabecalhoFechamento, ApprovedTitlesRefuseTheReopeningByTheFinancialParameters) {
    const char* const recusa =
        "Os títulos a pagar dessa nota já passaram por aprovação financeira! Por favor efetue o cancelamento da aprovação para "
        "depois reabrir a nota!";
    struct Caso {
        int aprovaFechamento, aprovacaoCriador, necessita;
        const char* situacaoTitulo;
        bool alcada, recusada;
    };
    // In these rows, with aprovaFechamento at 0, a title in 'A' is refused when aprovacaoCriador
    // and necessita are equal (0 and 0, 1 and 1) and passes when they differ. 'V' is refused like
    // 'A', while 'P' passes. The approval hierarchy lifts the refusal of the 1 and 1 row, and
    // aprovaFechamento at 1 lifts that of the 0 and 0 row.
    for (const Caso& c : {Caso{0, 0, 0, "A", false, true}, Caso{0, 0, 0, "V", false, true}, Caso{0, 0, 0, "P", false, false},
                          Caso{0, 0, 1, "A", false, false}, Caso{0, 1, 1, "A", false, true}, Caso{0, 1, 1, "A", true, false},
                          Caso{0, 1, 0, "A", false, false}, Caso{1, 0, 0, "A", false, false}}) {
        // Message prints a bool as a word, so the sixth row appears in a failure as "011Atrue".
        SCOPED_TRACE(testing::Message() << c.aprovaFechamento << c.aprovacaoCriador << c.necessita << c.situacaoTitulo << c.alcada);
        CenarioCabecalho k;
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 1");
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET USUARIO_BAIXA_DIVERGENCIA = 'ANA', DATA_BAIXA_DIVERGENCIA = SYSDATE,"
                      " JUSTIFICATIVA_BAIXA_DIVERGEN = 'conferida' WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
        // The fixture may or may not have a parameter row for company 1. The update's row count
        // decides: 0 means none exists, so it is inserted with the same two values.
        if (k.s().execute("UPDATE KORVA_FIN.PARAMETROS SET APROVA_TITULO_FECHAMENTO_NOTA = :A, PERMITE_APROVACAO_CRIADOR = :C"
                          " WHERE CODIGO_EMPRESA = 1",
                          {{"A", c.aprovaFechamento}, {"C", c.aprovacaoCriador}}) == 0)
            k.s().execute("INSERT INTO KORVA_FIN.PARAMETROS (CODIGO_EMPRESA, APROVA_TITULO_FECHAMENTO_NOTA, PERMITE_APROVACAO_CRIADOR)"
                          " VALUES (1, :A, :C)",
                          {{"A", c.aprovaFechamento}, {"C", c.aprovacaoCriador}});
        k.s().execute("INSERT INTO KORVA_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO, NECESSITA_APROVACAO,"
                      " ID_TIPO_ALCADA) VALUES (9100, 'DP', 'DUPLICATA', :N, 5)",
                      {{"N", c.necessita}});
        k.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, VALOR,"
                      " SEQUENCIAL_ESPECIE_TITULO, ORIGEM, SITUACAO_APROVACAO, OBSERVACAO) VALUES (9100, 1, 17, 10, 9100, 'N', :S,"
                      " 'Parcela Itens: 1 - X')",
                      {{"S", c.situacaoTitulo}});
        if (c.alcada) {
            k.s().execute("INSERT INTO KORVA_GER.TIPO_ALCADA (ID_TIPO_ALCADA, DESCRICAO) VALUES (5, 'PAGAMENTOS')");
            k.s().execute("INSERT INTO KORVA_GER.ALCADA (ID_ALCADA, ID_TIPO_ALCADA, DESCRICAO) VALUES (6, 5, 'DIRETORIA')");
            // USERNAME is the database's USER, the account of the test's own session. That closes
            // the chain from the title's species through approval type 5 and approval level 6 to
            // employee 9100, and so makes the person who reopens a member of the hierarchy.
            k.s().execute("INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES (9100, 'APROVADOR', USER)");
            k.s().execute("INSERT INTO KORVA_GER.ALCADA_HIERARQUIA (ID_ALCADA_HIERARQUIA, ID_ALCADA, CODIGO_FUNCIONARIO, TIPO)"
                          " VALUES (1, 6, 9100, 'V')");
        }
        std::vector<std::string> vistos;
        k.altera(17, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            ASSERT_EQ(f.b_conferir_nota->Caption(), "&Reabrir Nota");
            ClerkDaReabertura clerk(k.s());
            if (c.recusada) clerk.expectMessage(ui::mtError, recusa, {mrOk}, mrOk);
            fecha(f);
            EXPECT_TRUE(clerk.done()) << testing::PrintToString(clerk.failures()) << testing::PrintToString(clerk.pending());
            // The clerk lives only inside this callback, so its notes are copied out for the
            // checks that follow altera.
            vistos = clerk.vistos;
            if (!c.recusada) {
                EXPECT_EQ(f.Tipo_Operacao, "D");
                EXPECT_EQ(f.Registro().FieldByName("DESCRICAO_SITUACAO").AsString(), "Aberta");
            }
        });
        EXPECT_EQ(k.situacao(17), c.recusada ? "F" : "A");
        const auto linha = k.s().query("SELECT SITUACAO, USUARIO_BAIXA_DIVERGENCIA, DATA_BAIXA_DIVERGENCIA,"
                                       " JUSTIFICATIVA_BAIXA_DIVERGEN FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
        if (!c.recusada) {
            // Columns 1 to 3 are the release's user, date and justification; column 0 is the
            // status, already checked above.
            for (int i = 1; i < 4; ++i) EXPECT_TRUE(linha.rows[0][i].isNull()) << i;
        } else {
            EXPECT_EQ(linha.rows[0][1].asString(), "ANA");
            // The box waits outside the reopening's transaction, which took back what it had staged
            // and written.
            EXPECT_EQ(vistos, std::vector<std::string>{"fora, chave 10: 0"});
            EXPECT_EQ(k.s().scalar("SELECT OBSERVACAO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 9100").asString(),
                      "Parcela Itens: 1 - X");
        }
        EXPECT_TRUE(k.c.agente.done());
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}

// An imported invoice has its items' unit costs refreshed by the closing's validation, and an item
// the refresh cannot post (its credit base is not one of its CFOP's) leaves the invoice with a
// warning. The item's refusal is told while no transaction holds the database, by "Fechar Nota" and
// by "Grava" alike.
TEST(InvoicesCabecalhoFechamento, AnImportedItemsRefusalDuringTheCostRefreshIsToldOutsideTheTransaction) {
    const char* const recusa = "Base de Crédito não permitido para o CFOP 2353! ";
    for (const char* botao : {"B_Grava", "b_conferir_nota"}) {
        SCOPED_TRACE(botao);
        AreaDoModulo area;
        CenarioCabecalho k;
        // Imported CT-e 1034, typed by its supplier, with its towns as its import stores them, and its
        // freight item without a credit base.
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ORIGEM = 'M', ORIGEM_FRETE = (SELECT MIN(ID_CIDADE) FROM KORVA_FIN.CIDADE),"
                      " DESTINO_FRETE = (SELECT MAX(ID_CIDADE) FROM KORVA_FIN.CIDADE) WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
        // The setup above does not write IMPORTADA itself, so this confirms that the invoice
        // counts as imported. Otherwise the cost refresh would not run and the expected refusal
        // would never come.
        ASSERT_EQ(k.s().scalar("SELECT IMPORTADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2").asInt(), 1);
        // Brazil as the invoice screens know it, whose items' CFOP checks run.
        k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55 WHERE ID_PAIS = 1");
        k.s().execute("INSERT INTO KORVA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO)"
                      " SELECT 2353, 'AQUISICAO DE SERVICO DE TRANSPORTE', 'FE', 'E' FROM DUAL WHERE NOT EXISTS"
                      " (SELECT 1 FROM KORVA_MAT.NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO = 2353)");
        item(k, 2, 2470.12);
        // The helper fills only the material, quantity and values. This adds the warehouse, the
        // CFOP named in the refusal, the tax situation and the converted quantities, and leaves
        // the credit base unset, which is what the refresh rejects.
        k.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET CODIGO_ALMOXARIFADO = (SELECT MIN(CODIGO_ALMOXARIFADO) FROM"
                      " KORVA_MAT.ALMOXARIFADO), CODIGO_NATUREZA_OPERACAO = 2353, CODIGO_SITUACAO_TRIBUTARIA = '090',"
                      " QUANTIDADE_UND = 1, QUANTIDADE_CONVERSAO = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
        std::vector<std::string> vistos;
        int dialogos = 0;
        k.altera(2, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            ClerkDaReabertura clerk(k.s());
            clerk.expectMessage(ui::mtError, recusa, {mrOk}, mrOk);
            clerk.expectForm("TF_Consulta_Divergencia_Detalhe_Novo", [&](ui::Form& d) {
                ++dialogos;
                // Uses the same first words as the clerk's own notes, so one loop at the end can
                // judge the message boxes and the list together.
                vistos.push_back(k.s().inTransaction() ? "em transação: a lista" : "fora: a lista");
                d.Close();
            });
            // "Grava" on a divergent invoice closes it too: the refresh runs again there.
            if (std::string(botao) == "B_Grava") {
                // A second pair of expectations is needed for this button only: the save meets the
                // refusal and the list once, and the closing it leads to meets both again.
                clerk.expectMessage(ui::mtError, recusa, {mrOk}, mrOk);
                clerk.expectForm("TF_Consulta_Divergencia_Detalhe_Novo", [&](ui::Form& d) {
                    ++dialogos;
                    d.Close();
                });
            }
            ui::user::press(f, botao);
            EXPECT_TRUE(clerk.done()) << testing::PrintToString(clerk.failures()) << testing::PrintToString(clerk.pending());
            for (const std::string& v : clerk.vistos) vistos.push_back(v);
        });
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: "fora: a lista" gives 0, and an entry starting with "em transação" gives npos and
        // fails.
        for (const std::string& v : vistos) EXPECT_EQ(v.rfind("fora", 0), 0u) << v;
        EXPECT_GE(dialogos, 1);
        EXPECT_EQ(k.situacao(2), "V");
        EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
    }
}

// A reopening whose save fails (the webhook of the commit refuses) stores the status and the release
// data it had, disarms the webhook and reports the first error.
TEST(InvoicesCabecalhoFechamento, FailedSaveOfAReopeningPutsTheStatusAndReleaseBack) {
    // The peer is built first because the scenario takes its file, and it is therefore also
    // destroyed last, after the scenario that may still talk to it.
    PeerReclassificacao peer;
    CenarioCabecalho k(peer.arquivo(), false);
    k.itemCompostoComWebhook();
    peer.habilita(k.s(), 1);
    // The failing answer is set before the form opens, so it is ready when the reopening's save
    // sends its request.
    peer.responde(PeerReclassificacao::falha("timeout"));
    // The closed status and release data are written straight to the table, so the button starts
    // in the reopening direction and there is something definite to put back.
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'F', USUARIO_BAIXA_DIVERGENCIA = 'ANA',"
                  " DATA_BAIXA_DIVERGENCIA = SYSDATE, JUSTIFICATIVA_BAIXA_DIVERGEN = 'conferida' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        fecha(f);
        EXPECT_EQ(f.EnviaWebHooks, "N");
        EXPECT_EQ(f.Registro().FieldByName("SITUACAO").AsString(), "F");
    });
    // Exactly one request went out, which shows that the save reached the webhook before failing
    // and did not try again after the status was put back.
    EXPECT_EQ(peer.posts(), std::vector<std::string>{"POST /Reclassificacao 1:delete NE1"});
    // ASSERT and not EXPECT, since the next line indexes the list. The size of 1 also shows that
    // putting the status back added no further error.
    ASSERT_EQ(k.c.erros.size(), 1u);
    EXPECT_EQ(k.c.erros[0], "Erro ao comunicar com o WebHooks timeout");
    // The status takes the first two columns, so the release data sit at indexes 2, 3 and 4;
    // changing the list of columns shifts the checks below.
    const auto linha = k.s().query("SELECT SITUACAO, SITUACAO, USUARIO_BAIXA_DIVERGENCIA, JUSTIFICATIVA_BAIXA_DIVERGEN,"
                                   " DATA_BAIXA_DIVERGENCIA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    EXPECT_EQ(linha.rows[0][0].asString(), "F");
    EXPECT_EQ(linha.rows[0][2].asString(), "ANA");
    EXPECT_EQ(linha.rows[0][3].asString(), "conferida");
    // The date was stored as SYSDATE, a value the test does not know, so only its presence is
    // checked.
    EXPECT_FALSE(linha.rows[0][4].isNull());
}

}  // namespace
