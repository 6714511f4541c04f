#pragma once
// The statements every layout of the family reads a note with: the note with its parties and tax
// totals, its items, its instalments, the company check and the mark of a printed note. Each opens
// with the layout's program tag ("/*PRG#7783*/", ...) and binds the note key as a float.
#include <memory>
#include <string>

#include "platform/data/Query.h"

namespace prints {

std::unique_ptr<data::Query> AbreNota(double SequencialNota, const std::string& Etiqueta);
// The same note with the entity of its supplier (KORVA_MAT.FORNECEDOR) and without HORA_ENTRADA.
std::unique_ptr<data::Query> AbreNotaFornecedor(double SequencialNota, const std::string& Etiqueta);
// ComQuantidade adds QTD_ITENS, the note's item count on every row, for the continued layouts.
std::unique_ptr<data::Query> AbreItens(double SequencialNota, const std::string& Etiqueta, bool ComQuantidade);
std::unique_ptr<data::Query> AbreParcelas(double SequencialNota);

// The note's company code; 0 for a key without a note. Etiqueta: "" or "/*PRG #7955*/ ".
int EmpresaDaNota(double SequencialNota, const std::string& Etiqueta);

// Marks the note printed ('I') in a block that commits: the mark goes with whatever the session's
// open transaction holds.
void MarcaImpressa(double SequencialNota, const std::string& Etiqueta);

}  // namespace prints
