// Saves killed at random points: a child process saves and dies with SIGKILL at its Nth statement,
// commit, file write or sync; the database it leaves must pass SQLite's integrity check and hold the
// whole save or none of it. A header save, an XML import's save and a slip run, each killed at every
// point it runs (at 200 of them, none twice, when it runs more).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numeric>
#include <random>
#include <vector>
#include <string>

#include "CenarioCabecalho.h"
#include "CenarioGeracao.h"
#include "CenarioGravacao.h"
#include "CenarioItens.h"
#include "Conferencias.h"
#include "DbFaults.h"
#include "database/TestDatabase.h"
#include "platform/ui/Actions.h"

namespace fs = std::filesystem;
using namespace zvtest::faults;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace {

const char* kCompanions[] = {"", "-wal", "-shm", "-seq", "-seq-wal", "-seq-shm", "-lock", "-lock-wal", "-lock-shm", "-journal"};

void removeAll(const std::string& path) {
    for (const char* s : kCompanions) fs::remove(path + s);
}

void copyAll(const std::string& from, const std::string& to) {
    removeAll(to);
    for (const char* s : kCompanions)
        if (fs::exists(from + s)) fs::copy_file(from + s, to + s);
}

// A kill loses nothing the kernel holds, so the files live in memory where there is such a place:
// the syncs of 200 saves on a shared disk are slow and prove nothing more here.
struct KillFolder {
    KillFolder(const char* what)
        : dir((fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
              ("zv_kill_" + std::string(what) + "_" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
    }
    ~KillFolder() { fs::remove_all(dir); }
    std::string file(const char* name) const { return (dir / name).string(); }
    fs::path dir;
};

// The save under the kill: arms it at `killAt` (0: never), runs `save` and, with `counted`, writes
// there the points the save ran.
void killAt(int at, const std::string& counted, const std::function<void()>& save) {
    arm(at, Fault::Kill, kStatements | kDisk);
    save();
    const int n = seen();
    disarm();
    if (!counted.empty()) std::ofstream(counted) << n;
}

// Runs `child` in a child process whose temporary files go under `dir`; its exit code (0 saved, 2
// not saved, 3 an error reached the screen), or minus the signal that ended it.
int runChild(const fs::path& dir, const std::function<int()>& child) {
    const pid_t pid = fork();
    if (pid == 0) {
        // A killed child leaves its scratch folders behind: they go with the test's folder.
        ::setenv("TMPDIR", dir.c_str(), 1);
        int code = 2;
        {
            installDiskShim();
            code = child();
        }
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// Runs of `child(killAt, counted)` on `run`, each from `prepare` (which leaves the file to start
// from), killed at one of the points the save runs when nothing kills it: every one of them, or 200
// drawn at random without repeating one when it runs more (a point killed twice leaves what it left
// once). After each, `check(session)` tells what is wrong (empty: whole) and `stored(session)`
// whether the save is in.
struct KillReport {
    int points = 0, runs = 0, killed = 0, saved = 0, partial = 0;
};
KillReport killTwoHundred(const KillFolder& folder, const std::string& run, const std::function<void()>& prepare,
                          const std::function<int(int, const std::string&)>& child,
                          const std::function<std::string(db::Session&)>& check,
                          const std::function<bool(db::Session&)>& stored) {
    KillReport r;
    prepare();
    const std::string counted = folder.file("points");
    EXPECT_EQ(runChild(folder.dir, [&] { return child(0, counted); }), 0) << "the save passes when nothing kills it";
    std::ifstream(counted) >> r.points;
    if (r.points <= 0) {
        ADD_FAILURE() << "the save ran no point";
        return r;
    }
    std::vector<int> points(std::size_t(r.points));
    std::iota(points.begin(), points.end(), 1);
    std::shuffle(points.begin(), points.end(), std::mt19937(20261216));
    points.resize(std::min<std::size_t>(points.size(), 200));
    for (std::size_t i = 0; i < points.size(); ++i) {
        prepare();
        const int point = points[i];
        ++r.runs;
        const int result = runChild(folder.dir, [&] { return child(point, ""); });
        if (result != -SIGKILL && result != 0) {
            ADD_FAILURE() << "run " << i << " at " << point << " ended with " << result;
            return r;
        }
        r.killed += result == -SIGKILL;
        db::Session s(run);
        if (s.scalar("PRAGMA integrity_check").asString() != "ok") {
            ADD_FAILURE() << "run " << i << " at " << point << ": integrity";
            return r;
        }
        const std::string wrong = check(s);
        r.partial += !wrong.empty();
        EXPECT_EQ(wrong, "") << "run " << i << " at " << point;
        r.saved += stored(s);
    }
    return r;
}

void report(const char* what, const KillReport& r) {
    std::cout << what << ": " << r.points << " kill points, " << r.runs << " runs, " << r.killed << " kills, "
              << r.saved << " saved, " << r.partial << " partial\n";
    EXPECT_EQ(r.partial, 0);
    EXPECT_EQ(r.runs, std::min(r.points, 200));
    EXPECT_GT(r.killed, r.runs * 3 / 4);
}

TEST(HeaderSaveKilled, TwoHundredKillsLeaveTheWholeInvoiceOrNone) {
    KillFolder folder("header");
    const std::string model = folder.file("model.db"), run = folder.file("run.db");
    {
        // The demo database with own-issue returns numbered by the category's series.
        invoices_teste::Cenario c(model, false);
        c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET CONTROLA_NUMERACAO_NOTA = 1, SERIE_MATERIA_PRIMA = '9', ESPECIE_MATERIA_PRIMA = 'NFE'");
    }
    // What a process makes once (forms' tables, fonts) made here, so each child starts warm.
    { invoices_teste::CenarioCabecalho warm; }
    // The save, in the child: an own-issue return of a customer, numbered by its category.
    auto child = [&](int at, const std::string& counted) {
        int code = 2;
        invoices_teste::CenarioCabecalho k(run, true);
        k.lista->utiliza_nfe = 0;
        k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            ui::user::type(f, "DBEdit28", "3");
            ui::user::key(f, "Tab");
            f.ChaveAcessoHabilitada_ = false;
            f.Registro().FieldByName("CODIGO_CLIENTE").SetAsFloat(501);
            f.Registro().FieldByName("CGC_CLIENTE").SetAsString("67890123000116");
            f.Registro().FieldByName("OBSERVACOES").SetAsString("inteira");
            killAt(at, counted, [&] { ui::user::press(f, "B_Grava"); });
            if (f.ModalResult() != ui::mrNone) code = 0;
        });
        return k.c.erros.empty() ? code : 3;
    };
    const char* sql = "SELECT CODIGO_CLIENTE, OBSERVACOES, NOTA_ENTRADA, SERIE FROM KORVA_MAT.NOTA_ENTRADA WHERE ORIGEM = 'D' AND SERIE = '9'";
    const KillReport r = killTwoHundred(
        folder, run, [&] { copyAll(model, run); }, child,
        [&](db::Session& s) -> std::string {
            const auto rows = s.query(sql);
            if (rows.rows.empty()) return "";
            const bool whole = rows.rows.size() == 1 && rows.rows[0][0].asDouble() == 501 &&
                               rows.rows[0][1].asString() == "inteira" && rows.rows[0][2].asDouble() == 1;
            return whole ? "" : "a partial invoice";
        },
        [&](db::Session& s) { return !s.query(sql).rows.empty(); });
    report("header save", r);
}

TEST(XmlImportKilled, TwoHundredKillsLeaveTheWholeInvoiceOrNone) {
    KillFolder folder("xml");
    const std::string run = folder.file("run.db");
    // The supplier's NF-e of one item and one instalment, taken through the acquisition dialog onto
    // the current NF-e 4.00 screen, whose category maps the row.
    const std::string documento = xmlimport_teste::nfe({xmlimport_teste::item(10, "200.00")},
                                                       xmlimport_teste::kCnpjFornecedor, {{"001", "2025-12-20", "200.00"}});
    // The schema's image, the forms' tables and the rules a process reads once, made here before
    // the children fork, so each starts warm.
    {
        xmlimport_teste::CenarioItens warm;
        warm.abreNoDialogo(xmlimport::engine::Perfil::V3N, documento, [](xmlimport::engine::TF_Mapeamento& f) {
            saves_teste::RespondeSim sim;
            xmlimport_teste::CenarioGravacao::grava(f);
        });
    }
    // Each child writes its database afresh and maps the document before the save it is killed in.
    auto child = [&](int at, const std::string& counted) {
        xmlimport_teste::CenarioItens c(xmlimport_teste::Aprendido::Tudo, run);
        c.abreNoDialogo(xmlimport::engine::Perfil::V3N, documento, [&](xmlimport::engine::TF_Mapeamento& f) {
            saves_teste::RespondeSim sim;
            killAt(at, counted, [&] { xmlimport_teste::CenarioGravacao::grava(f); });
        });
        return c.notas() == 1 ? 0 : 2;
    };
    const KillReport r = killTwoHundred(
        folder, run, [&] { removeAll(run); }, child,
        [](db::Session& s) { return saves_teste::notaInteira(s, 1, false); },
        [](db::Session& s) { return s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA").asInt() == 1; });
    report("XML import", r);
}

TEST(SlipRunKilled, TwoHundredKillsLeaveNoSlipWithoutItsNumberNorANumberTwice) {
    KillFolder folder("slips");
    const std::string run = folder.file("run.db");
    // The schema's image, the layouts and the fonts of a first slip made here: the children start warm.
    {
        bankslips::teste::CenarioGeracao warm;
        warm.EstagiaNota();
        warm.c.Tela().GerenciarGeracaoBoleto(bankslips::screen::TOperacaoBoleto::opVisualizar, false, false);
    }
    // One note's three titles, each child on a database written afresh.
    auto child = [&](int at, const std::string& counted) {
        bankslips::teste::CenarioGeracao g(run);
        g.MaisTitulos(2);
        g.EstagiaNota();
        auto& tela = g.c.Tela();
        bool ok = false;
        killAt(at, counted, [&] {
            try {
                ok = tela.GerenciarGeracaoBoleto(bankslips::screen::TOperacaoBoleto::opVisualizar, false, false);
            } catch (const std::exception&) {
            }
        });
        return ok && g.Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO") == 3 ? 0 : 2;
    };
    const KillReport r = killTwoHundred(
        folder, run, [&] { removeAll(run); }, child, [](db::Session& s) { return saves_teste::boletosInteiros(s); },
        [](db::Session& s) { return s.scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO").asInt() == 3; });
    report("slip run", r);
}

}  // namespace
