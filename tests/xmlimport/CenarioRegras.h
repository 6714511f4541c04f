#pragma once
// The cell rules' world: a supplier's document read through the acquisition dialog of the profile's
// generation onto its mapping screen, the whole import area registered as the module composes it,
// over a catalogue of entry natures, tax codes and municipalities: the company in MT, the supplier 7
// in GO. The document's items are the rows the load builds (no checks run on what the load writes);
// then the clerk types the own cells of the rows, each through the checks the screen has on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CenarioMapeamento.h"
#include "DocumentosTeste.h"
#include "invoices/list/ServicosVizinhos.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "platform/sys/HostNames.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "tests/support/LoopbackServer.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/acquisition/TF_DadosXml.h"
#include "xmlimport/category/PerfilCategoria.h"
#include "xmlimport/orders/OrdensCompra.h"
#include "xmlimport/rules/RegrasCelula.h"

namespace xmlimport_teste {

// One det of an NF-e; the tax groups are written inside ICMS, IPI, PIS and COFINS as given.
struct ItemTeste {
    std::string nItem = "1", cProd = "P1", xProd = "PRODUTO", cfop = "6102", uCom = "UN", qCom = "2.0000",
                vUnCom = "50.00", vProd = "100.00";
    std::string vFrete, vDesc, vOutro, xPed;
    std::string icms = "<ICMS00><orig>0</orig><CST>00</CST><vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS></ICMS00>";
    std::string ipi;  // empty: no IPI group
    std::string pis = "<PISAliq><CST>01</CST><vBC>100.00</vBC><pPIS>1.65</pPIS><vPIS>1.65</vPIS></PISAliq>";
    std::string cofins = "<COFINSAliq><CST>01</CST><vBC>100.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>7.60</vCOFINS></COFINSAliq>";

