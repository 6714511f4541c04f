// The NF-e document text: the whole text of a note against a fixture written from the key lists, the
// access-key check, the homologation name, the ICMS groups, box invoicing, import declarations,
// billing, the reference key sets by layout version and the technical-responsible hash; and the text the
// manager's "Envia" posts and stores (its key check, the environment its status shows, the user's printer).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/tx2/TextoNFe.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "platform/ui/Types.h"
#include "shell/Sha1Texto.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/FakeDocServer.h"
#include "tests/edoc/TurnoGerenciador.h"
#include "tests/edoc/tx2/NotaTX2.h"

using namespace edoctest;
using namespace edoc::tx2;
using edoc::manager::TF_eDoc;

namespace {

// Checks the text of note 11 at three levels: gerar() runs GeradorTX2NFe over the whole note,
// itens() runs only its item part, and envia() presses the button on the manager's form and reads
// what reached the fake server. A test changes rows through nota or direct SQL, generates, then
// looks for exact lines with tem, for keys with temChave or for a number of lines with conta.
// Tests that use the manager must call servidorDoGerenciador before gerencia, because it stores
// the server's address in the parameters. Rows persist between calls inside a test, so each later
// text reflects the changes made so far.
struct TextoNFe : ::testing::Test {
    CenarioEdoc c;
    NotaTX2 nota{c};

    LinhasTX2 gerar(ContextoTX2NFe ctx = {}) {
        // A test that gives no code source gets one that returns an empty secret, so its text does
        // not depend on a configured code. A source supplied by the caller is kept.
        if (!ctx.codigoCSRT) ctx.codigoCSRT = [](double) { return sys::Secret(); };
        GeradorTX2NFe g(std::move(ctx));
        edoc::TNFe n;
        n.id_nota = 11;
        g.gerarTX2NFe(n);
        // The access key is checked on each generation, so a test that blanks it cannot go through
        // this helper.
        EXPECT_EQ(n.chave_acesso, NotaTX2::kChave);
        return n.NFe;
    }
    // The company's document server on `servidor`, answering the manager's opening and a send: the status
    // in `ambiente`, the batch taken and consulted with no reply line yet.
    void servidorDoGerenciador(FakeDocServer& servidor, const std::string& ambiente = "Produção") {
        // One path answers three questions, told apart by the query string: the certificate's
        // expiry, the configuration, and otherwise the mode, NORMAL.
        servidor.handle("GET", "/ManagerAPIWeb/nfe/modo", [](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? "01/01/2099 00:00:00"
                       : r.query.find("GetConfig") != std::string::npos               ? "NumeroAutomatico=0"
                                                                                      : "NORMAL";
            return rep;
        });
        for (const char* tipo : {"nfe", "nfce"})
            servidor.reply("GET", std::string("/ManagerAPIWeb/") + tipo + "/status",
                           FakeDocServer::status(ambiente, "Normal", "xxxx Ativo", "xxxx Em operação"));
        servidor.reply("POST", "/ManagerAPIWeb/nfe/envia", "OK");
        servidor.reply("GET", "/ManagerAPIWeb/nfe/consulta", "");
        // The manager finds its server through these columns, so the fake's host and port have to
        // be stored before the form opens.
        c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_HOST = :H, EDOC_PORTA = :P, EDOC_GRUPO = 'G1', EDOC_USUARIO = 'u',"
                      " EDOC_SENHA = 's', EDOC_DELIMITADOR = '|'",
                      {{"H", servidor.host()}, {"P", servidor.port()}});
    }
    // The manager opened on note 11 as an invoice screen opens it, in the module as the host composes it:
    // the clerk's turn, then its close box.
    void gerencia(const std::function<void(TF_eDoc&)>& turno) {
        AreaEdoc area;
        turnoNoGerenciador(c.agente, turno, [] {
            ui::Freed<TF_eDoc> f(ui::createForm<TF_eDoc>(nullptr));
            f->gerenciarNFe(11);
        });
        // Checked after the form has closed: an expected box that did not appear, or an unexpected
        // event, fails the test with the agent's list of failures.
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    // The clerk sends note 11 (in typing; the tab shows it alone) with "Envia": the note's text as the send
    // posts it, after the batch lines (empty when nothing was posted).
    static LinhasTX2 envia(TF_eDoc& m, FakeDocServer& servidor) {
        // The server keeps the requests of earlier sends. Starting from the count taken before the
        // press keeps a previous text from being returned when the new press posts nothing.
        const std::size_t antes = servidor.requestCount();
        ui::user::press(m, "btnEnvia");
        std::string arquivo;
        const auto todos = servidor.requests();
        for (std::size_t i = antes; i < todos.size(); ++i)
            if (todos[i].method == "POST" && todos[i].path == "/ManagerAPIWeb/nfe/envia") arquivo = todos[i].formulario("arquivo");
        LinhasTX2 l;
        std::size_t i = 0;
        // Splits at CR LF and drops a tail that has none. For "NumLote=7\r\nINCLUIR\r\nX", the
        // first break is at 9 and gives "NumLote=7"; i moves to 11, the next break at 18 gives
        // "INCLUIR", and "X" is not taken.
        for (std::size_t p = arquivo.find("\r\n"); p != std::string::npos; i = p + 2, p = arquivo.find("\r\n", i))
            l.push_back(arquivo.substr(i, p - i));
        // The batch lines before the first INCLUIR are cut off. When there is no INCLUIR, both
        // iterators are the end and the result is empty, the same as when nothing was posted.
        const auto inicio = std::find(l.begin(), l.end(), "INCLUIR");
        return LinhasTX2(inicio, l.end());
    }

    // The lines of the note's items, markers included.
    LinhasTX2 itens() {
        // The item part needs neither a context nor a TNFe: it takes the list to write to and the
        // note's id.
        GeradorTX2NFe g;
        LinhasTX2 l;
        g.gerarTX2NFeItens(l, 11);
        return l;
    }
};

bool tem(const LinhasTX2& l, const std::string& linha) { return std::find(l.begin(), l.end(), linha) != l.end(); }

bool temChave(const LinhasTX2& l, const std::string& chave) {
    // rfind at position 0 tests for a prefix without searching the whole line. The "=" keeps a key
    // from matching a longer one: PST_N26 does not match "PST_N26A=0.0000".
    return std::any_of(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(chave + "=", 0) == 0; });
}

