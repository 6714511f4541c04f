// The CT-e document text: the whole text of a CT-e of each layout block against fixtures written from
// the key lists, the batch header, the layout split and the key check, the storage on the CT-e, the
// documents, vehicles, complements and previous documents, the homologation names, the taker, the
// technical-responsible hash and the closing of every query on error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "edoc/cte/tx2/ConsultasCTe.h"
#include "edoc/cte/tx2/TextoCTe.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/ui/Form.h"
#include "platform/ui/Types.h"
#include "shell/Codifica64.h"
#include "shell/Sha1Texto.h"
#include "tests/edoc/cte/CTeTX2.h"
#include "tests/edoc/cte_Cenario.h"

using namespace edoctest;
using namespace edoc::cte::tx2;

namespace {

// Reads a fixture line by line. A file that can't be opened gives an empty list and no error,
// which is why the callers assert that the list isn't empty before comparing.
LinhasTX2 fixture(const std::string& nome) {
    std::ifstream in(std::string(ZV_SOURCE_DIR) + "/tests/fixtures/edoc/" + nome);
    LinhasTX2 l;
    for (std::string s; std::getline(in, s);) l.push_back(s);
    return l;
}

// Compares the whole line, so key and value must both match: "TOMA_36" alone would not find
// "TOMA_36=0".
bool tem(const LinhasTX2& l, const std::string& linha) { return std::find(l.begin(), l.end(), linha) != l.end(); }
long conta(const LinhasTX2& l, const std::string& linha) { return std::count(l.begin(), l.end(), linha); }
// The "=" belongs to the searched prefix, so asking for "CNPJ_14" does not hit "CNPJ_145=...". Use
// this for keys that must be absent whatever their value.
bool temChave(const LinhasTX2& l, const std::string& chave) {
    return std::any_of(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(chave + "=", 0) == 0; });
}
// The lines between the first `de` and the `ate` after it, both excluded.
LinhasTX2 entre(const LinhasTX2& l, const std::string& de, const std::string& ate) {
    auto i = std::find(l.begin(), l.end(), de);
    // Without `de` the result is empty. Without `ate` the search ends at l.end() and the result
    // runs to the end of the text. With several equal parts the first one is returned.
    if (i == l.end()) return {};
    auto j = std::find(i + 1, l.end(), ate);
    return LinhasTX2(i + 1, j);
}
// The part-opening lines ("incluir..." but the main part), in order.
LinhasTX2 partes(const LinhasTX2& l) {
    LinhasTX2 r;
    for (const std::string& s : l)
        if (s.rfind("incluir", 0) == 0 && s != "incluirCTe") r.push_back(s);
    return r;
}

// Holds the database scenario that a test fills through CTeTX2 and then reads back as text through
// gerar().
struct TextoCTe : ::testing::Test {
    CenarioEdoc c;

    // Builds a new generator on each call, so a test can change the rows between two calls and
    // compare the texts. Just the id and the key are handed over in the TCTe; the lines come back
    // in t.CTe.
    LinhasTX2 gerar(int id = 12, ContextoTX2CTe ctx = {}, std::string chave = CTeTX2::kChave) {
        // Lets the tests that have nothing to do with the technical-responsible hash pass no
        // context at all.
        if (!ctx.codigoCSRT) ctx.codigoCSRT = [](double) { return sys::Secret(); };
        GeradorTX2CTe g(std::move(ctx));
        edoc::TCTe t;
        t.id_cte = id;
        t.chave_acesso = std::move(chave);
        g.gerarTX2CTe(t);
        // Checked here so that every test that goes through gerar() also proves the opening line
        // of the main part.
        EXPECT_EQ(t.CTe.front(), "incluirCTe");
        return t.CTe;
    }
};

// Compares the complete text, so a changed key, value or order of lines fails here. The rows cover
// two document models, two components, cargo, vehicle, driver and an e-mail for the taker, entity
// 7.
TEST_F(TextoCTe, Versao300CompletaComoNaFixture) {
    CTeTX2 cte(c, "3.00");
    cte.documento(1, 55, "4567", CTeTX2::kChaveNFe, "123456789");
    cte.documento(2, 1, "4567");
    cte.componente(1, "FRETE VALOR ADICIONAL", 1200);
    cte.componente(2, "PEDAGIO", 300);
    // Gives unit code '01' its measure type; the cargo row below uses the same code.
    c.s().execute("INSERT INTO KORVA_FIS.V_CTE_TIPO_MEDIDA (CODIGO_UNIDADE, TIPO_MEDIDA) VALUES ('01', 'PESO BRUTO')");
    cte.carga(1, "01", "KG", 25000);
    cte.veiculo(1, "ABC1234", "03");
    cte.motorista(1, "JOSE DA SILVA", "123.456.789-09");
    cte.email(7, "fiscal@remetente.com.br");
    const LinhasTX2 esperadas = fixture("cte_tx2_300.txt");
    // Stops with a clear failure when the fixture is missing, instead of reporting the whole text
    // as different.
    ASSERT_FALSE(esperadas.empty());
    EXPECT_EQ(gerar(), esperadas);
}

