#include "xmlimport/titles/Parcelas.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/data/FormatSettings.h"
#include "platform/data/Rounding.h"
#include "xmlimport/engine/TF_Mapeamento.h"
#include "xmlimport/engine/TextosXml.h"

namespace xmlimport::titles {

using engine::DataDiaPrimeiro;
using engine::NumeroXml;
using engine::TextoFilho;

namespace {

struct Lidas {
    std::vector<Parcela> parcelas;
    std::string valorInvalido;  // the first value text that is no number, with the parcels before it
    bool falhou = false;
};

// Converts each value as it comes; a text that is no number ends the list there.
void acrescentaLida(Lidas& l, Parcela p, const std::string& valor) {
    if (l.falhou) return;
    if (!valor.empty()) {
        std::string t = valor;
        for (char& c : t)
            if (c == '.') c = ',';
        auto v = data::TryStrToFloat(t);
        if (!v) {
            l.falhou = true;
            l.valorInvalido = valor;
            return;
        }
        p.valor = *v;
    }
    l.parcelas.push_back(std::move(p));
}

}  // namespace

double somaAdiantamentos(data::DataSet& titulos) {
    if (!titulos.Active() || !titulos.FindField("Adiantamento")) return 0;
    double soma = 0;
    titulos.First();
    while (!titulos.Eof()) {
        if (titulos.FieldByName("Adiantamento").AsInteger() == 1) soma += titulos.FieldByName("Valor").AsFloat();
        titulos.Next();
    }
    return soma;
}

void consomeAdiantamentos(std::vector<Parcela>& parcelas, double adiantamentos) {
    if (adiantamentos <= 0) return;
    std::vector<std::size_t> ordem(parcelas.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    auto chave = [&](std::size_t i) {
        auto d = data::TryStrToDateTime(parcelas[i].vencimento);
        const bool semValor = !parcelas[i].valor;
        return std::make_pair(semValor || !d ? 1 : 0, d ? d->serial : 0.0);
    };
    std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) { return chave(a) < chave(b); });
    std::vector<bool> consumida(parcelas.size(), false);
    double resto = data::RoundDecimal(adiantamentos, 2);
    for (std::size_t i : ordem) {
        if (resto <= 0) break;
        if (!parcelas[i].valor) continue;
        const double v = *parcelas[i].valor;
        const double tirado = std::min(v, resto);
        parcelas[i].valor = data::RoundDecimal(v - tirado, 2);
        resto = data::RoundDecimal(resto - tirado, 2);
        if (*parcelas[i].valor <= 0) consumida[i] = true;
    }
    std::vector<Parcela> ficam;
    for (std::size_t i = 0; i < parcelas.size(); ++i)
        if (!consumida[i]) ficam.push_back(std::move(parcelas[i]));
    parcelas = std::move(ficam);
}

void GeradorTitulos::Acrescenta(const Parcela& p) {
    data::MemTable& t = *tela_.RxMTitulos;
    t.Append();
    t.FieldByName("Fornecedor").SetAsFloat(tela_.codFornec);
    t.FieldByName("RazaoSocial").SetAsString(razaoSocial_ ? *razaoSocial_ : tela_.NomeEmitente);
    t.FieldByName("Sequencial").SetAsInteger(contador_);
    if (p.valor) t.FieldByName("Valor").SetAsFloat(*p.valor);
    t.FieldByName("NumeroDuplicata").SetAsString(p.numero);
    t.FieldByName("DataVencimento").SetAsDateTime(engine::DataTexto(p.vencimento));
    t.FieldByName("Aprovado").SetAsInteger(p.aprovado);
    t.Post();
    ++contador_;
}

void GeradorTitulos::acrescentaTodas(std::vector<Parcela> parcelas, double adiantamentos) {
    consomeAdiantamentos(parcelas, adiantamentos);
    for (const Parcela& p : parcelas) Acrescenta(p);
}

void GeradorTitulos::DuplicatasNFe(const xml::bind::BoundNode* cobr, double adiantamentos) {
    Lidas l;
    engine::ParaCada(cobr, "dup", [&](xml::bind::BoundNode& dup) {
        acrescentaLida(l, {TextoFilho(&dup, "nDup"), DataDiaPrimeiro(TextoFilho(&dup, "dVenc")), std::nullopt, 0},
                       TextoFilho(&dup, "vDup"));
    });
    acrescentaTodas(std::move(l.parcelas), adiantamentos);
    if (l.falhou) NumeroXml(l.valorInvalido);  // raises the conversion error
}

