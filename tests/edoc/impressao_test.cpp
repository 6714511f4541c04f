// Imprime and Preview of the manager opened as its callers open it, the clerk ticking the rows: server
// prints and merged PDFs of authorised documents, the conference reports of the others, the end
// messages, the server-printer preference per user, the taxable-unit switch, report logos, the
// access-key copy and the closed slaughter tally that stops a cattle order's cancellation.
#include <gtest/gtest.h>

#include <algorithm>

#include <cairo-pdf.h>
#include <cairo.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "edoc/manager/U_eDoc.h"
#include "platform/db/Session.h"
#include "platform/print/PrinterDevice.h"
#include "platform/sys/Clipboard.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/forms/U_Preview.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/edoc/FakeDocServer.h"
#include "tests/edoc/nfse_Cenario.h"

using namespace edoctest;

namespace {

cairo_status_t acrescenta(void* destino, const unsigned char* dados, unsigned int n) {
    static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(dados), n);
    return CAIRO_STATUS_SUCCESS;
}

// A 2x2 PNG image.
std::string umPng() {
    std::string bytes;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2, 2);
    cairo_surface_write_to_png_stream(s, acrescenta, &bytes);
    cairo_surface_destroy(s);
    return bytes;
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
    // The manager's area as the host composes it: the tab kinds, the printer preference, the dialogs.
    std::optional<AreaEdoc> area;
    std::string respostaUnidade = "OK";  // the server's answer to the taxable-unit switch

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
        area.emplace();
        // The server as the openings ask it: the mode, its configuration, the certificate, the status.
        for (const std::string tipo : {"nfe", "cte", "mdfe", "nfse"}) {
            manager.handle("GET", "/ManagerAPIWeb/" + tipo + "/modo", [this, tipo](const RequisicaoDoc& r) {
                zvtest::Reply rep;
                if (r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos)
                    rep.body = "01/01/2099 00:00:00";
                else if (r.query.find("ImprimirUnidadeTributada") != std::string::npos)
                    rep.body = respostaUnidade;
                else if (r.query.find("GetConfig") != std::string::npos || tipo == "mdfe")
                    rep.body = "NumeroAutomatico=0";
                else
                    rep.body = tipo == "nfse" ? "" : "NORMAL";
                return rep;
            });
            manager.reply("GET", "/ManagerAPIWeb/" + tipo + "/status",
                          FakeDocServer::status("Homologação", "Normal", "xxxx Ativo", "xxxx Em operação"));
        }
        f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
    }
    void TearDown() override {
        f.reset();
        edoc::manager::TF_eDoc::defineOpcoesHttp(std::nullopt);
        area.reset();
        escopo.reset();
    }

    void parametros(int tarja, int pdf) {
        c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET NFE_TARJA_CANCELADA = :T, IMPRIME_DOCUMENTO_PDF = :P",
                      {{"T", tarja}, {"P", pdf}});
    }
    // A note of company 1 with its access key.
    void nota(int id, const std::string& situacao, const std::string& destinatario = "CLIENTE X") {
        c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE,"
                      " SITUACAO, FORMA_EMISSAO, CHAVE_ACESSO, NOME_DEST, VALOR_TOTAL)"
                      " VALUES (:I, 1, :I, 1, :S, 1, :K, :N, 10)",
                      {{"I", id}, {"S", situacao}, {"K", chave(id)}, {"N", destinatario}});
    }
    // Notes of load 10, each the exit note of an order the load carries.
    void notas(const std::vector<std::pair<int, std::string>>& lista) {
        if (c.s().scalar("SELECT COUNT(*) FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 10").asInt() == 0)
            c.s().execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, PLACA_VEICULO)"
                          " VALUES (10, 1, 'ABC1234')");
        for (const auto& [id, situacao] : lista) {
            nota(id, situacao);
            c.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA,"
                          " SEQUENCIAL_ROMANEIO) VALUES (:P, :P, 1, 10)",
                          {{"P", 100 + id}});
            c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ID_NOTA_FISCAL,"
                          " SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, SITUACAO)"
                          " VALUES (:S, :S, :I, :S, 1, 10, 'I')",
                          {{"S", 100 + id}, {"I", id}});
        }
    }
    // A service note in typing of a service order for "TOMADOR Y", listed under key 3 as the service
    // orders list it.
    void notaServico(int id) {
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CPF_CNPJ, NOME) VALUES (5, '1', 'TOMADOR Y')");
        c.s().execute("INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO)"
                      " VALUES (4, 'SERVIÇOS')");
        c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE,"
                      " SITUACAO, FORMA_EMISSAO, NOME_DEST, VALOR_TOTAL, ID_ENTIDADE_DEST)"
                      " VALUES (:I, 1, :I, 1, 'D', 1, 'TOMADOR Y', 80, 5)",
                      {{"I", id}});
        c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL,"
                      " SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_EMPRESA) VALUES (:S, :I, 4, 1)",
                      {{"S", 100 + id}, {"I", id}});
        shell::LimpaClausulaIn(3);
        shell::InsereClausulaIn(3, data::Variant(double(id)));
    }
    // Closed CT-e of company 1.
    void ctes(const std::vector<std::tuple<int, std::string, int, int>>& lista) {
        for (const auto& [id, situacao, forma, manual] : lista)
            c.s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, ESPECIE, SITUACAO,"
                          " FORMA_EMISSAO, CHAVE_ACESSO, NOME_DEST, DOCUMENTO_MANUAL, VALOR_PREST_SERVICO_TOTAL, FECHADO)"
                          " VALUES (:I, 1, :I, '1', 'CTe', :S, :F, :K, 'TOMADOR', :M, 99.5, 1)",
                          {{"I", id}, {"S", situacao}, {"F", forma}, {"K", chave(id)}, {"M", manual}});
    }
    // A closed manifest of company 1, listed under key 16 as the MDF-e screens list it.
    void mdfe(int id, const std::string& situacao, int forma = 1) {
        c.s().execute("INSERT INTO KORVA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SERIE, SITUACAO_MDFE,"
                      " SITUACAO_FECHAMENTO, FORMA_EMISSAO, CHAVE_ACESSO) VALUES (:I, 1, :I, '1', :S, 'F', :F, :K)",
                      {{"I", id}, {"S", situacao}, {"F", forma}, {"K", chave(id)}});
        c.s().execute("INSERT INTO KORVA_FIS.V_MDFE (ID_MDFE, CODIGO_EMPRESA, CHAVE_ACESSO, NUMERO_MDFE)"
                      " VALUES (:I, 1, :K, :I)",
                      {{"I", id}, {"K", chave(id)}});
        shell::InsereClausulaIn(16, data::Variant(double(id)));
    }

    // The clerk's turn on the manager shown modally by `abre`, then the window's close box.
    void turno(const std::function<void()>& abre, const std::function<void(edoc::manager::TF_eDoc&)>& vez) {
        bool aberto = false;
        c.agente.expectForm("TF_eDoc", [&aberto, vez](ui::Form& tela) {
            aberto = true;
            vez(static_cast<edoc::manager::TF_eDoc&>(tela));
            tela.Close();
        });
        abre();
        EXPECT_TRUE(aberto) << "the manager did not open";
    }
    // The manager opened on load 10 as a shipment screen opens it (the loads listed under key 14).
    void gerencia(const std::function<void(edoc::manager::TF_eDoc&)>& vez) {
        turno(
            [this] {
                shell::LimpaClausulaIn(14);
                shell::InsereClausulaIn(14, data::Variant(10.0));
                f->gerenciarRomaneio();
            },
            vez);
    }
    // The manager opened on the CT-e `ids` as the CT-e list opens it (key 15).
    void gerenciaCTe(const std::vector<int>& ids, const std::function<void(edoc::manager::TF_eDoc&)>& vez) {
        turno(
            [this, ids] {
                shell::LimpaClausulaIn(15);
                for (int id : ids) shell::InsereClausulaIn(15, data::Variant(double(id)));
                f->gerenciarCTe();
            },
            vez);
    }
    // A person's tick in the Sel cell of each row of `grade` whose `campo` is in `valores`, toggling
    // it whatever it held.
    static void marca(edoc::manager::TF_eDoc& m, const std::string& grade, data::Query& q, const std::string& campo,
                      const std::vector<int>& valores) {
        std::vector<int> linhas;
        int linha = 1;
        for (q.First(); !q.Eof(); q.Next(), ++linha)
            for (int v : valores)
                if (q.FieldByName(campo).AsInteger() == v) linhas.push_back(linha);
        for (int l : linhas) ui::user::check(m, grade, l, "Sel");
    }
    static void marcaNotas(edoc::manager::TF_eDoc& m, const std::vector<int>& ids) {
        marca(m, "DBTVRomaneio", m.Q_Romaneio, "ID_NOTA_FISCAL", ids);
    }
    static void marcaCTe(edoc::manager::TF_eDoc& m, const std::vector<int>& ids) {
        marca(m, "cxGridDBTCTeAvulso", m.Q_Cte, "ID_CTE", ids);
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
    bool habilitado = false;
    gerenciaCTe({14, 15}, [&](edoc::manager::TF_eDoc& m) {
        // The CT-e in typing comes ticked; the clerk ticks the authorised one too.
        marcaCTe(m, {14});
        espera(ui::mtWarning, "Os Documentos 15 não serão impressos pois não se encontram Autorizados, Cancelados ou "
                              "Denegados!\rOS outros Documentos Selecionados foram impressos!");
        ui::user::press(m, "btnImprime");
        habilitado = m.btnImprime->Enabled();

        // Nothing ticked: the tab turns its buttons off, there is nothing to print.
        marcaCTe(m, {14, 15});
        EXPECT_FALSE(ui::user::reachable(m.btnImprime));
    });
    confere();
    const auto r = pedidos("GET", "/ManagerAPIWeb/cte/imprime");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].query, "ChaveNota=" + chave(14) + "&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1");
    EXPECT_TRUE(habilitado);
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
    std::vector<RequisicaoDoc> impressoes, modos;
    std::vector<sys::ShellRequest> verbos;
    gerencia([&](edoc::manager::TF_eDoc& m) {
        ui::user::press(m, "b_SelecionarTodos");
        manager.clearRequests();
        espera(ui::mtInformation, "Documentos impressos na impressora padrão!");
        ui::user::press(m, "btnImprime");
        impressoes = pedidos("GET", "/ManagerAPIWeb/nfe/imprime");
        modos = pedidos("GET", "/ManagerAPIWeb/nfe/modo");
        verbos = sys::shellRecorder().requests();
        // The taxable-unit switch went first.
        ASSERT_FALSE(manager.requests().empty());
        EXPECT_EQ(manager.requests()[0].path, "/ManagerAPIWeb/nfe/modo");

        // An address of another scheme is never fetched; that note is named, the others printed.
        sys::shellRecorder().clear();
        enderecos[1] = "file:///etc/passwd";
        espera(ui::mtWarning, "Os Documentos 2 não foram impressos pois o Manager e-Doc não entregou ou recusou a "
                              "impressão!\rOS outros Documentos Selecionados foram impressos!");
        ui::user::press(m, "btnImprime");
    });
    confere();
    ASSERT_EQ(impressoes.size(), 3u);
    for (int id : {1, 2, 3})
        EXPECT_EQ(impressoes[id - 1].query, "ChaveNota=" + chave(id) + "&url=1&ModoImpressao=PDF");
    std::size_t buscas = 0;
    for (const RequisicaoDoc& q : manager.requests())
        if (q.path.find("danfe") != std::string::npos) ++buscas;
    EXPECT_EQ(buscas, 3u + 2u);
    ASSERT_EQ(verbos.size(), 1u);
    EXPECT_EQ(verbos[0].verb, "print");
    const std::string nome = "Danfe05032024143000.pdf";
    EXPECT_EQ(verbos[0].file.substr(verbos[0].file.size() - nome.size()), nome);
    ASSERT_EQ(modos.size(), 1u);
    EXPECT_EQ(modos[0].query, "ImprimirUnidadeTributada=0");
    EXPECT_EQ(sys::shellRecorder().requests().size(), 1u);
}

