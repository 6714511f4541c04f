/*
 * Keeps one process-wide post function, empty until InstalaPostReclassificacao sets it.
 * Post_Reclassificacao hands its four arguments to that function and returns its answer unchanged,
 * or "OK" while none is installed.
 */
#include "invoices/rules/ReclassificacaoWebhook.h"

namespace invoices {

namespace {
PostReclassificacao& instalado() {
    static PostReclassificacao p;
    return p;
}
}  // namespace

void InstalaPostReclassificacao(PostReclassificacao post) { instalado() = std::move(post); }

std::string Post_Reclassificacao(const std::string& AId_Reclassificacao, const std::string& AOperacao,
                                 const std::string& ATipoReclassificacao, const std::string& AJsonRetorno) {
    if (!instalado()) return "OK";
    return instalado()(AId_Reclassificacao, AOperacao, ATipoReclassificacao, AJsonRetorno);
}

}  // namespace invoices
