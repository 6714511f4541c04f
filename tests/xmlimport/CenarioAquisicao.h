#pragma once
// The acquisition dialog's world: the mapping screens' world (company 1, supplier 7, category 3) plus
// the company's document-server parameters pointing at a loopback server, a folder of its own for the
// preferences and the files, and the diagnostic lines the module wrote.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CenarioMapeamento.h"
#include "invoices/first_generation/ImportacaoXml.h"
#include "invoices/list/ServicosVizinhos.h"
#include "platform/sys/HostNames.h"
#include "platform/sys/Log.h"
#include "platform/ui/Actions.h"
#include "platform/ui/ScriptedAgent.h"
#include "tests/support/LoopbackServer.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/acquisition/Registro.h"
#include "xmlimport/acquisition/TF_DadosXml.h"

namespace xmlimport_teste {

using xmlimport::acquisition::GeracaoDialogo;
using xmlimport::acquisition::TF_DadosXml;

inline constexpr const char* kChave = "51240344555666000172550010000012341000012343";
inline constexpr const char* kSenha = "s3nh@-secreta";

// An NF-e of a layout version, issued by `emitente` to `destinatario`.
inline std::string nfe(const std::string& versao, const std::string& emitente = kCnpjFornecedor,
                       const std::string& destinatario = kCnpjEmpresa) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"" +
           versao + "\"><NFe><infNFe Id=\"NFe" + kChave + "\" versao=\"" + versao + "\"><ide><nNF>1234</nNF></ide><emit><CNPJ>" +
           emitente + "</CNPJ><xNome>ABATEDOURO</xNome></emit><dest><CNPJ>" + destinatario +
           "</CNPJ></dest></infNFe></NFe></nfeProc>";
}

// A CT-e of a layout version whose freight the sender (`tomador`) pays.
inline std::string cte(const std::string& versao, const std::string& tomador = kCnpjEmpresa) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"" +
           versao + "\"><CTe><infCte Id=\"CTe51240344555666000172570010000007891000007895\" versao=\"" + versao +
           "\"><ide><toma03><toma>0</toma></toma03></ide><emit><CNPJ>" + kCnpjFornecedor + "</CNPJ></emit><rem><CNPJ>" +
           tomador + "</CNPJ></rem><dest><CNPJ>" + kCnpjEmpresa + "</CNPJ></dest></infCte></CTe></cteProc>";
}

// A folder of the test's own, removed with everything in it.
struct PastaTeste {
    PastaTeste() {
        std::string modelo = (std::filesystem::temp_directory_path() / "zv-aquisicao-XXXXXX").string();
        if (!::mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp");
        caminho = modelo;
    }
    ~PastaTeste() {
        std::error_code e;
        std::filesystem::remove_all(caminho, e);
    }
    const std::filesystem::path& path() const { return caminho; }
    std::filesystem::path caminho;
};

struct CenarioAquisicao : Cenario {
    CenarioAquisicao() {
        sys::setEnvironment("XDG_CONFIG_HOME", pasta.path().string());
        antes = sys::setLogSink([this](const std::string& l) { log.push_back(l); });
        xmlimport::RegistraArea();
        parametros();
    }
    ~CenarioAquisicao() {
        invoices::InstalaFabricaDadosXml({});
        invoices::InstalaFabricaImportacaoXml({});
        sys::setLogSink(antes);
        sys::setEnvironment("XDG_CONFIG_HOME", std::nullopt);
    }
    // The company's row of KORVA_NFE.PARAMETROS, on the loopback server.
    void parametros(const std::string& delimitador = ";", int ambiente = 2) {
        s().execute("DELETE FROM KORVA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        s().execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA, XML_USUARIO, XML_HOST, XML_PORTA, XML_GRUPO,"
                    " XML_SENHA, EDOC_DELIMITADOR, IDENTIFICACAO_AMBIENTE_NFE) VALUES (1, 'edoc', '127.0.0.1', :P,"
                    " 'G1', :S, :D, :A)",
                    {{"P", servidor.port()}, {"S", kSenha}, {"D", delimitador}, {"A", ambiente}});
    }
    // The document server answers the key's XML request with `corpo`.
    void responde(const std::string& corpo, int status = 200) {
        servidor.reply("GET", "/ManagerAPIWeb/nfe/xml", {status, corpo});
    }
    // A dialog of the test's context, ImportaXML run for company 1, left on the screen as the clerk has
    // it while typing (its modal opening is closed at once, and the dialog shown again: closing it is
    // the way to open it anew).
    ui::Freed<TF_DadosXml> dialogo(GeracaoDialogo g) {
        ui::Freed<TF_DadosXml> d(ui::createForm<TF_DadosXml>(nullptr, g, ctx));
        agente.expectForm(d->ClassName(), [](ui::Form& f) { f.Close(); });
        d->ImportaXML(nullptr, data::Variant(1));
        d->Show();
        return d;
    }
    // "Importar" pressed on the dialog as the clerk presses it, and what came of it: the text of the
    // error the application's box took, "" when the mapping screen showed (the import's normal end),
    // "Abort" when it stopped short of the screen with no error for the application (each refusal tells
    // its own box first).
    std::string importa(TF_DadosXml& d) {
        const size_t errosAntes = erros.size();
        const size_t telasAntes = telasMostradas();
        ui::user::press(d, "B_Importa");
        if (erros.size() > errosAntes) {
            const std::string erro = erros.back();
            erros.resize(errosAntes);
            return erro;
        }
        return telasMostradas() > telasAntes ? "" : "Abort";
    }
    // The mapping screens the agent has seen come up.
    size_t telasMostradas() const {
        size_t n = 0;
        for (const ui::ShownDialog& v : agente.shown())
            if (v.what == "tela" && v.text.rfind("TF_Nota_Entrada_DE_PARA_Produtos", 0) == 0) ++n;
        return n;
    }
    // Expects the mapping screen of that class to show; records which showed.
    void esperaTela(const std::string& classe) {
        agente.expectForm(classe, [this](ui::Form& f) {
            telas.push_back(f.ClassName());
            f.Close();
        });
    }
    std::string arquivo(const std::string& nome, const std::string& texto) {
        const std::filesystem::path p = pasta.path() / nome;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << texto;
        return p.string();
    }
    // The mapping screens the dialog still owns.
    static int telasDoDialogo(const TF_DadosXml& d) {
        int n = 0;
        for (ui::Component* c : d.Components())
            if (dynamic_cast<TF_Mapeamento*>(c)) ++n;
        return n;
    }

    PastaTeste pasta;
    zvtest::LoopbackServer servidor;
    std::vector<std::string> log;
    std::vector<std::string> telas;
    sys::LogSink antes;
};

}  // namespace xmlimport_teste
