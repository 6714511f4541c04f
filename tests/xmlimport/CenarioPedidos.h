#pragma once
// A mapping screen with the whole import area registered, the shared
// look-up dialogs, the issuer's CNPJ family of suppliers, currency indexes, a material in a group,
// and helpers that write orders, their items and the requests behind them; and the road of a
// supplier's document to its mapping screen through the acquisition dialog.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "CenarioMapeamento.h"
#include "platform/sys/HostNames.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "tests/support/LoopbackServer.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/acquisition/TF_DadosXml.h"
#include "xmlimport/orders/OrdensCompra.h"

namespace xmlimport_teste {

// The company's document server (a loopback server in its KORVA_NFE.PARAMETROS row) and a folder of
// the test's own for the user's preferences, which the acquisition dialog reads and writes.
struct ServidorDocumentos {
    explicit ServidorDocumentos(db::Session& s) {
        std::string modelo = (std::filesystem::temp_directory_path() / "zv-documentos-XXXXXX").string();
        if (!::mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp");
        pasta = modelo;
        sys::setEnvironment("XDG_CONFIG_HOME", pasta.string());
        s.execute("DELETE FROM KORVA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        s.execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA, XML_USUARIO, XML_HOST, XML_PORTA, XML_GRUPO,"
                  " XML_SENHA, EDOC_DELIMITADOR, IDENTIFICACAO_AMBIENTE_NFE) VALUES (1, 'edoc', '127.0.0.1', :P,"
                  " 'G1', 'senha', ';', 2)",
                  {{"P", servidor.port()}});
    }
    ~ServidorDocumentos() {
        sys::setEnvironment("XDG_CONFIG_HOME", std::nullopt);
        std::error_code e;
        std::filesystem::remove_all(pasta, e);
    }
    ServidorDocumentos(const ServidorDocumentos&) = delete;
    ServidorDocumentos& operator=(const ServidorDocumentos&) = delete;

    zvtest::LoopbackServer servidor;
    std::filesystem::path pasta;
};

// The NF-e `xml` (written at layout 4.00), or the CT-e (written at 3.00), taken as the clerk of
// company 1 takes it: the acquisition dialog of the profile's generation opened, the NF-e's key
// typed and "Importar" pressed, the document server answering with the document (or the CT-e's
// file named), at the profile's layout (NF-e 4.00, 3.10, 2.00; CT-e 3.00, 2.00, 1.04). `turno` is
// the clerk's turn on the mapping screen the dialog shows; the screen is closed when the turn
// leaves it open, and goes. `documentos` is made at the first use; `roteiro` is the agent installed
// in the scenario's stead, if any; `aoMostrar` scripts the boxes the screen shows as it opens, before
// the clerk's turn.
inline void ImportaDocumento(Cenario& c, std::unique_ptr<ServidorDocumentos>& documentos, Perfil p, std::string xml,
                             const std::function<void(TF_Mapeamento&)>& turno, bool cte = false,
                             ui::ScriptedAgent* roteiro = nullptr, const std::function<void()>& aoMostrar = {}) {
    ui::ScriptedAgent& agente = roteiro ? *roteiro : c.agente;
    if (!documentos) documentos = std::make_unique<ServidorDocumentos>(c.s());
    const bool de4 = p == Perfil::V3N || p == Perfil::V3, de2 = p == Perfil::V1;
    const std::string escrita = cte ? "versao=\"3.00\"" : "versao=\"4.00\"";
    const std::string versao = cte ? (de4 ? "3.00" : de2 ? "1.04" : "2.00") : (de4 ? "4.00" : de2 ? "2.00" : "3.10");
    for (std::size_t i = 0; (i = xml.find(escrita, i)) != std::string::npos; i += escrita.size())
        xml.replace(i + 8, 4, versao);
    const bool primeira = p == Perfil::V3 || p == Perfil::V2;
    using xmlimport::acquisition::GeracaoDialogo;
    ui::Freed<xmlimport::acquisition::TF_DadosXml> d(ui::createForm<xmlimport::acquisition::TF_DadosXml>(
        nullptr, primeira ? GeracaoDialogo::PrimeiraGeracao : GeracaoDialogo::Novo, c.ctx));
    // The list opens the dialog modally; it is left on the screen as the clerk has it while typing.
    agente.expectForm(d->ClassName(), [](ui::Form& f) { f.Close(); });
    d->ImportaXML(nullptr, data::Variant(1));
    d->Show();
    if (cte) {
        const std::filesystem::path arquivo = documentos->pasta / "conhecimento.xml";
        std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << xml;
        ui::user::type(*d, "RGPTIPO", "CTe");
        ui::user::type(*d, "edt_ChaveAcesso", arquivo.string());
    } else {
        documentos->servidor.reply("GET", "/ManagerAPIWeb/nfe/xml", {200, xml});
        const std::size_t id = xml.find("Id=\"NFe");
        ui::user::type(*d, "edt_ChaveAcesso", id == std::string::npos ? std::string() : xml.substr(id + 7, 44));
    }
    if (primeira)
        agente.expectMessage(ui::mtInformation,
                             "Por favor, informe a data de entrada e a categoria de entrada da nota para que os itens "
                             "sejam exibidos!",
                             {ui::mrOk}, ui::mrOk);
    if (aoMostrar) aoMostrar();
    bool mostrou = false, terminou = false;
    agente.expectForm(DadosPerfil(p).classe, [&](ui::Form& f) {
        mostrou = true;
        turno(dynamic_cast<TF_Mapeamento&>(f));
        terminou = true;
        if (f.Visible() && f.ModalResult() == ui::mrNone) f.Close();
    });
    ui::user::press(*d, "B_Importa");
    EXPECT_TRUE(mostrou) << DadosPerfil(p).classe << " " << testing::PrintToString(c.erros) << " "
                         << testing::PrintToString(agente.failures());
    // A step of the turn that raised (a silent abort included) ends the turn where it stood: the
    // checks after it would not run.
    EXPECT_TRUE(!mostrou || terminou) << "the turn on " << DadosPerfil(p).classe << " ended before its last step "
                                      << testing::PrintToString(c.erros);
}

struct CenarioPedidos : Cenario {
    explicit CenarioPedidos(const std::string& arquivo = "") : Cenario(arquivo) {
        xmlimport::RegistraArea();  // the area whole, as the module composes it
        shell::forms::F_PesquisaGlobal = ui::createForm<shell::forms::TF_PesquisaGlobal>(nullptr);
        shell::forms::F_PesquisaGlobal5 = ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr);
        database::FixtureImportacao(fx)
            .material(10, "PARAFUSO", "UN", {{"CODIGO_FAMILIA", 1}, {"CODIGO_GRUPO", 1}})
            .material(20, "ARRUELA", "UN", {{"CODIGO_FAMILIA", 1}, {"CODIGO_GRUPO", 1}});
        fx.row("KORVA_MAT.GRUPO", {{"CODIGO_FAMILIA", 1}, {"CODIGO_GRUPO", 1}, {"DESCRICAO", "FIXACAO"}});
        fx.row("KORVA_FIN.INDICE", {{"CODIGO_INDICE", 1}, {"DESCRICAO", "REAL"}});
        fx.row("KORVA_FIN.INDICE", {{"CODIGO_INDICE", 2}, {"DESCRICAO", "INDICE ZERADO"}});
        fx.row("KORVA_FIN.INDICE", {{"CODIGO_INDICE", 3}, {"DESCRICAO", "DOLAR"}});
        fx.row("KORVA_FIN.COTACAO_INDICE", {{"CODIGO_INDICE", 2}, {"DATA", datahora(45900)}, {"VALOR", 0}});
        fx.row("KORVA_FIN.COTACAO_INDICE", {{"CODIGO_INDICE", 3}, {"DATA", datahora(45900)}, {"VALOR", 2.5}});
    }

public:
    ~CenarioPedidos() {
        shell::forms::F_PesquisaGlobal->Free();
        shell::forms::F_PesquisaGlobal5->Free();
        shell::forms::F_PesquisaGlobal = nullptr;
        shell::forms::F_PesquisaGlobal5 = nullptr;
    }
    static db::Value datahora(double serial) { return db::Value::dateTime(serial); }

