// Bank slips after the clerk's "Envia" on the manager opened as its callers open it: the module's own
// slip screen for remittance "SM" (card notes left out, every account homologated), which stores each
// slip's PDF, queues its e-mail, prints the merge through the shell and writes into the manager's log
// while the step lends it the manager; the slip-registration run for "PM" on the module's own client
// against the service as loopback peers (and, where the run's hand-over to the client is read, on a
// stand-in of the client) with its staging keys, criteria, bank numbers and the 150 ms pause on the
// installed clock; and the slips' resend from "Reenvia Email".
#include <sqlite3.h>

#include "bankslips/run/Gerenciador.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Actions.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/ServicoRegistroBoletos.h"
#include "tests/edoc/expedicao_Cenario.h"
#include "tests/platform/print/PrintTestSupport.h"

using namespace edoctest;
namespace sh = edoc::shipment;

namespace {

struct Registro {
    std::vector<std::string> chamadas;
    std::vector<long long> instantes;
    std::vector<double> titulos;
    std::string sql;
    std::vector<double> chave9, chave10;
};

struct BoletosAposEnvio : CenarioExpedicao {
    Registro reg;
    sys::ManualClock relogio{46005.5};
    std::unique_ptr<sys::ClockScope> escopo;
    std::unique_ptr<ServicoRegistroBoletos> servico;

