/*
 * Keeps named layouts, named form routines and one look-up function for the module's exports. Both
 * named stores are vectors searched from the front by exact name, so replacing an entry leaves its
 * position alone. Look-ups hand out pointers into those vectors instead of copies.
 */
#include "shell/RegistroLayouts.h"

#include <algorithm>
#include <utility>

namespace shell {

namespace {

using Registro = std::pair<std::string, LayoutImpressao>;

std::vector<Registro>& layouts() {
    // Built on the first call, so it is ready even if a static initialiser in another file
    // registers a layout.
    static std::vector<Registro> l;
    return l;
}

std::vector<Registro>::iterator procura(const std::string& nome) {
    return std::find_if(layouts().begin(), layouts().end(), [&](const Registro& r) { return r.first == nome; });
}

}  // namespace

void RegistraLayout(const std::string& nome, LayoutImpressao layout) {
    auto it = procura(nome);
    if (it != layouts().end())
        it->second = std::move(layout);
    else
        layouts().emplace_back(nome, std::move(layout));
}

void RemoveLayout(const std::string& nome) {
    auto it = procura(nome);
    // An unknown name is ignored; erasing end() would be undefined behaviour.
    if (it != layouts().end()) layouts().erase(it);
}

const LayoutImpressao* LayoutRegistrado(const std::string& nome) {
    auto it = procura(nome);
    return it == layouts().end() ? nullptr : &it->second;
}

namespace {
std::function<ExportacaoImpressao(const std::string&)>& busca() {
    static std::function<ExportacaoImpressao(const std::string&)> b;
    return b;
}
}  // namespace

// A later installation replaces the earlier one, and an empty function uninstalls it.
void InstalaBuscaExportacao(std::function<ExportacaoImpressao(const std::string& nome)> b) { busca() = std::move(b); }

// Calling an empty std::function would throw, so it is tested first.
ExportacaoImpressao BuscaExportacao(const std::string& nome) { return busca() ? busca()(nome) : nullptr; }

std::vector<std::string> LayoutsRegistrados() {
    std::vector<std::string> nomes;
    for (const Registro& r : layouts()) nomes.push_back(r.first);
    return nomes;
}

namespace {
std::vector<std::pair<std::string, RotinaFormulario>>& rotinasFormulario() {
    static std::vector<std::pair<std::string, RotinaFormulario>> r;
    return r;
}
auto procuraRotina(const std::string& nome) {
    return std::find_if(rotinasFormulario().begin(), rotinasFormulario().end(),
                        [&](const auto& r) { return r.first == nome; });
}
}  // namespace

void RegistraRotinaFormulario(const std::string& nome, RotinaFormulario rotina) {
    auto it = procuraRotina(nome);
    // Replacing keeps the position; a routine removed and registered again goes to the end.
    if (it != rotinasFormulario().end())
        it->second = std::move(rotina);
    else
        rotinasFormulario().emplace_back(nome, std::move(rotina));
}

void RemoveRotinaFormulario(const std::string& nome) {
    auto it = procuraRotina(nome);
    if (it != rotinasFormulario().end()) rotinasFormulario().erase(it);
}

const RotinaFormulario* RotinaFormularioRegistrada(const std::string& nome) {
    auto it = procuraRotina(nome);
    // The address lies inside the vector, so it must not be kept across a registration or removal,
    // which may move or destroy the entry.
    return it == rotinasFormulario().end() ? nullptr : &it->second;
}

}  // namespace shell
