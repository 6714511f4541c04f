// The save of the NF-e 2.00 / CT-e 1.04 screen, the document taken as the clerk takes it (the first
// generation's list's "Importa XML", its acquisition dialog and the screen it shows): its checks, the party found by its entity, its merge and
// item credits by taxation type, the cost split of a directly applied item, the entry-tax routine,
// titles at cents, the messages after the commit, the run without a user, a failure that leaves
// nothing, and the average-cost refresh of a direct item after the clerk opened another invoice's item.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "CenarioGravacao.h"
#include "CenarioItens.h"
#include "CenarioPastaCTe.h"
#include "invoices/RegistroArea.h"
#include "invoices/rules/TelaMapeamentoXml.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "platform/data/FormatSettings.h"
#include "tests/invoices/AreaNotasRetirada.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/acquisition/TF_DadosXml.h"
#include "xmlimport/save/GravacaoV1.h"
#include "shell/DigitosVerificadores.h"

using namespace xmlimport_teste;
namespace save = xmlimport::save;

namespace {

using Campos = std::vector<std::pair<const char*, data::Variant>>;

constexpr const char* kGeraTributacao = "KORVA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM";
constexpr const char* kCaixas = "KORVA_PCP.PKG_ORDEM_TRANSFERENCIA.ATUALIZA_QTDE_CX_NOTA_ENTRADA";
constexpr const char* kSucesso = "Dados Importados com sucesso.";

// The issuer of the NF-e 2.00: entity 500 whose supplier code is 77 (the two differ on purpose).
constexpr const char* kCnpjV1 = "55666777000188";
constexpr const char* kChaveV1 = "51251255666777000188550010000001231000001232";
constexpr const char* kCnpjTransportador = "66777888000199";

// A supplier item of `qtde` units of product X-<material> worth `valor`, its taxes given but empty
// unless told.
ItemTeste itemV1(const std::string& material, const std::string& valor, const std::string& qtde = "1.0000") {
    ItemTeste i = xmlimport_teste::item(0, valor);
    i.cProd = "X-" + material;
    i.xProd = "ITEM " + material;
    i.cfop = "5102";
    i.qCom = qtde;
    return i;
}

// The NF-e 2.00 number 123 of entity 500 with those items, its total `total` (products `produtos`,
// IPI `ipi`) and, when given, its instalments.
std::string documentoV1(std::vector<ItemTeste> itens, const std::string& total, const std::vector<Dup>& dups = {},
                        const std::string& produtos = "", const std::string& ipi = "0.00") {
    for (std::size_t n = 0; n < itens.size(); ++n) itens[n].nItem = std::to_string(n + 1);
    NFeTeste d;
    d.id = std::string("NFe") + kChaveV1;
    d.cnpj = kCnpjV1;
    d.nNF = "123";
    d.dhEmi = "2025-12-09T10:00:00-04:00";
    d.vNF = total;
    d.cobr = !dups.empty();
    d.dups = dups;
    std::string x = nfeComItens(itens, d);
    const std::size_t a = x.find("<total>"), b = x.find("</total>") + 8;
    x.replace(a, b - a, "<total><ICMSTot><vProd>" + (produtos.empty() ? total : produtos) + "</vProd><vIPI>" + ipi +
                            "</vIPI><vNF>" + total + "</vNF></ICMSTot></total>");
    for (std::size_t i; (i = x.find("versao=\"4.00\"")) != std::string::npos;) x.replace(i + 8, 4, "2.00");
    return x;
}

struct CenarioV1 : CenarioGravacao {
    // The area whole, as the module composes it; `area` false: the save alone, for the batch's rows
    // put on the screen by hand (which the whole area's cell rules would check as typed).
    explicit CenarioV1(bool area = true) {
        if (area) xmlimport::RegistraArea();
        fx.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 500}, {"CODIGO_ENTIDADE", 500}, {"NOME", "DISTRIBUIDORA NORTE"},
                                      {"CPF_CNPJ", kCnpjV1}, {"UF", "MT"}, {"ATIVA", 1}});
        fx.row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 77}, {"RAZAO_SOCIAL", "DISTRIBUIDORA NORTE"},
                                        {"CGC", kCnpjV1}, {"UF", "MT"}, {"SITUACAO", "A"}, {"ID_ENTIDADE", 500}});
        fx.row("KORVA_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", 1}, {"NOME", "CENTRAL"}, {"CODIGO_EMPRESA", 1}});
        for (int m : {10, 20}) fx.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_MATERIAL", m}});
        fx.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", 1102}, {"NOME", "COMPRA"},
                                               {"TIPO_NATUREZA", "DE"}, {"OPERACAO", "E"}});
        fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"CODIGO_TIPO_TRIBUTACAO", 1},
                                                 {"SUBSTITUICAO_TRIBUTARIA", 0}});
        fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"CODIGO_TIPO_TRIBUTACAO", 2},
                                                 {"SUBSTITUICAO_TRIBUTARIA", 0}});
        for (auto [c, t] : std::vector<std::pair<const char*, int>>{{"050", 1}, {"049", 2}})
            fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI",
                   {{"CODIGO_SITUACAO_IPI", c}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", t}});
        for (auto [c, t] : std::vector<std::pair<const char*, int>>{{"50", 1}, {"70", 2}})
            fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS", {{"CODIGO_SITUACAO_PIS_COFINS", c},
                                                                 {"OPERACAO", "E"},
                                                                 {"CODIGO_TIPO_TRIBUTACAO", t},
                                                                 {"TRIBUTADO_ALIQUOTA_ZERO", 0}});
        database::FixtureImportacao(fx).categoria(13, "COMPLEMENTO", {{"NOTA_COMPLEMENTO", 1}});
    }

    // The NF-e taken as the clerk takes it: the first generation's list's "Importa XML" (the scene's
    // `lista`, else one opened for this import) for its company, the document's key typed in the
    // acquisition dialog (the document server answers with `xml`) and "Importar"; on the NF-e 2.00
    // screen the dialog shows he types the entry date and the category and leaves it, and `turno` is
    // the rest of his turn there. False when the screen did not show.
    bool importa(const std::string& xml, const std::string& categoria, const std::function<void(TF_Mapeamento&)>& turno) {
        if (!documentos) documentos = std::make_unique<ServidorDocumentos>(s());
        documentos->servidor.reply("GET", "/ManagerAPIWeb/nfe/xml", {200, xml});
        bool mostrou = false;
        agente.expectForm("TF_Dados_XML", [&](ui::Form& d) {
            dialogo = &dynamic_cast<xmlimport::acquisition::TF_DadosXml&>(d);
            ui::user::type(d, "edt_ChaveAcesso", xml.substr(xml.find("Id=\"NFe") + 7, 44));
            agente.expectMessage(ui::mtInformation,
                                 "Por favor, informe a data de entrada e a categoria de entrada da nota para que os "
                                 "itens sejam exibidos!",
                                 {ui::mrOk}, ui::mrOk);
            agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos", [&](ui::Form& form) {
                mostrou = true;
                auto& t = dynamic_cast<TF_Mapeamento&>(form);
                CenarioPedidos::cabecalho(t, categoria);
                EXPECT_TRUE(erros.empty()) << testing::PrintToString(erros);
                turno(t);
                if (form.Visible()) form.Close();
            });
            ui::user::press(d, "B_Importa");
            if (d.Visible()) d.Close();
        });
        if (lista) {
            ui::user::press(*lista, "btnImportaXML");
        } else {
            s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = NULL");
            ui::Freed<invoices::TF_Nota_Entrada> aberta(invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr));
            aberta->Show();
            ui::user::press(*aberta, "btnImportaXML");
            aberta.reset();
            invoices::F_Nota_Entrada = nullptr;
        }
        dialogo = nullptr;
        EXPECT_TRUE(mostrou) << testing::PrintToString(erros) << testing::PrintToString(agente.failures());
        return mostrou;
    }
    // The key the acquisition dialog still holds for the next attempt.
    std::string chaveNoDialogo() const { return dialogo ? dialogo->edt_ChaveAcesso->Text() : std::string("?"); }

    // The clerk maps a row of the grid (1 = the first): the material when given, the factor 1, stock
    // room 1 and taxed codes, each typed and left; a cell of `mais` is typed instead of its usual
    // text (an empty one is left alone), the others of `mais` after them.
    static void mapeia(TF_Mapeamento& f, int linha, const std::string& material, Celulas mais = {}) {
        Celulas celulas = {{"ProdutoPara", material}, {"FatorConversao", "1"}, {"CodigoAlmoxarifado", "1"},
                           {"CfopPara", "1102"}, {"IcmsPara", "000"}, {"IpiPara", "049"}, {"CofinsPara", "50"}};
        for (auto& [coluna, texto] : celulas)
            for (auto m = mais.begin(); m != mais.end(); ++m)
                if (std::string(m->first) == coluna) {
                    texto = m->second;
                    mais.erase(m);
                    break;
                }
        celulas.insert(celulas.end(), mais.begin(), mais.end());
        for (const auto& [coluna, texto] : celulas)
            if (!texto.empty()) ui::user::editCell(f, "cxGrid1", linha, coluna, texto);
    }

    // The NF-e 2.00 screen with the document of entity 500 and no rows yet, as a batch drives it.
    ui::Freed<TF_Mapeamento> v1(bool cte = false) {
        ctx.chaveAcesso = "51251244555666000172550010000001231000001233";
        ctx.especieDocumento = cte ? "CTE" : "NFE";
        auto f = tela(Perfil::V1);
        prepara1(*f, cte);
        f->CarregaXml(cte ? "<cteProc/>" : "<nfeProc/>");
        return f;
    }
    void prepara1(TF_Mapeamento& alvo, bool cte) {
        TF_Mapeamento* f = &alvo;
        f->CodigoEmpresa = 1;
        f->nEspecie = cte ? "CTE" : "NFE";
        f->IdEntidade = 500;
        f->codFornec = 77;
        f->NumeroNota = "123";
        f->Serie = "1";
        f->Especie = cte ? "57" : "55";
        f->ChaveAcessoNFe = "NFe51251244555666000172550010000001231000001233";
        f->ValorTotal = "0";
        f->UF = "MT";
        f->edt_Data->SetDate(kHoje);
        f->edt_DataEmi->SetDate(kHoje);
        categoria(*f, 3);
        for (data::MemTable* t : {f->RxMTitulos, f->RxMemoryData})
            if (t && !t->Active()) t->Open();
    }
    // A row a batch puts on the screen: one unit, stock room 1, unit UN, taxed codes; `mais` overrides.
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

    // The company's CT-e parameter of category 3, which gives the freight row its material and unit
    // (this screen takes a row's stock quantity only from its unit's conversion).
    void parametroFrete() {
        fx.row("KORVA_MAT.PARAMETRO_IMPORT_XML_CTE",
               {{"ID_PARAMETRO_IMPORT_XML_CTE", 901}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}, {"MATERIAL_DESCRICAO_DE", "FRETE"},
                {"CODIGO_MATERIAL", 123}, {"UNIDADE_MEDIDA", "UN"}, {"CST_ICMS", "000"}, {"CST_IPI", "050"},
                {"CST_PIS_COFINS", "50"}});
    }
    // A purchase request for direct application (kind 2) into stock room 1 behind the order item last
    // written, for a commitment and cost object.
    void requisicaoDireta(int empenho, int objeto) {
        fx.row("KORVA_MAT.SOLICITACAO_COMPRA",
               {{"ID_SOLICITACAO_COMPRA", idItem * 10 + (++idRequisicao)}, {"ID_ITEM_COMPRA", idItem}, {"TIPO", 2},
                {"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_EMPENHO", empenho}, {"CODIGO_OBJETO_CUSTO", objeto}});
    }
    // The clerk lists an order with "B_OrdemCompra" and picks it in the search.
    void escolheOrdem(TF_Mapeamento& f, const std::string& ordem) {
        agente.expectForm("TF_PesquisaGlobal", [ordem](ui::Form& p) {
            auto& d = static_cast<shell::forms::TF_PesquisaGlobal&>(p);
            ASSERT_TRUE(d.Query.Locate("Ordem Compra", data::Variant(ordem))) << ordem;
            ui::user::press(p, "B_OK");
        });
        ui::user::press(f, "B_OrdemCompra");
        EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
        EXPECT_EQ(CenarioPedidos::memo(f), std::vector<std::string>{ordem});
    }

    xmlimport::acquisition::TF_DadosXml* dialogo = nullptr;  // while the import runs
    invoices::TF_Nota_Entrada* lista = nullptr;               // the list the scene keeps open, if any
};

