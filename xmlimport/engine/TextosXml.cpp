#include "xmlimport/engine/TextosXml.h"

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

double NumeroXml(std::string_view texto) {
    // The module's user format has the comma as its decimal separator.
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
