/*
 * Turns one invoice's query rows into the records of the text layout and joins finished blocks
 * under a header with their count. Bloco drives the work: it opens a text builder over the note
 * row, takes the invoice number once, writes the records in layout order and hands each item row
 * to helpers that pick the tax bodies from the tax codes. Rows are read by alias, and a missing or
 * null column becomes an empty field, so a misspelt alias raises no error. The writer keeps its
 * next start number between calls, so the order of the Bloco calls decides the numbering.
 */
#include "edoc/txt/ArquivoTextoNFe.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "shell/Rotinas.h"

namespace edoc::txt {

namespace {

// The cast to unsigned char is needed: toupper is undefined for the negative values that bytes
// above 127 have where char is signed.
std::string maiusculas(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The issuer program reads "|" as a field end and a line break as a record end: inside a value
// either would shift every field after it, so each becomes a blank.
void acrescentaCampo(std::string& destino, const std::string& valor) {
    // Only the part just added is scanned, because the bars and record ends written before it must
    // survive.
    const std::size_t inicio = destino.size();
    destino += valor;
    for (std::size_t i = inicio; i < destino.size(); ++i)
        if (destino[i] == '|' || destino[i] == '\r' || destino[i] == '\n') destino[i] = ' ';
}

// Only the second name is folded, so the first must already be upper-case; a lower-case letter in
// it would never match.
bool mesmoNome(const std::string& maiusculo, const std::string& nome) {
    if (maiusculo.size() != nome.size()) return false;
    for (std::size_t i = 0; i < nome.size(); ++i)
        if (maiusculo[i] != static_cast<char>(std::toupper(static_cast<unsigned char>(nome[i])))) return false;
    return true;
}

// Blanks and control characters off both ends.
std::string apara(const std::string& s) {
    // The unsigned comparison keeps UTF-8 bytes from 0x80 up, which a signed char would rank below
    // the blank. An all-blank text gives an empty one.
    std::size_t i = 0, f = s.size();
    while (i < f && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    while (f > i && static_cast<unsigned char>(s[f - 1]) <= ' ') --f;
    return s.substr(i, f - i);
}

// The first n characters of a UTF-8 text.
std::string primeiros(const std::string& s, std::size_t n) {
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls
        // before a lead byte and never splits a letter. "ação" with n = 2 stops at the lead byte
        // of "ã" and returns "aç", three bytes.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (caracteres == n) return s.substr(0, i);
            ++caracteres;
        }
    }
    return s;
}

// A tax situation read as a number; a text that is no whole number matches no numeric code.
std::optional<long> numero(const std::string& valor) {
    std::string t = apara(valor);
    long n = 0;
    // The parse must use up the whole text: "050" gives 50, while "1.5" and "4A" stop early and
    // give no number.
    auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || erro != std::errc() || fim != t.data() + t.size()) return std::nullopt;
    return n;
}

// No number is in no list, so callers fall through to their default branch.
bool em(std::optional<long> n, std::initializer_list<long> codigos) {
    return n && std::find(codigos.begin(), codigos.end(), *n) != codigos.end();
}

// Builds the block by appending, with "|" after each field and a carriage return after each
// record. It holds a reference to the note row, so that row must outlive it.
class Saida {
public:
    // The reserve is only an estimate that saves reallocations; a longer text still grows.
    Saida(const Linha& l, std::size_t itens) : linha_(l) { texto_.reserve(2048 + itens * 1024); }
    Saida& tag(const std::string& t) {
        texto_ += t;
        texto_ += '|';
        return *this;
    }
    Saida& valor(const std::string& v) {
        acrescentaCampo(texto_, v);
        texto_ += '|';
        return *this;
    }
    // The bar is written for a null column too, so the fields after it keep their positions.
    Saida& de(const Linha& l, std::initializer_list<const char*> nomes) {
        for (auto* n : nomes) {
            const auto& v = l.Valor(n);
            if (v) acrescentaCampo(texto_, *v);
            texto_ += '|';
        }
        return *this;
    }
    // Reads from the note row; rows of items, references and titles go through de or registroDe.
    Saida& campos(std::initializer_list<const char*> nomes) { return de(linha_, nomes); }
    Saida& fim() {
        texto_ += '\r';
        return *this;
    }
    Saida& registro(const std::string& t, std::initializer_list<const char*> nomes) {
        return tag(t).campos(nomes).fim();
    }
    Saida& registroDe(const std::string& t, const Linha& l, std::initializer_list<const char*> nomes) {
        return tag(t).de(l, nomes).fim();
    }
    // Appends without replacing bars, for text that already carries its own separators.
    Saida& cru(const std::string& s) {
        texto_ += s;
        return *this;
    }
    const std::string& texto() const { return texto_; }

private:
    const Linha& linha_;
    std::string texto_;
};

// The ICMS body by the table's codes; a code outside it is written with the body of its tag column.
void icms(Saida& s, const Linha& item) {
    // The lists are static, so the pointer chosen below stays valid until the body is written. The
    // order of names is the order of fields in the record.
    static const std::initializer_list<const char*> k00 = {"CST", "modBC", "vBC", "pICMS", "vICMS"};
    static const std::initializer_list<const char*> k10 = {"CST",    "modBC",    "vBC",   "pICMS",
                                                           "vICMS",  "modBCST",  "pMVast", "pRedBCST",
                                                           "vBCST",  "pICMSST",  "vICMSST"};
    static const std::initializer_list<const char*> k20 = {"CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS"};
    static const std::initializer_list<const char*> k30 = {"CST",   "modBCST", "pMVast", "pRedBCST",
                                                           "vBCST", "pICMSST", "vICMSST"};
    static const std::initializer_list<const char*> k06 = {"CST"};
    static const std::initializer_list<const char*> k08 = {"CST", "vBCST", "vICMSST"};
    static const std::initializer_list<const char*> k70 = {"CST",   "modBC",   "pRedBC",   "vBC",
                                                           "pICMS", "vICMS",   "modBCST",  "pMVast",
                                                           "pRedBCST", "vBCST", "pICMSST", "vICMSST"};
    const std::string cst = item.Texto("CST");
    const std::string tagN = item.Texto("TAG_N");
    // The tag comes from TAG_N while the body is chosen from CST, so the two columns must agree.
    // CST 41 with tag 06 and origin 0 gives "N06|0|41|".
    s.tag("N" + tagN).de(item, {"orig"});
    const std::initializer_list<const char*>* corpo = nullptr;
    if (cst == "00") corpo = &k00;
    else if (cst == "10") corpo = &k10;
    else if (cst == "20") corpo = &k20;
    else if (cst == "30") corpo = &k30;
    else if (em(numero(cst), {40, 41, 50})) corpo = &k06;
    else if (cst == "51") corpo = &k20;
    else if (cst == "60") corpo = &k08;
    else if (cst == "70" || cst == "90") corpo = &k70;
    else {
        // Reached for a code the chain above does not know, an empty one included; an unknown tag
        // ends with the code alone.
        const std::string t = apara(tagN);
        corpo = t == "02" ? &k00 : t == "03" ? &k10 : t == "04" || t == "07" ? &k20 : t == "05" ? &k30
              : t == "08" ? &k08 : t == "09" || t == "10" ? &k70 : &k06;
    }
    s.de(item, *corpo).fim();
}

// PIS (Q) or COFINS (S): the body by code, else by the tag column; code 99 adds its follow-up line.
void contribuicao(Saida& s, const Linha& item, const std::string& letra, const char* tagColuna, const char* cst,
                  const char* vBC, const char* aliquota, const char* valor, const char* qBC, const char* vAliq) {
    const std::string tag = item.Texto(tagColuna);
    const auto codigo = numero(item.Texto(cst));
    // A bare group record comes first, then the detail record. For PIS code 01 with tag 02 this
    // gives "Q|", then "Q02|01|" followed by base, rate and value.
    s.tag(letra).fim().tag(letra + tag).de(item, {cst});
    int corpo;  // 2 full, 3 by quantity, 4 the code alone, 5 the code and its value
    if (em(codigo, {1, 2})) corpo = 2;
    else if (em(codigo, {3})) corpo = 3;
    else if (em(codigo, {4, 6, 7, 8, 9})) corpo = 4;
    else if (em(codigo, {99})) corpo = 5;
    else {
        // A code outside the lists, such as 5, takes its body from the tag, and an unknown tag
        // gives the code alone.
        const std::string t = apara(tag);
        corpo = t == "02" ? 2 : t == "03" ? 3 : t == "05" ? 5 : 4;
    }
    if (corpo == 2) s.de(item, {vBC, aliquota, valor});
    else if (corpo == 3) s.de(item, {qBC, vAliq, valor});
    else if (corpo == 5) s.de(item, {valor});
    s.fim();
    // This record depends on code 99 only; tag 05 with another code does not produce it.
    if (em(codigo, {99})) s.tag(letra + "07").de(item, {vBC, aliquota}).fim();
}

void item(Saida& s, const Linha& i) {
    s.registroDe("H", i, {"nItem", "infAdProd"});
    s.registroDe("I", i, {"cProd", "cEAN", "xProd", "NCM", "EX_TIPI", "genero", "CFOP", "uCom", "qCom", "vUnCom",
                          "vProd", "cEANtrib", "uTrib", "qTrib", "vUnTrib", "vFrete", "vSeg", "vDesc"});
    s.tag("M").fim().tag("N").fim();
    icms(s, i);
    if (i.Texto("CRIA_TAG_O") == "SIM") {
        s.registroDe("O", i, {"clEnq", "CNPJProd", "cSelo", "qSelo", "cEnq"});
        // One flag decides both the value field and record O10, so they appear together or not at
        // all. "00" reads as 0 and counts as a code with value.
        const bool comValor = em(numero(i.Texto("CST_IPI")), {0, 49, 50, 99});
        s.tag("O" + i.Texto("TAG_O07_O08")).de(i, {"CST_IPI"});
        if (comValor) s.de(i, {"vIPI"});
        s.fim();
        if (comValor) s.registroDe("O10", i, {"vBCIPI", "pIPI"});
    }
    contribuicao(s, i, "Q", "TAG_Q", "CST_PIS", "vBC_PIS", "pPIS", "vPIS", "qBCProd", "vAliqProd");
    if (!em(numero(i.Texto("CST_PIS")), {7})) {
        s.registroDe("R", i, {"vPIS"});
        s.registroDe("R02", i, {"vBC_PIS", "pPIS"});
    }
    // The alias "CST_CONFINS" is spelled as the item query spells it; changing only one side would
    // make the code read as null.
    contribuicao(s, i, "S", "TAG_S", "CST_CONFINS", "vBC_COFINS", "pCOFINS", "vCOFINS", "qBCProd_COFINS",
                 "vAliqProd_COFINS");
}

// Shared by Bloco and TextoComplementar, so reference records and reference text are considered in
// the same modes.
bool modoComReferencias(const std::string& m) { return m == "DE" || m == "DS" || m == "A"; }

}  // namespace

