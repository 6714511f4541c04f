#pragma once
// The stock-reclassification webhook: reads a document's header and its origin-to-destination rows
// and posts them as one JSON document to the API "ZarventoWebhooks", resource "Reclassificacao".
//
//   TReclassificacao r;
//   std::string resultado = r.Post_Reclassificacao("123", "I", "NF", "N");   // "OK" or the failure's text
//
// Kinds: "OP" a reclassification production table, "NF" an incoming note (by sequencial_nota_entrada),
// "FAT" a load (by sequencial_romaneio), "EP" a boning production table. The queries run on the
// module's session, so they see what the caller's open transaction wrote.
#include <memory>
#include <string>

#include "platform/data/Query.h"

namespace integrations::console {

class TReclassificacao {
public:
    TReclassificacao();
    ~TReclassificacao();

    // "OK" when the document was accepted or there was nothing to send; otherwise the failure's text.
    // Only the creation of the client and the enabling check raise.
    std::string Post_Reclassificacao(const std::string& AId_Reclassificacao, const std::string& AOperacao,
                                     const std::string& ATipoReclassificacao, const std::string& AJsonRetorno);

    data::Query& Cabecalho() { return *cabecalho_; }  // TReclassificacao (the header query)
    data::Query& Itens() { return *itens_; }          // TItemReclassificacao

private:
    std::unique_ptr<data::Query> cabecalho_;
    std::unique_ptr<data::Query> itens_;
};

// The function the invoice header's save hook and the document manager install into their seams:
// one TReclassificacao for the call, on the module's open session.
std::string PostReclassificacaoNaSessaoDoModulo(const std::string& AId_Reclassificacao, const std::string& AOperacao,
                                                const std::string& ATipoReclassificacao,
                                                const std::string& AJsonRetorno);

}  // namespace integrations::console