// The 4.00 counterpart, with a taker that is none of the other parties (role 4, entity 8) and with
// the ICMS split between states filled in.
TEST_F(TextoCTe, Versao400CompletaComoNaFixture) {
    CTeTX2 cte(c, "4.00");
    // The amounts agree with each other: base 1500 at 18% less the interstate 12% leaves 6%, which
    // is 90; with a 100% share it goes wholly to the destination state and 0 stays with the
    // origin. FCP is 2% of 1500, which is 30. Keep them in step when changing one.
    cte.set("KORVA_FIS.V_CTE",
            "TOMADOR_PAPEL = 4, TOMADOR_ID_ENTIDADE = 8, TOMADOR_NAO_CONTRIBUINTE = 1, TOMADOR_CNPJ = '55666777000188',"
            " TOMADOR_IE = 'ISENTO', TOMADOR_NOME = 'ARMAZEM TOMADOR LTDA', TOMADOR_FANTASIA = 'TOMADOR',"
            " TOMADOR_FONE = '3132000000', TOMADOR_LOGRADOURO = 'AVENIDA C', TOMADOR_NUMERO = '300',"
            " TOMADOR_BAIRRO = 'DISTRITO', TOMADOR_CODIGO_MUNICIPIO = 3106200, TOMADOR_MUNICIPIO = 'BELO HORIZONTE',"
            " TOMADOR_CEP = '30110000', TOMADOR_UF = 'MG', TOMADOR_CODIGO_PAIS = 1058, TOMADOR_PAIS = 'BRASIL',"
            " TOMADOR_EMAIL = 'compras@tomador.com.br', ICMS_UF_FIM_BASE = 1500, ICMS_UF_FIM_ALIQUOTA = '18.00',"
            " ICMS_ALIQUOTA_INTERESTADUAL = 12, ICMS_PERCENTUAL_PARTILHA = 100, ICMS_VALOR_UF_FIM = 90,"
            " ICMS_VALOR_UF_INICIO = 0, FCP_ALIQUOTA_UF_FIM = 2, FCP_VALOR_UF_FIM = 30");
    // The entity and the participant row repeat id 8 and role 4 from the view row above, so the
    // three tables describe the same taker.
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, UF) VALUES (8, 'ARMAZEM TOMADOR LTDA', 'MG')");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_PARTICIPANTE (ID_CTE, PAPEL, ID_ENTIDADE) VALUES (12, 4, 8)");
    cte.email(8, "compras@tomador.com.br");
    cte.email(7, "fiscal@remetente.com.br");
    cte.documento(1, 99, "77");
    cte.componente(1, "FRETE PESO", 1500);
    cte.carga(1, "03", "UNIDADE", 10);
    cte.veiculo(1, "ABC1234", "03");
    cte.veiculo(2, "DEF5678", "00");
    cte.motorista(1, "JOSE DA SILVA", "12345678909");
    // Insurance and toll vouchers belong to the older layouts only.
    c.s().execute("INSERT INTO KORVA_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, RESPONSAVEL, SEGURADORA, APOLICE,"
                  " VALOR_CARGA) VALUES (1, 12, 4, 'SEGURADORA X', 'AP1', 50000)");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VALE_PEDAGIO (ID_CTE_VALE_PEDAGIO, ID_CTE, CNPJ_FORNECEDOR, NUMERO_COMPRA,"
                  " CNPJ_PAGADOR) VALUES (1, 12, '11.111.111/0001-11', 'VP1', '12.345.678/0001-90')");
    const LinhasTX2 esperadas = fixture("cte_tx2_400.txt");
    ASSERT_FALSE(esperadas.empty());
    const LinhasTX2 l = gerar();
    EXPECT_EQ(l, esperadas);
    // Two vehicles and one driver were added, and the text holds three observation parts but no
    // vehicle or driver part. The 2.00 layout does the reverse, as the five-vehicle test below
    // shows.
    EXPECT_EQ(conta(l, "incluirObsCont"), 3);
    for (const char* p : {"incluirveic", "incluirmoto", "incluirseg", "incluirvalePed"}) EXPECT_FALSE(tem(l, p)) << p;
}

// Reads the parts one by one with entre() instead of against a fixture, so a failure names the
// part that changed.
TEST_F(TextoCTe, AsPartesDasVersoesAntigasLevamSeguroEValePedagio) {
    CTeTX2 cte(c, "2.00");
    // VALOR_CARGA is 0 here, and the insurance part expected below has four lines, none of them
    // for a value.
    c.s().execute("INSERT INTO KORVA_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, RESPONSAVEL, SEGURADORA, APOLICE, AVERBACAO,"
                  " VALOR_CARGA) VALUES (1, 12, 4, 'SEGURADORA X', 'AP1', 'AV1', 0)");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VALE_PEDAGIO (ID_CTE_VALE_PEDAGIO, ID_CTE, CNPJ_FORNECEDOR, NUMERO_COMPRA,"
                  " CNPJ_PAGADOR) VALUES (1, 12, '11.111.111/0001-11', 'VP1', '12.345.678/0001-90')");
    cte.motorista(1, "JOSE DA SILVA", "123.456.789-09");
    const LinhasTX2 l = gerar();
    EXPECT_TRUE(tem(l, "VERSAO_2=2.00"));
    EXPECT_TRUE(tem(l, "FORPAG_9=0"));
    EXPECT_EQ(entre(l, "incluirseg", "salvarseg"),
              (LinhasTX2{"RESPSEG_299=4", "XSEG_300=SEGURADORA X", "NAPOL_301=AP1", "NAVER_302=AV1"}));
    // The stored CNPJs lose their punctuation in the text: '11.111.111/0001-11' becomes
    // 11111111000111. The driver's CPF below is treated the same way.
    EXPECT_EQ(entre(l, "incluirvalePed", "salvarvalePed"),
              (LinhasTX2{"CNPJFORN_1002=11111111000111", "NCOMPRA_1003=VP1", "CNPJPG_1004=12345678000190"}));
    EXPECT_EQ(entre(l, "incluirmoto", "salvarmoto"), (LinhasTX2{"XNOME_354=JOSE DA SILVA", "CPF_355=12345678909"}));
    // The taker's registration indicator is not written in the 2.00 layout, while the 4.00 layout
    // writes it.
    EXPECT_FALSE(temChave(l, "INDIETOMA_1406"));
}

// The batch as the CT-e manager's "Envia" posts it: the header of the company's version, then each
// ticked CT-e's text.
struct LoteCTe : CenarioCTe {};

