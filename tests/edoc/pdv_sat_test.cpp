// CF-e SAT coupons from the manager, through the module's own SAT class against the scripted
// point-of-sale server: the send and its tape, the resend after a failure and the cancellation's
// transaction; no SAT object outlives its operation.
#include "edoc/pos/SatPDV.h"
#include "edoc/sat/U_SAT.h"
#include "platform/data/Errors.h"
#include "tests/edoc/sat_Cenario.h"

using namespace edoctest;

namespace {

using edoc::TTipoEnvioNFCe;

const char* const kSatEnvia = "/ManagerAPIWeb/nfce/envia";
const char* const kSatConsulta = "/ManagerAPIWeb/nfce/consultaoffline";
const char* const kSatCancela = "/ManagerAPIWeb/nfce/cancela";

// Coupon 20 of point of sale 7 (the scene's), sent by the point of sale connected to company 1.
struct SatPDVTeste : CenarioSAT {
    std::vector<std::string> situacaoNoEnvio;  // the coupon's state as each send reaches the SAT
    std::string respostaEnvio = envio("06000");

    void SetUp() override {
        CenarioSAT::SetUp();
        conecta(7);
        sat.handle("POST", kSatEnvia, [this](const RequisicaoDoc&) {
            situacaoNoEnvio.push_back(situacao(20));
            zvtest::Reply r;
            r.body = respostaEnvio;
            return r;
        });
        sat.reply("GET", kSatConsulta, consulta("06000"));
        sat.reply("GET", "/ManagerAPIWeb/nfce/imprime", "Impresso");
    }
    void estado(int id, const std::string& valor) {
        s().execute("UPDATE KORVA_PDV.CUPOM SET SITUACAO = :S WHERE ID_CUPOM = :I", {{"S", valor}, {"I", id}});
    }
    // The last tape line that ends with the text (the tape puts its own indent before each line).
    const ui::LogLine* linha(const std::string& texto) const {
        const ui::LogLine* achada = nullptr;
        for (const auto& l : fita.Lines())
            if (l.text.size() >= texto.size() && l.text.compare(l.text.size() - texto.size(), texto.size(), texto) == 0)
                achada = &l;
        return achada;
    }
    bool temLinha(const std::string& texto) const { return linha(texto) != nullptr; }
    edoc::TRetornoManager envia(const edoc::TFormaEmissao& m) {
        return f->EnviarCFeSAT(20, &fita, m, TTipoEnvioNFCe::TeCFE);
    }
    void cancela(int id) { f->CancelarCFe(id, kChaveCFe, "Cliente desistiu", &fita, "CAIXA1", TTipoEnvioNFCe::TeCFE); }
};

TEST_F(SatPDVTeste, TheSendPutsTheCouponInProcessingAndWritesTheReplyToTheTape) {
    estado(20, "D");
    edoc::TRetornoManager r = envia(forma(1));
    EXPECT_EQ(r.situacao, "A");
    EXPECT_EQ(situacaoNoEnvio, std::vector<std::string>{"P"});
    EXPECT_EQ(situacao(20), "A");
    const ui::LogLine* l = linha("   Autorizado o uso da CFe");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->color, ui::clGreen);
    EXPECT_EQ(fita.Lines().back().text, "   ----------------------------------------");
    EXPECT_TRUE(temLinha("Término do Envio da CFe ao SAT"));
    EXPECT_EQ(edoc::sat::F_SAT, nullptr);

    // A coupon the SAT reports cancelled is green only in contingency.
    sat.reply("GET", kSatConsulta, consulta("07000"));
    fita.Clear();
    envia(forma(1));
    ASSERT_NE(linha("   Cancelamento Homologado pelo SAT."), nullptr);
    EXPECT_EQ(linha("   Cancelamento Homologado pelo SAT.")->color, ui::clRed);
    fita.Clear();
    envia(forma(9, "Contingencia Offline", "Sem internet"));
    ASSERT_NE(linha("   Cancelamento Homologado pelo SAT."), nullptr);
    EXPECT_EQ(linha("   Cancelamento Homologado pelo SAT.")->color, ui::clGreen);

    // A SAT error is not raised: red on the tape and in the reply.
    respostaEnvio = "";
    fita.Clear();
    r = envia(forma(1));
    const std::string erro = "Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT";
    EXPECT_NE(r.descricaoRetorno.find(erro), std::string::npos) << r.descricaoRetorno;
    ASSERT_NE(linha(erro), nullptr);
    EXPECT_EQ(linha(erro)->color, ui::clRed);
    EXPECT_TRUE(temLinha("Término do Envio da CFe ao SAT"));
    EXPECT_EQ(situacao(20), "P");
    EXPECT_EQ(situacaoNoEnvio.size(), 4u);
    EXPECT_EQ(edoc::sat::F_SAT, nullptr);
}

// A module composed without the SAT class (the host always installs it): the send's own guard.
TEST_F(SatPDVTeste, WithoutASatClassTheSendSaysSo) {
    edoc::pos::fabricaSAT() = nullptr;
    estado(20, "D");
    const edoc::TRetornoManager r = envia(forma(1));
    EXPECT_EQ(r.descricaoRetorno, "O CF-e SAT não faz parte desta versão do módulo.");
    EXPECT_EQ(situacao(20), "P");
    EXPECT_EQ(sat.requestCount(), 0u);
}