Linha::Linha(std::initializer_list<std::pair<std::string, std::optional<std::string>>> colunas) {
    auto nomes = std::make_shared<Nomes>();
    for (auto& [n, v] : colunas) {
        // The init-capture gives the lambda a plain reference, since C++17 does not let it capture
        // a structured binding directly. A repeated name keeps its first position and takes the
        // later value.
        auto achado = std::find_if(nomes->begin(), nomes->end(), [&n = n](const std::string& m) { return mesmoNome(m, n); });
        if (achado != nomes->end()) {
            valores_[std::size_t(achado - nomes->begin())] = v;
        } else {
            nomes->push_back(maiusculas(n));
            valores_.push_back(v);
        }
    }
    nomes_ = std::move(nomes);
}

Linha::Linha(std::shared_ptr<const Nomes> Nomes, std::vector<std::optional<std::string>> Valores)
    : nomes_(std::move(Nomes)), valores_(std::move(Valores)) {
    // Missing values become null and surplus ones are dropped, so an index found in the names is
    // valid in the values. It reads the member because the parameter has been moved from.
    valores_.resize(nomes_ ? nomes_->size() : 0);
}

void Linha::Define(const std::string& Nome, std::optional<std::string> Valor) {
    if (nomes_)
        for (std::size_t i = 0; i < nomes_->size(); ++i)
            if (mesmoNome((*nomes_)[i], Nome)) {
                valores_[i] = std::move(Valor);
                return;
            }
    // A new column: the shared names are copied, never changed under the other rows.
    auto nomes = nomes_ ? std::make_shared<Nomes>(*nomes_) : std::make_shared<Nomes>();
    nomes->push_back(maiusculas(Nome));
    nomes_ = std::move(nomes);
    // Name and value are added together, which keeps both lists at the same index.
    valores_.push_back(std::move(Valor));
}