TEST_F(Impressao, PreviewOfACancelledNoteNeedsTheCancelledStamp) {
    notas({{9, "C"}});
    std::string nome, pagina;
    gerencia([&](edoc::manager::TF_eDoc& m) {
        marcaNotas(m, {9});
        espera(ui::mtWarning, "ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!");
        ui::user::press(m, "btnPreview");
        confere();

        parametros(1, 0);
        preview(nome, pagina);
        ui::user::press(m, "btnPreview");
        confere();
        EXPECT_EQ(nome, "Relatorio");
        EXPECT_EQ(m.Relatorio->Find("ppLabel75")->text, "Documento");
        EXPECT_EQ(m.Relatorio->Find("ppLabel76")->text, " ");
        EXPECT_EQ(m.Relatorio->Find("ppLabel77")->text, "Cancelado");
        EXPECT_NE(pagina.find("CLIENTE X"), std::string::npos) << pagina;
        EXPECT_TRUE(m.btnPreview->Enabled());

        // A note in typing is shown for conference.
        c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D'");
        preview(nome, pagina);
        ui::user::press(m, "btnPreview");
        EXPECT_EQ(m.Relatorio->Find("ppLabel76")->text, "para");
        EXPECT_EQ(m.Relatorio->Find("ppLabel77")->text, "Conferência");
    });
    confere();
}