TEST(XmlImportSaveV1, SavesTheNoteWithItsSupplierCodeItemsCreditedByTaxationTypeAndTitlesAtCents) {
    CenarioV1 c;
    // Products 400.00 and an IPI of 7.00: the document's total, which its two instalments match, is 407.00.
    ItemTeste dez18 = itemV1("10", "100.00", "2.0000"), dez12 = itemV1("10", "100.00", "3.0000"), vinte = itemV1("20", "200.00");
    dez18.icms = icms00("100.00", "18.00", "18.00");
    dez12.icms = icms00("100.00", "12.00", "12.00");
    vinte.vDesc = "10.00";
    vinte.icms = "<ICMS40><orig>0</orig><CST>40</CST></ICMS40>";
    vinte.ipi = "<IPITrib><CST>50</CST><pIPI>3.50</pIPI><vIPI>7.00</vIPI></IPITrib>";
    vinte.pis = "<PISAliq><CST>01</CST><pPIS>1.65</pPIS><vPIS>3.30</vPIS></PISAliq>";
    vinte.cofins = "<COFINSNT><CST>07</CST></COFINSNT>";
    const std::string xml = documentoV1({dez18, dez12, vinte}, "407.00",
                                        {{"001", "2026-01-09", "207.00"}, {"002", "2026-02-09", "200.00"}}, "400.00", "7.00");
    double sequencial = 0;
    bool custoMedio = false;
    std::string chave = "?";
    c.importa(xml, "3", [&](TF_Mapeamento& f) {
        ASSERT_EQ(f.RxMemoryData->RecordCount(), 3);
        ASSERT_EQ(f.RxMTitulos->RecordCount(), 2) << "the document's instalments";
        // Ten units of stock for each unit the supplier sold.
        CenarioV1::mapeia(f, 1, "10", {{"FatorConversao", "10"}});
        CenarioV1::mapeia(f, 2, "10", {{"FatorConversao", "10"}});
        CenarioV1::mapeia(f, 3, "20", {{"IpiPara", "050"}, {"IcmsPara", "040"}, {"CofinsPara", "70"}});
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        c.sucesso();
        ASSERT_EQ(CenarioGravacao::grava(f), std::nullopt);
        sequencial = f.SequencialNotaEntrada;
        custoMedio = f.geraCustoMedio;
        chave = c.chaveNoDialogo();
    });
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
    EXPECT_TRUE(custoMedio);
    // The entry-tax rows once, from the database; no transfer-order boxes on this screen.
    EXPECT_EQ(c.chamadas(kGeraTributacao), 1);
    EXPECT_EQ(c.chamadas(kCaixas), 0);
    EXPECT_GT(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                           {{"N", sequencial}})
                  .asInt(),
              0);
    EXPECT_TRUE(chave.empty()) << "the dialog's key is cleared for the next document";
    EXPECT_FALSE(c.s().inTransaction());
}