    void SetUp() override {
        CenarioExpedicao::SetUp();
        escopo = std::make_unique<sys::ClockScope>(relogio);
        // The registration service as loopback peers of the module's own registration client: a send
        // that reaches the registration is seen there.
        servico = std::make_unique<ServicoRegistroBoletos>(relogio);
        dadosBoleto();
    }
    void TearDown() override {
        CenarioExpedicao::TearDown();
        servico.reset();
        escopo.reset();
    }
    // The module's registration client stood in for, to read what the run hands it at the moment of
    // each call (the titles of the data set, the staging keys 9 and 10, the query's criteria, the
    // pause), which the service on the wire never sees; the run on the real client is
    // RemittancePMReachesTheRegistrationServiceThroughTheModulesClient.
    void clienteRegistroFalso() {
        auto& cli = sh::clientesExpedicao();
        cli.incluiBoletos = [this](data::DataSet& t, data::DataSet&, ui::RichLog*) {
            reg.chamadas.push_back("Inclui");
            reg.instantes.push_back(relogio.millis());
            reg.sql = f->Q_ParametrosPlugBoleto.SQL().Text();
            for (t.First(); !t.Eof(); t.Next()) reg.titulos.push_back(t.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat());
            reg.chave9 = chave(9);
            reg.chave10 = chave(10);
        };
        cli.consultaBoletos = [this](data::DataSet& t, const std::string& sistema, const std::string& origem) {
            reg.chamadas.push_back("Consulta " + sistema + " " + origem + " " + std::to_string(t.RecordCount()));
            reg.instantes.push_back(relogio.millis());
        };
        cli.imprimeBoletos = [this](data::DataSet&, const std::string& acao, ui::RichLog*) {
            reg.chamadas.push_back("Imprime " + acao);
        };
    }
    std::vector<double> chave(int k) {
        std::vector<double> r;
        for (const auto& l : s().query("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = :K ORDER BY NUMERO",
                                       {{"K", k}})
                 .rows)
            r.push_back(l[0].asDouble());
        return r;
    }
    void homologa(int contaCorrente, int especie) {
        s().execute("INSERT INTO KORVA_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA,"
                    " SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO) VALUES (:I, :E, :C, 1)",
                    {{"I", contaCorrente * 10 + especie}, {"E", especie}, {"C", contaCorrente}});
    }
    // A note in typing that the server's batch authorises, with its exit note (number 100 + id, of
    // customer 40, paid by the order's collection kind) and one title of 100,00 due after the clock.
    void notaComTitulo(int id, int especie, int contaCorrente, int titulo, const std::string& nossoNumero = "",
                       std::optional<int> romaneio = std::nullopt, int banco = 341) {
        nota(id, "D");
        lote.push_back(linhaLote({{"chave", chaveNFe(id)}, {"cstat", "100"}, {"xmotivo", "Autorizado o uso da NF-e"},
                                  {"situacao", "AUTORIZADA"}, {"nnf", std::to_string(id)}}));
        notaSaida(id + 100, id, id + 1000, romaneio, "I", 40);
        s().execute("UPDATE KORVA_MAT.NOTA_SAIDA SET SERIE = '1', DATA_EMISSAO = :D, VALOR_TOTAL = 100"
                    " WHERE SEQUENCIAL_NOTA_SAIDA = :S",
                    {{"D", db::Value::dateTime(46005)}, {"S", id + 100}});
        s().execute("UPDATE KORVA_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = :E WHERE SEQUENCIAL_PEDIDO = :P",
                    {{"E", especie}, {"P", id + 100}});
        boletos->tituloReceber(titulo, id + 100, especie, contaCorrente, banco, nossoNumero);
    }
    // What the slip run found as the manager before the clerk's press and after it: the manager lends
    // itself to the run only for its slip step.
    std::vector<bankslips::run::GerenciadorDocumentos*> portas;
    void anotaPorta() { portas.push_back(bankslips::run::F_eDoc()); }
    // The clerk sends note `id` from the manager an invoice screen opened on it, on a form of its own.
    void envia(int id) {
        novaTela();
        gerenciaNota(id, [this](edoc::manager::TF_eDoc& m) {
            anotaPorta();
            ui::user::press(m, "btnEnvia");
            anotaPorta();
        });
    }
    // The clerk sends the notes in typing of the loads `cargas` (they come ticked) as the shipment screen
    // opens the manager on them.
    // `boxes` expects the boxes that follow the press.
    void enviaCargas(const std::vector<int>& cargas, const std::function<void()>& boxes = {}) {
        novaTela();
        naTela([this, boxes](edoc::manager::TF_eDoc& m) {
                   if (boxes) boxes();
                   anotaPorta();
                   ui::user::press(m, "btnEnvia");
                   anotaPorta();
               },
               [this, cargas] {
                   shell::LimpaClausulaIn(14);
                   for (int r : cargas) shell::InsereClausulaIn(14, data::Variant(double(r)));
                   f->gerenciarRomaneio();
               });
    }
    // The log from the send's last blank line on: the slip step's part.
    std::vector<std::string> log() const {
        std::vector<std::string> r;
        for (const auto& l : vistos) r.push_back(l.text);
        return r;
    }
    bool logTem(const std::string& texto, std::optional<ui::Color> cor = std::nullopt) const { return viu(texto, cor); }
    std::vector<std::pair<std::string, ui::Color>> linhas() const {
        std::vector<std::pair<std::string, ui::Color>> r;
        for (const auto& l : vistos) r.emplace_back(l.text, l.color);
        return r;
    }
    std::vector<std::string> logBoletos() const {
        const std::vector<std::string> l = log();
        std::size_t i = l.size();
        for (std::size_t k = 0; k < l.size(); ++k)
            if (l[k] == "Iniciando geração e envio dos Boletos...") i = k == 0 ? 0 : k - 1;
        return std::vector<std::string>(l.begin() + std::ptrdiff_t(i), l.end());
    }
};

// The send reaches the module's own slip screen: the note's title gets its bank number, its slip is
// stored as a PDF with its typeable line, its e-mail is queued with that PDF, and the run's merge is
// printed through the shell; the manager is lent to the run only while the step runs.
TEST_F(BoletosAposEnvio, OwnSlipsAreGeneratedForTheAuthorisedNotesOfAHomologatedAccount) {
    boletos->emailBoletos();
    notaComTitulo(11, 3, 9, 1000);
    notaComTitulo(12, 3, 9, 1001);  // not sent: no slip
    homologa(9, 3);
    envia(11);
    confere();
    EXPECT_EQ(situacao(11), "A");
    EXPECT_EQ(boletos->titulosComBoleto(), std::vector<double>{1000}) << textoVisto();
    const db::ResultSet r = s().query(
        "SELECT B.ORIGEM, B.BOLETO_IMPRESSO, B.VALOR_BOLETO, T.NUMERO_TITULO_BANCO, T.LINHA_DIGITAVEL_BOLETO"
        " FROM KORVA_FIN.TITULO_RECEBER_BOLETO B JOIN KORVA_FIN.TITULO_RECEBER T"
        " ON T.SEQUENCIAL_TITULO_RECEBER = B.SEQUENCIAL_TITULO_RECEBER");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asString(), "A");
    const db::Blob& pdf = r.rows[0][1].asBlob();
    ASSERT_GE(pdf.size(), 4u);
    EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 4), "%PDF");
    EXPECT_EQ(r.rows[0][2].asDouble(), 100);
    EXPECT_EQ(r.rows[0][3].asString(), "501");  // bank 341 numbers its slips from 500
    EXPECT_FALSE(r.rows[0][4].isNull());
    // A send: the e-mail goes with the slip attached.
    EXPECT_EQ(boletos->titulosNotificados(), std::vector<std::string>{"1000"});
    const db::Blob anexo = s().scalar("SELECT ANEXO FROM KORVA.NOTIFICACAO_ANEXO").asBlob();
    EXPECT_EQ(anexo, pdf);
    // No slip was stored before: it is listed, merged and printed.
    EXPECT_EQ(boletos->pedidosAoShell(), std::vector<std::string>{"print Merge.pdf"});
    ASSERT_EQ(sys::shellRecorder().requests().size(), 1u);
    EXPECT_EQ(printtest::PdfPages(sys::shellRecorder().requests()[0].file), 1);
    EXPECT_EQ(logBoletos(), (std::vector<std::string>{"", "Iniciando geração e envio dos Boletos...",
                                                      "Geração dos Boletos Concluída..."}));
    EXPECT_TRUE(logTem("Geração dos Boletos Concluída...", ui::clGreen));
    EXPECT_TRUE(chave(7).empty());
    EXPECT_TRUE(chave(9).empty());
    EXPECT_TRUE(servico->registros().empty());
    EXPECT_EQ(portas, (std::vector<bankslips::run::GerenciadorDocumentos*>{nullptr, nullptr}));

    // A slip the database refuses to store, for the next note sent: logged in red, keys emptied, the
    // manager taken back.
    char* erro = nullptr;
    sqlite3_exec(s().handle(),
                 "CREATE TRIGGER recusa_boleto BEFORE INSERT ON \"KORVA_FIN.TITULO_RECEBER_BOLETO\""
                 " BEGIN SELECT RAISE(ABORT, 'Impressora indisponível'); END",
                 nullptr, nullptr, &erro);
    ASSERT_EQ(erro, nullptr) << erro;
    notaComTitulo(13, 3, 9, 1002);
    portas.clear();
    envia(13);
    EXPECT_TRUE(viuParte("Impressora indisponível", ui::clRed)) << textoVisto();
    EXPECT_EQ(boletos->titulosComBoleto(), std::vector<double>{1000});
    EXPECT_TRUE(chave(7).empty());
    EXPECT_TRUE(chave(9).empty());
    EXPECT_EQ(portas, (std::vector<bankslips::run::GerenciadorDocumentos*>{nullptr, nullptr}));
    confere();
}

