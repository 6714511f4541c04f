// The profiles' ways of completing a row from its material, one row each.
#include "xmlimport/material/PerfilMaterial.h"

namespace xmlimport::material {

namespace {

constexpr const char* kSemMaterial = "Material não existe ou está bloqueado!";
constexpr const char* kSemMaterialTraco = " - Material não existe ou está bloqueado!";
constexpr const char* kUnidade = "Unidade de Medida informada não existe! Por Favor verifique!";
constexpr const char* kUnidadeTraco = " - Unidade de Medida informada não existe! Por Favor verifique!";

using engine::Perfil;

// clang-format off
const PerfilMaterial kPerfis[] = {
    // perfil, principal, maiúscula linha/todas, fator, valida, sem material linha/todas, posta,
    //   almoxarifado linha {direta, sem ordem}, todas {direta, sem ordem}, sem solicitação, edita,
    //   rateio, gancho, botão unidade, botão material, textos
    {Perfil::V3N, false, true, false, true, true, SemMaterial::Levanta, SemMaterial::Caixa, true,
     {kVAlmoxarifado, kVAlmoxarifado}, {kVAlmoxarifado, kVAlmoxarifado}, true, false,
     RateioTodas::Sempre, "geraRateioOrdemCompraMaterial", true, false, kSemMaterial, kUnidade},
    {Perfil::V3, false, true, false, true, true, SemMaterial::Caixa, SemMaterial::Caixa, false,
     {kAlmoxarifado, kVAlmoxarifado}, {kVAlmoxarifado, kVAlmoxarifado}, false, false,
     RateioTodas::ComOrdens, "rateiaCustoOrdemCompra", true, false, kSemMaterial, kUnidade},
    {Perfil::V2N, false, false, false, false, false, SemMaterial::CaixaTraco, SemMaterial::CaixaTraco, true,
     {kVAlmoxarifado, kVAlmoxarifado}, {kAlmoxarifado, kAlmoxarifado}, false, false,
     RateioTodas::ComOrdens, "rateiaCustoOrdemCompra", true, true, kSemMaterialTraco, kUnidadeTraco},
    {Perfil::V2, false, false, false, false, false, SemMaterial::Caixa, SemMaterial::Caixa, true,
     {kVAlmoxarifado, kVAlmoxarifado}, {kAlmoxarifado, kAlmoxarifado}, false, false,
     RateioTodas::ComOrdens, "rateiaCustoOrdemCompra", true, false, kSemMaterial, kUnidade},
    {Perfil::V1, true, false, false, false, false, SemMaterial::Caixa, SemMaterial::Caixa, true,
     {kVAlmoxarifado, kVAlmoxarifado}, {kVAlmoxarifado, kVAlmoxarifado}, false, true,
     RateioTodas::ComOrdens, "rateiaCustoOrdemCompra", false, false, kSemMaterial, kUnidade},
};
// clang-format on

}  // namespace

const PerfilMaterial& DadosMaterial(engine::Perfil perfil) {
    for (const PerfilMaterial& p : kPerfis)
        if (p.perfil == perfil) return p;
    return kPerfis[0];
}

}  // namespace xmlimport::material
