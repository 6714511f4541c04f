#pragma once
// The two peers an invoice header asks about a typed NF-e key, on loopback servers: the XML web service
// (IPXN, RPC/encoded) that answers the key's status, and the document server that synchronises it; the
// company's switch and server parameters point at them, the service's address setting names the first,
// and a manual clock drives the header's timer. Both headers' tests stand on it, each typing the key its
// own way.
//
//   PeersSefaz p(cenario.s());
//   p.ws.reply("POST", kCaminhoWs, respostaIPXN({{kChave, "AUTORIZADA"}}));
//   p.edoc.reply("POST", kCaminhoEdoc, {200, "138|"});
//   p.registraLog(*f.VerificadorChave);      // what the service calls write, to look for a secret
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "invoices/sefaz/VerificadorChaveSefaz.h"
#include "invoices/sefaz/WS_MDE.h"
#include "platform/db/Session.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Settings.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RespostaIPXN.h"

namespace invoices_teste {

// Where each peer answers.
inline const std::string kCaminhoWs = "/XmlDbWS.dll/soap/IPXN";
inline const std::string kCaminhoEdoc = "/ManagerAPIWeb/nfe/envia";

// A ConsultaNotasDestinadas answer carrying these (key, status) documents; `extra` is written into each
// document after its status (e.g. its number).
inline zvtest::Reply respostaIPXN(const std::vector<std::pair<std::string, std::string>>& notas,
                                  const std::string& extra = "") {
    std::string itens, corpos;
    int id = 2;
    for (const auto& [chave, situacao] : notas) {
        itens += "<item href=\"#" + std::to_string(id) + "\"/>";
        corpos += "<NS2:NFeStruct id=\"" + std::to_string(id) + "\" xsi:type=\"NS2:NFeStruct\"><chave xsi:type=\"xsd:string\">" +
                  chave + "</chave><situacao xsi:type=\"xsd:string\">" + situacao + "</situacao>" + extra +
                  "</NS2:NFeStruct>";
        ++id;
    }
    return zvtest::Reply{200, zvtest::respostaConsultaNotasDestinadas(notas.size(), itens, corpos), "text/xml; charset=utf-8"};
}

// The two peers, the company's switch and server parameters pointing at them, the service's address
// setting and a manual clock.
struct PeersSefaz {
    explicit PeersSefaz(db::Session& s) : relogio(s.now()), escopo(relogio) {
        s.execute("UPDATE KORVA_NFE.PARAMETROS SET XML_HOST = '127.0.0.1', XML_PORTA = :P", {{"P", edoc.port()}});
        s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA_PARAMETROS SET CONSULTA_CHAVE_ACESSO_SEFAZ = 1");
        setenv(sys::Settings::environmentName(invoices::sefaz::kEnderecoIPXN).c_str(), ws.url().c_str(), 1);
    }
    ~PeersSefaz() { unsetenv(sys::Settings::environmentName(invoices::sefaz::kEnderecoIPXN).c_str()); }
    PeersSefaz(const PeersSefaz&) = delete;
    PeersSefaz& operator=(const PeersSefaz&) = delete;

    // What the header's calls to the service write goes to `log`.
    void registraLog(invoices::sefaz::VerificadorChaveSefaz& verificador) {
        verificador.OpcoesHttp.log = [this](std::string_view l) {
            std::lock_guard<std::mutex> g(trava);
            log.emplace_back(l);
        };
    }

    // How many calls each peer had after each of the header's two buttons was pressed: the query first,
    // then the synchronisation.
    struct PedidosDosBotoes {
        std::size_t wsAposConsulta, edocAposConsulta, edocAposSincronia;
    };
    PedidosDosBotoes pressionaConsultaESincroniza(ui::Form& f) {
        PedidosDosBotoes n{};
        ui::user::press(f, "SBConsultaSEFAZ");
        n.wsAposConsulta = ws.requestCount();
        n.edocAposConsulta = edoc.requestCount();
        ui::user::press(f, "SBSinconizaSEFAZ");
        n.edocAposSincronia = edoc.requestCount();
        return n;
    }

    zvtest::LoopbackServer edoc, ws;
    sys::ManualClock relogio;
    sys::ClockScope escopo;
    std::mutex trava;
    std::vector<std::string> log;
};

}  // namespace invoices_teste
