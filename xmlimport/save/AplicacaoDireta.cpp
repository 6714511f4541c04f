// The direct application of a material on the first-generation NF-e 4.00 screen (V3): a material of
// direct application is consumed on arrival, so its value must be distributed over commitments and
// cost objects. Validating a material sets the row's AplicacaoDireta from the register and shows or
// hides the "Distribuição Financeira" box; the material look-up also makes the row direct when a
// listed order of the supplier has a direct-application request (type 2) for it, and then splits its
// cost by the orders.
#include "platform/data/FormatSettings.h"
#include "shell/Rotinas.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/material/Material.h"
#include "xmlimport/save/Interno.h"

namespace xmlimport::save {

using engine::EventoMapeamento;
using engine::Perfil;
using engine::TF_Mapeamento;

namespace {

// Runs with the new code readable in its field, before it is stored; a code that is no number is
// refused (the old one stays).
void validaMaterial(TF_Mapeamento& tela, const data::Field& campo) {
    const std::string texto = shell::TrimTexto(campo.AsString());
    if (texto.empty()) return;
    const double codigo = data::StrToFloat(texto);
    data::MemTable& d = *tela.RxMemoryData;
    if (d.State() != data::DataSetState::Edit && d.State() != data::DataSetState::Insert) d.Edit();
    const db::Value aplicacao = interno::Banco().scalar(
        "select aplicacao_direta from korva_mat.material where codigo_material = :codigo_material",
        {{"codigo_material", codigo}});
    d.FieldByName("AplicacaoDireta").SetAsInteger(aplicacao.isNull() ? 0 : int(aplicacao.asInt()));
    tela.MostraDistribuicaoMaterial();
}

void botaoMaterial(TF_Mapeamento& tela) {
    const std::string codigo = material::pesquisaGrade(tela, 0);
    if (!codigo.empty()) material::MaterialEscolhido(tela, codigo);
}

}  // namespace

void RegistraAplicacaoDireta() {
    engine::RegistraGancho(Perfil::V3, "RxMemoryDataProdutoParaValidate",
                           [](const EventoMapeamento& e) { validaMaterial(e.tela, *e.campo); });
    engine::RegistraGancho(Perfil::V3, "cxGrid1DBBandedTableView1ProdutoParaPropertiesButtonClick",
                           [](const EventoMapeamento& e) { botaoMaterial(e.tela); });
}

}  // namespace xmlimport::save
