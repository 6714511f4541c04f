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
         "  AND X.DATA_IMPORTACAO >= :DATA_IMPORTACAO\n"
         "  AND X.DATA_IMPORTACAO < :DATA_IMPORTACAO + 1"},
        {"Q_ParametrosMateriais", kTodos,
         "SELECT CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO\n"
         "FROM KORVA_MAT.PARAMETRO_MATERIAIS\n"
         "WHERE CODIGO_EMPRESA = :codigo_empresa"},
        {"q_CategoriaEntrada", kTodos,
         "SELECT C.SEQUENCIAL_CATEGORIA_ENTRADA \"Código\", C.DESCRICAO \"Descrição\", C.*\n"
         "FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C\n"
         "WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :sequencial_categoria_entrada"},
        {"Q_Almoxarifado", kTodos,
         "SELECT * FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO"},
        {"Q_ModeloDocumento", kTodos, "SELECT * FROM KORVA_FIS.MODELO_DOCUMENTO_EFD WHERE CODIGO = :codigo"},
        // The learned pairs of the mapping: the supplier's product, the CFOP nature and the tax codes.
        {"Q_MaterialFornecedor", kTodos,
         "SELECT MF.CODIGO_MATERIAL, M.NOME, F.CODIGO_FORNECEDOR\n"
         "FROM KORVA_MAT.MATERIAL_FORNECEDOR MF, KORVA_MAT.MATERIAL M, KORVA_MAT.FORNECEDOR F\n"
         "WHERE MF.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
         "  AND MF.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR\n"
         "  AND MF.CODIGO_MATERIAL_FORNECEDOR = :CODIGO_MATERIAL_FORNECEDOR\n"
         "  AND F.CGC = :CGC"},
        {"Q_NatOperacao", kTodos,
         "SELECT CODIGO_NATUREZA_OPERACAO_PARA FROM KORVA_MAT.DEPARA_NATUREZA_OPERACAO\n"
         "WHERE CODIGO_NATUREZA_OPERACAO_DE = :CODIGO_NATUREZA_OPERACAO_DE\n"
         "  AND SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"},
        {"Q_STIcmsPara", kTodos,
         "SELECT CODIGO_ST_PARA FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA\n"
         "WHERE CODIGO_ST_DE = :CODIGO_ST_DE AND SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"},
        // The supplier's ICMS situation, typed as a number, against the code table (codes are texts: "000").
        {"Q_SituacaoTributaria",
         {Perfil::V3N},
         "SELECT CODIGO_TIPO_TRIBUTACAO TIPO_TRIBUTACAO_ICMS, SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO TIPO_REDUCAO_ICMS\n"
         "FROM KORVA_FIS.SITUACAO_TRIBUTARIA\n"
         "WHERE TO_NUMBER(CODIGO_SITUACAO_TRIBUTARIA) = :SITUACAO_ICMS"},
        {"Q_IPIPara",
         {Perfil::V2N, Perfil::V2},
         "SELECT CODIGO_SITUACAO_IPI_PARA FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI\n"
         "WHERE CODIGO_SITUACAO_IPI_DE = :CODIGO_SITUACAO_IPI_DE AND CODIGO_CATEGORIA_ENTRADA = :CODIGO_CATEGORIA_ENTRADA"},
        {"Q_PISCofinsPara",
         {Perfil::V2N, Perfil::V2},
         "SELECT CODIGO_ST_PIS_COFINS_PARA FROM KORVA_MAT.DEPARA_ST_PIS_COFINS\n"
         "WHERE CODIGO_ST_PIS_COFINS_DE = :CODIGO_ST_PIS_COFINS_DE\n"
         "  AND CODIGO_CATEGORIA_ENTRADA = :CODIGO_CATEGORIA_ENTRADA"},
        // The incoming invoice a CT-e carried, with the document model of the note, else of its category.
        {"Q_BuscaNotaEntrada",
         {Perfil::V3N},
         "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.ESPECIE, N.SERIE, N.NOTA_ENTRADA DOCUMENTO, N.DATA_EMISSAO,\n"
         "       N.VALOR_TOTAL, NVL(M.CODIGO, MC.CODIGO) CODIGO_MODELO_DOCUMENTO, N.CHAVE_ACESSO_NFE, N.SITUACAO\n"
         "FROM KORVA_MAT.NOTA_ENTRADA N\n"
         "LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
         "LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD\n"
         "LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD MC ON MC.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD\n"
         "WHERE N.CHAVE_ACESSO_NFE = :chave_acesso\n"
         "  AND N.CODIGO_EMPRESA = :codigo_empresa"},
        // An NF-e the company issued, by its access key.
        {"Q_BuscaNfe", kTodos,
         "SELECT ID_NOTA_FISCAL, TIPO_DOCUMENTO, SEQUENCIAL_NOTA, ESPECIE, SERIE, NUMERO_DOCUMENTO, DATA_EMISSAO\n"
         "FROM KORVA_NFE.NOTA_FISCAL\n"
         "WHERE CHAVE_ACESSO = :chave_acesso\n"
         "  AND CODIGO_EMPRESA = :codigo_empresa"},
        // The document text kept on the invoice; the current NF-e 4.00 screen commits it at once.
        {"Q_GravaXML",
         {Perfil::V3N},
         "BEGIN\n"
         "  UPDATE KORVA_MAT.NOTA_ENTRADA SET ARQUIVO_XML = :ARQUIVO_XML\n"
         "   WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA;\n"
         "  COMMIT;\n"
         "END;"},
        {"Q_GravaXML",
         {Perfil::V3, Perfil::V2N, Perfil::V2, Perfil::V1},
         "BEGIN\n"
         "  UPDATE KORVA_MAT.NOTA_ENTRADA SET ARQUIVO_XML = :ARQUIVO_XML\n"
         "   WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA;\n"
         "END;"},
        // The instalment rules of the carrier that is the supplier's entity, with whether the category
        // and the configuration make its freight titles automatic. No category, no row.
        {"Q_VerificaTransportadora", kTodos,
         "SELECT CASE WHEN NVL(C.FRETE, 0) = 1 AND NVL(T.ID_TRANSP_PARAMETROS_REGRAS, 0) > 0\n"
         "             AND NVL(CS.UTILIZA_FECHAMENTO_FIN_FRETE, 0) = 1 THEN 1 ELSE 0 END GERA_TITULO_FRETE_AUTO,\n"
         "       P.NUMERO, P.PERCENTUAL, P.DIAS_VENCIMENTO, T.RAZAO_SOCIAL,\n"
         "       NVL(T.CRITERIO_APROVACAO_PARCELAS, 'T') CRITERIO_APROVACAO_PARCELAS,\n"
         "       MAX(P.NUMERO) OVER () ULTIMA_PARCELA\n"
         "FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C\n"
         "CROSS JOIN KORVA.CONFIG_KORVA CS\n"
         "CROSS JOIN KORVA_MAT.FORNECEDOR F\n"
         "LEFT JOIN KORVA_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = F.ID_ENTIDADE\n"
         "LEFT JOIN KORVA_VEN.TRANSP_PARAMETROS_PARCELAS P ON P.ID_TRANSP_PARAMETROS_REGRAS = T.ID_TRANSP_PARAMETROS_REGRAS\n"
         "WHERE F.CODIGO_FORNECEDOR = :codigo_fornecedor\n"
         "  AND C.SEQUENCIAL_CATEGORIA_ENTRADA = :sequencial_categoria_entrada\n"
         "ORDER BY P.NUMERO"},
        // The open advance and contract titles of the issuer's supplier group, for the company, its
        // head offices and their branches, less those staged under IN-list key 1.
        {"Q_Titulo_Adiantamento",
         {Perfil::V3N},
         "SELECT * FROM (\n"
         "SELECT T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, T.DATA_EMISSAO, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR,\n"
         "       T.VALOR - (NVL((SELECT SUM(V.VALOR_PAGO) FROM KORVA_MAT.VENCIMENTOS_NOTA V\n"
         "                        WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0)\n"
         "                  + NVL(KORVA_FIN.PKG_TITULO_PAGAR.ValorCompensacaoAdiantamento(T.SEQUENCIAL_TITULO_PAGAR), 0)\n"
         "                  + NVL(KORVA_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(A.ID_ADIANTAMENTO_FORNECEDOR), 0))\n"
         "         VALOR_ABERTO,\n"
         "       NVL((SELECT SUM(R.VALOR) FROM KORVA_FIN.ADIANTAMENTO_RESARCIMENTO AR, KORVA_FIN.TITULO_RECEBER R\n"
         "             WHERE AR.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
         "               AND AR.ID_ADIANTAMENTO_FORNECEDOR = A.ID_ADIANTAMENTO_FORNECEDOR), 0) RESSARCIMENTO_ABERTO,\n"
         "       T.DATA_BAIXA,\n"
         "       DECODE(T.ORIGEM, 'M', 'Materiais', 'T', 'Contratos', 'A', 'Adiantamento', 'D', 'Diversos',\n"
         "              'P', 'Previsões', '') DESCRICAO_ORIGEM,\n"
         "       T.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,\n"
         "       CASE WHEN T.SITUACAO_APROVACAO = 'A' THEN 1 ELSE 0 END SITUACAO_APROVACAO\n"
         "FROM KORVA_FIN.TITULO_PAGAR T\n"
         "JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
         "LEFT JOIN KORVA_FIN.ADIANTAMENTO_FORNECEDOR A ON A.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
         "WHERE T.ORIGEM IN ('A', 'T')\n"
         "  AND (F.CGC = :CGC_FORNECEDOR\n"
         "       OR F.CGC_MATRIZ = :CGC_FORNECEDOR\n"
         "       OR F.CGC_MATRIZ IN (SELECT G.CGC_MATRIZ FROM KORVA_MAT.FORNECEDOR G WHERE G.CGC = :CGC_FORNECEDOR)\n"
         "       OR F.CGC IN (SELECT G.CGC_MATRIZ FROM KORVA_MAT.FORNECEDOR G WHERE G.CGC = :CGC_FORNECEDOR))\n"
         "  AND ((NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V\n"
         "                    WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
         "        AND T.SEQUENCIAL_NOTA_ENTRADA IS NULL)\n"
         "       OR T.VALOR > NVL((SELECT SUM(V.VALOR_PAGO) FROM KORVA_MAT.VENCIMENTOS_NOTA V\n"
         "                          WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0)\n"
         "                    + NVL(KORVA_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(A.ID_ADIANTAMENTO_FORNECEDOR), 0))\n"
         "  AND T.SEQUENCIAL_TITULO_PAGAR NOT IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1 AND NUMERO IS NOT NULL)\n"
         "  AND (T.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
         "       OR T.CODIGO_EMPRESA IN (SELECT M.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL M\n"
         "                                WHERE M.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)\n"
         "       OR T.CODIGO_EMPRESA IN (SELECT B.CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL B\n"
         "                                WHERE B.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
         "                                   OR B.CODIGO_EMPRESA IN (SELECT M.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL M\n"
         "                                                            WHERE M.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)))\n"
         ") WHERE VALOR_ABERTO > 0\n"
         "ORDER BY DATA_VENCIMENTO, SEQUENCIAL_TITULO_PAGAR"},
    };
    return catalogo;
}

}  // namespace xmlimport::engine
