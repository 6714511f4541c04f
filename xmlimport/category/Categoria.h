#pragma once
// The entry category of a mapping screen and the rows it builds. Leaving the category edit commits
// the category the profile's way (its row, flags, columns and header boxes); the first commit of an
// existing category turns every item of the document (every freight component of a CT-e) into a row
// of the item grid with the supplier's codes and taxes on the left and, on the right, the own
// material, CFOP and tax codes learned for that supplier and category or given by the automatic
// entry-tax rules. The entry date decides the automatic mode on the current screens.
//
// RegistraCategoria binds the steps to the five profiles' handler names; the area's entry calls it.
#include <string>

#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::category {

void RegistraCategoria();

// Builds the item rows for the loaded document and the category of the edit (nothing unless it is a
// number above 0). A refused cell stays empty and the building goes on; any other failure takes out
// the rows of this building, leaves the category unmapped (old_Categoria 0) and is raised again.
void buscaDeParaCategoria(engine::TF_Mapeamento& tela);

// The category edit's exit, the profile's way (also run by the search and by the batch import).
void edt_CategoriaEntradaExit(engine::TF_Mapeamento& tela);
// While one lives, a category commit keeps what the user put into the header boxes (occurrence
// reports, cattle orders, purchase orders, the expense contract): the save commits a category typed
// without leaving its field and must not throw away what the user picked before.
class MantemCaixasCabecalho {
public:
    MantemCaixasCabecalho();
    ~MantemCaixasCabecalho();
    MantemCaixasCabecalho(const MantemCaixasCabecalho&) = delete;
    MantemCaixasCabecalho& operator=(const MantemCaixasCabecalho&) = delete;
    static bool Ativo();

private:
    bool antes_;
};

// The category search on the shared word-search look-up; a chosen category is committed at once.
void b_PesquisaClick(engine::TF_Mapeamento& tela);
// The fill-in prompt: shown while the entry date is empty or the category edit holds no whole
// number above 0.
void atualizaPreenchimento(engine::TF_Mapeamento& tela);

// Automatic entry tax for the screen's entry date (whole days against the configured start) and the
// rule viewer button; the current NF-e 4.00 screen then moves the tax columns' focus.
void HabilitaDesabilitaImpostoEntradaAutomatico(engine::TF_Mapeamento& tela);
// The twelve code and rate columns take the focus exactly while automatic entry tax is off.
void HabilitaDesabilitaColunasImpostoAuto(engine::TF_Mapeamento& tela);
// The rule viewer with the current row's rule ids.
void btnVisualizaRegrasImpostosClick(engine::TF_Mapeamento& tela);

// What the building calls of the other parts of the import by name; none registered: nothing runs.
inline constexpr const char* kGeraTitulosAutomaticos = "geraTitulosAutomaticos";
inline constexpr const char* kLimpaDadosCategoria = "limpaDadosCategoria";
inline constexpr const char* kConfiguraPaineisCategoria = "configuraPaineisCategoria";

// A text of the document as the screens keep codes, units and names: when its characters, taken as
// Windows-1252 bytes, form valid UTF-8 (a text encoded twice), that UTF-8 is the text; any other text
// (plain ASCII, a correct accented text, a character Windows-1252 has no byte for) stays as it is.
std::string Decodifica(const std::string& texto);

}  // namespace xmlimport::category
