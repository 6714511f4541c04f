// Closing and reopening an invoice on the first-generation header: the status the database's
// validation gives, the refusals of both directions and what they leave untouched, the reopening's
// checks of inventory counts, tax periods and approved payables, the status put back when the save
// fails, the approval workflow and the cost-split check of the payables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/invoices/BaixaDivergencias.h"
#include "tests/invoices/PeerReclassificacao.h"
#include "primeira_geracao_fechamento_cenario.h"
#include "invoices/first_generation/U_Consulta_Divergencia_Detalhe.h"
#include "platform/ui/Abort.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe;
using ui::mrOk;

namespace {

// One button serves both directions. The invoice's status, which the caption reflects, decides
// whether the press closes or reopens it.
void fecha(TF_Nota_Entrada_Detalhe& f) { ui::user::press(f, "b_conferir_nota"); }

// The divergence dialog of a closing: how many rows it lists.
void esperaDialogo(CenarioV1& v, int& linhas) {
    // The handler runs later, when the dialog opens, so linhas has to outlive the form under test.
    // If no dialog opens, it keeps the value the caller gave it. The cast relies on the form name
    // given here being that class.
    v.c.agente.expectForm("TF_Consulta_Divergencia_Detalhe", [&](ui::Form& d) {
        linhas = static_cast<invoices::TF_Consulta_Divergencia_Detalhe&>(d).Q_Compra.RecordCount();
        d.Close();
    });
}

// Looks for the sequence as one unbroken run. {A, B, C} is found in {X, A, B, C} but not in {A, X,
// B, C}, so a foreign call in between makes it false.
bool contem(const std::vector<std::string>& v, const std::vector<std::string>& sequencia) {
    return std::search(v.begin(), v.end(), sequencia.begin(), sequencia.end()) != v.end();
}

}  // namespace

