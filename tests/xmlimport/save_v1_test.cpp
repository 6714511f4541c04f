// The save of the NF-e 2.00 / CT-e 1.04 screen: its checks, the party found by its entity, its merge and
// item credits by taxation type, the cost split of a directly applied item, the entry-tax routine,
// titles at cents, the messages after the commit, the run without a user and a failure that leaves
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "CenarioGravacao.h"
#include "CenarioPastaCTe.h"
#include "invoices/TelaMapeamentoXml.h"
#include "xmlimport/save/GravacaoV1.h"

using namespace xmlimport_teste;
namespace save = xmlimport::save;

namespace {

using Campos = std::vector<std::pair<const char*, data::Variant>>;

constexpr const char* kGeraTributacao = "KORVA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM";
constexpr const char* kCaixas = "KORVA_PCP.PKG_ORDEM_TRANSFERENCIA.ATUALIZA_QTDE_CX_NOTA_ENTRADA";
constexpr const char* kSucesso = "Dados Importados com sucesso.";

// The issuer: entity 500 whose supplier code is 77 (the two differ on purpose).
struct CenarioV1 : CenarioGravacao {
    CenarioV1() {
        fx.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 500}, {"CODIGO_ENTIDADE", 500}, {"NOME", "DISTRIBUIDORA NORTE"},
                                      {"CPF_CNPJ", "55666777000188"}, {"UF", "MT"}, {"ATIVA", 1}});
        fx.row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 77}, {"RAZAO_SOCIAL", "DISTRIBUIDORA NORTE"},
                                        {"CGC", "55666777000188"}, {"UF", "MT"}, {"SITUACAO", "A"}, {"ID_ENTIDADE", 500}});
        for (int m : {10, 20}) fx.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_MATERIAL", m}});
        fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"CODIGO_TIPO_TRIBUTACAO", 1},
                                                 {"SUBSTITUICAO_TRIBUTARIA", 0}});
        fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"CODIGO_TIPO_TRIBUTACAO", 2},
                                                 {"SUBSTITUICAO_TRIBUTARIA", 0}});
        for (auto [c, t] : std::vector<std::pair<const char*, int>>{{"050", 1}, {"049", 2}})
            fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", {{"CODIGO_SITUACAO_IPI", c}, {"CODIGO_TIPO_TRIBUTACAO", t}});
        for (auto [c, t] : std::vector<std::pair<const char*, int>>{{"50", 1}, {"70", 2}})
            fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
                   {{"CODIGO_SITUACAO_PIS_COFINS", c}, {"CODIGO_TIPO_TRIBUTACAO", t}, {"TRIBUTADO_ALIQUOTA_ZERO", 0}});
        database::FixtureImportacao(fx).categoria(13, "COMPLEMENTO", {{"NOTA_COMPLEMENTO", 1}});
        ctx.chaveAcesso = "51251244555666000172550010000001231000001230";
    }

    // The NF-e 2.00 screen with the document of entity 500 and no rows yet.
    ui::Freed<TF_Mapeamento> v1(bool cte = false) {
        ctx.especieDocumento = cte ? "CTE" : "NFE";
        auto f = tela(Perfil::V1);
        prepara1(*f, cte);
        f->CarregaXml(cte ? "<cteProc/>" : "<nfeProc/>");
        return f;
    }
    // The same on a screen that shows its document already (opened by the acquisition dialog).
    void prepara1(TF_Mapeamento& alvo, bool cte) {
        TF_Mapeamento* f = &alvo;
        f->CodigoEmpresa = 1;
        f->nEspecie = cte ? "CTE" : "NFE";
        f->IdEntidade = 500;
        f->codFornec = 77;
        f->NumeroNota = "123";
        f->Serie = "1";
        f->Especie = cte ? "57" : "55";
        f->ChaveAcessoNFe = "NFe51251244555666000172550010000001231000001230";
        f->ValorTotal = "0";
        f->UF = "MT";
        f->edt_Data->SetDate(kHoje);
        f->edt_DataEmi->SetDate(kHoje);
        categoria(*f, 3);
        for (data::MemTable* t : {f->RxMTitulos, f->RxMemoryData})
            if (t && !t->Active()) t->Open();
    }
    // A mapped row of the screen: one unit, stock room 1, unit UN, taxed codes; `mais` overrides.
    static void linha(TF_Mapeamento& f, const std::string& material, double valor, const Campos& mais = {}) {
        data::MemTable& t = *f.RxMemoryData;
        t.Append();
        t.FieldByName("ProdutoDe").SetAsString("X-" + material);
        t.FieldByName("ProdutoPara").SetAsString(material);
        t.FieldByName("DescricaoProdutoPara").SetAsString("MATERIAL " + material);
        t.FieldByName("ProdutoDescricao").SetAsString("ITEM " + material);
        t.FieldByName("ProdutoValor").SetAsFloat(valor);
        t.FieldByName("AplicacaoDireta").SetAsInteger(0);
        t.FieldByName("ProdutoQtde").SetAsFloat(1);
        t.FieldByName("QuantidadeConvertida").SetAsFloat(1);
        t.FieldByName("CodigoAlmoxarifado").SetAsFloat(1);
        t.FieldByName("UnidadeMaterial").SetAsString("UN");
        t.FieldByName("CfopPara").SetAsString("1102");
        t.FieldByName("IcmsPara").SetAsString("000");
        t.FieldByName("IpiPara").SetAsString("049");
        t.FieldByName("CofinsPara").SetAsString("50");
        for (const auto& [campo, v] : mais) t.FieldByName(campo).SetValue(v);
        t.Post();
    }
    void sucesso() { agente.expectMessage(ui::mtInformation, kSucesso, {ui::mrOk}, ui::mrOk, "Informação"); }
    db::Value noItem(const std::string& coluna, double material) {
        return s().scalar("SELECT " + coluna + " FROM KORVA_MAT.ITEM_ENTRADA WHERE CODIGO_MATERIAL = :M", {{"M", material}});
    }
    double num(const std::string& coluna, double material) {
        const db::Value v = noItem(coluna, material);
        return v.isNull() ? -1 : v.asDouble();
    }
    double linhas(const std::string& tabela) { return s().scalar("SELECT COUNT(*) FROM " + tabela).asDouble(); }
    double chamadas(const std::string& rotina) {
        return s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ROTINA_NOTA_CHAMADA WHERE ROTINA = :R", {{"R", rotina}}).asDouble();
    }
};

