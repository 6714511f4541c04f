#pragma once
// The audit log KORVA.LOG_KORVA.
#include <string>

namespace shell {

// Writes one row (session user, server time, form, action, observation) when the configuration
// column ativa_log_auditoria is 0, the session user is not KORVA and a browse list has been created.
// The row is written once the caller's open transaction ends, whether it commits or rolls back, so it
// neither commits the caller's pending work nor is lost with a rollback; a failing write is ignored.
void GravaLogAuditoria(const std::string& Observacao, const std::string& Acao, const std::string& NomeForm);

}  // namespace shell
