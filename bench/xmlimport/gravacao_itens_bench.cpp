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
#include <utility>

#include "bench/Iterations.h"
#include "bench/Pareado.h"
#include "database/Fixture.h"
#include "database/FixtureImportacao.h"
#include "database/TestDatabase.h"
#include "platform/db/Session.h"
#include "xmlimport/engine/TF_Mapeamento.h"
#include "xmlimport/save/Itens.h"

namespace {

using namespace xmlimport::engine;

// One count sizes the materials, the stock rows, the grid and the direct statements' loop, so both
// sides work on the same codes: 1000 to 1000 + kItens - 1, which is 1000 to 1989 for 990 items.
const int kItens = zv_bench::size(990, 10);

// The database, context and filled screen that the benchmarks share. Values set here are repeated
// as literals in kColunasItem and instrucoes (supplier 7, category 3, stock room 1, unit UN, the
// tax codes), so a change on one side has to be made on the other or the two stop doing the same
// work.
struct Base {
    Base() {
        db::registerDatabase("Data_Base", t.session());
        t.session().setCompany(1);
        database::Fixture f(t.session());
        database::FixtureImportacao(f)
            .empresa(1, "FRIGORIFICO PANTANAL", "11222333000181", "MT")
            .fornecedor(7, "ABATEDOURO GOIANO LTDA", "44555666000172", "GO")
            .categoria(3, "COMPRA DE INSUMOS");
        // These three rows hold the codes the grid maps to in IcmsPara, IpiPara and CofinsPara;
        // instrucoes reads the same three once per document.
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"CODIGO_TIPO_TRIBUTACAO", 1}});
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", {{"CODIGO_SITUACAO_IPI", "050"}, {"CODIGO_TIPO_TRIBUTACAO", 1}});
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
              {{"CODIGO_SITUACAO_PIS_COFINS", "50"}, {"CODIGO_TIPO_TRIBUTACAO", 1}, {"TRIBUTADO_ALIQUOTA_ZERO", 0}});
        database::FixtureImportacao materiais(f);
        // Each material gets a stock row in room 1 and a UN factor, so the stock check finds a row
        // and the factor's UPDATE has one to change. No supplier link is added in this loop: the
        // link is what the measured steps write.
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
        // 990 rows of ProdutoValor 100 make 99,000; the text is fixed and does not follow kItens.
        tela->ValorTotal = "99000.00";
        tela->SequencialNotaEntrada = 1;
        tela->edt_CategoriaEntrada->SetValue(3);
        data::MemTable& g = *tela->RxMemoryData;
        // Rows can be appended only to an open table, so it is opened here unless it already is.
        if (!g.Active()) g.Open();
        // Product and material codes differ on every row (P0 to 1000, P1 to 1001), while the tax
        // codes, CFOPs and unit are the same on all of them. That is why instrucoes handles the
        // learned pairs and code reads once per document and only the rest per item.
        for (int i = 0; i < kItens; ++i) {
            g.Append();
            g.FieldByName("ProdutoDe").SetAsString("P" + std::to_string(i));
            g.FieldByName("ProdutoPara").SetAsString(std::to_string(1000 + i));
            g.FieldByName("DescricaoProdutoPara").SetAsString("MATERIAL " + std::to_string(1000 + i));
            // Quantity 2 and value 100 give the unit price of 50 in kColunasItem, and the discount
            // of 1 leaves the 99 used there as goods value, total and tax bases.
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
            // The incoming code has two digits here, while the direct statements bind 050 on both
            // sides of the IPI pair.
            g.FieldByName("IpiDe").SetAsString("50");
            g.FieldByName("IpiPara").SetAsString("050");
            g.FieldByName("CofinsDe").SetAsString("01");
            g.FieldByName("CofinsPara").SetAsString("50");
            // 12% of the base of 99 is 11.88, the ICMS value set below and bound again in
            // kColunasItem.
            g.FieldByName("AliquotaIcms").SetAsFloat(12);
            g.FieldByName("BaseCalculoIcms").SetAsFloat(99);
            g.FieldByName("ValorIcms").SetAsFloat(11.88);
            g.Post();
        }
    }
    // The screen is freed by hand because members are destroyed only after this body has run, when
    // the hooks, the rule viewer and the database name would already be gone. The name is dropped
    // last, while the session it points to still exists.
    ~Base() {
        tela.reset();
        RemoveGanchos();
        LiberaVisualizadorRegras();
        db::unregisterDatabase("Data_Base");
    }
    // Declared first, so it is built before the context and the screen and destroyed after both.
    database::TestDatabase t;
    ContextoImportacao contexto;
    ui::Freed<TF_Mapeamento> tela;
};