long conta(const LinhasTX2& l, const std::string& linha) { return std::count(l.begin(), l.end(), linha); }

// A file that cannot be opened gives an empty list, not an error, so the caller must assert that
// the result is not empty. getline removes only the line feed; a carriage return in the file would
// stay in the line and break the comparison.
LinhasTX2 fixture(const std::string& nome) {
    std::ifstream in(std::string(ZV_SOURCE_DIR) + "/tests/fixtures/edoc/" + nome);
    LinhasTX2 l;
    for (std::string s; std::getline(in, s);) l.push_back(s);
    return l;
}

}  // namespace

TEST_F(TextoNFe, NotaDeSaidaCompletaComoNaFixture) {
    // The note is filled to reach many blocks at once: a taxed item, an item with tax already
    // withheld (base 400, tax 48), one import declaration with two additions of which one has a
    // discount, a reference, two duplicates and the export data. The comparison covers the order
    // of the lines as well as their values.
    nota.item(101, 1, "000");
    nota.item(102, 2, "060", ", VALOR_BASE_ST_RETIDO, VALOR_ST_RETIDO", ", 400, 48");
    nota.di(101, "2400012345");
    nota.adicao(1, 101, 1, 10);
    nota.adicao(2, 101, 2);
    nota.devolucao(1, "35240298765432000155550010000010001000001000");
    nota.duplicata(1, 1, "05/04/2024", 750);
    nota.duplicata(2, 2, "05/05/2024", 750);
    nota.exportacao();
    const LinhasTX2 esperadas = fixture("nfe_tx2_saida.txt");
    ASSERT_FALSE(esperadas.empty());
    const LinhasTX2 l = gerar();
    EXPECT_EQ(l, esperadas);
    // Two duplicates give three billing blocks, one more than the duplicates themselves, whose
    // numbers are padded to three digits.
    EXPECT_EQ(conta(l, "INCLUIRCOBRANCA"), 3);
    EXPECT_TRUE(tem(l, "NDUP_Y08=001"));
    EXPECT_TRUE(tem(l, "NDUP_Y08=002"));
}

