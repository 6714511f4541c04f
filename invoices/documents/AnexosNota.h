#pragma once
// The files attached to an incoming invoice (KORVA_MAT.NOTA_ENTRADA_ANEXOS), listed with those of its
// payable titles: the list's query, storing a chosen file's bytes in the row, and opening a stored
// file from the user's own temporary folder through the shell.
#include <string>

#include "platform/db/Session.h"

namespace invoices::documentos {

// The invoice's own attachments (TIPO N) and those of its titles (TIPO T), four branches
// (:SEQUENCIAL_NOTA_ENTRADA).
std::string SqlAnexosNota();

// Reads the whole file and writes it as the row's ARQUIVO (bound); a file that cannot be read raises
// before anything is written.
void GravaArquivoAnexo(db::Session& s, double idNotaEntradaAnexos, const std::string& caminho);

// The stored name as a plain file name: its part after the last separator of either kind, with the
// characters a file name may not hold replaced; a name that leaves nothing usable becomes "anexo".
std::string NomeArquivoAnexo(const std::string& nomeGravado);

// Writes the stored file of an invoice attachment (tipo "N") or a title attachment ("T") into a folder
// of that attachment alone inside the user's private temporary folder (owner-only, never executable)
// and asks the shell to open it once. Returns the path; empty when the row is missing.
std::string AbreAnexoNota(db::Session& s, const std::string& tipo, double idAnexo);

}  // namespace invoices::documentos
