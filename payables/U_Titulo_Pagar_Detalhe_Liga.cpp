// The controls, statements and events of the detail form's values, costs, origin and instalments,
// set up once when the form is created.
#include <tuple>
#include <utility>

#include "payables/AuxiliaresTitulo.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/ui/DBControls.h"
#include "shell/U_KORVA.h"
#include "shell/forms/RotulosCampos.h"

namespace payables {

namespace {

// Only the commitment (E) is joined without (+), so a cost row whose CODIGO_EMPENHO is empty or
// unknown drops out of the list, while one without a cost object or history stays. The DECODE
// keeps an absent cost object empty; Oracle treats null as an empty string when joining text, so
// without it the cell would read "() ". With code 12 and description Frota the cell reads "(12)
// Frota".
const char* const kCustoTitulo =
    "SELECT /*PRG #4044*/ C.SEQUENCIAL_TITULO_PAGAR, C.ID_CUSTO_TITULO_PAGAR, C.CODIGO_OBJETO_CUSTO, C.VALOR, C.CODIGO_EMPENHO,\n"
    "       C.ORIGEM,\n"
    "       DECODE(C.CODIGO_OBJETO_CUSTO, NULL, NULL, '(' || TRIM(C.CODIGO_OBJETO_CUSTO) || ') ' || TRIM(O.DESCRICAO)) "
    "DESCRICAO_OBJETO_CUSTO,\n"
    "       '(' || TRIM(E.CODIGO_EMPENHO) || ') ' || TRIM(E.DESCRICAO) DESCRICAO_EMPENHO,\n"
    "       C.OBSERVACAO, C.ID_HISTORICO, H.CODIGO_HISTORICO, H.DESCRICAO DESCRICAO_HISTORICO\n"
    "  FROM KORVA_FIN.CUSTO_TITULO_PAGAR C, KORVA_GER.OBJETO_CUSTO O, KORVA_GER.EMPENHO E, KORVA_FIS.HISTORICO H\n"
    " WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
    "   AND O.CODIGO_OBJETO_CUSTO (+) = C.CODIGO_OBJETO_CUSTO\n"
    "   AND E.CODIGO_EMPENHO = C.CODIGO_EMPENHO\n"
    "   AND H.ID_HISTORICO (+) = C.ID_HISTORICO\n"
    " ORDER BY C.CODIGO_OBJETO_CUSTO";

// Leading columns of the three branches in sqlNotaEntrada. UNION ALL matches columns by position,
// so a change here reaches all three together. The text ends in a comma, so a branch must go on
// with VALOR_PAGO, ADIANTAMENTO and ORDEM_COMPRA in that order, and it must use the aliases N and
// CAT.
const char* const kNotaEntradaColunas =
    "N.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA, N.ESPECIE, N.SERIE, N.DATA_ENTRADA, N.DATA_EMISSAO,\n"
    "       CAT.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || CAT.DESCRICAO DESC_CATEGORIA, N.VALOR_TOTAL,\n";

// Builds the invoice list of a title from three routes: the invoice named on the title itself, the
// invoices reached through VENCIMENTOS_NOTA, and those reached through a settlement (ACERTO). The
// first route requires that the invoice has no VENCIMENTOS_NOTA rows and the second reads exactly
// those rows, so one invoice can't come from both. UNION ALL would not remove such a repeat, so
// these exclusions have to stay in step.
std::string sqlNotaEntrada() {
    // Used by the first two branches; the third builds its own ORDEM_COMPRA from the cattle
    // order's id and date. SUBSTR cuts the joined order text at 250 characters.
    const std::string oc =
        "       SUBSTR(KORVA_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA(NVL(N.SEQUENCIAL_NOTA_ENTRADA,0)),1,250) ORDEM_COMPRA\n";
    // Keeps titles that belong to a settlement out of the first two branches, since the third
    // lists them. It refers to the alias T, which is why the second branch joins TITULO_PAGAR
    // although it selects nothing from it.
    const std::string semAcerto =
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_PEC.ACERTO_FORMA_PAGAMENTO AFP WHERE AFP.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n";
    // ADIANTAMENTO is worked out differently on each route. On the title's own invoice it is the
    // title's value if the title is an advance without VENCIMENTOS_NOTA rows, otherwise 0. Through
    // VENCIMENTOS_NOTA it is what advance titles paid on that invoice: if an advance covered 300
    // and this title 700, the row shows 700 paid and 300 advance. Through a settlement it is the
    // advance total of the whole settlement, repeated on each of its invoices.
    return std::string("SELECT * FROM(\n") +
           "SELECT /*PRG #4044*/ " + kNotaEntradaColunas +
           "       N.VALOR_TOTAL VALOR_PAGO,\n"
           "       CASE WHEN T.ORIGEM = 'A' AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V2\n"
           "             WHERE V2.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) THEN T.VALOR ELSE 0 END ADIANTAMENTO,\n" +
           oc +
           "  FROM KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.CATEGORIA_NOTA_ENTRADA CAT\n"
           " WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
           "   AND N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA\n"
           "   AND CAT.SEQUENCIAL_CATEGORIA_ENTRADA (+) = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
           "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)\n" +
           semAcerto +
           "UNION ALL\n"
           "SELECT " + kNotaEntradaColunas +
           "       VN.VALOR_PAGO,\n"
           "       NVL((SELECT SUM(V2.VALOR_PAGO) FROM KORVA_MAT.VENCIMENTOS_NOTA V2, KORVA_FIN.TITULO_PAGAR T2\n"
           "             WHERE V2.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
           "               AND T2.SEQUENCIAL_TITULO_PAGAR = V2.SEQUENCIAL_TITULO_PAGAR AND T2.ORIGEM = 'A'),0) ADIANTAMENTO,\n" +
           oc +
           "  FROM KORVA_MAT.VENCIMENTOS_NOTA VN, KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.CATEGORIA_NOTA_ENTRADA CAT\n"
           " WHERE VN.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
           "   AND T.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR\n"
           "   AND N.SEQUENCIAL_NOTA_ENTRADA = VN.SEQUENCIAL_NOTA_ENTRADA\n"
           "   AND CAT.SEQUENCIAL_CATEGORIA_ENTRADA (+) = N.SEQUENCIAL_CATEGORIA_ENTRADA\n" +
           semAcerto +
           "UNION ALL\n"
           "SELECT " + kNotaEntradaColunas +
           "       N.VALOR_TOTAL VALOR_PAGO,\n"
           "       NVL((SELECT SUM(A1.VALOR_ADIANTAMENTO) FROM KORVA_PEC.ACERTO_FORMA_PAGAMENTO A1 WHERE A1.ID_ACERTO = A.ID_ACERTO),0)"
           " ADIANTAMENTO,\n"
           "       A.ID_ORDEM_COMPRA_GADO || ' - ' || TO_CHAR(OCG.DATA,'DD/MM/YYYY') ORDEM_COMPRA\n"
           "  FROM KORVA_PEC.ACERTO A, KORVA_PEC.ACERTO_NOTA_FISCAL ANF, KORVA_PEC.ACERTO_FORMA_PAGAMENTO AFP,\n"
           "       KORVA_PEC.ORDEM_COMPRA_GADO OCG, KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.CATEGORIA_NOTA_ENTRADA CAT\n"
           " WHERE AFP.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
           "   AND A.ID_ACERTO = AFP.ID_ACERTO\n"
           "   AND ANF.ID_ACERTO = A.ID_ACERTO\n"
           "   AND OCG.ID_ORDEM_COMPRA_GADO (+) = A.ID_ORDEM_COMPRA_GADO\n"
           "   AND N.SEQUENCIAL_NOTA_ENTRADA = ANF.SEQUENCIAL_NOTA_ENTRADA\n"
           "   AND CAT.SEQUENCIAL_CATEGORIA_ENTRADA (+) = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
           ")";
}

// The conditions every compensation source shares: an advance not refused, with cost rows of a
// commitment, that is no trip advance.
const char* const kAdiantamento =
    "   AND TP.SEQUENCIAL_TITULO_PAGAR = :CHAVE\n"
    "   AND TP.ORIGEM = 'A'\n"
    "   AND TP.SITUACAO_APROVACAO <> 'R'\n"
    "   AND EXISTS (SELECT 1 FROM KORVA_FIN.CUSTO_TITULO_PAGAR CT, KORVA_GER.EMPENHO EM\n"
    "                WHERE CT.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR AND EM.CODIGO_EMPENHO = CT.CODIGO_EMPENHO)\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.ADIANTAMENTO_VIAGEM AV WHERE AV.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)\n";

// Builds the one-line balance of an advance. The inner branches deliver three columns by position
// (title value, compensated, repaid) and the outer query adds them up: an advance of 1000 with 600
// compensated and 150 repaid gives SALDO 250. UNION ALL matters here, because UNION would merge
// two equal payments of 100 into one. The result is a single row only while the branches give the
// same VALOR_ADIANTAMENTO, as that column is the grouping key.
std::string sqlCompensacao() {
    // A std::string, not the bare pointer, so that + can join it to the literals on either side.
    // The text begins with AND, so a branch that uses it must already have a WHERE.
    const std::string a = kAdiantamento;
    // Repaid is the receivable's value less what is still open: 200 with 50 open counts 150. The
    // occurrence branch counts whatever VENCIMENTOS_NOTA has not covered, so 1000 with 600 covered
    // adds 400 and uses up the rest. The single-invoice branch is capped by LEAST: against an
    // advance of 1000, an invoice of 700 counts 700 and one of 1200 counts 1000. The TIPO BAIXA
    // branch filters by :CHAVE alone. The last branch supplies a row for an unused advance, whose
    // nulls NVL turns into 0, leaving the full value as balance.
    return "SELECT /*PRG #4044*/ X.VALOR_ADIANTAMENTO, SUM(NVL(X.COMPENSADO,0)) T_COMPENSADO, SUM(NVL(X.RESARCIDO,0)) T_RESARCIDO,\n"
           "       X.VALOR_ADIANTAMENTO - SUM(NVL(X.COMPENSADO,0)) - SUM(NVL(X.RESARCIDO,0)) SALDO\n"
           "  FROM (\n"
           "/*TITULOS RESARCIDOS*/\n"
           "SELECT AF.VALOR_ADIANTAMENTO VALOR_ADIANTAMENTO, 0 COMPENSADO,\n"
           "       TR.VALOR - KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(TR.SEQUENCIAL_TITULO_RECEBER, SYSDATE) RESARCIDO\n"
           "  FROM KORVA_FIN.TITULO_PAGAR TP, KORVA_FIN.ADIANTAMENTO_FORNECEDOR AF, KORVA_FIN.ADIANTAMENTO_RESARCIMENTO AR,\n"
           "       KORVA_FIN.TITULO_RECEBER TR\n"
           " WHERE AF.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR\n"
           "   AND AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR\n"
           "   AND TR.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER\n" +
           a +
           "UNION ALL\n/*COMPENSADOS*/\n"
           "SELECT TP.VALOR, VN.VALOR_PAGO, 0\n"
           "  FROM KORVA_FIN.TITULO_PAGAR TP, KORVA_MAT.VENCIMENTOS_NOTA VN\n"
           " WHERE VN.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR\n" +
           a +
           "UNION ALL\n/*COMPENSADO COM OCORRENCIA*/\n"
           "SELECT TP.VALOR, TP.VALOR - NVL((SELECT SUM(VN.VALOR_PAGO) FROM KORVA_MAT.VENCIMENTOS_NOTA VN\n"
           "                                   WHERE VN.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR),0), 0\n"
           "  FROM KORVA_FIN.TITULO_PAGAR TP\n"
           " WHERE EXISTS (SELECT 1 FROM KORVA_FIN.HISTORICO_OCORRENCIA HO, KORVA_FIN.PARAMETROS PA\n"
           "                WHERE HO.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR AND PA.CODIGO_EMPRESA = TP.CODIGO_EMPRESA\n"
           "                  AND HO.ID_OCORRENCIA_PAGAR = PA.OCORRENCIA_ADIANTAMENTO)\n" +
           a +
           "UNION ALL\n/*COMPENSADOS COM UMA NOTA*/\n"
           "SELECT TP.VALOR, LEAST(NVL(N.VALOR_TOTAL,0), TP.VALOR), 0\n"
           "  FROM KORVA_FIN.TITULO_PAGAR TP, KORVA_MAT.NOTA_ENTRADA N\n"
           " WHERE N.SEQUENCIAL_NOTA_ENTRADA = TP.SEQUENCIAL_NOTA_ENTRADA\n"
           "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)\n" +
           a +
           "UNION ALL\n/*COMPENSADOS TIPO BAIXA*/\n"
           "SELECT TP.VALOR, P.VALOR_PAGO, 0\n"
           "  FROM KORVA_FIN.TITULO_PAGAR TP, KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P\n"
           " WHERE P.SEQUENCIAL_TITULO_ADIANTAMENTO = TP.SEQUENCIAL_TITULO_PAGAR\n"
           "   AND TP.SEQUENCIAL_TITULO_PAGAR = :CHAVE\n"
           "UNION ALL\n"
           "SELECT TP.VALOR, NULL, NULL\n"
           "  FROM KORVA_FIN.TITULO_PAGAR TP\n"
           " WHERE TP.SEQUENCIAL_NOTA_ENTRADA IS NULL\n"
           "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)\n"
           "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.ADIANTAMENTO_FORNECEDOR AF, KORVA_FIN.ADIANTAMENTO_RESARCIMENTO AR\n"
           "                    WHERE AF.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR\n"
           "                      AND AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR)\n" +
           a + ") X\n GROUP BY X.VALOR_ADIANTAMENTO";
}

}  // namespace

// Meant to run once per form. It wraps the existing OnDataChange and OnCommit handlers, so a
// second call would wrap them again and run RG_OrigemChange twice for one change. It only creates,
// binds and hooks up; the queries are opened later, by the show steps chained at the end and by
// the handlers.
void TF_Titulo_Pagar_Detalhe::LigaValoresCustosOrigemParcelas() {
    data::DataSource* ds = &browse_.DS_TituloPagar;
    // Creates a read-only text bound to one field and returns it, so that the caller can keep the
    // pointer in its member.
    const auto texto = [&](const std::string& nome, ui::Control* pai, data::DataSource* fonte, const std::string& campo) {
        auto* t = cria<ui::DBText>(this, nome, pai);
        t->SetDataSource(fonte);
        t->SetDataField(campo);
        return t;
    };

    // The origin group, rebuilt before it reads its field again: the academic choice only where it is used.
    if (int(shell::TextoParaFloat(shell::LerConfiguracao("utiliza_academico").AsString(), 0)) == 1) {
        // Items and Values are parallel lists: the caption at one position stands for the letter
        // at the same position, so both must change together.
        RG_Origem->Items = {"Notas de Entradas", "Contratos", "Adiantamento", "Outras Despesas",
                            "Previsões",         "Acadêmico", "Conversão",    "Folha Pagamento"};
        // The academic choice sits at position 5 and pushes "O" and "L" from 5 and 6 to 6 and 7.
        // Code that needs those two has to look the position up, while the first five letters keep
        // theirs in both lists.
        RG_Origem->Values = {"M", "T", "A", "D", "P", "C", "O", "L"};
    } else {
        RG_Origem->Items = {"Notas de Entradas", "Contratos", "Adiantamento", "Outras Despesas",
                            "Previsões",         "Conversão", "Folha Pagamento"};
        RG_Origem->Values = {"M", "T", "A", "D", "P", "O", "L"};
    }
    RG_Origem->SetDataField("ORIGEM");
    RG_Origem->OnEnter = [this](ui::Component* s) { RG_OrigemEnter(s); };
    RG_Origem->OnClick = [this](ui::Component* s) { RG_OrigemClick(s); };
    RG_Origem->OnExit = [this](ui::Component* s) { RG_OrigemExit(s); };
    // The previous handler is moved into the capture before the new one takes its place, and it
    // runs first. A null field means that no single field is named, as when the record changes, so
    // the origin is then treated as changed too. Edits of other fields do not reach
    // RG_OrigemChange.
    ds->OnDataChange = [this, antes = std::move(ds->OnDataChange)](data::DataSource& fonte, data::Field* f) {
        if (antes) antes(fonte, f);
        if (!f || f->FieldName() == "ORIGEM") RG_OrigemChange(RG_Origem);
    };

    // "Documento": the read-only values, the quotation of the day and the exchange closing.
    Label45 = cria<ui::Label>(this, "Label45", TabSheet1, "Cotação Dia");
    DBText28 = texto("DBText28", TabSheet1, ds, "COTACAO_DIA");
    DBText26 = texto("DBText26", TabSheet1, ds, "ABATIMENTO");
    DBText7 = texto("DBText7", TabSheet1, ds, "VALOR_ATUALIZADO");
    DBText5 = texto("DBText5", TabSheet1, ds, "DESCRICAO_INDICE");
    pnlFechamentoCambio = cria<ui::Panel>(this, "pnlFechamentoCambio", TabSheet1, "Fechamento Câmbio");
    cxDBDateEdit1 = cria<ui::DBDateEdit>(this, "cxDBDateEdit1", pnlFechamentoCambio);
    cxDBDateEdit1->SetDataSource(ds);
    cxDBDateEdit1->SetDataField("DATA_FECHAMENTO_CAMBIO");
    DBEdit3 = cria<ui::DBEdit>(this, "DBEdit3", pnlFechamentoCambio);
    DBEdit3->SetDataSource(ds);
    DBEdit3->SetDataField("VALOR_FECHAMENTO_CAMBIO");
    // The quotation label and value start hidden; show step 8 decides for the current title
    // whether they appear.
    Label45->SetVisible(false);
    DBText28->SetVisible(false);
    // The users of the title as the list reads them: its creator, the latest endorsement ("Visto") and
    // approval with their times, and its redirection.
    for (auto [alvo, nome, campo, caption] :
         {std::tuple{&DBTextUsuarioCriacao, "DBTextUsuarioCriacao", "USUARIO_CRIACAO", "Usuário Criação"},
          std::tuple{&DBTextUsuarioVisto, "DBTextUsuarioVisto", "USUARIO_VISTO", "Visto"},
          std::tuple{&DBTextDataVisto, "DBTextDataVisto", "DATA_VISTO", "Data Visto"},
          std::tuple{&DBTextUsuarioAprovacao, "DBTextUsuarioAprovacao", "USUARIO_APROVACAO", "Aprovação"},
          std::tuple{&DBTextDataAprovacao, "DBTextDataAprovacao", "DATA_APROVACAO", "Data Aprovação"},
          std::tuple{&DBTextUsuarioRedirecionamento, "DBTextUsuarioRedirecionamento", "USUARIO_REDIRECIONAMENTO", "Redirecionamento"},
          std::tuple{&DBTextDataRedirecionamento, "DBTextDataRedirecionamento", "DATA_HORA_REDIRECIONAMENTO", "Data Redirecionamento"}}) {
        *alvo = texto(nome, TabSheet1, ds, campo);
        // The label comes after the assignment because it is handed the control that *alvo now
        // points to. Its name derives from the control's, for example lbl_DBTextDataVisto.
        shell::forms::rotulo(this, std::string("lbl_") + nome, *alvo, caption);
    }

    // The database package computes the value, so the rule for it is not repeated here.
    // TRUNC(SYSDATE) passes today's date without the time of day, so the argument is the same at
    // any hour of one day.
    Q_ValorAtualizado.SQL().SetText(
        "select /* PRG #4044 */ KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE) )  "
        "valor_atualizado\n  from korva_fin.titulo_pagar t\n where t.sequencial_titulo_pagar = :sequencial_titulo_pagar");
    // For a contract title (origin 'T') VALOR_CAMBIO returns the :VALOR passed in; for the other
    // origins it is the index value of :HOJE. COTACAO_HOJE is the index value of that day in both
    // cases. With 'T', :VALOR 5.10 and a value of 5.40 for the day, the row holds 5.10 and 5.40.
    // Selecting from DUAL gives exactly one row.
    Q_Cotacao.SQL().SetText(
        "SELECT DECODE(:ORIGEM, 'T', :VALOR, KORVA_FIN.VALOR_INDICE(:CODIGO_INDICE,:HOJE)) VALOR_CAMBIO,\n"
        "KORVA_FIN.VALOR_INDICE(:CODIGO_INDICE,:HOJE) COTACAO_HOJE\nFROM DUAL");
    // Show step 10 reopens this query without setting its parameters, so BeforeOpen is the hook
    // that runs in time to fill them.
    Q_Cotacao.BeforeOpen = [this](data::DataSet& d) { Q_CotacaoBeforeOpen(d); };
    Q_Cotacao.AfterOpen = [this](data::DataSet& d) { Q_CotacaoAfterOpen(d); };

    DBDateEdit2->OnExit = [this](ui::Component* s) { DBDateEdit2Exit(s); };
    DBDateEdit3->OnExit = [this](ui::Component* s) { DBDateEdit3Exit(s); };
    // Shares its handler with DBEdit8, as DBEdit3 shares DBEdit7Exit below. A change to either
    // handler therefore affects two controls, and the handler must not assume which of them was
    // left.
    DBDateEdit4->OnExit = [this](ui::Component* s) { DBEdit8Exit(s); };
    DBEdit8->OnExit = [this](ui::Component* s) { DBEdit8Exit(s); };
    DBEdit7->OnExit = [this](ui::Component* s) { DBEdit7Exit(s); };
    DBEdit3->OnExit = [this](ui::Component* s) { DBEdit7Exit(s); };
    dbMultaPerc->OnExit = [this](ui::Component* s) { dbMultaPercExit(s); };
    dbMoraPerc->OnExit = [this](ui::Component* s) { dbMoraPercExit(s); };
    DBEdit9->OnExit = [this](ui::Component* s) { DBEdit9Exit(s); };
    DBEdit12->OnExit = [this](ui::Component* s) { DBEdit12Exit(s); };
    DBEdit16->OnExit = [this](ui::Component* s) { DBEdit16Exit(s); };
    AdrockDBCalcEdit4->OnExit = [this](ui::Component* s) { AdrockDBCalcEdit4Exit(s); };
    DBComboBox1->OnExit = [this](ui::Component* s) { DBComboBox1Exit(s); };
    dbEdtTaxaBoleto->OnExit = [this](ui::Component* s) { dbEdtTaxaBoletoExit(s); };
    DBEdit4->OnExit = [this](ui::Component* s) { DBEdit4Exit(s); };

    // "Distribuição Financeira".
    Q_Custo_Titulo_Pagar.SQL().SetText(kCustoTitulo);
    // An empty amount is stored as 0, so the sums over VALOR don't meet nulls from rows saved
    // here. ORIGEM is read by the select but written by neither the insert nor the update, so an
    // edit on this form leaves that column as it was.
    Upd_Custo_Titulo_Pagar.InsertSQL.SetText(
        "INSERT /*PRG #4044*/ INTO KORVA_FIN.CUSTO_TITULO_PAGAR\n"
        "  (SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR, ID_CUSTO_TITULO_PAGAR, OBSERVACAO, ID_HISTORICO)\n"
        "VALUES\n  (:SEQUENCIAL_TITULO_PAGAR, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO, DECODE(:VALOR,NULL,0,:VALOR), "
        ":ID_CUSTO_TITULO_PAGAR, :OBSERVACAO, :ID_HISTORICO)");
    // The row is found by the OLD_ value of its key and the key itself is not in the SET list, so
    // an edit can move a cost to another object or commitment but never change its identity.
    Upd_Custo_Titulo_Pagar.ModifySQL.SetText(
        "UPDATE /*PRG #4044*/ KORVA_FIN.CUSTO_TITULO_PAGAR\n"
        "   SET SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO,\n"
        "       CODIGO_EMPENHO = :CODIGO_EMPENHO, VALOR = DECODE(:VALOR,NULL,0,:VALOR), OBSERVACAO = :OBSERVACAO,\n"
        "       ID_HISTORICO = :ID_HISTORICO\n"
        " WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR");
    Upd_Custo_Titulo_Pagar.DeleteSQL.SetText(
        "DELETE /*PRG #4044*/ FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR");
    // The select joins four tables, so its rows are written through these three statements, which
    // touch CUSTO_TITULO_PAGAR only. The descriptions shown in the grid are never saved.
    Q_Custo_Titulo_Pagar.UpdateObject = &Upd_Custo_Titulo_Pagar;
    Q_Custo_Titulo_Pagar.AfterOpen = [](data::DataSet& d) {
        if (data::Field* f = d.FindField("VALOR")) f->DisplayFormat = "##,###,##0.00";
    };
    Q_Custo_Titulo_Pagar.AfterInsert = [this](data::DataSet& d) { Q_Custo_Titulo_PagarAfterInsert(d); };
    Q_Custo_Titulo_Pagar.BeforePost = [this](data::DataSet& d) { Q_Custo_Titulo_PagarBeforePost(d); };
    Q_Custo_Titulo_Pagar.AfterPost = [this](data::DataSet& d) { Q_Custo_Titulo_PagarAfterPost(d); };
    Q_Custo_Titulo_Pagar.BeforeDelete = [this](data::DataSet& d) { Q_Custo_Titulo_PagarBeforeDelete(d); };
    Q_Custo_Titulo_Pagar.AfterScroll = [this](data::DataSet& d) { Q_Custo_Titulo_PagarAfterScroll(d); };
    // T.VALOR is grouped rather than summed because the join repeats the title once per cost row.
    // A title of 1000 with costs of 300 and 450 gives 750 distributed and 250 still to distribute.
    // A title without cost rows returns no row at all, not a row of zeros, so whatever reads this
    // query must cope with an empty result.
    Q_Total_Custo.SQL().SetText(
        "SELECT /*PRG #4044*/ SUM(C.VALOR) VALOR_DISTRIBUIDO, T.VALOR - SUM(C.VALOR) A_DISTRIBUIR\n"
        "  FROM KORVA_FIN.CUSTO_TITULO_PAGAR C, KORVA_FIN.TITULO_PAGAR T\n"
        " WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
        "   AND C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
        " GROUP BY T.VALOR");
    Q_Total_Custo.AfterOpen = [this](data::DataSet& d) { Q_Total_CustoAfterOpen(d); };
    DS_Total_Custo.SetDataSet(&Q_Total_Custo);
    DBGrid2->Columns = {{"Valor", "VALOR", true, 90}, {"Objeto Custo", "DESCRICAO_OBJETO_CUSTO", true, 200},
                        {"Empenho", "DESCRICAO_EMPENHO", true, 200}};
    // Costs are not typed into the grid. A double click, the button and the popup entry all lead
    // to b_modificaClick, so the rules for changing a cost belong there.
    DBGrid2->ReadOnly = true;
    DBGrid2->OnDblClick = [this](ui::Component* s) { b_modificaClick(s); };
    DBGrid2->PopupMenu = PopupMenu2;
    b_adiciona->SetCaption("A&diciona");
    b_modifica->SetCaption("M&odifica");
    b_exclui->SetCaption("E&xclui");
    b_adiciona->OnClick = [this](ui::Component* s) { b_adicionaClick(s); };
    b_modifica->OnClick = [this](ui::Component* s) { b_modificaClick(s); };
    b_exclui->OnClick = [this](ui::Component* s) { b_excluiClick(s); };
    Adiciona1->OnClick = [this](ui::Component* s) { b_adicionaClick(s); };
    Modifica1->OnClick = [this](ui::Component* s) { b_modificaClick(s); };
    Exclui1->OnClick = [this](ui::Component* s) { b_excluiClick(s); };
    cria<ui::Label>(this, "Label24", TabSheet2, "Valor Título");
    DBText10 = texto("DBText10", TabSheet2, ds, "VALOR");
    cria<ui::Label>(this, "Label25", TabSheet2, "Distribuído");
    DBText11 = texto("DBText11", TabSheet2, &DS_Total_Custo, "VALOR_DISTRIBUIDO");
    cria<ui::Label>(this, "Label26", TabSheet2, "A Distribuir");
    DBText12 = texto("DBText12", TabSheet2, ds, "VALOR");
    // These two are callable members, not methods: the form's own routines are plugged in here,
    // and calling one before this setup has run would not reach them.
    GeraCustoTituloPagar = [this] { GeraCustoTituloPagarNota(); };
    Verifica_Rateio = [this] { VerificaRateioTitulo(); };
    // The choices of loose titles follow a rule of the browse form, which is never shown here.
    desabilita_origem_avulso = [] {};
    // A save of the title generates the invoice's costs once its row is applied, in its transaction.
    OnCommit = [this, antes = std::move(OnCommit)](bool excluindo) {
        if (antes) antes(excluindo);
        if (!geraCustoAposAplicar) return;
        geraCustoAposAplicar = false;
        if (!excluindo) GeraBlocoCusto();
    };

    // Origin: contract, enrolment, the invoice tab and the advance titles.
    Label40 = cria<ui::Label>(this, "Label40", Panel1, "Contrato");
    lblDocumento = cria<ui::Label>(this, "lblDocumento", Panel1, "Documento");
    // Contract and enrolment controls start hidden. The two labels must be created before this
    // loop, which dereferences every pointer. The list type is spelled out because the elements
    // are different control classes and no common type could be deduced.
    for (ui::Control* c : std::initializer_list<ui::Control*>{Label40, DBEdit18, B_Contrato, lblDocumento, dbdtDocumento, b_Matricula})
        c->SetVisible(false);
    B_Contrato->OnClick = [this](ui::Component* s) { B_ContratoClick(s); };
    DBEdit18->OnExit = [this](ui::Component* s) { DBEdit18Exit(s); };
    // This key in the contract field does the same as clicking the contract button. The key value
    // is left unchanged.
    DBEdit18->OnKeyDown = [this](ui::Component*, int& key, unsigned) {
        if (key == 114) B_Contrato->Click();
    };
    b_Matricula->OnClick = [this](ui::Component* s) { b_MatriculaClick(s); };
    gbNotaEntrada = cria<ui::GroupBox>(this, "gbNotaEntrada", TabSheet6, "Nota Entrada");
    cxGridNotaEntrada = cria<ui::DBGrid>(this, "cxGridNotaEntrada", gbNotaEntrada);
    // The grid may be bound before DS_NotaEntrada gets its data set further down, because no query
    // is opened during this setup.
    cxGridNotaEntrada->SetDataSource(&DS_NotaEntrada);
    cxGridNotaEntrada->ReadOnly = true;
    // The field names must match the column names of sqlNotaEntrada. In a UNION those come from
    // the first branch, so renaming an alias in a later branch has no effect here.
    cxGridNotaEntrada->Columns = {{"Nota Entrada", "NOTA_ENTRADA", true, 80},   {"Espécie", "ESPECIE", true, 50},
                                  {"Série", "SERIE", true, 40},                  {"Data Entrada", "DATA_ENTRADA", true, 80},
                                  {"Data Emissão", "DATA_EMISSAO", true, 80},    {"Categoria", "DESC_CATEGORIA", true, 150},
                                  {"Valor Total", "VALOR_TOTAL", true, 90},      {"Valor Pago", "VALOR_PAGO", true, 90},
                                  {"Valor Adiantamento", "ADIANTAMENTO", true, 90}, {"Ordem Compra", "ORDEM_COMPRA", true, 150}};
    // Only the amount paid is totalled. ADIANTAMENTO can repeat one settlement's total on several
    // rows: with two invoices and an advance of 500, a footer sum would show 1000.
    cxGridNotaEntrada->Footer = {{"VALOR_PAGO", ui::SummaryKind::Sum, ",0.00;,0.00;,0.00"}};
    SpeedButton6 = cria<ui::SpeedButton>(this, "SpeedButton6", gbNotaEntrada, "&Vencimentos");
    SpeedButton6->OnClick = [this](ui::Component* s) { SpeedButton6Click(s); };
    PopupMenu5 = ui::make<ui::PopupMenu>(this, "PopupMenu5");
    // The menu entry calls the handler directly instead of going through the button, so it has to
    // check the button's state itself. Without the check, Alt+V would still work while the button
    // is disabled.
    Vencimentos1 = PopupMenu5->AddItem(this, "Vencimentos1", "&Vencimentos", "Alt+V", [this](ui::Component* s) {
        if (SpeedButton6->Enabled()) SpeedButton6Click(s);
    });
    cxGridNotaEntrada->PopupMenu = PopupMenu5;
    B_AnexosNotaEntrada = cria<ui::SpeedButton>(this, "B_AnexosNotaEntrada", gbNotaEntrada, " &Anexos");
    B_AnexosNotaEntrada->SetEnabled(false);
    gbTipoBaixa = cria<ui::GroupBox>(this, "gbTipoBaixa", TabSheet6, "Tipo Baixa");
    cxGridTipoBaixa = cria<ui::DBGrid>(this, "cxGridTipoBaixa", gbTipoBaixa);
    cxGridTipoBaixa->ReadOnly = true;
    DS_TipoBaixa.SetDataSet(&Q_TipoBaixa);
    cxGridTipoBaixa->SetDataSource(&DS_TipoBaixa);
    // A double click on either list of the tab changes the title's current attachment, as on its own tab.
    for (ui::DBGrid* g : {cxGridNotaEntrada, cxGridTipoBaixa})
        g->OnDblClick = [this](ui::Component* s) { B_ModificaAnexosClick(s); };
    cxGridTipoBaixa->Columns = {{"Chave", "SEQUENCIAL_TITULO_PAGAR", true, 70}, {"Número", "NUMERO_TITULO", true, 90},
                                {"Fornecedor", "RAZAO_SOCIAL", true, 200},      {"Data Baixa", "DATA_BAIXA", true, 80},
                                {"Valor Pago", "VALOR_PAGO", true, 90}};
    cxGridTipoBaixa->Footer = {{"VALOR_PAGO", ui::SummaryKind::Sum, ",0.00"}};
    p_Total = cria<ui::Panel>(this, "p_Total", TabSheet6);
    // The four texts show the single row of sqlCompensacao, and the field names are its output
    // columns, so both must be renamed together. No member keeps these controls; they are created
    // with the form as owner and names such as DBText30 and LDBText30.
    for (const auto& [nome, caption, campo] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"DBText30", "Valor Título", "VALOR_ADIANTAMENTO"},
             {"DBText31", "Compensado", "T_COMPENSADO"},
             {"DBText32", "Ressarcido", "T_RESARCIDO"},
             {"DBText33", "Saldo", "SALDO"}}) {
        cria<ui::Label>(this, std::string("L") + nome, p_Total, caption);
        auto* d = cria<ui::DBText>(this, nome, p_Total);
        d->SetDataSource(&DS_Total);
        d->SetDataField(campo);
    }
    p_Total->SetVisible(false);
    gbTipoBaixa->SetVisible(false);
    cxGridTitulosAdiantamento = cria<ui::DBGrid>(this, "cxGridTitulosAdiantamento", tabTitulosAdiantamento);
    cxGridTitulosAdiantamento->ReadOnly = true;
    DS_TitulosAdiantamento.SetDataSet(&Q_TitulosAdiantamento);
    cxGridTitulosAdiantamento->SetDataSource(&DS_TitulosAdiantamento);
    cxGridTitulosAdiantamento->Columns = {{"Chave", "SEQUENCIAL_TITULO_PAGAR", true, 70}, {"Número Título", "NUMERO_TITULO", true, 90},
                                          {"Valor Título", "VALOR", true, 90},             {"Data Baixa", "DATA_BAIXA", true, 80},
                                          {"Fornecedor", "RAZAO_SOCIAL", true, 200},       {"Valor Pago", "VALOR_PAGO", true, 90}};
    // TOTAL_PAGO carries the same figure on every row of its query, so this text stays right
    // whichever row is current in the grid.
    DBTextTotalPago = texto("DBTextTotalPago", tabTitulosAdiantamento, &DS_TitulosAdiantamento, "TOTAL_PAGO");
    shell::forms::rotulo(this, "lblTotalPago", DBTextTotalPago, "Total Pago");
    Q_NotaEntrada.SQL().SetText(sqlNotaEntrada());
    Q_NotaEntrada.BeforeOpen = [this](data::DataSet& d) { Q_NotaEntradaBeforeOpen(d); };
    Q_NotaEntrada.AfterOpen = [this](data::DataSet& d) { Q_NotaEntradaAfterOpen(d); };
    DS_NotaEntrada.SetDataSet(&Q_NotaEntrada);
    Q_Total.SQL().SetText(sqlCompensacao());
    DS_Total.SetDataSet(&Q_Total);
    Q_Total.AfterOpen = [this](data::DataSet& d) { Q_TotalAfterOpen(d); };
    // Starts from an advance and lists the titles it helped to pay; T is the paid title.
    // Q_TitulosAdiantamento reads the same payment table from the other end.
    Q_TipoBaixa.SQL().SetText(
        "SELECT /*PRG #4044*/ P.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, F.RAZAO_SOCIAL, T.DATA_BAIXA, P.VALOR_PAGO\n"
        "  FROM KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P, KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.FORNECEDOR F\n"
        " WHERE P.SEQUENCIAL_TITULO_ADIANTAMENTO = :CHAVE\n"
        "   AND T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR\n"
        "   AND F.CODIGO_FORNECEDOR (+) = P.CODIGO_FORNECEDOR");
    Q_TipoBaixa.AfterOpen = [this](data::DataSet& d) { Q_TipoBaixaAfterOpen(d); };
    // Starts from the paid title and lists the advances used on it, so here tp is the advance. The
    // window sum puts the overall total on each row without a second query: payments of 100 and
    // 250 both carry 350. Without any advance there is no row, and so no total either.
    Q_TitulosAdiantamento.SQL().SetText(
        "select /*PRG #4044*/ tp.sequencial_titulo_pagar, tp.numero_titulo, tp.valor, tp.data_baixa, tp.codigo_fornecedor,\n"
        "       f.razao_social, pta.valor_pago, sum(pta.valor_pago) over() total_pago\n"
        "  from korva_fin.pagamento_tit_com_adiantamento pta, korva_fin.titulo_pagar tp, korva_mat.fornecedor f\n"
        " where pta.sequencial_titulo_adiantamento = tp.sequencial_titulo_pagar\n"
        "   and f.codigo_fornecedor (+) = tp.codigo_fornecedor\n"
        "   and pta.sequencial_titulo_pagar = :sequencial_titulo_pagar");
    Q_TitulosAdiantamento.AfterOpen = [this](data::DataSet& d) { Q_TitulosAdiantamentoAfterOpen(d); };

    // Instalments.
    b_parcela->OnClick = [this](ui::Component* s) { b_parcelaClick(s); };

    // Their places in the show.
    encadeia(PassoExibicao[2], [](TF_Titulo_Pagar_Detalhe& f) { f.AbaNotaEntradaPorOrigem(); });
    // The steps take the form as an argument and capture nothing. This one shows the day's
    // quotation only for a currency that is neither the national one nor the configured
    // MOEDA_ESTRANGEIRA1.
    encadeia(PassoExibicao[8], [](TF_Titulo_Pagar_Detalhe& f) {
        data::Query& t = f.Browse().Q_TituloPagar;
        const data::Variant indice = t.FieldByName("CODIGO_INDICE").Value();
        const data::Variant estrangeira = shell::LerConfiguracao("MOEDA_ESTRANGEIRA1");
        // The null test comes first, so the comparisons only see a real index. With national
        // currency 1 and configured foreign currency 2, index 3 shows the quotation, while 1, 2
        // and an empty index hide it. If no foreign currency is configured, any index other than
        // the national one shows it.
        const bool outra = !indice.IsNull() && indice.AsFloat() != f.MoedaNacional() &&
                           (estrangeira.IsNull() || indice.AsFloat() != estrangeira.AsFloat());
        f.Label45->SetVisible(outra);
        f.DBText28->SetVisible(outra);
    });
    // The data sets still hold the title shown before, so Close must precede Open for the query to
    // run again with the current one.
    encadeia(PassoExibicao[10], [](TF_Titulo_Pagar_Detalhe& f) {
        f.Q_Cotacao.Close();
        f.Q_Cotacao.Open();
        f.ReabreNotasEntrada();
        f.ReabreTotalCusto();
    });
    // The parameter is set between Close and Open so that the list belongs to the title now shown.
    // A title without a key yet gives an empty list, since a comparison with null matches no row
    // in SQL.
    encadeia(PassoExibicao[18], [](TF_Titulo_Pagar_Detalhe& f) {
        f.Q_TitulosAdiantamento.Close();
        f.Q_TitulosAdiantamento.ParamByName("sequencial_titulo_pagar")
            .SetValue(f.Browse().Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
        f.Q_TitulosAdiantamento.Open();
    });
}