// The slip e-mail's missing sender is written into the manager's log through the slip run, once for
// the run; the slips are stored all the same and nothing is queued.
TEST_F(BoletosAposEnvio, AMissingSenderIsLoggedOnceInTheManager) {
    boletos->emailBoletos(false);
    notaComTitulo(11, 3, 9, 1000);
    boletos->tituloReceber(1001, 111, 3, 9);
    homologa(9, 3);
    envia(11);
    confere();
    int vezes = 0;
    for (const auto& [texto, cor] : linhas())
        if (texto == "É necessário informar o email do remetente(Processo Notificação 1) para a NFe 11 série 1") {
            ++vezes;
            EXPECT_EQ(cor, ui::clRed);
        }
    EXPECT_EQ(vezes, 1) << textoVisto();
    EXPECT_TRUE(boletos->titulosNotificados().empty());
    EXPECT_EQ(boletos->titulosComBoleto(), (std::vector<double>{1000, 1001}));
    EXPECT_EQ(portas, (std::vector<bankslips::run::GerenciadorDocumentos*>{nullptr, nullptr}));
}

// A company that e-mails its slips with no notification template: the run says so in the manager's
// log, in red, with no box, and queues nothing.
TEST_F(BoletosAposEnvio, AMissingNotificationTemplateIsLoggedInTheManager) {
    s().execute("UPDATE KORVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1 WHERE CODIGO_EMPRESA = 1");
    notaComTitulo(11, 3, 9, 1000);
    homologa(9, 3);
    envia(11);
    confere();
    EXPECT_TRUE(logTem("Esta empresa não está com parâmetros de Notificação configurados.", ui::clRed)) << textoVisto();
    EXPECT_TRUE(boletos->titulosNotificados().empty());
    EXPECT_EQ(boletos->titulosComBoleto(), std::vector<double>{1000});
}