// Goes through the manager's button instead of the generator, so it covers the joining of several
// texts. CT-e 12 comes from the scenario and 13 is added here.
TEST_F(LoteCTe, LoteDeDuasVersao300TemOCabecalho) {
    ctes({13});
    c.s().execute("UPDATE KORVA_FIS.CTE SET SITUACAO = 'D'");
    gerencia({12, 13}, [&](edoc::manager::TF_eDoc& m) {
        marca(m, {12, 13});
        ui::user::press(m, "btnEnvia");
    });
    confere();
    const auto envios = pedidos("POST", "/ManagerAPIWeb/cte/envia");
    // Two ticked CT-es must travel in one request, not one request each.
    ASSERT_EQ(envios.size(), 1u);
    LinhasTX2 lote;
    const std::string arquivo = envios[0].formulario("arquivo");
    std::size_t i = 0;
    // Splits at CRLF. The step sets i before the new search because find() starts from i: for
    // "a\r\nb\r\n" it takes "a" with p=1, moves i to 3, then takes "b" with p=4. Text after the
    // last CRLF would not be collected.
    for (std::size_t p = arquivo.find("\r\n"); p != std::string::npos; i = p + 2, p = arquivo.find("\r\n", i))
        lote.push_back(arquivo.substr(i, p - i));
    // Guards the begin() + 6 below, which needs at least six lines.
    ASSERT_GE(lote.size(), 6u);
    // The header is closed before the format line, and the first CT-e follows directly after that
    // line.
    EXPECT_EQ(LinhasTX2(lote.begin(), lote.begin() + 6),
              (LinhasTX2{"incluirenviCTe", "idLote=1", "versao=3.00", "salvarenviCTe", "Formato=tx2", "incluirCTe"}));
    EXPECT_EQ(conta(lote, "incluirCTe"), 2);
    // Counts by prefix, since the address itself doesn't matter here: one such line for each CT-e.
    EXPECT_EQ(std::count_if(lote.begin(), lote.end(), [](const std::string& l) { return l.rfind("emaildestinatario=", 0) == 0; }),
              2);
    // The key of CT-e 13 is kChave with its last digit 7 replaced by 3. Finding it shows that the
    // second text is not a repeat of the first.
    EXPECT_TRUE(tem(lote, "ID_3=CTe" + std::string(CTeTX2::kChave).substr(0, 43) + "3"));
}

// The header writer itself: the version as read goes into the header; only a trimmed "4.00" writes none.
TEST(LoteCTeTexto, AVersaoLidaVaiAoCabecalho) {
    // The return value tells the two cases apart: 1 when the header was written, 2 when the list
    // was left empty. The comparison with "4.00" ignores outer blanks, yet the header line keeps
    // the blank of "3.00 ".
    CenarioEdoc c;
    LinhasTX2 comBranco;
    EXPECT_EQ(gerarLoteCTe(comBranco, "3.00 "), 1);
    EXPECT_EQ(comBranco[2], "versao=3.00 ");
    LinhasTX2 quatro;
    EXPECT_EQ(gerarLoteCTe(quatro, " 4.00"), 2);
    EXPECT_TRUE(quatro.empty());
}

// A CT-e without its layout version: "Envia" refuses it with the key message and its stored text stays;
// with the version the same CT-e is built and stored.
struct LoteSemVersao : CenarioCTe {
    void SetUp() override {
        // Must come before the base SetUp, which prepares the CT-e with this version; an empty
        // text stands for no version.
        versao = "";
        CenarioCTe::SetUp();
    }
};

TEST_F(LoteSemVersao, VersaoNulaNaoTemBlocoERecusaSemGravar) {
    // A recognisable earlier text, so that the check after the refusal can tell "left alone" from
    // "overwritten".
    textos->set("KORVA_FIS.CTE", "ARQUIVO_TX2 = 'TEXTO ANTERIOR', SITUACAO = 'D'");
    // One complete round: open the manager on CT-e 12, tick it, press the button and check the
    // scenario. It runs twice, without and then with the version.
    auto envia = [&] {
        gerencia({12}, [&](edoc::manager::TF_eDoc& m) {
            marca(m, {12});
            ui::user::press(m, "btnEnvia");
        });
        confere();
    };
    envia();
    EXPECT_TRUE(logTem("Atenção! A Chave de acesso não foi gerada corretamente!")) << logTexto();
    EXPECT_EQ(c.s().scalar("SELECT ARQUIVO_TX2 FROM KORVA_FIS.CTE WHERE ID_CTE = 12").asString(), "TEXTO ANTERIOR");

    // Supplies the version and puts the state back to the value the first round began with, so the
    // version is the difference that lets the second round through.
    textos->set("KORVA_FIS.V_CTE", "VERSAO_MODAL = '4.00'");
    c.s().execute("UPDATE KORVA_FIS.CTE SET SITUACAO = 'D'");
    envia();
    const std::string gravado = c.s().scalar("SELECT ARQUIVO_TX2 FROM KORVA_FIS.CTE WHERE ID_CTE = 12").asString();
    // Twelve characters are the ten of "incluirCTe" plus CR and LF. The text stored on the CT-e
    // therefore starts with its own main part, without the batch header.
    EXPECT_EQ(gravado.substr(0, 12), "incluirCTe\r\n");
    EXPECT_NE(gravado.find("ID_3=CTe" + std::string(CTeTX2::kChave) + "\r\n"), std::string::npos);
}

// The dropped table makes the cargo query fail during generation. The error must reach the caller,
// the TCTe must stay without lines and the listed queries must end closed.
TEST_F(TextoCTe, UmErroDeBancoFechaAsConsultasEDeixaOCTe) {
    CTeTX2 cte(c, "3.00");
    cte.carga(1, "01", "KG", 1);
    c.s().execute("DROP TABLE KORVA_FIS.CTE_CARGA");
    // Built here and not through gerar(), because the test has to look at the generator's queries
    // after the exception, and gerar() keeps its generator to itself.
    GeradorTX2CTe g(ContextoTX2CTe{.codigoCSRT = [](double) { return sys::Secret(); }});
    edoc::TCTe t;
    t.id_cte = 12;
    EXPECT_ANY_THROW(g.gerarTX2CTe(t));
    EXPECT_TRUE(t.CTe.empty());
    for (data::Query* q : {&g.Q_TagsCTe, &g.Q_TagsCTeInfNFe, &g.Q_TagsCTeInfOutros, &g.Q_TagsCTeCompPrest,
                           &g.Q_TagsCTeCarga, &g.Q_TagsCTeVeiculos})
        EXPECT_FALSE(q->Active()) << q->Name;
}

