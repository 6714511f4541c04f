// The MDF-e document text: a whole manifest against its fixture, the values of the main part, the
// technical-note switches of the road modal and the freight payment, the CIOT, contracting-party and
// insurance parts, the access-key check, the technical-responsible hash and the store of the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "edoc/mdfe/tx2/ConsultasMDFe.h"
#include "edoc/mdfe/tx2/TextoMDFe.h"
#include "platform/db/Session.h"
#include "platform/ui/Types.h"
#include "shell/Sha1Texto.h"
#include "shell/U_KORVA_Consultas.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/CenarioEdoc.h"

using namespace edoctest;
using namespace edoc::mdfe::tx2;

namespace {

// Seeds one complete manifest into a test database, has GeradorTX2MDFe turn it into TX2 lines, and
// checks those lines whole against a stored text or key by key. A test usually changes a few
// seeded rows by SQL, calls gerar again and compares what appeared, vanished or moved. The seeded
// V_MDFE row and the MDFE row are separate, so a change to one does not reach the other. Server
// time decides which technical notes are in force, so the clock is pinned before the rows go in.
// The last tests call the validity functions and the query catalogue directly.
constexpr const char* kChave = "35240312345678000190580010000000421000000425";
// The keys follow the 44-digit layout: state, year and month, CNPJ, model, series, number,
// emission form, code, check digit. kChave thus splits into 35, 2403, 12345678000190, 58, 001,
// 000000042, 1, 00000042, 5, which must agree with the number, model and check digit seeded in
// V_MDFE. The CT-e keys carry 57 in the model place and the NF-e key 55.
constexpr const char* kChaveCTe = "35240312345678000190570010000000121000000127";
constexpr const char* kChaveCTeDigitada = "35240399888777000166570010000009991000009996";
constexpr const char* kChaveNFe = "35240398765432000155550010000045671000045673";
// 05/03/2024 15:00, the workstation's clock of every test.
constexpr double k05Mar2024 = 45356.625;

// A file that cannot be opened gives an empty list rather than an error, so the caller has to
// assert that something was read.
LinhasTX2 fixture(const std::string& nome) {
    std::ifstream in(std::string(ZV_SOURCE_DIR) + "/tests/fixtures/edoc/" + nome);
    LinhasTX2 l;
    for (std::string s; std::getline(in, s);) l.push_back(s);
    return l;
}
// Matches a whole line, so it suits the bare open and save tags; temChave is the one for lines
// that carry a value.
bool tem(const LinhasTX2& l, const std::string& linha) { return std::find(l.begin(), l.end(), linha) != l.end(); }
// The "=" is part of the searched prefix, so a key is not mistaken for a longer one that begins
// the same way.
bool temChave(const LinhasTX2& l, const std::string& chave) {
    return std::any_of(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(chave + "=", 0) == 0; });
}
// Returns the lines strictly between the first `de` and the next `ate`, both markers left out.
// Without `de` the result is empty; without `ate` it runs to the end of the text, so a missing
// save tag shows up as extra lines in the comparison.
LinhasTX2 entre(const LinhasTX2& l, const std::string& de, const std::string& ate) {
    auto i = std::find(l.begin(), l.end(), de);
    if (i == l.end()) return {};
    auto j = std::find(i + 1, l.end(), ate);
    return LinhasTX2(i + 1, j);
}

// The server's clock three hours behind UTC, whatever the workstation's zone: SESSIONTIMEZONE reads
// "-03:00".
void relogioBrasilia(db::Session& s) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    s.setLocalClock([] { return k05Mar2024; });
    // The offset is a fraction of a day relative to the workstation's clock. On a machine in UTC
    // it is -180 / 1440 = -0.125, three hours back; on one already at UTC-3 it is (-180 + 180) /
    // 1440 = 0.
    s.setClockOffset((-180.0 - tm.tm_gmtoff / 60.0) / 1440.0);
}

// Company 1 and MDF-e 42: a road manifest from Birigui (SP) to Cuiabá (MT) through MG and GO, one
// traction unit and trailer 3, a CT-e unloaded in Campinas and a CT-e and an NF-e in São Paulo.
struct TextoMDFe : ::testing::Test {
    // Declared before the area, so the scenario is built first and destroyed last.
    CenarioEdoc c;
    // The manifest's company and model are looked up as the area installs it.
    AreaEdoc area;
    // Receives what the generator logs through the context made by contexto(), as text and colour;
    // it stays empty while the store succeeds.
    std::vector<std::pair<std::string, ui::Color>> log;

