// The NF-e send and resolve of the manager opened as its callers open it: the batch of a load with its
// reply lines and the states they cause, the contingency readings, the refusals before a send and the
// resolve of notes in processing, each run by the clerk's press of "Envia" or "Resolve".
#include "platform/ui/Abort.h"
#include "tests/edoc/ServidorQueCai.h"
#include "tests/edoc/nfe_Cenario.h"
#include "platform/ui/Actions.h"

using namespace edoctest;
using edoc::manager::TF_eDoc;

namespace {

// Each test seeds notes and scripted replies first, then opens the manager through one of the
// `gerencia...` calls with the clerk's action as the turn. The replies are read from the fixture's
// members when a request arrives, so a member changed between two openings, or even during a turn,
// changes what the next request gets.
struct EnvioNFe : CenarioNFe {
    // Static, so that `envia` and `resolve` can be passed by name as the turn of an opening: they
    // need the form alone and no fixture. A turn that also checks states or scripts replies wraps
    // them in a lambda that captures `this`.
    static void envia(TF_eDoc& m) { ui::user::press(m, "btnEnvia"); }
    static void resolve(TF_eDoc& m) { ui::user::press(m, "btnResolve"); }
    // The server in contingency `modo` as the manager opens: the clerk gives the reason and sends.
    void emContingencia(const std::string& modo) {
        // Both settings must be in place before the opening. The reason stored here is the same
        // text that `enviaComMotivo` types, so the two have to be changed together.
        modoDoServidor(modo);
        motivos("Sem comunicação");
    }
    static void enviaComMotivo(TF_eDoc& m) {
        // The reason is given before the press, because the send runs within the press of the
        // button.
        ui::user::type(m, "ComboBoxMotivoContingencia", "Sem comunicação");
        ui::user::press(m, "btnEnvia");
    }
};

// The batch text travels in the form field `arquivo` of the post. The tests read its header lines
// and any trailing command from there.
std::string decodificado(const RequisicaoDoc& r) { return r.formulario("arquivo"); }

// Four reply lines for three notes cover the outcomes side by side: 11 is authorised and goes to
// "A", 12 is denied and goes to "G", 13 is rejected and returns to "D", and the line for key 99
// belongs to no note of the batch.
TEST_F(EnvioNFe, ABatchIsPostedConsultedAndEachReplyLineSetsItsNotesState) {
    nota(11, "D");
    nota(12, "D");
    nota(13, "D");
    // The reply carries nine filler characters ahead of this XML. The stored ARQUIVO_NFE is later
    // compared with the bare `xml`, so the filler must be gone by the time the note is saved.
    const std::string xml = "<nfeProc versao=\"4.00\"><NFe/></nfeProc>";
    lote = {linhaLote({{"nprotenvio", "135240000001"}, {"chave", chaveNFe(11)}, {"cstat", "100"},
                       {"xmotivo", "Autorizado o uso da NF-e"}, {"situacao", "AUTORIZADA"},
                       {"dtAutorizacao", "05/03/2024 10:15:30"}, {"nnf", "11"}, {"xmldestinatario", "XXXXXXXXX" + xml}}),
            linhaLote({{"chave", chaveNFe(99)}, {"cstat", "100"}, {"situacao", "AUTORIZADA"}, {"nnf", "99"}}),
            linhaLote({{"chave", chaveNFe(12)}, {"cstat", "302"}, {"xmotivo", "Uso Denegado"}, {"situacao", "DENEGADA"},
                       {"nnf", "12"}}),
            linhaLote({{"chave", chaveNFe(13)}, {"cstat", "225"}, {"xmotivo", "Rejeição: Falha no Schema"},
                       {"situacao", "REJEITADA"}, {"nnf", "13"}})};
    // The load's notes in typing come ticked; the clerk sends them.
    gerenciaCarga({11, 12, 13}, envia);

    const auto envios = pedidos("POST", "/ManagerAPIWeb/nfe/envia");
    // ASSERT and not EXPECT, because the next line indexes `envios[0]`. One request for three
    // notes also proves that they went as a single batch.
    ASSERT_EQ(envios.size(), 1u);
    const std::string arquivo = decodificado(envios[0]);
    ASSERT_EQ(arquivo.rfind("NumLote=", 0), 0u) << arquivo;
    // "NumLote=" is 8 characters long, so the number runs from position 8 to the first line break.
    // With "NumLote=57\r\n" the break is at 10, and 10 - 8 = 2 characters give "57".
    const std::string numero = arquivo.substr(8, arquivo.find("\r\n") - 8);
    // The 7 is the length of "INCLUIR". The comparison fixes the whole header, with nothing
    // allowed between the batch number, the format line and the first INCLUIR.
    EXPECT_EQ(arquivo.substr(0, arquivo.find("INCLUIR") + 7), "NumLote=" + numero + "\r\nFormato=tx2\r\nINCLUIR");
    bool consultou = false;
    // The consult has to ask for the very number that was posted, as the last part of its query;
    // "Filtro=lote=" is 12 characters. The size test comes first because the subtraction is
    // unsigned: on a shorter query it would wrap to a huge position and `substr` would throw.
    for (const RequisicaoDoc& r : pedidos("GET", "/ManagerAPIWeb/nfe/consulta"))
        if (r.query.size() >= numero.size() + 12 && r.query.substr(r.query.size() - numero.size() - 12) ==
                                                        "Filtro=lote=" + numero)
            consultou = true;
    EXPECT_TRUE(consultou);

    // The date is formatted in the query so that it can be compared as text with the reply's
    // `dtAutorizacao`. A swap of day and month would show, since 05/03 would come back as 03/05.
    const db::ResultSet a = c.s().query(
        "SELECT SITUACAO, NUMERO_PROTOCOLO, TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') DATA, ARQUIVO_NFE"
        " FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 11");
    EXPECT_EQ(a.at(0, "SITUACAO").asString(), "A");
    EXPECT_EQ(a.at(0, "NUMERO_PROTOCOLO").asString(), "135240000001");
    EXPECT_EQ(a.at(0, "DATA").asString(), "05/03/2024 10:15:30");
    EXPECT_EQ(a.at(0, "ARQUIVO_NFE").asString(), xml);
    EXPECT_EQ(situacao(12), "G");
    // The denial has to go through the package routine, whose calls are recorded by name and note.
    // The state "G" alone would not tell which way it was written.
    EXPECT_EQ(chamadas("denegar_nfe_facade", 12), 1);
    EXPECT_EQ(situacao(13), "D");
    // Of the three notes only the rejected one is discarded at the server. The authorised and the
    // denied note must not be, which is why the count is checked as well as the key.
    const auto descartes = pedidos("POST", "/ManagerAPIWeb/nfe/descarta");
    ASSERT_EQ(descartes.size(), 1u);
    EXPECT_EQ(descartes[0].formulario("chaveNota"), chaveNFe(13));
    EXPECT_EQ(chamadas("setarformaemissao", 13, 1), 2);  // stored before the send, and back to Normal
    EXPECT_EQ(chamadas("validaregratransportadora", 11), 1);
    EXPECT_TRUE(viu("NFe 12 adicionado ao lote.", ui::clBlack)) << textoVisto();
    EXPECT_TRUE(viu("NFe: 11 : Autorizado o uso da NF-e", ui::clGreen));
    EXPECT_TRUE(viu("NFe: 13 : Código 225  Rejeição: Falha no Schema", ui::clRed));
    // The reply line for the unknown key 99 must not create a note; it is passed over while the
    // lines around it are applied.
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 99").asInt(), 0);
    confere();
}

struct EnvioNFePontoEVirgula : EnvioNFe {
    // The delimiter is set before `prepara` because `prepara` copies it into the company's
    // parameters. Calling the base `SetUp` first would register company 1 with "|" while the reply
    // lines, built later from the member, would use ";".
    void SetUp() override {
        delimitador = ";";
        prepara();
    }
};

TEST_F(EnvioNFePontoEVirgula, TheReplyLinesAreMatchedByTheKeyBetweenTheCompanysDelimiters) {
    nota(11, "D");
    lote = {linhaLote({{"nprotenvio", "1352"}, {"chave", chaveNFe(11)}, {"cstat", "100"}, {"xmotivo", "Autorizado"},
                       {"situacao", "AUTORIZADA"}, {"dtAutorizacao", "05/03/2024 10:15:30"}, {"nnf", "11"},
                       {"xmldestinatario", "XXXXXXXXX<nfeProc/></nfeProc>"}})};
    gerenciaNota(11, envia);
    EXPECT_EQ(situacao(11), "A");
    confere();
}

// Two refusals from different checks, each proved the same way: no post to the send route and the
// notes still in "D". The requests are not cleared in between, so the second empty list covers
// both openings.
TEST_F(EnvioNFe, RefusalsBeforeTheBatchChangeNoNote) {
    nota(11, "D");
    // With "1" the configuration request is answered "NumeroAutomatico=1", which is what makes the
    // send refuse. The value goes back to "0" before the second half so that this check does not
    // hide the one on note directions.
    numeracao = "1";
    gerenciaNota(11, envia);
    EXPECT_TRUE(viu("Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r      automática ativa "
                       "no ManagerEdoc.",
                       ui::clRed));
    EXPECT_EQ(situacao(11), "D");
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/envia").empty());
    confere();

    // Notes of both directions from the purchase-order tab: a settlement's entry note and a return.
    numeracao = "0";
    nota(12, "D");
    // `nota` creates notes with TIPO_DOCUMENTO 1, so note 12 has to be turned into an entry note
    // (0) by hand. Note 11 keeps 1 and serves as the return, which gives the selection both
    // directions.
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET TIPO_DOCUMENTO = 0 WHERE ID_NOTA_FISCAL = 12");
    novaTela();
    gerenciaOrdem(40, 12, 11, [this](TF_eDoc& m) {
        // The expected dialog is announced before the press, since it opens while the send is
        // running and the agent must already know how to answer. `confere` at the end then fails
        // if it did not appear.
        espera(ui::mtError, "Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de Devolução!");
        envia(m);
    });
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/envia").empty());
    EXPECT_EQ(situacao(11), "D");
    EXPECT_EQ(situacao(12), "D");
    confere();
}

TEST_F(EnvioNFe, ContingencyRepliesKeepTheNoteInProcessing) {
    nota(11, "D");
    nota(12, "D", '4');
    emContingencia("FSDA");
    // The batch route does not look at the batch number, so both lines come back on both sends,
    // although each opening is on one note. Note 12 has emission digit 4 in its key, and its reply
    // line must be built with the same digit to match.
    lote = {linhaLote({{"chave", chaveNFe(11)}, {"cstat", "999"}, {"xmotivo", "Nota registrada"},
                       {"situacao", "REGISTRADA"}, {"nnf", "11"}}),
            linhaLote({{"chave", chaveNFe(12, '4')}, {"cstat", "468"}, {"xmotivo", "Rejeição: NF-e com EPEC"},
                       {"situacao", "REJEITADA"}, {"nnf", "12"}})};
    // The server's "FSDA" shows in the form's mode list as "FS-DA". It is checked before the send,
    // so a wrong reading of the mode fails here and not later as a wrong state.
    gerenciaNota(11, [](TF_eDoc& m) {
        EXPECT_EQ(m.comboModo->Text(), "FS-DA");
        enviaComMotivo(m);
    });
    EXPECT_EQ(situacao(11), "P");
    EXPECT_TRUE(viu("NFe: 11 : NFe emitida em Contingência FS-DA", ui::clGreen)) << textoVisto();
    confere();

    // A note registered in EPEC, sent in Normal mode before the authority shared the event: its
    // rejection tells the clerk to wait and send it again.
    modoDoServidor("Normal");
    novaTela();
    gerenciaNota(12, envia);
    EXPECT_TRUE(viuParte("NFe: 12 : Código 468  Rejeição: NF-e com EPEC\rPor Favor Aguarde o Compartilhamento do "
                          "Evento EPEC pela Sefaz Nacional e Realize a Trasmissão da NFe Novamente."))
        << textoVisto();
    confere();
}

// An EPEC receipt (124) is neither an authorisation nor a rejection: both notes stay in "P",
// nothing is discarded and one post carries the two.
TEST_F(EnvioNFe, AnEpecBatchSendsEachNoteOnceAndDiscardsNone) {
    nota(11, "D", '4');
    nota(12, "D", '4');
    emContingencia("EPEC");
    lote = {linhaLote({{"chave", chaveNFe(11, '4')}, {"cstat", "124"}, {"xmotivo", "EPEC recebido pelo Sistema"},
                       {"situacao", "ENVIADA"}, {"nnf", "11"}}),
            linhaLote({{"chave", chaveNFe(12, '4')}, {"cstat", "124"}, {"xmotivo", "EPEC recebido pelo Sistema"},
                       {"situacao", "ENVIADA"}, {"nnf", "12"}})};
    gerenciaCarga({11, 12}, enviaComMotivo);
    const auto envios = pedidos("POST", "/ManagerAPIWeb/nfe/envia");
    ASSERT_EQ(envios.size(), 1u);
    const std::string arquivo = decodificado(envios[0]);
    // The first send of an EPEC batch must go without the command that overrides the mode. That
    // command belongs to the resend made while resolving, checked in a later test of this fixture.
    EXPECT_EQ(arquivo.find("ignorarmodo"), std::string::npos);
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/descarta").empty());
    EXPECT_EQ(situacao(11), "P");
    EXPECT_EQ(situacao(12), "P");
    EXPECT_TRUE(viu("NFe: 11 : NFe emitida em Contingência EPEC", ui::clGreen)) << textoVisto();
    EXPECT_TRUE(viu("NFe: 12 : NFe emitida em Contingência EPEC", ui::clGreen));
    confere();
}

TEST_F(EnvioNFe, ASendTheServerRefusesLeavesItsNotesInProcessingForResolve) {
    nota(11, "D");
    nota(12, "D");
    // The refusal is an exception text in the reply to the post. The notes must already be in "P"
    // by then, or the manager would have no trace of a batch whose fate is unclear.
    manager.reply("POST", "/ManagerAPIWeb/nfe/envia", FakeDocServer::excecao("EspdManNFeException", "Lote recusado"));
    gerenciaCarga({11, 12}, [this](TF_eDoc& m) {
        envia(m);
        // These states are checked inside the turn because the resolve pressed below changes them
        // again; after the manager closes, only the final "D" can be seen.
        EXPECT_EQ(situacao(11), "P");
        EXPECT_EQ(situacao(12), "P");
        EXPECT_EQ(m.RichProgresso->Lines().back().color, ui::clRed);

        // The server never saw the notes: the resolve is told so and puts them back in typing. The
        // notes in processing stay ticked.
        porChave[chaveNFe(11)] = linhaChave({{"chave", chaveNFe(11)}, {"situacao", ""}, {"numero", "11"}});
        porChave[chaveNFe(12)] = linhaChave({{"chave", chaveNFe(12)}, {"situacao", ""}, {"numero", "12"}});
        manager.reply("POST", "/ManagerAPIWeb/nfe/resolve",
                      FakeDocServer::excecao("EspdManNFeHandleNotFoundException", "Nota não encontrada"));
        resolve(m);
    });
    EXPECT_EQ(situacao(11), "D");
    EXPECT_EQ(situacao(12), "D");
    // One resolve request for each note of the selection, unlike the send, which groups them. A
    // handle the server does not know needs no discard, so that route stays unused.
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/resolve").size(), 2u);
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/descarta").empty());
    confere();
}

TEST_F(EnvioNFe, ResolveOnlyInNormalModeAndByTheServersAnswer) {
    nota(11, "P");
    nota(12, "P");
    // The last arguments leave CHAVE_ACESSO null in the note's table, so note 13 is in processing
    // without a key. It has no scripted consult line and must still end in "D".
    nota(13, "P", '1', false);
    modoDoServidor("EPEC");
    gerenciaNota(11, [this](TF_eDoc& m) {
        espera(ui::mtWarning, "Atenção! Somente é possível utilizar o Resolve no modo Normal!");
        resolve(m);
    });
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/resolve").empty());
    confere();

    modoDoServidor("Normal");
    for (int id : {11, 12}) porChave[chaveNFe(id)] = linhaChave({{"chave", chaveNFe(id)}, {"situacao", "P"}});
    // The two replies are used in turn: the unknown handle for note 11 and the schema failure for
    // note 12. The checks below depend on that order, since only note 12 is to be discarded and
    // set back to emission form 1.
    manager.script("POST", "/ManagerAPIWeb/nfe/resolve",
                   {FakeDocServer::excecao("EspdManNFeHandleNotFoundException", "x"),
                    FakeDocServer::excecao("EspdManNFeException", "Falha de schema")});
    novaTela();
    gerenciaCarga({11, 12, 13}, resolve);
    EXPECT_EQ(situacao(11), "D");
    EXPECT_EQ(situacao(12), "D");
    EXPECT_EQ(situacao(13), "D");
    const auto descartes = pedidos("POST", "/ManagerAPIWeb/nfe/descarta");
    ASSERT_EQ(descartes.size(), 1u);
    EXPECT_EQ(descartes[0].formulario("chaveNota"), chaveNFe(12));
    EXPECT_EQ(chamadas("setarformaemissao", 12, 1), 1);
    // Note 11 was unknown to the server, so it returns to typing without its emission form being
    // written. Counting with no form given covers a call with any value.
    EXPECT_EQ(chamadas("setarformaemissao", 11), 0);
    EXPECT_TRUE(viu("NFe Resolvida!!"));
    confere();
}

TEST_F(EnvioNFe, AFailedResolveSendsTheNoteBackToTypingUnlessItTimedOutAfterLeaving) {
    // The server answers with an error status: discarded there and back to typing in Normal mode.
    nota(11, "P");
    porChave[chaveNFe(11)] = linhaChave({{"chave", chaveNFe(11)}, {"situacao", "P"}});
    // The 500 is an answer: the server was reached and may hold the note. That is why this case
    // discards there and resets the emission form, while the unreachable server below does
    // neither.
    manager.reply("POST", "/ManagerAPIWeb/nfe/resolve", "erro interno", 500);
    gerenciaNota(11, resolve);
    EXPECT_EQ(situacao(11), "D");
    ASSERT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/descarta").size(), 1u);
    EXPECT_EQ(chamadas("setarformaemissao", 11, 1), 1);
    EXPECT_TRUE(viuVermelho());
    confere();

    // The server answers the opening and the consult and is gone before the resolve: the request
    // never reached it, so the note goes back to typing with nothing to discard at.
    nota(12, "P");
    {
        const std::string linha12 = linhaChave({{"chave", chaveNFe(12)}, {"situacao", "P"}});
        // The first function answers by the text of the request, the second marks the consult as
        // the last one served. The certificate test comes first so that its request gets a date
        // and does not fall through to "NORMAL". The block keeps this server alive until the
        // manager has closed.
        ServidorQueCai cai(
            [this, linha12](const std::string& l) -> std::string {
                if (l.find("GETVENCIMENTOCERTIFICADO") != std::string::npos) return "01/01/2099 00:00:00";
                if (l.find("/nfe/status") != std::string::npos) return statusServico;
                if (l.find("/nfe/consulta") != std::string::npos) return linha12;
                return "NORMAL";
            },
            [](const std::string& l) { return l.find("/nfe/consulta") != std::string::npos; });
        c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_PORTA = :P", {{"P", cai.porta()}});
        // Cleared so that the later count of 0 proves that the whole opening went to the other
        // port, and that no discard was sent to this server instead.
        manager.clearRequests();
        novaTela();
        gerenciaNota(12, resolve);
    }
    EXPECT_EQ(situacao(12), "D");
    EXPECT_EQ(manager.requestCount(), 0u);
    EXPECT_EQ(chamadas("setarformaemissao", 12), 0);
    EXPECT_TRUE(viuVermelho());
    confere();

    // A resolve that left and got no answer in time: the server may be resolving it, it stays in
    // processing.
    nota(13, "P");
    porChave[chaveNFe(13)] = linhaChave({{"chave", chaveNFe(13)}, {"situacao", "P"}});
    // The port goes back to the scripted server, as the one used above is gone by now.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_PORTA = :P", {{"P", manager.port()}});
    net::HttpOptions curto;
    // A short limit keeps the wait for the held reply to 300 ms instead of the fixture's 5000. It
    // is shared by the form class, and `TearDown` takes it off again.
    curto.timeoutMs = 300;
    edoc::manager::TF_eDoc::defineOpcoesHttp(curto);
    novaTela();
    // Only the resolve route is held, so the opening and the key consult are still answered. The
    // request is recorded although its reply is not sent in time, and this is what tells a timeout
    // after leaving from a server that was not reached.
    manager.hold("POST", "/ManagerAPIWeb/nfe/resolve");
    manager.clearRequests();
    gerenciaNota(13, resolve);
    manager.release();
    EXPECT_EQ(situacao(13), "P");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/resolve").size(), 1u);
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/descarta").empty());
    EXPECT_TRUE(viuVermelho());
    confere();
}

TEST_F(EnvioNFe, AResolveReplyOfAParalysedAuthorityIsAppliedThroughTheKeyConsult) {
    nota(11, "P");
    // The key consult names its fields differently from the batch consult: `motivo` and `numero`
    // where the batch has `xmotivo` and `nnf`. A line for one must not be built with the names of
    // the other.
    porChave[chaveNFe(11)] = linhaChave({{"chave", chaveNFe(11)}, {"situacao", "P"}, {"numero", "11"}});
    // The handler changes the consult's answer at the moment the resolve arrives. Before it the
    // note reads "P", after it "AUTORIZADA", so the note can reach "A" only if the manager
    // consults the key again after the resolve.
    manager.handle("POST", "/ManagerAPIWeb/nfe/resolve", [this](const RequisicaoDoc&) {
        porChave[chaveNFe(11)] = linhaChave({{"nprotenvio", "777"}, {"chave", chaveNFe(11)}, {"cstat", "100"},
                                             {"motivo", "Autorizado"}, {"situacao", "AUTORIZADA"},
                                             {"dtAutorizacao", "06/03/2024 08:00:00"}, {"numero", "11"}});
        zvtest::Reply r;
        r.body = "108 - Serviço Paralisado Momentaneamente";
        return r;
    });
    manager.reply("GET", "/ManagerAPIWeb/nfe/xml", "<nfeProc/>");
    gerenciaNota(11, resolve);
    EXPECT_EQ(situacao(11), "A");
    // The reply's text about the paralysed service must not reach the clerk's log, since the note
    // turned out to be authorised. The stem is searched for, so other endings of the word are
    // caught too.
    EXPECT_FALSE(viuParte("Paralisad")) << textoVisto();
    confere();
}

TEST_F(EnvioNFe, AnEpecNoteMetWhileResolvingIsDiscardedAndSentAgainIgnoringTheMode) {
    nota(11, "P", '4');
    porChave[chaveNFe(11, '4')] =
        linhaChave({{"chave", chaveNFe(11, '4')}, {"cstat", "124"}, {"motivo", "EPEC autorizado"},
                    {"situacao", "RECEBIDA"}, {"numero", "11"}});
    manager.reply("POST", "/ManagerAPIWeb/nfe/resolve", "OK");
    // The resend is answered as a duplicate and rejected. Unlike the schema rejection 225 in the
    // first test, which returns its note to "D", this one must leave the note in "P".
    lote = {linhaLote({{"chave", chaveNFe(11, '4')}, {"cstat", "204"}, {"xmotivo", "Duplicidade de NF-e"},
                       {"situacao", "REJEITADA"}, {"nnf", "11"}})};
    gerenciaNota(11, resolve);
    ASSERT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/descarta").size(), 1u);
    const auto envios = pedidos("POST", "/ManagerAPIWeb/nfe/envia");
    ASSERT_EQ(envios.size(), 1u);
    const std::string arquivo = decodificado(envios[0]);
    // The command has to close the batch text, so the last 18 characters are compared: 16 for
    // "ignorarmodo=true" and 2 for the line break.
    EXPECT_EQ(arquivo.substr(arquivo.size() - std::string("ignorarmodo=true\r\n").size()), "ignorarmodo=true\r\n");
    EXPECT_EQ(situacao(11), "P");
    confere();
}

TEST_F(EnvioNFe, WithoutTheServerAtTheOpeningNothingIsSentAndAfterARunTheButtonsAreBack) {
    nota(11, "D");
    // The server does not answer the check as the form shows: the process is without control, the
    // failure panel shows and the send and resolve cannot be pressed.
    statusModo = 500;
    gerenciaNota(11, [](TF_eDoc& m) {
        EXPECT_TRUE(m.FSemControle);
        EXPECT_TRUE(m.pnlStatusComunicacaoManager->Visible());
        // A button that cannot be pressed makes the agent throw, so the exception is the proof
        // that the clerk is locked out.
        EXPECT_THROW(envia(m), ui::AgentFailure);
        EXPECT_THROW(resolve(m), ui::AgentFailure);
    });
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/envia").empty());
    confere();

    // Opened again with the server answering: a send refused before its batch gives the buttons back.
    statusModo = 200;
    numeracao = "1";
    novaTela();
    gerenciaNota(11, [](TF_eDoc& m) {
        EXPECT_FALSE(m.FSemControle);
        envia(m);
        // Checked inside the turn, right after the press returns, while the form is still open.
        // The early refusal by automatic numbering is used so that the buttons must come back on
        // that path too, not just after a completed batch.
        EXPECT_TRUE(m.btnEnvia->Enabled());
        EXPECT_TRUE(m.btnResolve->Enabled());
    });
    EXPECT_TRUE(viuParte("automática ativa no ManagerEdoc.", ui::clRed)) << textoVisto();
    EXPECT_EQ(situacao(11), "D");
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/envia").empty());
    confere();
}

TEST_F(EnvioNFe, AStatusRefusedAsTheFormShowsGoesToTheLogInRedAndTheProcessStaysUnderControl) {
    nota(11, "D");
    // The server answers the check, then refuses the status the form asks as it shows.
    statusServico = FakeDocServer::excecao("EspdManNFeException", "Serviço de status indisponível");
    numeracao = "1";
    gerenciaNota(11, [](TF_eDoc& m) {
        EXPECT_FALSE(m.FSemControle);
        EXPECT_FALSE(m.pnlStatusComunicacaoManager->Visible());
        // The log is searched before the press, so the red line found must come from the opening
        // and not from the send that follows.
        bool vermelha = false;
        for (const ui::LogLine& l : m.RichProgresso->Lines())
            vermelha |= l.color == ui::clRed && l.text.find("Serviço de status indisponível") != std::string::npos;
        EXPECT_TRUE(vermelha);
        // Envia is not refused as without control: it reaches the numbering check of the send.
        envia(m);
    });
    EXPECT_TRUE(viuParte("automática ativa no ManagerEdoc.", ui::clRed)) << textoVisto();
    confere();
}

TEST_F(EnvioNFe, TheEntryCategoryMustHaveAReversalMovementWhenItDoesNotMoveStock) {
    // The reversal movement type is left null at first, which together with 'N' for stock makes
    // the category refuse the send. The same row is completed further down.
    c.s().execute("INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO,"
                  " ATUALIZA_ESTOQUE_ENTRADA) VALUES (40, 'DEVOLUCAO', 'N')");
    // Entry notes of the category; a third of the same category leaves the company.
    for (int id : {11, 12, 13}) {
        nota(id, "D");
        c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ORIGEM = 'ES', CATEGORIA = 40, TIPO_DOCUMENTO = :T"
                      " WHERE ID_NOTA_FISCAL = :I",
                      {{"T", id == 13 ? 1 : 0}, {"I", id}});
        // VW_NFE2 is filled as a table of its own by `nota`, so the document type must be written
        // here as well; changing NOTA_FISCAL alone would leave the two disagreeing.
        c.s().execute("UPDATE KORVA_NFE.VW_NFE2 SET TIPO_DOCUMENTO = :T WHERE ID_NOTA_FISCAL = :I",
                      {{"T", id == 13 ? 1 : 0}, {"I", id}});
    }
    gerenciaNota(11, envia);
    EXPECT_TRUE(viu("Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de "
                       "Estorno(Saída) na Categoria da Nota!\rCategoria de Entrada: 40-DEVOLUCAO",
                       ui::clRed))
        << textoVisto();
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/envia").empty());
    confere();