// Built on the first call and kept until the program ends. The benchmarks call it before their
// timed loop, so filling the fixture is not measured, and they all share one session: each run has
// to close its transaction before the next one starts.
Base& base() {
    static Base b;
    return b;
}

// One save of the items in its transaction, rolled back; kept out of line, as the statements below,
// so that a count of instructions, cache misses and allocations can be taken on each side alone
// (valgrind --tool=callgrind --cache-sim=yes --toggle-collect='*umaGravacao*', then '*instrucoes*').
[[gnu::noinline]] void umaGravacao(Base& b) {
    // The rollback takes the links and learned pairs out again; without it the next run would find
    // them already written and measure different work. It restores the database only: the same
    // screen object goes into every run, so anything a save changes in its rows stays there.
    db::Session& s = b.t.session();
    s.startTransaction();
    xmlimport::save::GravaItens(*b.tela);
    s.rollback();
}

void GravacaoDosItens(benchmark::State& state) {
    Base& b = base();
    for (auto _ : state) umaGravacao(b);
    // Counts items rather than saves, so the rate can be compared between runs with a different
    // kItens.
    state.SetItemsProcessed(state.iterations() * kItens);
}

// The item row's columns, in the order the save binds them, with this fixture's values; TOTAL is a
// parameter of the computed total only, and the key comes from the sequence.
const std::pair<const char*, db::Value> kColunasItem[] = {
    {"SEQUENCIAL_NOTA_ENTRADA", 1}, {"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_MATERIAL", 1000}, {"QUANTIDADE", 2},
    {"VALOR_UNITARIO", 50}, {"IPI", 0}, {"ICMS", 12}, {"CODIGO_UNIDADE_MEDIDA", db::Value::text("UN")},
    {"QUANTIDADE_CONVERSAO", 2}, {"REDUCAO_ICMS", 0}, {"CREDITA_IPI", 1}, {"CREDITA_ICMS", 1},
    {"VALOR_MERCADORIA", 99}, {"VALOR_IPI", 0}, {"TOTAL", 99}, {"VALOR_UNITARIO_ITEM", 50},
    {"VALOR_DESCONTO_ITEM", 1}, {"UNIDADE_ENTRADA", db::Value::text("")}, {"QUANTIDADE_UND", 2},
    {"APLICACAO_DIRETA", 0}, {"CODIGO_NATUREZA_OPERACAO", 2102}, {"CODIGO_SITUACAO_TRIBUTARIA", db::Value::text("000")},
    {"SITUACAO_TRIBUTARIA_ICMS", db::Value::text("000")}, {"CREDITA_PIS", 1}, {"CREDITA_COFINS", 1},
    {"ALIQUOTA_PIS", 0}, {"ALIQUOTA_COFINS", 0}, {"BASE_CALCULO_ICMS", 99}, {"ALIQUOTA_ICMS_NFE", 12},
    {"VALOR_ICMS_NFE", 11.88}, {"BASE_CALCULO_ICMS_ST", 0}, {"ALIQUOTA_ICMS_ST", 0}, {"VALOR_ICMS_ST", 0},
    {"SITUACAO_TRIBUTARIA_IPI", db::Value::text("050")}, {"BASE_CALCULO_IPI", 99}, {"ALIQUOTA_IPI_NFE", 0},
    {"SITUACAO_TRIBUTARIA_PIS", db::Value::text("50")}, {"SITUACAO_TRIBUTARIA_COFINS", db::Value::text("50")},
    {"BASE_CALCULO_PIS", 99}, {"BASE_CALCULO_COFINS", 99}, {"ALIQUOTA_PERCENTUAL_PIS", 0},
    {"ALIQUOTA_PERCENTUAL_COFINS", 0}, {"VALOR_PIS_NFE", 0}, {"VALOR_COFINS_NFE", 0}, {"CREDITA_ICMS_ST", 1},
    {"ALIQUOTA_REDUCAO_ICMS_ST", 0}, {"VALOR_FRETE", 0}, {"DESPESAS_ACESSORIAS", 0}, {"VALOR_IPI_NFE", 0},
    {"LIBERADO_VALOR_ICMS_NFE", 1}, {"LIBERADO_VALOR_IPI_NFE", 1}, {"LIBERADO_VALOR_PIS_NFE", 1},
    {"LIBERADO_VALOR_COFINS_NFE", 1}, {"LIBERADO_VALOR_ISS", 1}, {"ID_PARAMETRO_IMP_ENT_ICMS", db::Value()},
    {"ID_PARAMETRO_IMP_ENT_IPI", db::Value()}, {"ID_PARAMETRO_IMP_ENT_PISCOFINS", db::Value()},
    {"PERCENTUAL_DESCONTO", 0}, {"PERCENTUAL_ACRESCIMO", 0}, {"VALOR_DESCONTO", 0}, {"VALOR_ACRESCIMO", 0},
    {"PERCENTUAL_DESCONTO_ITEM", 0}, {"ACRESCIMO_NOTA", 0}, {"CREDITO_PRESUMIDO_PIS_COFINS", 0},
    {"BASE_CALCULO_ISS", 0}, {"ALIQUOTA_ISS", 0}, {"VALOR_ISS", 0}, {"TRIBUTACAO_ALTERADA_MANUAL", 0},
    {"NUMERO_PARCELA_CIAP_BEM", 0}, {"VALOR_ORIGINAL_CIAP_BEM", 0}, {"DESPESAS_ADUANEIRAS", 0},
    {"BASE_CALCULO_IMPORTACAO", 0}, {"VALOR_IMPOSTO_IMPORTACAO", 0}, {"IOF", 0}, {"DESCONTO_NOTA", 0},
    {"SEQUENCIAL_NOTA_SAIDA", db::Value()}, {"QUANTIDADE_CAIXA", 0}, {"BASE_CALCULO_ICMS_ST_RETIDO", 0},
    {"ALIQUOTA_ICMS_ST_RETIDO", 0}, {"ALIQUOTA_RED_ICMS_ST_RETIDO", 0}, {"VALOR_ICMS_ST_RETIDO", 0},
    {"FORMATO_ICMS_ST_RETIDO", db::Value()},
};
// Position of CODIGO_MATERIAL in kColunasItem, counted from 0, and so also in the parameters
// itemBase builds in the same order. Adding or moving a column before it means changing this
// number, or the loop in instrucoes would put the material's code in another column.
constexpr std::size_t kCodigoMaterial = 2;