TEST(XmlImportSaveV1, SavesTheNoteWithItsSupplierCodeItemsCreditedByTaxationTypeAndTitlesAtCents) {
    CenarioV1 c;
    auto f = c.v1();
    // Products 400.00 and an IPI of 7.00: the document's total, which the titles match, is 407.00.
    f->ValorTotal = "407.00";
    f->TotalProdutos = "400.00";
    f->ValorIPI = "7.00";
    CenarioV1::linha(*f, "10", 100, {{"AliquotaIcms", 18.0}, {"ProdutoQtde", 2.0}, {"QuantidadeConvertida", 20.0},
                                     {"BaseCalculoIcms", 100.0}, {"ValorIcms", 18.0}});
    CenarioV1::linha(*f, "10", 100, {{"AliquotaIcms", 12.0}, {"ProdutoQtde", 3.0}, {"QuantidadeConvertida", 30.0},
                                     {"BaseCalculoIcms", 100.0}, {"ValorIcms", 12.0}});
    CenarioV1::linha(*f, "20", 200, {{"IpiPara", "050"}, {"AliquotaIPI", 3.5}, {"ValorIPI", 7.0}, {"DescontoItem", 10.0},
                                     {"IcmsPara", "040"}, {"CofinsPara", "70"}, {"AliquotaPis", 1.65}, {"ValorPIS", 3.3}});
    CenarioGravacao::titulo(*f, 207, 77);
    CenarioGravacao::titulo(*f, 200, 77);
    c.sucesso();
    ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
    EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());

    // The party of entity 500 is supplier 77: the header, the titles and the new links carry 77.
    EXPECT_EQ(c.coluna("CODIGO_FORNECEDOR").asDouble(), 77);
    EXPECT_DOUBLE_EQ(c.coluna("VALOR_IPI").asDouble(), 7);
    EXPECT_DOUBLE_EQ(c.coluna("TOTAL_PRODUTOS").asDouble(), 400);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE CODIGO_FORNECEDOR = 77").asInt(), 2);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.MATERIAL_FORNECEDOR WHERE CODIGO_FORNECEDOR = 77"
                           " AND CODIGO_MATERIAL IN (10, 20)")
                  .asInt(),
              2);
    // Two rows of material 10: one item, the last row's ICMS rate, quantities added.
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA").asInt(), 2);
    EXPECT_DOUBLE_EQ(c.num("ICMS", 10), 12);
    EXPECT_DOUBLE_EQ(c.num("QUANTIDADE", 10), 50);
    EXPECT_DOUBLE_EQ(c.num("QUANTIDADE_CONVERSAO", 10), 5);
    EXPECT_DOUBLE_EQ(c.num("VALOR_ICMS_NFE", 10), 30);
    EXPECT_DOUBLE_EQ(c.num("CREDITA_ICMS", 10), 1);
    EXPECT_DOUBLE_EQ(c.num("VALOR_UNITARIO", 10), 4);
    EXPECT_EQ(c.noItem("CODIGO_UNIDADE_MEDIDA", 10).asString(), "UN");
    EXPECT_EQ(c.noItem("UNIDADE_ENTRADA", 10).asString(), "UN");
    EXPECT_DOUBLE_EQ(c.num("QUANTIDADE_UND", 10), 50);
    // Material 20: a taxed IPI is credited (not in the item's value), an untaxed ICMS and PIS/COFINS not.
    EXPECT_DOUBLE_EQ(c.num("VALOR_IPI", 20), 0);
    EXPECT_DOUBLE_EQ(c.num("CREDITA_IPI", 20), 1);
    EXPECT_DOUBLE_EQ(c.num("VALOR_IPI_NFE", 20), 7);
    EXPECT_DOUBLE_EQ(c.num("ALIQUOTA_IPI_NFE", 20), 3.5);
    EXPECT_DOUBLE_EQ(c.num("CREDITA_ICMS", 20), 0);
    EXPECT_DOUBLE_EQ(c.num("ICMS", 20), 0);
    EXPECT_DOUBLE_EQ(c.num("CREDITA_PIS", 20), 0);
    EXPECT_DOUBLE_EQ(c.num("VALOR_PIS_NFE", 20), 0);
    // Bases the document left empty: value less discount (the ST base untouched before, the IPI and
    // ICMS bases completed at cents).
    for (const char* base : {"BASE_CALCULO_ICMS_ST", "BASE_CALCULO_IPI", "BASE_CALCULO_ICMS", "BASE_CALCULO_PIS"})
        EXPECT_DOUBLE_EQ(c.num(base, 20), 190) << base;
    EXPECT_DOUBLE_EQ(c.num("VALOR_TOTAL", 20), 190);
    EXPECT_DOUBLE_EQ(c.num("DESPESAS_ACESSORIAS", 20), 0);
    EXPECT_DOUBLE_EQ(c.num("DESTACA_IPI_BASE_CALCULO_ICMS", 20), 0);
    EXPECT_TRUE(f->geraCustoMedio);
    // The entry-tax rows once, from the database; no transfer-order boxes on this screen.
    EXPECT_EQ(c.chamadas(kGeraTributacao), 1);
    EXPECT_EQ(c.chamadas(kCaixas), 0);
    EXPECT_GT(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                           {{"N", f->SequencialNotaEntrada}})
                  .asInt(),
              0);
    EXPECT_TRUE(c.ctx.chaveAcesso.empty());
    EXPECT_FALSE(c.s().inTransaction());
}

