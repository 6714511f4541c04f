// What happened to a payable title after it was created, read only: the payment history (payments,
// invoice settlements, reversals) with its totals in national and foreign currency and its printed
// report, the conversion the title took part in, and its cancelled electronic payments.
#include <cmath>
#include <string>

#include "payables/AuxiliaresTitulo.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Session.h"
#include "platform/data/FormatFloat.h"
#include "platform/print/DataSetSource.h"
#include "platform/print/Report.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "shell/U_KORVA.h"
#include "shell/forms/U_Preview.h"

namespace payables {

namespace {

// Millimetres in report units (1/96 inch).
double mm(double v) { return v / 25.4 * 96.0; }

// The pattern has two sections, so a negative amount takes the second one: 1234.5 prints with
// grouped thousands and two decimals, -1234.5 the same after a minus sign, and zero as 0.00. The
// printed report uses it for the title's amounts, the detail columns and the summary lines alike.
const char* const kFormatoValor = "#,0.00;-#,0.00";

// Turns a NULL symbol into an empty string, which LegendasMoedas then reads as "there is no such
// currency".
std::string textoOuVazio(const db::Value& v) { return v.isNull() ? "" : v.asString(); }

}  // namespace

// The base statement of the payment history; "/*FILTRO*/" closes the conditions of the payments'
// branch, where ValorPagoSemModalidade puts its own.
const char* SqlHistoricoPagamento() {
    // UNION ALL keeps two payments that are alike in every column, which UNION would merge. The
    // branches are matched by position and named by the first, so a new column has to be added at
    // the same place in all five. Pending settlements are listed, but the CASE inside
    // VALOR_LIQUIDADO leaves them out of the total. DOCUMENTO prefers the return invoice: a
    // settlement tied to note 123 shows "(DEV-NF: 123)" instead of its title number, and MIN keeps
    // that subquery to one row when several notes match.
    return "SELECT /*PRG #4044*/ X.ESTORNO, X.SITUACAO, X.DATA, X.CODIGO_TIPO_BAIXA, X.USUARIO, X.DATA_CRIACAO, X.CODIGO_BANCO,\n"
           "       X.CODIGO_AGENCIA, X.NUMERO_CONTA, NVL(X.DOCUMENTO_DEVOLUCAO, X.DOCUMENTO_BAIXA) DOCUMENTO, X.ACRESCIMOS,\n"
           "       X.DESCONTOS, X.VALOR_LIQUIDO, X.VALOR_BRUTO, X.DESCONTO_DIARIO, X.CONCILIADO, X.CIFRA, X.DOCUMENTO_DEVOLUCAO,\n"
           "       X.VALOR_COTACAO, X.OBSERVACAO, X.CODIGO_INDICE, X.VALOR, X.SEQUENCIAL_TITULO_PAGAR,\n"
           "       CASE WHEN X.CODIGO_INDICE <> (SELECT C.MOEDA_NACIONAL FROM KORVA.CONFIG_KORVA C)\n"
           "            THEN (X.VALOR - (ROUND(KORVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(X.SEQUENCIAL_TITULO_PAGAR, :HOJE, X.CODIGO_INDICE), 2)))\n"
           "                 * KORVA_FIN.VALOR_INDICE(X.CODIGO_INDICE, :HOJE)\n"
           "            ELSE KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(:sequencial) END VALOR_ABERTO,\n"
           "       SUM(CASE WHEN X.SITUACAO = 'Aprovado' THEN NVL(X.VALOR_LIQUIDO, 0) ELSE 0 END) OVER () VALOR_LIQUIDADO\n"
           "  FROM (\n"
           // 1: payments with their bank movement.
           "SELECT 0 ESTORNO, 'Aprovado' SITUACAO, pagamento_titulo.data_pagamento DATA, pagamento_titulo.codigo_tipo_baixa,\n"
           "       pagamento_titulo.usuario, pagamento_titulo.data_criacao, NVL(AG.CODIGO_BANCO, 0) CODIGO_BANCO,\n"
           "       AG.CODIGO_AGENCIA, NVL(CC.NUMERO_CONTA, 0) NUMERO_CONTA,\n"
           "       '(' || MB.ESPECIE || ') ' || NVL(MB.DOCUMENTO, 0) DOCUMENTO_BAIXA,\n"
           "       NVL(pagamento_titulo.acrescimo1, 0) + NVL(pagamento_titulo.acrescimo2, 0) ACRESCIMOS,\n"
           "       NVL(pagamento_titulo.desconto1, 0) + NVL(pagamento_titulo.desconto2, 0) DESCONTOS,\n"
           "       pagamento_titulo.valor_liquido, pagamento_titulo.valor_bruto, T.DESCONTO_DIARIO,\n"
           "       DECODE(MB.SITUACAO, 'C', '*', '') CONCILIADO, I.CIFRA, NULL DOCUMENTO_DEVOLUCAO,\n"
           "       pagamento_titulo.valor_cotacao, pagamento_titulo.observacao, T.CODIGO_INDICE, T.VALOR, T.SEQUENCIAL_TITULO_PAGAR\n"
           "  FROM korva_fin.pagamento_titulo\n"
           "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = pagamento_titulo.sequencial_titulo_pagar\n"
           "  LEFT JOIN KORVA_FIN.MOVIMENTO_BANCARIO MB ON MB.SEQUENCIAL_MOVIMENTO_BANCARIO = pagamento_titulo.sequencial_movimento_bancario\n"
           "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE\n"
           "  LEFT JOIN KORVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA\n"
           "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = pagamento_titulo.moeda_pagamento\n"
           " WHERE pagamento_titulo.sequencial_titulo_pagar = :sequencial\n"
           "   /*FILTRO*/\n"
           "UNION ALL\n"
           // 2: invoice settlements, a return invoice's rebate named by its number.
           "SELECT 0 ESTORNO, 'Aprovado' SITUACAO, PF.DATA, PF.CODIGO_TIPO_BAIXA, PF.USUARIO, PF.DATA_CRIACAO, 0 CODIGO_BANCO,\n"
           "       '' CODIGO_AGENCIA, 0 NUMERO_CONTA, '(' || E.CODIGO_ESPECIE || ') ' || T.NUMERO_TITULO DOCUMENTO_BAIXA,\n"
           "       NVL(PF.ACRESCIMO1, 0) + NVL(PF.ACRESCIMO2, 0) ACRESCIMOS, NVL(PF.DESCONTO1, 0) + NVL(PF.DESCONTO2, 0) DESCONTOS,\n"
           "       PF.VALOR_LIQUIDO, PF.VALOR_BRUTO, T.DESCONTO_DIARIO, '' CONCILIADO,\n"
           "       (SELECT I.CIFRA FROM KORVA_FIN.INDICE I, KORVA.CONFIG_KORVA C\n"
           "         WHERE I.CODIGO_INDICE = DECODE(T.CODIGO_INDICE, C.MOEDA_ESTRANGEIRA1, C.MOEDA_ESTRANGEIRA1, C.MOEDA_NACIONAL)) CIFRA,\n"
           "       (SELECT MIN('(DEV-NF: ' || ND.NUMERO_NOTA || ')') FROM KORVA_MAT.NOTA_DEVOLUCAO_ABATIMENTO NA, KORVA_MAT.NOTA_DEVOLUCAO ND\n"
           "         WHERE NA.ID_PAGAMENTO_FATURA = PF.ID_PAGAMENTO_FATURA AND ND.ID_NOTA_DEVOLUCAO = NA.ID_NOTA_DEVOLUCAO) DOCUMENTO_DEVOLUCAO,\n"
           "       0 VALOR_COTACAO, PF.OBSERVACAO, T.CODIGO_INDICE, T.VALOR, T.SEQUENCIAL_TITULO_PAGAR\n"
           "  FROM KORVA_FIN.PAGAMENTO_FATURA PF\n"
           "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = PF.SEQUENCIAL_TITULO_PAGAR\n"
           "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
           " WHERE PF.SEQUENCIAL_TITULO_PAGAR = :sequencial\n"
           "UNION ALL\n"
           // 3: invoice settlements waiting for their approval.
           "SELECT 0 ESTORNO, 'Aguardando Aprovação' SITUACAO, W.DATA, W.CODIGO_TIPO_BAIXA, W.USUARIO, W.DATA_CRIACAO, 0 CODIGO_BANCO,\n"
           "       '' CODIGO_AGENCIA, 0 NUMERO_CONTA, '(' || E.CODIGO_ESPECIE || ') ' || T.NUMERO_TITULO DOCUMENTO_BAIXA,\n"
           "       NVL(W.ACRESCIMO1, 0) + NVL(W.ACRESCIMO2, 0) ACRESCIMOS, NVL(W.DESCONTO1, 0) + NVL(W.DESCONTO2, 0) DESCONTOS,\n"
           "       W.VALOR_LIQUIDO, W.VALOR_BRUTO, T.DESCONTO_DIARIO, '' CONCILIADO,\n"
           "       (SELECT I.CIFRA FROM KORVA_FIN.INDICE I, KORVA.CONFIG_KORVA C\n"
           "         WHERE I.CODIGO_INDICE = DECODE(T.CODIGO_INDICE, C.MOEDA_ESTRANGEIRA1, C.MOEDA_ESTRANGEIRA1, C.MOEDA_NACIONAL)) CIFRA,\n"
           "       NULL DOCUMENTO_DEVOLUCAO, 0 VALOR_COTACAO, W.OBSERVACAO, T.CODIGO_INDICE, T.VALOR, T.SEQUENCIAL_TITULO_PAGAR\n"
           "  FROM KORVA_GER.PAGAMENTO_FATURA_WF W\n"
           "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = W.SEQUENCIAL_TITULO_PAGAR\n"
           "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
           " WHERE W.SEQUENCIAL_TITULO_PAGAR = :sequencial\n"
           "   AND W.SITUACAO = 'P'\n"
           "UNION ALL\n"
           // 4: reversed payments, on the movement that was reversed.
           "SELECT 0 ESTORNO, 'Aprovado' SITUACAO, MB.DATA, P.CODIGO_TIPO_BAIXA, MB.USUARIO_CRIACAO USUARIO, MB.DATA_CRIACAO,\n"
           "       NVL(AG.CODIGO_BANCO, 0) CODIGO_BANCO, AG.CODIGO_AGENCIA, NVL(CC.NUMERO_CONTA, 0) NUMERO_CONTA,\n"
           "       '(' || MB.ESPECIE || ') ' || NVL(MB.DOCUMENTO, 0) DOCUMENTO_BAIXA,\n"
           "       NVL(P.ACRESCIMO1, 0) + NVL(P.ACRESCIMO2, 0) ACRESCIMOS, NVL(P.DESCONTO1, 0) + NVL(P.DESCONTO2, 0) DESCONTOS,\n"
           "       P.VALOR_LIQUIDO, P.VALOR_BRUTO, T.DESCONTO_DIARIO, '' CONCILIADO, I.CIFRA, NULL DOCUMENTO_DEVOLUCAO,\n"
           "       P.VALOR_COTACAO, P.OBSERVACAO, T.CODIGO_INDICE, T.VALOR, T.SEQUENCIAL_TITULO_PAGAR\n"
           "  FROM KORVA_FIN.ESTORNO_PAGAMENTO EP\n"
           "  JOIN KORVA_FIN.ESTORNO_PAGAMENTO_TITULO P ON P.ID_ESTORNO_PAGAMENTO = EP.ID_ESTORNO_PAGAMENTO\n"
           "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR\n"
           "  LEFT JOIN KORVA_FIN.MOVIMENTO_BANCARIO MB ON MB.SEQUENCIAL_MOVIMENTO_BANCARIO = EP.ID_MOVIMENTO_ESTORNADO\n"
           "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE\n"
           "  LEFT JOIN KORVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA\n"
           "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = P.MOEDA_PAGAMENTO\n"
           " WHERE P.SEQUENCIAL_TITULO_PAGAR = :sequencial\n"
           "UNION ALL\n"
           // 5: the reversals themselves, on the movement they made.
           "SELECT 1 ESTORNO, 'Aprovado' SITUACAO, EP.DATA, P.CODIGO_TIPO_BAIXA, EP.USUARIO_CRIACAO USUARIO, EP.DATA_CRIACAO,\n"
           "       NVL(AG.CODIGO_BANCO, 0) CODIGO_BANCO, AG.CODIGO_AGENCIA, NVL(CC.NUMERO_CONTA, 0) NUMERO_CONTA,\n"
           "       '(' || MB.ESPECIE || ') ' || NVL(MB.DOCUMENTO, 0) DOCUMENTO_BAIXA,\n"
           "       NVL(P.ACRESCIMO1, 0) + NVL(P.ACRESCIMO2, 0) ACRESCIMOS, NVL(P.DESCONTO1, 0) + NVL(P.DESCONTO2, 0) DESCONTOS,\n"
           "       P.VALOR_LIQUIDO, P.VALOR_BRUTO, T.DESCONTO_DIARIO, '' CONCILIADO, I.CIFRA, NULL DOCUMENTO_DEVOLUCAO,\n"
           "       P.VALOR_COTACAO, P.OBSERVACAO, T.CODIGO_INDICE, T.VALOR, T.SEQUENCIAL_TITULO_PAGAR\n"
           "  FROM KORVA_FIN.ESTORNO_PAGAMENTO EP\n"
           "  JOIN KORVA_FIN.ESTORNO_PAGAMENTO_TITULO P ON P.ID_ESTORNO_PAGAMENTO = EP.ID_ESTORNO_PAGAMENTO\n"
           "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR\n"
           "  LEFT JOIN KORVA_FIN.MOVIMENTO_BANCARIO MB ON MB.SEQUENCIAL_MOVIMENTO_BANCARIO = EP.ID_MOVIMENTO_GERADO\n"
           "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE\n"
           "  LEFT JOIN KORVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA\n"
           "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = P.MOEDA_PAGAMENTO\n"
           " WHERE P.SEQUENCIAL_TITULO_PAGAR = :sequencial\n"
           ") X\n"
           " ORDER BY X.DATA, X.DATA_CRIACAO";
}

// The distinct foreign currencies the title was paid in, in the order of their first movement.
const char* SqlMoedasPagamento() {
    // ROWNUM is given out before an ORDER BY of the same block, so the sort sits one level deeper
    // and the numbering is applied to its result. Example: currency 5 first moved in movement 90
    // and currency 2 in movement 120, so moeda_internacional1 is 5 and moeda_internacional2 is 2;
    // a third currency is dropped. A payment without a movement sorts last, and equal positions
    // are settled by the currency code. A title with no foreign payment still gets its row from
    // config_korva, with both currencies NULL.
    return "SELECT /*PRG #4044*/ c.conta_moeda_internacional,\n"
           "       (SELECT m.moeda_pagamento FROM (SELECT o.moeda_pagamento, ROWNUM reg FROM (\n"
           "            SELECT r.moeda_pagamento, MIN(r.sequencial_movimento_bancario) primeiro\n"
           "              FROM korva_fin.pagamento_titulo r, korva.config_korva k\n"
           "             WHERE r.sequencial_titulo_pagar = :sequencial_titulo_pagar AND r.moeda_pagamento <> k.moeda_nacional\n"
           "             GROUP BY r.moeda_pagamento ORDER BY 2, 1) o) m WHERE m.reg = 1) moeda_internacional1,\n"
           "       (SELECT m.moeda_pagamento FROM (SELECT o.moeda_pagamento, ROWNUM reg FROM (\n"
           "            SELECT r.moeda_pagamento, MIN(r.sequencial_movimento_bancario) primeiro\n"
           "              FROM korva_fin.pagamento_titulo r, korva.config_korva k\n"
           "             WHERE r.sequencial_titulo_pagar = :sequencial_titulo_pagar AND r.moeda_pagamento <> k.moeda_nacional\n"
           "             GROUP BY r.moeda_pagamento ORDER BY 2, 1) o) m WHERE m.reg = 2) moeda_internacional2\n"
           "  FROM korva.config_korva c";
}

// Totals of what was settled, one national and two foreign, from the payments and the approved
// invoice settlements; pending settlements and reversals are not read here. The two currency
// parameters are the ones SqlMoedasPagamento finds.
const char* SqlResumoPagamento() {
    // Each foreign total picks its source: with CONTA_MOEDA_INTERNACIONAL other than 0 it is the
    // currency the title was paid in, otherwise the configured foreign currency, and if that sums
    // to 0, again the currency paid in. Example: setting 0, nothing in MOEDA_ESTRANGEIRA1 and 50
    // paid in moeda_internacional1 give VALOR_LIQUIDADO1_E = 50. A payment is sorted by its own
    // currency, an invoice settlement by its title's. With no rows at all the sums are NULL and
    // the outer NVL makes them 0.
    return "SELECT /*PRG #4044*/ NVL(SUM(R.VALOR_NACIONAL), 0) VALOR_LIQUIDADO_N,\n"
           "       NVL(CASE WHEN MAX(R.CONTA_MOEDA_INTERNACIONAL) <> 0 THEN SUM(R.VALOR_INTERNACIONAL1)\n"
           "                WHEN SUM(R.VALOR_ESTRANGEIRA1) = 0 THEN SUM(R.VALOR_INTERNACIONAL1)\n"
           "                ELSE SUM(R.VALOR_ESTRANGEIRA1) END, 0) VALOR_LIQUIDADO1_E,\n"
           "       NVL(CASE WHEN MAX(R.CONTA_MOEDA_INTERNACIONAL) <> 0 THEN SUM(R.VALOR_INTERNACIONAL2)\n"
           "                WHEN SUM(R.VALOR_ESTRANGEIRA2) = 0 THEN SUM(R.VALOR_INTERNACIONAL2)\n"
           "                ELSE SUM(R.VALOR_ESTRANGEIRA2) END, 0) VALOR_LIQUIDADO2_E\n"
           "  FROM (\n"
           "SELECT NVL(C.CONTA_MOEDA_INTERNACIONAL, 0) CONTA_MOEDA_INTERNACIONAL,\n"
           "       SUM(CASE WHEN P.MOEDA_PAGAMENTO = C.MOEDA_NACIONAL THEN NVL(P.VALOR_LIQUIDO, 0) ELSE 0 END) VALOR_NACIONAL,\n"
           "       SUM(CASE WHEN P.MOEDA_PAGAMENTO = C.MOEDA_ESTRANGEIRA1 THEN NVL(P.VALOR_LIQUIDO, 0) ELSE 0 END) VALOR_ESTRANGEIRA1,\n"
           "       SUM(CASE WHEN P.MOEDA_PAGAMENTO = C.MOEDA_ESTRANGEIRA2 THEN NVL(P.VALOR_LIQUIDO, 0) ELSE 0 END) VALOR_ESTRANGEIRA2,\n"
           "       SUM(CASE WHEN P.MOEDA_PAGAMENTO = :moeda_internacional1 THEN NVL(P.VALOR_LIQUIDO, 0) ELSE 0 END) VALOR_INTERNACIONAL1,\n"
           "       SUM(CASE WHEN P.MOEDA_PAGAMENTO = :moeda_internacional2 THEN NVL(P.VALOR_LIQUIDO, 0) ELSE 0 END) VALOR_INTERNACIONAL2\n"
           "  FROM KORVA_FIN.PAGAMENTO_TITULO P, KORVA.CONFIG_KORVA C\n"
           " WHERE P.SEQUENCIAL_TITULO_PAGAR = :sequencial\n"
           " GROUP BY NVL(C.CONTA_MOEDA_INTERNACIONAL, 0)\n"
           "UNION ALL\n"
           "SELECT NVL(C.CONTA_MOEDA_INTERNACIONAL, 0) CONTA_MOEDA_INTERNACIONAL,\n"
           "       SUM(CASE WHEN T.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1 THEN 0 ELSE NVL(P.VALOR_LIQUIDO, 0) END) VALOR_NACIONAL,\n"
           "       SUM(CASE WHEN T.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1 THEN NVL(P.VALOR_LIQUIDO, 0) ELSE 0 END) VALOR_ESTRANGEIRA1,\n"
           "       SUM(CASE WHEN T.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA2 THEN NVL(P.VALOR_LIQUIDO, 0) ELSE 0 END) VALOR_ESTRANGEIRA2,\n"
           "       SUM(CASE WHEN T.CODIGO_INDICE = :moeda_internacional1 THEN NVL(P.VALOR_LIQUIDO, 0) ELSE 0 END) VALOR_INTERNACIONAL1,\n"
           "       SUM(CASE WHEN T.CODIGO_INDICE = :moeda_internacional2 THEN NVL(P.VALOR_LIQUIDO, 0) ELSE 0 END) VALOR_INTERNACIONAL2\n"
           "  FROM KORVA_FIN.PAGAMENTO_FATURA P, KORVA_FIN.TITULO_PAGAR T, KORVA.CONFIG_KORVA C\n"
           " WHERE P.SEQUENCIAL_TITULO_PAGAR = :sequencial\n"
           "   AND T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR\n"
           " GROUP BY NVL(C.CONTA_MOEDA_INTERNACIONAL, 0)\n"
           ") R";
}

// Settles what depends on the opened history: the amount formats, and which data set feeds the
// open amount on screen.
void TF_Titulo_Pagar_Detalhe::Q_BaixaAfterOpen(data::DataSet& ds) {
    // FindField gives a null pointer for a column the statement doesn't return, so such a column
    // is skipped instead of stopping the opening.
    for (const char* c : {"ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO", "VALOR_BRUTO", "DESCONTO_DIARIO", "VALOR_ABERTO", "VALOR_COTACAO"})
        if (data::Field* f = ds.FindField(c)) f->DisplayFormat = "##,###,##0.00";
    if (data::Field* f = ds.FindField("VALOR_LIQUIDADO")) f->DisplayFormat = "##,###,##0.00";
    if (ds.IsEmpty()) {
        // Without a history row there is nothing to carry VALOR_ABERTO, so the open amount is
        // taken from the browse row's updated value.
        DBTextAberto->SetDataSource(&browse_.DS_TituloPagar);
        DBTextAberto->SetDataField("VALOR_ATUALIZADO");
    } else {
        // The binding has to be set back here, because an earlier title with an empty history may
        // have left the control on the browse query.
        DBTextAberto->SetDataSource(&DS_Baixa);
        // Each history row repeats the same VALOR_ABERTO, since it is worked out from the title
        // and not from the payment, so the current row doesn't matter. For a title in foreign
        // currency it is converted: 1000 less 400 settled, at a rate of 5 for the day, gives 600 *
        // 5 = 3000. For a national title the database package returns it directly.
        DBTextAberto->SetDataField("VALOR_ABERTO");
    }
}

// Gives the three totals grouped thousands and two decimals. As the statement turns missing sums
// into 0, a title with nothing settled shows 0.00 and not a blank.
void TF_Titulo_Pagar_Detalhe::Q_ResumoAfterOpen(data::DataSet& ds) {
    for (const char* c : {"VALOR_LIQUIDADO_N", "VALOR_LIQUIDADO1_E", "VALOR_LIQUIDADO2_E"})
        if (data::Field* f = ds.FindField(c)) f->DisplayFormat = ",0.00";
}

// Reloads the totals for the browse row's title in two dependent steps: Q_ConfigKorva finds the
// foreign currencies used, then Q_Resumo adds up by them. Swapping the steps would total the new
// title by the currencies of the previous one.
void TF_Titulo_Pagar_Detalhe::ReabreResumo() {
    const data::Variant chave = browse_.Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value();
    Q_ConfigKorva.Close();
    // The key is bound between Close and Open, so that the reopened query runs with the new title.
    Q_ConfigKorva.ParamByName("sequencial_titulo_pagar").SetValue(chave);
    Q_ConfigKorva.Open();
    Q_Resumo.Close();
    Q_Resumo.ParamByName("sequencial").SetValue(chave);
    // If the configuration query gave no row, both currencies are bound as null. A comparison with
    // NULL is never true in SQL, so those sums fall to the ELSE 0 of their CASE.
    for (const char* m : {"moeda_internacional1", "moeda_internacional2"})
        Q_Resumo.ParamByName(m).SetValue(Q_ConfigKorva.IsEmpty() ? data::Variant() : Q_ConfigKorva.FieldByName(m).Value());
    Q_Resumo.Open();
}

// Lays out the totals panels for a national or a foreign title. PaineisMoedaTitulo and
// LegendasMoedas both go through here, so the positions are kept in one place.
void TF_Titulo_Pagar_Detalhe::AjustaPainelMoedas(bool Estrangeira) {
    pLegenda->SetVisible(true);
    pMoedaNacional->SetVisible(true);
    // The rate and the foreign panel come and go together; the legend and the national panel stay
    // visible in both layouts.
    pCotacao->SetVisible(Estrangeira);
    pMoedaEstrangeira->SetVisible(Estrangeira);
    if (pCotacao->Visible()) {
        // The three panels side by side (the window system's stacking order plays no part here).
        pCotacao->Left = 602;
        pMoedaEstrangeira->Left = 680;
        pMoedaNacional->Left = 185;
        pLegenda->Left = 0;
        // The narrower width makes room for the rate: 185 + 409 = 594, which leaves 8 units before
        // pCotacao at 602.
        pMoedaNacional->Width = 409;
    } else {
        // With the other two panels hidden the national one takes their space. Only the width is
        // changed, so Left stays as it was; from 185 the panel would reach 185 + 608 = 793.
        pMoedaNacional->Width = 608;
    }
}

// The totals panels by the title's currency: another currency than the national one shows its side
// under its own symbol.
void TF_Titulo_Pagar_Detalhe::PaineisMoedaTitulo() {
    const data::Variant indice = browse_.Q_TituloPagar.FieldByName("CODIGO_INDICE").Value();
    // A title without a currency code is treated as national, and the null test must come first so
    // that AsFloat is not asked of a null value.
    const bool estrangeira = !indice.IsNull() && indice.AsFloat() != MoedaNacional();
    AjustaPainelMoedas(estrangeira);
    if (estrangeira) lbMoedaEstrangeira->SetCaption(CifraMoeda(indice));
}

// The captions of the totals panel by the currencies involved (show step 8).
void TF_Titulo_Pagar_Detalhe::LegendasMoedas() {
    data::Query& t = browse_.Q_TituloPagar;
    // Moves the whole open amount line, label and values, to one height: 94 leaves room for a line
    // of foreign totals above it, 68 closes that gap.
    const auto linhaAberto = [this](int topo) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{Label42, DBTextAberto, DBText35, DBText42}) c->Top = topo;
    };
    const auto mostra = [](std::initializer_list<ui::Control*> cs, bool v) {
        for (ui::Control* c : cs) c->SetVisible(v);
    };
    // One statement brings the symbols of all the currencies involved. SqlMoedasPagamento is
    // embedded as an inline view, so its parameter name has to be the one bound here, and the
    // fields are read below by position, 0 to 4, in the order of this SELECT.
    db::ResultSet r = db::database("Data_Base")
                          .query("SELECT /*PRG #4044*/\n"
                                 "       (SELECT i.cifra FROM korva_fin.indice i WHERE i.codigo_indice = c.moeda_nacional) cifra_nacional,\n"
                                 "       (SELECT i.cifra FROM korva_fin.indice i WHERE i.codigo_indice = c.moeda_estrangeira1) cifra_estrangeira1,\n"
                                 "       c.conta_moeda_internacional,\n"
                                 "       (SELECT i.cifra FROM korva_fin.indice i WHERE i.codigo_indice = m.moeda_internacional1) cifra_internacional1,\n"
                                 "       (SELECT i.cifra FROM korva_fin.indice i WHERE i.codigo_indice = m.moeda_internacional2) cifra_internacional2\n"
                                 "  FROM korva.config_korva c, (" +
                                     std::string(SqlMoedasPagamento()) + ") m",
                                 {{"sequencial_titulo_pagar", valor(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value())}});
    // Without a configuration row the join gives nothing, so no symbol is known: the foreign line
    // is hidden, the open amount moves up and the panel shrinks to fit, 68 + 15 = 83.
    if (r.rows.empty()) {
        mostra({LbEstrangeira1, DBText27, DBText41}, false);
        linhaAberto(68);
        Panel3->Height = 83;
        return;
    }
    const auto& l = r.rows.front();
    // Example: the symbol "US$" becomes " (US$) " behind a caption.
    const auto sufixo = [](const std::string& cifra) { return " (" + cifra + ") "; };
    const std::string nacional = textoOuVazio(l[0]), estrangeira1 = textoOuVazio(l[1]);
    // A NULL setting counts as 0, as in SqlResumoPagamento, so captions and totals follow the same
    // rule.
    const double contaInternacional = l[2].isNull() ? 0 : l[2].asDouble();
    const std::string internacional1 = textoOuVazio(l[3]), internacional2 = textoOuVazio(l[4]);
    // The symbol is added to whatever the caption holds now, so this method expects the captions
    // as the form was designed; each further run on the same form would add the symbol again.
    lbMoedaNacional->SetCaption(lbMoedaNacional->Caption() + sufixo(nacional));
    // The title's own symbol is the starting caption, or blank when the browse query has no CIFRA
    // column; for a foreign title the block below replaces it.
    lbMoedaEstrangeira->SetCaption(t.FindField("CIFRA") ? t.FieldByName("CIFRA").AsString() : "");
    const data::Variant indice = t.FieldByName("CODIGO_INDICE").Value();
    // The same test as in PaineisMoedaTitulo, with a missing currency again read as national.
    if (!indice.IsNull() && indice.AsFloat() != MoedaNacional()) {
        AjustaPainelMoedas(true);
        lbMoedaEstrangeira->SetCaption(CifraMoeda(indice));
    } else {
        AjustaPainelMoedas(false);
    }
    // First case: no foreign currency is configured and none was paid in, so there are no foreign
    // totals to show and the open amount takes their line.
    if (estrangeira1.empty() && contaInternacional == 0 && internacional1.empty() && internacional2.empty()) {
        mostra({LbEstrangeira1, LbEstrangeira2, DBText27, DBText41}, false);
        linhaAberto(68);
        Panel3->Height = 83;
    } else if (contaInternacional != 1 && internacional1.empty() && internacional2.empty()) {
        // Second case: nothing was paid in a foreign currency and the setting isn't 1, so the line
        // is named after the configured currency. The open amount goes below it, and the panel
        // grows to 94 + 16 = 110.
        LbEstrangeira1->SetCaption(LbEstrangeira1->Caption() + sufixo(estrangeira1));
        LbEstrangeira1->SetVisible(true);
        LbEstrangeira2->SetVisible(false);
        linhaAberto(94);
        Panel3->Height = 110;
    } else {
        // Last case: a foreign currency was paid in, or the setting is 1. From here the labels
        // carry the symbols of the currencies actually paid in, not the configured one.
        lbMoedaEstrangeira->SetCaption(lbMoedaEstrangeira->Caption() + sufixo(internacional1));
        // Each currency switches its own label and values. Example: with "US$" and no second
        // currency, um is true and dois false, so the first group shows as "(US$)" and the second
        // is hidden.
        const bool um = !internacional1.empty(), dois = !internacional2.empty();
        if (um) LbEstrangeira1->SetCaption(LbEstrangeira1->Caption() + sufixo(internacional1));
        mostra({LbEstrangeira1, DBText27, DBText41}, um);
        if (dois) LbEstrangeira2->SetCaption(LbEstrangeira2->Caption() + sufixo(internacional2));
        mostra({LbEstrangeira2, DBText15, DBText43}, dois);
        // One visible currency is enough to push the open amount down to 94; with neither, which
        // happens when the setting is 1 and there were no foreign payments, it stays at 68.
        linhaAberto(um || dois ? 94 : 68);
    }
}

