// A header save killed at random points: a child process saves a new invoice and dies with SIGKILL
// at its Nth statement, commit, file write or sync; the database it leaves must pass SQLite's
// integrity check and hold the whole invoice or none of it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <fstream>
#include <random>
#include <string>

#include "CenarioCabecalho.h"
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

// The save, in the child: an own-issue return of a customer, numbered by its category. Ends the
// process: 0 saved, 2 not saved, 3 an error reached the screen, or killed by the armed point. With
// `counted`, the points the save ran are written there.
[[noreturn]] void saveInChild(const std::string& file, int killAt, const std::string& counted) {
    int code = 2;
    {
        installDiskShim();
        invoices_teste::CenarioCabecalho k(file, true);
        k.lista->utiliza_nfe = 0;
        k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            f.Registro().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsFloat(3);
            f.DBEdit28Exit(f.DBEdit28);
            f.ChaveAcessoHabilitada_ = false;
            f.Registro().FieldByName("CODIGO_CLIENTE").SetAsFloat(501);
            f.Registro().FieldByName("CGC_CLIENTE").SetAsString("67890123000150");
            f.Registro().FieldByName("OBSERVACOES").SetAsString("inteira");
            arm(killAt, Fault::Kill, kStatements | kDisk);
            ui::user::press(f, "B_Grava");
            const int n = seen();
            disarm();
            if (f.ModalResult() != ui::mrNone) code = 0;
            if (!counted.empty()) std::ofstream(counted) << n;
        });
        if (!k.c.erros.empty()) code = 3;
    }
    std::fflush(nullptr);
    _exit(code);
}

// Runs the child; its exit code, or minus the signal that ended it.
int runChild(const std::string& file, int killAt, const std::string& counted = "") {
    const pid_t pid = fork();
    if (pid == 0) saveInChild(file, killAt, counted);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(HeaderSaveKilled, TwoHundredKillsLeaveTheWholeInvoiceOrNone) {
    // A kill loses nothing the kernel holds, so the files live in memory where there is such a
    // place: the syncs of 200 saves on a shared disk are slow and prove nothing more here.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path dir = base / ("zv_kill_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string model = (dir / "model.db").string(), run = (dir / "run.db").string();
    {
        // The demo database with own-issue returns numbered by the category's series.
        invoices_teste::Cenario c(model, false);
        c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET CONTROLA_NUMERACAO_NOTA = 1, SERIE_MATERIA_PRIMA = '9', ESPECIE_MATERIA_PRIMA = 'NFE'");
    }
    // What a process makes once (forms' tables, fonts) made here, so each child starts warm.
    { invoices_teste::CenarioCabecalho warm; }
    // A run without a kill saves, and tells how many points the save has.
    copyAll(model, run);
    const std::string counted = (dir / "points").string();
    ASSERT_EQ(runChild(run, 0, counted), 0) << "the save passes when nothing kills it";
    int points = 0;
    std::ifstream(counted) >> points;
    ASSERT_GT(points, 0);

    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> at(1, points);
    int killed = 0, saved = 0, partial = 0;
    for (int i = 0; i < 200; ++i) {
        copyAll(model, run);
        const int killAt = at(random);
        const int result = runChild(run, killAt);
        ASSERT_TRUE(result == -SIGKILL || result == 0) << "run " << i << " at " << killAt << " ended with " << result;
        killed += result == -SIGKILL;
        db::Session s(run);
        ASSERT_EQ(s.scalar("PRAGMA integrity_check").asString(), "ok") << "run " << i << " at " << killAt;
        const auto rows = s.query("SELECT CODIGO_CLIENTE, OBSERVACOES, NOTA_ENTRADA, SERIE FROM KORVA_MAT.NOTA_ENTRADA"
                                  " WHERE ORIGEM = 'D' AND SERIE = '9'");
        if (rows.rows.empty()) continue;
        ++saved;
        const bool whole = rows.rows.size() == 1 && rows.rows[0][0].asDouble() == 501 &&
                           rows.rows[0][1].asString() == "inteira" && rows.rows[0][2].asDouble() == 1;
        partial += !whole;
        EXPECT_TRUE(whole) << "run " << i << " at " << killAt;
    }
    std::cout << points << " kill points, " << killed << " kills, " << saved << " saved, " << partial << " partial\n";
    EXPECT_EQ(partial, 0);
    EXPECT_GT(killed, 150);
    removeAll(model);
    removeAll(run);
    fs::remove_all(dir);
}

}  // namespace
