// zarvento-host as the demo and the end-to-end runs use it: exit codes, what it prints, what it leaves
// in the database.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <functional>
#include <string>

#include <sqlite3.h>
#include <sys/stat.h>

#include <iterator>
#include <set>
#include <sstream>

#include "HostRun.h"
#include "host/demo/ServidorDocumentosDemo.h"
#include "Terminal.h"
#include "database/Database.h"
#include "database/TestDatabase.h"
#include "tests/shell/PastaTemporaria.h"
#include "tests/support/Files.h"

namespace {

using hosttest::has;
using hosttest::HostRun;
using hosttest::runHost;
using hosttest::runScript;

// Gives a test its own temporary folder. file() only joins a name to the folder's path and creates
// nothing, so a test can hand the host the path of a database that does not exist yet, or of a
// file that should still be missing afterwards.
struct Folder {
    shell::teste::PastaTemporaria pasta;
    std::string file(const std::string& name) const { return (pasta.caminho / name).string(); }
};

TEST(Host, FreshDatabaseHandOverAndTheListExport) {
    Folder f;
    const std::string db = f.file("demo.db");
    const std::string script = f.file("lista.script");
    std::ofstream(script) << "press btnLocaliza\nclose\n";
    HostRun r = runHost("--db " + db + " --script " + script + " --company 1 --language 3");
    EXPECT_TRUE(has(r.output, "módulo carregado")) << r.output;
    EXPECT_TRUE(has(r.output, "(criado, com dados de demonstração)")) << r.output;
    EXPECT_TRUE(has(r.output, "sessão entregue ao módulo.")) << r.output;
    // The current list, printed as text with the demo invoices, closed by the script.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "=== TF_Nota_Entrada_Novo \"Notas Entrada\" ===")) << r.output;
    EXPECT_TRUE(has(r.output, "> close")) << r.output;

    // The test opens the same file itself, after the host's run has returned, so what it reads is
    // what the run left on disk and not what the host printed.
    auto session = database::openOrCreate(db);
    EXPECT_TRUE(database::schemaLoaded(*session));
    EXPECT_EQ(session->scalar("SELECT COUNT(*) FROM KORVA.KORVA_SESSION").asInt(), 0)
        << "the module read and deleted the session rows";
}

TEST(Host, TheDemoScriptRunsToItsEnd) {
    Folder f;
    // As scripts/demo runs it: beside the demo's document server, which the company's setting names.
    host::demo::ServidorDocumentosDemo servidor;
    // The port comes back from inicia(0) and goes into the company's setting below. The server is
    // a local of this test, so it is still there when the second run, the one with the script,
    // looks for it.
    const int porta = servidor.inicia(0);
    // This run does two things: it creates the database with its demo rows, and it points company
    // 1 at the local server. It has to come before the script's run, which opens the same file and
    // finds the setting already stored.
    HostRun r = runHost("--db " + f.file("demo.db") + " sql \"UPDATE KORVA_NFE.PARAMETROS SET EDOC_HOST = '127.0.0.1',"
                        " EDOC_PORTA = " + std::to_string(porta) + " WHERE CODIGO_EMPRESA = 1\"");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = runHost("--db " + f.file("demo.db") + " --script " + std::string(ZV_SOURCE_DIR) + "/scripts/demo.script");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "=== TF_HistoricoManifesto \"Histórico de Manifestação do Destinatário\" ===")) << r.output;
    EXPECT_TRUE(has(r.output, "5.882,40")) << r.output;
    EXPECT_TRUE(has(r.output, "=== TF_Nota_Entrada_Detalhe_Novo \"Detalhes Nota Entrada\" ===")) << r.output;
    EXPECT_TRUE(has(r.output, "abas PageControl1: Conferência")) << r.output;
    // The new invoice, saved: its row in the list (the emission-mode column is as wide as its widest value).
    EXPECT_TRUE(std::regex_search(r.output, std::regex(R"(\| 5001 +\| ABERTA +\| +\| MATERIAL DE USO E CONSUMO \|)")))
        << r.output;
}

TEST(Host, EmptyDatabaseAndTheFirstGenerationList) {
    Folder f;
    // Without a configuration row the unified screens are off, so the first-generation list opens.
    const std::string busca = f.file("v1.script");
    std::ofstream(busca) << "press b_executa\nclose\n";
    // --empty creates the database without the demo rows, so no configuration row exists. The
    // second half of the test uses another file, d.db, without --empty, and gets the demo
    // configuration with the opposite outcome.
    HostRun r = runHost("--empty --db " + f.file("v.db") + " --script " + busca + " open-list-v1");
    EXPECT_TRUE(has(r.output, "(criado, vazio)")) << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "=== TF_Nota_Entrada \"Notas Entrada\" ===")) << r.output;
    EXPECT_TRUE(has(r.output, "| Emp. | Mod. | Esp. | Série | Documento |")) << r.output;
    EXPECT_TRUE(has(r.output, "> close")) << r.output;

    // The demo switches the unified screens on: the list says so, closes itself, and the run fails.
    const std::string recusa = f.file("recusa.script");
    // The refusal is a message box, so the script's one line answers it. The run then ends with 1,
    // a job that failed, and not with 2, which the other tests expect for a script line that does
    // not fit.
    std::ofstream(recusa) << "answer OK\n";
    r = runHost("--db " + f.file("d.db") + " --script " + recusa + " open-list-v1");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(has(r.output, "a tela não abriu.")) << r.output;
    EXPECT_TRUE(has(r.output, "--- [Erro] Erro ---\nÉ necessário configurar o sistema para ativar a utilização da tela! "
                              "Desative o parâmetro \"Ativa Nota de Entrada Unificada\" nas Configurações do Sistema!\" "))
        << r.output;
    // The space after the name matters: without it the search would also match
    // TF_Nota_Entrada_Novo and other screens whose names begin the same way.
    EXPECT_FALSE(has(r.output, "=== TF_Nota_Entrada ")) << r.output;
}