void GeradorTitulos::CobrancaCTe(const xml::bind::BoundNode* cobr, const std::string& vCompPrimeiro,
                                 double adiantamentos) {
    const xml::bind::BoundNode* fat = cobr ? cobr->findChild("fat") : nullptr;
    if (!fat) return;
    Lidas l;
    if (!tela_.perfil().geracaoAtual) {
        // The fat and every element after it are one title each, numbered as the note and due on its
        // issue date, worth its vOrig; the dup entries have none and wait for the user's value.
        for (const xml::bind::BoundNode* n = fat; n; n = n->nextSibling())
            if (n->nodeType() == xml::NodeType::Element)
                acrescentaLida(l, {tela_.NumeroNota, tela_.DataEmissao, std::nullopt, 0}, TextoFilho(n, "vOrig"));
        acrescentaTodas(std::move(l.parcelas), adiantamentos);
        if (l.falhou) NumeroXml(l.valorInvalido);
        return;
    }
    // The fat is worth its vOrig, else the first component, due on the issue date; each dup after it
    // is a title of its own vDup due on its dVenc. The dup entries are instalments of the fat, so the
    // fat's own title is only what they leave of it: the titles come to the invoice, not twice it.
    std::string vFat = TextoFilho(fat, "vOrig");
    if (vFat.empty()) vFat = vCompPrimeiro;
    acrescentaLida(l, {tela_.NumeroNota, tela_.DataEmissao, std::nullopt, 0}, vFat);
    for (const xml::bind::BoundNode* n = fat->nextSibling(); n; n = n->nextSibling()) {
        if (n->nodeType() != xml::NodeType::Element) continue;
        const std::string venc = TextoFilho(n, "dVenc");
        acrescentaLida(l, {tela_.NumeroNota, venc.empty() ? tela_.DataEmissao : DataDiaPrimeiro(venc), std::nullopt, 0},
                       TextoFilho(n, "vDup"));
    }
    if (!l.falhou && !l.parcelas.empty() && l.parcelas.front().valor && l.parcelas.size() > 1) {
        double dups = 0;
        for (std::size_t i = 1; i < l.parcelas.size(); ++i)
            if (l.parcelas[i].valor) dups += *l.parcelas[i].valor;
        const double resto = data::RoundDecimal(*l.parcelas.front().valor - dups, 2);
        if (resto > 0) l.parcelas.front().valor = resto;
        else l.parcelas.front().valor.reset();
    }
    // A billing entry without any value makes no title.
    std::vector<Parcela> comValor;
    for (Parcela& p : l.parcelas)
        if (p.valor) comValor.push_back(std::move(p));
    acrescentaTodas(std::move(comValor), adiantamentos);
    if (l.falhou) NumeroXml(l.valorInvalido);
}

std::string PrimeiroComponente(const xml::bind::BoundNode* infCte) {
    const xml::bind::BoundNode* prest = infCte ? infCte->findChild("vPrest") : nullptr;
    return TextoFilho(prest ? prest->findChild("Comp") : nullptr, "vComp");
}

bool GeradorTitulos::RegraTransportadora(data::DataSet& regras, double base) {
    regras.First();
    if (regras.Eof() || regras.FieldByName("GERA_TITULO_FRETE_AUTO").AsInteger() != 1) return false;
    const data::DateTime emissao = engine::DataTexto(tela_.DataEmissao);
    double acumulado = 0;
    for (; !regras.Eof(); regras.Next()) {
        if (regras.FieldByName("NUMERO").IsNull()) continue;
        const int numero = int(regras.FieldByName("NUMERO").AsInteger());
        const int ultima = int(regras.FieldByName("ULTIMA_PARCELA").AsInteger());
        const bool criterioS = regras.FieldByName("CRITERIO_APROVACAO_PARCELAS").AsString() == "S";
        double valor;
        // The last instalment takes what the shares left, whatever the criterion, so that the
        // titles always come to the base.
        if (numero == ultima) {
            valor = data::RoundDecimal(base - acumulado, 2);
        } else {
            valor = data::RoundDecimal(regras.FieldByName("PERCENTUAL").AsFloat() * base / 100.0, 2);
            acumulado += valor;
        }
        if (valor <= 0) continue;
        Parcela p;
        p.numero = tela_.NumeroNota;
        p.vencimento = data::FormatDateTime(
            "dd/mm/yyyy", data::DateTime{emissao.serial + regras.FieldByName("DIAS_VENCIMENTO").AsFloat()});
        p.valor = valor;
        p.aprovado = (criterioS || primeiraDeVarias_) && numero == 1 && ultima > 1 ? 1 : 0;
        Acrescenta(p);
    }
    return true;
}

}  // namespace xmlimport::titles
