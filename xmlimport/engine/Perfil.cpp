// The profiles of the mapping screen, one row each: what tells the five screens apart.
#include "xmlimport/engine/Perfil.h"

namespace xmlimport::engine {

namespace {

// clang-format off
const PerfilMapeamento kPerfis[] = {
    // perfil, sigla, classe, componente, caption, NF-e, CT-e,
    //   atual, levanta, " - ", ST, caixas, baixaMulti, regras, libera, limpa, abertura,
    //   aliq0, formatos, distribuicao, ordens, invoice
    {Perfil::V3N, "V3N", "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", "F_Nota_Entrada_DE_PARA_Produtos_V3_Novo",
     "Importação de XML CTe 3.00 e NFe 4.00", ModeloNFe::Nfe400, ModeloCTe::Cte200,
     true, true, true, true, true, true, true, true, false, QuadroAbertura::Carga,
     true, true, true, true, false},
    {Perfil::V3, "V3", "TF_Nota_Entrada_DE_PARA_Produtos_V3", "F_Nota_Entrada_DE_PARA_Produtos_V3",
     "Importação de XML CTe 3.00 e NFe 4.00", ModeloNFe::Nfe400, ModeloCTe::Cte200,
     false, false, false, true, false, false, false, false, false, QuadroAbertura::GradeTitulos,
     true, true, true, true, false},
    {Perfil::V2N, "V2N", "TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo", "F_Nota_Entrada_DE_PARA_Produtos_V2_Novo",
     "Importação de XML CTe 2.00 e NFe 3.10", ModeloNFe::Nfe310, ModeloCTe::Cte200,
     true, false, false, false, false, false, true, false, false, QuadroAbertura::Carga,
     false, false, true, true, false},
    {Perfil::V2, "V2", "TF_Nota_Entrada_DE_PARA_Produtos_V2", "F_Nota_Entrada_DE_PARA_Produtos_V2",
     "Importação de XML CTe 2.00 e NFe 3.10", ModeloNFe::Nfe310, ModeloCTe::Cte200,
     false, false, false, false, false, false, false, false, false, QuadroAbertura::Carga,
     false, false, true, true, true},
    {Perfil::V1, "V1", "TF_Nota_Entrada_DE_PARA_Produtos", "F_Nota_Entrada_DE_PARA_Produtos",
     "Importação de XML", ModeloNFe::Nfe200, ModeloCTe::Cte104,
     false, false, false, false, false, false, false, false, true, QuadroAbertura::PaginasItens,
     false, false, false, false, false},
};
// clang-format on

}  // namespace

const PerfilMapeamento& DadosPerfil(Perfil perfil) {
    for (const PerfilMapeamento& p : kPerfis)
        if (p.perfil == perfil) return p;
    return kPerfis[0];
}

const std::vector<Perfil>& TodosPerfis() {
    static const std::vector<Perfil> todos = {Perfil::V3N, Perfil::V3, Perfil::V2N, Perfil::V2, Perfil::V1};
    return todos;
}

}  // namespace xmlimport::engine