// An --out that cannot become a file says why, for the print and for the slip, and the job fails.
TEST(Host, AnOutThatCannotBeWrittenSaysWhy) {
    Folder f;
    struct Caso {
        std::string out, motivo;
    };
    // file("") joins an empty name, which gives the folder's own path with a slash at its end,
    // hence the reason that the path is a folder. The second path lies in \"falta\", a folder that
    // the test does not create.
    const Caso casos[] = {
        {f.file(""), ": o caminho é uma pasta, não um arquivo."},
        {f.file("falta/p.pdf"), ": a pasta \"" + f.file("falta") + "\" não existe."},
    };
    // Two paths times two jobs make four runs on the same p.db, which the first of them creates.
    // Both jobs must give the same reason for the same path, so a change to how one of them writes
    // its file shows up here.
    for (const Caso& c : casos)
        for (const std::string job : {"print imprime_nota_entrada_quelmar 31", "boleto 101"}) {
            SCOPED_TRACE(job + " --out " + c.out);
            const HostRun r = runHost("--db " + f.file("p.db") + " " + job + " --out " + c.out);
            EXPECT_EQ(r.exitCode, 1) << r.output;
            // The path and the reason are joined into one string, so the message has to name the
            // path exactly as it was given on the command line, with the reason directly after it.
            EXPECT_TRUE(has(r.output, "erro: Não foi possível criar o arquivo " + c.out + c.motivo)) << r.output;
            EXPECT_FALSE(has(r.output, "PDF: ")) << r.output;
        }
}

TEST(Host, PrintJobReachesTheLayoutExport) {
    Folder f;
    // The demo's notes to print: 31 of the demo company, 32 of the Palvit plant (company 4).
    HostRun r = runHost("--db " + f.file("p.db") + " print imprime_nota_entrada_quelmar 31 --out " + f.file("p.pdf"));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "impresso: 1 página(s)\n")) << r.output;
    // Positions are checked by counting blanks from the start of a printed line: 116 blanks fill
    // columns 1 to 116, so the number begins at column 117. Six digits are expected, 7701 being
    // printed as 007701.
    EXPECT_TRUE(has(r.output, "\n" + std::string(116, ' ') + "007701\n")) << "the number at 4/117";
    EXPECT_TRUE(std::filesystem::exists(f.file("p.pdf")));

    // A plant's note comes out on the plant's form, and the silent end of the hand-over is no error.
    r = runHost("--db " + f.file("p.db") + " print imprime_nota_entrada_quelmar 32");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The plant's form differs in its positions: 99 blanks, XX in columns 100 and 101, 18 blanks
    // up to column 119, then the number at column 120.
    EXPECT_TRUE(has(r.output, "\n" + std::string(99, ' ') + "XX" + std::string(18, ' ') + "007704\n")) << r.output;

    // The note printed above keeps its number on the Dunavel form, which numbers only a note never printed.
    r = runHost("--db " + f.file("p.db") + " print imprime_nota_entrada_dunavel 31 --out " + f.file("d.pdf"));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // No line break precedes the X here, so the check holds only the distance: with the number at
    // column 130, the X stands 18 columns before it, at 112. This form prints 7701 without leading
    // zeros.
    EXPECT_TRUE(has(r.output, "X" + std::string(17, ' ') + "7701")) << "the stored number at 3/130: " << r.output;
    EXPECT_TRUE(std::filesystem::exists(f.file("d.pdf")));

    // A note the layout's statement does not reach (note 30 has no customer, the group's forms read the
    // party through it): nothing printed is said so, and the job fails.
    r = runHost("--db " + f.file("p.db") + " print imprime_nota_entrada_quelmar 30 --out " + f.file("n.pdf"));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(has(r.output, "nenhuma página impressa: o layout imprime_nota_entrada_quelmar não imprimiu a nota 30.\n"))
        << r.output;
    // A print without pages must leave no PDF behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(f.file("n.pdf")));

    // A key that names no invoice is said so, and the job fails.
    r = runHost("--db " + f.file("p.db") + " print imprime_nota_entrada_quelmar 7701");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(has(r.output, "não há nota de entrada com a chave 7701 (SEQUENCIAL_NOTA_ENTRADA)")) << r.output;
    // The fragment \"impress\" covers both the \"impresso:\" of a successful print and the
    // \"nenhuma página impressa\" of a layout that printed nothing. An unknown key has to end the
    // job with neither message.
    EXPECT_FALSE(has(r.output, "impress")) << r.output;
}