TEST_F(Impressao, CTePreviewChoosesTheLayoutByTheDocument) {
    ctes({{20, "D", 1, 1}, {21, "D", 1, 0}, {22, "D", 5, 0}});
    c.s().execute("INSERT INTO KORVA_FIS.CTE_DOCUMENTO (ID_CTE_DOCUMENTO, ID_CTE, NUMERO, CHAVE_NFE, DESCRICAO,"
                  " EMITENTE_CPF_CNPJ) VALUES (1, 21, '77', NULL, 'Nota fiscal 77', '11222333000144')");
    const std::string endereco = manager.pdf("dacte22", umPdf());
    manager.reply("GET", "/ManagerAPIWeb/cte/imprime", endereco);
    std::string nome1, pagina1, nome2, pagina2;
    gerenciaCTe({20, 21, 22}, [&](edoc::manager::TF_eDoc& m) {
        // The three CT-e in typing come ticked.
        preview(nome1, pagina1);
        preview(nome2, pagina2);
        ui::user::press(m, "btnPreview");
        confere();
        EXPECT_EQ(nome1, "DacteConferencia");
        EXPECT_EQ(nome2, "ppRCT");
        EXPECT_EQ(m.DacteConferencia->Find("ppLabelPagina")->text, "1/1");
        // Without the NF-e key, the document's description and its issuer's document show.
        EXPECT_FALSE(m.DacteConferencia->Find("ppLabelChaveNFe")->visible);
        EXPECT_TRUE(m.DacteConferencia->Find("ppLabelDescricaoDocumento")->visible);
        EXPECT_EQ(m.DacteConferencia->Find("ppLabelCpfCnpjEmitente")->text, "11222333000144");
        const auto r = pedidos("GET", "/ManagerAPIWeb/cte/imprime");
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].query, "ChaveNota=" + chave(22) + "&url=1");
        // The merged DACTE is opened, and so is each conference preview's own PDF (two).
        const auto& abertos = sys::shellRecorder().requests();
        ASSERT_EQ(abertos.size(), 3u);
        for (const auto& a : abertos) EXPECT_EQ(a.verb, "open");
        EXPECT_EQ(std::count_if(abertos.begin(), abertos.end(),
                                [](const sys::ShellRequest& a) { return a.file.find("Dactes05032024143000.pdf") != std::string::npos; }),
                  1);

        // With the key, the key shows instead; the clerk leaves only CT-e 21 ticked.
        c.s().execute("UPDATE KORVA_FIS.CTE_DOCUMENTO SET CHAVE_NFE = :K", {{"K", chave(77)}});
        marcaCTe(m, {20, 22});
        preview(nome1, pagina1);
        ui::user::press(m, "btnPreview");
        EXPECT_TRUE(m.DacteConferencia->Find("ppLabelChaveNFe")->visible);
        EXPECT_EQ(m.DacteConferencia->Find("ppLabelChaveNFe")->text, chave(77));
        EXPECT_FALSE(m.DacteConferencia->Find("ppLabelDescricaoDocumento")->visible);
    });
    confere();
}

