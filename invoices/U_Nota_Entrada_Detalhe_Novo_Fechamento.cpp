// Closing and reopening an invoice: the checks in their order, the validation in the database that
// gives the status, the save with the status put back when it fails, and what the screen reloads
// after it. The same closing runs unattended for the XML import, where its boxes become exceptions.
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "invoices/FechamentoNota.h"
#include "invoices/U_Consulta_Divergencia.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "invoices/ValoresCampo.h"
#include "platform/data/DbValues.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"

namespace invoices {

namespace {

using apoio::editando;

// A setting that is null counts as 0, so a test against 1 treats an unset option as switched off.
// The fraction is cut, not rounded: 1.9 gives 1.
int configuracaoInteira(const char* coluna) {
    const data::Variant v = shell::LerConfiguracao(coluna);
    return v.IsNull() ? 0 : int(v.AsFloat());
}

using apoio::textoNumero;

// Raises the letters a to z alone and leaves accented bytes as they are, which is enough for the
// comparison with "NFE". It works on its own copy, so the field value is not touched.
std::string maiusculas(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Callers have no return after this call: they count on ui::Abort to unwind out of them, so code
// below an erro() does not run once the box is closed.
void erro(const std::string& texto) {
    ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
    ui::Abort();
}

// Stops the caller just as erro does; the difference is the warning icon.
void aviso(const std::string& texto) {
    ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK});
    ui::Abort();
}

// The return batches reached from the invoice's occurrence bulletins, staged under IN-list key 80.
bool preparaLotesDevolucao(db::Session& s, double chave) {
    // Key 80 is emptied first, because rows left by an earlier run would put another invoice's
    // batches into the UPDATEs that read this key.
    shell::LimpaClausulaIn(80);
    const auto lotes = s.query(
        "SELECT /*PRG #1754*/ DISTINCT L.ID_LOTE_DEVOLUCAO\n"
        "  FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
        "  JOIN KORVA_VEN.LOTE_DEVOLUCAO L ON L.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
        " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA",
        {{"SEQUENCIAL_NOTA", chave}});
    for (const auto& l : lotes.rows) shell::InsereClausulaIn(80, data::Variant(l[0].asDouble()));
    // False tells the caller that the list is empty, and it then skips the statements that select
    // by key 80.
    return !lotes.empty();
}

}  // namespace

// During an XML import the key comes from SequenceNotaEntradaImportacao and not from the record.
// Every query of the closing takes its key from here, so both modes run the same SQL.
double TF_Nota_Entrada_Detalhe_Novo::ChaveFechamento() {
    if (ModoImportacaoXML()) return SequenceNotaEntradaImportacao;
    return Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
}