// Builds the INSERT's text from kColunasItem. Each pass adds a column and its placeholder
// together, which keeps the two lists in step; the four columns the database works out are
// appended to both at the end, in the same order.
std::string instrucaoItem() {
    std::string nomes = "SEQUENCIAL_ITEM_ENTRADA", valores = "KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL";
    for (const auto& [nome, valor] : kColunasItem) {
        // Compared as a string_view because == on two const char* would compare addresses, not
        // text.
        if (std::string_view(nome) == "TOTAL") continue;
        nomes += std::string(", ") + nome;
        valores += std::string(", :") + nome;
    }
    // With this fixture VALOR_IPI is 0, so the CASE adds nothing and VALOR_TOTAL is 99; an IPI of
    // 5 with the total equal to the goods value would give 104. MIN keeps each credit subquery to
    // a single value even when a CFOP has several rows, and gives null when it has none.
    // Parameters such as :TOTAL and :CODIGO_MATERIAL appear more than once in the text but are
    // bound once, by name.
    return "INSERT INTO KORVA_MAT.ITEM_ENTRADA (" + nomes +
           ", VALOR_TOTAL, CODIGO_TIPO_CREDITO, CODIGO_BASE_CREDITO, DESTACA_IPI_BASE_CALCULO_ICMS)\nVALUES (" + valores +
           ",\n  :TOTAL + CASE WHEN NVL(:VALOR_IPI, 0) > 0 AND :TOTAL = :VALOR_MERCADORIA THEN :VALOR_IPI ELSE 0 END"
           ",\n  (SELECT MIN(T.CODIGO_TIPO_CREDITO) FROM KORVA_FIS.TIPO_CREDITO_CFOP T"
           " WHERE T.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO),"
           "\n  (SELECT MIN(B.CODIGO_BASE_CREDITO) FROM KORVA_FIS.BASE_CREDITO_CFOP B"
           " WHERE B.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO)"
           ",\n  (SELECT V.DESTACA_IPI_BASE_CALCULO_ICMS FROM KORVA_MAT.V_MATERIAL V WHERE V.CODIGO_MATERIAL = :CODIGO_MATERIAL))";
}