// Each conference row's own vehicles print under it, the tractor before the trailer.
TEST_F(Impressao, DacteConferenceListsEachCTesVehicles) {
    ctes({{30, "D", 1, 0}, {31, "D", 1, 0}});
    for (auto [id, cte, rodado, placa, uf] : std::vector<std::tuple<int, int, std::string, std::string, std::string>>{
             {1, 30, "00", "ABC1D23", "SP"}, {2, 30, "03", "XYZ9K87", "MS"}, {3, 31, "01", "QWE4R56", "PR"}})
        c.s().execute("INSERT INTO KORVA_FIS.CTE_VEICULO (ID_CTE_VEICULO, ID_CTE, TIPO_RODADO, PLACA_VEICULO, UF,"
                      " RNTRC_PROPRIETARIO) VALUES (:I, :C, :R, :P, :U, '12345678')",
                      {{"I", id}, {"C", cte}, {"R", rodado}, {"P", placa}, {"U", uf}});
    std::string nome, pagina;
    gerenciaCTe({30, 31}, [&](edoc::manager::TF_eDoc& m) {
        preview(nome, pagina);
        ui::user::press(m, "btnPreview");
    });
    confere();
    EXPECT_EQ(nome, "DacteConferencia");
    const auto tracao = pagina.find("Tração"), cavalo = pagina.find("Cavalo Mecânico"), xyz = pagina.find("XYZ9K87"),
               reboque = pagina.find("Reboque"), abc = pagina.find("ABC1D23"), truck = pagina.find("Truck"),
               qwe = pagina.find("QWE4R56");
    for (auto pos : {tracao, cavalo, xyz, reboque, abc, truck, qwe}) ASSERT_NE(pos, std::string::npos) << pagina;
    EXPECT_LT(xyz, abc);
    EXPECT_LT(abc, qwe);
    EXPECT_NE(pagina.find("12345678"), std::string::npos);
    EXPECT_EQ(pagina.find("ABC1D23", abc + 1), std::string::npos) << pagina;
    EXPECT_EQ(pagina.find("QWE4R56", qwe + 1), std::string::npos) << pagina;
}

