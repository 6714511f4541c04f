/*
 * Closes, reopens and writes off the divergences of an invoice through callbacks and references
 * its caller supplies, so both headers share one sequence. GravacaoFechamento wraps an action and
 * the save in one transaction and puts the former status back when either fails. BaixaDivergencias
 * goes through its checks in order, stops with an abort on a refusal, then hands over to the
 * workflow or asks for a justification and saves the invoice as "F". Both work on the caller's
 * open record and its web-hook flag, and return the record to edit after a save.
 */
#include "invoices/FechamentoNota.h"

#include <exception>

#include "platform/data/DataSet.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/U_Login_Confirmacao.h"

namespace invoices {

namespace {

bool editando(const data::DataSet& ds) {
    return ds.State() == data::DataSetState::Edit || ds.State() == data::DataSetState::Insert;
}

}  // namespace

void GravacaoFechamento::Executa(const std::function<void()>& acao) const {
    data::Query& r = nota;
    db::Session& s = r.Session();
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    // Kept in one array because the five belong together: the status is restored with its
    // write-off user, date and justification, never alone. Index 0 must stay SITUACAO, as the
    // tests on antes[0] rely on it.
    const char* const nomes[] = {"SITUACAO", "DESCRICAO_SITUACAO", "USUARIO_BAIXA_DIVERGENCIA", "DATA_BAIXA_DIVERGENCIA",
                                 "JUSTIFICATIVA_BAIXA_DIVERGEN"};
    data::Variant antes[5];
    for (int i = 0; i < 5; ++i) antes[i] = F(nomes[i]).Value();
    // An invoice without a status yet has nothing to go back to; its fields then stay as the
    // action left them.
    const bool comSituacao = !antes[0].IsNull() && !antes[0].AsString().empty();
    // Only a transaction started here is rolled back here; one the caller had already open is left
    // for the caller to end.
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        acao();
        // The save commits the action's transaction.
        if (!editando(r)) r.Edit();
        try {
            grava();
            if (!editando(r)) r.Edit();
        } catch (...) {
            // Held because the second save below may throw as well. If that save succeeds, the
            // caller still gets the first error; if it fails, its own error goes out instead.
            const std::exception_ptr primeiro = std::current_exception();
            if (propria && s.inTransaction()) s.rollback();
            if (!editando(r)) r.Edit();
            if (comSituacao)
                for (int i = 0; i < 5; ++i) F(nomes[i]).SetValue(antes[i]);
            // The repeated save only stores the old status, so it must not announce a closing.
            enviaWebHooks = "N";
            grava();
            if (!editando(r)) r.Edit();
            std::rethrow_exception(primeiro);
        }
    } catch (...) {
        if (propria && s.inTransaction()) s.rollback();
        enviaWebHooks = "N";
        // Reached by a failing action and by the rethrow above. If the action turned "A" into "F"
        // and then failed, "A" is put back on screen without a save; after the inner restore the
        // status already matches and this is skipped.
        if (comSituacao && F("SITUACAO").AsString() != antes[0].AsString()) {
            if (!editando(r)) r.Edit();
            for (int i = 0; i < 5; ++i) F(nomes[i]).SetValue(antes[i]);
        }
        throw;
    }
}

void ReabreNota(data::Query& nota) {
    if (!editando(nota)) nota.Edit();
    nota.FieldByName("SITUACAO").SetAsString("A");
    nota.FieldByName("DESCRICAO_SITUACAO").SetAsString("Aberta");
    nota.FieldByName("USUARIO_BAIXA_DIVERGENCIA").Clear();
    nota.FieldByName("DATA_BAIXA_DIVERGENCIA").Clear();
    nota.FieldByName("JUSTIFICATIVA_BAIXA_DIVERGEN").Clear();
}

const PerfilBaixaDivergencias& PerfilBaixaNovo() {
    static const PerfilBaixaDivergencias p{
        "SELECT NVL(PERMITE_BAIXAR_DIVERGENCIA_NE, 0) FROM KORVA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
        "SELECT *\n"
        "  FROM KORVA_MAT.PARAMETRO_MATERIAIS_USUARIO_CP\n"
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND USUARIO = TRIM(UPPER(:USUARIO))",
        false};
    return p;
}

