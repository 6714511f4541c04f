// The conference tab: the divergence rows of the invoice, the comparison of the invoiced quantities
// and weights with the physical reception, the purchase divergences the purchasing console handles
// and the resolved ones, the send for analysis and the payment protocol.
#include <memory>
#include <string>

#include "invoices/rules/FechamentoNota.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/data/EditMask.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/print/DataSetSource.h"
#include "platform/print/Report.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/U_Preview.h"

namespace invoices {

namespace {

// Background of a selected weight-difference cell. RecepcaoFisicaDBDifPesoCustomDrawCell pairs it
// with white text, so a new shade must stay dark enough to read against.
constexpr ui::Color kAzulSelecao = ui::RGB(10, 36, 106);

// Shared head of the two divergence queries below. It ends in a comma, so whatever is appended
// must go on with at least one more column. The column names matter as well: both divergence grids
// bind to TIPO, OCORRENCIA, VALOR_A and VALOR_B, so a rename here reaches both.
const char* const kColunasDivergencia =
    "SELECT /*PRG #1754*/ D.DESCRICAO OCORRENCIA, D.VALOR_A, D.VALOR_B, D.TIPO, D.ID_NOTA_ENTRADA_DIVERGENCIA,\n";

// Lists the invoice's divergences. With :CONSOLE at 0 all of them come back; with 1 the NOT EXISTS
// drops those that already have an occurrence item, and sqlDivergenciaCompra picks those up
// instead. SITUACAO depends on the invoice header alone, so the rows of one invoice share it: a
// header at 'F', 'C' or 'R' marks each row 'R', and anything else, null included, marks it 'P'.
std::string sqlCompra() {
    return std::string(kColunasDivergencia) +
           "       CASE WHEN N.SITUACAO IN ('F', 'C', 'R') THEN 'R' ELSE 'P' END SITUACAO,\n"
           "       N.SITUACAO SITUACAO_NOTA,\n"
           "       (SELECT MAX(OI.ID_NOTA_ENTRADA_DIVERGENCIA) FROM KORVA_MAT.NOTA_ENTRADA_OCORR_ITEM OI\n"
           "         WHERE OI.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA) ID_DIVERGENCIA_OCORRENCIA\n"
           "  FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA D\n"
           "  JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA\n"
           " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
           "   AND (:CONSOLE = 0 OR NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA_OCORR_ITEM OI\n"
           "                                     WHERE OI.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA))\n"
           " ORDER BY D.ID_NOTA_ENTRADA_DIVERGENCIA";
}

// Lists divergences that have an occurrence item and whose occurrence is not yet resolved. The
// inner joins give one row per item, so a divergence with two items shows twice. A row counts as
// 'R' when the header is closed or its own item is approved ('A'). NVL keeps occurrences with a
// null status: NULL <> 'R' is not true in SQL, so without it they would vanish from the tab.
std::string sqlDivergenciaCompra() {
    return std::string(kColunasDivergencia) +
           "       CASE WHEN N.SITUACAO IN ('F', 'C', 'R') OR OI.SITUACAO = 'A' THEN 'R' ELSE 'P' END SITUACAO,\n"
           "       N.SITUACAO SITUACAO_NOTA, OI.ID_NOTA_ENTRADA_DIVERGENCIA ID_DIVERGENCIA_OCORRENCIA,\n"
           "       O.ID_NOTA_ENTRADA_OCORRENCIA,\n"
           "       CASE O.SITUACAO WHEN 'P' THEN 'Pendente' WHEN 'A' THEN 'Aguardando Aprovação'\n"
           "            WHEN 'R' THEN 'Resolvida' ELSE 'Pendente' END SITUACAO_OCORRENCIA\n"
           "  FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA D\n"
           "  JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA\n"
           "  JOIN KORVA_MAT.NOTA_ENTRADA_OCORR_ITEM OI ON OI.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA\n"
           "  JOIN KORVA_MAT.NOTA_ENTRADA_OCORRENCIA O ON O.ID_NOTA_ENTRADA_OCORRENCIA = OI.ID_NOTA_ENTRADA_OCORRENCIA\n"
           " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
           "   AND NVL(O.SITUACAO, 'P') <> 'R'\n"
           " ORDER BY D.ID_NOTA_ENTRADA_DIVERGENCIA";
}

// Items of resolved occurrences, the counterpart of sqlDivergenciaCompra: 'R' on the occurrence
// moves a row from that list to this one, which is why 'Resolvida' can be a constant. The left
// join keeps items with no purchase occurrence type and shows '0' for them. The status letters
// differ by table: on an item 'A' means approved and 'N' awaiting approval, while on an occurrence
// 'A' means awaiting approval.
std::string sqlItensOcorrencias() {
    return "SELECT /*PRG #1754*/ OI.ID_NOTA_ENTRADA_OCORR_ITEM, O.ID_NOTA_ENTRADA_OCORRENCIA,\n"
           "       NVL(OC.DESCRICAO, '0') OCORRENCIA_COMPRA, OI.JUSTIFICATIVA,\n"
           "       OI.USUARIO_CRIACAO, OI.DATA_CRIACAO, OI.USUARIO_APROVACAO, OI.DATA_APROVACAO,\n"
           "       D.DESCRICAO DIVERGENCIA,\n"
           "       CASE OI.TIPO_DIVERGENCIA WHEN 'NO' THEN 'Nota Entrada x Ordem Compra'\n"
           "            WHEN 'NF' THEN 'Nota Entrada x Físico' END TIPO_DIVERGENCIA,\n"
           "       D.VALOR_A || ' / ' || D.VALOR_B DESCRICAO,\n"
           "       CASE OI.SITUACAO WHEN 'P' THEN 'Pendente' WHEN 'N' THEN 'Aguardando Aprovação'\n"
           "            WHEN 'A' THEN 'Aprovada' WHEN 'R' THEN 'Reprovada' END SITUACAO,\n"
           "       NVL(OC.NECESSITA_JUSTIFICATIVA, 0) NECESSITA_JUSTIFICATIVA,\n"
           "       NVL(OC.NECESSITA_APROVACAO, 0) NECESSITA_APROVACAO, NVL(OC.OPERACAO, '0') OPERACAO,\n"
           "       'Resolvida' SITUACAO_OCORRENCIA\n"
           "  FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA D\n"
           "  JOIN KORVA_MAT.NOTA_ENTRADA_OCORR_ITEM OI ON OI.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA\n"
           "  JOIN KORVA_MAT.NOTA_ENTRADA_OCORRENCIA O ON O.ID_NOTA_ENTRADA_OCORRENCIA = OI.ID_NOTA_ENTRADA_OCORRENCIA\n"
           "  LEFT JOIN KORVA_MAT.OCORRENCIAS_COMPRAS OC ON OC.ID_OCORRENCIAS_COMPRAS = OI.ID_OCORRENCIAS_COMPRAS\n"
           " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
           "   AND O.SITUACAO = 'R'\n"
           " ORDER BY O.ID_NOTA_ENTRADA_OCORRENCIA";
}

// One row per material from the package's pipelined function. The tolerance is turned into text
// here: 2.5 becomes '2.50', then '2,50', then '2,50%' padded on the left to nine characters so
// that the values line up. The zeros of the mask keep a leading digit, so 0.5 reads '0,50%'.
// TOLERANCIA_DESC is therefore for display, and calculations need P.TOLERANCIA.
std::string sqlRecepcaoFisica() {
    return "SELECT /*PRG #1754*/ P.*, SUBSTR(P.CODIGO_MATERIAL || ' - ' || P.DESCRICAO_MATERIAL, 1, 255) PRODUTO,\n"
           "       LPAD(REPLACE(TRIM(TO_CHAR(P.TOLERANCIA, '990.00')), '.', ',') || '%', 9) TOLERANCIA_DESC\n"
           "  FROM TABLE(KORVA_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(:SEQUENCIAL_NOTA_ENTRADA)) P\n"
           " ORDER BY P.CODIGO_MATERIAL";
}

// The component products of the invoice's composite products, with what the invoice, the physical
// reception, the refaturing of the occurrence bulletins, the reception through their return batches,
// the complement invoices, the emitted returns and the stock adjustments say of each. The parent is
// the largest material of the invoice's items whose composition holds the product.
std::string sqlRecepcaoFisicaDet() {
    // Parent lookup shared by several branches of the union. It refers to PF, so it works only
    // inside a SELECT that has PRODUTO under that alias. The OR also matches a product that is
    // itself a composite on the invoice, which then becomes its own parent. A product in no
    // composition of the invoice's items gets null here, and the outer WHERE removes it.
    const std::string pai =
        "(SELECT MAX(IE.CODIGO_MATERIAL) FROM KORVA_MAT.ITEM_ENTRADA IE\n"
        "          JOIN KORVA_VEN.PRODUTO PP ON PP.CODIGO_MATERIAL = IE.CODIGO_MATERIAL\n"
        "          JOIN KORVA_VEN.COMPOSICAO CO ON CO.CODIGO_PRODUTO_PAI = PP.CODIGO_PRODUTO\n"
        "         WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota\n"
        "           AND (CO.CODIGO_PRODUTO_FILHO = PF.CODIGO_PRODUTO OR CO.CODIGO_PRODUTO_PAI = PF.CODIGO_PRODUTO))";
    // Each branch fills its own quantity and weight columns and puts 0 in the rest, and the outer
    // SUMs fold them into one row per product, unit and parent. Goods invoiced at 100 and received
    // as 60 and 35 give QTDE_NOTA 100 and QTDE_RECEPCAO 95. The columns match by position, so a
    // new one must be added at the same place in every branch. UNION ALL is needed because UNION
    // would merge two equal receipts into one. Weights are reported for unit 'KG' and are 0 for
    // other units.
    return "SELECT /*PRG #1754*/ X.CODIGO_PRODUTO PRODUTO, MAX(X.DESCRICAO) DESCRICAO, X.UNIDADE,\n"
           "       X.MATERIAL_PAI, X.CODIGO_MATERIAL,\n"
           "       SUM(X.QTDE_NOTA) QTDE_NOTA, SUM(X.QTDE_RECEPCAO) QTDE_RECEPCAO,\n"
           "       SUM(X.QTDE_REFATURAMENTO) QTDE_REFATURAMENTO, SUM(X.QTDE_COMPLEMENTO) QTDE_COMPLEMENTO,\n"
           "       SUM(X.QTDE_DEVOLUCAO) QTDE_DEVOLUCAO, SUM(X.QTDE_AJUSTE_ENTRADA) QTDE_AJUSTE_ENTRADA,\n"
           "       SUM(X.QTDE_AJUSTE_SAIDA) QTDE_AJUSTE_SAIDA,\n"
           "       CASE WHEN X.UNIDADE = 'KG' THEN SUM(X.PESO_NOTA) ELSE 0 END PESO_NOTA,\n"
           "       CASE WHEN X.UNIDADE = 'KG' THEN SUM(X.PESO_RECEPCAO) ELSE 0 END PESO_RECEPCAO,\n"
           "       CASE WHEN X.UNIDADE = 'KG' THEN SUM(X.PESO_REFATURAMENTO) ELSE 0 END PESO_REFATURAMENTO,\n"
           "       CASE WHEN X.UNIDADE = 'KG' THEN SUM(X.PESO_COMPLEMENTO) ELSE 0 END PESO_COMPLEMENTO,\n"
           "       CASE WHEN X.UNIDADE = 'KG' THEN SUM(X.PESO_DEVOLUCAO) ELSE 0 END PESO_DEVOLUCAO\n"
           "  FROM (\n"
           // The invoice's composite items, by component.
           "SELECT PF.CODIGO_PRODUTO, PF.DESCRICAO, NVL(PF.CODIGO_UNIDADE_MEDIDA, 'KG') UNIDADE,\n"
           "       IE.CODIGO_MATERIAL MATERIAL_PAI, C.CODIGO_MATERIAL,\n"
           "       C.QUANTIDADE QTDE_NOTA, 0 QTDE_RECEPCAO, 0 QTDE_REFATURAMENTO, 0 QTDE_COMPLEMENTO, 0 QTDE_DEVOLUCAO,\n"
           "       0 QTDE_AJUSTE_ENTRADA, 0 QTDE_AJUSTE_SAIDA, C.QUANTIDADE PESO_NOTA, 0 PESO_RECEPCAO,\n"
           "       0 PESO_REFATURAMENTO, 0 PESO_COMPLEMENTO, 0 PESO_DEVOLUCAO\n"
           "  FROM KORVA_MAT.ITEM_ENTRADA_COMPOSTO C\n"
           "  JOIN KORVA_MAT.ITEM_ENTRADA IE ON IE.SEQUENCIAL_ITEM_ENTRADA = C.SEQUENCIAL_ITEM_ENTRADA\n"
           "  JOIN KORVA_VEN.PRODUTO PF ON PF.CODIGO_MATERIAL = C.CODIGO_MATERIAL\n"
           " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota\n"
           "UNION ALL\n"
           // Physical reception of the invoice's number and series, by product.
           "SELECT PF.CODIGO_PRODUTO, PF.DESCRICAO, NVL(PF.CODIGO_UNIDADE_MEDIDA, 'KG'),\n"
           "       (SELECT MAX(IE.CODIGO_MATERIAL) FROM KORVA_MAT.ITEM_ENTRADA IE\n"
           "          JOIN KORVA_VEN.PRODUTO PP ON PP.CODIGO_MATERIAL = IE.CODIGO_MATERIAL\n"
           "          JOIN KORVA_VEN.COMPOSICAO CO ON CO.CODIGO_PRODUTO_PAI = PP.CODIGO_PRODUTO\n"
           "         WHERE IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
           "           AND (CO.CODIGO_PRODUTO_FILHO = PF.CODIGO_PRODUTO OR CO.CODIGO_PRODUTO_PAI = PF.CODIGO_PRODUTO)),\n"
           "       PF.CODIGO_MATERIAL,\n"
           "       0, IR.QUANTIDADE, 0, 0, 0, 0, 0, 0, IR.PESO, 0, 0, 0\n"
           "  FROM KORVA_MAT.NOTA_ENTRADA N\n"
           "  JOIN KORVA_VEN.RECEPCAO_PRODUTO R ON R.NUMERO_NOTA_ENTRADA = N.NOTA_ENTRADA AND R.SERIE = N.SERIE\n"
           "  JOIN KORVA_VEN.ITEM_RECEPCAO_PRODUTO IR ON IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO\n"
           "  JOIN KORVA_VEN.PRODUTO PF ON PF.CODIGO_PRODUTO = IR.CODIGO_PRODUTO\n"
           " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota\n"
           "UNION ALL\n"
           // Refaturing items of the invoice's occurrence bulletins.
           "SELECT PF.CODIGO_PRODUTO, PF.DESCRICAO, NVL(BI.CODIGO_UNIDADE_MEDIDA, 'KG'),\n"
           "       (SELECT MAX(IE.CODIGO_MATERIAL) FROM KORVA_MAT.ITEM_ENTRADA IE\n"
           "          JOIN KORVA_VEN.PRODUTO PP ON PP.CODIGO_MATERIAL = IE.CODIGO_MATERIAL\n"
           "          JOIN KORVA_VEN.COMPOSICAO CO ON CO.CODIGO_PRODUTO_PAI = PP.CODIGO_PRODUTO\n"
           "         WHERE IE.SEQUENCIAL_NOTA_ENTRADA = B.SEQUENCIAL_NOTA_ENTRADA\n"
           "           AND (CO.CODIGO_PRODUTO_FILHO = PF.CODIGO_PRODUTO OR CO.CODIGO_PRODUTO_PAI = PF.CODIGO_PRODUTO)),\n"
           "       PF.CODIGO_MATERIAL,\n"
           "       0, 0, BI.QUANTIDADE, 0, 0, 0, 0, 0, 0, BI.PESO, 0, 0\n"
           "  FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
           "  JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI ON BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
           "  JOIN KORVA_VEN.PRODUTO PF ON PF.CODIGO_PRODUTO = BI.CODIGO_PRODUTO\n"
           " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota\n"
           "UNION ALL\n"
           // Complement invoices of this one.
           "SELECT PF.CODIGO_PRODUTO, PF.DESCRICAO, NVL(PF.CODIGO_UNIDADE_MEDIDA, 'KG'),\n"
           "       (SELECT MAX(IE.CODIGO_MATERIAL) FROM KORVA_MAT.ITEM_ENTRADA IE\n"
           "          JOIN KORVA_VEN.PRODUTO PP ON PP.CODIGO_MATERIAL = IE.CODIGO_MATERIAL\n"
           "          JOIN KORVA_VEN.COMPOSICAO CO ON CO.CODIGO_PRODUTO_PAI = PP.CODIGO_PRODUTO\n"
           "         WHERE IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
           "           AND (CO.CODIGO_PRODUTO_FILHO = PF.CODIGO_PRODUTO OR CO.CODIGO_PRODUTO_PAI = PF.CODIGO_PRODUTO)),\n"
           "       PF.CODIGO_MATERIAL,\n"
           "       0, 0, 0, IC.QUANTIDADE, 0, 0, 0, 0, 0, 0, IC.QUANTIDADE, 0\n"
           "  FROM KORVA_MAT.NOTA_ENTRADA N\n"
           "  JOIN KORVA_MAT.NOTA_ENTRADA NC ON NC.NOTA_COMPLEMENTO = N.NOTA_ENTRADA AND NC.SERIE_COMPLEMENTO = N.SERIE\n"
           "                               AND NC.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
           "  JOIN KORVA_MAT.ITEM_ENTRADA IC ON IC.SEQUENCIAL_NOTA_ENTRADA = NC.SEQUENCIAL_NOTA_ENTRADA\n"
           "  JOIN KORVA_VEN.PRODUTO PF ON PF.CODIGO_MATERIAL = IC.CODIGO_MATERIAL\n"
           " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota\n"
           "UNION ALL\n"
           // Physical reception of the invoice's number and series, by material.
           "SELECT PF.CODIGO_PRODUTO, PF.DESCRICAO, NVL(PF.CODIGO_UNIDADE_MEDIDA, 'KG'), " + pai + ",\n"
           "       PF.CODIGO_MATERIAL,\n"
           "       0, NVL(IRM.QUANTIDADE, 0), 0, 0, 0, 0, 0, 0, NVL(IRM.PESO, 0), 0, 0, 0\n"
           "  FROM KORVA_MAT.NOTA_ENTRADA N\n"
           "  JOIN KORVA_VEN.RECEPCAO_PRODUTO R ON R.NUMERO_NOTA_ENTRADA = N.NOTA_ENTRADA AND R.SERIE = N.SERIE\n"
           "  JOIN KORVA_VEN.ITEM_RECEPCAO_MATERIAL IRM ON IRM.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO\n"
           "  JOIN KORVA_VEN.PRODUTO PF ON PF.CODIGO_PRODUTO = IRM.CODIGO_PRODUTO\n"
           " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota\n"
           "UNION ALL\n"
           // Goods received back through the return batches of the invoice's occurrence bulletins: under
           // their composed product, else under their own material on the invoice.
           "SELECT PF.CODIGO_PRODUTO, PF.DESCRICAO, NVL(PF.CODIGO_UNIDADE_MEDIDA, 'KG'),\n"
           "       NVL(" + pai + ",\n"
           "           (SELECT MAX(IE.CODIGO_MATERIAL) FROM KORVA_MAT.ITEM_ENTRADA IE\n"
           "             WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND IE.CODIGO_MATERIAL = PF.CODIGO_MATERIAL)),\n"
           "       PF.CODIGO_MATERIAL,\n"
           "       0, NVL(IL.QUANTIDADE, 0), 0, 0, 0, 0, 0, 0, NVL(IL.PESO, 0), 0, 0, 0\n"
           "  FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
           "  JOIN KORVA_VEN.LOTE_DEVOLUCAO L ON L.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
           "  JOIN KORVA_VEN.ITEM_LOTE_DEVOLUCAO IL ON IL.ID_LOTE_DEVOLUCAO = L.ID_LOTE_DEVOLUCAO\n"
           "  JOIN KORVA_VEN.PRODUTO PF ON PF.CODIGO_PRODUTO = IL.CODIGO_PRODUTO\n"
           " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota\n"
           "UNION ALL\n"
           // Return invoices issued for this one (outgoing note emitted, status "I").
           "SELECT PF.CODIGO_PRODUTO, PF.DESCRICAO, NVL(PF.CODIGO_UNIDADE_MEDIDA, 'KG'), " + pai + ",\n"
           "       PF.CODIGO_MATERIAL,\n"
           "       0, 0, 0, 0, NVL(ID.QUANTIDADE_CAIXA_DIGITADA, 0), 0, 0, 0, 0, 0, 0, NVL(ID.QUANTIDADE_DIGITADA, 0)\n"
           "  FROM KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO E\n"
           "  JOIN KORVA_MAT.NOTA_DEVOLUCAO ND ON ND.ID_NOTA_DEVOLUCAO = E.ID_NOTA_DEVOLUCAO\n"
           "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = ND.SEQUENCIAL_NOTA_SAIDA AND NS.SITUACAO = 'I'\n"
           "  JOIN KORVA_MAT.ITEM_NOTA_DEVOLUCAO ID ON ID.ID_NOTA_DEVOLUCAO = ND.ID_NOTA_DEVOLUCAO\n"
           "  JOIN KORVA_VEN.PRODUTO PF ON PF.CODIGO_MATERIAL = ID.CODIGO_MATERIAL\n"
           " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota\n"
           "UNION ALL\n"
           // Stock-account adjustments of the components of the invoice's composed items: entries ("E")
           // and exits ("S"), under the adjusted item's material.
           "SELECT PF.CODIGO_PRODUTO, PF.DESCRICAO, NVL(PF.CODIGO_UNIDADE_MEDIDA, 'KG'), IE.CODIGO_MATERIAL,\n"
           "       PF.CODIGO_MATERIAL,\n"
           "       0, 0, 0, 0, 0,\n"
           "       CASE WHEN AJ.OPERACAO = 'E' THEN NVL(AJ.QUANTIDADE, 0) ELSE 0 END,\n"
           "       CASE WHEN AJ.OPERACAO = 'S' THEN NVL(AJ.QUANTIDADE, 0) ELSE 0 END,\n"
           "       0, 0, 0, 0, 0\n"
           "  FROM KORVA_MAT.CONTA_CORRENTE_ESTOQUE_AJUSTE AJ\n"
           "  JOIN KORVA_MAT.ITEM_ENTRADA IE ON IE.SEQUENCIAL_ITEM_ENTRADA = AJ.SEQUENCIAL_ITEM_ENTRADA\n"
           "  JOIN KORVA_VEN.PRODUTO PF ON PF.CODIGO_MATERIAL = AJ.CODIGO_MATERIAL\n"
           " WHERE AJ.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND AJ.OPERACAO IN ('E', 'S')\n"
           "   AND EXISTS (SELECT 1 FROM KORVA_VEN.COMPOSICAO CO JOIN KORVA_VEN.PRODUTO PP ON PP.CODIGO_PRODUTO = CO.CODIGO_PRODUTO_PAI\n"
           "                WHERE PP.CODIGO_MATERIAL = IE.CODIGO_MATERIAL AND CO.CODIGO_PRODUTO_FILHO = PF.CODIGO_PRODUTO)\n"
           "  ) X\n"
           " WHERE X.MATERIAL_PAI IS NOT NULL\n"
           " GROUP BY X.CODIGO_PRODUTO, X.UNIDADE, X.MATERIAL_PAI, X.CODIGO_MATERIAL\n"
           " ORDER BY X.MATERIAL_PAI";
}

// A title number of digits prints as the number it is ("#;0;": no leading zeros, nothing for zero);
// one with other characters prints as it is stored.
std::string numeroTitulo(const std::string& titulo) {
    // Up to 15 digits a double holds a whole number exactly; a longer title could change its last
    // digits in the conversion, so it is returned as stored. For example, "000123" prints as
    // "123", while "123/1" is left alone because of the slash.
    if (titulo.empty() || titulo.size() > 15 || titulo.find_first_not_of("0123456789") != std::string::npos) return titulo;
    return data::FormatFloat("#;0;", std::stod(titulo));
}

// Builds a grid column already tied to a band. LayoutConferencia shows and hides columns by
// BandIndex and finds two of them by field name, so both arguments matter beyond the first layout.
ui::GridColumn coluna(const char* caption, const char* campo, int banda, int largura = 64) {
    ui::GridColumn c{caption, campo};
    c.BandIndex = banda;
    c.Width = largura;
    return c;
}

}  // namespace

// Wires the queries, grids and events of the tab. It assigns the SQL but opens no query itself;
// CarregaConferencia and pgcConferenciaChange do the loading. It has to run before either of them,
// since the AfterOpen handlers and the layout code dereference grd_RecepcaoFisica, which gets its
// value here.
void TF_Nota_Entrada_Detalhe_Novo::MontaConferencia() {
    Q_Compra.SQL().SetText(sqlCompra());
    // The console flag belongs to the invoice's company, so it is read again at each open. Setting
    // it once here would keep the first invoice's answer when the form moves to an invoice of
    // another company.
    Q_Compra.BeforeOpen = [this](data::DataSet&) {
        Q_Compra.ParamByName("CONSOLE").SetValue(data::Variant(UtilizaConsoleDivergencia() ? 1 : 0));
    };
    Q_DivergenciaCompra.SQL().SetText(sqlDivergenciaCompra());
    DS_DivergenciaCompra.SetDataSet(&Q_DivergenciaCompra);
    Q_ItensOcorencias.SQL().SetText(sqlItensOcorrencias());
    DS_ItensOcorencias.SetDataSet(&Q_ItensOcorencias);
    Q_DivergenciaRecepcaoFisica.SQL().SetText(sqlRecepcaoFisica());
    DS_DivergenciaRecepcaoFisica.SetDataSet(&Q_DivergenciaRecepcaoFisica);
    Q_DivergenciaRecepcaoFisicaDet.SQL().SetText(sqlRecepcaoFisicaDet());
    // This query names its parameter p_sequencial_nota, unlike the SEQUENCIAL_NOTA_ENTRADA of its
    // neighbours, so it is bound from the current record right before opening. The one name serves
    // all the branches of the union.
    Q_DivergenciaRecepcaoFisicaDet.BeforeOpen = [this](data::DataSet&) {
        Q_DivergenciaRecepcaoFisicaDet.ParamByName("p_sequencial_nota")
            .SetValue(Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    };
    DS_DivergenciaRecepcaoFisicaDet.SetDataSet(&Q_DivergenciaRecepcaoFisicaDet);
    // The handlers go through the member methods so that the detail's opening can end in
    // ExpandeRecepcaoFisica. They use the grid assigned a few lines below, so neither query may be
    // opened between here and that assignment.
    Q_DivergenciaRecepcaoFisica.AfterOpen = [this](data::DataSet& d) { Q_DivergenciaRecepcaoFisicaAfterOpen(d); };
    Q_DivergenciaRecepcaoFisicaDet.AfterOpen = [this](data::DataSet& d) { Q_DivergenciaRecepcaoFisicaDetAfterOpen(d); };
    Q_Protocolo.SQL().SetText(SqlProtocolo());
    Q_Divergencias.SQL().SetText("SELECT /*PRG #1754*/ D.* FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA D\n"
                                 " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
                                 "   AND D.TIPO_DIVERGENCIA = 'RF'");

    // "Divergências Nota": the reception group, the release or workflow panel and the divergence grid.
    gbRecepcaoFisica->SetCaption("Detalhes da Recepção Física");
    gbRecepcaoFisica->SetVisible(true);
    // A second name for the same control, not a copy: a change made through either pointer shows
    // in the other.
    grd_RecepcaoFisica = view_RecepcaoFisica;
    grd_RecepcaoFisica->SetDataSource(&DS_DivergenciaRecepcaoFisica);
    // PRODUTO starts at v_larguracoluna, and LayoutConferencia computes from that same base when
    // it hands over the width of the tolerance column. Both places must keep using the one
    // variable.
    MontaGradeRecepcaoFisica(*grd_RecepcaoFisica, {coluna("Código", "CODIGO_MATERIAL", 0), coluna("Produto", "PRODUTO", 0, v_larguracoluna),
                                                   coluna("Und", "UNIDADE", 0), coluna("Tolerância", "TOLERANCIA_DESC", 0)});
    // The component rows hang under their composite through MATERIAL_PAI, the field that also
    // orders the detail query. CarregaConferencia shows or hides this level by index 0, so any
    // further level has to come after it.
    grd_RecepcaoFisica->Levels = {NivelRecepcaoFisica("lvl_RecepcaoFisica2", &DS_DivergenciaRecepcaoFisicaDet, "MATERIAL_PAI",
                                                      {{"Produto", "PRODUTO"}, {"Descrição", "DESCRICAO"}, {"Und", "UNIDADE"}},
                                                      false)};
    grd_RecepcaoFisica->OnCustomDrawCell = [this](ui::DBGrid& g, ui::CellDraw& c) { RecepcaoFisicaDBDifPesoCustomDrawCell(g, c); };
    // A row asked to take the focus clears the selection mark of the reception item.
    grd_RecepcaoFisica->OnCellClick = [this](ui::DBGrid&, int, int) { itemRecepcaoSelect = false; };
    view_RecepcaoFisicaDet->SetVisible(false);
    memoComoResolver = cria<ui::DBMemo>(this, "memoComoResolver", gbRecepcaoFisica, " Resolução da Divergência ");
    // Bound to the reception rows, so the resolution text follows the row that is current in the
    // grid above it. It is read-only because the text comes out of the package function's result.
    memoComoResolver->SetDataSource(&DS_DivergenciaRecepcaoFisica);
    memoComoResolver->SetDataField("COMO_RESOLVER");
    memoComoResolver->ReadOnly = true;
    Panel36 = cria<ui::Panel>(this, "Panel36", tbsDivergenciaNota);
    lblDataBaixa = cria<ui::Label>(this, "lblDataBaixa", Panel36);
    lblUsuarioBaixa = cria<ui::Label>(this, "lblUsuarioBaixa", Panel36);
    memoJustificativaBaixa = cria<ui::Memo>(this, "memoJustificativaBaixa", Panel36);
    memoJustificativaBaixa->ReadOnly = true;
    pnlWorkflow = cria<ui::Panel>(this, "pnlWorkflow", tbsDivergenciaNota);
    pnlWorkflow->SetVisible(false);
    lblDataWorkflow = cria<ui::Label>(this, "lblDataWorkflow", pnlWorkflow);
    lblUsuarioWorkflow = cria<ui::Label>(this, "lblUsuarioWorkflow", pnlWorkflow);
    lblSituacaoWorkflow = cria<ui::Label>(this, "lblSituacaoWorkflow", pnlWorkflow);
    memoJustificativaWorkflow = cria<ui::Memo>(this, "memoJustificativaWorkflow", pnlWorkflow);
    memoJustificativaWorkflow->ReadOnly = true;
    grd_Conferencia = cria<ui::DBGrid>(this, "grd_Conferencia", tbsDivergenciaNota);
    grd_Conferencia->ReadOnly = true;
    grd_Conferencia->SetDataSource(&DS_Compra);
    grd_Conferencia->Columns = {{"Tipo", "TIPO"}, {"Ocorrência", "OCORRENCIA"}, {"Valor A", "VALOR_A"}, {"Valor B", "VALOR_B"}};
    grd_Conferencia->OnCustomDrawCell = [this](ui::DBGrid& g, ui::CellDraw& c) { view_ConferenciaCustomDrawCell(g, c); };

    // "Divergências Compra" and "Divergências Resolvidas".
    grd_DivergenciaCompra = view_Conferencia;
    grd_DivergenciaCompra->SetDataSource(&DS_DivergenciaCompra);
    grd_DivergenciaCompra->Columns = {{"Tipo", "TIPO"}, {"Ocorrência", "OCORRENCIA"}, {"Valor A", "VALOR_A"},
                                      {"Valor B", "VALOR_B"}, {"Ocorrência Compra", "ID_NOTA_ENTRADA_OCORRENCIA"},
                                      {"Situação", "SITUACAO_OCORRENCIA"}};
    // Both divergence grids share one painter, which works on the grid it is handed, so a change
    // of row colours applies to this tab and to the invoice tab alike.
    grd_DivergenciaCompra->OnCustomDrawCell = [this](ui::DBGrid& g, ui::CellDraw& c) { view_ConferenciaCustomDrawCell(g, c); };
    grd_ItensOcorencias = cria<ui::DBGrid>(this, "grd_ItensOcorencias", tbsDivergenciaResolvida);
    grd_ItensOcorencias->ReadOnly = true;
    grd_ItensOcorencias->SetDataSource(&DS_ItensOcorencias);
    grd_ItensOcorencias->Columns = {{"Ocorrência", "OCORRENCIA_COMPRA"}, {"Justificativa", "JUSTIFICATIVA"},
                                    {"Usuário Criação", "USUARIO_CRIACAO"}, {"Data Criação", "DATA_CRIACAO"},
                                    {"Usuário Aprovação", "USUARIO_APROVACAO"}, {"Data Aprovação", "DATA_APROVACAO"},
                                    {"Divergência", "DIVERGENCIA"}, {"Tipo", "TIPO_DIVERGENCIA"},
                                    {"Descrição", "DESCRICAO"}, {"Situação", "SITUACAO"}};
    grd_ItensOcorencias->Columns[0].EditButton = true;
    // Indexes 3 and 5 are "Data Criação" and "Data Aprovação" in the list above. Inserting or
    // moving a column there means changing these numbers too.
    for (int i : {3, 5}) grd_ItensOcorencias->Columns[i].Properties.DisplayFormat = "dd/mm/yyyy";

    TabSheetConferencia->OnShow = [this](ui::Component* s) { TabSheetConferenciaShow(s); };
    tbsDivergenciaNota->OnShow = [this](ui::Component* s) { tbsDivergenciaNotaShow(s); };
    tbsDivergenciaCompra->OnShow = [this](ui::Component* s) { tbsDivergenciaCompraShow(s); };
    // OnChange does the loading of a tab, while the OnShow handlers above set visibility, filter
    // and button state. Both kinds write the filter of Q_Compra, so a change to one needs a look
    // at the other.
    pgcConferencia->OnChange = [this](ui::Component* s) { pgcConferenciaChange(s); };
}

// Tells whether the company of the current invoice uses the purchasing console. With no current
// record the answer is no, which also guards the field access below. MAX without GROUP BY returns
// one row even when the company has no parameters, and NVL turns its null into 0. The result is
// not cached, so each call costs a query.
bool TF_Nota_Entrada_Detalhe_Novo::UtilizaConsoleDivergencia() {
    if (!RegistroAtual()) return false;
    const db::Value v = Registro().Session().scalar(
        "SELECT /*PRG #1754*/ NVL(MAX(UTILIZA_CONSOLE_DIVERGENCIA), 0) FROM KORVA_MAT.NOTA_ENTRADA_PARAMETROS"
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
        {{"CODIGO_EMPRESA", Registro().FieldByName("CODIGO_EMPRESA").AsFloat()}});
    return v.asInt() == 1;
}

// The purchase and resolved tabs make sense only with the console, because without it sqlCompra
// already lists every divergence on the invoice tab. The flag is read once so both tabs get the
// same answer.
void TF_Nota_Entrada_Detalhe_Novo::TabSheetConferenciaShow(ui::Component*) {
    const bool console = UtilizaConsoleDivergencia();
    tbsDivergenciaCompra->TabVisible = console;
    tbsDivergenciaResolvida->TabVisible = console;
}

// Lifts the filter that tbsDivergenciaCompraShow may have left on the shared Q_Compra; otherwise
// the rows of a closed invoice would stay hidden on this tab.
void TF_Nota_Entrada_Detalhe_Novo::tbsDivergenciaNotaShow(ui::Component*) {
    Q_Compra.SetFilter("");
    Q_Compra.SetFiltered(false);
}

// The filter works on the SITUACAO computed by sqlCompra. As that value is the same for all rows
// of an invoice, the filter keeps either all of them or none: none when the header is at 'F', 'C'
// or 'R'.
void TF_Nota_Entrada_Detalhe_Novo::tbsDivergenciaCompraShow(ui::Component*) {
    Q_Compra.SetFilter("Situacao = 'P' ");
    Q_Compra.SetFiltered(true);
    b_EnviarAnalise->SetEnabled(true);
}

// Reloads the query of the tab just chosen, so each one shows the state after work done on the
// others. The filter is dropped first, in every case; without the console nothing else happens and
// the rows loaded by CarregaConferencia stay.
void TF_Nota_Entrada_Detalhe_Novo::pgcConferenciaChange(ui::Component*) {
    Q_Compra.SetFilter("");
    Q_Compra.SetFiltered(false);
    if (!UtilizaConsoleDivergencia()) return;
    ui::TabSheet* aba = pgcConferencia->ActivePage();
    if (aba == tbsDivergenciaNota) {
        ReabreDaNota(Q_Compra);
    } else if (aba == tbsDivergenciaCompra) {
        ReabreDaNota(Q_DivergenciaCompra);
        // There is nothing to send or to take back when no divergence is listed, so an empty
        // result disables the button.
        b_EnviarAnalise->SetEnabled(!Q_DivergenciaCompra.IsEmpty());
        // 'O' is the status b_EnviarAnaliseClick writes when it sends the invoice. The emptiness
        // test comes first because there is no row to read otherwise, and the first row is enough
        // as SITUACAO_NOTA comes from the header. The caption set from this is more than text: the
        // click handler picks its action by it.
        const bool enviada = !Q_DivergenciaCompra.IsEmpty() && Q_DivergenciaCompra.FieldByName("SITUACAO_NOTA").AsString() == "O";
        b_EnviarAnalise->SetCaption(enviada ? "Desfazer Envio" : "Enviar para Análise");
    } else if (aba == tbsDivergenciaResolvida) {
        ReabreDaNota(Q_ItensOcorencias);
        // The grid groups no rows: fitting and expanding act on the flat view.
        grd_ItensOcorencias->ApplyBestFit();
        grd_ItensOcorencias->FullExpand();
    }
}

// The reception grid's bands for a customer return on the conference tab, or for a purchase.
void TF_Nota_Entrada_Detalhe_Novo::LayoutConferencia() {
    auto& colunas = grd_RecepcaoFisica->Columns;
    // Both conditions are needed: the same invoice gets the purchase layout while another page is
    // active, so this has to run again when the page changes.
    const bool devolucao = solicita_boletim_ocorrencia_ == 1 && PageControl1->ActivePage() == TabSheetConferencia;
    int larguraTolerancia = 0;
    for (auto& c : colunas) {
        // Bands 6 on one side and 7 and 8 on the other exclude each other: the first shows for a
        // customer return, the other two for a purchase. Columns of the remaining bands keep their
        // visibility, apart from the tolerance handled next.
        if (c.BandIndex == 6) c.Visible = devolucao;
        if (c.BandIndex == 7 || c.BandIndex == 8) c.Visible = !devolucao;
        if (c.FieldName == "TOLERANCIA_DESC") {
            larguraTolerancia = c.Width;
            c.Visible = !devolucao;
            // A hidden tolerance column is also taken out of band 0, and put back there when the
            // purchase layout returns.
            c.BandIndex = devolucao ? -1 : 0;
        }
    }
    // A second pass is needed because the product column comes before the tolerance, whose width
    // is known only after the first loop. The width starts from v_larguracoluna and not from the
    // current one, so repeated calls do not add up: with a base of 300 and a tolerance of 64, a
    // return gives 364 each time and a purchase 300.
    for (auto& c : colunas)
        if (c.FieldName == "PRODUTO") c.Width = v_larguracoluna + (devolucao ? larguraTolerancia : 0);
}

void TF_Nota_Entrada_Detalhe_Novo::CarregaConferencia() {
    // The reception rows are reopened before their components, since the detail's AfterOpen works
    // on both queries and must find the master rows of this invoice, not those of the previous
    // one.
    for (data::Query* q : {&Q_Compra, &Q_DivergenciaRecepcaoFisica, &Q_DivergenciaRecepcaoFisicaDet}) ReabreDaNota(*q);
    // The composite level follows the invoice's products, not the stock reclassification of its items.
    if (!grd_RecepcaoFisica->Levels.empty()) grd_RecepcaoFisica->Levels[0].Visible = existemItensCompostos();
}

void TF_Nota_Entrada_Detalhe_Novo::Q_DivergenciaRecepcaoFisicaAfterOpen(data::DataSet&) {
    RecepcaoFisicaAposAbrir(Q_DivergenciaRecepcaoFisica, *grd_RecepcaoFisica);
}

void TF_Nota_Entrada_Detalhe_Novo::Q_DivergenciaRecepcaoFisicaDetAfterOpen(data::DataSet&) { ExpandeRecepcaoFisica(); }

// Hands both queries and the grid to the shared routine. It takes no event argument, so the
// expansion can be repeated without reopening the detail query.
void TF_Nota_Entrada_Detalhe_Novo::ExpandeRecepcaoFisica() {
    RecepcaoFisicaDetalheAposAbrir(Q_DivergenciaRecepcaoFisica, Q_DivergenciaRecepcaoFisicaDet, grd_RecepcaoFisica);
}

void TF_Nota_Entrada_Detalhe_Novo::view_ConferenciaCustomDrawCell(ui::DBGrid& grid, ui::CellDraw& cell) {
    PintaLinhaConferencia(grid, cell);
}

// Paints the weight difference of the master rows: red and bold when negative, black otherwise.
// Other cells and the component level return early and keep the drawing they came with. The column
// range is tested before it is used as an index, so the order of these conditions matters.
void TF_Nota_Entrada_Detalhe_Novo::RecepcaoFisicaDBDifPesoCustomDrawCell(ui::DBGrid& grid, ui::CellDraw& cell) {
    if (cell.Level != 0 || cell.Column < 0 || cell.Column >= int(grid.Columns.size()) ||
        grid.Columns[cell.Column].FieldName != "DIFERENCA_PESO")
        return;
    // The selection colours take precedence over the sign, except while itemRecepcaoSelect marks a
    // reception item; then even the selected cell is coloured by its value. A click on the grid
    // clears that mark.
    if (cell.Selected && !itemRecepcaoSelect) {
        cell.Font.color = ui::clWhite;
        cell.Font.bold = false;
        cell.Background = kAzulSelecao;
        return;
    }
    // The shown value read as a whole number, as the grid's text gives it.
    std::string texto;
    // Dots are thousands separators in the displayed text and would stop stoi early: "-1.234,56"
    // would be read as -1. Without them and cut at the comma below, it becomes -1234.
    for (char c : cell.Text)
        if (c != '.') texto += c;
    const auto virgula = texto.find(',');
    if (virgula != std::string::npos) texto.resize(virgula);
    int valorInteiro = 0;
    try {
        // An empty cell counts as zero, and so does a lone minus, which is what remains of a text
        // like "-,50". stoi throws on text that is not a number and on values beyond an int; the
        // catch turns both into zero and leaves the sign to the text test below.
        valorInteiro = texto.empty() || texto == "-" ? 0 : std::stoi(texto);
    } catch (const std::exception&) {
        valorInteiro = 0;
    }
    const bool negativo = valorInteiro < 0 || (valorInteiro == 0 && !cell.Text.empty() && cell.Text[0] == '-' &&
                                              cell.Text.find_first_not_of("-0,.") != std::string::npos);
    cell.Font.color = negativo ? ui::clRed : ui::clBlack;
    cell.Font.bold = negativo;
}

// Rereads the invoice list after a direct UPDATE, which the open dataset does not see, and goes
// back to the same invoice. The callers run it after the UPDATE and before they switch the editing
// state of the screen.
void TF_Nota_Entrada_Detalhe_Novo::RecarregaListaNaNota() {
    data::Query& r = Registro();
    // The key is copied before Close, because the field has no current record to read from
    // afterwards.
    const data::Variant chave = r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value();
    // A pending insert or edit is cancelled, not posted, so changes not yet saved in the record
    // are lost here. Posting could write the old status over the one just updated.
    if (r.State() != data::DataSetState::Browse) r.Cancel();
    r.DisableControls();
    // The controls are switched off so the grid does not follow the close and reopen. Each
    // DisableControls needs its EnableControls, hence the catch: without it a failing Open would
    // leave the list frozen. The exception still reaches the caller.
    try {
        r.Close();
        r.Open();
        r.Locate("SEQUENCIAL_NOTA_ENTRADA", chave);
    } catch (...) {
        r.EnableControls();
        throw;
    }
    r.EnableControls();
}

// Sends the invoice's divergences for analysis or takes the sending back. The caption of the
// button decides which, as set by pgcConferenciaChange and by the last click, so translating or
// rewording it in one place breaks the toggle.
void TF_Nota_Entrada_Detalhe_Novo::b_EnviarAnaliseClick(ui::Component*) {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const db::Params nota{{"id_nota_entrada", r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}};
    if (b_EnviarAnalise->Caption() == "Enviar para Análise") {
        // Declining calls ui::Abort, which has to leave the handler; if it returned, the UPDATE
        // below would run against the user's answer.
        if (ui::MessageDlg("Confirma o envio das divergências da Nota Fiscal de Entrada para Análise?", ui::mtConfirmation,
                           {ui::mbYes, ui::mbNo}) != ui::mrYes)
            ui::Abort();
        // The status is saved and replaced in one statement. SQL evaluates the right-hand sides on
        // the old row, so an invoice at 'A' ends with SITUACAO 'O' and SITUACAO_ANTERIOR 'A'. It
        // must not run on an invoice already at 'O', as that would overwrite the saved status and
        // leave the undo nothing to go back to.
        s.execute("update KORVA_MAT.NOTA_ENTRADA set SITUACAO_ANTERIOR = SITUACAO, SITUACAO = 'O' where sequencial_nota_entrada = "
                  ":id_nota_entrada",
                  nota);
        b_EnviarAnalise->SetCaption("Desfazer Envio");
        RecarregaListaNaNota();
        // Once sent, the invoice is locked for editing; the undo branch calls the same two methods
        // with true. The pair belongs together in both branches.
        habilitaEdicaoNota(false);
        ativaDesativaTela(false);
    } else {
        if (ui::MessageDlg("Deseja \"desfazer\" o envio das divergências da Nota Fiscal de Entrada para Análise?",
                           ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
            ui::Abort();
        // The undo is refused while any divergence of the invoice has moved on from 'P'. NVL makes
        // a null status count as not pending; without it the comparison with null would leave that
        // row out of the count and let the undo through.
        if (s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = :id_nota_entrada"
                     " AND NVL(SITUACAO, ' ') <> 'P'",
                     nota)
                .asInt() > 0) {
            ui::MessageDlg("É necessário desfazer a Resolução no Console de Divergências Compras Suprimentos antes de Desfazer o "
                           "Envio!",
                           ui::mtError, {ui::mbOK});
            ui::Abort();
        }
        // Mirror of the send: SITUACAO takes the value stored in SITUACAO_ANTERIOR. Overwriting
        // that column in the same statement does no harm, because both assignments read the row as
        // it was before.
        s.execute("update KORVA_MAT.NOTA_ENTRADA set SITUACAO = SITUACAO_ANTERIOR, SITUACAO_ANTERIOR = '' where "
                  "sequencial_nota_entrada = :id_nota_entrada",
                  nota);
        b_EnviarAnalise->SetCaption("Enviar para Análise");
        RecarregaListaNaNota();
        habilitaEdicaoNota(true);
        ativaDesativaTela(true);
    }
    // Both branches end with the same captions, so the button and the menu entry stay in step. The
    // ampersand marks the button's shortcut key.
    b_conferir_nota->SetCaption("&Fechar Nota");
    FecharNota1->Caption = "Fechar Nota";
}

void TF_Nota_Entrada_Detalhe_Novo::btnProtocoloClick(ui::Component*) {
    // The numbering format follows the country of the company. Without a list form behind this one
    // the flag is false and the ordinary format applies.
    const bool paraguai = lista_ && lista_->codigo_pais_empresa == 5860;
    // Held here and shared by reference with the report callbacks, so the report must be finished
    // before this method returns.
    int contagem = 0;
    ImprimeProtocolo(Q_Protocolo, [this](data::Query& q) { ReabreDaNota(q); }, &ui::application(),
                     [&](print::Report& ppProtocolo) {
        // Each run of the report (the preview, then each print from it) counts its bands afresh.
        ppProtocolo.beforePrint = [&contagem](print::Report&) { contagem = 0; };
        auto& titulo = ppProtocolo.AddBand(print::BandKind::Title, 40, "ppTitleBand1");
        // The name lblTitulo is used twice, for this heading and for the title number in the
        // detail band. The handler below searches the detail band it is given, so the heading
        // keeps its text.
        titulo.Add(print::Element::Label("Protocolo de Pagamento", 0, 0, 718, 24).Named("lblTitulo").Bold().Aligned(print::Align::Center));
        auto& det = ppProtocolo.AddBand(print::BandKind::Detail, 168, "ppDetailBand1");
        det.Add(print::Element::Line(0, 0, 718, 1).Named("ppLine1"));
        det.Add(print::Element::Label("Fornecedor:", 0, 4, 80));
        det.Add(print::Element::DataText("CNPJ_FORNECEDOR", 80, 4, 140));
        det.Add(print::Element::DataText("RAZAO_SOCIAL_FORNECEDOR", 220, 4, 300));
        det.Add(print::Element::DataText("ENDERECO_FORNECEDOR1", 80, 22, 440));
        det.Add(print::Element::DataText("ENDERECO_FORNECEDOR2", 80, 40, 440));
        det.Add(print::Element::Label("Nota:", 0, 58, 80));
        det.Add(print::Element::DataText("ESPECIE", 80, 58, 50));
        // Left blank in the layout; the band's beforePrint writes the note number for each record.
        // The title label further down works the same way, because neither value can be printed
        // straight from its field.
        det.Add(print::Element::Label("", 130, 58, 120).Named("lblNota"));
        det.Add(print::Element::DataText("DATA_ENTRADA_NOTA", 250, 58, 80, "dd/mm/yyyy"));
        det.Add(print::Element::DataText("CATEGORIA_NOTA", 330, 58, 300));
        det.Add(print::Element::Label("Título:", 0, 76, 80));
        det.Add(print::Element::Label("", 80, 76, 140).Named("lblTitulo"));
        det.Add(print::Element::DataText("DATA_VENCIMENTO", 220, 76, 80, "dd/mm/yyyy"));
        det.Add(print::Element::DataText("VALOR_TITULO", 300, 76, 100, "#,##0.00").Aligned(print::Align::Right));
        det.Add(print::Element::DataText("VALOR_NOTA", 400, 76, 100, "#,##0.00").Aligned(print::Align::Right));
        det.Add(print::Element::DataText("OBSERVACAO", 0, 94, 718));
        det.Add(print::Element::Label("Vendedor:", 0, 112, 80).Named("lblVendedor"));
        det.Add(print::Element::DataText("NOME_VENDEDOR_FAV", 80, 112, 300).Named("dbVendedor"));
        det.Add(print::Element::DataText("BANCO_FAV", 0, 130, 240).Named("dbBanco"));
        det.Add(print::Element::DataText("CODIGO_AGENCIA_FAV", 240, 130, 80).Named("dbAgencia"));
        det.Add(print::Element::DataText("CONTA_CORRENTE_FORNECEDOR_FAV", 320, 130, 120).Named("dbConta"));
        // Runs before each detail band with Q_Protocolo on the record to print. The two name lists
        // tell BandaProtocolo which elements form the seller group and which the bank group, so
        // renaming an element above means changing it here as well.
        det.beforePrint = [&, paraguai](print::Band& b) {
            BandaProtocolo(b, Q_Protocolo, contagem, {"lblVendedor", "dbVendedor"}, {"dbBanco", "dbAgencia", "dbConta"});
            const std::string nota = Q_Protocolo.FieldByName("NOTA_ENTRADA").AsString();
            const std::string titulo = Q_Protocolo.FieldByName("TITULO").AsString();
            // The mask splits the stored digits into groups of 3, 3 and 7: "0010020001234" prints
            // as "001-002-0001234". The 0 in its second part says that the hyphens are not in the
            // stored value.
            b.Find("lblNota")->text = paraguai ? data::FormatMaskText("000-###-#######;0;_", nota) : nota;
            // The title mask has one digit more than the note's, so "00100200012341" prints as
            // "001-002-0001234-1". Elsewhere numeroTitulo removes leading zeros from numeric
            // titles, while the note number above prints as stored.
            b.Find("lblTitulo")->text = paraguai ? data::FormatMaskText("000-###-#######-#;0;", titulo) : numeroTitulo(titulo);
            return true;
        };
                     });
}

}  // namespace invoices
