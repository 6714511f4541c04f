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

const Gancho* GanchoLembrado::Busca(Perfil perfil, const std::string& nome) {
    if (geracao_ != geracao()) {
        gancho_ = BuscaGancho(perfil, nome);
        geracao_ = geracao();
    }
    return gancho_;
}

}  // namespace xmlimport::engine