TEST_F(BoletosAposEnvio, CardNotesGetNoScreenAndNoLog) {
    romaneio(5);
    notaComTitulo(11, 4, 9, 1000, "", 5);
    notaComTitulo(12, 4, 9, 1001, "", 5);
    homologa(9, 4);
    enviaCargas({5});
    confere();
    EXPECT_EQ(situacao(12), "A");
    EXPECT_TRUE(boletos->titulosComBoleto().empty());
    EXPECT_TRUE(boletos->pedidosAoShell().empty());
    EXPECT_TRUE(logBoletos().empty()) << testing::PrintToString(log());
    EXPECT_TRUE(chave(7).empty());
}

TEST_F(BoletosAposEnvio, AnAccountNotHomologatedStopsTheWholeRun) {
    romaneio(5);
    notaComTitulo(11, 3, 8, 1000, "", 5);  // account 8 first, not homologated
    notaComTitulo(12, 3, 9, 1001, "", 5);
    homologa(9, 3);
    enviaCargas({5}, [this] {
        espera(ui::mtWarning,
               "ATENÇÃO: Não está homologada a impressão de boleto para a conta 9999-1, espécie de cobrança 00003  e "
               "não será possível a emissão do boleto, por favor, contacte o administrador do sistema!");
    });
    // The check ran on the screen made for the step, which never generated.
    EXPECT_FALSE(logTem("Iniciando geração e envio dos Boletos..."));
    EXPECT_TRUE(boletos->titulosComBoleto().empty());
    EXPECT_TRUE(chave(9).empty());
    confere();
}

TEST_F(BoletosAposEnvio, RemittancePMRegistersTheLoadTabsTitles) {
    clienteRegistroFalso();
    s().execute("UPDATE KORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PM' WHERE SEQUENCIAL_CONTA_CORRENTE = 9");
    romaneio(5);
    notaComTitulo(11, 3, 9, 1000, "", 5);
    notaComTitulo(12, 3, 9, 1001, "", 5);
    notaComTitulo(13, 3, 9, 1002, "", 6);  // another load
    enviaCargas({5});
    confere();
    EXPECT_TRUE(boletos->titulosComBoleto().empty());
    EXPECT_EQ(reg.chamadas,
              (std::vector<std::string>{"Inclui", "Consulta GESTAO_VENDAS E-DOC 2", "Imprime Print"}));
    ASSERT_EQ(reg.instantes.size(), 2u);
    EXPECT_EQ(reg.instantes[1] - reg.instantes[0], 150);
    EXPECT_EQ(reg.titulos, (std::vector<double>{1000, 1001}));
    EXPECT_EQ(reg.chave9, (std::vector<double>{111, 112}));
    EXPECT_NE(reg.sql.find("/*CRITERIO-01(I)*/"), std::string::npos);
    EXPECT_NE(reg.sql.find("/*CRITERIO-00(R)"), std::string::npos);
    // Both titles got their bank numbers, the first one having none.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO_BANCO IS NOT NULL"
                    " AND SEQUENCIAL_TITULO_RECEBER IN (1000, 1001)"),
              2);
    EXPECT_TRUE(logTem("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde...", ui::clBlack));
    for (int k : {9, 10, 12, 13}) EXPECT_TRUE(chave(k).empty()) << k;
    EXPECT_FALSE(f->Q_ParametrosPlugBoleto.Active());
}