TEST_F(TextoNFe, ChaveEmBrancoRecusaENadaSeGrava) {
    FakeDocServer servidor;
    servidorDoGerenciador(servidor);
    // The generator reads the key from the view row, so blanking it there is enough to make the
    // send refuse.
    nota.set("KORVA_NFE.VW_NFE2", "CHAVE_ACESSO = NULL");
    gerencia([&](TF_eDoc& m) {
        EXPECT_TRUE(envia(m, servidor).empty());
        bool recusou = false;
        // The refusal reaches the clerk as part of a line in the progress log, hence the search
        // inside each line rather than an exact comparison.
        for (const auto& l : m.RichProgresso->Lines())
            recusou = recusou || l.text.find("Atenção! A Chave de acesso não foi gerada corretamente!") != std::string::npos;
        EXPECT_TRUE(recusou);
    });
    // Read after the manager has closed, so this also covers anything the form might store on its
    // way out.
    EXPECT_TRUE(c.s().scalar("SELECT ARQUIVO_TX2 FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 11").isNull());
}

TEST_F(TextoNFe, GerenciadorGravaOTextoNaNota) {
    FakeDocServer servidor;
    servidorDoGerenciador(servidor);
    gerencia([&](TF_eDoc& m) { EXPECT_FALSE(envia(m, servidor).empty()); });
    const std::string gravado =
        c.s().scalar("SELECT ARQUIVO_TX2 FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 11").asString();
    // The stored text starts at INCLUIR, without the batch lines that come first in the post. Nine
    // characters are the seven of the marker plus CR LF, which also shows the line ending kept in
    // the column.
    EXPECT_EQ(gravado.substr(0, 9), "INCLUIR\r\n");
    EXPECT_NE(gravado.find("ID_A03=NFe" + std::string(NotaTX2::kChave) + "\r\n"), std::string::npos);
}

