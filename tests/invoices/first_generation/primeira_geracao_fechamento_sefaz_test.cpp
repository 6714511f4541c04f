// The typed NF-e key's status at the tax authority on the first-generation header, against a loopback
// XML web service (IPXN) and a loopback document server, under a manual clock: this header's reply
// texts, its rule that only a key of digits is asked about, and the enabling of the key edit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "invoices/sefaz/VerificadorChaveSefaz.h"
#include "invoices/sefaz/WS_MDE.h"
#include "platform/data/FormatSettings.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Settings.h"
#include "platform/ui/Abort.h"
#include "primeira_geracao_fechamento_cenario.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "tests/invoices/PeersSefaz.h"
#include "tests/support/LoopbackServer.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe;
using ui::mrOk;

namespace {

// Has 44 digits; the non-digit test keeps the first 43 and appends other text, while the remaining
// tests that type it send it whole.
const std::string kChave = "35260112345678000195550010000010171000010170";
// Written to XML_SENHA by the tests that need a successful login to the document server, then
// expected in the Cookie header and expected to be absent from each log line.
const std::string kSenha = "troque-esta-senha";

// The peers, and the clerk typing the key on this header.
struct Sefaz : PeersSefaz {
    // The base is built from the parameter v, since the member of the same name is not yet
    // initialised at that point. The scenario has to be declared before the peers, because they
    // keep a reference to it.
    explicit Sefaz(CenarioV1& v) : PeersSefaz(v.s()), v(v) {}

    // A new NF-e with its dates whose key is typed and left.
    // A key no mask lets through (a non-digit) comes on the row, as an imported one does: the model's exit
    // checks it.
    void digita(TF_Nota_Entrada_Detalhe& f, const std::string& chave = kChave, bool comEmissao = true, bool naLinha = false) {
        // Comes before the first edit, because leaving the fields below is what can start a query.
        registraLog(*f.VerificadorChave);
        // The clerk types the dates and the NF-e model, whose exit opens the key, then the key and leaves it.
        if (comEmissao) teste_digitacao::escreve(f, "DBDateEdit2", data::FormatDateTime("dd/mm/yyyy", data::DateTime{46020}));
        teste_digitacao::escreve(f, "DBDateEdit1", data::FormatDateTime("dd/mm/yyyy", data::DateTime{46023}));
        // Written before the model is typed: in this branch the key edit itself is never touched,
        // so leaving the model is the step that still reads the key after it is on the row.
        if (naLinha) v.r().FieldByName("CHAVE_ACESSO_NFE").SetAsString(chave);
        teste_digitacao::escreve(f, "DBEdtModeloDocumento", "55");
        if (!naLinha) teste_digitacao::escreve(f, "DBEdit_ChaveAcessoNFe", chave);
    }

    CenarioV1& v;
};

// Returns the text between an element's opening and closing tags, or an empty string when the
// element is absent. The blank after the name demands an attribute and keeps a longer name with
// the same beginning from matching. In <datafinal t="d">01</datafinal> the first '>' is at 16, so
// a is 17, the closing tag is at 19 and the result is the 2 characters "01".
std::string parametroWs(const zvtest::Request& r, const std::string& nome) {
    const auto i = r.body.find("<" + nome + " ");
    if (i == std::string::npos) return "";
    const auto a = r.body.find('>', i) + 1;
    return r.body.substr(a, r.body.find("</" + nome + ">", a) - a);
}

}  // namespace

