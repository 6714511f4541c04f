// The NFS-e tab as the clerk works it: the manager opened through its entry point, notes ticked in the
// tab's grid and the buttons pressed. The RPS text in its two layouts as the batch carries it, the reply
// lines of the send, the two-step resolve, the discard, the e-mail and the fixed service status.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bankslips/run/Gerenciador.h"
#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/dialogs/U_eDocSetaChaveNFSe.h"
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/nfse/PassosNFSe.h"
#include "edoc/shipment/Expedicao.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/edoc/DadosBoleto.h"
#include "tests/edoc/FakeDocServer.h"
#include "tests/edoc/nfse_Cenario.h"

using namespace edoctest;

// The send button takes the ticked note and the batch carries its RPS text, line by line; the text
// lands in the note too.
TEST_F(CicloNFSe, GenericBatchCarriesTheRpsTextFromItsKeyTable) {
    nota(45);
    titulo(45, 801, "45-1", "10/04/2024", 321.2);
    const std::string esperado =
        "INCLUIRRPS\n"
        "NUMERORPS=45\n"
        "SERIERPS=1\n"
        "DATAEMISSAO=2024-03-05\n"
        "TIPOTRIBUTACAO=6\n"
        "CODIGOCIDADEPRESTACAO=3502804\n"
        "RAZAOSOCIALTOMADOR=CLIENTE X\n"
        "ENDERECOTOMADOR=RUA B\n"
        "NUMEROTOMADOR=10\n"
        "DESCRICAOCIDADETOMADOR=ARACATUBA\n"
        "CODIGOCIDADETOMADOR=3502804\n"
        "UFTOMADOR=SP\n"
        "PAISTOMADOR=BRASIL\n"
        "TELEFONETOMADOR=1833334444\n"
        "CEPTOMADOR=16010000\n"
        "BAIRROTOMADOR=CENTRO\n"
        "CPFCNPJTOMADOR=11222333000144\n"
        "INSCRICAOESTADUALTOMADOR=ISENTO\n"
        "INSCRICAOMUNICIPALPRESTADOR=98765\n"
        "RAZAOSOCIALPRESTADOR=EMPRESA 1\n"
        "CODIGOTRIBUTACAOMUNICIPIO=1401\n"
        "INSCRICAOMUNICIPALTOMADOR=321\n"
        "VALORPIS=0.22\n"
        "VALORCOFINS=6.00\n"
        "VALORCSLL=3.22\n"
        "VALORIR=4.82\n"
        "VALORINSS=0.00\n"
        "QUANTIDADESERVICOS=2.00\n"
        "DISCRIMINACAOSERVICO=Servico 2\n"
        "VALORUNITARIOSERVICO=160.60\n"
        "ALIQUOTAISS=2.00\n"
        "ISSRETIDO=2\n"
        "IDINTEGRACAO=45\n"
        "DADOSIMPRESSAO=NumeroFatura=45-1|ValorTotalLiquido=321.20|DataVencimentoFatura=10/04/2024|"
        "PrestacaoServ=xxxxx|ValorExtenso=trezentos e vinte e um reais e vinte centavos|EndCobranca=RUA COBRANCA 2|"
        "Observacao=Servico prestado em marco\n"
        "SALVARRPS\n";
    naTela([&](edoc::manager::TF_eDoc& m) {
        marca(m, {45});
        ui::user::press(m, "btnEnvia");
        EXPECT_EQ(lote(), "formato=tx2\r\npadrao=TecnoNFSe\r\nnomecidade=ARACATUBA\r\n" + crlf(esperado));
        const std::string gravado =
            c.s().scalar("SELECT ARQUIVO_TX2 FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 45").asString();
        EXPECT_EQ(gravado.substr(0, 24), "INCLUIRRPS\r\nNUMERORPS=45");
        EXPECT_NE(gravado.find("SALVARRPS\r\n"), std::string::npos);

        // In homologation the provider's municipal registration is the server's test value.
        c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = 2 WHERE CODIGO_EMPRESA = 1");
        emDigitacao();
        marca(m, {45});
        ui::user::press(m, "btnEnvia");
        EXPECT_NE(lote().find("\r\nINSCRICAOMUNICIPALPRESTADOR=555555\r\n"), std::string::npos) << lote();
    });
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfse/envia").size(), 2u);
}

