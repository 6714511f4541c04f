// The grid's look-ups of the material columns, until the grid's look-up catalogue installs its own:
// kind 0 lists the materials in use (those of the listed orders' items first), kind 7 the units the
// row's material converts to. Values enter the texts only as numbers or as year/number literals.
#include <cctype>
#include <utility>

#include "xmlimport/material/Comum.h"
#include "xmlimport/material/Material.h"

namespace xmlimport::material {

using engine::TF_Mapeamento;

namespace {

PesquisaGrade& instalada() {
    static PesquisaGrade p;
    return p;
}

// Digits, one "/" and digits: the only order lines that enter a look-up's text.
bool anoNumero(const std::string& l) {
    const std::size_t barra = l.find('/');
    if (barra == std::string::npos || barra == 0 || barra + 1 == l.size()) return false;
    for (std::size_t i = 0; i < l.size(); ++i)
        if (i != barra && !std::isdigit(static_cast<unsigned char>(l[i]))) return false;
    return true;
}

std::string materiais(TF_Mapeamento& t) {
    std::string lista;
    for (const std::string& l : OrdensListadas(t))
        if (anoNumero(l)) lista += (lista.empty() ? "'" : ", '") + l + "'";
    if (lista.empty())
        return "SELECT CODIGO_MATERIAL \"Código\", NOME \"Descrição\"\n"
               "FROM KORVA_MAT.V_MATERIAL\n"
               "WHERE SITUACAO = 'D'\n"
               "ORDER BY 1";
    return "SELECT * FROM (\n"
           "SELECT M.CODIGO_MATERIAL \"Código\", SUBSTR(I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA, 1, 15)"
           " \"Ordem Compra\", M.NOME \"Descrição\"\n"
           "FROM KORVA_MAT.ITEM_COMPRA I, KORVA_MAT.V_MATERIAL M\n"
           "WHERE M.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND M.SITUACAO = 'D'\n"
           "  AND I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA IN (" +
           lista +
           ")\n"
           "UNION ALL\n"
           "SELECT CODIGO_MATERIAL, NULL, NOME FROM KORVA_MAT.V_MATERIAL WHERE SITUACAO = 'D'\n"
           ") ORDER BY 2 NULLS LAST, 1";
}

std::string unidades(TF_Mapeamento& t) {
    // The row's material as a number: a code that is no number is refused before any list opens.
    const double material = t.RxMemoryData->FieldByName("ProdutoPara").AsFloat();
    return "SELECT U.CODIGO_UNIDADE_MEDIDA \"Código\", U.DESCRICAO \"Descrição\"\n"
           "FROM KORVA_MAT.UNIDADE_MEDIDA U\n"
           "WHERE EXISTS (SELECT 1 FROM KORVA_MAT.CONVERSAO_UNIDADE C\n"
           "              WHERE C.UNIDADE_MEDIDA_CONVERSAO = U.CODIGO_UNIDADE_MEDIDA\n"
           "                AND C.CODIGO_MATERIAL = " +
           Literal(material) +
           ")\n"
           "ORDER BY 1";
}

}  // namespace

void InstalaPesquisaGrade(PesquisaGrade pesquisa) { instalada() = std::move(pesquisa); }

std::string pesquisaGrade(TF_Mapeamento& tela, int tipo) {
    if (instalada()) return instalada()(tela, tipo);
    if (tipo == 0) return tela.abrePesquisa(materiais(tela)).AsString();
    if (tipo == 7) return tela.abrePesquisa(unidades(tela)).AsString();
    return "";
}

}  // namespace xmlimport::material