    // The exit note is not the category's concern.
    novaTela();
    gerenciaNota(13, envia);
    EXPECT_FALSE(viu("Validando Categoria da Nota de Entrada")) << textoVisto();
    // Requests add up over the openings of a test: 0 after the refusal, 1 after the exit note and
    // 2 after the completed category. A send moved or added here shifts the later counts.
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/envia").size(), 1u);
    confere();

    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET TIPO_MOVIMENTACAO_CANCELAMENTO = 3");
    novaTela();
    gerenciaNota(12, envia);
    EXPECT_TRUE(viu("Categoria da Nota de Entrada Validada!!")) << textoVisto();
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/envia").size(), 2u);
    confere();
}

TEST_F(EnvioNFe, StateWritersNameTheFailedUpdate) {
    nota(11, "D");
    // A row in this table makes the named package routine fail for that note with the given
    // message, so the failure arises inside the database call.
    c.s().execute("INSERT INTO KORVA_NFE.FALHA_PKG_NOTA_FISCAL (ROTINA, ID_NOTA_FISCAL, MENSAGEM)"
                  " VALUES ('validaregratransportadora', 11, 'Transportadora sem regra')");
    gerenciaNota(11, envia);
    // The log line is matched by its heading at position 0 and by the database message anywhere
    // after it, because the database may put text of its own around the message.
    bool nomeada = false;
    for (const auto& l : vistos)
        if (l.color == ui::clRed && l.text.rfind("Problemas na Validação\r", 0) == 0 &&
            l.text.find("Transportadora sem regra") != std::string::npos)
            nomeada = true;
    EXPECT_TRUE(nomeada) << textoVisto();
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/envia").empty());
    confere();
}

}  // namespace