TEST_F(CicloNFSe, BiriguiBatchHasInvoiceBlocksOnlyForSeveralTitlesAndOneBlockPerService) {
    cidade("BIRIGUI");
    nota(45);
    titulo(45, 801, "45-1", "10/04/2024", 160.6);
    titulo(45, 802, "45-2", "10/05/2024", 160.6);
    naTela([&](edoc::manager::TF_eDoc& m) {
        marca(m, {45});
        ui::user::press(m, "btnEnvia");
        std::string t = lote();
        EXPECT_EQ(t.rfind("formato=tx2\r\nnomecidade=BIRIGUI\r\nINCLUIRRPS\r\nNUMERORT=45\r\nCODIGOSERIERT=1\r\n", 0), 0u)
            << t;
        EXPECT_NE(t.find("\r\nNUMERONFD=0\r\n"), std::string::npos);
        EXPECT_NE(t.find("\r\nEMAILTOMADOR=fin@empresa.com.br\r\n"), std::string::npos);
        EXPECT_NE(t.find("\r\nTRIBUTADONOMUNICIPIO=True\r\n"), std::string::npos);
        EXPECT_EQ(t.find("RAZAOTRANSPORTADORA"), std::string::npos);
        EXPECT_NE(t.find("|DataVencimentoFatura=Parcelado|"), std::string::npos) << t;
        const std::string faturas = crlf(
            "SALVARRPS\n"
            "INCLUIRFATURA\nNumFatura=45-1\nVencimentoFatura=10/04/2024\nValorFatura=160.60\nSALVARFATURA\n"
            "INCLUIRFATURA\nNumFatura=45-2\nVencimentoFatura=10/05/2024\nValorFatura=160.60\nSALVARFATURA\n"
            "INCLUIRSERVICO\nQUANTIDADE=1.00\nDESCRICAO=Servico 1\nCODATIVIDADE=1401\nVALORUNITARIO=160.60\n"
            "ALIQUOTA=2.00\nSALVARSERVICO\n"
            "INCLUIRSERVICO\nQUANTIDADE=1.00\nDESCRICAO=Servico 2\nCODATIVIDADE=1401\nVALORUNITARIO=160.60\n"
            "ALIQUOTA=2.00\nSALVARSERVICO\n");
        EXPECT_NE(t.find(faturas), std::string::npos) << t;

        // One title: no invoice block, its due date in the print data.
        c.s().execute("DELETE FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 802");
        emDigitacao();
        marca(m, {45});
        ui::user::press(m, "btnEnvia");
        t = lote();
        EXPECT_EQ(t.find("INCLUIRFATURA"), std::string::npos);
        EXPECT_NE(t.find("|DataVencimentoFatura=10/04/2024|"), std::string::npos) << t;
        EXPECT_NE(t.find("SALVARRPS\r\nINCLUIRSERVICO\r\n"), std::string::npos) << t;
    });
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfse/envia").size(), 2u);
}

