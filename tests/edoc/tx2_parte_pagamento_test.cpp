// The payment parts of the NF-e text: the card payment of an exit note with its brand and acquirer,
// the note's own payment code, the intermediary indicator and part, the refusal of the payment codes
// 16 to 19 before their date (decided by the server's clock) and the shared pieces of the engine.
#include <gtest/gtest.h>

#include <algorithm>

#include "edoc/tx2/PagamentoTX2.h"
#include "platform/data/Errors.h"
#include "platform/db/Session.h"
#include "platform/ui/Color.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/CenarioEdoc.h"

using namespace edoctest;
using namespace edoc::tx2;

namespace {

// 06/03/2024 00:00, the date the codes 16 to 19 become valid in the tests that set it.
constexpr double k06Mar2024 = 45357.0;

bool tem(const LinhasTX2& l, const std::string& linha) { return std::find(l.begin(), l.end(), linha) != l.end(); }
LinhasTX2 entre(const LinhasTX2& l, const std::string& de, const std::string& ate) {
    auto i = std::find(l.begin(), l.end(), de);
    if (i == l.end()) return {};
    auto j = std::find(i + 1, l.end(), ate);
    return LinhasTX2(i + 1, j);
}

// Company 1 (XML 4.00) and exit note 11 of 1500.00 in category 3 (intermediary and profile), invoiced
// from order 70 whose charge kind 8 is a card kind of acquirer 2, with two card history rows.
struct Pagamento : ::testing::Test {
    CenarioEdoc c;
    std::vector<std::pair<std::string, ui::Color>> log;
    std::vector<double> digitacao;

    void SetUp() override {
        db::Session& s = c.s();
        s.setLocalClock([] { return 45356.5; });  // 05/03/2024 12:00
        s.execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA, VERSAO_XML) VALUES (1, '4.00')");
        s.execute("INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, CNPJ_INTERMEDIADOR,"
                  " IDENTIFICACAO_PERFIL) VALUES (3, '55666777000188', 'PERFIL-9')");
        s.execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, TIPO_DOCUMENTO,"
                  " VALOR_TOTAL, CATEGORIA, FINALIDADE_EMISSAO) VALUES (11, 1, 'P', 1, 1500, 3, 1)");
        s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO)"
                  " VALUES (50, 11, 70)");
        s.execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, ID_ESPECIE_COBRANCA)"
                  " VALUES (70, 1, 8)");
        s.execute("INSERT INTO KORVA_FIN.ADQUIRENTE_CARTAO (ID_ADQUIRENTE_CARTAO, DESCRICAO, CNPJ)"
                  " VALUES (2, 'CIELO', '01027058000191')");
        s.execute("INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, ID_ADQUIRENTE_CARTAO)"
                  " VALUES (8, 'CARTAO', 'CT', 2)");
        s.execute("INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (9, 'A VISTA', 'AV')");
        s.execute("INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (10, 'CHEQUE', 'CH')");
        historico(1, "VISA", "OLD");
        historico(2, "mastercard", "A1B2");
    }
    void historico(int id, const std::string& bandeira, const std::string& autorizacao) {
        c.s().execute("INSERT INTO KORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO,"
                      " SEQUENCIAL_PEDIDO, OPERACAO, BANDEIRA, CODIGO_AUTORIZACAO) VALUES (:I, 70, 'F', :B, :A)",
                      {{"I", id}, {"B", bandeira}, {"A", autorizacao}});
    }
    void vigencia(double versao, double data) {
        c.s().execute("INSERT INTO KORVA_PDV.VIGENCIA_NOTA_TECNICA (CODIGO_NOTA_TECNICA, CODIGO_EMPRESA,"
                      " MODELO_DOCUMENTO, VERSAO, AMBIENTE, DATA_VIGENCIA) VALUES ('2020.006', 1, '55', :V, 'P', :D)",
                      {{"V", versao}, {"D", db::Value::dateTime(data)}});
    }
    // The order pays with a kind of no card: the note's own payment code writes the part.
    void semCartao(int especie = 9) {
        c.s().execute("UPDATE KORVA_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = :E", {{"E", especie}});
        c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA_ESPECIE_COBRANCA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA,"
                      " ID_ESPECIE_COBRANCA) VALUES (50, 2, 10)");
        c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA_ESPECIE_COBRANCA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA,"
                      " ID_ESPECIE_COBRANCA) VALUES (50, 1, :E)",
                      {{"E", especie}});
    }
    void nota(const std::string& atribuicoes) {
        c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET " + atribuicoes + " WHERE ID_NOTA_FISCAL = 11");
    }
    LinhasTX2 cabecalho(const std::string& indicador = "INDINTERMED_B25C=1") {
        LinhasTX2 l{"INCLUIR", "VERSAO_A02=4.00"};
        if (!indicador.empty()) l.push_back(indicador);
        l.push_back("CNPJ_C02=12345678000190");
        return l;
    }
    LinhasTX2 gerar(LinhasTX2 l, const std::string& rotulo = "Produção") {
        ContextoPagamentoNFe ctx;
        ctx.rotuloAmbiente = rotulo;
        ctx.log = [this](const std::string& t, ui::Color cor) { log.emplace_back(t, cor); };
        ctx.voltarDigitacao = [this](double id) { digitacao.push_back(id); };
        PagamentoNFe(std::move(ctx)).incluirPagamentoNFe(l, 11);
        return l;
    }
    LinhasTX2 gerar() { return gerar(cabecalho()); }
};

}  // namespace

