// The units of a row: the entry unit chosen with its button, the check that the material has a
// conversion to it, the save's check that a unit exists, and the quantity in the auxiliary unit.
#include <utility>
#include <vector>

#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "shell/ValorBanco.h"
#include "xmlimport/engine/PrimeiraLinha.h"
#include "xmlimport/material/Comum.h"
#include "xmlimport/material/Consultas.h"
#include "xmlimport/material/Material.h"

namespace xmlimport::material {

using engine::TF_Mapeamento;

namespace {

bool existe(const std::string& sql, const std::vector<std::pair<std::string, std::string>>& valores) {
    data::Query q("Q_Unidade");
    q.SQL().SetText(sql);
    for (const auto& [nome, valor] : valores) q.ParamByName(nome).SetAsString(valor);
    q.Open();
    return !q.IsEmpty();
}

}  // namespace

// The entry unit's button: the units the row's material converts to; the chosen one with its factor.
void BotaoUnidade(TF_Mapeamento& tela) {
    const std::string unidade = pesquisaGrade(tela, 7);
    if (unidade.empty()) return;
    data::MemTable& d = *tela.RxMemoryData;
    d.Edit();
    d.FieldByName("UnidadeMaterial").SetAsString(unidade);
    const std::string material = d.FieldByName("ProdutoPara").AsString();
    const std::string escolhida = d.FieldByName("UnidadeMaterial").AsString();
    if (Regras(tela).botaoUnidadeAtualizaFator && !material.empty() && !escolhida.empty())
        AtualizaFatorConversao(tela, material, escolhida);
    if (EmEdicao(d)) d.Post();
}

// UnidadeMaterial is about to change: the material must convert to the new unit (as written).
void ValidaUnidadeMaterial(TF_Mapeamento& tela, const data::Field& campo) {
    const std::string material = campo.GetDataSet().FieldByName("ProdutoPara").AsString();
    const bool cadastrada = engine::TemLinha(engine::Prepara(kConversaoCadastrada)
                                                 .bind("CODIGO_MATERIAL", material)
                                                 .bind("UNIDADE_MEDIDA_CONVERSAO", campo.AsString()));
    if (!cadastrada)
        tela.contexto().Recusa(tela.perfil(), "Unidade de Medida não cadastrada para este material!", "Atenção");
}

void validaUnidadeMedida(TF_Mapeamento& tela, const std::string& unidade_medida) {
    const PerfilMaterial& p = Regras(tela);
    const std::string unidade = p.validaMaiuscula ? Maiuscula(unidade_medida) : unidade_medida;
    if (existe("SELECT 1 FROM KORVA_MAT.UNIDADE_MEDIDA WHERE CODIGO_UNIDADE_MEDIDA = :codigo_unidade_medida",
               {{"codigo_unidade_medida", unidade}}))
        return;
    tela.contexto().Recusa(tela.perfil(), p.textoUnidadeInexistente, "Nota Entrada");
}

double retornaQtd(TF_Mapeamento& tela, double codigoMaterial, double produtoQtde, double qtdeConvertida,
                  const std::string& unidade) {
    if (tela.calcula_qtd != 0) return qtdeConvertida;
    data::Query q("Q_FatorCompra");
    q.SQL().SetText("SELECT korva_mat.f_fator_conversao_compra(:cod_material,:unidade) FATOR_CONVERSAO FROM Dual");
    q.ParamByName("cod_material").SetAsFloat(codigoMaterial);
    q.ParamByName("unidade").SetAsString(unidade);
    q.Open();
    // No factor for the pair reads as 0; the product is not rounded.
    return q.FieldByName("FATOR_CONVERSAO").AsFloat() * produtoQtde;
}

}  // namespace xmlimport::material
