#pragma once
// What the freight folder's files share: the queries and report layouts built onto a new manager,
// the report's way out (printer or preview) and the small field readers of the band events.
#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/print/Report.h"

namespace edoc::manager {
class TF_eDoc;
}

namespace edoc::freight {

// The SQL of the letters, receipts, stub list, fuelling orders and the emission log.
void montarConsultasFrete(manager::TF_eDoc& f);
// ppCartaFrete, ppComprovante, ppCanhotos and ppRViagemAbastecimento with their band events.
void montarRelatoriosFrete(manager::TF_eDoc& f);

// On the printer without a print dialog, or in the module's preview window (owned by the manager
// and released afterwards).
void enviaRelatorio(manager::TF_eDoc& f, print::Report& r, bool imprimir);

// The company's logo into a report image, once while its tag is 0; without one (or on any failure)
// the report prints without it.
void carregaLogo(print::Element* imagem, int& tag);

std::string texto(const data::DataSet& q, const char* campo);
double numero(const data::DataSet& q, const char* campo);

// The height of the note's closing block on a receipt (inches of the layout as drawn).
inline constexpr double kAlturaRodapeNota = 1.8954 * 96;
// Page units a summary band takes to start a page of its own.
inline constexpr double kAlturaPaginaInteira = 1123 - 2 * 38;

// The header elements of the three copies of a freight letter, which a carrier may have removed.
const std::vector<std::string>& cabecalhoCartaFrete();

}  // namespace edoc::freight