    // An order of the issuer (supplier 7) open for company 1, with one open approved item of material
    // 10; `mais` overrides or adds columns of the order.
    void ordem(int ano, int numero, double valor, const db::Params& mais = {}, int indice = 1) {
        db::Params p = {{"ANO_ORDEM_COMPRA", ano},
                        {"NUMERO_ORDEM_COMPRA", numero},
                        {"NUMERO_ORDEM", std::to_string(ano) + "/" + std::to_string(numero)},
                        {"CODIGO_FORNECEDOR", 7},
                        {"CODIGO_EMPRESA", 1},
                        {"CODIGO_INDICE", indice},
                        {"VALOR_TOTAL", valor},
                        {"DATA_EMISSAO", datahora(45990)},
                        {"PREVISAO_ENTREGA", datahora(45995)},
                        {"ENVIADA", 1},
                        {"APROVADO", "S"},
                        {"DIRETA", 0}};
        for (const db::Param& m : mais) {
            bool trocou = false;
            for (db::Param& x : p)
                if (x.name == m.name) x.value = m.value, trocou = true;
            if (!trocou) p.push_back(m);
        }
        fx.row("KORVA_MAT.ORDEM_COMPRA", p);
    }
    // An item of an order; `requisicoes` gives the requests behind it as (commitment, cost object).
    void item(int ano, int numero, int material, double valorTotal, const db::Params& mais = {}) {
        db::Params p = {{"ID_ITEM_COMPRA", ++idItem},
                        {"ANO_ORDEM_COMPRA", ano},
                        {"NUMERO_ORDEM_COMPRA", numero},
                        {"CODIGO_MATERIAL", material},
                        {"APROVADO", 1},
                        {"QUANTIDADE", 10},
                        {"QUANTIDADE_RECEBIDA", 0},
                        {"VALOR_UNITARIO", valorTotal / 10},
                        {"VALOR_TOTAL", valorTotal}};
        for (const db::Param& m : mais) {
            bool trocou = false;
            for (db::Param& x : p)
                if (x.name == m.name) x.value = m.value, trocou = true;
            if (!trocou) p.push_back(m);
        }
        fx.row("KORVA_MAT.ITEM_COMPRA", p);
    }
    void requisicao(int empenho, int objeto) {
        fx.row("KORVA_MAT.SOLICITACAO_COMPRA",
               {{"ID_SOLICITACAO_COMPRA", idItem * 10 + (++idRequisicao)}, {"ID_ITEM_COMPRA", idItem},
                {"CODIGO_EMPENHO", empenho}, {"CODIGO_OBJETO_CUSTO", objeto}});
    }
    // A commitment that is also an account of company 1, and a cost object.
    void conta(int codigo, const std::string& descricao, int empresa = 1) {
        fx.row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", codigo}, {"DESCRICAO", descricao}});
        fx.row("KORVA_FIS.CONTA_CONTABIL", {{"CODIGO_CONTA_CONTABIL", codigo * 10 + empresa},
                                            {"CODIGO_EMPRESA", empresa},
                                            {"CONTA", codigo},
                                            {"DESCRICAO", descricao}});
    }
    void objetoCusto(int codigo, const std::string& descricao) {
        fx.row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", codigo}, {"DESCRICAO", descricao}});
    }

