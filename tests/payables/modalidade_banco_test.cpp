// The bank register's rules and the bar-code types with their field layouts, on the real schema.
#include <gtest/gtest.h>

#include "CenarioModalidade.h"
#include "payables/U_Banco.h"
#include "payables/U_TipoCodBar.h"
#include "platform/data/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"

using namespace payables_teste;

namespace {

long long conta(CenarioModalidade& c, const std::string& sql) { return c.s().scalar(sql).asInt(); }

void tipo(CenarioModalidade& c, int id, int banco, int padrao) {
    c.fixture.row("KORVA_FIN.TIPO_CODBAR",
                  {{"ID_TIPO_CODBAR", id}, {"CODIGO_BANCO", banco}, {"DESCRICAO", "Tipo " + std::to_string(id)}, {"CODIGO_BARRA_PADRAO", padrao}});
}

void campo(CenarioModalidade& c, int seq, int id, int ordem, const char* nome, int tipoLeiaute = 0) {
    c.fixture.row("KORVA_FIN.CONFIG_BOLETO", {{"SEQUENCIAL_CONFIG_BOLETO", seq}, {"ID_TIPO_CODBAR", id}, {"ORDEM", ordem},
                                              {"DESCRICAO", nome}, {"NOME_CAMPO", nome}, {"POSICAO", 1}, {"TAMANHO", 3},
                                              {"TIPO", tipoLeiaute}});
}

struct Consulta {
    data::Query q{"Q"};
    explicit Consulta(const std::string& sql) {
        q.SQL().SetText(sql);
        q.CachedUpdates = true;
        q.Open();
    }
};

}  // namespace

TEST(PayablesBanco, ANewBankStartsWithItsDefaultsAndStoresAtLeastRemittanceOne) {
    CenarioModalidade c;
    for (double remessa : {0.0, -3.0, -1.0}) {
        SCOPED_TRACE(remessa);
        c.s().execute("DELETE FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 901");
        Consulta b("SELECT * FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 901");
        b.q.Insert();
        payables::NovoBanco(b.q);
        EXPECT_EQ(b.q.FieldByName("LEIAUTE_PAGFOR").AsString(), "CNAB 240");
        EXPECT_EQ(b.q.FieldByName("NUMERO_INICIAL_REMESSA_PAGFOR").AsFloat(), 1);
        EXPECT_EQ(b.q.FieldByName("ANO_QUANTIDADE_CASAS").AsFloat(), 4);
        EXPECT_EQ(b.q.FieldByName("DESCRICAO_VENCIMENTO").AsString(), "BOM PARA ");
        EXPECT_EQ(b.q.FieldByName("LINHA_VALOR").AsFloat(), 0);
        EXPECT_TRUE(b.q.FieldByName("LINHA_VENCIMENTO").IsNull());
        b.q.FieldByName("CODIGO_BANCO").SetAsFloat(901);
        if (remessa != -1.0) b.q.FieldByName("NUMERO_INICIAL_REMESSA_PAGFOR").SetAsFloat(remessa);
        else b.q.FieldByName("NUMERO_INICIAL_REMESSA_PAGFOR").Clear();  // empty
        payables::BancoAntesDeGravar(b.q);
        EXPECT_EQ(b.q.FieldByName("NUMERO_INICIAL_REMESSA_PAGFOR").AsFloat(), 1);
    }
}

TEST(PayablesBanco, AHomologatedSlipAccountLocksTheBanksIdentification) {
    CenarioModalidade c;
    c.fixture.row("KORVA_FIN.AGENCIA", {{"SEQUENCIAL_AGENCIA", 71}, {"CODIGO_BANCO", 341}});
    c.fixture.row("KORVA_FIN.CONTA_CORRENTE", {{"SEQUENCIAL_CONTA_CORRENTE", 81}, {"SEQUENCIAL_AGENCIA", 71}});
    EXPECT_FALSE(payables::ExisteHomologacaoBoletoBanco(341));
    // The account is the correspondent of an account with a homologation row.
    c.fixture.row("KORVA_FIN.CONTA_CORRENTE", {{"SEQUENCIAL_CONTA_CORRENTE", 82}, {"SEQ_CONTA_CORRESPONDENTE", 81}});
    c.fixture.row("KORVA_FIN.HOMOLOGACAO_BOLETO", {{"ID_ESPECIE_COBRANCA", 1}, {"SEQUENCIAL_CONTA_CORRENTE", 82}});
    EXPECT_TRUE(payables::ExisteHomologacaoBoletoBanco(341));
    EXPECT_FALSE(payables::ExisteHomologacaoBoletoBanco(237));
    ui::Edit codigo, nome;
    ui::CheckBox correspondente;
    payables::HabilitaIdentificacaoBanco(codigo, nome, correspondente, !payables::ExisteHomologacaoBoletoBanco(341));
    EXPECT_TRUE(codigo.ReadOnly);
    EXPECT_TRUE(nome.ReadOnly);
    EXPECT_EQ(nome.Color_, ui::clMenu);
    EXPECT_FALSE(correspondente.Enabled());
}

