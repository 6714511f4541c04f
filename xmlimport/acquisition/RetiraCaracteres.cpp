/*
 * Cleans a text by running it through an ordered table of replacements, each applied to the result
 * of the one before. The order is part of the behaviour: the accent rows come first and the repair
 * rows at the end are written for text those rows have already changed.
 */
#include "xmlimport/acquisition/RetiraCaracteres.h"

#include "shell/U_KORVA_Texto.h"

namespace xmlimport::acquisition {

// Built on the first call and shared afterwards. For example "Ã‡" becomes "A‡" through the accent
// rows, and the later row for "A‡" turns that into "C"; moving the repair rows to the top would
// leave them without a match.
const std::vector<std::pair<std::string, std::string>>& SubstituicoesRetiraCaracteres() {
    static const std::vector<std::pair<std::string, std::string>> tabela = {
        // Accented letters.
        {"Á", "A"}, {"À", "A"}, {"Â", "A"}, {"Ä", "A"}, {"Ã", "A"},
        {"á", "a"}, {"à", "a"}, {"â", "a"}, {"ä", "a"}, {"ã", "a"},
        {"É", "E"}, {"È", "E"}, {"Ê", "E"}, {"Ë", "E"},
        {"é", "e"}, {"è", "e"}, {"ê", "e"}, {"ë", "e"},
        {"Í", "I"}, {"Ì", "I"}, {"Î", "I"}, {"Ï", "I"},
        {"í", "i"}, {"ì", "i"}, {"î", "i"}, {"ï", "i"},
        {"Ó", "O"}, {"Ò", "O"}, {"Ô", "O"}, {"Ö", "O"}, {"Õ", "O"},
        {"ó", "o"}, {"ò", "o"}, {"ô", "o"}, {"ö", "o"}, {"õ", "o"},
        {"Ú", "U"}, {"Ù", "U"}, {"Û", "U"}, {"Ü", "U"},
        {"ú", "u"}, {"ù", "u"}, {"û", "u"}, {"ü", "u"},
        {"Ç", "C"}, {"ç", "c"}, {"ý", "y"}, {"Ý", "Y"},
        // Signs.
        {"%", "e"}, {"$", "s"}, {"&", "e"}, {"#", "e"}, {"@", "a"},
        {"°", ""}, {"#", "e"}, {"º", ""}, {"ª", ""}, {"^", ""}, {"~", ""}, {"´", ""}, {"`", ""},
        // Further letters.
        {"Å", "A"}, {"Æ", "A"}, {"Ð", "D"}, {"Ò", "O"}, {"Ø", "O"}, {"Ý", "Y"}, {"Þ", "P"}, {"ß", "B"},
        {"ð", "O"}, {"ø", "O"}, {"ý", "y"}, {"þ", "P"}, {"ÿ", "y"},
        // Text decoded in the wrong code page.
        {"Ã‡Ãƒ", "CA"}, {"*", ""}, {"A‡", "C"}, {"i»¿", ""}, {"¿", ""}, {"A§", "C"}, {"A£", "a"}, {"‡", ""},
        {"A£o", "ao"}, {"A©", "e"}, {"§", ""}, {"£", ""}, {"‡", ""}, {"£", ""}, {"©", ""},
    };
    return tabela;
}

std::string RetiraCaracteres(const std::string& retorno) {
    std::string texto = retorno;
    // "Ação" becomes "Açao" at the row for "ã" and "Acao" at the row for "ç".
    for (const auto& [antigo, novo] : SubstituicoesRetiraCaracteres()) texto = shell::SubstituiTexto(texto, antigo, novo);
    return texto;
}

}  // namespace xmlimport::acquisition
