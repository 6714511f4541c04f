// The conference tab of the first-generation header: the write-off data, the invoice's divergences,
// the comparison of the invoice with the physical reception of its goods per material (with the
// components of a composed product below it), and the payment protocol of a closed invoice.
#include <map>
#include <tuple>
#include <vector>

#include "invoices/rules/FechamentoNota.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "platform/data/EditMask.h"
#include "platform/db/Session.h"
#include "platform/print/DataSetSource.h"
#include "platform/print/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/U_Preview.h"

namespace invoices {

namespace {

// Background of a selected weight-difference cell. RecepcaoFisicaDBDifPesoCustomDrawCell pairs it
// with white text, so a darker or lighter replacement has to stay readable under white.
constexpr ui::Color kAzulSelecao = ui::Color(6956042);

// The parent of a product row: the largest material of a composed product of which the product is a
// component, or which is the product itself, that has an item on this invoice.
std::string paiComposto(const std::string& produto) {
    // The argument is spliced in as an SQL expression, so pass a column reference such as
    // PF.CODIGO_PRODUTO and not a user's value. MAX makes the subquery return exactly one row: the
    // largest code when several composed products qualify, and NULL when none does. That NULL
    // matters, because sqlRecepcaoFisicaDet drops rows without a parent.
    return "(SELECT MAX(PP.CODIGO_MATERIAL) FROM KORVA_VEN.COMPOSICAO CO, KORVA_VEN.PRODUTO PP, KORVA_MAT.ITEM_ENTRADA IE\n"
           "   WHERE PP.CODIGO_PRODUTO = CO.CODIGO_PRODUTO_PAI\n"
           "     AND (CO.CODIGO_PRODUTO_FILHO = " + produto + " OR CO.CODIGO_PRODUTO_PAI = " + produto + ")\n"
           "     AND IE.CODIGO_MATERIAL = PP.CODIGO_MATERIAL AND IE.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota)";
}

// The reception pieces of an item: the composition's quantities of a product listed by composition,
// one piece of a product whose shipped quantity is not counted, else the item's quantity (at least 1).
std::string pecasRecepcao(const std::string& quantidade) {
    // The text refers to the alias PF, so a query using it must name KORVA_VEN.PRODUTO that way.
    // The first WHEN wins: a product listed by composition takes the sum of its components, which
    // is 0 when it has none. In the last branch NULLIF turns 0 into NULL and NVL turns NULL into
    // 1, so quantities 5, 0 and NULL give 5, 1 and 1.
    return "CASE WHEN PF.ROMANEIO_COMPOSICAO = 1\n"
           "          THEN (SELECT NVL(SUM(CC.QUANTIDADE), 0) FROM KORVA_VEN.COMPOSICAO CC WHERE CC.CODIGO_PRODUTO_PAI = PF.CODIGO_PRODUTO)\n"
           "          WHEN NVL(PF.APURACAO_QUANTIDADE_EXPEDIDA, 0) = 0 THEN 1\n"
           "          ELSE NVL(NULLIF(" + quantidade + ", 0), 1) END";
}

// One source row: product text, description, unit, parent, material, then the measures in the order
// of kMedidas (everything not given is 0).
std::string linha(const std::map<std::string, std::string>& medidas) {
    // UNION ALL matches columns by position and not by name, so each source must emit these twelve
    // in the same order. A map key that is not in this list is silently ignored; a new measure has
    // to be added here and also to the sums of the outer query.
    static const char* const kMedidas[] = {"QTDE_NOTA",        "PESO_NOTA",         "QTDE_RECEPCAO",    "PESO_RECEPCAO",
                                           "QTDE_REFATURAMENTO", "PESO_REFATURAMENTO", "QTDE_AJUSTE_ENTRADA",
                                           "QTDE_AJUSTE_SAIDA", "QTDE_COMPLEMENTO",  "PESO_COMPLEMENTO", "QTDE_DEVOLUCAO",
                                           "PESO_DEVOLUCAO"};
    // The text starts with a comma because it continues the column list of cabecalhoLinha. Given
    // only PESO_RECEPCAO as NVL(IRM.PESO, 0), it yields 0 QTDE_NOTA, 0 PESO_NOTA, 0 QTDE_RECEPCAO,
    // NVL(IRM.PESO, 0) PESO_RECEPCAO, and 0 for the other eight.
    std::string s;
    for (const char* m : kMedidas) {
        const auto i = medidas.find(m);
        s += ",\n       " + (i == medidas.end() ? std::string("0") : i->second) + " " + m;
    }
    return s;
}

// Opens each source of the union with the five identifying columns, in the order the outer query
// groups by them. It needs the alias PF for the product. A product without a unit counts as KG,
// which decides whether its weights enter the sums of the outer query.
std::string cabecalhoLinha(const std::string& pai, const std::string& material) {
    return "SELECT PF.CODIGO_PRODUTO || ' - ' || PF.DESCRICAO PRODUTO, PF.DESCRICAO DESCRICAO_PRODUTO,\n"
           "       NVL(PF.CODIGO_UNIDADE_MEDIDA, 'KG') UNIDADE, " + pai + " CODIGO_MATERIAL_PAI, " + material +
           " CODIGO_MATERIAL";
}

// Builds one UNION ALL of eight sources, each filling only its own measures and leaving the others
// at 0, and then sums them per product below its parent material. A product that was received,
// adjusted and returned therefore ends as one row with each figure in its own column. The sources
// share the single parameter p_sequencial_nota.
std::string sqlRecepcaoFisicaDet() {
    // Can be reused by several sources because each of them joins the product under the alias PF.
    const std::string pai = paiComposto("PF.CODIGO_PRODUTO");
    std::string u;
    // Materials received.
    u += "/* Itens Recepção Física Material */\n" + cabecalhoLinha(pai, "PF.CODIGO_MATERIAL") +
         linha({{"PESO_RECEPCAO", "NVL(IRM.PESO, 0)"}, {"QTDE_RECEPCAO", pecasRecepcao("IRM.QUANTIDADE")}}) +
         "\n  FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_VEN.RECEPCAO_PRODUTO R, KORVA_VEN.ITEM_RECEPCAO_MATERIAL IRM, KORVA_VEN.PRODUTO PF\n"
         " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND R.NUMERO_NOTA_ENTRADA = N.NOTA_ENTRADA AND R.SERIE = N.SERIE\n"
         "   AND IRM.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO AND PF.CODIGO_PRODUTO = IRM.CODIGO_PRODUTO\n";
    // Products received from the supplier: the origin product's material when the item names one.
    const std::string paiProduto =
        "NVL(" + pai +
        ", NVL((SELECT MAX(PC.CODIGO_MATERIAL_PRINCIPAL) FROM TABLE(KORVA_VEN.PKG_PRODUTO.PPL_COMPOSICAO(PF.CODIGO_PRODUTO)) PC\n"
        "        WHERE PC.CODIGO_MATERIAL_PRINCIPAL IN (SELECT IE2.CODIGO_MATERIAL FROM KORVA_MAT.ITEM_ENTRADA IE2\n"
        "                                                WHERE IE2.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota)),\n"
        "       PF.CODIGO_MATERIAL))";
    // PF is the origin product when the item has one, otherwise the received product, so
    // description, unit and parent all follow the origin. With an origin the composition's sum is
    // skipped and the item's own quantity counts. The parent falls back in three steps: a composed
    // product on the invoice, a principal material from PPL_COMPOSICAO that is on the invoice,
    // then the product's own material. The supplier join keeps out receptions of another party
    // that happen to carry the same invoice number and series.
    u += "UNION ALL\n/* Itens Recepção Física Produto */\n" + cabecalhoLinha(paiProduto, "PF.CODIGO_MATERIAL") +
         linha({{"PESO_RECEPCAO", "NVL(IRP.PESO, 0)"},
                {"QTDE_RECEPCAO", "CASE WHEN IRP.CODIGO_PRODUTO_ORIGEM IS NULL THEN " + pecasRecepcao("IRP.QUANTIDADE") +
                                      " ELSE CASE WHEN NVL(PF.APURACAO_QUANTIDADE_EXPEDIDA, 0) = 0 THEN 1"
                                      " ELSE NVL(NULLIF(IRP.QUANTIDADE, 0), 1) END END"}}) +
         "\n  FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.FORNECEDOR FO, KORVA_VEN.RECEPCAO_PRODUTO R,\n"
         "       KORVA_VEN.ITEM_RECEPCAO_PRODUTO IRP, KORVA_VEN.PRODUTO PF\n"
         " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND R.NUMERO_NOTA_ENTRADA = N.NOTA_ENTRADA AND R.SERIE = N.SERIE\n"
         "   AND FO.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR AND R.ID_ENTIDADE = FO.ID_ENTIDADE\n"
         "   AND IRP.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO\n"
         "   AND PF.CODIGO_PRODUTO = NVL(IRP.CODIGO_PRODUTO_ORIGEM, IRP.CODIGO_PRODUTO)\n";
    // Items of the sales orders that the invoice's occurrence reports re-invoice.
    u += "UNION ALL\n/* Itens BO Refaturamento */\n" + cabecalhoLinha(pai, "PF.CODIGO_MATERIAL") +
         linha({{"PESO_REFATURAMENTO",
                 "CASE WHEN IP.TIPO_UNIDADE_MEDIDA = 'P' THEN NVL(IP.QUANTIDADE, 0)\n"
                 "            WHEN NVL(PF.CODIGO_UNIDADE_PESO, PF.CODIGO_UNIDADE_MEDIDA) = 'KG' THEN NVL(PF.PESO_LIQUIDO, 0) * NVL(IP.QUANTIDADE, 0)\n"
                 "            ELSE NVL(PF.PESO_LIQUIDO, 0) * NVL(IP.QUANTIDADE, 0) / NVL(NULLIF(PF.QUANTIDADE_EMBALAGEM, 0), 1) END"},
                {"QTDE_REFATURAMENTO", "NVL(NULLIF(IP.QUANTIDADE_EXPEDIDO, 0), 1)"}}) +
         "\n  FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B, KORVA_VEN.BOLETIM_PEDIDO_REFATURADO BR, KORVA_VEN.ITEM_PEDIDO IP,\n"
         "       KORVA_VEN.PRODUTO PF\n"
         " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND NVL(B.REFATURAMENTO, 0) = 1 AND NVL(B.RECEPCAO_FISICA, 0) = 0\n"
         "   AND BR.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV AND IP.SEQUENCIAL_PEDIDO = BR.SEQUENCIAL_PEDIDO\n"
         "   AND PF.CODIGO_PRODUTO = IP.CODIGO_PRODUTO\n";
    // Returned batch items of the invoice's occurrence reports.
    u += "UNION ALL\n/* Itens Recepção Física BO */\n" +
         cabecalhoLinha("(SELECT MAX(IE.CODIGO_MATERIAL) FROM KORVA_MAT.ITEM_ENTRADA IE\n"
                        "   WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND IE.CODIGO_MATERIAL = PF.CODIGO_MATERIAL)",
                        "PF.CODIGO_MATERIAL") +
         linha({{"PESO_RECEPCAO", "NVL(IL.PESO, 0)"}, {"QTDE_RECEPCAO", pecasRecepcao("IL.QUANTIDADE")}}) +
         "\n  FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B, KORVA_VEN.LOTE_DEVOLUCAO L, KORVA_VEN.ITEM_LOTE_DEVOLUCAO IL,\n"
         "       KORVA_VEN.PRODUTO PF\n"
         " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND L.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
         "   AND IL.ID_LOTE_DEVOLUCAO = L.ID_LOTE_DEVOLUCAO AND PF.CODIGO_PRODUTO = IL.CODIGO_PRODUTO\n";
    // Closed complement invoices naming this invoice as their origin, of the same party.
    u += "UNION ALL\n/* Itens Nota Complemento */\n" + cabecalhoLinha(pai, "PF.CODIGO_MATERIAL") +
         linha({{"PESO_COMPLEMENTO", "NVL(IC.QUANTIDADE, 0)"}, {"QTDE_COMPLEMENTO", "NVL(IC.QUANTIDADE_CAIXA, 0)"}}) +
         "\n  FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.NOTA_ENTRADA NC, KORVA_MAT.ITEM_ENTRADA IC, KORVA_VEN.PRODUTO PF\n"
         " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND NC.SITUACAO = 'F'\n"
         "   AND NC.NOTA_COMPLEMENTO = N.NOTA_ENTRADA AND NC.SERIE_COMPLEMENTO = N.SERIE\n"
         "   AND ((N.CODIGO_FORNECEDOR IS NOT NULL AND NC.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR)\n"
         "     OR (N.CODIGO_FORNECEDOR IS NULL AND NC.CODIGO_CLIENTE = N.CODIGO_CLIENTE))\n"
         "   AND IC.SEQUENCIAL_NOTA_ENTRADA = NC.SEQUENCIAL_NOTA_ENTRADA AND PF.CODIGO_MATERIAL = IC.CODIGO_MATERIAL\n";
    // Returns issued for this invoice.
    u += "UNION ALL\n/* Itens Nota Devolução */\n" + cabecalhoLinha(pai, "PF.CODIGO_MATERIAL") +
         linha({{"PESO_DEVOLUCAO", "NVL(ID.QUANTIDADE_DIGITADA, 0)"}, {"QTDE_DEVOLUCAO", "NVL(ID.QUANTIDADE_CAIXA_DIGITADA, 0)"}}) +
         "\n  FROM KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO E, KORVA_MAT.NOTA_DEVOLUCAO ND, KORVA_MAT.NOTA_SAIDA NS,\n"
         "       KORVA_MAT.ITEM_NOTA_DEVOLUCAO ID, KORVA_VEN.PRODUTO PF\n"
         " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND ND.ID_NOTA_DEVOLUCAO = E.ID_NOTA_DEVOLUCAO\n"
         "   AND NS.SEQUENCIAL_NOTA_SAIDA = ND.SEQUENCIAL_NOTA_SAIDA AND NS.SITUACAO = 'I'\n"
         "   AND ID.ID_NOTA_DEVOLUCAO = ND.ID_NOTA_DEVOLUCAO AND PF.CODIGO_MATERIAL = ID.CODIGO_MATERIAL\n";
    // Stock adjustments of components of a composed product on the invoice.
    for (const auto& [comentario, operacao, medida] :
         {std::tuple{"Itens Ajuste Entrada", "E", "QTDE_AJUSTE_ENTRADA"}, std::tuple{"Itens Ajustes Saída", "S", "QTDE_AJUSTE_SAIDA"}}) {
        // The adjustment names its invoice item, so the parent is that item's material and no
        // search through paiComposto is needed. EXISTS only tests that the adjusted product is a
        // component of the item's product; a join instead would repeat the adjustment for each
        // matching composition row and inflate the sum. The operation goes into the text as a
        // literal, which is acceptable only because it comes from the two constants of this loop.
        u += std::string("UNION ALL\n/* ") + comentario + " */\n" + cabecalhoLinha("IE.CODIGO_MATERIAL", "PF.CODIGO_MATERIAL") +
             linha({{medida, "NVL(AJ.QUANTIDADE, 0)"}}) +
             "\n  FROM KORVA_MAT.CONTA_CORRENTE_ESTOQUE_AJUSTE AJ, KORVA_MAT.ITEM_ENTRADA IE, KORVA_VEN.PRODUTO PF\n"
             " WHERE AJ.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND AJ.OPERACAO = '" + operacao + "'\n"
             "   AND IE.SEQUENCIAL_ITEM_ENTRADA = AJ.SEQUENCIAL_ITEM_ENTRADA AND PF.CODIGO_MATERIAL = AJ.CODIGO_MATERIAL\n"
             "   AND EXISTS (SELECT 1 FROM KORVA_VEN.COMPOSICAO CO, KORVA_VEN.PRODUTO PP\n"
             "                WHERE PP.CODIGO_MATERIAL = IE.CODIGO_MATERIAL AND CO.CODIGO_PRODUTO_PAI = PP.CODIGO_PRODUTO\n"
             "                  AND CO.CODIGO_PRODUTO_FILHO = PF.CODIGO_PRODUTO)\n";
    }
    // Outer sums, in two groups because quantities and weights treat the unit differently. No
    // source above fills QTDE_NOTA or PESO_NOTA, so the query itself returns 0 for both.
    std::string somas;
    // Quantities add up whatever the unit of the product.
    for (const char* m : {"QTDE_NOTA", "QTDE_RECEPCAO", "QTDE_REFATURAMENTO", "QTDE_AJUSTE_ENTRADA", "QTDE_AJUSTE_SAIDA",
                          "QTDE_COMPLEMENTO", "QTDE_DEVOLUCAO"})
        somas += ",\n       SUM(X." + std::string(m) + ") " + m;
    // Weights count only for products whose unit is KG: rows of 10 and 5 in KG give 15, while the
    // same rows in another unit give 0. The unit is part of the grouping, so a single output row
    // never mixes the two cases.
    for (const char* m : {"PESO_NOTA", "PESO_RECEPCAO", "PESO_REFATURAMENTO", "PESO_COMPLEMENTO", "PESO_DEVOLUCAO"})
        somas += ",\n       SUM(CASE WHEN X.UNIDADE = 'KG' THEN X." + std::string(m) + " ELSE 0 END) " + m;
    // The four blanks indent the product in the output only; grouping uses the plain X.PRODUTO.
    // Rows without a parent are dropped, as they could not be placed below any material of the
    // master grid. Ordering by the parent keeps the rows of one material together.
    return "SELECT /*PRG #1754*/ '    ' || X.PRODUTO PRODUTO, X.DESCRICAO_PRODUTO, X.UNIDADE, X.CODIGO_MATERIAL_PAI,\n"
           "       X.CODIGO_MATERIAL" + somas + "\n  FROM (\n" + u + ") X\n"
           " WHERE X.CODIGO_MATERIAL_PAI IS NOT NULL\n"
           " GROUP BY X.PRODUTO, X.DESCRICAO_PRODUTO, X.UNIDADE, X.CODIGO_MATERIAL_PAI, X.CODIGO_MATERIAL\n"
           " ORDER BY X.CODIGO_MATERIAL_PAI";
}

// A column assigned to a band, used here for the leading columns of the reception grid.
ui::GridColumn coluna(const char* caption, const char* campo, int banda) {
    ui::GridColumn c{caption, campo};
    c.BandIndex = banda;
    return c;
}

}  // namespace

// Sets the SQL, the handlers and the controls of the tab but opens no query; CarregaConferencia
// opens the ones that fill the grids. The tab sheet TabSheetConferencia and the group
// grpRecepcaoFisica have to exist before this runs, since the controls are created in them or
// moved to them.
void TF_Nota_Entrada_Detalhe::MontaConferencia() {
    // Without the list form there is no data source for the invoice, and the write-off fields are
    // bound to null.
    data::DataSource* ds = lista_ ? &lista_->DS_Nota_Entrada : nullptr;
    DS_Compra.SetDataSet(&Q_Compra);
    // Gives one row per divergence of type 'RF' of the invoice, so an empty result means it has
    // none of that type.
    Q_Divergencias.SQL().SetText(
        "SELECT /*PRG #1754*/ N.SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA N\n"
        "  JOIN KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA D ON D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
        "   AND D.TIPO_DIVERGENCIA = 'RF'");
    // The key is bound from the current record at each opening, so whoever opens the query need
    // not set it. A query that is already open keeps the rows of the earlier invoice until it is
    // closed and opened again.
    Q_Divergencias.BeforeOpen = [this](data::DataSet&) {
        Q_Divergencias.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    };
    // TOLERANCIA_DESC is a text of nine characters padded on the left: 2.5 becomes 2.50, then
    // 2,50%, then the same with four blanks in front, and NULL reads as 0,00%. The point in the
    // format mask does not depend on the session's language settings, so the REPLACE to a comma
    // works under any of them.
    Q_DivergenciaRecepcaoFisica.SQL().SetText(
        "SELECT /*PRG #1754*/ PPL.*, PPL.UNIDADE UNIDADE_ENTRADA, SUBSTR(PPL.CODIGO_MATERIAL || ' - ' || PPL.DESCRICAO_MATERIAL, 1, 255) PRODUTO,\n"
        "       LPAD(REPLACE(TRIM(TO_CHAR(NVL(PPL.TOLERANCIA, 0), '990.00')), '.', ',') || '%', 9) TOLERANCIA_DESC\n"
        "  FROM TABLE(KORVA_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(:P_SEQUENCIAL_NOTA_ENTRADA)) PPL\n"
        " ORDER BY PPL.CODIGO_MATERIAL");
    Q_DivergenciaRecepcaoFisicaDet.SQL().SetText(sqlRecepcaoFisicaDet());
    DS_DivergenciaRecepcaoFisica.SetDataSet(&Q_DivergenciaRecepcaoFisica);
    DS_DivergenciaRecepcaoFisicaDet.SetDataSet(&Q_DivergenciaRecepcaoFisicaDet);
    // Both handlers rework the rows after opening. The detail's handler also reads the master
    // query, which fixes the order of opening in CarregaConferencia.
    Q_DivergenciaRecepcaoFisica.AfterOpen = [this](data::DataSet& d) { Q_DivergenciaRecepcaoFisicaAfterOpen(d); };
    Q_DivergenciaRecepcaoFisicaDet.AfterOpen = [this](data::DataSet& d) { Q_DivergenciaRecepcaoFisicaDetAfterOpen(d); };
    // The user name is trimmed and put in upper case on the parameter side only, so it can be
    // bound in any case but finds a row only if the table stores it in upper case.
    Q_PermissaoBaixarDivergencias.SQL().SetText("SELECT *\n"
                                                "  FROM KORVA_MAT.PARAMETRO_MATERIAIS_USUARIO_CP\n"
                                                " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                                                "   AND USUARIO = TRIM(UPPER(:USUARIO))");
    Q_Protocolo.SQL().SetText(SqlProtocolo());
    DS_Protocolo.SetDataSet(&Q_Protocolo);
    // Latest step first, by descending id and not by date, so steps of the same date keep their
    // order. A state other than R, A or V, NULL included, reads as Pendente.
    qryWorkflow.SQL().SetText("SELECT W.DATA,\n"
                              "       W.USUARIO,\n"
                              "       CASE W.SITUACAO\n"
                              "         WHEN 'R' THEN 'Reprovado'\n"
                              "         WHEN 'A' THEN 'Aprovado'\n"
                              "         WHEN 'V' THEN 'Vistado'\n"
                              "         ELSE 'Pendente'\n"
                              "       END SITUACAO,\n"
                              "       W.JUSTIFICATIVA\n"
                              "  FROM KORVA_MAT.APROVACAO_DIVERGENCIA_WORKFLOW W\n"
                              " WHERE W.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
                              " ORDER BY W.ID_APROVACAO_DIVERG_WORKFLOW DESC");
    dsWorkflow.SetDataSet(&qryWorkflow);

    // Top to bottom: the workflow panel, the write-off data, the divergences, the physical reception.
    pnlWorkflow = cria<ui::Panel>(this, "pnlWorkflow", TabSheetConferencia);
    // Starts hidden, and CarregaConferencia neither opens qryWorkflow nor shows the panel, so both
    // are left to whoever needs the history.
    pnlWorkflow->SetVisible(false);
    grdWorkflow = cria<ui::DBGrid>(this, "grdWorkflow", pnlWorkflow);
    grdWorkflow->ReadOnly = true;
    grdWorkflow->SetDataSource(&dsWorkflow);
    grdWorkflow->Columns = {colunaGrade("Data", "DATA"), colunaGrade("Usuário", "USUARIO"), colunaGrade("Situação", "SITUACAO"),
                            colunaGrade("Justificativa", "JUSTIFICATIVA")};
    Panel14 = cria<ui::Panel>(this, "Panel14", TabSheetConferencia);
    cria<ui::Label>(this, "LabelDataBaixa", Panel14, "Data da Baixa");
    ui::DBEdit* dataBaixa = campoDados(this, "DBEditDataBaixa", Panel14, ds, "DATA_BAIXA_DIVERGENCIA", true);
    cria<ui::Label>(this, "LabelUsuarioBaixa", Panel14, "Usuário");
    ui::DBEdit* usuarioBaixa = campoDados(this, "DBEditUsuarioBaixa", Panel14, ds, "USUARIO_BAIXA_DIVERGENCIA", true);
    cria<ui::Label>(this, "LabelJustificativa", Panel14, "Justificativa");
    DBMemoJustificativa = cria<ui::DBMemo>(this, "DBMemoJustificativa", Panel14);
    DBMemoJustificativa->SetDataSource(ds);
    DBMemoJustificativa->SetDataField("JUSTIFICATIVA_BAIXA_DIVERGEN");
    DBMemoJustificativa->ReadOnly = true;
    // The casts are needed because a braced list in a range-for must have a single element type,
    // and ui::DBEdit* and ui::DBMemo* do not deduce to a common one.
    for (ui::Control* c : {static_cast<ui::Control*>(dataBaixa), static_cast<ui::Control*>(usuarioBaixa),
                           static_cast<ui::Control*>(DBMemoJustificativa)}) {
        c->Font_.color = ui::clNavy;
        c->Font_.bold = true;
    }
    cxGrdConferencia = cria<ui::DBGrid>(this, "cxGrdConferencia", TabSheetConferencia);
    cxGrdConferencia->ReadOnly = true;
    cxGrdConferencia->SetDataSource(&DS_Compra);
    cxGrdConferencia->Columns = {colunaGrade("Tipo", "TIPO"), colunaGrade("Ocorrência", "OCORRENCIA"),
                                 colunaGrade("Valor A", "VALOR_A"), colunaGrade("Valor B", "VALOR_B")};
    cxGrdConferencia->OnCustomDrawCell = [this](ui::DBGrid& g, ui::CellDraw& c) { cxGrdConferenciaDBTableView1CustomDrawCell(g, c); };

    // The reception grid sits in the category's reception group, below the divergences.
    grpRecepcaoFisica->SetParent(TabSheetConferencia);
    grpRecepcaoFisica->SetCaption("Detalhes da Recepção Física");
    cxGrdRecepcaoFisica = cria<ui::DBGrid>(this, "cxGrdRecepcaoFisica", grpRecepcaoFisica);
    cxGrdRecepcaoFisica->ReadOnly = true;
    cxGrdRecepcaoFisica->SetDataSource(&DS_DivergenciaRecepcaoFisica);
    // These four identifying columns form band 0. The draw handler attached below reacts to a
    // column bound to DIFERENCA_PESO, which this list does not contain, so it paints nothing
    // unless the grid gets that column as well.
    MontaGradeRecepcaoFisica(*cxGrdRecepcaoFisica, {coluna("Código", "CODIGO_MATERIAL", 0), coluna("Descrição", "DESCRICAO_MATERIAL", 0),
                                                    coluna("Tolerância", "TOLERANCIA_DESC", 0), coluna("Und", "UNIDADE_ENTRADA", 0)});
    // The child level hangs on CODIGO_MATERIAL_PAI, which sqlRecepcaoFisicaDet computes and never
    // returns as NULL. Renaming that column in the SQL means changing it here too.
    cxGrdRecepcaoFisica->Levels = {NivelRecepcaoFisica("cxGridDBRecepcaoFisicaDet", &DS_DivergenciaRecepcaoFisicaDet, "CODIGO_MATERIAL_PAI",
                                                       {colunaGrade("Produto", "CODIGO_MATERIAL"),
                                                        colunaGrade("Descrição", "DESCRICAO_PRODUTO"), colunaGrade("Und", "UNIDADE")},
                                                       true)};
    cxGrdRecepcaoFisica->OnCustomDrawCell = [this](ui::DBGrid& g, ui::CellDraw& c) { RecepcaoFisicaDBDifPesoCustomDrawCell(g, c); };
    grpResolucaoDivergencia = cria<ui::GroupBox>(this, "grpResolucaoDivergencia", grpRecepcaoFisica, "Resolução da Divergência");
    mmResolucaoDivergecia = cria<ui::DBMemo>(this, "mmResolucaoDivergecia", grpResolucaoDivergencia);
    // Bound to the master query, so the memo follows the current material of the grid and not the
    // component rows below it.
    mmResolucaoDivergecia->SetDataSource(&DS_DivergenciaRecepcaoFisica);
    mmResolucaoDivergecia->SetDataField("COMO_RESOLVER");
    mmResolucaoDivergecia->ReadOnly = true;
}

// Reloads the tab for the current invoice in a fixed order: the divergences, then the master of
// the reception, then its detail. The parameter name is passed where a query spells it differently
// from the default of ReabreComNota.
void TF_Nota_Entrada_Detalhe::CarregaConferencia() {
    ReabreComNota(Q_Compra);
    // Closed before the master is reopened, so that the components of the previous invoice do not
    // stay below the materials of the new one.
    Q_DivergenciaRecepcaoFisicaDet.Close();
    ReabreComNota(Q_DivergenciaRecepcaoFisica, "P_SEQUENCIAL_NOTA_ENTRADA");
    // Comes last because the AfterOpen handler of the detail works on the master as well, which
    // must already hold the rows of the same invoice.
    ReabreComNota(Q_DivergenciaRecepcaoFisicaDet, "p_sequencial_nota");
}

void TF_Nota_Entrada_Detalhe::Q_DivergenciaRecepcaoFisicaAfterOpen(data::DataSet&) {
    RecepcaoFisicaAposAbrir(Q_DivergenciaRecepcaoFisica, *cxGrdRecepcaoFisica);
}

// Passes both queries on, so opening the detail without an open master would break what this
// handler counts on.
void TF_Nota_Entrada_Detalhe::Q_DivergenciaRecepcaoFisicaDetAfterOpen(data::DataSet&) {
    RecepcaoFisicaDetalheAposAbrir(Q_DivergenciaRecepcaoFisica, Q_DivergenciaRecepcaoFisicaDet, cxGrdRecepcaoFisica);
}

void TF_Nota_Entrada_Detalhe::cxGrdConferenciaDBTableView1CustomDrawCell(ui::DBGrid& grid, ui::CellDraw& cell) {
    PintaLinhaConferencia(grid, cell);
}

// Paints only the weight difference of the master rows; other cells keep the look the grid gives
// them.
void TF_Nota_Entrada_Detalhe::RecepcaoFisicaDBDifPesoCustomDrawCell(ui::DBGrid& grid, ui::CellDraw& cell) {
    // The range test has to precede the look at grid.Columns, as the column index can be negative
    // or past the end. Level 0 is the master, so component rows are left out.
    if (cell.Level != 0 || cell.Column < 0 || cell.Column >= int(grid.Columns.size()) ||
        grid.Columns[std::size_t(cell.Column)].FieldName != "DIFERENCA_PESO")
        return;
    // Selection goes first and returns, because the red of a negative value would be hard to read
    // on the selection colour.
    if (cell.Selected) {
        cell.Font.color = ui::clWhite;
        cell.Font.bold = false;
        cell.Background = kAzulSelecao;
        return;
    }
    // The shown value: a difference between -1 and 0 still counts as negative.
    const bool negativo = cell.Text.find('-') != std::string::npos && cell.Text.find_first_of("123456789") != std::string::npos;
    // Judged by the text and not by the number, so rounding is respected: -0,35 has a minus and a
    // digit other than zero and turns red and bold, whereas -0,00 has only zeros and stays black.
    cell.Font.color = negativo ? ui::clRed : ui::clBlack;
    cell.Font.bold = negativo;
}

// Hands ImprimeProtocolo the query, a way to reopen it for this invoice, and a function that lays
// out the report. The two masks live in this method while the callbacks of the report refer to
// them, so ImprimeProtocolo must be done with the report when it returns.
void TF_Nota_Entrada_Detalhe::btnProtocoloClick(ui::Component*) {
    std::string mascaraNota, mascaraTitulo;
    // 1-3.
    ImprimeProtocolo(Q_Protocolo, [this](data::Query& q) { ReabreComNota(q); }, this, [&](print::Report& ppProtocolo) {
        // Each run of the report (the preview, then each print from it) counts its bands afresh.
        ppProtocolo.beforePrint = [&](print::Report&) {
            contagemProtocolo = 0;
            // The configuration is opened on demand. Without the list form or without a
            // configuration row the masks stay empty, and the band then prints number and title as
            // stored.
            data::Query* config = lista_ ? &lista_->Q_ConfigKorva : nullptr;
            if (!config) return;
            if (!config->Active()) config->Open();
            if (config->IsEmpty()) return;
            // Elsewhere the stored texts print as they are.
            if (config->FieldByName("CODIGO_PAIS_EMPRESA").AsInteger() == 5860) {
                // The title's mask has one more position than the note's, after a further hyphen.
                mascaraNota = "000-###-#######;0;_";
                mascaraTitulo = "000-###-#######-#;0;";
            }
        };
        // The positions below are relative to this band. Its height of 358 has to cover the
        // closing line at 354, so moving elements down means raising it too.
        auto& det = ppProtocolo.AddBand(print::BandKind::Detail, 358, "ppDetailBand1");
        auto rotulo = [&det](const char* texto, double x, double y, double w) { det.Add(print::Element::Label(texto, x, y, w)); };
        // Names each element "db" plus its field, which is how the band's callback finds it later:
        // BANCO_FAV becomes dbBANCO_FAV. The pointer returned is for setting font or alignment
        // right after the call.
        auto campo = [&det](const char* nome, double x, double y, double w, const char* formato = "") {
            return &det.Add(print::Element::DataText(nome, x, y, w, formato).Named(std::string("db") + nome));
        };
        det.Add(print::Element::Box(0, 0, 718, 340).Named("ppShape1"));
        det.Add(print::Element::Label("Protocolo de Pagamento", 4, 4, 220, 20).Named("lblProtocolo").Bold());
        rotulo("Chave:", 230, 4, 40);
        campo("CHAVE", 270, 4, 80);
        campo("CODIGO_ESPECIE", 360, 4, 50)->font.bold = true;
        // Created empty, like lblNota further down; the band's callback writes the text for each
        // record, since the mask is known only once the report starts.
        det.Add(print::Element::Label("", 410, 4, 150).Named("lblTitulo").Bold());
        rotulo("Vencimento:", 570, 4, 70);
        campo("DATA_VENCIMENTO", 640, 4, 74, "dd/mm/yyyy")->font.bold = true;
        rotulo("CNPJ:", 4, 30, 70);
        campo("CNPJ_FORNECEDOR", 74, 30, 200);
        rotulo("Fornecedor:", 4, 48, 70);
        campo("RAZAO_SOCIAL_FORNECEDOR", 74, 48, 380);
        campo("FANTASIA_FORNECEDOR", 74, 66, 380);
        campo("ENDERECO_FORNECEDOR1", 74, 84, 380);
        campo("ENDERECO_FORNECEDOR2", 74, 102, 380);
        rotulo("Emissão:", 470, 30, 90);
        campo("DATA_EMISSAO", 560, 30, 150, "dd/mm/yyyy");
        rotulo("Empresa:", 470, 48, 90);
        campo("CODIGO_EMPRESA", 560, 48, 150);
        rotulo("Empresa Local", 470, 66, 90);
        campo("CODIGO_EMPRESA_LOCAL", 560, 66, 150);
        rotulo("Banco:", 470, 84, 90);
        campo("CODIGO_BANCO", 560, 84, 150);
        rotulo("Número Boleto:", 470, 102, 90);
        campo("NUMERO_TITULO_BANCO", 560, 102, 150);
        rotulo("Nota Entrada:", 4, 130, 80);
        campo("ESPECIE", 84, 130, 40);
        det.Add(print::Element::Label("", 124, 130, 140).Named("lblNota"));
        rotulo("Data Entrada:", 270, 130, 80);
        campo("DATA_ENTRADA_NOTA", 350, 130, 80, "dd/mm/yyyy");
        rotulo("Categoria:", 4, 148, 80);
        campo("CATEGORIA_NOTA", 84, 148, 380);
        rotulo("Valor Nota:", 4, 166, 80);
        campo("VALOR_NOTA", 84, 166, 120, "#,0.00;(#,0.00)")->align = print::Align::Right;
        auto* valorTitulo = campo("VALOR_TITULO", 560, 140, 150, "#,0.00;(#,0.00)");
        valorTitulo->font.bold = true;
        valorTitulo->align = print::Align::Right;
        rotulo("Observações", 4, 190, 100);
        det.Add(print::Element::Memo("OBSERVACAO", 4, 208, 400, 60).Named("dbOBSERVACAO"));
        det.Add(print::Element::Label("Vendedor:", 420, 190, 70).Named("lblVendedor"));
        campo("NOME_VENDEDOR_FAV", 490, 190, 220);
        // Names of the elements that make up the bank details, handed to BandaProtocolo as one
        // group. Labels sit at the even positions and are named from there by index; each odd
        // entry must equal the name that campo builds for the field. Inserting or reordering
        // entries means adjusting the indexes 0, 2, 4, 6 and 8 below.
        const std::vector<const char*> regiaoBanco{"lblBancoFav",      "dbBANCO_FAV",          "lblAgenciaFav",
                                                   "dbCODIGO_AGENCIA_FAV", "lblDigitoAgencia", "dbDIGITO_AGENCIA_FAV",
                                                   "lblContaFav",      "dbCONTA_CORRENTE_FORNECEDOR_FAV",
                                                   "lblDigitoConta",   "dbDIGITO_CONTA_CORRENTE_FAV"};
        det.Add(print::Element::Label("Banco:", 420, 208, 50).Named(regiaoBanco[0]));
        campo("BANCO_FAV", 470, 208, 240);
        det.Add(print::Element::Label("Agência:", 420, 226, 50).Named(regiaoBanco[2]));
        campo("CODIGO_AGENCIA_FAV", 470, 226, 80);
        det.Add(print::Element::Label("Dígito:", 560, 226, 40).Named(regiaoBanco[4]));
        campo("DIGITO_AGENCIA_FAV", 600, 226, 30);
        det.Add(print::Element::Label("Conta:", 420, 244, 50).Named(regiaoBanco[6]));
        campo("CONTA_CORRENTE_FORNECEDOR_FAV", 470, 244, 80);
        det.Add(print::Element::Label("Dígito:", 560, 244, 40).Named(regiaoBanco[8]));
        campo("DIGITO_CONTA_CORRENTE_FAV", 600, 244, 30);
        // Three signature lines of width 200 in steps of 230 start at 20, 250 and 480; the last
        // ends at 680, inside the frame of 718.
        double x = 20;
        for (const char* assinatura : {"Recepção", "Conferência", "Autorização"}) {
            det.Add(print::Element::Line(x, 300, 200, 1));
            det.Add(print::Element::Label(assinatura, x, 304, 200).Aligned(print::Align::Center));
            x += 230;
        }
        det.Add(print::Element::Line(0, 354, 718, 1).Named("ppLine1"));
        // Runs for each record before its band prints. regiaoBanco is captured by copy because it
        // is local to the layout function, which has returned by the time the band prints; a
        // reference would dangle.
        det.beforePrint = [&, regiaoBanco](print::Band& b) {
            BandaProtocolo(b, Q_Protocolo, contagemProtocolo, {"lblVendedor", "dbNOME_VENDEDOR_FAV"}, regiaoBanco);
            const std::string nota = Q_Protocolo.FieldByName("NOTA_ENTRADA").AsString();
            const std::string titulo = Q_Protocolo.FieldByName("TITULO").AsString();
            // The results of Find are used without a null test, so lblNota and lblTitulo must keep
            // the names given in the layout above.
            b.Find("lblNota")->text = mascaraNota.empty() ? nota : data::FormatMaskText(mascaraNota, nota);
            b.Find("lblTitulo")->text = mascaraTitulo.empty() ? titulo : data::FormatMaskText(mascaraTitulo, titulo);
            return true;
        };
    });
}

}  // namespace invoices