    // The values here are tied to mdfe_tx2_300.txt and to the literals in the tests, so changing a
    // seed means changing those too.
    void SetUp() override {
        db::Session& s = c.s();
        relogioBrasilia(s);
        s.execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE)"
                  " VALUES (1, 'FRIGORIFICO MODELO', '12.345.678/0001-90', 'SP', 'BIRIGUI')");
        s.execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA, ENVIA_HASH_RESP_TECNICO, ID_CSRT_RESP_TECNICO,"
                  " CNPJ_RESP_TECNICO, CONTATO_RESP_TECNICO, EMAIL_RESP_TECNICO, FONE_RESP_TECNICO)"
                  " VALUES (1, 0, '01', '98765432000110', 'SUPORTE', 'suporte@zarvento.com.br', '1832220000')");
        // The finished text is stored in this row's ARQUIVO_TX2, which is left out here and so
        // starts as NULL.
        s.execute("INSERT INTO KORVA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SERIE, SITUACAO_MDFE, FORMA_EMISSAO,"
                  " CHAVE_ACESSO) VALUES (42, 1, 42, '1', 'D', 1, :K)",
                  {{"K", kChave}});
        s.execute("INSERT INTO KORVA_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM) VALUES (5, '0201.30.00')");
        // The generator takes the main part's values from this row. The counts of 2 CT-e and 1
        // NF-e agree with the three documents seeded further down, but they are plain columns:
        // deleting documents does not change them.
        s.execute(
            "INSERT INTO KORVA_FIS.V_MDFE (ID_MDFE, CODIGO_EMPRESA, CHAVE_ACESSO, EMITENTE_CODIGO_UF, TIPO_AMBIENTE,"
            " TIPO_EMITENTE, TIPO_TRANSPORTADOR, MODELO, SERIE, NUMERO_MDFE, DIGITO_VERIFICADOR, MODAL, DATA_EMISSAO,"
            " FORMA_EMISSAO, PROCESSO_EMISSAO, PROCESSO_EMISSAO_VERSAO, UF_INICIO, UF_FIM, EMITENTE_CNPJ, EMITENTE_IE,"
            " EMITENTE_NOME, EMITENTE_FANTASIA, EMITENTE_LOGRADOURO, EMITENTE_NUMERO, EMITENTE_BAIRRO,"
            " EMITENTE_CODIGO_MUNICIPIO, EMITENTE_MUNICIPIO, EMITENTE_CEP, EMITENTE_UF, EMITENTE_FONE, EMITENTE_EMAIL,"
            " QUANTIDADE_CTE, QUANTIDADE_CT, QUANTIDADE_NFE, QUANTIDADE_NF, VALOR_TOTAL_CARGA, CODIGO_UNIDADE,"
            " PESO_BRUTO_CARGA, INFORMACAO_COMPLEMENTAR, TIPO_CARGA, PRODUTO_DESCRICAO, ID_CLASSIFICACAO_FISCAL,"
            " CEP_INICIAL, CEP_FINAL, RNTRC, VEICULO1_CODIGO, VEICULO1_PLACA, VEICULO1_TARA, VEICULO1_CAPACIDADE_KG,"
            " VEICULO1_CAPACIDADE_M3, VEICULO1_OUTRO_PROPRIETARIO, VEICULO1_TIPO_RODADO, VEICULO1_TIPO_CARROCERIA,"
            " VEICULO1_UF, VEICULO3_CODIGO, VEICULO3_PLACA, VEICULO3_TARA, VEICULO3_CAPACIDADE_KG,"
            " VEICULO3_CAPACIDADE_M3, VEICULO3_OUTRO_PROPRIETARIO, VEICULO3_PROPRIETARIO_TIPO,"
            " VEICULO3_PROPRIETARIO_CPF_CNPJ, VEICULO3_PROPRIETARIO_RNTRC, VEICULO3_PROPRIETARIO_NOME,"
            " VEICULO3_PROPRIETARIO_IE, VEICULO3_PROPRIETARIO_UF, VEICULO3_TIPO_CARROCERIA, VEICULO3_UF)"
            " VALUES (42, 1, :K, 35, 2, 2, 'TAC', '58', '1', 42, 5, 1,"
            " TO_DATE('05/03/2024 14:30:00', 'DD/MM/YYYY HH24:MI:SS'), 1, 0, 'ZARVENTO 4.0', 'SP', 'MT',"
            " '12345678000190', '214000000222', 'FRIGORIFICO MODELO LTDA', 'MODELO', 'RODOVIA SP 300', 'KM 10',"
            " 'ZONA RURAL', 3506508, 'BIRIGUI', '16200-000', 'SP', '1836420000', 'fiscal@modelo.com.br', 2, 0, 1,"
            " 0, 1234.5, '01', 1000, 'CARGA REFRIGERADA', '5', 'CARNE BOVINA RESFRIADA', 5, '16200-000',"
            " '78000-000', '1234567', 'CAV01', 'ABC1D23', 8000, 30000, 90, 0, '03', '02', 'SP', 'CAR03', 'DEF4G56',"
            " 7000, 25000, 80, 1, 'J', '11222333000144', '1234', 'LOCADORA DE CARRETAS LTDA', '123456789', 'SP',"
            " '03', 'SP')",
            {{"K", kChave}});
        cidade(1, "BIRIGUI", "SP", 3506508);
        cidade(2, "SAO PAULO", "SP", 3550308);
        cidade(3, "CAMPINAS", "SP", 3509502);
        s.execute("INSERT INTO KORVA_FIS.MDFE_LOCAL_CARREGAMENTO (ID_MDFE_LOCAL_CARREGAMENTO, ID_MDFE, ID_CIDADE)"
                  " VALUES (1, 42, 1)");
        // A second loading row for the same city, so the comparison with the fixture also covers a
        // repeated municipality.
        s.execute("INSERT INTO KORVA_FIS.MDFE_LOCAL_CARREGAMENTO (ID_MDFE_LOCAL_CARREGAMENTO, ID_MDFE, ID_CIDADE)"
                  " VALUES (2, 42, 1)");
        // GO goes in first but has the higher id, so insertion order and id order differ and the
        // fixture can tell them apart.
        s.execute("INSERT INTO KORVA_FIS.MDFE_UF_PERCURSO (ID_MDFE_UF_PERCURSO, ID_MDFE, UF) VALUES (2, 42, 'GO')");
        s.execute("INSERT INTO KORVA_FIS.MDFE_UF_PERCURSO (ID_MDFE_UF_PERCURSO, ID_MDFE, UF) VALUES (1, 42, 'MG')");
        // The contingency key is present although the emission form is 1; it must stay out of the
        // text until the form becomes 5, as ChaveDeContingenciaSoParaNotaEmFSDA checks.
        s.execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, CHAVE_ACESSO, FORMA_EMISSAO,"
                  " CHAVE_ACESSO_CONTINGENCIA) VALUES (900, 1, :K, 1, '123456789012345678901234567890123456')",
                  {{"K", kChaveNFe}});
        s.execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, CHAVE_ACESSO) VALUES (12, 1, :K)",
                  {{"K", kChaveCTe}});
        // The NF-e entered before the CT-e of the same municipality.
        documento(1, 3, 2, "ID_NOTA_FISCAL", "900");
        documento(2, 1, 2, "ID_CTE", "12");
        // This CT-e has no row in CTE: its key sits on the document itself. The value is spliced
        // into the SQL as written, hence the quotes added here.
        documento(3, 1, 3, "CHAVE_ACESSO", std::string("'") + kChaveCTeDigitada + "'");
        s.execute("INSERT INTO KORVA_FIS.MDFE_LACRE (ID_MDFE_LACRE, ID_MDFE, NUMERO_LACRE) VALUES (1, 42, '000123')");
        s.execute("INSERT INTO KORVA_FIS.MDFE_MOTORISTA (ID_MDFE_MOTORISTA, ID_MDFE, NOME, CPF)"
                  " VALUES (1, 42, 'JOSE DA SILVA', '12345678909')");
        // While this row exists the contracting party is not written, so the tests of that part
        // delete it first. Its type and vehicle combination reach the text only with note 2021.001
        // in force.
        s.execute("INSERT INTO KORVA_FIS.MDFE_VALE_PEDAGIO (ID_MDFE_VALE_PEDAGIO, ID_MDFE, CNPJ_FORNECEDOR, CNPJ_PAGADOR,"
                  " NUMERO_COMPRA, VALOR, TIPO, COMBINACAO_VEICULAR)"
                  " VALUES (1, 42, '22333444000155', '12345678000190', '998877', 150.5, '01', 4)");
        // A contracting party, never written beside a toll voucher.
        s.execute("INSERT INTO KORVA_FIS.MDFE_CONTRATANTE (ID_MDFE_CONTRATANTE, ID_MDFE, CNPJ, NOME, NUMERO_CONTRATO,"
                  " VALOR_CONTRATO_GLOBAL) VALUES (1, 42, '98765432000155', 'FRIGORIFICO CONTRATANTE SA', 'CT-77', 9000)");
        s.execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, TIPO_ENTIDADE)"
                  " VALUES (7, 'FRIGORIFICO CONTRATANTE SA', '98765432000155', 'J')");
        // The bank code '1' and the agency '1234' with digit '5' are stored unpadded and apart;
        // the text must show 001 and 12345. Payment type 1 is the one with instalments, and type 0
        // drops them together with the advance.
        s.execute("INSERT INTO KORVA_FIS.MDFE_PAGAMENTO_FRETE (ID_MDFE_PAGAMENTO_FRETE, ID_MDFE, ID_ENTIDADE,"
                  " VALOR_CONTRATO, TIPO_PAGAMENTO, CODIGO_BANCO, AGENCIA, AGENCIA_DIGITO, VALOR_ADIANTAMENTO,"
                  " TRANSPORTE_ALTO_DESEMPENHO) VALUES (1, 42, 7, 5000, 1, '1', '1234', '5', 1000, 1)");
        // Only these three component types are registered, so component 2, of type 99, is the case
        // of a type without a row here.
        for (const char* t : {"01", "02", "03"})
            s.execute("INSERT INTO KORVA_FIS.V_TIPO_COMPONENTE_FRETE (TIPO_COMPONENTE, DESCRICAO) VALUES (:T, 'TIPO')",
                      {{"T", t}});
        componente(1, "01", 150.5, "VALE PEDAGIO");
        componente(2, "99", 10, "SEM TIPO");
        // The instalments add up to the contract value, 2000 + 3000 = 5000. The first id has the
        // later due date, so order by id and order by date give different texts.
        prazo(1, "05/04/2024", 2000);
        prazo(2, "20/03/2024", 3000);
    }

    void cidade(int id, const std::string& nome, const std::string& uf, int ibge) {
        c.s().execute("INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE)"
                      " VALUES (:I, :N, :U, :C)",
                      {{"I", id}, {"N", nome}, {"U", uf}, {"C", ibge}});
    }
    // `coluna` and `valor` become part of the SQL text, so a text value must arrive already
    // quoted. The column chosen decides how the document is identified: by invoice id, by CT-e id
    // or by a key of its own. In the seeds modelo 1 is a CT-e and 3 an NF-e.
    void documento(int id, int modelo, int cidade, const std::string& coluna, const std::string& valor) {
        c.s().execute("INSERT INTO KORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO,"
                      " MUNICIPIO_DESCARREGAMENTO_ID, " + coluna + ") VALUES (:I, 42, :M, :C, " + valor + ")",
                      {{"I", id}, {"M", modelo}, {"C", cidade}});
    }
    // Attached to payment 1, the one seeded in SetUp, as are the rows of prazo.
    void componente(int id, const std::string& tipo, double valor, const std::string& descricao) {
        c.s().execute("INSERT INTO KORVA_FIS.MDFE_COMPONENTES_PAG_FRETE (ID_MDFE_COMPONENTES_PAG_FRETE,"
                      " ID_MDFE_PAGAMENTO_FRETE, TIPO_COMPONENTE, VALOR, DESCRICAO) VALUES (:I, 1, :T, :V, :D)",
                      {{"I", id}, {"T", tipo}, {"V", valor}, {"D", descricao}});
    }
    void prazo(int id, const std::string& vencimento, double valor) {
        c.s().execute("INSERT INTO KORVA_FIS.MDFE_PAGAMENTO_PRAZO (ID_MDFE_PAGAMENTO_PRAZO, ID_MDFE_PAGAMENTO_FRETE,"
                      " DATA_VENCIMENTO, VALOR_CONTRATO) VALUES (:I, 1, TO_DATE(:D, 'DD/MM/YYYY'), :V)",
                      {{"I", id}, {"D", vencimento}, {"V", valor}});
    }
    // The note in force from `data` for company 1, model 58, production.
    void vigencia(const char* nota, double versao, double data) {
        c.s().execute("INSERT INTO KORVA_PDV.VIGENCIA_NOTA_TECNICA (CODIGO_NOTA_TECNICA, CODIGO_EMPRESA,"
                      " MODELO_DOCUMENTO, VERSAO, AMBIENTE, DATA_VIGENCIA) VALUES (:N, 1, '58', :V, 'P', :D)",
                      {{"N", nota}, {"V", versao}, {"D", db::Value::dateTime(data)}});
    }

    // An empty `codigo` is replaced by a function returning an empty secret, so tests that do not
    // care about the hash need not pass one. The log callback captures this fixture and must not
    // be called after it is gone.
    ContextoTX2MDFe contexto(std::function<sys::Secret(double)> codigo = {}) {
        ContextoTX2MDFe ctx;
        ctx.codigoCSRT = codigo ? std::move(codigo) : [](double) { return sys::Secret(); };
        ctx.log = [this](const std::string& t, ui::Color cor) { log.emplace_back(t, cor); };
        return ctx;
    }
    // Builds a new generator and a new manifest for each call, so a test can change rows between
    // calls and no state carries over from the earlier text. The 7 is the batch number, written as
    // idLote=7.
    LinhasTX2 gerar(ContextoTX2MDFe ctx, int id = 42) {
        GeradorTX2MDFe g(std::move(ctx));
        edoc::TMDFe m;
        m.id_mdfe = id;
        g.gerarTX2MDFe(m, 7);
        return m.MDFe;
    }
    LinhasTX2 gerar() { return gerar(contexto()); }
    // A view row's value changed.
    void set(const std::string& atribuicoes) {
        // Touches V_MDFE alone; the MDFE row keeps its own key and model, and some tests depend on
        // that difference. The assignments are placed in the SQL unchanged.
        c.s().execute("UPDATE KORVA_FIS.V_MDFE SET " + atribuicoes + " WHERE ID_MDFE = 42");
    }
    // Gives the value of the first line with that key. The marker for a missing key keeps it
    // distinct from a key written with nothing after the equals sign.
    std::string valor(const LinhasTX2& l, const std::string& chave) {
        for (const std::string& s : l)
            if (s.rfind(chave + "=", 0) == 0) return s.substr(chave.size() + 1);
        return "<ausente>";
    }
};

}  // namespace

