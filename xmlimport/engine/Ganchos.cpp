#include "xmlimport/engine/Ganchos.h"

#include <map>
#include <utility>

namespace xmlimport::engine {

namespace {
std::map<std::pair<Perfil, std::string>, Gancho>& ganchos() {
    static std::map<std::pair<Perfil, std::string>, Gancho> g;
    return g;
}
}  // namespace

void RegistraGancho(Perfil perfil, const std::string& nome, Gancho gancho) {
    if (gancho) ganchos()[{perfil, nome}] = std::move(gancho);
    else ganchos().erase({perfil, nome});
}

const Gancho* BuscaGancho(Perfil perfil, const std::string& nome) {
    auto it = ganchos().find({perfil, nome});
    return it == ganchos().end() ? nullptr : &it->second;
}

void RemoveGanchos() { ganchos().clear(); }

}  // namespace xmlimport::engine