    std::string xml() const {
        std::string s = "<det nItem=\"" + nItem + "\"><prod><cProd>" + cProd + "</cProd><xProd>" + xProd + "</xProd><CFOP>" +
                        cfop + "</CFOP><uCom>" + uCom + "</uCom><qCom>" + qCom + "</qCom><vUnCom>" + vUnCom +
                        "</vUnCom><vProd>" + vProd + "</vProd>";
        if (!vFrete.empty()) s += "<vFrete>" + vFrete + "</vFrete>";
        if (!vDesc.empty()) s += "<vDesc>" + vDesc + "</vDesc>";
        if (!vOutro.empty()) s += "<vOutro>" + vOutro + "</vOutro>";
        if (!xPed.empty()) s += "<xPed>" + xPed + "</xPed>";
        s += "</prod><imposto><ICMS>" + icms + "</ICMS>";
        if (!ipi.empty()) s += "<IPI>" + ipi + "</IPI>";
        return s + "<PIS>" + pis + "</PIS><COFINS>" + cofins + "</COFINS></imposto></det>";
    }
};

// The NF-e with those items; its products' total, unless the test wrote one, is what they add up to.
inline std::string nfeComItens(const std::vector<ItemTeste>& itens, NFeTeste nfe = NFeTeste()) {
    if (nfe.vProd.empty() && !itens.empty()) {
        double soma = 0;
        for (const ItemTeste& i : itens) soma += valorDoXml(i.vProd);
        nfe.vProd = valorXml(soma);
    }
    std::string s = nfe.xml();
    std::string dets;
    for (const ItemTeste& i : itens) dets += i.xml();
    s.insert(s.find("<total>"), dets);
    return s;
}

struct Componente {
    std::string xNome, vComp;
};

// A CT-e with the components given (none: no Comp element) and its ICMS group.
inline std::string cteCom(const std::vector<Componente>& comps, const std::string& vTPrest = "100.00",
                          const std::string& icms = "<ICMS00><CST>00</CST><vBC>100.00</vBC><pICMS>12.00</pICMS>"
                                                    "<vICMS>12.00</vICMS></ICMS00>",
                          const std::string& cfop = "6353") {
    CTeTeste c;
    c.vTPrest = vTPrest;
    std::string s = c.xml();
    std::string v = "<vPrest><vTPrest>" + vTPrest + "</vTPrest><vRec>" + vTPrest + "</vRec>";
    for (const Componente& k : comps) v += "<Comp><xNome>" + k.xNome + "</xNome><vComp>" + k.vComp + "</vComp></Comp>";
    v += "</vPrest>";
    const auto a = s.find("<vPrest>"), b = s.find("</vPrest>") + 9;
    s.replace(a, b - a, v);
    const auto i = s.find("<imp>"), j = s.find("</imp>") + 6;
    s.replace(i, j - i, "<imp><ICMS>" + icms + "</ICMS></imp>");
    s.insert(s.find("<cMunIni>"), "<CFOP>" + cfop + "</CFOP>");
    return s;
}

inline const std::string kDentro =
    " está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para utilização Dentro do "
    "Estado! Por favor, verifique!";
inline const std::string kFora =
    " está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para utilização Fora do "
    "Estado! Por favor, verifique!";
inline const std::string kExportacao =
    " está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para utilização em "
    "Exportação! Por favor, verifique!";

inline void catalogoFiscal(db::Session& s) {
    database::Fixture f(s);
    struct Natureza {
        int codigo;
        const char *tipo, *operacao, *ipi;
    };
    for (const Natureza& n : {Natureza{1102, "DE", "E", nullptr}, Natureza{1202, "DE", "E", nullptr},
                              Natureza{1352, "DE", "E", nullptr}, Natureza{1353, "DE", "E", nullptr},
                              Natureza{1403, "DE", "E", "03"}, Natureza{2101, "FE", "E", nullptr},
                              Natureza{2102, "FE", "E", nullptr}, Natureza{2352, "FE", "E", nullptr},
                              Natureza{2353, "FE", "E", nullptr}, Natureza{2403, "FE", "E", "03"},
                              Natureza{3101, "FE", "E", nullptr}, Natureza{3102, "FE", "E", nullptr},
                              Natureza{1949, "DE", "S", nullptr}, Natureza{5102, "DE", "S", nullptr}}) {
        db::Params p{{"CODIGO_NATUREZA_OPERACAO", n.codigo},
                     {"NOME", "NATUREZA " + std::to_string(n.codigo)},
                     {"TIPO_NATUREZA", n.tipo},
                     {"OPERACAO", n.operacao}};
        if (n.ipi) p.push_back({"CST_PADRAO_IPI", n.ipi});
        f.row("KORVA_MAT.NATUREZA_OPERACAO", p);
    }
    for (auto [cst, tipo] : {std::pair{"000", 1}, std::pair{"020", 1}, std::pair{"040", 2}, std::pair{"070", 1}})
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA",
              {{"CODIGO_SITUACAO_TRIBUTARIA", cst}, {"DESCRICAO", std::string("ICMS ") + cst},
               {"CODIGO_TIPO_TRIBUTACAO", tipo}});
    for (auto [cst, operacao, tipo] : {std::tuple{"00", "E", 1}, std::tuple{"03", "E", 2}, std::tuple{"50", "S", 1}})
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", {{"CODIGO_SITUACAO_IPI", cst}, {"DESCRICAO", std::string("IPI ") + cst},
                                                    {"OPERACAO", operacao}, {"CODIGO_TIPO_TRIBUTACAO", tipo}});
    struct Pis {
        const char* cst;
        const char* operacao;
        int tipo;
        db::Value pisNc, pisC, cofNc, cofC;
    };
    for (const Pis& p : {Pis{"50", "E", 1, 1.65, 0.65, 7.6, 3.0}, Pis{"51", "E", 1, {}, 0.65, {}, 3.0},
                         Pis{"70", "E", 2, {}, {}, {}, {}}, Pis{"73", "E", 1, {}, {}, {}, {}},
                         Pis{"01", "S", 1, 1.65, 0.65, 7.6, 3.0}})
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
              {{"CODIGO_SITUACAO_PIS_COFINS", p.cst}, {"DESCRICAO", std::string("PIS ") + p.cst},
               {"OPERACAO", p.operacao}, {"CODIGO_TIPO_TRIBUTACAO", p.tipo}, {"ALIQ_PIS_NAO_CUMULATIVO", p.pisNc},
               {"ALIQ_PIS_CUMULATIVO", p.pisC}, {"ALIQ_COFINS_NAO_CUMULATIVO", p.cofNc},
               {"ALIQ_COFINS_CUMULATIVO", p.cofC}});
    // Municipalities: by key, or (the IBGE code some documents carry) only by CODIGO.
    struct Cidade {
        int id;
        const char* nome;
        const char* uf;
        int codigo;
    };
    for (const Cidade& c : {Cidade{1, "SAO PAULO", "SP", 0}, Cidade{2, "BELO HORIZONTE", "MG", 0},
                            Cidade{3, "BUENOS AIRES", "EX", 0}, Cidade{4, "CAMPINAS", "SP", 3509502}})
        f.row("KORVA_FIN.CIDADE", {{"ID_CIDADE", c.id}, {"DESCRICAO", c.nome}, {"UF", c.uf},
                                   {"CODIGO", c.codigo ? db::Value(c.codigo) : db::Value()}});
}

