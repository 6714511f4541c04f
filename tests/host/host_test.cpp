// zarvento-host as the demo and the end-to-end runs use it: exit codes, what it prints, what it leaves
// in the database.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "database/Database.h"
#include "tests/shell/PastaTemporaria.h"

namespace {

struct HostRun {
    int exitCode;
    std::string output;
};

HostRun runHost(const std::string& args) {
    std::string cmd = std::string(ZV_BINARY_DIR) + "/zarvento-host " + args + " 2>&1 </dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

struct Folder {
    shell::teste::PastaTemporaria pasta;
    std::string file(const std::string& name) const { return (pasta.caminho / name).string(); }
};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(Host, FreshDatabaseHandOverAndTheListExport) {
    Folder f;
    const std::string db = f.file("demo.db");
    const std::string script = f.file("lista.script");
    std::ofstream(script) << "press btnLocaliza\nclose\n";
    HostRun r = runHost("--db " + db + " --script " + script + " --company 7 --language 3");
    EXPECT_TRUE(has(r.output, "módulo carregado")) << r.output;
    EXPECT_TRUE(has(r.output, "(criado, com dados de demonstração)")) << r.output;
    EXPECT_TRUE(has(r.output, "sessão entregue ao módulo.")) << r.output;
    // The current list, printed as text with the demo invoices, closed by the script.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "=== TF_Nota_Entrada_Novo \"Notas Entrada\" ===")) << r.output;
    EXPECT_TRUE(has(r.output, "> close")) << r.output;

    auto session = database::openOrCreate(db);
    EXPECT_TRUE(database::schemaLoaded(*session));
    EXPECT_EQ(session->scalar("SELECT COUNT(*) FROM KORVA.KORVA_SESSION").asInt(), 0)
        << "the module read and deleted the session rows";
}

TEST(Host, TheDemoScriptRunsToItsEnd) {
    Folder f;
    HostRun r = runHost("--db " + f.file("demo.db") + " --script " + std::string(ZV_SOURCE_DIR) + "/scripts/demo.script");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "=== TF_HistoricoManifesto \"Histórico de Manifestação do Destinatário\" ===")) << r.output;
    EXPECT_TRUE(has(r.output, "5.882,40")) << r.output;
}

TEST(Host, EmptyDatabaseAndTheFirstGenerationList) {
    Folder f;
    // Without a configuration row the unified screens are off, so the first-generation list opens.
    const std::string busca = f.file("v1.script");
    std::ofstream(busca) << "press b_executa\nclose\n";
    HostRun r = runHost("--empty --db " + f.file("v.db") + " --script " + busca + " open-list-v1");
    EXPECT_TRUE(has(r.output, "(criado, vazio)")) << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "=== TF_Nota_Entrada \"Notas Entrada\" ===")) << r.output;
    EXPECT_TRUE(has(r.output, "| Emp. | Mod. | Esp. | Série | Documento |")) << r.output;
    EXPECT_TRUE(has(r.output, "> close")) << r.output;

    // The demo switches the unified screens on: the list says so and closes itself.
    const std::string recusa = f.file("recusa.script");
    std::ofstream(recusa) << "answer OK\n";
    r = runHost("--db " + f.file("d.db") + " --script " + recusa + " open-list-v1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "--- [Erro] Erro ---\nÉ necessário configurar o sistema para ativar a utilização da tela! "
                              "Desative o parâmetro \"Ativa Nota de Entrada Unificada\" nas Configurações do Sistema!\" "))
        << r.output;
    EXPECT_FALSE(has(r.output, "=== TF_Nota_Entrada ")) << r.output;
}

TEST(Host, PrintJobReachesTheLayoutExport) {
    Folder f;
    HostRun r = runHost("--db " + f.file("p.db") + " print imprime_nota_entrada_quelmar 10 --out " + f.file("p.pdf"));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(has(r.output, "O layout de impressão imprime_nota_entrada_quelmar não está disponível")) << r.output;
    EXPECT_FALSE(std::filesystem::exists(f.file("p.pdf"))) << "nothing printed, nothing written";
}

TEST(Host, ExitCodes) {
    Folder f;
    const std::string db = " --db " + f.file("x.db");
    struct Case {
        std::string args;
        int code;
        const char* says;
    };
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

}  // namespace