TEST(XmlImportSaveV1, AReturnNoteTakesTheCustomerAndLearnsNoSupplierLink) {
    CenarioV1 c;
    // Customer 9 returns goods; its entity is a supplier of the company too (code 90), as the
    // acquisition takes documents of suppliers only.
    c.fx.row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 90}, {"RAZAO_SOCIAL", "MERCADO CENTRAL"},
                                      {"CGC", "99888777000166"}, {"UF", "MT"}, {"SITUACAO", "A"}, {"ID_ENTIDADE", 100009}});
    std::string xml = documentoV1({itemV1("10", "50.00")}, "50.00");
    const std::string emitente = std::string("<emit><CNPJ>") + kCnpjV1;
    xml.replace(xml.find(emitente), emitente.size(), "<emit><CNPJ>99888777000166");
    c.importa(xml, "8", [&](TF_Mapeamento& f) {
        CenarioV1::mapeia(f, 1, "10");
        c.sucesso();
        ASSERT_EQ(CenarioGravacao::grava(f), std::nullopt);
    });
    EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());
    EXPECT_EQ(c.coluna("CODIGO_CLIENTE").asDouble(), 9);
    EXPECT_TRUE(c.coluna("CODIGO_FORNECEDOR").isNull());
    EXPECT_EQ(c.linhas("KORVA_MAT.MATERIAL_FORNECEDOR"), 0);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA").asInt(), 1);
}