// The shared look-up dialog, as the module's start creates it.
struct Pesquisa5 {
    Pesquisa5() : d(ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr)) { shell::forms::F_PesquisaGlobal5 = d; }
    ~Pesquisa5() {
        shell::forms::F_PesquisaGlobal5 = nullptr;
        d->Free();
    }
    shell::forms::TF_PesquisaGlobal5* d;
};

// The codes of a look-up's first column, as the dialog lists them.
inline std::vector<std::string> primeiraColuna(ui::Form& d) {
    auto& q = static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query;
    std::vector<std::string> v;
    for (q.First(); !q.Eof(); q.Next()) v.push_back(q.Fields(0).AsString());
    return v;
}

// What the rows' scenes write of a document beside its items: the CT-e's start and end (states and
// municipalities) and the issuer.
struct TrajetoCTe {
    std::string ufIni = "MT", ufFim = "GO", cMunIni = "5103403", cMunFim = "5208707";
};

struct CenarioRegras : Cenario {
    // especie: "NFE" or "CTE". pedidos: kept for the scenes that asked for the purchase orders' part;
    // the whole area registers it with the rest.
    CenarioRegras(Perfil p, const std::string& especie = "NFE", bool pedidos = false) : perfil(p), especie_(especie) {
        static_cast<void>(pedidos);
        xmlimport::RegistraArea();  // the area whole, as the module composes it
        catalogoFiscal(s());
        // The dialogs keep their folders in the user's preferences: a folder of the scene's own.
        std::string modelo = (std::filesystem::temp_directory_path() / "zv-regras-XXXXXX").string();
        if (!::mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp");
        pasta_ = modelo;
        sys::setEnvironment("XDG_CONFIG_HOME", pasta_.string());
        // The company's document server, on the loopback server.
        s().execute("DELETE FROM KORVA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        s().execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA, XML_USUARIO, XML_HOST, XML_PORTA, XML_GRUPO,"
                    " XML_SENHA, EDOC_DELIMITADOR, IDENTIFICACAO_AMBIENTE_NFE) VALUES (1, 'edoc', '127.0.0.1', :P,"
                    " 'G1', 'x', ';', 2)",
                    {{"P", servidor.port()}});
    }
    ~CenarioRegras() {
        invoices::InstalaFabricaDadosXml({});
        invoices::InstalaFabricaImportacaoXml({});
        sys::setEnvironment("XDG_CONFIG_HOME", std::nullopt);
        std::error_code e;
        std::filesystem::remove_all(pasta_, e);
    }
    CenarioRegras(const CenarioRegras&) = delete;
    CenarioRegras& operator=(const CenarioRegras&) = delete;

    data::MemTable& t() { return *tela->RxMemoryData; }
    data::Field& f(const char* campo) { return t().FieldByName(campo); }
    // An item of the document (a component of a CT-e), whose CFOP is `cfopDe`. The cells given are
    // the document's where the document carries them (rates, bases, values, the ICMS reduction),
    // else typed by the clerk into the row once the category has built it, in the order given.
    void linha(const std::string& cfopDe, const db::Params& outros = {}) {
        if (tela) {
            ADD_FAILURE() << "the document is read already";
            return;
        }
        linhas_.push_back({cfopDe, outros});
    }
    // A pair of category 3 in a DE-PARA table whose columns are <prefixo>_DE and <prefixo>_PARA, as
    // an earlier save taught it.
    void par(const std::string& tabela, const std::string& prefixo, const db::Value& de, const db::Value& para) {
        const std::string id = "ID_" + tabela.substr(tabela.find('.') + 1);
        database::Fixture(s()).row(tabela, {{id, ++pares_}, {prefixo + "_DE", de}, {prefixo + "_PARA", para},
                                            {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}});
    }
    // The checks are on as the screen has them once its load has run.
    void confere() { EXPECT_TRUE(tela && tela->Confere); }
    // Writes a cell of the current row as the grid would (its checks run); the row stays in edit.
    void poe(const char* campo, const std::string& valor) {
        if (t().State() != data::DataSetState::Edit) t().Edit();
        f(campo).SetAsString(valor);
    }
    bool v3n() const { return perfil == Perfil::V3N; }
    bool cte() const { return especie_ == "CTE"; }
    // Whether a screen of the profile as its caller creates it, before its showing has loaded a
    // document, takes `valor` into `campo` of a row: the checks wait for the load. No person's road
    // writes an own cell then (the load writes none), so this row alone is put in by hand.
    bool tomaAntesDaCarga(const char* campo, const std::string& valor) {
        auto antes = cria(perfil);
        data::MemTable& m = *antes->RxMemoryData;
        if (!m.Active()) m.Open();
        m.Append();
        bool tomou = true;
        try {
            m.FieldByName(campo).SetAsString(valor);
        } catch (const std::exception&) {
            tomou = false;
        }
        tomou = tomou && m.FieldByName(campo).AsString() == valor;
        m.Cancel();
        return tomou;
    }

    // The document read as the clerk reads it: the first generation's list's "Importa XML" (the
    // current generation's dialog as its list holds it), the key typed (an NF-e, which the document
    // server answers) or the CT-e's file picked, "Importar"; on the mapping screen that shows, the
    // clerk types the entry date and the category and leaves it, types the rows' own cells, and
    // `corpo` runs while the screen is up (`tela`, its current row the last). False when the screen
    // did not show.
    bool abre(const std::function<void()>& corpo) {
        const bool atual = DadosPerfil(perfil).geracaoAtual;
        const xmlimport::acquisition::GeracaoDialogo g =
            atual ? xmlimport::acquisition::GeracaoDialogo::Novo : xmlimport::acquisition::GeracaoDialogo::PrimeiraGeracao;
        const xmlimport::acquisition::PerfilDadosXml& dialogo = xmlimport::acquisition::DadosPerfil(g);
        const std::string texto = documento();
        const std::string arquivo = (pasta_ / "cte.xml").string();
        if (cte()) std::ofstream(arquivo, std::ios::binary) << texto;
        else servidor.reply("GET", "/ManagerAPIWeb/nfe/xml", {200, texto});
        bool mostrou = false, terminou = false;
        agente.expectForm(dialogo.classe, [&](ui::Form& d) {
            if (cte()) {
                ui::user::type(d, "RGPTIPO", "CTe");
                // The path is longer than the edit takes: the file is picked.
                agente.expectFile(ui::FileDialogKind::Open, arquivo);
                ui::user::press(d, "b_arquivo");
            } else {
                ui::user::type(d, "edt_ChaveAcesso", kChaveRegras);
            }
            if (dialogo.avisoAntesDaTela)
                agente.expectMessage(ui::mtInformation,
                                     "Por favor, informe a data de entrada e a categoria de entrada da nota para que "
                                     "os itens sejam exibidos!",
                                     {ui::mrOk}, ui::mrOk);
            agente.expectForm(DadosPerfil(perfil).classe, [&](ui::Form& form) {
                mostrou = true;
                tela = &dynamic_cast<TF_Mapeamento&>(form);
                ui::user::type(form, "edt_Data", "09/12/2025");
                ui::user::type(form, "edt_CategoriaEntrada", "3");
                ui::user::key(form, "Tab");
                EXPECT_EQ(t().RecordCount(), int(linhasDaTela())) << "the rows the category builds";
                for (std::size_t n = 0; n < linhasDaTela(); ++n)
                    for (const auto& [campo, valor] : linhas_[n].outros)
                        if (!doDocumento(campo))
                            ui::user::editCell(form, "cxGrid1", int(n) + 1, campo, valor.isNull() ? "" : valor.asString());
                EXPECT_TRUE(erros.empty()) << testing::PrintToString(erros);
                t().Last();
                corpo();
                terminou = true;
                tela = nullptr;
                if (form.Visible()) form.Close();
            });
            ui::user::press(d, "B_Importa");
            if (d.Visible()) d.Close();
        });
        if (atual) {
            // No routine of the current list opens its dialog: it is opened as the first generation's
            // list opens its own.
            ui::Freed<xmlimport::acquisition::TF_DadosXml> d(ui::createForm<xmlimport::acquisition::TF_DadosXml>(nullptr, g, ctx));
            d->ImportaXML(nullptr, data::Variant(1));
        } else {
            s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = NULL");
            ui::Freed<invoices::TF_Nota_Entrada> lista(invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr));
            lista->Show();
            ui::user::press(*lista, "btnImportaXML");
            lista.reset();
            invoices::F_Nota_Entrada = nullptr;
        }
        EXPECT_TRUE(mostrou) << "the mapping screen did not show";
        // A step that raised (a silent abort included) ends the turn where it stood.
        EXPECT_TRUE(!mostrou || terminou) << "the turn ended before its last step " << testing::PrintToString(erros);
        return mostrou;
    }

