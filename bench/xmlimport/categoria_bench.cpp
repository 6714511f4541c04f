// Building the item rows of an NF-e 4.00 on the current mapping screen in manual mode, every item
// with its learned pairs (supplier product, CFOP, ICMS, IPI and PIS/COFINS codes) and its own material
// completed from the register, against the statements that building runs, straight on the session, in
// the same run, with the item's values read straight out of the same document with libxml2 and each
// row kept in memory with what its statements returned, as the grid keeps it; 99 and 990 items show
// whether the building stays linear. A row's statements are those of its supplier
// product and of its material (the link, the material's name and entry unit, its factor, its stock
// room by the material and then by the stock, the unit's conversion, the direct application); the
// category's pairs and the checks of the codes and of the CFOP's direction ask the same of every row
// and are read once per building. On a shared machine compare medians of
// interleaved repetitions:
//   bench_xmlimport_categoria --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>

#include <optional>
#include <string>
#include <vector>

#include "bench/Iterations.h"
#include "bench/Pareado.h"
#include "database/Fixture.h"
#include "database/FixtureImportacao.h"
#include "database/TestDatabase.h"
#include "platform/db/Session.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/category/Categoria.h"
#include "xmlimport/category/Pares.h"
#include "xmlimport/engine/TF_Mapeamento.h"
#include "xmlimport/material/Consultas.h"
#include "xmlimport/material/PerfilMaterial.h"

namespace {

using namespace xmlimport::engine;

constexpr const char* kCnpj = "44555666000172";

struct Base {
    Base() {
        db::registerDatabase("Data_Base", t.session());
        t.session().setCompany(1);
        database::Fixture f(t.session());
        database::FixtureImportacao(f)
            .empresa(1, "FRIGORIFICO PANTANAL", "11222333000181", "MT")
            .fornecedor(7, "ABATEDOURO GOIANO LTDA", kCnpj, "GO")
            .categoria(3, "COMPRA DE INSUMOS");
        f.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", 2102}, {"NOME", "COMPRA"},
                                              {"TIPO_NATUREZA", "FE"}, {"OPERACAO", "E"}});
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA",
              {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"DESCRICAO", "ICMS 000"}, {"CODIGO_TIPO_TRIBUTACAO", 1}});
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", {{"CODIGO_SITUACAO_IPI", "03"}, {"DESCRICAO", "IPI 03"},
                                                    {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 2}});
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
              {{"CODIGO_SITUACAO_PIS_COFINS", "50"}, {"DESCRICAO", "PIS 50"}, {"OPERACAO", "E"},
               {"CODIGO_TIPO_TRIBUTACAO", 1}, {"ALIQ_PIS_NAO_CUMULATIVO", 1.65}, {"ALIQ_COFINS_NAO_CUMULATIVO", 7.6}});
        f.row("KORVA_MAT.DEPARA_NATUREZA_OPERACAO", {{"ID_DEPARA_NATUREZA_OPERACAO", 1}, {"CODIGO_NATUREZA_OPERACAO_DE", 6102},
                                                     {"CODIGO_NATUREZA_OPERACAO_PARA", 2102},
                                                     {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}});
        f.row("KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA", {{"ID_DEPARA_SITUACAO_TRIBUTARIA", 1}, {"CODIGO_ST_DE", "000"},
                                                       {"CODIGO_ST_PARA", "000"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}});
        f.row("KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI",
              {{"ID_DEPARA_SITUACAO_TRIBUTARIA_IPI", 1}, {"CODIGO_SITUACAO_IPI_DE", "053"},
               {"CODIGO_SITUACAO_IPI_PARA", "03"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}});
        f.row("KORVA_MAT.DEPARA_ST_PIS_COFINS", {{"ID_DEPARA_ST_PIS_COFINS", 1}, {"CODIGO_ST_PIS_COFINS_DE", "01"},
                                                 {"CODIGO_ST_PIS_COFINS_PARA", "50"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}});
        database::FixtureImportacao materiais(f);
        for (int i = 0; i < 990; ++i) {
            const int codigo = 1000 + i;
            materiais.material(codigo, "MATERIAL " + std::to_string(codigo), "UN");
            f.row("KORVA_MAT.CONVERSAO_UNIDADE",
                  {{"CODIGO_MATERIAL", codigo}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
            f.row("KORVA_MAT.MATERIAL_FORNECEDOR", {{"CODIGO_MATERIAL", codigo}, {"CODIGO_FORNECEDOR", 7},
                                                    {"CODIGO_MATERIAL_FORNECEDOR", "P" + std::to_string(i)}});
        }
        xmlimport::RegistraArea();
    }
    ~Base() {
        RemoveGanchos();
        LiberaVisualizadorRegras();
        InstalaFabricaVisualizadorRegras({});
        db::unregisterDatabase("Data_Base");
    }
    database::TestDatabase t;
};

