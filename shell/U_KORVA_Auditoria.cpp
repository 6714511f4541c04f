#include "shell/U_KORVA_Auditoria.h"

#include <exception>

#include "platform/db/Session.h"
#include "shell/EstadoModulo.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/ValorBanco.h"

namespace shell {

void GravaLogAuditoria(const std::string& Observacao, const std::string& Acao, const std::string& NomeForm) {
    // The switch reads as its users set it up: the log runs when the column holds 0.
    if (!(LerConfiguracao("ativa_log_auditoria") == data::Variant(0))) return;
    if (UsuarioBanco() == "KORVA") return;
    if (!ListaNavegacaoCriada()) return;
    // The log never stands in the way of what it records: a row that cannot be written (no rights on
    // the table, a full disk) is given up.
    try {
        BancoDados().executeSurviving(
            "insert into KORVA.LOG_KORVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO)\n"
            "    values (USER, sysdate, :form, :action, :log )",
            {{"form", db::Value(NomeForm)}, {"action", db::Value(Acao)}, {"log", db::Value(Observacao)}});
    } catch (const std::exception&) {
    }
}

}  // namespace shell
