// The homologation check of an account's slip configuration and its divergence report.
#include <gtest/gtest.h>

#include "CenarioGeracao.h"
#include "bankslips/run/U_Rel_DivergenciaHomologacao.h"
#include "bankslips/run/U_ValidacaoHomologacaoBoleto.h"
#include "platform/ui/Actions.h"
#include "shell/U_KORVA_Embaralha.h"
#include "shell/U_KORVA_Texto.h"
#include "shell/forms/U_Preview.h"

using namespace bankslips::screen;
using bankslips::teste::CenarioGeracao;

namespace {

class Homologacao : public testing::Test {
protected:
    // Must stay declared before c, which is a reference into it: members are initialised in the
    // order of declaration.
    CenarioGeracao g;
    bankslips::teste::CenarioTela& c = g.c;

    // Title 100 prepared and filled as the run does it before the check.
    TF_eDocImpressaoBoleto& Titulo() {
        auto& f = c.AbreTitulo();
        f.PreencheBoleto(0);
        return f;
    }
    // Adds the homologation row for account 20 and billing method 30, the pair the check looks up
    // for title 100. The key is null unless a test supplies one.
    void Linha(const db::Value& homologado, const db::Value& versao, const db::Value& chave = db::Value()) {
        c.fx.row("KORVA_FIN.HOMOLOGACAO_BOLETO", {{"ID_HOMOLOGACAO_BOLETO", 3},
                                                  {"ID_ESPECIE_COBRANCA", 30},
                                                  {"SEQUENCIAL_CONTA_CORRENTE", 20},
                                                  {"HOMOLOGADO", homologado},
                                                  {"VERSAO_CHAVE_BOLETO", versao},
                                                  {"CHAVE_BOLETO", chave}});
    }
    // Scrambles a clear key the way the check stores it, so a test can plant a key of its own
    // choosing. Mode "E" scrambles and mode "D", used further down, restores; the result comes
    // back through the last argument.
    std::string Embaralha(const std::string& texto) {
        std::string r;
        shell::EmbaralhaTexto("E", texto, "", r);
        return r;
    }
    long long Divergencias() { return g.Conta("SELECT COUNT(*) FROM KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO"); }
    void Advertencia() {
        // The expectation has to be queued before the call that opens the box, so tests call this
        // helper just ahead of the check.
        c.agente.expectMessage(ui::mtWarning, "ATENÇÃO! Conta Corrente em Homologação!", {ui::mrOk}, ui::mrOk,
                               ".:: Advertência ::.");
    }
    // Records the key of the current configuration, then marks the account homologated.
    void Homologa(TF_eDocImpressaoBoleto& f) {
        // A null HOMOLOGADO counts as not yet homologated: the check then records the key and
        // warns instead of comparing. Once the flag is set to 1 below, the next check compares
        // against that recorded key.
        Linha(db::Value(), db::Value());
        Advertencia();
        ValidaHomologacaoBoleto(f);
        c.Atualiza("UPDATE KORVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1");
    }
};

TEST_F(Homologacao, ChaveTemCinquentaEOitoPosicoesRotuladas) {
    const auto& r = RotulosChaveHomologacao();
    // Stops the test on a wrong size, since the fixed indexes below reach 57.
    ASSERT_EQ(r.size(), 58u);
    EXPECT_EQ(r[0], "Número Documento");
    EXPECT_EQ(r[42], "Observação");
    // The same label stands at positions 44 and 50, so a label alone does not identify a position
    // of the key.
    EXPECT_EQ(r[44], "Conta Correspondente");
    EXPECT_EQ(r[50], "Conta Correspondente");
    EXPECT_EQ(r[57], "Exibir Aviso de Término da Faixa");
    auto& f = Titulo();
    // Written straight into the form's field, so that a recognisable text must turn up at position
    // 42, the one labelled "Observação".
    f.V_ObservacaoBoleto = "obs";
    const auto partes = shell::SeparaTexto(MontaChaveHomologacao(f), "|");
    ASSERT_EQ(partes.size(), 58u);
    EXPECT_EQ(partes[42], "obs");
    EXPECT_EQ(partes[46], "0057");  // default agency code
    EXPECT_EQ(partes[47], "1");
    EXPECT_EQ(partes[54], "1000");  // range end
}

TEST_F(Homologacao, ContaSemLinhaSoEsvaziaATabela) {
    // A leftover row of another account: the check empties the whole divergence table even when
    // the account has no homologation row and nothing is compared.
    c.fx.row("KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO", {{"CAMPO_ALTERADO", "de outra conta"}});
    ValidaHomologacaoBoleto(Titulo());
    EXPECT_EQ(Divergencias(), 0);
    EXPECT_EQ(g.Conta("SELECT COUNT(*) FROM KORVA_FIN.HISTORICO_HOMOLOGACAO"), 0);
    // The global record is back at zero after the call, so nothing of this title carries over to
    // the next check.
    EXPECT_EQ(HomologacaoBoletoAtual.Id_homologacao_boleto, 0);
    EXPECT_TRUE(c.agente.done());
}

TEST_F(Homologacao, EmHomologacaoGravaAChaveEmbaralhadaEOHistorico) {
    auto& f = Titulo();
    Linha(db::Value(), db::Value());
    Advertencia();
    ValidaHomologacaoBoleto(f);
    EXPECT_TRUE(c.agente.done());
    const db::ResultSet r = c.s().query(
        "SELECT CHAVE_BOLETO, HOMOLOGADO, DATA_CHAVE_BOLETO, USUARIO_CHAVE_BOLETO, VERSAO_CHAVE_BOLETO"
        " FROM KORVA_FIN.HOMOLOGACAO_BOLETO");
    const auto& l = r.rows.at(0);
    const std::string chave = MontaChaveHomologacao(f);
    // The stored text must differ from the clear key, and unscrambling it must give back exactly
    // the key built from the form. The pair of checks shows that the column is scrambled without
    // loss.
    EXPECT_NE(l[0].asString(), chave);
    std::string claro;
    shell::EmbaralhaTexto("D", l[0].asString(), "", claro);
    EXPECT_EQ(claro, chave);
    EXPECT_EQ(shell::SeparaTexto(claro, "|").size(), 58u);
    // The row was planted with nulls; the check itself writes 0 here and version 1 below.
    EXPECT_EQ(l[1].asInt(), 0);
    EXPECT_FALSE(l[2].isNull());
    EXPECT_EQ(l[3].asString(), c.s().user());
    EXPECT_EQ(l[4].asInt(), 1);
    const db::ResultSet h = c.s().query(
        "SELECT SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, TIPO, SEQUENCIAL_TITULO_RECEBER, USUARIO, DATA"
        " FROM KORVA_FIN.HISTORICO_HOMOLOGACAO");
    ASSERT_EQ(h.rows.size(), 1u);
    EXPECT_EQ(h.rows[0][0].asInt(), 20);
    EXPECT_EQ(h.rows[0][1].asInt(), 30);
    EXPECT_EQ(h.rows[0][2].asString(), "B");
    EXPECT_EQ(h.rows[0][3].asInt(), 100);
    // The history row and the key carry the same moment, so a history entry can be matched to the
    // key it recorded.
    EXPECT_EQ(h.rows[0][5].asDouble(), l[2].asDouble());
    EXPECT_EQ(Divergencias(), 0);
    EXPECT_EQ(HomologacaoBoletoAtual.Id_homologacao_boleto, 0);
}

TEST_F(Homologacao, HomologadaCompara) {
    auto& f = Titulo();
    Homologa(f);
    // Unchanged: no row.
    ValidaHomologacaoBoleto(f);
    EXPECT_EQ(Divergencias(), 0);
    // A changed observation: exactly one row with the old and new texts.
    c.Atualiza("UPDATE KORVA_FIN.BANCO SET OBSERVACAO_BOLETO = 'Nova observação.'");
    // The bank's new text reaches the key through the form's fields, so the title is prepared and
    // filled again before the check. Without this the key would still be built from the old
    // observation.
    f.PreparaTitulo();
    f.PreencheBoleto(0);
    ValidaHomologacaoBoleto(f);
    const db::ResultSet r = c.s().query(
        "SELECT CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA,"
        " SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asString(), "Observação");
    // The observation was empty when the key was recorded, and an empty old part is stored as
    // null.
    EXPECT_TRUE(r.rows[0][1].isNull());
    EXPECT_EQ(r.rows[0][2].asString(), "Nova observação.");
    EXPECT_EQ(r.rows[0][3].asInt(), 20);
    EXPECT_EQ(r.rows[0][4].asInt(), 30);
    EXPECT_EQ(r.rows[0][5].asInt(), 100);
    EXPECT_TRUE(ExisteDivergenciaHomologacao());
    EXPECT_TRUE(c.agente.done());
}

TEST_F(Homologacao, QuantidadeDeElementosAlterada) {
    auto& f = Titulo();
    // Three parts against the 58 of the current key. The counts differ, so the parts are not
    // compared one by one: a single row reports the change of size.
    Linha(1, 1, Embaralha("a|b|c"));
    c.agente.expectMessage(ui::mtError, "Houve Alteração na quantidade de registro que compõem a chave de homologação!",
                           {ui::mrOk}, ui::mrOk, ".:: Erro ::.");
    ValidaHomologacaoBoleto(f);
    const db::ResultSet r =
        c.s().query("SELECT CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO FROM KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asString(), "ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE");
    // Both values are the index of the last part, not the number of parts: 3 - 1 = 2 and 58 - 1 =
    // 57.
    EXPECT_EQ(r.rows[0][1].asString(), "2");
    EXPECT_EQ(r.rows[0][2].asString(), "57");
    EXPECT_TRUE(c.agente.done());
}

TEST_F(Homologacao, VersaoDoisNaoComparaEGravaChaveVazia) {
    auto& f = Titulo();
    // The same three-part key raises the size error under version 1; under version 2 it passes
    // without a box or a divergence row.
    Linha(1, 2, Embaralha("a|b|c"));
    ValidaHomologacaoBoleto(f);
    EXPECT_EQ(Divergencias(), 0);
    // Back to not homologated, so the next check takes the recording path. With version 2 it
    // replaces the planted key by null and leaves the version at 2.
    c.Atualiza("UPDATE KORVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 0");
    Advertencia();
    ValidaHomologacaoBoleto(f);
    EXPECT_TRUE(c.s().scalar("SELECT CHAVE_BOLETO FROM KORVA_FIN.HOMOLOGACAO_BOLETO").isNull());
    EXPECT_EQ(g.Conta("SELECT VERSAO_CHAVE_BOLETO FROM KORVA_FIN.HOMOLOGACAO_BOLETO"), 2);
    EXPECT_TRUE(c.agente.done());
}

TEST_F(Homologacao, RegistroGlobalLimpoTambemNoErro) {
    auto& f = Titulo();
    Linha(db::Value(), db::Value());
    // Makes the check fail part-way, when it comes to write the history. The test database holds
    // schema and table as one quoted name, hence the dot inside the quotes.
    g.Sqlite("DROP TABLE \"KORVA_FIN.HISTORICO_HOMOLOGACAO\"");
    EXPECT_ANY_THROW(ValidaHomologacaoBoleto(f));
    // The global record must be cleared on the way out of an exception as well; otherwise the next
    // check would start with the values of title 100.
    EXPECT_EQ(HomologacaoBoletoAtual.Id_homologacao_boleto, 0);
    EXPECT_EQ(HomologacaoBoletoAtual.Sequencial_titulo_receber, 0);
}

TEST_F(Homologacao, SoNaTelaDeTitulosORodadaVerifica) {
    auto& f = Titulo();
    Linha(db::Value(), db::Value());
    // The homologation row is already there, so the missing history entry is due to the flag and
    // not to an account without configuration.
    f.VerificaHomologacaoTitulo();  // the flag is clear: no check
    EXPECT_EQ(g.Conta("SELECT COUNT(*) FROM KORVA_FIN.HISTORICO_HOMOLOGACAO"), 0);
    f.ImpressaoBoletoPelaTelaTituloReceber = true;
    Advertencia();
    f.VerificaHomologacaoTitulo();
    EXPECT_EQ(g.Conta("SELECT COUNT(*) FROM KORVA_FIN.HISTORICO_HOMOLOGACAO"), 1);
    // Recording a key is no divergence, so the run is not marked as blocked.
    EXPECT_FALSE(f.VDivergenciaHomologacao);
    EXPECT_TRUE(c.agente.done());
}

TEST_F(Homologacao, DivergenciaMostraORelatorio) {
    auto& f = c.Tela();
    f.TrataDivergenciaHomologacao();  // no divergence: nothing
    EXPECT_FALSE(f.VDivergenciaHomologacao);
    // The row is planted directly, which tests the reaction to a divergence without running the
    // comparison that normally writes it.
    c.fx.row("KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO", {{"SEQUENCIAL_CONTA_CORRENTE", 20},
                                                          {"ID_ESPECIE_COBRANCA", 30},
                                                          {"SEQUENCIAL_TITULO_RECEBER", 100},
                                                          {"CAMPO_ALTERADO", "Observação"},
                                                          {"VALOR_ANTIGO", "antes"},
                                                          {"VALOR_NOVO", "depois"}});
    c.agente.expectMessage(ui::mtError,
                           "Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!",
                           {ui::mrOk}, ui::mrOk);
    // Filled by the handler while the preview is open and checked after the call returns, when the
    // form may no longer be used.
    std::string titulo, usuario, conta;
    int paginas = 0;
    c.agente.expectForm("TF_Preview", [&](ui::Form& tela) {
        // The cast relies on the form name matched by the expectation above.
        auto& p = static_cast<shell::forms::TF_Preview&>(tela);
        print::Report& r = *p.ppViewer1->Report;
        EXPECT_EQ(r.name, "ppR_DivergenciaHomologacao");
        titulo = r.Find("ppLblTitulo")->text;
        usuario = r.Find("ppLblUsuario")->text;
        paginas = p.ppViewer1->PageCount();
        // Pressed last, after the readings, because the report and its viewer belong to the open
        // form.
        ui::user::press(tela, "B_Sair");
    });
    f.TrataDivergenciaHomologacao();
    EXPECT_TRUE(c.agente.done());
    EXPECT_TRUE(f.VDivergenciaHomologacao);
    EXPECT_EQ(titulo, "Divergências Homologação Boleto");
    EXPECT_EQ(usuario, c.s().user());
    EXPECT_EQ(paginas, 1);
    // The report's query: one line per divergence with the descriptions of its head.
    ui::Freed<TF_Rel_DivergenciaHomologacao> rel(ui::createForm<TF_Rel_DivergenciaHomologacao>(&f));
    auto& q = rel->Q_DivergenciaHomologacaoBoleto;
    q.Open();
    // The query joins code and name into one text, as in "341 - BANCO 341", so the report needs no
    // lookup of its own.
    EXPECT_EQ(q.FieldByName("CONTA_DESCRICAO").AsString(), "12345-6 - COBRANCA");
    EXPECT_EQ(q.FieldByName("BANCO_DESCRICAO").AsString(), "341 - BANCO 341");
    EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL").AsString(), "(01)FRIGORIFICO MODELO LTDA");
    EXPECT_EQ(q.FieldByName("ESPECIE_COBRANCA_DESCRICAO").AsString(), "30 - BOLETO BANCARIO");
    // Under the receivable-title screen's flag the box and the report never show.
    f.VDivergenciaHomologacao = false;
    // The divergence row is still in the table, so the silence comes from this flag alone. No box
    // or form is queued any more, and the field cleared above must stay false.
    f.ImpressaoBoletoPelaTelaTituloReceber = true;
    f.TrataDivergenciaHomologacao();
    EXPECT_FALSE(f.VDivergenciaHomologacao);
}

}  // namespace
