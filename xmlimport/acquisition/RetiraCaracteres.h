#pragma once
// The acquisition dialog's text cleaner: accented letters to plain ones, signs to letters, and the
// repair of text decoded in the wrong code page, as 89 replacements of every occurrence applied one
// after the other (earlier ones change what later ones see).
#include <string>
#include <utility>
#include <vector>

namespace xmlimport::acquisition {

const std::vector<std::pair<std::string, std::string>>& SubstituicoesRetiraCaracteres();
std::string RetiraCaracteres(const std::string& retorno);

}  // namespace xmlimport::acquisition