TEST_F(CicloNFSe, BatchOfBiriguiCarriesNoStandardLineAndEachLineOpensTheDialogWithItsOwnNote) {
    cidade("BIRIGUI");
    nota(45);
    nota(46);
    handles["45"] = "H45";
    handles["46"] = "H46";
    respostaDescarta = "OK";
    porHandle["H45"] = linha("45", "AUTORIZADA");
    porHandle["H46"] = linha("46", "AUTORIZADA");
    // The server answers the second note first.
    respostaEnvio = "H46|Lote recebido\r\nH45|Lote recebido\r\n";
    std::vector<std::string> numeros;
    naTela([&](edoc::manager::TF_eDoc& m) {
        marca(m, {45, 46});
        dialogoChave(numeros);
        dialogoChave(numeros);
        ui::user::press(m, "btnEnvia");
        EXPECT_TRUE(log("NFSe 45 adicionada ao lote.", ui::clBlack));
    });
    EXPECT_EQ(numeros, (std::vector<std::string>{"46", "45"}));
    const auto envios = pedidos("POST", "/ManagerAPIWeb/nfse/envia");
    ASSERT_EQ(envios.size(), 1u);
    const std::string lote = envios[0].formulario("arquivo");
    EXPECT_EQ(lote.rfind("formato=tx2\r\nnomecidade=BIRIGUI\r\nINCLUIRRPS\r\n", 0), 0u) << lote;
    EXPECT_EQ(lote.find("padrao=TecnoNFSe"), std::string::npos);
    const auto resolves = pedidos("POST", "/ManagerAPIWeb/nfse/resolve");
    ASSERT_EQ(resolves.size(), 2u);
    EXPECT_EQ(resolves[0].formulario("NomeCidade"), "BiriguiSP");
    EXPECT_EQ(resolves[0].formulario("Handle"), "H46");
    EXPECT_EQ(situacao(45), "A");
    EXPECT_EQ(situacao(46), "A");
}

TEST_F(CicloNFSe, ReplyLinesOfTheSend) {
    nota(45);
    nota(46);
    naTela([&](edoc::manager::TF_eDoc& m) {
        // An RPS the server already has is answered by the consult by RPS.
        porRps["123/1"] = linha("45", "AUTORIZADA", "123");
        respostaEnvio = "EXCEPTION|EspdManNFSeJaExiste|O rps(123) da série(1) já existe\r\n";
        marca(m, {45});
        ui::user::press(m, "btnEnvia");
        const auto consultas = pedidos("GET", "/ManagerAPIWeb/nfse/consulta");
        ASSERT_FALSE(consultas.empty());
        const std::string alvo = consultas.back().query;
        const std::string fim = "Filtro=cnpj=12345678000190+and+nrps=123+and+serie=1";
        EXPECT_EQ(alvo.substr(alvo.size() - fim.size()), fim) << alvo;
        EXPECT_EQ(situacao(45), "A");
        EXPECT_EQ(situacao(46), "D");

        // The generic batch names its standard; a first line with an empty handle ends the handling.
        manager.clearRequests();
        emDigitacao();
        respostaEnvio = "|sem handle\r\nH46|Lote recebido\r\n";
        marca(m, {45, 46});
        ui::user::press(m, "btnEnvia");
        EXPECT_NE(lote().find("\r\npadrao=TecnoNFSe\r\n"), std::string::npos);
        EXPECT_TRUE(pedidos("GET", "/ManagerAPIWeb/nfse/consulta").empty());
        EXPECT_EQ(situacao(45), "P");

        // A failing line is logged in red and the next one is handled.
        manager.clearRequests();
        emDigitacao();
        porHandle["H46"] = linha("46", "AUTORIZADA");
        respostaEnvio = "EXCEPTION|EspdManNFSeException|Lote invalido\r\nH46|Lote recebido\r\n";
        std::vector<std::string> numeros;
        dialogoChave(numeros);
        marca(m, {45, 46});
        ui::user::press(m, "btnEnvia");
        EXPECT_TRUE(log("EspdManNFSeException Lote invalido", ui::clRed));
        EXPECT_EQ(numeros, std::vector<std::string>{"46"});
        EXPECT_EQ(situacao(46), "A");
        EXPECT_EQ(situacao(45), "P");
    });
}

