// The incoming-invoice area is built one way down: the screens (the current list, the current header,
// the first generation) use the shared rules and the item forms; the rules use no screen, and no item
// form uses a header. Every #include of the area's sources is read and checked against that.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool sob(const std::string& caminho, const std::string& pasta) { return caminho.rfind(pasta, 0) == 0; }

// What an includer in `origem` may not include, or an empty text where `alvo` is allowed.
std::string motivo(const std::string& origem, const std::string& alvo) {
    if (sob(origem, "invoices/rules/")) {
        for (const char* tela : {"invoices/list/", "invoices/header/", "invoices/first_generation/"})
            if (sob(alvo, tela)) return "rules/ uses no screen (list/, header/, first_generation/)";
    }
    if (sob(origem, "invoices/items/")) {
        if (sob(alvo, "invoices/header/")) return "items/ includes no header form";
        if (sob(alvo, "invoices/first_generation/") && !sob(alvo, "invoices/first_generation/item/"))
            return "items/ includes no header form (the first generation's)";
    }
    return {};
}

// The include as a path from the tree's root: "invoices/..." as written, a relative one from the
// includer's folder.
std::string alvoDe(const fs::path& raiz, const fs::path& arquivo, const std::string& incluido) {
    if (sob(incluido, "invoices/")) return incluido;
    const fs::path junto = (arquivo.parent_path() / incluido).lexically_normal();
    if (fs::exists(junto)) return junto.lexically_relative(raiz).generic_string();
    return incluido;
}

std::vector<std::string> violacoes(const fs::path& raiz, std::size_t& lidos) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> achadas;
    for (const auto& e : fs::recursive_directory_iterator(raiz / "invoices")) {
        const auto ext = e.path().extension();
        if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        ++lidos;
        const std::string origem = e.path().lexically_relative(raiz).generic_string();
        std::ifstream in(e.path());
        std::string linha;
        for (int n = 1; std::getline(in, linha); ++n) {
            std::smatch m;
            if (!std::regex_search(linha, m, include)) continue;
            const std::string alvo = alvoDe(raiz, e.path(), m[1].str());
            if (const std::string por = motivo(origem, alvo); !por.empty())
                achadas.push_back(origem + ":" + std::to_string(n) + " includes " + alvo + ": " + por);
        }
    }
    return achadas;
}

TEST(SentidoIncludes, TheAreaIncludesOneWayDown) {
    const fs::path raiz = fs::path(ZV_SOURCE_DIR);
    for (const char* pasta : {"list", "header", "rules", "first_generation", "items"})
        ASSERT_TRUE(fs::is_directory(raiz / "invoices" / pasta)) << "invoices/" << pasta << " is missing";
    std::size_t lidos = 0;
    const auto achadas = violacoes(raiz, lidos);
    EXPECT_GT(lidos, 200u) << "the area's sources were not found";
    std::string todas;
    for (const auto& v : achadas) todas += "\n  " + v;
    EXPECT_TRUE(achadas.empty()) << achadas.size() << " include(s) run the wrong way:" << todas;
}

}  // namespace
