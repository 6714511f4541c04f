// The acquisition dialogs of both generations: the document-server parameters, the request the
// server sees, the replies, the layout dispatch, the checks against the company, the inputs, the
// folder mode with its move and the text cleaner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CenarioAquisicao.h"
#include "CenarioGravacao.h"
#include "CenarioPastaCTe.h"
#include "CenarioRegras.h"
#include "fiscalxml/cte200.h"
#include "fiscalxml/nfe400.h"
#include "platform/sys/Preferences.h"
#include "platform/ui/Actions.h"
#include "xmlimport/acquisition/RetiraCaracteres.h"

using namespace xmlimport_teste;
namespace fs = std::filesystem;

namespace {

// A folder the user's preferences keep for the import ("" when none).
std::string guardado(const std::string& campo) {
    sys::Preferences p;
    if (!p.OpenKey(xmlimport::acquisition::kChaveRegistro, false) || !p.ValueExists(campo)) return "";
    return p.ReadString(campo);
}

TEST(XmlImportAquisicao, TheParametersAreRefusedInOrderBeforeTheDialogShows) {
    CenarioAquisicao c;
    c.s().execute("DELETE FROM KORVA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1");
    ui::Freed<TF_DadosXml> d(ui::createForm<TF_DadosXml>(nullptr, GeracaoDialogo::PrimeiraGeracao, c.ctx));
    auto importa = [&]() -> std::string {
        try {
            d->ImportaXML(nullptr, data::Variant(1));
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(importa(), "Atenção! Host não configurado!") << "a company without a row";
    c.s().execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA) VALUES (1)");
    const std::pair<const char*, const char*> passos[] = {
        {"XML_HOST = '127.0.0.1'", "Atenção! Porta não configurada!"},
        {"XML_PORTA = 8080", "Atenção! Grupo não configurado!"},
        {"XML_GRUPO = ' '", "Atenção! Usuario não configurado!"},
        {"XML_USUARIO = 'edoc'", "Atenção! Senha não configurada!"},
        {"XML_SENHA = ' '", "Atenção! Delimitador não configurado!"}};
    for (const auto& [coluna, mensagem] : passos) {
        c.s().execute(std::string("UPDATE KORVA_NFE.PARAMETROS SET ") + coluna + " WHERE CODIGO_EMPRESA = 1");
        EXPECT_EQ(importa(), mensagem) << coluna;
    }
    // Blanks are values: the dialog shows.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_DELIMITADOR = ' ' WHERE CODIGO_EMPRESA = 1");
    c.agente.expectForm("TF_Dados_XML", [](ui::Form& f) { f.Close(); });
    EXPECT_EQ(importa(), "");
    EXPECT_EQ(d->ServerURL, "http://127.0.0.1:8080");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

TEST(XmlImportAquisicao, TheServerSeesTheKeyTheHeadersAndTheCredentialsAndThePasswordIsNeverLogged) {
    CenarioAquisicao c;
    c.responde(nfe("4.00"));
    auto d = c.dialogo(GeracaoDialogo::Novo);
    EXPECT_EQ(d->Caption(), "Dados XML");
    EXPECT_EQ(d->ServerURL, "http://127.0.0.1:" + std::to_string(c.servidor.port()));
    ui::user::type(*d, "edt_ChaveAcesso", kChave);
    double fornecedor = 0;
    std::string chaveTela, especie;
    c.agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", [&](ui::Form& f) {
        auto& t = dynamic_cast<TF_Mapeamento&>(f);
        fornecedor = t.codigo_fornecedor;
        chaveTela = t.nChaveAcesso;
        especie = t.nEspecie;
        f.Close();
    });
    EXPECT_EQ(c.importa(*d), "");
    EXPECT_EQ(fornecedor, 7);
    EXPECT_EQ(chaveTela, kChave);
    EXPECT_EQ(especie, "NFE");
    ui::application().ProcessMessages();
    EXPECT_EQ(CenarioAquisicao::telasDoDialogo(*d), 0) << "released when it closed";

    ASSERT_EQ(c.servidor.requestCount(), 1u);
    const zvtest::Request r = c.servidor.requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/ManagerAPIWeb/nfe/xml");
    EXPECT_EQ(r.query, std::string("ChaveNota=") + kChave + "&encode=true&grupo=G1&cnpj=" + kCnpjEmpresa);
    EXPECT_EQ(r.version, "HTTP/1.0");
    EXPECT_EQ(r.header("encode"), "true");
    EXPECT_EQ(r.header("cnpj"), kCnpjEmpresa);
    EXPECT_EQ(r.header("grupo"), "G1");
    EXPECT_EQ(r.header("Authorization"), "Basic ZWRvYzpzM25oQC1zZWNyZXRh");  // edoc:s3nh@-secreta
    EXPECT_FALSE(c.log.empty());
    for (const std::string& linha : c.log) EXPECT_EQ(linha.find(kSenha), std::string::npos) << linha;

    // The host as stored: its own scheme is kept (lower case only), any other gets "http://".
    d->Close();
    for (auto [host, url] : {std::pair{"srv", "http://srv:8080"}, {"http://127.0.0.1", "http://127.0.0.1:8080"},
                             {"HTTP://srv", "http://HTTP://srv:8080"}, {" https://srv", " https://srv:8080"}}) {
        c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_HOST = :H, XML_PORTA = 8080 WHERE CODIGO_EMPRESA = 1",
                      {{"H", std::string(host)}});
        c.agente.expectForm("TF_Dados_XML_Novo", [](ui::Form& f) { f.Close(); });
        d->ImportaXML(nullptr, data::Variant(1));
        EXPECT_EQ(d->ServerURL, url) << host;
    }
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

TEST(XmlImportAquisicao, ServerErrorRepliesRaiseTheirMessageInsideTheImportBox) {
    struct Caso {
        const char* delimitador;
        std::string resposta;
        std::string raised;
        bool ajuda;
    };
    const Caso casos[] = {
        {";", "x;EXCEPTION;Falha", "Falha", false},
        {";", "pre;com.x.EspdManNfeHandleNotFoundException;nada", xmlimport::acquisition::kNotaNaoEncontrada, true},
        // "|" goes before the check, so the delimiter is not found and the whole reply is raised.
        {"|", "x|EXCEPTION|Falha", "xEXCEPTIONFalha", false},
    };
    for (const Caso& k : casos) {
        CenarioAquisicao c;
        c.parametros(k.delimitador);
        c.responde(k.resposta);
        auto d = c.dialogo(GeracaoDialogo::PrimeiraGeracao);
        ui::user::type(*d, "edt_ChaveAcesso", kChave);
        if (k.ajuda) c.agente.expectMessage(ui::mtWarning, k.raised, {ui::mrOk}, ui::mrOk);
        c.agente.expectMessage(ui::mtError, k.raised, {ui::mrOk}, ui::mrOk, "Erro ao importar XML");
        EXPECT_EQ(c.importa(*d), k.raised) << k.resposta;
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    }
    EXPECT_EQ(std::string(xmlimport::acquisition::kNotaNaoEncontrada).rfind("Nota Fiscal não encontrada! \r\nPor favor", 0), 0u);
}

TEST(XmlImportAquisicao, EachLayoutOpensTheScreenOfItsGeneration) {
    struct Caso {
        bool cteDoc;
        std::string texto;
        const char* novo;
        const char* primeira;
    };
    const std::string n310 = nfe("3.10"), prologo = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string ambas = prologo + "<!-- versao=\"4.00\" -->" + n310.substr(prologo.size());
    const Caso casos[] = {
        {false, nfe("2.00"), "TF_Nota_Entrada_DE_PARA_Produtos", "TF_Nota_Entrada_DE_PARA_Produtos"},
        {false, nfe("3.10"), "TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo", "TF_Nota_Entrada_DE_PARA_Produtos_V2"},
        {false, nfe("4.00"), "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", "TF_Nota_Entrada_DE_PARA_Produtos_V3"},
        {false, ambas, "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", "TF_Nota_Entrada_DE_PARA_Produtos_V3"},
        {true, cte("1.04"), "TF_Nota_Entrada_DE_PARA_Produtos", "TF_Nota_Entrada_DE_PARA_Produtos"},
        {true, cte("2.00"), "TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo", "TF_Nota_Entrada_DE_PARA_Produtos_V2"},
        {true, cte("3.00"), "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", "TF_Nota_Entrada_DE_PARA_Produtos_V3"},
        {true, cte("4.00"), "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", "TF_Nota_Entrada_DE_PARA_Produtos_V3"},
    };
    for (const Caso& k : casos)
        for (GeracaoDialogo g : {GeracaoDialogo::Novo, GeracaoDialogo::PrimeiraGeracao}) {
            CenarioAquisicao c;
            const bool primeira = g == GeracaoDialogo::PrimeiraGeracao;
            auto d = c.dialogo(g);
            if (k.cteDoc) {
                ui::user::type(*d, "RGPTIPO", "CTe");
                ui::user::type(*d, "edt_ChaveAcesso", c.arquivo("cte.xml", k.texto));
            } else {
                c.responde(k.texto);
                ui::user::type(*d, "edt_ChaveAcesso", kChave);
            }
            const std::string esperada = primeira ? k.primeira : k.novo;
            if (primeira)
                c.agente.expectMessage(ui::mtInformation,
                                       "Por favor, informe a data de entrada e a categoria de entrada da nota para que "
                                       "os itens sejam exibidos!",
                                       {ui::mrOk}, ui::mrOk);
            std::string especie, destinatario;
            c.agente.expectForm(esperada, [&](ui::Form& f) {
                // The screen reads the kind from the dialog and hands it the recipient.
                especie = c.ctx.DocumentoCTe() ? "CTE" : "NFE";
                destinatario = d->CNPJDestinatario();
                f.Close();
            });
            EXPECT_EQ(c.importa(*d), "") << esperada;
            EXPECT_EQ(especie, k.cteDoc ? "CTE" : "NFE") << esperada;
            EXPECT_EQ(destinatario, kCnpjEmpresa) << esperada;
            EXPECT_EQ(c.ctx.dialogo, nullptr) << "the dialog is the context's only while it imports";
            EXPECT_TRUE(c.agente.done()) << esperada << testing::PrintToString(c.agente.pending());
        }

    // Any other NF-e layout is refused, the refusal shown in the import box too.
    CenarioAquisicao c;
    c.responde(nfe("1.10"));
    auto d = c.dialogo(GeracaoDialogo::Novo);
    ui::user::type(*d, "edt_ChaveAcesso", kChave);
    c.agente.expectMessage(ui::mtWarning,
                           "Versão de XML não suportada! Apenas permitida versão 2.00, 3.10 e 4.00 do layout da NFe!",
                           {ui::mrOk}, ui::mrOk);
    c.agente.expectMessage(ui::mtError, "Operation aborted", {ui::mrOk}, ui::mrOk, "Erro ao importar XML");
    EXPECT_EQ(c.importa(*d), "Abort");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

TEST(XmlImportAquisicao, ABookedKeyAForeignRecipientOrAnUnknownSupplierFreesTheScreenAtOnce) {
    struct Caso {
        const char* nome;
        int ambiente;
        std::string documento;
        bool registrada;
        ui::DialogKind tipo;
        std::string caption, texto;
    };
    const Caso casos[] = {
        {"booked", 2, nfe("4.00"), true, ui::mtError, "",
         "Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\r\rDocumento: 1234\rData de "
         "Entrada: 05/03/2024"},
        {"recipient", 1, nfe("4.00", kCnpjFornecedor, "99888777000166"), false, ui::mtError, "Erro",
         "CNPJ do Destinatário da Nota não confere com a Empresa selecionada."},
        {"supplier", 2, nfe("3.10", "99888777000166"), false, ui::mtInformation, "Importação XML",
         "Fornecedor não cadastrado"},
    };
    for (const Caso& k : casos)
        for (GeracaoDialogo g : {GeracaoDialogo::Novo, GeracaoDialogo::PrimeiraGeracao}) {
            CenarioAquisicao c;
            c.parametros(";", k.ambiente);
            if (k.registrada)
                database::Fixture(c.s()).row("KORVA_MAT.NOTA_ENTRADA",
                                             {{"SEQUENCIAL_NOTA_ENTRADA", 90},
                                              {"CODIGO_EMPRESA", 1},
                                              {"NOTA_ENTRADA", 1234},
                                              {"DATA_ENTRADA", db::Value::dateTime(45356)},
                                              {"CHAVE_ACESSO_NFE", kChave}});
            c.responde(k.documento);
            auto d = c.dialogo(g);
            ui::user::type(*d, "edt_ChaveAcesso", kChave);
            c.agente.expectMessage(k.tipo, k.texto, {ui::mrOk}, ui::mrOk, k.caption);
            EXPECT_EQ(c.importa(*d), "Abort") << k.nome;
            EXPECT_EQ(CenarioAquisicao::telasDoDialogo(*d), 0) << k.nome;
            for (Perfil p : TodosPerfis()) EXPECT_EQ(c.ctx.Instancia(p), nullptr) << k.nome;
            EXPECT_TRUE(c.agente.done()) << k.nome << testing::PrintToString(c.agente.pending());
        }

    // With "2" nothing is compared: a foreign recipient goes through.
    CenarioAquisicao c;
    c.responde(nfe("4.00", kCnpjFornecedor, "99888777000166"));
    auto d = c.dialogo(GeracaoDialogo::Novo);
    ui::user::type(*d, "edt_ChaveAcesso", kChave);
    c.esperaTela("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo");
    EXPECT_EQ(c.importa(*d), "");
    EXPECT_EQ(c.telas.size(), 1u);
}

TEST(XmlImportAquisicao, TheFirstGenerationRefusesACTeWhoseFreightAnotherCompanyPays) {
    CenarioAquisicao c;
    auto d = c.dialogo(GeracaoDialogo::PrimeiraGeracao);
    ui::user::type(*d, "RGPTIPO", "CTe");
    const std::string arquivo = c.arquivo("cte.xml", cte("3.00", "99888777000166"));
    ui::user::type(*d, "edt_ChaveAcesso", arquivo.substr(0, arquivo.size() - 4));
    c.agente.expectMessage(ui::mtError,
                           "CNPJ do Tomador (99.888.777/0001-66) não confere com a Empresa selecionada (11.222.333/0001-81)",
                           {ui::mrOk}, ui::mrOk, "Erro");
    EXPECT_EQ(c.importa(*d), "Abort");
    EXPECT_EQ(d->edt_ChaveAcesso->Text(), (c.pasta.path() / "cte.xml").string()) << "the file got its extension";
    EXPECT_EQ(CenarioAquisicao::telasDoDialogo(*d), 0);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());

    // The current dialog does not look at the payer.
    auto n = c.dialogo(GeracaoDialogo::Novo);
    ui::user::type(*n, "RGPTIPO", "CTe");
    ui::user::type(*n, "edt_ChaveAcesso", (c.pasta.path() / "cte.xml").string());
    c.esperaTela("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo");
    EXPECT_EQ(c.importa(*n), "");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

TEST(XmlImportAquisicao, TheInputsAreCheckedBeforeAnythingIsRead) {
    CenarioAquisicao c;
    auto d = c.dialogo(GeracaoDialogo::Novo);
    const std::string chave44(44, '1');
    struct Caso {
        int tipo, fonte;
        std::string caminho, backup, chave;
        std::string mensagem;
        ui::DialogKind tipoCaixa = ui::mtWarning;
    };
    const std::string pasta = c.pasta.path().string();
    const Caso casos[] = {
        {0, 0, "  ", "", "", "É necessário informar uma chave de acesso! Por favor Verifique!"},
        {1, 1, "", "", "", "É necessário informar o caminho! Por favor Verifique!"},
        {1, 0, "", "", "", "É necessário informar um arquivo XML CTe válido! Por favor Verifique!"},
        {1, 1, pasta, " ", chave44, "É necessário informar o caminho de backup dos arquivos! Por favor Verifique!"},
        {1, 1, pasta, pasta + "/bk", "", "É necessário informar a chave a ser localizada! Por favor Verifique!"},
        {1, 1, pasta, pasta + "/bk", std::string(43, '1'), "Informe uma chave válida! Por favor Verifique!"},
        {1, 1, pasta, pasta + "/bk", std::string(45, '1'), "Informe uma chave válida! Por favor Verifique!"},
        {1, 1, pasta, pasta + "/bk", chave44, "Arquivo xml não encontrado!"},
        {1, 0, pasta + "/falta", "", "", "Arquivo Inexistente !", ui::mtError},
    };
    for (const Caso& k : casos) {
        // What the clerk changes of the last attempt: the kind, the source, then the texts it shows.
        if (d->RGPTIPO->ItemIndex() != k.tipo) ui::user::type(*d, "RGPTIPO", k.tipo ? "CTe" : "NFe");
        if (d->RGTipoImportacao->ItemIndex() != k.fonte) ui::user::type(*d, "RGTipoImportacao", k.fonte ? "Pasta" : "Arquivo");
        ui::user::type(*d, "edt_ChaveAcesso", k.caminho);
        if (d->edtCaminhoBackup->Visible()) {
            ui::user::type(*d, "edtCaminhoBackup", k.backup);
            ui::user::type(*d, "edtChaveAcesso", k.chave);
        }
        c.agente.expectMessage(k.tipoCaixa, k.mensagem, {ui::mrOk}, ui::mrOk);
        EXPECT_EQ(c.importa(*d), "Abort") << k.mensagem;
    }
    EXPECT_EQ(c.servidor.requestCount(), 0u);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());

    // A typed key is one query value, whatever it holds.
    c.responde(nfe("4.00"));
    ui::user::type(*d, "RGPTIPO", "NFe");
    ui::user::type(*d, "edt_ChaveAcesso", "5124 0344&grupo=X");
    c.agente.expectMessage(ui::mtInformation, "Fornecedor não cadastrado", {ui::mrOk}, ui::mrOk);
    c.s().execute("DELETE FROM KORVA_MAT.FORNECEDOR");
    EXPECT_EQ(c.importa(*d), "Abort");
    ASSERT_EQ(c.servidor.requestCount(), 1u);
    EXPECT_EQ(c.servidor.requests()[0].query,
              std::string("ChaveNota=5124%200344%26grupo%3DX&encode=true&grupo=G1&cnpj=") + kCnpjEmpresa);
}

TEST(XmlImportAquisicao, AFolderCTeStaysUntilItsSaveAndThePathsOutliveTheDialog) {
    CenarioAquisicao c;
    const std::string chave(44, '7');
    const std::string origem = (c.pasta.path() / "entrada").string();
    const std::string backup = (c.pasta.path() / "lidos" / "2024").string();
    c.arquivo("entrada/a-" + chave + ".xml", cte("2.00"));
    c.arquivo("entrada/b-" + chave + ".XML", cte("3.00"));
    c.arquivo("entrada/c-outra.xml", cte("1.04"));
    {
        auto d = c.dialogo(GeracaoDialogo::Novo);
        d->Show();
        ui::user::type(*d, "RGPTIPO", "CTe");
        ui::user::type(*d, "RGTipoImportacao", "Pasta");
        EXPECT_TRUE(d->edtCaminhoBackup->Visible());
        EXPECT_EQ(d->lblComando->Caption(), "Caminho");
        EXPECT_EQ(d->edt_ChaveAcesso->Text(), "") << "nothing stored yet";
        EXPECT_EQ(d->edtCaminhoBackup->Text(), "");
        // Leaving the edits stores the two paths.
        for (auto [edit, texto] : {std::pair{"edt_ChaveAcesso", origem}, std::pair{"edtCaminhoBackup", backup}}) {
            ui::user::type(*d, edit, texto);
            ui::user::key(*d, "Tab");
        }
        ui::user::type(*d, "edtChaveAcesso", chave);
        // The last match (by name) is imported: the CT-e 3.00, on its screen. Closed unsaved, the
        // screen leaves the file where it was.
        c.esperaTela("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo");
        EXPECT_EQ(c.importa(*d), "");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        EXPECT_TRUE(fs::exists(origem + "/b-" + chave + ".XML"));
        EXPECT_FALSE(fs::exists(backup + "/b-" + chave + ".XML"));
        EXPECT_TRUE(fs::is_directory(backup)) << "made for the move to come";
    }
    // Both paths are stored for the user, and a new dialog finds them again.
    EXPECT_EQ(guardado("caminho"), origem);
    EXPECT_EQ(guardado("caminhoBackup"), backup);
    auto d = c.dialogo(GeracaoDialogo::PrimeiraGeracao);
    d->Show();
    ui::user::type(*d, "RGPTIPO", "CTe");
    ui::user::type(*d, "RGTipoImportacao", "Pasta");
    EXPECT_EQ(d->edt_ChaveAcesso->Text(), origem);
    EXPECT_EQ(d->edtCaminhoBackup->Text(), backup);
    // The folder buttons browse through the user agent and store the choice.
    const std::string outra = (c.pasta.path() / "outra").string();
    c.agente.expectFile(ui::FileDialogKind::Folder, outra);
    ui::user::press(*d, "btnImportacaoPasta");
    EXPECT_EQ(d->edt_ChaveAcesso->Text(), outra);
    EXPECT_EQ(guardado("caminho"), outra);
    c.agente.expectFile(ui::FileDialogKind::Folder, std::nullopt);
    ui::user::press(*d, "edtCaminhoBackup");  // a click into the edit
    ui::user::key(*d, "F3");
    EXPECT_EQ(d->edtCaminhoBackup->Text(), backup) << "cancelled";
    // Back to one file: the folder controls go, the file button comes.
    ui::user::type(*d, "RGTipoImportacao", "Arquivo");
    EXPECT_FALSE(d->edtCaminhoBackup->Visible());
    EXPECT_TRUE(d->b_arquivo->Visible());
    EXPECT_EQ(d->edt_ChaveAcesso->Text(), "");
    // F3 picks the file through the user agent.
    c.agente.expectFile(ui::FileDialogKind::Open, (c.pasta.path() / "escolhido").string());
    ui::user::press(*d, "edt_ChaveAcesso");
    ui::user::key(*d, "F3");
    EXPECT_EQ(d->edt_ChaveAcesso->Text(), (c.pasta.path() / "escolhido.xml").string());
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

// The first generation's screens move the folder CT-e they saved into the backup folder; a file
// gone from the folder meanwhile, or a CT-e read from one file, is left alone.
TEST(XmlImportAquisicao, TheSaveOfAFirstGenerationScreenMovesTheFolderCTeItStored) {
    struct Caso {
        const char* versao;
        const char* tela;
    };
    for (const Caso& k : {Caso{"3.00", "TF_Nota_Entrada_DE_PARA_Produtos_V3"}, Caso{"2.00", "TF_Nota_Entrada_DE_PARA_Produtos_V2"}}) {
        SCOPED_TRACE(k.versao);
        CenarioGravacao c;
        PastaCTe p(c, k.versao, PastaCTe::frete(k.versao));
        p.catalogo();
        // Another CT-e of the key, first by name: the import takes the last one.
        std::ofstream(p.origem() + "/a-" + p.chave + ".xml") << cte("1.04");
        const bool mostrou = p.importa(GeracaoDialogo::PrimeiraGeracao, k.tela, [&](TF_Mapeamento& t) {
            PastaCTe::mapeiaFrete(t);
            c.agente.expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk);
            EXPECT_EQ(CenarioGravacao::grava(t), std::nullopt);
        });
        EXPECT_TRUE(mostrou);
        EXPECT_EQ(c.notas(), 1);
        EXPECT_FALSE(p.naOrigem());
        std::ifstream movido(p.copia(), std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(movido)), std::istreambuf_iterator<char>()), PastaCTe::frete(k.versao));
        EXPECT_TRUE(fs::exists(p.origem() + "/a-" + p.chave + ".xml"));
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        for (auto& e : c.erros) ADD_FAILURE() << e;
    }
    for (const bool porPasta : {true, false}) {
        SCOPED_TRACE(porPasta ? "gone from the folder before the save" : "read as one file");
        CenarioGravacao c;
        PastaCTe p(c, "3.00", PastaCTe::frete("3.00"));
        p.catalogo();
        p.porPasta = porPasta;
        const bool mostrou = p.importa(GeracaoDialogo::PrimeiraGeracao, "TF_Nota_Entrada_DE_PARA_Produtos_V3", [&](TF_Mapeamento& t) {
            if (porPasta) fs::remove(p.arquivo());
            PastaCTe::mapeiaFrete(t);
            c.agente.expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk);
            EXPECT_EQ(CenarioGravacao::grava(t), std::nullopt);
        });
        EXPECT_TRUE(mostrou);
        EXPECT_EQ(c.notas(), 1);
        EXPECT_EQ(p.naOrigem(), !porPasta);
        EXPECT_FALSE(p.naCopia());
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        for (auto& e : c.erros) ADD_FAILURE() << e;
    }
}