TEST_F(Pagamento, CartaoDaNotaComBandeiraAdquirenteEIntermediador) {
    const LinhasTX2 l = gerar();
    EXPECT_EQ(entre(l, "INCLUIRPARTE=YA", "SALVARPARTE=YA"),
              (LinhasTX2{"TPAG_YA02=03", "VPAG_YA03=1500.00", "TPINTEGRA_YA04A=1", "CNPJ_YA05=01027058000191",
                         "TBAND_YA06=02", "CAUT_YA07=A1B2", "VTROCO_YA09=0.00", "CNPJ_YB02=55666777000188"}));
    EXPECT_EQ(entre(l, "INCLUIRPARTE=YB", "SALVARPARTE=YB"),
              (LinhasTX2{"CNPJ_YB02=55666777000188", "IDCADINTTRAN_YB03=PERFIL-9"}));
    EXPECT_TRUE(tem(l, "INDINTERMED_B25C=1"));
    EXPECT_EQ(l.back(), "SALVARPARTE=YB");
    // With the intermediary rules of version 1.10 in force, the exit note names the intermediary.
    vigencia(1.10, 45292.0);
    EXPECT_TRUE(tem(gerar(), "CNPJ_YA05=55666777000188"));
    // Without the flag, the acquirer again, no YB part.
    const LinhasTX2 semFlag = gerar(cabecalho("INDINTERMED_B25C=0"));
    EXPECT_TRUE(tem(semFlag, "CNPJ_YA05=01027058000191"));
    EXPECT_FALSE(tem(semFlag, "INCLUIRPARTE=YB"));
    EXPECT_FALSE(tem(semFlag, "CNPJ_YB02=55666777000188"));
}

TEST_F(Pagamento, TabelaDeBandeirasComparaOTextoInteiro) {
    struct {
        const char* bandeira;
        const char* codigo;
    } casos[] = {{"MASTERCARD", "02"},       {"American Express", "03"}, {"AMEREICAN EXPRESS", "03"},
                 {"HIPER", "17"},            {"hipercard", "07"},        {"VISA", "01"},
                 {"TICKET", "27"},           {"VISA ELECTRON", "99"},    {"BANDEIRA NOVA", "99"}};
    int id = 10;
    for (const auto& k : casos) {
        historico(++id, k.bandeira, "X");
        EXPECT_TRUE(tem(gerar(), std::string("TBAND_YA06=") + k.codigo)) << k.bandeira;
    }
}