// One handler serves both directions. The order matters: the refusals that need no write come
// early, pending edits are stored before the database validates the invoice, and the work that
// changes the status runs inside GravacaoFechamento.
void TF_Nota_Entrada_Detalhe_Novo::ConfereNota() {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    // The button's caption decides the direction: this exact text closes, and any other text
    // reopens. Changing the caption elsewhere therefore changes what the button does. It is read
    // once, before the saves below.
    const bool fechar = b_conferir_nota->Caption() == "&Fechar Nota";
    const bool importacao = ModoImportacaoXML();
    // 1.
    Tipo_Operacao = "N";
    // Set back on each run, so that the "S" of an earlier reopening does not carry over into a
    // closing.
    EnviaWebHooks = "N";
    const double chave = ChaveFechamento();
    const db::Params pChave{{"SEQUENCIAL_NOTA", chave}};
    // 2. The key's status at the tax authority, and the recipient's awareness of it.
    const std::string especie = maiusculas(F("ESPECIE").AsString());
    const std::string chaveAcesso = F("CHAVE_ACESSO_NFE").AsString();
    const std::string empresa = textoNumero(F("CODIGO_EMPRESA").AsFloat());
    // All four conditions must hold for the lookup. An invoice of another kind, one without an
    // access key, or a reopening goes on without asking for the key's status.
    if (fechar && configuracaoInteira("VALIDA_SITUACAO_NE_FECHAMENTO") == 1 && especie == "NFE" && !chaveAcesso.empty()) {
        const std::string vv_retorno =
            s.scalar(" SELECT korva_fis.pkg_mde.fn_situacao_chave(:pn_cod_empresa, :pv_tipo_consulta,:pv_chave) vv_retorno FROM DUAL ",
                     {{"pn_cod_empresa", empresa}, {"pv_tipo_consulta", especie}, {"pv_chave", chaveAcesso}})
                .asString();
        if (vv_retorno.find("AUTORIZADA") == std::string::npos) {
            // A reply without "|" is shown whole.
            const auto barra = vv_retorno.rfind('|');
            // Takes what follows the last bar: from "100|x|CANCELADA" the message shows
            // "CANCELADA". The search from the right matters when the reply has more than one bar.
            const std::string situacao = barra == std::string::npos ? vv_retorno : vv_retorno.substr(barra + 1);
            const std::string texto = "Nota de Entrada " + F("NOTA_ENTRADA").AsString() + ", Chave de Acesso " + chaveAcesso +
                                      " não pode ser fechada, pois encontra-se com a situação na sefaz de: " + situacao + "!";
            // An unattended import has nobody to close a box, so the same text leaves as an
            // exception for the importing code to handle.
            if (importacao) throw std::runtime_error(texto);
            erro(texto);
        }
        // Any stored row with event 1 for this access key counts as awareness already given, and
        // the registration below is then not repeated.
        const bool temCiencia = !s.query("select historico_manifesto.*\n"
                                         "from korva_nfe.historico_manifesto \n"
                                         " where evento = 1\n"
                                         " and chave_acesso = :chave",
                                         {{"chave", chaveAcesso}})
                                     .empty();
        // On the screen the block commits by itself, so the registration stays even if a later
        // check stops the closing. In an import the COMMIT is left out, and the registration
        // belongs to whatever transaction the import has open.
        if (!temCiencia)
            s.execute(std::string("BEGIN\n Korva_fis.pkg_mde.manifesto_mde_individual(:pv_manifesto_tipo, :pv_tipo_consulta,:pv_chave, "
                                  ":pv_codigo_empresa, :pv_justificativa);\n") +
                          (importacao ? "" : " COMMIT;\n") + "END;",
                      {{"pv_manifesto_tipo", "1"},
                       {"pv_tipo_consulta", especie},
                       {"pv_chave", chaveAcesso},
                       {"pv_codigo_empresa", empresa},
                       {"pv_justificativa", ""}});
    }
    // 3. A customer return whose weight break goes beyond the limit of the physical reception.
    if (fechar && gbBoletim->Visible()) {
        // The parameters are read again for this invoice before the limit is taken from them.
        ReabreDaNota(Q_Parametros);
        const auto bo = s.query(
            "SELECT /*PRG #1754*/ NVL(B.GERA_RECEPCAO_FISICA, 0), NVL(M.QUEBRA_PESO, 0)\n"
            "  FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
            "  LEFT JOIN KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA M ON M.ID_MOTIVO_DEVOLUCAO_VENDA = B.CODIGO_MOTIVO_DEVOLUCAO_VENDA\n"
            " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA\n"
            " ORDER BY B.ID_BOLETIM_OCORRENCIA_DEV",
            pChave);
        // Null when the query is closed or lacks the column; the check below is then skipped
        // instead of failing.
        const data::Field* limite = Q_Parametros.Active() ? Q_Parametros.FindField("LIMITE_QUEBRA_PESO") : nullptr;
        // Judged on the bulletin with the lowest id, which the ORDER BY puts first. The conditions
        // run from cheap to costly, so the divergence function is called last. Example: flags 0
        // and 1, a limit of 5 and one row with a difference of 1 give a count of 1 and stop the
        // closing; a difference of 0.5 is not counted.
        if (!bo.empty() && bo.rows[0][0].asInt() == 0 && bo.rows[0][1].asInt() == 1 && limite && limite->AsFloat() > 0 &&
            s.scalar("SELECT COUNT(*) FROM TABLE(KORVA_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(:SEQUENCIAL_NOTA))"
                     " WHERE DIFERENCA_AJUSTE_MANUAL >= 1",
                     pChave)
                    .asInt() > 0) {
            // An import notes the divergence and carries on with the remaining steps, while the
            // screen stops here.
            if (importacao)
                encontrouDivergencia = true;
            else
                erro("Existe divergência, por favor verificar na aba conferência, detalhes da recepção física (Diferença)!");
        }
    }
    // 4.
    if (!F("IMPORTACAO_ZARVENTO_API").IsNull())
        erro("Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o cadastro de "
             "Manutenção Nota Entrada! ");
    // 5.
    ValidaRegraFinanceira();
    // 6.
    if (F("DATA_EMISSAO").IsNull() && !importacao) erro("Data de Emissão deve ser preenchida! ");
    // 7.
    if (editando(r)) {
        // Pending changes go to the database first, since the checks and the validation below read
        // the stored invoice. The record returns to edit mode because fields are still written
        // after this point.
        Grava();
        if (!editando(r)) r.Edit();
    }
    // 8.
    if (F("IMPORTADA").AsInteger() == 1) b_gera_tributacaoClick(b_conferir_nota);
    // 9.
    if (F("ORIGEM").AsString() == "A")
        aviso("Essa Nota de Entrada foi gerada automaticamente pelo sistema e não poderá ser reaberta. Por favor Verifique.");
    // 10. An outgoing return NF-e tied to the invoice.
    const auto devolucao = s.query(
        "SELECT /*PRG #1754*/ NF.SITUACAO situacao_devolucao\n"
        "  FROM KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO END_\n"
        "  JOIN KORVA_MAT.NOTA_DEVOLUCAO ND ON ND.ID_NOTA_DEVOLUCAO = END_.ID_NOTA_DEVOLUCAO\n"
        "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = ND.SEQUENCIAL_NOTA_SAIDA\n"
        "  JOIN KORVA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL\n"
        " WHERE END_.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA\n"
        " ORDER BY END_.ID_ENTRADA_NOTA_DEVOLUCAO",
        pChave);
    // With no linked return nothing is blocked. With several, the one with the lowest link id
    // decides.
    if (!devolucao.empty()) {
        const std::string sit = devolucao.rows[0][0].asString();
        // A return in any state but "C" holds a closed invoice closed. An invoice that is not "F"
        // passes, so closing is not blocked here.
        if (sit != "C" && F("SITUACAO").AsString() == "F")
            erro("Atenção! Não é possivel reabrir a Nota, pois a mesma esta vinculada a uma Nota de Devolução. \r\nPor favor, "
                 "verifique!");
        if (sit == "C") {
            // A cancelled return takes the imported mark off the invoice. Step 8 has already run
            // with the old value, but Verifica_Divergencia reads the new one and so leaves out the
            // cost refresh. The field can be written in edit mode only, hence the Edit before it.
            if (!editando(r)) r.Edit();
            F("IMPORTADA").SetAsInteger(0);
        }
    }
    // 12. (the status the invoice had is kept by the save)
    GravacaoFechamento{r, EnviaWebHooks, [this] { Grava(); }}.Executa([&] {
        // 11.
        const bool comLotes = preparaLotesDevolucao(s, chave);
        // Runs in both directions. A closing keeps these values, and a reopening that passes its
        // checks sets both columns back to NULL further down.
        if (comLotes)
            s.execute("UPDATE KORVA_VEN.LOTE_DEVOLUCAO SET DATA_FIM_PROCESSO = SYSDATE, USUARIO_FIM_PROCESSO = USER\n"
                      " WHERE ID_LOTE_DEVOLUCAO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 80)");
        if (!fechar) {
            // 13. Every check of the reopening runs before anything of it is written.
            if (verificaInventarioFechado("Reabrir")) ui::Abort();
            // A true result from each of these checks means refusal, and the abort leaves the
            // whole block before the reopening's own writes.
            if (verificaApuracaoFechada(chave)) ui::Abort();
            if (verificaAprovacaoTitulos()) ui::Abort();
            // The replication mode is switched on and off inside one block, around the removal of
            // the observation items, so it does not stay on for later statements.
            s.execute("BEGIN\n KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
                      " KORVA_FIN.PKG_TITULO_PAGAR.APAGAR_ITENS_OBS_TITULO(:SEQUENCIAL_NOTA);\n"
                      " KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\nEND;",
                      pChave);
            // The list under key 80 is still filled here because verificaAprovacaoTitulos works
            // with key 10. Sharing one key would empty the list before this UPDATE.
            if (comLotes)
                s.execute("UPDATE KORVA_VEN.LOTE_DEVOLUCAO SET DATA_FIM_PROCESSO = NULL, USUARIO_FIM_PROCESSO = NULL\n"
                          " WHERE ID_LOTE_DEVOLUCAO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 80)");
            // The reception is found by invoice number and series, not by the invoice's sequence.
            // A null in either one matches no row, as SQL equality is not true for null.
            s.execute("BEGIN\n UPDATE KORVA_VEN.RECEPCAO_PRODUTO SET DATA_FIM_PROCESSO = NULL, USUARIO_FIM_PROCESSO = NULL"
                      " WHERE NUMERO_NOTA_ENTRADA = :NOTA_ENTRADA AND SERIE = :SERIE;\n"
                      " KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\nEND;",
                      {{"NOTA_ENTRADA", data::ToDbValue(F("NOTA_ENTRADA").Value())},
                       {"SERIE", data::ToDbValue(F("SERIE").Value())}});
            ReabreNota(r);
            // The letter tells the direction that was completed: "D" after a reopening, "I" after
            // a closing. "N" remains while neither branch has reached its end.
            Tipo_Operacao = "D";
            EnviaWebHooks = "S";
        } else {
            // 14.
            if (verificaInventarioFechado("Fechar")) ui::Abort();
            // Comes after the inventory check, so that a closed inventory stops the closing before
            // the database validates anything.
            Verifica_Divergencia();
            Tipo_Operacao = "I";
        }
    });
    // Not reached when something above throws. The rows left behind do no harm, because
    // preparaLotesDevolucao empties the key before it fills it again.
    shell::LimpaClausulaIn(80);
    // 16.
    RecarregaAposFechamento();
}

