// CF-e SAT coupons from the manager, against a scripted SAT: the send and its tape, the resend after
// a failure and the cancellation's transaction; every SAT object is freed after its operation.
#include "edoc/pos/SatPDV.h"
#include "platform/data/Errors.h"
#include "tests/edoc/pdv_envio_Cenario.h"

using namespace edoctest;

namespace {

using edoc::TTipoEnvioNFCe;

struct SatRoteiro {
    int criados = 0, liberados = 0;
    std::vector<int> flags;
    std::vector<std::string> situacaoNoEnvio;
    std::vector<std::pair<std::string, std::string>> cancelamentos;
    std::function<edoc::TRetornoManager()> envio, consulta, cancela;
};

class SatFalso : public edoc::pos::SatPDV {
public:
    SatFalso(SatRoteiro& r, double id) : r_(r), id_(id) { ++r_.criados; }
    ~SatFalso() override { ++r_.liberados; }
    edoc::TRetornoManager enviarCFESat(int vExisteCST900, edoc::TNFCe& rCFe, data::DataSet&, ui::RichLog*) override {
        r_.flags.push_back(vExisteCST900);
        EXPECT_EQ(rCFe.id_NFCe, id_);
        r_.situacaoNoEnvio.push_back(
            shell::ConexaoFireDAC().scalar("SELECT SITUACAO FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :I", {{"I", id_}}).asString());
        return r_.envio();
    }
    edoc::TRetornoManager ConsultarCFeSAT() override { return r_.consulta(); }
    edoc::TRetornoManager CancelarCFESAT(const std::string& chave, const std::string& justificativa) override {
        r_.cancelamentos.emplace_back(chave, justificativa);
        return r_.cancela();
    }

private:
    SatRoteiro& r_;
    double id_;
};

edoc::TRetornoManager resposta(const std::string& situacao, const std::string& descricao) {
    edoc::TRetornoManager r;
    r.situacao = situacao;
    r.descricaoRetorno = descricao;
    return r;
}

struct SatPDVTeste : CenarioEnvioPDV {
    SatRoteiro sat;
    void SetUp() override {
        CenarioEnvioPDV::SetUp();
        edoc::pos::fabricaSAT() = [this](double id, edoc::TTipoConexao) {
            return std::make_unique<SatFalso>(sat, id);
        };
        sat.envio = [] { return resposta("A", "Autorizado o uso da CFe pelo SAT."); };
        sat.consulta = [] { return resposta("A", "Autorizado o uso da CFe pelo SAT."); };
        sat.cancela = [] { return resposta("C", "Cancelamento Homologado pelo SAT."); };
    }
    void TearDown() override {
        edoc::pos::fabricaSAT() = nullptr;
        CenarioEnvioPDV::TearDown();
    }
};

TEST_F(SatPDVTeste, TheSendPutsTheCouponInProcessingAndWritesTheReplyToTheTape) {
    cupomPDV(10, "D", kChaveCupom, "900");
    edoc::TRetornoManager r = f->EnviarCFeSAT(10, &fita, forma(1), TTipoEnvioNFCe::TeCFE);
    EXPECT_EQ(r.situacao, "A");
    EXPECT_EQ(sat.flags, std::vector<int>{1});
    EXPECT_EQ(sat.situacaoNoEnvio, std::vector<std::string>{"P"});
    const ui::LogLine* l = linha("   Autorizado o uso da CFe");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->color, ui::clGreen);
    EXPECT_EQ(fita.Lines().back().text, "   ----------------------------------------");
    EXPECT_TRUE(temLinha("Término do Envio da CFe ao SAT"));
    cupomPDV(11, "D");
    f->EnviarCFeSAT(11, &fita, forma(1), TTipoEnvioNFCe::TeCFE);
    EXPECT_EQ(sat.flags.back(), 0);
    // A rejection is green only in contingency.
    sat.envio = [] { return resposta("R", "Rejeitado pelo SAT"); };
    fita.Clear();
    f->EnviarCFeSAT(11, &fita, forma(1), TTipoEnvioNFCe::TeCFE);
    EXPECT_EQ(linha("   Rejeitado pelo SAT")->color, ui::clRed);
    fita.Clear();
    f->EnviarCFeSAT(11, &fita, forma(9, "Contingencia Offline", "Sem internet"), TTipoEnvioNFCe::TeCFE);
    EXPECT_EQ(linha("   Rejeitado pelo SAT")->color, ui::clGreen);
    // A SAT error is not raised: red on the tape and in the reply.
    sat.envio = []() -> edoc::TRetornoManager {
        throw std::runtime_error("Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT");
    };
    fita.Clear();
    r = f->EnviarCFeSAT(11, &fita, forma(1), TTipoEnvioNFCe::TeCFE);
    EXPECT_EQ(r.descricaoRetorno, "Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT");
    EXPECT_EQ(linha("Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT")->color, ui::clRed);
    EXPECT_TRUE(temLinha("Término do Envio da CFe ao SAT"));
    EXPECT_EQ(sat.criados, 5);
    EXPECT_EQ(sat.liberados, 5);
}

TEST_F(SatPDVTeste, WithoutASatClassTheSendSaysSo) {
    edoc::pos::fabricaSAT() = nullptr;
    cupomPDV(10, "D");
    const edoc::TRetornoManager r = f->EnviarCFeSAT(10, &fita, forma(1), TTipoEnvioNFCe::TeCFE);
    EXPECT_EQ(r.descricaoRetorno, "O CF-e SAT não faz parte desta versão do módulo.");
    EXPECT_EQ(situacao(10), "P");
}