TEST(InvoicesPrimeiraGeracaoFechamento, ClosingTakesTheStatusTheValidationGives) {
    struct Caso {
        const char* nome;
        // Runs on a fresh scenario before the form opens, so the validation meets the changed
        // data.
        std::function<void(CenarioV1&)> prepara;
        const char* situacao;
        const char* descricao;
        int linhas;  // rows of the divergence dialog; -1 none shown
    };
    // The untouched invoice gives "D" with one dialog row; setting its products total to 0 turns
    // that into "V". The last case stores one more row beforehand and expects 2, so a row already
    // in the table must be listed together with the one the validation adds.
    const Caso casos[] = {
        {"no divergence", [](CenarioV1& v) { v.webhookComItemComposto(3); }, "F", "FECHADA", -1},
        {"no items against a products total", [](CenarioV1&) {}, "D", "DIVERGÊNCIAS", 1},
        {"a warning only (no items, no products total)",
         [](CenarioV1& v) { v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 3"); },
         "V", "ADVERTÊNCIAS", 1},
        {"a mandatory and a warning row",
         [](CenarioV1& v) {
             v.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA (ID_NOTA_ENTRADA_DIVERGENCIA, SEQUENCIAL_NOTA_ENTRADA,"
                           " TIPO, SITUACAO, TIPO_DIVERGENCIA, DESCRICAO) VALUES (900, 3, 'O', 'R', 'OC', 'Preço da ordem')");
         },
         "D", "DIVERGÊNCIAS", 2},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        PeerReclassificacao peer;
        // The peer is created first because the scenario is configured from its file, and it must
        // still be there when the scenario is destroyed.
        CenarioV1 v(peer.arquivo());
        k.prepara(v);
        peer.habilita(v.s(), 3);
        // Routines are registered with schema and package, but recorded by their last name part,
        // which is what the counts below look for.
        ChamadasRotinas rotinas({"KORVA_FIS.PKG_MDE.FN_SITUACAO_CHAVE", "KORVA_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA"});
        // The parameter is switched on, and still the count below expects no key status call: this
        // header does not consult it when closing.
        v.s().execute("UPDATE KORVA.CONFIG_KORVA SET VALIDA_SITUACAO_NE_FECHAMENTO = 1");
        // Stays at -1 when no dialog appears, which is the value the case without divergences
        // expects.
        int linhas = -1;
        v.altera(3, [&](TF_Nota_Entrada_Detalhe& f) {
            ASSERT_EQ(f.b_conferir_nota->Caption(), "&Fechar Nota");
            if (k.linhas >= 0) esperaDialogo(v, linhas);
            fecha(f);
            // "I" marks a closing whatever status comes out of it; the reopening test expects "D".
            EXPECT_EQ(f.Tipo_Operacao, "I");
            EXPECT_EQ(v.r().FieldByName("DESCRICAO_SITUACAO").AsString(), k.descricao);
            // The write-off is offered as long as the closing left divergences or warnings. The
            // caption follows the same line: just "F" turns it into the reopening, while "D" and
            // "V" can be closed again.
            EXPECT_EQ(f.b_baixar->Enabled(), std::string(k.situacao) != "F");
            EXPECT_EQ(f.b_conferir_nota->Caption(), std::string(k.situacao) == "F" ? "&Reabrir Nota" : "&Fechar Nota");
        });
        EXPECT_EQ(v.situacao(3), k.situacao);
        EXPECT_EQ(linhas, k.linhas);
        // The webhook is sent once and for a fully closed invoice; a closing that ends in "D" or
        // "V" posts nothing.
        EXPECT_EQ(peer.posts(), std::string(k.situacao) == "F" ? std::vector<std::string>{"POST /Reclassificacao 3:insert NE3"}
                                                               : std::vector<std::string>{});
        EXPECT_EQ(std::count(rotinas.feitas.begin(), rotinas.feitas.end(), "FN_SITUACAO_CHAVE"), 0) << "no key status here";
        EXPECT_EQ(std::count(rotinas.feitas.begin(), rotinas.feitas.end(), "VALIDAR_NOTA"), 1);
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    }
}

TEST(InvoicesPrimeiraGeracaoFechamento, RefusalsOfBothDirectionsLeaveTheInvoiceAsItWas) {
    const std::string api = "Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o "
                            "cadastro de Manutenção Nota Entrada! ";
    const std::string automatica =
        "Essa Nota de Entrada foi gerada automaticamente pelo sistema e não poderá ser reaberta. Por favor Verifique.";
    struct Caso {
        double nota;
        const char* coluna;
        // A piece of SQL, not a plain value, which is why the text 'A' carries its own quotes.
        const char* valor;
        ui::DialogKind tipo;
        std::string texto;
    };
    // Invoice 3 would be closed and 17 reopened, so each refusal is tried in both directions. The
    // same text is expected for both, even though it speaks of reopening.
    for (const Caso& k : {Caso{3, "IMPORTACAO_ZARVENTO_API", "7", ui::mtError, api}, Caso{17, "IMPORTACAO_ZARVENTO_API", "7", ui::mtError, api},
                          Caso{3, "ORIGEM", "'A'", ui::mtWarning, automatica}, Caso{17, "ORIGEM", "'A'", ui::mtWarning, automatica}}) {
        SCOPED_TRACE(std::to_string(int(k.nota)) + " " + k.coluna);
        CenarioV1 v;
        v.s().execute(std::string("UPDATE KORVA_MAT.NOTA_ENTRADA SET ") + k.coluna + " = " + k.valor +
                      " WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", k.nota}});
        // Read after the preparing update and before the form opens, so the comparison isolates
        // what the button did.
        const std::string antes = v.situacao(k.nota);
        v.altera(k.nota, [&](TF_Nota_Entrada_Detalhe& f) {
            v.c.agente.expectMessage(k.tipo, k.texto, {mrOk}, mrOk);
            fecha(f);
        });
        EXPECT_EQ(v.situacao(k.nota), antes);
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    }
}

// A closed invoice tied to a return NF-e: refused while the NF-e stands; reopened, no longer imported,
// once it is cancelled.
TEST(InvoicesPrimeiraGeracaoFechamento, ReturnNoteLinkRefusesUntilTheNoteIsCancelled) {
    // "A" is the standing NF-e and "C" the cancelled one; everything else is the same in both
    // passes.
    for (const char* situacaoNfe : {"A", "C"}) {
        SCOPED_TRACE(situacaoNfe);
        CenarioV1 v;
        auto& s = v.s();
        // The link runs from the NF-e to the outgoing note, to the return note and finally to
        // invoice 17. Rows are inserted in that order so each one refers to a row that already
        // exists.
        s.execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO) VALUES (9700, :S)", {{"S", situacaoNfe}});
        s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO, ID_NOTA_FISCAL) VALUES (9700, 55, 'I', 9700)");
        s.execute("INSERT INTO KORVA_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_SAIDA) VALUES (9700, 9700)");
        s.execute("INSERT INTO KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO (ID_ENTRADA_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_DEVOLUCAO)"
                  " VALUES (9700, 17, 9700)");
        // Starts at 1 so that both outcomes are visible: the reopening resets it to 0, the refusal
        // leaves it.
        s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET IMPORTADA = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
        v.altera(17, [&](TF_Nota_Entrada_Detalhe& f) {
            ASSERT_EQ(f.b_conferir_nota->Caption(), "&Reabrir Nota");
            if (std::string(situacaoNfe) != "C")
                v.c.agente.expectMessage(ui::mtError,
                                         "Atenção! Não é possivel reabrir a Nota, pois a mesma esta vinculada a uma Nota de "
                                         "Devolução. \r\nPor favor, verifique!",
                                         {mrOk}, mrOk);
            fecha(f);
        });
        if (std::string(situacaoNfe) == "C") {
            EXPECT_EQ(v.situacao(17), "A");
            EXPECT_EQ(v.coluna(17, "IMPORTADA").asInt(), 0);
        } else {
            EXPECT_EQ(v.situacao(17), "F");
            EXPECT_EQ(v.coluna(17, "IMPORTADA").asInt(), 1);
        }
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    }
}