// The statements the item steps run, bound directly.
[[gnu::noinline]] void instrucoes(db::Session& s, const std::string& kItem, const db::Params& modelo) {
    // Opens and rolls back its own transaction as umaGravacao does, so that cost falls on both
    // sides. A run is 12 statements for the pairs, 4 code reads and 5 per item: 4,966 for 990
    // items.
    s.startTransaction();
    // Once per document: the pairs the category learns, the tax codes and the unit.
    const struct {
        const char* tabela;
        const char* de;
        const char* para;
        // One column name, or two separated by a comma; the insert below handles no more than two.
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
    // Three statements per pair: lookup, sequence, insert. The lookup's result is not examined, so
    // the insert runs whatever it finds; DoNotOptimize only keeps the result from being discarded
    // by the compiler. Table and column names are joined into the text because they cannot be
    // bound as parameters.
    for (const auto& p : pares) {
        benchmark::DoNotOptimize(s.query(std::string("SELECT 1 FROM ") + p.tabela + " WHERE " + p.de +
                                             " = :DE AND SEQUENCIAL_CATEGORIA_ENTRADA = :C",
                                         {{"DE", p.valorDe}, {"C", 3}}));
        // One id in each of the pair's id columns.
        const db::Value id = s.scalar(std::string("SELECT ") + p.sequencia + ".NEXTVAL FROM DUAL");
        // A comma in ids means two id columns: "ID_DEPARA_ST, ID_DEPARA_SITUACAO_TRIBUTARIA" makes
        // the values end in ":ID, :ID)", and the single bound ID fills both.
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
        // The numeric form for the comparisons and inserts; the link's lookup binds the same code
        // as text, because it passes through SO_NUMERO.
        const double material = 1000 + i;
        benchmark::DoNotOptimize(s.query(
            "SELECT MF.CODIGO_MATERIAL, M.NOME DESCRICAO, MF.CODIGO_MATERIAL_FORNECEDOR, MF.SEQUENCIAL_MATERIAL_FORNECEDOR"
            " FROM KORVA_MAT.MATERIAL_FORNECEDOR MF, KORVA_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = MF.CODIGO_MATERIAL"
            " AND MF.CODIGO_MATERIAL = KORVA.SO_NUMERO(:M) AND MF.CODIGO_FORNECEDOR = :F"
            " ORDER BY MF.SEQUENCIAL_MATERIAL_FORNECEDOR",
            {{"M", std::to_string(1000 + i)}, {"F", 7}}));
        // Writes the same link as the grid row: for i = 5, the supplier's P5 to material 1005. The
        // unit is taken from the material's own row inside the statement, which saves a separate
        // read.
        s.execute(
            "INSERT INTO KORVA_MAT.MATERIAL_FORNECEDOR (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_FORNECEDOR, CODIGO_MATERIAL,"
            " DESCRICAO, CODIGO_UNIDADE_MEDIDA, CODIGO_MATERIAL_FORNECEDOR) VALUES (KORVA_MAT.SQ_MATERIAL_FORNECEDOR.NEXTVAL,"
            " :F, :M, :D, (SELECT CODIGO_UNIDADE_MEDIDA FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :M),"
            " :C)",
            {{"F", 7}, {"M", material}, {"D", "MATERIAL"}, {"C", "P" + std::to_string(i)}});
        // Hits the row Base added for this material and UN and writes 1 over 1: the value stays
        // the same, but the row is still updated.
        s.execute("UPDATE KORVA_MAT.CONVERSAO_UNIDADE SET FATOR_CONVERSAO = :F WHERE CODIGO_MATERIAL = :M AND "
                  "UNIDADE_MEDIDA_CONVERSAO = :U",
                  {{"F", 1}, {"M", material}, {"U", "UN"}});
        benchmark::DoNotOptimize(
            s.query("SELECT 1 FROM KORVA_MAT.ESTOQUE WHERE CODIGO_ALMOXARIFADO = :A AND CODIGO_MATERIAL = :M",
                    {{"A", 1}, {"M", material}}));
        // The item row as the save writes it: every column it binds, and the total, credit codes and
        // IPI flag the database works out in the same statement.
        db::Params linha = modelo;
        // Only the material differs between rows. The copy is made afresh for each item and is
        // part of the measured time, while modelo stays untouched for the next run.
        linha[kCodigoMaterial].value = material;
        s.execute(kItem, linha);
    }
    // Leaves the tables as they were found, so whichever side runs next starts from the same data.
    s.rollback();
}

// Keeps the order of kColunasItem, which kCodigoMaterial relies on. TOTAL stays in, although
// instrucaoItem leaves it out of the columns, because the computed total still refers to :TOTAL.
db::Params itemBase() {
    db::Params base;
    for (const auto& [nome, valor] : kColunasItem) base.push_back({nome, valor});
    return base;
}

void InstrucoesDiretas(benchmark::State& state) {
    db::Session& s = base().t.session();
    // The text and the model row are prepared before the loop, so the time covers running the
    // statements and not building the SQL.
    static const std::string kItem = instrucaoItem();
    const db::Params linha = itemBase();
    for (auto _ : state) instrucoes(s, kItem, linha);
    state.SetItemsProcessed(state.iterations() * kItens);
}

// Both of the above in each iteration, taking turns at going first.
void GravacaoSobreInstrucoes(benchmark::State& state) {
    Base& b = base();
    db::Session& s = b.t.session();
    static const std::string kItem = instrucaoItem();
    const db::Params linha = itemBase();
    // The first callable is empty because nothing has to be reset between the sides: each one
    // rolls back its own writes.
    zv_bench::pareado(
        state, [] {}, [&] { umaGravacao(b); }, [&] { instrucoes(s, kItem, linha); });
    // An iteration runs both sides but counts the items once.
    state.SetItemsProcessed(state.iterations() * kItens);
}

BENCHMARK(GravacaoDosItens)->Unit(benchmark::kMillisecond);
BENCHMARK(InstrucoesDiretas)->Unit(benchmark::kMillisecond);
// UseManualTime makes the library report the time handed to it for each iteration instead of its
// own clock around the loop, so this registration depends on pareado supplying that time.
BENCHMARK(GravacaoSobreInstrucoes)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