    // A screen of a profile built by hand, never loaded: its tables open, CodigoEmpresa 1 (and company
    // 1 in the context), the issuer's CNPJ and the entry date set. Left to the distribution's and the
    // NF-e 2.00 save's tests that write their rows into its table; a person's road is importa().
    ui::Freed<TF_Mapeamento> tela(Perfil p) {
        ctx.codEmpresa = data::Variant(1.0);
        auto f = cria(p);
        f->CodigoEmpresa = 1;
        f->CNPJEmitente = kCnpjFornecedor;
        f->edt_Data->SetDate(46000);
        for (data::MemTable* t : {f->RxMemoryData, f->RxMDistribuicaoCusto, f->RxMDistribuicaoCustoAux, f->RxMemoryOrdemCompra,
                                  f->RxMemoryDocRelacionados})
            if (t && !t->Active()) t->Open();
        return f;
    }
    // Appends an item row to the grid.
    static void linha(TF_Mapeamento& f, const std::string& material, int aplicacaoDireta, double valor,
                      const std::vector<std::pair<const char*, double>>& mais = {}) {
        // The material's own refresh posts the row as it takes the code: each field is written into
        // the row in edit, as the grid edits it a cell at a time.
        data::MemTable& t = *f.RxMemoryData;
        const auto edita = [&t] {
            if (t.State() != data::DataSetState::Edit && t.State() != data::DataSetState::Insert) t.Edit();
        };
        t.Append();
        const int id = t.RecordCount() + 1;
        t.FieldByName("ProdutoPara").SetAsString(material);
        edita();
        t.FieldByName("AplicacaoDireta").SetAsInteger(aplicacaoDireta);
        edita();
        t.FieldByName("ProdutoValor").SetAsFloat(valor);
        edita();
        if (data::Field* campoId = t.FindField("id_item")) campoId->SetAsInteger(id);
        for (const auto& [campo, v] : mais) {
            edita();
            t.FieldByName(campo).SetAsFloat(v);
        }
        if (t.State() == data::DataSetState::Edit || t.State() == data::DataSetState::Insert) t.Post();
    }
    static std::vector<std::string> memo(const TF_Mapeamento& f) { return xmlimport::orders::LinhasOrdens(f); }
    // The shares the distribution holds (all materials), as (material, account, cost object, value).
    struct Parte {
        std::string material;
        double conta;
        std::string objeto;
        double valor;
        bool operator==(const Parte&) const = default;
    };
    static std::vector<Parte> partes(TF_Mapeamento& f) {
        std::vector<Parte> v;
        data::MemTable& d = *f.RxMDistribuicaoCusto;
        for (d.First(); !d.Eof(); d.Next())
            v.push_back({d.FieldByName("ProdutoPara").AsString(), d.FieldByName("CodigoContaContabil").AsFloat(),
                         d.FieldByName("CodigoObjetoCusto").AsString(), d.FieldByName("Valor").AsFloat()});
        return v;
    }