// The model picks the part: 55 goes to InfNFe, 1 to InfNF, and both 99 and 10 to InfOutros.
TEST_F(TextoCTe, DocumentosPorModelo) {
    CTeTX2 cte(c, "3.00");
    cte.documento(1, 55, "1", CTeTX2::kChaveNFe, "123456789");
    cte.documento(2, 1, "4567");
    cte.documento(3, 99, "77");
    cte.documento(4, 10, "78");
    const LinhasTX2 l = gerar();
    EXPECT_EQ(entre(l, "incluirInfNFe", "salvarInfNFe"),
              (LinhasTX2{"CHAVE_156=" + std::string(CTeTX2::kChaveNFe), "PIN_157=123456789"}));
    // Model 1 is written with two digits, "01", and the amounts carry two decimals with a point.
    EXPECT_EQ(entre(l, "incluirInfNF", "salvarInfNF"),
              (LinhasTX2{"MOD_605=01", "SERIE_132=1", "NDOC_133=4567", "DEMI_134=2024-03-01", "VBC_135=1000.00",
                         "VICMS_136=120.00", "VBCST_137=0.00", "VST_138=0.00", "VPROD_139=1000.00", "VNF_140=1000.00",
                         "NCFOP_141=5101"}));
    EXPECT_EQ(entre(l, "incluirInfOutros", "salvarInfOutros"),
              (LinhasTX2{"TPDOC_159=99", "DESCOUTROS_160=Outros", "NDOC_161=77", "DEMI_162=2024-03-01",
                         "VDOCFISC_163=1000.00", "DPREV_801=2024-03-08"}));
    // Models 99 and 10 share the part, but the description line appears once, for 99. entre()
    // above returns the first of the two parts, which is that one.
    EXPECT_EQ(conta(l, "incluirInfOutros"), 2);
    EXPECT_EQ(conta(l, "DESCOUTROS_160=Outros"), 1);
    EXPECT_TRUE(tem(l, "TPDOC_159=10"));

    // The pick-up place of a model-1 document is written by the older layouts only.
    cte.set("KORVA_FIS.V_CTE", "RETIRADA_DIFERENTE = 1, RETIRADA_CNPJ = '44555666000177', RETIRADA_UF = 'SP'");
    EXPECT_FALSE(temChave(gerar(), "CNPJ_145"));
    // Same rows, older layout: this change alone makes the pick-up CNPJ appear, both in the
    // model-1 document (145) and under key 217.
    cte.set("KORVA_FIS.V_CTE", "VERSAO_MODAL = '2.00'");
    const LinhasTX2 antiga = gerar();
    EXPECT_TRUE(tem(antiga, "CNPJ_145=44555666000177"));
    EXPECT_TRUE(tem(antiga, "CNPJ_217=44555666000177"));
    // One model-1 document was added, so the document's pick-up key may appear once; the other
    // documents must not repeat it.
    EXPECT_EQ(conta(antiga, "CNPJ_145=44555666000177"), 1);
}

// The older layout takes at most four vehicles here. The one with wheel type "00" is entered last
// but written first, REB0001 to REB0003 fill the other places and REB0004 drops out.
TEST_F(TextoCTe, CincoVeiculosDaVersaoAntigaDaoQuatroComATracao) {
    CTeTX2 cte(c, "2.00");
    for (int i = 1; i <= 4; ++i) cte.veiculo(i, "REB000" + std::to_string(i), "03");
    // Entered last: the traction unit (wheel type "00").
    cte.veiculo(5, "TRA0001", "00");
    const LinhasTX2 l = gerar();
    EXPECT_EQ(conta(l, "incluirveic"), 4);
    // Vehicles that have a part of their own are not repeated as observations.
    EXPECT_FALSE(tem(l, "incluirObsCont"));
    const LinhasTX2 primeiro = entre(l, "incluirveic", "salvarveic");
    EXPECT_EQ(primeiro,
              (LinhasTX2{"CINT_332=EQ5", "RENAVAM_333=000012345", "PLACA_334=TRA0001", "TARA_335=8000",
                         "CAPKG_336=30000", "CAPM3_337=90", "TPPROP_338=P", "TPVEIC_339=1", "TPROD_340=00",
                         "TPCAR_341=02", "UF_342=SP"}));
    EXPECT_TRUE(tem(l, "PLACA_334=REB0003"));
    EXPECT_FALSE(tem(l, "PLACA_334=REB0004"));
}

TEST_F(TextoCTe, VeiculoDeTerceiroLevaOProprietario) {
    CTeTX2 cte(c, "2.00");
    // The extra columns and values begin with a comma because they are appended to the lists of
    // the helper's INSERT. Both texts must name the same number of columns in the same order.
    cte.veiculo(1, "ABC1234", "01",
                ", PROPRIETARIO_TIPO_PESSOA, PROPRIETARIO_CPF_CNPJ, PROPRIETARIO_NOME, PROPRIETARIO_IE, PROPRIETARIO_UF,"
                " RNTRC_PROPRIETARIO",
                ", 'F', '123.456.789-09', 'JOAO', 'isento', 'MG', '1234'");
    // Set after the insert, and for all vehicles of CT-e 12, since the helper filters by the CT-e
    // and not by the vehicle.
    cte.set("KORVA_FIS.CTE_VEICULO", "TIPO_PROPRIEDADE = 'T'");
    const LinhasTX2 v = entre(gerar(), "incluirveic", "salvarveic");
    // The owner's data is normalised on the way: the CPF loses its punctuation, RNTRC '1234' is
    // filled with zeros to eight digits, and 'isento' becomes upper case.
    for (const char* linha : {"TPPROP_338=T", "TPVEIC_339=0", "CPF_344=12345678909", "RNTRC_346=00001234",
                              "XNOME_347=JOAO", "IE_348=ISENTO", "UF_349=MG", "TPPROP_350=2"})
        EXPECT_TRUE(tem(v, linha)) << linha;
    // Person type 'F' selects the CPF key, and the CNPJ key must then be missing altogether.
    EXPECT_FALSE(temChave(v, "CNPJ_345"));
}

