// Imprime and Preview of the manager: server prints and merged PDFs of authorised documents, the
// conference reports of the others, the end messages, the server-printer preference per user, the
// taxable-unit switch, report logos and the small services of the manager.
#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <optional>
#include <string>
#include <vector>

#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/nfse/PassosNFSe.h"
#include "platform/db/Session.h"
#include "platform/print/PngDevice.h"
#include "platform/print/PrinterDevice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/sys/Clipboard.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/forms/U_Preview.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/edoc/FakeDocServer.h"

using namespace edoctest;

namespace {

cairo_status_t acrescenta(void* destino, const unsigned char* dados, unsigned int n) {
    static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(dados), n);
    return CAIRO_STATUS_SUCCESS;
}

// A one-page PDF.
std::string umPdf() {
    std::string bytes;
    cairo_surface_t* s = cairo_pdf_surface_create_for_stream(acrescenta, &bytes, 200, 200);
    cairo_t* cr = cairo_create(s);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
    return bytes;
}

std::string chave(int id) {
    std::string k = "3524031234567800019055001000000" + std::to_string(100 + id);
    while (k.size() < 44) k += "0";
    return k.substr(0, 44);
}

struct Impressao : ::testing::Test {
    CenarioEdoc c;
    FakeDocServer manager;
    ui::Freed<edoc::manager::TF_eDoc> f;
    sys::ManualClock relogio{45356.0};  // 05/03/2024, 14:30:00 set below
    std::optional<sys::ClockScope> escopo;

