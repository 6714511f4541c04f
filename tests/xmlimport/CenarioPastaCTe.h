#pragma once
// A CT-e the clerk takes from a folder (or as one file) through the acquisition dialog, on any mapping screen's world:
// the dialog for company 1 (its document-server parameters, a preferences folder of the test's own),
// a folder holding the CT-e whose name carries the key, and the backup folder the save moves it to.
// The clerk picks "CTe" and "Pasta", types both paths and the key, presses "Importa"; on the mapping
// screen that shows, the test does the clerk's work (saving it, as a rule). The import area is
// registered whole, as the module composes it: the screen shows the document as its load read it.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CenarioAquisicao.h"
#include "DocumentosTeste.h"
#include "database/Fixture.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "platform/ui/Actions.h"
#include "xmlimport/RegistroArea.h"

namespace xmlimport_teste {

struct PastaCTe {
    // The CT-e of that layout version (CenarioAquisicao.h), or the text given.
    PastaCTe(Cenario& c, const std::string& versao, const std::string& texto = "") : c_(c) {
        sys::setEnvironment("XDG_CONFIG_HOME", pasta.path().string());
        xmlimport::RegistraArea();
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
            if (antesDaTela) antesDaTela();
            if (esperaTela)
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

    // A CT-e of that layout the screens store: supplier 7's (or `emitente`'s) freight of 200.00, one
    // component "FRETE", for the company, which pays it, issued on the scenes' day and billed in one
    // fat of 200.00 (the screens' one title).
    static std::string frete(const std::string& versao, const std::string& emitente = kCnpjFornecedor) {
        CTeTeste d;
        d.cnpj = emitente;
        d.rem = kCnpjEmpresa;
        d.nCT = "123";
        d.dhEmi = "2025-12-09T10:00:00-04:00";
        d.vTPrest = "200.00";
        d.fat = true;
        d.vOrig = "200.00";
        std::string x = d.xml();
        const std::string de = "versao=\"3.00\"", para = "versao=\"" + versao + "\"";
        if (de != para)
            for (std::size_t i; (i = x.find(de)) != std::string::npos;) x.replace(i, de.size(), para);
        return x;
    }
    // The registers the freight row's cells check, where the scene has not written them as the cells
    // read them: the interstate freight CFOP 2353, ICMS 000, IPI 050 and PIS/COFINS 50 as entry codes,
    // material 123 ("FRETE") in units and in stock room 1, and the route's cities (Cuiabá, MT, to
    // Goiânia, GO) by their codes.
    void catalogo() {
        db::Session& s = c_.s();
        database::Fixture fx(s);
        const auto conta = [&](const std::string& sql, const db::Params& p) { return s.scalar(sql, p).asInt(); };
        if (conta("SELECT COUNT(*) FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = 123", {}) == 0)
            database::FixtureImportacao(fx).material(123, "FRETE", "UN");
        if (conta("SELECT COUNT(*) FROM KORVA_MAT.NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO = 2353", {}) == 0)
            fx.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", 2353}, {"NOME", "FRETE DE FORA"},
                                                   {"TIPO_NATUREZA", "FE"}, {"OPERACAO", "E"}});
        if (conta("SELECT COUNT(*) FROM KORVA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = '000'", {}) == 0)
            fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA",
                   {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"CODIGO_TIPO_TRIBUTACAO", 1}, {"SUBSTITUICAO_TRIBUTARIA", 0}});
        // An entry code the scene wrote with no operation is made the entry code the cells look for.
        for (const auto& [tabela, coluna, codigo] : std::vector<std::tuple<std::string, std::string, std::string>>{
                 {"KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", "CODIGO_SITUACAO_IPI", "050"},
                 {"KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS", "CODIGO_SITUACAO_PIS_COFINS", "50"}}) {
            const db::Params p = {{"C", codigo}};
            if (conta("SELECT COUNT(*) FROM " + tabela + " WHERE " + coluna + " = :C AND OPERACAO = 'E'", p) > 0) continue;
            if (conta("SELECT COUNT(*) FROM " + tabela + " WHERE " + coluna + " = :C", p) > 0)
                s.execute("UPDATE " + tabela + " SET OPERACAO = 'E' WHERE " + coluna + " = :C", p);
            else
                fx.row(tabela, {{coluna, codigo}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 1}});
        }
        if (conta("SELECT COUNT(*) FROM KORVA_MAT.CONVERSAO_UNIDADE WHERE CODIGO_MATERIAL = 123", {}) == 0)
            fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 123}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
        if (conta("SELECT COUNT(*) FROM KORVA_MAT.ESTOQUE WHERE CODIGO_ALMOXARIFADO = 1 AND CODIGO_MATERIAL = 123", {}) == 0)
            fx.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_MATERIAL", 123}});
        int cidade = 9100;
        for (const auto& [codigo, nome, uf] : std::vector<std::tuple<int, const char*, const char*>>{
                 {5103403, "CUIABA", "MT"}, {5208707, "GOIANIA", "GO"}})
            if (conta("SELECT COUNT(*) FROM KORVA_FIN.CIDADE WHERE CODIGO = :C", {{"C", codigo}}) == 0)
                fx.row("KORVA_FIN.CIDADE",
                       {{"ID_CIDADE", ++cidade}, {"DESCRICAO", nome}, {"UF", uf}, {"CODIGO", codigo}, {"CODIGO_IBGE", codigo}});
    }
    // The clerk's work on the screen showing frete(): the entry date (the scenes' day) and category 3
    // typed and left, the freight row mapped to material 123 with the codes of an interstate freight,
    // in stock room 1.
    static void mapeiaFrete(TF_Mapeamento& t, const std::string& categoria = "3") {
        ui::user::type(t, "edt_Data", "09/12/2025");
        ui::user::type(t, "edt_CategoriaEntrada", categoria);
        ui::user::key(t, "Tab");
        for (const auto& [coluna, texto] : std::vector<std::pair<const char*, const char*>>{
                 {"ProdutoPara", "123"}, {"CfopPara", "2353"}, {"IcmsPara", "000"}, {"IpiPara", "050"}, {"CofinsPara", "50"},
                 {"CodigoAlmoxarifado", "1"}})
            ui::user::editCell(t, "cxGrid1", 1, coluna, texto);
    }

    const std::string chave = std::string(44, '7');
    std::string chaveNFe;
    // False: the clerk reads the folder's file as one file ("Arquivo").
    bool porPasta = true;
    // Scripts what the screen's showing meets before its modal turn (a box of its load); false: the
    // screen is not expected to come up.
    std::function<void()> antesDaTela;
    bool esperaTela = true;
    PastaTeste pasta;

private:
    Cenario& c_;
};

}  // namespace xmlimport_teste
