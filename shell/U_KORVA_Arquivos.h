#pragma once
// Opening and printing files through the system shell.
#include <string>
#include <vector>

namespace shell {

// True when the file exists; the shell then gets "open" (normal window) or "print" (hidden).
bool AbreArquivo(const std::string& Arquivo);
bool ImprimeArquivo(const std::string& Arquivo);
// Merges the PDF files, in list order, into the file Nome of the user's private temporary folder
// (sys::privateTempFolder(), 0700), replacing an earlier merge of that name; the file (0600) appears
// whole and a link planted under the name is replaced, never followed. With NomeUnico the merge is a
// new file instead: Nome, or Nome with "-2", "-3", ... before its extension when that name is taken,
// created exclusively. Caminho receives its path. Nome must be a plain file name. Errors of the
// merge (a missing input, ...) propagate and leave Caminho unchanged and no file behind.
void MesclaPDFs(const std::vector<std::string>& Arquivos, const std::string& Nome, std::string& Caminho,
                bool NomeUnico = false);

}  // namespace shell
