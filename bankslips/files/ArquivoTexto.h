#pragma once
// The collection files on disk: lines of text in Windows-1252, CR LF after each.
#include <string>
#include <vector>

namespace bankslips::arquivos {

// Writes the lines under a temporary name in the file's folder and renames it into place, so the
// file is either whole or not there. A line with a character Windows-1252 cannot hold is refused
// before anything is written.
void GravaLinhas(const std::string& NomeArquivo, const std::vector<std::string>& Linhas);
// The file's lines in UTF-8; CR LF, LF and a lone CR each end a line, and a line break at the end
// makes no empty last line.
std::vector<std::string> LeLinhas(const std::string& NomeArquivo);
bool ArquivoExiste(const std::string& NomeArquivo);

}  // namespace bankslips::arquivos
