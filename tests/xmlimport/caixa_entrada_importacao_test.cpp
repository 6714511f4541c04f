// An NF-e of the demo inbox taken by a user through the real mapping screen to an invoice: the
// header as the screen shows it, the rows the category builds (one product taught by the supplier's
// earlier invoices, one not), the list of what is still unmapped, the save and what it stored against
// the document. And an NF-e with no item, which stores nothing and says why.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../invoices/CenarioNotaEntrada.h"
#include "CaixaEntrada.h"
#include "database/Fixture.h"
#include "database/FixtureImportacao.h"
#include "database/demo/DemoData.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/RegistroArea.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/StdControls.h"
#include "platform/xml/Document.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/category/Pendencias.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/engine/TF_Mapeamento.h"

using namespace invoices_teste;
using xmlimport::engine::TF_Mapeamento;

namespace {

using xmlimport_teste::Caixa;

constexpr const char* kNs = "http://www.portalfiscal.inf.br/nfe";

xml::Node filho(const xml::Node& n, const char* nome) { return n ? n.firstElement(nome, kNs) : xml::Node(); }
std::string texto(const xml::Node& n, const char* nome) {
    const xml::Node c = filho(n, nome);
    return c ? c.text() : std::string();
}
std::vector<xml::Node> elementos(const xml::Node& n, const char* nome) {
    std::vector<xml::Node> v;
    for (const xml::Node& c : n.children())
        if (c.isElement() && c.localName() == nome) v.push_back(c);
    return v;
}

double numero(const std::string& s) { return std::stod(s); }

// The caption a user reads beside a control: the label linked to it, else the group it sits in.
std::string legenda(const ui::Form& form, const ui::Control& c) {
    for (ui::Component* o : form.Components())
        if (auto* l = dynamic_cast<ui::Label*>(o); l && l->FocusControl == &c) return l->PlainCaption();
    for (const ui::Control* p = c.Parent(); p; p = p->Parent())
        if (dynamic_cast<const ui::GroupBox*>(p)) return p->PlainCaption();
    return {};
}

// Every control typed into (and every header value read) on the screen has its caption.
std::vector<std::string> semLegenda(const ui::Form& form) {
    std::vector<std::string> v;
    for (ui::Component* o : form.Components()) {
        auto* c = dynamic_cast<ui::Control*>(o);
        if (!c) continue;
        const bool valor = c->Name().rfind("L_", 0) == 0;
        const bool grade = dynamic_cast<ui::DBGrid*>(c) && c != form.FindComponent("cxGrid1");
        if ((c->Editable() || valor || grade) && legenda(form, *c).empty()) v.push_back(c->Name());
    }
    return v;
}

TEST(XmlImportCaixaEntrada, AnInboxNfeBecomesAnInvoiceThroughTheMappingScreenEqualToItsXml) {
    Caixa k;
    const std::string chave = k.chave(50003);
    ASSERT_FALSE(chave.empty());
    const std::string documento = k.xml(chave);
    bool mostrou = false;
    k.c.agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", [&](ui::Form& form) {
        auto& t = dynamic_cast<TF_Mapeamento&>(form);
        mostrou = true;
        // The header as the document has it, in the screen's formats.
        EXPECT_EQ(t.L_Documento->Caption(), "50003");
        EXPECT_EQ(t.L_Valor->Caption(), "2.941,20");
        EXPECT_EQ(t.L_Remetente->Caption(), "AGROPECUARIA VALE VERDE");
        EXPECT_EQ(t.edt_DataEmi->Date(), k.hoje);
        EXPECT_EQ(t.edt_DataEmi->Text().size(), 10u) << t.edt_DataEmi->Text();
        EXPECT_TRUE(t.RxMemoryData->IsEmpty()) << "the rows wait for the entry date and category";
        EXPECT_EQ(semLegenda(t), std::vector<std::string>{});
        EXPECT_EQ(legenda(t, *t.edt_Data), "Data Entrada");
        EXPECT_EQ(legenda(t, *t.L_Valor), "Valor");
        EXPECT_EQ(legenda(t, *t.cxGrid2), "Títulos a Pagar");

        Caixa::categoria(t, k.hoje, 1);
        for (auto& e : k.c.erros) ADD_FAILURE() << e;
        k.c.erros.clear();
        data::MemTable& d = *t.RxMemoryData;
        ASSERT_EQ(d.RecordCount(), 2);
        d.First();
        EXPECT_EQ(d.FieldByName("ProdutoDe").AsString(), "SAL-25");
        EXPECT_EQ(d.FieldByName("ProdutoPara").AsString(), "8101") << "taught by the supplier's earlier invoices";
        EXPECT_EQ(d.FieldByName("CfopPara").AsString(), "2102");
        d.Next();
        EXPECT_EQ(d.FieldByName("ProdutoDe").AsString(), "EMB-3040");
        EXPECT_EQ(d.FieldByName("ProdutoPara").AsString(), "") << "never bought from this supplier";
        // The screen says which row is unmapped and why.
        EXPECT_TRUE(t.lblPendencias->Visible());
        EXPECT_NE(t.lblPendencias->Caption().find(
                      "Item 2 (EMB-3040 - SACO PARA EMBALAGEM A VACUO 30X40): material não informado (o produto não tem "
                      "material aprendido para este fornecedor)."),
                  std::string::npos)
            << t.lblPendencias->Caption();
        EXPECT_EQ(t.lblPendencias->Caption().find("Item 1"), std::string::npos) << "the first row is complete";

        // Saving it so is refused, naming the row.
        std::string recusa;
        ui::application().SetOnException([&](ui::Component*, const std::exception& e) { recusa = e.what(); });
        ui::user::press(t, "B_Grava");
        // The Part's text exactly; the grid stands on the row.
        const std::string texto = "Existe campo Para do produto que deve ser informado.";
        ASSERT_GE(recusa.size(), texto.size());
        EXPECT_EQ(recusa.substr(recusa.size() - texto.size()), texto) << recusa;
        EXPECT_EQ(d.FieldByName("ProdutoDe").AsString(), "EMB-3040");
        ui::application().SetOnException([&](ui::Component*, const std::exception& e) {
            if (!dynamic_cast<const ui::EAbort*>(&e)) k.c.erros.push_back(e.what());
        });
        EXPECT_EQ(k.notas(chave), 0);

        // The user maps the row to the demo's vacuum bags (the refused save sorted the grid by material);
        // the list empties.
        ASSERT_TRUE(d.Locate("ProdutoDe", data::Variant(std::string("EMB-3040"))));
        Caixa::faz(t, [&] {
            d.Edit();
            d.FieldByName("ProdutoPara").SetAsString("8102");
            d.Post();
        });
        EXPECT_EQ(d.FieldByName("DescricaoProdutoPara").AsString(), "SACO PARA EMBALAGEM A VACUO 30X40");
        EXPECT_FALSE(t.lblPendencias->Visible()) << t.lblPendencias->Caption();
        ui::user::press(t, "B_Grava");
    });
    k.c.agente.expectMessage(ui::mtInformation, "Documento 50003 - Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk,
                             "Informação");
    k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [](ui::Form& form) { form.Close(); });
    k.gera(chave);
    ASSERT_TRUE(mostrou);
    EXPECT_TRUE(k.c.agente.done()) << (k.c.agente.failures().empty() ? "" : k.c.agente.failures().front());
    for (auto& e : k.c.erros) ADD_FAILURE() << e;

    // What was stored is what the document says.
    const xml::Document x(documento);
    const xml::Node inf = filho(filho(x.documentElement(), "NFe"), "infNFe");
    const xml::Node tot = filho(filho(inf, "total"), "ICMSTot");
    ASSERT_EQ(k.notas(chave), 1);
    const db::ResultSet nota = k.c.s().query(
        "SELECT SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, VALOR_TOTAL, TOTAL_PRODUTOS, CODIGO_FORNECEDOR, DATA_EMISSAO, SITUACAO"
        " FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K",
        {{"K", chave}});
    const db::Value seq = nota.rows[0][0];
    EXPECT_EQ(nota.rows[0][1].asString(), texto(filho(inf, "ide"), "nNF"));
    EXPECT_DOUBLE_EQ(nota.rows[0][2].asDouble(), numero(texto(tot, "vNF")));
    EXPECT_DOUBLE_EQ(nota.rows[0][3].asDouble(), numero(texto(tot, "vProd")));
    EXPECT_EQ(nota.rows[0][4].asInt(), 104);
    EXPECT_EQ(std::floor(nota.rows[0][5].asDouble()), k.hoje);
    EXPECT_EQ(nota.rows[0][6].asString(), "F") << "the import closed the note";

    const db::ResultSet itens = k.c.s().query(
        "SELECT CODIGO_MATERIAL, QUANTIDADE_UND, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO FROM KORVA_MAT.ITEM_ENTRADA"
        " WHERE SEQUENCIAL_NOTA_ENTRADA = :S ORDER BY CODIGO_MATERIAL",
        {{"S", seq}});
    ASSERT_EQ(itens.rows.size(), 2u);
    int i = 0;
    for (const xml::Node& det : elementos(inf, "det")) {
        const xml::Node prod = filho(det, "prod");
        SCOPED_TRACE(texto(prod, "cProd"));
        EXPECT_EQ(itens.rows[i][0].asInt(), i == 0 ? 8101 : 8102);
        EXPECT_DOUBLE_EQ(itens.rows[i][1].asDouble(), numero(texto(prod, "qCom")));
        EXPECT_DOUBLE_EQ(itens.rows[i][2].asDouble(), numero(texto(prod, "vProd")));
        EXPECT_EQ(itens.rows[i][3].asInt(), 2102);
        ++i;
    }
    const db::ResultSet titulos = k.c.s().query(
        "SELECT VALOR, DATA_VENCIMENTO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :S"
        " ORDER BY DATA_VENCIMENTO",
        {{"S", seq}});
    const auto dups = elementos(filho(inf, "cobr"), "dup");
    ASSERT_EQ(titulos.rows.size(), dups.size());
    double soma = 0;
    for (std::size_t j = 0; j < dups.size(); ++j) {
        EXPECT_DOUBLE_EQ(titulos.rows[j][0].asDouble(), numero(texto(dups[j], "vDup")));
        soma += titulos.rows[j][0].asDouble();
    }
    EXPECT_NEAR(soma, numero(texto(tot, "vNF")), 0.001);
    // The pair the user made is learned for the supplier's next invoice (by the code as written).
    EXPECT_EQ(k.c.s()
                  .scalar("SELECT CODIGO_MATERIAL FROM KORVA_MAT.MATERIAL_FORNECEDOR WHERE CODIGO_FORNECEDOR = 104"
                          " AND CODIGO_MATERIAL_FORNECEDOR = 'EMB-3040'")
                  .asInt(),
              8102);
}

