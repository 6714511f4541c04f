// The shared key checker driven through a panel of its own, as either header generation drives it:
// what the label says at each step, and the two generations' reply texts and key rules.
#include <gtest/gtest.h>

#include "invoices/sefaz/VerificadorChaveSefaz.h"
#include "platform/sys/Clock.h"
#include "platform/ui/ScriptedAgent.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/Timer.h"
#include "tests/support/LoopbackServer.h"

namespace {

using invoices::sefaz::ParametrosEdoc;
using invoices::sefaz::RegrasChave;
using invoices::sefaz::VerificadorChaveSefaz;

// Stands in for a header form. The checker reaches these members through the overrides, and those
// returning a reference let it write the label, the icons, the error text and the synchronised
// mark straight into them. ConfiguraServidor doubles as the probe: it notes the label before it
// returns the parameters, so a text that a later step replaces can still be compared.
struct PainelTeste : invoices::sefaz::PainelChaveSefaz {
    ui::Label rotulo;
    ui::SpeedButton ok, erro;
    ui::Timer timer;
    std::string chave, erroChave = "N";
    int sincronizado = 0;
    ParametrosEdoc parametros;
    // The label as each reading of the parameters found it.
    std::vector<std::string> rotulos;
    std::vector<ui::Color> cores;

    ui::Label& Rotulo() override { return rotulo; }
    ui::Control& IconeOk() override { return ok; }
    ui::Control& IconeErro() override { return erro; }
    ui::Timer& Temporizador() override { return timer; }
    std::string ChaveDigitada() override { return chave; }
    // 46023 is a day serial that falls on 01/01/2026. The emission date below stays empty, so the
    // period sent to the service has only this date to start from.
    data::Variant DataEntrada() override { return data::Variant(data::DateTime{46023}); }
    data::Variant DataEmissao() override { return {}; }
    ParametrosEdoc ConfiguraServidor() override {
        rotulos.push_back(rotulo.Caption());
        cores.push_back(rotulo.Font_.color);
        return parametros;
    }
    std::string& ErroChave() override { return erroChave; }
    int& Sincronizado() override { return sincronizado; }
};

// A service that never knows the key.
struct ServicoVazio final : invoices::sefaz::IPXN {
    // Both pointers start unset and must be filled before the first query. They lead to the
    // scenario's own members, so the count and the last filter do not depend on how long the
    // checker keeps the service.
    int* chamadas;
    std::string* filtro;
    soap::OwnedArray<invoices::sefaz::NFeStruct> ConsultaNotasDestinadas(const std::string&, const std::string&,
                                                                         const std::string& inicio, const std::string& fim,
                                                                         std::int32_t, const std::string& customwhere) override {
        ++*chamadas;
        *filtro = inicio + " " + fim + " " + customwhere;
        return {};
    }
    std::int32_t XmlArmazenado(const std::string&, const std::string&) override { return 0; }
};

// The member order matters: the clock must exist before its scope and the panel before the
// checker, because the constructor's initialisers use them.
struct Montagem {
    explicit Montagem(RegrasChave regras) : escopo(relogio), v(painel, std::move(regras)) {
        ui::setAgent(&agente);
        painel.parametros = {"edoc", "127.0.0.1", std::to_string(edoc.port()), "G1", "s3nha", "|", "11222333000181"};
        // The factory captures this, so a scenario must stay where it was built. The checker gets
        // a fresh service from each call, and they share one count and one filter.
        v.CriaCliente = [this] {
            auto s = std::make_unique<ServicoVazio>();
            s->chamadas = &consultas;
            s->filtro = &filtro;
            return std::unique_ptr<invoices::sefaz::IPXN>(std::move(s));
        };
    }
    // The global agent is cleared before the members are destroyed, so it never points at a dead
    // agent.
    ~Montagem() { ui::setAgent(nullptr); }
    zvtest::LoopbackServer edoc;
    sys::ManualClock relogio;
    sys::ClockScope escopo;
    ui::ScriptedAgent agente;
    PainelTeste painel;
    VerificadorChaveSefaz v;
    int consultas = 0;
    std::string filtro;
};

}  // namespace