Base& base() {
    static Base b;
    return b;
}

std::string nfe(int itens) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe "
        "Id=\"NFe51240344555666000172550010000012341000012343\" versao=\"4.00\"><ide><mod>55</mod><serie>1</serie>"
        "<nNF>1234</nNF><dhEmi>2025-12-08T10:00:00-04:00</dhEmi></ide><emit><CNPJ>" +
        std::string(kCnpj) + "</CNPJ></emit><dest><CNPJ>11222333000181</CNPJ></dest>";
    for (int i = 0; i < itens; ++i)
        s += "<det nItem=\"" + std::to_string(i + 1) + "\"><prod><cProd>P" + std::to_string(i) +
             "</cProd><xProd>CORTE BOVINO " + std::to_string(i) +
             "</xProd><CFOP>6102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>50.00</vUnCom><vProd>100.00</vProd>"
             "<vDesc>1.00</vDesc></prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>100.00</vBC>"
             "<pICMS>12.00</pICMS><vICMS>12.00</vICMS></ICMS00></ICMS><IPI><IPINT><CST>53</CST></IPINT></IPI>"
             "<PIS><PISAliq><CST>01</CST><vBC>99.00</vBC><pPIS>1.65</pPIS><vPIS>1.63</vPIS></PISAliq></PIS>"
             "<COFINS><COFINSAliq><CST>01</CST><vBC>99.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>7.52</vCOFINS>"
             "</COFINSAliq></COFINS></imposto></det>";
    return s + "<total><ICMSTot><vProd>0</vProd><vNF>0</vNF></ICMSTot></total></infNFe></NFe></nfeProc>";
}

// The mapping screen of an NF-e of `itens` items with its category typed, ready to build its rows.
ui::Freed<TF_Mapeamento> telaCarregada(ContextoImportacao& contexto, int itens) {
    ui::Freed<TF_Mapeamento> tela(CriaMapeamento(Perfil::V3N, nullptr, contexto));
    tela->CodigoEmpresa = 1;
    tela->UfEmpresa = "MT";
    tela->nEspecie = "NFE";
    tela->CarregaXml(nfe(itens));
    tela->ExecutaWS("NFE");
    tela->CarregaDadosNotaFiscal();
    tela->edt_CategoriaEntrada->SetText("3");
    tela->SetSeqCategoriaEntrada(data::Variant(3.0));
    return tela;
}

// The grid emptied and the category forgotten, so that the next building builds every row again.
void esvazia(TF_Mapeamento& tela) {
    tela.RxMemoryData->Close();
    tela.RxMemoryData->Open();
    tela.old_Categoria = 0;
}

void LinhasDaCategoria(benchmark::State& state) {
    Base& b = base();
    (void)b;
    const int itens = int(state.range(0));
    ContextoImportacao contexto;
    ui::Freed<TF_Mapeamento> tela = telaCarregada(contexto, itens);
    for (auto _ : state) {
        state.PauseTiming();
        esvazia(*tela);
        state.ResumeTiming();
        xmlimport::category::buscaDeParaCategoria(*tela);
    }
    if (tela->RxMemoryData->RecordCount() != itens) state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * itens);
}

// The first child element of a name (any child element for nullptr).
xmlNode* filho(xmlNode* pai, const char* nome) {
    for (xmlNode* c = pai ? pai->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && (!nome || std::strcmp(reinterpret_cast<const char*>(c->name), nome) == 0))
            return c;
    return nullptr;
}

std::string texto(xmlNode* pai, const char* nome) {
    xmlNode* n = filho(pai, nome);
    return n && n->children && n->children->content ? reinterpret_cast<const char*>(n->children->content) : "";
}

double numero(xmlNode* pai, const char* nome) { return std::strtod(texto(pai, nome).c_str(), nullptr); }

// A row as a program of its own would keep it for a grid: the item's texts and figures, the codes the
// pairs give and what the material's statements return.
struct Linha {
    std::string produtoDe, descricao, unidade, cfopDe, icmsDe, ipiDe, cofinsDe;
    double quantidade = 0, unitario = 0, valor = 0, frete = 0, desconto = 0, outras = 0, liquido = 0;
    double baseIcms = 0, aliquotaIcms = 0, valorIcms = 0;
    double basePis = 0, aliquotaPis = 0, valorPis = 0, baseCofins = 0, aliquotaCofins = 0, valorCofins = 0;
    std::string produtoPara, descricaoPara, unidadeEstoque, unidadeMaterial, cfopPara, icmsPara, ipiPara, cofinsPara;
    double fator = 0, almoxarifado = 0, aplicacaoDireta = 0;
};