TEST_F(TextoNFe, HomologacaoTrocaONomeDoDestinatario) {
    EXPECT_TRUE(tem(gerar(), "XNOME_E04=CLIENTE SETE LTDA"));
    // Only the environment parameter changes between the two texts, so the fixed name comes from
    // it and not from the recipient's row.
    nota.set("KORVA_NFE.PARAMETROS", "IDENTIFICACAO_AMBIENTE_NFE = 2");
    EXPECT_TRUE(tem(gerar(), "XNOME_E04=NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
}

TEST_F(TextoNFe, GruposDoIcmsPorCst) {
    struct Caso {
        const char* tag;
        int regime;
        const char* ajuste;  // an item column set for the case
        std::vector<std::string> presentes;
        std::vector<std::string> ausentes;
    };
    // Each case lists exact lines that must appear and keys that must not. For 000, a base of
    // 500.00 at 12% gives 60.00. 040 writes its code without base, rate or value, and 051 drops
    // the same keys when its base is zero. 060 writes its withheld-tax keys even when they are all
    // zero. Under regime 1 the code goes out as CSOSN_N12A, and CST_N12 must be absent.
    const Caso casos[] = {
        {"000", 3, "", {"CST_N12=00", "VBC_N15=500.00", "PICMS_N16=12.0000", "VICMS_N17=60.00"}, {"CSOSN_N12A"}},
        {"040", 3, "", {"CST_N12=40"}, {"VBC_N15", "PICMS_N16", "VICMS_N17", "MODBC_N13"}},
        {"051", 3, "VALOR_BASE_ICMS = 0", {"CST_N12=51"}, {"VBC_N15", "PICMS_N16", "VICMS_N17"}},
        {"060", 3, "",
         {"VBCSTRET_N26=0.00", "VICMSSTRET_N27=0.00", "VBCSTDEST_N31=0.00", "VICMSSTDEST_N32=0.00",
          "PST_N26A=0.0000", "VICMSSUBSTITUTO_N26B=0.00", "VBCFCPSTRET_N27A=0.00", "PFCPSTRET_N27B=0.0000",
          "VFCPSTRET_N27D=0.00"},
         {"VBC_N15"}},
        {"101", 1, "", {"CSOSN_N12A=101", "ORIG_N11=0"}, {"CST_N12"}},
    };
    int id = 200;
    for (const Caso& k : casos) {
        // Both the item rows and their view rows are removed, since lines left from the previous
        // case could satisfy or break the checks of this one.
        c.s().execute("DELETE FROM KORVA_NFE.VW_ITEM_NFE2");
        c.s().execute("DELETE FROM KORVA_NFE.ITEM_NOTA");
        nota.set("KORVA_FIS.EMPRESA", "REGIME_TRIBUTARIO = " + std::to_string(k.regime));
        nota.item(++id, 1, k.tag);
        // An empty ajuste means the item is used as inserted; passing it on would build an update
        // with no assignment.
        if (*k.ajuste) nota.set("KORVA_NFE.VW_ITEM_NFE2", k.ajuste);
        const LinhasTX2 l = itens();
        for (const std::string& p : k.presentes) EXPECT_TRUE(tem(l, p)) << k.tag << ": " << p;
        for (const std::string& a : k.ausentes) EXPECT_FALSE(temChave(l, a)) << k.tag << ": " << a;
    }
}

TEST_F(TextoNFe, FaturamentoEmCaixaSoNaInstalacaoGaldoro) {
    // The product is packed 12 to a box, and the item of 100 kg points to it.
    c.s().execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO, APURACAO_QUANTIDADE_EXPEDIDA,"
                  " QUANTIDADE_EMBALAGEM) VALUES (500, 'CARNE', 1, 12)");
    nota.item(101, 1, "000");
    // The name is stored in lower case here and in upper case in the GTIN test, and box invoicing
    // works in both, so the comparison ignores case.
    c.s().execute("INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('galdoro')");
    LinhasTX2 l = itens();
    EXPECT_TRUE(tem(l, "UCOM_I09=CX"));
    // 100 kg divided by 12 gives 8.3333 boxes. The price is converted the other way: 90 a box is
    // 7.50 a kilo times 12.
    EXPECT_TRUE(tem(l, "QCOM_I10=8.3333"));
    EXPECT_TRUE(tem(l, "VUNCOM_I10A=90.0000000000"));
    // The product is still set up for boxes, but under another installation name the item goes
    // back to kilos and its full quantity.
    c.s().execute("UPDATE KORVA.PARAMETERS SET NAME = 'OUTRA'");
    l = itens();
    EXPECT_TRUE(tem(l, "UCOM_I09=KG"));
    EXPECT_TRUE(tem(l, "QCOM_I10=100.0000"));
}

TEST_F(TextoNFe, DeclaracaoDeImportacaoComTresAdicoes) {
    nota.item(101, 1, "000");
    nota.di(101, "2400012345");
    // Three additions hang from one declaration, so the DI markers must appear once and the ADI
    // markers three times.
    for (int i = 1; i <= 3; ++i) nota.adicao(i, 101, i);
    const LinhasTX2 l = itens();
    EXPECT_EQ(conta(l, "INCLUIRPARTE=DI"), 1);
    EXPECT_EQ(conta(l, "SALVARPARTE=DI"), 1);
    EXPECT_EQ(conta(l, "INCLUIRPARTE=ADI"), 3);
    const auto di = std::find(l.begin(), l.end(), "INCLUIRPARTE=DI");
    const auto fim = std::find(l.begin(), l.end(), "SALVARPARTE=DI");
    // Counting only between the DI markers proves the additions are nested inside the declaration,
    // which the totals above would not show.
    EXPECT_EQ(std::count(di, fim, "SALVARPARTE=ADI"), 3);
    EXPECT_TRUE(tem(l, "NSEQADIC_I27=3"));
}

TEST_F(TextoNFe, SemDuplicatasSemCobranca) {
    // The duplicate exists but its value is 0, and that counts as having none: no billing block is
    // opened.
    nota.duplicata(1, 1, "05/04/2024", 0);
    EXPECT_FALSE(tem(gerar(), "INCLUIRCOBRANCA"));
}

TEST_F(TextoNFe, ReferenciasPelaVersaoDoLeiaute) {
    nota.devolucao(1, "35240298765432000155550010000010001000001000");
    LinhasTX2 l = gerar();
    EXPECT_TRUE(tem(l, "REFNFE_BA02=35240298765432000155550010000010001000001000"));
    EXPECT_FALSE(temChave(l, "REFNFE_B13"));
    // The reference goes out under one key or the other, not both: REFNFE_BA02 for the note as set
    // up, REFNFE_B13 when the parameter says 2.00. The version is read again on each generation.
    nota.set("KORVA_NFE.PARAMETROS", "VERSAO_XML = '2.00'");
    l = gerar();
    EXPECT_TRUE(tem(l, "REFNFE_B13=35240298765432000155550010000010001000001000"));
    EXPECT_FALSE(temChave(l, "REFNFE_BA02"));
}

TEST_F(TextoNFe, HashDoResponsavelTecnicoSoComCodigoDaEmpresa) {
    c.s().execute("INSERT INTO KORVA_PDV.VIGENCIA_NOTA_TECNICA (CODIGO_NOTA_TECNICA, CODIGO_EMPRESA,"
                  " MODELO_DOCUMENTO, VERSAO, AMBIENTE, DATA_VIGENCIA)"
                  " VALUES ('2020.005', 1, '55', 1.2, 'P', TO_DATE('01/06/2021', 'DD/MM/YYYY'))");
    auto comCodigo = [](std::string codigo) {
        ContextoTX2NFe ctx;
        // The code is given for company 1 only. If the generator asked with another id, it would
        // get an empty secret and the lines expected below would be missing.
        ctx.codigoCSRT = [codigo](double empresa) { return empresa == 1 ? sys::Secret(codigo) : sys::Secret(); };
        return ctx;
    };
    nota.set("KORVA_NFE.PARAMETROS", "ENVIA_HASH_RESP_TECNICO = 1");
    // The two keys need both the parameter switched on and a code that is not empty. This step has
    // the parameter without a code, the next has both, and the last has the code with the
    // parameter off.
    LinhasTX2 l = gerar(comCodigo(""));
    EXPECT_FALSE(temChave(l, "IDCSRT_ZD08"));
    EXPECT_FALSE(temChave(l, "HASHCSRT_ZD09"));
    l = gerar(comCodigo("ABC"));
    EXPECT_TRUE(tem(l, "IDCSRT_ZD08=01"));
    // The hashed text is the code followed by the note's access key, with nothing between them.
    EXPECT_TRUE(
        tem(l, "HASHCSRT_ZD09=" + shell::DigestParaHex(shell::SHA1Texto("ABC" + std::string(NotaTX2::kChave)))));
    nota.set("KORVA_NFE.PARAMETROS", "ENVIA_HASH_RESP_TECNICO = 0");
    l = gerar(comCodigo("ABC"));
    EXPECT_FALSE(temChave(l, "IDCSRT_ZD08"));
    EXPECT_FALSE(temChave(l, "HASHCSRT_ZD09"));
}

TEST(HashCSRT, QuarentaDigitosMinusculosDoCodigoSeguidoDaChave) {
    // The code comes first and the key after it, so "ABC" and "123" are hashed as "ABC123".
    EXPECT_EQ(hashCSRT(sys::Secret("ABC"), "123"), shell::DigestParaHex(shell::SHA1Texto("ABC123")));
    // A SHA-1 digest has 20 bytes, two hexadecimal digits each.
    EXPECT_EQ(hashCSRT(sys::Secret("ABC"), "123").size(), 40u);
    // An empty code gives an empty result rather than the hash of the key alone, so a caller can
    // tell that there is nothing to send.
    EXPECT_EQ(hashCSRT(sys::Secret(), "123"), "");
    EXPECT_EQ(nomeConfiguracaoCSRT(3), "csrt_resp_tecnico_3");
}

TEST_F(TextoNFe, GtinDaCaixaSoQuandoValido) {
    c.s().execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO, APURACAO_QUANTIDADE_EXPEDIDA,"
                  " QUANTIDADE_EMBALAGEM) VALUES (500, 'CARNE', 1, 12)");
    c.s().execute("INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('GALDORO')");
    nota.item(101, 1, "000");
    // The row with PADRAO 14 holds the box's code. The PADRAO 13 row is a decoy that must not
    // appear in any of the texts below.
    c.s().execute("INSERT INTO KORVA_VEN.PRODUTO_EAN (ID_PRODUTO_EAN, CODIGO_PRODUTO, GTIN, PADRAO)"
                  " VALUES (1, 500, '17891234567892', '14')");
    c.s().execute("INSERT INTO KORVA_VEN.PRODUTO_EAN (ID_PRODUTO_EAN, CODIGO_PRODUTO, GTIN, PADRAO)"
                  " VALUES (2, 500, '99999999999999', '13')");
    // The last digit is a check digit. Weighting the first 13 digits of 17891234567892 by 3 and 1
    // in turn gives 138, and 2 more reach 140, so it is valid.
    EXPECT_TRUE(tem(itens(), "CEAN_I03=17891234567892"));
    // Ending in 3, the code fails the check and the item's own EAN takes its place. The EAN's
    // first 12 digits, weighted 1 and 3, give 135, and its final 5 completes 140.
    c.s().execute("UPDATE KORVA_VEN.PRODUTO_EAN SET GTIN = '17891234567893' WHERE ID_PRODUTO_EAN = 1");
    EXPECT_TRUE(tem(itens(), "CEAN_I03=7891234567895"));
    // With the box code still invalid and no EAN on the item, both GTIN keys carry the literal
    // text instead of being left out.
    nota.set("KORVA_NFE.VW_ITEM_NFE2", "EAN = NULL");
    EXPECT_TRUE(tem(itens(), "CEAN_I03=SEM GTIN"));
    EXPECT_TRUE(tem(itens(), "CEANTRIB_I12=SEM GTIN"));
}