TEST_F(TextoCTe, ComplementoDaVersao400) {
    CTeTX2 cte(c, "4.00");
    // Another valid-length key: the first 43 digits of kChave with 9 as the last, so it can't be
    // confused with the CT-e's own key.
    const std::string complementado = std::string(CTeTX2::kChave).substr(0, 43) + "9";
    cte.set("KORVA_FIS.V_CTE", "TIPO_CTE = 1, CHAVE_ACESSO_COMPLEMENTO = '" + complementado + "'");
    for (int i : {1, 2})
        c.s().execute("INSERT INTO KORVA_FIS.CTE_COMPLEMENTO (ID_CTE_COMPLEMENTO, ID_CTE, CHAVE_ACESSO_COMPLEMENTADO)"
                      " VALUES (:I, 12, :K)",
                      {{"I", i}, {"K", complementado}});
    // The components are stored under CT-e 99, so they serve as the source of the names without
    // being components of CT-e 12 itself.
    cte.componente(1, "FRETE PESO", 10, 99);
    cte.componente(2, "ADICIONAL NOTURNO", 20, 99);
    // Complement 1 gets components 1 and 2 with 10 and 20; complement 2 gets component 1 with 5.
    // The text must show 5.00 there although the component's own value is 10, so the value comes
    // from this table and the name from the component.
    c.s().execute("INSERT INTO KORVA_FIS.CTE_COMPLEMENTO_COMPONENTE (ID_CTE_COMPLEMENTO_COMPONENTE, ID_CTE_COMPLEMENTO,"
                  " ID_COMPONENTE_TRANSPORTE, VALOR) VALUES (1, 1, 1, 10), (2, 1, 2, 20), (3, 2, 1, 5)");
    // A complement writes neither its documents nor its cargo and vehicles.
    cte.documento(1, 55, "1", CTeTX2::kChaveNFe);
    cte.veiculo(1, "ABC1234", "00");
    const LinhasTX2 l = gerar();
    // Checks the order of the parts: each complement is followed by its own components (two, then
    // one), and a last complement part closes the list.
    EXPECT_EQ(partes(l), (LinhasTX2{"incluirinfCTeComp", "incluircompComp", "incluircompComp", "incluirinfCTeComp",
                                   "incluircompComp", "incluirinfCTeComp"}));
    const auto i = std::find(l.begin(), l.end(), "salvarCTe");
    // Compares what follows the main part, leaving out the final line of the text. The complement
    // part is closed before its components open, so they follow it and are not nested in it.
    EXPECT_EQ(LinhasTX2(i + 1, l.end() - 1),
              (LinhasTX2{"incluirinfCTeComp", "CHAVE_467=" + complementado, "salvarinfCTeComp", "incluircompComp",
                         "XNOME_471=FRETE PESO", "VCOMP_472=10.00", "salvarcompComp", "incluircompComp",
                         "XNOME_471=ADICIONAL NOTURNO", "VCOMP_472=20.00", "salvarcompComp", "incluirinfCTeComp",
                         "CHAVE_467=" + complementado, "salvarinfCTeComp", "incluircompComp", "XNOME_471=FRETE PESO",
                         "VCOMP_472=5.00", "salvarcompComp", "incluirinfCTeComp", "CHCTE_1414=" + complementado,
                         "salvarinfCTeComp"}));
    // Key 1414 belongs to the closing part after "salvarCTe" and must not slip into the main part.
    EXPECT_FALSE(tem(LinhasTX2(l.begin(), i), "CHCTE_1414=" + complementado));
}

