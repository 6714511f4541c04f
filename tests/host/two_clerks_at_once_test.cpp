// Two workstations on one demo database doing things at the same moment: two hosts started together
// both open the list, and two clerks saving payable titles of two different invoices together both
// have their titles stored. The moments are not arranged: each round starts both together (the order
// the two clerks press "Grava" in comes from a seed the test prints).
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "DoisBalcoes.h"

namespace {

using hosttest::consulta;
using hosttest::digita;
using hosttest::DoisBalcoes;
using hosttest::has;
using hosttest::kCabecalho;
using hosttest::kTitulo;
using hosttest::Terminal;

unsigned semente() {
    const unsigned s = std::random_device{}();
    std::printf("semente: %u\n", s);
    return s;
}

// A host running `script` on the database, started now; finish() reads it to its end.
struct Host {
    FILE* p = nullptr;
    Host(const std::string& db, const std::string& script) {
        p = ::popen((std::string(ZV_BINARY_DIR) + "/zarvento-host --db " + db + " --script " + script + " 2>&1 </dev/null").c_str(), "r");
    }
    hosttest::HostRun finish() {
        std::string out;
        std::array<char, 4096> buf{};
        for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
        const int status = ::pclose(p);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
    }
};

TEST(TwoClerksAtOnce, TwoHostsStartedTogetherOnOneDatabaseBothShowTheList) {
    DoisBalcoes b;
    const std::string script = (b.pasta.caminho / "lista.script").string();
    std::ofstream(script) << "show\nclose\n";
    for (int rodada = 1; rodada <= 20; ++rodada) {
        SCOPED_TRACE("rodada " + std::to_string(rodada));
        Host primeiro(b.db, script), segundo(b.db, script);
        const hosttest::HostRun r1 = primeiro.finish(), r2 = segundo.finish();
        for (const hosttest::HostRun* r : {&r1, &r2}) {
            EXPECT_EQ(r->exitCode, 0) << r->output;
            EXPECT_TRUE(has(r->output, "=== TF_Nota_Entrada_Novo \"Notas Entrada\" ===")) << r->output;
            EXPECT_FALSE(has(r->output, "ORA-")) << r->output;
        }
        if (HasFailure()) break;
    }
}

// A title of invoice 1017 (open, with no title of its own in the demo), copied from invoice 7701's
// first, so that two invoices of the list each have one.
const char* const kTitulo1017 =
    "INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR,"
    " NUMERO_TITULO, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, SEQUENCIAL_ESPECIE_TITULO, ORIGEM,"
    " CODIGO_INDICE, SITUACAO_APROVACAO, USUARIO_CRIACAO, MULTA, MORA_DIARIA, DESCONTO, ABATIMENTO, DESPESAS, DESCONTO_DIARIO,"
    " JUROS_MULTA, JUROS_MORA, VALOR_PAGO, SEQUENCIAL_NOTA_ENTRADA) SELECT 9201, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL,"
    " N.CODIGO_FORNECEDOR, '1017/1', N.VALOR_TOTAL, T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.DATA_VENCIMENTO_ORIGINAL,"
    " T.SEQUENCIAL_ESPECIE_TITULO, T.ORIGEM, T.CODIGO_INDICE, T.SITUACAO_APROVACAO, T.USUARIO_CRIACAO, 0, 0, 0, 0, 0, 0, 0, 0, 0,"
    " N.SEQUENCIAL_NOTA_ENTRADA FROM KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.NOTA_ENTRADA N"
    " WHERE T.NUMERO_TITULO = '7701/1' AND N.NOTA_ENTRADA = 1017";

TEST(TwoClerksAtOnce, TwoClerksSavingTitlesOfTwoInvoicesTogetherBothHaveThemStored) {
    DoisBalcoes b;
    ASSERT_TRUE(has(consulta(b.db, kTitulo1017), "1 linha alterada."));
    auto abreTitulo = [&b](Terminal& t, const char* nota) {
        b.abre(t, nota);
        digita(t, "tab TabSheetCusto", kCabecalho);
    };
    Terminal um({"--db", b.db}, 200);
    abreTitulo(um, "7701");
    Terminal outro({"--db", b.db}, 200);
    abreTitulo(outro, "1017");
    std::mt19937 ordem(semente());
    for (int rodada = 1; rodada <= 10; ++rodada) {
        SCOPED_TRACE("rodada " + std::to_string(rodada));
        digita(um, "press b_modifica_vencimento", kTitulo);
        digita(outro, "press b_modifica_vencimento", kTitulo);
        digita(um, "type DBEdit8 " + std::to_string(rodada), kTitulo);
        digita(outro, "type DBEdit8 " + std::to_string(100 + rodada), kTitulo);
        // Both press "Grava" at the same moment, in the round's order.
        Terminal* a = &um;
        Terminal* c = &outro;
        if (ordem() % 2 == 1) std::swap(a, c);
        const std::size_t antesA = a->output().size(), antesC = c->output().size();
        a->type("press B_Grava");
        c->type("press B_Grava");
        ASSERT_TRUE(a->waitFor(kCabecalho)) << a->output().substr(antesA);
        ASSERT_TRUE(c->waitFor(kCabecalho)) << c->output().substr(antesC);
        for (Terminal* t : {a, c}) {
            const std::string visto = t->output().substr(t == a ? antesA : antesC);
            EXPECT_FALSE(has(visto, "Registro em uso")) << visto;
            EXPECT_FALSE(has(visto, "[Erro]")) << visto;
        }
        const std::string guardado = consulta(b.db, "SELECT NUMERO_TITULO, MULTA FROM KORVA_FIN.TITULO_PAGAR"
                                                    " WHERE NUMERO_TITULO IN ('7701/1', '1017/1') ORDER BY 1");
        EXPECT_TRUE(has(guardado, "7701/1        | " + std::to_string(rodada) + "\n")) << guardado;
        EXPECT_TRUE(has(guardado, "1017/1        | " + std::to_string(100 + rodada) + "\n")) << guardado;
        if (HasFailure()) break;
    }
}

// One clerk has a title of invoice 7701 open on its form, typed, while the other closes the invoice
// ("Fechar Nota") at his workstation, which writes its titles too: the title's save is refused, the
// closing stands and the title keeps what it held.
TEST(TwoClerksAtOnce, ATitleSavedOverAnInvoiceTheOtherClerkClosedMeanwhileIsRefused) {
    DoisBalcoes b;
    Terminal um({"--db", b.db}, 200);
    b.abre(um, "7701");
    digita(um, "tab TabSheetCusto", kCabecalho);
    digita(um, "press b_modifica_vencimento", kTitulo);
    digita(um, "type DBEdit8 5", kTitulo);
    const hosttest::HostRun outro = hosttest::runScript(b.pasta.caminho, "demo",
                                                        "type Word_Search 7701\npress btnLocaliza\npress B_Altera\n"
                                                        "press b_conferir_nota\npress B_Sair\nclose\n");
    ASSERT_EQ(outro.exitCode, 0) << outro.output;
    ASSERT_TRUE(has(consulta(b.db, "SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 7701"), "\nF\n"));
    um.type("press B_Grava");
    ASSERT_TRUE(um.waitFor(hosttest::kRecusa)) << um.output();
    const std::string guardado = consulta(b.db, "SELECT N.SITUACAO, NVL(T.MULTA, 0) MULTA FROM KORVA_MAT.NOTA_ENTRADA N,"
                                                " KORVA_FIN.TITULO_PAGAR T WHERE T.NUMERO_TITULO = '7701/1'"
                                                " AND N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA");
    EXPECT_TRUE(has(guardado, "F        | 0\n")) << guardado;
}

}  // namespace