TEST_F(Impressao, PrinterPreferenceOfTheUser) {
    c.s().execute("INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, USERNAME, ID_ENTIDADE)"
                  " SELECT 1, UPPER(TRIM(USER)), 33 FROM DUAL");
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET IMPRESSORAS_EDOC = 'A; ;B'");
    notas({{1, "A"}});
    manager.reply("GET", "/ManagerAPIWeb/nfe/imprime", "OK");
    // What the server was asked to print on: the printer of each print.
    const auto impressoras = [this] {
        std::vector<std::string> r;
        for (const RequisicaoDoc& q : pedidos("GET", "/ManagerAPIWeb/nfe/imprime")) r.push_back(q.consulta("Impressora"));
        manager.clearRequests();
        return r;
    };
    const auto imprime = [this](edoc::manager::TF_eDoc& m) {
        espera(ui::mtInformation, "Documentos impressos na impressora padrão!");
        ui::user::press(m, "btnImprime");
    };
    // No row: one is written on close, not using the server's printers.
    gerencia([&](edoc::manager::TF_eDoc& m) {
        EXPECT_FALSE(m.CheckUtilizaImpressaoEdoc->Checked());
        EXPECT_FALSE(m.ComboBoxImpressoras->Visible());
        marcaNotas(m, {1});
        manager.clearRequests();
        imprime(m);
        EXPECT_EQ(impressoras(), std::vector<std::string>{""});
    });
    confere();
    db::ResultSet rs = c.s().query("SELECT ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE"
                                   " FROM KORVA.USUARIO_PREFERENCIAS");
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.at(0, "UTILIZA_IMPRESSAO_EDOC").asInt(), 0);
    EXPECT_TRUE(rs.at(0, "IMPRESSORA").isNull());
    EXPECT_EQ(rs.at(0, "ID_ENTIDADE").asInt(), 33);
    EXPECT_EQ(rs.at(0, "ID_USUARIO_PREFERENCIAS").asInt(), 1);

    // Stored "B" with the server's printers: the list holds A and B, B chosen, the server told to print on it.
    c.s().execute("UPDATE KORVA.USUARIO_PREFERENCIAS SET UTILIZA_IMPRESSAO_EDOC = 1, IMPRESSORA = 'B'");
    gerencia([&](edoc::manager::TF_eDoc& m) {
        EXPECT_TRUE(m.CheckUtilizaImpressaoEdoc->Checked());
        EXPECT_EQ(m.ComboBoxImpressoras->Items, (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(m.ComboBoxImpressoras->ItemIndex(), 1);
        marcaNotas(m, {1});
        manager.clearRequests();
        imprime(m);
        EXPECT_EQ(impressoras(), std::vector<std::string>{"B"});
        // The first entry is the server's default: no printer named.
        ui::user::type(m, "ComboBoxImpressoras", "A");
        imprime(m);
        EXPECT_EQ(impressoras(), std::vector<std::string>{""});
        // Unticked: no printer whatever the list shows, and the row keeps it on close.
        ui::user::type(m, "ComboBoxImpressoras", "B");
        ui::user::press(m, "CheckUtilizaImpressaoEdoc");
        EXPECT_FALSE(m.CheckUtilizaImpressaoEdoc->Checked());
        imprime(m);
        EXPECT_EQ(impressoras(), std::vector<std::string>{""});
    });
    confere();
    rs = c.s().query("SELECT UTILIZA_IMPRESSAO_EDOC, IMPRESSORA FROM KORVA.USUARIO_PREFERENCIAS");
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.at(0, "UTILIZA_IMPRESSAO_EDOC").asInt(), 0);
    EXPECT_TRUE(rs.at(0, "IMPRESSORA").isNull());
}

// The printer line of the document text: the NFS-e batch the server receives names the user's printer.
using ImpressoraDoEnvio = CicloNFSe;