// Walks one CT-e through the sources of the emitter in turn: role on the CT-e, CNPJ in the key,
// then the trip order. The steps build on each other's rows, so their order matters.
TEST_F(TextoCTe, DocumentosAnteriores) {
    CTeTX2 cte(c, "3.00");
    // Both keys carry the CNPJ 11222333000144 from the seventh digit on, so the two documents have
    // the same emitter when it is looked up by key.
    const std::string k1 = "35240311222333000144570010000001001000001000";
    const std::string k2 = "35240311222333000144570010000001011000001011";
    // Previous documents without a key give no emitter row: no part at all.
    c.s().execute("INSERT INTO KORVA_FIS.CTE_DOCANTERIOR (ID_CTE_DOCANTERIOR, ID_CTE, CHAVE_ACESSO) VALUES (1, 12, NULL)");
    cte.set("KORVA_FIS.CTE", "EMISSOR_DOC_ANTERIOR_PAPEL = 0");
    EXPECT_FALSE(tem(gerar(), "incluiremiDocAnt"));

    // A loose CT-e: its own role names the emitter (0, the sender).
    c.s().execute("UPDATE KORVA_FIS.CTE_DOCANTERIOR SET CHAVE_ACESSO = :K", {{"K", k1}});
    c.s().execute("INSERT INTO KORVA_FIS.CTE_DOCANTERIOR (ID_CTE_DOCANTERIOR, ID_CTE, CHAVE_ACESSO) VALUES (2, 12, :K)",
                  {{"K", k2}});
    LinhasTX2 l = gerar();
    // Two documents of one emitter give a single emitter part with two key parts inside it, in the
    // order of their ids.
    EXPECT_EQ(entre(l, "incluiremiDocAnt", "salvaremiDocAnt"),
              (LinhasTX2{"CNPJ_284=98765432000155", "IE_286=214000000111", "UF_287=SP",
                         "XNOME_288=FRIGORIFICO REMETENTE SA", "incluiridDocAntEle", "CHCTE_1410=" + k1,
                         "salvaridDocAntEle", "incluiridDocAntEle", "CHCTE_1410=" + k2, "salvaridDocAntEle"}));

    // No role: the emitter is the entity of the key's CNPJ.
    cte.set("KORVA_FIS.CTE", "EMISSOR_DOC_ANTERIOR_PAPEL = NULL");
    // The CNPJ equals the fourteen digits inside the keys; this match is what finds the entity
    // once the role is null.
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, UF, CPF_CNPJ, RG_INSCRICAO)"
                  " VALUES (9, 'TRANSPORTADORA ANTERIOR', 'PR', '11222333000144', '9012345678')");
    l = gerar();
    EXPECT_EQ(entre(l, "incluiremiDocAnt", "incluiridDocAntEle"),
              (LinhasTX2{"CNPJ_284=11222333000144", "IE_286=9012345678", "UF_287=PR",
                         "XNOME_288=TRANSPORTADORA ANTERIOR"}));

    // A trip's CT-e takes the role and the documents of its trip order; multimodal service keys go apart.
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, EMISSOR_DOC_ANTERIOR_PAPEL)"
                  " VALUES (5, 3)");
    c.s().execute("INSERT INTO KORVA_FIS.VIAGEM_PEDIDO_DOCANTERIOR (ID_VIAGEM_PEDIDO_DOCANTERIOR, ID_CTE_VIAGEM_PEDIDO,"
                  " CHAVE_ACESSO) VALUES (1, 5, :K)",
                  {{"K", k2}});
    cte.set("KORVA_FIS.CTE", "ID_CTE_VIAGEM_PEDIDO = 5");
    l = gerar();
    // The order has only k2, so k1 of the loose documents disappears, and its role 3 brings in the
    // recipient's data although the CT-e's own role is still null.
    EXPECT_EQ(entre(l, "incluiremiDocAnt", "salvaremiDocAnt"),
              (LinhasTX2{"CNPJ_284=11222333000144", "IE_286=110000000119", "UF_287=SP",
                         "XNOME_288=MERCADO DESTINO LTDA", "incluiridDocAntEle", "CHCTE_1410=" + k2,
                         "salvaridDocAntEle"}));
    cte.set("KORVA_FIS.V_CTE", "TIPO_SERVICO = 4");
    l = gerar();
    EXPECT_FALSE(tem(l, "incluiremiDocAnt"));
    // With service type 4 the key moves to a part of its own and no emitter is written.
    EXPECT_EQ(entre(l, "incluirinfCTeMultimodal", "salvarinfCTeMultimodal"), LinhasTX2{"CHCTEMULTIMODAL_1415=" + k2});
}

// Environment 2 replaces the names of the parties, and environment 1 brings the real ones back
// from the same rows.
TEST_F(TextoCTe, HomologacaoTrocaOsNomes) {
    CTeTX2 cte(c, "3.00");
    cte.set("KORVA_FIS.V_CTE", "TIPO_AMBIENTE = 2, EXPEDIDOR_NOME = 'EXPEDIDOR SEM DOCUMENTO',"
                               " RECEBEDOR_NOME = 'RECEBEDOR', RECEBEDOR_CPF = '12345678909'");
    const std::string h = "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
    const LinhasTX2 l = gerar();
    for (const char* k : {"XNOME_97", "XNOME_115", "XNOME_202", "XNOME_185"}) EXPECT_TRUE(tem(l, k + ("=" + h))) << k;
    // The dispatcher has a name but no CNPJ or CPF, and no name line is written for it. The
    // replacement text must not make such a party appear.
    EXPECT_FALSE(temChave(l, "XNOME_168"));
    cte.set("KORVA_FIS.V_CTE", "TIPO_AMBIENTE = 1");
    const LinhasTX2 p = gerar();
    EXPECT_TRUE(tem(p, "XNOME_185=RECEBEDOR"));
    EXPECT_TRUE(tem(p, "XNOME_97=TRANSPORTADORA MODELO LTDA"));
}

// Roles 0 to 3 point to a party already in the text (TOMA_36), while role 4 writes the taker's own
// data (TOMA_38). The indicator reads the columns of whichever party has the role: 9 for a
// non-contributor, 2 for ISENTO even with blanks around it, 1 for a registration number.
TEST_F(TextoCTe, TomadorPorPapelEIndicadorDaInscricao) {
    CTeTX2 cte(c, "4.00");
    // `presentes` holds whole lines and `ausentes` holds bare keys; they are checked with tem()
    // and temChave().
    struct Caso {
        const char* papel;
        const char* ajuste;
        std::vector<std::string> presentes;
        std::vector<std::string> ausentes;
    };
    const Caso casos[] = {
        {"0", "REMETENTE_NAO_CONTRIBUINTE = 1", {"TOMA_36=0", "INDIETOMA_1406=9"}, {"TOMA_38", "CNPJ_39"}},
        {"0", "REMETENTE_IE = ' ISENTO '", {"TOMA_36=0", "INDIETOMA_1406=2"}, {"TOMA_38"}},
        {"1", "EXPEDIDOR_IE = '123'", {"TOMA_36=1", "INDIETOMA_1406=1"}, {"TOMA_38"}},
        {"2", "RECEBEDOR_NAO_CONTRIBUINTE = 1", {"TOMA_36=2", "INDIETOMA_1406=9"}, {"TOMA_38"}},
        {"3", "DESTINATARIO_IE = 'ISENTO'", {"TOMA_36=3", "INDIETOMA_1406=2"}, {"TOMA_38"}},
        {"4", "TOMADOR_CNPJ = '55666777000188', TOMADOR_IE = '0620000000000', TOMADOR_NOME = 'TOMADOR'",
         {"TOMA_38=4", "CNPJ_39=55666777000188", "IE_41=0620000000000", "XNOME_42=TOMADOR", "INDIETOMA_1406=1"},
         {"TOMA_36", "CPF_40"}},
    };
    for (const Caso& k : casos) {
        // The cases share one row, so the sender's columns are reset each time; otherwise the flag
        // of the first case would still give 9 in the second. The case's text comes last, so its
        // value holds where it names a column again.
        cte.set("KORVA_FIS.V_CTE",
                "REMETENTE_NAO_CONTRIBUINTE = 0, REMETENTE_IE = '214000000111', TOMADOR_PAPEL = " + std::string(k.papel) +
                    ", " + k.ajuste);
        const LinhasTX2 l = gerar();
        for (const std::string& p : k.presentes) EXPECT_TRUE(tem(l, p)) << k.papel << " " << k.ajuste << ": " << p;
        for (const std::string& a : k.ausentes) EXPECT_FALSE(temChave(l, a)) << k.papel << " " << k.ajuste << ": " << a;
    }
    cte.set("KORVA_FIS.V_CTE", "VERSAO_MODAL = '2.00', TOMADOR_PAPEL = 0");
    const LinhasTX2 a = gerar();
    EXPECT_TRUE(tem(a, "TOMA_36=0"));
    EXPECT_FALSE(temChave(a, "INDIETOMA_1406"));
}

