// The acquisition dialogs in their lists' seams, the DANFE of the mapping screens through the list's
// and the dialog's document-server clients, and the divergence report's content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../invoices/CenarioNotaEntrada.h"
#include "CenarioAquisicao.h"
#include "CenarioPastaCTe.h"
#include "database/demo/DemoData.h"
#include "invoices/first_generation/ImportacaoXml.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/RegistroArea.h"
#include "invoices/list/ServicosVizinhos.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "platform/print/PreviewDevice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/sys/Shell.h"
#include "shell/U_KORVA_Consultas.h"
#include "xmlimport/acquisition/Danfe.h"
#include "xmlimport/acquisition/RelatorioDivergencia.h"
#include "xmlimport/RegistroArea.h"

using namespace xmlimport_teste;

namespace {

const std::string kPdf = "%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n";

// The acquisition registered for one test, and gone after it.
struct Registrada {
    Registrada() { xmlimport::RegistraArea(); }
    ~Registrada() {
        invoices::InstalaFabricaDadosXml({});
        invoices::InstalaFabricaImportacaoXml({});
        RemoveGanchos();
    }
};

// The process's shell recorder, emptied for the test.
sys::RecordingShell& shellLimpo() {
    sys::setShell(nullptr);
    sys::shellRecorder().clear();
    return sys::shellRecorder();
}

TEST(XmlImportAquisicaoListas, TheCurrentListMakesAndFreesItsDialog) {
    invoices_teste::Cenario c{invoices_teste::ModoCabecalho::DoModulo};
    Registrada registrada;
    auto* lista = c.abre();
    auto* dialogo = dynamic_cast<TF_DadosXml*>(lista->F_Dados_XML_Novo);
    ASSERT_NE(dialogo, nullptr);
    EXPECT_EQ(dialogo->ClassName(), "TF_Dados_XML_Novo");
    EXPECT_EQ(dialogo->Caption(), "Dados XML");
    EXPECT_EQ(dialogo->Owner(), lista);
    bool liberado = false;
    dialogo->OnDestroy = [&](ui::Component*) { liberado = true; };
    c.fecha();
    EXPECT_TRUE(liberado);
}

TEST(XmlImportAquisicaoListas, TheFirstGenerationListOpensTheDialogForItsCompanyAndReopensAfterwards) {
    invoices_teste::Cenario c{invoices_teste::ModoCabecalho::DoModulo};
    Registrada registrada;
    c.s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = NULL");
    ui::Freed<invoices::TF_Nota_Entrada> f(invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr));
    f->Show();
    const auto& itens = f->Combo_Empresa->Items;
    const int todas = int(std::find(itens.begin(), itens.end(), "<Todas>") - itens.begin());
    const int atual = f->Combo_Empresa->ItemIndex();
    f->Combo_Empresa->Select(todas);
    c.agente.expectMessage(ui::mtInformation, "Empresa não foi selecionada.", {ui::mrOk}, ui::mrOk, "Informação");
    ui::user::press(*f, "btnImportaXML");
    f->Combo_Empresa->Select(atual);

    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    data::Variant empresa;
    c.agente.expectForm("TF_Dados_XML", [&](ui::Form& d) {
        empresa = dynamic_cast<TF_DadosXml&>(d).codEmpresa;
        EXPECT_EQ(d.Caption(), "Dados XML");
        d.Close();
    });
    ui::user::press(*f, "btnImportaXML");
    EXPECT_EQ(empresa.AsInteger(), database::kDemoCompany);
    ASSERT_TRUE(f->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1)));
    EXPECT_EQ(f->Q_Nota_Entrada.FieldByName("SITUACAO").AsString(), "C") << "reopened after the import";
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    for (auto& e : c.erros) ADD_FAILURE() << e;
    f.reset();
    invoices::F_Nota_Entrada = nullptr;
}