TEST_F(ImpressoraDoEnvio, TheBatchNamesTheStoredPrinterUnlessTheServersDefaultIsChosen) {
    c.s().execute("INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, USERNAME, ID_ENTIDADE)"
                  " SELECT 1, UPPER(TRIM(USER)), 33 FROM DUAL");
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET IMPRESSORAS_EDOC = 'A; ;B'");
    c.s().execute("INSERT INTO KORVA.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC,"
                  " IMPRESSORA, ID_ENTIDADE) VALUES (1, 1, 'B', 33)");
    nota(45);
    titulo(45, 801, "45-1", "10/04/2024", 321.2);
    std::vector<std::string> lotes;
    naTela([&](edoc::manager::TF_eDoc& m) {
        marca(m, {45});
        ui::user::press(m, "btnEnvia");
        lotes.push_back(lote());
        // The first entry is the server's default: no line.
        ui::user::type(m, "ComboBoxImpressoras", "A");
        emDigitacao();
        marca(m, {45});
        ui::user::press(m, "btnEnvia");
        lotes.push_back(lote());
    });
    ASSERT_EQ(lotes.size(), 2u);
    EXPECT_NE(lotes[0].find("\r\nIMPRESSORA=B\r\n"), std::string::npos) << lotes[0];
    EXPECT_EQ(lotes[1].find("IMPRESSORA="), std::string::npos) << lotes[1];
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfse/envia").size(), 2u);
}

TEST_F(Impressao, MDFePreviewMergesTheAvailableManifestsAndNamesTheRefusedOne) {
    shell::LimpaClausulaIn(16);
    mdfe(5, "A");
    mdfe(6, "D", 2);
    mdfe(7, "D");
    const std::string endereco = manager.pdf("damdfe", umPdf());
    manager.reply("GET", "/ManagerAPIWeb/mdfe/imprime", endereco);
    turno([this] { f->gerenciarMDFe(); },
          [&](edoc::manager::TF_eDoc& m) {
              // Every manifest listed comes ticked.
              espera(ui::mtWarning, "Os Documentos 7 não serão impressos pois não se encontram Autorizados, Cancelados "
                                    "ou Denegados!\rOS outros Documentos Selecionados foram impressos!");
              ui::user::press(m, "btnPreview");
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
              manager.reply("GET", "/ManagerAPIWeb/mdfe/imprime",
                            FakeDocServer::excecao("EspdManMDFeException", "sem PDF"));
              ui::user::press(m, "btnPreview");
              EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/mdfe/imprime").size(), 1u);
              EXPECT_EQ(manager.requests().size(), 1u);
              EXPECT_TRUE(sys::shellRecorder().requests().empty());
              EXPECT_TRUE(m.btnPreview->Enabled());
          });
    confere();
}

TEST_F(Impressao, TaxableUnitSwitchFollowsTheItemsAndTheInstallation) {
    notas({{1, "A"}});
    manager.reply("GET", "/ManagerAPIWeb/nfe/imprime", "OK");
    c.s().execute("INSERT INTO KORVA_NFE.VW_ITEM_NFE2 (ID_ITEM_NOTA, ID_NOTA_FISCAL, UNIDADE_COMERCIAL, UNIDADE)"
                  " VALUES (1, 1, 'KG', 'KG')");
    const auto chave = [this] {
        const auto r = pedidos("GET", "/ManagerAPIWeb/nfe/modo");
        return r.empty() ? std::string() : r.back().query;
    };
    gerencia([&](edoc::manager::TF_eDoc& m) {
        marcaNotas(m, {1});
        const auto imprime = [&] {
            espera(ui::mtInformation, "Documentos impressos na impressora padrão!");
            ui::user::press(m, "btnImprime");
        };
        imprime();
        EXPECT_EQ(chave(), "ImprimirUnidadeTributada=0");
        c.s().execute("INSERT INTO KORVA_NFE.VW_ITEM_NFE2 (ID_ITEM_NOTA, ID_NOTA_FISCAL, UNIDADE_COMERCIAL, UNIDADE)"
                      " VALUES (2, 1, 'CX', 'KG')");
        imprime();
        EXPECT_EQ(chave(), "ImprimirUnidadeTributada=1");
        c.s().execute("DELETE FROM KORVA_NFE.VW_ITEM_NFE2 WHERE ID_ITEM_NOTA = 2");
        c.s().execute("DELETE FROM KORVA.PARAMETERS");
        c.s().execute("INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('galdoro')");
        imprime();
        EXPECT_EQ(chave(), "ImprimirUnidadeTributada=1");
        // A server error stops the print, with the server's text in the box.
        respostaUnidade = FakeDocServer::excecao("EspdManNFeException", "modo");
        manager.clearRequests();
        espera(ui::mtError, "EspdManNFeException modo");
        ui::user::press(m, "btnImprime");
        EXPECT_EQ(chave(), "ImprimirUnidadeTributada=1");
        EXPECT_TRUE(pedidos("GET", "/ManagerAPIWeb/nfe/imprime").empty());
        EXPECT_TRUE(m.btnImprime->Enabled());
    });
    confere();
}