TEST(PayablesBanco, StatementHistoriesMustBeOfTheirKind) {
    CenarioModalidade c;
    c.fixture.row("KORVA_FIN.ESPECIE_MOVIMENTO", {{"CODIGO_ESPECIE_MOVIMENTO", 1}, {"TIPO", "D"}});
    c.fixture.row("KORVA_FIN.HISTORICO_BANCARIO", {{"CODIGO_HISTORICO_BANCARIO", 5}, {"DESCRICAO", "TARIFA"}, {"CODIGO_ESPECIE_MOVIMENTO", 1}});
    Consulta h("SELECT H.*, H.HISTORICO_CORRESPONDENTE DESC_HIST_CRE, H.HISTORICO_CORRESPONDENTE DESC_HIST_DEB"
               " FROM KORVA_FIN.HISTORICO_CONCILIACAO_EXTRATO H WHERE 1 = 0");
    h.q.Insert();
    payables::NovoHistoricoConciliacao(h.q, 341);
    EXPECT_EQ(h.q.FieldByName("ATUALIZA_EXTRATO").AsFloat(), 1);
    h.q.FieldByName("CODIGO_HISTORICO_BANCARIO").SetAsFloat(5);
    c.agente.expectMessage(ui::mtInformation, "Histórico Bancário não é do tipo 'Crédito'.", {ui::mrOk}, ui::mrOk);
    EXPECT_THROW(payables::SaidaHistoricoBancario(h.q, 'C'), data::EAbort);
    h.q.FieldByName("CODIGO_HISTORICO_BANCARIO_DEB").SetAsFloat(5);
    payables::SaidaHistoricoBancario(h.q, 'D');
    EXPECT_EQ(h.q.FieldByName("DESC_HIST_DEB").AsString(), "TARIFA");
    h.q.FieldByName("CODIGO_HISTORICO_BANCARIO_DEB").SetAsFloat(6);
    c.agente.expectMessage(ui::mtInformation, "Histórico Bancário Inexistente.", {ui::mrOk}, ui::mrOk);
    EXPECT_THROW(payables::SaidaHistoricoBancario(h.q, 'D'), data::EAbort);
    c.agente.expectMessage(ui::mtInformation, "Campo descrição precisa ser preenchido.", {ui::mrOk}, ui::mrOk);
    EXPECT_THROW(payables::HistoricoConciliacaoAntesDeGravar(h.q), data::EAbort);
    EXPECT_TRUE(c.agente.done());
}

TEST(PayablesBanco, AProductAddedIsStoredAtOnce) {
    CenarioModalidade c;
    c.fixture.row("KORVA_FIN.PRODUTO_FINANCEIRO", {{"ID_PRODUTO_FINANCEIRO", 1}, {"DESCRICAO", "Cobrança"}});
    c.fixture.row("KORVA_FIN.PRODUTO_FINANCEIRO", {{"ID_PRODUTO_FINANCEIRO", 2}, {"DESCRICAO", "Folha"}});
    c.s().startTransaction();
    payables::AdicionaProdutoFinanceiro(341, 2);
    c.s().commit();
    payables::AdicionaProdutoFinanceiro(341, 1);
    EXPECT_FALSE(c.s().inTransaction());
    EXPECT_EQ(conta(c, "SELECT COUNT(*) FROM KORVA_FIN.BANCO_PRODUTO_FINANCEIRO WHERE CODIGO_BANCO = 341"), 2);
    Consulta livres(payables::SqlProdutosDisponiveis(237));
    EXPECT_EQ(livres.q.RecordCount(), 2);
    Consulta nenhum(payables::SqlProdutosDisponiveis(341));
    EXPECT_EQ(nenhum.q.RecordCount(), 0);
}