const std::optional<std::string>& Linha::Valor(const std::string& Nome) const {
    // Gives absent columns something to refer to. The returned reference otherwise points into the
    // row and holds only until the row changes or goes away.
    static const std::optional<std::string> nulo;
    // The search runs from the end, so of two columns with the same alias the last is read.
    if (nomes_)
        for (std::size_t i = nomes_->size(); i-- > 0;)
            if (mesmoNome((*nomes_)[i], Nome)) return valores_[i];
    return nulo;
}

std::string Linha::Texto(const std::string& Nome) const {
    const auto& v = Valor(Nome);
    return v ? *v : std::string();
}

EscritorTextoNFe::EscritorTextoNFe(std::string Modo, double NumeroInicial, int Ambiente)
    : modo_(std::move(Modo)), numeroInicial_(NumeroInicial), ambiente_(Ambiente) {}

long long EscritorTextoNFe::NumeroNota(const Linha& Nota) {
    // A call in this branch uses up a number: from 100, two calls give 100 and 101. That is why
    // Bloco calls it once and reuses the result.
    if (modo_ == "F" && numeroInicial_ > -1 && ambiente_ == 2) {
        const auto n = static_cast<long long>(numeroInicial_);
        numeroInicial_ += 1;
        return n;
    }
    const std::string t = apara(Nota.Texto("nNF"));
    // The stored number is read as a decimal and cut to its whole part, so "1234.0" gives 1234; an
    // empty text or one that is not numeric gives 0.
    return t.empty() ? 0 : static_cast<long long>(std::trunc(std::strtod(t.c_str(), nullptr)));
}

