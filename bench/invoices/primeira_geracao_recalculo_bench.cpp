// The item-tax recalculation of the first-generation header (a new invoice discount shared over every
// item, with ICMS, distribution refresh, rounding rest, the invoice's save and tax summary) on invoices of 100 and 300
// items (each of its own material), against the same statements, the items page's query included, run
// straight on the session in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/Iterations.h"
#include "database/TestDatabase.h"
#include "database/demo/DemoData.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "platform/db/Session.h"
#include "platform/ui/Application.h"
#include "shell/U_KORVA_IcmsBanco.h"

namespace {

// The statements below write this invoice as a literal 1 in several places, so changing the
// constant alone would split the work between two invoices.
constexpr double kNota = 1;

// Invoice 1 of the demo data, refilled with a known number of equal items and held open for
// editing in the list. The screen's recalculation and the direct statements both work on it.
struct Base {
    database::TestDatabase t;
    invoices::TF_Nota_Entrada* lista = nullptr;
    invoices::TF_Nota_Entrada_Detalhe* cab = nullptr;
    int itens;
    double desconto = 10;

    explicit Base(int n) : itens(n) {
        db::Session& s = t.session();
        db::registerDatabase("Data_Base", s);
        database::loadDemoData(s);
        s.execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
        s.setCompany(database::kDemoCompany);
        // The demo items go first, so that the invoice ends up with exactly n.
        s.execute("DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        // The header has to agree with the items inserted next: n items of 100 each make 100 * n.
        // Discount and extra expenses start at zero.
        s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = :T, DESCONTOS = 0, DESPESAS_ACESSORIAS = 0,"
                  " VALOR_SERVICO = 0, SITUACAO = 'A' WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                  {{"T", 100.0 * n}});
        // Item keys start at 500001 and material codes at 800001, and no two items share a
        // material.
        for (int i = 1; i <= n; ++i)
            s.execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                      " CODIGO_ALMOXARIFADO, VALOR_TOTAL, VALOR_MERCADORIA, ICMS, CODIGO_TIPO_TRIBUTACAO,"
                      " TRIBUTACAO_ALTERADA_MANUAL) VALUES (:I, 1, :M, 1, 100, 100, 12, 1, 0)",
                      {{"I", 500000 + i}, {"M", 800000 + i}});
        // The list's own header, whose edits the invoice's save checks read.
        invoices::InstalaFabricaCabecalhoDetalhe(invoices::CriaCabecalhoNotaEntradaDetalhe);
        lista = invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr);
        lista->Show();
        // Locate searches only the rows the list has fetched, so the period is widened to 400 days
        // back before the query runs.
        lista->DataInicialEd->SetDate(s.now() - 400);
        lista->b_executaClick(nullptr);
        if (!lista->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(kNota))) throw std::runtime_error("nota 1");
        // proximoDesconto writes a field of this record, which a dataset accepts only while it is
        // being edited.
        lista->Q_Nota_Entrada.Edit();
        // The list holds this header through its own pointer; cab only borrows it and must not be
        // freed separately.
        cab = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe*>(lista->F_Nota_Entrada_Detalhe.get());
        if (!cab) throw std::runtime_error("cabecalho");
    }
    // A pending edit is cancelled before the list goes, so that the form is not freed in the
    // middle of a change. The header factory is emptied last, once no list is left.
    ~Base() {
        if (lista->Q_Nota_Entrada.State() != data::DataSetState::Browse) lista->Q_Nota_Entrada.Cancel();
        lista->Free();
        invoices::InstalaFabricaCabecalhoDetalhe({});
    }
    // A new discount each time, so that every run recalculates.
    void proximoDesconto() {
        desconto = desconto == 10 ? 20 : 10;
        lista->Q_Nota_Entrada.FieldByName("DESCONTOS").SetAsFloat(desconto);
        cab->old_descontos = desconto == 10 ? 20 : 10;
        cab->new_descontos = desconto;
        cab->old_total_produtos = cab->new_total_produtos = 100.0 * itens;
        cab->old_despesas_acessorias = cab->new_despesas_acessorias = 0;
    }
    // The statements the recalculation runs per item and after it, straight on the session.
    void direto() {
        db::Session& s = t.session();
        // Read before anything is updated, so l[6] and l[7] still hold the item's earlier discount
        // and expense shares when the distribution refresh asks for them. l[0] is the item key,
        // l[1] the rate and l[4] the goods value.
        const auto linhas = s.query("SELECT SEQUENCIAL_ITEM_ENTRADA, ICMS, REDUCAO_ICMS, BASE_CALCULO_ICMS, VALOR_MERCADORIA,"
                                    " VALOR_ICMS_NFE, DESCONTO_NOTA, DESPESAS_ACESSORIAS FROM KORVA_MAT.ITEM_ENTRADA"
                                    " WHERE SEQUENCIAL_NOTA_ENTRADA = 1 ORDER BY SEQUENCIAL_ITEM_ENTRADA");
        s.startTransaction();
        for (const auto& l : linhas.rows) {
            // The sum is not used; the query is here for its cost.
            s.scalar("select nvl(sum(valor_desconto_item),0) desc_item from korva_mat.item_entrada"
                     " where sequencial_nota_entrada = :s",
                     {{"s", kNota}});
            // The item's own rate goes in, with null taken as 0, while reduction and base start
            // from zero. The update below stores all three as they stand after the call.
            double aliquota = l[1].isNull() ? 0 : l[1].asDouble(), reducao = 0, base = 0;
            shell::TDadosCalculoIcms d;
            // With 100 items and a discount of 20, each item enters with goods of 100 out of a
            // total of 10000, which in plain proportion is a share of 0.20. With 3 items and a
            // discount of 10 the share is 3.333..., so cents are left over for the step after the
            // loop.
            d.DescontosNota = desconto;
            d.ValorMercadoria = l[4].asDouble();
            d.TotalProdutosNota = 100.0 * itens;
            d.CodigoTipoTributacao = 1;
            d.RecalculaBase = d.CalculaValorIcms = 1;
            d.SequencialNotaEntrada = kNota;
            d.SequencialItemEntrada = l[0].asDouble();
            shell::CalculaIcmsItem(aliquota, reducao, base, d);
            // :d is named twice and so fills both the expense and the surcharge column. Expense,
            // discount and ICMS value come out of d, which received them from the calculation.
            s.execute("BEGIN\n UPDATE KORVA_MAT.item_entrada SET despesas_acessorias = :d, acrescimo_nota = :d, icms = :i,"
                      " reducao_icms = :r, base_calculo_icms = :b, valor_icms_nfe = :v, tributacao_alterada_manual = 0,"
                      " desconto_nota = :n, LIBERADO_VALOR_ICMS_NFE = 0, LIBERADO_VALOR_IPI_NFE = 0, LIBERADO_VALOR_PIS_NFE = 0,"
                      " LIBERADO_VALOR_COFINS_NFE = 0, LIBERADO_VALOR_ISS = 0 WHERE sequencial_item_entrada = :s;\nEND;",
                      {{"d", d.DespesasAcessoriasItem}, {"i", aliquota}, {"r", reducao}, {"b", base}, {"v", d.ValorIcmsNfe},
                       {"n", d.DescontoNotaItem}, {"s", l[0]}});
            // Takes the old shares from the rows read at the start and the new ones from d,
            // because the update above has already replaced the stored values.
            s.execute("BEGIN\n KORVA_MAT.PKG_ITEM_ENTRADA.atualizar_distribuicao_financ(:s, :od, :oe, :nd, :ne); \nEND;",
                      {{"s", l[0]}, {"od", l[6]}, {"oe", l[7]}, {"nd", d.DescontoNotaItem}, {"ne", d.DespesasAcessoriasItem}});
        }
        // The rounding rest and the unit costs: the same routine the screen runs, on the session.
        cab->AjustaDiferencaRateio(kNota, 0, desconto);
        // The invoice saved with its discount, in the same transaction.
        s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DESCONTOS = :D WHERE SEQUENCIAL_NOTA_ENTRADA = 1", {{"D", desconto}});
        // Clears the summary rows marked A, or with no mark, before they are generated again; rows
        // of another origin stay.
        s.execute("delete korva_mat.tributacao_entrada where SEQUENCIAL_NOTA_ENTRADA = 1 and nvl(origem,'A') = 'A'");
        s.execute("BEGIN\n korva_mat.pkg_tributacao_entrada.gera_tributacao_item(1);\nEND;");
        // Each run commits, so the cost of the commit is part of every iteration.
        s.commit();
        // The items page read again, as the screen does after the recalculation.
        benchmark::DoNotOptimize(s.query(cab->Q_Item_Entrada.SQL().Text(), {{"SEQUENCIAL_NOTA_ENTRADA", kNota}}).rows.size());
    }
};