// Takes the status as it stands after the save and derives the screen from it, whichever direction
// was run.
void TF_Nota_Entrada_Detalhe_Novo::RecarregaAposFechamento() {
    const std::string situacao = Registro().FieldByName("SITUACAO").AsString();
    for (data::Query* q : {&Q_DivergenciaRecepcaoFisica, &Q_DivergenciaRecepcaoFisicaDet}) ReabreDaNota(*q);
    // Open is defined by exclusion, so a status unknown to this list unlocks the screen. A new
    // status that must stay locked has to be added here.
    const bool aberta = situacao != "F" && situacao != "C" && situacao != "R" && situacao != "O";
    if (aberta) {
        ativaDesativaTela(true);
        VerificaPropriedadeRural();
    }
    // The titles are fetched when their tab is in view; on another tab this costly reload is left
    // out.
    if (PageControl1->ActivePage() == TabSheetCusto) {
        ReabreDaNota(Q_Titulo_Pagar);
        controlaBotoesTitulosPagar();
    }
    // Independent of the open test: with "D" or "V" the screen is unlocked and the button works,
    // with "F" neither happens.
    b_baixar->SetEnabled(situacao == "D" || situacao == "V");
    AtualizaPainelChave();
    AplicaModalidadeCategoria();
}

// Has the database validate the invoice, counts the divergences that are left, refreshes the costs
// of an imported invoice and hands the result to DesfechoValidacao. It is reached from the closing
// and through the hook set in LigaEventosFechamento.
void TF_Nota_Entrada_Detalhe_Novo::Verifica_Divergencia() {
    data::Query& r = Registro();
    // An invoice not stored yet has nothing the database can validate: it stays open until a save
    // of the stored invoice (or its closing) validates it.
    if (r.State() == data::DataSetState::Insert) return;
    db::Session& s = r.Session();
    const double chave = ChaveFechamento();
    const db::Params pChave{{"SEQUENCIAL_NOTA", chave}};
    // 1-2.
    ValidaNotaFechamento(s, chave);
    // 3.
    const auto conta = [&](const char* tipo) {
        // The type is joined into the SQL text, which works because it comes from the two literals
        // below and not from input. Rows in status "R" are left out, and so are rows with a null
        // status, since the comparison is not true for them.
        return s.scalar(std::string("SELECT /*PRG #1754*/ COUNT(*) TOTAL\n"
                                    "  FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA\n"
                                    " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA\n"
                                    "   AND TIPO = '") +
                            tipo + "' \n   AND SITUACAO <> 'R' ",
                        pChave)
            .asInt();
    };
    // The two counts go separate ways: type "O" reaches the outcome as a divergence, type "A" as a
    // warning. With O = 0 and A = 2 the outcome gets false and true.
    const auto O = conta("O");
    const auto A = conta("A");
    // 4. A cost refresh that fails leaves the imported invoice with a warning.
    bool advertencia = A > 0;
    if (r.FieldByName("IMPORTADA").AsInteger() == 1) {
        try {
            atualizaDadosCustoMedioUnitario();
        } catch (...) {
            advertencia = true;
        }
    }
    // 5-8.
    DesfechoValidacao(
        r, O > 0, advertencia, EnviaWebHooks, [this] { ReabreDaNota(Q_Compra); },
        [&] {
            // An import raises the flag for its caller and opens no window. On the screen the list
            // is shown if the form exists and has the expected type; the cast gives null
            // otherwise, and nothing is shown.
            if (ModoImportacaoXML())
                encontrouDivergencia = true;
            else if (auto* d = dynamic_cast<TF_Consulta_Divergencia_Detalhe_Novo*>(F_Consulta_Divergencia_Detalhe_Novo))
                MostraDivergencias(*d, chave);
        },
        b_baixar, b_reabrir, BaixarDivergncias1, ReabrirDivergncias1);
}