    // The document's text: an NF-e of the profile's layout (4.00, 3.10, 2.00) of supplier 7 with one
    // det a row, or a CT-e (3.00, 2.00, 1.04) whose freight the company pays, one component a row.
    std::string documento() {
        const bool v3 = perfil == Perfil::V3N || perfil == Perfil::V3, v2 = perfil == Perfil::V2N || perfil == Perfil::V2;
        if (!cte()) {
            std::vector<ItemTeste> itens;
            for (std::size_t n = 0; n < linhas_.size(); ++n) {
                itens.push_back(item(n));
                if (ajusta) ajusta(n, itens.back());
            }
            NFeTeste d;
            d.cnpj = cnpjEmitente;
            std::string x = nfeComItens(itens, d);
            troca(x, "versao=\"4.00\"", v3 ? "versao=\"4.00\"" : v2 ? "versao=\"3.10\"" : "versao=\"2.00\"");
            return x;
        }
        std::vector<Componente> comps;
        for (std::size_t n = 0; n < linhas_.size(); ++n) {
            comps.push_back({componente(n), "100.00"});
            parametroCte(n);
        }
        const std::string total = std::to_string(100 * linhas_.size()) + ".00";
        std::string x = cteCom(comps, total, icmsCTe(), linhas_.empty() ? "6353" : linhas_.front().cfopDe);
        troca(x, "<rem><CNPJ>10000000000101</CNPJ>", std::string("<rem><CNPJ>") + kCnpjEmpresa + "</CNPJ>");
        troca(x, "<cMunIni>5103403</cMunIni><UFIni>MT</UFIni>",
              "<cMunIni>" + trajeto.cMunIni + "</cMunIni><UFIni>" + trajeto.ufIni + "</UFIni>");
        troca(x, "<cMunFim>5208707</cMunFim><UFFim>GO</UFFim>",
              "<cMunFim>" + trajeto.cMunFim + "</cMunFim><UFFim>" + trajeto.ufFim + "</UFFim>");
        troca(x, "versao=\"3.00\"", v3 ? "versao=\"3.00\"" : v2 ? "versao=\"2.00\"" : "versao=\"1.04\"");
        return x;
    }