TEST_F(SatPDVTeste, TheResendSendsAgainOnlyWhatTheSatDoesNotHave) {
    cupomPDV(10, "P");
    sat.consulta = []() -> edoc::TRetornoManager {
        throw edoc::pos::TRegistroNaoEncontrado("O Cupom Consultado não foi encontrado no SAT.");
    };
    EXPECT_TRUE(f->ReenviarCFe(10, &fita, forma(1), "CAIXA1", TTipoEnvioNFCe::TeCFE));
    EXPECT_EQ(sat.flags.size(), 1u);
    EXPECT_EQ(sat.criados, 2);
    EXPECT_EQ(sat.liberados, 2);
    // Authorised at the SAT: only refreshed.
    sat.consulta = [] { return resposta("A", "Autorizado o uso da CFe pelo SAT."); };
    fita.Clear();
    EXPECT_TRUE(f->ReenviarCFe(10, &fita, forma(1), "CAIXA1", TTipoEnvioNFCe::TeCFE));
    EXPECT_EQ(sat.flags.size(), 1u);
    EXPECT_TRUE(temLinha("Atualização realizada!"));
    EXPECT_TRUE(temLinha("Autorizado o uso da CFe pelo SAT."));
    // Any other consult error is raised, and the object is freed all the same.
    sat.consulta = []() -> edoc::TRetornoManager { throw std::runtime_error("SAT desligado"); };
    EXPECT_THROW(f->ReenviarCFe(10, &fita, forma(1), "CAIXA1", TTipoEnvioNFCe::TeCFE), std::exception);
    EXPECT_EQ(sat.criados, sat.liberados);
}

TEST_F(SatPDVTeste, TheCancellationStandsOnlyWhenTheSatCancels) {
    cupomPDV(10, "A");
    f->CancelarCFe(10, kChaveCupom, "Cliente desistiu", &fita, "CAIXA1", TTipoEnvioNFCe::TeCFE);
    EXPECT_EQ(situacao(10), "C");
    EXPECT_EQ(cupom("CANCELAMENTO_MOTIVO", 10).asString(), "Cliente desistiu");
    ASSERT_EQ(sat.cancelamentos.size(), 1u);
    EXPECT_EQ(sat.cancelamentos[0], std::make_pair(kChaveCupom, std::string("Cancelamento da CFe.")));
    EXPECT_EQ(linha("   Evento Registrado e Vinculado a CFe!")->color, ui::clGreen);
    EXPECT_FALSE(pdv->inTransaction());
    // Only an authorised coupon.
    for (const char* estado : {"C", "P"}) {
        s().execute("UPDATE KORVA_PDV.CUPOM SET SITUACAO = :S WHERE ID_CUPOM = 10", {{"S", estado}});
        agente.expectMessage(ui::mtWarning, "Atenção! Somente é permitido cancelar um CFe-SAT na situação \"Autorizada\"!",
                             {ui::mrOk}, ui::mrOk);
        f->CancelarCFe(10, kChaveCupom, "Cliente desistiu", &fita, "CAIXA1", TTipoEnvioNFCe::TeCFE);
    }
    EXPECT_TRUE(agente.done()) << ::testing::PrintToString(agente.pending());
    EXPECT_EQ(sat.cancelamentos.size(), 1u);
    // A SAT reply other than C rolls the local cancellation back.
    cupomPDV(11, "A");
    sat.cancela = [] { return resposta("A", "Prazo de cancelamento expirado"); };
    f->CancelarCFe(11, kChaveCupom, "Cliente desistiu", &fita, "CAIXA1", TTipoEnvioNFCe::TeCFE);
    EXPECT_EQ(situacao(11), "A");
    EXPECT_TRUE(cupom("CANCELAMENTO_MOTIVO", 11).isNull());
    EXPECT_EQ(linha("   Prazo de cancelamento expirado")->color, ui::clRed);
    // A SAT error: the box, a rollback, a silent abort, the object freed.
    sat.cancela = []() -> edoc::TRetornoManager { throw std::runtime_error("\r Problema ao Cancelar CFe pelo SAT. \rsem sinal"); };
    agente.expectMessage(ui::mtError, "Ocorreu um erro durante o cancelamento do Cupom! \r Problema ao Cancelar CFe pelo SAT. \rsem sinal",
                         {ui::mrOk}, ui::mrOk);
    EXPECT_THROW(f->CancelarCFe(11, kChaveCupom, "Cliente desistiu", &fita, "CAIXA1", TTipoEnvioNFCe::TeCFE),
                 data::EAbort);
    EXPECT_EQ(situacao(11), "A");
    EXPECT_EQ(sat.criados, 3);
    EXPECT_EQ(sat.liberados, 3);
    // The cash closing blocks it before the SAT is asked.
    s().execute("INSERT INTO KORVA_PDV.FECHAMENTO (ID_FECHAMENTO, SEQUENCIAL_PDV, DATA_FECHAMENTO) VALUES (1, 7, SYSDATE)");
    agente.expectMessage(ui::mtError, "Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já realizado.",
                         {ui::mrOk}, ui::mrOk);
    EXPECT_THROW(f->CancelarCFe(11, kChaveCupom, "Cliente desistiu", &fita, "CAIXA1", TTipoEnvioNFCe::TeCFE),
                 data::EAbort);
    EXPECT_EQ(sat.criados, 3);
    EXPECT_TRUE(agente.done()) << ::testing::PrintToString(agente.pending());
}

}  // namespace