TEST(XmlImportSaveV1, ChecksRefuseBeforeAnythingIsWritten) {
    struct Caso {
        const char* nome;
        std::string documento;                  // the NF-e; empty: a carrier's CT-e
        std::function<void(CenarioV1&)> antes;  // the registers before the import
        std::function<void(CenarioV1&, TF_Mapeamento&)> turno;
        ui::DialogKind tipo;
        const char* texto;
        const char* caption;
    };
    const std::string um = documentoV1({itemV1("10", "50.00")}, "50.00");
    const std::vector<Caso> casos = {
        {"a row without its ICMS code", documentoV1({itemV1("10", "50.00"), itemV1("20", "50.00")}, "100.00"), {},
         [](CenarioV1&, TF_Mapeamento& f) {
             CenarioV1::mapeia(f, 1, "10");
             CenarioV1::mapeia(f, 2, "20", {{"IcmsPara", ""}});
         },
         ui::mtInformation, "Existe campo Para do ICMS que deve ser informado.", "Informação"},
        {"the first code some row lacks is told, the material first",
         documentoV1({itemV1("10", "50.00"), itemV1("20", "50.00")}, "100.00"), {},
         [](CenarioV1&, TF_Mapeamento& f) {
             CenarioV1::mapeia(f, 1, "10", {{"CfopPara", ""}});
             CenarioV1::mapeia(f, 2, "");
         },
         ui::mtInformation, "Existe campo Para do produto que deve ser informado.", "informação"},
        {"titles that miss the document's total by a cent",
         documentoV1({itemV1("10", "100.00")}, "100.00", {{"001", "2026-01-09", "99.99"}}), {},
         [](CenarioV1&, TF_Mapeamento& f) { CenarioV1::mapeia(f, 1, "10"); },
         ui::mtInformation, "Valor dos Títulos não confere com os itens da nota.", "Informação"},
        {"an inactive issuer", um,
         [](CenarioV1& c) { c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 500"); },
         [](CenarioV1&, TF_Mapeamento& f) { CenarioV1::mapeia(f, 1, "10"); },
         ui::mtError, "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", ""},
        // The acquisition takes an NF-e of a supplier only; a CT-e's issuer is found by its entity:
        // a carrier of the entities' register that is no supplier of the company.
        {"an entity that is no supplier", "",
         [](CenarioV1& c) {
             c.fx.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 600}, {"CODIGO_ENTIDADE", 600}, {"NOME", "TRANSPORTES AVULSOS"},
                                             {"CPF_CNPJ", kCnpjTransportador}, {"UF", "MT"}, {"ATIVA", 1}});
         },
         {}, ui::mtInformation, "Atenção! Para notas de entrada a entidade cadastrada deve ser um Fornecedor.", "Informação"},
        {"a unit the register lacks", um, {},
         [](CenarioV1&, TF_Mapeamento& f) { CenarioV1::mapeia(f, 1, "10", {{"UnidadeMaterial", "cx"}}); },
         ui::mtInformation, "Unidade de Medida informada não existe! Por Favor verifique!", "Nota Entrada"},
        {"an item without converted quantity", um, {},
         [](CenarioV1&, TF_Mapeamento& f) { CenarioV1::mapeia(f, 1, "10", {{"FatorConversao", "0"}}); },
         ui::mtInformation,
         "Atenção! Existem itens sem quantidade informada!\r\n"
         "Para gravar o item é necessário que a quantidade esteja preenchida! Por Favor Verifique os itens!",
         "Informação"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        CenarioV1 c;
        if (k.antes) k.antes(c);
        const auto naTela = [&](TF_Mapeamento& f) {
            if (k.turno) k.turno(c, f);
            if (k.tipo == ui::mtError) c.agente.expectMessage(k.tipo, k.texto, {ui::mrOk}, ui::mrOk);
            else c.agente.expectMessage(k.tipo, k.texto, {ui::mrOk}, ui::mrOk, k.caption);
            EXPECT_EQ(CenarioGravacao::grava(f), std::string("abort"));
            EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());
            EXPECT_EQ(c.notas(), 0);
            EXPECT_EQ(c.linhas("KORVA_MAT.ITEM_ENTRADA"), 0);
            EXPECT_FALSE(c.s().inTransaction());
        };
        if (!k.documento.empty()) {
            c.importa(k.documento, "3", naTela);
            continue;
        }
        // The carrier's CT-e 1.04 of the company's freight of 200.00, not billed, read from a folder.
        CTeTeste d;
        d.cnpj = kCnpjTransportador;
        d.rem = kCnpjEmpresa;
        d.nCT = "123";
        d.dhEmi = "2025-12-09T10:00:00-04:00";
        d.vTPrest = "200.00";
        std::string x = d.xml();
        for (std::size_t i; (i = x.find("versao=\"3.00\"")) != std::string::npos;) x.replace(i + 8, 4, "1.04");
        PastaCTe p(c, "1.04", x);
        p.catalogo();
        c.parametroFrete();
        EXPECT_TRUE(p.importa(GeracaoDialogo::PrimeiraGeracao, "TF_Nota_Entrada_DE_PARA_Produtos", [&](TF_Mapeamento& f) {
            PastaCTe::mapeiaFrete(f);
            naTela(f);
        }));
    }
}

