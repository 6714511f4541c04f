#pragma once
// The columns of KORVA_MAT.ITEM_ENTRADA, once: the DDL in database/ddl/korva_mat.sql declares exactly
// these (a test compares them), the item update object is generated from them and the item tests
// read them. A column added to the item goes here first.
#include <cstddef>
#include <string_view>

#include "platform/data/UpdateSQL.h"

namespace invoices {

struct ColunaItemEntrada {
    std::string_view nome;
    std::string_view tipo;  // as the DDL declares it
};

inline constexpr ColunaItemEntrada kColunasItemEntrada[] = {
    // key, parent, company
    {"SEQUENCIAL_ITEM_ENTRADA", "NUMBER(15)"},
    {"SEQUENCIAL_NOTA_ENTRADA", "NUMBER(15)"},
    {"CODIGO_EMPRESA", "NUMBER(5)"},
    // code panel
    {"CODIGO_MATERIAL", "NUMBER(10)"},
    {"NOME_MATERIAL", "VARCHAR2(200)"},
    {"DETALHES", "VARCHAR2(255)"},
    {"APLICACAO_DIRETA", "NUMBER(1)"},
    {"NOTA_REMESSA", "NUMBER(10)"},
    {"SEQUENCIAL_NOTA_SAIDA", "NUMBER(15)"},
    // values panel
    {"CODIGO_ALMOXARIFADO", "NUMBER(10)"},
    {"NOME_ALMOXARIFADO", "VARCHAR2(100)"},
    {"QUANTIDADE_CAIXA", "NUMBER(15,4)"},
    {"QUANTIDADE_CONVERSAO", "NUMBER(15,4)"},
    {"CODIGO_UNIDADE_MEDIDA", "VARCHAR2(6)"},
    {"QUANTIDADE_UND", "NUMBER(15,4)"},
    {"DESC_UNIDADE_ENTRADA", "VARCHAR2(60)"},
    {"VALOR_UNITARIO_ITEM", "NUMBER(18,6)"},
    {"VALOR_DESCONTO_ITEM", "NUMBER(15,2)"},
    {"PERCENTUAL_DESCONTO_ITEM", "NUMBER(9,4)"},
    {"VALOR_MERCADORIA", "NUMBER(15,2)"},
    {"VALOR_IPI", "NUMBER(15,2)"},
    {"VALOR_FRETE", "NUMBER(15,2)"},
    // stock group
    {"VALOR_UNITARIO", "NUMBER(18,6)"},
    {"CREDITA_ICMS", "NUMBER(1)"},
    {"CREDITA_IPI", "NUMBER(1)"},
    {"CREDITA_PIS", "NUMBER(1)"},
    {"CREDITA_COFINS", "NUMBER(1)"},
    {"CREDITA_ICMS_ST", "NUMBER(1)"},
    {"CREDITA_DIFERENCIAL_ALIQUOTA", "NUMBER(1)"},
    // taxation group
    {"CODIGO_NATUREZA_OPERACAO", "NUMBER(10)"},
    {"NAO_CONSIDERA_DESCONTO", "NUMBER(1)"},
    // ICMS
    {"CODIGO_SITUACAO_TRIBUTARIA", "VARCHAR2(3)"},
    {"SITUACAO_TRIBUTARIA_ICMS", "VARCHAR2(3)"},
    {"ICMS", "NUMBER(9,4)"},
    {"REDUCAO_ICMS", "NUMBER(9,4)"},
    {"BASE_CALCULO_ICMS", "NUMBER(15,2)"},
    {"VALOR_ICMS_NFE", "NUMBER(15,2)"},
    {"ICMS_DIFERIDO", "NUMBER(9,4)"},
    {"LIBERADO_VALOR_ICMS_NFE", "NUMBER(1)"},
    {"TRIBUTACAO_ALTERADA_MANUAL", "NUMBER(1)"},
    {"IMPRIME_OBS_LIVROS", "NUMBER(1)"},
    {"IMPRIME_OBS_CST_ICMS_NOTA", "VARCHAR2(3)"},
    {"IMPRIME_OBS_ALIQUOTA_ICMS", "NUMBER(9,4)"},
    {"IMPRIME_OBS_ALIQUOTA_REDUCAO", "NUMBER(9,4)"},
    {"IMPRIME_OBS_BASE_CALCULO_ICMS", "NUMBER(15,2)"},
    {"IMPRIME_OBS_VALOR_ICMS", "NUMBER(15,2)"},
    // ICMS relief
    {"ALIQUOTA_DESONERACAO", "NUMBER(9,4)"},
    {"VALOR_DESONERACAO", "NUMBER(15,2)"},
    {"LIBERA_VALOR_DESONERACAO", "NUMBER(1)"},
    {"MOTIVO_DESONERACAO_ICMS", "NUMBER(2)"},
    {"COD_AJUSTE_ICMS_DESONERADO", "VARCHAR2(10)"},
    {"VALOR_ICMS_DESTACADO_NFE", "NUMBER(15,2)"},
    // rate difference
    {"BASE_DIFERENCIAL_ALIQUOTA", "NUMBER(15,2)"},
    {"LIBERA_BASE_DIF_ALIQUOTA", "NUMBER(1)"},
    {"DIFERENCIAL_ALIQUOTA", "NUMBER(9,4)"},
    {"ALIQUOTA_ICMS_INTERNO", "NUMBER(9,4)"},
    {"VALOR_DIFERENCIAL_ALIQUOTA", "NUMBER(15,2)"},
    {"ALIQUOTA_ESTADO_ORIGEM", "NUMBER(9,4)"},
    // ICMS ST
    {"BASE_CALCULO_ICMS_ST", "NUMBER(15,2)"},
    {"ALIQUOTA_ICMS_ST", "NUMBER(9,4)"},
    {"ALIQUOTA_REDUCAO_ICMS_ST", "NUMBER(9,4)"},
    {"VALOR_ICMS_ST", "NUMBER(15,2)"},
    {"FORMATO_ICMS_ST_RETIDO", "NUMBER(2)"},
    {"BASE_CALCULO_ICMS_ST_RETIDO", "NUMBER(15,2)"},
    {"ALIQUOTA_ICMS_ST_RETIDO", "NUMBER(9,4)"},
    {"ALIQUOTA_RED_ICMS_ST_RETIDO", "NUMBER(9,4)"},
    {"VALOR_ICMS_ST_RETIDO", "NUMBER(15,2)"},
    // IPI
    {"SITUACAO_TRIBUTARIA_IPI", "VARCHAR2(3)"},
    {"IPI", "NUMBER(9,4)"},
    {"BASE_CALCULO_IPI", "NUMBER(15,2)"},
    {"VALOR_IPI_NFE", "NUMBER(15,2)"},
    {"LIBERADO_VALOR_IPI_NFE", "NUMBER(1)"},
    // PIS/COFINS
    {"CODIGO_BASE_CREDITO", "NUMBER(5)"},
    {"CODIGO_TIPO_CREDITO", "NUMBER(5)"},
    {"SITUACAO_TRIBUTARIA_PIS", "VARCHAR2(3)"},
    {"SITUACAO_TRIBUTARIA_COFINS", "VARCHAR2(3)"},
    {"ALIQUOTA_PERCENTUAL_PIS", "NUMBER(9,4)"},
    {"ALIQUOTA_PERCENTUAL_COFINS", "NUMBER(9,4)"},
    {"ALIQUOTA_PIS", "NUMBER(9,4)"},
    {"ALIQUOTA_COFINS", "NUMBER(9,4)"},
    {"BASE_CALCULO_PIS", "NUMBER(15,2)"},
    {"BASE_CALCULO_COFINS", "NUMBER(15,2)"},
    {"VALOR_PIS_NFE", "NUMBER(15,2)"},
    {"VALOR_COFINS_NFE", "NUMBER(15,2)"},
    {"CREDITO_PRESUMIDO_PIS_COFINS", "NUMBER(9,4)"},
    {"LIBERADO_VALOR_PIS_NFE", "NUMBER(1)"},
    {"LIBERADO_VALOR_COFINS_NFE", "NUMBER(1)"},
    // ISS
    {"BASE_CALCULO_ISS", "NUMBER(15,2)"},
    {"ALIQUOTA_ISS", "NUMBER(9,4)"},
    {"VALOR_ISS", "NUMBER(15,2)"},
    {"LIBERADO_VALOR_ISS", "NUMBER(1)"},
    // foreign tax
    {"IVA_INCISO", "VARCHAR2(10)"},
    {"IVA_CAIXA", "VARCHAR2(10)"},
    // DIFAL
    {"DIFAL_BASE_ICMS_DESTINO", "NUMBER(15,2)"},
    {"DIFAL_ALIQUOTA_ICMS_DESTINO", "NUMBER(9,4)"},
    {"DIFAL_ALIQUOTA_REDUCAO_DESTINO", "NUMBER(9,4)"},
    {"DIFAL_PERCENTUAL_PARTILHA", "NUMBER(9,4)"},
    {"DIFAL_ALIQUOTA_INTERESTADUAL", "NUMBER(9,4)"},
    {"DIFAL_VALOR_ICMS_INICIO", "NUMBER(15,2)"},
    {"DIFAL_VALOR_ICMS_DESTINO", "NUMBER(15,2)"},
    {"DIFAL_PERCENTUAL_POBREZA", "NUMBER(9,4)"},
    {"DIFAL_VALOR_COMBATE_POBREZA", "NUMBER(15,2)"},
    {"FORMA_CALCULO_DIFAL", "VARCHAR2(2)"},
    // social-security withholding
    {"PREV_POSSUI_CONTRIBUICAO", "NUMBER(1)"},
    {"CODIGO_TIPO_IMPOSTO", "NUMBER(5)"},
    {"CODIGO_TIPO_SERVICO", "NUMBER(10)"},
    {"PREV_BASE_CALCULO", "NUMBER(15,2)"},
    {"PREV_ALIQUOTA", "NUMBER(9,4)"},
    {"PREV_RETENCAO_SUBCONTRATADO", "NUMBER(15,2)"},
    {"PREV_BASE_15_ANOS", "NUMBER(15,2)"},
    {"PREV_BASE_20_ANOS", "NUMBER(15,2)"},
    {"PREV_BASE_25_ANOS", "NUMBER(15,2)"},
    {"PREV_ALIQUOTA_15_ANOS", "NUMBER(9,4)"},
    {"PREV_ALIQUOTA_20_ANOS", "NUMBER(9,4)"},
    {"PREV_ALIQUOTA_25_ANOS", "NUMBER(9,4)"},
    {"PREV_RETENCAO_PRINCIPAL", "NUMBER(15,2)"},
    {"PREV_RETENCAO_ADICIONAL", "NUMBER(15,2)"},
    {"LIBERA_RETENCAO_PRINCIPAL", "NUMBER(1)"},
    {"LIBERA_RETENCAO_ADICIONAL", "NUMBER(1)"},
    // assets
    {"CODIGO_BEM", "NUMBER(10)"},
    {"CODIGO_BEM_INICIAL", "NUMBER(10)"},
    {"ID_BEM", "NUMBER(15)"},
    {"DESCRICAO_BEM", "VARCHAR2(200)"},
    {"COMPLEMENTO_BEM", "VARCHAR2(200)"},
    {"ID_CATEGORIA_BEM", "NUMBER(10)"},
    {"ID_MARCA_BEM", "NUMBER(10)"},
    {"ID_MODELO_BEM", "NUMBER(10)"},
    {"NUMERO_SERIE_BEM", "VARCHAR2(60)"},
    {"NUMERO_PLACA_REGISTRO", "VARCHAR2(60)"},
    {"VALOR_BASE_DEPRECIACAO_BEM", "NUMBER(15,2)"},
    {"VIDA_UTIL_BEM", "NUMBER(5)"},
    {"TAXA_DEPRECIACAO_BEM", "NUMBER(9,4)"},
    {"VALOR_DEPRECIACAO_ACUMULADA", "NUMBER(15,2)"},
    {"CODIGO_OBJETO_CUSTO_BEM", "NUMBER(10)"},
    {"ID_LOCAL_BEM", "NUMBER(10)"},
    {"RESPONSAVEL_BEM", "VARCHAR2(100)"},
    {"OBSERVACAO_LOCAL_BEM", "VARCHAR2(400)"},
    {"ID_AGREGADO", "NUMBER(15)"},
    {"GERAR_CIAP_BEM", "NUMBER(1)"},
    {"VALOR_BASE_CIAP_BEM", "NUMBER(15,2)"},
    {"NUMERO_PARCELA_CIAP_BEM", "NUMBER(3)"},
    {"VALOR_ORIGINAL_CIAP_BEM", "NUMBER(15,2)"},
    {"CALCULAR_DEPRECIACAO", "NUMBER(1)"},
    // import
    {"NUMERO_DI", "VARCHAR2(20)"},
    {"DATA_REGISTRO_DI", "DATE"},
    {"TIPO_DI", "NUMBER(1)"},
    {"ID_ENTIDADE_EXPORTADOR", "NUMBER(10)"},
    {"NUMERO_ACDRAW", "VARCHAR2(20)"},
    {"LOCAL_DESEMBARACO", "VARCHAR2(60)"},
    {"UF_DESEMBARACO", "VARCHAR2(2)"},
    {"DATA_DESEMBARACO", "DATE"},
    {"BASE_CALCULO_IMPORTACAO", "NUMBER(15,2)"},
    {"DESPESAS_ADUANEIRAS", "NUMBER(15,2)"},
    {"VALOR_IMPOSTO_IMPORTACAO", "NUMBER(15,2)"},
    {"IOF", "NUMBER(15,2)"},
    {"TPVIA_TRANSPORTE_INTERMEDIARIO", "NUMBER(2)"},
    {"IMPORT_VALOR_ADICIONAL_RENOV", "NUMBER(15,2)"},
    {"IMPORT_TIPO_INTERMEDIADOR", "NUMBER(1)"},
    {"IMPORT_ID_ENTIDADE_INTER", "NUMBER(10)"},
    // set by the material and the rules
    {"UNIDADE_ENTRADA", "VARCHAR2(6)"},
    {"CODIGO_NCM", "VARCHAR2(10)"},
    {"NCM", "VARCHAR2(10)"},
    {"ID_CLASSIFICACAO_FISCAL", "NUMBER(10)"},
    {"DESTACA_IPI_BASE_CALCULO_ICMS", "NUMBER(1)"},
    {"POSSUI_COMPOSICAO", "NUMBER(1)"},
    {"UTILIZA_LOTE_VALIDADE", "VARCHAR2(1)"},
    {"PERCENTUAL_DESCONTO", "NUMBER(9,4)"},
    {"ID_PARAMETRO_IMP_ENT_ICMS", "NUMBER(10)"},
    {"ID_PARAMETRO_IMP_ENT_IPI", "NUMBER(10)"},
    {"ID_PARAMETRO_IMP_ENT_PISCOFINS", "NUMBER(10)"},
    // set elsewhere in the form, and the stored values the update object writes
    {"UTILIZACAO", "VARCHAR2(1)"},
    {"VALOR_TOTAL", "NUMBER(15,2)"},
    {"DESPESAS_ACESSORIAS", "NUMBER(15,2)"},
    {"DESCONTO_NOTA", "NUMBER(15,2)"},
    {"QUANTIDADE_AUXILIAR", "NUMBER(15,4)"},
    {"OPERACAO_ST_DIEF", "VARCHAR2(10)"},
    {"QUANTIDADE", "NUMBER(15,4)"},
    {"QUANTIDADE_CONFERIDA", "NUMBER(15,4)"},
    {"PERCENTUAL_ACRESCIMO", "NUMBER(9,4)"},
    {"VALOR_DESCONTO", "NUMBER(15,2)"},
    {"VALOR_ACRESCIMO", "NUMBER(15,2)"},
    {"ALIQUOTA_ICMS_NFE", "NUMBER(9,4)"},
    {"ALIQUOTA_IPI_NFE", "NUMBER(9,4)"},
    // the item's share of the invoice's accessory expenses, kept apart for the apportionment
    {"ACRESCIMO_NOTA", "NUMBER(15,2)"},
    // the tax engine: descriptions of the codes, the tax type of the ICMS CST, the note's totals copied
    // for the unit cost, the supplier's product code and the PIS/COFINS deduction flags of the CST
    {"DESCRICAO_NATUREZA_OPERACAO", "VARCHAR2(100)"},
    {"DESCRICAO_BASE_CREDITO", "VARCHAR2(200)"},
    {"DESCRICAO_TIPO_CREDITO", "VARCHAR2(200)"},
    {"DESCRICAO_SITUACAO_TRIBUTARIA", "VARCHAR2(200)"},
    {"DESC_CST_OBS_ICMS", "VARCHAR2(200)"},
    {"CODIGO_TIPO_TRIBUTACAO", "NUMBER(2)"},
    {"TOTAL_PRODUTOS_NOTA", "NUMBER(15,2)"},
    {"DESCONTOS_NOTA", "NUMBER(15,2)"},
    {"DESPESAS_ACESSORIAS_NOTA", "NUMBER(15,2)"},
    {"FRETE_NOTA", "NUMBER(15,2)"},
    {"CODIGO_MATERIAL_FORNECEDOR", "VARCHAR2(60)"},
    {"POSSUI_EXCECAO_BASE_PIS_COFINS", "NUMBER(1)"},
    {"DEDUZ_ICMS_BASE_PIS", "NUMBER(1)"},
    {"DEDUZ_ICMS_BASE_COFINS", "NUMBER(1)"},
    {"DEDUZ_FECP_BASE_PIS", "NUMBER(1)"},
    {"DEDUZ_FECP_BASE_COFINS", "NUMBER(1)"},
    // ICMS relief: the item falls under a state tax authority resolution
    {"POSSUI_RESOLUCAO_ICMS_SEFAZ", "NUMBER(1)"},
    // the key of the item's own movement in the stock ledger (KORVA_MAT.CONTA_CORRENTE_ESTOQUE)
    {"SEQUENCIAL_MATERIAL", "NUMBER(15)"},
};

inline constexpr std::size_t kNumeroColunasItemEntrada = std::size(kColunasItemEntrada);

// Fills the item update object: every column of the table, an empty stored numeric value of the listed
// money and quantity columns written as 0, the NF-e rates copied from ICMS and IPI, the release flags
// read under their "1" aliases, rows addressed by their old key.
void PreencheAtualizacaoItemEntrada(data::UpdateSQL& upd);

}  // namespace invoices