// What a row reads of its item: the product's texts and figures and each tax group's code and figures.
void leItem(xmlNode* det, Linha& l) {
    xmlNode* prod = filho(det, "prod");
    xmlNode* imposto = filho(det, "imposto");
    l.produtoDe = texto(prod, "cProd");
    l.descricao = texto(prod, "xProd");
    l.cfopDe = texto(prod, "CFOP");
    l.unidade = texto(prod, "uCom");
    l.quantidade = numero(prod, "qCom");
    l.unitario = numero(prod, "vUnCom");
    l.valor = numero(prod, "vProd");
    l.frete = numero(prod, "vFrete");
    l.desconto = numero(prod, "vDesc");
    l.outras = numero(prod, "vOutro");
    l.liquido = l.valor - l.desconto + l.outras;
    xmlNode* icms = filho(filho(imposto, "ICMS"), nullptr);
    l.icmsDe = texto(icms, "orig") + texto(icms, "CST");
    l.baseIcms = numero(icms, "vBC");
    l.aliquotaIcms = numero(icms, "pICMS");
    l.valorIcms = numero(icms, "vICMS");
    l.ipiDe = texto(filho(filho(imposto, "IPI"), nullptr), "CST");
    xmlNode* pis = filho(filho(imposto, "PIS"), nullptr);
    l.cofinsDe = texto(pis, "CST");
    l.basePis = numero(pis, "vBC");
    l.aliquotaPis = numero(pis, "pPIS");
    l.valorPis = numero(pis, "vPIS");
    xmlNode* cofins = filho(filho(imposto, "COFINS"), nullptr);
    benchmark::DoNotOptimize(texto(cofins, "CST"));
    l.baseCofins = numero(cofins, "vBC");
    l.aliquotaCofins = numero(cofins, "pCOFINS");
    l.valorCofins = numero(cofins, "vCOFINS");
}

// The statements of the building, each run straight on the session, the items read with libxml2 and
// each row kept with what the statements gave it, as the grid keeps its rows.
void consultas(db::Session& s, xmlNode* infNFe, int itens, std::vector<Linha>& linhas) {
    using namespace xmlimport::category;
    linhas.clear();
    // What every row asks alike: the category's pairs and whether the codes and the CFOP hold.
    benchmark::DoNotOptimize(s.scalar("SELECT INFORMAR_QTDE_AUX_MOV_ESTOQUE FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA\n"
                                      "WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :S",
                                      {{"S", "3"}}));
    const std::string cfopPara = BuscaParCfop("6102", 3).value_or("");
    const std::string icmsPara = BuscaParIcms("000", "000", 3).value_or("");
    const std::string ipiPara = BuscaParIpi("53", "53", 3).value_or("");
    const std::optional<ParPisCofins> pisCofins = BuscaParPisCofins("01", "01", 3, 1);
    const std::string cofinsPara = pisCofins ? pisCofins->para : "";
    benchmark::DoNotOptimize(s.query("SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA"
                                     " WHERE CODIGO_SITUACAO_TRIBUTARIA = :C",
                                     {{"C", "000"}}));
    benchmark::DoNotOptimize(s.query("SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI"
                                     " WHERE CODIGO_SITUACAO_IPI = :C AND OPERACAO = 'E'",
                                     {{"C", "03"}}));
    benchmark::DoNotOptimize(s.query("SELECT CODIGO_TIPO_TRIBUTACAO, ALIQ_PIS_NAO_CUMULATIVO, ALIQ_PIS_CUMULATIVO,"
                                     " ALIQ_COFINS_NAO_CUMULATIVO, ALIQ_COFINS_CUMULATIVO"
                                     " FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"
                                     " WHERE CODIGO_SITUACAO_PIS_COFINS = :C AND OPERACAO = 'E'",
                                     {{"C", "50"}}));
    benchmark::DoNotOptimize(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NATUREZA_OPERACAO WHERE OPERACAO = 'E'"
                                      " AND CODIGO_NATUREZA_OPERACAO = :CODIGO"
                                      " AND SUBSTR(CODIGO_NATUREZA_OPERACAO, 1, 1) = :DIGITO",
                                      {{"CODIGO", "2102"}, {"DIGITO", "2"}}));
    // What each row reads and asks of its own product and material.
    xmlNode* det = filho(infNFe, "det");
    for (int i = 0; i < itens; ++i, det = det->next) {
        Linha& l = linhas.emplace_back();
        leItem(det, l);
        l.cfopPara = cfopPara;
        l.icmsPara = icmsPara;
        l.ipiPara = ipiPara;
        l.cofinsPara = cofinsPara;
        const std::optional<MaterialFornecedor> par = BuscaMaterialFornecedor(kCnpj, l.produtoDe);
        if (!par) continue;
        l.produtoPara = par->codigoMaterial;
        using namespace xmlimport::material;
        const db::ResultSet cadastro =
            s.query(kMaterialUnidade, {{"CODIGO_MATERIAL", l.produtoPara}, {"UNIDADE_MEDIDA_XML", l.unidade}});
        if (cadastro.empty()) continue;
        l.descricaoPara = cadastro.at(0, "NOME").asString();
        l.unidadeEstoque = cadastro.at(0, "UNIDADE_MEDIDA_PRINCIPAL").asString();
        l.unidadeMaterial = cadastro.at(0, "CODIGO_UNIDADE_MEDIDA").asString();
        benchmark::DoNotOptimize(
            s.query(kConversaoCadastrada, {{"CODIGO_MATERIAL", l.produtoPara}, {"UNIDADE_MEDIDA_CONVERSAO", l.unidade}}));
        const db::ResultSet fator =
            s.query(kFatorConversao, {{"CODIGO_MATERIAL", l.produtoPara}, {"CODIGO_UNIDADE_MEDIDA", l.unidadeMaterial}});
        if (!fator.empty()) l.fator = fator.rows.front().front().asDouble();
        const db::ResultSet proprio = s.query(AlmoxarifadoProprio(kVAlmoxarifado),
                                              {{"CODIGO_MATERIAL", l.produtoPara}, {"CODIGO_EMPRESA", 1}});
        const db::ResultSet estoque =
            s.query(kAlmoxarifadoDoEstoque, {{"CODIGO_MATERIAL", l.produtoPara}, {"CODIGO_EMPRESA", 1}});
        const db::ResultSet& destino = proprio.empty() ? estoque : proprio;
        if (!destino.empty()) {
            l.almoxarifado = destino.at(0, "CODIGO_ALMOXARIFADO").asDouble();
            l.aplicacaoDireta = destino.at(0, "APLICACAO_DIRETA").asDouble();
        }
        benchmark::DoNotOptimize(s.query(kAplicacaoDireta, {{"CODIGO_MATERIAL", 1000.0 + i}}));
    }
    benchmark::DoNotOptimize(linhas.data());
}