// The finished inventory counts that lock an invoice, per action and date rule; a refused reopening
// leaves the return batches' finish untouched, a reopening that goes through clears it.
TEST(InvoicesPrimeiraGeracaoFechamento, FinishedInventoryCountsRefuseClosingAndReopening) {
    struct Caso {
        const char* nome;
        double nota;
        int dataBase;           // UTILIZA_DATA_BASE_INVENTARIO
        // A fraction is a time of day, so 0.5 means noon on the entry day.
        double fimMenosEntrada;  // DATA_FIM_CONTAGEM - DATA_ENTRADA (days)
        double baseMenosEntrada;
        double criacaoMenosEntrada;  // NE.DATA_CRIACAO - DATA_ENTRADA; -1 none
        bool recusa;
    };
    // Closing compares whole days: a count ended at +0.5 does not lock, one at +2 does. Reopening
    // on the entry day looks at the creation time instead: created at 0.5, a count ended at 0.6
    // came later and refuses, one ended at 0.4 does not. With the stock base as the rule, a base
    // equal to the entry is enough to refuse a reopening.
    const Caso casos[] = {
        {"close, count ended after the entry", 3, 0, 2, 0, -1, true},
        {"close, count ended on the entry day", 3, 0, 0.5, 0, -1, false},
        {"close, stock base after the entry", 3, 1, 0, 2, -1, true},
        {"reopen, count ended after the entry", 17, 0, 2, 0, -1, true},
        {"reopen, stock base on the entry itself", 17, 1, 0, 0, -1, true},
        {"reopen, created on the entry day before the count ended", 17, 0, 0.6, 0, 0.5, true},
        {"reopen, created on the entry day after the count ended", 17, 0, 0.4, 0, 0.5, false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        CenarioV1 v;
        auto& s = v.s();
        // An invoice without items closes as "D", as the status test shows, so the item is needed
        // for the permitted closing to reach "F".
        v.itemDoTotal(k.nota);
        const db::Params n{{"N", k.nota}};
        // Cuts the time off the entry date, since the offsets of the table count from midnight.
        s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_ENTRADA = TRUNC(DATA_ENTRADA) WHERE SEQUENCIAL_NOTA_ENTRADA = :N", n);
        // A negative offset leaves the creation date as seeded.
        if (k.criacaoMenosEntrada >= 0)
            s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_CRIACAO = DATA_ENTRADA + :D WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                      {{"D", k.criacaoMenosEntrada}, {"N", k.nota}});
        s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ATUALIZA_ESTOQUE_ENTRADA = 'N'");
        s.execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO) VALUES (9001, 9001, 'PARAFUSO')");
        s.execute("INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (9001, 'CENTRAL', 1)");
        // Chooses the date the rule looks at: 0 for the end of the count, 1 for the stock base
        // date.
        s.execute("INSERT INTO KORVA_PCP.PARAMETROS (CODIGO_EMPRESA, UTILIZA_DATA_BASE_INVENTARIO) VALUES (1, :B)", {{"B", k.dataBase}});
        s.execute("INSERT INTO KORVA_PCP.OPERACAO_INVENTARIO (CODIGO_OPERACAO, TIPO_OPERACAO, REALIZAR_CONTAGEM_ENDERECO,"
                  " REALIZAR_CONTAGEM_PALLET) VALUES (1, 'C', 0, 0)");
        // The dates are computed in the database from the invoice's own entry date, so the cases
        // hold whatever date is seeded. The number 77 is the one the refusal has to quote.
        s.execute("INSERT INTO KORVA_PCP.INVENTARIO (ID_INVENTARIO, CODIGO_ALMOXARIFADO, SITUACAO, CODIGO_OPERACAO, DATA_FIM_CONTAGEM,"
                  " DATA_BASE_ESTOQUE) SELECT 77, 9001, 2, 1, DATA_ENTRADA + :F, DATA_ENTRADA + :B FROM KORVA_MAT.NOTA_ENTRADA"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                  {{"F", k.fimMenosEntrada}, {"B", k.baseMenosEntrada}, {"N", k.nota}});
        s.execute("INSERT INTO KORVA_PCP.INVENTARIO_PRODUTO (ID_INVENTARIO, SEQUENCIAL_PRODUTO) VALUES (77, 9001)");
        // A return batch of the invoice, finished by an earlier closing.
        s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO, SEQUENCIAL_PEDIDO) VALUES (9800, 1, 'I', 9800)");
        s.execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_ENTRADA)"
                  " VALUES (9800, 9800, :N)", n);
        // 'ANTES' is a user name no real action would write, so an untouched batch can be told
        // from one that was finished again or cleared.
        s.execute("INSERT INTO KORVA_VEN.LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, ID_BOLETIM_OCORRENCIA_DEV, DATA_FIM_PROCESSO,"
                  " USUARIO_FIM_PROCESSO) VALUES (9800, 9800, SYSDATE - 3, 'ANTES')");
        const std::string acao = k.nota == 3 ? "Fechar" : "Reabrir";
        const std::string antes = v.situacao(k.nota);
        v.altera(k.nota, [&](TF_Nota_Entrada_Detalhe& f) {
            if (k.recusa)
                v.c.agente.expectMessage(ui::mtError,
                                         "Atenção! Não é possível " + acao +
                                             " a Nota pois existe o Inventário 77 finalizado com data posterior a data de Entrada da Nota.",
                                         {mrOk}, mrOk);
            fecha(f);
        });
        // NVL turns a cleared user into '-', which separates the three outcomes: untouched,
        // stamped and cleared.
        const std::string usuarioLote = s.scalar("SELECT NVL(USUARIO_FIM_PROCESSO, '-') FROM KORVA_VEN.LOTE_DEVOLUCAO").asString();
        if (k.recusa) {
            EXPECT_EQ(v.situacao(k.nota), antes);
            EXPECT_EQ(usuarioLote, "ANTES") << "a refused action writes nothing beside the invoice";
        } else {
            EXPECT_EQ(v.situacao(k.nota), k.nota == 3 ? "F" : "A");
            // A closing overwrites the earlier finish with the current database user; a reopening
            // removes it.
            EXPECT_EQ(usuarioLote, k.nota == 3 ? s.scalar("SELECT USER FROM DUAL").asString() : "-");
        }
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    }
}