TEST(InvoicesPrimeiraGeracaoSefaz, AuthorisedKeyShowsTheOkIconAndATimerTickClearsTheLabel) {
    CenarioV1 v;
    Sefaz p(v);
    // The cancelled row of another key comes first and the wanted key is padded with blanks, so
    // the OK icon appears only if the reply is searched by key and the blanks are ignored. Taking
    // the first row would show a cancelled note.
    p.ws.reply("POST", kCaminhoWs, respostaIPXN({{"outra", "CANCELADA"}, {" " + kChave + " ", "AUTORIZADA"}}));
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        EXPECT_EQ(f.SBConsultaSEFAZ->Hint, "Consultar situação da Nota na SEFAZ.");
        EXPECT_EQ(f.SBSinconizaSEFAZ->Hint, "Sincronizar com SEFAZ.");
        p.digita(f);
        EXPECT_TRUE(f.PnConsultaChaveAcesso->Visible());
        EXPECT_TRUE(f.SBResultadoSefazOk->Visible());
        EXPECT_FALSE(f.SBResultadoSefazErro->Visible());
        // "N" stands for no objection to the key. The key that is never asked about gives the same
        // value.
        EXPECT_EQ(f.ErroChaveAcessoSefaz(), "N");
        EXPECT_TRUE(f.TimerSefaz->Enabled());
        // Left again unchanged: no second question.
        teste_digitacao::passa(f, "DBEdit_ChaveAcessoNFe");
        // A shown label is cleared by the timer; the icons stay.
        f.LblResultadoSefaz->SetVisible(true);
        // Caption and colour are set by hand to values unlike the cleared ones, so that each check
        // after the tick can really fail.
        f.LblResultadoSefaz->SetCaption("x");
        f.LblResultadoSefaz->Font_.color = ui::clRed;
        // The step has to cover at least one interval of TimerSefaz; the manual clock makes it
        // elapse without real waiting.
        p.relogio.advance(6000);
        EXPECT_FALSE(f.LblResultadoSefaz->Visible());
        EXPECT_EQ(f.LblResultadoSefaz->Caption(), "");
        EXPECT_EQ(f.LblResultadoSefaz->Font_.color, ui::clWindowText);
        EXPECT_TRUE(f.SBResultadoSefazOk->Visible());
    });
    // front() is evaluated only when the expectation fails, and then the list has an element; the
    // same pattern on an empty list costs nothing.
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    // The count also proves that leaving the unchanged key a second time sent nothing. It is an
    // ASSERT because at(0) below needs one request.
    ASSERT_EQ(p.ws.requestCount(), 1u);
    EXPECT_EQ(p.edoc.requestCount(), 0u);
    const zvtest::Request r = p.ws.requests().at(0);
    EXPECT_EQ(parametroWs(r, "datainicial"), data::FormatDateTime("dd/mm/yyyy", data::DateTime{46020}));
    EXPECT_EQ(parametroWs(r, "datafinal"), data::FormatDateTime("dd/mm/yyyy", data::DateTime{46023}));
    // The key stands between quotes inside the filter text, so a quote within the key would alter
    // the condition. The test with the non-digit key covers that case.
    EXPECT_EQ(parametroWs(r, "customwhere"), "chave LIKE '" + kChave + "'");
}

// The box is queued before the key is typed and no save button is pressed here, so the refusal has
// to come up while the form is being filled in or left; done() afterwards proves it was answered.
TEST(InvoicesPrimeiraGeracaoSefaz, CancelledKeyIsShownAndTheSaveRefusesIt) {
    CenarioV1 v;
    Sefaz p(v);
    p.ws.reply("POST", kCaminhoWs, respostaIPXN({{kChave, "CANCELADA"}}));
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        v.c.agente.expectMessage(ui::mtError,
                                 "Não é permitido gravar essa Nota pois ela se encontra CANCELADA na SEFAZ! Por favor, verifique!",
                                 {mrOk}, mrOk);
        p.digita(f, kChave, false);
        EXPECT_EQ(f.LblResultadoSefaz->Caption(), "Nota Cancelada na SEFAZ!");
        EXPECT_EQ(f.LblResultadoSefaz->Font_.color, ui::clRed);
        EXPECT_TRUE(f.SBResultadoSefazErro->Visible());
        EXPECT_FALSE(f.SBResultadoSefazOk->Visible());
        EXPECT_EQ(f.ErroChaveAcessoSefaz(), "CANCELADA");
    });
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    // One date missing: the 15 days before the entry.
    ASSERT_EQ(p.ws.requestCount(), 1u);
    const zvtest::Request r = p.ws.requests().at(0);
    // The issue date was left blank, so the range starts at 46023 - 15 = 46008. With the issue
    // date typed, the first test expects 46020 here instead.
    EXPECT_EQ(parametroWs(r, "datainicial"), data::FormatDateTime("dd/mm/yyyy", data::DateTime{46023 - 15}));
    EXPECT_EQ(parametroWs(r, "datafinal"), data::FormatDateTime("dd/mm/yyyy", data::DateTime{46023}));
}

TEST(InvoicesPrimeiraGeracaoSefaz, AKeyWithANonDigitNeverReachesTheService) {
    CenarioV1 v;
    Sefaz p(v);
    p.ws.reply("POST", kCaminhoWs, respostaIPXN({{kChave, "AUTORIZADA"}}));
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        // The last digit is replaced by text containing quotes and blanks. It goes on the row, so
        // the model's exit meets it as it stands.
        p.digita(f, kChave.substr(0, 43) + "' OR '1'='1", true, true);
        EXPECT_EQ(f.ErroChaveAcessoSefaz(), "N");
    });
    // Both counters are unsigned, so a sum of zero means that neither server was contacted.
    EXPECT_EQ(p.ws.requestCount() + p.edoc.requestCount(), 0u);
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