    void SetUp() override {
        escopo.emplace(relogio);
        relogio.setNow(45356.0 + (14.0 * 3600 + 30 * 60) / 86400.0);
        sys::shellRecorder().clear();
        sys::shellRecorder().setAccept(true);
        print::PrintJobLog::Instance().Clear();
        net::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.timeoutMs = 5000;
        edoc::manager::TF_eDoc::defineOpcoesHttp(o);
        c.empresa(1, manager);
        c.s().execute("UPDATE KORVA_FIS.EMPRESA SET CIDADE = 'ARACATUBA' WHERE CODIGO_EMPRESA = 1");
        c.s().execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, NFE_TARJA_CANCELADA,"
                      " IMPRIME_DOCUMENTO_PDF) VALUES (1, 1, 0, 0)");
        edoc::nfse::RegistraNFSe();
        manager.reply("GET", "/ManagerAPIWeb/nfe/modo", "OK");
        f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
        ASSERT_TRUE(f->cliente().setarParametrosEDoc(1));
    }
    void TearDown() override {
        f.reset();
        edoc::manager::TF_eDoc::defineOpcoesHttp(std::nullopt);
        edoc::manager::InstalaTabKind(edoc::manager::TipoAba::NFSe, nullptr);
        edoc::cancel::passosCancelamento() = {};
        edoc::nfse::passosNFSe() = {};
        edoc::manager::ganchos() = {};
        escopo.reset();
    }

    void parametros(int tarja, int pdf) {
        c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET NFE_TARJA_CANCELADA = :T, IMPRIME_DOCUMENTO_PDF = :P",
                      {{"T", tarja}, {"P", pdf}});
    }
    // Notes shown in a shipment-like grid (every one ticked), the tab the notes' flows read.
    void notas(const std::vector<std::pair<int, std::string>>& lista) {
        c.s().execute("CREATE TABLE IF NOT EXISTS GRADE_NOTAS (ID_NOTA_FISCAL NUMBER, SEQUENCIAL_ROMANEIO NUMBER,"
                      " NUMERO_DOCUMENTO NUMBER, REENTREGA VARCHAR2(3), SITUACAO VARCHAR2(1), SEL NUMBER,"
                      " CODIGO_EMPRESA NUMBER)");
        for (const auto& [id, situacao] : lista) {
            c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE,"
                          " SITUACAO, FORMA_EMISSAO, CHAVE_ACESSO, NOME_DEST, VALOR_TOTAL)"
                          " VALUES (:I, 1, :I, 1, :S, 1, :K, 'CLIENTE X', 10)",
                          {{"I", id}, {"S", situacao}, {"K", chave(id)}});
            c.s().execute("INSERT INTO GRADE_NOTAS VALUES (:I, 1, :I, 'Não', :S, 1, 1)", {{"I", id}, {"S", situacao}});
        }
        f->Q_Romaneio.Close();
        f->Q_Romaneio.SQL().SetText(
            "SELECT ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO, NUMERO_DOCUMENTO, REENTREGA, SITUACAO, SEL, CODIGO_EMPRESA"
            " FROM GRADE_NOTAS ORDER BY NUMERO_DOCUMENTO");
        f->Q_Romaneio.Open();
        pagina(f->TabSheetRomaneio);
    }
    // CT-e shown in the loose CT-e grid, every one ticked.
    void ctes(const std::vector<std::tuple<int, std::string, int, int>>& lista) {
        c.s().execute("CREATE TABLE IF NOT EXISTS GRADE_CTE (SEL NUMBER, ID_CTE NUMBER, NUMERO_DOCUMENTO NUMBER,"
                      " SITUACAO VARCHAR2(2), CODIGO_EMPRESA NUMBER)");
        for (const auto& [id, situacao, forma, manual] : lista) {
            c.s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, SITUACAO,"
                          " FORMA_EMISSAO, CHAVE_ACESSO, NOME_DEST, DOCUMENTO_MANUAL, VALOR_PREST_SERVICO_TOTAL)"
                          " VALUES (:I, 1, :I, '1', :S, :F, :K, 'TOMADOR', :M, 99.5)",
                          {{"I", id}, {"S", situacao}, {"F", forma}, {"K", chave(id)}, {"M", manual}});
            c.s().execute("INSERT INTO GRADE_CTE VALUES (1, :I, :I, :S, 1)", {{"I", id}, {"S", situacao}});
        }
        f->Q_Cte.Close();
        f->Q_Cte.SQL().SetText("SELECT SEL, ID_CTE, NUMERO_DOCUMENTO, SITUACAO, CODIGO_EMPRESA FROM GRADE_CTE"
                               " ORDER BY NUMERO_DOCUMENTO");
        f->Q_Cte.Open();
        pagina(f->TabSheetCTe);
    }
    // The manager shows the page of the one kind of document it was opened on, as its entry leaves it;
    // the clerk clicks its tab.
    void pagina(ui::TabSheet* aba) {
        for (ui::TabSheet* t : f->PageControl1->Pages()) t->TabVisible = t == aba;
        f->Show();
        ui::user::tab(*f, aba->Name());
    }
    void mdfe(int id, const std::string& situacao, int forma = 1) {
        c.s().execute("INSERT INTO KORVA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SERIE, SITUACAO_MDFE,"
                      " SITUACAO_FECHAMENTO, FORMA_EMISSAO, CHAVE_ACESSO) VALUES (:I, 1, :I, '1', :S, 'F', :F, :K)",
                      {{"I", id}, {"S", situacao}, {"F", forma}, {"K", chave(id)}});
        shell::InsereClausulaIn(16, data::Variant(double(id)));
    }
    void abaMDFe() {
        // The grid's tick and id columns (the MDF-e tab's own layout may show more).
        ui::GridColumn sel, id;
        sel.Caption = "Sel";
        sel.FieldName = "SEL";
        id.Caption = "ID";
        id.FieldName = "ID_MDFE";
        f->cxGridMDFe->Columns = {sel, id};
        f->Q_MDFe.Close();
        f->Q_MDFe.Open();
        pagina(f->TabSheetMDFe);
    }
    std::vector<RequisicaoDoc> pedidos(const std::string& metodo, const std::string& caminho) const {
        std::vector<RequisicaoDoc> r;
        for (const RequisicaoDoc& q : manager.requests())
            if (q.method == metodo && q.path == caminho) r.push_back(q);
        return r;
    }
    void espera(ui::DialogKind tipo, const std::string& texto) {
        c.agente.expectMessage(tipo, texto, ui::DialogButtons{ui::mrOk}, ui::mrOk);
    }
    // The next preview window: its report and the first page's text.
    void preview(std::string& nome, std::string& pagina) {
        c.agente.expectForm("TF_Preview", [&nome, &pagina](ui::Form& d) {
            auto& p = static_cast<shell::forms::TF_Preview&>(d);
            nome = p.ppViewer1->Report->name;
            if (p.ppViewer1->PageCount() > 0) pagina = p.ppViewer1->Device.PageAt(1).text;
            ui::user::press(d, "B_Sair");
        });
    }
    void confere() { EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()); }
};

}  // namespace

