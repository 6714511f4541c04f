/*
 * Splits a text of NAME=value lines into a vector and looks values up by scanning it from the top.
 * The typed readers go through Value and fall back to the caller's default, so an unreadable entry
 * counts the same as a missing one.
 */
#include "module/ParametrosSessao.h"

#include <strings.h>

#include "platform/data/FormatSettings.h"

namespace module {

void ParametrosSessao::SetText(const std::string& text) {
    linhas_.clear();
    if (text.empty()) return;
    std::string linha;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A CR is dropped only right before an LF; a lone CR stays inside its line.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n') {
            linhas_.push_back(linha);
            linha.clear();
        } else {
            linha += c;
        }
    }
    // Also runs after a final line break: "A=1\r\n" gives two lines, the second empty, so Text()
    // writes the break back.
    linhas_.push_back(linha);
}

std::string ParametrosSessao::Text() const {
    std::string out;
    for (std::size_t i = 0; i < linhas_.size(); ++i) {
        if (i) out += "\r\n";
        out += linhas_[i];
    }
    return out;
}

std::optional<std::string> ParametrosSessao::Value(const std::string& name) const {
    for (const auto& l : linhas_) {
        auto eq = l.find('=');
        if (eq == std::string::npos) continue;
        // Comparing lengths first stops partial matches: "DEFAULT" does not find "DEFAULT
        // COMPANY=1".
        if (eq == name.size() && strncasecmp(l.c_str(), name.c_str(), eq) == 0) return l.substr(eq + 1);
    }
    return std::nullopt;
}

int ParametrosSessao::Integer(const std::string& name, int padrao) const {
    auto v = Value(name);
    if (!v) return padrao;
    std::size_t i = 0;
    while (i < v->size() && (*v)[i] == ' ') ++i;
    std::size_t b = i;
    if (i < v->size() && ((*v)[i] == '-' || (*v)[i] == '+')) ++i;
    std::size_t d = i;
    while (i < v->size() && (*v)[i] >= '0' && (*v)[i] <= '9') ++i;
    std::size_t e = i;
    while (i < v->size() && (*v)[i] == ' ') ++i;
    // The nine-digit limit keeps std::stoi in range: 999999999 is read, while ten digits give
    // padrao.
    if (e == d || i != v->size() || e - d > 9) return padrao;
    return std::stoi(v->substr(b, e - b));
}

double ParametrosSessao::Number(const std::string& name, double padrao) const {
    auto v = Value(name);
    if (!v) return padrao;
    auto n = data::TryStrToFloat(*v);
    return n ? *n : padrao;
}

}  // namespace module
