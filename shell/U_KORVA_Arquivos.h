#pragma once
// Opening and printing files through the system shell.
#include <string>

namespace shell {

// True when the file exists; the shell then gets "open" (normal window) or "print" (hidden).
bool AbreArquivo(const std::string& Arquivo);
bool ImprimeArquivo(const std::string& Arquivo);

}  // namespace shell