TEST_F(Pagamento, Codigo17AntesDaVigenciaPelaDataDoServidorRecusaANota) {
    vigencia(1, k06Mar2024);
    nota("FORMA_PGTO_SEFAZ = '17'");
    // The workstation already reads the 6th at 01:00; the server, three hours behind, the 5th.
    c.s().setLocalClock([] { return k06Mar2024 + 1.0 / 24; });
    c.s().setClockOffset(-0.125);
    LinhasTX2 l = cabecalho();
    const LinhasTX2 antes = l;
    EXPECT_THROW(gerar(l), data::EAbort);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first,
              "Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia "
              "06/03/2024 para o ambiente de Produção.");
    EXPECT_EQ(log[0].second, ui::clRed);
    EXPECT_EQ(digitacao, std::vector<double>{11});
    // On the server's 6th the code is valid: the card part and the intermediary are written.
    c.s().setClockOffset(0);
    log.clear();
    const LinhasTX2 depois = gerar();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(tem(depois, "TPAG_YA02=17"));
    EXPECT_TRUE(tem(depois, "INCLUIRPARTE=YB"));
}

TEST_F(Pagamento, OutroPagamentoSemAsRegrasDoIntermediadorPerdeOIndicador) {
    semCartao();
    const LinhasTX2 l = gerar();
    EXPECT_FALSE(std::any_of(l.begin(), l.end(), [](const std::string& s) { return s.rfind("INDINTERMED", 0) == 0; }));
    EXPECT_EQ(entre(l, "INCLUIRPARTE=YA", "SALVARPARTE=YA"), (LinhasTX2{"TPAG_YA02=01", "VPAG_YA03=1500.00"}));
    EXPECT_FALSE(tem(l, "INCLUIRPARTE=YB"));
    EXPECT_EQ(l.size(), cabecalho().size() - 1 + 4);
}

TEST_F(Pagamento, OutroPagamentoComAsRegrasEmVigorGanhaAParteYB) {
    semCartao();
    vigencia(1, 45292.0);
    vigencia(1.10, 45292.0);
    const LinhasTX2 l = gerar();
    EXPECT_TRUE(tem(l, "INDINTERMED_B25C=1"));
    EXPECT_EQ(entre(l, "INCLUIRPARTE=YA", "SALVARPARTE=YA"),
              (LinhasTX2{"TPAG_YA02=01", "VPAG_YA03=1500.00", "TPINTEGRA_YA04A=1", "CNPJ_YA05=55666777000188"}));
    EXPECT_EQ(entre(l, "INCLUIRPARTE=YB", "SALVARPARTE=YB"),
              (LinhasTX2{"CNPJ_YB02=55666777000188", "IDCADINTTRAN_YB03=PERFIL-9"}));
    // An entry note never gets the intermediary part.
    nota("TIPO_DOCUMENTO = 0");
    EXPECT_FALSE(tem(gerar(), "INCLUIRPARTE=YB"));
}

TEST_F(Pagamento, CodigoDoMeioDePagamentoDaNota) {
    semCartao();
    struct {
        const char* atribuicoes;
        LinhasTX2 ya;
    } casos[] = {
        {"FINALIDADE_EMISSAO = 1", {"TPAG_YA02=01", "VPAG_YA03=1500.00"}},
        {"FINALIDADE_EMISSAO = 4", {"TPAG_YA02=90", "VPAG_YA03=0.00"}},
        {"FINALIDADE_EMISSAO = 2, FORMA_PGTO_SEFAZ = '15'", {"TPAG_YA02=15", "VPAG_YA03=0.00"}},
        {"FINALIDADE_EMISSAO = 1, FORMA_PGTO_SEFAZ = '03'", {"TPAG_YA02=03", "VPAG_YA03=1500.00", "TPINTEGRA_YA04A=1"}},
        {"FINALIDADE_EMISSAO = 1, FORMA_PGTO_SEFAZ = NULL, TIPO_DOCUMENTO = 0", {"TPAG_YA02=99", "VPAG_YA03=1500.00"}},
    };
    for (const auto& k : casos) {
        nota(k.atribuicoes);
        const LinhasTX2 l = gerar();
        EXPECT_EQ(entre(l, "INCLUIRPARTE=YA", "SALVARPARTE=YA"), k.ya) << k.atribuicoes;
    }
    // The first charge kind of the exit note decides: cheque first gives 02; none gives 99.
    nota("TIPO_DOCUMENTO = 1");
    c.s().execute("UPDATE KORVA_MAT.NOTA_SAIDA_ESPECIE_COBRANCA SET SEQUENCIA = 3 WHERE ID_ESPECIE_COBRANCA = 9");
    EXPECT_TRUE(tem(gerar(), "TPAG_YA02=02"));
    c.s().execute("DELETE FROM KORVA_MAT.NOTA_SAIDA_ESPECIE_COBRANCA");
    EXPECT_TRUE(tem(gerar(), "TPAG_YA02=99"));
}

