// A material put into a row by its button or checked before it is stored: the direct application the
// register or the listed orders' purchase requests give, and the distribution of a directly applied
// material's cost over the accounts and cost objects of the orders' requests.
#include <vector>

#include "platform/data/FormatSettings.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "shell/Rotinas.h"
#include "shell/ValorBanco.h"
#include "xmlimport/material/Comum.h"
#include "xmlimport/material/Consultas.h"
#include "xmlimport/material/Material.h"

namespace xmlimport::material {

using engine::TF_Mapeamento;

namespace {

// aplicacao_direta of the register (Null when the code is no material).
data::Variant aplicacaoDireta(double codigo) {
    const db::Value v = shell::BancoDados().scalar(kAplicacaoDireta, {{"CODIGO_MATERIAL", codigo}});
    return shell::paraVariant(v);
}

// A purchase request of kind 2 for the material in the purchase process of one of the listed orders
// of the supplier.
bool solicitacaoDireta(TF_Mapeamento& t, double codigo) {
    const std::vector<std::string> ordens = OrdensListadas(t);
    if (ordens.empty()) return false;
    OrdensEmClausula lista(ordens);
    data::Query q("Q_SolicitacaoDireta");
    q.SQL().SetText(std::string("SELECT 1 FROM KORVA_MAT.ORDEM_COMPRA O, KORVA_MAT.SOLICITACAO_COMPRA S\n"
                                "WHERE O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA IN ") +
                    kSubconsultaOrdens +
                    "\n"
                    "  AND O.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
                    "  AND S.ANO_PROCESSO = O.ANO_PROCESSO\n"
                    "  AND S.NUMERO_PROCESSO = O.NUMERO_PROCESSO\n"
                    "  AND S.TIPO = 2\n"
                    "  AND S.CODIGO_MATERIAL = :CODIGO_MATERIAL");
    q.ParamByName("CODIGO_FORNECEDOR").SetAsFloat(t.codFornec);
    q.ParamByName("CODIGO_MATERIAL").SetAsFloat(codigo);
    q.Open();
    return !q.IsEmpty();
}

bool temOrdens(const TF_Mapeamento& t) {
    return t.RxMemoryOrdemCompra && t.RxMemoryOrdemCompra->Active() && !t.RxMemoryOrdemCompra->IsEmpty();
}

// The distribution rows of one material: codes compared as numbers, never put into a filter text.
void filtraDistribuicao(data::MemTable& dist, double codigo) {
    dist.SetFiltered(false);
    dist.OnFilterRecord = [codigo](data::DataSet& d) {
        const auto v = data::TryStrToFloat(d.FieldByName("ProdutoPara").AsString());
        return v && *v == codigo;
    };
    dist.SetFiltered(true);
}

}  // namespace

void MaterialEscolhido(TF_Mapeamento& tela, const std::string& C) {
    const PerfilMaterial& p = Regras(tela);
    data::MemTable& d = *tela.RxMemoryData;
    d.Edit();
    d.FieldByName("ProdutoPara").SetAsString(C);  // the row's refresh runs as the field changes
    // A material the refresh refused (and cleared) is not chosen: nothing more is read for it.
    if (d.FieldByName("ProdutoPara").TextIsEmpty()) return;
    const std::string codigo = p.botaoMaterialPelaLinha ? d.FieldByName("ProdutoPara").AsString() : C;
    const double numero = data::StrToFloat(codigo);  // a code that is no number is refused here
    Edita(d);
    data::Field& aplicacao = d.FieldByName("AplicacaoDireta");
    aplicacao.SetValue(aplicacaoDireta(numero));
    if (aplicacao.AsInteger() == 0 && temOrdens(tela) && solicitacaoDireta(tela, numero)) aplicacao.SetAsInteger(1);
    if (aplicacao.AsInteger() == 1) {
        if (p.botaoMaterialPelaLinha) {
            // The orders of the memo become the order table's rows when it has none.
            data::MemTable* ordens = tela.RxMemoryOrdemCompra;
            if (ordens && ordens->IsEmpty())
                for (const std::string& linha : OrdensListadas(tela)) {
                    ordens->Append();
                    ordens->FieldByName("NUMERO_ORDEM_COMPRA").SetAsString(linha);
                    ordens->Post();
                }
            tela.Dispara(p.ganchoRateio, &d.FieldByName("ProdutoPara"), &d);
        } else if (temOrdens(tela)) {
            tela.Dispara(p.ganchoRateio, &d.FieldByName("ProdutoPara"), &d);
        }
    }
    // The row stays in edit; the box shows the material's distribution or goes.
    tela.MostraDistribuicaoMaterial();
}

// The current NF-e 4.00 screen, before a material is stored: its direct application and the box.
void ValidaProdutoPara(TF_Mapeamento& tela, const data::Field& campo) {
    if (campo.TextIsEmpty()) return;
    const double codigo = campo.AsFloat();  // a code that is no number is refused, the old one kept
    data::MemTable& d = *tela.RxMemoryData;
    d.FieldByName("AplicacaoDireta").SetValue(aplicacaoDireta(codigo));
    tela.MostraDistribuicaoMaterial();
}

// The cost split of the current row's directly applied material over the accounts and cost objects
// of the listed orders' purchase requests, each group by its share of the material's order value.
// A material already distributed keeps its rows.
void RateiaCustoOrdemCompra(TF_Mapeamento& tela) {
    data::MemTable* dist = tela.RxMDistribuicaoCusto;
    if (!dist) return;
    data::MemTable& d = *tela.RxMemoryData;
    const double codigo = d.FieldByName("ProdutoPara").AsFloat();
    filtraDistribuicao(*dist, codigo);
    if (!dist->IsEmpty()) return;

    struct Grupo {
        double material, empenho, objeto, valor;
        std::string descEmpenho, descObjeto;
    };
    std::vector<Grupo> grupos;
    double total = 0;
    {
        const std::vector<std::string> ordens = OrdensListadas(tela);
        if (ordens.empty()) return;
        OrdensEmClausula lista(ordens);
        data::Query q("Q_RateioCusto");
        q.SQL().SetText(std::string(
                            "SELECT I.CODIGO_MATERIAL, S.CODIGO_EMPENHO, E.DESCRICAO DESC_EMPENHO,\n"
                            "       S.CODIGO_OBJETO_CUSTO, O.DESCRICAO DESC_OBJETO_CUSTO, SUM(I.VALOR_TOTAL) VALOR_TOTAL\n"
                            "FROM KORVA_MAT.ITEM_COMPRA I\n"
                            "LEFT JOIN KORVA_MAT.SOLICITACAO_COMPRA S ON S.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA\n"
                            "LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = S.CODIGO_EMPENHO\n"
                            "LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = S.CODIGO_OBJETO_CUSTO\n"
                            "WHERE I.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
                            "  AND I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA IN ") +
                        kSubconsultaOrdens +
                        "\n"
                        "GROUP BY I.CODIGO_MATERIAL, S.CODIGO_EMPENHO, E.DESCRICAO, S.CODIGO_OBJETO_CUSTO, O.DESCRICAO\n"
                        "ORDER BY S.CODIGO_EMPENHO, S.CODIGO_OBJETO_CUSTO");
        q.ParamByName("CODIGO_MATERIAL").SetAsFloat(codigo);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            Grupo g{q.FieldByName("CODIGO_MATERIAL").AsFloat(), q.FieldByName("CODIGO_EMPENHO").AsFloat(),
                    q.FieldByName("CODIGO_OBJETO_CUSTO").AsFloat(), q.FieldByName("VALOR_TOTAL").AsFloat(),
                    q.FieldByName("DESC_EMPENHO").AsString(), q.FieldByName("DESC_OBJETO_CUSTO").AsString()};
            total += g.valor;
            grupos.push_back(std::move(g));
        }
    }
    auto R = [](double v) { return shell::ArredondaValor(2, v); };
    const double valor = d.FieldByName("ProdutoValor").AsFloat(), desconto = d.FieldByName("DescontoItem").AsFloat(),
                 despesas = d.FieldByName("DespesasAcessorias").AsFloat(), frete = d.FieldByName("ValorFrete").AsFloat();
    for (const Grupo& g : grupos) {
        const double rateio = total != 0 ? g.valor / total : 0;
        dist->Append();
        dist->FieldByName("Valor").SetAsFloat(0);
        dist->FieldByName("id_item").SetValue(d.FieldByName("id_item").Value());
        dist->FieldByName("ProdutoPara").SetAsString(Literal(g.material));
        dist->FieldByName("CodigoAlmoxarifado").SetValue(d.FieldByName("CodigoAlmoxarifado").Value());
        dist->FieldByName("CodigoContaContabil").SetAsFloat(g.empenho);
        dist->FieldByName("ContaContabil").SetAsString(g.descEmpenho);
        if (g.objeto > 0) dist->FieldByName("CodigoObjetoCusto").SetAsString(Literal(g.objeto));
        dist->FieldByName("ObjetoCusto").SetAsString(g.descObjeto);
        dist->FieldByName("Valor").SetAsFloat(R(rateio * valor) - R(rateio * desconto) + R(rateio * despesas) +
                                              R(rateio * frete));
        dist->Post();
    }
}

}  // namespace xmlimport::material
