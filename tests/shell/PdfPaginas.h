#pragma once
// The pages of a PDF file as qpdf reads them, behind a function of its own: qpdf's headers do not
// compile as C++20 with clang before 16, so the unit that includes them is compiled apart.
#include <cstddef>
#include <string>

namespace shell_teste {

std::size_t paginasPdf(const std::string& arquivo);

}  // namespace shell_teste