// The registration road on the module's own client, its two hosts loopback peers named by the
// settings: each title of the load is registered by a request of its own and keeps the id the service
// gave it, the slips are asked for 150 ms later, fetched and stored, and the batch's PDF is printed.
TEST_F(BoletosAposEnvio, RemittancePMReachesTheRegistrationServiceThroughTheModulesClient) {
    s().execute("UPDATE KORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PM' WHERE SEQUENCIAL_CONTA_CORRENTE = 9");
    romaneio(5);
    notaComTitulo(11, 3, 9, 1000, "", 5);
    notaComTitulo(12, 3, 9, 1001, "", 5);
    notaComTitulo(13, 3, 9, 1002, "", 6);  // another load
    // The slip's text names the title's abatement and the wallet's protest days.
    s().execute("UPDATE KORVA_FIN.BANCO SET OBSERVACAO_BOLETO = '<valor abatimento>. <dias protesto>.'"
                " WHERE CODIGO_BANCO = 341");
    s().execute("UPDATE KORVA_FIN.CARTEIRA SET DIAS_PROTESTO = 5 WHERE CODIGO_CARTEIRA = '109'");
    boletos->fxBoleto.instrucao(1000, 1, "10.50", "A");
    enviaCargas({5});
    confere();
    // Each request carries its title's bank number, drawn before the registration, and its text.
    const std::vector<std::string> corpos = servico->registros();
    ASSERT_EQ(corpos.size(), 2u) << textoVisto();
    for (int i = 0; i < 2; ++i) {
        const std::string numero =
            s().scalar("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T",
                       {{"T", 1000 + i}})
                .asString();
        EXPECT_NE(corpos[i].find("\"TituloNossoNumero\":\"" + numero + "\""), std::string::npos) << corpos[i];
        EXPECT_NE(corpos[i].find("Sujeito a Protesto apos 5 dias do Vencimento"), std::string::npos) << corpos[i];
    }
    EXPECT_NE(corpos[0].find("Conceder Abatimento de R$10,50 sobre o Valor do Titulo"), std::string::npos) << corpos[0];
    EXPECT_EQ(corpos[1].find("Conceder Abatimento"), std::string::npos) << corpos[1];
    ASSERT_EQ(servico->instantes.size(), 3u);
    EXPECT_EQ(servico->instantes[2] - servico->instantes[1], 150);
    const db::ResultSet ids = s().query("SELECT SEQUENCIAL_TITULO_RECEBER, ID_INTEGRACAO_PLUGBOLETO"
                                        " FROM KORVA_FIN.TITULO_RECEBER WHERE ID_INTEGRACAO_PLUGBOLETO IS NOT NULL"
                                        " ORDER BY SEQUENCIAL_TITULO_RECEBER");
    ASSERT_EQ(ids.rows.size(), 2u);
    EXPECT_EQ(ids.rows[0][0].asInt(), 1000);
    EXPECT_EQ(ids.rows[1][0].asInt(), 1001);
    EXPECT_EQ(boletos->titulosComBoleto(), (std::vector<double>{1000, 1001}));
    EXPECT_EQ(boletos->pedidosAoShell(), std::vector<std::string>{"print ZARVENTOPlugBoleto.pdf"});
    EXPECT_TRUE(logTem("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde...", ui::clBlack));
    for (int k : {9, 10, 12, 13}) EXPECT_TRUE(chave(k).empty()) << k;
}

TEST_F(BoletosAposEnvio, TheNFeTabRegistersTheCurrentNotesTitlesAndKeepsStoredBankNumbers) {
    clienteRegistroFalso();
    s().execute("UPDATE KORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PA' WHERE SEQUENCIAL_CONTA_CORRENTE = 9");
    notaComTitulo(11, 3, 9, 1000, "777");
    s().execute("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, CODIGO_EMPRESA,"
                " ID_ESPECIE_COBRANCA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE) VALUES (1001, 50, 1, 3, 341, 9)");
    s().execute("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA)"
                " VALUES (1001, 111)");
    notaComTitulo(12, 3, 9, 1002);
    envia(11);
    confere();
    EXPECT_EQ(reg.titulos, (std::vector<double>{1000, 1001}));
    EXPECT_EQ(reg.chave10, (std::vector<double>{1000, 1001}));
    EXPECT_NE(reg.sql.find("/*CRITERIO-00(I)*/"), std::string::npos);
    EXPECT_NE(reg.sql.find("/*CRITERIO-01(R)"), std::string::npos);
    // The first row has a bank number: none is drawn, not even for the second.
    EXPECT_TRUE(s().scalar("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1001")
                    .isNull());

    // The send opened the slip rows more than once (the remittance type, then the registration): each
    // opening put the design text back first.
    const std::string& sql = reg.sql;
    EXPECT_EQ(sql.find("ORDER BY T.NOTA_SAIDA"), sql.rfind("ORDER BY T.NOTA_SAIDA"));
    EXPECT_NE(sql.find("/*PRG# 9070*/"), std::string::npos);
}