TEST_F(Impressao, CTePrintAsksTheServerForTheAuthorisedOneAndNamesTheTypedOne) {
    ctes({{14, "A", 1, 0}, {15, "D", 1, 0}});
    manager.reply("GET", "/ManagerAPIWeb/cte/imprime", "OK");
    espera(ui::mtWarning, "Os Documentos 15 não serão impressos pois não se encontram Autorizados, Cancelados ou "
                          "Denegados!\rOS outros Documentos Selecionados foram impressos!");
    f->imprimeFacade();
    confere();
    const auto r = pedidos("GET", "/ManagerAPIWeb/cte/imprime");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].query, "ChaveNota=" + chave(14) + "&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1");
    EXPECT_TRUE(f->btnImprime->Enabled());

    // Nothing ticked.
    c.s().execute("UPDATE GRADE_CTE SET SEL = 0");
    f->Q_Cte.Close();
    f->Q_Cte.Open();
    espera(ui::mtWarning, "Nenhum Documento Selecionado para ser Impresso!");
    f->imprimeFacade();
    confere();
}

TEST_F(Impressao, NFePdfPrintMergesTheFetchedFilesAndSendsThemToThePrintVerb) {
    parametros(0, 1);
    notas({{1, "A"}, {2, "A"}, {3, "A"}});
    const std::string pdf = umPdf();
    std::vector<std::string> enderecos;
    for (int id : {1, 2, 3}) enderecos.push_back(manager.pdf("danfe" + std::to_string(id), pdf));
    manager.handle("GET", "/ManagerAPIWeb/nfe/imprime", [&](const RequisicaoDoc& q) {
        zvtest::Reply r;
        const std::string k = q.consulta("ChaveNota");
        for (int id : {1, 2, 3})
            if (k == chave(id)) r.body = enderecos[id - 1];
        return r;
    });
    espera(ui::mtInformation, "Documentos impressos na impressora padrão!");
    f->imprimeFacade();
    confere();
    const auto r = pedidos("GET", "/ManagerAPIWeb/nfe/imprime");
    ASSERT_EQ(r.size(), 3u);
    for (int id : {1, 2, 3}) EXPECT_EQ(r[id - 1].query, "ChaveNota=" + chave(id) + "&url=1&ModoImpressao=PDF");
    std::size_t buscas = 0;
    for (const RequisicaoDoc& q : manager.requests())
        if (q.path.find("danfe") != std::string::npos) ++buscas;
    EXPECT_EQ(buscas, 3u);
    ASSERT_EQ(sys::shellRecorder().requests().size(), 1u);
    const sys::ShellRequest& pedido = sys::shellRecorder().requests()[0];
    EXPECT_EQ(pedido.verb, "print");
    const std::string nome = "Danfe05032024143000.pdf";
    EXPECT_EQ(pedido.file.substr(pedido.file.size() - nome.size()), nome);
    // The taxable-unit switch went first.
    ASSERT_FALSE(pedidos("GET", "/ManagerAPIWeb/nfe/modo").empty());
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/nfe/modo").back().query, "ImprimirUnidadeTributada=0");

    // An address of another scheme is never fetched; that note is named, the others printed.
    sys::shellRecorder().clear();
    enderecos[1] = "file:///etc/passwd";
    espera(ui::mtWarning, "Os Documentos 2 não foram impressos pois o Manager e-Doc não entregou ou recusou a "
                          "impressão!\rOS outros Documentos Selecionados foram impressos!");
    f->imprimeFacade();
    confere();
    EXPECT_EQ(sys::shellRecorder().requests().size(), 1u);
}

