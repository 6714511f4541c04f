#pragma once
// Opening and printing files through the system shell.
#include <string>
#include <vector>

namespace shell {

// True when the file exists; the shell then gets "open" (normal window) or "print" (hidden).
bool AbreArquivo(const std::string& Arquivo);
bool ImprimeArquivo(const std::string& Arquivo);
// Merges the PDF files, in list order, into the file Nome of the temporary folder; Caminho receives its
// path. Nome must be a plain file name. Errors of the merge (a missing input, ...) propagate and leave
// Caminho unchanged.
void MesclaPDFs(const std::vector<std::string>& Arquivos, const std::string& Nome, std::string& Caminho);

}  // namespace shell