TEST(XmlImportSaveV1, AReturnNoteTakesTheCustomerAndLearnsNoSupplierLink) {
    CenarioV1 c;
    auto f = c.v1();
    c.categoria(*f, 8);
    f->IdEntidade = 100009;  // the entity of customer 9
    f->codFornec = 0;
    f->ValorTotal = "50.00";
    CenarioV1::linha(*f, "10", 50);
    c.sucesso();
    ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
    EXPECT_EQ(c.coluna("CODIGO_CLIENTE").asDouble(), 9);
    EXPECT_TRUE(c.coluna("CODIGO_FORNECEDOR").isNull());
    EXPECT_EQ(c.linhas("KORVA_MAT.MATERIAL_FORNECEDOR"), 0);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA").asInt(), 1);
}

TEST(XmlImportSaveV1, ChecksRefuseBeforeAnythingIsWritten) {
    struct Caso {
        const char* nome;
        std::function<void(CenarioV1&, TF_Mapeamento&)> prepara;
        ui::DialogKind tipo;
        const char* texto;
        const char* caption;
    };
    const std::vector<Caso> casos = {
        {"a row without its ICMS code",
         [](CenarioV1&, TF_Mapeamento& f) {
             CenarioV1::linha(f, "10", 50);
             CenarioV1::linha(f, "20", 50, {{"IcmsPara", ""}, {"CfopPara", "1102"}});
         },
         ui::mtInformation, "Existe campo Para do ICMS que deve ser informado.", "Informação"},
        {"the first code some row lacks is told, the material first",
         [](CenarioV1&, TF_Mapeamento& f) {
             CenarioV1::linha(f, "10", 50, {{"CfopPara", ""}});
             CenarioV1::linha(f, "", 50);
         },
         ui::mtInformation, "Existe campo Para do produto que deve ser informado.", "informação"},
        {"titles that miss the document's total by a cent",
         [](CenarioV1&, TF_Mapeamento& f) {
             f.ValorTotal = "100.00";
             CenarioV1::linha(f, "10", 100);
             CenarioGravacao::titulo(f, 99.99, 77);
         },
         ui::mtInformation, "Valor dos Títulos não confere com os itens da nota.", "Informação"},
        {"an inactive issuer",
         [](CenarioV1& c, TF_Mapeamento& f) {
             c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 500");
             CenarioV1::linha(f, "10", 50);
         },
         ui::mtError, "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", ""},
        {"an entity that is no supplier",
         [](CenarioV1&, TF_Mapeamento& f) {
             f.IdEntidade = 100009;
             CenarioV1::linha(f, "10", 50);
         },
         ui::mtInformation, "Atenção! Para notas de entrada a entidade cadastrada deve ser um Fornecedor.", "Informação"},
        {"a unit the register lacks",
         [](CenarioV1&, TF_Mapeamento& f) { CenarioV1::linha(f, "10", 50, {{"UnidadeMaterial", "cx"}}); },
         ui::mtInformation, "Unidade de Medida informada não existe! Por Favor verifique!", "Nota Entrada"},
        {"an item without converted quantity",
         [](CenarioV1&, TF_Mapeamento& f) { CenarioV1::linha(f, "10", 50, {{"QuantidadeConvertida", 0.0}}); },
         ui::mtInformation,
         "Atenção! Existem itens sem quantidade informada!\r\n"
         "Para gravar o item é necessário que a quantidade esteja preenchida! Por Favor Verifique os itens!",
         "Informação"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        CenarioV1 c;
        auto f = c.v1();
        k.prepara(c, *f);
        if (k.tipo == ui::mtError) c.agente.expectMessage(k.tipo, k.texto, {ui::mrOk}, ui::mrOk);
        else c.agente.expectMessage(k.tipo, k.texto, {ui::mrOk}, ui::mrOk, k.caption);
        EXPECT_EQ(CenarioGravacao::grava(*f), std::string("abort"));
        EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());
        EXPECT_EQ(c.notas(), 0);
        EXPECT_EQ(c.linhas("KORVA_MAT.ITEM_ENTRADA"), 0);
        EXPECT_FALSE(c.s().inTransaction());
    }
}