TEST(XmlImportSaveV1, AComplementaryNoteAcceptsAnItemWithoutConvertedQuantity) {
    CenarioV1 c;
    c.importa(documentoV1({itemV1("10", "80.00")}, "80.00"), "13", [&](TF_Mapeamento& f) {
        CenarioV1::mapeia(f, 1, "10", {{"FatorConversao", "0"}});
        c.sucesso();
        ASSERT_EQ(CenarioGravacao::grava(f), std::nullopt);
    });
    EXPECT_DOUBLE_EQ(c.num("VALOR_UNITARIO", 10), 80);
}

TEST(XmlImportSaveV1, ADirectItemIsSplitByItsOrdersAndTheUserIsRemindedAfterTheSuccess) {
    CenarioV1 c;
    c.conta(31, "MANUTENCAO");
    c.conta(32, "OBRAS");
    c.objetoCusto(12, "OFICINA");
    c.ordem(2026, 5, 1000, {{"CODIGO_FORNECEDOR", 77}});
    // Both items of the order were requested for direct application (kind 2) into stock room 1.
    c.item(2026, 5, 10, 600);
    c.requisicaoDireta(31, 12);
    c.item(2026, 5, 10, 400);
    c.requisicaoDireta(32, 0);
    double sequencial = 0;
    c.importa(documentoV1({itemV1("10", "1000.00")}, "1000.00"), "3", [&](TF_Mapeamento& f) {
        c.escolheOrdem(f, "2026/5");
        CenarioV1::mapeia(f, 1, "10");
        ASSERT_EQ(f.RxMemoryData->FieldByName("AplicacaoDireta").AsInteger(), 1) << "requested for direct application";
        c.sucesso();
        c.agente.expectMessage(ui::mtInformation, save::kMensagemAplicacaoDireta, {ui::mrOk}, ui::mrOk, "Importação XML");
        ASSERT_EQ(CenarioGravacao::grava(f), std::nullopt);
        sequencial = f.SequencialNotaEntrada;
    });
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
        EXPECT_EQ(l[5].asDouble(), sequencial);
    }
    // The order is delivered too.
    EXPECT_EQ(c.linhas("KORVA_MAT.ORDEM_COMPRA_ENTREGUE"), 1);
}