// A document read with libxml2 for the raw side, freed with it.
struct DocumentoCru {
    explicit DocumentoCru(int itens) : texto(nfe(itens)) {
        doc = xmlReadMemory(texto.data(), int(texto.size()), nullptr, "UTF-8", XML_PARSE_NONET);
        infNFe = filho(filho(xmlDocGetRootElement(doc), "NFe"), "infNFe");
    }
    ~DocumentoCru() { xmlFreeDoc(doc); }
    std::string texto;
    xmlDocPtr doc;
    xmlNode* infNFe;
};

void ConsultasDiretas(benchmark::State& state) {
    Base& b = base();
    const int itens = int(state.range(0));
    DocumentoCru documento(itens);
    std::vector<Linha> linhas;
    for (auto _ : state) consultas(b.t.session(), documento.infNFe, itens, linhas);
    if (int(linhas.size()) != itens || linhas.back().descricaoPara.empty()) state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * itens);
}

// Both of the above in each iteration, taking turns at going first.
void LinhasSobreConsultas(benchmark::State& state) {
    Base& b = base();
    const int itens = int(state.range(0));
    ContextoImportacao contexto;
    ui::Freed<TF_Mapeamento> tela = telaCarregada(contexto, itens);
    DocumentoCru documento(itens);
    std::vector<Linha> linhas;
    zv_bench::pareado(
        state,
        [&] { esvazia(*tela); },
        [&] { xmlimport::category::buscaDeParaCategoria(*tela); },
        [&] { consultas(b.t.session(), documento.infNFe, itens, linhas); });
    if (tela->RxMemoryData->RecordCount() != itens || int(linhas.size()) != itens) state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * itens);
}

BENCHMARK(LinhasDaCategoria)->Arg(zv_bench::size(99, 5))->Arg(zv_bench::size(990, 10))->Unit(benchmark::kMillisecond);
BENCHMARK(ConsultasDiretas)->Arg(zv_bench::size(99, 5))->Arg(zv_bench::size(990, 10))->Unit(benchmark::kMillisecond);
BENCHMARK(LinhasSobreConsultas)
    ->Arg(zv_bench::size(99, 5))
    ->Arg(zv_bench::size(990, 10))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