// The shipment area's slip step follows the send of the authorised service notes: the module's own slip
// screen stores the slip of the note's exit note's title, with the invoicing's origin.
TEST_F(CicloNFSe, AfterSendTheSlipStepGetsTheSentNotes) {
    nota(45);
    nota(46);  // not sent: no slip
    porHandle["H45"] = linha("45", "AUTORIZADA");
    respostaEnvio = "H45|ok\r\n";
    AreaEdoc area;
    DadosBoleto boletos(c.s());
    boletos.tituloReceber(1045, 545, 3, 9, 341, "", 5);
    boletos.tituloReceber(1046, 546, 3, 9, 341, "", 5);
    boletos.homologa(9, 3);
    std::vector<std::string> numeros;
    naTela([&](edoc::manager::TF_eDoc& m) {
        marca(m, {45});
        dialogoChave(numeros);
        ui::user::press(m, "btnEnvia");
        EXPECT_TRUE(log("Geração dos Boletos Concluída...", ui::clGreen));
    });
    EXPECT_EQ(situacao(45), "A");
    EXPECT_EQ(boletos.titulosComBoleto(), std::vector<double>{1045});
    EXPECT_EQ(c.s().scalar("SELECT ORIGEM FROM KORVA_FIN.TITULO_RECEBER_BOLETO").asString(), "A");
    EXPECT_EQ(bankslips::run::F_eDoc(), nullptr);
}

// "Documentos" on the NFS-e tab previews the current note's slip: with the manager showing its NFS-e
// tab the slip run takes the note's title (key 10) and stores the slip with the manager's origin.
TEST_F(CicloNFSe, DocumentsPreviewTheCurrentNotesSlipByItsTitle) {
    nota(45, "A");
    DadosBoleto boletos(c.s());
    boletos.tituloReceber(1045, 545, 3, 9, 341, "", 5);
    boletos.homologa(9, 3);
    naTela([&](edoc::manager::TF_eDoc& m) { ui::user::press(m, "btnDocumentos"); });
    EXPECT_EQ(boletos.titulosComBoleto(), std::vector<double>{1045});
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE ORIGEM = 'M'").asInt(), 1);
    EXPECT_EQ(boletos.pedidosAoShell(), std::vector<std::string>{"print Merge.pdf"});
    EXPECT_EQ(bankslips::run::F_eDoc(), nullptr);
}

TEST_F(CicloNFSe, ResolveTriesTheIntegrationIdThenTheRps) {
    nota(45, "P");
    nota(46, "P");
    naTela([&](edoc::manager::TF_eDoc& m) {
        // 45: unknown by its integration id, found by RPS.
        porRps["45/1"] = linha("45", "AUTORIZADA");
        // 46: found nowhere.
        marca(m, {45, 46});
        ui::user::press(m, "btnResolve");
        EXPECT_EQ(situacao(45), "A");
        EXPECT_EQ(situacao(46), "D");
        EXPECT_TRUE(log("  NFSe não localizada, envie-a novamente...", ui::clBlack));
        EXPECT_TRUE(log("Consultando segunda tentativa......", ui::clBlack));

        // A reply of the server in "PENDENTE" sends the note back to typing, its copy discarded first.
        c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = 46");
        porIntegracao["46"] = {linha("46", "PENDENTE")};
        handles["46"] = "H46";
        manager.clearRequests();
        marca(m, {46});
        ui::user::press(m, "btnResolve");
        EXPECT_EQ(situacao(46), "D");
        const auto descartes = pedidos("POST", "/ManagerAPIWeb/nfse/descarta");
        ASSERT_EQ(descartes.size(), 1u);
        EXPECT_EQ(descartes[0].formulario("NomeCidade"), "Birigui");
        EXPECT_EQ(descartes[0].formulario("handle"), "H46");
    });
}

// A "PENDENTE" reply for a note the server keeps no handle of: the discard fails with the server's
// not-found text, in red, asks no discard and leaves the note in processing.
TEST_F(CicloNFSe, DiscardOfAnUnknownNoteFailsWithTheServersNotFoundText) {
    nota(45, "P");
    porIntegracao["45"] = {linha("45", "PENDENTE")};
    naTela([&](edoc::manager::TF_eDoc& m) {
        marca(m, {45});
        ui::user::press(m, "btnResolve");
        EXPECT_TRUE(log("Problemas ao descartar NFse do Manager e-Doc!NFSe não encontrada no Manager e-Doc! CNPJ "
                        "12345678000190Código Integração: 45",
                        ui::clRed));
    });
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfse/descarta").empty());
    EXPECT_EQ(situacao(45), "P");
}