// The first generation's list kept open for a clerk of company 1, with the invoices area registered as
// the module's load registers it (the list's real header and item form, which the header keeps from
// one opening to the next). Orders 2026/5 and 2026/6 of supplier 77 each hold two items of material
// 10 (600 and 400) requested for direct application on two commitments.
struct CenarioCustoDireto : CenarioV1 {
    CenarioCustoDireto() {
        invoices::RegistraArea();
        s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = NULL");
        fx.row("KORVA.EMPRESA_USUARIO", {{"USUARIO", s().user()}, {"CODIGO_EMPRESA", 1}});
        conta(31, "MANUTENCAO");
        conta(32, "OBRAS");
        objetoCusto(12, "OFICINA");
        for (int numero : {5, 6}) {
            ordem(2026, numero, 1000, {{"CODIGO_FORNECEDOR", 77}});
            item(2026, numero, 10, 600);
            requisicaoDireta(31, 12);
            item(2026, numero, 10, 400);
            requisicaoDireta(32, 0);
        }
        lista = invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr);
        lista->Show();
    }
    ~CenarioCustoDireto() {
        lista->Free();
        invoices::F_Nota_Entrada = nullptr;
        invoices_teste::RetiraAreaNotas();
    }
    CenarioCustoDireto(const CenarioCustoDireto&) = delete;
    CenarioCustoDireto& operator=(const CenarioCustoDireto&) = delete;

    // The NF-e 2.00 number `numero` of entity 500: one unit of product X-10 worth `valor`, its ICMS at
    // 12 % (a credit, so the save refreshes the average cost), imported against `pedido` and mapped to
    // material 10 (of direct application through the order's requests). The new invoice's key.
    double importaDireto(const std::string& numero, const std::string& valor, const std::string& icms, const std::string& pedido) {
        ItemTeste i = itemV1("10", valor);
        i.icms = icms00(valor, "12.00", icms);
        std::string xml = documentoV1({i}, valor);
        std::string chave = std::string(kChaveV1).replace(25, 9, "000000" + numero).replace(35, 8, "00000" + numero);
        // The key of another number takes its own check digit.
        chave[43] = shell::Modulo11(chave.substr(0, 43), 9, false)[0];
        for (std::size_t k; (k = xml.find(kChaveV1)) != std::string::npos;) xml.replace(k, 44, chave);
        xml.replace(xml.find("<nNF>123</nNF>"), 14, "<nNF>" + numero + "</nNF>");
        double sequencial = 0;
        importa(xml, "3", [&](TF_Mapeamento& f) {
            escolheOrdem(f, pedido);
            CenarioV1::mapeia(f, 1, "10");
            ASSERT_EQ(f.RxMemoryData->FieldByName("AplicacaoDireta").AsInteger(), 1);
            sucesso();
            agente.expectMessage(ui::mtInformation, save::kMensagemAplicacaoDireta, {ui::mrOk}, ui::mrOk, "Importação XML");
            ASSERT_EQ(CenarioGravacao::grava(f), std::nullopt);
            EXPECT_TRUE(f.geraCustoMedio);
            sequencial = f.SequencialNotaEntrada;
        });
        EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
        return sequencial;
    }

    // The clerk lists every invoice from far back, opens invoice `nota` with "Altera", its item with
    // "Modifica" on the items tab (the item form shows its cost split), leaves the item and the header.
    void abreItemESai(double nota) {
        for (ui::CheckBox* b : {lista->CkbAbertas, lista->CkbAdvertencia, lista->CkbDivergentes, lista->CkbCanceladas,
                                lista->CkbDenegadas, lista->CkbFechadas})
            if (!b->Checked()) ui::user::press(*lista, b->Name());
        ui::user::type(*lista, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{kHoje - 400}));
        ui::user::press(*lista, "b_executa");
        ASSERT_TRUE(lista->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(nota)));
        int linhasMostradas = -1;
        agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form& cab) {
            ui::user::tab(cab, "TabSheetItens");
            ui::user::pick(cab, "DBGrid3", 1);
            agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& item) {
                linhasMostradas = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item&>(item).Q_Objeto_Custo_Empenho.RecordCount();
                ui::user::press(item, "B_Sair");
            });
            ui::user::press(cab, "b_modifica_item");
            ui::user::press(cab, "B_Sair");
        });
        ui::user::press(*lista, "B_Altera");
        EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
        EXPECT_EQ(linhasMostradas, 2) << "the item form showed the item's split";
    }

    // Each stored item of material 10 by invoice: unit value and split total.
    std::vector<std::tuple<double, double, double>> itens() {
        const db::ResultSet r = s().query(
            "SELECT I.SEQUENCIAL_NOTA_ENTRADA, I.VALOR_UNITARIO, (SELECT SUM(O.VALOR) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
            " WHERE O.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA AND O.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
            " AND O.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO) FROM KORVA_MAT.ITEM_ENTRADA I ORDER BY 1");
        std::vector<std::tuple<double, double, double>> v;
        for (const auto& l : r.rows) v.emplace_back(l[0].asDouble(), l[1].asDouble(), l[2].isNull() ? -1 : l[2].asDouble());
        return v;
    }
};