// The user agent fails on the header the import opens (a script step on a locked field): the import
// lets that failure go on as it is, neither wrapped as its own error nor shown in its error window,
// and the invoice committed before the header opened is stored once, closed.
TEST(XmlImportCaixaEntrada, AnAgentFailureOnTheHeaderTheImportOpensIsNotTakenForTheImportsOwnError) {
    Caixa k;
    const std::string chave = k.chave(50003);
    k.importa50003([](ui::Form& form) { ui::user::type(form, "edtCidadeOrigem", "X"); });
    std::string falha;
    try {
        k.gera(chave);
    } catch (const ui::AgentFailure& e) {
        falha = e.what();
    }
    EXPECT_EQ(falha, "o controle 'edtCidadeOrigem' está desabilitado ou invisível");
    EXPECT_EQ(k.c.erros, std::vector<std::string>{});
    for (const auto& m : k.c.agente.shown()) EXPECT_EQ(m.text.find("Erro ao importar nota"), std::string::npos) << m.text;
    ASSERT_EQ(k.notas(chave), 1);
    EXPECT_EQ(k.c.s().scalar("SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K", {{"K", chave}}).asString(),
              "F");
}

TEST(XmlImportCaixaEntrada, AnNfeWithoutItemsBuildsNoRowStoresNothingAndSaysWhy) {
    Caixa k;
    const std::string chave = k.chave(50003);
    std::string semItens = k.xml(chave);
    // The same document with its items taken out.
    const auto inicio = semItens.find("<det "), fim = semItens.rfind("</det>") + 6;
    ASSERT_NE(inicio, std::string::npos);
    semItens.erase(inicio, fim - inicio);
    k.c.s().execute("UPDATE KORVA_FIS.MDE_XMLNFE SET ARQUIVO_XML = :X WHERE CHAVE = :K", {{"X", semItens}, {"K", chave}});
    std::string recusa;
    k.c.agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", [&](ui::Form& form) {
        auto& t = dynamic_cast<TF_Mapeamento&>(form);
        Caixa::categoria(t, k.hoje, 1);
        EXPECT_TRUE(t.RxMemoryData->IsEmpty());
        EXPECT_EQ(t.lblPendencias->Caption(), xmlimport::category::kSemItens);
        ui::application().SetOnException([&](ui::Component*, const std::exception& e) { recusa = e.what(); });
        ui::user::press(t, "B_Grava");
        form.Close();
    });
    k.c.agente.expectMessage(ui::mtInformation, xmlimport::category::kSemItens, {ui::mrOk}, ui::mrOk, "Importação XML");
    k.gera(chave);
    EXPECT_TRUE(k.c.agente.done()) << (k.c.agente.failures().empty() ? "" : k.c.agente.failures().front());
    EXPECT_EQ(recusa, std::string(" - Operação não realizada! A nota não tem itens: ") + xmlimport::category::kSemItens +
                          " Nada foi gravado.");
    EXPECT_EQ(k.notas(chave), 0);
    EXPECT_EQ(k.c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE '50003-%'").asInt(), 0);
}

}  // namespace