TEST(XmlImportAquisicao, DeveloperModeReadsTheNFeFromTheNamedFile) {
    CenarioAquisicao c;
    auto d = c.dialogo(GeracaoDialogo::Novo);
    ui::user::key(*d, "Ctrl+Shift+M");
    EXPECT_EQ(d->Caption(), "Dados XML - Modo Desenvolvedor Ativado");
    ui::user::key(*d, "Ctrl+Shift+Alt+M");
    EXPECT_TRUE(d->vAtivaModoDesenvolvedor) << "only exactly Ctrl+Shift";
    const std::string arquivo = c.arquivo("nota.xml", nfe("4.00"));
    ui::user::type(*d, "edt_ChaveAcesso", arquivo.substr(0, arquivo.size() - 4));
    c.esperaTela("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo");
    EXPECT_EQ(c.importa(*d), "");
    EXPECT_EQ(c.servidor.requestCount(), 0u) << "the server is not asked";
    ui::user::key(*d, "Ctrl+Shift+M");
    EXPECT_EQ(d->Caption(), "Dados XML");
    EXPECT_FALSE(d->vAtivaModoDesenvolvedor);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

TEST(XmlImportAquisicao, AnNFeWhoseItemsOrTotalsDisagreeIsRefusedFromTheServerAndFromAFileBeforeAnythingIsStored) {
    // Two items of 100,00: products 200,00, the note 217,00 with its IPI, freight, other costs, ST and
    // discount.
    ItemTeste segundo;
    segundo.nItem = "2";
    segundo.cProd = "P2";
    const std::string concorda = nfeComItens({ItemTeste(), segundo});
    ASSERT_NE(concorda.find("<vProd>200.00</vProd><vFrete>"), std::string::npos) << concorda;
    ASSERT_NE(concorda.find("<vNF>217.00</vNF>"), std::string::npos) << concorda;
    struct Caso {
        std::string de, para, motivo;
    };
    const Caso casos[] = {
        {"<cProd>P2</cProd><xProd>PRODUTO</xProd><CFOP>6102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>50.00</vUnCom>"
         "<vProd>100.00</vProd>",
         "<cProd>P2</cProd><xProd>PRODUTO</xProd><CFOP>6102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>50.00</vUnCom>"
         "<vProd>150.00</vProd>",
         "Operação não realizada! A soma dos valores dos 2 itens (vProd dos itens: 250,00) não confere com o total dos "
         "produtos da nota (ICMSTot/vProd: 200,00). Documento 1234."},
        {"<vNF>217.00</vNF>", "<vNF>2941.20</vNF>",
         "Operação não realizada! O valor total da nota (ICMSTot/vNF: 2.941,20) não confere com os valores que o compõem "
         "(vProd - vDesc - vICMSDeson + vST + vFCPST + vFrete + vSeg + vOutro + vII + vIPI + vIPIDevol: 217,00). "
         "Documento 1234."}};
    for (GeracaoDialogo g : {GeracaoDialogo::Novo, GeracaoDialogo::PrimeiraGeracao})
        for (bool arquivo : {false, true})
            for (const Caso& k : casos) {
                SCOPED_TRACE(std::string(g == GeracaoDialogo::Novo ? "current" : "first generation") +
                             (arquivo ? ", file: " : ", server: ") + k.motivo);
                std::string texto = concorda;
                texto.replace(texto.find(k.de), k.de.size(), k.para);
                CenarioAquisicao c;
                auto d = c.dialogo(g);
                if (arquivo) {
                    ui::user::key(*d, "Ctrl+Shift+M");
                    const std::string caminho = c.arquivo("nota.xml", texto);
                    ui::user::type(*d, "edt_ChaveAcesso", caminho.substr(0, caminho.size() - 4));
                } else {
                    c.responde(texto);
                    ui::user::type(*d, "edt_ChaveAcesso", kChave);
                }
                c.agente.expectMessage(ui::mtError, k.motivo, {ui::mrOk}, ui::mrOk, "Erro ao importar XML");
                EXPECT_EQ(c.importa(*d), k.motivo);
                EXPECT_EQ(c.servidor.requestCount(), arquivo ? 0u : 1u);
                EXPECT_EQ(CenarioAquisicao::telasDoDialogo(*d), 0) << "the refused screen goes at once";
                for (const char* tabela : {"KORVA_MAT.NOTA_ENTRADA", "KORVA_MAT.ITEM_ENTRADA", "KORVA_FIN.TITULO_PAGAR"})
                    EXPECT_EQ(c.s().scalar(std::string("SELECT COUNT(*) FROM ") + tabela).asInt(), 0) << tabela;

                // The same road takes the document whose numbers agree to its screen.
                if (arquivo) c.arquivo("nota.xml", concorda);
                else c.responde(concorda);
                if (xmlimport::acquisition::DadosPerfil(g).avisoAntesDaTela)
                    c.agente.expectMessage(ui::mtInformation,
                                           "Por favor, informe a data de entrada e a categoria de entrada da nota para "
                                           "que os itens sejam exibidos!",
                                           {ui::mrOk}, ui::mrOk);
                c.esperaTela(g == GeracaoDialogo::Novo ? "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo"
                                                       : "TF_Nota_Entrada_DE_PARA_Produtos_V3");
                EXPECT_EQ(c.importa(*d), "");
                EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
            }
}

TEST(XmlImportAquisicao, TheCurrentDialogCanBeFixedToCTe) {
    CenarioAquisicao c;
    ui::Freed<TF_DadosXml> d(ui::createForm<TF_DadosXml>(nullptr, GeracaoDialogo::Novo, c.ctx));
    d->FNotaEntradaNovo = true;
    c.agente.expectForm("TF_Dados_XML_Novo", [](ui::Form& f) { f.Close(); });
    d->ImportaXML(nullptr, data::Variant(1));
    EXPECT_EQ(d->RGPTIPO->ItemIndex(), 1);
    EXPECT_FALSE(d->RGPTIPO->Enabled());
    EXPECT_EQ(d->lblComando->Caption(), "Arquivo XML");
    EXPECT_TRUE(d->RGTipoImportacao->Enabled());
}

TEST(XmlImportAquisicao, RetiraCaracteresAppliesItsReplacementsInOrder) {
    EXPECT_EQ(xmlimport::acquisition::SubstituicoesRetiraCaracteres().size(), 89u);
    const std::pair<const char*, const char*> casos[] = {
        {"AÇÃO É ótima", "ACAO E otima"},
        {"50% & 2#@$", "50e e 2eas"},
        {"1º 2ª °C ^~´`", "1 2 C "},
        {"ÅÆÐØÞßðøþÿ", "AADOPBOOPy"},
        // "Ã" became "A" long before the repairs look, and "A£" goes before "A£o" can see it.
        {"NAÃ‡ÃƒO i»¿A£o A©*", "NACAƒO ao e"},
    };
    for (const auto& [de, para] : casos) EXPECT_EQ(xmlimport::acquisition::RetiraCaracteres(de), para) << de;
}

}  // namespace

