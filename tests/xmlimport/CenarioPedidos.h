#pragma once
// A mapping screen with the purchase orders' and the distribution's hooks registered, the shared
// look-up dialogs, the issuer's CNPJ family of suppliers, currency indexes, a material in a group,
// and helpers that write orders, their items and the requests behind them.
#include <string>
#include <vector>

#include "CenarioMapeamento.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "xmlimport/orders/OrdensCompra.h"

namespace xmlimport_teste {

struct CenarioPedidos : Cenario {
    explicit CenarioPedidos(const std::string& arquivo = "") : Cenario(arquivo) {
        // The orders alone: the scenes put their rows in by hand (CenarioArea of the orders' tests and
        // the document scenes register the whole area).
        xmlimport::orders::RegistraPedidos();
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

    // A screen of a profile with its tables open and CodigoEmpresa 1 (and company 1 in the context).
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
    // The screen of tela(), shown as the import shows it: its load finds no document and leaves the
    // grids empty for the test's rows, and a person reaches only what the shown screen lets him.
    ui::Freed<TF_Mapeamento> telaMostrada(Perfil p) {
        auto f = tela(p);
        f->Show();
        return f;
    }
    // Appends an item row to the grid.
    static void linha(TF_Mapeamento& f, const std::string& material, int aplicacaoDireta, double valor,
                      const std::vector<std::pair<const char*, double>>& mais = {}) {
        data::MemTable& t = *f.RxMemoryData;
        t.Append();
        t.FieldByName("ProdutoPara").SetAsString(material);
        t.FieldByName("AplicacaoDireta").SetAsInteger(aplicacaoDireta);
        t.FieldByName("ProdutoValor").SetAsFloat(valor);
        if (data::Field* id = t.FindField("id_item")) id->SetAsInteger(t.RecordCount() + 1);
        for (const auto& [campo, v] : mais) t.FieldByName(campo).SetAsFloat(v);
        t.Post();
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

    database::Fixture fx{s()};
    int idItem = 0, idRequisicao = 0;
};

inline void PrintTo(const CenarioPedidos::Parte& p, std::ostream* os) {
    *os << "{" << p.material << ", " << p.conta << ", '" << p.objeto << "', " << p.valor << "}";
}

}  // namespace xmlimport_teste
