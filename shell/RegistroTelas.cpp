/*
 * Stores the screens' registrations and finds them by the exact text of classe, the key for
 * replacing, removing and looking up. It hands out their functions but calls none of them.
 */
#include "shell/RegistroTelas.h"

#include <algorithm>

namespace shell {

namespace {

// A handful of screens: a list in registration order is all the look-up needs.
std::vector<TelaModulo>& telas() {
    static std::vector<TelaModulo> t;
    return t;
}

std::vector<TelaModulo>::iterator procura(const std::string& classe) {
    return std::find_if(telas().begin(), telas().end(), [&](const TelaModulo& t) { return t.classe == classe; });
}

}  // namespace

void RegistraTela(TelaModulo tela) {
    // The search has to come before the move, which may empty tela.classe.
    auto it = procura(tela.classe);
    if (it != telas().end())
        *it = std::move(tela);
    else
        telas().push_back(std::move(tela));
}

void RemoveTela(const std::string& classe) {
    auto it = procura(classe);
    if (it != telas().end()) telas().erase(it);
}

const TelaModulo* TelaRegistrada(const std::string& classe) {
    auto it = procura(classe);
    // Gives the element's address inside the vector, which a later push_back or erase can
    // invalidate.
    return it == telas().end() ? nullptr : &*it;
}

std::vector<std::string> TelasRegistradas() {
    std::vector<std::string> classes;
    for (const TelaModulo& t : telas()) classes.push_back(t.classe);
    return classes;
}

}  // namespace shell
