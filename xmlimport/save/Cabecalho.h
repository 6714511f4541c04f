#pragma once
// The steps of the save that write the invoice as a whole.
#include <string>

#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::save {

using engine::TF_Mapeamento;

// Orders the rows by material, takes the note's sequence (told to the current header form on the
// current NF-e 4.00 screen) and writes the header row.
void GravaCabecalho(TF_Mapeamento& tela);
// The current NF-e 4.00 screen's cattle purchase orders, occurrence reports and return rule.
void GravaVinculosCabecalho(TF_Mapeamento& tela);

// The species the header row stores for the document's model ("55" NFe, "57" CTe, else NF).
std::string EspecieNota(const std::string& especie);
// The access key as the header row stores it: the document's text without its "NFe" prefix.
std::string ChaveSemPrefixo(std::string chave);

// One invoice per document. Before the transaction: an invoice of the company with the document's
// access key is refused; one of the same party, number, series and origin whose species differs only
// in letter case is asked about (No stores nothing). Inside the transaction, before the header row is
// written: the invoice table is locked for the rest of the save, so that two saves of one document
// take turns, and the key is looked for again in what other sessions committed.
void ChecaNotaExistente(TF_Mapeamento& tela);
void TravaNotaExistente(TF_Mapeamento& tela);

}  // namespace xmlimport::save
