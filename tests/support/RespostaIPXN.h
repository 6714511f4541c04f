#pragma once
// The RPC/encoded answer of the IPXN XML web service to ConsultaNotasDestinadas, as the loopback peers
// of the tests give it: the envelope, the array of `quantas` NFeStruct references (`itens`, the
// <item href="#n"/> elements) and the referenced structs (`corpos`), each built by the test.
#include <cstddef>
#include <string>

namespace zvtest {

inline std::string respostaConsultaNotasDestinadas(std::size_t quantas, const std::string& itens, const std::string& corpos) {
    return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body "
           "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:NS2=\"urn:U_PXN\">"
           "<NS1:ConsultaNotasDestinadasResponse xmlns:NS1=\"urn:U_PXN-IPXN\"><return href=\"#1\"/>"
           "</NS1:ConsultaNotasDestinadasResponse><NS2:NFeStructArray id=\"1\" xsi:type=\"SOAP-ENC:Array\" "
           "SOAP-ENC:arrayType=\"NS2:NFeStruct[" +
           std::to_string(quantas) + "]\">" + itens + "</NS2:NFeStructArray>" + corpos + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

}  // namespace zvtest
