#include "xmlimport/engine/TextosXml.h"

#include <charconv>
#include <optional>
#include <system_error>

#include "platform/data/Errors.h"
#include "platform/data/FormatSettings.h"

namespace xmlimport::engine {

namespace {
// Delphi's Copy: a range past the end gives what there is.
std::string_view copia(std::string_view s, std::size_t inicio, std::size_t n) {
    if (inicio >= s.size()) return {};
    return s.substr(inicio, n);
}
}  // namespace

std::string DataDiaPrimeiro(std::string_view iso) {
    std::string r(copia(iso, 8, 2));
    r += '/';
    r += copia(iso, 5, 2);
    r += '/';
    r += copia(iso, 0, 4);
    return r;
}

namespace {
// A plain decimal of the document ("-1234.50": digits, at most one point, a minus in front), read as it
// stands; nullopt for any other text.
std::optional<double> decimalSimples(std::string_view t) {
    std::size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
    bool digitos = false, ponto = false;
    for (std::size_t k = i; k < t.size(); ++k) {
        if (t[k] >= '0' && t[k] <= '9') digitos = true;
        else if (t[k] == '.' && !ponto) ponto = true;
        else return std::nullopt;
    }
    if (!digitos) return std::nullopt;
    double v = 0;
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (erro != std::errc() || fim != t.data() + t.size()) return std::nullopt;
    return v;
}
}  // namespace

double NumeroXml(std::string_view texto) {
    // The module's user format has the comma as its decimal separator: the document's point becomes
    // one. A plain decimal reads the same straight away, without the copy.
    if (data::AppFormatSettings().DecimalSeparator == ',')
        if (const std::optional<double> v = decimalSimples(texto)) return *v;
    std::string t(texto);
    for (char& c : t)
        if (c == '.') c = ',';
    return data::StrToFloat(t);
}

data::DateTime DataTexto(const std::string& texto) {
    auto d = data::TryStrToDateTime(texto);
    if (!d) throw data::ConversionError("'" + texto + "' is not a valid date");
    return *d;
}

std::string TextoFilho(const xml::bind::BoundNode* pai, std::string_view nome) {
    if (!pai) return {};
    xml::bind::BoundNode* n = pai->findChild(nome);
    return n ? n->text() : std::string();
}

void ParaCada(const xml::bind::BoundNode* pai, std::string_view nome,
              const std::function<void(xml::bind::BoundNode&)>& f) {
    if (!pai) return;
    for (xml::bind::BoundNode* n = pai->findChild(nome); n; n = n->nextSibling())
        if (n->nodeType() == xml::NodeType::Element && n->localName() == nome) f(*n);
}

}  // namespace xmlimport::engine
