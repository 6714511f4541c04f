#pragma once
// What the material's files share: the company a screen reads, the listed purchase orders staged for
// a statement, the supplier's unit in upper case and a code written into a look-up's text.
#include <string>
#include <vector>

#include "xmlimport/engine/TF_Mapeamento.h"
#include "xmlimport/material/PerfilMaterial.h"

namespace xmlimport::material {

// The IN-list key the listed purchase orders are staged under for one statement.
inline constexpr int kChaveOrdens = 97;

// The company of the import: the screen's own (current generation), else the acquisition dialog's.
double Empresa(const engine::TF_Mapeamento& tela);

const PerfilMaterial& Regras(const engine::TF_Mapeamento& tela);

// The year/number lines of the listed orders staged in KORVA.CLAUSULA_IN (CARACTER, one line each)
// while the object lives; a statement selects them with kSubconsultaOrdens.
class OrdensEmClausula {
public:
    explicit OrdensEmClausula(const std::vector<std::string>& linhas);
    ~OrdensEmClausula();
    OrdensEmClausula(const OrdensEmClausula&) = delete;
    OrdensEmClausula& operator=(const OrdensEmClausula&) = delete;
};
inline constexpr const char* kSubconsultaOrdens = "(SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 97)";

std::string Maiuscula(std::string texto);
// A number as the statement's literal ("10", "2.5").
std::string Literal(double valor);
// The edit state a change needs, unless the row already is being edited or inserted.
void Edita(data::DataSet& d);
bool EmEdicao(const data::DataSet& d);
// A message of the material: boxed with the information icon, raised in the batch.
void Avisa(const std::string& texto, const std::string& caption);
// The grid column of a field (nullptr when the grid has none).
ui::GridColumn* Coluna(engine::TF_Mapeamento& tela, const std::string& campo);

}  // namespace xmlimport::material