// The clerk takes an NF-e of the inbox to its mapping screen and presses "DANFE" there.
TEST(XmlImportAquisicaoListas, TheCurrentScreensAskForTheDanfeThroughTheListsClient) {
    invoices_teste::Cenario c{invoices_teste::ModoCabecalho::DoModulo};
    Registrada registrada;
    invoices::RegistraArea();
    xmlimport::RegistraArea();
    zvtest::LoopbackServer servidor;
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_HOST = '127.0.0.1', XML_PORTA = :P, XML_SENHA = :S"
                  " WHERE CODIGO_EMPRESA = :E",
                  {{"P", servidor.port()}, {"S", kSenha}, {"E", database::kDemoCompany}});
    const std::string chave =
        c.s().scalar("SELECT CHAVE FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE NNF = 50003").asString();
    ASSERT_FALSE(chave.empty());
    auto* lista = invoices::F_Nota_Entrada_Novo = c.abre();
    ui::user::tab(*lista, "tsImportacaoXML");
    invoices_teste::marca(lista, {chave});
    auto& shell = shellLimpo();
    bool mostrou = false;
    c.agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", [&](ui::Form& tela) {
        mostrou = true;
        servidor.reply("GET", "/ManagerAPIWeb/nfe/imprime", {200, servidor.url() + "/danfe/" + chave + ".pdf\r\n"});
        servidor.reply("GET", std::string("/danfe/") + chave + ".pdf", {200, kPdf, "application/pdf"});
        ui::user::press(tela, "btnPreview");
        for (auto& e : c.erros) ADD_FAILURE() << e;
        c.erros.clear();
        ASSERT_EQ(shell.requests().size(), 1u);
        EXPECT_EQ(shell.requests()[0].verb, "open");
        const std::string arquivo = shell.requests()[0].file;
        EXPECT_NE(arquivo.find(chave), std::string::npos);
        std::ifstream in(arquivo, std::ios::binary);
        std::string corpo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(corpo, kPdf);
        const zvtest::Request r = servidor.requests()[0];
        EXPECT_EQ(r.path, "/ManagerAPIWeb/nfe/imprime");
        EXPECT_EQ(r.query, std::string("ChaveNota=") + chave + "&Url=1");
        EXPECT_EQ(r.version, "HTTP/1.0");
        EXPECT_EQ(r.header("encode"), "true");
        EXPECT_FALSE(r.header("cnpj").empty());
        EXPECT_EQ(r.header("cnpj"), shell::SoNumeros(r.header("cnpj")));
        EXPECT_EQ(r.header("grupo"), "ZARVENTO");
        EXPECT_EQ(r.header("Authorization").rfind("Basic ", 0), 0u);
        // A second print gets a file of its own.
        ui::user::press(tela, "btnPreview");
        ASSERT_EQ(shell.requests().size(), 2u);
        EXPECT_NE(shell.requests()[1].file, arquivo);

        // Each failure is an error, and nothing is opened.
        struct Caso {
            const char* nome;
            zvtest::Reply endereco, pdf;
        };
        const Caso casos[] = {
            {"status 500", {500, "erro"}, {200, kPdf}},
            {"no http address", {200, "C:\\danfe.pdf"}, {200, kPdf}},
            {"failed download", {200, servidor.url() + "/danfe/x.pdf"}, {404, "nada"}},
            {"no PDF", {200, servidor.url() + "/danfe/x.pdf"}, {200, "<html>erro</html>"}},
        };
        for (const Caso& k : casos) {
            servidor.reply("GET", "/ManagerAPIWeb/nfe/imprime", k.endereco);
            servidor.reply("GET", "/danfe/x.pdf", k.pdf);
            ui::user::press(tela, "btnPreview");
            ASSERT_EQ(c.erros.size(), 1u) << k.nome << ": no error";
            EXPECT_EQ(c.erros[0].rfind("Não foi possível obter o DANFE da nota: ", 0), 0u) << c.erros[0];
            c.erros.clear();
            EXPECT_EQ(shell.requests().size(), 2u) << k.nome;
        }
        tela.Close();
    });
    ui::user::press(*lista, "b_importa_nota");
    EXPECT_TRUE(mostrou);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    c.fecha();
    invoices::F_Nota_Entrada_Novo = nullptr;
    invoices::InstalaFabricaTelaMapeamentoXml({});
    invoices::InstalaFabricaCabecalho({});
    invoices::InstalaFabricaFormularioItem({});
    // The current screens are opened by the list alone, so no person meets this refusal; it guards a
    // caller that creates one without the list.
    try {
        ui::Freed<TF_Mapeamento> semLista(CriaMapeamento(Perfil::V2N, nullptr));
        semLista->btnPreview->Click();
        ADD_FAILURE() << "asked without the list";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), xmlimport::acquisition::kDanfeSemLista);
    }
    LiberaVisualizadorRegras();
}

TEST(XmlImportAquisicaoListas, TheFirstGenerationScreensAskForTheDanfeThroughTheDialog) {
    CenarioAquisicao c;
    auto& shell = shellLimpo();
    c.responde(nfe("4.00"));
    c.servidor.reply("GET", "/ManagerAPIWeb/nfe/imprime", {200, c.servidor.url() + "/d.pdf"});
    c.servidor.reply("GET", "/d.pdf", {200, kPdf});
    auto d = c.dialogo(GeracaoDialogo::PrimeiraGeracao);
    d->edt_ChaveAcesso->SetText(kChave);
    c.agente.expectMessage(ui::mtInformation,
                           "Por favor, informe a data de entrada e a categoria de entrada da nota para que os itens "
                           "sejam exibidos!",
                           {ui::mrOk}, ui::mrOk);
    c.agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos_V3", [&](ui::Form& f) {
        ui::user::press(f, "btnPreview");
        f.Close();
    });
    EXPECT_EQ(c.importa(*d), "");
    ASSERT_EQ(shell.requests().size(), 1u);
    const zvtest::Request r = c.servidor.requests()[1];
    EXPECT_EQ(r.query, std::string("ChaveNota=") + kChave + "&Url=1");
    EXPECT_EQ(r.header("grupo"), "G1");
    EXPECT_EQ(r.header("Authorization"), "Basic ZWRvYzpzM25oQC1zZWNyZXRh");
    for (const std::string& linha : c.log) EXPECT_EQ(linha.find(kSenha), std::string::npos) << linha;

    // Without the dialog there is no client to ask. Only the dialog opens these screens, so no person
    // meets this refusal; it guards a caller that creates one without it.
    ui::Freed<TF_Mapeamento> tela(c.cria(Perfil::V1));
    EXPECT_THROW(tela->btnPreview->Click(), std::runtime_error);
}