TEST(InvoicesPrimeiraGeracaoFechamento, ClosedTaxPeriodsRefuseTheReopening) {
    const std::string icms = "Não é possível reabrir a nota porque a Apuração ICMS/IPI deste período já está fechada. Por favor, "
                             "reabra a apuração para prosseguir com a reabertura da Nota!";
    const std::string pis = "Não é possível reabrir a nota porque a Apuração PIS/COFINS deste período já está fechada. Por favor, "
                            "reabra a apuração para prosseguir com a reabertura da Nota!";
    const std::string ambas = "Não é possível reabrir a nota porque as Apurações ICMS/IPI e PIS/COFINS deste período já estão "
                              "fechadas. Por favor, reabra as apurações para prosseguir com a reabertura da Nota!";
    struct Caso {
        std::vector<const char*> tabelas;
        std::string texto;
    };
    // Each closed period has its own text, and two closed periods give one combined message, not
    // two boxes in a row.
    for (const Caso& k : {Caso{{"APURACAO_ICMS"}, icms}, Caso{{"APURACAO_PIS_COFINS"}, pis},
                          Caso{{"APURACAO_ICMS", "APURACAO_PIS_COFINS"}, ambas}}) {
        SCOPED_TRACE(k.texto);
        CenarioV1 v;
        v.itemDoTotal(17);
        // The table name also builds the key column, so APURACAO_ICMS gives ID_APURACAO_ICMS. The
        // period runs from 10 days before the entry to 10 days after it and has a closing date,
        // which is what makes it closed.
        for (const char* t : k.tabelas)
            v.s().execute(std::string("INSERT INTO KORVA_FIS.") + t + " (ID_" + t + ", CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL,"
                          " DATA_FECHAMENTO) SELECT 1, 1, TRUNC(DATA_ENTRADA) - 10, TRUNC(DATA_ENTRADA) + 10, SYSDATE"
                          " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
        v.altera(17, [&](TF_Nota_Entrada_Detalhe& f) {
            v.c.agente.expectMessage(ui::mtError, k.texto, {mrOk}, mrOk);
            fecha(f);
        });
        EXPECT_EQ(v.situacao(17), "F");
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    }
}

// The approval of the payables on reopening: refused exactly in the rows of the rule.
TEST(InvoicesPrimeiraGeracaoFechamento, ApprovedPayablesRefuseTheReopeningByTheRule) {
    const std::string texto = "Os títulos a pagar dessa nota já passaram por aprovação financeira! Por favor efetue o cancelamento "
                              "da aprovação para depois reabrir a nota!";
    struct Caso {
        int aprovaFechamento, criador, necessita;
        const char* situacaoTitulo;
        bool alcada;  // the user approves the title's kind
        bool recusa;
    };
    // The first row is the basic refusal: an approved title with each flag at 0. Rows two, three,
    // four and seven change one value of it, and each change alone lifts the refusal. The fifth
    // row is the other refusal, a title at "V" with criador and necessita both set; the sixth
    // shows that the user's own approval right lifts that one.
    const Caso casos[] = {
        {0, 0, 0, "A", false, true},  {0, 0, 0, "P", false, false}, {0, 0, 1, "A", false, false},
        {1, 0, 0, "A", false, false}, {0, 1, 1, "V", false, true},  {0, 1, 1, "V", true, false},
        {0, 1, 0, "A", false, false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(testing::Message() << k.aprovaFechamento << k.criador << k.necessita << k.situacaoTitulo << k.alcada);
        CenarioV1 v;
        auto& s = v.s();
        v.itemDoTotal(17);
        // Turns payment approval on for the whole system; the cases then vary the finer parameters
        // beneath it.
        s.execute("UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 1");
        // execute returns the number of rows changed, so the insert runs when the company has no
        // parameter row yet. Without it the case's flags would be silently lost.
        if (s.execute("UPDATE KORVA_FIN.PARAMETROS SET APROVA_TITULO_FECHAMENTO_NOTA = :A, PERMITE_APROVACAO_CRIADOR = :C"
                      " WHERE CODIGO_EMPRESA = 1", {{"A", k.aprovaFechamento}, {"C", k.criador}}) == 0)
            s.execute("INSERT INTO KORVA_FIN.PARAMETROS (CODIGO_EMPRESA, APROVA_TITULO_FECHAMENTO_NOTA, PERMITE_APROVACAO_CRIADOR)"
                      " VALUES (1, :A, :C)", {{"A", k.aprovaFechamento}, {"C", k.criador}});
        // The kind carries two inputs of the rule: whether it needs approval, and the approval
        // type 9900 that the rows of the alcada case attach to.
        s.execute("INSERT INTO KORVA_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO, NECESSITA_APROVACAO,"
                  " ID_TIPO_ALCADA) VALUES (9900, 'DP', 'DUPLICATA', :N, 9900)", {{"N", k.necessita}});
        s.execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, VALOR,"
                  " ORIGEM, SITUACAO_APROVACAO, SEQUENCIAL_ESPECIE_TITULO) VALUES (9900, 1, 17, 10, 'N', :S, 9900)",
                  {{"S", k.situacaoTitulo}});
        // The right is a chain from the type through ALCADA and its hierarchy to an employee. It
        // reaches the test's user because that employee's USERNAME is the database user; a missing
        // link would leave the user without the right.
        if (k.alcada) {
            s.execute("INSERT INTO KORVA_GER.TIPO_ALCADA (ID_TIPO_ALCADA) VALUES (9900)");
            s.execute("INSERT INTO KORVA_GER.ALCADA (ID_ALCADA, ID_TIPO_ALCADA) VALUES (9900, 9900)");
            s.execute("INSERT INTO KORVA_GER.ALCADA_HIERARQUIA (ID_ALCADA_HIERARQUIA, ID_ALCADA, CODIGO_FUNCIONARIO, TIPO) VALUES (9900, 9900, 9900, 'A')");
            s.execute("INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME) SELECT 9900, 'APROVADOR', USER FROM DUAL");
        }
        v.altera(17, [&](TF_Nota_Entrada_Detalhe& f) {
            if (k.recusa) v.c.agente.expectMessage(ui::mtError, texto, {mrOk}, mrOk);
            fecha(f);
        });
        EXPECT_EQ(v.situacao(17), k.recusa ? "F" : "A");
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    }
}

TEST(InvoicesPrimeiraGeracaoFechamento, ReopeningOpensClearsTheWriteOffAndPostsOnce) {
    PeerReclassificacao peer;
    CenarioV1 v(peer.arquivo());
    auto& s = v.s();
    // Gives the invoice an item the webhook reports, so that the single post expected below has
    // something to send.
    v.webhookComItemComposto(17);
    peer.habilita(s, 17);
    // The three columns are filled first, otherwise finding them null after the reopening would
    // prove nothing.
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET USUARIO_BAIXA_DIVERGENCIA = 'KORVA', DATA_BAIXA_DIVERGENCIA = SYSDATE,"
              " JUSTIFICATIVA_BAIXA_DIVERGEN = 'Conferida' WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
    ChamadasRotinas rotinas({"KORVA.PKG_RPL.ENABLE_REPLICATION_MODE", "KORVA_FIN.PKG_TITULO_PAGAR.APAGAR_ITENS_OBS_TITULO",
                             "KORVA.PKG_RPL.DISABLE_REPLICATION_MODE"});
    v.altera(17, [&](TF_Nota_Entrada_Detalhe& f) {
        fecha(f);
        // Reopening sets "D", and the post below is accordingly a delete where a closing sends an
        // insert.
        EXPECT_EQ(f.Tipo_Operacao, "D");
        EXPECT_EQ(v.r().FieldByName("DESCRICAO_SITUACAO").AsString(), "Aberta");
        EXPECT_EQ(f.b_conferir_nota->Caption(), "&Fechar Nota");
    });
    EXPECT_EQ(v.situacao(17), "A");
    for (const char* c : {"USUARIO_BAIXA_DIVERGENCIA", "DATA_BAIXA_DIVERGENCIA", "JUSTIFICATIVA_BAIXA_DIVERGEN"})
        EXPECT_TRUE(v.coluna(17, c).isNull()) << c;
    EXPECT_EQ(peer.posts(), std::vector<std::string>{"POST /Reclassificacao 17:delete NE17"});
    // The removal has to sit directly between switching the replication mode on and off. Another
    // recorded call in between, or a different order, fails the check.
    EXPECT_TRUE(contem(rotinas.feitas, {"ENABLE_REPLICATION_MODE", "APAGAR_ITENS_OBS_TITULO", "DISABLE_REPLICATION_MODE"}))
        << testing::PrintToString(rotinas.feitas);
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

// The save after the status change fails (here the webhook): the five old values are written back
// and saved without a webhook, and the first error reaches the user.
TEST(InvoicesPrimeiraGeracaoFechamento, FailingSavePutsTheOldStatusBackAndRaisesTheFirstError) {
    PeerReclassificacao peer;
    CenarioV1 v(peer.arquivo());
    v.webhookComItemComposto(17);
    peer.habilita(v.s(), 17);
    // The refusal is set before the form opens, so the first save already runs into it.
    peer.responde(PeerReclassificacao::falha("FALHA"));
    v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET USUARIO_BAIXA_DIVERGENCIA = 'KORVA', JUSTIFICATIVA_BAIXA_DIVERGEN = 'Conferida'"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
    v.altera(17, [&](TF_Nota_Entrada_Detalhe& f) {
        fecha(f);
        // Shows that the form switched the webhook off for the restoring save; otherwise that save
        // would meet the same failing server.
        EXPECT_EQ(f.EnviaWebHooks, "N");
    });
    // Comparing the complete list also proves that the restoring save added no second error.
    ASSERT_EQ(v.c.erros, std::vector<std::string>{"Erro ao comunicar com o WebHooks FALHA"});
    EXPECT_EQ(peer.posts().size(), 1u) << "the second save sends nothing";
    // The reopening had moved the invoice towards "A", so "F" here is the value put back together
    // with the write-off's user and justification.
    EXPECT_EQ(v.situacao(17), "F");
    EXPECT_EQ(v.coluna(17, "USUARIO_BAIXA_DIVERGENCIA").asString(), "KORVA");
    EXPECT_EQ(v.coluna(17, "JUSTIFICATIVA_BAIXA_DIVERGEN").asString(), "Conferida");
}

TEST(InvoicesPrimeiraGeracaoFechamento, WorkflowRequestAndTheLockItsLatestRowGives) {
    CenarioV1 v;
    auto& s = v.s();
    // Without items and without a products total the invoice only warns.
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 8");
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA_PARAMETROS SET FORMA_BAIXAR_DIVERGENCIA = 1 WHERE CODIGO_EMPRESA = 1");
    // An update that matches no row succeeds silently, so this makes sure the parameter set above
    // really applies to company 1.
    ASSERT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_PARAMETROS WHERE CODIGO_EMPRESA = 1").asInt(), 1);
    // Reads the statuses oldest first, so the last element is the request that currently counts.
    const auto pedidos = [&] {
        std::vector<std::string> r;
        for (const auto& l : s.query("SELECT SITUACAO FROM KORVA_MAT.APROVACAO_DIVERGENCIA_WORKFLOW WHERE SEQUENCIAL_NOTA_ENTRADA = 8"
                                     " ORDER BY ID_APROVACAO_DIVERG_WORKFLOW").rows)
            r.push_back(l[0].asString());
        return r;
    };
    // A mandatory divergence cannot go through the workflow.
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA (ID_NOTA_ENTRADA_DIVERGENCIA, SEQUENCIAL_NOTA_ENTRADA, TIPO, SITUACAO,"
              " TIPO_DIVERGENCIA, DESCRICAO) VALUES (900, 8, 'O', 'R', 'OC', 'Preço da ordem')");
    // With the workflow configured, the form swaps Panel14 for the workflow panel and moves the
    // protocol button to 646; the last opening in this test shows the other layout, at 510.
    v.altera(8, [&](TF_Nota_Entrada_Detalhe& f) {
        EXPECT_TRUE(f.b_reabrir->Visible());
        EXPECT_TRUE(f.pnlWorkflow->Visible());
        EXPECT_FALSE(f.Panel14->Visible());
        EXPECT_EQ(f.btnProtocolo->Left, 646);
        v.c.agente.expectMessage(ui::mtInformation, kBaixaPeloWorkflowComObrigatorias, {mrOk}, mrOk);
        ui::user::press(f, "b_baixar");
    });
    // The refused write-off must leave neither a request nor a changed status.
    EXPECT_TRUE(pedidos().empty());
    EXPECT_EQ(v.situacao(8), "V");
    // A warning: the justification files one pending request, which locks the form.
    s.execute("DELETE FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE ID_NOTA_ENTRADA_DIVERGENCIA = 900");
    v.altera(8, [&](TF_Nota_Entrada_Detalhe& f) {
        baixaComJustificativa(v.c.agente, f, "Sem pedido de compra");
        EXPECT_EQ(pedidos(), std::vector<std::string>{"P"});
        // While a request is pending, the clerk can still start a new invoice, save, leave or
        // reopen the divergences.
        for (ui::Control* c : {static_cast<ui::Control*>(f.B_Novo), static_cast<ui::Control*>(f.B_Grava),
                               static_cast<ui::Control*>(f.B_Sair), static_cast<ui::Control*>(f.b_reabrir)})
            EXPECT_TRUE(c->Enabled()) << c->Name();
        // A sample of what gets locked: the two action buttons and several kinds of edit.
        for (ui::Control* c : {static_cast<ui::Control*>(f.b_baixar), static_cast<ui::Control*>(f.btnProtocolo),
                               static_cast<ui::Control*>(f.DBEditTotal), static_cast<ui::Control*>(f.DBEdit1),
                               static_cast<ui::Control*>(f.Edit1), static_cast<ui::Control*>(f.cxDB_RegraFinanceira)})
            EXPECT_FALSE(c->Enabled()) << c->Name();
        EXPECT_EQ(f.DBEditTotal->Color_, ui::clMenu);
        // The menu items follow the same lock as the buttons, so the menu is no way around it.
        EXPECT_FALSE(f.FecharNota1->Enabled);
        EXPECT_TRUE(f.ReabrirDivergencias1->Enabled);
    });
    EXPECT_EQ(v.coluna(8, "JUSTIFICATIVA_BAIXA_DIVERGEN").asString(), "Sem pedido de compra");
    EXPECT_EQ(v.situacao(8), "V") << "the workflow does not change the status";
    // The approver rejects it (a later row): the form is free again.
    s.execute("INSERT INTO KORVA_MAT.APROVACAO_DIVERGENCIA_WORKFLOW (ID_APROVACAO_DIVERG_WORKFLOW, SEQUENCIAL_NOTA_ENTRADA, SITUACAO)"
              " VALUES (99999, 8, 'R')");
    // The form is opened again so that it reads the new row; its high number sorts after the
    // pending request, and the latest row is the one that gives the lock.
    v.altera(8, [&](TF_Nota_Entrada_Detalhe& f) {
        EXPECT_TRUE(f.DBEditTotal->Enabled());
        EXPECT_TRUE(f.b_baixar->Enabled());
        // There is no pending request left to reopen, so this button is disabled while the others
        // come back.
        EXPECT_FALSE(f.b_reabrir->Enabled());
        EXPECT_FALSE(f.DBEdit4->Enabled()) << "the number stays locked";
        EXPECT_TRUE(f.FecharNota1->Enabled);
    });
    // Write-off with a justification: no workflow panel and no "Reabrir Divergências".
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA_PARAMETROS SET FORMA_BAIXAR_DIVERGENCIA = 0");
    v.altera(8, [&](TF_Nota_Entrada_Detalhe& f) {
        EXPECT_FALSE(f.b_reabrir->Visible());
        EXPECT_FALSE(f.b_reabrir->Enabled());
        EXPECT_FALSE(f.pnlWorkflow->Visible());
        EXPECT_TRUE(f.Panel14->Visible());
        EXPECT_EQ(f.btnProtocolo->Left, 510);
    });
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

TEST(InvoicesPrimeiraGeracaoFechamento, ItemsWithADifferingCostSplitAreNamedBeforeThePayables) {
    CenarioV1 v;
    auto& s = v.s();
    s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1");
    struct Item {
        int material;
        double total, distribuido;
    };
    int id = 9500;
    // Item 10 has 90 distributed out of 100 and item 12 has 5 against a total of 0, so both are
    // named. Item 11 matches at 50, and item 13 has neither a total nor a split.
    for (const Item& i : {Item{10, 100, 90}, Item{11, 50, 50}, Item{12, 0, 5}, Item{13, 0, 0}}) {
        // The number is advanced here once per item, giving 9501 to 9504, and the split row below
        // reuses it.
        s.execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                  " CODIGO_ALMOXARIFADO, VALOR_TOTAL) VALUES (:I, 1, :M, 1, :T)",
                  {{"I", ++id}, {"M", i.material}, {"T", i.total}});
        // A zero split gets no row at all, so item 13 checks that a missing split counts as zero.
        if (i.distribuido)
            s.execute("INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                      " CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, VALOR) VALUES (:I, 1, :M, 1, :V)",
                      {{"I", id}, {"M", i.material}, {"V", i.distribuido}});
    }
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        // Starts from a closed dataset, so the check has to open the items itself.
        f.Q_Item_Entrada.Close();
        v.c.agente.expectMessage(ui::mtInformation,
                                 "Existem os itens (10,12) com divergência de rateio de custo. Necessário ajustar antes de adicionar "
                                 "os títulos a pagar!",
                                 {mrOk}, mrOk);
        // EAbort stops the caller without a further message; the clerk has already seen the box
        // that names the items.
        EXPECT_THROW(f.verificaDivergenciaRateioItem(), ui::EAbort);
        EXPECT_EQ(f.Q_Item_Entrada.RecNo(), 1) << "back on the first item";
    });
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
}