TEST_F(TextoMDFe, ManifestoCompletoComoNaFixture) {
    const LinhasTX2 esperadas = fixture("mdfe_tx2_300.txt");
    // Without this a missing fixture would surface as a confusing mismatch against an empty list.
    ASSERT_FALSE(esperadas.empty());
    edoc::TMDFe m;
    m.id_mdfe = 42;
    GeradorTX2MDFe g(contexto());
    g.gerarTX2MDFe(m, 7);
    EXPECT_EQ(m.MDFe, esperadas);
    EXPECT_EQ(m.chave_acesso, kChave);
    // Stored on the manifest, one line per text line.
    const std::string tx2 = c.s().scalar("SELECT ARQUIVO_TX2 FROM KORVA_FIS.MDFE WHERE ID_MDFE = 42").asString();
    // The 38 characters are 15 + 2 + 8 + 2 + 11: three lines and the two CR LF pairs between them.
    // This pins the separator used in the database, which the comparison of line lists cannot see.
    EXPECT_EQ(tx2.substr(0, 38), "incluirenviMDFe\r\nidLote=7\r\nversao=3.00");
    EXPECT_TRUE(log.empty());
}

TEST_F(TextoMDFe, ValoresDaPartePrincipalPelasRegrasDoLeiaute) {
    // Each case is one assignment on the view row and the value then expected under one key.
    // ID_MDFE = 42 changes nothing and serves to check a seeded value. The weight is written with
    // 0.0001 added, so 1000 gives 1000.0001 and 0.5 gives 0.5001, while a zero count leaves its
    // key out. Short codes are filled with zeros on the left: 350650 becomes 0350650.
    struct Caso {
        const char* atribuicao;
        const char* chave;
        const char* esperado;
    } casos[] = {
        {"ID_MDFE = 42", "CMDF_11", "00000042"},
        {"TIPO_TRANSPORTADOR = 'ETC'", "TPTRANSP_20", "1"},
        {"TIPO_TRANSPORTADOR = 'TAC'", "TPTRANSP_20", "2"},
        {"TIPO_TRANSPORTADOR = 'CTC'", "TPTRANSP_20", "3"},
        {"TIPO_TRANSPORTADOR = 'XYZ'", "TPTRANSP_20", "<ausente>"},
        {"VALOR_TOTAL_CARGA = 1234.5", "VCARGA_73", "1234.50"},
        {"PESO_BRUTO_CARGA = 1000", "QCARGA_75", "1000.0001"},
        {"PESO_BRUTO_CARGA = 0.5", "QCARGA_75", "0.5001"},
        {"ID_MDFE = 42", "DHEMI_14", "2024-03-05T14:30:00-03:00"},
        {"QUANTIDADE_CT = 0", "QCT_70", "<ausente>"},
        {"QUANTIDADE_NFE = 3", "QNFE_71", "3"},
        {"TIPO_CARGA = '5'", "TPCARGA_200", "05"},
        {"MODELO = '8'", "MOD_8", "08"},
        {"EMITENTE_CODIGO_MUNICIPIO = 350650", "CMUN_35", "0350650"},
    };
    // The updates accumulate: no case restores the row, so a later case runs with the values set
    // by the earlier ones. A new case must not rely on a seed that an earlier one has changed.
    for (const Caso& k : casos) {
        set(k.atribuicao);
        EXPECT_EQ(valor(gerar(), k.chave), k.esperado) << k.atribuicao;
    }
}