    // The NF-e or CT-e `xml` taken through the acquisition dialog into the profile's screen: see
    // ImportaDocumento.
    void importa(Perfil p, const std::string& xml, const std::function<void(TF_Mapeamento&)>& turno, bool cte = false,
                 ui::ScriptedAgent* roteiro = nullptr, const std::function<void()>& aoMostrar = {}) {
        ImportaDocumento(*this, documentos, p, xml, turno, cte, roteiro, aoMostrar);
    }
    // The clerk's first steps on a screen the dialog showed: the entry date typed (the scenario's
    // day) and the category typed and left with Tab, which builds the rows.
    static void cabecalho(TF_Mapeamento& f, const std::string& categoria = "3", const std::string& entrada = "09/12/2025") {
        if (!entrada.empty()) ui::user::type(f, "edt_Data", entrada);
        ui::user::type(f, "edt_CategoriaEntrada", categoria);
        ui::user::key(f, "Tab");
    }

    database::Fixture fx{s()};
    int idItem = 0, idRequisicao = 0;
    std::unique_ptr<ServidorDocumentos> documentos;
};

inline void PrintTo(const CenarioPedidos::Parte& p, std::ostream* os) {
    *os << "{" << p.material << ", " << p.conta << ", '" << p.objeto << "', " << p.valor << "}";
}

}  // namespace xmlimport_teste
