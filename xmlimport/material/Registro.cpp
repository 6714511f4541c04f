// The material's handlers of the five profiles, bound by name.
#include "xmlimport/material/Material.h"

namespace xmlimport::material {

using engine::EventoMapeamento;
using engine::Perfil;
using engine::RegistraGancho;

// Defined beside their routines.
void ValidaUnidadeMaterial(engine::TF_Mapeamento& tela, const data::Field& campo);
void ValidaProdutoPara(engine::TF_Mapeamento& tela, const data::Field& campo);
void IcmsParaMudou(engine::TF_Mapeamento& tela, const data::Field& campo);
void CofinsParaMudou(engine::TF_Mapeamento& tela, const data::Field& campo);

namespace {

// The material typed into the grid's cell: every row is refreshed before the value is stored (with
// the codes as they stood), then the field's change refreshes the row itself.
void materialDigitado(const EventoMapeamento& e) {
    if (e.validacao && !e.validacao->DisplayValue.empty()) AtualizaTodas(e.tela);
}

void botaoMaterial(const EventoMapeamento& e) {
    const std::string codigo = pesquisaGrade(e.tela, 0);
    if (!codigo.empty()) MaterialEscolhido(e.tela, codigo);
}

}  // namespace

void RegistraMaterial() {
    for (Perfil p : engine::TodosPerfis()) {
        RegistraGancho(p, "RxMemoryDataProdutoParaChange", [](const EventoMapeamento& e) { AtualizaLinha(e.tela); });
        RegistraGancho(p, "RxMemoryDataFatorConversaoChange",
                       [](const EventoMapeamento& e) { AtualizaQuantidades(e.tela); });
        RegistraGancho(p, "cxGrid1DBBandedTableView1UnidadeMaterialPropertiesButtonClick",
                       [](const EventoMapeamento& e) { BotaoUnidade(e.tela); });
        RegistraGancho(p, kVerificaOrdemCompraDireta,
                       [](const EventoMapeamento& e) { verificaOrdemCompraDireta(e.tela); });
        if (p == Perfil::V1) {
            // The NF-e 2.00 screen refreshes the current row only, under its own name.
            RegistraGancho(p, kAtualizaDadosMaterial, [](const EventoMapeamento& e) { AtualizaLinha(e.tela); });
            continue;
        }
        // The first-generation NF-e 4.00 screen's refresh of every row has its own name too.
        RegistraGancho(p, p == Perfil::V3 ? kAtualizaDadosMaterial : kAtualizaDadosMateriais,
                       [](const EventoMapeamento& e) { AtualizaTodas(e.tela); });
        RegistraGancho(p, "cxGrid1DBBandedTableView1ProdutoParaPropertiesValidate", materialDigitado);
    }
    for (Perfil p : {Perfil::V3N, Perfil::V3})
        RegistraGancho(p, "RxMemoryDataUnidadeMaterialValidate",
                       [](const EventoMapeamento& e) { ValidaUnidadeMaterial(e.tela, *e.campo); });

    RegistraGancho(Perfil::V3N, kAtualizaItensOrdemCompra, [](const EventoMapeamento& e) { AtualizaTodas(e.tela); });
    RegistraGancho(Perfil::V3N, "RxMemoryDataProdutoParaValidate",
                   [](const EventoMapeamento& e) { ValidaProdutoPara(e.tela, *e.campo); });
    RegistraGancho(Perfil::V3N, "RxMemoryDataIcmsParaChange",
                   [](const EventoMapeamento& e) { IcmsParaMudou(e.tela, *e.campo); });
    RegistraGancho(Perfil::V3N, "RxMemoryDataCofinsParaChange",
                   [](const EventoMapeamento& e) { CofinsParaMudou(e.tela, *e.campo); });
    for (const char* nome : {kDefineRegraCfop, "montaRegraCfop"})
        RegistraGancho(Perfil::V3N, nome, [](const EventoMapeamento& e) { defineRegraCfop(e.tela); });

    // The first-generation NF-e 3.10 screen's material button; its cost split is the distribution's.
    RegistraGancho(Perfil::V2, "cxGrid1DBBandedTableView1ProdutoParaPropertiesButtonClick", botaoMaterial);
}

}  // namespace xmlimport::material