TEST_F(TextoMDFe, ChaveDeContingenciaSoParaNotaEmFSDA) {
    LinhasTX2 l = gerar();
    EXPECT_FALSE(temChave(l, "SEGCODBARRA_59"));
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET FORMA_EMISSAO = 5 WHERE ID_NOTA_FISCAL = 900");
    l = gerar();
    EXPECT_EQ(valor(l, "SEGCODBARRA_59"), "123456789012345678901234567890123456");
}

TEST_F(TextoMDFe, NotaTecnica2021001ForaDeVigenciaNaoEscreveOsCamposNovos) {
    // A PIX key is present, so its absence from the text can only come from the note not being in
    // force; the bank must then be written despite the key.
    c.s().execute("UPDATE KORVA_FIS.MDFE_PAGAMENTO_FRETE SET CHAVE_PIX = 'pix@modelo.com.br'");
    const LinhasTX2 l = gerar();
    for (const char* k : {"CATEGCOMBVEIC_RODO_213", "TPVALEPED_RODO_212", "INDALTODESEMP_214", "PIX_215"})
        EXPECT_FALSE(temChave(l, k)) << k;
    EXPECT_EQ(valor(l, "CODBANCO_191"), "001");
    EXPECT_EQ(valor(l, "CODAGENCIA_192"), "12345");
}

