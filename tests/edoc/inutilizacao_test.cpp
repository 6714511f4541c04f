// The number-range voiding forms: the requests the document server gets (path, cookie, fields in
// order), the reply rules, the checks in order, what is stored and what stays for another attempt.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "edoc/cancel/U_Inutilizacao.h"
#include "platform/net/Url.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/support/LoopbackServer.h"

using edoc::cancel::TF_Inutilizacao_CTe;
using edoc::cancel::TF_Inutilizacao_eDoc;

namespace {

const std::string kPergunta = "Deseja realmente Inutilizar essa faixa de numeração?";
// The box text is this prefix with the detail joined straight on, so the trailing carriage return
// puts the detail on its own line.
const std::string kFalha = "Problemas ao inutilizar faixa de numeração!\r";
// Three parts split by "|": the protocol number that gets stored, the status, and the text. Of
// that text the NF-e form shows just what follows the comma, space kept, hence the " ok" the tests
// expect.
const std::string kAceita = "135240000012345|102|Inutilizacao homologada, ok";

// Each test gets its own scenario and a local HTTP server standing in for the document server.
// Dialogs are scripted: confirma, espera, nfe and cte queue what c.agente must answer, so they
// have to run before the press or ShowModal that brings the dialog up. A test then calls confere
// to prove the queue was used up.
struct Inutilizacao : ::testing::Test {
    edoctest::CenarioEdoc c;
    zvtest::LoopbackServer server;
    std::string ano;

    void SetUp() override {
        net::HttpOptions o;
        // Short limits let a request that gets no answer fail within seconds instead of holding up
        // the run.
        o.connectTimeoutMs = 2000;
        o.timeoutMs = 5000;
        edoc::cancel::InutilizacaoBase::defineOpcoesHttp(o);
        edoctest::ParametrosEmpresa p;
        p.host = "127.0.0.1";
        // The company's stored parameters carry the test server's port, so the forms reach it
        // through their normal configuration and not through a test-only path.
        p.porta = server.port();
        c.empresa(1, p);
        c.s().setCompany(1);
        // Passing through an integer drops a leading zero, as the forms send the year: "05"
        // becomes "5", while "24" stays "24".
        ano = std::to_string(std::stoi(c.s().scalar("SELECT TO_CHAR(SYSDATE, 'YY') FROM DUAL").asString()));
    }
    // The HTTP options are set on the class, not on a form, so they outlive the test unless
    // cleared here.
    void TearDown() override { edoc::cancel::InutilizacaoBase::defineOpcoesHttp(std::nullopt); }
    // Links the connected database user (USER) to a company; the CT-e tests do this before opening
    // their form.
    void permite(int empresa) {
        c.s().execute("INSERT INTO KORVA.EMPRESA_USUARIO (USUARIO, CODIGO_EMPRESA) VALUES (USER, :E)", {{"E", empresa}});
    }

