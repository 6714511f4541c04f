/*
 * Turns exceptions into Portuguese sentences, first by their type and then, for parse and
 * conversion errors, by pieces of their English text. TextoErro hands a parse error to
 * MotivoXmlIlegivel, which gets the sentence from motivo and adds the line. The matching hangs on
 * the exact English wording: a reason that no test knows gets motivo's general sentence, and a
 * conversion text that fits no pattern comes out untranslated.
 */
#include "shell/TextosErro.h"

#include <string_view>
#include <utility>

#include "platform/xml/bind/BindErrors.h"
#include "shell/ErroConversao.h"

namespace shell {

namespace {

bool contem(std::string_view texto, std::string_view parte) { return texto.find(parte) != std::string_view::npos; }

// The first number written in a text ("The document has 52428800 bytes, ..." -> "52428800").
std::string numeroEm(std::string_view texto, std::size_t de = 0) {
    std::size_t i = texto.find_first_of("0123456789", de);
    if (i == std::string_view::npos) return {};
    std::size_t f = texto.find_first_not_of("0123456789", i);
    // When the digits run to the end of the text, f is npos and the rest is taken whole.
    return std::string(texto.substr(i, f == std::string_view::npos ? std::string_view::npos : f - i));
}

// The first match wins, so the order of the tests is part of the result: a reason holding both
// "too long" and "encoding" is told as a size problem.
std::string motivo(std::string_view r) {
    if (contem(r, "Entity declarations are not allowed"))
        return "o documento declara entidades (<!ENTITY>), que não são aceitas";
    if (contem(r, "nested too deeply")) return "os elementos estão aninhados em profundidade maior que a aceita";
    if (contem(r, "(maxDocumentBytes)")) {
        const std::string tem = numeroEm(r);
        // The search starts at "than" to skip the document's own size; without that word it starts
        // at npos, finds nothing and leaves the limit blank.
        const std::string limite = numeroEm(r, r.find("than"));
        return "o documento tem " + tem + " bytes, mais que os " + limite + " aceitos";
    }
    if (contem(r, "(maxAttributes)")) return "um elemento tem mais de " + numeroEm(r) + " atributos";
    if (contem(r, "huge") || contem(r, "Huge") || contem(r, "too long") || contem(r, "exceeds"))
        return "um texto do documento é maior que o tamanho que o leitor aceita";
    if (contem(r, "invalid Char value") || contem(r, "out of allowed range") || contem(r, "invalid character") ||
        contem(r, "Char 0x"))
        return "o documento contém caracteres de controle que o XML não admite";
    if (contem(r, "UTF-8") || contem(r, "encoding") || contem(r, "Encoding"))
        return "o texto não está na codificação UTF-8 declarada";
    if (contem(r, "Document is empty") || contem(r, "Start tag expected"))
        return "o texto está vazio ou não começa por um elemento";
    // Without its first letter the word matches both "Namespace" and "namespace".
    if (contem(r, "amespace")) return "o documento usa um prefixo de namespace não declarado";
    if (contem(r, "Premature end") || contem(r, "EndTag") || contem(r, "end of data") || contem(r, "not finished"))
        return "o documento termina antes de fechar os seus elementos";
    return "o texto não é um XML bem formado";
}

}  // namespace

std::string MotivoXmlIlegivel(const xml::ParseError& e) {
    std::string texto = motivo(e.reason());
    if (e.line() > 0) texto += " (linha " + std::to_string(e.line()) + ")";
    return texto;
}

std::string TextoErro(const std::exception& e) {
    if (auto* p = dynamic_cast<const xml::ParseError*>(&e)) return "XML ilegível: " + MotivoXmlIlegivel(*p);
    if (dynamic_cast<const xml::bind::InterfaceNotSupported*>(&e))
        return "O documento não é do leiaute esperado: o seu elemento principal é de outro tipo de documento.";
    // A view of the exception's own text; each return below builds a new string, so the result
    // does not depend on the exception's lifetime.
    const std::string_view w = e.what();
    if (dynamic_cast<const xml::bind::NodeNotFound*>(&e)) {
        // The name lies between the first and the last quote. With no quote both are npos and with
        // one they coincide, so a == b gives an empty name.
        const std::size_t a = w.find('"'), b = w.rfind('"');
        const std::string nome(a != b ? w.substr(a + 1, b - a - 1) : std::string_view());
        return "O elemento \"" + nome + "\" não foi encontrado no documento.";
    }
    if (dynamic_cast<const ErroConversao*>(&e) || dynamic_cast<const data::ConversionError*>(&e)) {
        // The run time's "'x' is not a valid ..." texts, their value kept.
        constexpr std::pair<std::string_view, std::string_view> kFinais[] = {
            {" is not a valid integer value", " não é um valor inteiro válido"}, {" is not a valid date", " não é uma data válida"}};
        for (const auto& [ingles, portugues] : kFinais)
            if (w.size() > ingles.size() && w.ends_with(ingles))
                return std::string(w.substr(0, w.size() - ingles.size())) + std::string(portugues);
        // "Could not convert variant of type (Null) into type (Double)": an empty value where a number
        // or a date was read.
        constexpr std::string_view kDe = "Could not convert variant of type (", kPara = ") into type (";
        if (w.starts_with(kDe) && w.ends_with(')'))
            if (const std::size_t meio = w.find(kPara, kDe.size()); meio != std::string_view::npos) {
                const std::string de(w.substr(kDe.size(), meio - kDe.size()));
                // The 1 drops the closing parenthesis. For Null into Double the text has 59
                // characters, meio is 39 and kPara 13 long: 59 - 1 - 39 - 13 = 6, "Double".
                const std::string tipo(w.substr(meio + kPara.size(), w.size() - 1 - meio - kPara.size()));
                return (de == "Null" ? std::string("Um valor vazio") : "Um valor do tipo " + de) +
                       " não pode ser convertido no tipo " + tipo;
            }
    }
    return std::string(w);
}

}  // namespace shell
