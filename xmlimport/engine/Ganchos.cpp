#include "xmlimport/engine/Ganchos.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>

namespace xmlimport::engine {

namespace {
// Every field event of every row asks for its hook by name: the names are looked up as they are,
// without building a key per event.
using PorNome = std::map<std::string, Gancho, std::less<>>;

std::map<Perfil, PorNome>& ganchos() {
    static std::map<Perfil, PorNome> g;
    return g;
}

// Counts the changes of the hooks, so that a kept look-up knows when it may be stale.
std::uint64_t& geracao() {
    static std::uint64_t g = 1;
    return g;
}
}  // namespace

void RegistraGancho(Perfil perfil, const std::string& nome, Gancho gancho) {
    ++geracao();
    if (gancho) ganchos()[perfil][nome] = std::move(gancho);
    else if (auto it = ganchos().find(perfil); it != ganchos().end()) it->second.erase(nome);
}

const Gancho* BuscaGancho(Perfil perfil, const std::string& nome) {
    const auto p = ganchos().find(perfil);
    if (p == ganchos().end()) return nullptr;
    const auto it = p->second.find(std::string_view(nome));
    return it == p->second.end() ? nullptr : &it->second;
}

void RemoveGanchos() {
    ++geracao();
    ganchos().clear();
}

std::vector<std::string> GanchosRegistrados(Perfil perfil) {
    std::vector<std::string> nomes;
    if (const auto p = ganchos().find(perfil); p != ganchos().end())
        for (const auto& [nome, g] : p->second) nomes.push_back(nome);
    return nomes;
}

namespace {
std::map<Perfil, std::set<std::string, std::less<>>>& opcionais() {
    static std::map<Perfil, std::set<std::string, std::less<>>> o;
    return o;
}
}  // namespace

void DeclaraGanchoOpcional(Perfil perfil, const std::string& nome) { opcionais()[perfil].insert(nome); }

void DeclaraGanchoOpcional(const std::string& nome) {
    for (Perfil p : TodosPerfis()) DeclaraGanchoOpcional(p, nome);
}

namespace {
// Events the tables bind that need no hook: the screen does their work itself (the item table's
// display formats when opened, a new row's rates, the distribution box on a move), or the screen
// binds them without a body of their own (the titles', items' and referenced documents' edits).
// The validation of the own material has a body only on the NF-e 4.00 screens.
struct Opcional {
    const char* nome;
    std::vector<Perfil> perfis;  // empty: every profile
};
const std::vector<Opcional>& opcionaisDaTela() {
    static const std::vector<Opcional> o = {
        {"RxMemoryDataAfterOpen", {}},
        {"RxMemoryDataNewRecord", {}},
        {"RxMemoryDataAfterScroll", {}},
        {"RxMemoryDataBeforeInsert", {}},
        {"RxMemoryDataBeforeEdit", {}},
        {"RxMemoryDataBeforeDelete", {}},
        {"RxMTitulosBeforeInsert", {}},
        {"RxMTitulosBeforeEdit", {}},
        {"RxMTitulosBeforeDelete", {}},
        {"RxMemoryDocRelacionadosBeforeInsert", {}},
        {"RxMemoryDocRelacionadosBeforeEdit", {}},
        {"RxMemoryDocRelacionadosBeforeDelete", {}},
        {"RxMemoryDataProdutoParaValidate", {Perfil::V2N, Perfil::V2, Perfil::V1}},
    };
    return o;
}
}  // namespace

bool GanchoOpcional(Perfil perfil, const std::string& nome) {
    for (const Opcional& o : opcionaisDaTela())
        if (nome == o.nome && (o.perfis.empty() || std::find(o.perfis.begin(), o.perfis.end(), perfil) != o.perfis.end()))
            return true;
    const auto p = opcionais().find(perfil);
    return p != opcionais().end() && p->second.count(nome) > 0;
}

const Gancho* GanchoLembrado::Busca(Perfil perfil, const std::string& nome) {
    if (geracao_ != geracao()) {
        gancho_ = BuscaGancho(perfil, nome);
        geracao_ = geracao();
        faltaVista_ = false;
    }
    return gancho_;
}

}  // namespace xmlimport::engine