std::string textoPaginas(print::Report& r) {
    print::PreviewDevice device;
    print::RenderReport(r, device);
    std::string t;
    for (int p = 1; p <= device.PageCount(); ++p) t += device.PageAt(p).text + "\n";
    return t;
}

TEST(XmlImportAquisicaoListas, TheDivergenceReportListsTheWholeDayWithItsLogoLoadedOnce) {
    CenarioAquisicao c;
    const std::string logo("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00"
                           "\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64"
                           "\x60\xf8\x5f\x0f\x00\x02\x87\x01\x80\xeb\x47\xba\x92\x00\x00\x00\x00\x49\x45\x4e\x44\xae"
                           "\x42\x60\x82",
                           70);
    c.s().execute("UPDATE KORVA_FIS.EMPRESA SET LOGOTIPO = :L WHERE CODIGO_EMPRESA = 1",
                  {{"L", db::Value::blob(db::Blob(logo.begin(), logo.end()))}});
    database::Fixture f(c.s());
    f.row("KORVA_MAT.DIVERGENCIAS_SEFAZ", {{"CODIGO_RETORNO_SEFAZ", 539}, {"DESCRICAO_SEFAZ", "Duplicidade de NF-e"}});
    auto divergencia = [&](int id, double quando, const char* chave) {
        f.row("KORVA_MAT.DIVERGENCIA_XML", {{"ID_DIVERGENCIA_XML", id},
                                           {"DATA_IMPORTACAO", db::Value::dateTime(quando)},
                                           {"USUARIO_IMPORTACAO", "ANA"},
                                           {"CHAVE_NFE", chave},
                                           {"CODIGO_EMPRESA", 1},
                                           {"CODIGO_RETORNO_SEFAZ", 539}});
    };
    divergencia(1, 46000 + 14.5 / 24, "CHAVEDAS1430");  // today at 14:30
    divergencia(2, 46001, "CHAVEDEAMANHA");               // tomorrow at 00:00

    // The clerk has a CT-e on its screen and presses Ins, the shortcut of the hidden toolbar button.
    PastaCTe pasta(c, "3.00");
    std::string texto;
    const bool mostrou = pasta.importa(GeracaoDialogo::PrimeiraGeracao, "TF_Nota_Entrada_DE_PARA_Produtos_V3", [&](TF_Mapeamento& tela) {
        EXPECT_FALSE(tela.B_Novo->Visible());
        c.agente.expectForm("TF_Preview", [&](ui::Form& p) {
            texto = textoPaginas(tela.ppRDivergencia);
            p.Close();
        });
        ui::user::key(tela, "Ins");
        EXPECT_NE(texto.find("CHAVEDAS1430"), std::string::npos) << texto;
        EXPECT_NE(texto.find("Duplicidade de NF-e"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("CHAVEDEAMANHA"), std::string::npos) << texto;
        EXPECT_NE(texto.find(xmlimport::acquisition::kTituloDivergencias), std::string::npos) << texto;
        EXPECT_NE(texto.find("FRIGORIFICO PANTANAL"), std::string::npos) << texto;
        EXPECT_NE(texto.find("Sistemas Corporativos - KORVA"), std::string::npos) << texto;
        // The footer's caption once, the database user's name after it.
        EXPECT_NE(texto.find("Usuário:\n" + shell::UsuarioBanco() + "\n"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("Usuário: Usuário"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("Usuário:"), texto.rfind("Usuário:")) << texto;
        EXPECT_EQ(tela.ppRDivergencia.Find("ppImage1")->picture, logo);

        // A later print keeps the logo it loaded; a day without rows prints header and footer alone.
        c.s().execute("UPDATE KORVA_FIS.EMPRESA SET LOGOTIPO = 'outro' WHERE CODIGO_EMPRESA = 1");
        c.s().execute("DELETE FROM KORVA_MAT.DIVERGENCIA_XML");
        c.agente.expectForm("TF_Preview", [&](ui::Form& p) {
            texto = textoPaginas(tela.ppRDivergencia);
            p.Close();
        });
        ui::user::key(tela, "Ins");
        EXPECT_EQ(tela.ppRDivergencia.Find("ppImage1")->picture, logo);
        EXPECT_NE(texto.find(xmlimport::acquisition::kTituloDivergencias), std::string::npos) << texto;
        EXPECT_NE(texto.find("Sistemas Corporativos - KORVA"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("Duplicidade"), std::string::npos) << texto;
    });
    EXPECT_TRUE(mostrou);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

}  // namespace
