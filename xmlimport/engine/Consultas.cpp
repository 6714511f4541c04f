#include "xmlimport/engine/Consultas.h"

namespace xmlimport::engine {

namespace {
const std::vector<Perfil> kTodos = {Perfil::V3N, Perfil::V3, Perfil::V2N, Perfil::V2, Perfil::V1};
}  // namespace

const std::vector<ConsultaNomeada>& CatalogoConsultas() {
    static const std::vector<ConsultaNomeada> catalogo = {
        // The retained-ST formats: the empty choice first, ordered by the third column.
        {"Q_FormatoST",
         {Perfil::V3N, Perfil::V3},
         "SELECT NULL ID, '' DESCRICAO, 0 ORDEM FROM DUAL\n"
         "UNION ALL\n"
         "SELECT 1 ID, 'ICMS Retido por ST' DESCRICAO, 1 ORDEM FROM DUAL\n"
         "UNION ALL\n"
         "SELECT 2 ID, 'ICMS/ST Apurado no Momento da Entrada no Estabelecimento' DESCRICAO, 2 ORDEM FROM DUAL\n"
         "ORDER BY 3"},
        {"Q_Divergencia", kTodos,
         "SELECT X.DATA_IMPORTACAO, X.USUARIO_IMPORTACAO, X.CHAVE_NFE, X.CODIGO_EMPRESA,\n"
         "       X.CODIGO_RETORNO_SEFAZ, S.DESCRICAO_SEFAZ, E.RAZAO_SOCIAL\n"
         "FROM KORVA_MAT.DIVERGENCIA_XML X, KORVA_MAT.DIVERGENCIAS_SEFAZ S, KORVA_FIS.EMPRESA E\n"
         "WHERE X.CODIGO_RETORNO_SEFAZ = S.CODIGO_RETORNO_SEFAZ\n"
         "  AND X.CODIGO_EMPRESA = E.CODIGO_EMPRESA\n"
         "  AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
         "  AND X.DATA_IMPORTACAO = :DATA_IMPORTACAO"},
        {"Q_ParametrosMateriais", kTodos,
         "SELECT CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO\n"
         "FROM KORVA_MAT.PARAMETRO_MATERIAIS\n"
         "WHERE CODIGO_EMPRESA = :codigo_empresa"},
        {"q_CategoriaEntrada", kTodos,
         "SELECT C.SEQUENCIAL_CATEGORIA_ENTRADA \"Código\", C.DESCRICAO \"Descrição\", C.*\n"
         "FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C\n"
         "WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :sequencial_categoria_entrada"},
    };
    return catalogo;
}

}  // namespace xmlimport::engine
