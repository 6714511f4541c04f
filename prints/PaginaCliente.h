#pragma once
// What the single-page customer layouts share beyond the family's blocks: the item rows from a line,
// the refusal of a note with too many lines, the observation as pieces or as typed lines, and the end
// of a job (page ended, set-up on the component's first job, job closed, note marked).
#include <string>
#include <vector>

#include "platform/data/Query.h"
#include "platform/print/DotMatrixPrinter.h"

namespace prints {

// "A nota possui mais itens que o permitido!", then the silent abort; the job stays open.
[[noreturn]] void RecusaPorLimite();

// Every item on its own line below `linha`, which ends on the last item's line; the number of items.
int ImprimeItens(print::TRDprint& Impressora, const char* rotina, data::Query& itens, int& linha);

// Up to `pecas` pieces of `largura` characters of the text; each non-empty piece at `coluna` on
// `linha`, which then moves down. The number of pieces printed.
int ImprimePecas(print::TRDprint& Impressora, const std::string& texto, int largura, int pecas, int coluna,
                 int& linha);

// The text's lines as typed (CR LF, LF or CR between them).
std::vector<std::string> LinhasDigitadas(const std::string& texto);

// Novapagina, the set-up while Tag is 0, Fechar, then the printed mark with the layout's tag.
void ConcluiNota(print::TRDprint& Impressora, double SequencialNota, const std::string& etiquetaMarca);

}  // namespace prints