TEST(XmlImportSaveV1, AComplementaryNoteAcceptsAnItemWithoutConvertedQuantity) {
    CenarioV1 c;
    auto f = c.v1();
    c.categoria(*f, 13);
    CenarioV1::linha(*f, "10", 80, {{"QuantidadeConvertida", 0.0}});
    c.sucesso();
    ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
    EXPECT_DOUBLE_EQ(c.num("VALOR_UNITARIO", 10), 80);
}

TEST(XmlImportSaveV1, ADirectItemIsSplitByItsOrdersAndTheUserIsRemindedAfterTheSuccess) {
    CenarioV1 c;
    c.conta(31, "MANUTENCAO");
    c.conta(32, "OBRAS");
    c.objetoCusto(12, "OFICINA");
    c.ordem(2026, 5, 1000, {{"CODIGO_FORNECEDOR", 77}});
    c.item(2026, 5, 10, 600);
    c.requisicao(31, 12);
    c.item(2026, 5, 10, 400);
    c.requisicao(32, 0);
    auto f = c.v1();
    f->ValorTotal = "1000.00";
    f->Memo_OrdemCompra->AddLine("2026/5");
    CenarioV1::linha(*f, "10", 1000, {{"AplicacaoDireta", 1}});
    c.sucesso();
    c.agente.expectMessage(ui::mtInformation, save::kMensagemAplicacaoDireta, {ui::mrOk}, ui::mrOk, "Importação XML");
    ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
    EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());
    const db::ResultSet r = c.s().query(
        "SELECT CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR, SEQUENCIAL_NOTA_ENTRADA"
        " FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA ORDER BY CODIGO_EMPENHO");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][2].asInt(), 31);
    EXPECT_EQ(r.rows[0][3].asInt(), 12);
    EXPECT_DOUBLE_EQ(r.rows[0][4].asDouble(), 600);
    EXPECT_EQ(r.rows[1][2].asInt(), 32);
    EXPECT_TRUE(r.rows[1][3].isNull());  // cost object 0 is stored as Null
    EXPECT_DOUBLE_EQ(r.rows[1][4].asDouble(), 400);
    for (const auto& l : r.rows) {
        EXPECT_EQ(l[0].asInt(), 10);
        EXPECT_EQ(l[1].asInt(), 1);
        EXPECT_EQ(l[5].asDouble(), f->SequencialNotaEntrada);
    }
    // The order is delivered too.
    EXPECT_EQ(c.linhas("KORVA_MAT.ORDEM_COMPRA_ENTREGUE"), 1);
}