namespace {

// An export NF-e (CFOP 7101, ICMS 41) mapped to the import CFOP 3102: the save stores the invoice and
// the closing refuses it; the user reads the closing's own reason and the stored invoice's status.
TEST(XmlImportCaixaEntrada, AClosingThatRefusesTheStoredInvoiceShowsItsReasonAndTheInvoicesStatus) {
    Caixa k;
    const std::string chave = k.chave(50003);
    std::string documento = k.xml(chave);
    for (std::size_t p; (p = documento.find("<CFOP>6102</CFOP>")) != std::string::npos;)
        documento.replace(p, 17, "<CFOP>7101</CFOP>");
    k.c.s().execute("UPDATE KORVA_FIS.MDE_XMLNFE SET ARQUIVO_XML = :X WHERE CHAVE = :K", {{"X", documento}, {"K", chave}});
    k.c.agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", [&](ui::Form& form) {
        auto& t = dynamic_cast<TF_Mapeamento&>(form);
        Caixa::categoria(t, k.hoje, 1);
        data::MemTable& d = *t.RxMemoryData;
        for (const char* de : {"SAL-25", "EMB-3040"}) {
            ASSERT_TRUE(d.Locate("ProdutoDe", data::Variant(std::string(de))));
            if (d.FieldByName("ProdutoPara").AsString().empty())
                Caixa::faz(t, [&] {
                    d.Edit();
                    d.FieldByName("ProdutoPara").SetAsString("8102");
                    d.Post();
                });
            ASSERT_TRUE(d.Locate("ProdutoDe", data::Variant(std::string(de))));
            Caixa::faz(t, [&] {
                d.Edit();
                d.FieldByName("CfopPara").SetAsString("3102");
                d.Post();
            });
            EXPECT_EQ(d.FieldByName("CfopDe").AsString(), "7101");
        }
        ui::user::press(t, "B_Grava");
        if (form.Visible()) form.Close();
    });
    // The closing's own refusal, then what became of the stored invoice.
    k.c.agente.expectMessage(ui::mtError, "Não pode utilizar esta CFOP, pois não é Fora do Estado!", {ui::mrOk}, ui::mrOk);
    k.c.agente.expectMessage(ui::mtWarning,
                             "Documento 50003 - Importado com inconsistências!\n"
                             "O fechamento da nota foi interrompido pela mensagem acima.\n"
                             "A nota foi gravada e está aberta (situação A).",
                             {ui::mrOk}, ui::mrOk, "Atenção");
    // The header, opened on the stored invoice, refuses the CFOP again with its own box.
    k.c.agente.expectMessage(ui::mtError, "Não pode utilizar esta CFOP, pois não é Fora do Estado!", {ui::mrOk}, ui::mrOk);
    k.gera(chave);
    EXPECT_TRUE(k.c.agente.done()) << (k.c.agente.failures().empty() ? "" : k.c.agente.failures().front());
    for (auto& e : k.c.erros) ADD_FAILURE() << e;
    for (const auto& m : k.c.agente.shown()) {
        EXPECT_EQ(m.text.find("Operation aborted"), std::string::npos) << m.text;
        EXPECT_EQ(m.text.find("focar"), std::string::npos) << m.text;
    }
    EXPECT_EQ(k.notas(chave), 1);
    EXPECT_EQ(k.c.s().scalar("SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K", {{"K", chave}})
                  .asString(),
              "A");
}

}  // namespace

