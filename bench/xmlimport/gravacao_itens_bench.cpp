// The item steps of the save of a mapped 990-item NF-e 4.00 on the current screen (supplier links,
// merge, learned conversions and codes, item rows), against the statements those steps run, straight
// on the session, in the same run; each repetition rolls its writes back. Per item: the supplier's
// link read and written, the unit's factor, the stock room's check and the item row; once per
// document: each learned pair (looked for, then written) and each tax code and unit read. On a shared
// machine compare medians of interleaved repetitions:
//   bench_xmlimport_gravacao_itens --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "bench/Iterations.h"
#include "database/Fixture.h"
#include "database/FixtureImportacao.h"
#include "database/TestDatabase.h"
#include "platform/db/Session.h"
#include "xmlimport/engine/TF_Mapeamento.h"
#include "xmlimport/save/Itens.h"

namespace {

using namespace xmlimport::engine;

const int kItens = zv_bench::size(990, 10);

struct Base {
    Base() {
        db::registerDatabase("Data_Base", t.session());
        t.session().setCompany(1);
        database::Fixture f(t.session());
        database::FixtureImportacao(f)
            .empresa(1, "FRIGORIFICO PANTANAL", "11222333000181", "MT")
            .fornecedor(7, "ABATEDOURO GOIANO LTDA", "44555666000172", "GO")
            .categoria(3, "COMPRA DE INSUMOS");
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"CODIGO_TIPO_TRIBUTACAO", 1}});
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", {{"CODIGO_SITUACAO_IPI", "050"}, {"CODIGO_TIPO_TRIBUTACAO", 1}});
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
              {{"CODIGO_SITUACAO_PIS_COFINS", "50"}, {"CODIGO_TIPO_TRIBUTACAO", 1}, {"TRIBUTADO_ALIQUOTA_ZERO", 0}});
        database::FixtureImportacao materiais(f);
        for (int i = 0; i < kItens; ++i) {
            const int codigo = 1000 + i;
            materiais.material(codigo, "MATERIAL " + std::to_string(codigo), "UN");
            f.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_MATERIAL", codigo}});
            f.row("KORVA_MAT.CONVERSAO_UNIDADE",
                  {{"CODIGO_MATERIAL", codigo}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
        }
        tela.reset(CriaMapeamento(Perfil::V3N, nullptr, contexto));
        tela->nEspecie = "NFE";
        tela->codFornec = 7;
        tela->ValorTotal = "99000.00";
        tela->SequencialNotaEntrada = 1;
        tela->edt_CategoriaEntrada->SetValue(3);
        data::MemTable& g = *tela->RxMemoryData;
        if (!g.Active()) g.Open();
        for (int i = 0; i < kItens; ++i) {
            g.Append();
            g.FieldByName("ProdutoDe").SetAsString("P" + std::to_string(i));
            g.FieldByName("ProdutoPara").SetAsString(std::to_string(1000 + i));
            g.FieldByName("DescricaoProdutoPara").SetAsString("MATERIAL " + std::to_string(1000 + i));
            g.FieldByName("ProdutoQtde").SetAsFloat(2);
            g.FieldByName("QuantidadeConvertida").SetAsFloat(2);
            g.FieldByName("ProdutoValor").SetAsFloat(100);
            g.FieldByName("DescontoItem").SetAsFloat(1);
            g.FieldByName("CodigoAlmoxarifado").SetAsFloat(1);
            g.FieldByName("UnidadeMedida").SetAsString("UN");
            g.FieldByName("UnidadeMaterial").SetAsString("UN");
            g.FieldByName("FatorConversao").SetAsFloat(1);
            g.FieldByName("CfopDe").SetAsString("6102");
            g.FieldByName("CfopPara").SetAsString("2102");
            g.FieldByName("IcmsDe").SetAsString("000");
            g.FieldByName("IcmsPara").SetAsString("000");
            g.FieldByName("IpiDe").SetAsString("50");
            g.FieldByName("IpiPara").SetAsString("050");
            g.FieldByName("CofinsDe").SetAsString("01");
            g.FieldByName("CofinsPara").SetAsString("50");
            g.FieldByName("AliquotaIcms").SetAsFloat(12);
            g.FieldByName("BaseCalculoIcms").SetAsFloat(99);
            g.FieldByName("ValorIcms").SetAsFloat(11.88);
            g.Post();
        }
    }
    ~Base() {
        tela.reset();
        RemoveGanchos();
        LiberaVisualizadorRegras();
        db::unregisterDatabase("Data_Base");
    }
    database::TestDatabase t;
    ContextoImportacao contexto;
    ui::Freed<TF_Mapeamento> tela;
};