namespace {

// What a failing step says, for the box that shows it.
template <class F>
std::string erroDe(F passo) {
    try {
        passo();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(XmlImportAquisicao, ATextInTheWorkstationsCodePageReachesTheCurrentScreensAsUtf8Only) {
    // "AÇOUGUE" in Windows-1252 bytes: no UTF-8, whatever the prolog says.
    std::string texto = nfe("4.00");
    texto.replace(texto.find("ABATEDOURO"), 10, "A\xC7OUGUE");
    for (GeracaoDialogo g : {GeracaoDialogo::Novo, GeracaoDialogo::PrimeiraGeracao}) {
        CenarioAquisicao c;
        c.responde(texto);
        auto d = c.dialogo(g);
        ui::user::type(*d, "edt_ChaveAcesso", kChave);
        if (g == GeracaoDialogo::Novo) {
            std::string documento;
            c.agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", [&](ui::Form& f) {
                documento = dynamic_cast<TF_Mapeamento&>(f).XMLDocument1.xml();
                f.Close();
            });
            EXPECT_EQ(c.importa(*d), "");
            EXPECT_NE(documento.find("AÇOUGUE"), std::string::npos) << documento;
        } else {
            // The first generation hands the bytes as they came; the parser refuses them.
            const std::string erro = erroDe([&] {
                xml::bind::BoundDocument doc;
                doc.setXml(texto);
                nfe400::BindNfeProc400(doc);
            });
            ASSERT_FALSE(erro.empty());
            c.agente.expectMessage(ui::mtError, erro, {ui::mrOk}, ui::mrOk, "Erro ao importar XML");
            EXPECT_EQ(c.importa(*d), erro);
            EXPECT_EQ(CenarioAquisicao::telasDoDialogo(*d), 0) << "the failed screen goes at once";
        }
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    }
}

TEST(XmlImportAquisicao, AnUnreadableCTeFileAndAnUnverifiedServerAreReportedInTheirBoxes) {
    CenarioAquisicao c;
    auto d = c.dialogo(GeracaoDialogo::Novo);
    ui::user::type(*d, "RGPTIPO", "CTe");
    const std::string quebrado = "<cteProc versao=\"3.00\"><CTe>";
    ui::user::type(*d, "edt_ChaveAcesso", c.arquivo("quebrado.xml", quebrado));
    const std::string erro = erroDe([&] {
        xml::bind::BoundDocument doc;
        doc.setXml(quebrado);
        cte200::BindCteProc200(doc);
    });
    ASSERT_FALSE(erro.empty());
    c.agente.expectMessage(ui::mtError, erro, {ui::mrOk}, ui::mrOk, "Erro ao Recuperar XML do Cte! ");
    EXPECT_EQ(c.importa(*d), erro);

    // A server whose certificate is not trusted is not spoken to.
    zvtest::LoopbackServer tls(zvtest::testCertificate());
    tls.reply("GET", "/ManagerAPIWeb/nfe/xml", {200, nfe("4.00")});
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_HOST = 'https://127.0.0.1', XML_PORTA = :P WHERE CODIGO_EMPRESA = 1",
                  {{"P", tls.port()}});
    d->Close();
    c.agente.expectForm("TF_Dados_XML_Novo", [](ui::Form& f) { f.Close(); });
    d->ImportaXML(nullptr, data::Variant(1));
    d->Show();
    ui::user::type(*d, "RGPTIPO", "NFe");
    ui::user::type(*d, "edt_ChaveAcesso", kChave);
    const std::string recusa = erroDe([&] { d->IdHTTP1.get(tls.url() + "/ManagerAPIWeb/nfe/xml?ChaveNota=" + kChave +
                                                          "&encode=true&grupo=G1&cnpj=" + kCnpjEmpresa); });
    ASSERT_FALSE(recusa.empty());
    EXPECT_EQ(recusa.find(kSenha), std::string::npos);
    c.agente.expectMessage(ui::mtError, recusa, {ui::mrOk}, ui::mrOk, "Erro ao importar XML");
    EXPECT_EQ(c.importa(*d), recusa);
    EXPECT_EQ(tls.requestCount(), 0u);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

}  // namespace