// A key the service does not know: one synchronisation, whose reply decides what follows; this
// header reads "138" as "repeat" and "137" as "done".
TEST(InvoicesPrimeiraGeracaoSefaz, UnknownKeySynchronisesOnceAndReadsTheServersReply) {
    struct Caso {
        const char* resposta;
        // Tells whether the reply lets the status be asked again. It decides the number of status
        // requests, the final label and whether a message box is expected.
        bool consultaDeNovo;
        const char* rotuloSincronismo;  // what the synchronisation showed before the second query
        ui::Color cor;
    };
    // The row "137|138|" pins what happens when both codes arrive: 138 decides, although 137 comes
    // first. In the EXCEPTION row the text after the second comma, here "x", is what reaches the
    // label.
    const Caso casos[] = {
        {"138|", true, "Existem mais documentos, por favor repita a operação.", ui::clRed},
        {"137|", true, "Sincronismo OK. Não existem mais documentos para sincronizar.", ui::clBlue},
        {"137|138|", true, "Existem mais documentos, por favor repita a operação.", ui::clRed},
        {"656|", false, "Consumo indevido, tente mais tarde.", ui::clRed},
        {"EXCEPTION,EspdAPIWebAuthenticationException,x", false, "x", ui::clRed},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.resposta);
        CenarioV1 v;
        Sefaz p(v);
        v.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_SENHA = :S", {{"S", kSenha}});
        p.edoc.reply("POST", kCaminhoEdoc, {200, k.resposta});
        // The answer holds no rows, so the first status query and the repeated one both end as not
        // found. That makes a second synchronisation possible, which the count on the document
        // server rules out.
        p.ws.reply("POST", kCaminhoWs, respostaIPXN({}));
        std::vector<std::string> rotulos;
        v.novo([&](TF_Nota_Entrada_Detalhe& f) {
            if (k.consultaDeNovo) {
                // The status query after the synchronisation finds the synchronisation's text on the label.
                v.c.agente.expectMessage(ui::mtError, invoices::sefaz::kNotaNaoLocalizada, {mrOk}, mrOk);
            }
            p.digita(f);
            if (!k.consultaDeNovo) {
                EXPECT_EQ(f.LblResultadoSefaz->Caption(), k.rotuloSincronismo);
                EXPECT_EQ(f.LblResultadoSefaz->Font_.color, k.cor);
            } else {
                EXPECT_EQ(f.LblResultadoSefaz->Caption(), "Nota não localizada na SEFAZ! Tente a opção Sincronizar!");
            }
            EXPECT_EQ(f.ErroChaveAcessoSefaz(), "NÃO LOCALIZADA");
            // Ends at 0 when the status was asked again after the synchronisation, and stays at 1
            // when the reply stopped the process there.
            EXPECT_EQ(f.SincronizaTecnoSpeed, k.consultaDeNovo ? 0 : 1);
        });
        EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        EXPECT_EQ(p.ws.requestCount(), k.consultaDeNovo ? 2u : 1u);
        ASSERT_EQ(p.edoc.requestCount(), 1u) << "synchronised exactly once";
        const zvtest::Request r = p.edoc.requests().at(0);
        EXPECT_EQ(r.path, kCaminhoEdoc);
        // A single form field whose value is itself a pair: %3D is an encoded '=', so arquivo
        // carries "Documento=dfe". Left unencoded, the second '=' would make the field ambiguous.
        EXPECT_EQ(r.body, "arquivo=Documento%3Ddfe");
        EXPECT_EQ(r.header("Cookie"), "ManagerAPIWeb=cnpj=11222333000181&grupo=ZARVENTO&usuario=edoc&senha=" + kSenha + ";");
        EXPECT_FALSE(r.hasHeader("Authorization"));
        // The log is read with its mutex held for the entire loop. The password must be missing
        // from the log for refused replies as well as for accepted ones.
        std::lock_guard<std::mutex> g(p.trava);
        for (const std::string& l : p.log) EXPECT_EQ(l.find(kSenha), std::string::npos) << l;
    }
}

// A key the tax authority does not know, after the synchronisation: "Grava" refuses the invoice with
// its key and stores nothing.
TEST(InvoicesPrimeiraGeracaoSefaz, AKeyNotFoundAtTheAuthorityRefusesTheSaveAndStoresNothing) {
    CenarioV1 v;
    Sefaz p(v);
    v.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_SENHA = :S", {{"S", kSenha}});
    p.edoc.reply("POST", kCaminhoEdoc, {200, "137|"});
    p.ws.reply("POST", kCaminhoWs, respostaIPXN({}));
    double seq = 0;
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        // Read while the form is open, because the new row is what holds the number. It is needed
        // after the form to look for a stored invoice.
        seq = v.r().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
        v.c.agente.expectMessage(ui::mtError, invoices::sefaz::kNotaNaoLocalizada, {mrOk}, mrOk);
        p.digita(f);
        // An ASSERT inside the lambda leaves just the lambda, so the save is skipped but the
        // checks after v.novo still run.
        ASSERT_EQ(f.ErroChaveAcessoSefaz(), "NÃO LOCALIZADA");
        v.c.agente.expectMessage(ui::mtError,
                                 "Não é permitido gravar essa Nota com a Chave de acesso " + kChave +
                                     " pois ela se encontra com a situação NÃO LOCALIZADA, na SEFAZ! Por favor,verifique! ",
                                 {mrOk}, mrOk);
        ui::user::press(f, "B_Grava");
        EXPECT_EQ(f.ModalResult(), ui::mrNone) << "the header stays open";
        // The row is still an unposted insert, so the clerk can correct the key and try again.
        EXPECT_EQ(v.r().State(), data::DataSetState::Insert);
    });
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    // Without a real number the count below would be zero for the wrong reason.
    ASSERT_GT(seq, 0);
    EXPECT_EQ(v.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", seq}}).asInt(), 0);
}

