// The number a note takes at its first print: the company's counter under the counter table's lock,
// the skip of round millions, the note, its ledger rows and the list row written together or not at
// all, the caller's transaction, the refusal of a company without a counter, and two sessions that
// number at once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

#include "database/Fixture.h"
#include "platform/db/Session.h"
#include "prints/LayoutsNumeracao.h"
#include "prints/NumeraNotaEntrada.h"
#include "tests/prints/CenarioNumeracao.h"
#include "tests/prints/ListaDoModulo.h"

namespace prints_teste {
namespace {

using prints::NumeraNotaEntrada;

TEST(PrintsNumeracao, TheFirstPrintNumbersTheNoteItsLedgerRowsAndTheListRow) {
    Cenario c;
    const double chave = NotaCompleta(c, Nota{});
    // The counter starts at 41, so the number expected everywhere below is 42: on the page at both
    // places, in the note, in the counter, in the ledger and in the list.
    PreparaNumeracao(c, chave, 41);
    ListaDoModulo lista(c, "ex_imprime_nota_entrada_dunavel");
    lista.localiza(4567, chave);
    lista.imprime();
    EXPECT_TRUE(c.agente.done());
    EXPECT_TRUE(lista.erros.empty()) << lista.erros.front();
    ASSERT_EQ(lista.f->RDprint.TrabalhosFechados(), 1);
    EXPECT_EQ(c.celula(3, 130, 8), "42");
    EXPECT_EQ(c.celula(64, 124, 8), "42");
    EXPECT_EQ(NumeroDaNota(c, chave), 42);
    EXPECT_EQ(Contador(c), 42);
    EXPECT_EQ(c.usoInterno(chave), "I");
    EXPECT_EQ(LinhasRazao(c, 42), 2) << "the two items' ledger rows";
    // This row carried document 7, as the note's own rows did before the print, so the ledger
    // update has to pick its rows by the note and not by the old document number.
    EXPECT_EQ(DocumentoOutraNota(c), 7) << "another note's ledger row";
    EXPECT_EQ(lista.q().FieldByName("NOTA_ENTRADA").AsFloat(), 42) << "shown without reading the row again";
    EXPECT_FALSE(lista.q().UpdatesPending()) << "the cache is marked applied";
    EXPECT_FALSE(c.s().inTransaction());

    // A reprint prints the stored number and writes nothing.
    c.s().execute("UPDATE KORVA_MAT.NOTA_SAIDA_SEQUENCIA SET SEQUENCIA_NOTA = 77");
    // The counter now stands at 77, so a second numbering would print 78 and move the counter.
    // Printing 42 with the counter still at 77 shows that the reprint takes the note's stored
    // number.
    lista.imprime();
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(lista.f->RDprint.TrabalhosFechados(), 2);
    EXPECT_EQ(c.celula(3, 130, 8), "42");
    EXPECT_EQ(Contador(c), 77);
    EXPECT_EQ(NumeroDaNota(c, chave), 42);
}

TEST(PrintsNumeracao, TheCounterSkipsNumbersEndingInSixZeros) {
    struct Caso {
        double contador, numero;
    };
    // The skip applies to the number after the counter: 999999 leads to 1000000, which ends in six
    // zeros and becomes 1000001. 99999 leads to 100000, which has only five zeros and is kept. A
    // counter already at 1000000 simply goes on to 1000001.
    for (const Caso& caso : {Caso{41, 42}, Caso{999999, 1000001}, Caso{99999, 100000}, Caso{1999999, 2000001},
                             Caso{1000000, 1000001}}) {
        SCOPED_TRACE(caso.contador);
        Cenario c;
        const double chave = NotaCompleta(c, Nota{});
        PreparaNumeracao(c, chave, caso.contador);
        // Called without a list and without printing, so the number is checked through the return
        // value and the rows written.
        EXPECT_EQ(NumeraNotaEntrada(nullptr, 1, chave, std::nullopt, ""), caso.numero);
        EXPECT_EQ(Contador(c), caso.numero) << "the counter holds the number given";
        EXPECT_EQ(NumeroDaNota(c, chave), caso.numero);
        EXPECT_EQ(LinhasRazao(c, caso.numero), 2);
    }
    EXPECT_EQ(prints::SaltaNumeroRedondo(100000), 100000);
    EXPECT_EQ(prints::SaltaNumeroRedondo(3000000), 3000001);
    EXPECT_EQ(prints::SaltaNumeroRedondo(3000010), 3000010);
}

TEST(PrintsNumeracao, AStoredNumberReprintsCutToItsLastSixDigits) {
    struct Caso {
        double numero;
        const char* texto;
    };
    // 1234567 loses its leading digit, while 12345 is shorter than six digits and prints whole,
    // without zeros in front.
    for (const Caso& caso : {Caso{1234567, "234567"}, Caso{12345, "12345"}}) {
        SCOPED_TRACE(caso.texto);
        Cenario c;
        Nota n;
        n.numero = caso.numero;
        const double chave = NotaCompleta(c, n);
        PreparaNumeracao(c, chave, 41);
        c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET USO_INTERNO = 'I'");
        prints::imprime_nota_entrada_dunavel(nullptr, &c.impressora, chave);
        ASSERT_EQ(c.impressora.TrabalhosFechados(), 1);
        EXPECT_EQ(c.celula(3, 130, 8), caso.texto);
        EXPECT_EQ(c.celula(64, 124, 8), caso.texto);
        EXPECT_EQ(Contador(c), 41);
        // The three rows are the note's two and the other note's one, all still at document 7.
        EXPECT_EQ(LinhasRazao(c, 7), 3) << "the ledger is untouched";
    }
}

TEST(PrintsNumeracao, ARejectedUpdateLeavesEverythingAsItWasAndReachesTheCaller) {
    Cenario c;
    const double chave = NotaCompleta(c, Nota{});
    PreparaNumeracao(c, chave, 41);
    char* erro = nullptr;
    // The trigger makes the ledger update fail in the middle of the numbering. ABORT undoes only
    // the failing statement and leaves the transaction open in SQLite, so the counter and the note
    // return to their old values only if the numbering rolls back itself.
    ASSERT_EQ(sqlite3_exec(c.s().handle(),
                           "CREATE TRIGGER falha_razao BEFORE UPDATE ON \"KORVA_MAT.CONTA_CORRENTE_ESTOQUE\""
                           " BEGIN SELECT RAISE(ABORT, 'falha simulada'); END;",
                           nullptr, nullptr, &erro),
              SQLITE_OK)
        << (erro ? erro : "");
    ListaDoModulo lista(c, "ex_imprime_nota_entrada_dunavel");
    lista.localiza(4567, chave);
    // The list row, edited by the numbering, goes back with the failed numbering.
    lista.imprime();
    EXPECT_TRUE(c.agente.done());
    ASSERT_EQ(lista.erros.size(), 1u) << "the list shows the error";
    EXPECT_NE(lista.erros[0].find("falha simulada"), std::string::npos) << lista.erros[0];
    EXPECT_EQ(lista.f->RDprint.TrabalhosFechados(), 0);
    // Counter, note, mark, ledger and list row must all go back together. A counter left at 42
    // would lose a number, and a list row left at 42 would show a number the database does not
    // hold.
    EXPECT_EQ(Contador(c), 41);
    EXPECT_EQ(NumeroDaNota(c, chave), 4567);
    EXPECT_EQ(c.usoInterno(chave), "");
    EXPECT_EQ(LinhasRazao(c, 7), 3);
    EXPECT_EQ(lista.q().FieldByName("NOTA_ENTRADA").AsFloat(), 4567) << "the list row at its former number";
    EXPECT_FALSE(lista.q().UpdatesPending()) << "the list's cached updates are discarded";
    EXPECT_FALSE(c.s().inTransaction());
}

TEST(PrintsNumeracao, ACompanyWithoutACounterIsRefusedByName) {
    Cenario c;
    const double chave = NotaCompleta(c, Nota{});
    // Here -1 leaves the company without a counter row, which the refusal below depends on.
    PreparaNumeracao(c, chave, -1);
    ListaDoModulo lista(c, "ex_imprime_nota_entrada_bremonte");
    lista.localiza(4567, chave);
    lista.imprime({}, "EPSON");
    EXPECT_TRUE(c.agente.done());
    ASSERT_EQ(lista.erros.size(), 1u) << "the list shows the refusal";
    EXPECT_EQ(lista.erros[0], "A empresa 1 não tem contador de numeração de notas (KORVA_MAT.NOTA_SAIDA_SEQUENCIA).");
    EXPECT_EQ(lista.f->RDprint.TrabalhosFechados(), 0) << "nothing printed";
    EXPECT_EQ(c.usoInterno(chave), "");
    EXPECT_EQ(NumeroDaNota(c, chave), 4567);
    EXPECT_EQ(lista.q().FieldByName("NOTA_ENTRADA").AsFloat(), 4567);
    // The refusal must also end the numbering's transaction, or the session would go on holding it
    // after the error is shown.
    EXPECT_FALSE(c.s().inTransaction());
}

TEST(PrintsNumeracao, InsideTheCallersTransactionTheCommitTakesWhatItHeld) {
    Cenario c;
    const double chave = NotaCompleta(c, Nota{});
    PreparaNumeracao(c, chave, 41);
    c.s().startTransaction();
    // This row is written in the caller's open transaction before the numbering starts. It must
    // survive, because the numbering ends that transaction with a commit and not with a rollback.
    database::Fixture(c.s()).row("KORVA_MAT.CONTA_CORRENTE_ESTOQUE", {{"SEQUENCIAL_MATERIAL", 5555}, {"DOCUMENTO", 9}});
    EXPECT_EQ(NumeraNotaEntrada(nullptr, 1, chave, std::nullopt, prints::kEtiquetaNumeracao), 42);
    EXPECT_FALSE(c.s().inTransaction()) << "committed";
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.CONTA_CORRENTE_ESTOQUE WHERE SEQUENCIAL_MATERIAL = 5555").asInt(), 1);
}

TEST(PrintsNumeracao, TwoSessionsNumberingAtOnceGetConsecutiveNumbers) {
    // The process id keeps test runs at the same time out of each other's database file.
    const auto dir = std::filesystem::temp_directory_path() / ("zv_numeracao_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "empresa.db").string();
    database::TestDatabase::writeImage(path);
    {
        // The rows are written by a session of its own, closed at the end of this block before the
        // two competing sessions open the file.
        db::Session a(path);
        database::Fixture f(a);
        f.row("KORVA_MAT.NOTA_SAIDA_SEQUENCIA", {{"CODIGO_EMPRESA", 1}, {"SEQUENCIA_NOTA", 41}});
        for (int k : {1, 2})
            f.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", k}, {"CODIGO_EMPRESA", 1}, {"NOTA_ENTRADA", 0}});
    }
    db::Session a(path);
    // Each fake list is built over one session, so the two calls below number through different
    // connections to the same file.
    ListaFalsa listaA(a, 1);
    // The first workstation holds the lock in its open transaction.
    a.startTransaction();
    // Holding the counter table's lock before the second thread starts makes the order certain:
    // the other session has to wait, whatever the scheduling.
    a.execute("Begin \nlock table korva_mat.nota_saida_sequencia in exclusive mode; \nEnd; ");
    std::promise<void> esperando;
    std::promise<double> segundo;
    std::thread outra([&] {
        db::Session b(path);
        bool avisou = false;
        // The callback may run more than once during one wait, but a promise can be set only once;
        // the flag keeps a second call from throwing.
        b.setLockWait({.clock = {}, .pause = {}, .waiting = [&](const std::string&) {
                           if (!avisou) esperando.set_value();
                           avisou = true;
                       }});
        ListaFalsa listaB(b, 2);
        try {
            segundo.set_value(NumeraNotaEntrada(&listaB, 1, 2, std::nullopt, ""));
        } catch (...) {
            // If the numbering fails before it ever waits, the main thread would block forever on
            // this promise, so it is released here too. The error itself travels through the other
            // promise and is thrown again by its get.
            if (!avisou) esperando.set_value();
            segundo.set_exception(std::current_exception());
        }
    });
    // Going on only once the second session is waiting proves that the two really overlap.
    esperando.get_future().get();
    // This call joins the transaction already open on its session, and its commit releases the
    // lock the other one waits for.
    EXPECT_EQ(NumeraNotaEntrada(&listaA, 1, 1, std::nullopt, ""), 42);
    // The second session must read the counter after it gets the lock. Reading 41 before the wait
    // would give 42 to both notes.
    EXPECT_EQ(segundo.get_future().get(), 43) << "read the counter the first wrote";
    outra.join();
    EXPECT_EQ(a.scalar("SELECT SEQUENCIA_NOTA FROM KORVA_MAT.NOTA_SAIDA_SEQUENCIA").asDouble(), 43);
    EXPECT_EQ(a.scalar("SELECT NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2").asDouble(), 43);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace prints_teste