// A direct item's split is checked against the item while the average cost of a new import is
// refreshed. An item the clerk opened earlier in the session, of another invoice and with a split of
// its own, leaves the header's item form behind with that split: the new import stores the same as
// without that opening (its item's average cost, its split by its own order).
TEST(XmlImportSaveV1, AnItemOpenedEarlierLeavesTheNextImportsAverageCostAndSplitAsWithoutIt) {
    for (const bool abreAntes : {false, true}) {
        SCOPED_TRACE(abreAntes ? "an item of another invoice opened and left before" : "nothing opened before");
        CenarioCustoDireto c;
        const double primeira = c.importaDireto("124", "1000.00", "120.00", "2026/5");
        ASSERT_GT(primeira, 0);
        if (abreAntes) c.abreItemESai(primeira);
        const double segunda = c.importaDireto("125", "500.00", "60.00", "2026/6");
        ASSERT_GT(segunda, 0);
        using Item = std::tuple<double, double, double>;
        EXPECT_EQ(c.itens(), (std::vector<Item>{{primeira, 880, 1000}, {segunda, 440, 500}}));
        EXPECT_EQ(c.notas(), 2);
        EXPECT_FALSE(c.s().inTransaction());
    }
}

TEST(XmlImportSaveV1, AFailureInsideTheTransactionLeavesNothingAndShowsNoSuccess) {
    CenarioV1 c;
    c.fx.row("KORVA_MAT.ROTINA_NOTA_FALHA", {{"ROTINA", kGeraTributacao}, {"MENSAGEM", "tributacao indisponivel"}});
    c.ordem(2026, 5, 100, {{"CODIGO_FORNECEDOR", 77}});
    c.item(2026, 5, 10, 100);
    const std::vector<const char*> tabelas = {
        "KORVA_MAT.NOTA_ENTRADA", "KORVA_MAT.ITEM_ENTRADA", "KORVA_FIN.TITULO_PAGAR",
        "KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA", "KORVA_MAT.ORDEM_COMPRA_ENTREGUE", "KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS",
        "KORVA_MAT.MATERIAL_FORNECEDOR", "KORVA_MAT.DEPARA_NATUREZA_OPERACAO", "KORVA_MAT.CONVERSAO_UNIDADE"};
    std::vector<double> antes;
    for (const char* t : tabelas) antes.push_back(c.linhas(t));
    std::string chave;
    c.importa(documentoV1({itemV1("10", "100.00")}, "100.00", {{"001", "2026-01-09", "100.00"}}), "3", [&](TF_Mapeamento& f) {
        c.escolheOrdem(f, "2026/5");
        CenarioV1::mapeia(f, 1, "10");
        const std::optional<std::string> r = CenarioGravacao::grava(f);
        ASSERT_TRUE(r.has_value());
        EXPECT_NE(r->find("tributacao indisponivel"), std::string::npos) << *r;
        chave = c.chaveNoDialogo();
    });
    for (std::size_t i = 0; i < tabelas.size(); ++i) EXPECT_EQ(c.linhas(tabelas[i]), antes[i]) << tabelas[i];
    EXPECT_TRUE(c.agente.done());  // no success box
    EXPECT_FALSE(c.s().inTransaction());
    EXPECT_EQ(chave, kChaveV1) << "the key stays for the next attempt";
}