TEST_F(TextoNFe, VeiculoECarretaPelaRegraDoTransporte) {
    nota.set("KORVA_NFE.VW_NFE2", "TRANSP_DOCUMENTO = '11222333000181', TRANSP_NOME = 'TRANSPORTES', TRANSP_UF = 'SP',"
                                  " PLACA_VEICULO = 'ABC1D23', UF_PLACA = 'SP', RNTC = '123', SEQUENCIAL_ROMANEIO = 5");
    // Load 5 is marked as a transfer and names load 4 as its master, so the trailer's plate must
    // come from load 4 and AAA1111 must not be used.
    c.s().execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, PLACA_CARRETA, PLACA_CARRETA2, TRANSBORDO_CARGA,"
                  " SEQUENCIAL_ROMANEIO_MESTRE) VALUES (5, 'AAA1111', NULL, 1, 4)");
    c.s().execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, PLACA_CARRETA, PLACA_CARRETA2, TRANSBORDO_CARGA,"
                  " SEQUENCIAL_ROMANEIO_MESTRE) VALUES (4, 'xyz-9k.87', NULL, 0, NULL)");
    // Load 4 writes the plate as "xyz-9k.87" and the equipment as "XYZ-9K87". Both reduce to
    // XYZ9K87, so the state MS is found although the stored texts differ.
    c.s().execute("INSERT INTO KORVA_FRO.EQUIPAMENTO (ID_EQUIPAMENTO, PLACA, UF_PLACA) VALUES (1, 'XYZ-9K87', 'MS')");
    LinhasTX2 l = gerar();
    for (const char* s : {"CNPJ_X04=11222333000181", "XNOME_X06=TRANSPORTES", "PLACA_X19=ABC1D23", "UF_X20=SP",
                          "RNTC_X21=123", "PLACA_X23=XYZ9K87", "UF_X24=MS"})
        EXPECT_TRUE(tem(l, s)) << s;
    // Not sending the vehicle of an operation between municipalities.
    nota.set("KORVA_VEN.PARAMETROS", "NAO_ENVIAR_TRANSP_OP_INTERMUN = 1");
    l = gerar();
    for (const char* k : {"PLACA_X19", "UF_X20", "RNTC_X21", "PLACA_X23", "UF_X24"}) EXPECT_FALSE(temChave(l, k)) << k;
    EXPECT_TRUE(tem(l, "XNOME_X06=TRANSPORTES"));
    // The parameter is still 1, but issuer and recipient now share a municipality, so the vehicle
    // is sent again: the parameter acts only when the two differ.
    nota.set("KORVA_NFE.VW_NFE2", "DEST_CODIGO_MUNICIPIO = EMITENTE_CODIGO_MUNICIPIO");
    EXPECT_TRUE(tem(gerar(), "PLACA_X19=ABC1D23"));
}