TEST_F(Impressao, PreviewOfACancelledNoteNeedsTheCancelledStamp) {
    notas({{9, "C"}});
    espera(ui::mtWarning, "ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!");
    f->previewFacade();
    confere();

    parametros(1, 0);
    std::string nome, pagina;
    preview(nome, pagina);
    f->previewFacade();
    confere();
    EXPECT_EQ(nome, "Relatorio");
    EXPECT_EQ(f->Relatorio->Find("ppLabel75")->text, "Documento");
    EXPECT_EQ(f->Relatorio->Find("ppLabel76")->text, " ");
    EXPECT_EQ(f->Relatorio->Find("ppLabel77")->text, "Cancelado");
    EXPECT_NE(pagina.find("CLIENTE X"), std::string::npos) << pagina;
    EXPECT_TRUE(f->btnPreview->Enabled());

    // A note in typing is shown for conference.
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D'");
    preview(nome, pagina);
    f->previewFacade();
    confere();
    EXPECT_EQ(f->Relatorio->Find("ppLabel76")->text, "para");
    EXPECT_EQ(f->Relatorio->Find("ppLabel77")->text, "Conferência");
}

TEST_F(Impressao, CTePreviewChoosesTheLayoutByTheDocument) {
    ctes({{20, "D", 1, 1}, {21, "D", 1, 0}, {22, "D", 5, 0}});
    c.s().execute("INSERT INTO KORVA_FIS.CTE_DOCUMENTO (ID_CTE_DOCUMENTO, ID_CTE, NUMERO, CHAVE_NFE, DESCRICAO,"
                  " EMITENTE_CPF_CNPJ) VALUES (1, 21, '77', NULL, 'Nota fiscal 77', '11222333000144')");
    const std::string endereco = manager.pdf("dacte22", umPdf());
    manager.reply("GET", "/ManagerAPIWeb/cte/imprime", endereco);
    std::string nome1, pagina1, nome2, pagina2;
    preview(nome1, pagina1);
    preview(nome2, pagina2);
    f->previewFacade();
    confere();
    EXPECT_EQ(nome1, "DacteConferencia");
    EXPECT_EQ(nome2, "ppRCT");
    EXPECT_EQ(f->DacteConferencia->Find("ppLabelPagina")->text, "1/1");
    // Without the NF-e key, the document's description and its issuer's document show.
    EXPECT_FALSE(f->DacteConferencia->Find("ppLabelChaveNFe")->visible);
    EXPECT_TRUE(f->DacteConferencia->Find("ppLabelDescricaoDocumento")->visible);
    EXPECT_EQ(f->DacteConferencia->Find("ppLabelCpfCnpjEmitente")->text, "11222333000144");
    const auto r = pedidos("GET", "/ManagerAPIWeb/cte/imprime");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].query, "ChaveNota=" + chave(22) + "&url=1");
    ASSERT_EQ(sys::shellRecorder().requests().size(), 1u);
    EXPECT_EQ(sys::shellRecorder().requests()[0].verb, "open");
    EXPECT_NE(sys::shellRecorder().requests()[0].file.find("Dactes05032024143000.pdf"), std::string::npos);

    // With the key, the key shows instead.
    c.s().execute("UPDATE KORVA_FIS.CTE_DOCUMENTO SET CHAVE_NFE = :K", {{"K", chave(77)}});
    c.s().execute("DELETE FROM GRADE_CTE WHERE ID_CTE <> 21");
    f->Q_Cte.Close();
    f->Q_Cte.Open();
    preview(nome1, pagina1);
    f->previewFacade();
    confere();
    EXPECT_TRUE(f->DacteConferencia->Find("ppLabelChaveNFe")->visible);
    EXPECT_EQ(f->DacteConferencia->Find("ppLabelChaveNFe")->text, chave(77));
    EXPECT_FALSE(f->DacteConferencia->Find("ppLabelDescricaoDocumento")->visible);
}

