// CF-e SAT: the loading of a coupon's SAT parameters with its checks in order, the holder's life and
// the session each connection kind reads on, and the coupon's TX2 text.
#include <gtest/gtest.h>

#include "tests/edoc/sat_Cenario.h"

using namespace edoctest;
using edoc::TTipoConexao;
using edoc::sat::F_SAT;
using edoc::sat::TSAT;

namespace {

// What the point of sale's send of coupon `id` answers when the SAT object cannot load the coupon's
// parameters (empty once it loads and the SAT authorises).
std::string mensagemAoCarregar(CenarioSAT& c, double id) {
    c.conecta(7);
    c.sat.reply("POST", "/ManagerAPIWeb/nfce/envia", CenarioSAT::envio("06000"));
    c.sat.reply("GET", "/ManagerAPIWeb/nfce/consultaoffline", CenarioSAT::consulta("06000"));
    c.sat.reply("GET", "/ManagerAPIWeb/nfce/imprime", "Impresso");
    const edoc::TRetornoManager r = c.f->EnviarCFeSAT(id, nullptr, edoc::TFormaEmissao{}, edoc::TTipoEnvioNFCe::TeCFE);
    return r.situacao == "A" ? "" : r.descricaoRetorno;
}

TEST_F(CenarioSAT, TheLoadingRaisesTheFirstMissingParameterInOrder) {
    s().execute("INSERT INTO KORVA_PDV.CIDADE (CODIGO_CIDADE) VALUES (3)");
    s().execute("UPDATE KORVA_PDV.ENTIDADE SET CODIGO_CIDADE = 3, BAIRRO = '  ', ENDERECO = NULL");
    s().execute("UPDATE KORVA_PDV.PDV SET SAT_PORTA = NULL, SAT_VERSAO = NULL, SAT_SIGN_AC = NULL");
    s().execute("UPDATE KORVA_PDV.PARAMETROS SET SAT_DELIMITADOR = NULL, CNPJ_SOFTWARE_HOUSE = ' '");
    s().execute("UPDATE KORVA_PDV.PARAMETRO_EMPRESA SET SAT_ID_MODELO_DOCUMENTO = NULL");
    // Each message, then the repair that lets the loading reach the next check.
    const std::vector<std::pair<std::string, std::string>> passos = {
        {"Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT.",
         "UPDATE KORVA_PDV.PDV SET SAT_PORTA = '" + std::to_string(sat.port()) + "'"},
        {"O delimitador de campo utilizado na leitura do arquivo de retorno não está configurado na "
         "korva_pdv.parametros campo sat_delimitador.",
         "UPDATE KORVA_PDV.PARAMETROS SET SAT_DELIMITADOR = '|'"},
        {"O CNPJ da Software House não está parametrizado.",
         "UPDATE KORVA_PDV.PARAMETROS SET CNPJ_SOFTWARE_HOUSE = '16716114000172'"},
        {"A versão do SAT utilizado não está parametrizada.", "UPDATE KORVA_PDV.PDV SET SAT_VERSAO = '0.08'"},
        {"O modelo de documento utilizado para o SAT não está parametrizado.",
         "UPDATE KORVA_PDV.PARAMETRO_EMPRESA SET SAT_ID_MODELO_DOCUMENTO = 59"},
        {"A assinatura do SAT não está parametrizada.", "UPDATE KORVA_PDV.PDV SET SAT_SIGN_AC = 'ASSINATURA'"},
        {"A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado.",
         "UPDATE KORVA_PDV.CIDADE SET UF = 'SP' WHERE CODIGO_CIDADE = 3"},
        {"O município do cliente não foi informado. Por favor verifique se o município está informado no cadastro "
         "do cliente.",
         "UPDATE KORVA_PDV.CIDADE SET NOME = 'ARACATUBA' WHERE CODIGO_CIDADE = 3"},
        {"O bairro do cliente não foi informado. Por favor verifique se o bairro está informado no cadastro do "
         "cliente.",
         "UPDATE KORVA_PDV.ENTIDADE SET BAIRRO = 'CENTRO'"},
        {"O endereço do cliente não foi informado. Por favor verifique se o endereço está informado no cadastro "
         "do cliente.",
         "UPDATE KORVA_PDV.ENTIDADE SET ENDERECO = 'RUA A'"},
    };
    for (const auto& [mensagem, reparo] : passos) {
        EXPECT_EQ(mensagemAoCarregar(*this, 20), mensagem);
        EXPECT_EQ(F_SAT, nullptr) << "a failed construction leaves no holder behind";
        s().execute(reparo);
    }
    EXPECT_EQ(mensagemAoCarregar(*this, 20), "");

    // Eleven zeros need no customer at all; no CPF counts as a customer whose address is required.
    cupomSAT(21, std::string("00000000000"), 0);
    EXPECT_EQ(mensagemAoCarregar(*this, 21), "");
    cupomSAT(22, std::nullopt, 0);
    EXPECT_EQ(mensagemAoCarregar(*this, 22),
              "A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado.");
    // A rural property gives the address in place of the customer's.
    s().execute("INSERT INTO KORVA_PDV.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ENDERECO, BAIRRO, CODIGO_CIDADE)"
                " VALUES (8, 'ESTRADA DO SITIO', 'ZONA RURAL', 1)");
    s().execute("UPDATE KORVA_PDV.CUPOM SET ID_PROPRIEDADE_RURAL = 8 WHERE ID_CUPOM = 22");
    EXPECT_EQ(mensagemAoCarregar(*this, 22), "");
}

// The holder's life and the session of each connection kind are the SAT class's own, out of a caller's
// sight: read on the class.
TEST_F(CenarioSAT, TheHolderLivesWhileASatObjectDoesAndEachKindReadsOnItsSession) {
    {
        TSAT bde(20, TTipoConexao::tcBDE);
        ASSERT_NE(F_SAT, nullptr);
        EXPECT_EQ(F_SAT->Caption, "SAT");
        EXPECT_TRUE(F_SAT->Q_PDV_CUPOM_DBE.Active());
        EXPECT_FALSE(F_SAT->Q_PDV_CUPOM.Active());
        EXPECT_EQ(&F_SAT->Q_PDV_CUPOM_DBE.Session(), &s());
        EXPECT_EQ(bde.Serie(), "900001");
        EXPECT_EQ(bde.NomeImpressora(), "P1");
        EXPECT_EQ(bde.delimitador(), "|");
        EXPECT_EQ(bde.numeroCupom(), "321");
        {
            TSAT dbe(20, TTipoConexao::tcDBE);
            EXPECT_TRUE(F_SAT->Q_PDV_CUPOM.Active());
            EXPECT_EQ(&F_SAT->Q_PDV_CUPOM.Session(), pdv.get());
        }
        EXPECT_NE(F_SAT, nullptr) << "the first object still uses the holder";
    }
    EXPECT_EQ(F_SAT, nullptr);

    // The point of sale alone: its server, printer and series.
    {
        TSAT ponto(9);
        EXPECT_EQ(ponto.NomeImpressora(), "P9");
        EXPECT_EQ(ponto.Serie(), "900001");
    }
    s().execute("UPDATE KORVA_PDV.PDV SET SAT_IP = NULL WHERE SEQUENCIAL_PDV = 9");
    try {
        TSAT ponto(9);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT.");
    }
    EXPECT_EQ(F_SAT, nullptr);
}

// The CF-e text of coupon `id` as the point of sale's send posts it to the SAT (the whole text the
// value of one field named by its first line), point of sale 7 printing as `forma` says on `impressora`.
edoc::TStringList textoEnviado(CenarioSAT& c, int id, const std::string& forma, const std::string& impressora) {
    c.s().execute("UPDATE KORVA_PDV.PDV SET FORMA_IMPRESSAO = :F, NFCE_IMPRESSORA = :I WHERE SEQUENCIAL_PDV = 7",
                  {{"F", forma}, {"I", impressora.empty() ? db::Value() : db::Value(impressora)}});
    c.conecta(7);
    c.sat.reply("POST", "/ManagerAPIWeb/nfce/envia", CenarioSAT::envio("06000"));
    c.sat.reply("GET", "/ManagerAPIWeb/nfce/consultaoffline", CenarioSAT::consulta("06000"));
    c.sat.reply("GET", "/ManagerAPIWeb/nfce/imprime", "Impresso");
    c.sat.clearRequests();
    c.f->EnviarCFeSAT(id, nullptr, edoc::TFormaEmissao{}, edoc::TTipoEnvioNFCe::TeCFE);
    const std::vector<RequisicaoDoc> envios = c.pedidosSat("POST", "/ManagerAPIWeb/nfce/envia");
    if (envios.size() != 1 || envios[0].formularioDecodificado.size() != 1) {
        ADD_FAILURE() << "requests: " << envios.size();
        return {};
    }
    const std::string texto = "Formato=" + envios[0].formulario("Formato");
    edoc::TStringList l;
    std::size_t i = 0;
    for (std::size_t p = texto.find("\r\n"); p != std::string::npos; i = p + 2, p = texto.find("\r\n", i))
        l.push_back(texto.substr(i, p - i));
    EXPECT_EQ(i, texto.size()) << "each line ends with CR LF";
    return l;
}

TEST_F(CenarioSAT, TheTx2OfAHomologationCouponIsTheGoldenText) {
    s().execute("UPDATE KORVA_PDV.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFCE = 2");
    const edoc::TStringList enviado = textoEnviado(*this, 20, "E", "CAIXA\r\n01");
    const edoc::TStringList esperado = {
        "Formato=tx2", "IdIntegracao=20", "INCLUIR",
        "VERSAODADOSENT_A03=0.08", "CNPJ_B11=22222222222222", "SIGNAC_B12=SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT",
        "NUMEROCAIXA_B14=007", "CNPJ_C02=11111111111111", "IE_C12=111111111111", "IM_C13=", "CREGTRIBISSQN_C15=",
        "INDRATISSQN_C16=N", "CNPJ_E02=", "CPF_E03=12345678909", "XNOME_E04=JOSE DA CONCEICAO",
        "XLGR_G02=RUA DAS FLORES", "NRO_G03=S/N", "XBAIRRO_G05=CENTRO", "XMUN_G06=Birigui", "UF_G07=SP",
        "VCFELEI12741_W22=12.50",
        "INCLUIRITEM",
        "NITEM_H02=1", "CPROD_I02=100", "XPROD_I04=PICANHA KG", "NCM_I05=02013000", "CEST_I05C=1708400",
        "CFOP_I06=5102", "UCOM_I07=KG", "QCOM_I08=1.5000", "VUNCOM_I09=49.90", "INDREGRA_I11=A", "VDESC_I12=1.50",
        "VITEM12741_M02=10.00", "ORIG_N06=0", "CST_N07=00", "PICMS_N08=18.00", "CST_Q07=01", "VBC_Q08=74.85",
        "PPIS_Q09=0.0165", "CST_S07=01", "VBC_S08=74.85", "PCOFINS_S09=0.0760",
        "SALVARITEM",
        "INCLUIRITEM",
        "NITEM_H02=2", "CPROD_I02=101", "XPROD_I04=CARVAO 5KG", "NCM_I05=99", "CFOP_I06=5102", "UCOM_I07=UN",
        "QCOM_I08=2.0000", "VUNCOM_I09=15.00", "INDREGRA_I11=A", "VOUTRO_I13=0.70", "VITEM12741_M02=2.50",
        "ORIG_N06=0", "CSOSN_N10=102", "CST_Q07=03", "QBCPROD_Q11=2", "VALIQPROD_Q12=0.50", "CST_S07=03",
        "QBCPROD_S11=2.00", "VALIQPROD_S12=2.30",
        "SALVARITEM",
        "INCLUIRPARTE=PAGAMENTO", "CMP_WA03=03", "VMP_WA04=40.00", "SALVARPARTE=PAGAMENTO",
        "INCLUIRPARTE=PAGAMENTO", "CMP_WA03=05", "VMP_WA04=10.00", "SALVARPARTE=PAGAMENTO",
        "INCLUIRPARTE=PAGAMENTO", "CMP_WA03=01", "VMP_WA04=35.00", "SALVARPARTE=PAGAMENTO",
        "Impressora=CAIXA 01",
        "SALVAR"};
    EXPECT_EQ(enviado, esperado);
    EXPECT_EQ(F_SAT, nullptr);
}

TEST_F(CenarioSAT, TheTx2WritesTheIssuerAndConsumerByEnvironmentAndDocument) {
    // Production: the stored numbers; a 14-digit document is a CNPJ; a server printer only in mode E.
    s().execute("UPDATE KORVA_PDV.CUPOM SET CPF = '11222333000181' WHERE ID_CUPOM = 20");
    edoc::TStringList cfe = textoEnviado(*this, 20, "L", "P9");
    auto tem = [&cfe](const std::string& linha) { return std::find(cfe.begin(), cfe.end(), linha) != cfe.end(); };
    auto comeca = [&cfe](const std::string& inicio) {
        return std::any_of(cfe.begin(), cfe.end(), [&](const std::string& l) { return l.rfind(inicio, 0) == 0; });
    };
    EXPECT_TRUE(tem("CNPJ_B11=16716114000172"));
    EXPECT_TRUE(tem("CNPJ_C02=12345678000190"));
    EXPECT_TRUE(tem("IE_C12=123456789110"));
    EXPECT_TRUE(tem("CNPJ_E02=11222333000181"));
    EXPECT_FALSE(comeca("CPF_E03="));
    EXPECT_FALSE(comeca("Impressora="));

    // Eleven zeros: no address lines, an empty CNPJ line and no CPF line.
    cupomSAT(21, std::string("00000000000"), 50);
    cfe = textoEnviado(*this, 21, "E", "");
    EXPECT_TRUE(tem("IdIntegracao=21"));
    EXPECT_TRUE(tem("CNPJ_E02="));
    EXPECT_FALSE(comeca("CPF_E03"));
    for (const char* endereco : {"XLGR_G02", "NRO_G03", "XCPL_G04", "XBAIRRO_G05", "XMUN_G06", "UF_G07"})
        EXPECT_FALSE(comeca(endereco)) << endereco;
    EXPECT_FALSE(comeca("Impressora="));

    // A rural property with a CNPJ: its digits, no CPF line, its own address.
    s().execute("INSERT INTO KORVA_PDV.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, CNPJ_PROPRIEDADE, ENDERECO, NUMERO, BAIRRO,"
                " CODIGO_CIDADE) VALUES (8, '11.222.333/0001-81', 'ESTRADA DO SITIO', ' 12 ', 'ZONA RURAL', 1)");
    s().execute("UPDATE KORVA_PDV.CUPOM SET ID_PROPRIEDADE_RURAL = 8, CPF = '12345678909' WHERE ID_CUPOM = 21");
    cfe = textoEnviado(*this, 21, "E", "");
    EXPECT_TRUE(tem("CNPJ_E02=11222333000181"));
    EXPECT_FALSE(comeca("CPF_E03"));
    EXPECT_TRUE(tem("XLGR_G02=ESTRADA DO SITIO"));
    EXPECT_TRUE(tem("NRO_G03=12"));
    EXPECT_TRUE(tem("XBAIRRO_G05=ZONA RURAL"));
}

}  // namespace