TEST_F(Impressao, ReportLogoIsLoadedOncePerFormAndTheKeyIsCopied) {
    const std::string png = umPng();
    c.s().execute("UPDATE KORVA_FIS.EMPRESA SET LOGOTIPO = :L WHERE CODIGO_EMPRESA = 1", {{"L", png}});
    c.s().execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    notaServico(45);
    c.s().execute("INSERT INTO KORVA_NFE.VW_ITEM_NFE2 (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, DESCRICAO, QUANTIDADE,"
                  " VALOR_TOTAL) VALUES (1, 45, 1, 'Consultoria', 2, 80)");
    std::vector<std::string> logos;
    std::string nome, pagina;
    turno([this] { f->gerenciarNFSe(3); },
          [&](edoc::manager::TF_eDoc& m) {
              // The service report's logo, read as it prints; the second print keeps the first one's.
              for (const char* logo : {"", "outro"}) {
                  if (*logo)
                      c.s().execute("UPDATE KORVA_FIS.EMPRESA SET LOGOTIPO = :L WHERE CODIGO_EMPRESA = 1",
                                    {{"L", std::string(logo)}});
                  preview(nome, pagina);
                  ui::user::press(m, "btnPreview");
                  logos.push_back(m.RelatorioNFSe->Find("ppImage5")->picture);
              }
          });
    confere();
    EXPECT_EQ(logos, (std::vector<std::string>{png, png}));

    // The freight letter's logos are read as its band prints, a company without one printing without
    // it: Frete.NoticesFollowTheCIOTAndTheCarrierMayRemoveTheHeader prints the letters.

    // "Copiar Chave Acesso" from the NF-e tab's key, on the manager an invoice list opens on note 3.
    nota(3, "A");
    c.s().execute("INSERT INTO KORVA_NFE.VW_NFE2 (ID_NOTA_FISCAL, VISUALIZAR) VALUES (3, 1)");
    sys::MemoryClipboard area;
    sys::setClipboard(&area);
    turno([this] { f->gerenciarNFe(3); },
          [&](edoc::manager::TF_eDoc& m) {
              // A click on the key shows the item; the key's pop-up menu holds it.
              ui::user::press(m, "DBText4");
              ui::user::popup(m, "DBText4");
              ui::user::press(m, "Copiar Chave Acesso");
          });
    sys::setClipboard(nullptr);
    confere();
    EXPECT_EQ(area.text(), chave(3));
}

// The manager's small services each reach the clerk through the flow that asks them: the open
// receivables of the notes through "Documentos" (Documentos.SettledTitlesWarnInsteadOfSlips and the
// slip runs), the retained ICMS-ST control through "Desfazer Faturamento"
// (Desfazer.SuccessReleasesTheRetainedIcmsStOfNotesButNotOfRedeliveries), the not-transmitted coupon
// through the point of sale's resend (ReenvioPDV.ACouponTheServerDoesNotKnowIsSentAgainOrAnnulled);
// the closed slaughter tally of a cattle order stops the cancellation of its notes here.
TEST_F(Impressao, AClosedSlaughterTallyStopsTheCancellationOfTheCattleOrdersNotes) {
    c.s().execute("INSERT INTO KORVA_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO) VALUES (1, 50)");
    c.s().execute("INSERT INTO KORVA_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 500)");
    nota(60, "A");
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SEQUENCIAL_NOTA = 500, ORIGEM = 'FE' WHERE ID_NOTA_FISCAL = 60");
    c.s().execute("INSERT INTO KORVA_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, DATA)"
                  " VALUES (1, 50, TO_DATE('01/03/2024', 'DD/MM/YYYY'))");
    c.s().execute("INSERT INTO KORVA_PEC.ACERTO_LOTE (ID_ACERTO, ID_LOTE_ABATE) VALUES (1, 1)");
    c.s().execute("INSERT INTO KORVA_PCP.SIGSIF_APURACAO_ABATE (ID_SIGSIF_APURACAO_ABATE, DATA_ABATE, DATA_FECHAMENTO,"
                  " SITUACAO) VALUES (1, TO_DATE('01/03/2024', 'DD/MM/YYYY'), NULL, 'F')");
    c.s().execute("INSERT INTO KORVA_PCP.SIGSIF_APURACAO_ABATE_LOTE (ID_SIGSIF_APURACAO_ABATE_LOTE,"
                  " ID_SIGSIF_APURACAO_ABATE, ID_LOTE_ABATE) VALUES (1, 1, 1)");
    // The clerk ticks the authorised settlement note of order 50 and presses "Cancela".
    const auto cancela = [this](const std::function<void()>& espera) {
        turno([this] { f->gerenciarOrdemCompra(50); },
              [&](edoc::manager::TF_eDoc& m) {
                  marca(m, "DBTVOrdemCompra", m.Q_OrdemCompra, "ID_NOTA_FISCAL", {60});
                  espera();
                  ui::user::press(m, "btnCancela");
              });
        confere();
    };
    // The tally still open: the cancellation goes on to its question.
    cancela([this] {
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) NFe(s)?", {ui::mrYes, ui::mrNo},
                               ui::mrNo);
    });
    // Closed: refused before anything is asked.
    c.s().execute("UPDATE KORVA_PCP.SIGSIF_APURACAO_ABATE SET DATA_FECHAMENTO = SYSDATE");
    cancela([this] {
        espera(ui::mtWarning, "Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate "
                              "SIGSIF. Caso seja necessário reabra a apuração.!");
    });
    EXPECT_EQ(c.s().scalar("SELECT SITUACAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 60").asString(), "A");
}