// The origin choices at show: a conversion keeps its origin and no other title becomes one, no title
// being edited becomes a payroll title.
void TF_Titulo_Pagar_Detalhe::OrigensConversaoFolha() {
    data::Query& t = Browse().Q_TituloPagar;
    // Looked up by letter because the position depends on the academic choice: "O" is at 6 with it
    // and at 5 without. A negative result means the choice is not in the list, and the checks
    // below then skip it.
    const int conversao = IndiceOrigem("O"), folha = IndiceOrigem("L");
    // A conversion title locks the whole group, so its origin can't be changed; for other titles
    // only the conversion choice is switched off. This method only disables: nothing here enables
    // a choice again when another title is shown.
    if (t.FieldByName("ORIGEM").AsString() == "O") RG_Origem->SetEnabled(false);
    else if (conversao >= 0) RG_Origem->SetItemEnabled(conversao, false);
    // Applies only while the title is being inserted or edited; in other states the payroll choice
    // is left as it is.
    if ((t.State() == data::DataSetState::Insert || t.State() == data::DataSetState::Edit) && folha >= 0)
        RG_Origem->SetItemEnabled(folha, false);
}

// Advances only where the opener allows them.
void TF_Titulo_Pagar_Detalhe::OrigemAdiantamento() {
    // Position 2 is "A" in both lists, because the academic choice is inserted after it.
    // Reordering the first choices would make this line disable a different origin.
    if (!AdiantamentoFornecedorDetalhe) RG_Origem->SetItemEnabled(2, false);
}

}  // namespace payables
