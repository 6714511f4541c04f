// The category's differences of the five profiles, one row each.
#include "xmlimport/category/PerfilCategoria.h"

namespace xmlimport::category {

using engine::Perfil;

namespace {

// clang-format off
const PerfilCategoria kPerfis[] = {
    // perfil, confirmacao, ICMS40, reducoes, ICMS45 "0", id_item, xPed, IPI no liquido, frete no liquido,
    //   IPI da ultima entrada, aliquotas padrao, ST retido, automatico, regra levanta, CT-e uma linha,
    //   IPI CT-e sem parametro, calcula_qtd, regra ICMS completa no CT-e, codigo PIS/COFINS por ultimo,
    //   IPI sem CST sem par
    {Perfil::V3N, Confirmacao::AtualNFe400, "vICMSDeson", true, true, true, false, true, false,
     true, true, true, true, true, true, "", true, true, true, false},
    {Perfil::V3, Confirmacao::Geracao1NFe400, "vICMSDeson", true, false, true, true, true, true,
     true, true, true, false, false, false, "053", true, false, true, true},
    {Perfil::V2N, Confirmacao::AtualNFe310, "vICMSDeson", false, true, true, true, false, false,
     false, false, false, true, false, false, "053", true, false},
    {Perfil::V2, Confirmacao::Geracao1NFe310, "vICMSDeson", false, true, true, true, false, false,
     false, false, false, false, false, false, "053", true, false},
    {Perfil::V1, Confirmacao::Geracao1NFe200, "vICMS", false, false, false, false, false, false,
     false, false, false, false, false, false, "053", false, false},
};
// clang-format on

}  // namespace

const PerfilCategoria& DadosCategoria(Perfil perfil) {
    for (const PerfilCategoria& p : kPerfis)
        if (p.perfil == perfil) return p;
    return kPerfis[0];
}

}  // namespace xmlimport::category