TEST_F(Impressao, PrinterPreferenceOfTheUser) {
    c.s().execute("INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, USERNAME, ID_ENTIDADE)"
                  " SELECT 1, UPPER(TRIM(USER)), 33 FROM DUAL");
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET IMPRESSORAS_EDOC = 'A; ;B'");
    f->Q_Parametros.ParamByName("CODIGO_EMPRESA").SetValue(data::Variant(1));
    f->Q_Parametros.Open();
    // No row: one is written on close, not using the server's printers.
    f->Show();
    EXPECT_FALSE(f->CheckUtilizaImpressaoEdoc->Checked());
    EXPECT_FALSE(f->ComboBoxImpressoras->Visible());
    EXPECT_EQ(f->impressoraEdocSelecionada(), "");
    f->Close();
    db::ResultSet rs = c.s().query("SELECT ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE"
                                   " FROM KORVA.USUARIO_PREFERENCIAS");
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.at(0, "UTILIZA_IMPRESSAO_EDOC").asInt(), 0);
    EXPECT_TRUE(rs.at(0, "IMPRESSORA").isNull());
    EXPECT_EQ(rs.at(0, "ID_ENTIDADE").asInt(), 33);
    EXPECT_EQ(rs.at(0, "ID_USUARIO_PREFERENCIAS").asInt(), 1);

    // Stored "B" with the server's printers: the list holds A and B, B chosen, its line in the texts.
    c.s().execute("UPDATE KORVA.USUARIO_PREFERENCIAS SET UTILIZA_IMPRESSAO_EDOC = 1, IMPRESSORA = 'B'");
    f->Show();
    EXPECT_TRUE(f->CheckUtilizaImpressaoEdoc->Checked());
    EXPECT_EQ(f->ComboBoxImpressoras->Items, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(f->ComboBoxImpressoras->ItemIndex(), 1);
    EXPECT_EQ(f->impressoraEdocSelecionada(), "B");
    edoc::TNFe n;
    f->incluirImpressoraTX2(n);
    EXPECT_EQ(n.NFe, std::vector<std::string>{"IMPRESSORA=B"});
    // The first entry is the server's default: no line.
    f->ComboBoxImpressoras->SetItemIndex(0);
    n.NFe.clear();
    f->incluirImpressoraTX2(n);
    EXPECT_TRUE(n.NFe.empty());
    EXPECT_EQ(f->impressoraEdocSelecionada(), "");
    // Unticked: no printer whatever the list shows, and the row keeps it on close.
    ui::user::press(*f, "CheckUtilizaImpressaoEdoc");
    EXPECT_FALSE(f->CheckUtilizaImpressaoEdoc->Checked());
    EXPECT_EQ(f->impressoraEdocSelecionada(), "");
    f->Close();
    rs = c.s().query("SELECT UTILIZA_IMPRESSAO_EDOC, IMPRESSORA FROM KORVA.USUARIO_PREFERENCIAS");
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.at(0, "UTILIZA_IMPRESSAO_EDOC").asInt(), 0);
    EXPECT_TRUE(rs.at(0, "IMPRESSORA").isNull());
}