TEST_F(Impressao, NFSePreviewShowsTheServiceReportWithItsDuplicatesAndItems) {
    notaServico(45);
    c.s().execute("INSERT INTO KORVA_NFE.VW_ITEM_NFE2 (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, DESCRICAO, QUANTIDADE,"
                  " VALOR_TOTAL) VALUES (1, 45, 1, 'Consultoria', 2, 80)");
    c.s().execute("INSERT INTO KORVA_NFE.VW_FATURA2 (ID_FATURA, ID_NOTA_FISCAL, NUMERO_DUPLICATA, DATA_VENCIMENTO,"
                  " VALOR_DUPLICATA) VALUES (1, 45, 1, TO_DATE('10/04/2024', 'DD/MM/YYYY'), 80)");
    c.s().execute("INSERT INTO KORVA_NFE.VW_FATURA2 (ID_FATURA, ID_NOTA_FISCAL, NUMERO_DUPLICATA, DATA_VENCIMENTO,"
                  " VALOR_DUPLICATA) VALUES (2, 45, 2, TO_DATE('10/05/2024', 'DD/MM/YYYY'), 0)");
    std::string nome, pagina, itens, faturas;
    // The manager opened on the service note as a service order opens it; the note in typing comes ticked.
    turno([this] { f->gerenciarNFSe(3); },
          [&](edoc::manager::TF_eDoc& m) {
              preview(nome, pagina);
              ui::user::press(m, "btnPreview");
              itens = m.RelatorioNFSe->Find("ppMemoItens")->text;
              faturas = m.RelatorioNFSe->Find("ppMemoFaturas")->text;
          });
    confere();
    EXPECT_EQ(nome, "RelatorioNFSe");
    EXPECT_NE(itens.find("Consultoria"), std::string::npos) << itens;
    EXPECT_NE(faturas.find("2024-04-10"), std::string::npos) << faturas;
    EXPECT_EQ(faturas.find("2024-05-10"), std::string::npos) << "a duplicate without value is left out";
    EXPECT_NE(pagina.find("TOMADOR Y"), std::string::npos) << pagina;
    // Nothing was asked of the server for a note in typing.
    EXPECT_TRUE(pedidos("GET", "/ManagerAPIWeb/nfse/imprime").empty());
}

TEST_F(Impressao, ACancelledNoteWithTheStampIsPrintedByTheModuleTitledCancelled) {
    parametros(1, 0);
    notas({{9, "C"}});
    std::string titulo;
    gerencia([&](edoc::manager::TF_eDoc& m) {
        // Nothing ticked yet (a cancelled note comes unticked).
        espera(ui::mtWarning, "Nenhum Documento Selecionado para ser Impresso!");
        ui::user::press(m, "btnImprime");
        EXPECT_TRUE(print::PrintJobLog::Instance().Jobs().empty());
        marcaNotas(m, {9});
        espera(ui::mtInformation, "Documentos impressos na impressora padrão!");
        ui::user::press(m, "btnImprime");
        titulo = m.Relatorio->Find("ppLabel77")->text;
    });
    confere();
    EXPECT_TRUE(pedidos("GET", "/ManagerAPIWeb/nfe/imprime").empty());
    EXPECT_EQ(titulo, "Cancelado");
    const auto jobs = print::PrintJobLog::Instance().Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "DANFE");
    ASSERT_FALSE(jobs[0].pageTexts.empty());
    EXPECT_NE(jobs[0].pageTexts[0].find("Cancelado"), std::string::npos);
}