// The conversion the title was an origin or a destination of (show step 18).
void TF_Titulo_Pagar_Detalhe::ReabreConversoes() {
    const data::Variant chave = browse_.Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value();
    // The title may stand on either side of a conversion, so both columns are searched with the
    // same value. Only one conversion number is taken, even when several items match.
    const db::Value conversao = db::database("Data_Base")
                                    .scalar("SELECT SEQUENCIAL_CONVERSAO\n"
                                            "FROM KORVA_FIN.ITEM_CONVERSAO_PAGAR\n"
                                            "WHERE SEQUENCIAL_TITULO_ORIGEM = :SEQUENCIAL_TITULO\n"
                                            "OR SEQUENCIAL_TITULO_DESTINO = :SEQUENCIAL_TITULO",
                                            {{"SEQUENCIAL_TITULO", valor(chave)}});
    // Without a conversion the number 0 is used, so the two queries are still reopened and don't
    // keep the rows of the title shown before.
    const std::string numero = conversao.isNull() ? "0" : db::oracleNumberText(conversao.asDouble());
    // Both queries get the same conversion number, so the user sees both sides of it whichever
    // side this title is on.
    for (data::Query* q : {&Q_ConversaoOrigem, &Q_ConversaoDestino}) {
        q->Close();
        q->ParamByName("SEQUENCIAL_CONVERSAO").SetAsString(numero);
        q->Open();
        if (data::Field* f = q->FindField("Valor")) f->DisplayFormat = ",0.00;-,0.00";
    }
    // The destination side alone decides whether the tab appears; rows found only on the origin
    // side don't show it.
    tbs_Conversao->SetVisible(!Q_ConversaoDestino.IsEmpty());
    tbs_Conversao->TabVisible = !Q_ConversaoDestino.IsEmpty();
}

