/*
 * Plays the service's side of a SOAP exchange so that the proxy can be tested over real HTTP. A
 * test first stores a reply per operation with resultado or falha, then points the client at
 * url(). Each POST reaches responde, which takes the operation from the SOAPAction header and
 * returns the stored reply. A stored reply stays until it is replaced, and a mutex guards the map
 * shared by both sides.
 */
#pragma once
// A loopback peer of the trip-monitoring service: answers each operation, found by its SOAPAction, with
// a document-style reply, a fault, or an HTTP status of its own.
#include <map>
#include <mutex>
#include <string>

#include "integrations/soap/generated/WSIntegracaoRavex.h"
#include "tests/support/LoopbackServer.h"

namespace integrations::trip::teste {

// The namespace the proxy registers (the tables' one).
inline const std::string& NamespaceRavex() {
    // Must equal the namespace in the generated proxy, since both the replies and the SOAPAction
    // prefix are built from it.
    static const std::string ns = "http://sivirafull.ravex.local/sivirafull/Service.asmx";
    return ns;
}

class RespondedorSoap {
public:
    RespondedorSoap() {
        // The handler keeps this object's address, so the object has to stay in place while the
        // server answers.
        peer_.handle("POST", caminho(), [this](const zvtest::Request& r) { return responde(r); });
    }
    static const char* caminho() { return "/sivirafull/Service.asmx"; }
    std::string url() const { return peer_.url() + caminho(); }
    zvtest::LoopbackServer& peer() { return peer_; }

    // The result element's content for the operation (e.g. "<Id>57</Id><Mensagem>ok</Mensagem>").
    void resultado(const std::string& operacao, const std::string& conteudo) {
        std::lock_guard<std::mutex> l(m_);
        // Storing again for the same operation replaces the earlier reply, which lets one test go
        // from refusal to acceptance.
        respostas_[operacao] = {200, envelope("<" + operacao + "Response xmlns=\"" + NamespaceRavex() + "\"><" +
                                              operacao + "Result>" + conteudo + "</" + operacao + "Result></" +
                                              operacao + "Response>"),
                                "text/xml; charset=utf-8"};
    }
    void falha(const std::string& operacao, const std::string& texto) {
        std::lock_guard<std::mutex> l(m_);
        // SOAP 1.1 over HTTP sends a fault with status 500.
        respostas_[operacao] = {500, envelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + texto +
                                              "</faultstring></soap:Fault>"),
                                "text/xml; charset=utf-8"};
    }

private:
    static std::string envelope(const std::string& corpo) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
               corpo + "</soap:Body></soap:Envelope>";
    }
    zvtest::Reply responde(const zvtest::Request& r) {
        std::string acao = r.header("SOAPAction");
        // The header value usually arrives in quotes; the size check keeps a lone quote from being
        // cut.
        if (acao.size() >= 2 && acao.front() == '"') acao = acao.substr(1, acao.size() - 2);
        const std::string prefixo = NamespaceRavex() + "/";
        // An action under the namespace is reduced to its last part, such as ImportarViagem; any
        // other is looked up whole.
        const std::string operacao = acao.rfind(prefixo, 0) == 0 ? acao.substr(prefixo.size()) : acao;
        std::lock_guard<std::mutex> l(m_);
        auto it = respostas_.find(operacao);
        // An operation that was never set up gets a 404 naming it, so a forgotten resultado shows
        // in the failure text.
        if (it == respostas_.end()) return {404, "sem resposta para " + operacao, "text/plain"};
        return it->second;
    }

    std::mutex m_;
    std::map<std::string, zvtest::Reply> respostas_;
    // Declared last so that it is destroyed first, while the mutex and map its handler uses still
    // exist.
    zvtest::LoopbackServer peer_;
};

}  // namespace integrations::trip::teste