// A CT-e's billing entries come without a value for the clerk to type: the save reads every
// instalment's value, so one still empty stops it and undoes what was written.
TEST(XmlImportSaveV1, AnInstalmentLeftWithoutAValueStopsTheSaveAndLeavesNothing) {
    CenarioV1 c;
    CTeTeste d;
    d.rem = kCnpjEmpresa;  // the company pays the freight
    d.nCT = "123";
    d.dhEmi = "2025-12-09T10:00:00-04:00";
    d.vTPrest = "100.00";
    d.fat = true;
    d.vOrig = "100.00";
    d.dups = {{"001", "2025-12-19", "100.00"}};
    std::string x = d.xml();
    for (std::size_t i; (i = x.find("versao=\"3.00\"")) != std::string::npos;) x.replace(i + 8, 4, "1.04");
    PastaCTe p(c, "1.04", x);
    p.catalogo();
    c.parametroFrete();
    const double notas = c.linhas("KORVA_MAT.NOTA_ENTRADA"), titulos = c.linhas("KORVA_FIN.TITULO_PAGAR");
    const bool mostrou = p.importa(GeracaoDialogo::PrimeiraGeracao, "TF_Nota_Entrada_DE_PARA_Produtos", [&](TF_Mapeamento& t) {
        PastaCTe::mapeiaFrete(t);
        data::MemTable& parcelas = *t.RxMTitulos;
        ASSERT_EQ(parcelas.RecordCount(), 2);
        parcelas.Last();
        EXPECT_TRUE(parcelas.FieldByName("Valor").IsNull()) << "the entry after the fat, for the clerk to type";
        const std::optional<std::string> r = CenarioGravacao::grava(t);
        ASSERT_TRUE(r.has_value());
        EXPECT_NE(r->find("'' não é um valor numérico válido para o campo 'Valor'"), std::string::npos) << *r;
        EXPECT_EQ(c.linhas("KORVA_MAT.NOTA_ENTRADA"), notas);
        EXPECT_EQ(c.linhas("KORVA_FIN.TITULO_PAGAR"), titulos);
        EXPECT_FALSE(c.s().inTransaction());
    });
    EXPECT_TRUE(mostrou);
    EXPECT_TRUE(p.naOrigem());
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());  // no success box
}

TEST(XmlImportSaveV1, AFreightRowWithoutASupplierCodeLeavesTheSuppliersLinksAsTheyWere) {
    CenarioV1 c;
    PastaCTe p(c, "1.04", PastaCTe::frete("1.04"));
    p.catalogo();
    c.parametroFrete();
    // The carrier (supplier 7) once sold material 123 under its own code, which the company learned.
    c.fx.row("KORVA_MAT.MATERIAL_FORNECEDOR", {{"SEQUENCIAL_MATERIAL_FORNECEDOR", 900}, {"CODIGO_FORNECEDOR", 7},
                                               {"CODIGO_MATERIAL", 123}, {"CODIGO_MATERIAL_FORNECEDOR", "FRT-9"},
                                               {"DESCRICAO", "FRETE"}, {"CODIGO_UNIDADE_MEDIDA", "UN"}});
    const bool mostrou = p.importa(GeracaoDialogo::PrimeiraGeracao, "TF_Nota_Entrada_DE_PARA_Produtos", [&](TF_Mapeamento& t) {
        PastaCTe::mapeiaFrete(t);
        ASSERT_EQ(t.RxMemoryData->RecordCount(), 1);
        EXPECT_TRUE(t.RxMemoryData->FieldByName("ProdutoDe").AsString().empty()) << "a freight component has no product code";
        c.sucesso();
        EXPECT_EQ(CenarioGravacao::grava(t), std::nullopt);
    });
    EXPECT_TRUE(mostrou);
    EXPECT_EQ(c.notas(), 1);
    // The freight bill names no product of the carrier: the link keeps the code the carrier uses.
    EXPECT_EQ(c.linhas("KORVA_MAT.MATERIAL_FORNECEDOR"), 1);
    EXPECT_EQ(c.s().scalar("SELECT CODIGO_MATERIAL_FORNECEDOR FROM KORVA_MAT.MATERIAL_FORNECEDOR WHERE "
                           "SEQUENCIAL_MATERIAL_FORNECEDOR = 900")
                  .asString(),
              "FRT-9");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

TEST(XmlImportSaveV1, RunWithoutAUserItShowsNothingRaisesItsRefusalsAndMovesTheFile) {
    {
        SCOPED_TRACE("saved in the batch");
        CenarioV1 c(false);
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
        CenarioV1 c(false);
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
