// Closing and reopening an invoice on the first-generation header: the checks in their order, the
// database's validation that gives the status, the save with the status put back when it fails, and
// what the screen reloads afterwards. The writes beside the invoice (the return batches, the item list
// of the payables, the physical reception) are committed with the save, or not at all.
#include <stdexcept>

#include "invoices/CriaControle.h"
#include "invoices/FechamentoNota.h"
#include "invoices/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Consulta_Divergencia_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Apoio.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/DbValues.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"

namespace invoices {

using namespace primeira_geracao;

namespace {

// A setting that is NULL reads as 0, so the test against 1 in verificaAprovacaoTitulos treats an
// unset configuration as switched off. A fractional value is cut, not rounded: 1.9 gives 1.
int configuracaoInteira(const char* coluna) {
    const data::Variant v = shell::LerConfiguracao(coluna);
    return v.IsNull() ? 0 : int(v.AsFloat());
}

// Callers write their checks as plain statements and rely on this call not coming back: ui::Abort
// ends the whole operation, so whatever follows the call runs only when the check has passed.
[[noreturn]] void recusaBox(const std::string& texto, ui::DialogKind tipo) {
    ui::MessageDlg(texto, tipo, {ui::mbOK});
    ui::Abort();
}

// The return batches of the invoice's occurrence reports, staged under IN-list key 80; false when
// there are none.
bool preparaLotesDevolucao(db::Session& s, double nota) {
    // The batches are reached from the invoice through its occurrence reports. The join to the
    // outgoing invoices selects no column; it keeps only reports whose order has at least one.
    const auto lotes = s.query(
        "SELECT /*PRG #1754*/ L.ID_LOTE_DEVOLUCAO\n"
        "  FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B, KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.LOTE_DEVOLUCAO L\n"
        " WHERE NS.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO\n"
        "   AND L.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
        "   AND B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        {{"SEQUENCIAL_NOTA_ENTRADA", nota}});
    // With no batches the method leaves before touching key 80, so a caller must go by the result,
    // not by the list, when deciding whether to run an update that reads it.
    if (lotes.empty()) return false;
    // The list is emptied before it is filled. ConfereNota clears it only after a successful save,
    // so a run that failed may have left its batches here, and without this line they would be
    // stamped together with this invoice's.
    shell::LimpaClausulaIn(80);
    for (const auto& l : lotes.rows) shell::InsereClausulaIn(80, data::Variant(l[0].asDouble()));
    return true;
}

}  // namespace

// Runs once while the form is being wired. The hooks receive the form as a parameter, while the
// button and menu handlers capture this form, so those handlers must not outlive it.
void TF_Nota_Entrada_Detalhe::LigaEventosFechamento() {
    Ganchos.ConfereNota = [](TF_Nota_Entrada_Detalhe& f) { f.ConfereNota(); };
    Ganchos.verificaWorkflow = [](TF_Nota_Entrada_Detalhe& f) { f.verificaWorkflow(); };
    Ganchos.ConsultaChaveAplica = [](TF_Nota_Entrada_Detalhe& f) { return f.utilizaConsultaChaveSefaz(); };
    // The tab change reopens the conference page's queries while that page is shown.
    GanchosAbasItens.Conferencia = [](TF_Nota_Entrada_Detalhe& f) {
        if (f.PageControl1->ActivePage() == f.TabSheetConferencia) f.CarregaConferencia();
    };
    b_baixar->Hint = "Baixa as divergências da nota";
    b_reabrir->Hint = "Liberar alteração nota";
    b_baixar->OnClick = [this](ui::Component* s) { b_baixarClick(s); };
    b_reabrir->OnClick = [this](ui::Component* s) { b_reabrirClick(s); };
    btnProtocolo->OnClick = [this](ui::Component* s) { btnProtocoloClick(s); };
    // The three menu entries repeat a button's action and ask for its enabled state at the moment
    // of the click. The button therefore stays the one place that decides whether the action is
    // allowed.
    BaixarDivergencias1->OnClick = [this](ui::Component* s) {
        if (b_baixar->Enabled()) b_baixarClick(s);
    };
    ReabrirDivergencias1->OnClick = [this](ui::Component* s) {
        if (b_reabrir->Enabled()) b_reabrirClick(s);
    };
    Protocolo1->OnClick = [this](ui::Component* s) {
        if (btnProtocolo->Enabled()) btnProtocoloClick(s);
    };
    // Only the text is set here. ConfereNota opens the query with the invoice's company just
    // before the approval check, and NVL turns an unset switch into 0.
    Q_ParametrosFinanceiro.SQL().SetText(
        "SELECT /*PRG #1754*/ NVL(P.APROVA_TITULO_FECHAMENTO_NOTA, 0) APROVA_TITULO_FECHAMENTO_NOTA,\n"
        "       NVL(P.PERMITE_APROVACAO_CRIADOR, 0) PERMITE_APROVACAO_CRIADOR\n"
        "  FROM KORVA_FIN.PARAMETROS P\n"
        " WHERE P.CODIGO_EMPRESA = :codigo_empresa");
    // The financial rule of a customer return: refund or offset.
    cxDB_RegraFinanceira = cria<ui::DBRadioGroup>(this, "cxDB_RegraFinanceira", GRB_RegraFinanceira);
    cxDB_RegraFinanceira->SetClassName("TcxDBRadioGroup");
    cxDB_RegraFinanceira->Items = {"Reembolso", "Compensação"};
    // Values pairs with Items by position: choosing "Reembolso" stores R, choosing "Compensação"
    // stores C. Both lists must keep the same order and length.
    cxDB_RegraFinanceira->Values = {"R", "C"};
    // Without the list form there is no invoice dataset to bind to, so the group is left without a
    // source.
    cxDB_RegraFinanceira->SetDataSource(lista_ ? &lista_->DS_Nota_Entrada : nullptr);
    cxDB_RegraFinanceira->SetDataField("REGRA_FINANCEIRA_DEVOLUCAO");
    F_Consulta_Divergencia_Detalhe = ui::createForm<TF_Consulta_Divergencia_Detalhe>(this);
    MontaConferencia();
    MontaConsultaSefaz();
}

// Serves both directions, closing and reopening. The refusals come first, then the checks, the
// side writes and the save run together inside GravacaoFechamento, and only after that does the
// screen reload. A refusal at any point ends the method, so the reload steps can count on a
// finished save.
void TF_Nota_Entrada_Detalhe::ConfereNota() {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    // The button's caption decides the direction: exactly "&Fechar Nota" closes, anything else
    // reopens. It is read once at the start so that both halves of the method agree even if a
    // later step changes the button. Whoever rewords the caption has to change this comparison
    // too, or closing would take the reopening path.
    const bool fechar = b_conferir_nota->Caption() == "&Fechar Nota";
    const double chave = F("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    // 1.
    Tipo_Operacao = "N";
    // Both flags are members and keep their values between runs, so they go back to "N" before any
    // check can refuse. Otherwise a refused run would still carry the operation of the one before
    // it.
    EnviaWebHooks = "N";
    // 2. A customer return whose weight loss goes beyond the limit of the physical reception.
    if (fechar && GroupBox6->Visible()) {
        // Closed and opened again so that the parameters are those of this invoice's company.
        Q_Parametros.Close();
        Q_Parametros.ParamByName("CODIGO_EMPRESA").SetValue(F("CODIGO_EMPRESA").Value());
        Q_Parametros.Open();
        const auto bo = s.query(
            "SELECT /*PRG #1754*/ B.GERA_RECEPCAO_FISICA, M.QUEBRA_PESO\n"
            "  FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
            "  JOIN KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA M ON M.ID_MOTIVO_DEVOLUCAO_VENDA = B.CODIGO_MOTIVO_DEVOLUCAO_VENDA\n"
            " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA\n"
            " ORDER BY B.ID_BOLETIM_OCORRENCIA_DEV",
            {{"SEQUENCIAL_NOTA", chave}});
        // Stays null when the company has no parameter row or the column is absent; the condition
        // below then skips the refusal.
        const data::Field* limite = Q_Parametros.IsEmpty() ? nullptr : Q_Parametros.FindField("LIMITE_QUEBRA_PESO");
        // Only the first report in id order is judged. The refusal needs a report that generates
        // no physical reception (0), a reason marked as weight loss (1), a limit above 0 and at
        // least one row with a difference of 1 or more. With 0, 1 and a limit of 5, a row of 1.2
        // refuses and a largest row of 0.9 passes. The function is queried last, so it runs only
        // when everything else already holds.
        if (!bo.empty() && bo.rows[0][0].asInt() == 0 && bo.rows[0][1].asInt() == 1 && limite && limite->AsFloat() > 0 &&
            !s.query("SELECT /*PRG #1754*/ 1 FROM TABLE(KORVA_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(:SEQUENCIAL_NOTA)) PPL\n"
                     " WHERE PPL.DIFERENCA_AJUSTE_MANUAL >= 1",
                     {{"SEQUENCIAL_NOTA", chave}})
                 .empty())
            recusaBox("Existe divergência, por favor verificar na aba conferência, detalhes da recepção física (Diferença)!",
                      ui::mtError);
    }
    // 3.
    if (!F("IMPORTACAO_ZARVENTO_API").IsNull())
        recusaBox("Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o cadastro "
                  "de Manutenção Nota Entrada! ",
                  ui::mtError);
    // 4.
    verificaRegraFinanceira();
    // 5.
    if (editando(r)) {
        // Pending edits go to the database first, because the checks below query it by the
        // invoice's key. The record is then put back in edit mode if the save left it.
        Grava();
        if (!editando(r)) r.Edit();
    }
    // 6. The tax summary is regenerated by its own button, when the tax tab offers one.
    if (F("IMPORTADA").AsInteger() == 1)
        if (auto* b = dynamic_cast<ui::SpeedButton*>(FindComponent("b_gera_tributacao"))) b->Click();
    // 7.
    if (F("ORIGEM").AsString() == "A")
        recusaBox("Essa Nota de Entrada foi gerada automaticamente pelo sistema e não poderá ser reaberta. Por favor Verifique.",
                  ui::mtWarning);
    // 8. An outgoing return NF-e tied to the invoice.
    const auto devolucao = s.query(
        "SELECT /*PRG #1754*/ nfe.situacao situacao_devolucao\n"
        "  FROM KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO e, KORVA_MAT.NOTA_DEVOLUCAO ne, KORVA_MAT.NOTA_SAIDA ns,\n"
        "       KORVA_NFE.NOTA_FISCAL nfe\n"
        " WHERE e.sequencial_nota_entrada = :seq_nota_entrada\n"
        "   AND ne.id_nota_devolucao = e.id_nota_devolucao\n"
        "   AND ne.sequencial_nota_saida = ns.sequencial_nota_saida\n"
        "   AND ns.id_nota_fiscal = nfe.id_nota_fiscal",
        {{"seq_nota_entrada", chave}});
    if (!devolucao.empty()) {
        const std::string situacao = devolucao.rows[0][0].asString();
        // The status of the invoice itself matters here as well: a linked return with a status
        // other than C blocks an invoice that is F, while an invoice in D, for example, goes on.
        if (situacao != "C" && F("SITUACAO").AsString() == "F")
            recusaBox("Atenção! Não é possivel reabrir a Nota, pois a mesma esta vinculada a uma Nota de Devolução. \r\n"
                      "Por favor, verifique!",
                      ui::mtError);
        if (situacao == "C") {
            if (!editando(r)) r.Edit();
            // The flag changes only in the edited record and reaches the database with the save
            // below. From the next run on, the tax summary step, which asks for 1, is skipped.
            F("IMPORTADA").SetAsInteger(0);
        }
    }
    // 10. (the status the invoice had is kept by the save)
    bool comLotes = false;
    // The save is handed over as a callback and the lambda holds what must happen before it. An
    // abort inside the lambda leaves before the side writes are reached. comLotes is declared
    // outside because the clean-up after the save needs it.
    GravacaoFechamento{r, EnviaWebHooks, [this] { Grava(); }}.Executa([&] {
        // 11-12. Every check runs before anything is written.
        if (fechar) {
            if (verificaInventarioFechado("Fechar")) ui::Abort();
            // Comes after the inventory check and before Tipo_Operacao is set, so a validation
            // that aborts leaves the operation at "N".
            Verifica_Divergencia();
            Tipo_Operacao = "I";
        } else {
            if (verificaInventarioFechado("Reabrir")) ui::Abort();
            if (verificaApuracaoFechada(chave)) ui::Abort();
            // verificaAprovacaoTitulos reads this query without opening it and takes both switches
            // as 0 when it is closed or empty, so it must be opened for the right company first.
            Q_ParametrosFinanceiro.Close();
            Q_ParametrosFinanceiro.ParamByName("codigo_empresa").SetValue(F("CODIGO_EMPRESA").Value());
            Q_ParametrosFinanceiro.Open();
            if (verificaAprovacaoTitulos()) ui::Abort();
            // The invoice is reopened only after inventory, tax assessment and payables have all
            // raised no objection.
            ReabreNota(r);
            Tipo_Operacao = "D";
            EnviaWebHooks = "S";
        }
        // 9 and R3-R5, committed with the save.
        comLotes = preparaLotesDevolucao(s, chave);
        // The two directions mirror each other: closing stamps the end date and user on the staged
        // batches, reopening sets both back to NULL.
        if (fechar) {
            if (comLotes)
                s.execute("BEGIN\n UPDATE KORVA_VEN.LOTE_DEVOLUCAO SET DATA_FIM_PROCESSO = SYSDATE, USUARIO_FIM_PROCESSO = USER\n"
                          "  WHERE ID_LOTE_DEVOLUCAO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 80);\nEND;");
        } else {
            // Runs on every reopening, with or without return batches.
            s.execute("BEGIN\n KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
                      " KORVA_FIN.PKG_TITULO_PAGAR.APAGAR_ITENS_OBS_TITULO(:SEQUENCIAL_NOTA);\n"
                      " KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\nEND;",
                      {{"SEQUENCIAL_NOTA", chave}});
            if (comLotes)
                s.execute("BEGIN\n UPDATE KORVA_VEN.LOTE_DEVOLUCAO SET DATA_FIM_PROCESSO = NULL, USUARIO_FIM_PROCESSO = NULL\n"
                          "  WHERE ID_LOTE_DEVOLUCAO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 80);\nEND;");
            // The reception is found by invoice number and series, not by the invoice's key. A
            // missing number is sent as NULL, and since an SQL equality with NULL is never true,
            // the update then touches no row.
            s.execute("BEGIN\n UPDATE KORVA_VEN.RECEPCAO_PRODUTO SET DATA_FIM_PROCESSO = NULL, USUARIO_FIM_PROCESSO = NULL\n"
                      "  WHERE NUMERO_NOTA_ENTRADA = :NOTA_ENTRADA AND SERIE = :SERIE;\n"
                      " KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\nEND;",
                      {{"NOTA_ENTRADA", F("NOTA_ENTRADA").IsNull() ? db::Value() : db::Value(F("NOTA_ENTRADA").AsFloat())},
                       {"SERIE", db::Value(F("SERIE").AsString())}});
        }
    });
    if (comLotes) shell::LimpaClausulaIn(80);
    // 14.
    CarregaConferencia();
    // 15.
    const std::string situacao = F("SITUACAO").AsString();
    // The status is read after the save, so it is the one the run produced. F, C and R lock the
    // screen; any other, such as D, leaves it open for editing.
    ativaDesativaTela(situacao != "F" && situacao != "C" && situacao != "R");
    // 16.
    if (PageControl1->ActivePage() == TabSheetCusto) {
        // The payables are read again only while their tab is in front. The hook is tested because
        // it may not have been set.
        ReabreComNota(Q_Titulo_Pagar);
        if (Ganchos.controlaBotoesTitulosPagar) Ganchos.controlaBotoesTitulosPagar(*this);
    }
    // 17.
    b_baixar->SetEnabled(situacao == "D" || situacao == "V");
    // 18.
    exibeConsultaChaveAcesso();
}

// Used only when closing. The divergences are counted after ValidaNotaFechamento has run, so the
// two answers given to DesfechoValidacao reflect the table as the validation leaves it. The reload
// of Q_Compra and the divergence window are passed as callbacks, for DesfechoValidacao to call.
void TF_Nota_Entrada_Detalhe::Verifica_Divergencia() {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const double chave = r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    const db::Params pChave{{"SEQUENCIAL_NOTA", chave}};
    // 1-2.
    ValidaNotaFechamento(s, chave);
    // 3.
    const auto conta = [&](const char* tipo) {
        // Only presence matters, not the number: three rows of type O and none of type A give
        // obrigatoria true and advertencia false.
        return s.scalar("SELECT /*PRG #1754*/ COUNT(*) TOTAL\n"
                        "  FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA\n"
                        " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA\n"
                        "   AND TIPO = :TIPO",
                        {{"SEQUENCIAL_NOTA", chave}, {"TIPO", tipo}})
                   .asInt() > 0;
    };
    const bool obrigatoria = conta("O"), advertencia = conta("A");
    // 4-7.
    DesfechoValidacao(
        r, obrigatoria, advertencia, EnviaWebHooks, [this] { ReabreComNota(Q_Compra); },
        [&] {
            if (F_Consulta_Divergencia_Detalhe) MostraDivergencias(*F_Consulta_Divergencia_Detalhe, chave);
        },
        b_baixar, b_reabrir, BaixarDivergencias1, ReabrirDivergencias1);
}

// True means the operation must stop; ConfereNota aborts on it. Acao is the verb of the attempted
// operation, "Fechar" or "Reabrir".
bool TF_Nota_Entrada_Detalhe::verificaInventarioFechado(const std::string& Acao) {
    return VerificaInventarioFechado(Registro().Session(), Acao, PerfilInventarioPrimeiraGeracao(),
                                     Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
}

// Counts the invoice's items that appear in each tax view while the entry date lies in a period of
// the company that has a closing date, both end dates included. With an entry on 15 March, a
// closed ICMS period from 1 to 31 March and an open PIS/COFINS one, only the first count can be
// above 0. ConfereNota aborts the reopening when the result is true.
bool TF_Nota_Entrada_Detalhe::verificaApuracaoFechada(double SequencialNota) {
    const auto c = Registro().Session().query(
        "SELECT /*PRG #1754*/\n"
        " (SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA I, KORVA_MAT.NOTA_ENTRADA N, KORVA_FIS.V_NOTA_ENTRADA_ICMS V,\n"
        "         KORVA_FIS.APURACAO_ICMS A\n"
        "   WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA\n"
        "     AND V.ID_ITEM_NOTA = I.SEQUENCIAL_ITEM_ENTRADA\n"
        "     AND N.DATA_ENTRADA BETWEEN A.DATA_INICIAL AND A.DATA_FINAL AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "     AND A.DATA_FECHAMENTO IS NOT NULL) APURACAO_ICMS_IPI,\n"
        " (SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA I, KORVA_MAT.NOTA_ENTRADA N, KORVA_FIS.V_NOTA_ENTRADA_PIS_COFINS V,\n"
        "         KORVA_FIS.APURACAO_PIS_COFINS A\n"
        "   WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA\n"
        "     AND V.ID_ITEM_NOTA = I.SEQUENCIAL_ITEM_ENTRADA\n"
        "     AND N.DATA_ENTRADA BETWEEN A.DATA_INICIAL AND A.DATA_FINAL AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "     AND A.DATA_FECHAMENTO IS NOT NULL) APURACAO_PIS_COFINS\n"
        "  FROM DUAL",
        {{"SEQUENCIAL_NOTA_ENTRADA", SequencialNota},
         {"CODIGO_EMPRESA", data::ToDbValue(Registro().FieldByName("CODIGO_EMPRESA").Value())}});
    // Selecting two subqueries from DUAL gives exactly one row, so the first row can be read
    // without an empty test.
    const bool icms = c.rows[0][0].asInt() > 0, pis = c.rows[0][1].asInt() > 0;
    return RecusaApuracaoFechada(icms, pis);
}

// The choice is demanded only when an occurrence report is loaded and the group is shown;
// otherwise the check passes. A negative index means that neither option is selected.
void TF_Nota_Entrada_Detalhe::verificaRegraFinanceira() {
    if (Q_BO.Active() && !Q_BO.IsEmpty() && GRB_RegraFinanceira->Visible() && cxDB_RegraFinanceira->ItemIndex() < 0)
        recusaBox("Atenção! Para continuar escolha a Regra Financeira na aba Dados!", ui::mtWarning);
}

// Returns true when the payables forbid the reopening, after the clerk has been told. The check
// applies only with the approval setting at 1 and an origin of M, D or R. It stages the titles
// under IN-list key 10 and relies on ConfereNota having just opened Q_ParametrosFinanceiro.
bool TF_Nota_Entrada_Detalhe::verificaAprovacaoTitulos() {
    data::Query& r = Registro();
    const std::string origem = r.FieldByName("ORIGEM").AsString();
    if (configuracaoInteira("APROVACAO_PAGAMENTO") != 1 || !(origem == "M" || origem == "D" || origem == "R")) return false;
    db::Session& s = r.Session();
    const double chave = r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    const bool comParametros = Q_ParametrosFinanceiro.Active() && !Q_ParametrosFinanceiro.IsEmpty();
    const int aprovaFechamento = comParametros ? Q_ParametrosFinanceiro.FieldByName("APROVA_TITULO_FECHAMENTO_NOTA").AsInteger() : 0;
    const int aprovacaoCriador = comParametros ? Q_ParametrosFinanceiro.FieldByName("PERMITE_APROVACAO_CRIADOR").AsInteger() : 0;
    // 1-2.
    shell::LimpaClausulaIn(10);
    // Titles come through the invoice's due dates; the second half looks them up by invoice key
    // only when there are no due-date rows at all. The nvl calls matter: comparing a NULL status
    // or origin directly would drop the title from the result.
    const auto titulos = s.query(
        "SELECT /*PRG #1754*/ t.sequencial_titulo_pagar, t.sequencial_especie_titulo,\n"
        "       nvl(e.Necessita_Aprovacao,0) Necessita_Aprovacao\n"
        "  FROM KORVA_FIN.TITULO_PAGAR t\n"
        "  JOIN KORVA_MAT.VENCIMENTOS_NOTA v ON v.sequencial_titulo_pagar = t.sequencial_titulo_pagar\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo\n"
        " WHERE v.sequencial_nota_entrada = :SEQUENCIAL_NOTA\n"
        "   AND nvl(t.situacao_aprovacao, ' ') <> 'C'\n"
        "   AND nvl(t.origem, ' ') not in ('A', 'T')\n"
        "UNION\n"
        "SELECT t.sequencial_titulo_pagar, t.sequencial_especie_titulo, nvl(e.Necessita_Aprovacao,0) Necessita_Aprovacao\n"
        "  FROM KORVA_FIN.TITULO_PAGAR t\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo\n"
        " WHERE t.sequencial_nota_entrada = :SEQUENCIAL_NOTA\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA v WHERE v.sequencial_nota_entrada = :SEQUENCIAL_NOTA)\n"
        "   AND nvl(t.situacao_aprovacao, ' ') <> 'C'\n"
        "   AND nvl(t.origem, ' ') not in ('A', 'T')",
        {{"SEQUENCIAL_NOTA", chave}});
    bool necessita = false;
    for (const auto& t : titulos.rows) {
        shell::InsereClausulaIn(10, data::Variant(t[0].asDouble()));
        // One title whose kind needs approval is enough to set this for the whole invoice.
        necessita = necessita || t[2].asInt() == 1;
    }
    // 3.
    if (titulos.empty()) return false;
    // 4.
    const bool aprovado = s.scalar("SELECT /*PRG #1754*/ COUNT(*) FROM KORVA_FIN.TITULO_PAGAR t\n"
                                   " WHERE t.sequencial_titulo_pagar IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10)\n"
                                   "   AND t.situacao_aprovacao IN ('V','A')")
                              .asInt() > 0;
    // 5-6.
    bool recusa = false;
    // With both switches at 0 and no kind needing approval, one title in V or A refuses the
    // reopening. With the creator switch at 1, a kind needing approval and an approved title, the
    // user's own authority decides. Every other combination leaves recusa false; a closing switch
    // of 1, for instance, lets the reopening through even with approved titles.
    if (aprovaFechamento == 0 && aprovacaoCriador == 0 && !necessita) {
        recusa = aprovado;
    } else if (aprovaFechamento == 0 && aprovacaoCriador == 1 && necessita && aprovado) {
        // No row means the database user holds no V or A level in the approval hierarchy of any
        // staged title's kind, and that refuses. Authority over one of the titles is sufficient.
        recusa = s.query("SELECT /*DB#376*/ h.tipo\n"
                         "  FROM korva_fin.titulo_pagar t, korva_fin.especie_titulo e, korva_ger.tipo_alcada ta,\n"
                         "       korva_ger.alcada a, korva_ger.alcada_hierarquia h, korva_rh.funcionario f\n"
                         " WHERE e.sequencial_especie_titulo = t.sequencial_especie_titulo\n"
                         "   AND ta.id_tipo_alcada = e.id_tipo_alcada\n"
                         "   AND a.id_tipo_alcada = ta.id_tipo_alcada\n"
                         "   AND h.id_alcada = a.id_alcada\n"
                         "   AND f.codigo_funcionario = h.codigo_funcionario\n"
                         "   AND f.username = USER\n"
                         "   AND h.tipo IN ('V', 'A')\n"
                         "   AND t.sequencial_titulo_pagar IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10)")
                     .empty();
    }
    // Key 10 has to stay filled until here, since both the approval count and the hierarchy query
    // read it. It is cleared before either result is returned.
    shell::LimpaClausulaIn(10);
    if (!recusa) return false;
    // 7.
    AvisaTitulosAprovados();
    return true;
}

// Compares, item by item, the cost that should be distributed with what the cost objects hold, and
// refuses once at the end with all the differing materials. The pass moves the cursor of
// Q_Item_Entrada, which finishes on the first row, not where the clerk had it.
void TF_Nota_Entrada_Detalhe::verificaDivergenciaRateioItem() {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    data::Query& itens = Q_Item_Entrada;
    if (!itens.Active()) ReabreComNota(itens);
    // 1. The category's cost-object switch (the same for every item).
    const auto objeto = s.query("SELECT /*PRG #1754*/ NVL(OBJETO_CUSTO_ITEM_NOTA_ENTRADA, 0) FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA"
                                " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C",
                                {{"C", r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat()}});
    // A category that is not found counts as switched off, and then only items marked for direct
    // application are compared.
    const bool objetoCategoria = !objeto.empty() && objeto.rows[0][0].asInt() == 1;
    const double descontos = r.FieldByName("DESCONTOS").AsFloat();
    const double produtosServicos = r.FieldByName("TOTAL_PRODUTOS").AsFloat() + r.FieldByName("VALOR_SERVICO").AsFloat();
    std::string codigos;
    itens.First();
    while (!itens.Eof()) {
        if (objetoCategoria || itens.FieldByName("APLICACAO_DIRETA").AsInteger() == 1) {
            // 2.
            const double total = itens.FieldByName("VALOR_TOTAL").AsFloat();
            // The item's share of the invoice discount is taken off only when the header has both
            // a discount and a positive total of products and services. A total of 100.00 with a
            // discount share of 5.00, freight of 8.00 and expenses of 2.00 expects 105.00; with no
            // header discount it expects 110.00. The comparison below is made on text with two
            // decimals, so smaller differences from floating-point sums do not count.
            double esperado = descontos <= 0 || produtosServicos <= 0 ? total : total - itens.FieldByName("DESCONTO_NOTA").AsFloat();
            esperado += itens.FieldByName("VALOR_FRETE").AsFloat() + itens.FieldByName("DESPESAS_ACESSORIAS").AsFloat();
            // 3.
            const double distribuido =
                s.scalar("SELECT NVL(SUM(VALOR),0) TOTAL FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
                         " WHERE SEQUENCIAL_NOTA_ENTRADA = :S AND CODIGO_MATERIAL = :M AND CODIGO_ALMOXARIFADO = :A",
                         {{"S", data::ToDbValue(itens.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value())},
                          {"M", data::ToDbValue(itens.FieldByName("CODIGO_MATERIAL").Value())},
                          {"A", data::ToDbValue(itens.FieldByName("CODIGO_ALMOXARIFADO").Value())}})
                    .asDouble();
            // 4. An item of value 0 is compared as "0,00" too.
            if (data::FormatFloat("##,###,###,##0.00", esperado) != data::FormatFloat("##,###,###,##0.00", distribuido))
                codigos += (codigos.empty() ? "" : ",") + itens.FieldByName("CODIGO_MATERIAL").AsString();
        }
        // Stands outside the condition so that skipped items advance too; otherwise the loop would
        // never end on one.
        itens.Next();
    }
    // 5.
    itens.First();
    // The refusal comes after the cursor is back on the first row because recusaBox does not
    // return. Materials 120 and 345 appear in the message as "120,345".
    if (!codigos.empty())
        recusaBox("Existem os itens (" + codigos +
                      ") com divergência de rateio de custo. Necessário ajustar antes de adicionar os títulos a pagar!",
                  ui::mtInformation);
}

}  // namespace invoices
