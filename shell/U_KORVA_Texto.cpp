/*
 * Replaces, trims, joins, splits and formats UTF-8 text for the other units. SubstituiTexto and
 * AparaTexto work on bytes, while SeparaTexto goes through UTF-16 so that an accented delimiter is
 * compared as one character. Results are new strings, except in the two-argument FormataCNPJ,
 * which writes to its arguments.
 */
#include "shell/U_KORVA_Texto.h"

#include <stdexcept>

#include "shell/ErroConversao.h"
#include "shell/Rotinas.h"
#include "shell/Utf16.h"

namespace shell {

std::string SubstituiTexto(const std::string& Texto, const std::string& Antigo, const std::string& Novo) {
    // An empty Antigo would match at the same place for ever, since the search advances by its
    // length.
    if (Antigo.empty()) return Texto;
    std::string saida;
    std::size_t inicio = 0;
    for (std::size_t pos; (pos = Texto.find(Antigo, inicio)) != std::string::npos;) {
        saida.append(Texto, inicio, pos - inicio);
        saida += Novo;
        inicio = pos + Antigo.size();
    }
    saida.append(Texto, inicio);
    return saida;
}

// Bytes are compared as unsigned: where char is signed, the bytes of accented letters would be
// negative and be trimmed as blanks.
std::string AparaTexto(const std::string& Texto) {
    std::size_t i = 0, f = Texto.size();
    while (i < f && static_cast<unsigned char>(Texto[i]) <= ' ') ++i;
    while (f > i && static_cast<unsigned char>(Texto[f - 1]) <= ' ') --f;
    return Texto.substr(i, f - i);
}

namespace {

// Lines as a string list reads them: CR, LF or CR LF end a line; a final break adds no empty line.
std::vector<std::string> linhas(const std::string& t) {
    std::vector<std::string> ls;
    std::size_t i = 0;
    while (i < t.size()) {
        std::size_t f = i;
        while (f < t.size() && t[f] != '\r' && t[f] != '\n') ++f;
        ls.push_back(t.substr(i, f - i));
        // CR and a following LF are consumed together, so "a\r\n\r\nb" gives "a", an empty line
        // and "b".
        if (f < t.size() && t[f] == '\r') ++f;
        if (f < t.size() && t[f] == '\n') ++f;
        i = f;
    }
    return ls;
}

}  // namespace

std::string TextoEmUmaLinha(const std::string& Texto) {
    std::string junto;
    // An empty line still adds its blank, so one between "a" and "b" leaves two blanks between
    // them.
    for (const auto& l : linhas(Texto)) junto += AparaTexto(l) + " ";
    return AparaTexto(junto);
}

std::vector<std::string> SeparaTexto(const std::string& Texto, const std::string& Delimitador) {
    std::u16string texto;
    for (char16_t c : paraUtf16(Texto))
        if (c != u'\r' && c != u'\n') texto += c;
    std::vector<std::string> pecas;
    // Empty text gives no pieces at all, whereas a lone delimiter gives two empty ones.
    if (texto.empty()) return pecas;
    const std::u16string delimitadores = paraUtf16(Delimitador);
    std::size_t inicio = 0;
    // The loop runs one step past the text so that its end closes the last piece: "a;b;" split at
    // ";" gives "a", "b" and "".
    for (std::size_t i = 0; i <= texto.size(); ++i) {
        if (i == texto.size() || delimitadores.find(texto[i]) != std::u16string::npos) {
            pecas.push_back(deUtf16(std::u16string_view(texto).substr(inicio, i - inicio)));
            inicio = i + 1;
        }
    }
    return pecas;
}

data::Variant IIfVariant(const data::Variant& Condicao, const data::Variant& SeVerdadeiro,
                         const data::Variant& SeFalso) {
    // Both values are evaluated before the call, unlike those of the ?: operator, so neither may
    // depend on the condition to be valid.
    return Condicao.AsBoolean() ? SeVerdadeiro : SeFalso;
}

std::string NomeMes(int Mes) {
    static const char* const nomes[12] = {"Janeiro", "Fevereiro", "Março",    "Abril",
                                          "Maio",    "Junho",     "Julho",    "Agosto",
                                          "Setembro", "Outubro",  "Novembro", "Dezembro"};
    if (Mes < 1 || Mes > 12) throw std::out_of_range("Mês inválido: " + std::to_string(Mes));
    return nomes[Mes - 1];
}

void FormataCNPJ(std::string& Texto, std::string& Formatado) {
    std::string d = SoNumeros(Texto);
    if (d.empty()) erroInteiroInvalido(Texto);
    // Leading zeros go before the length test, so a longer number padded with zeros is accepted;
    // zeros lost earlier are then put back. "123" becomes "00.000.000/0001-23".
    const auto primeiro = d.find_first_not_of('0');
    d = primeiro == std::string::npos ? "0" : d.substr(primeiro);
    if (d.size() > 14) throw ErroConversao("CNPJ com mais de 14 dígitos: " + Texto);
    d.insert(0, 14 - d.size(), '0');
    Formatado = d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) +
                "-" + d.substr(12, 2);
    // Written only after the checks, so a rejected text leaves Texto as it was.
    Texto = Formatado;
}

std::string FormataCNPJ(const std::string& Texto) {
    std::string t = Texto, f;
    FormataCNPJ(t, f);
    return f;
}

std::string NomeArquivoValido(const std::string& Texto) {
    std::string s = Texto;
    // The replaced characters are all ASCII, which never occurs inside a multi-byte UTF-8
    // character, so accented names come through whole.
    for (char& c : s)
        switch (c) {
            case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
                c = '-';
                break;
            default: break;
        }
    return s;
}

}  // namespace shell