TEST_F(TextoMDFe, NotaTecnica2021001EmVigorTrocaOBancoPeloPix) {
    vigencia("2021.001", 1.01, 45292.0);  // 01/01/2024
    // The CNPJ is set along with the PIX key because the key displaces it as well as the bank and
    // agency; it returns below once the key is gone.
    c.s().execute("UPDATE KORVA_FIS.MDFE_PAGAMENTO_FRETE SET CHAVE_PIX = 'pix@modelo.com.br', CNPJ_EPEF = '11111111000191'");
    LinhasTX2 l = gerar();
    EXPECT_EQ(valor(l, "CATEGCOMBVEIC_RODO_213"), "04");
    EXPECT_EQ(valor(l, "TPVALEPED_RODO_212"), "01");
    EXPECT_EQ(valor(l, "INDALTODESEMP_214"), "1");
    EXPECT_EQ(valor(l, "PIX_215"), "pix@modelo.com.br");
    for (const char* k : {"CODBANCO_191", "CODAGENCIA_192", "CNPJIPEF_193"}) EXPECT_FALSE(temChave(l, k)) << k;
    // Without a PIX key the bank is written again.
    c.s().execute("UPDATE KORVA_FIS.MDFE_PAGAMENTO_FRETE SET CHAVE_PIX = NULL");
    l = gerar();
    EXPECT_EQ(valor(l, "CODBANCO_191"), "001");
    EXPECT_EQ(valor(l, "CNPJIPEF_193"), "11111111000191");
    // A date still ahead of the server's is not in force.
    c.s().execute("UPDATE KORVA_PDV.VIGENCIA_NOTA_TECNICA SET DATA_VIGENCIA = TO_DATE('06/03/2024', 'DD/MM/YYYY')");
    // The server's clock stands on 05/03/2024, so a note dated the 6th switches the new fields off
    // again.
    EXPECT_FALSE(temChave(gerar(), "CATEGCOMBVEIC_RODO_213"));
}