TEST_F(TextoCTe, HashDoResponsavelTecnico) {
    CTeTX2 cte(c, "4.00");
    // Makes a context that returns the given code and also checks that the generator asks for
    // company 1.
    auto codigo = [](std::string texto) {
        return ContextoTX2CTe{.codigoCSRT = [texto](double empresa) {
            EXPECT_EQ(empresa, 1);
            return sys::Secret(texto);
        }};
    };
    // A code is available here but the parameter is not switched on, so neither the id nor the
    // hash may be written.
    LinhasTX2 l = gerar(12, codigo("ABC"));
    EXPECT_FALSE(temChave(l, "IDCSRT_475"));
    EXPECT_FALSE(temChave(l, "HASHCSRT_476"));

    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 1");
    l = gerar(12, codigo("ABC"));
    // The code goes before the key in the hashed text, and the digest is turned to hex before it
    // is encoded. A change in either order gives another value.
    const std::string esperado =
        shell::Codifica64(shell::DigestParaHex(shell::SHA1Texto(std::string("ABC") + CTeTX2::kChave)));
    EXPECT_TRUE(tem(l, "IDCSRT_475=01"));
    EXPECT_TRUE(tem(l, "HASHCSRT_476=" + esperado));
    // The exported function must give the same value as the one written in the text.
    EXPECT_EQ(hashCSRTCTe(sys::Secret("ABC"), CTeTX2::kChave), esperado);
    // The switch's own text is never the code.
    EXPECT_NE(esperado, shell::Codifica64(shell::DigestParaHex(shell::SHA1Texto(std::string("1") + CTeTX2::kChave))));

    l = gerar(12, codigo(""));
    EXPECT_FALSE(temChave(l, "IDCSRT_475"));
    EXPECT_FALSE(temChave(l, "HASHCSRT_476"));
}

// Each tax code writes its own group of numbered keys, so the cases check the expected group and
// also that a neighbouring one is missing. Code 90 is split further by the starting state: 'SP'
// gives key 624 and 'MG' gives 630.
TEST_F(TextoCTe, GruposDoIcmsESubstituicao) {
    CTeTX2 cte(c, "4.00");
    struct Caso {
        const char* ajuste;
        std::vector<std::string> presentes;
        std::vector<std::string> ausentes;
    };
    // The order of the cases matters, because a column set by one case keeps its value for the
    // next unless the loop resets it. From the case that sets CST '00' on, the remaining ones run
    // with that code.
    const Caso casos[] = {
        {"ICMS_CST = '20', ICMS_REDUCAO_BASE = 10",
         {"CST_613=20", "PREDBC_614=10.00", "VBC_615=1500.00", "PICMS_616=12.00", "VICMS_617=180.00"},
         {"CST_609", "INDSN_635"}},
        {"ICMS_CST = '41'", {"CST_618=41"}, {"CST_609", "VBC_610"}},
        {"ICMS_CST = '60', ICMS_BASE_ST_RETIDO = 100, ICMS_VALOR_ST_RETIDO = 12, ICMS_ALIQUOTA_ST_RETIDO = 12",
         {"CST_619=60", "VBCSTRET_620=100.00", "VICMSSTRET_621=12.00", "PICMSSTRET_622=12.00"}, {}},
        {"ICMS_CST = '90', INICIO_UF = 'SP'", {"CST_624=90", "VBC_626=1500.00"}, {"CST_630"}},
        {"ICMS_CST = '90', INICIO_UF = 'MG'", {"CST_630=90", "VBCOUTRAUF_632=1500.00"}, {"CST_624"}},
        {"ICMS_CST = '00', ICMS_SIMPLES_NACIONAL = 1", {"INDSN_635=1"}, {"CST_609"}},
        {"TIPO_CTE = 2, CHAVE_ACESSO_ANULADO = 'K2', DATA_DECLARACAO_TOMADOR = TO_DATE('04/03/2024', 'DD/MM/YYYY')",
         {}, {"CHCTE_509", "DEMI_510", "VCARGA_671", "RNTRC_305", "NFAT_637"}},
        {"ICMS_UF_FIM_ALIQUOTA = '0,00', ICMS_UF_FIM_BASE = 10", {}, {"VBCUFFIM_676", "PICMSUFFIM_677"}},
        {"ICMS_UF_FIM_ALIQUOTA = '7,5', ICMS_UF_FIM_BASE = 10", {"VBCUFFIM_676=10.00", "PICMSUFFIM_677=7,5"}, {}},
    };
    for (const Caso& k : casos) {
        // Only these two columns go back to their defaults; without that, a Simples Nacional or
        // annulment case would change the groups of the cases after it.
        cte.set("KORVA_FIS.V_CTE", "ICMS_SIMPLES_NACIONAL = 0, TIPO_CTE = 0, " + std::string(k.ajuste));
        const LinhasTX2 l = gerar();
        for (const std::string& p : k.presentes) EXPECT_TRUE(tem(l, p)) << k.ajuste << ": " << p;
        for (const std::string& a : k.ausentes) EXPECT_FALSE(temChave(l, a)) << k.ajuste << ": " << a;
    }

    // The substitute of a CT-e whose taker changed; an annulment in the 3.00 layout keeps its keys.
    cte.outro(20);
    // CT-e 20 plays the replaced CT-e. Its taker role 3 differs from role 0 of CT-e 12, and this
    // difference is what writes INDALTERATOMA_1412=1.
    cte.set("KORVA_FIS.V_CTE", "TOMADOR_PAPEL = 3", 20);
    cte.set("KORVA_FIS.V_CTE",
            "ICMS_SIMPLES_NACIONAL = 0, ICMS_CST = '00', TIPO_CTE = 3, ID_CTE_SUBSTITUIDO = 20,"
            " CHAVE_ACESSO_SUBSTITUIDO = 'KSUB', CTESUB_TOMADOR_ICMS = 1, CTESUB_CHAVE_NFE = 'KNFE',"
            " CTESUB_CHAVE_CTE = 'KCTE'");
    LinhasTX2 l = gerar();
    for (const char* p : {"CHCTE_452=KSUB", "INDALTERATOMA_1412=1", "REFNFE_454=KNFE", "VCARGA_671=50000.00"})
        EXPECT_TRUE(tem(l, p)) << p;
    // Both an NF-e key and a CT-e key are filled in, and the NF-e key is the one written.
    EXPECT_FALSE(temChave(l, "REFCTE_463"));
    // With the same role on both CT-es the change indicator must disappear, not turn into 0.
    cte.set("KORVA_FIS.V_CTE", "TOMADOR_PAPEL = 0", 20);
    EXPECT_FALSE(temChave(gerar(), "INDALTERATOMA_1412"));
    cte.set("KORVA_FIS.V_CTE",
            "VERSAO_MODAL = '3.00', TIPO_CTE = 2, CHAVE_ACESSO_ANULADO = 'K2',"
            " DATA_DECLARACAO_TOMADOR = TO_DATE('04/03/2024', 'DD/MM/YYYY')");
    l = gerar();
    EXPECT_TRUE(tem(l, "CHCTE_509=K2"));
    EXPECT_TRUE(tem(l, "DEMI_510=2024-03-04"));
}