Base& base() {
    static Base b;
    return b;
}

void GravacaoDosItens(benchmark::State& state) {
    Base& b = base();
    db::Session& s = b.t.session();
    for (auto _ : state) {
        s.startTransaction();
        xmlimport::save::GravaItens(*b.tela);
        s.rollback();
    }
    state.SetItemsProcessed(state.iterations() * kItens);
}

// The statements the item steps run, bound directly.
void InstrucoesDiretas(benchmark::State& state) {
    Base& b = base();
    db::Session& s = b.t.session();
    for (auto _ : state) {
        s.startTransaction();
        // Once per document: the pairs the category learns, the tax codes and the unit.
        const struct {
            const char* tabela;
            const char* de;
            const char* para;
            const char* ids;
            const char* sequencia;
            db::Value valorDe, valorPara;
        } pares[] = {
            {"KORVA_MAT.DEPARA_NATUREZA_OPERACAO", "CODIGO_NATUREZA_OPERACAO_DE", "CODIGO_NATUREZA_OPERACAO_PARA",
             "ID_DEPARA_NATUREZA_OPERACAO", "KORVA_MAT.SQ_DEPARA_NATUREZA_OPERACAO", 6102, 2102},
            {"KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA", "CODIGO_ST_DE", "CODIGO_ST_PARA",
             "ID_DEPARA_ST, ID_DEPARA_SITUACAO_TRIBUTARIA",
             "KORVA_MAT.SQ_DEPARA_SITUACAO_TRIBUTARIA", db::Value::text("000"), db::Value::text("000")},
            {"KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI", "CODIGO_SITUACAO_IPI_DE", "CODIGO_SITUACAO_IPI_PARA",
             "ID_DEPARA_ST_IPI, ID_DEPARA_SITUACAO_TRIBUTARIA_IPI", "KORVA_MAT.SQ_DEPARA_ST_IPI", db::Value::text("050"), db::Value::text("050")},
            {"KORVA_MAT.DEPARA_ST_PIS_COFINS", "CODIGO_ST_PIS_COFINS_DE", "CODIGO_ST_PIS_COFINS_PARA",
             "ID_DEPARA_ST_PIS_COFINS", "KORVA_MAT.SQ_DEPARA_ST_PIS_COFINS", db::Value::text("01"), db::Value::text("50")},
        };
        for (const auto& p : pares) {
            benchmark::DoNotOptimize(s.query(std::string("SELECT 1 FROM ") + p.tabela + " WHERE " + p.de +
                                                 " = :DE AND SEQUENCIAL_CATEGORIA_ENTRADA = :C",
                                             {{"DE", p.valorDe}, {"C", 3}}));
            // One id in each of the pair's id columns.
            const db::Value id = s.scalar(std::string("SELECT ") + p.sequencia + ".NEXTVAL FROM DUAL");
            const bool duas = std::string_view(p.ids).find(',') != std::string_view::npos;
            s.execute(std::string("INSERT INTO ") + p.tabela + " (SEQUENCIAL_CATEGORIA_ENTRADA, " + p.de + ", " + p.para +
                          ", " + p.ids + ") VALUES (:C, :DE, :PARA, :ID" + (duas ? ", :ID)" : ")"),
                      {{"C", 3}, {"DE", p.valorDe}, {"PARA", p.valorPara}, {"ID", id}});
        }
        const std::pair<const char*, const char*> leituras[] = {
            {"SELECT CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA"
             " WHERE CODIGO_SITUACAO_TRIBUTARIA = :C", "000"},
            {"SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = :C", "050"},
            {"SELECT CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"
             " WHERE CODIGO_SITUACAO_PIS_COFINS = :C", "50"},
            {"SELECT 1 FROM KORVA_MAT.UNIDADE_MEDIDA WHERE CODIGO_UNIDADE_MEDIDA = :C", "UN"},
        };
        for (const auto& [sql, codigo] : leituras) benchmark::DoNotOptimize(s.query(sql, {{"C", codigo}}));
        for (int i = 0; i < kItens; ++i) {
            const double material = 1000 + i;
            benchmark::DoNotOptimize(s.query(
                "SELECT MF.CODIGO_MATERIAL, M.NOME DESCRICAO, MF.CODIGO_MATERIAL_FORNECEDOR, MF.SEQUENCIAL_MATERIAL_FORNECEDOR"
                " FROM KORVA_MAT.MATERIAL_FORNECEDOR MF, KORVA_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = MF.CODIGO_MATERIAL"
                " AND MF.CODIGO_MATERIAL = KORVA.SO_NUMERO(:M) AND MF.CODIGO_FORNECEDOR = :F"
                " ORDER BY MF.SEQUENCIAL_MATERIAL_FORNECEDOR",
                {{"M", std::to_string(1000 + i)}, {"F", 7}}));
            s.execute(
                "INSERT INTO KORVA_MAT.MATERIAL_FORNECEDOR (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_FORNECEDOR, CODIGO_MATERIAL,"
                " DESCRICAO, CODIGO_UNIDADE_MEDIDA, CODIGO_MATERIAL_FORNECEDOR) VALUES (KORVA_MAT.SQ_MATERIAL_FORNECEDOR.NEXTVAL,"
                " :F, :M, :D, (SELECT CODIGO_UNIDADE_MEDIDA FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :M),"
                " KORVA.SO_NUMERO(:C))",
                {{"F", 7}, {"M", material}, {"D", "MATERIAL"}, {"C", "P" + std::to_string(i)}});
            s.execute("UPDATE KORVA_MAT.CONVERSAO_UNIDADE SET FATOR_CONVERSAO = :F WHERE CODIGO_MATERIAL = :M AND "
                      "UNIDADE_MEDIDA_CONVERSAO = :U",
                      {{"F", 1}, {"M", material}, {"U", "UN"}});
            benchmark::DoNotOptimize(
                s.query("SELECT 1 FROM KORVA_MAT.ESTOQUE WHERE CODIGO_ALMOXARIFADO = :A AND CODIGO_MATERIAL = :M",
                        {{"A", 1}, {"M", material}}));
            s.execute(
                "INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_ALMOXARIFADO,"
                " CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO, IPI, ICMS, CODIGO_UNIDADE_MEDIDA, QUANTIDADE_CONVERSAO,"
                " REDUCAO_ICMS, CREDITA_IPI, CREDITA_ICMS, VALOR_MERCADORIA, VALOR_IPI, VALOR_UNITARIO_ITEM,"
                " VALOR_DESCONTO_ITEM, UNIDADE_ENTRADA, QUANTIDADE_UND, APLICACAO_DIRETA, CODIGO_NATUREZA_OPERACAO,"
                " CODIGO_SITUACAO_TRIBUTARIA, CREDITA_PIS, CREDITA_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS,"
                " BASE_CALCULO_ICMS, ALIQUOTA_ICMS_NFE, VALOR_ICMS_NFE, BASE_CALCULO_ICMS_ST, ALIQUOTA_ICMS_ST,"
                " VALOR_ICMS_ST, SITUACAO_TRIBUTARIA_IPI, BASE_CALCULO_IPI, ALIQUOTA_IPI_NFE, SITUACAO_TRIBUTARIA_PIS,"
                " SITUACAO_TRIBUTARIA_COFINS, BASE_CALCULO_PIS, BASE_CALCULO_COFINS, VALOR_PIS_NFE, VALOR_COFINS_NFE,"
                " CREDITA_ICMS_ST, VALOR_FRETE, DESPESAS_ACESSORIAS, VALOR_IPI_NFE, LIBERADO_VALOR_ICMS_NFE, VALOR_TOTAL)"
                " VALUES (KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL, 1, 1, :M, 2, 50, 0, 12, 'UN', 2, 0, 1, 1, 99, 0, 50, 1, NULL,"
                " 2, 0, 2102, '000', 1, 1, 0, 0, 99, 12, 11.88, 0, 0, 0, '050', 99, 0, '50', '50', 99, 99, 0, 0, 0, 0, 0,"
                " 0, 1, 99)",
                {{"M", material}});
        }
        s.rollback();
    }
    state.SetItemsProcessed(state.iterations() * kItens);
}

BENCHMARK(GravacaoDosItens)->Unit(benchmark::kMillisecond);
BENCHMARK(InstrucoesDiretas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