    // The NF-e form shown modally as the manager's "Inutiliza" opens it (kind set, then shown; the button's
    // choice of form per tab is the manager's tests'); corpo runs while it is open, then it is closed.
    void nfe(double tipo, const std::function<void(TF_Inutilizacao_eDoc&)>& corpo) {
        // Queued before ShowModal, which blocks until the modal result is set. Capturing corpo by
        // reference is sound because the handler runs inside this call. The cast relies on the
        // expected name being that of the form's class.
        c.agente.expectForm("TF_Inutilizacao_eDoc", [&](ui::Form& t) {
            corpo(static_cast<TF_Inutilizacao_eDoc&>(t));
            t.SetModalResult(ui::mrCancel);
        });
        ui::Freed<TF_Inutilizacao_eDoc> f(ui::createForm<TF_Inutilizacao_eDoc>(nullptr));
        f->setarTipoInutilizacao(tipo);
        f->ShowModal();
    }
    void cte(const std::function<void(TF_Inutilizacao_CTe&)>& corpo) {
        c.agente.expectForm("TF_Inutilizacao_CTe", [&](ui::Form& t) {
            corpo(static_cast<TF_Inutilizacao_CTe&>(t));
            t.SetModalResult(ui::mrCancel);
        });
        ui::Freed<TF_Inutilizacao_CTe> f(ui::createForm<TF_Inutilizacao_CTe>(nullptr));
        f->ShowModal();
    }
    // Finds the fields by component name on a plain ui::Form, so one helper serves both the NF-e
    // and the CT-e form, which share these names. Empty strings are typed too, which is how a test
    // leaves a field blank.
    static void digita(ui::Form& f, const std::string& serie, const std::string& ini, const std::string& fin,
                       const std::string& motivo) {
        ui::user::type(f, "edtSerie", serie);
        ui::user::type(f, "edtFaixaInicial", ini);
        ui::user::type(f, "edtFaixaFinal", fin);
        ui::user::type(f, "edtMotivo", motivo);
    }
    // The question comes up ahead of the field checks, so even a test that expects a refusal must
    // queue this Yes first.
    void confirma() { c.agente.expectMessage(ui::mtConfirmation, kPergunta, {ui::mrYes, ui::mrNo}, ui::mrYes); }
    void espera(ui::DialogKind k, const std::string& texto) { c.agente.expectMessage(k, texto, {ui::mrOk}, ui::mrOk); }
    // A table name cannot be a bind variable, so it is joined into the SQL; pass literals only.
    long long linhas(const char* tabela) {
        return c.s().scalar(std::string("SELECT COUNT(*) FROM ") + tabela).asInt();
    }
    // On failure the output shows both the dialogs that did not match and those still waiting,
    // which tells a wrong text from a box that never came.
    void confere() { EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()) << testing::PrintToString(c.agente.pending()); }
};

TEST_F(Inutilizacao, NFeAceitaGravaProtocoloUsuarioEReabreHistorico) {
    server.reply("POST", "/ManagerAPIWeb/nfe/inutiliza", {200, kAceita});
    nfe(0, [&](TF_Inutilizacao_eDoc& f) {
        digita(f, "1", "10", "20", "Numeracao pulada & = erro");
        confirma();
        espera(ui::mtInformation, " ok");
        ui::user::press(f, "B_Grava");
        // After an accepted reply the history already holds the new row and the typing dataset is
        // empty, so a second press cannot resend the same range.
        EXPECT_EQ(f.Q_Historico.RecordCount(), 1);
        EXPECT_EQ(f.Q_inutilizacaoEdoc.RecordCount(), 0);
    });
    confere();

    // ASSERT, not EXPECT: the next line indexes the first request, which must exist.
    ASSERT_EQ(server.requestCount(), 1u);
    const zvtest::Request r = server.requests()[0];
    EXPECT_EQ(r.header("Cookie"), "ManagerAPIWeb=cnpj=12345678000190&grupo=G1&usuario=u&senha=s;");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    // The reason's "&" and "=" stay inside its own field.
    EXPECT_EQ(r.body, net::formEncode({{"Grupo", "G1"}, {"CNPJ", "12345678000190"}, {"Ano", ano}, {"Serie", "1"},
                                       {"NFIni", "10"}, {"NFFin", "20"},
                                       {"Justificativa", "Numeracao pulada & = erro"}}));
    // Guards the year format directly, since a padded year such as "05" would put "Ano=0" in the
    // body.
    EXPECT_EQ(r.body.find("Ano=0"), std::string::npos);

    const db::ResultSet rs = c.s().query(
        "SELECT NUMERO_PROTOCOLO, USUARIO_CRIACAO, DATA_CRIACAO, CODIGO_EMPRESA, INDICADOR_OPERACAO, SERIE,"
        " NUMERO_INICIAL, NUMERO_FINAL FROM KORVA_MAT.INUTILIZACAO_NFE");
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].asString(), "135240000012345");
    EXPECT_EQ(rs.rows[0][1].asString(), c.s().user());
    EXPECT_FALSE(rs.rows[0][2].isNull());
    EXPECT_EQ(rs.rows[0][3].asInt(), 1);
    // Nobody touched cmbOperacao here, so 1 is the operation stored by default; the NFS-e test
    // picks another and expects 0.
    EXPECT_EQ(rs.rows[0][4].asInt(), 1);
    EXPECT_EQ(rs.rows[0][6].asInt(), 10);
    // The form was freed when nfe returned, so the last voiding has to be kept outside the
    // instance.
    EXPECT_EQ(TF_Inutilizacao_eDoc::ultima().protocolo, "135240000012345");
}