TEST_F(Impressao, MDFePreviewMergesTheAvailableManifestsAndNamesTheRefusedOne) {
    mdfe(5, "A");
    mdfe(6, "D", 2);
    mdfe(7, "D");
    abaMDFe();
    const std::string endereco = manager.pdf("damdfe", umPdf());
    manager.reply("GET", "/ManagerAPIWeb/mdfe/imprime", endereco);
    espera(ui::mtWarning, "Os Documentos 7 não serão impressos pois não se encontram Autorizados, Cancelados ou "
                          "Denegados!\rOS outros Documentos Selecionados foram impressos!");
    f->previewFacade();
    confere();
    const auto r = pedidos("GET", "/ManagerAPIWeb/mdfe/imprime");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].query, "ChaveNota=" + chave(5) + "&Url=1");
    ASSERT_EQ(sys::shellRecorder().requests().size(), 1u);
    EXPECT_EQ(sys::shellRecorder().requests()[0].verb, "open");
    EXPECT_NE(sys::shellRecorder().requests()[0].file.find("MDFe05032024143000.pdf"), std::string::npos);

    // An error reply stops the preview before any fetch, the buttons enabled again.
    sys::shellRecorder().clear();
    manager.clearRequests();
    manager.reply("GET", "/ManagerAPIWeb/mdfe/imprime", FakeDocServer::excecao("EspdManMDFeException", "sem PDF"));
    f->previewFacade();
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/mdfe/imprime").size(), 1u);
    EXPECT_EQ(manager.requests().size(), 1u);
    EXPECT_TRUE(sys::shellRecorder().requests().empty());
    EXPECT_TRUE(f->btnPreview->Enabled());
    confere();
}

TEST_F(Impressao, TaxableUnitSwitchFollowsTheItemsAndTheInstallation) {
    c.s().execute("INSERT INTO KORVA_NFE.VW_ITEM_NFE2 (ID_ITEM_NOTA, ID_NOTA_FISCAL, UNIDADE_COMERCIAL, UNIDADE)"
                  " VALUES (1, 1, 'KG', 'KG')");
    shell::LimpaClausulaIn(1);
    shell::InsereClausulaIn(1, data::Variant(1.0));
    f->configurarUnidadeTributadaImpressao();
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/nfe/modo").back().query, "ImprimirUnidadeTributada=0");
    c.s().execute("INSERT INTO KORVA_NFE.VW_ITEM_NFE2 (ID_ITEM_NOTA, ID_NOTA_FISCAL, UNIDADE_COMERCIAL, UNIDADE)"
                  " VALUES (2, 1, 'CX', 'KG')");
    f->configurarUnidadeTributadaImpressao();
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/nfe/modo").back().query, "ImprimirUnidadeTributada=1");
    c.s().execute("DELETE FROM KORVA_NFE.VW_ITEM_NFE2 WHERE ID_ITEM_NOTA = 2");
    c.s().execute("DELETE FROM KORVA.PARAMETERS");
    c.s().execute("INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('galdoro')");
    f->configurarUnidadeTributadaImpressao();
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/nfe/modo").back().query, "ImprimirUnidadeTributada=1");
    // A server error stops the print.
    manager.reply("GET", "/ManagerAPIWeb/nfe/modo", FakeDocServer::excecao("EspdManNFeException", "modo"));
    EXPECT_ANY_THROW(f->configurarUnidadeTributadaImpressao());
    notas({{1, "A"}});
    manager.clearRequests();
    EXPECT_ANY_THROW(f->imprimeFacade());
    EXPECT_TRUE(pedidos("GET", "/ManagerAPIWeb/nfe/imprime").empty());
    EXPECT_TRUE(f->btnImprime->Enabled());
}

