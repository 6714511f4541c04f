#include "xmlimport/engine/Ganchos.h"

#include <map>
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
}  // namespace

void RegistraGancho(Perfil perfil, const std::string& nome, Gancho gancho) {
    if (gancho) ganchos()[perfil][nome] = std::move(gancho);
    else if (auto it = ganchos().find(perfil); it != ganchos().end()) it->second.erase(nome);
}

const Gancho* BuscaGancho(Perfil perfil, const std::string& nome) {
    const auto p = ganchos().find(perfil);
    if (p == ganchos().end()) return nullptr;
    const auto it = p->second.find(std::string_view(nome));
    return it == p->second.end() ? nullptr : &it->second;
}

void RemoveGanchos() { ganchos().clear(); }

}  // namespace xmlimport::engine
