/*
 * Recomputes a fiscal document's check digit and totals from its own XML and throws at the first
 * mismatch. Both public checks find the information element through inf, do nothing when there is
 * none, and read the document number only for the refusal text. Money is compared in whole cents,
 * so sums are exact and a difference of one cent refuses.
 */
#include "invoices/list/ConferenciaDocumento.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/data/FormatFloat.h"
#include "shell/DigitosVerificadores.h"

namespace invoices {

namespace {

// The child element of that local name, in the parent's namespace.
xml::Node filho(const xml::Node& n, const char* nome) { return n ? n.firstElement(nome, n.namespaceUri()) : xml::Node(); }

std::vector<xml::Node> filhos(const xml::Node& n, const char* nome) {
    std::vector<xml::Node> v;
    if (!n) return v;
    for (const xml::Node& c : n.children())
        if (c.isElement() && c.localName() == nome) v.push_back(c);
    return v;
}

// An absent leaf and an empty one both give an empty string, which centavos turns into no value.
std::string texto(const xml::Node& n, const char* nome) {
    const xml::Node c = filho(n, nome);
    return c ? c.text() : std::string();
}

// A money leaf in cents, as the document writes it ("2941.20"); none when absent or no number.
std::optional<long long> centavos(const std::string& t) {
    if (t.empty()) return std::nullopt;
    double v = 0;
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The number must fill the whole text, so "12,50" stops at the comma and gives none.
    // from_chars also accepts "inf" and "nan", hence the finite test, and the 1e15 limit keeps the
    // value times 100 inside a long long.
    if (erro != std::errc() || fim != t.data() + t.size() || !std::isfinite(v) || std::fabs(v) > 1e15) return std::nullopt;
    // Rounding is needed because most decimal fractions have no exact double: 2941.20 times 100
    // may land just beside 294120, and truncating could lose a cent.
    return std::llround(v * 100);
}

std::string dinheiro(long long c) { return data::FormatFloat(",0.00", double(c) / 100); }

// The infNFe or infCte under the document element (nfeProc > NFe > infNFe, or NFe > infNFe).
xml::Node inf(const xml::Node& raiz, const char* documento, const char* informacoes) {
    xml::Node n = raiz;
    // The caller may pass the document node instead of its element; the search then starts at its
    // first element child, past any comment or processing instruction.
    if (n && !n.isElement())
        for (const xml::Node& c : raiz.children())
            if (c.isElement()) {
                n = c;
                break;
            }
    if (!n || !n.isElement()) return {};
    if (n.localName() != documento) n = filho(n, documento);
    return filho(n, informacoes);
}

[[noreturn]] void recusa(const std::string& motivo, const std::string& numero) {
    throw std::runtime_error("Operação não realizada! " + motivo + (numero.empty() ? "" : " Documento " + numero + "."));
}

void confereChave(const xml::Node& informacoes, const std::string& numero) {
    // A missing Id is treated as an empty one and refused with the same message.
    const std::optional<std::string> id = informacoes.attribute("Id");
    if (ChaveAcessoDoId(id.value_or("")).empty())
        recusa("A chave de acesso do documento (atributo Id \"" + id.value_or("") +
                   "\") não é válida: deve ter 44 dígitos, o último o dígito verificador dos demais.",
               numero);
}

// Items against the products' total (an item with indTot 0 is not part of it), and the document's
// total against the values that compose it.
void confereTotaisNFe(const xml::Node& informacoes, const std::string& numero) {
    const xml::Node tot = filho(filho(informacoes, "total"), "ICMSTot");
    if (!tot) return;
    const std::optional<long long> vProd = centavos(texto(tot, "vProd"));
    const std::vector<xml::Node> itens = filhos(informacoes, "det");
    if (vProd && !itens.empty()) {
        long long soma = 0;
        // One item without a readable vProd makes the sum partial, so the comparison is dropped
        // instead of refusing the document over it.
        bool legivel = true;
        for (const xml::Node& det : itens) {
            const xml::Node prod = filho(det, "prod");
            // Only an explicit "0" leaves the item out; an item without indTot counts.
            if (texto(prod, "indTot") == "0") continue;
            const std::optional<long long> v = centavos(texto(prod, "vProd"));
            if (!v) legivel = false;
            else soma += *v;
        }
        // Items of 10.00 and 5.50 give 1000 + 550 = 1550, which matches a vProd of 15.50.
        if (legivel && soma != *vProd)
            recusa("A soma dos valores dos " + std::to_string(itens.size()) + " itens (vProd dos itens: " + dinheiro(soma) +
                       ") não confere com o total dos produtos da nota (ICMSTot/vProd: " + dinheiro(*vProd) + ").",
                   numero);
    }
    const std::optional<long long> vNF = centavos(texto(tot, "vNF"));
    // The item comparison above needs only vProd; this second one needs both totals.
    if (!vProd || !vNF) return;
    long long composto = *vProd;
    bool legivel = true;
    // Adds one leaf with its sign: an absent leaf counts as zero, while one that is present but
    // unreadable cancels the comparison.
    auto soma = [&](const xml::Node& grupo, const char* nome, int sinal) {
        const std::string t = texto(grupo, nome);
        if (t.empty()) return;
        const std::optional<long long> v = centavos(t);
        if (!v) legivel = false;
        else composto += sinal * *v;
    };
    for (const char* menos : {"vDesc", "vICMSDeson"}) soma(tot, menos, -1);
    for (const char* mais : {"vST", "vFCPST", "vFrete", "vSeg", "vOutro", "vII", "vIPI", "vIPIDevol"}) soma(tot, mais, 1);
    // Services of a combined invoice add their own total.
    soma(filho(filho(informacoes, "total"), "ISSQNtot"), "vServ", 1);
    // With vProd 100.00, vDesc 10.00, vST 5.00 and vFrete 15.00, composto is 10000 - 1000 + 500 +
    // 1500 = 11000, which matches a vNF of 110.00.
    if (legivel && composto != *vNF)
        recusa("O valor total da nota (ICMSTot/vNF: " + dinheiro(*vNF) +
                   ") não confere com os valores que o compõem (vProd - vDesc - vICMSDeson + vST + vFCPST + vFrete + vSeg + "
                   "vOutro + vII + vIPI + vIPIDevol: " +
                   dinheiro(composto) + ").",
               numero);
}

}  // namespace

std::string ChaveAcessoDoId(const std::string& id) {
    std::string chave = id;
    // rfind at position 0 is a prefix test. At most one prefix is removed, and a bare 44-digit key
    // is accepted as well.
    if (chave.rfind("NFe", 0) == 0 || chave.rfind("CTe", 0) == 0) chave.erase(0, 3);
    if (chave.size() != 44) return {};
    for (char c : chave)
        if (c < '0' || c > '9') return {};
    // Runs after the digit test, so Modulo11 receives digits only; its result is compared as text
    // with the 44th character.
    if (shell::Modulo11(chave.substr(0, 43), 9, false) != chave.substr(43, 1)) return {};
    return chave;
}

void ConfereChaveAcesso(const xml::Node& raiz, bool cte) {
    const xml::Node informacoes = cte ? inf(raiz, "CTe", "infCte") : inf(raiz, "NFe", "infNFe");
    if (informacoes) confereChave(informacoes, texto(filho(informacoes, "ide"), cte ? "nCT" : "nNF"));
}

void ConfereTotaisNFe(const xml::Node& raiz) {
    const xml::Node informacoes = inf(raiz, "NFe", "infNFe");
    if (informacoes) confereTotaisNFe(informacoes, texto(filho(informacoes, "ide"), "nNF"));
}

}  // namespace invoices
