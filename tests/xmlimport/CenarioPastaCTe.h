#pragma once
// A CT-e the clerk takes from a folder (or as one file) through the acquisition dialog, on any mapping screen's world:
// the dialog for company 1 (its document-server parameters, a preferences folder of the test's own),
// a folder holding the CT-e whose name carries the key, and the backup folder the save moves it to.
// The clerk picks "CTe" and "Pasta", types both paths and the key, presses "Importa"; on the mapping
// screen that shows, the test does the clerk's work (saving it, as a rule).
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "CenarioAquisicao.h"
#include "invoices/U_Nota_Entrada.h"

namespace xmlimport_teste {

struct PastaCTe {
    // The CT-e of that layout version (CenarioAquisicao.h), or the text given.
    PastaCTe(Cenario& c, const std::string& versao, const std::string& texto = "") : c_(c) {
        sys::setEnvironment("XDG_CONFIG_HOME", pasta.path().string());
        // The dialog alone: the scenes that use it prepare the screen it opens by hand (or register
        // the whole area themselves).
        xmlimport::acquisition::RegistraAquisicao();
        c.s().execute("DELETE FROM KORVA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        c.s().execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA, XML_USUARIO, XML_HOST, XML_PORTA, XML_GRUPO,"
                      " XML_SENHA, EDOC_DELIMITADOR, IDENTIFICACAO_AMBIENTE_NFE) VALUES (1, 'edoc', '127.0.0.1', 9,"
                      " 'G1', 'x', ';', 2)");
        std::filesystem::create_directories(origem());
        std::ofstream(arquivo(), std::ios::binary) << (texto.empty() ? cte(versao) : texto);
    }
    ~PastaCTe() {
        invoices::InstalaFabricaDadosXml({});
        invoices::InstalaFabricaImportacaoXml({});
        sys::setEnvironment("XDG_CONFIG_HOME", std::nullopt);
    }
    PastaCTe(const PastaCTe&) = delete;
    PastaCTe& operator=(const PastaCTe&) = delete;

    std::string origem() const { return (pasta.path() / "entrada").string(); }
    std::string backup() const { return (pasta.path() / "lidos").string(); }
    std::string arquivo() const { return origem() + "/cte-" + chave + ".xml"; }
    std::string copia() const { return backup() + "/cte-" + chave + ".xml"; }
    bool naOrigem() const { return std::filesystem::exists(arquivo()); }
    bool naCopia() const { return std::filesystem::exists(copia()); }

    // The import through the dialog of `g`; `naTela` runs on the screen of class `classe` while it
    // shows. False when that screen did not show.
    bool importa(GeracaoDialogo g, const std::string& classe, const std::function<void(TF_Mapeamento&)>& naTela) {
        const xmlimport::acquisition::PerfilDadosXml& perfil = xmlimport::acquisition::DadosPerfil(g);
        // The dialog opens modally for the company; the clerk works in it while it shows.
        bool mostrou = false;
        c_.agente.expectForm(perfil.classe, [&](ui::Form& f) {
            if (!chaveNFe.empty()) {
                ui::user::type(f, "edt_ChaveAcesso", chaveNFe);
            } else {
                ui::user::type(f, "RGPTIPO", "CTe");
                if (porPasta) {
                    ui::user::type(f, "RGTipoImportacao", "Pasta");
                    ui::user::type(f, "edt_ChaveAcesso", origem());
                    ui::user::type(f, "edtCaminhoBackup", backup());
                    ui::user::type(f, "edtChaveAcesso", chave);
                } else {
                    // The path is longer than the edit takes: the file is picked.
                    c_.agente.expectFile(ui::FileDialogKind::Open, arquivo());
                    ui::user::press(f, "b_arquivo");
                }
            }
            if (perfil.avisoAntesDaTela)
                c_.agente.expectMessage(ui::mtInformation,
                                        "Por favor, informe a data de entrada e a categoria de entrada da nota para que "
                                        "os itens sejam exibidos!",
                                        {ui::mrOk}, ui::mrOk);
            c_.agente.expectForm(classe, [&](ui::Form& t) {
                mostrou = true;
                naTela(dynamic_cast<TF_Mapeamento&>(t));
                if (t.Visible()) t.Close();
            });
            ui::user::press(f, "B_Importa");
            f.Close();
        });
        if (g == GeracaoDialogo::PrimeiraGeracao) {
            // The first-generation list's "Importa XML", for the company it shows.
            c_.s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = NULL");
            ui::Freed<invoices::TF_Nota_Entrada> lista(invoices::F_Nota_Entrada =
                                                           ui::createForm<invoices::TF_Nota_Entrada>(nullptr));
            lista->Show();
            ui::user::press(*lista, "btnImportaXML");
            lista.reset();
            invoices::F_Nota_Entrada = nullptr;
        } else {
            // No routine of the current list opens its dialog (it imports the inbox's documents
            // itself): it is opened here as the first generation's list opens its own.
            ui::Freed<TF_DadosXml> d(ui::createForm<TF_DadosXml>(nullptr, g, c_.ctx));
            d->ImportaXML(nullptr, data::Variant(1));
        }
        return mostrou;
    }

    // An NF-e instead: the clerk keeps "NFe" and types its key, which the document server at that
    // port answers.
    void nfe(const std::string& chave, int porta) {
        chaveNFe = chave;
        c_.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_PORTA = :P WHERE CODIGO_EMPRESA = 1", {{"P", porta}});
    }

    const std::string chave = std::string(44, '7');
    std::string chaveNFe;
    // False: the clerk reads the folder's file as one file ("Arquivo").
    bool porPasta = true;
    PastaTeste pasta;

private:
    Cenario& c_;
};

}  // namespace xmlimport_teste