TEST_F(Impressao, ReportLogoIsLoadedOncePerFormAndTheKeyIsCopied) {
    const std::string png = "\x89PNG-um";
    c.s().execute("UPDATE KORVA_FIS.EMPRESA SET LOGOTIPO = :L WHERE CODIGO_EMPRESA = 1", {{"L", png}});
    c.s().execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    f->RelatorioNFSeBeforePrint(nullptr);
    EXPECT_EQ(f->RelatorioNFSe->Find("ppImage5")->picture, png);
    c.s().execute("UPDATE KORVA_FIS.EMPRESA SET LOGOTIPO = 'outro' WHERE CODIGO_EMPRESA = 1");
    f->RelatorioNFSeBeforePrint(nullptr);
    EXPECT_EQ(f->RelatorioNFSe->Find("ppImage5")->picture, png);
    // The freight letter's three images get the logo once; a company without one prints without it.
    print::Report carta;
    print::Band& b = carta.AddBand(print::BandKind::Detail, 40, "ppDetailBand7");
    for (const char* n : {"ppLogoEmpresa", "ppLogoEmpresa1", "ppLogoEmpresa2"})
        b.Add(print::Element::Picture("", 0, 0, 10, 10).Named(n));
    c.s().execute("UPDATE KORVA_FIS.EMPRESA SET LOGOTIPO = NULL WHERE CODIGO_EMPRESA = 1");
    EXPECT_NO_THROW(f->ppDetailBand7BeforePrint(carta));
    EXPECT_TRUE(carta.Find("ppLogoEmpresa2")->picture.empty());

    // "Copiar Chave Acesso" from the NF-e tab's key.
    notas({{3, "A"}});
    f->Q_NFe.Close();
    f->Q_NFe.ParamByName("ID_NOTA_FISCAL").SetValue(data::Variant(3));
    c.s().execute("INSERT INTO KORVA_NFE.VW_NFE2 (ID_NOTA_FISCAL, VISUALIZAR) VALUES (3, 1)");
    f->Q_NFe.Open();
    pagina(f->TabSheetNFe);
    sys::MemoryClipboard area;
    sys::setClipboard(&area);
    // A click on the key shows the item; the key's pop-up menu holds it.
    ui::user::press(*f, "DBText4");
    ui::user::popup(*f, "DBText4");
    ui::user::press(*f, "Copiar Chave Acesso");
    sys::setClipboard(nullptr);
    EXPECT_EQ(area.text(), chave(3));
}

TEST_F(Impressao, SmallServicesOfTheManager) {
    // Open receivables of the notes of key 9.
    c.s().execute("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, DATA_BAIXA)"
                  " VALUES (1, 10, SYSDATE)");
    c.s().execute("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA)"
                  " VALUES (1, 80)");
    shell::InsereClausulaIn(9, data::Variant(80.0));
    EXPECT_TRUE(f->semTitulosReceberEmAberto());
    c.s().execute("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR) VALUES (2, 10)");
    c.s().execute("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA)"
                  " VALUES (2, 80)");
    EXPECT_FALSE(f->semTitulosReceberEmAberto());

    // The closed slaughter tally of a cattle order.
    c.s().execute("INSERT INTO KORVA_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO) VALUES (1, 50)");
    c.s().execute("INSERT INTO KORVA_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, DATA)"
                  " VALUES (1, 50, TO_DATE('01/03/2024', 'DD/MM/YYYY'))");
    c.s().execute("INSERT INTO KORVA_PEC.ACERTO_LOTE (ID_ACERTO, ID_LOTE_ABATE) VALUES (1, 1)");
    c.s().execute("INSERT INTO KORVA_PCP.SIGSIF_APURACAO_ABATE (ID_SIGSIF_APURACAO_ABATE, DATA_ABATE, DATA_FECHAMENTO,"
                  " SITUACAO) VALUES (1, TO_DATE('01/03/2024', 'DD/MM/YYYY'), NULL, 'F')");
    c.s().execute("INSERT INTO KORVA_PCP.SIGSIF_APURACAO_ABATE_LOTE (ID_SIGSIF_APURACAO_ABATE_LOTE,"
                  " ID_SIGSIF_APURACAO_ABATE, ID_LOTE_ABATE) VALUES (1, 1, 1)");
    EXPECT_FALSE(f->existeApuracaoFechadaCompraGado(50));
    c.s().execute("UPDATE KORVA_PCP.SIGSIF_APURACAO_ABATE SET DATA_FECHAMENTO = SYSDATE");
    EXPECT_TRUE(f->existeApuracaoFechadaCompraGado(50));
    EXPECT_TRUE(edoc::manager::ganchos().existeApuracaoFechadaCompraGado(50));

    // The retained ICMS-ST control goes inside the caller's transaction.
    c.s().execute("INSERT INTO KORVA_VEN.CONTROLE_ICMSST_RETIDO (SEQUENCIAL_NOTA_SAIDA, QUANTIDADE) VALUES (80, 1)");
    c.s().startTransaction();
    f->excluirControleICMSSTRetido(80);
    c.s().rollback();
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO").asInt(), 1);
    f->excluirControleICMSSTRetido(80);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO").asInt(), 0);

    // A coupon not transmitted, on the point-of-sale session.
    c.s().execute("INSERT INTO KORVA_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA) VALUES (12, 1)");
    f->setarSituacaoNFCeNaoTransmitida(12);
    EXPECT_EQ(c.s().scalar("SELECT SITUACAO FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = 12").asString(), "B");
}