TEST_F(SatPDVTeste, TheResendSendsAgainOnlyWhatTheSatDoesNotHave) {
    sat.script("GET", kSatConsulta, {"Nenhum registro foi encontrado", consulta("06000")});
    EXPECT_TRUE(f->ReenviarCFe(20, &fita, forma(1), "CAIXA1", TTipoEnvioNFCe::TeCFE));
    EXPECT_EQ(situacaoNoEnvio, std::vector<std::string>{"P"});
    EXPECT_EQ(situacao(20), "A");
    EXPECT_EQ(edoc::sat::F_SAT, nullptr);
    // Authorised at the SAT: only refreshed.
    sat.reply("GET", kSatConsulta, consulta("06000"));
    fita.Clear();
    EXPECT_TRUE(f->ReenviarCFe(20, &fita, forma(1), "CAIXA1", TTipoEnvioNFCe::TeCFE));
    EXPECT_EQ(situacaoNoEnvio.size(), 1u);
    EXPECT_TRUE(temLinha("Atualização realizada!"));
    EXPECT_TRUE(temLinha("Autorizado o uso da CFe pelo SAT."));
    // Any other consult error is raised, and the object is freed all the same.
    sat.reply("GET", kSatConsulta, FakeDocServer::excecao("EspdX", "SAT desligado"));
    EXPECT_THROW(f->ReenviarCFe(20, &fita, forma(1), "CAIXA1", TTipoEnvioNFCe::TeCFE), std::exception);
    EXPECT_EQ(situacaoNoEnvio.size(), 1u);
    EXPECT_EQ(edoc::sat::F_SAT, nullptr);
}

TEST_F(SatPDVTeste, TheCancellationStandsOnlyWhenTheSatCancels) {
    estado(20, "A");
    sat.reply("POST", kSatCancela, "P9|07000|Cupom cancelado|ok");
    cancela(20);
    EXPECT_EQ(situacao(20), "C");
    EXPECT_EQ(cupom("CANCELAMENTO_MOTIVO", 20).asString(), "Cliente desistiu");
    ASSERT_EQ(pedidosSat("POST", kSatCancela).size(), 1u);
    EXPECT_EQ(pedidosSat("POST", kSatCancela)[0].formularioDecodificado, (Campos{{"chavenota", kChaveCFe}}));
    EXPECT_EQ(linha("   Evento Registrado e Vinculado a CFe!")->color, ui::clGreen);
    EXPECT_FALSE(pdv->inTransaction());
    // Only an authorised coupon.
    for (const char* outro : {"C", "P"}) {
        estado(20, outro);
        agente.expectMessage(ui::mtWarning, "Atenção! Somente é permitido cancelar um CFe-SAT na situação \"Autorizada\"!",
                             {ui::mrOk}, ui::mrOk);
        cancela(20);
    }
    EXPECT_TRUE(agente.done()) << ::testing::PrintToString(agente.pending());
    EXPECT_EQ(pedidosSat("POST", kSatCancela).size(), 1u);
    // A SAT reply other than cancelled rolls the local cancellation back.
    cupomSAT(21, "12345678909", 50);
    estado(21, "A");
    sat.reply("POST", kSatCancela, "P9|07001|Prazo de cancelamento esgotado");
    cancela(21);
    EXPECT_EQ(situacao(21), "A");
    EXPECT_TRUE(cupom("CANCELAMENTO_MOTIVO", 21).isNull());
    ASSERT_NE(linha("07001: Prazo de cancelamento esgotado"), nullptr);
    EXPECT_EQ(linha("07001: Prazo de cancelamento esgotado")->color, ui::clRed);
    // A SAT error: the box, a rollback, a silent abort, the object freed.
    sat.reply("POST", kSatCancela, FakeDocServer::excecao("EspdX", "sem sinal"));
    agente.expectMessage(ui::mtError, "Ocorreu um erro durante o cancelamento do Cupom!  sem sinal", {ui::mrOk}, ui::mrOk);
    EXPECT_THROW(cancela(21), data::EAbort);
    EXPECT_EQ(situacao(21), "A");
    EXPECT_EQ(edoc::sat::F_SAT, nullptr);
    EXPECT_EQ(pedidosSat("POST", kSatCancela).size(), 3u);
    // The cash closing at or after the coupon's creation blocks it before the SAT is asked.
    s().execute("UPDATE KORVA_PDV.CUPOM SET CRIACAO_DATA = TO_DATE('05/03/2024', 'DD/MM/YYYY') WHERE ID_CUPOM = 21");
    s().execute("INSERT INTO KORVA_PDV.FECHAMENTO (ID_FECHAMENTO, SEQUENCIAL_PDV, DATA_FECHAMENTO) VALUES (1, 7, SYSDATE)");
    agente.expectMessage(ui::mtError, "Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já realizado.",
                         {ui::mrOk}, ui::mrOk);
    EXPECT_THROW(cancela(21), data::EAbort);
    EXPECT_EQ(pedidosSat("POST", kSatCancela).size(), 3u);
    EXPECT_TRUE(agente.done()) << ::testing::PrintToString(agente.pending());
}

}  // namespace