    Perfil perfil;
    TF_Mapeamento* tela = nullptr;  // the screen while it shows
    // The test's own change to the n-th det of the NF-e, after the row's cells are written into it.
    std::function<void(std::size_t, ItemTeste&)> ajusta;
    TrajetoCTe trajeto;
    std::string cnpjEmitente = kCnpjFornecedor;
    zvtest::LoopbackServer servidor;
    static constexpr const char* kChaveRegras = "51240344555666000172550010000012341000012343";

private:
    struct Linha {
        std::string cfopDe;
        db::Params outros;
    };
    // A CT-e of the current NF-e 4.00 screen gives one row whatever its components.
    std::size_t linhasDaTela() const {
        return cte() && xmlimport::category::DadosCategoria(perfil).cteUmaLinha ? std::min<std::size_t>(linhas_.size(), 1)
                                                                                : linhas_.size();
    }
    // The cells the document carries.
    static bool doDocumento(const std::string& campo) {
        for (const char* c : {"AliquotaIcms", "AliquotaIPI", "AliquotaPis", "AliquotaCofins", "BaseCalculoPIS",
                              "BaseCalculoCofins", "ProdutoValorLiquido", "ProdutoValor", "ReducaoIcms", "UnidadeMedida"})
            if (campo == c) return true;
        return false;
    }
    std::string valor(std::size_t n, const char* campo, const std::string& padrao) const {
        for (const auto& [c, v] : linhas_[n].outros)
            if (c == campo) return v.isNull() ? padrao : v.asString();
        return padrao;
    }
    bool tem(std::size_t n, const char* campo) const {
        for (const auto& [c, v] : linhas_[n].outros)
            if (c == campo) return true;
        return false;
    }
    static void troca(std::string& s, const std::string& de, const std::string& para) {
        for (std::size_t i = 0; (i = s.find(de, i)) != std::string::npos; i += para.size()) s.replace(i, de.size(), para);
    }
    // The n-th det: product P<n+1>, one unit, its value the row's net value, its taxes the row's rates.
    ItemTeste item(std::size_t n) const {
        ItemTeste i;
        i.nItem = std::to_string(n + 1);
        i.cProd = "P" + std::to_string(n + 1);
        i.xProd = "ITEM " + std::to_string(n + 1);
        i.cfop = linhas_[n].cfopDe;
        i.qCom = "1.0000";
        i.uCom = valor(n, "UnidadeMedida", "UN");
        const std::string v = valor(n, "ProdutoValor", valor(n, "ProdutoValorLiquido", "100"));
        i.vUnCom = i.vProd = v;
        const std::string icms = valor(n, "AliquotaIcms", "18");
        if (tem(n, "ReducaoIcms"))
            i.icms = "<ICMS20><orig>0</orig><CST>20</CST><pRedBC>" + valor(n, "ReducaoIcms", "0") +
                     "</pRedBC><vBC>" + v + "</vBC><pICMS>" + icms + "</pICMS><vICMS>0.00</vICMS></ICMS20>";
        else
            i.icms = "<ICMS00><orig>0</orig><CST>00</CST><vBC>" + v + "</vBC><pICMS>" + icms +
                     "</pICMS><vICMS>0.00</vICMS></ICMS00>";
        if (tem(n, "AliquotaIPI"))
            i.ipi = "<IPITrib><CST>50</CST><vBC>" + v + "</vBC><pIPI>" + valor(n, "AliquotaIPI", "0") +
                    "</pIPI><vIPI>0.00</vIPI></IPITrib>";
        i.pis = "<PISAliq><CST>01</CST><vBC>" + valor(n, "BaseCalculoPIS", v) + "</vBC><pPIS>" +
                valor(n, "AliquotaPis", "1.65") + "</pPIS><vPIS>0.00</vPIS></PISAliq>";
        i.cofins = "<COFINSAliq><CST>01</CST><vBC>" + valor(n, "BaseCalculoCofins", v) + "</vBC><pCOFINS>" +
                   valor(n, "AliquotaCofins", "7.60") + "</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSAliq>";
        return i;
    }
    static std::string componente(std::size_t n) {
        static const char* nomes[] = {"FRETE", "PEDAGIO", "SEGURO", "TAXA"};
        return nomes[n % 4];
    }
    // The ICMS group of the CT-e: the first row's rate and base reduction.
    std::string icmsCTe() const {
        const std::string a = linhas_.empty() ? "12" : valor(0, "AliquotaIcms", "12");
        if (!linhas_.empty() && tem(0, "ReducaoIcms"))
            return "<ICMS20><CST>20</CST><pRedBC>" + valor(0, "ReducaoIcms", "0") + "</pRedBC><vBC>100.00</vBC><pICMS>" + a +
                   "</pICMS><vICMS>12.00</vICMS></ICMS20>";
        return "<ICMS00><CST>00</CST><vBC>100.00</vBC><pICMS>" + a + "</pICMS><vICMS>12.00</vICMS></ICMS00>";
    }
    // A component with rates of its own: the category's CT-e parameter gives them, for material
    // 600 + n (a freight service).
    void parametroCte(std::size_t n) {
        if (!tem(n, "AliquotaIPI") && !tem(n, "AliquotaPis") && !tem(n, "AliquotaCofins")) return;
        database::Fixture fx(s());
        const int material = 600 + int(n);
        database::FixtureImportacao(fx).material(material, componente(n), "UN");
        fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", material}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
        db::Params p{{"ID_PARAMETRO_IMPORT_XML_CTE", 700 + int(n)}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3},
                     {"MATERIAL_DESCRICAO_DE", componente(n)}, {"CODIGO_MATERIAL", material}, {"UNIDADE_MEDIDA", "UN"}};
        for (auto [celula, coluna] : {std::pair{"AliquotaIcms", "ALIQUOTA_ICMS"}, std::pair{"AliquotaIPI", "ALIQUOTA_IPI"},
                                      std::pair{"AliquotaPis", "ALIQUOTA_PIS"}, std::pair{"AliquotaCofins", "ALIQUOTA_COFINS"}})
            if (tem(n, celula)) p.push_back({coluna, std::stod(valor(n, celula, "0"))});
        fx.row("KORVA_MAT.PARAMETRO_IMPORT_XML_CTE", p);
    }

    std::string especie_;
    std::vector<Linha> linhas_;
    std::filesystem::path pasta_;
    int pares_ = 900;
};