namespace {

// The "Multi CTe" tab with the company's Multi CTe parameters on entry category `categoria` (account
// 2701001, cost object 2701, the demo's) and that category's automatic entry-tax rules for freight
// from the carrier's state (RS) to the company's (SP), its CFOP 2102, and its freight material 2010
// kept in stock room 9.
struct Lote {
    Lote(Caixa& k, int categoria) : k(k), s(k.c.s()) {
        s.execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = :D", {{"D", db::Value::dateTime(k.hoje - 30)}});
        s.execute("UPDATE KORVA_VEN.PARAMETROS SET MULTICTE_CATEGORIA = :C, MULTICTE_COMP_CATEGORIA = :C",
                  {{"C", categoria}});
        database::Fixture fx(s);
        fx.row("KORVA_FIS.PARAMETRO_IMP_ENT_ICMS", {{"ID_PARAMETRO_IMP_ENT_ICMS", 901},
                                                   {"SEQUENCIAL_CATEGORIA_ENTRADA", categoria},
                                                   {"UF_ORIGEM", "RS"},
                                                   {"UF_DESTINO", "SP"},
                                                   {"CODIGO_NATUREZA_OPERACAO", 2102},
                                                   {"CODIGO_SITUACAO_TRIBUTARIA", "00"},
                                                   {"ALIQUOTA", 12},
                                                   {"ALIQUOTA_REDUCAO", 0}});
        fx.row("KORVA_FIS.PARAMETRO_IMP_ENT_IPI", {{"ID_PARAMETRO_IMP_ENT_IPI", 902},
                                                  {"SEQUENCIAL_CATEGORIA_ENTRADA", categoria},
                                                  {"CODIGO_SITUACAO_TRIBUTARIA", "03"},
                                                  {"ALIQUOTA", 0}});
        fx.row("KORVA_FIS.PARAMETRO_IMP_ENT_PISCOFINS",
               {{"ID_PARAMETRO_IMP_ENT_PISCOFINS", 903}, {"SEQUENCIAL_CATEGORIA_ENTRADA", categoria},
                {"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA_PIS", 1.65}, {"ALIQUOTA_COFINS", 7.6}});
        fx.row("KORVA_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", 9}, {"NOME", "ALMOXARIFADO DE FRETES"}, {"CODIGO_EMPRESA", 1}});
        database::FixtureImportacao(fx).material(2010, "FRETE SOBRE COMPRAS", "UN",
                                                 {{"APLICACAO_DIRETA", 1}, {"CODIGO_ALMOXARIFADO", 9}});
        fx.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", 9}, {"CODIGO_MATERIAL", 2010}, {"ATIVO", "1"}});
        fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 2010}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
        fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS", {{"CODIGO_SITUACAO_PIS_COFINS", "50"}, {"DESCRICAO", "PIS 50"},
                                                           {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 1}});
        fx.row("KORVA_MAT.PARAMETRO_IMPORT_XML_CTE", {{"ID_PARAMETRO_IMPORT_XML_CTE", 904},
                                                     {"SEQUENCIAL_CATEGORIA_ENTRADA", categoria},
                                                     {"MATERIAL_DESCRICAO_DE", "FRETE"},
                                                     {"CODIGO_MATERIAL", 2010},
                                                     {"UNIDADE_MEDIDA", "UN"}});
    }
    // Presses "Importar Multi CTe" on the row of CT-e 50006.
    void importa() {
        f = k.c.abre();
        invoices::F_Nota_Entrada_Novo = f;
        f->pgPrincipal->SelectTab(f->tsMultiCte);
        auto& q = f->Q_MultiCTE;
        ASSERT_TRUE(q.Locate("CTE_NUMERO", {data::Variant(50006.0)}));
        id = q.FieldByName("ID_ITEM_MULTICTE").AsFloat();
        chave = q.FieldByName("CTE_CHAVE_ACESSO").AsString();
        ui::user::press(*f, "btnImportarMultiCTE");
    }
    std::string erro() {
        const db::Value e = s.scalar("SELECT CTE_LOG_ERROS FROM KORVA_VEN.ITEM_MULTICTE WHERE ID_ITEM_MULTICTE = :I", {{"I", id}});
        return e.isNull() ? std::string() : e.asString();
    }
    db::ResultSet nota() {
        return s.query("SELECT SEQUENCIAL_NOTA_ENTRADA, ESPECIE, SEQUENCIAL_CATEGORIA_ENTRADA, VALOR_TOTAL, VALOR_SERVICO,"
                       " TOTAL_PRODUTOS, SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K",
                       {{"K", chave}});
    }
    // Nobody sat at the batch: no box, no screen shown, the mapping screen released.
    void nadaMostrado() {
        for (const auto& m : k.c.agente.shown()) ADD_FAILURE() << m.what << ": " << m.text;
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
        EXPECT_FALSE(invoices::ModoImportacaoMultiCTe());
        EXPECT_EQ(xmlimport::engine::ContextoAtual().Instancia(xmlimport::engine::Perfil::V3N), nullptr) << "released";
        for (auto& e : k.c.erros) ADD_FAILURE() << e;
    }

    Caixa& k;
    db::Session& s;
    invoices::TF_Nota_Entrada_Novo* f = nullptr;
    double id = 0;
    std::string chave;
};

}  // namespace