TEST(XmlImportSaveV1, AFailureInsideTheTransactionLeavesNothingAndShowsNoSuccess) {
    CenarioV1 c;
    c.fx.row("KORVA_MAT.ROTINA_NOTA_FALHA", {{"ROTINA", kGeraTributacao}, {"MENSAGEM", "tributacao indisponivel"}});
    c.ordem(2026, 5, 100, {{"CODIGO_FORNECEDOR", 77}});
    auto f = c.v1();
    f->ValorTotal = "100.00";
    f->Memo_OrdemCompra->AddLine("2026/5");
    CenarioV1::linha(*f, "10", 100);
    CenarioGravacao::titulo(*f, 100, 77);
    const std::vector<const char*> tabelas = {
        "KORVA_MAT.NOTA_ENTRADA", "KORVA_MAT.ITEM_ENTRADA", "KORVA_FIN.TITULO_PAGAR",
        "KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA", "KORVA_MAT.ORDEM_COMPRA_ENTREGUE", "KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS",
        "KORVA_MAT.MATERIAL_FORNECEDOR", "KORVA_MAT.DEPARA_NATUREZA_OPERACAO", "KORVA_MAT.CONVERSAO_UNIDADE"};
    std::vector<double> antes;
    for (const char* t : tabelas) antes.push_back(c.linhas(t));
    const std::optional<std::string> r = CenarioGravacao::grava(*f);
    ASSERT_TRUE(r.has_value());
    EXPECT_NE(r->find("tributacao indisponivel"), std::string::npos) << *r;
    for (std::size_t i = 0; i < tabelas.size(); ++i) EXPECT_EQ(c.linhas(tabelas[i]), antes[i]) << tabelas[i];
    EXPECT_TRUE(c.agente.done());  // no success box
    EXPECT_FALSE(c.s().inTransaction());
    EXPECT_FALSE(c.ctx.chaveAcesso.empty());  // the key stays for the next attempt
}

