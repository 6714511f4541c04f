/*
 * Helpers the material lookups build on. The listed orders are staged under one fixed key, so two
 * OrdensEmClausula objects must not live at once: the second would clear the first's lines.
 */
#include "xmlimport/material/Comum.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Types.h"
#include "shell/U_KORVA_ClausulaIn.h"

namespace xmlimport::material {

double Empresa(const engine::TF_Mapeamento& tela) {
    if (tela.perfil().geracaoAtual) return tela.CodigoEmpresa;
    const data::Variant e = tela.contexto().Empresa();
    // The context is asked first; the screen's own code only stands in for a Null.
    return e.IsNull() ? tela.CodigoEmpresa : e.AsFloat();
}

// A profile without a row of its own gets the first row, V3N's, not an error.
const PerfilMaterial& Regras(const engine::TF_Mapeamento& tela) { return DadosMaterial(tela.perfil().perfil); }

OrdensEmClausula::OrdensEmClausula(const std::vector<std::string>& linhas) {
    // Lines left under the key would join this list; an insert that throws below leaves some,
    // since the destructor then never runs.
    shell::LimpaClausulaIn(kChaveOrdens);
    for (const std::string& l : linhas) shell::InsereClausulaIn(kChaveOrdens, data::Variant(l));
}

OrdensEmClausula::~OrdensEmClausula() {
    // The key is cleared again before its next use; a failure here must not hide the statement's.
    try {
        shell::LimpaClausulaIn(kChaveOrdens);
    } catch (...) {
    }
}

std::string Maiuscula(std::string texto) {
    for (char& c : texto) c = char(std::toupper(static_cast<unsigned char>(c)));
    return texto;
}

std::string Literal(double valor) {
    // 10 gives "10" here; 2.5 is not whole and takes the %.15g path.
    if (std::floor(valor) == valor && std::fabs(valor) < 1e15) return std::to_string(static_cast<long long>(valor));
    char b[40];
    std::snprintf(b, sizeof b, "%.15g", valor);
    return b;
}

bool EmEdicao(const data::DataSet& d) {
    return d.State() == data::DataSetState::Edit || d.State() == data::DataSetState::Insert;
}

void Edita(data::DataSet& d) {
    if (!EmEdicao(d)) d.Edit();
}

void Avisa(const std::string& texto, const std::string& caption) {
    // Nobody answers a box while the batch runs: the text becomes the row's error.
    if (engine::ContextoImportacao::ModoLote()) throw std::runtime_error(texto);
    ui::MessageBox(texto, caption, ui::MB_OK | ui::MB_ICONINFORMATION);
}

ui::GridColumn* Coluna(engine::TF_Mapeamento& tela, const std::string& campo) {
    // By reference, so the pointer returned addresses the grid's own column, not a loop copy.
    for (ui::GridColumn& c : tela.cxGrid1->Columns)
        if (c.FieldName == campo) return &c;
    return nullptr;
}

}  // namespace xmlimport::material
