#pragma once
// The slip-registration service as loopback peers for the module's own registration client: its
// registration host and its print-download host, named by the module's settings while the scope
// lives. Every title registered gets the id "ID1", "ID2", ... in turn and is found "EMITIDO"; a batch
// print is protocol "P1", whose PDF the download host serves. The instants (on `relogio`) of each
// registration and of the first look-up after them are kept.
#include <optional>
#include <string>
#include <vector>

#include "bankslips/registration/U_PlugBoleto.h"
#include "platform/sys/Clock.h"
#include "platform/sys/HostNames.h"
#include "platform/sys/Settings.h"
#include "tests/support/LoopbackServer.h"

namespace edoctest {

class ServicoRegistroBoletos {
public:
    static constexpr const char* kLote = "/api/v1/boletos/lote";
    static constexpr const char* kConsulta = "/api/v1/boletos";
    static constexpr const char* kImpressao = "/api/v1/boletos/impressao/lote";

    explicit ServicoRegistroBoletos(const sys::ManualClock& relogio) {
        ajusta(bankslips::registration::kUrlPlugBoleto, registro.url());
        ajusta(bankslips::registration::kUrlImpressaoPlugBoleto, download.url());
        ajusta(bankslips::registration::kCnpjSoftwareHouse, "11222333000181");
        ajusta(bankslips::registration::kTokenSoftwareHouse, "0123456789abcdef0123456789abcdef");
        ajusta(bankslips::registration::kCnpjCedente, "12345678000190");
        auto json = [](const std::string& corpo) { return zvtest::Reply{200, corpo, "application/json"}; };
        registro.handle("POST", kLote, [this, &relogio, json](const zvtest::Request&) {
            instantes.push_back(relogio.millis());
            return json(R"({"_dados":{"_sucesso":[{"idintegracao":"ID)" + std::to_string(++incluidos) +
                        R"("}],"_falha":[]}})");
        });
        registro.handle("GET", kConsulta, [this, &relogio, json](const zvtest::Request& r) {
            if (!consultou) instantes.push_back(relogio.millis());
            consultou = true;
            const std::string id = r.query.substr(r.query.find('=') + 1);
            return json(R"({"_dados":[{"idintegracao":")" + id + R"(","situacao":"EMITIDO"}]})");
        });
        registro.reply("POST", kImpressao, json(R"({"_dados":{"protocolo":"P1"}})"));
        download.reply("GET", std::string(kImpressao) + "/P1", {200, pdf, "application/pdf"});
    }
    ~ServicoRegistroBoletos() {
        for (const char* n : {bankslips::registration::kUrlPlugBoleto, bankslips::registration::kUrlImpressaoPlugBoleto,
                              bankslips::registration::kCnpjSoftwareHouse, bankslips::registration::kTokenSoftwareHouse,
                              bankslips::registration::kCnpjCedente})
            sys::setEnvironment(sys::Settings::environmentName(n), std::nullopt);
    }
    ServicoRegistroBoletos(const ServicoRegistroBoletos&) = delete;
    ServicoRegistroBoletos& operator=(const ServicoRegistroBoletos&) = delete;

    // The bodies of the registration requests, in turn.
    std::vector<std::string> registros() const {
        std::vector<std::string> r;
        for (const auto& q : registro.requests())
            if (q.method == "POST" && q.path == kLote) r.push_back(q.body);
        return r;
    }

    const std::string pdf = "%PDF-1.4\n boleto registrado\n%%EOF";
    zvtest::LoopbackServer registro, download;
    int incluidos = 0;
    bool consultou = false;
    std::vector<long long> instantes;

private:
    static void ajusta(const char* nome, const std::string& valor) {
        sys::setEnvironment(sys::Settings::environmentName(nome), valor);
    }
};

}  // namespace edoctest