// The validity date is read for the model code the manifest itself carries; none is model 58.
TEST_F(TextoMDFe, NotaTecnicaPeloModeloDoProprioManifesto) {
    c.s().execute("INSERT INTO KORVA_PDV.VIGENCIA_NOTA_TECNICA (CODIGO_NOTA_TECNICA, CODIGO_EMPRESA,"
                  " MODELO_DOCUMENTO, VERSAO, AMBIENTE, DATA_VIGENCIA) VALUES ('2021.001', 1, '59', 1.01, 'P', :D)",
                  {{"D", db::Value::dateTime(45292.0)}});
    // The row just inserted is for model 59 and the manifest has no model yet, so the search is
    // made for 58 and finds nothing.
    EXPECT_FALSE(temChave(gerar(), "CATEGCOMBVEIC_RODO_213"));
    // The model that counts is the one in the MDFE row; the view's MODELO stays '58' throughout.
    c.s().execute("UPDATE KORVA_FIS.MDFE SET MODELO_CODIGO_DOCUMENTO = '59' WHERE ID_MDFE = 42");
    EXPECT_EQ(valor(gerar(), "CATEGCOMBVEIC_RODO_213"), "04");
}

TEST_F(TextoMDFe, AdiantamentoEAntecipacaoPelasNotasDeSeusCampos) {
    vigencia("2021.002", 1.02, 45292.0);
    vigencia("2022.001", 1.00, 45292.0);
    c.s().execute("UPDATE KORVA_FIS.MDFE_PAGAMENTO_FRETE SET PERMITE_ANTECIPAR_ADIANTAMENTO = 1");
    LinhasTX2 l = gerar();
    EXPECT_EQ(valor(l, "VADIANT_216"), "1000.00");
    // The indicator follows the permission set above, while the type of anticipation is written as
    // 0, no value having been given for it.
    EXPECT_EQ(valor(l, "INDANTECIPAADIANT_217"), "1");
    EXPECT_EQ(valor(l, "TPANTECIP_218"), "0");
    // A payment in cash: no instalments and no advance.
    c.s().execute("UPDATE KORVA_FIS.MDFE_PAGAMENTO_FRETE SET TIPO_PAGAMENTO = 0");
    l = gerar();
    EXPECT_FALSE(temChave(l, "VADIANT_216"));
    EXPECT_FALSE(tem(l, "incluirinfPrazo"));
    EXPECT_EQ(valor(l, "INDPAG_190"), "0");
}

TEST_F(TextoMDFe, CIOTCompletoDispensaOContratante) {
    // A toll voucher suppresses the contracting party, so it has to go before that part can be
    // seen at all.
    c.s().execute("DELETE FROM KORVA_FIS.MDFE_VALE_PEDAGIO");
    LinhasTX2 l = gerar();
    // Comparing the entire block also proves that the contract number and its global value stay
    // out while note 2022.001 is not in force, although both are seeded.
    EXPECT_EQ(entre(l, "INCLUIRINFCONTRATANTE", "SALVARINFCONTRATANTE"),
              (LinhasTX2{"CNPJ_RODO_173=98765432000155", "XNOME_210=FRIGORIFICO CONTRATANTE SA"}));
    // An incomplete CIOT row is no CIOT.
    c.s().execute("INSERT INTO KORVA_FIS.MDFE_CIOT (ID_MDFE_CIOT, ID_MDFE, CIOT) VALUES (1, 42, '123')");
    l = gerar();
    EXPECT_FALSE(tem(l, "INCLUIRINFCIOT"));
    EXPECT_TRUE(tem(l, "INCLUIRINFCONTRATANTE"));
    // The responsible party's CNPJ was what the row lacked. Once complete, the CIOT is written
    // with its number filled to twelve digits, 123 becoming 000000000123, and the contracting
    // party disappears.
    c.s().execute("UPDATE KORVA_FIS.MDFE_CIOT SET CNPJ_RESPONSAVEL = '12345678000190'");
    l = gerar();
    EXPECT_EQ(entre(l, "INCLUIRINFCIOT", "SALVARINFCIOT"),
              (LinhasTX2{"CIOT_RODO_3=000000000123", "CNPJ_RODO_161=12345678000190"}));
    EXPECT_FALSE(tem(l, "INCLUIRINFCONTRATANTE"));
    // The CIOT stands after Rodo, before the drivers.
    const auto rodo = std::find(l.begin(), l.end(), "salvarRodo");
    EXPECT_EQ(*(rodo + 1), "INCLUIRINFCIOT");
}

TEST_F(TextoMDFe, ContratoDoContratanteSoComANota2022001) {
    c.s().execute("DELETE FROM KORVA_FIS.MDFE_VALE_PEDAGIO");
    vigencia("2022.001", 1.00, 45292.0);
    const LinhasTX2 l = gerar();
    EXPECT_EQ(valor(l, "NROCONTRATO_219"), "CT-77");
    EXPECT_EQ(valor(l, "VCONTRATOGLOBAL_220"), "9000.00");
}

