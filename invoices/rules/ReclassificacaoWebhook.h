#pragma once
// The stock-reclassification post the invoice header makes when a closing or a reopening of an invoice
// with reclassified composite items is saved (TReclassificacao.Post_Reclassificacao of the outside-
// service integrations). The integrations area installs its client; until then the post answers "OK"
// without posting anything, as the client itself does while the integration is not enabled.
#include <functional>
#include <string>

namespace invoices {

// "OK" when posted (or nothing to post); any other answer is the failure's text.
using PostReclassificacao =
    std::function<std::string(const std::string& AId_Reclassificacao, const std::string& AOperacao,
                              const std::string& ATipoReclassificacao, const std::string& AJsonRetorno)>;

// An empty function puts the default back.
void InstalaPostReclassificacao(PostReclassificacao post);
std::string Post_Reclassificacao(const std::string& AId_Reclassificacao, const std::string& AOperacao,
                                 const std::string& ATipoReclassificacao, const std::string& AJsonRetorno);

}  // namespace invoices