TEST_F(Impressao, NFSePreviewShowsTheServiceReportWithItsDuplicatesAndItems) {
    c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, SITUACAO,"
                  " FORMA_EMISSAO, NOME_DEST, VALOR_TOTAL) VALUES (45, 1, 45, 1, 'D', 1, 'TOMADOR Y', 80)");
    c.s().execute("INSERT INTO KORVA_NFE.VW_ITEM_NFE2 (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, DESCRICAO, QUANTIDADE,"
                  " VALOR_TOTAL) VALUES (1, 45, 1, 'Consultoria', 2, 80)");
    c.s().execute("INSERT INTO KORVA_NFE.VW_FATURA2 (ID_FATURA, ID_NOTA_FISCAL, NUMERO_DUPLICATA, DATA_VENCIMENTO,"
                  " VALOR_DUPLICATA) VALUES (1, 45, 1, TO_DATE('10/04/2024', 'DD/MM/YYYY'), 80)");
    c.s().execute("INSERT INTO KORVA_NFE.VW_FATURA2 (ID_FATURA, ID_NOTA_FISCAL, NUMERO_DUPLICATA, DATA_VENCIMENTO,"
                  " VALOR_DUPLICATA) VALUES (2, 45, 2, TO_DATE('10/05/2024', 'DD/MM/YYYY'), 0)");
    // The NFS-e grid with the one note ticked.
    c.s().execute("CREATE TABLE GRADE_NFSE (SEL NUMBER, ID_NOTA_FISCAL NUMBER, CODIGO_EMPRESA NUMBER)");
    c.s().execute("INSERT INTO GRADE_NFSE VALUES (1, 45, 1)");
    f->Q_NFSe.SQL().SetText("SELECT SEL, ID_NOTA_FISCAL, CODIGO_EMPRESA FROM GRADE_NFSE");
    f->Q_NFSe.Open();
    pagina(f->TabSheetNFSe);
    std::string nome, pagina;
    preview(nome, pagina);
    f->previewFacade();
    confere();
    EXPECT_EQ(nome, "RelatorioNFSe");
    EXPECT_NE(f->RelatorioNFSe->Find("ppMemoItens")->text.find("Consultoria"), std::string::npos);
    const std::string faturas = f->RelatorioNFSe->Find("ppMemoFaturas")->text;
    EXPECT_NE(faturas.find("2024-04-10"), std::string::npos) << faturas;
    EXPECT_EQ(faturas.find("2024-05-10"), std::string::npos) << "a duplicate without value is left out";
    EXPECT_NE(pagina.find("TOMADOR Y"), std::string::npos) << pagina;
    // Nothing was asked of the server for a note in typing.
    EXPECT_TRUE(pedidos("GET", "/ManagerAPIWeb/nfse/imprime").empty());
}

TEST_F(Impressao, ACancelledNoteWithTheStampIsPrintedByTheModuleTitledCancelled) {
    parametros(1, 0);
    notas({{9, "C"}});
    espera(ui::mtInformation, "Documentos impressos na impressora padrão!");
    f->imprimeFacade();
    confere();
    EXPECT_TRUE(pedidos("GET", "/ManagerAPIWeb/nfe/imprime").empty());
    EXPECT_EQ(f->Relatorio->Find("ppLabel77")->text, "Cancelado");
    const auto jobs = print::PrintJobLog::Instance().Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "DANFE");
    ASSERT_FALSE(jobs[0].pageTexts.empty());
    EXPECT_NE(jobs[0].pageTexts[0].find("Cancelado"), std::string::npos);
}