std::unique_ptr<Base> atual;

Base& base(int n) {
    if (!atual || atual->itens != n) {
        // The previous database is released before the next is built, since both use the name
        // "Data_Base" and the same global list variable.
        atual.reset();
        ui::application().SetOnException([](ui::Component*, const std::exception& e) { throw std::runtime_error(e.what()); });
        atual = std::make_unique<Base>(n);
    }
    return *atual;
}

void RecalculoV1Tela(benchmark::State& state) {
    Base& b = base(int(state.range(0)));
    for (auto _ : state) {
        // Inside the timed loop in both benchmarks, so its small cost weighs on the two sides
        // alike.
        b.proximoDesconto();
        b.cab->RecalculaImpostoItens();
    }
}

void RecalculoV1Direto(benchmark::State& state) {
    Base& b = base(int(state.range(0)));
    for (auto _ : state) {
        b.proximoDesconto();
        b.direto();
    }
}

BENCHMARK(RecalculoV1Tela)->Arg(zv_bench::size(100, 3))->Unit(benchmark::kMillisecond);
// Shares the database of the benchmark before it. Items and totals are the same for both, and the
// discount simply goes on switching.
BENCHMARK(RecalculoV1Direto)->Arg(zv_bench::size(100, 3))->Unit(benchmark::kMillisecond);
BENCHMARK(RecalculoV1Tela)->Arg(zv_bench::size(300, 6))->Unit(benchmark::kMillisecond);
BENCHMARK(RecalculoV1Direto)->Arg(zv_bench::size(300, 6))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Frees the forms and the session here rather than during static destruction, when the
    // application and the form registries they use might already be gone.
    atual.reset();
    benchmark::Shutdown();
}