TEST_F(Inutilizacao, RespostasRecusadasMostramOTextoAposASegundaVirgulaENadaGravam) {
    // Status 102 alone does not mean success: the first two replies carry it and are refused for
    // the rejection word, matched with or without accents and in mixed case. The third has no "|"
    // parts at all, and the fourth has no such word but a status other than 102.
    struct Caso {
        std::string resposta, texto;
    } casos[] = {{"1|102|a, Rejeicao, duplicidade de numero", " duplicidade de numero"},
                 {"1|102|a, x, REJEIÇÃO rEjEiCaO: faixa", " REJEIÇÃO rEjEiCaO: faixa"},
                 {"EXCEPTION, java.lang.Error, falhou", " falhou"},
                 {"1|103|a, b, lote em processamento", " lote em processamento"}};
    nfe(0, [&](TF_Inutilizacao_eDoc& f) {
        digita(f, "1", "10", "20", "Numeracao pulada no sistema");
        // All the cases run in one open form with the fields typed once, so each later press also
        // proves that the previous refusal left the row usable.
        for (const Caso& k : casos) {
            server.reply("POST", "/ManagerAPIWeb/nfe/inutiliza", {200, k.resposta});
            confirma();
            espera(ui::mtError, kFalha + k.texto);
            ui::user::press(f, "B_Grava");
            EXPECT_EQ(linhas("KORVA_MAT.INUTILIZACAO_NFE"), 0) << k.resposta;
            // The typed row stays for another attempt.
            EXPECT_EQ(f.Q_inutilizacaoEdoc.FieldByName("SERIE").AsString(), "1");
        }
    });
    confere();
}

TEST_F(Inutilizacao, ConferenciasEmOrdem) {
    // Several rows break two rules at once to pin the order. The second lacks both series and
    // final number and must report the final number; the third lacks series and reason and must
    // report the series; the fourth has 30 > 20 and a one-letter reason and must report the range.
    struct Caso {
        std::string serie, ini, fin, motivo, mensagem;
        ui::DialogKind tipo;
    } casos[] = {
        {"1", "", "20", "Numeracao pulada no sistema", "O Campo faixa inicial deve ser preenchido!", ui::mtError},
        {"", "10", "", "Numeracao pulada no sistema", "O Campo faixa final deve ser preenchido!", ui::mtError},
        {"", "10", "20", "", "O Campo Série deve ser preenchido!", ui::mtError},
        {"1", "30", "20", "x", "O campo faixa inicial não pode ser maior que o campo faixa final!", ui::mtWarning},
        {"1", "10", "20", "12345678901234", "O Campo motivo deve ser preenchido e ter mais de 15 caracteres!",
         ui::mtError},
        // Fourteen characters with one accent are fifteen bytes: still too short.
        {"1", "10", "20", "Nota não usada", "O Campo motivo deve ser preenchido e ter mais de 15 caracteres!",
         ui::mtError},
    };
    // A new form for each case keeps one case's typed values out of the next.
    for (const Caso& k : casos)
        nfe(0, [&](TF_Inutilizacao_eDoc& f) {
            digita(f, k.serie, k.ini, k.fin, k.motivo);
            confirma();
            espera(k.tipo, k.mensagem);
            ui::user::press(f, "B_Grava");
        });
    confere();
    // The checks end the attempt before any request leaves.
    EXPECT_EQ(server.requestCount(), 0u);
    // Fifteen characters pass.
    server.reply("POST", "/ManagerAPIWeb/nfe/inutiliza", {200, kAceita});
    nfe(0, [&](TF_Inutilizacao_eDoc& f) {
        digita(f, "1", "10", "20", "123456789012345");
        confirma();
        espera(ui::mtInformation, " ok");
        ui::user::press(f, "B_Grava");
    });
    confere();
    // Exactly one row: the accepted voiding, and none from the refused cases above.
    EXPECT_EQ(linhas("KORVA_MAT.INUTILIZACAO_NFE"), 1);
}