// Code 2 stands for a command line or script that cannot be used and comes with the usage text;
// code 3 for a module that does not load or lacks the entry point asked for. A job that starts and
// fails ends with 1, as the print tests show.
TEST(Host, ExitCodes) {
    Folder f;
    // The leading blank lets this be appended to any arguments. The cases share one file name, so
    // the single check after the loop covers all the runs that name it.
    const std::string db = " --db " + f.file("x.db");
    struct Case {
        std::string args;
        int code;
        const char* says;
    };
    // The order of the host's checks shows in the codes: \"print quelmar abc\" ends with 2 for its
    // key, before the layout's name matters. With a valid key, \"print sem_layout 1\" gets as far
    // as the module and ends with 3, where the host looks for the name with ex_ put before it.
    const Case cases[] = {
        {"--unknown", 2, "opção desconhecida: --unknown"},
        {"--db", 2, "falta o valor de --db"},
        {"--company x" + db, 2, "--company espera um número inteiro"},
        {"print quelmar" + db, 2, "print espera LAYOUT e CHAVE"},
        {"print quelmar abc" + db, 2, "chave da nota inválida: abc"},
        {"open-list --out a.pdf" + db, 2, "--out só vale para print"},
        {"abrir" + db, 2, "tarefa desconhecida: abrir"},
        {"--script " + f.file("nenhum.script") + db, 2, "roteiro não encontrado"},
        {"--module /nonexistent/lib.so" + db, 3, "não foi possível carregar o módulo /nonexistent/lib.so"},
        {"--module " + std::string(ZV_BINARY_DIR) + "/libzarvento_entrada.so print sem_layout 1" + db, 3,
         "não exporta ex_sem_layout"},
    };
    for (const Case& c : cases) {
        HostRun r = runHost(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args << "\n" << r.output;
        EXPECT_TRUE(has(r.output, c.says)) << c.args << "\n" << r.output;
        if (c.code == 2) {
            EXPECT_TRUE(has(r.output, "uso: zarvento-host")) << c.args;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(f.file("x.db"))) << "a refused run creates no database";
}

namespace fs = std::filesystem;

using testsupport::bytesOf;
using testsupport::listing;
using testsupport::sqliteExec;

// Counts occurrences that do not overlap, since the search resumes after the whole match: \"aa\"
// is found once in \"aaa\". `part` must not be empty, because its length is what moves the search
// forward.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// What the host printed from `from` up to `to` (script echo lines "> ..." as markers).
std::string between(const std::string& text, const std::string& from, const std::string& to) {
    // A missing `from` yields an empty string, on which a check that something is absent passes by
    // itself. Pair such a check with one for a text that must be present in the same slice.
    const auto a = text.find(from);
    if (a == std::string::npos) return "";
    // `to` is searched only after the end of `from`, so a command that the script repeats can
    // close one slice and open another. With `to` empty or not found, the slice runs to the end of
    // the output.
    const auto b = to.empty() ? std::string::npos : text.find(to, a + from.size());
    return text.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size());
}

TEST(HostDatabase, AFileThatIsNotTheModulesDatabaseIsRefusedAndNotTouched) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* says;
    };
    const Case cases[] = {
        {"table t(a)", [](const std::string& f) { sqliteExec(f, "CREATE TABLE t(a); INSERT INTO t VALUES (42);"); },
         "não é um banco de dados deste módulo"},
        {"text", [](const std::string& f) { std::ofstream(f) << "não sou um banco\n"; }, "não é um arquivo SQLite"},
        {"half",
         [](const std::string& f) {
             // The image is a valid module database cut to half its size, so the beginning of the
             // file is still that of a SQLite database. It must be reported as truncated, unlike
             // the plain text case, which is no SQLite file at all.
             database::TestDatabase::writeImage(f);
             fs::resize_file(f, fs::file_size(f) / 2);
         },
         "truncado"},
        {"other version",
         [](const std::string& f) {
             database::TestDatabase::writeImage(f);
             sqliteExec(f, "PRAGMA user_version = 99;");
         },
         "foi criado por outra versão do módulo"},
        {"read-only",
         [](const std::string& f) {
             database::TestDatabase::writeImage(f);
             fs::permissions(f, fs::perms::owner_read | fs::perms::group_read);
         },
         "não tem permissão de gravação"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        const std::string db = f.file("outro.db");
        std::ofstream(f.file("vazio.script")).close();
        c.make(db);
        // Contents and folder listing are taken after the file and the script are in place and
        // before the run. Comparing both afterwards catches a changed byte in the database as well
        // as a journal or other file left beside it.
        const std::string before = bytesOf(db);
        const auto names = listing(f.pasta.caminho);
        HostRun r = runHost("--db " + db + " --script " + f.file("vazio.script"));
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_TRUE(has(r.output, db)) << r.output;
        EXPECT_TRUE(has(r.output, c.says)) << r.output;
        EXPECT_FALSE(has(r.output, "sessão entregue")) << r.output;
        EXPECT_EQ(bytesOf(db), before);
        EXPECT_EQ(listing(f.pasta.caminho), names);
        fs::permissions(db, fs::perms::owner_all);
    }
    // Here the folder of the database is missing too. The host has to name that folder and leave
    // the disk alone: the final check fails if it creates the folder on the way to refusing.
    Folder f;
    HostRun r = runHost("--db " + f.file("nao-ha/empresa.db") + " sql \"SELECT 1 FROM DUAL\"");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(has(r.output, "A pasta " + f.file("nao-ha") + " do banco de dados")) << r.output;
    EXPECT_TRUE(has(r.output, "não existe")) << r.output;
    EXPECT_TRUE(fs::is_empty(f.pasta.caminho));
}

