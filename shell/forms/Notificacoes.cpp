/*
 * Keeps an entity's substitution tags in a list in the order they were added and looks them up by
 * name without regard to case. It also checks an address by splitting it into UTF-8 characters, so
 * that accented letters can be compared whole with the forbidden ones.
 */
#include "shell/forms/Notificacoes.h"

#include "shell/forms/ClausulasSql.h"

namespace shell::forms {

bool TEntidade::adicionarTag(std::shared_ptr<TTag> t) {
    // The name is copied out first because the next line moves the pointer into the list.
    const std::string nome = t->variavel.AsString();
    ListaTags.emplace_back(nome, std::move(t));
    return true;
}

bool TEntidade::adicionarTag(const data::Variant& variavel, const data::Variant& valor) {
    return adicionarTag(std::make_shared<TTag>(variavel, valor));
}

TTag* TEntidade::tag(const std::string& variavel) const {
    // Duplicates are not refused on adding; the earliest one wins here. The pointer returned is
    // still owned by the list.
    for (const auto& [nome, t] : ListaTags)
        if (Maiusculas(nome) == Maiusculas(variavel)) return t.get();
    return nullptr;
}

namespace {

// UTF-8 characters of a text, one string each.
std::vector<std::string> caracteres(const std::string& s) {
    std::vector<std::string> r;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation byte
        // counts as one character.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + n > s.size()) n = s.size() - i;
        r.push_back(s.substr(i, n));
        i += n;
    }
    return r;
}

const std::vector<std::string>& proibidos() {
    static const std::vector<std::string> p =
        caracteres("àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:/\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³");
    return p;
}

}  // namespace

bool EmailValido(const std::string& email) {
    const auto cs = caracteres(email);
    if (cs.size() < 8) return false;
    int arrobas = 0;
    size_t posArroba = 0;
    bool ponto = false;
    for (size_t i = 0; i < cs.size(); ++i) {
        if (cs[i] == "@") {
            ++arrobas;
            posArroba = i;
        }
        if (cs[i] == ".") ponto = true;
        for (const std::string& p : proibidos())
            if (cs[i] == p) return false;
    }
    if (arrobas != 1 || !ponto) return false;
    auto borda = [](const std::string& c) { return c == "." || c == "@"; };
    if (borda(cs.front()) || borda(cs.back())) return false;
    // The border test above ensures that the @ is neither first nor last, so both neighbours
    // exist.
    if (cs[posArroba - 1] == "." || cs[posArroba + 1] == ".") return false;
    return true;
}

}  // namespace shell::forms