TEST(PagamentoPecas, IndicadorDoIntermediadorPeloNomeSemCaixa) {
    LinhasTX2 l{"INCLUIR", "indintermed_b25c=1", "X=1"};
    IndicadorIntermediador i = lerIndicadorIntermediador(l);
    EXPECT_EQ(i.indice, 1);
    EXPECT_EQ(i.flag, "1");
    EXPECT_EQ(lerIndicadorIntermediador({"INCLUIR", "INDINTERMED_B25C=0"}).flag, "0");
    EXPECT_EQ(lerIndicadorIntermediador({"INCLUIR", "INDINTERMED_B25C=X"}).flag, "0");
    EXPECT_EQ(lerIndicadorIntermediador({"INCLUIR", "INDINTERMED_B25CX=1"}).indice, -1);
    retirarIndicadorIntermediador(l, i);
    EXPECT_EQ(l, (LinhasTX2{"INCLUIR", "X=1"}));
    EXPECT_EQ(i.flag, "0");
    // A line at the very start is never the header's: it stays, the flag still drops.
    LinhasTX2 primeira{"INDINTERMED_B25C=1"};
    IndicadorIntermediador p = lerIndicadorIntermediador(primeira);
    retirarIndicadorIntermediador(primeira, p);
    EXPECT_EQ(primeira.size(), 1u);
    EXPECT_EQ(p.flag, "0");
}

TEST(PagamentoPecas, AmbienteDoStatusDoServidor) {
    EXPECT_EQ(lerStatusNFe("[Status]\r\nAMBIENTE=|Homologação;\r\nMODOATUAL=Normal\r\nSCAN=...").Ambiente, "Homologação");
    EXPECT_EQ(lerStatusNFe("sem ambiente").Ambiente, "");
    // The module composed: the point of sale's reader of the NF-e side's status.
    AreaEdoc area;
    EXPECT_EQ(lerStatusNFe("[Status]\r\nAMBIENTE=Produção\r\nMODOATUAL=SVCRS\r\nSCAN=1234567890123x\r\nNORMAL=").Ambiente,
              "Produção");
}

TEST_F(Pagamento, SemRotuloOAmbienteVemDoStatusDoServidor) {
    c.s().execute("INSERT INTO KORVA_PDV.VIGENCIA_NOTA_TECNICA (CODIGO_NOTA_TECNICA, CODIGO_EMPRESA, MODELO_DOCUMENTO,"
                  " VERSAO, AMBIENTE, DATA_VIGENCIA) VALUES ('2020.006', 1, '55', 1, 'H', :D)",
                  {{"D", db::Value::dateTime(k06Mar2024)}});
    nota("FORMA_PGTO_SEFAZ = '18'");
    int pedidos = 0;
    ContextoPagamentoNFe ctx;
    ctx.statusServidor = [&] {
        ++pedidos;
        return std::string("[Status]\r\nAMBIENTE=Homologação\r\nMODOATUAL=Normal\r\n");
    };
    ctx.log = [this](const std::string& t, ui::Color cor) { log.emplace_back(t, cor); };
    LinhasTX2 l = cabecalho();
    EXPECT_THROW(PagamentoNFe(ctx).incluirPagamentoNFe(l, 11), data::EAbort);
    EXPECT_EQ(pedidos, 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].first.find("a partir do dia 06/03/2024 para o ambiente de Homologação."), std::string::npos);
    // The production dates do not hold the note back: with the label shown the server is not asked.
    log.clear();
    ctx.rotuloAmbiente = "Produção";
    l = cabecalho();
    PagamentoNFe(ctx).incluirPagamentoNFe(l, 11);
    EXPECT_EQ(pedidos, 1);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(tem(l, "TPAG_YA02=18"));
}