TEST(PayablesTipoCodBar, OneDefaultPerBankAndTheFieldOrder) {
    CenarioModalidade c;
    tipo(c, 1, 341, 1);
    tipo(c, 2, 341, 0);
    Consulta t("SELECT T.* FROM KORVA_FIN.TIPO_CODBAR T WHERE T.CODIGO_BANCO = 341 ORDER BY ID_TIPO_CODBAR");
    t.q.Next();  // type 2
    t.q.Edit();
    c.agente.expectMessage(ui::mtInformation,
                           "Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco.", {ui::mrOk},
                           ui::mrOk, ".:: Informação ::.");
    EXPECT_THROW(payables::ConfereTipoCodBar(t.q, true), data::EAbort);
    payables::ConfereTipoCodBar(t.q, false);
    EXPECT_EQ(t.q.FieldByName("CODIGO_BARRA_PADRAO").AsFloat(), 0);
    t.q.Cancel();
    t.q.First();  // the current default saved again
    t.q.Edit();
    payables::ConfereTipoCodBar(t.q, true);
    EXPECT_EQ(t.q.FieldByName("CODIGO_BARRA_PADRAO").AsFloat(), 1);
    t.q.Cancel();
    // Orders: 1 for the first field, then the stored maximum + 1.
    Consulta f("SELECT * FROM KORVA_FIN.V_CONFIG_BOLETO WHERE ID_TIPO_CODBAR = 2");
    f.q.Insert();
    payables::NovoCampoConfigBoleto(f.q, 2);
    EXPECT_EQ(f.q.FieldByName("ORDEM").AsFloat(), 1);
    EXPECT_EQ(f.q.FieldByName("TIPO").AsFloat(), 0);
    f.q.Cancel();
    campo(c, 50, 2, 4, "MOEDA");
    f.q.Insert();
    payables::NovoCampoConfigBoleto(f.q, 2);
    EXPECT_EQ(f.q.FieldByName("ORDEM").AsFloat(), 5);
    // A lower-case name is refused; an upper-case column becomes the description too.
    f.q.FieldByName("NOME_CAMPO").SetAsString("moeda");
    c.agente.expectMessage(ui::mtError, "Nome de Campo Inválido!", {ui::mrOk}, ui::mrOk);
    payables::SaidaNomeCampo(f.q);
    c.agente.expectMessage(ui::mtError, "Nome de Campo Inválido!", {ui::mrOk}, ui::mrOk);
    EXPECT_THROW(payables::ConfereCampoConfigBoleto(f.q), data::EAbort);
    f.q.FieldByName("NOME_CAMPO").SetAsString("MOEDA");
    payables::SaidaNomeCampo(f.q);
    payables::ConfereCampoConfigBoleto(f.q);
    EXPECT_EQ(f.q.FieldByName("DESCRICAO").AsString(), "MOEDA");
    EXPECT_TRUE(c.agente.done());
}

TEST(PayablesTipoCodBar, DeletingATypeAsksBothQuestionsFirst) {
    CenarioModalidade c;
    tipo(c, 3, 341, 0);
    campo(c, 60, 3, 1, "MOEDA");
    campo(c, 61, 3, 2, "CARTEIRA");
    const std::string pergunta = "Existem registros de campos para esse tipo de CodBar.\rDeseja excluir eles para poder continuar?";
    for (int resposta : {ui::mrNo, ui::mrYes}) {
        Consulta t("SELECT T.* FROM KORVA_FIN.TIPO_CODBAR T WHERE T.ID_TIPO_CODBAR = 3");
        c.agente.expectMessage(ui::mtConfirmation, pergunta, {ui::mrYes, ui::mrNo}, ui::mrYes);
        c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, resposta);
        EXPECT_EQ(payables::ExcluiTipoCodBar(t.q), resposta == ui::mrYes);
        const long long esperado = resposta == ui::mrYes ? 0 : 1;
        EXPECT_EQ(conta(c, "SELECT COUNT(*) FROM KORVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = 3"), esperado);
        EXPECT_EQ(conta(c, "SELECT COUNT(*) FROM KORVA_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = 3"), esperado * 2);
    }
    Consulta vazio("SELECT T.* FROM KORVA_FIN.TIPO_CODBAR T WHERE T.ID_TIPO_CODBAR = 3");
    c.agente.expectMessage(ui::mtWarning, "Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!", {ui::mrOk}, ui::mrOk);
    EXPECT_THROW(payables::ExcluiTipoCodBar(vazio.q), data::EAbort);
    EXPECT_TRUE(c.agente.done());
}

TEST(PayablesTipoCodBar, ATypeIsCopiedWithItsFieldsAndNeverAsDefault) {
    CenarioModalidade c;
    tipo(c, 4, 341, 1);
    campo(c, 70, 4, 1, "MOEDA");
    campo(c, 71, 4, 2, "CAMPO_LIVRE", 1);
    ASSERT_TRUE(payables::CopiaTipoCodBar(4, "341"));
    EXPECT_FALSE(c.s().inTransaction());
    EXPECT_EQ(conta(c, "SELECT COUNT(*) FROM KORVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 341"), 2);
    EXPECT_EQ(conta(c, "SELECT COUNT(*) FROM KORVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 341 AND CODIGO_BARRA_PADRAO = 1"), 1);
    EXPECT_EQ(conta(c, "SELECT COUNT(*) FROM KORVA_FIN.CONFIG_BOLETO WHERE CODIGO_BANCO = 341 AND ID_TIPO_CODBAR <> 4"), 2);
    // A copy inside a transaction the caller opened leaves it open.
    c.s().startTransaction();
    ASSERT_TRUE(payables::CopiaTipoCodBar(4, "237"));
    EXPECT_TRUE(c.s().inTransaction());
    c.s().rollback();
    EXPECT_EQ(conta(c, "SELECT COUNT(*) FROM KORVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 237"), 0);
    c.agente.expectMessage(ui::mtWarning, "Banco Destino informado (77) não encontrado !\rInforme um Banco válido!", {ui::mrOk},
                           ui::mrOk, ".:: Advertência ::.");
    EXPECT_FALSE(payables::CopiaTipoCodBar(4, "77"));
    EXPECT_TRUE(c.agente.done());
}