TEST_F(Inutilizacao, OperacaoEscolhidaDepoisDeDigitarEhAGravadaENFSeUsaSeuCaminho) {
    // Series 9 becomes the company's NFS-e series, which is what separates the two histories
    // below.
    c.s().execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, SERIE_NFSE) VALUES (1, '9')");
    server.reply("POST", "/ManagerAPIWeb/nfse/inutiliza", {200, kAceita});
    // A voiding of the NF-e series.
    c.s().execute("INSERT INTO KORVA_MAT.INUTILIZACAO_NFE (ID_INUTILIZACAO_NFE, SERIE, CODIGO_EMPRESA,"
                  " NUMERO_PROTOCOLO) VALUES (900, '1', 1, 'P')");
    nfe(1, [&](TF_Inutilizacao_eDoc& f) {
        // The NFS-e history lists only the company's NFS-e series, and the saved voiding once stored.
        EXPECT_EQ(f.Q_Historico.RecordCount(), 0);
        digita(f, "9", "1", "2", "Numeracao pulada no sistema");
        // Chosen after the other fields are typed, so the stored value must be the one in force at
        // the press, not the one the row began with.
        f.cmbOperacao->Select(0);
        confirma();
        espera(ui::mtInformation, " ok");
        ui::user::press(f, "B_Grava");
        // Only the new series 9 row counts; row 900, of series 1, stays out.
        EXPECT_EQ(f.Q_Historico.RecordCount(), 1);
    });
    // The NF-e form lists both.
    nfe(0, [&](TF_Inutilizacao_eDoc& f) { EXPECT_EQ(f.Q_Historico.RecordCount(), 2); });
    confere();
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/ManagerAPIWeb/nfse/inutiliza");
    // Leaves out the seeded row 900, so the value read is that of the row the form saved.
    EXPECT_EQ(c.s().scalar("SELECT INDICADOR_OPERACAO FROM KORVA_MAT.INUTILIZACAO_NFE WHERE ID_INUTILIZACAO_NFE <> 900")
                  .asInt(),
              0);
}

TEST_F(Inutilizacao, SenhaComSeparadorRecusadaAntesDeEnviarEServidorForaDoAr) {
    // The password travels in a cookie whose fields are split by "&" and which ends in ";", so
    // either character inside it would break the cookie apart.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_SENHA = 'a&b;c' WHERE CODIGO_EMPRESA = 1");
    nfe(0, [&](TF_Inutilizacao_eDoc& f) {
        digita(f, "1", "10", "20", "Numeracao pulada no sistema");
        confirma();
        espera(ui::mtError, kFalha + "O parâmetro edoc_senha do eDoc contém caractere não permitido (quebra de "
                                     "linha, \";\" ou \"&\")!");
        ui::user::press(f, "B_Grava");
        EXPECT_EQ(server.requestCount(), 0u);

        // A peer that fails ends in the failure box.
        c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_SENHA = 'segredo' WHERE CODIGO_EMPRESA = 1");
        // The same open form now gets as far as the server, so the parameters are read again at
        // each press. The box names the status and address, not the reply's body.
        server.reply("POST", "/ManagerAPIWeb/nfe/inutiliza", {503, "fora do ar"});
        confirma();
        espera(ui::mtError, kFalha + "HTTP 503 from " + server.url() + "/ManagerAPIWeb/nfe/inutiliza");
        ui::user::press(f, "B_Grava");
    });
    ASSERT_FALSE(c.agente.shown().empty());
    // Neither password may appear in a box, whether the attempt was refused locally or failed at
    // the server.
    for (const ui::ShownDialog& d : c.agente.shown()) {
        EXPECT_EQ(d.text.find("a&b;c"), std::string::npos);
        EXPECT_EQ(d.text.find("segredo"), std::string::npos);
    }
    const ui::ShownDialog& ultimo = c.agente.shown().back();
    // A match at position 0 means the text starts with the failure prefix.
    EXPECT_EQ(ultimo.text.rfind(kFalha, 0), 0u) << ultimo.text;
    EXPECT_EQ(linhas("KORVA_MAT.INUTILIZACAO_NFE"), 0);
}