// The cell rules alone over rows put in by hand (the checks switched on by the scene): the scenes
// whose rows no document's load builds the way they need yet (the ICMS reduction column the category
// lays out by the document's code, the distribution's shares, the orders' tables).
struct CenarioRegrasParcial : Cenario {
    // especie: "NFE" or "CTE".
    // pedidos: the purchase orders' part registered too, before the screen is made (it adds the
    // order controls and the cost split).
    CenarioRegrasParcial(Perfil p, const std::string& especie = "NFE", bool pedidos = false) : perfil(p) {
        // The cell rules alone (and the orders when asked): the rows are put in by hand, which the
        // material part of the whole area would refresh from the register.
        xmlimport::rules::RegistraRegras();
        if (pedidos) xmlimport::orders::RegistraPedidos();
        catalogoFiscal(s());
        // The cell rules need the kind and the company only, which a first-generation screen driven
        // without its acquisition dialog reads from the context.
        if (!DadosPerfil(p).geracaoAtual) {
            ctx.especieDocumento = especie;
            ctx.codEmpresa = data::Variant(1.0);
        }
        tela = cria(p);
        tela->nEspecie = especie;
        tela->CodigoEmpresa = 1;
        tela->CNPJEmitente = kCnpjFornecedor;
        tela->codigo_fornecedor = 7;
        tela->codFornec = 7;
        tela->UF = "GO";
        tela->UfDestinatario = "MT";
        if (!t().Active()) t().Open();
    }
    data::MemTable& t() { return *tela->RxMemoryData; }
    data::Field& f(const char* campo) { return t().FieldByName(campo); }
    // A row as the load leaves it (no checks yet); the checks are on afterwards.
    void linha(const std::string& cfopDe, const db::Params& outros = {}) {
        const bool antes = tela->Confere;
        tela->Confere = false;
        t().Append();
        f("CfopDe").SetAsString(cfopDe);
        for (const auto& [campo, valor] : outros) {
            data::Field& c = f(campo.c_str());
            if (valor.isNull()) c.Clear();
            else if (c.DataType() == data::FieldType::Float) c.SetAsFloat(valor.asDouble());  // "1.65"
            else c.SetAsString(valor.asString());
        }
        t().Post();
        tela->Confere = antes;
    }
    void confere() { tela->Confere = true; }
    // Writes a cell of the current row as the grid would (its checks run); the row stays in edit.
    void poe(const char* campo, const std::string& valor) {
        if (t().State() != data::DataSetState::Edit) t().Edit();
        f(campo).SetAsString(valor);
    }
    bool v3n() const { return perfil == Perfil::V3N; }

    Perfil perfil;
    ui::Freed<TF_Mapeamento> tela;
};

// Writes a cell and expects the screen's refusal of `texto`: raised by V3N, else a dialog of that kind
// (and caption, when given) followed by a silent abort. The field keeps its value.
template <class C>
void esperaRecusa(C& c, const char* campo, const std::string& valor, const std::string& texto,
                         ui::DialogKind kind, const std::string& caption = "") {
    const std::string antes = c.f(campo).AsString();
    if (c.v3n()) {
        try {
            c.poe(campo, valor);
            ADD_FAILURE() << valor << " was taken";
        } catch (const ui::EAbort&) {
            ADD_FAILURE() << "silent abort instead of " << texto;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), texto);
        }
    } else {
        c.agente.expectMessage(kind, texto, {ui::mrOk}, ui::mrOk, caption);
        EXPECT_THROW(c.poe(campo, valor), ui::EAbort);
    }
    EXPECT_EQ(c.f(campo).AsString(), antes);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

}  // namespace xmlimport_teste