// Protects the agreement between the key list and the SQL: the blocks joined by UNION ALL need the
// same number of columns, and the keys name them by position.
TEST_F(TextoCTe, AConsultaPrincipalTemTresBlocosDe211Colunas) {
    const edoc::tx2::ConsultaTX2& q = consultaCTe("Q_TagsCTe");
    // The 210 layout keys take indexes 0 to 209, and id_cte follows at index 210 as a column that
    // is no layout key.
    ASSERT_EQ(q.chaves.size(), 211u);
    EXPECT_STREQ(q.chaves.front(), "versao_2");
    EXPECT_STREQ(q.chaves[209], "hashCSRT_476");
    EXPECT_STREQ(q.chaves.back(), "id_cte");
    const std::string sql = q.sql;
    std::size_t unioes = 0;
    // Continues at p + 1 so the same match isn't counted again. Two separators mean three blocks.
    for (std::size_t p = sql.find(" UNION ALL "); p != std::string::npos; p = sql.find(" UNION ALL ", p + 1)) ++unioes;
    EXPECT_EQ(unioes, 2u);
    EXPECT_EQ(consultasCTePartes().size(), 13u);
    // A name from another document family is refused with an exception, not answered with an empty
    // query.
    EXPECT_THROW(consultaCTe("Q_TagsNFe"), std::out_of_range);
}

// The generator refuses a main part whose keys leave the layout's order or miss one of the 210.
TEST(ConsultasCTe, GeradorRecusaChavesForaDeOrdemOuFaltando) {
    namespace fs = std::filesystem;
    // The test edits a copy in the temporary folder, so the source table itself stays as it is.
    const fs::path fonte = fs::path(ZV_SOURCE_DIR) / "edoc/cte/tx2/tables";
    const fs::path pasta = fs::temp_directory_path() / "zv_tx2_gen_cte_test";
    fs::create_directories(pasta);
    std::ifstream in(fonte / "cte.tsv");
    std::stringstream texto;
    texto << in.rdbuf();
    const std::string original = texto.str();
    // Writes the given table and runs the script on it in check mode, returning the exit status: 0
    // is accepted, anything else refused. The unnamed ofstream closes at the end of its statement,
    // so the file is complete before the script reads it.
    auto roda = [&](const std::string& tabela) {
        std::ofstream(pasta / "cte.tsv") << tabela;
        const std::string cmd = "/usr/bin/python3 " + (fs::path(ZV_SOURCE_DIR) / "scripts/gen/tx2_gen.py").string() +
                                " --familia cte --check " + (fs::path(ZV_SOURCE_DIR) / "edoc/tx2/tables/cst.tsv").string() +
                                " " + (pasta / "cte.tsv").string() + " 2>/dev/null";
        return std::system(cmd.c_str());
    };
    // The unchanged table has to pass first; otherwise the two refusals below could come from a
    // broken call and prove nothing.
    EXPECT_EQ(roda(original), 0);
    // toma_36 and toma_38 swapped.
    std::string trocada = original;
    // The newline before and the tab after make the search match the exact key at the start of a
    // row. The position is that of the newline, hence the + 1 in the replacements.
    const auto a = trocada.find("\ntoma_36\t");
    const auto b = trocada.find("\ntoma_38\t");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    // Both names have seven characters, so the first replacement does not move the position used
    // by the second.
    trocada.replace(b + 1, 7, "toma_36");
    trocada.replace(a + 1, 7, "toma_38");
    EXPECT_NE(roda(trocada), 0);
    // vDesc_639 left out.
    std::string faltando = original;
    const auto c = faltando.find("\nvDesc_639\t");
    ASSERT_NE(c, std::string::npos);
    // Erases from the newline before the row up to, but not including, the newline after it, so
    // the neighbouring rows stay separated and no blank line is left.
    faltando.erase(c, faltando.find('\n', c + 1) - c);
    EXPECT_NE(roda(faltando), 0);
    fs::remove_all(pasta);
}

}  // namespace