// The "Multi CTe" tab's import of a CT-e: the list drives the mapping screen without showing it,
// from the company's Multi CTe parameters (category 4, account 2701001, cost object 2701), and the
// screen's own load, category, automatic entry-tax rules and save store the invoice; no box is shown,
// the row keeps no error and the screen is released. Nobody is at the batch to leave the header: the
// invoice is closed through it and not opened.
TEST(XmlImportCaixaEntrada, TheMultiCteTabSavesACteThroughTheMappingScreenWithoutShowingIt) {
    Caixa k;
    Lote l(k, 4);
    db::Session& s = l.s;
    // A category of services, whose CT-e is stored at its service value.
    s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SERVICOS = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
    l.importa();
    EXPECT_EQ(l.erro(), "");
    const auto nota = l.nota();
    ASSERT_EQ(nota.rows.size(), 1u);
    EXPECT_EQ(nota.rows[0][1].asString(), "CTe");
    EXPECT_EQ(nota.rows[0][2].asInt(), 4);
    // Closed by the header the import drove, at its service value.
    EXPECT_DOUBLE_EQ(nota.rows[0][3].asDouble(), 5882.4);
    EXPECT_DOUBLE_EQ(nota.rows[0][4].asDouble(), 5882.4);
    EXPECT_EQ(nota.rows[0][6].asString(), "F");
    // The automatic mode was decided before the category filled the row: its rule gave the CFOP.
    const auto item = s.query("SELECT CODIGO_MATERIAL, CODIGO_NATUREZA_OPERACAO, ID_PARAMETRO_IMP_ENT_ICMS"
                              " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                              {{"N", nota.rows[0][0]}});
    ASSERT_EQ(item.rows.size(), 1u);
    EXPECT_EQ(item.rows[0][0].asInt(), 2010);
    EXPECT_EQ(item.rows[0][1].asInt(), 2102);
    EXPECT_EQ(item.rows[0][2].asInt(), 901);
    // The batch's own share: the whole freight on its cost object.
    const auto custo = s.query("SELECT CODIGO_OBJETO_CUSTO, VALOR FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
                               " WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                               {{"N", nota.rows[0][0]}});
    ASSERT_EQ(custo.rows.size(), 1u);
    EXPECT_EQ(custo.rows[0][0].asInt(), 2701);
    EXPECT_DOUBLE_EQ(custo.rows[0][1].asDouble(), 5882.4);
    l.nadaMostrado();
}

// The batch on the categories a company sets for it: the demo's freight category 2 (a services
// category with its own freight account and cost object) and a category that is no services one. The
// CT-e's value is stored as the category splits products from services, and the invoice closes at
// it; the batch books it once, on its own account and cost object.
TEST(XmlImportCaixaEntrada, TheMultiCteBatchStoresTheCteAtItsValueOnEveryCategoryAndBooksItOnce) {
    struct Caso {
        int categoria;
        bool servicos;
        double produtos, servico;
    };
    for (const Caso& c : {Caso{2, true, 0, 5882.4}, Caso{4, false, 5882.4, 0}}) {
        SCOPED_TRACE(c.categoria);
        Caixa k;
        Lote l(k, c.categoria);
        l.s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SERVICOS = :S WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C",
                    {{"S", c.servicos ? 1 : 0}, {"C", c.categoria}});
        l.importa();
        EXPECT_EQ(l.erro(), "");
        const auto nota = l.nota();
        ASSERT_EQ(nota.rows.size(), 1u);
        EXPECT_DOUBLE_EQ(nota.rows[0][3].asDouble(), 5882.4) << "VALOR_TOTAL";
        EXPECT_DOUBLE_EQ(nota.rows[0][4].asDouble(), c.servico) << "VALOR_SERVICO";
        EXPECT_DOUBLE_EQ(nota.rows[0][5].asDouble(), c.produtos) << "TOTAL_PRODUTOS";
        EXPECT_EQ(nota.rows[0][6].asString(), "F");
        const auto custo = l.s.query("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
                                     " WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                                     {{"N", nota.rows[0][0]}});
        ASSERT_EQ(custo.rows.size(), 1u);
        EXPECT_EQ(custo.rows[0][0].asInt(), 2701001);
        EXPECT_EQ(custo.rows[0][1].asInt(), 2701);
        EXPECT_DOUBLE_EQ(custo.rows[0][2].asDouble(), 5882.4);
        l.nadaMostrado();
    }
}

// A Multi CT-e whose stored document the reader refuses (it declares an entity): the row's error text
// says why in Portuguese, nothing is stored and the other rows stay listed.
TEST(XmlImportCaixaEntrada, AMultiCteWhoseDocumentCannotBeReadWritesWhyIntoTheRow) {
    Caixa k;
    Lote l(k, 4);
    l.s.execute("UPDATE KORVA_VEN.ITEM_MULTICTE SET CTE_XML = :X WHERE CTE_NUMERO = 50006",
                {{"X", "<?xml version=\"1.0\"?>\n<!DOCTYPE cteProc [<!ENTITY a \"b\">]><cteProc>&a;</cteProc>"}});
    l.importa();
    EXPECT_EQ(l.erro(), "Erro ao importar XML: XML ilegível: o documento declara entidades (<!ENTITY>), que não são aceitas "
                        "(linha 2) - Chave de Acesso: " + l.chave);
    EXPECT_TRUE(l.nota().rows.empty());
    EXPECT_GT(l.f->grd_MultiCTE->RowCount(), 0);
    l.nadaMostrado();
}

// A batch whose invoice the closing meets a box of its own (the freight material's stock room
// switched off for it): nobody is there to read it. No box is shown; the invoice stays stored as
// the closing left it, and the row's error text says what the box would have.
TEST(XmlImportCaixaEntrada, AMultiCteWhoseClosingStopsAtABoxShowsNoneAndWritesItsTextIntoTheRow) {
    Caixa k;
    Lote l(k, 4);
    l.s.execute("UPDATE KORVA_MAT.ESTOQUE SET ATIVO = '0' WHERE CODIGO_ALMOXARIFADO = 9 AND CODIGO_MATERIAL = 2010");
    l.importa();
    EXPECT_EQ(l.erro(),
              "Erro ao importar nota 50006 - Multi CTe importado com inconsistências\n"
              "Operação não permitida! Almoxarifado 9 desativado para o Material 2010! Verifique o cadastro de Materiais!\n"
              "A nota foi gravada e está com advertências (situação V).");
    const auto nota = l.nota();
    ASSERT_EQ(nota.rows.size(), 1u);
    EXPECT_EQ(nota.rows[0][6].asString(), "V");
    l.nadaMostrado();
}

// A batch whose freight material is kept in a stock room that does not hold it: the save refuses the
// item inside its transaction and, nobody being at the batch to read a box, raises the refusal, which
// becomes the row's text; the transaction is rolled back and nothing is stored.
TEST(XmlImportCaixaEntrada, AMultiCteWhoseStockRoomDoesNotHoldItsMaterialWritesTheRefusalIntoTheRowAndStoresNothing) {
    Caixa k;
    Lote l(k, 4);
    l.s.execute("DELETE FROM KORVA_MAT.ESTOQUE WHERE CODIGO_ALMOXARIFADO = 9 AND CODIGO_MATERIAL = 2010");
    l.importa();
    EXPECT_EQ(l.erro(),
              "Erro ao importar nota 50006 - ATENÇÃO: O almoxarifado 9 não está permitido para o material/produto 2010!\r\n"
              "Verifique no Cadastro de Materiais, aba Estoque, os almoxarifados permitidos.");
    EXPECT_TRUE(l.nota().rows.empty());
    EXPECT_FALSE(l.s.inTransaction());
    l.nadaMostrado();
}

// The clerk adds a title to an inbox CT-e and empties its value before saving: the save stops with the
// conversion's text and stores neither the invoice nor any title.
TEST(XmlImportCaixaEntrada, ACteTitleWhoseValueTheClerkEmptiedStopsTheSaveAndStoresNothing) {
    Caixa k;
    // The demo's freight material, CFOP pairs and tax situations, as the host's demo database has them.
    database::loadDemoRoad(k.c.s());
    const std::string chave = k.chave(50005);
    ASSERT_FALSE(chave.empty());
    const auto titulos = [&] { return k.c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR").asInt(); };
    const long long antes = titulos();
    bool gravou = false;
    k.c.agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", [&](ui::Form& form) {
        auto& t = dynamic_cast<TF_Mapeamento&>(form);
        Caixa::categoria(t, k.hoje, 2);
        ui::user::editCell(t, "cxGrid1", 1, "ProdutoPara", "2010");
        ui::user::editCell(t, "cxGrid1", 1, "ICMS/PARA", "000");
        ui::user::editCell(t, "cxGrid1", 1, "IPI/PARA", "03");
        ui::user::editCell(t, "cxGrid1", 1, "PIS/COFINS/PARA", "98");
        ui::user::press(t, "sbInserirTitulo");
        ASSERT_EQ(t.cxGrid2->DataSet()->RecordCount(), 2);
        ui::user::editCell(t, "cxGrid2", 2, "Valor", "");
        EXPECT_TRUE(t.cxGrid2->DataSet()->FieldByName("Valor").IsNull()) << "the cell the clerk emptied";
        ui::user::press(t, "B_Grava");
        gravou = true;
        if (form.Visible()) form.Close();
    });
    k.gera(chave);
    EXPECT_TRUE(gravou);
    // Raised to the application, whose handler shows it in the error form (as the host does).
    EXPECT_EQ(k.c.erros,
              std::vector<std::string>{"Erro ao importar nota 50005 - '' não é um valor numérico válido para o campo 'Valor'"});
    EXPECT_TRUE(k.c.agente.done()) << (k.c.agente.failures().empty() ? "" : k.c.agente.failures().front());
    EXPECT_EQ(k.notas(chave), 0);
    EXPECT_EQ(titulos(), antes);
}

// The batch drives the CT-e 3.00 screen through its load and the CT-e 4.00 one through its showing, run
// as a method: a CT-e whose issuer the company does not know stops either, and the box it would show
// becomes the row's text; nothing is shown or stored.
TEST(XmlImportCaixaEntrada, AMultiCteOfAnUnknownIssuerStopsEitherDrivenScreenWithItsTextInTheRow) {
    for (const char* arquivo : {"cte300_complement.xml", "cte400_normal.xml"}) {
        SCOPED_TRACE(arquivo);
        Caixa k;
        Lote l(k, 4);
        std::ifstream in(std::string(ZV_SOURCE_DIR) + "/tests/fixtures/xml/" + arquivo, std::ios::binary);
        const std::string texto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(texto.empty());
        l.s.execute("UPDATE KORVA_VEN.ITEM_MULTICTE SET CTE_XML = :X WHERE CTE_NUMERO = 50006", {{"X", texto}});
        l.importa();
        EXPECT_EQ(l.erro(), "Entidade não cadastrada");
        EXPECT_TRUE(l.nota().rows.empty());
        l.nadaMostrado();
    }
}