TEST(HostDatabase, AnEmptyOrMissingFileBecomesTheDemoDatabase) {
    Folder f;
    // Opening and closing the stream leaves a file of zero bytes. The host treats it like a
    // missing one and fills it, whereas the text file of the previous test, which has contents, is
    // refused.
    std::ofstream(f.file("vazio.db")).close();
    for (const char* name : {"vazio.db", "novo.db"}) {
        SCOPED_TRACE(name);
        HostRun r = runHost("--db " + f.file(name) + " sql \"SELECT COUNT(*) NOTAS FROM KORVA_MAT.NOTA_ENTRADA\"");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(has(r.output, "(criado, com dados de demonstração)")) << r.output;
        EXPECT_TRUE(has(r.output, "NOTAS\n-----\n34\n(1 linha)")) << r.output;
    }
}

TEST(HostOptions, ABrowserPortAlreadyTakenEndsTheRunWithItsReason) {
    // Another program listens on the port.
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(other, 0);
    // The braces set the port to zero, which asks the system for any free port. getsockname then
    // reads back the one it chose, in network byte order, hence ntohs. A fixed number could clash
    // with something else on the machine.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(other, 1), 0);
    socklen_t len = sizeof a;
    ASSERT_EQ(::getsockname(other, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const std::string port = std::to_string(ntohs(a.sin_port));
    Folder f;
    // The listening socket has to stay open until this run returns; closed earlier, the port would
    // be free and the host would start its browser session instead of refusing.
    HostRun r = runHost("--db " + f.file("demo.db") + " --browser --port " + port);
    ::close(other);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(has(r.output, "o navegador não pode usar a porta " + port + " de 127.0.0.1")) << r.output;
    EXPECT_FALSE(has(r.output, "navegador: abra")) << r.output;
}

TEST(HostOptions, WhatTheDatabaseDoesNotHoldAndKeysThatAreNotKeysAreRefused) {
    Folder f;
    const std::string db = " --db " + f.file("demo.db");
    // Creates the demo database first, so that the cases below meet an existing one. The missing
    // company 7 is then a fact about its contents and not about a file that is not there.
    ASSERT_EQ(runHost(db + " sql \"SELECT 1 FROM DUAL\"").exitCode, 0);
    struct Case {
        std::string args;
        const char* says;
    };
    // Well-formed numbers are not enough for a key: nan, inf, -3 and 2.5 are all refused, though
    // general number parsing accepts them. These refusals, and that of an unknown company, count
    // as wrong usage with code 2, while a valid key without an invoice ends the print job with 1.
    const Case cases[] = {
        {"--company 7" + db, "a empresa 7 não existe no banco de dados"},
        {"--language 4" + db, "--language deve ser 1 (português), 2 (espanhol) ou 3 (inglês): 4"},
        {"--language 0" + db, "--language deve ser"},
        {"print quelmar nan" + db, "chave da nota inválida: nan"},
        {"print quelmar -3" + db, "chave da nota inválida: -3"},
        {"print quelmar 2.5" + db, "chave da nota inválida: 2.5"},
        {"print quelmar inf" + db, "chave da nota inválida: inf"},
        {"sql" + db, "sql espera um comando"},
        {"--port 8080" + db, "--port só vale com --browser"},
        {"--browser --port 0" + db, "--port espera um número de porta de 1 a 65535: 0"},
        {"--browser --port 70000" + db, "--port espera um número de porta de 1 a 65535: 70000"},
        {"--browser --script roteiro.txt" + db, "--browser e --script não vão juntos"},
    };
    for (const Case& c : cases) {
        HostRun r = runHost(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_TRUE(has(r.output, c.says)) << c.args << "\n" << r.output;
        EXPECT_TRUE(has(r.output, "uso: zarvento-host")) << c.args;
    }
    HostRun help = runHost("--help");
    EXPECT_EQ(help.exitCode, 0);
    // The names in the help are those to be typed after \"print\", without the ex_ of the exported
    // functions. The blank at the front of each text makes the check fail if that prefix is
    // printed.
    for (const char* layout : {"layouts de impressão do módulo:", " ImpressaoNotaEntradaCaldrisa",
                               " imprime_nota_entrada_quelmar_continuo", " imprime_nota_entrada_bremonte"})
        EXPECT_TRUE(has(help.output, layout)) << layout << "\n" << help.output;
}

TEST(HostSql, StatementsRunThroughTheModulesSessionAndLastForTheNextRun) {
    Folder f;
    const std::string db = "--db " + f.file("demo.db") + " ";
    // This local hides the helper count() for the rest of the test.
    HostRun count = runHost(db + "sql \"SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA\"");
    EXPECT_EQ(count.exitCode, 0) << count.output;
    EXPECT_TRUE(has(count.output, "\n34")) << count.output;

    HostRun update = runHost(db + "sql \"UPDATE KORVA_FIS.PARAMETRO_LIVROS SET CAMINHO_BASE = '/srv/xml' "
                                  "WHERE CODIGO_EMPRESA = 1\"");
    EXPECT_EQ(update.exitCode, 0) << update.output;
    EXPECT_TRUE(has(update.output, "1 linha alterada.")) << update.output;
    // Each runHost call is a separate run, so finding the new path here shows that the update was
    // committed before the earlier run ended. NVL in the same statement shows that Oracle
    // functions work through the job.
    HostRun read = runHost(db + "sql \"SELECT CODIGO_EMPRESA, CAMINHO_BASE, NVL(NULL, 'x') X FROM "
                                "KORVA_FIS.PARAMETRO_LIVROS\"");
    EXPECT_TRUE(has(read.output, "CODIGO_EMPRESA | CAMINHO_BASE | X\n")) << read.output;
    // Columns are as wide as their widest text, here the headings: 1 is padded to the 14
    // characters of CODIGO_EMPRESA, and /srv/xml, with 8 characters, to the 12 of CAMINHO_BASE.
    EXPECT_TRUE(has(read.output, "1              | /srv/xml     | x\n(1 linha)")) << read.output;

    // An anonymous block has no row count or result to show, so the job answers with its own
    // message.
    HostRun block = runHost(db + "sql \"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;\"");
    EXPECT_EQ(block.exitCode, 0) << block.output;
    EXPECT_TRUE(has(block.output, "bloco executado.")) << block.output;

    HostRun bad = runHost(db + "sql \"SELECT * FROM KORVA_MAT.NAO_EXISTE\"");
    EXPECT_EQ(bad.exitCode, 1) << bad.output;
    EXPECT_TRUE(has(bad.output, "erro: ORA-00942")) << bad.output;
}

TEST(HostSql, ATableMadeThroughTheJobKeepsItsColumnTypes) {
    Folder f;
    const std::string db = "--db " + f.file("demo.db") + " ";
    HostRun made = runHost(db + "sql \"CREATE TABLE KORVA.CONFERE (ID NUMBER(9) PRIMARY KEY, VALOR NUMBER(15,2), "
                                "SIGLA VARCHAR2(3))\"");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // The column holds two decimals, so 4526.535 has to be stored as 4526.54, the half rounded up.
    // The value read back below is the evidence, since the insert itself succeeds without a word
    // about rounding.
    HostRun rounded = runHost(db + "sql \"INSERT INTO KORVA.CONFERE (ID, VALOR, SIGLA) VALUES (1, 4526.535, 'ABC')\"");
    EXPECT_EQ(rounded.exitCode, 0) << rounded.output;
    // Six characters do not fit VARCHAR2(3), and the insert must fail rather than cut the text.
    // The later SELECT has no WHERE, so its \"(1 linha)\" also proves that row 2 was not stored.
    HostRun longer = runHost(db + "sql \"INSERT INTO KORVA.CONFERE (ID, VALOR, SIGLA) VALUES (2, 1, 'ABCDEF')\"");
    EXPECT_EQ(longer.exitCode, 1) << longer.output;
    EXPECT_TRUE(has(longer.output, "erro: ORA-12899")) << longer.output;
    HostRun read = runHost(db + "sql \"SELECT ID, VALOR, SIGLA FROM KORVA.CONFERE\"");
    EXPECT_TRUE(has(read.output, "1  | 4526.54 | ABC\n(1 linha)")) << read.output;
    // A statement with a parenthesis left open ends at once in Oracle's error.
    HostRun open = runHost(db + "sql \"SELECT A, (SELECT 1 FROM (SELECT 2 FROM DUAL WHERE TO_CHAR(B) = '1'\"");
    EXPECT_EQ(open.exitCode, 1) << open.output;
    EXPECT_TRUE(has(open.output, "erro: ORA-00907: missing right parenthesis")) << open.output;
}

TEST(HostConsole, AScriptLineThatDoesNotFitEndsTheRunWithItsLine) {
    Folder f;
    HostRun r = runScript(f.pasta.caminho, "erro", "pres btnLocaliza\n");
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_TRUE(has(r.output, "roteiro: linha 1: comando desconhecido 'pres' na tela TF_Nota_Entrada_Novo")) << r.output;
}

TEST(HostConsole, ShowPrintsOnceAndACommandPrintsWhatChanged) {
    Folder f;
    HostRun r = runScript(f.pasta.caminho, "lista",
                          "show\npress CkbFechadas\npress btnLocaliza\ntab tsImportacaoXML\npress btnLocaliza\n"
                          "check grd_ImportacaoXml 1 check\nshow grd_ImportacaoXml\ntab tsMultiCte\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string title = "=== TF_Nota_Entrada_Novo \"Notas Entrada\" ===";
    // Counting the title shows that the form is printed one time for one command, without a second
    // copy from the reprint of what changed.
    EXPECT_EQ(count(between(r.output, "> show\n", "> press CkbFechadas"), title), 1u) << r.output;
    // Ticking a box reprints the box, not the list.
    const std::string tick = between(r.output, "> press CkbFechadas\n", "> press btnLocaliza");
    EXPECT_TRUE(has(tick, "caixa CkbFechadas")) << tick;
    EXPECT_FALSE(has(tick, "grade grd_NotasEntrada")) << tick;
    // The search reprints the list with the closed invoices now in it.
    const std::string search = between(r.output, "> press btnLocaliza\n", "> tab tsImportacaoXML");
    EXPECT_TRUE(has(search, "grade grd_NotasEntrada")) << search;
    EXPECT_TRUE(has(search, "legenda: * linha atual")) << search;
    EXPECT_FALSE(has(search, "caixa CkbFechadas")) << search;
    // A new tab prints the whole form, its tabs listed with the current one marked.
    const std::string tab = between(r.output, "> tab tsImportacaoXML\n", "> press btnLocaliza");
    EXPECT_TRUE(has(tab, title)) << tab;
    EXPECT_TRUE(has(tab, "tsImportacaoXML \"")) << tab;
    EXPECT_TRUE(has(tab, "(atual)")) << tab;
    // The inbox's tick column is named by its field, and ticking it by that name marks the row.
    const std::string inbox = between(r.output, "> show grd_ImportacaoXml\n", "> tab tsMultiCte");
    EXPECT_TRUE(has(inbox, "| check |")) << inbox;
    // Rows 1 and others are told apart by their marks: the command ticked row 1, so one [x] must
    // appear, and the [ ] checked next shows that the remaining rows were not all ticked with it.
    EXPECT_TRUE(has(inbox, " 1.") && has(inbox, "| [x]   |")) << inbox;
    EXPECT_TRUE(has(inbox, "| [ ]   |")) << inbox;
    // Band captions stand over their columns.
    const std::string multi = between(r.output, "> tab tsMultiCte\n", "> close");
    EXPECT_TRUE(has(multi, "| Multi CTe ")) << multi;
    EXPECT_TRUE(has(multi, "| Nota Entrada ")) << multi;
    // The heading is searched from the band's position onwards, so it must follow the band. If the
    // band is missing, that search starts at npos and finds nothing either, and the check fails
    // instead of throwing.
    const auto band = multi.find("| Multi CTe"), head = multi.find("| Documento", band);
    EXPECT_TRUE(band != std::string::npos && head != std::string::npos) << multi;
}

// Lines of a terminal's output, without the carriage returns the terminal adds.
std::vector<std::string> linesOf(const std::string& text) {
    // Empty lines are kept, and so is a last line without a line break. One carriage return at
    // most is removed, at the end; one in the middle of a line stays and would count as a column.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. \"ção\" has
// 5 bytes, of which 2 are continuations, giving 3 columns. It takes each character as one column
// wide, which holds for accented Portuguese text.
std::size_t columnsOf(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

TEST(HostConsole, APersonAtATerminalIsToldWhatFitsAndTheSessionGoesOn) {
    Folder f;
    // The terminal is 80 columns wide, the same 80 that the check at the end of the test applies
    // to the lines. Change both together.
    hosttest::Terminal t({"--db", f.file("demo.db")}, 80);
    const std::string prompt = "TF_Nota_Entrada_Novo> ";
    ASSERT_TRUE(t.waitFor(prompt)) << t.output();

    t.type("pres btnLocaliza");
    ASSERT_TRUE(t.waitFor("comando desconhecido 'pres'")) << t.output();
    ASSERT_TRUE(t.waitFor("press <controle>")) << t.output();
    ASSERT_TRUE(t.waitFor(prompt)) << t.output();

    // The quotes keep the two words together as one value. The combo accepts only its own options,
    // so the refusal lists them, and the prompt must come back: at a terminal a mistake does not
    // end the session as it does in a script.
    t.type("type ComboOperador \"Razão Social\"");
    ASSERT_TRUE(t.waitFor("a lista ComboOperador não tem a opção 'Razão Social'")) << t.output();
    ASSERT_TRUE(t.waitFor("opções de ComboOperador: = | < | <= | > | >= | <> | Contendo")) << t.output();
    ASSERT_TRUE(t.waitFor(prompt)) << t.output();

    t.type("press Gravar");
    ASSERT_TRUE(t.waitFor("não há controle 'Gravar'")) << t.output();
    ASSERT_TRUE(t.waitFor("botões e caixas: ")) << t.output();
    ASSERT_TRUE(t.waitFor("btnLocaliza")) << t.output();
    ASSERT_TRUE(t.waitFor(prompt)) << t.output();

    // 4294967299 is 2^32 + 3. Cut to 32 bits it would turn into 3 and pick row 3, so the command
    // must refuse the number as a whole.
    t.type("pick grd_NotasEntrada 4294967299");
    ASSERT_TRUE(t.waitFor("'4294967299' não é um número de linha")) << t.output();
    ASSERT_TRUE(t.waitFor(prompt)) << t.output();

    t.type("press CkbFechadas");
    ASSERT_TRUE(t.waitFor("caixa CkbFechadas \"Fechadas\": [x]")) << t.output();
    ASSERT_TRUE(t.waitFor(prompt)) << t.output();
    // The mark is set before the command is typed, so that the terminal's echo falls inside the
    // part counted below. A host that repeated the command, as it does with script lines, would
    // bring the count to 2.
    const std::size_t before = t.mark();
    t.type("press btnLocaliza");
    ASSERT_TRUE(t.waitFor("grade grd_NotasEntrada")) << t.output();
    ASSERT_TRUE(t.waitFor("legenda: * linha atual")) << t.output();
    ASSERT_TRUE(t.waitFor(prompt)) << t.output();
    EXPECT_EQ(count(t.sinceMark(before), "press btnLocaliza"), 1u) << "typed once, shown once\n" << t.sinceMark(before);

    t.type("help");
    ASSERT_TRUE(t.waitFor("comandos da tela TF_Nota_Entrada_Novo:")) << t.output();
    ASSERT_TRUE(t.waitFor("check <grade> <linha> <coluna>")) << t.output();
    ASSERT_TRUE(t.waitFor(prompt)) << t.output();

    t.type("close");
    EXPECT_EQ(t.exitCode(), 0) << t.output();
    // Only what follows the hand-over is held to the width; the host's opening lines are left out.
    // The message must be in the output, since substr throws when find returns npos.
    const std::string console = t.output().substr(t.output().find("sessão entregue ao módulo."));
    for (const std::string& l : linesOf(console)) EXPECT_LE(columnsOf(l), 80u) << l;
}

TEST(HostConsole, AValueThatDoesNotFitIsRefusedOnItsFieldAndTheNextCommandRuns) {
    Folder f;
    HostRun r = runScript(f.pasta.caminho, "abc",
                          "press B_Novo\ntype edtValorTotal abc\nclose\ntype edtNotaEntrada 5001\n");
    // One occurrence means that the refused value is reported when it is typed and not again by
    // the lines that follow.
    EXPECT_EQ(count(r.output, "não é um valor numérico válido"), 1u) << r.output;
    EXPECT_TRUE(has(r.output, "'abc' não é um valor numérico válido para o campo '")) << r.output;
    const std::size_t typed = r.output.find("> type edtNotaEntrada 5001");
    ASSERT_NE(typed, std::string::npos) << r.output;
    // The search starts at the echoed command, whose 5001 has no quotes, so the quoted text can
    // come only from the field printed afterwards. That shows the detail screen still accepting
    // input after the refused value.
    EXPECT_NE(r.output.find("\"5001\"", typed), std::string::npos) << r.output;
    // The script ends with the header waiting, not on a line refused: every line ran, so the run is done.
    EXPECT_TRUE(has(r.output, "roteiro: o roteiro terminou com a tela TF_Nota_Entrada_Detalhe_Novo")) << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

}  // namespace

namespace {

TEST(HostDemo, TheXmlExportWritesReadableFilesUnderTheDemosFolder) {
    Folder f;
    HostRun r = runScript(f.pasta.caminho, "exporta",
                          "tab tsImportacaoXML\npress cxButton2\ntype DataInicialEd 01/01/2000\n"
                          "press b_SelecionarTodos\npress B_Grava\nanswer Sim\nanswer OK\nclose\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const fs::path base = f.pasta.caminho / "xml-exportado";
    EXPECT_TRUE(has(r.output, "Arquivos exportados com sucesso no caminho \"" + base.string() + "\"!")) << r.output;
    int files = 0;
    // The test does not create this folder. If the export left none, the iterator throws and the
    // test fails there.
    for (const auto& e : fs::recursive_directory_iterator(base)) {
        if (!e.is_regular_file()) continue;
        ++files;
        const std::string name = e.path().filename().string();
        // NF, a key of 44 characters and .xml make names of 50 characters.
        EXPECT_EQ(name.size(), 2 + 44 + 4u) << name;
        EXPECT_EQ(name.rfind("NF", 0), 0u) << name;
        EXPECT_EQ(e.path().extension(), ".xml") << name;
        // xmllint parses the file and prints nothing if it is well formed. It must be installed on
        // the machine that runs the tests, as a command that is not found also returns a value
        // other than 0.
        EXPECT_EQ(std::system(("xmllint --noout '" + e.path().string() + "'").c_str()), 0) << name;
    }
    // Without this lower limit an export of no files would pass, as the loop would have nothing to
    // check.
    EXPECT_GT(files, 5);
}

TEST(HostDemo, TheFirstGenerationDemoRunsToItsEnd) {
    Folder f;
    const std::string db = "--db " + f.file("demo.db") + " ";
    // The demo data has the unified screens switched on, and open-list-v1 then refuses to open.
    // This run creates the database and switches them off before the script's run starts.
    HostRun off = runHost(db + "sql \"UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0\"");
    ASSERT_EQ(off.exitCode, 0) << off.output;
    HostRun r = runHost(db + "--script " + std::string(ZV_SOURCE_DIR) + "/scripts/demo-v1.script open-list-v1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "=== TF_Nota_Entrada \"Notas Entrada\" ===")) << r.output;
    EXPECT_TRUE(has(r.output, "> pick DBGrid1 3")) << r.output;
}

// A clerk opens the printed demo invoice 7701 on the first-generation screens, looks at its items and at
// the first one, and leaves both forms without changing anything.
TEST(HostDemo, TheFirstGenerationInvoiceShowsItsItemsWholeAndLeavesUnasked) {
    Folder f;
    const std::string db = "--db " + f.file("demo.db") + " ";
    ASSERT_EQ(runHost(db + "sql \"UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0\"").exitCode, 0);
    const std::string script = f.file("itens.script");
    // The box is ticked before the search, since ticking alone does not reload the list. The
    // invoice is picked by its row, so the test depends on 7701 coming first in the demo data. The
    // first B_Sair leaves the item form and the second the header.
    std::ofstream(script) << "press CkbFechadas\npress b_executa\npick DBGrid1 1\npress B_Altera\ntab TabSheetItens\n"
                             "press b_modifica_item\npress B_Sair\npress B_Sair\nclose\n";
    HostRun r = runHost(db + "--script " + script + " open-list-v1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The header names its fields by their labels.
    EXPECT_TRUE(has(r.output, "campo Número [DBEdit4]: \"7701\"")) << r.output;
    // The item grid: name, stock room, quantity and unit of each item.
    EXPECT_TRUE(std::regex_search(r.output, std::regex(R"(\| 7001 +\| +\| BOI GORDO +\| 3 +\| 15,0000 +\| CB +\| 2\.250,0000000 +\| 33\.750,00 +\| 12,00 )")))
        << r.output;
    EXPECT_TRUE(std::regex_search(r.output, std::regex(R"(\| 7002 +\| +\| VACA GORDA +\| 3 +\| 10,0000 +\| CB +\|)")))
        << r.output;
    // The item form agrees with the grid.
    const std::size_t item = r.output.find("=== TF_Nota_Entrada_Detalhe_Item ");
    ASSERT_NE(item, std::string::npos) << r.output;
    // Cuts out the item form alone, up to the command that leaves it. Control names repeat between
    // forms: DBEdit4 is the number on the header and the ICMS rate on the item, so a search of the
    // whole output could match the wrong one.
    const std::string form = r.output.substr(item, r.output.find("> press B_Sair", item) - item);
    // The amounts agree with each other: 15 head at 2.250,00 make 33.750,00, and 12 % of that is
    // 4.050,00.
    for (const char* linha : {"rótulo DBTextNomeMaterial \"BOI GORDO\"", "campo Quantidade Compra [DBEdit13]: \"15,0000\"",
                              "lista Unidade [DBLookupComboBox1]: \"CABECA\"", "campo Valor Total [DBEdit14]: \"33.750,00\"",
                              "campo Sit. Tributária ICMS [DBEdit20]: \"000\"", "campo Alíquota ICMS [DBEdit4]: \"12,00\"",
                              "campo Valor ICMS [DBEdit44]: \"4.050,00\""})
        EXPECT_TRUE(has(form, linha)) << linha << "\n" << form;
    // Nothing was changed: neither form asks.
    EXPECT_FALSE(has(r.output, "Dados alterados")) << r.output;
    EXPECT_TRUE(has(r.output, "> close")) << r.output;
}

TEST(HostDemo, TheFirstGenerationHeaderOpensCreatesSavesAndDeletesAnInvoice) {
    Folder f;
    const std::string db = "--db " + f.file("demo.db") + " ";
    ASSERT_EQ(runHost(db + "sql \"UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0\"").exitCode, 0);
    HostRun r = runHost(db + "--script " + std::string(ZV_SOURCE_DIR) + "/scripts/demo-v1.script open-list-v1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "> press B_Altera\n=== TF_Nota_Entrada_Detalhe \"Detalhes Nota Entrada\" ===")) << r.output;
    EXPECT_FALSE(has(r.output, "não faz parte desta versão do módulo")) << r.output;
    // Saved: the list shows the new invoice before it is deleted again.
    const std::size_t gravou = r.output.find("> press B_Grava"), excluiu = r.output.find("> answer Sim");
    // Both positions must be valid before the slices below are cut, because substr throws when its
    // start is npos.
    ASSERT_NE(gravou, std::string::npos);
    ASSERT_NE(excluiu, std::string::npos);
    EXPECT_NE(r.output.substr(gravou, excluiu - gravou).find("| 5001 "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.substr(excluiu).find("| 5001 "), std::string::npos) << r.output;
    // The list no longer showing the invoice would also fit a mere filter, so a separate run
    // counts the rows in the table itself. The line breaks around the 0 keep a count such as 10
    // from matching.
    HostRun conta = runHost(db + "sql \"SELECT COUNT(*) N FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 5001\"");
    EXPECT_TRUE(has(conta.output, "\n0\n")) << conta.output;
}

}  // namespace