bool TF_Nota_Entrada_Detalhe_Novo::verificaInventarioFechado(const std::string& Acao) {
    return VerificaInventarioFechado(Registro().Session(), Acao, PerfilInventarioNovo(), ChaveFechamento());
}

// True when the entry date lies in a closed ICMS or PIS/COFINS period of the same company. TRUNC
// removes the time, so an entry at 18:00 on 31 March still belongs to a period ending that day.
bool TF_Nota_Entrada_Detalhe_Novo::verificaApuracaoFechada(double SequencialNota) {
    const auto c = Registro().Session().query(
        "SELECT /*PRG #1754*/\n"
        " (SELECT COUNT(*) FROM KORVA_FIS.V_NOTA_ENTRADA_ICMS V\n"
        "    JOIN KORVA_FIS.APURACAO_ICMS A ON A.CODIGO_EMPRESA = V.CODIGO_EMPRESA\n"
        "     AND TRUNC(V.DATA_ENTRADA) BETWEEN A.DATA_INICIAL AND A.DATA_FINAL AND A.DATA_FECHAMENTO IS NOT NULL\n"
        "   WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA) APURACAO_ICMS_IPI,\n"
        " (SELECT COUNT(*) FROM KORVA_FIS.V_NOTA_ENTRADA_PIS_COFINS V\n"
        "    JOIN KORVA_FIS.APURACAO_PIS_COFINS A ON A.CODIGO_EMPRESA = V.CODIGO_EMPRESA\n"
        "     AND TRUNC(V.DATA_ENTRADA) BETWEEN A.DATA_INICIAL AND A.DATA_FINAL AND A.DATA_FECHAMENTO IS NOT NULL\n"
        "   WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA) APURACAO_PIS_COFINS\n"
        "  FROM DUAL",
        {{"SEQUENCIAL_NOTA", SequencialNota}});
    // The SELECT from DUAL yields exactly one row, so it is read without a test for an empty
    // result.
    const bool icms = c.rows[0][0].asInt() > 0, pis = c.rows[0][1].asInt() > 0;
    return RecusaApuracaoFechada(icms, pis);
}