TEST_F(Inutilizacao, CTePostaCamposEArquivoDoEmitente) {
    permite(1);
    // Stored with punctuation on purpose: the request must carry digits only.
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, CPF_CNPJ, NOME)"
                  " VALUES (70, 700, '12.345.678/0001-90', 'TRANSPORTES PROPRIOS')");
    c.s().execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE,"
                  " GERAR_CONHECIMENTO_TRANSPORTE) VALUES (7, 70, 1)");
    // With no comma in the text, the CT-e form shows the whole third part.
    server.reply("POST", "/ManagerAPIWeb/cte/inutiliza", {200, "999|102|homologado ok"});
    cte([&](TF_Inutilizacao_CTe& f) {
        EXPECT_EQ(f.emitenteDefault(), 70);
        EXPECT_EQ(f.lblEmitente->Caption(), "TRANSPORTES PROPRIOS");
        digita(f, "2", "5", "6", "Numeracao pulada no sistema");
        confirma();
        espera(ui::mtInformation, "homologado ok");
        ui::user::press(f, "B_Grava");
        EXPECT_EQ(f.Q_Historico.RecordCount(), 1);
    });
    confere();
    ASSERT_EQ(server.requestCount(), 1u);
    // The same fields as the form post, as "key=value" lines, each ended by CRLF, the last
    // included.
    const std::string arquivo = "Ano=" + ano + "\r\ncnpj=12345678000190\r\nSerie=2\r\nCTIni=5\r\nCTFin=6\r\n"
                                "Justificativa=Numeracao pulada no sistema\r\n";
    // "arquivo" is encoded twice, by urlEncode and again by formEncode: a CRLF becomes "%0D%0A"
    // and then "%250D%250A". Decoding the form once therefore still leaves URL-encoded text.
    EXPECT_EQ(server.requests()[0].body,
              net::formEncode({{"Ano", ano}, {"cnpj", "12345678000190"}, {"Serie", "2"}, {"CTIni", "5"}, {"CTFin", "6"},
                               {"Justificativa", "Numeracao pulada no sistema"}, {"arquivo", net::urlEncode(arquivo)}}));
    EXPECT_EQ(c.s().scalar("SELECT ID_ENTIDADE_EMIT FROM KORVA_FIS.CTE_INUTILIZACAO WHERE NUMERO_PROTOCOLO = '999'")
                  .asInt(),
              70);
}

TEST_F(Inutilizacao, CTeSemParametrosDaEmpresa) {
    c.s().execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) VALUES (7, 'SETE', '1')");
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, CPF_CNPJ, NOME) VALUES (71, 701, '1', 'T')");
    c.s().execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE,"
                  " GERAR_CONHECIMENTO_TRANSPORTE) VALUES (8, 71, 1)");
    // Replaces the company 1 chosen in SetUp with one that has no eDoc parameters.
    c.s().setCompany(7);
    // The user may use both companies, so the form's choice of 7 shows that it follows the
    // session's company.
    permite(1);
    permite(7);
    cte([&](TF_Inutilizacao_CTe& f) {
        EXPECT_EQ(f.empresaEscolhida(), 7);
        digita(f, "2", "5", "6", "Numeracao pulada no sistema");
        confirma();
        const std::string msg = "Parâmetros não cadastrados para empresa 7! Por Favor verifique!";
        // Two boxes in this order: the missing parameters are reported on their own, then the same
        // text returns behind the failure prefix.
        espera(ui::mtError, msg);
        espera(ui::mtError, kFalha + msg);
        ui::user::press(f, "B_Grava");
    });
    confere();
    EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
