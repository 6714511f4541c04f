// Filling the item table of the current NF-e 4.00 mapping screen (its 57 fields, texts cut to size,
// every field event bound to its named hook, the grid told of each change) with 2,000 item rows,
// against the same rows written into a plain memory table of the same fields, its texts cut to size
// too, in the same run. On a shared machine compare medians
// of interleaved repetitions:
//   bench_xmlimport_itens --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <string>

#include "bench/Iterations.h"
#include "platform/data/MemTable.h"
#include "xmlimport/engine/CamposPerfil.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace {

using namespace xmlimport::engine;

const int kItens = zv_bench::size(2000, 20);

void preenche(data::MemTable& t) {
    t.Close();
    t.Open();
    for (int i = 0; i < kItens; ++i) {
        t.Append();
        t.FieldByName("ProdutoDe").SetAsString("COD-" + std::to_string(i));
        t.FieldByName("ProdutoPara").SetAsString(std::to_string(1000 + i));
        t.FieldByName("ProdutoDescricao").SetAsString("CORTE BOVINO RESFRIADO EMBALADO A VACUO " + std::to_string(i));
        t.FieldByName("ProdutoQtde").SetAsFloat(10 + i % 7);
        t.FieldByName("ProdutoUnitario").SetAsFloat(25.5);
        t.FieldByName("ProdutoValor").SetAsFloat(255.0 + i);
        t.FieldByName("CfopDe").SetAsString("5102");
        t.FieldByName("CfopPara").SetAsString("1102");
        t.FieldByName("IcmsDe").SetAsString("000");
        t.FieldByName("IcmsPara").SetAsString("090");
        t.FieldByName("AliquotaIcms").SetAsFloat(12);
        t.FieldByName("UnidadeMedida").SetAsString("KG");
        t.FieldByName("id_item").SetAsInteger(i + 1);
        t.Post();
    }
}

void ItensDaTela(benchmark::State& state) {
    ContextoImportacao contexto;
    ui::Freed<TF_Mapeamento> tela(CriaMapeamento(Perfil::V3N, nullptr, contexto));
    for (auto _ : state) preenche(*tela->RxMemoryData);
    state.SetItemsProcessed(state.iterations() * kItens);
    LiberaVisualizadorRegras();
}

void ItensDaTabelaSimples(benchmark::State& state) {
    data::MemTable t("RxMemoryData");
    t.CutTexts = true;
    for (const TabelaMemoria& def : CamposDoPerfil(Perfil::V3N).tabelas)
        if (std::string(def.nome) == "RxMemoryData")
            for (const CampoMemoria& c : def.campos) t.AddFieldDef(c.nome, c.tipo, c.tamanho);
    for (auto _ : state) preenche(t);
    state.SetItemsProcessed(state.iterations() * kItens);
}

BENCHMARK(ItensDaTela)->Unit(benchmark::kMillisecond);
BENCHMARK(ItensDaTabelaSimples)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