TEST_F(TextoNFe, IntermediadorPelaNotaTecnicaDoAmbienteDaTela) {
    EXPECT_FALSE(temChave(gerar(), "INDINTERMED_B25C"));
    // The rule has no company, yet it applies to the note's company. Its environment is H, so the
    // text made with the default context still lacks the key even when the note uses an
    // intermediary.
    c.s().execute("INSERT INTO KORVA_PDV.VIGENCIA_NOTA_TECNICA (CODIGO_NOTA_TECNICA, CODIGO_EMPRESA,"
                  " MODELO_DOCUMENTO, VERSAO, AMBIENTE, DATA_VIGENCIA)"
                  " VALUES ('2020.006', NULL, '55', 1.1, 'H', TO_DATE('01/04/2021', 'DD/MM/YYYY'))");
    nota.set("KORVA_NFE.VW_NFE2", "UTILIZA_INTERMEDIADOR = 1");
    EXPECT_FALSE(temChave(gerar(), "INDINTERMED_B25C"));
    // The environment comes from the context, not from the database: nothing is updated between
    // this text and the previous one.
    ContextoTX2NFe h;
    h.ambiente = "H";
    EXPECT_TRUE(tem(gerar(h), "INDINTERMED_B25C=1"));
}

TEST_F(TextoNFe, ChecagensDaNotaInterrompemEFecham) {
    // pecasNFe() returns hooks shared by the whole program. Resetting them in a destructor also
    // covers a test that leaves early; otherwise later tests would call lambdas that refer to the
    // dead chamadas.
    struct Restaura {
        ~Restaura() { pecasNFe() = PecasNFe{}; }
    } restaura;
    std::vector<std::string> chamadas;
    // The call is recorded before the throw, so the test can tell that the check ran and that its
    // refusal stopped the text.
    pecasNFe().validarCategoriaNotaEntrada = [&](int id) {
        chamadas.push_back("categoria " + std::to_string(id));
        throw ui::Error("Categoria não permite a emissão.");
    };
    pecasNFe().validarSerieEmitentePessoaFisica = [&](int, const std::string& serie) {
        chamadas.push_back("serie " + serie);
    };
    pecasNFe().incluirAutXMLNFe = [](LinhasTX2& l, int) { l.push_back("INCLUIRPARTE=AUTXML"); };
    // An exit note: no category check; the series check only for an issuer that is a person.
    LinhasTX2 l = gerar();
    EXPECT_TRUE(chamadas.empty());
    EXPECT_TRUE(tem(l, "INCLUIRPARTE=AUTXML"));
    // Only the issuer's kind changes, to F, and that alone makes the series check run, with the
    // note's series "1".
    nota.set("KORVA_VEN.PARAMETROS", "TIPO_PESSOA = 'F'");
    gerar();
    EXPECT_EQ(chamadas, (std::vector<std::string>{"serie 1"}));
    // Type 0 turns the note into an entry, the case in which the category check runs.
    nota.set("KORVA_NFE.VW_NFE2", "TIPO_DOCUMENTO = 0");
    // gerar() cannot be used here: it keeps its generator and TNFe to itself, and both must be
    // looked at after the exception.
    GeradorTX2NFe g(ContextoTX2NFe{.ambiente = "P", .impressora = "", .codigoCSRT = [](double) { return sys::Secret(); }});
    edoc::TNFe n;
    n.id_nota = 11;
    EXPECT_THROW(g.gerarTX2NFe(n), ui::Error);
    EXPECT_EQ(chamadas.back(), "categoria 11");
    // An interrupted generation must leave the header query closed and the note without partial
    // text.
    EXPECT_FALSE(g.Q_TagsNFe.Active());
    EXPECT_TRUE(n.NFe.empty());
}

