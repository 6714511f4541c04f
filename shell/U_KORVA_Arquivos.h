#pragma once
// Opening and printing files through the system shell.
#include <string>
#include <vector>

namespace shell {

// True when the file exists; the shell then gets "open" (normal window) or "print" (hidden).
bool AbreArquivo(const std::string& Arquivo);
bool ImprimeArquivo(const std::string& Arquivo);
// Merges the PDF files, in list order, into a new file of the user's private temporary folder
// (sys::privateTempFolder()): Nome, or Nome with "-2", "-3", ... before its extension when a file of
// that name is there, so that every merge is a file of its own. Caminho receives its path. Nome must
// be a plain file name. Errors of the merge (a missing input, ...) propagate and leave Caminho
// unchanged and no file behind.
void MesclaPDFs(const std::vector<std::string>& Arquivos, const std::string& Nome, std::string& Caminho);

}  // namespace shell
