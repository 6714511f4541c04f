// The built module loaded with dlopen, its exports called by name, as the ERP does.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "database/Database.h"
#include "database/Fixture.h"
#include "database/TestDatabase.h"
#include "module/Exports.h"
#include "platform/print/DotMatrixPrinter.h"
#include "tests/shell/PastaTemporaria.h"

namespace {

// Loads the built shared library into the test process and calls its exports through pointers
// found by name, so the export table is tested as well as the behaviour behind it. LoadedModule
// owns the dlopen handle, Database supplies a session on a freshly written image, and raised()
// turns an exception into text that can be compared. RTLD_NODELETE keeps the library mapped after
// dlclose, so its static state carries over to later tests in the same process.
class LoadedModule {
public:
    LoadedModule() {
        const std::string path = std::string(ZV_BINARY_DIR) + "/libzarvento_entrada.so";
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);  // as zarvento-host loads it
        if (!handle_) ADD_FAILURE() << dlerror();
    }
    ~LoadedModule() {
        if (handle_) dlclose(handle_);
    }
    // A missing name records a non-fatal failure and yields a null pointer, so callers must ASSERT
    // on the result before calling through it. The cast is unchecked: F has to match the export's
    // real signature.
    template <class F>
    F get(const char* name) {
        void* p = handle_ ? dlsym(handle_, name) : nullptr;
        if (!p) ADD_FAILURE() << "missing export " << name;
        return reinterpret_cast<F>(p);
    }
    // dlsym on a handle also searches the library's dependencies, so a name found in one of those
    // counts as exported too.
    bool exports(const char* name) const { return handle_ && dlsym(handle_, name); }

private:
    void* handle_ = nullptr;
};

// Members are destroyed in reverse order, so the session goes before the folder that holds its
// file; keep folder declared first.
struct Database {
    shell::teste::PastaTemporaria folder;
    std::unique_ptr<db::Session> session;
    Database() {
        const std::string file = (folder.caminho / "empresa.db").string();
        database::TestDatabase::writeImage(file);
        session = database::openOrCreate(file);
    }
    long long sessionRows() { return session->scalar("SELECT COUNT(*) FROM KORVA.KORVA_SESSION").asInt(); }
};

// The fixed text for a normal return lets one EXPECT_EQ cover both outcomes and print the actual
// message on a mismatch. Anything not derived from std::exception passes through.
std::string raised(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing raised)";
}

TEST(HostModule, HandOverScreensPrintsAndShutDownThroughTheExports) {
    Database d;
    database::Fixture(*d.session).sessionParameter("LANGUAGE", "3", 1).sessionParameter("USER NAME", "SCOTT", 2);
    LoadedModule m;
    auto dbSync = m.get<DBSyncProc>("DBSync");
    auto libExit = m.get<LibExitProc>("LibExit");
    ASSERT_TRUE(dbSync && libExit);

    dbSync(nullptr, d.session->handle(), nullptr);
    EXPECT_EQ(d.sessionRows(), 0);

    auto openList = m.get<ScreenProc>("Ex_F_Nota_Entrada_Novo");
    auto openListV1 = m.get<ScreenProc>("executa_nota_entrada");
    ASSERT_TRUE(openList && openListV1);
    EXPECT_EQ(raised([&] { openList(nullptr, false); }), "(nothing raised)") << "a non-modal opening returns at once";
    // Without a configuration row the first-generation list opens, and a modal opening waits for a user.
    EXPECT_EQ(raised([&] { openListV1(nullptr, true); }),
              "a tela TF_Nota_Entrada \"Notas Entrada\" espera uma resposta que o agente não tem");
    print::DotMatrixPrinter printer;
    auto print = m.get<PrintProc>("ex_imprime_nota_entrada_bremonte");
    ASSERT_TRUE(print);
    // A key without a note: the job is opened, set up and closed empty, nothing numbered.
    EXPECT_EQ(raised([&] { print(nullptr, &printer, 5); }), "(nothing raised)");
    EXPECT_EQ(printer.TrabalhosFechados(), 1);

    // Shutting down has to come last, since a hand-over after it raises. The later tests only look
    // up names or use the console calls.
    libExit();
    EXPECT_EQ(raised([&] { dbSync(nullptr, d.session->handle(), nullptr); }),
              "O módulo Zarvento Entrada não está carregado.");
}

TEST(HostModule, ExportsOnlyTheEntryPoints) {
    LoadedModule m;
    for (const char* name : {"DBSync", "LibExit", "Ex_F_Nota_Entrada_Novo", "executa_nota_entrada",
                             "ex_ImpressaoNotaEntradaCaldrisa", "ex_imprime_nota_entrada_nortavalCP",
                             "ex_ImprimeNotaEntradaVellun", "zv_console_attach", "zv_console_detach"})
        EXPECT_TRUE(m.exports(name)) << name;
    // These are Itanium-mangled names, the first being module::IniciaModulo(). Renaming a function
    // or changing its parameters changes its string, so both must be updated together.
    for (const char* hidden : {"_ZN6module12IniciaModuloEv", "_ZN2ui11applicationEv", "_ZN8database15registerRoutinesEv"})
        EXPECT_FALSE(m.exports(hidden)) << hidden;
}

TEST(HostModule, ConsoleAttachRefusesAMissingScript) {
    LoadedModule m;
    auto attach = m.get<ConsoleAttachProc>("zv_console_attach");
    auto detach = m.get<ConsoleDetachProc>("zv_console_detach");
    ASSERT_TRUE(attach && detach);
    EXPECT_EQ(attach("/nonexistent/roteiro"), -1);
    EXPECT_EQ(attach((std::string(ZV_SOURCE_DIR) + "/scripts/demo.script").c_str()), 0);
    detach();
}

}  // namespace
