#include "invoices/list/LeituraXmlCaixa.h"

#include <charconv>
#include <vector>

#include "platform/xml/Document.h"
#include "shell/TextosErro.h"

namespace invoices {

namespace {

constexpr const char* kNsCte = "http://www.portalfiscal.inf.br/cte";

// The first cteProc of the document, the document element itself as a rule.
xml::Node procCte(const xml::Node& raiz) {
    std::vector<xml::Node> pendentes{raiz};
    while (!pendentes.empty()) {
        const xml::Node n = pendentes.back();
        pendentes.pop_back();
        if (!n || !n.isElement()) continue;
        if (n.localName() == "cteProc" && n.namespaceUri() == kNsCte) return n;
        const std::vector<xml::Node> filhos = n.children();
        for (auto f = filhos.rbegin(); f != filhos.rend(); ++f) pendentes.push_back(*f);
    }
    return {};
}

std::optional<std::string> texto(xml::Node n, std::initializer_list<const char*> caminho) {
    for (const char* nome : caminho) {
        if (!n) return std::nullopt;
        n = n.firstElement(nome, kNsCte);
    }
    if (!n) return std::nullopt;
    std::string t = n.text();
    if (t.empty()) return std::nullopt;
    return t;
}

// The document writes money with a point; a text that is no number gives none.
std::optional<double> numero(const std::optional<std::string>& t) {
    if (!t) return std::nullopt;
    double v = 0;
    const auto [fim, erro] = std::from_chars(t->data(), t->data() + t->size(), v);
    if (erro != std::errc() || fim != t->data() + t->size()) return std::nullopt;
    return v;
}

}  // namespace

LeituraXmlCaixa LeXmlCaixa(std::string_view conteudo, const std::string& especie) {
    LeituraXmlCaixa r;
    xml::Document doc;
    // A fiscal document is small (an NF-e of 990 items is about 2 MB): a text many times that is none,
    // and reading it would hold the list for every other row.
    xml::ParseOptions opcoes;
    opcoes.maxDocumentBytes = kMaximoBytesDocumentoFiscal;
    try {
        doc.loadXml(conteudo, opcoes);
    } catch (const xml::ParseError& e) {
        r.motivo = shell::MotivoXmlIlegivel(e);
        return r;
    }
    if (especie != "CTE") return r;
    const xml::Node proc = procCte(doc.documentElement());
    r.cnpj = texto(proc, {"CTe", "infCte", "emit", "CNPJ"});
    r.nome = texto(proc, {"CTe", "infCte", "emit", "xNome"});
    r.valor = numero(texto(proc, {"CTe", "infCte", "vPrest", "vTPrest"}));
    return r;
}

}  // namespace invoices
