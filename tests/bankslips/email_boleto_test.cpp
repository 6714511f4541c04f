// The slip e-mail queued in the notification tables of the real schema.
#include <gtest/gtest.h>

#include "CenarioGeracao.h"

using namespace bankslips::screen;
using bankslips::teste::CenarioGeracao;

namespace {

class EmailBoleto : public testing::Test {
protected:
    CenarioGeracao g;
    bankslips::teste::CenarioTela& c = g.c;
    long long Notificacoes() { return g.Conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO"); }
};

TEST_F(EmailBoleto, SemEnviarNenhumaConsultaRoda) {
    auto& f = c.Tela();
    db::unregisterDatabase("Data_Base");
    EXPECT_TRUE(f.GerarNotificacaoEnvioBoleto(100, false));
    EXPECT_TRUE(f.GerarNotificacaoEnvioBoleto(100, "/qualquer.pdf", false));
    db::registerDatabase("Data_Base", c.s());
    // A company that does not e-mail its slips: True, nothing queued, no message.
    EXPECT_TRUE(f.GerarNotificacaoEnvioBoleto(100, true));
    g.ConfiguraEmail();
    c.Atualiza("UPDATE KORVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 0");
    EXPECT_TRUE(f.GerarNotificacaoEnvioBoleto(100, true));
    EXPECT_EQ(Notificacoes(), 0);
    EXPECT_TRUE(c.agente.done());
}

TEST_F(EmailBoleto, NotificacaoComOBoletoAnexado) {
    g.ConfiguraEmail();
    const std::string bytes = g.Pdf("boleto do email");
    g.Guarda(100, bytes, "Tit100a.pdf", 1);
    auto& f = c.Tela();
    EXPECT_EQ(f.EmailsFinanceirosEntidade(900), "a@x.com.br;b@y.com.br");
    EXPECT_EQ(f.EmailsFinanceirosEntidade(901), "");
    EXPECT_TRUE(f.GerarNotificacaoEnvioBoleto(100, true));
    const db::ResultSet r = c.s().query(
        "SELECT ID_NOTIFICACAO, TIPO, TABELA, CHAVE, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, CODIGO_EMPRESA,"
        " ID_PROCESSO_NOTIFICACAO FROM KORVA.NOTIFICACAO");
    ASSERT_EQ(r.rows.size(), 1u);
    const auto& n = r.rows[0];
    EXPECT_EQ(n[1].asString(), "E");
    EXPECT_EQ(n[2].asString(), "KORVA_FIN.TITULO_RECEBER");
    EXPECT_EQ(n[3].asString(), "100");
    EXPECT_EQ(n[4].asString(), "cobranca@frigorifico.example");
    EXPECT_EQ(n[5].asString(), "a@x.com.br;b@y.com.br");
    EXPECT_EQ(n[6].asString(), "Boleto FRIGORIFICO MODELO LTDA");
    EXPECT_EQ(n[7].asString(), "Segue Tit100a.pdf da nota 1234.");
    EXPECT_EQ(n[8].asInt(), 1);
    EXPECT_EQ(n[9].asInt(), 1);
    const db::ResultSet a = c.s().query("SELECT ID_NOTIFICACAO, NOME_ARQUIVO, ANEXO FROM KORVA.NOTIFICACAO_ANEXO");
    ASSERT_EQ(a.rows.size(), 1u);
    EXPECT_EQ(a.rows[0][0].asInt(), n[0].asInt());
    EXPECT_EQ(a.rows[0][1].asString(), "Tit100a.pdf");
    const db::Blob& anexo = a.rows[0][2].asBlob();
    EXPECT_EQ(std::string(anexo.begin(), anexo.end()), bytes);
}

TEST_F(EmailBoleto, SemBoletoNemCaminhoVaiSemAnexo) {
    g.ConfiguraEmail();
    EXPECT_TRUE(c.Tela().GerarNotificacaoEnvioBoleto(100, "", true));
    EXPECT_EQ(Notificacoes(), 1);
    EXPECT_EQ(g.Conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO_ANEXO"), 0);
    // No attachment, no tag: the template's placeholder stays as written.
    EXPECT_EQ(c.s().scalar("SELECT MENSAGEM FROM KORVA.NOTIFICACAO").asString(), "Segue <LISTA_ANEXO> da nota 1234.");
}

// The missing addresses written into the manager's log, and the missing template logged there, are
// read off the manager's own send (tests/edoc/expedicao_boletos_test.cpp, AMissingSender... and
// AMissingNotificationTemplate...).

// Without the manager the missing template is a box. No road of the module gets here: the manager
// lends itself to every run it makes, and the receivable title's own slip is never e-mailed.
TEST_F(EmailBoleto, SemModeloAvisa) {
    g.ConfiguraEmail();
    c.Atualiza("DELETE FROM KORVA.AUTO_TEXTO");
    auto& f = c.Tela();
    c.agente.expectMessage(ui::mtWarning, "ATENÇÃO! Esta empresa não está com parâmetros de Notificação configurados.",
                           {ui::mrOk}, ui::mrOk);
    EXPECT_TRUE(f.GerarNotificacaoEnvioBoleto(100, true));
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(Notificacoes(), 0);
}

}  // namespace