TEST_F(TextoNFe, GerenciadorDaAmbienteEImpressoraDaTela) {
    // The intermediary's rules (versions 1.00 and 1.10) in force in homologation only.
    for (const char* versao : {"1", "1.1"})
        c.s().execute("INSERT INTO KORVA_PDV.VIGENCIA_NOTA_TECNICA (CODIGO_NOTA_TECNICA, CODIGO_EMPRESA,"
                      " MODELO_DOCUMENTO, VERSAO, AMBIENTE, DATA_VIGENCIA)"
                      " VALUES ('2020.006', NULL, '55', :V, 'H', TO_DATE('01/04/2021', 'DD/MM/YYYY'))",
                      {{"V", std::stod(versao)}});
    // The environment the manager's status shows as it opens; the server's default printer.
    FakeDocServer servidor;
    // The status answered by the server is the only source of "Homologação" here; the database's
    // environment parameter is not changed. The rules inserted above apply to H, so the
    // intermediary's key appears only if the form passes that environment to the generator.
    servidorDoGerenciador(servidor, "Homologação");
    gerencia([&](TF_eDoc& m) {
        const LinhasTX2 l = envia(m, servidor);
        EXPECT_TRUE(temChave(l, "INDINTERMED_B25C"));
        EXPECT_FALSE(temChave(l, "IMPRESSORA"));
    });

    // The printer: the user is employee entity 33; the company's document server has two printers,
    // the first its default. The user prints on LASER-01: the list opens on it and the text names it.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET IMPRESSORAS_EDOC = 'Padrão do servidor;LASER-01'");
    // The row is tied to the session's own user name, trimmed and in upper case; entity 33 then
    // links it to the printing preference inserted below.
    c.s().execute("INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, USERNAME, ID_ENTIDADE)"
                  " SELECT 1, UPPER(TRIM(USER)), 33 FROM DUAL");
    c.s().execute("DELETE FROM KORVA.USUARIO_PREFERENCIAS");
    c.s().execute("INSERT INTO KORVA.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA,"
                  " ID_ENTIDADE) VALUES (1, 1, 'LASER-01', 33)");
    // The note has to be in typing (status D) when the button is pressed, so the status is put
    // back before each further send, even while the form stays open.
    auto emDigitacao = [this] { c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 11"); };
    emDigitacao();
    gerencia([&](TF_eDoc& m) {
        ASSERT_EQ(m.ComboBoxImpressoras->ItemIndex(), 1);
        EXPECT_TRUE(tem(envia(m, servidor), "IMPRESSORA=LASER-01"));
        // The server's default chosen in the list: no printer line.
        emDigitacao();
        ui::user::type(m, "ComboBoxImpressoras", "Padrão do servidor");
        const LinhasTX2 padrao = envia(m, servidor);
        // Finding SALVAR proves that a text was posted. Without it, the check that IMPRESSORA is
        // absent would also pass on an empty list.
        EXPECT_TRUE(tem(padrao, "SALVAR"));
        EXPECT_FALSE(temChave(padrao, "IMPRESSORA"));
        // The box unticked: none either, whatever the list holds.
        emDigitacao();
        // The printer is chosen again and seen in the text first, so its absence after the box is
        // unticked is due to the box and not to the list.
        ui::user::type(m, "ComboBoxImpressoras", "LASER-01");
        EXPECT_TRUE(temChave(envia(m, servidor), "IMPRESSORA"));
        emDigitacao();
        ui::user::press(m, "CheckUtilizaImpressaoEdoc");
        EXPECT_FALSE(m.CheckUtilizaImpressaoEdoc->Checked());
        const LinhasTX2 l = envia(m, servidor);
        EXPECT_TRUE(tem(l, "SALVAR"));
        EXPECT_FALSE(temChave(l, "IMPRESSORA"));
    });
}