std::string EscritorTextoNFe::TextoComplementar(const DadosNotaNFe& Dados) const {
    std::string texto;
    if (modo_ == "F" || modo_ == "A" || modo_ == "DE" || modo_ == "FE" || modo_ == "DS")
        for (auto& o : Dados.InformacoesAdicionais) texto += o + " ";
    if (modo_ == "FE") {
        if (Dados.TotalNfp) texto += *Dados.TotalNfp;
        if (!Dados.Pagamentos.empty()) {
            texto += " Desdobramento da(s) NPR(s).:";
            for (auto& p : Dados.Pagamentos)
                texto += " Vlr.: " + p.Texto("VALOR") + " Venc.: " + p.Texto("VENCIMENTO") + ";";
        }
    }
    // The limit counts characters, not bytes, and applies before accents are removed. The infCpl
    // text is put in front by Bloco and is not counted here.
    texto = primeiros(texto, kTamanhoTextoComplementar);
    if (modoComReferencias(modo_)) {
        std::string referencia;
        // The first reference decides the opening words; no reference leaves the kind empty.
        const std::string tipo = Dados.Referencias.empty() ? std::string() : Dados.Referencias.front().Texto("TIPO");
        if (modo_ == "DS") referencia = "Entrada devolução referente a:";
        else if (modo_ == "A") {
            if (tipo == "D") referencia = "Saída devolução referente a:";
            else if (tipo == "C") referencia = "Nota Complementar referente a:";
        } else if (tipo == "C") {
            referencia = "Nota Complementar referente a:";
        }
        if (modo_ == "DS" || modo_ == "A")
            for (auto& r : Dados.Referencias) referencia += r.Texto("observacao");
        // Joining adds a blank and a second text, so the limit is applied again; the references
        // stand last and are the first to be cut.
        texto = primeiros(apara(apara(texto) + " " + apara(referencia)), kTamanhoTextoComplementar);
    }
    return texto;
}

