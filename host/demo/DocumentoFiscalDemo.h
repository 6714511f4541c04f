#pragma once
// What the demo's document server makes of an NF-e it holds: the authorised XML (an nfeProc with the
// NF-e as it was sent, from the TX2 block, and the authority's protocol) and its DANFE (a PDF drawn
// from that XML: issuer, recipient, items, taxes, totals and protocol, marked as without fiscal value);
// and of a CT-e or an MDF-e, its DACTE or DAMDFE drawn from the block it was sent.
#include <string>

namespace host::demo {

// The protocol of an authorised NF-e, as its protNFe carries it.
struct ProtocoloDemo {
    std::string chave, protocolo;
    std::string dhRecbto;  // an XML date-time: "2026-12-25T19:15:54-03:00"
    std::string motivo;
};

// The issuer the server has registered for its installation, for a block that does not name its own.
struct EmitenteDemo {
    std::string cnpj, nome, fantasia, ie;
    std::string logradouro, numero, bairro, municipio, uf, cep, fone;
};

// The nfeProc of the NF-e whose TX2 block (the lines between INCLUIR and SALVAR, as sent) is
// `tx2`: identification, issuer, recipient, items with their taxes, totals, transport, bill and
// additional information, each value as the block gave it, and the protocol.
std::string nfeProcDoTx2(const std::string& tx2, const ProtocoloDemo& protocolo, const EmitenteDemo& emitente = {});

// The DANFE of an nfeProc (NF-e layout 4.00) as a PDF, one page per forty items. Throws
// std::runtime_error when the XML cannot be read.
std::string danfeDemo(const std::string& nfeProc);

// The DACTE of a CT-e, or the DAMDFE of an MDF-e, as a PDF of one page drawn from the document's block
// of the TX2 batch as it was sent (identification, issuer, parties or route, values, the key in bar
// code) and the authority's protocol, marked as without fiscal value in the test environment.
std::string dacteDemo(const std::string& tx2, const ProtocoloDemo& protocolo);
std::string damdfeDemo(const std::string& tx2, const ProtocoloDemo& protocolo);

// An XML date-time of the local time `instante` (seconds since the epoch) with its offset.
std::string dataHoraXml(long long instante);

}  // namespace host::demo