TEST_F(CicloNFSe, EmailGoesOnlyForIssuedNotesToEachBillingAddress) {
    nota(45);
    naTela([&](edoc::manager::TF_eDoc& m) {
        marca(m, {45});
        // A note in typing is refused, named.
        c.agente.expectMessage(ui::mtWarning,
                               "Para a(s) NFSe(s) 45 selecionada(s) não é permitido envio de email! Somente é "
                               "permitido enviar e-mail de NFSes Autorizadas ou Canceladas! ",
                               ui::DialogButtons{ui::mrOk}, ui::mrOk);
        ui::user::press(m, "btnReenvia");
        confere();

        // A recipient without address is logged.
        c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 45");
        c.agente.expectMessage(ui::mtConfirmation, "Deseja reenviar o email da NFS-e?",
                               ui::DialogButtons{ui::mrYes, ui::mrNo}, ui::mrYes);
        ui::user::press(m, "btnReenvia");
        confere();
        EXPECT_TRUE(log("Não existe email cadastrado para destinatário: CLIENTE X, nota :45", ui::clRed));
        EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfse/email").empty());

        // Two billing addresses: two requests with the note's handle.
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)"
                      " VALUES (1, 7, 'a@cliente.com.br', 'FA')");
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)"
                      " VALUES (2, 7, 'b@cliente.com.br', 'FA')");
        handles["45"] = "H45";
        c.agente.expectMessage(ui::mtConfirmation, "Deseja reenviar o email da NFS-e?",
                               ui::DialogButtons{ui::mrYes, ui::mrNo}, ui::mrYes);
        ui::user::press(m, "btnReenvia");
        confere();
        EXPECT_TRUE(log("Email enviado! Nota: 45 ! Destinatário :CLIENTE X", ui::clGreen));
        EXPECT_TRUE(m.btnEnvia->Enabled());
    });
    const auto envios = pedidos("POST", "/ManagerAPIWeb/nfse/email");
    ASSERT_EQ(envios.size(), 2u);
    EXPECT_EQ(decodificaPercentual(envios[0].body),
              "EmailTomador=a@cliente.com.br\r\nHandle=H45\r\nCNPJ=12345678000190\r\nNomeCidade=ARACATUBA\r\n"
              "Assunto=Envio de Nota de Serviço Eletronica - 45\r\nTexto=Segue em anexo o XML e o PDF da Nota de "
              "Servico Eletronica, numero documento: 45");
    EXPECT_NE(decodificaPercentual(envios[1].body).find("EmailTomador=b@cliente.com.br\r\nHandle=H45"),
              std::string::npos);
}

// The tab's status is shown as the manager opens, fixed, without a request of its own; the mode list
// stays on its first mode and cannot be changed.
TEST_F(CicloNFSe, StatusIsFixedAndAsksNothing) {
    nota(45);
    naTela([&](edoc::manager::TF_eDoc& m) {
        EXPECT_EQ(m.lblAmbiente->Caption(), "Produção");
        EXPECT_EQ(m.lblSefaz->Caption(), "-");
        EXPECT_EQ(m.lblScan->Caption(), "-");
        EXPECT_FALSE(m.comboModo->Enabled());
        EXPECT_EQ(m.comboModo->ItemIndex(), 0);
        EXPECT_FALSE(m.btnAtualizaStatus->Enabled());
        EXPECT_FALSE(m.TimerAtualizaStatus->Enabled());
        EXPECT_FALSE(m.GroupBoxMotivoContingencia->Visible());
    });
    for (const RequisicaoDoc& q : manager.requests())
        EXPECT_TRUE(q.path == "/ManagerAPIWeb/nfse/modo" || q.path == "/ManagerAPIWeb/nfe/modo") << q.path;
}