// Reloads the cancelled electronic payments for the browse row's title.
void TF_Titulo_Pagar_Detalhe::ReabreCancelamentosPagFor() {
    Q_HistoricoCancelamentoPagFor.Close();
    Q_HistoricoCancelamentoPagFor.ParamByName("sequencial_titulo_pagar")
        .SetValue(browse_.Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_HistoricoCancelamentoPagFor.Open();
    // The tab is offered only when there is something cancelled to list, and the test has to
    // follow Open because it depends on the new rows.
    TabSheet7->SetVisible(!Q_HistoricoCancelamentoPagFor.IsEmpty());
    TabSheet7->TabVisible = !Q_HistoricoCancelamentoPagFor.IsEmpty();
}

// The menu item follows the button's state: calling the click handler directly would ignore a
// disabled b_imprimir.
void TF_Titulo_Pagar_Detalhe::MenuItem6Click(ui::Component* sender) {
    if (b_imprimir->Enabled()) b_imprimirClick(sender);
}

// "Histórico Pagamento": one line per history row under the browse row's title, the totals at the end.
void TF_Titulo_Pagar_Detalhe::b_imprimirClick(ui::Component*) {
    // Active is tested first, so IsEmpty is only asked of an open query.
    if (!Q_Baixa.Active() || Q_Baixa.IsEmpty()) {
        ui::MessageDlg("Não há Dados para Imprimir! ", ui::mtInformation, {ui::mbOK});
        // Abort leaves the handler by a silent exception, so nothing below runs without history
        // rows.
        ui::Abort();
    }
    data::Query& t = browse_.Q_TituloPagar;
    // Takes the text as the browse shows it, with the field's own formatting, which suits names
    // and dates; a column the browse query lacks prints blank.
    const auto campo = [&t](const char* c) -> std::string {
        data::Field* f = t.FindField(c);
        return f ? f->DisplayText() : "";
    };
    // A null or missing amount prints blank, so it can be told from a real 0.00.
    const auto valorTitulo = [&t](const char* c) {
        data::Field* f = t.FindField(c);
        return f && !f->IsNull() ? data::FormatFloat(kFormatoValor, f->AsFloat()) : "";
    };
    // The same for another data set, which may be closed or empty: the totals query need not be
    // open for the report to print.
    const auto valorDe = [](data::DataSet& ds, const char* c) {
        data::Field* f = ds.Active() && !ds.IsEmpty() ? ds.FindField(c) : nullptr;
        return f && !f->IsNull() ? data::FormatFloat(kFormatoValor, f->AsFloat()) : "";
    };
    // Declared before the report, which keeps only its address, so that the source outlives it.
    print::DataSetSource fonte(Q_Baixa);
    print::Report RB_Relatorio;
    RB_Relatorio.name = "RB_Relatorio";
    RB_Relatorio.title = "Histórico Pagamento";
    RB_Relatorio.page = print::PageSetup::A4();
    // 6.35 mm is a quarter of an inch: 6.35 / 25.4 * 96 = 24 units on each side.
    RB_Relatorio.page.marginLeft = RB_Relatorio.page.marginRight = mm(6.35);
    RB_Relatorio.page.marginTop = RB_Relatorio.page.marginBottom = mm(6.35);
    RB_Relatorio.data = &fonte;
    auto& cabecalho = RB_Relatorio.AddBand(print::BandKind::PageHeader, 130, "ppHeaderBand1");
    // Only an empty frame for now; beforePrint finds it by the name ppImage1 and fills it. It is
    // 120 wide, and the header texts start at 130 to clear it.
    cabecalho.Add(print::Element::Picture("", 0, 0, 120, 50).Named("ppImage1"));
    cabecalho.Add(print::Element::Label("Histórico Pagamento", 130, 0, 500, 24).Named("ppLabelTitulo").Bold());
    cabecalho.Add(print::Element::Label("Empresa:", 130, 28, 80));
    cabecalho.Add(print::Element::Label(campo("RAZAO_SOCIAL_EMPRESA"), 210, 28, 500));
    cabecalho.Add(print::Element::Label("Fornecedor:", 130, 46, 80));
    cabecalho.Add(print::Element::Label(campo("RAZAO_SOCIAL_FORNECEDOR"), 210, 46, 500));
    cabecalho.Add(print::Element::Label("Vencimento:", 130, 64, 80));
    cabecalho.Add(print::Element::Label(campo("DATA_VENCIMENTO"), 210, 64, 100));
    cabecalho.Add(print::Element::Label("N° Título:", 320, 64, 70));
    cabecalho.Add(print::Element::Label(campo("NUMERO_TITULO"), 390, 64, 120));
    cabecalho.Add(print::Element::Label("Valor:", 520, 64, 50));
    cabecalho.Add(print::Element::Label(valorTitulo("VALOR"), 570, 64, 100));
    // One table drives both the column titles and the detail fields, so the two can't drift apart.
    // The last column ends at 654 + 80 = 734; an upright A4 page is about 794 units wide, less 48
    // of margins about 746, so only some 12 units are left for a wider or further column.
    const struct {
        const char* titulo;
        const char* campo;
        double esquerda, largura;
        bool valor;
    } colunas[] = {{"Conc.", "CONCILIADO", 0, 30, false},       {"Data", "DATA", 30, 62, false},
                   {"Tipo", "CODIGO_TIPO_BAIXA", 92, 36, false}, {"Moeda", "CIFRA", 128, 36, false},
                   {"Bruto", "VALOR_BRUTO", 164, 62, true},      {"Acréscimos", "ACRESCIMOS", 226, 62, true},
                   {"Descontos", "DESCONTOS", 288, 62, true},    {"Líquido", "VALOR_LIQUIDO", 350, 62, true},
                   {"Banco", "CODIGO_BANCO", 412, 36, false},    {"Agência", "CODIGO_AGENCIA", 448, 46, false},
                   {"Conta", "NUMERO_CONTA", 494, 60, false},    {"Documento", "DOCUMENTO", 554, 100, false},
                   {"Usuário", "USUARIO", 654, 80, false}};
    for (const auto& c : colunas) {
        auto e = print::Element::Label(c.titulo, c.esquerda, 108, c.largura).Bold();
        // The titles of amount columns are aligned right, like the figures printed under them.
        if (c.valor) e.Aligned(print::Align::Right);
        cabecalho.Add(e);
    }
    auto& detalhe = RB_Relatorio.AddBand(print::BandKind::Detail, 17, "ppDetailBand1");
    for (const auto& c : colunas) {
        // Only amount columns get the number format; the others pass an empty one.
        auto e = print::Element::DataText(c.campo, c.esquerda, 0, c.largura, c.valor ? kFormatoValor : "");
        if (c.valor) e.Aligned(print::Align::Right);
        detalhe.Add(e);
    }
    // 32 mm is about 121 units, and the lowest line starts at 26.194 mm, about 99, so it still
    // fits in the band.
    auto& resumo = RB_Relatorio.AddBand(print::BandKind::Summary, mm(32), "ppSummaryBand1");
    // The heights are in millimetres, about 16 units apart: 9.26 mm is 35 and 13.494 mm is 51. The
    // last member makes the element names, so the two lines with the same text "Liquidado" can
    // still be told apart.
    const struct {
        const char* rotulo;
        std::string valor;
        double topo;
        const char* nome;
    } linhas[] = {{"Original", valorTitulo("VALOR"), 9.26, "Original"},
                  {"Atualizado", valorTitulo("VALOR_LIQUIDO"), 13.494, "Atualizado"},
                  {"Liquidado", valorDe(Q_Resumo, "VALOR_LIQUIDADO_N"), 17.727, "Liquidado"},
                  {"Liquidado", valorDe(Q_Resumo, "VALOR_LIQUIDADO1_E"), 21.96, "Liquidado2"},
                  {"Em Aberto", valorDe(Q_Baixa, "VALOR_ABERTO"), 26.194, "EmAberto"}};
    for (const auto& l : linhas) {
        resumo.Add(print::Element::Label(l.rotulo, 450, mm(l.topo), 120).Named(std::string("lbl") + l.nome));
        resumo.Add(print::Element::Label(l.valor, 570, mm(l.topo), 150).Named(std::string("val") + l.nome).Aligned(print::Align::Right));
    }
    // The paper follows the screen: when neither the foreign label nor its value is visible, the
    // foreign total is left out here too.
    if (!LbEstrangeira1->Visible() && !DBText27->Visible()) {
        // These names are built from "lbl" or "val" and the table's last member. The result of
        // Find is used without a test, so a renamed line must be renamed here as well.
        resumo.Find("lblLiquidado2")->visible = false;
        resumo.Find("valLiquidado2")->visible = false;
        // The open amount moves up into the place of the hidden line, 21.96 mm, so no gap is left.
        resumo.Find("lblEmAberto")->top = mm(21.96);
        resumo.Find("valEmAberto")->top = mm(21.96);
    }
    auto& rodape = RB_Relatorio.AddBand(print::BandKind::PageFooter, 20, "ppFooterBand1");
    rodape.Add(print::Element::Label("KORVA - Sistemas Corporativos (RB)", 0, 2, 300));
    rodape.Add(print::Element::System(print::SystemVariable::DateTime, "Emissão : ", 300, 2, 200));
    rodape.Add(print::Element::System(print::SystemVariable::PageNofM, "", 600, 2, 120).Aligned(print::Align::Right));
    // The logo is fetched when printing starts, through the report passed in, so the handler holds
    // no reference to this method's variables.
    RB_Relatorio.beforePrint = [](print::Report& r) {
        // The company's logo in the header; a logo that cannot be read leaves the picture empty.
        print::Element* logo = r.Find("ppImage1");
        // A picture that is already filled is kept, so printing again from the preview doesn't
        // load the logo a second time.
        if (!logo || !logo->visible || !logo->picture.empty()) return;
        try {
            if (auto bytes = shell::LogotipoEmpresa()) logo->picture.assign(bytes->begin(), bytes->end());
        } catch (...) {
        }
    };
    // Declared last and so destroyed first: the preview form is gone before the report and its
    // data source are.
    ui::Freed<shell::forms::TF_Preview> previa(ui::createForm<shell::forms::TF_Preview>(this));
    // The report and its source are local, so the preview must be finished with them when Execute
    // returns.
    previa->Execute(RB_Relatorio);
}

}  // namespace payables