TEST_F(TextoMDFe, SeguroComSuasAverbacoes) {
    c.s().execute("INSERT INTO KORVA_FIS.MDFE_SEGURO (ID_MDFE_SEGURO, ID_MDFE, RESPONSAVEL, CNPJ_RESPONSAVEL,"
                  " SEGURADORA, CNPJ_SEGURADORA, APOLICE) VALUES (5, 42, 4, '12345678000190', 'SEGURADORA X',"
                  " '33444555000166', 'AP-1')");
    // The first element is spelled as a pair so that the type of the list can be deduced; the
    // others convert to it. The middle number is only spaces and must produce no block of its own.
    for (auto [id, numero] : {std::pair{1, "AV-1"}, {2, "   "}, {3, "AV-2"}})
        c.s().execute("INSERT INTO KORVA_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO,"
                      " NUMERO_AVERBACAO) VALUES (:I, 5, :N)",
                      {{"I", id}, {"N", numero}});
    LinhasTX2 l = gerar();
    // If the insurance tag were missing, its search would return the end and this check would
    // still pass; the block comparison that follows is what fails then.
    EXPECT_LT(std::find(l.begin(), l.end(), "salvardisp"), std::find(l.begin(), l.end(), "incluirseg"));
    EXPECT_EQ(entre(l, "incluirseg", "salvarseg"),
              (LinhasTX2{"RESPSEG_153=1", "CNPJ_154=12345678000190", "XSEG_156=SEGURADORA X", "CNPJ_157=33444555000166",
                         "NAPOL_158=AP-1", "INCLUIRNAVER", "NAVER_159=AV-1", "SALVARNAVER", "INCLUIRNAVER",
                         "NAVER_159=AV-2", "SALVARNAVER"}));
    // The stored responsible code is translated rather than copied: 4 is written as 1, 5 as 2, and
    // 3 stays 3.
    c.s().execute("UPDATE KORVA_FIS.MDFE_SEGURO SET RESPONSAVEL = 5");
    EXPECT_EQ(valor(gerar(), "RESPSEG_153"), "2");
    c.s().execute("UPDATE KORVA_FIS.MDFE_SEGURO SET RESPONSAVEL = 3");
    EXPECT_EQ(valor(gerar(), "RESPSEG_153"), "3");
}

TEST_F(TextoMDFe, SemFilhosSoAPartePrincipalEORodo) {
    // The payment's components and instalments are not deleted; the expected list shows that they
    // open no part without their payment.
    for (const char* t : {"MDFE_LOCAL_CARREGAMENTO", "MDFE_UF_PERCURSO", "MDFE_DOCUMENTO", "MDFE_LACRE", "MDFE_MOTORISTA",
                          "MDFE_VALE_PEDAGIO", "MDFE_CONTRATANTE", "MDFE_PAGAMENTO_FRETE"})
        c.s().execute(std::string("DELETE FROM KORVA_FIS.") + t);
    set("VEICULO3_CODIGO = NULL");
    LinhasTX2 partes;
    // The opening tags come in lower and upper case, so both spellings are collected to be sure
    // that no part goes unnoticed.
    for (const std::string& s : gerar())
        if (s.rfind("incluir", 0) == 0 || s.rfind("INCLUIR", 0) == 0) partes.push_back(s);
    EXPECT_EQ(partes, (LinhasTX2{"incluirenviMDFe", "incluirRodo"}));
}

TEST_F(TextoMDFe, ChaveEmBrancoRecusaOManifestoSemGravar) {
    set("CHAVE_ACESSO = NULL");
    GeradorTX2MDFe g(contexto());
    edoc::TMDFe m;
    m.id_mdfe = 42;
    // A line left from before shows whether the refused call touches the caller's text.
    m.MDFe = {"anterior"};
    try {
        g.gerarTX2MDFe(m, 7);
        FAIL() << "sem exceção";
    } catch (const ui::Error& e) {
        EXPECT_STREQ(e.what(), "Atenção! A Chave de acesso não foi gerada corretamente!");
    }
    // After the refusal the earlier text stands, the query is closed and nothing has been stored.
    // Only the view's key was blanked, so the check looks at that one and not at the key still
    // held in MDFE.
    EXPECT_EQ(m.MDFe, LinhasTX2{"anterior"});
    EXPECT_FALSE(g.Q_TagsMDFe.Active());
    EXPECT_TRUE(c.s().scalar("SELECT ARQUIVO_TX2 FROM KORVA_FIS.MDFE WHERE ID_MDFE = 42").isNull());
    // An unknown manifest has no row and so no key.
    EXPECT_THROW(gerar(contexto(), 77), ui::Error);
}