// Codes 137 and 138 swap meanings between the generations: 138 ends the synchronisation in the
// current one and announces more documents in the first.
TEST(InvoicesCabecalhoCamposVerificador, EachGenerationReadsTheServersCodesItsOwnWay) {
    struct Caso {
        const char* geracao;
        RegrasChave regras;
        const char* resposta;
        const char* rotulo;
        ui::Color cor;
    };
    const Caso casos[] = {
        {"current", RegrasChave::CabecalhoNovo(), "ok 138|", "Sincronismo OK. Não existem mais documentos para sincronizar.", ui::clBlue},
        {"current", RegrasChave::CabecalhoNovo(), "137|", "Existem mais documentos, por favor repita a operação.", ui::clRed},
        {"first", RegrasChave::CabecalhoPrimeiraGeracao(), "138|", "Existem mais documentos, por favor repita a operação.", ui::clRed},
        {"first", RegrasChave::CabecalhoPrimeiraGeracao(), "137|", "Sincronismo OK. Não existem mais documentos para sincronizar.", ui::clBlue},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.geracao) + " " + c.resposta);
        Montagem m(c.regras);
        m.edoc.reply("POST", "/ManagerAPIWeb/nfe/envia", {200, c.resposta});
        m.painel.chave = "35260112345678000195550010000010171000010170";
        m.agente.expectMessage(ui::mtError, invoices::sefaz::kNotaNaoLocalizada, {ui::mrOk}, ui::mrOk);
        // The clock is a manual one, so the difference taken at the end is exactly the pause asked
        // for and no real time slips in.
        const std::int64_t antes = m.relogio.millis();
        m.v.sincronizaSefaz();
        // The second reading of the parameters (the service asked again) found the server's answer shown.
        ASSERT_EQ(m.painel.rotulos.size(), 2u);
        EXPECT_EQ(m.painel.rotulos[1], c.rotulo);
        EXPECT_EQ(m.painel.cores[1], c.cor);
        EXPECT_EQ(m.consultas, 1);
        EXPECT_EQ(m.painel.rotulo.Caption(), "Nota não localizada na SEFAZ! Tente a opção Sincronizar!");
        EXPECT_EQ(m.painel.erroChave, "NÃO LOCALIZADA");
        // The service returned no note, so the key must not end up marked as synchronised even
        // when the server answered that all was well.
        EXPECT_EQ(m.painel.sincronizado, 0);
        EXPECT_EQ(m.relogio.millis() - antes, 300) << "one pause before the answer is shown";
        EXPECT_TRUE(m.agente.done());
    }
}

TEST(InvoicesCabecalhoCamposVerificador, TheKeyReachesTheServiceAsAQuotedLiteralOrNotAtAll) {
    Montagem atual(RegrasChave::CabecalhoNovo());
    atual.painel.chave = "3526'x";
    atual.painel.sincronizado = 1;
    atual.agente.expectMessage(ui::mtError, invoices::sefaz::kNotaNaoLocalizada, {ui::mrOk}, ui::mrOk);
    atual.v.consultaSituacaoSefaz();
    // The single quote is doubled inside the literal: 3526'x becomes '3526''x'. The start date is
    // 01/01/2026 less 15 days, which gives 17/12/2025.
    EXPECT_EQ(atual.filtro, "17/12/2025 01/01/2026 chave LIKE '3526''x'") << "fifteen days back from the entry date";
    // The first generation sends only a key of digits.
    Montagem primeira(RegrasChave::CabecalhoPrimeiraGeracao());
    // Building this second scenario put its own agent in place of the first one's, so the messages
    // of the first had to be answered before this point.
    primeira.painel.chave = "3526'x";
    primeira.v.consultaSituacaoSefaz();
    // The same key stops here before it reaches either the service or the server, and the timer is
    // left enabled.
    EXPECT_EQ(primeira.consultas, 0);
    EXPECT_EQ(primeira.edoc.requestCount(), 0u);
    EXPECT_TRUE(primeira.painel.timer.Enabled());
}
