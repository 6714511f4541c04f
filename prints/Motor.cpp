/*
 * Carries a layout's table entries to the printer: its grid, then its blocks, each cell formatted
 * by TextoDaCelula and placed at its line and column.
 */
#include "prints/Motor.h"

#include <stdexcept>
#include <string>

#include "prints/Formatos.h"

namespace prints {

void AplicaGrade(print::TRDprint& Impressora, const Grade& grade) {
    // Columns and lines are written even when the Grade still holds its default 0; only the three
    // optional properties can be left alone.
    Impressora.TamanhoQteColunas = grade.colunas;
    Impressora.TamanhoQteLinhas = grade.linhas;
    if (grade.lpp) Impressora.TamanhoQteLPP = *grade.lpp;
    if (grade.fonte) Impressora.FonteTamanhoPadrao = *grade.fonte;
    if (grade.gerenciador) Impressora.UsaGerenciadorImpr = *grade.gerenciador;
}

void ImprimeBloco(print::TRDprint& Impressora, std::span<const Celula> bloco, const data::DataSet* origem,
                  int LinhaAtual) {
    for (const Celula& c : bloco) {
        std::optional<std::string> texto = TextoDaCelula(c, origem);
        // Nothing is sent for a cell held back by soPositivo or for one whose text came out empty.
        if (!texto || texto->empty()) continue;
        const int linha = c.linha ? c.linha : LinhaAtual;
        if (c.fonte == print::Fonte::normal)
            Impressora.Imp(linha, c.coluna, *texto);
        else
            Impressora.ImpF(linha, c.coluna, *texto, c.fonte);
    }
}

const LayoutFamilia& Layout(const char* rotina) {
    const LayoutFamilia* l = LayoutDaFamilia(rotina);
    if (!l) throw std::logic_error(std::string("layout fora da família: ") + rotina);
    return *l;
}

}  // namespace prints
