#pragma once
// The comma text of the original's string lists: entries holding a blank, a comma or a quote are
// written in double quotes (inner quotes doubled); when read, unquoted entries end at a comma or a
// blank.
#include <string>
#include <vector>

namespace shell::forms {

std::string ParaComaTexto(const std::vector<std::string>& itens);
std::vector<std::string> DeComaTexto(const std::string& texto);

}  // namespace shell::forms