std::string EscritorTextoNFe::Bloco(const DadosNotaNFe& Dados) {
    const Linha& n = Dados.Nota;
    Saida s(n, Dados.Itens.size());
    s.registro("A", {"versao", "id"});
    s.tag("B").campos({"cUF", "cNF", "natOp", "indPag", "mod", "serie"});
    // Taken once and kept, because record Y02 must repeat the number written in record B.
    const long long numeroNota = NumeroNota(n);
    s.valor(std::to_string(numeroNota));
    s.campos({"dEmi", "dSaiEnt", "tpNF", "cMunFG", "tpImp", "tpEmis", "cDV", "tpAmb", "finNFe", "procEmi", "verProc"})
        .fim();
    // A reference with an access key goes to B13; the queries give a blank for a missing key,
    // hence the trim, and then B14 identifies the invoice by its parts.
    if (modoComReferencias(modo_))
        for (auto& r : Dados.Referencias) {
            if (!apara(r.Texto("refNFe")).empty()) s.registroDe("B13", r, {"refNFe"});
            else s.registroDe("B14", r, {"cUF", "AAMM", "CNPJ", "mod", "serie", "nNF"});
        }
    s.registro("C", {"xNome", "xFant", "IE", "IEST", "IM", "CNAE"});
    s.registro("C02", {"CNPJ"});
    s.registro("C05", {"xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "UF", "CEP", "cPais", "xPais", "fone"});
    s.registro("E", {"xNomedest", "IEdest", "ISUF"});
    // TAG_E02_03 completes the tag: "02" writes E02 for a legal person, otherwise E03.
    s.registro("E" + n.Texto("TAG_E02_03"), {"CNPJdest"});
    s.registro("E05", {"xLgrdest", "nrodest", "xCpldest", "xBairrodest", "cMundest", "xMundest", "UFdest",
                       "CEPdest", "cPaisdest", "xPaisdest", "fonedest"});
    if (modo_ == "F" && !apara(n.Texto("sequencial_local_entrega")).empty())
        s.registro("G", {"CNPJentr", "xLgrentr", "nroentr", "xCplentr", "xBairroentr", "cMunentr", "xMunentr",
                         "UFentr"});
    for (auto& i : Dados.Itens) item(s, i);
    s.tag("W").fim();
    s.registro("W02", {"vBC_ICMS", "vICMS", "vBCST_ICMS", "vST", "vProd", "vFrete", "vSeg", "vDesc", "vII", "vIPI",
                       "vPIS", "vCOFINS", "vOutro", "vNF"});
    s.registro("X", {"modFrete"});
    const std::string ie = n.Texto("IE_TRANS");
    // The exact text "ISENTO" is written as a single blank.
    s.tag("X03").campos({"xNome_TRANS"}).valor(ie == "ISENTO" ? " " : ie).campos({"xEnder_TRANS", "UF_TRANS",
                                                                                    "xMun_TRANS"}).fim();
    // The column holds the tag, its bar and the document already.
    s.cru(n.Texto("CPF_CNPJ_TRANS")).cru("|").fim();
    s.registro("X18", {"placa", "UF_placa", "RNTC"});
    s.registro("X26", {"qVol", "esp", "marca", "nVol", "pesoL", "pesoB"});
    if (modo_ == "F") s.registro("X33", {"nLacre"});
    if (modo_ == "F" || modo_ == "A") {
        s.tag("Y").fim();
        s.tag("Y02");
        // The title query repeats the totals on its rows, so the first row is enough for Y02.
        // Without titles Y02 keeps four empty fields and no Y07 follows.
        if (Dados.Titulos.empty()) s.valor("").valor("").valor("").valor("");
        else s.valor(std::to_string(numeroNota)).de(Dados.Titulos.front(), {"VOrig", "VDesc", "VLiq"});
        s.fim();
        for (auto& t : Dados.Titulos) s.registroDe("Y07", t, {"NDup", "DVenc", "VDup"});
    }
    s.tag("Z").campos({"infAdFisco"}).valor(n.Texto("infCpl") + TextoComplementar(Dados)).fim();
    // Accents go last, so literals and database texts are treated alike.
    return shell::RemoveAcentos(s.texto());
}

std::string EscritorTextoNFe::Arquivo(const std::vector<std::string>& Blocos) {
    std::string a = "NOTA FISCAL|" + std::to_string(Blocos.size()) + "|\r";
    // Blocks are joined without a separator because each already ends with a carriage return.
    std::size_t tamanho = a.size();
    for (auto& b : Blocos) tamanho += b.size();
    a.reserve(tamanho);
    for (auto& b : Blocos) a += b;
    return a;
}

std::string EscritorTextoNFe::TextoArmazenado(const std::string& Bloco) {
    return "NOTA FISCAL|1|\r" + Bloco;
}

}  // namespace edoc::txt
