#pragma once
// The divergence report ppRDivergencia of every mapping screen: the divergences the authority's check
// recorded for the company on the day, on an A4 page with the company's logo, one line per row and a
// footer with the database user, the print time and "page n of m".
namespace xmlimport::engine {
class TF_Mapeamento;
}

namespace xmlimport::acquisition {

// Lays the report out on the screen's Q_Divergencia (the screen's step kMontaRelatorioDivergencia).
void MontaRelatorioDivergencia(engine::TF_Mapeamento& tela);

inline constexpr const char* kTituloDivergencias = "RELATÓRIO DE DIVERGENCIAS DA IMPORTAÇÃO DO XML DA NFe - ENTRADA";

}  // namespace xmlimport::acquisition
