#pragma once
// The look-up catalogue of the mapping grids: one list per kind, built from the current rows and the
// screen's state and shown in the shared word-search dialog (TF_PesquisaGlobal5); the chosen row's
// first column comes back as text, "" when the dialog is cancelled or the kind has no list.
//
//  0 materials (with the listed purchase orders' items first)   6 suppliers
//  1 the entry CFOPs the current row may take                    7 the units of the row's material
//  2 ICMS codes  3 entry IPI codes  4 entry PIS/COFINS codes      8 the accounts of the row's material
//  5 the company's stock rooms holding the row's material        9 the cost objects of the distribution
// 10 the supplier's storage-remittance notes holding the material   row's account (NF-e 4.00 screens)
//
// Values that filter a list enter it as numbers read from the cells and fields (a material code that
// is no number raises the conversion error), the listed orders through KORVA.CLAUSULA_IN. A list that
// needs the row's material, or the distribution row's account, opens nothing while there is none.
#include <string>

#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::rules {

// The catalogue's names on each screen: pesquisaGrid (V3N), pesquisaColunaGrade (V2N, V2),
// montaPesquisaGrid (V3, V1).
std::string pesquisaGrid(engine::TF_Mapeamento& tela, int tipo);
inline std::string pesquisaColunaGrade(engine::TF_Mapeamento& tela, int tipo) { return pesquisaGrid(tela, tipo); }
inline std::string montaPesquisaGrid(engine::TF_Mapeamento& tela, int tipo) { return pesquisaGrid(tela, tipo); }

// The list of a kind as the dialog gets it, with its default search column; "" when it opens nothing.
struct ListaPesquisa {
    std::string sql;
    int coluna = 2;
};
ListaPesquisa MontaLista(engine::TF_Mapeamento& tela, int tipo);

// The shared dialog over a statement: the chosen first column as text, "" on cancel.
std::string abrePesquisa(const std::string& SQL, int colunaPesquisa);

// The purchase orders the screen lists, as "year/number" (lines that are not two numbers are left
// out).
std::vector<std::string> OrdensListadas(engine::TF_Mapeamento& tela);

// The grid's look-up buttons, bound by RegistraRegras().
void RegistraBotoes();

}  // namespace xmlimport::rules