TEST_F(BoletosAposEnvio, AFailedBankNumberIsNamedAndTheOthersGoOn) {
    s().execute("UPDATE KORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PM' WHERE SEQUENCIAL_CONTA_CORRENTE = 9");
    notaComTitulo(11, 3, 9, 1000, "", std::nullopt, 0);  // no bank: no number can be drawn
    s().execute("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, CODIGO_EMPRESA,"
                " ID_ESPECIE_COBRANCA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE) VALUES (1001, 50, 1, 3, 341, 9)");
    s().execute("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA)"
                " VALUES (1001, 111)");
    envia(11);
    confere();
    bool nomeado = false;
    for (const auto& [texto, cor] : linhas())
        if (texto.rfind("Não foi possível gerar o Nosso Número do título 1000", 0) == 0 && cor == ui::clRed) nomeado = true;
    EXPECT_TRUE(nomeado);
    EXPECT_FALSE(s().scalar("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1001")
                     .isNull());
    // The registration went on to the service.
    EXPECT_FALSE(servico->registros().empty());
}

TEST_F(BoletosAposEnvio, AnAccountWithoutRemittanceTypeIsOwnSlips) {
    // No remittance type: the own slip screen.
    notaComTitulo(11, 3, 9, 1000);
    homologa(9, 3);
    envia(11);
    EXPECT_EQ(boletos->titulosComBoleto(), std::vector<double>{1000});
    EXPECT_TRUE(servico->registros().empty());
    // A type of no known kind: neither.
    s().execute("UPDATE KORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'XX' WHERE SEQUENCIAL_CONTA_CORRENTE = 9");
    notaComTitulo(12, 3, 9, 1001);
    envia(12);
    confere();
    EXPECT_EQ(boletos->titulosComBoleto(), std::vector<double>{1000});
    EXPECT_TRUE(servico->registros().empty());
    EXPECT_FALSE(servico->consultou);
}

}  // namespace

// "Reenvia Email" resends: the stored slip of the selected note's title is e-mailed again, no new one
// is made, and nothing is printed (the slip existed already).
TEST_F(BoletosAposEnvio, TheResendButtonResendsTheSlipsOfTheSelectedNote) {
    boletos->emailBoletos();
    notaComTitulo(11, 3, 9, 1000);
    notaComTitulo(12, 3, 9, 1001);  // another note: not resent
    s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 11");
    homologa(9, 3);
    boletos->boletoGuardado(1000, boletos->pdf("guardado"), "Tit1000a.pdf");
    bool habilitado = false;
    gerenciaNota(11, [&](edoc::manager::TF_eDoc& m) {
        espera(ui::mtConfirmation, "Deseja reenviar o email da nota Fiscal eletrônica?", ui::mrNo);
        espera(ui::mtConfirmation, "Deseja reenviar o email dos boletos das nota Fiscal eletrônica?", ui::mrYes);
        anotaPorta();
        ui::user::press(m, "btnReenvia");
        anotaPorta();
        habilitado = m.btnReenvia->Enabled();
    });
    EXPECT_EQ(boletos->titulosNotificados(), std::vector<std::string>{"1000"});
    EXPECT_EQ(s().scalar("SELECT NOME_ARQUIVO FROM KORVA.NOTIFICACAO_ANEXO").asString(), "Tit1000a.pdf");
    EXPECT_EQ(boletos->titulosComBoleto(), std::vector<double>{1000});
    EXPECT_TRUE(boletos->pedidosAoShell().empty());
    EXPECT_TRUE(logTem("Geração dos Boletos Concluída...", ui::clGreen));
    EXPECT_EQ(portas, (std::vector<bankslips::run::GerenciadorDocumentos*>{nullptr, nullptr}));
    EXPECT_TRUE(habilitado);
    confere();
}