const PerfilBaixaDivergencias& PerfilBaixaPrimeiraGeracao() {
    static const PerfilBaixaDivergencias p{"SELECT PERMITE_BAIXAR_DIVERGENCIA_NE \n"
                                           "  FROM KORVA_MAT.PARAMETRO_MATERIAIS \n"
                                           " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ",
                                           nullptr, true};
    return p;
}

void BaixaDivergencias::Executa() const {
    data::Query& r = nota;
    db::Session& s = r.Session();
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    // 1.
    enviaWebHooks = "N";
    // 2.
    reabreDivergencias();
    const data::Variant versao = shell::LerConfiguracao("VERSAO_CONTROLE_ESTOQUE");
    if (!divergencias.IsEmpty() && !versao.IsNull() && int(versao.AsFloat()) == 2) {
        ui::MessageDlg("Não é possível baixar divergências do tipo Recepção Física.", ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    // 3. A second user on the company's list confirms the write-off.
    const auto permite = s.query(perfil.sqlPermiteBaixar, {{"CODIGO_EMPRESA", F("CODIGO_EMPRESA").AsFloat()}});
    // No parameter row, a null or any value but 1 skips the second user's confirmation.
    if (!permite.empty() && !permite.rows[0][0].isNull() && permite.rows[0][0].asDouble() == 1) {
        bool liberado = false;
        try {
            ui::Freed<shell::forms::TF_Login_Confirmacao> login(ui::createForm<shell::forms::TF_Login_Confirmacao>(donoLogin));
            shell::forms::F_Login_Confirmacao = login.get();
            login->ShowModal();
            shell::forms::F_Login_Confirmacao = nullptr;
            if (login->conectou) {
                if (perfil.sqlUsuarioPermitido) permissao.SQL().SetText(perfil.sqlUsuarioPermitido);
                permissao.Close();
                permissao.ParamByName("CODIGO_EMPRESA").SetValue(F("CODIGO_EMPRESA").Value());
                permissao.ParamByName("USUARIO").SetValue(
                    data::Variant(perfil.usuarioDigitado ? login->Usuario->Text() : login->current_user));
                permissao.Open();
                liberado = !permissao.IsEmpty();
                permissao.Close();
                if (!liberado)
                    ui::MessageDlg("ATENÇÃO! Usuário sem permissão para Baixar Divergência!\rVerifique em Parâmetros de "
                                   "Materiais, aba Compras, sub-aba Usuários!",
                                   ui::mtWarning, {ui::mbOK});
            }
        } catch (const std::exception&) {
            // Clears the global here too, since an exception from ShowModal skips the line that
            // does it. The error counts as a refusal, and the abort stands after the try so that
            // this handler cannot swallow it.
            shell::forms::F_Login_Confirmacao = nullptr;
            liberado = false;
        }
        if (!liberado) ui::Abort();
    }
    // 4-5.
    if (forma() != 0) {
        // With any form but 0 the workflow takes over: no justification is asked and the status is
        // not changed here.
        advertencia();
        workflow();
        return;
    }
    // 6.
    advertenciaObrigatoria();
    std::string justificativa;
    if (pedeJustificativa(justificativa)) {
        // User and time come from the database session, not from the workstation.
        const auto agora = s.query("SELECT /*PRG #1754*/ user,\n       sysdate\n  FROM DUAL");
        if (!editando(r)) r.Edit();
        F("USUARIO_BAIXA_DIVERGENCIA").SetAsString(agora.rows[0][0].asString());
        F("DATA_BAIXA_DIVERGENCIA").SetAsDateTime(data::DateTime{agora.rows[0][1].asDouble()});
        F("JUSTIFICATIVA_BAIXA_DIVERGEN").SetAsString(justificativa);
        F("DESCRICAO_SITUACAO").SetAsString("FECHADA");
        F("SITUACAO").SetAsString("F");
        enviaWebHooks = "S";
        tipoOperacao = "I";
        if (editando(r)) {
            grava();
            if (!editando(r)) r.Edit();
        }
    }
    const std::string situacao = F("SITUACAO").AsString();
    // A declined justification also arrives here: an invoice still at "A" gets its screen active
    // again, while one at "F", "C" or "R" does not.
    if (situacao != "F" && situacao != "C" && situacao != "R") ativaTela(true);
}

}  // namespace invoices