// The grid's ticks as the tab opens (the notes in typing or processing) are the send's selection.
TEST_F(CicloNFSe, GridSelectionStagesTheTickedRows) {
    nota(45);
    nota(46, "A");
    naTela([&](edoc::manager::TF_eDoc& m) {
        ui::user::press(m, "btnEnvia");
        EXPECT_EQ(m.Q_NFSeSelecionada.RecordCount(), 1);
        EXPECT_TRUE(log("NFSe 45 adicionada ao lote.", ui::clBlack));
        EXPECT_FALSE(log("NFSe 46 adicionada ao lote.", ui::clBlack));
    });
    EXPECT_NE(lote().find("\r\nIDINTEGRACAO=45\r\n"), std::string::npos);
    EXPECT_EQ(lote().find("IDINTEGRACAO=46"), std::string::npos);
}

// The clerk's ticks in the tab's grid decide which notes the e-mail button takes: the note in typing
// unticked and the authorised one ticked, the resend is asked for the authorised one alone.
TEST_F(CicloNFSe, TheRowsTheClerkTicksAreTheOnesTheEmailButtonTakes) {
    nota(45);
    nota(46, "A");
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        auto& m = dynamic_cast<edoc::manager::TF_eDoc&>(tela);
        auto linhaDe = [&m](int id) {
            int n = 1;
            for (m.Q_NFSe.First(); !m.Q_NFSe.Eof(); m.Q_NFSe.Next(), ++n)
                if (m.Q_NFSe.FieldByName("ID_NOTA_FISCAL").AsInteger() == id) return n;
            return 0;
        };
        const int l45 = linhaDe(45), l46 = linhaDe(46);
        ASSERT_GT(l45, 0);
        ASSERT_GT(l46, 0);
        auto marcada = [&m](int id) {
            EXPECT_TRUE(m.Q_NFSe.Locate("ID_NOTA_FISCAL", data::Variant(double(id))));
            return m.Q_NFSe.FieldByName("SEL").AsInteger() == 1;
        };
        if (marcada(45)) ui::user::check(m, "cxGridNFSe", l45, "Sel");
        if (!marcada(46)) ui::user::check(m, "cxGridNFSe", l46, "Sel");
        EXPECT_FALSE(marcada(45));
        EXPECT_TRUE(marcada(46));
        c.agente.expectMessage(ui::mtConfirmation, "Deseja reenviar o email da NFS-e?",
                               ui::DialogButtons{ui::mrYes, ui::mrNo}, ui::mrNo);
        ui::user::press(m, "btnReenvia");
        tela.Close();
    });
    f->gerenciarNFSe(30);
    confere();
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfse/email").empty());
}

TEST_F(CicloNFSe, EntryPointShowsOnlyTheNFSeTabAndKeepsThePrinterPreferenceOnClose) {
    nota(45);
    bool aberto = false;
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        auto& m = dynamic_cast<edoc::manager::TF_eDoc&>(tela);
        aberto = true;
        EXPECT_EQ(m.PageControl1->ActivePage(), m.TabSheetNFSe);
        EXPECT_FALSE(m.TabSheetNFe->TabVisible);
        EXPECT_FALSE(m.TabSheetMDFe->TabVisible);
        EXPECT_FALSE(m.btnComprovante->Visible());
        EXPECT_TRUE(m.Panel4->Visible());
        EXPECT_EQ(m.Height, 600);
        EXPECT_EQ(m.lblAmbiente->Caption(), "Produção");
        EXPECT_EQ(m.Q_NFSe.RecordCount(), 1);
        tela.Close();
    });
    f->gerenciarNFSe(30);
    confere();
    EXPECT_TRUE(aberto);
    const auto certificado = pedidos("GET", "/ManagerAPIWeb/nfse/modo");
    ASSERT_FALSE(certificado.empty());
    EXPECT_NE(certificado[0].query.find("nomecidade=ARACATUBA"), std::string::npos) << certificado[0].query;
    // The user had no preference: one was written when the form closed.
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA.USUARIO_PREFERENCIAS").asInt(), 1);

    // Nothing to manage.
    shell::LimpaClausulaIn(31);
    c.agente.expectMessage(ui::mtWarning, "Nenhum documento eletrônico (Próprio) a ser gerenciado",
                           ui::DialogButtons{ui::mrOk}, ui::mrOk);
    f->gerenciarNFSe(31);
    confere();
}