TEST(InvoicesPrimeiraGeracaoSefaz, EachButtonDoesWhatItsHintSays) {
    CenarioV1 v;
    Sefaz p(v);
    p.ws.reply("POST", kCaminhoWs, respostaIPXN({{kChave, "AUTORIZADA"}}));
    p.edoc.reply("POST", kCaminhoEdoc, {200, "656|"});
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        p.digita(f);
        ASSERT_EQ(p.ws.requestCount(), 1u);
        // Typing the key already cost one status request. The query button brings the total to 2
        // and leaves the document server at 0; the synchronisation button then brings that one to
        // 1. The 656 reply ends it without another status query.
        const auto n = p.pressionaConsultaESincroniza(f);
        EXPECT_EQ(n.wsAposConsulta, 2u);
        EXPECT_EQ(n.edocAposConsulta, 0u);
        EXPECT_EQ(n.edocAposSincronia, 1u);
        EXPECT_EQ(f.LblResultadoSefaz->Caption(), "Consumo indevido, tente mais tarde.");
    });
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

TEST(InvoicesPrimeiraGeracaoSefaz, MissingPasswordIsNamedAndNothingIsSent) {
    CenarioV1 v;
    Sefaz p(v);
    v.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_SENHA = NULL");
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        p.digita(f, "");
        // Left direct: with no password the key's check leaves the synchronisation button out of reach.
        ui::application().Dispatch(f.SBSinconizaSEFAZ, [&] { f.SBSinconizaSEFAZ->Click(); });
        EXPECT_EQ(f.LblResultadoSefaz->Caption(), "Atenção! Senha não configurada!");
        EXPECT_EQ(f.LblResultadoSefaz->Font_.color, ui::clRed);
        // A running timer would wipe the label, as the first test shows; stopped, it leaves the
        // warning in view.
        EXPECT_FALSE(f.TimerSefaz->Enabled());
    });
    ASSERT_EQ(v.c.erros.size(), 1u);
    // The label speaks of the password while the collected error speaks of the host and names the
    // CNPJ, so both texts are pinned.
    EXPECT_EQ(v.c.erros[0], "Atenção! Host não configurado para CNPJ 11222333000181");
    EXPECT_EQ(p.ws.requestCount() + p.edoc.requestCount(), 0u);
}

TEST(InvoicesPrimeiraGeracaoSefaz, KeyEditFollowsTheIssuedFlagAndTheElectronicModel) {
    CenarioV1 v;
    // Fixes the electronic flag for each model, so the cases below do not depend on the seeded
    // table: 55 is electronic and 1 is not.
    v.s().execute("UPDATE KORVA_FIS.MODELO_DOCUMENTO_EFD SET ELETRONICO = CASE WHEN ID_MODELO_DOCUMENTO_EFD = 55 THEN 1 ELSE 0 END");
    struct Caso {
        int emitida;
        int modelo;
        bool habilitada;
    };
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        // The edit opens when the note is not issued by the company's own flag and the model is
        // electronic. The second case changes just the flag and the third just the model, and each
        // change alone closes it.
        for (const Caso& k : {Caso{0, 55, true}, Caso{1, 55, false}, Caso{0, 1, false}}) {
            SCOPED_TRACE(testing::Message() << k.emitida << " " << k.modelo);
            v.r().FieldByName("IMPRIME_NOTA").SetAsInteger(k.emitida);
            v.r().FieldByName("ID_MODELO_DOCUMENTO_EFD").SetAsInteger(k.modelo);
            // Called directly after the two fields are set on the row, so the result depends on
            // the row's current values and not on those the form opened with.
            f.ExibeChaveAcesso();
            EXPECT_EQ(f.DBEdit_ChaveAcessoNFe->Enabled(), k.habilitada);
            EXPECT_EQ(f.DBEdit_ChaveAcessoNFe->Color_, k.habilitada ? ui::clWindow : ui::clMenu);
        }
    });
}
