#include "invoices/documents/OrdensNota.h"

#include "shell/Rotinas.h"

namespace invoices::documentos {

namespace {

// The payment term of an order: its quotation's condition for the order's supplier, else the payment
// forms of its purchase process; at most 40 characters.
const char* const kPrazoPagamento =
    "SUBSTR(NVL((SELECT MIN(CP.DESCRICAO) FROM KORVA_MAT.COTACAO_COMPRA CC"
    " JOIN KORVA_MAT.COTACAO_COMPRA_FORNECEDOR CF ON CF.ID_COTACAO_COMPRA = CC.ID_COTACAO_COMPRA"
    " AND CF.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR"
    " JOIN KORVA_MAT.CONDICAO_PAGAMENTO_COMPRA CP ON CP.CODIGO_CONDICAO_PAGAMENTO = CF.CODIGO_CONDICAO_PAGAMENTO"
    " WHERE CC.ANO_PROCESSO = O.ANO_PROCESSO AND CC.NUMERO_PROCESSO = O.NUMERO_PROCESSO),"
    " KORVA_MAT.PKG_ORDEM_COMPRA.CONCATENA_FORMA_PAGAMENTO(O.NUMERO_ORDEM_COMPRA, O.ANO_ORDEM_COMPRA)), 1, 40)";

// The orders of the invoice supplier's group: its CNPJ or its head office's, on either side.
const char* const kGrupoFornecedor =
    " JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR\n"
    " JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    " JOIN KORVA_MAT.FORNECEDOR FN ON FN.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
    "WHERE (F.CGC = NVL(FN.CGC_MATRIZ, FN.CGC) OR F.CGC_MATRIZ = NVL(FN.CGC_MATRIZ, FN.CGC))\n";

// Starts with AND because it is appended to the WHERE that kGrupoFornecedor opens. A null quantity
// counts as zero: 10 ordered with nothing recorded as received is still open (0 < 10), while an
// item with no ordered quantity is not (0 < 0). EXISTS keeps one row per order however many of its
// items are open.
const char* const kComSaldo =
    " AND O.ENVIADA = 1 AND O.APROVADO = 'S' AND O.DATA_BAIXA IS NULL\n"
    " AND EXISTS (SELECT 1 FROM KORVA_MAT.ITEM_COMPRA I WHERE I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"
    " AND I.APROVADO = 1 AND NVL(I.QUANTIDADE_RECEBIDA, 0) < NVL(I.QUANTIDADE, 0))\n";

// Multiplier that brings an order total to its value on the invoice's issue date. A missing or
// zero index becomes 1, so the total passes unchanged instead of turning null or zero: 1000 at
// index 5 gives 5000, and 1000 with no index stays 1000. It reads N.DATA_EMISSAO, so the query
// must join the invoice as N, as kGrupoFornecedor does.
const char* const kFatorMoeda =
    "DECODE(NVL(KORVA_FIN.VALOR_INDICE(O.CODIGO_INDICE, N.DATA_EMISSAO), 0), 0, 1, KORVA_FIN.VALOR_INDICE(O.CODIGO_INDICE, N.DATA_EMISSAO))";

}  // namespace

// The order table is joined under the alias O because kPrazoPagamento refers to it by that name.
// The join is a left one, so a delivered order stays in the list even if its order row is not
// found.
std::string SqlOrdemCompraEntregue() {
    return std::string("SELECT /*PRG #1754*/ V.*, ") + kPrazoPagamento +
           " PRAZO_PAGAMENTO\n"
           "FROM KORVA_MAT.V_ORDEM_COMPRA_ENTREGUE V\n"
           " LEFT JOIN KORVA_MAT.ORDEM_COMPRA O ON O.NUMERO_ORDEM_COMPRA = V.NUMERO_ORDEM_COMPRA\n"
           "WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA ORDER BY V.ID_ORDEM_COMPRA_ENTREGUE";
}

// The rancher's name is reached through the property: order, then property, then the entity owning
// it. The left joins keep the link row visible when any step of that chain is missing, with the
// later columns null.
std::string SqlOrdensCompraGado() {
    return "SELECT /*PRG #1754*/ G.ID_NOTA_ENTRADA_ORD_COMP_GADO, G.SEQUENCIAL_NOTA_ENTRADA, G.ID_ORDEM_COMPRA_GADO,\n"
           " O.VALOR_TOTAL, E.NOME PECUARISTA, P.DESCRICAO PROPRIEDADE\n"
           "FROM KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO G\n"
           " LEFT JOIN KORVA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = G.ID_ORDEM_COMPRA_GADO\n"
           " LEFT JOIN KORVA_PEC.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL\n"
           " LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE\n"
           "WHERE G.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA ORDER BY G.ID_NOTA_ENTRADA_ORD_COMP_GADO";
}

// There is no link table here: the invoice number sits on the supply row itself, so a supply order
// belongs to one invoice at most. SqlPesquisaOrdensAbastecimento relies on that same column being
// null to offer the free ones.
std::string SqlOrdensAbastecimento() {
    return "SELECT /*PRG #1754*/ A.ID_CTE_VIAGEM_ABASTECIMENTO, A.CODIGO_ORDEM_ABASTECIMENTO, A.ID_CTE_VIAGEM, V.DATA_EMISSAO,\n"
           " A.SEQUENCIAL_NOTA_ENTRADA\n"
           "FROM KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO A LEFT JOIN KORVA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = A.ID_CTE_VIAGEM\n"
           "WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA ORDER BY A.CODIGO_ORDEM_ABASTECIMENTO";
}

// Needs both the invoice and a material, and lists that material's items over all orders linked to
// the invoice. The balance treats nulls as zero and is not cut off at zero: 100 ordered and 120
// received shows -20.
std::string SqlItensOrdemCompra() {
    return "SELECT /*PRG #1754*/ I.ANO_ORDEM_COMPRA, I.NUMERO_ORDEM_COMPRA, I.ID_ITEM_COMPRA, I.CODIGO_MATERIAL, M.NOME DESCR_MATERIAL,\n"
           " I.QUANTIDADE, I.QUANTIDADE_RECEBIDA, I.CODIGO_UNIDADE_MEDIDA, I.VALOR_UNITARIO, I.FRETE,\n"
           " NVL(I.VALOR_ICMS_ST, 0) + NVL(I.VALOR_IPI, 0) VALOR_IMPOSTOS, I.DESCONTO_VALOR, I.ACRESCIMO_VALOR, I.VALOR_TOTAL,\n"
           " I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA ANO_NUMERO_ORDEM_COMPRA,\n"
           " NVL(I.QUANTIDADE, 0) - NVL(I.QUANTIDADE_RECEBIDA, 0) QUANTIDADE_SALDO,\n"
           " I.CODIGO_MATERIAL || ' - ' || M.NOME CODIGO_DESCRICAO_MATERIAL\n"
           "FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE E\n"
           " JOIN KORVA_MAT.ITEM_COMPRA I ON I.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA\n"
           " LEFT JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
           "WHERE E.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND I.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
           "ORDER BY I.ANO_ORDEM_COMPRA, I.NUMERO_ORDEM_COMPRA, I.ID_ITEM_COMPRA";
}

// Quantities and values come from the order's item, not from the invoices listed beside it. The
// model is the invoice's own, else its category's. A divergence write-off date overrides the
// status letter, and a letter outside the list, or none, reads FECHADA through the DECODE default.
// An item with no year passes the year test, because NVL replaces it with the bind.
std::string SqlNotasDoItemOrdem() {
    return "SELECT /*PRG #1754*/ NVL(MN.CODIGO, MC.CODIGO) MODELO, N.ESPECIE, N.SERIE, N.NOTA_ENTRADA, N.DATA_EMISSAO, N.DATA_ENTRADA,\n"
           " CASE WHEN N.DATA_BAIXA_DIVERGENCIA IS NOT NULL THEN 'FECHADA' ELSE DECODE(N.SITUACAO, 'A', 'ABERTA', 'C', 'CANCELADA',"
           " 'R', 'DENEGADA', 'D', 'DIVERGÊNCIAS', 'V', 'ADVERTÊNCIAS', 'FECHADA') END SITUACAO,\n"
           " N.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, I.QUANTIDADE, I.CODIGO_UNIDADE_MEDIDA, I.VALOR_UNITARIO, I.VALOR_TOTAL\n"
           "FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE E\n"
           " JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA\n"
           " JOIN KORVA_MAT.ITEM_COMPRA I ON I.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA AND I.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
           " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
           " LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD MN ON MN.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD\n"
           " LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
           " LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD MC ON MC.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD\n"
           "WHERE E.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA AND NVL(I.ANO_ORDEM_COMPRA, :ANO_ORDEM_COMPRA) = :ANO_ORDEM_COMPRA\n"
           "ORDER BY N.NOTA_ENTRADA DESC";
}

namespace {

// The pieces the order dialog's look-up and its number check share: the order amounts converted at
// the index of the invoice's issue date, the purchase process, the sources and joins, the open-order
// filters and the supplier's group (:fornecedor, the invoice's head-office CNPJ or its own).
const char* const kFatorIndice =
    "DECODE(NVL(korva_fin.valor_indice(d.codigo_indice, :data_emissao), 0), 0, 1, korva_fin.valor_indice(d.codigo_indice, :data_emissao))";
// DECODE matches NULL with NULL, so an order without a process gives NULL; plain concatenation in
// Oracle would leave a lone '/'. Year 2024 and process 315 give 2024/315.
const char* const kProcessoCompra =
    "DECODE(O.Numero_Processo, NULL, NULL, SUBSTR(O.Ano_Processo || '/' || O.Numero_Processo, 1, 12))";
// Ends without a comma or line break on purpose: SqlPesquisaOrdensCompra continues the table list
// with the quotation tables, while LocalizaOrdemAberta closes it at once. Anything added at the
// end must suit both.
const char* const kOrigemOrdens =
    "  FROM korva_fin.indice D,\n"
    "       korva_mat.item_compra I,\n"
    "       korva_mat.ordem_compra O,\n"
    "       korva_mat.processo_compra P,\n"
    "       korva_mat.material M,\n"
    "       korva_mat.grupo G";
// The outer joins (+) keep orders that have no index or no purchase process. Items, materials and
// groups are inner joins, so rows come one per item and an order with no items yields none. It
// opens the WHERE, which is why the fragments placed after it begin with AND.
const char* const kJuncaoOrdens =
    " WHERE D.Codigo_Indice (+) = O.Codigo_Indice /* Join */\n"
    "   AND I.Numero_Ordem_Compra = O.Numero_Ordem_Compra\n"
    "   AND I.Ano_Ordem_Compra = O.Ano_Ordem_Compra\n"
    "   AND P.Ano_Processo (+) = O.Ano_Processo\n"
    "   AND P.Numero_Processo (+) = O.Numero_Processo\n"
    "   AND M.Codigo_Material = I.Codigo_Material\n"
    "   AND G.Codigo_Familia = M.Codigo_Familia\n"
    "   AND G.Codigo_Grupo = M.Codigo_Grupo\n";
const char* const kOrdensAbertas =
    "/* Filter */\n"
    "   AND I.quantidade_recebida < I.quantidade\n"
    "   AND O.Enviada = 1\n"
    "   AND I.Aprovado = 1\n"
    "   AND O.data_baixa IS NULL\n"
    "   AND O.aprovado = 'S'\n";
// Four ways into the group, starting from the CNPJ in :fornecedor: the supplier itself, those
// sharing its head office, the head office itself, and those that name it as their head office.
// For a branch B of head office H, the first finds B, the second B and its sister branches, the
// third H. For H itself, the fourth finds its branches. A supplier with no head office gets
// nothing from the second and third, as a null never matches IN.
const char* const kGrupoDoFornecedor =
    "   AND O.codigo_fornecedor IN\n"
    "       (SELECT F.codigo_fornecedor FROM korva_mat.fornecedor F\n"
    "         WHERE F.cgc IN (SELECT X.cgc FROM korva_mat.fornecedor X WHERE X.cgc = :fornecedor)\n"
    "        UNION\n"
    "        SELECT F.codigo_fornecedor FROM korva_mat.fornecedor F\n"
    "         WHERE F.cgc_matriz IN (SELECT X.cgc_matriz FROM korva_mat.fornecedor X WHERE X.cgc = :fornecedor)\n"
    "        UNION\n"
    "        SELECT F.codigo_fornecedor FROM korva_mat.fornecedor F\n"
    "         WHERE F.cgc IN (SELECT X.cgc_matriz FROM korva_mat.fornecedor X WHERE X.cgc = :fornecedor)\n"
    "        UNION\n"
    "        SELECT F.codigo_fornecedor FROM korva_mat.fornecedor F\n"
    "         WHERE F.cgc_matriz = :fornecedor)\n";

}  // namespace

// The supplier group's open orders of the invoice's company, one row per order over its approved
// items not fully received; an order on an invoice not yet closed is not offered.
std::string SqlPesquisaOrdensCompra() {
    // Binds to supply are :data_emissao, :codigo_empresa and :fornecedor. The factor stays outside
    // the SUM, which is valid because d.codigo_indice is in the GROUP BY: 10 ordered, 4 received
    // at 5.00 leaves 30, and a factor of 2 shows 60. The delay is positive only past the due date:
    // three days late shows 3, while a future or missing date shows 0. The NVL on the quotation's
    // supplier keeps orders without a quotation and discards other suppliers' bids, which would
    // repeat the items in the sum.
    const std::string fator = kFatorIndice, processo = kProcessoCompra;
    // Used both in the SELECT and in the GROUP BY. Oracle wants the two expressions to agree, so
    // one variable, like fator and processo, keeps them from drifting apart.
    const std::string ordem = "SUBSTR(O.Ano_Ordem_Compra || '/' || O.Numero_Ordem_Compra, 1, 12)";
    return "SELECT /*PRG #1754*/ " + ordem + " \"Ordem Compra\",\n"
           "       O.Numero_Ordem \"Documento\",\n"
           "       O.Data_Emissao \"Data\",\n"
           "       O.ID_INTEGRACAO \"Cód. NIMBI\",\n"
           "       " + processo + " \"Processo Compra\",\n"
           "       O.Previsao_Entrega \"Previsão Entrega\",\n"
           "       DECODE(SIGN(TRUNC(SYSDATE) - O.Previsao_Entrega), 1, TRUNC(SYSDATE) - O.Previsao_Entrega, 0) \"Atraso\",\n"
           "       TO_CHAR(O.Valor_Total * " + fator + ", '999G999G999G999D99') \"Valor\",\n"
           "       TO_CHAR(SUM((I.Quantidade - I.Quantidade_Recebida) * I.Valor_Unitario) * " + fator +
           ", '999G999G999G999D99') \"Vr.Pendente\",\n"
           "       D.Descricao \"Índice\",\n"
           "       TO_CHAR(O.Valor_Total, '999G999G999G999D99') \"Valor Índice\",\n"
           "       SUBSTR(NVL(CP.Descricao, korva_mat.pkg_ordem_compra.concatena_forma_pagamento(O.Numero_Ordem_Compra,O.Ano_Ordem_Compra)),"
           " 1, 40) \"Prazo Pagamento\"\n" +
           kOrigemOrdens + ",\n"
           "       korva_mat.cotacao_compra C,\n"
           "       korva_mat.cotacao_compra_fornecedor CF,\n"
           "       korva_mat.condicao_pagamento_compra CP\n" +
           kJuncaoOrdens +
           "   AND C.Ano_Processo (+) = O.Ano_Processo\n"
           "   AND C.Numero_Processo (+) = O.Numero_Processo\n"
           "   AND CF.Id_Cotacao_Compra (+) = C.Id_Cotacao_Compra\n"
           "   AND CP.Codigo_Condicao_Pagamento (+) = CF.Codigo_Condicao_Pagamento\n"
           "   AND O.Codigo_Fornecedor = nvl(CF.Codigo_Fornecedor,O.Codigo_Fornecedor)\n" +
           kOrdensAbertas +
           "   AND o.codigo_empresa = :codigo_empresa\n" + kGrupoDoFornecedor +
           "   AND NOT EXISTS (SELECT 1 FROM korva_mat.ordem_compra_entregue E, korva_mat.nota_entrada N\n"
           "                    WHERE E.ano_ordem_compra = O.ano_ordem_compra\n"
           "                      AND E.numero_ordem_compra = O.numero_ordem_compra\n"
           "                      AND N.sequencial_nota_entrada = E.sequencial_nota_entrada\n"
           "                      AND N.situacao <> 'F')\n"
           " GROUP BY O.Ano_Ordem_Compra, O.Numero_Ordem_Compra, " + ordem + ", O.Numero_Ordem, O.Data_Emissao, O.ID_INTEGRACAO,\n"
           "          " + processo + ", O.Previsao_Entrega, O.Valor_Total, d.codigo_indice, D.Descricao, CP.Descricao";
}

// The dialog's number check: an open order of the supplier's group of any company, on any invoice;
// one row per item left to deliver, the first of which names the order.
std::optional<OrdemCompra> LocalizaOrdemAberta(db::Session& s, const std::string& numeroOrdem, const std::string& fornecedor,
                                               const db::Value& dataEmissao) {
    // Built from the same fragments as the look-up, so a change to the open-order filters or to
    // the supplier group reaches both. The number is trimmed on both sides inside the SQL, so
    // padding in the typed text or in the column does not prevent a match.
    const auto r = s.query(std::string("SELECT /*PRG #1754*/ O.Data_Emissao \"Data\",\n"
                                       "       o.numero_ordem_compra,\n"
                                       "       o.ano_ordem_compra,\n"
                                       "       ") +
                               kProcessoCompra + " \"Processo Compra\",\n       O.Valor_Total * " + kFatorIndice + " \"Valor\"\n" +
                               kOrigemOrdens + "\n" + kJuncaoOrdens + "   AND RTRIM(LTRIM(O.Numero_Ordem)) = RTRIM(LTRIM(:numero_ordem))\n" +
                               kOrdensAbertas + kGrupoDoFornecedor,
                           {{"numero_ordem", db::Value(numeroOrdem)}, {"fornecedor", db::Value(fornecedor)}, {"data_emissao", dataEmissao}});
    // An unknown number, a closed or fully received order and an order of another supplier group
    // all end here; the caller cannot tell them apart.
    if (r.empty()) return std::nullopt;
    const auto& l = r.rows[0];
    OrdemCompra o;
    // Columns are read by position, so this block must follow the SELECT list above. The
    // commitment code and payment term are not queried here and stay as constructed; LocalizaOrdem
    // fills them.
    o.dataEmissao = l[0];
    o.numeroOrdemCompra = l[1].asDouble();
    o.anoOrdemCompra = l[2].isNull() ? 0 : l[2].asDouble();
    o.processo = l[3];
    o.valor = l[4];
    return o;
}

// Only orders already linked to this same invoice are left out; one linked to another invoice is
// still offered. Orders with a null or zero total are not. The value is returned as formatted
// text, not as a number.
std::string SqlPesquisaOrdensGado() {
    return "SELECT /*PRG #1754*/ O.ID_ORDEM_COMPRA_GADO \"Número\", TO_CHAR(O.VALOR_TOTAL, 'FM999G999G999D90') \"Valor\",\n"
           " PC.ID_PECUARISTA \"Código\", E.NOME \"Pecuarista\", P.DESCRICAO \"Propriedade\"\n"
           "FROM KORVA_PEC.ORDEM_COMPRA_GADO O\n"
           " LEFT JOIN KORVA_PEC.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL\n"
           " LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE\n"
           " LEFT JOIN KORVA_PEC.PECUARISTA PC ON PC.ID_ENTIDADE = P.ID_ENTIDADE\n"
           "WHERE NVL(O.VALOR_TOTAL, 0) > 0 AND O.ID_ORDEM_COMPRA_GADO NOT IN (SELECT G.ID_ORDEM_COMPRA_GADO"
           " FROM KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO G WHERE G.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)\n"
           "ORDER BY O.DATA_EMISSAO DESC";
}

// A supply order is free when it is neither cancelled nor tied to an invoice; the supplier must
// match exactly, with no widening to its head-office group.
std::string SqlPesquisaOrdensAbastecimento() {
    return "SELECT /*PRG #1754*/ A.CODIGO_ORDEM_ABASTECIMENTO \"Abastecimento\", A.ID_CTE_VIAGEM \"Viagem\", V.DATA_EMISSAO \"Data Emissão\"\n"
           "FROM KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO A LEFT JOIN KORVA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = A.ID_CTE_VIAGEM\n"
           "WHERE A.DATA_CANCELAMENTO IS NULL AND A.SEQUENCIAL_NOTA_ENTRADA IS NULL AND A.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
           "ORDER BY A.CODIGO_ORDEM_ABASTECIMENTO";
}

// Assets are found through the cost objects of the invoice's items. Only the description is put in
// upper case, so :WordSearch must arrive in upper case with its own % wildcards.
std::string SqlPesquisaBensNota() {
    return "SELECT /*PRG #1754*/ B.CODIGO_BEM \"Código\", B.DESCRICAO \"Descrição\", B.ID_BEM \"Código Identificador\"\n"
           "FROM KORVA_FIS.BEM B\n"
           "WHERE B.CODIGO_OBJETO_CUSTO IN (SELECT O.CODIGO_OBJETO_CUSTO FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
           " WHERE O.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)\n"
           " AND UPPER(B.DESCRICAO) LIKE :WordSearch\n"
           "ORDER BY B.DESCRICAO";
}

// With comSaldo the order must also be sent, approved, not written off and have an item to
// receive; without it, any order of the invoice supplier's group with that number is accepted,
// even one fully received. The supplier is read from the stored invoice, so an invoice not yet in
// the table finds nothing.
std::optional<OrdemCompra> LocalizaOrdem(db::Session& s, double sequencialNota, const std::string& numeroOrdem, bool comSaldo) {
    // The order of the pieces matters: kGrupoFornecedor adds the join to N that kFatorMoeda reads
    // and opens the WHERE that the next conditions extend. Newest first decides between repeated
    // numbers: if 57 exists in 2023 and 2024, the 2024 order is the one returned.
    const auto r = s.query(std::string("SELECT /*PRG #1754*/ O.NUMERO_ORDEM_COMPRA, O.ANO_ORDEM_COMPRA, O.CODIGO_EMPENHO, ") +
                               kPrazoPagamento + ", O.DATA_EMISSAO, CASE WHEN O.NUMERO_PROCESSO IS NULL THEN NULL ELSE SUBSTR(O.ANO_PROCESSO || '/' || O.NUMERO_PROCESSO, 1, 12) END,"
                               " O.VALOR_TOTAL * " +
                               kFatorMoeda + "\nFROM KORVA_MAT.ORDEM_COMPRA O\n" + kGrupoFornecedor +
                               " AND TRIM(O.NUMERO_ORDEM) = :NUMERO_ORDEM\n" + (comSaldo ? kComSaldo : "") +
                               "ORDER BY O.ANO_ORDEM_COMPRA DESC, O.NUMERO_ORDEM_COMPRA DESC",
                           {{"SEQUENCIAL_NOTA_ENTRADA", sequencialNota}, {"NUMERO_ORDEM", db::Value(shell::TrimTexto(numeroOrdem))}});
    if (r.empty()) return std::nullopt;
    const auto& l = r.rows[0];
    OrdemCompra o;
    // Positions follow the SELECT list above. A null year is stored as 0, whereas the fields
    // copied as they come keep their null for the caller to test.
    o.numeroOrdemCompra = l[0].asDouble();
    o.anoOrdemCompra = l[1].isNull() ? 0 : l[1].asDouble();
    o.codigoEmpenho = l[2];
    o.prazoPagamento = l[3];
    o.dataEmissao = l[4];
    o.processo = l[5];
    o.valor = l[6];
    return o;
}

bool PermiteVariasOrdens(db::Session& s, double empresa) {
    const auto v = s.scalar("SELECT PERMITE_VARIAS_ORDENS_COMPRA FROM KORVA_MAT.NOTA_ENTRADA_PARAMETROS WHERE CODIGO_EMPRESA = :E",
                            {{"E", empresa}});
    // Several orders are allowed unless the company's parameter holds an explicit zero; a null
    // counts as permission.
    return v.isNull() || v.asInt() != 0;
}

// Cuts by UTF-8 characters rather than bytes, so an accented letter is never split. A text shorter
// than n comes back whole, and n = 0 gives an empty string.
std::string PrimeirosCaracteres(const std::string& texto, std::size_t n) {
    std::size_t i = 0, contados = 0;
    while (i < texto.size() && contados < n) {
        // Takes the first byte of a character, then the loop below takes its continuation bytes
        // (those of the form 10xxxxxx). For "ção" and n = 2, i goes to 2 after "ç" and to 4 after
        // "ã", so four bytes are kept.
        ++i;
        while (i < texto.size() && (static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) ++i;
        ++contados;
    }
    return texto.substr(0, i);
}

// Counts link rows only, so it says nothing about whether the linked orders are still open or were
// received in full.
bool PossuiOrdemEntregue(db::Session& s, double sequencialNota) {
    return s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                    {{"S", sequencialNota}})
               .asInt() > 0;
}

// Adds up the orders linked to the invoice, one row per link. Item totals come from subqueries
// rather than a join, because a join would repeat each order's discount, IPI and surcharge once
// per item.
TotaisOrdens TotaisDasOrdens(db::Session& s, double sequencialNota) {
    // Type 'S' goes to services and everything else to products; the NVL to a blank makes a
    // material with no type count as a product. Discounts count only when the parameter of the
    // order's company is 1, so a company with no parameter row contributes 0.
    const auto r = s.query(
        "SELECT /*PRG #1754*/ DECODE(NVL(P.CONSIDERA_DESC_OC_NE, 0), 1, NVL(O.VALOR_DESCONTOS, 0), 0), NVL(O.IPI, 0),"
        " NVL(O.VALOR_ACRESCIMOS, 0),\n"
        " NVL((SELECT SUM(I.VALOR_TOTAL) FROM KORVA_MAT.ITEM_COMPRA I JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
        " WHERE I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA AND NVL(M.TIPO_MATERIAL, ' ') <> 'S'), 0),\n"
        " NVL((SELECT SUM(I.VALOR_TOTAL) FROM KORVA_MAT.ITEM_COMPRA I JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
        " WHERE I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA AND M.TIPO_MATERIAL = 'S'), 0)\n"
        "FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE E JOIN KORVA_MAT.ORDEM_COMPRA O ON O.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA\n"
        " LEFT JOIN KORVA_MAT.PARAMETRO_MATERIAIS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
        "WHERE E.SEQUENCIAL_NOTA_ENTRADA = :S",
        {{"S", sequencialNota}});
    TotaisOrdens t;
    // Each column is wrapped in NVL or has a 0 default, so no null reaches asDouble. One order
    // with 800 in goods and 200 in services plus another with 300 in goods give 1100 in products
    // and 200 in services.
    for (const auto& l : r.rows) {
        t.descontos += l[0].asDouble();
        t.ipi += l[1].asDouble();
        t.acrescimos += l[2].asDouble();
        t.produtos += l[3].asDouble();
        t.servicos += l[4].asDouble();
    }
    return t;
}

// The block commits after the procedure returns, so pending work of the same session becomes
// permanent with it and can no longer be rolled back by the caller. If the procedure raises an
// error, the COMMIT is not reached.
void GeraItemEntradaOrdem(db::Session& s, double sequencialNota, double ano, double ordem) {
    s.execute("BEGIN\n korva_mat.pkg_item_entrada.gera_item_entrada(:sequencial_nota, :ano, :ordem);\nCOMMIT;\nEND;",
              {{"sequencial_nota", sequencialNota}, {"ano", ano}, {"ordem", ordem}});
}

// Accepts an asset code only if the asset's cost object appears among the invoice's items. The
// typed code is trimmed but otherwise compared exactly, including case.
std::optional<BemNota> BemDaNota(db::Session& s, double sequencialNota, const std::string& codigoBem) {
    const auto r = s.query(
        "SELECT B.ID_BEM, B.CODIGO_BEM, B.DESCRICAO FROM KORVA_FIS.BEM B\n"
        "WHERE B.CODIGO_BEM = :CODIGO_BEM AND B.CODIGO_OBJETO_CUSTO IN (SELECT O.CODIGO_OBJETO_CUSTO"
        " FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O WHERE O.SEQUENCIAL_NOTA_ENTRADA = :S)",
        {{"CODIGO_BEM", db::Value(shell::TrimTexto(codigoBem))}, {"S", sequencialNota}});
    if (r.empty()) return std::nullopt;
    const auto& l = r.rows[0];
    // Oracle stores an empty text as null, so a missing code or description is turned back into an
    // empty string here.
    return BemNota{l[0].asDouble(), l[1].isNull() ? "" : l[1].asString(), l[2].isNull() ? "" : l[2].asString()};
}

// Two different tests. With doObjeto the asset must be written on the invoice's cost-object row
// itself; otherwise it is enough that the asset's own cost object appears on the invoice. If asset
// 7 has cost object 30 and the invoice row holds object 30 with no asset, the first answers false
// and the second true.
bool BemIdDaNota(db::Session& s, double sequencialNota, double idBem, bool doObjeto) {
    if (doObjeto)
        return !s.query("SELECT /*PRG #1754*/ O.ID_BEM\n  FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O\n"
                        " WHERE O.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n   AND O.ID_BEM      = :ID_BEM",
                        {{"SEQUENCIAL_NOTA_ENTRADA", sequencialNota}, {"ID_BEM", idBem}})
                    .empty();
    return s.scalar("SELECT COUNT(*) FROM KORVA_FIS.BEM B WHERE B.ID_BEM = :ID AND B.CODIGO_OBJETO_CUSTO IN"
                    " (SELECT O.CODIGO_OBJETO_CUSTO FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O WHERE O.SEQUENCIAL_NOTA_ENTRADA = :S)",
                    {{"ID", idBem}, {"S", sequencialNota}})
               .asInt() > 0;
}

// OBSERVACAO is a fixed-width preview beside the full text: the first 50 characters, padded with
// blanks. The NVL to a blank matters because RPAD of a null stays null; with it, an empty note
// gives 50 blanks.
std::string SqlHistoricoEquipamento() {
    return "SELECT /*PRG #1754*/ H.ID_HISTORICO_NOTA_EQUIPAMENTO, H.ID_BEM, H.SEQUENCIAL_NOTA_ENTRADA, H.OBSERVACOES,\n"
           " B.DESCRICAO, B.CODIGO_BEM, RPAD(SUBSTR(NVL(H.OBSERVACOES, ' '), 1, 50), 50) OBSERVACAO\n"
           "FROM KORVA_MAT.HISTORICO_NOTA_EQUIPAMENTO H LEFT JOIN KORVA_FIS.BEM B ON B.ID_BEM = H.ID_BEM\n"
           "WHERE H.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA ORDER BY H.ID_HISTORICO_NOTA_EQUIPAMENTO";
}

}  // namespace invoices::documentos