// True means the reopening is refused, and the message has been shown by then. The outcome depends
// on two company parameters, on whether a title's type needs approval and on whether a title is
// already approved.
bool TF_Nota_Entrada_Detalhe_Novo::verificaAprovacaoTitulos() {
    data::Query& r = Registro();
    const std::string origem = r.FieldByName("ORIGEM").AsString();
    if (configuracaoInteira("APROVACAO_PAGAMENTO") != 1 || !(origem == "M" || origem == "D" || origem == "R")) return false;
    db::Session& s = r.Session();
    const double chave = ChaveFechamento();
    // 1.
    const auto p = s.query("SELECT /*PRG #1754*/ NVL(APROVA_TITULO_FECHAMENTO_NOTA, 0), NVL(PERMITE_APROVACAO_CRIADOR, 0)\n"
                           "  FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
                           {{"CODIGO_EMPRESA", data::ToDbValue(r.FieldByName("CODIGO_EMPRESA").Value())}});
    // A company without a parameter row is treated as having both options off.
    const auto aprovaFechamento = p.empty() ? 0 : p.rows[0][0].asInt();
    const auto aprovacaoCriador = p.empty() ? 0 : p.rows[0][1].asInt();
    // 2.
    shell::LimpaClausulaIn(10);
    // The titles linked in VENCIMENTOS_NOTA are used when there are any; the titles carrying the
    // invoice's own key count only when no link exists. Approval status "C" and origins "A" and
    // "T" stay out.
    const auto titulos = s.query(
        "SELECT /*PRG #1754*/ T.SEQUENCIAL_TITULO_PAGAR, NVL(E.NECESSITA_APROVACAO, 0), T.SITUACAO_APROVACAO\n"
        "  FROM KORVA_FIN.TITULO_PAGAR T\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        " WHERE (T.SEQUENCIAL_TITULO_PAGAR IN (SELECT V.SEQUENCIAL_TITULO_PAGAR FROM KORVA_MAT.VENCIMENTOS_NOTA V\n"
        "                                       WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA)\n"
        "     OR (NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA)\n"
        "         AND T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA))\n"
        "   AND NVL(T.SITUACAO_APROVACAO, ' ') <> 'C'\n"
        "   AND NVL(T.ORIGEM, ' ') NOT IN ('A', 'T')",
        {{"SEQUENCIAL_NOTA", chave}});
    bool necessita = false, aprovado = false;
    for (const auto& t : titulos.rows) {
        shell::InsereClausulaIn(10, data::Variant(t[0].asDouble()));
        // The two flags are gathered over all titles, not per title. One title that needs approval
        // and another that is approved together set both.
        necessita = necessita || t[1].asInt() == 1;
        const std::string sit = t[2].asString();
        aprovado = aprovado || sit == "V" || sit == "A";
    }
    // 4.
    bool recusa = false;
    // Both refusals need aprovaFechamento at 0 and an approved title. With aprovacaoCriador 0 the
    // reopening is refused when no title type needs approval; with 1 and a type that needs it, the
    // user's approval rights decide. Other combinations pass.
    if (aprovaFechamento == 0 && aprovacaoCriador == 0 && !necessita && aprovado) {
        recusa = true;
    } else if (aprovaFechamento == 0 && aprovacaoCriador == 1 && necessita && aprovado) {
        const auto alcada = s.scalar(
            "SELECT /*PRG #1754*/ COUNT(*)\n"
            "  FROM KORVA_FIN.TITULO_PAGAR T\n"
            "  JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
            "  JOIN KORVA_GER.TIPO_ALCADA TA ON TA.ID_TIPO_ALCADA = E.ID_TIPO_ALCADA\n"
            "  JOIN KORVA_GER.ALCADA AL ON AL.ID_TIPO_ALCADA = TA.ID_TIPO_ALCADA\n"
            "  JOIN KORVA_GER.ALCADA_HIERARQUIA H ON H.ID_ALCADA = AL.ID_ALCADA\n"
            "  JOIN KORVA_RH.FUNCIONARIO FU ON FU.CODIGO_FUNCIONARIO = H.CODIGO_FUNCIONARIO AND FU.USERNAME = USER\n"
            " WHERE H.TIPO IN ('V', 'A')\n"
            "   AND T.SEQUENCIAL_TITULO_PAGAR IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10)");
        // A user found at level "V" or "A" of the approval hierarchy for one of these titles may
        // reopen; a count of 0 refuses.
        recusa = alcada.asInt() == 0;
    }
    // Cleared after the count, which still reads the list, and before both exits.
    shell::LimpaClausulaIn(10);
    if (!recusa) return false;
    AvisaTitulosAprovados();
    return true;
}

// Connects the closing to the form. The hooks receive the form as an argument and capture nothing,
// while the click handlers capture this form.
void TF_Nota_Entrada_Detalhe_Novo::LigaEventosFechamento() {
    Ganchos.ConfereNota = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.ConfereNota(); };
    Ganchos.Verifica_Divergencia = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.Verifica_Divergencia(); };
    Ganchos.verificaWorkflow = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.verificaWorkflow(); };
    Ganchos.LayoutConferencia = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.LayoutConferencia(); };
    Ganchos.BoletimPedidoCartao = [](TF_Nota_Entrada_Detalhe_Novo& f) {
        return f.BoletimPedidoCartao(f.Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    };
    b_baixar->SetCaption("&Baixar Divergências");
    b_baixar->Hint = "Baixa as divergências da nota";
    // Starts disabled; RecarregaAposFechamento switches it by the invoice's status.
    b_baixar->SetEnabled(false);
    b_reabrir->SetCaption("Rea&brir Divergências");
    b_reabrir->Hint = "Liberar alteração nota";
    b_baixar->OnClick = [this](ui::Component* s) { b_baixarClick(s); };
    b_reabrir->OnClick = [this](ui::Component* s) { b_reabrirClick(s); };
    // The menu entry has no enabled state set here, so it asks the button. Otherwise the menu
    // would run an action that the screen has switched off.
    BaixarDivergncias1->OnClick = [this](ui::Component* s) {
        if (b_baixar->Enabled()) b_baixarClick(s);
    };
    ReabrirDivergncias1->OnClick = [this](ui::Component* s) {
        if (b_reabrir->Enabled()) b_reabrirClick(s);
    };
    btnProtocolo->OnClick = [this](ui::Component* s) { btnProtocoloClick(s); };
    Protocolo1->OnClick = [this](ui::Component* s) {
        if (btnProtocolo->Enabled()) btnProtocoloClick(s);
    };
    b_EnviarAnalise->OnClick = [this](ui::Component* s) { b_EnviarAnaliseClick(s); };
    MontaConferencia();
    MontaDevolucao();
}

}  // namespace invoices