TEST_F(TextoMDFe, HashDoResponsavelTecnicoComOCodigoDaEmpresa) {
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 1");
    // Without a code neither key is written (the switch's own text is never hashed).
    LinhasTX2 l = gerar();
    EXPECT_FALSE(temChave(l, "IDCSRT_183"));
    EXPECT_FALSE(temChave(l, "HASHCSRT_184"));
    // The code is given for company 1 alone, so a wrong company number passed to the callback
    // would leave the hash out and fail the checks below.
    l = gerar(contexto([](double empresa) { return sys::Secret(empresa == 1 ? "G8063QRRBKMR842YNCM5AFDRTA58DV81BMZI" : ""); }));
    EXPECT_EQ(valor(l, "IDCSRT_183"), "01");
    // The hash is the SHA-1 of the code followed directly by the access key, in hexadecimal: 20
    // bytes make 40 characters.
    EXPECT_EQ(valor(l, "HASHCSRT_184"),
              shell::DigestParaHex(shell::SHA1Texto(std::string("G8063QRRBKMR842YNCM5AFDRTA58DV81BMZI") + kChave)));
    EXPECT_EQ(valor(l, "HASHCSRT_184").size(), 40u);
    // Switched off, the code is not read.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 0");
    // The callback throws instead of returning a code, so an attempt to read it would not pass
    // silently.
    l = gerar(contexto([](double) -> sys::Secret { throw std::runtime_error("lido"); }));
    EXPECT_FALSE(temChave(l, "HASHCSRT_184"));
}

TEST_F(TextoMDFe, GravacaoQueFalhaFicaNoLogEOTextoVolta) {
    // Another session holds a write on the file: the store fails at once and the send goes on.
    const auto pasta = std::filesystem::temp_directory_path() / ("zv_mdfe_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    const std::string arquivo = (pasta / "mdfe.db").string();
    {
        // The data must live in a file here, because a second session has to open the same
        // database to hold the competing write.
        database::TestDatabase t(arquivo, {});
        db::Session& s = t.session();
        relogioBrasilia(s);
        // The generator is handed no session, so the registered name is pointed at the file's
        // session for the length of this block.
        db::registerDatabase("Data_Base", s);
        s.execute("INSERT INTO KORVA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, CHAVE_ACESSO) VALUES (42, 1, :K)", {{"K", kChave}});
        // The access key is the one value the text cannot do without; the remaining columns stay
        // NULL, and the text must still be produced.
        s.execute("INSERT INTO KORVA_FIS.V_MDFE (ID_MDFE, CODIGO_EMPRESA, CHAVE_ACESSO) VALUES (42, 1, :K)", {{"K", kChave}});
        s.execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA) VALUES (1)");
        db::Session outra(arquivo);
        outra.startTransaction();
        // Left uncommitted while the generator runs, which is what makes its store fail.
        outra.execute("UPDATE KORVA_FIS.MDFE SET SITUACAO_MDFE = 'P' WHERE ID_MDFE = 42");
        GeradorTX2MDFe g(contexto());
        edoc::TMDFe m;
        m.id_mdfe = 42;
        g.gerarTX2MDFe(m, 7);
        EXPECT_EQ(m.MDFe.front(), "incluirenviMDFe");
        EXPECT_EQ(m.chave_acesso, kChave);
        ASSERT_EQ(log.size(), 1u);
        // Only the fixed start of the message is compared; what follows it is left open and is
        // printed if the check fails.
        EXPECT_EQ(log[0].first.rfind("Não foi possível gravar o TX2 do MDFe 42: ", 0), 0u) << log[0].first;
        EXPECT_EQ(log[0].second, ui::clRed);
        outra.rollback();
        // The name must go back to the scenario's session before this block ends, since the file's
        // session is destroyed with it. The block also closes both sessions before the folder is
        // removed.
        db::registerDatabase("Data_Base", c.s());
    }
    std::filesystem::remove_all(pasta);
}

TEST_F(TextoMDFe, NotaTecnicaVigentePelaDataDoServidor) {
    EXPECT_FALSE(vigenteNT2021001(42));
    vigencia("2021.001", 1.01, 45356.0);  // 05/03/2024, the server's day
    EXPECT_TRUE(vigenteNT2021001(42));
    EXPECT_FALSE(vigenteNT2021001(77));  // no such manifest
    // The row was registered for environment 'P', so the same note asked for in homologation is
    // not in force.
    EXPECT_FALSE(notaTecnicaVigente("2021.001", 1.01, 42, "Homologação"));
    // Three hours behind, the server is still on the 4th when the workstation reads the 5th at 01:00.
    c.s().setLocalClock([] { return 45356.0 + 1.0 / 24; });
    c.s().setClockOffset(-0.125);
    // 45356.0417 - 0.125 = 45355.9167, which is 22:00 on the 4th and so before the validity date
    // of 45356.0.
    EXPECT_FALSE(vigenteNT2021001(42));
}

TEST(TextoMDFeConsultas, CadaConsultaTemSuasChavesNaOrdem) {
    // An assertion that stops the test, because the next line reads the last key. The counts and
    // last keys are fixed on purpose: adding a query or a key to the catalogue means updating them
    // here.
    ASSERT_EQ(consultaMDFe("Q_TagsMDFe").chaves.size(), 55u);
    EXPECT_STREQ(consultaMDFe("Q_TagsMDFe").chaves.back(), "id_mdfe");
    EXPECT_STREQ(consultaMDFe("Q_TagsMDFeSeguro").chaves.back(), "id_mdfe_seguro");
    EXPECT_EQ(consultasMDFe().size(), 20u);
    // A name not in the catalogue throws instead of yielding an empty query.
    EXPECT_THROW(consultaMDFe("Q_Nenhuma"), std::out_of_range);
}