namespace {

// The clerk who notes, at each message box, whether the database had a transaction open.
struct AgenteQueNotaTransacao : ui::ScriptedAgent {
    db::Session& s;
    std::vector<bool> emTransacao;
    explicit AgenteQueNotaTransacao(db::Session& sessao) : s(sessao) {}
    int message(const ui::MessageRequest& r) override {
        // Noted before the base class answers, so the value describes the moment the box came up.
        emTransacao.push_back(s.inTransaction());
        return ScriptedAgent::message(r);
    }
};

}  // namespace

// No box waits on the clerk while the closing or the reopening holds the database: the divergence
// dialog comes after the status is stored, a refusal of the reopening before anything is written.
TEST(InvoicesPrimeiraGeracaoFechamento, TheDivergenceDialogAndTheReopeningsRefusalsWaitOutsideTheSave) {
    {
        CenarioV1 v;
        // Starts at true, so the check fails if the dialog never opens and the handler never runs.
        bool emTransacao = true;
        std::string guardada;
        v.altera(3, [&](TF_Nota_Entrada_Detalhe& f) {
            v.c.agente.expectForm("TF_Consulta_Divergencia_Detalhe", [&](ui::Form& d) {
                emTransacao = v.s().inTransaction();
                // Asked of the database while the dialog is still open, which shows that the
                // status was stored before the clerk was made to wait.
                guardada = v.situacao(3);
                d.Close();
            });
            fecha(f);
            EXPECT_EQ(v.r().FieldByName("SITUACAO").AsString(), "D");
        });
        EXPECT_FALSE(emTransacao);
        EXPECT_EQ(guardada, "D");
        EXPECT_EQ(v.situacao(3), "D");
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    }
    {
        CenarioV1 v;
        auto& s = v.s();
        v.itemDoTotal(17);
        s.execute("UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 1");
        // Sets both flags to 0, by update or else by insert, which is the combination that refuses
        // an approved title.
        if (s.execute("UPDATE KORVA_FIN.PARAMETROS SET APROVA_TITULO_FECHAMENTO_NOTA = 0, PERMITE_APROVACAO_CRIADOR = 0"
                      " WHERE CODIGO_EMPRESA = 1") == 0)
            s.execute("INSERT INTO KORVA_FIN.PARAMETROS (CODIGO_EMPRESA, APROVA_TITULO_FECHAMENTO_NOTA, PERMITE_APROVACAO_CRIADOR)"
                      " VALUES (1, 0, 0)");
        s.execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, VALOR,"
                  " ORIGEM, SITUACAO_APROVACAO) VALUES (9900, 1, 17, 10, 'N', 'A')");
        std::vector<bool> emTransacao;
        v.altera(17, [&](TF_Nota_Entrada_Detalhe& f) {
            // Takes over the message boxes while it exists. It lives inside the lambda, so its
            // script has to be checked there and its notes copied out before it goes away.
            AgenteQueNotaTransacao clerk(v.s());
            clerk.expectMessage(ui::mtError,
                                "Os títulos a pagar dessa nota já passaram por aprovação financeira! Por favor efetue o "
                                "cancelamento da aprovação para depois reabrir a nota!",
                                {mrOk}, mrOk);
            fecha(f);
            EXPECT_TRUE(clerk.done()) << testing::PrintToString(clerk.failures());
            emTransacao = clerk.emTransacao;
        });
        // One element means exactly one box, and false means that no transaction was open while it
        // waited.
        EXPECT_EQ(emTransacao, std::vector<bool>{false});
        EXPECT_EQ(v.situacao(17), "F");
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    }
}