// A CT-e's billing entries come without a value for the clerk to type: the save reads every
// instalment's value, so one still empty stops it and undoes what was written.
TEST(XmlImportSaveV1, AnInstalmentLeftWithoutAValueStopsTheSaveAndLeavesNothing) {
    CenarioV1 c;
    auto f = c.v1(true);
    f->ValorTotal = "100.00";
    CenarioV1::linha(*f, "10", 100);
    CenarioGravacao::titulo(*f, 100, 77);
    data::MemTable& t = *f->RxMTitulos;
    t.Append();
    t.FieldByName("Fornecedor").SetAsFloat(77);
    t.Post();
    const double notas = c.linhas("KORVA_MAT.NOTA_ENTRADA"), titulos = c.linhas("KORVA_FIN.TITULO_PAGAR");
    const std::optional<std::string> r = CenarioGravacao::grava(*f);
    ASSERT_TRUE(r.has_value());
    EXPECT_NE(r->find("não é um valor numérico válido"), std::string::npos) << *r;
    EXPECT_EQ(c.linhas("KORVA_MAT.NOTA_ENTRADA"), notas);
    EXPECT_EQ(c.linhas("KORVA_FIN.TITULO_PAGAR"), titulos);
    EXPECT_FALSE(c.s().inTransaction());
    EXPECT_TRUE(c.agente.done());  // no success box
}

TEST(XmlImportSaveV1, RunWithoutAUserItShowsNothingRaisesItsRefusalsAndMovesTheFile) {
    {
        SCOPED_TRACE("saved in the batch");
        CenarioV1 c;
        // A batch runs with no acquisition dialog, so it has no folder file to move.
        invoices::ModoImportacaoMultiCTe() = true;
        auto f = c.v1(true);
        CenarioV1::linha(*f, "10", 50, {{"AplicacaoDireta", 1}});
        ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        EXPECT_TRUE(c.agente.done());  // no box
        EXPECT_EQ(c.notas(), 1);
        EXPECT_EQ(c.coluna("ESPECIE").asString(), "CTe");
        EXPECT_EQ(c.linhas("KORVA_MAT.PARAMETRO_IMPORT_XML_CTE"), 1);
    }
    {
        SCOPED_TRACE("refused in the batch");
        CenarioV1 c;
        invoices::ModoImportacaoMultiCTe() = true;
        auto f = c.v1(true);
        CenarioV1::linha(*f, "10", 50, {{"CofinsPara", ""}});
        EXPECT_EQ(CenarioGravacao::grava(*f), std::string("Existe campo Para do Pis/Cofins que deve ser informado."));
        EXPECT_EQ(c.notas(), 0);
    }
    {
        SCOPED_TRACE("a folder CT-e shown to the user is moved after the save");
        CenarioV1 c;
        PastaCTe p(c, "1.04", PastaCTe::frete("1.04"));
        p.catalogo();
        // This screen takes a row's stock quantity only from its unit's conversion: the company's CT-e
        // parameter of category 3 gives the freight row its material and unit.
        c.fx.row("KORVA_MAT.PARAMETRO_IMPORT_XML_CTE",
                 {{"ID_PARAMETRO_IMPORT_XML_CTE", 901}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}, {"MATERIAL_DESCRICAO_DE", "FRETE"},
                  {"CODIGO_MATERIAL", 123}, {"UNIDADE_MEDIDA", "UN"}, {"CST_ICMS", "000"}, {"CST_IPI", "050"},
                  {"CST_PIS_COFINS", "50"}});
        const bool mostrou = p.importa(GeracaoDialogo::PrimeiraGeracao, "TF_Nota_Entrada_DE_PARA_Produtos", [&](TF_Mapeamento& t) {
            PastaCTe::mapeiaFrete(t);
            c.sucesso();
            EXPECT_EQ(CenarioGravacao::grava(t), std::nullopt);
        });
        EXPECT_TRUE(mostrou);
        EXPECT_EQ(c.notas(), 1);
        EXPECT_FALSE(p.naOrigem());
        EXPECT_TRUE(p.naCopia());
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    }
}

}  // namespace
