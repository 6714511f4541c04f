// The first-generation item form TF_Nota_Entrada_Detalhe_Item on the real header and list: the factory
// the area installs, the screen state on show (closed notes, the foreign company, notes without stock,
// origin 'R'), the save, close and direct-application refusals, the intermediate save, the form height;
// the roundings, this generation's cost of a row against the current one's and the average cost over
// complementary notes; the material, discount and CFOP exits.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "tests/invoices/Digitacao.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "tests/invoices/FechamentoItemBens.h"
#include "tests/invoices/CenarioNotaEntrada.h"
#include "invoices/RegistroArea.h"
#include "invoices/rules/ReclassificacaoWebhook.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/engine/DifalItem.h"
#include "invoices/items/engine/ValoresItem.h"
#include "platform/data/Rounding.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Captions.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/C_PesquisaGlobal2.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada;
using invoices::TF_Nota_Entrada_Detalhe;
using invoices::TF_Nota_Entrada_Detalhe_Item;

namespace {

constexpr double kNota = 1;
constexpr double kItem = 8701;

class LinhaMapa : public invoices::motor::Linha {
public:
    explicit LinhaMapa(std::map<std::string, double> v) : valores(std::move(v)) {}
    double Numero(const std::string& c) const override {
        auto i = valores.find(c);
        return i == valores.end() ? 0 : i->second;
    }
    std::string Texto(const std::string&) const override { return {}; }
    bool Vazio(const std::string& c) const override { return !valores.count(c); }
    void Grava(const std::string& c, double v) override { valores[c] = v; }
    void GravaTexto(const std::string&, const std::string&) override {}
    void Limpa(const std::string& c) override { valores.erase(c); }
    bool EmEdicao() const override { return true; }
    std::map<std::string, double> valores;
};

using Turno = std::function<void(TF_Nota_Entrada_Detalhe&)>;
using TurnoItem = std::function<void(TF_Nota_Entrada_Detalhe_Item&)>;

struct CenarioItemV1 {
    Cenario c;
    TF_Nota_Entrada* lista = nullptr;
    CenarioItemV1() {
        for (const char* sql : {
                 "UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0",
                 // A stock category: its items carry quantities.
                 "UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
                 "UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'A', IMPORTADA = 0, SEQUENCIAL_CATEGORIA_ENTRADA = 1,"
                 " TOTAL_PRODUTOS = 1000, DESCONTOS = 0, FRETE = 0, DESPESAS_ACESSORIAS = 0, VALOR_IPI = 0,"
                 " SUBSTITUICAO_ICMS = 0, VALOR_SERVICO = 0, VALOR_TOTAL = 1000 WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                 "INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO) VALUES"
                 " (8701, 'SAL GROSSO', 'KG', 'A'), (8702, 'CORDA', 'UN', 'B'), (8703, 'SEM ESTOQUE', 'UN', 'A')",
                 "INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (8701, 'CENTRAL', NULL)",
                 "INSERT INTO KORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (8701, 8701, '1'),"
                 " (8701, 8702, '1')",
                 "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO,"
                 " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('003', 'OUTRAS', 'E', 2, 0), ('49', 'OUTRAS', 'E', 2, 0)",
                 "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
                 " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) VALUES ('70', 'SEM CREDITO', 'E', 2, 0, 1)",
             })
            c.s().execute(sql);
    }
    ~CenarioItemV1() {
        if (lista) lista->Free();
        invoices::InstalaFabricaCabecalhoDetalhe({});
        invoices::InstalaPostReclassificacao({});
        invoices::InstalaFabricaItemPrimeiraGeracao({});
    }
    db::Session& s() { return c.s(); }
    // The company in Brazil (55): the item form shows its tax group.
    void noBrasil() { s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55 WHERE ID_PAIS = 1"); }
    // The states the form reads for the invoice: its company's and its supplier's, as stored.
    void estados(const std::string& empresa, const std::string& fornecedor) {
        s().execute("UPDATE KORVA_FIS.EMPRESA SET UF = :U WHERE CODIGO_EMPRESA ="
                    " (SELECT CODIGO_EMPRESA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)",
                    {{"U", empresa}});
        s().execute("UPDATE KORVA_MAT.FORNECEDOR SET UF = :U WHERE CODIGO_FORNECEDOR ="
                    " (SELECT CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)",
                    {{"U", fornecedor}});
    }
    // The invoice's category is a freight one (1) or not (0).
    void frete(int eh) {
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = :F WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1", {{"F", eh}});
    }
    void abre() {
        invoices::RegistraArea();
        lista = invoices::F_Nota_Entrada = ui::createForm<TF_Nota_Entrada>(nullptr);
        lista->Show();
        for (ui::CheckBox* b : {lista->CkbAbertas, lista->CkbAdvertencia, lista->CkbDivergentes, lista->CkbCanceladas,
                                lista->CkbDenegadas, lista->CkbFechadas})
            if (!b->Checked()) ui::user::press(*lista, b->Name());
        // The clerk types a start date far back.
        ui::user::type(*lista, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(c.s().now() - 400)}));
        ui::user::press(*lista, "b_executa");
    }
    data::Query& r() { return lista->Q_Nota_Entrada; }
    // The clerk closes the list; the next opening opens it again (reading the settings anew).
    void fechaLista() {
        if (lista) lista->Free();
        lista = nullptr;
    }
    void altera(const Turno& turno) {
        if (!lista) abre();
        ui::user::press(*lista, "b_executa");
        ASSERT_TRUE(lista->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(kNota)));
        c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
            TF_Nota_Entrada_Detalhe& f = *invoices::F_Nota_Entrada_Detalhe;
            turno(f);
            if (!f.Visible() || f.ModalResult() != ui::mrNone) return;
            if (r().State() != data::DataSetState::Browse) r().Cancel();
            if (r().UpdatesPending()) r().CancelUpdates();
            ui::user::press(f, "B_Sair");
        });
        ui::user::press(*lista, "B_Altera");
    }
    void insereItem(const std::map<std::string, db::Value>& colunas = {}) {
        std::map<std::string, db::Value> v{{"SEQUENCIAL_ITEM_ENTRADA", kItem}, {"SEQUENCIAL_NOTA_ENTRADA", kNota},
                                           {"CODIGO_MATERIAL", 8701},        {"CODIGO_ALMOXARIFADO", 8701},
                                           {"QUANTIDADE_CONVERSAO", 10},     {"QUANTIDADE_UND", 10},
                                           {"VALOR_UNITARIO_ITEM", 10},      {"VALOR_MERCADORIA", 100}};
        for (const auto& [k, x] : colunas) v[k] = x;
        std::string nomes, valores;
        db::Params p;
        for (const auto& [k, x] : v) {
            nomes += (nomes.empty() ? "" : ", ") + k;
            valores += (valores.empty() ? ":" : ", :") + k;
            p.push_back({k, x});
        }
        s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (" + nomes + ") VALUES (" + valores + ")", p);
    }
    // Opens the stored item in the item form, runs the turn and leaves the form without saving.
    void editaItem(TF_Nota_Entrada_Detalhe& f, const TurnoItem& turno, bool fechaSemGravar = true) {
        // The items tab shown afresh reads the items again.
        ui::user::tab(f, "TabSheetDados");
        // The clerk picks the item's row in the items grid and presses "Modifica".
        ASSERT_NO_FATAL_FAILURE(teste_digitacao::escolheItem(f, f.Q_Item_Entrada, kItem));
        c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& form) {
            auto& it = dynamic_cast<TF_Nota_Entrada_Detalhe_Item&>(form);
            // Only a changed item asks before it is left.
            invoices::RegistroExibido exibido;
            exibido.Guarda(f.Q_Item_Entrada);
            turno(it);
            if (!it.Visible() || it.ModalResult() != ui::mrNone || !fechaSemGravar) return;
            esperaSomaLocalizacao(c.agente, it, f.Q_Item_Entrada);
            const auto st = f.Q_Item_Entrada.State();
            if ((st == data::DataSetState::Edit && !exibido.Inalterado(f.Q_Item_Entrada)) ||
                st == data::DataSetState::Insert || f.Q_Item_Entrada.UpdatesPending())
                c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                       {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(it, "B_Sair");
        });
        ui::user::press(f, "b_modifica_item");
    }
    void limpo() {
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()) << testing::PrintToString(c.agente.pending());
    }
};

}  // namespace

using teste_digitacao::clica;
using teste_digitacao::digita;
using teste_digitacao::escreve;
using teste_digitacao::passa;

TEST(InvoicesPrimeiraGeracaoItem, RoundingsAndTheCutToHundredths) {
    Cenario c;
    // The database's rounding goes away from zero, the processor's to the even neighbour.
    EXPECT_DOUBLE_EQ(invoices::motor::Redonda(0.125, 2), 0.13);
    EXPECT_DOUBLE_EQ(data::RedondaValores(0.125, 2), 0.12);
    const std::pair<double, double> r2s[] = {{2.675, 2.68}, {1.005, 1.01}, {-1.005, -1.01}, {10, 10}, {3.14159, 3.14}};
    for (const auto& [x, esperado] : r2s) EXPECT_DOUBLE_EQ(invoices::r2(x), esperado) << x;
    const std::pair<double, double> cortes[] = {
        {14.2857142, 14.28}, {33.3399999, 33.34}, {0.999, 0.99}, {25, 25}, {12.3456, 12.34}, {0.29, 0.29}};
    for (const auto& [x, esperado] : cortes) EXPECT_NEAR(invoices::TruncaDuasCasas(x), esperado, 1e-9) << x;
}

// One row worked out by hand: goods 90 after an item discount of 10, in a note of products 700 with a
// discount of 30 and expenses of 15; ICMS 18 %, IPI 10 %, PIS, COFINS and ST credited, DIFAL 3.
TEST(InvoicesPrimeiraGeracaoItem, CostOfARowTakesTheShareOnGoodsPlusDiscountCutToHundredths) {
    const std::map<std::string, double> linha{
        {"VALOR_MERCADORIA", 90}, {"VALOR_DESCONTO_ITEM", 10}, {"TOTAL_PRODUTOS_NOTA", 700}, {"DESCONTOS_NOTA", 30},
        {"DESPESAS_ACESSORIAS_NOTA", 15}, {"VALOR_FRETE", 5}, {"CREDITA_IPI", 1}, {"IPI", 10}, {"VALOR_IPI", 9},
        {"CREDITA_ICMS", 1}, {"ICMS", 18}, {"CREDITA_PIS", 1}, {"VALOR_PIS_NFE", 1.65}, {"CREDITA_COFINS", 1},
        {"VALOR_COFINS_NFE", 7.6}, {"CREDITA_ICMS_ST", 1}, {"VALOR_ICMS_ST", 4}, {"VALOR_DIFERENCIAL_ALIQUOTA", 3}};
    const auto& v1 = invoices::PoliticaItemPrimeiraGeracao();
    // Share 14.28 (not 14.29): discount 4.28, expenses 2.14; ICMS on 100 - 4.28 = 95.72 gives 17.23.
    LinhaMapa a(linha);
    EXPECT_DOUBLE_EQ(invoices::motor::CustoLinha(a, v1, {}), 83.38);
    // The current generation takes the goods value alone, untruncated: another cost for the same row.
    EXPECT_DOUBLE_EQ(invoices::motor::CustoLinha(a, invoices::motor::PoliticaAtual(), {}), 75.31);
    // A full reduction leaves no reduced base: the credit is taken on the unreduced base; half of it halves
    // the credit (8.61).
    LinhaMapa cheia(linha), metade(linha);
    cheia.valores["REDUCAO_ICMS"] = 100;
    metade.valores["REDUCAO_ICMS"] = 50;
    EXPECT_DOUBLE_EQ(invoices::motor::CustoLinha(cheia, v1, {}), 83.38);
    EXPECT_DOUBLE_EQ(invoices::motor::CustoLinha(metade, v1, {}), 92.00);
    // Without products the share is 0.
    LinhaMapa semProdutos(linha);
    semProdutos.valores["TOTAL_PRODUTOS_NOTA"] = 0;
    EXPECT_DOUBLE_EQ(invoices::motor::CustoLinha(semProdutos, v1, {}), invoices::r2(100 + 9 - 9 - 18 - 1.65 - 7.6 + 5 + 4 + 3));
}

TEST(InvoicesPrimeiraGeracaoItem, TheAreaInstallsTheItemFormBehindTheHeadersInterface) {
    CenarioItemV1 v;
    invoices::InstalaFabricaItemPrimeiraGeracao({});
    invoices::RegistraArea();
    v.insereItem();
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        invoices::FormularioItemPrimeiraGeracao* item = f.ItemForm();
        ASSERT_NE(item, nullptr);
        EXPECT_NE(dynamic_cast<TF_Nota_Entrada_Detalhe_Item*>(item), nullptr);
        EXPECT_EQ(invoices::F_Nota_Entrada_Detalhe_Item, dynamic_cast<TF_Nota_Entrada_Detalhe_Item*>(item));
        EXPECT_EQ(item->Tela()->Caption(), "Detalhes Item Entrada");
        EXPECT_NE(item->Tela()->FindComponent("DBEdit29"), nullptr);
        EXPECT_NE(item->Tela()->FindComponent("TS_Importacao"), nullptr);
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItem, ShowLocksAClosedNoteAndExitDropsTheRow) {
    CenarioItemV1 v;
    v.insereItem();
    v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            EXPECT_FALSE(it.B_Novo->Enabled());
            EXPECT_FALSE(it.B_Grava->Enabled());
            EXPECT_TRUE(it.DBEdit3->ReadOnly);
            EXPECT_FALSE(it.cbTipoAplicacao->Enabled());
            // The clerk's typing does not reach the locked value, and "&Sair" drops the row without asking.
            ui::user::type(it, "DBEdit3", "99");
            ui::user::press(it, "B_Sair");
            EXPECT_NE(it.ModalResult(), ui::mrNone);
        });
        EXPECT_EQ(f.Q_Item_Entrada.State(), data::DataSetState::Browse);
        EXPECT_FALSE(f.Q_Item_Entrada.UpdatesPending());
        EXPECT_DOUBLE_EQ(f.Q_Item_Entrada.FieldByName("VALOR_UNITARIO_ITEM").AsFloat(), 10);
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItem, ShowByCountryStockAndOrigin) {
    CenarioItemV1 v;
    v.insereItem({{"QUANTIDADE_CAIXA", 2}, {"PERCENTUAL_DESCONTO_ITEM", 5}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        // Brazil, a stock note: the ICMS tabs and the credit boxes, quantities kept; a short form.
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            EXPECT_FALSE(it.TabIVA->TabVisible);
            EXPECT_TRUE(it.TS_ICMS->TabVisible);
            EXPECT_TRUE(it.cbIcms->Visible());
            EXPECT_EQ(it.GroupBox2->Height, 113);
            EXPECT_TRUE(it.DBEdit13->Enabled());
            EXPECT_EQ(it.Height, 510);
        });
        // A lower tab (of an import category) makes it tall.
        v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            EXPECT_TRUE(it.TS_Importacao->TabVisible);
            EXPECT_EQ(it.Height, 742);
        });
    });
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 0 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // An installation abroad: only the IVA tax tab, no credit boxes (the list reads the country as it opens).
    v.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
    v.fechaLista();
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            EXPECT_TRUE(it.TabIVA->TabVisible);
            for (ui::TabSheet* t : {it.TS_ICMS, it.TS_ICMSST, it.TS_IPI, it.TS_PISCOFINS, it.TS_ISS}) EXPECT_FALSE(t->TabVisible);
            EXPECT_EQ(it.PageControl4->ActivePage(), it.TabIVA);
            for (ui::Control* c : std::initializer_list<ui::Control*>{it.cbIcms, it.cbIpi, it.cbPis, it.cbCofins, it.CBICMSST,
                                                                      it.cbxDifAliquota, it.DBEdit9})
                EXPECT_FALSE(c->Visible());
            EXPECT_EQ(it.GroupBox2->Height, 45);
        });
    });
    v.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = NULL");
    v.fechaLista();
    // No stock (the invoice's category keeps none), no orders, no reports, no ICMS transfer: quantities,
    // unit value and discounts zeroed and locked.
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 0 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            for (const char* c : {"QUANTIDADE_CAIXA", "QUANTIDADE_CONVERSAO", "QUANTIDADE_UND", "VALOR_UNITARIO_ITEM",
                                  "PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM"})
                EXPECT_DOUBLE_EQ(q.FieldByName(c).AsFloat(), 0) << c;
            for (ui::Control* c : std::initializer_list<ui::Control*>{it.DBEdit19, it.DBEdit13, it.DBEdit3, it.DBEdit12, it.DBEdit17})
                EXPECT_FALSE(c->Enabled());
        });
    });
    // Origin 'R' (stored so): the upper area locked, batches only modified, and the batch update writes the
    // validity only.
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ORIGEM = 'R' WHERE SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", kNota}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            EXPECT_FALSE(it.Panel1->Enabled());
            EXPECT_FALSE(it.b_AdicionaLote->Enabled());
            EXPECT_FALSE(it.b_ExcluiLote->Enabled());
            EXPECT_TRUE(it.b_ModificaLote->Enabled());
            const std::string texto = it.Upd_LoteValidade.ModifySQL.Text();
            EXPECT_NE(texto.find("SET DATA_VALIDADE = :DATA_VALIDADE"), std::string::npos);
            EXPECT_EQ(texto.find("QUANTIDADE"), std::string::npos);
        });
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItem, SaveRefusesWithholdingWithoutTypesAndDirectApplicationFollowsTheDistribution) {
    CenarioItemV1 v;
    v.noBrasil();
    v.insereItem({{"APLICACAO_DIRETA", 1}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            // Unticking direct application while distribution rows exist is refused and stays ticked.
            v.s().execute("INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                          " CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) VALUES (87001, 1, 8701, 8701)");
            it.Q_Objeto_Custo_Empenho.Close();
            it.Q_Objeto_Custo_Empenho.Open();
            v.c.agente.expectMessage(ui::mtError,
                                     "Não é possível desabilitar esta opção, pois existe uma ou mais distribuições "
                                     "financeiras relacionadas !",
                                     {ui::mrOk}, ui::mrOk);
            ui::user::press(it, "cbTipoAplicacao");
            EXPECT_TRUE(it.cbTipoAplicacao->Checked());
            EXPECT_DOUBLE_EQ(q.FieldByName("APLICACAO_DIRETA").AsFloat(), 1);
            // Leaving the material of the changed row locked the box of a direct-application item.
            EXPECT_FALSE(it.cbTipoAplicacao->Enabled());
            // Its distribution row takes the item's value, so that the item may be left.
            v.s().execute("UPDATE KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET VALOR = 100 WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = 87001");
            // The withholding box without tax and service type: nothing is posted.
            clica(it, "chkPossuiContribuicao");
            ASSERT_TRUE(it.chkPossuiContribuicao->Checked());
            v.c.agente.expectMessage(ui::mtWarning,
                                     "Atenção! Esta Nota exige que seja informado o Tipo Imposto e Tipo Serviço do item "
                                     "da Nota de Entrada!",
                                     {ui::mrOk}, ui::mrOk);
            ui::user::press(it, "B_Grava");
            EXPECT_TRUE(it.Visible());
            EXPECT_EQ(q.State(), data::DataSetState::Edit);
            EXPECT_EQ(v.s().scalar("SELECT PREV_POSSUI_CONTRIBUICAO FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8701").isNull(), true);
        });
        // A new item: ticked, the distribution tab shows; unticked without distribution rows, it hides.
        v.s().execute("DELETE FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = 87001");
        ui::user::tab(f, "TabSheetItens");
        v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& form) {
            auto& it = dynamic_cast<TF_Nota_Entrada_Detalhe_Item&>(form);
            EXPECT_TRUE(escreve(it, "DBEdit1", "8701"));
            ui::user::press(it, "cbTipoAplicacao");
            EXPECT_TRUE(it.cbTipoAplicacao->Checked());
            EXPECT_TRUE(it.TabSheet2->TabVisible);
            ui::user::press(it, "cbTipoAplicacao");
            EXPECT_FALSE(it.cbTipoAplicacao->Checked());
            EXPECT_FALSE(it.TabSheet2->TabVisible);
            v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(it, "B_Sair");
        });
        ui::user::press(f, "b_add_item");
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItem, IntermediateSaveRefusesACiapBaseNotBelowTheUnitValue) {
    CenarioItemV1 v;
    // Asset control: a changed initial asset code saves the item in between.
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.insereItem({{"VALOR_BASE_CIAP_BEM", 10}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            bool antes = false;
            const data::DataSetEvent original = q.BeforePost;
            q.BeforePost = [&](data::DataSet& d) {
                antes = true;
                if (original) original(d);
            };
            // "Gerar CIAP" shows the CIAP base; entering the initial asset code proposes the next free one.
            clica(it, "cbGerarCIAP");
            EXPECT_TRUE(passa(it, "DBEdit34"));
            const std::string proposto = q.FieldByName("CODIGO_BEM_INICIAL").AsString();
            ASSERT_FALSE(proposto.empty());
            v.c.agente.expectMessage(ui::mtError,
                                     "ATENÇÃO! O valor ICMS unitário do CIAP 10,00 (Aba Patrimônio) deve ser menor que o "
                                     "valor unitário do item 10,00",
                                     {ui::mrOk}, ui::mrOk);
            EXPECT_FALSE(escreve(it, "DBEdit34", "7001"));
            EXPECT_EQ(q.State(), data::DataSetState::Edit);
            EXPECT_TRUE(v.s().scalar("SELECT CODIGO_BEM_INICIAL FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8701").isNull());
            // Below the unit value the row is stored without the item query's own events, which come back after.
            // The code put back leaves without a save; the base below the unit value, a new code saves.
            EXPECT_TRUE(escreve(it, "DBEdit34", proposto));
            EXPECT_TRUE(escreve(it, "DBValorCredito", "4"));
            EXPECT_TRUE(escreve(it, "DBEdit34", "7002"));
            EXPECT_FALSE(antes);
            EXPECT_TRUE(static_cast<bool>(q.BeforePost));
            EXPECT_EQ(q.State(), data::DataSetState::Edit);
            EXPECT_DOUBLE_EQ(v.s().scalar("SELECT VALOR_BASE_CIAP_BEM FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8701").asDouble(), 4);
            q.BeforePost = original;
            // No instalments generated: unticked, the form may be left.
            clica(it, "cbGerarCIAP");
        });
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItem, DiscountAboveTheGrossIsZeroedAndTheNoteDiscountFollowsTheOtherItems) {
    CenarioItemV1 v;
    v.insereItem();
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            // 10 x 10 = 100: 100 passes, 100.01 does not.
            EXPECT_TRUE(escreve(it, "DBEdit17", "100"));
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_DESCONTO_ITEM").AsFloat(), 100);
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_MERCADORIA").AsFloat(), 0);
            v.c.agente.expectMessage(ui::mtWarning, "O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços.",
                                     {ui::mrOk}, ui::mrOk);
            escreve(it, "DBEdit17", "100,01");
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_DESCONTO_ITEM").AsFloat(), 0);
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_MERCADORIA").AsFloat(), 100);
            // The note's discount edit only while the other items carry no discount.
            EXPECT_TRUE(escreve(it, "DBEdit17", "7"));
            EXPECT_TRUE(f.DBEdit8->Enabled());
            EXPECT_DOUBLE_EQ(v.r().FieldByName("DESCONTOS").AsFloat(), 7);
            v.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                          " VALOR_DESCONTO_ITEM) VALUES (8702, 1, 8702, 3)");
            EXPECT_TRUE(escreve(it, "DBEdit17", "0"));
            EXPECT_TRUE(escreve(it, "DBEdit17", "7"));
            EXPECT_FALSE(f.DBEdit8->Enabled());
            EXPECT_DOUBLE_EQ(v.r().FieldByName("DESCONTOS").AsFloat(), 10);
        });
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItem, AverageCostOverAComplementNoteAndAChainThatComesBack) {
    CenarioItemV1 v;
    v.insereItem({{"QUANTIDADE_UND", 4}});
    // Note 87 complements note 1 (same supplier), and note 1 names note 87 back: the walk stops.
    v.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE,"
                  " CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA, TOTAL_PRODUTOS, NOTA_COMPLEMENTO, SERIE_COMPLEMENTO)"
                  " SELECT 87, CODIGO_EMPRESA, 870087, '1', CODIGO_FORNECEDOR, 1, 20, NOTA_ENTRADA, SERIE"
                  "   FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    v.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                  " QUANTIDADE_UND, VALOR_MERCADORIA) VALUES (8709, 87, 8701, 0, 20)");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            // This note's 100 plus the complement's 20, over the first note's stock quantity 4 (the exit of "Outras
            // Despesas" works the average cost out again).
            EXPECT_TRUE(passa(it, "DBEdit9"));
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_UNITARIO").AsFloat(), 30);
            v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = 870087, SERIE_COMPLEMENTO = '1'"
                          " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
            EXPECT_TRUE(passa(it, "DBEdit9"));
            EXPECT_GT(q.FieldByName("VALOR_UNITARIO").AsFloat(), 0);
        });
    });
    // Stock quantity 0 (as stored, the quantity the form shows) divides by 1.
    v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = NULL WHERE SEQUENCIAL_NOTA_ENTRADA IN (1, 87)");
    v.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET QUANTIDADE_UND = 0 WHERE SEQUENCIAL_ITEM_ENTRADA = 8701");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            EXPECT_TRUE(passa(it, "DBEdit9"));
            EXPECT_DOUBLE_EQ(f.Q_Item_Entrada.FieldByName("VALOR_UNITARIO").AsFloat(), 100);
        });
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItem, MaterialExitRefusesUnknownAndWithoutStockRoomAndInformsBlocked) {
    CenarioItemV1 v;
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        ui::user::tab(f, "TabSheetItens");
        v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& form) {
            auto& it = dynamic_cast<TF_Nota_Entrada_Detalhe_Item&>(form);
            data::Query& q = f.Q_Item_Entrada;
            ASSERT_EQ(q.State(), data::DataSetState::Insert);
            const auto material = [&](const char* codigo) {
                ui::user::type(it, "DBEdit1", codigo);
                ui::user::key(it, "Tab");
            };
            v.c.agente.expectMessage(ui::mtError, "Código Informado não é um material cadastrado!", {ui::mrOk}, ui::mrOk);
            material("99999");
            EXPECT_EQ(it.ActiveControl(), it.DBEdit1);
            v.c.agente.expectMessage(ui::mtError, "Este material não possui almoxarifado !", {ui::mrOk}, ui::mrOk);
            material("8703");
            // A blocked material informs and goes on to its stock room.
            v.c.agente.expectMessage(ui::mtInformation, "Código informado pertence a um material Bloqueado, verifique!",
                                     {ui::mrOk}, ui::mrOk);
            material("8702");
            EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_ALMOXARIFADO").AsFloat(), 8701);
            EXPECT_EQ(q.FieldByName("NOME_MATERIAL").AsString(), "CORDA");
            v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(it, "B_Sair");
        });
        ui::user::press(f, "b_add_item");
        EXPECT_EQ(v.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE CODIGO_MATERIAL = 8702").asInt(), 0);
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItem, CfopExitNeedsCreditBaseAndTypeAndKeepsTheUsersOnAnUnchangedCfop) {
    CenarioItemV1 v;
    v.noBrasil();
    for (const char* sql : {
             "INSERT INTO KORVA_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'AQUISICAO'), (2, 'OUTRA')",
             "INSERT INTO KORVA_FIS.BASE_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_BASE_CREDITO) VALUES (1102, 2), (1102, 1),"
             " (2102, 1)",
             "INSERT INTO KORVA_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'BASICO')",
             "INSERT INTO KORVA_FIS.TIPO_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_CREDITO) VALUES (1102, 1), (2102, 1)",
         })
        v.s().execute(sql);
    v.insereItem({{"CODIGO_NATUREZA_OPERACAO", 1202}, {"CODIGO_BASE_CREDITO", 2}, {"CODIGO_TIPO_CREDITO", 1}});
    // The company and the supplier in the same state.
    v.estados("MT", "MT");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            // A CFOP without credit base and type clears the four fields.
            ui::user::tab(it, "TabSheet10");
            v.c.agente.expectMessage(ui::mtError,
                                     "É necessário parametrizar a Base de Crédito e o Tipo de Crédito no cadastro de "
                                     "Natureza de Operação, para o CFOP 1202! Por favor, verifique!",
                                     {ui::mrOk}, ui::mrOk);
            digita(it, "DBEdit18", "1202");
            EXPECT_TRUE(q.FieldByName("CODIGO_BASE_CREDITO").IsNull());
            EXPECT_TRUE(q.FieldByName("CODIGO_TIPO_CREDITO").IsNull());
            // A new CFOP takes the lowest codes; the same CFOP again keeps what the user chose.
            EXPECT_TRUE(digita(it, "DBEdit18", "1102"));
            EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_BASE_CREDITO").AsFloat(), 1);
            EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_TIPO_CREDITO").AsFloat(), 1);
            EXPECT_EQ(q.FieldByName("DESCRICAO_BASE_CREDITO").AsString(), "AQUISICAO");
            ui::user::tab(it, "TabSheet13");
            EXPECT_TRUE(digita(it, "DBEdit49", "2"));
            EXPECT_TRUE(digita(it, "DBEdit18", "1102"));
            EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_BASE_CREDITO").AsFloat(), 2);
        });
    });
    // The supplier of another state: an inside-the-state CFOP is refused, one from outside passes.
    v.estados("MT", "SP");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            ui::user::tab(it, "TabSheet10");
            v.c.agente.expectMessage(ui::mtError, "Não pode utilizar este CFOP, pois não é Fora do Estado!", {ui::mrOk}, ui::mrOk);
            EXPECT_FALSE(digita(it, "DBEdit18", "1102"));
            EXPECT_TRUE(digita(it, "DBEdit18", "2102"));
        });
    });
    // An invoice of a freight category lets it pass.
    v.frete(1);
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            ui::user::tab(it, "TabSheet10");
            EXPECT_TRUE(digita(it, "DBEdit18", "1102"));
            EXPECT_TRUE(it.tbDifal->TabVisible == false);
            // Letters typed into the ICMS CST are dropped.
            ui::user::tab(it, "TabSheet10");
            ui::user::type(it, "DBEdit20", "");
            ui::user::key(it, "x");
            ui::user::key(it, "5");
            EXPECT_EQ(it.DBEdit20->Text(), "5");
        });
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItem, IcmsCstChangeTicksTheStockCreditsOnceAndTheCodeDecidesTheReduction) {
    CenarioItemV1 v;
    v.noBrasil();
    for (const char* sql : {
             "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO,"
             " SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('000', 'TRIBUTADA', 1, 0, 1, 0),"
             " ('040', 'ISENTA', 2, 0, 0, 0)",
             "UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CREDITA_ICMS = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
         })
        v.s().execute(sql);
    v.insereItem({{"REDUCAO_ICMS", 10}, {"ICMS", 18}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            // Without a code the show zeroed the reduction.
            EXPECT_DOUBLE_EQ(q.FieldByName("REDUCAO_ICMS").AsFloat(), 0);
            // Set under the form: the reduction's edit opens only with a code that reduces, and this is what
            // the code's exit must keep.
            q.FieldByName("REDUCAO_ICMS").SetAsFloat(10);
            ui::user::tab(it, "TabSheet10");
            EXPECT_TRUE(digita(it, "DBEdit20", "000"));
            EXPECT_EQ(q.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").AsString(), "TRIBUTADA");
            EXPECT_DOUBLE_EQ(q.FieldByName("CREDITA_ICMS").AsFloat(), 1);
            EXPECT_DOUBLE_EQ(q.FieldByName("CREDITA_ICMS_ST").AsFloat(), 0);
            EXPECT_TRUE(it.DBEdit16->Enabled());
            EXPECT_DOUBLE_EQ(q.FieldByName("REDUCAO_ICMS").AsFloat(), 10);
            // A second exit without a change leaves the user's boxes alone.
            clica(it, "cbIcms");
            ASSERT_DOUBLE_EQ(q.FieldByName("CREDITA_ICMS").AsFloat(), 0);
            EXPECT_TRUE(digita(it, "DBEdit20", "000"));
            EXPECT_DOUBLE_EQ(q.FieldByName("CREDITA_ICMS").AsFloat(), 0);
            // A code that is not taxed zeroes and locks the reduction and unticks the credit.
            EXPECT_TRUE(digita(it, "DBEdit20", "040"));
            EXPECT_FALSE(it.DBEdit16->Enabled());
            EXPECT_DOUBLE_EQ(q.FieldByName("REDUCAO_ICMS").AsFloat(), 0);
            EXPECT_DOUBLE_EQ(q.FieldByName("CREDITA_ICMS").AsFloat(), 0);
            // An unknown code is refused on the ICMS tab.
            // Told by the release box the change takes back, then by the exit's own check.
            for (int vez = 0; vez < 2; ++vez)
                v.c.agente.expectMessage(ui::mtError,
                                         "Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!",
                                         {ui::mrOk}, ui::mrOk);
            digita(it, "DBEdit20", "999");
            EXPECT_EQ(it.PageControl4->ActivePage(), it.TS_ICMS);
        });
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItem, CloseRefusesABatchTotalOffTheStockQuantityAndDropsEmptyBatchesWhenEqual) {
    CenarioItemV1 v;
    v.insereItem({{"UTILIZA_LOTE_VALIDADE", "S"}});
    // The item's batch flag is its material's: leaving the material edit of a changed item reads it again.
    v.s().execute("UPDATE KORVA_MAT.MATERIAL SET UTILIZA_LOTE_VALIDADE = 'S' WHERE CODIGO_MATERIAL = 8701");
    v.s().execute("INSERT INTO KORVA_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, QUANTIDADE) VALUES"
                  " (87001, 8701, 6), (87002, 8701, 0)");
    const auto lotes = [&] {
        return v.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.LOTE_VALIDADE WHERE SEQUENCIAL_ITEM_ENTRADA = 8701").asInt();
    };
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        data::Query& q = f.Q_Item_Entrada;
        // A modal form's close runs its checks once the user's turn is over, so each close ends a turn.
        v.editaItem(
            f,
            [&](TF_Nota_Entrada_Detalhe_Item& it) {
                EXPECT_TRUE(it.TabLoteValidade->TabVisible);
                // 6 in batches against 10 in stock: refused, the form stays with the row in edit.
                v.c.agente.expectMessage(ui::mtError, "Quantidade da Nota divergente da Quantidade do Lote!", {ui::mrOk},
                                         ui::mrOk);
                v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& form) {
                    EXPECT_TRUE(form.Visible());
                    EXPECT_EQ(q.State(), data::DataSetState::Edit);
                    EXPECT_EQ(lotes(), 2);
                    // 10.0001 is still off: the totals are compared exactly.
                    v.s().execute("UPDATE KORVA_MAT.LOTE_VALIDADE SET QUANTIDADE = 10.0001 WHERE ID_LOTE_VALIDADE = 87001");
                    v.c.agente.expectMessage(ui::mtError, "Quantidade da Nota divergente da Quantidade do Lote!", {ui::mrOk},
                                             ui::mrOk);
                    v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& form2) {
                        // Equal totals: the empty batch goes at once, then the usual question of the item the clerk
                        // changed in "Outras Despesas".
                        v.s().execute("UPDATE KORVA_MAT.LOTE_VALIDADE SET QUANTIDADE = 10 WHERE ID_LOTE_VALIDADE = 87001");
                        EXPECT_TRUE(escreve(form2, "DBEdit9", "5"));
                        v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                                 {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
                        ui::user::press(form2, "B_Sair");
                    });
                    ui::user::press(form, "B_Sair");
                });
                ui::user::press(it, "B_Sair");
            },
            false);
        EXPECT_EQ(lotes(), 1);
        EXPECT_EQ(q.State(), data::DataSetState::Browse);
    });
    v.limpo();
}

namespace {

const char* const kCstsImpostos[] = {
    "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO,"
    " SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('000', 'TRIBUTADA', 1, 0, 1, 0),"
    " ('010', 'COM ST', 1, 1, 0, 0), ('040', 'ISENTA', 2, 0, 0, 0)",
    "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
    " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) VALUES ('50', 'COM CREDITO', 'E', 1, 0, 1)",
};

}  // namespace

// The release boxes: the base box hands the ICMS value back to the computation from the typed base; a
// freight change takes back all six; the ISS box needs base and rate; formats 1 and 2 of the retained
// ST make it the item's ST value.
TEST(InvoicesPrimeiraGeracaoItem, ReleaseBoxesFreeTheirValuesAndDriverChangesTakeThemBack) {
    CenarioItemV1 v;
    v.noBrasil();
    for (const char* sql : kCstsImpostos) v.s().execute(sql);
    v.s().execute("INSERT INTO KORVA_FIS.VW_FORMATO_ICMS_ST_RETIDO (CODIGO, DESCRICAO) VALUES (1, 'COM APROVEITAMENTO'),"
                  " (2, 'APURADO NA ENTRADA'), (3, 'OUTRO FORMATO')");
    v.insereItem({{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ICMS", 18}, {"BASE_CALCULO_ICMS", 100}, {"VALOR_ICMS_NFE", 18},
                  {"LIBERADO_VALOR_ICMS_NFE", 1}, {"VALOR_FRETE", 0}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            ASSERT_TRUE(it.chkLiberadoICMS->Checked());
            EXPECT_TRUE(it.DBEdit43->ReadOnly);
            // The user ticks the base box: the value box goes, the base edit opens.
            ui::user::tab(it, "TabSheet10");
            ui::user::press(it, "chkLiberadaBaseICMS");
            EXPECT_FALSE(it.chkLiberadoICMS->Checked());
            EXPECT_DOUBLE_EQ(q.FieldByName("LIBERADO_VALOR_ICMS_NFE1").AsFloat(), 0);
            EXPECT_DOUBLE_EQ(q.FieldByName("TRIBUTACAO_ALTERADA_MANUAL").AsFloat(), 1);
            EXPECT_FALSE(it.DBEdit43->ReadOnly);
            // A typed base gives the value at the rate, the base itself is kept.
            EXPECT_TRUE(digita(it, "DBEdit43", "50"));
            EXPECT_DOUBLE_EQ(q.FieldByName("BASE_CALCULO_ICMS").AsFloat(), 50);
            EXPECT_NEAR(q.FieldByName("VALOR_ICMS_NFE").AsFloat(), 9, 1e-9);
            // Freight: every release goes and base and value are computed again.
            EXPECT_TRUE(digita(it, "DBEdit46", "10"));
            EXPECT_FALSE(it.chkLiberadaBaseICMS->Checked());
            EXPECT_DOUBLE_EQ(q.FieldByName("TRIBUTACAO_ALTERADA_MANUAL").AsFloat(), 0);
            EXPECT_NE(q.FieldByName("BASE_CALCULO_ICMS").AsFloat(), 50);
            EXPECT_NEAR(q.FieldByName("VALOR_ICMS_NFE").AsFloat(), q.FieldByName("BASE_CALCULO_ICMS").AsFloat() * 0.18, 1e-9);
            // ISS without a base: the box does not stay.
            EXPECT_TRUE(escreve(it, "DBEdit58", "0"));
            EXPECT_TRUE(escreve(it, "DBEdit59", "5"));
            clica(it, "chkLiberadoISS");
            EXPECT_FALSE(it.chkLiberadoISS->Checked());
            EXPECT_TRUE(escreve(it, "DBEdit58", "100"));
            clica(it, "chkLiberadoISS");
            EXPECT_TRUE(it.chkLiberadoISS->Checked());
            EXPECT_FALSE(it.DBEdit60->ReadOnly);
            // Retained ST: formats 1 and 2 copy the retained value, another format does not (tried first, on an
            // item without an ST value).
            struct Formato {
                const char *formato, *retido;
                double st;
            };
            const Formato formatos[] = {{"OUTRO FORMATO", "7", 0}, {"COM APROVEITAMENTO", "7", 7}, {"APURADO NA ENTRADA", "8", 8}};
            for (const Formato& k : formatos) {
                EXPECT_TRUE(escreve(it, "DBLCBFormatoICMSST", k.formato));
                EXPECT_TRUE(escreve(it, "DbEdtValorSAproveitamentoICMSST", k.retido));
                EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_ICMS_ST").AsFloat(), k.st) << k.formato;
            }
        });
    });
    v.limpo();
}

// What the codes say, case by case, through the form's recomputation.
TEST(InvoicesPrimeiraGeracaoItem, RecomputationFollowsTheCodesTheCiapNoteAndAClosedNote) {
    CenarioItemV1 v;
    v.noBrasil();
    for (const char* sql : kCstsImpostos) v.s().execute(sql);
    v.insereItem({{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ICMS", 18}, {"BASE_CALCULO_ICMS", 100}, {"VALOR_ICMS_NFE", 18},
                  {"SITUACAO_TRIBUTARIA_PIS", "70"}, {"ALIQUOTA_PERCENTUAL_PIS", 1.65}, {"VALOR_PIS_NFE", 1.65},
                  {"LIBERADO_VALOR_PIS_NFE", 1}, {"BASE_CALCULO_ICMS_ST_RETIDO", 50}, {"ALIQUOTA_ICMS_ST_RETIDO", 12}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            // A PIS/COFINS code of type 2 zeroes rates and values, released or not.
            EXPECT_DOUBLE_EQ(q.FieldByName("ALIQUOTA_PERCENTUAL_PIS").AsFloat(), 0);
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_PIS_NFE").AsFloat(), 0);
            // ST with credit: the credit group opens and the retained fields are zeroed.
            ui::user::tab(it, "TabSheet10");
            EXPECT_TRUE(digita(it, "DBEdit20", "010"));
            EXPECT_TRUE(it.GBAproveitamentoCreditoICMSST->Enabled());
            EXPECT_FALSE(it.GBSemAproveitamentoCreditoICMSST->Enabled());
            EXPECT_DOUBLE_EQ(q.FieldByName("BASE_CALCULO_ICMS_ST_RETIDO").AsFloat(), 0);
            EXPECT_DOUBLE_EQ(q.FieldByName("ALIQUOTA_ICMS_ST_RETIDO").AsFloat(), 0);
            EXPECT_DOUBLE_EQ(q.FieldByName("CREDITA_ICMS_ST").AsFloat(), 1);
        });
    });
    // A CIAP note (its category's) leaves the ICMS block alone.
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CREDITO_CIAP = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            ui::user::tab(it, "TabSheet10");
            const double antes = q.FieldByName("VALOR_ICMS_NFE").AsFloat();
            EXPECT_TRUE(digita(it, "DBEdit4", "7"));
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_ICMS_NFE").AsFloat(), antes);
            EXPECT_NE(antes, 7);
        });
    });
    // A closed note: nothing moves.
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CREDITO_CIAP = 0 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            ui::user::tab(it, "TabSheet10");
            const double antes = q.FieldByName("VALOR_ICMS_NFE").AsFloat();
            EXPECT_TRUE(digita(it, "DBEdit4", "12"));
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_ICMS_NFE").AsFloat(), antes);
            EXPECT_NE(antes, 12);
            // "&Sair" on a closed note drops the row without asking.
            ui::user::press(it, "B_Sair");
            EXPECT_NE(it.ModalResult(), ui::mrNone);
        });
    });
    v.limpo();
}

// The credit base must be one the CFOP allows; the injunction takes the highlighted ICMS and the poverty
// fund out of the PIS/COFINS bases by the code's flags or, without an exception, the company's.
TEST(InvoicesPrimeiraGeracaoItem, CreditBaseOfTheCfopAndTheInjunctionsBasesWithoutIcms) {
    CenarioItemV1 v;
    v.noBrasil();
    for (const char* sql : {
             "INSERT INTO KORVA_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'AQUISICAO'), (2, 'OUTRA')",
             "INSERT INTO KORVA_FIS.BASE_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_BASE_CREDITO) VALUES (1102, 1)",
             "INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, LIMINAR_EXCLUIR_ICMS_BASE_PIS) VALUES"
             " (8701, 'LIMINAR LTDA', 1)",
             "UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_FORNECEDOR = 8701 WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
         })
        v.s().execute(sql);
    v.insereItem({{"CODIGO_NATUREZA_OPERACAO", 1102}, {"CODIGO_BASE_CREDITO", 2}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            ui::user::tab(it, "TabSheet13");
            v.c.agente.expectMessage(ui::mtError, "Base de Crédito não permitido para o CFOP 1102! ", {ui::mrOk}, ui::mrOk);
            digita(it, "DBEdit49", "2");
            EXPECT_TRUE(q.FieldByName("DESCRICAO_BASE_CREDITO").IsNull() || q.FieldByName("DESCRICAO_BASE_CREDITO").AsString().empty());
            EXPECT_TRUE(digita(it, "DBEdit49", "1"));
            EXPECT_EQ(q.FieldByName("DESCRICAO_BASE_CREDITO").AsString(), "AQUISICAO");
            EXPECT_TRUE(digita(it, "DBEdit49", ""));
            EXPECT_TRUE(q.FieldByName("DESCRICAO_BASE_CREDITO").IsNull());
            // Bases of 100 with 18 highlighted and 2 of poverty fund.
            q.FieldByName("VALOR_ICMS_DESTACADO_NFE").SetAsFloat(18);
            q.FieldByName("DIFAL_VALOR_COMBATE_POBREZA").SetAsFloat(2);
            struct Caso {
                double excecao, icmsPis, fecpCofins;
                double empresaIcmsPis, empresaIcmsCofins;
                double mercadoria, pis, cofins;
            };
            const Caso casos[] = {
                {1, 1, 1, 0, 0, 100, 82, 98},   // the code's flags: ICMS off PIS, fund off COFINS
                {0, 1, 1, 1, 1, 100, 82, 82},   // no exception: the company's flags
                {0, 0, 0, 1, 1, 10, 0, 0},      // never below 0
            };
            for (const Caso& k : casos) {
                q.FieldByName("POSSUI_EXCECAO_BASE_PIS_COFINS").SetAsFloat(k.excecao);
                q.FieldByName("DEDUZ_ICMS_BASE_PIS").SetAsFloat(k.icmsPis);
                q.FieldByName("DEDUZ_ICMS_BASE_COFINS").SetAsFloat(0);
                q.FieldByName("DEDUZ_FECP_BASE_PIS").SetAsFloat(0);
                q.FieldByName("DEDUZ_FECP_BASE_COFINS").SetAsFloat(k.fecpCofins);
                v.s().execute("UPDATE KORVA_FIS.EMPRESA SET DEDUZ_ICMS_PIS = :A, DEDUZ_ICMS_COFINS = :B",
                              {{"A", k.empresaIcmsPis}, {"B", k.empresaIcmsCofins}});
                // The base routine case by case (the recomputation hands it the row's goods, expenses, discount
                // and freight).
                it.CalculaBasePisCofinsSemIcms(k.mercadoria, 0, 0, 0);
                EXPECT_DOUBLE_EQ(q.FieldByName("BASE_CALCULO_PIS").AsFloat(), k.pis) << k.excecao << " " << k.mercadoria;
                EXPECT_DOUBLE_EQ(q.FieldByName("BASE_CALCULO_COFINS").AsFloat(), k.cofins) << k.excecao << " " << k.mercadoria;
            }
        });
    });
    v.limpo();
}

// The rate-difference and DIFAL fields are named by their own labels, on the tabs the screen names.
TEST(InvoicesPrimeiraGeracaoItem, DifalFieldsCarryTheirCaptionsOnTheNamedTabs) {
    CenarioItemV1 v;
    v.insereItem();
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            EXPECT_EQ(it.FindComponent("tbDifal"), it.tbDifal);
            EXPECT_EQ(it.FindComponent("TabIVA"), it.TabIVA);
            const std::pair<ui::Control*, const char*> campos[] = {
                {it.DBEdit37, "Aliq. ICMS Interno"},
                {it.edtDifaBaseCalcUFTermino, "Base Calc. UF Término"},
                {it.edtDifaPercentualPartilha, "Percentual Partilha"},
                {it.edtAliquotaReducaoUfDest, "Alíq. Redução UF Término"},
                {it.edtDifaAliquotaInterEstadual, "Alíquota InterEstadual"},
                {it.edtDifaValorICMSInicio, "Valor ICMS Início"},
                {it.edtDifaValorICMSDestino, "Valor ICMS Término"},
                {it.edtDifaPercentualPobreza, "% Combate Pobreza"},
                {it.edtDifaValorCombatePobreza, "Valor Combate Pobreza"},
                {it.edtDifaAliquotaUFDestino, "Alíquota UF Término"},
                {it.Edt_AliquotaEstadoOrigem, "Alíquota Origem"},
            };
            for (auto [campo, caption] : campos) {
                EXPECT_EQ(ui::captionOf(*campo), caption) << campo->Name();
                bool rotulado = false;
                for (ui::Control* c : campo->Parent()->Controls())
                    if (auto* l = dynamic_cast<ui::Label*>(c); l && l->FocusControl == campo) rotulado = true;
                EXPECT_TRUE(rotulado) << campo->Name();
            }
            EXPECT_EQ(it.edtDifaBaseCalcUFTermino->Parent(), it.tbDifal);
            // The rate difference of the ICMS tab is its own group, the internal and origin rates in it.
            ASSERT_NE(it.gbDiferencialAliquota, nullptr);
            EXPECT_EQ(it.gbDiferencialAliquota->Caption(), "Diferencial de Alíquota");
            EXPECT_EQ(it.gbDiferencialAliquota->Parent(), it.TS_ICMS);
            for (ui::Control* c : std::initializer_list<ui::Control*>{it.DBEdit37, it.Edt_AliquotaEstadoOrigem, it.DBEdit45,
                                                                      it.DBEditBASEDIFERENCIAL})
                EXPECT_EQ(c->Parent(), it.gbDiferencialAliquota) << c->Name();
        });
    });
    v.limpo();
}

// The DIFAL tab only for CFOPs from other states and abroad; its split for the single-base form with a
// destination reduction, for the other form when rate plus fund reach 100 %, and without a destination
// rate.
TEST(InvoicesPrimeiraGeracaoItem, DifalTabByCfopAndTheSplitOfEachForm) {
    CenarioItemV1 v;
    v.noBrasil();
    for (const char* sql : kCstsImpostos) v.s().execute(sql);
    // The three CFOPs carry their credit base and type.
    for (const char* sql : {
             "INSERT INTO KORVA_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'AQUISICAO')",
             "INSERT INTO KORVA_FIS.BASE_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_BASE_CREDITO) VALUES (1102, 1), (2102, 1),"
             " (3102, 1)",
             "INSERT INTO KORVA_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'BASICO')",
             "INSERT INTO KORVA_FIS.TIPO_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_CREDITO) VALUES (1102, 1), (2102, 1),"
             " (3102, 1)",
         })
        v.s().execute(sql);
    v.insereItem({{"VALOR_MERCADORIA", 1000}, {"BASE_CALCULO_ICMS", 1000}, {"FORMA_CALCULO_DIFAL", "U"}});
    // The item keeps the form it stores (the invoice's category asks for occurrence reports).
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITAR_BOLETIM_OCORRENCIA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // A freight note takes a CFOP of any state; the supplier is of another state.
    v.frete(1);
    v.estados("MT", "SP");
    // One turn in the item form on the stored item, which keeps the calculation form it stores: the rates
    // typed on the DIFAL tab, and a look at the values.
    using Taxas = std::function<void(double, double, double, double, double)>;
    using Valor = std::function<double(const char*)>;
    const auto turno = [&](const char* forma, const std::function<void(TF_Nota_Entrada_Detalhe_Item&, const Taxas&, const Valor&)>& t) {
        v.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET FORMA_CALCULO_DIFAL = :F WHERE SEQUENCIAL_ITEM_ENTRADA = 8701", {{"F", forma}});
        v.altera([&](TF_Nota_Entrada_Detalhe& f) {
            v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
                data::Query& q = f.Q_Item_Entrada;
                const Taxas taxas = [&](double destino, double inter, double partilha, double pobreza, double reducao) {
                    const std::pair<const char*, double> edicoes[] = {{"edtDifaAliquotaUFDestino", destino},
                                                                      {"edtDifaAliquotaInterEstadual", inter},
                                                                      {"edtDifaPercentualPartilha", partilha},
                                                                      {"edtDifaPercentualPobreza", pobreza},
                                                                      {"edtAliquotaReducaoUfDest", reducao}};
                    for (const auto& [edicao, taxa] : edicoes)
                        EXPECT_TRUE(escreve(it, edicao, data::FloatToStr(taxa))) << edicao;
                };
                t(it, taxas, [&](const char* c) { return q.FieldByName(c).AsFloat(); });
            });
        });
    };
    turno("U", [&](TF_Nota_Entrada_Detalhe_Item& it, const Taxas& taxas, const Valor& valor) {
        const std::pair<const char*, bool> cfops[] = {{"1102", false}, {"2102", true}, {"3102", true}};
        for (const auto& [cfop, aba] : cfops) {
            EXPECT_TRUE(escreve(it, "DBEdit18", cfop)) << cfop;
            EXPECT_EQ(it.tbDifal->TabVisible, aba) << cfop;
        }
        // Single base, 18 % against 12 % with a 10 % reduction: base 1000 kept, 162 - 120 = 42 split 60/40.
        taxas(18, 12, 60, 2, 10);
        clica(it, "btnCalculoDifal");
        EXPECT_DOUBLE_EQ(valor("DIFAL_BASE_ICMS_DESTINO"), 1000);
        EXPECT_DOUBLE_EQ(valor("DIFAL_VALOR_ICMS_DESTINO"), 25.2);
        EXPECT_DOUBLE_EQ(valor("DIFAL_VALOR_ICMS_INICIO"), 16.8);
        EXPECT_DOUBLE_EQ(valor("DIFAL_VALOR_COMBATE_POBREZA"), 18);
    });
    // The other form, as the item stores it.
    turno("D", [&](TF_Nota_Entrada_Detalhe_Item& it, const Taxas& taxas, const Valor& valor) {
        EXPECT_TRUE(escreve(it, "DBEdit18", "3102"));
        // 95 % plus a fund of 10 %: the gross-up takes 95 % alone; a share of 0 is 100.
        taxas(95, 12, 0, 10, 0);
        clica(it, "btnCalculoDifal");
        EXPECT_DOUBLE_EQ(valor("DIFAL_PERCENTUAL_PARTILHA"), 100);
        EXPECT_DOUBLE_EQ(valor("DIFAL_BASE_ICMS_DESTINO"), 17600);
        EXPECT_DOUBLE_EQ(valor("DIFAL_VALOR_COMBATE_POBREZA"), 100);
        EXPECT_DOUBLE_EQ(valor("DIFAL_VALOR_ICMS_DESTINO"), 16500);
        EXPECT_DOUBLE_EQ(valor("DIFAL_VALOR_ICMS_INICIO"), 0);
        EXPECT_EQ(invoices::F_Nota_Entrada_Detalhe->Q_Item_Entrada.FieldByName("FORMA_CALCULO_DIFAL").AsString(), "D");
        // A destination rate above 100 % grosses up by itself: 792 / (1 - 1.2); exactly 100 % keeps the
        // reduced base, 1000 - 120 less 10 %.
        const std::pair<double, double> acima[] = {{120, -3960}, {100, 792}};
        for (const auto& [destino, base] : acima) {
            taxas(destino, 12, 100, 0, 10);
            clica(it, "btnCalculoDifal");
            EXPECT_DOUBLE_EQ(valor("DIFAL_BASE_ICMS_DESTINO"), base) << destino;
            EXPECT_DOUBLE_EQ(valor("DIFAL_VALOR_ICMS_DESTINO"), data::RedondaValores(destino / 100 * base, 2) - 120) << destino;
        }
        // No destination rate: the four values go and the user is told.
        taxas(0, 12, 100, 2, 0);
        v.c.agente.expectMessage(ui::mtWarning, "A Alíquota UF Término não foi informada.\rPor Favor Verifique!", {ui::mrOk},
                                 ui::mrOk);
        clica(it, "btnCalculoDifal");
        for (const char* c :
             {"DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO", "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_VALOR_COMBATE_POBREZA"})
            EXPECT_DOUBLE_EQ(valor(c), 0) << c;
    });
    // The rate difference and its value follow a changed internal rate; the same rate again does nothing.
    // The material has its fiscal classification.
    v.s().execute("UPDATE KORVA_MAT.MATERIAL SET ID_CLASSIFICACAO_FISCAL = 1 WHERE CODIGO_MATERIAL = 8701");
    turno("U", [&](TF_Nota_Entrada_Detalhe_Item& it, const Taxas&, const Valor& valor) {
        // A purchase from another state opens the internal rate (the code's exit works the situation out).
        EXPECT_TRUE(escreve(it, "DBEdit18", "2102"));
        EXPECT_TRUE(escreve(it, "DBEdit20", "000"));
        EXPECT_TRUE(escreve(it, "Edt_AliquotaEstadoOrigem", "12"));
        EXPECT_TRUE(escreve(it, "DBEdit37", "18"));
        EXPECT_DOUBLE_EQ(valor("DIFERENCIAL_ALIQUOTA"), 6);
        EXPECT_DOUBLE_EQ(valor("VALOR_DIFERENCIAL_ALIQUOTA"), 60);
        // Set under the form: the value's edit stays closed on this screen.
        invoices::F_Nota_Entrada_Detalhe->Q_Item_Entrada.FieldByName("VALOR_DIFERENCIAL_ALIQUOTA").SetAsFloat(1);
        EXPECT_TRUE(passa(it, "DBEdit37"));
        EXPECT_DOUBLE_EQ(valor("VALOR_DIFERENCIAL_ALIQUOTA"), 1);
    });
    v.limpo();
}

// Abroad: a changed IVA base or a typed tax marks the taxation as manual; the rubric cannot be left
// empty.
TEST(InvoicesPrimeiraGeracaoItem, IvaTabMarksManualTaxationAndNeedsARubric) {
    CenarioItemV1 v;
    for (const char* sql : kCstsImpostos) v.s().execute(sql);
    // A company abroad, whose national currency is not the invoice's real (the demo names the real
    // as its national one): the tax keeps its cents.
    v.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860, MOEDA_NACIONAL = NULL");
    v.insereItem({{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ICMS", 10}, {"BASE_CALCULO_ICMS", 100}, {"VALOR_ICMS_NFE", 10}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            // The exits run by hand: abroad, leaving the material edit of the row the show changed (it fills the
            // item's empty values) tells that the material has no IVA parameters and puts the focus back on it,
            // and a material with them locks these edits, so no clerk gets to them.
            q.FieldByName("TRIBUTACAO_ALTERADA_MANUAL").SetAsFloat(0);
            it.DBEditBaseIVA->DoEnter();
            it.DBEditBaseIVA->DoExit();
            EXPECT_DOUBLE_EQ(q.FieldByName("TRIBUTACAO_ALTERADA_MANUAL").AsFloat(), 0);
            it.DBEditBaseIVA->DoEnter();
            q.FieldByName("BASE_CALCULO_ICMS").SetAsFloat(200);
            it.DBEditBaseIVA->DoExit();
            EXPECT_DOUBLE_EQ(q.FieldByName("TRIBUTACAO_ALTERADA_MANUAL").AsFloat(), 1);
            // Abroad the tax is contained in its base: 200 - 200 / 1.10.
            EXPECT_NEAR(q.FieldByName("VALOR_ICMS_NFE").AsFloat(), 18.18, 1e-9);
            q.FieldByName("TRIBUTACAO_ALTERADA_MANUAL").SetAsFloat(0);
            it.DBEditImpostoIVA->DoEnter();
            q.FieldByName("VALOR_ICMS_NFE").SetAsFloat(21);
            it.DBEditImpostoIVA->DoExit();
            EXPECT_DOUBLE_EQ(q.FieldByName("TRIBUTACAO_ALTERADA_MANUAL").AsFloat(), 1);
            // The rubric: a code gives its description; empty is refused silently.
            it.DBEditRubro->DoEnter();
            it.DBEditRubro->DoExit();
            EXPECT_EQ(q.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").AsString(), "TRIBUTADA");
            q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").Clear();
            EXPECT_THROW(it.DBEditRubro->DoExit(), ui::EAbort);
            EXPECT_TRUE(q.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").IsNull());
            // From a taxed code to an untaxed one the book observation's handler runs: unticked, its values go.
            q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("000");
            q.FieldByName("IMPRIME_OBS_LIVROS").SetAsFloat(0);
            q.FieldByName("IMPRIME_OBS_VALOR_ICMS").SetAsFloat(5);
            it.DBEditRubro->DoEnter();
            q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("040");
            it.DBEditRubro->DoExit();
            EXPECT_DOUBLE_EQ(q.FieldByName("IMPRIME_OBS_VALOR_ICMS").AsFloat(), 0);
            EXPECT_FALSE(it.DBEditObsValor->Enabled());
        });
    });
    // A closed note still recomputes through the rubric, but the observation box stays disabled. Its edits
    // are read-only and the material's exit bounces as above: the rubric's entry and exit run by hand.
    v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            it.DBEditRubro->DoEnter();
            it.DBEditRubro->DoExit();
            EXPECT_FALSE(it.dbCheckImprimeObsLivros->Enabled());
            ui::user::press(it, "B_Sair");
            EXPECT_NE(it.ModalResult(), ui::mrNone);
        });
    });
    v.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = NULL");
    v.limpo();
}

// With materials coded by supplier the look-up lists this supplier's materials and the uncoded ones,
// blocked rows red; the pick runs the material exit. The supplier's code finds its material.
TEST(InvoicesPrimeiraGeracaoItem, MaterialLookUpBySupplierAndTheSuppliersCode) {
    CenarioItemV1 v;
    for (const char* sql : {
             "UPDATE KORVA.CONFIG_KORVA SET UTILIZA_MATERIAL_FORNECEDOR = 1",
             "INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (8702, 'OUTRO')",
             "INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO) VALUES"
             " (8704, 'ARAME', 'UN', 'B')",
             // The note's own supplier codes 8701; another supplier 8702.
             "INSERT INTO KORVA_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR)"
             " SELECT 8701, CODIGO_FORNECEDOR, 'SG-1' FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
             "INSERT INTO KORVA_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES"
             " (8702, 8702, 'CD-9')",
         })
        v.s().execute(sql);
    shell::forms::F_PesquisaGlobal2 = ui::createForm<shell::forms::TF_PesquisaGlobal2>(nullptr);
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& form) {
            auto& it = dynamic_cast<TF_Nota_Entrada_Detalhe_Item&>(form);
            data::Query& q = f.Q_Item_Entrada;
            std::map<std::string, ui::Color> cores;
            v.c.agente.expectForm("TF_PesquisaGlobal2", [&](ui::Form&) {
                auto* p = shell::forms::F_PesquisaGlobal2;
                ui::DBGrid* g = p->DBGrid1;
                g->Paint();
                int codigo = -1;
                for (std::size_t i = 0; i < g->Columns.size(); ++i)
                    if (g->Columns[i].FieldName == "Código") codigo = int(i);
                ASSERT_GE(codigo, 0);
                for (int r = 1; r <= g->RowCount(); ++r) cores[g->CellText(r, codigo)] = g->CellStyle(r, 1).Font.color;
                ASSERT_TRUE(p->Query.Locate("Código", data::Variant(8701.0)));
                ui::user::press(*p, "B_OK");
            });
            clica(it, "b_fornecedor");
            EXPECT_TRUE(cores.count("8701"));
            EXPECT_TRUE(cores.count("8704"));
            EXPECT_FALSE(cores.count("8702"));
            EXPECT_EQ(cores["8704"], ui::clRed);
            EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_MATERIAL").AsFloat(), 8701);
            EXPECT_EQ(q.FieldByName("NOME_MATERIAL").AsString(), "SAL GROSSO");
            // The supplier's code.
            EXPECT_TRUE(escreve(it, "DBEdit1", ""));
            EXPECT_TRUE(escreve(it, "Edit1", "SG-1"));
            EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_MATERIAL").AsFloat(), 8701);
            EXPECT_EQ(q.FieldByName("CODIGO_MATERIAL_FORNECEDOR").AsString(), "SG-1");
            v.c.agente.expectMessage(ui::mtError, "Código Material Fornecedor não Cadastrado !", {ui::mrOk}, ui::mrOk);
            escreve(it, "Edit1", "CD-9");
            v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(it, "B_Sair");
        });
        ui::user::tab(f, "TabSheetItens");
        ui::user::press(f, "b_add_item");
    });
    shell::forms::F_PesquisaGlobal2->Free();
    shell::forms::F_PesquisaGlobal2 = nullptr;
    v.limpo();
}

// Abroad a material's IVA parameters give CFOP, rubric and rate and lock those edits; the next item the
// same form opens starts with them free again, and a material without parameters is told, kept and
// leaves them editable.
TEST(InvoicesPrimeiraGeracaoItem, MaterialExitAbroadTakesTheIvaParameters) {
    CenarioItemV1 v;
    for (const char* sql : kCstsImpostos) v.s().execute(sql);
    for (const char* sql : {
             "UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860",
             "INSERT INTO KORVA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES"
             " (8799, 'COMPRA IVA', 'DE', 'E')",
             "UPDATE KORVA_MAT.MATERIAL SET IVA_CODIGO_CFOP = 8799, IVA_RUBRO = '000', IVA_INCISO = 'A', IVA_CAIXA = '12',"
             " IVA_ALIQUOTA = 10 WHERE CODIGO_MATERIAL = 8701",
         })
        v.s().execute(sql);
    const auto travados = [](TF_Nota_Entrada_Detalhe_Item& it) {
        return std::vector<ui::Control*>{it.DBEdit18, it.DBEditRubro, it.DBEditInciso, it.DBEditCasilla,
                                         it.DBEditBaseIVA, it.DBEditAliquotaIVA, it.DBEditImpostoIVA};
    };
    const auto saiSemGravar = [&](ui::Form& d) {
        v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                 {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
        ui::user::press(d, "B_Sair");
    };
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        ui::user::tab(f, "TabSheetItens");
        data::Query& q = f.Q_Item_Entrada;
        v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& form) {
            auto& it = dynamic_cast<TF_Nota_Entrada_Detalhe_Item&>(form);
            ui::user::type(it, "DBEdit1", "8701");
            ui::user::key(it, "Tab");
            EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_NATUREZA_OPERACAO").AsFloat(), 8799);
            EXPECT_EQ(q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), "000");
            EXPECT_EQ(q.FieldByName("IVA_INCISO").AsString(), "A");
            EXPECT_DOUBLE_EQ(q.FieldByName("ICMS").AsFloat(), 10);
            EXPECT_EQ(q.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").AsString(), "TRIBUTADA");
            for (ui::Control* c : travados(it)) EXPECT_FALSE(c->Enabled()) << c->Name();
            saiSemGravar(it);
        });
        ui::user::press(f, "b_add_item");
        // The next item, of a material without parameters: told, and the exit goes on to the stock room.
        v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& form) {
            auto& it = dynamic_cast<TF_Nota_Entrada_Detalhe_Item&>(form);
            for (ui::Control* c : travados(it)) EXPECT_TRUE(c->Enabled()) << c->Name();
            v.c.agente.expectMessage(ui::mtInformation, "Código informado pertence a um material Bloqueado, verifique!",
                                     {ui::mrOk}, ui::mrOk);
            v.c.agente.expectMessage(ui::mtError,
                                     "ATENÇÃO! \rO Produto informado 8702 - CORDA\r não possui Parametros IVA cadastrado para o "
                                     "mesmo! Por favor, verifique!",
                                     {ui::mrOk}, ui::mrOk);
            ui::user::type(it, "DBEdit1", "8702");
            ui::user::key(it, "Tab");
            EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_MATERIAL").AsFloat(), 8702);
            EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_ALMOXARIFADO").AsFloat(), 8701);
            for (ui::Control* c : travados(it)) EXPECT_TRUE(c->Enabled()) << c->Name();
            saiSemGravar(it);
        });
        ui::user::press(f, "b_add_item");
    });
    EXPECT_EQ(v.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt(), 0);
    v.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = NULL");
    v.limpo();
}

// The item's stock room against the one the note's physical reception used for the material.
TEST(InvoicesPrimeiraGeracaoItem, StockRoomDifferentFromThePhysicalReceptionIsRefused) {
    CenarioItemV1 v;
    for (const char* sql : {
             "INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (8701, 'SALINAS LTDA', 8701)",
             "UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_FORNECEDOR = 8701, NOTA_ENTRADA = 8701, SERIE = '1',"
             " DATA_EMISSAO = TO_DATE('05/03/2026', 'DD/MM/YYYY') WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
             "INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (8702, 'LATERAL', NULL)",
             "INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL) VALUES (87010, 8701)",
             "INSERT INTO KORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_NOTA_ENTRADA, SERIE, ID_ENTIDADE)"
             " SELECT 8701, CODIGO_EMPRESA, 8701, '1', 8701 FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
             "INSERT INTO KORVA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, CODIGO_PRODUTO,"
             " CODIGO_ALMOXARIFADO) VALUES (8701, 8701, 87010, 8702)",
         })
        v.s().execute(sql);
    v.insereItem({{"NOME_ALMOXARIFADO", "CENTRAL"}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            v.c.agente.expectMessage(ui::mtError,
                                     "O Almoxarifado: " + it.DBEdit11->Text() +
                                         " - CENTRAL está Divergente do Almoxarifado 8702 - LATERAL Informado nos Itens da "
                                         "Nota: 8701 Série: 1 Emitida Dia: 05/03/2026 Por Favor, Verifique o Almoxarifado!",
                                     {ui::mrOk}, ui::mrOk);
            // The check the distribution's "Adiciona" runs after saving the item.
            EXPECT_THROW(it.ValidaNotaAlmoxarifado(), ui::EAbort);
            q.FieldByName("CODIGO_ALMOXARIFADO").SetAsFloat(8702);
            EXPECT_TRUE(it.ValidaNotaAlmoxarifado());
        });
    });
    v.limpo();
}

// The value, rate and quantity exits take back the releases of the taxes they drive; the stock-credit
// boxes write their columns and the average cost follows; the tax tabs focus their code.
TEST(InvoicesPrimeiraGeracaoItem, ExitsTakeBackTheirReleasesAndStockCreditsDriveTheCost) {
    CenarioItemV1 v;
    v.noBrasil();
    for (const char* sql : kCstsImpostos) v.s().execute(sql);
    v.s().execute("INSERT INTO KORVA_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO) VALUES"
                  " (8701, 'CX', 12)");
    v.insereItem({{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ICMS", 18}, {"BASE_CALCULO_ICMS", 100}, {"VALOR_ICMS_NFE", 18},
                  {"CODIGO_UNIDADE_MEDIDA", "CX"}, {"TRIBUTACAO_ALTERADA_MANUAL", 1}, {"LIBERADO_VALOR_IPI_NFE", 1},
                  {"CREDITA_ICMS", 0}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            auto marcadas = [&] {
                int n = 0;
                for (ui::DBCheckBox* c : {it.chkLiberadaBaseICMS, it.chkLiberadoICMS, it.chkLiberadoIPI, it.chkLiberadoPIS,
                                          it.chkLiberadoCOFINS, it.chkLiberadoISS})
                    n += c->Checked() ? 1 : 0;
                return n;
            };
            ASSERT_TRUE(it.chkLiberadaBaseICMS->Checked());
            // The ICMS rate takes back the ICMS value's release only; retyping the same rate keeps the base's.
            EXPECT_TRUE(passa(it, "DBEdit4"));
            EXPECT_TRUE(it.chkLiberadaBaseICMS->Checked());
            // The IPI value of the goods takes back base ICMS, ICMS and IPI.
            EXPECT_TRUE(escreve(it, "DBEdit15", "5"));
            EXPECT_EQ(marcadas(), 0);
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_TOTAL").AsFloat(), 105);
            // The quantity in boxes of 12: the stock quantity follows, and the releases go.
            clica(it, "chkLiberadaBaseICMS");
            ASSERT_TRUE(it.chkLiberadaBaseICMS->Checked());
            EXPECT_TRUE(escreve(it, "DBEdit13", "2"));
            EXPECT_DOUBLE_EQ(q.FieldByName("QUANTIDADE_UND").AsFloat(), 24);
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_MERCADORIA").AsFloat(), 20);
            EXPECT_EQ(marcadas(), 0);
            // "Não Considerar Desconto nos Impostos" also starts every tax over.
            clica(it, "chkLiberadaBaseICMS");
            ASSERT_TRUE(it.chkLiberadaBaseICMS->Checked());
            clica(it, "cbNaoConsideraDesconto");
            EXPECT_EQ(marcadas(), 0);
            // The ICMS credit box: its column and a lower average cost (20 less 18 % of 20, over 24).
            const double antes = q.FieldByName("VALOR_UNITARIO").AsFloat();
            ASSERT_FALSE(it.cbIcms->Checked());
            clica(it, "cbIcms");
            EXPECT_DOUBLE_EQ(q.FieldByName("CREDITA_ICMS").AsFloat(), 1);
            EXPECT_LT(q.FieldByName("VALOR_UNITARIO").AsFloat(), antes);
            // The tax tabs put the focus on their code.
            const std::pair<ui::TabSheet*, ui::Control*> abas[] = {
                {it.TS_IPI, it.DBEdit38}, {it.TS_PISCOFINS, it.DBEdit51}, {it.TS_ISS, it.DBEdit58}, {it.TS_ICMS, it.DBEdit20}};
            for (const auto& [aba, alvo] : abas) {
                ui::user::tab(it, aba->Name());
                EXPECT_EQ(it.ActiveControl(), alvo) << aba->Caption();
            }
        });
    });
    v.limpo();
}

// A stock quantity the user types (report items that do not ship loose) is a plain edit without the
// box quantity; a service item has its details typed.
TEST(InvoicesPrimeiraGeracaoItem, ShowTypedStockQuantityAndServiceDetails) {
    CenarioItemV1 v;
    v.s().execute("UPDATE KORVA_MAT.MATERIAL SET TIPO_MATERIAL = 'S' WHERE CODIGO_MATERIAL = 8701");
    v.insereItem({{"QUANTIDADE_CAIXA", 3}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            EXPECT_TRUE(it.DBTxtQdtEstoque->ReadOnly);
            EXPECT_TRUE(it.vCalculaQtdeEstoque);
            EXPECT_TRUE(it.DBMemo1->Enabled());
        });
    });
    // A material (no service: leaving a changed service item asks for its cost distribution), on a category
    // whose stock quantity is typed, under the billing method that types it (read as the list opens).
    v.s().execute("UPDATE KORVA_MAT.MATERIAL SET TIPO_MATERIAL = 'M' WHERE CODIGO_MATERIAL = 8701");
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET INFORMAR_QTDE_AUX_MOV_ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.s().execute("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_M'");
    v.fechaLista();
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            EXPECT_FALSE(it.DBTxtQdtEstoque->ReadOnly);
            EXPECT_FALSE(it.vCalculaQtdeEstoque);
            EXPECT_FALSE(it.DBEdit19->Visible());
            EXPECT_TRUE(f.Q_Item_Entrada.FieldByName("QUANTIDADE_CAIXA").IsNull());
            // The typed stock quantity is not derived from the purchase quantity.
            EXPECT_TRUE(escreve(it, "DBTxtQdtEstoque", "7"));
            EXPECT_TRUE(escreve(it, "DBEdit13", "3"));
            EXPECT_DOUBLE_EQ(f.Q_Item_Entrada.FieldByName("QUANTIDADE_UND").AsFloat(), 7);
        });
    });
    v.limpo();
}

// A new item's material brings its fiscal data and, by the company's parameters, its cost discount
// (none when the product replaces PIS/COFINS).
TEST(InvoicesPrimeiraGeracaoItem, MaterialExitCopiesFiscalDataAndTheCostDiscount) {
    CenarioItemV1 v;
    for (const char* sql : {
             "INSERT INTO KORVA_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM) VALUES (8701, '2501.00.19')",
             "UPDATE KORVA_MAT.MATERIAL SET ID_CLASSIFICACAO_FISCAL = 8701, DESTACA_IPI_BASE_CALCULO_ICMS = 1"
             " WHERE CODIGO_MATERIAL = 8701",
             "INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, SUBSTITUICAO_PIS_COFINS)"
             " VALUES (87010, 8701, 'KG', 0), (87020, 8702, 'UN', 1)",
             "DELETE FROM KORVA_MAT.PARAMETRO_MATERIAIS",
             "INSERT INTO KORVA_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, DESCONTO_AUTOMATICO_CUSTO, PERCENTUAL_DESCONTO_CUSTO)"
             " SELECT CODIGO_EMPRESA, 1, 3.5 FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
         })
        v.s().execute(sql);
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& form) {
            auto& it = dynamic_cast<TF_Nota_Entrada_Detalhe_Item&>(form);
            data::Query& q = f.Q_Item_Entrada;
            EXPECT_TRUE(escreve(it, "DBEdit1", "8701"));
            EXPECT_EQ(q.FieldByName("CODIGO_NCM").AsString(), "2501.00.19");
            EXPECT_EQ(q.FieldByName("NCM").AsString(), "25010019");
            EXPECT_DOUBLE_EQ(q.FieldByName("ID_CLASSIFICACAO_FISCAL").AsFloat(), 8701);
            EXPECT_DOUBLE_EQ(q.FieldByName("DESTACA_IPI_BASE_CALCULO_ICMS").AsFloat(), 1);
            EXPECT_DOUBLE_EQ(q.FieldByName("percentual_desconto").AsFloat(), 3.5);
            EXPECT_EQ(q.FieldByName("UNIDADE_ENTRADA").AsString(), "KG");
            v.c.agente.expectMessage(ui::mtInformation, "Código informado pertence a um material Bloqueado, verifique!",
                                     {ui::mrOk}, ui::mrOk);
            escreve(it, "DBEdit1", "8702");
            EXPECT_DOUBLE_EQ(q.FieldByName("percentual_desconto").AsFloat(), 0);
            v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(it, "B_Sair");
        });
        ui::user::tab(f, "TabSheetItens");
        ui::user::press(f, "b_add_item");
    });
    v.limpo();
}

// The CFOP look-up offers the entry CFOPs of the kind the states ask for; a freight note every one.
TEST(InvoicesPrimeiraGeracaoItem, CfopLookUpByTheStatesOfCompanyAndSupplier) {
    CenarioItemV1 v;
    v.noBrasil();
    v.s().execute("INSERT INTO KORVA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES"
                  " (8791, 'ZZ DENTRO', 'DE', 'E'), (8792, 'ZZ FORA', 'FE', 'E'), (8793, 'ZZ EXTERIOR', 'EI', 'E'),"
                  " (8794, 'ZZ SAIDA', 'DE', 'S')");
    shell::forms::F_PesquisaGlobal2 = ui::createForm<shell::forms::TF_PesquisaGlobal2>(nullptr);
    v.insereItem();
    // The states of the invoice's company and supplier and its category's freight mark, as stored; the
    // look-up of the item opened afresh on them.
    const auto lista = [&](const std::string& ufEmpresa, const std::string& ufParceiro, int frete) {
        v.estados(ufEmpresa, ufParceiro);
        v.frete(frete);
        std::vector<std::string> nomes;
        v.altera([&](TF_Nota_Entrada_Detalhe& f) {
            v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
                v.c.agente.expectForm("TF_PesquisaGlobal2", [&](ui::Form&) {
                    data::Query& q = shell::forms::F_PesquisaGlobal2->Query;
                    for (q.First(); !q.Eof(); q.Next())
                        if (q.Fields(0).AsString().rfind("ZZ ", 0) == 0) nomes.push_back(q.Fields(0).AsString());
                    ui::user::press(*shell::forms::F_PesquisaGlobal2, "B_Cancela");
                });
                clica(it, "b_cfop");
            });
        });
        return nomes;
    };
    EXPECT_EQ(lista("MT", "MT", 0), std::vector<std::string>{"ZZ DENTRO"});
    EXPECT_EQ(lista("MT", "SP", 0), std::vector<std::string>{"ZZ FORA"});
    EXPECT_EQ(lista("MT", "EX", 0), std::vector<std::string>{"ZZ EXTERIOR"});
    EXPECT_EQ(lista("MT", "SP", 1), (std::vector<std::string>{"ZZ DENTRO", "ZZ EXTERIOR", "ZZ FORA"}));
    shell::forms::F_PesquisaGlobal2->Free();
    shell::forms::F_PesquisaGlobal2 = nullptr;
    v.limpo();
}

// Saving an item first rereads the header's distribution totals of the invoice, as the current form does.
TEST(InvoicesPrimeiraGeracaoItem, SaveRereadsTheHeadersCostTotalOfTheInvoice) {
    CenarioItemV1 v;
    v.insereItem();
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(
            f,
            [&](TF_Nota_Entrada_Detalhe_Item& it) {
                f.Q_Total_Custo.Close();
                ui::user::press(it, "B_Grava");
                EXPECT_TRUE(f.Q_Total_Custo.Active());
                EXPECT_DOUBLE_EQ(f.Q_Total_Custo.ParamByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), kNota);
            },
            false);
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItem, AnUnknownCstEndsItsExitOnItsTabWithoutRefusingTheExit) {
    CenarioItemV1 v;
    struct Caso {
        const char* campo;
        const char* descricao;  // null where this generation's item query has no description column
        const char* mensagem;
        int vezes;  // the release boxes the change takes back tell it too, before the exit's own check
        void (TF_Nota_Entrada_Detalhe_Item::*saida)();
        ui::TabSheet* TF_Nota_Entrada_Detalhe_Item::*aba;
    };
    const Caso casos[] = {
        {"CODIGO_SITUACAO_TRIBUTARIA", "DESCRICAO_SITUACAO_TRIBUTARIA",
         "Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!", 2, &TF_Nota_Entrada_Detalhe_Item::DBEdit20Exit,
         &TF_Nota_Entrada_Detalhe_Item::TS_ICMS},
        {"SITUACAO_TRIBUTARIA_IPI", nullptr,
         "Código Situação Tributária de IPI não cadastrado. Por Favor verifique!", 2, &TF_Nota_Entrada_Detalhe_Item::DBEdit38Exit,
         &TF_Nota_Entrada_Detalhe_Item::TS_IPI},
        {"SITUACAO_TRIBUTARIA_PIS", nullptr,
         "Código Situação Tributária de PIS/Cofins não cadastrado. Por Favor verifique!", 3,
         &TF_Nota_Entrada_Detalhe_Item::DBEdit51Exit, &TF_Nota_Entrada_Detalhe_Item::TS_PISCOFINS},
    };
    v.insereItem();
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            for (const Caso& k : casos) {
                SCOPED_TRACE(k.campo);
                // The exit run by hand: typed into, the code edit keeps the focus after its check, so a clerk cannot
                // show that the exit itself is not refused.
                it.PageControl4->SetActivePage(it.TS_ISS);
                if (k.descricao) q.FieldByName(k.descricao).SetAsString("ANTERIOR");
                q.FieldByName(k.campo).SetAsString("987");
                for (int vez = 0; vez < k.vezes; ++vez) v.c.agente.expectMessage(ui::mtError, k.mensagem, {ui::mrOk}, ui::mrOk);
                EXPECT_NO_THROW((it.*k.saida)());
                EXPECT_TRUE(v.c.agente.done());
                EXPECT_EQ(it.PageControl4->ActivePage(), it.*k.aba);
                // Nothing after the check ran: the description is the one the row had.
                if (k.descricao) {
                    EXPECT_EQ(q.FieldByName(k.descricao).AsString(), "ANTERIOR");
                }
            }
        });
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItem, TheImportTabKeepsTheDeclarationItsValuesTheIntermediaryAndTheAdditionsOnTheirOwnSubTabs) {
    CenarioItemV1 v;
    v.insereItem();
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            const std::vector<std::string> abas = {"Declaração de Importação", "Valores", "Intermediador", "Adição"};
            std::vector<std::string> vistas;
            for (ui::TabSheet* a : {it.TS_DeclaracaoImportacao, it.TS_ValoresImportacao, it.TS_Intermediador, it.TS_Adicao}) {
                ASSERT_NE(a, nullptr);
                EXPECT_EQ(a->Parent(), it.PageControlImportacao);
                vistas.push_back(a->Caption());
            }
            std::sort(vistas.begin(), vistas.end());
            std::vector<std::string> esperadas = abas;
            std::sort(esperadas.begin(), esperadas.end());
            EXPECT_EQ(vistas, esperadas);
            struct Caso {
                const char* nome;
                ui::TabSheet* aba;
                const char* coluna;
            };
            const Caso casos[] = {
                {"DBEdit62", it.TS_DeclaracaoImportacao, "NUMERO_DI"},
                {"DBEditAtoDrawback", it.TS_DeclaracaoImportacao, "NUMERO_ACDRAW"},
                {"cxDBDateEdit1", it.TS_DeclaracaoImportacao, "DATA_REGISTRO_DI"},
                {"DBEdit66", it.TS_DeclaracaoImportacao, "UF_DESEMBARACO"},
                {"DBEdit67", it.TS_DeclaracaoImportacao, "LOCAL_DESEMBARACO"},
                {"cxDBDateEdit2", it.TS_DeclaracaoImportacao, "DATA_DESEMBARACO"},
                {"DBEdtExportador", it.TS_DeclaracaoImportacao, "CODIGO_FORNECEDOR_EXPORTADOR"},
                {"DBEdit26", it.TS_ValoresImportacao, "BASE_CALCULO_IMPORTACAO"},
                {"DBEdit36", it.TS_ValoresImportacao, "DESPESAS_ADUANEIRAS"},
                {"DBEditImpostoImportacao", it.TS_ValoresImportacao, "VALOR_IMPOSTO_IMPORTACAO"},
                {"DBEdit64", it.TS_ValoresImportacao, "IOF"},
                {"DBIntermediador", it.TS_Intermediador, "IMPORT_ID_ENTIDADE_INTER"},
                {"DBEditValorAdicionalRenov", it.TS_Intermediador, "IMPORT_VALOR_ADICIONAL_RENOV"},
            };
            for (const Caso& k : casos) {
                auto* e = dynamic_cast<ui::DBEdit*>(it.FindComponent(k.nome));
                ASSERT_NE(e, nullptr) << k.nome;
                EXPECT_EQ(e->Parent(), k.aba) << k.nome;
                EXPECT_EQ(e->DataField(), k.coluna) << k.nome;
            }
            auto* tipo = dynamic_cast<ui::DBRadioGroup*>(it.FindComponent("cxDBRadioGroup2"));
            ASSERT_NE(tipo, nullptr);
            EXPECT_EQ(tipo->Parent(), it.TS_DeclaracaoImportacao);
            EXPECT_EQ(tipo->DataField(), "TIPO_DI");
            EXPECT_EQ(tipo->Items, (std::vector<std::string>{"Declaração de Importação", "Declaração Simplificada de Importação"}));
            EXPECT_EQ(tipo->Values, (std::vector<std::string>{"0", "1"}));
            auto* adicoes = dynamic_cast<ui::Control*>(it.FindComponent("gbAdicao"));
            ASSERT_NE(adicoes, nullptr);
            EXPECT_EQ(adicoes->Parent(), it.TS_Adicao);
        });
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItem, TheIcmsCodeEditTakesDigitsAndBackspaceOnly) {
    CenarioItemV1 v;
    v.noBrasil();
    v.insereItem();
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            // Typed after "12": what the edit shows then (Enter is the form's: it goes to the next field).
            ui::user::tab(it, "TabSheet10");
            const std::string codigo = it.DBEdit20->Text();
            for (const auto& [tecla, texto] : {std::pair{"a", "12"}, std::pair{"5", "125"}, std::pair{"\b", "1"},
                                               std::pair{" ", "12"}}) {
                ui::user::type(it, "DBEdit20", "12");
                ui::user::key(it, tecla);
                EXPECT_EQ(it.DBEdit20->Text(), texto) << int(tecla[0]);
            }
            ui::user::type(it, "DBEdit20", codigo);
            // The IPI and PIS/COFINS tabs, under the names their code checks bring forward.
            for (const char* aba : {"TabSheet12", "TabSheet13"}) {
                ui::user::tab(it, aba);
                EXPECT_EQ(it.PageControl4->ActivePage()->Name(), aba);
            }
        });
    });
    v.limpo();
}

// Leaving an item form or a header as its show left it asks nothing; a field the person changed asks.
TEST(InvoicesPrimeiraGeracaoItem, LeavingAnUnchangedItemAndHeaderAsksNothingAndAChangedOneAsks) {
    CenarioItemV1 v;
    v.insereItem();
    const auto servicos = [&] {
        const db::Value e = v.s().scalar("SELECT VALOR_SERVICO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        return e.isNull() ? std::string() : e.asString();
    };
    const std::string servicosGravados = servicos();
    v.abre();
    for (const bool muda : {false, true}) {
        SCOPED_TRACE(muda ? "changed" : "unchanged");
        ASSERT_TRUE(v.r().Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(kNota)));
        v.c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
            TF_Nota_Entrada_Detalhe& f = *invoices::F_Nota_Entrada_Detalhe;
            ASSERT_EQ(v.r().State(), data::DataSetState::Edit);
            ui::user::tab(f, "TabSheetItens");
            ui::user::pick(f, "DBGrid3", 1);
            ASSERT_DOUBLE_EQ(f.Q_Item_Entrada.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat(), kItem);
            v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& form) {
                ASSERT_EQ(f.Q_Item_Entrada.State(), data::DataSetState::Edit);
                if (muda) {
                    EXPECT_TRUE(escreve(form, "DBEdit9", "5"));
                    v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                             {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
                }
                ui::user::press(form, "B_Sair");
                EXPECT_NE(form.ModalResult(), ui::mrNone);
            });
            ui::user::press(f, "b_modifica_item");
            if (muda) {
                escreve(f, "DBEdit29", "5");
                v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                         {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            }
            ui::user::press(f, "B_Sair");
            EXPECT_NE(f.ModalResult(), ui::mrNone);
        });
        ui::user::press(*v.lista, "B_Altera");
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures())
                                       << testing::PrintToString(v.c.agente.pending());
    }
    EXPECT_TRUE(v.s().scalar("SELECT VALOR_ACRESCIMO FROM KORVA_MAT.ITEM_ENTRADA").isNull());
    EXPECT_EQ(servicos(), servicosGravados);
    EXPECT_NE(servicosGravados, "5");
    v.limpo();
}

// An item of an import invoice is saved only with its declaration: "Grava" refuses the first missing
// value and the item form shows it, its tabs brought forward; customs expenses and IOF of 0 pass.
TEST(InvoicesPrimeiraGeracaoItem, TheSaveOfAnImportItemRefusesTheFirstMissingDeclarationValueOnItsControl) {
    CenarioItemV1 v;
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    const std::map<std::string, db::Value> declaracao{
        {"TIPO_DI", 1},          {"NUMERO_DI", "DI-1"},     {"DATA_REGISTRO_DI", v.s().now() - 10}, {"ID_ENTIDADE_EXPORTADOR", 1},
        {"UF_DESEMBARACO", "SP"}, {"LOCAL_DESEMBARACO", "SANTOS"}, {"DATA_DESEMBARACO", v.s().now() - 8},
        {"BASE_CALCULO_IMPORTACAO", 500}, {"DESPESAS_ADUANEIRAS", 0}, {"IOF", 0}};
    v.insereItem(declaracao);
    struct Caso {
        const char* campo;
        const char* mensagem;
        const char* controle;
        const char* aba;
        bool zero;
    };
    const Caso casos[] = {
        {"IOF", "Para nota de importação é necessário informar o imposto sobre operações financeiras (IOF)!", "DBEdit64",
         "TS_ValoresImportacao", false},
        {"DESPESAS_ADUANEIRAS", "Para nota de importação é necessário informar o valor de despesas aduaneiras!", "DBEdit36",
         "TS_ValoresImportacao", false},
        {"BASE_CALCULO_IMPORTACAO", "Para nota de importação é necessário informar a base de Cálculo do Imposto de Importação!",
         "DBEdit26", "TS_ValoresImportacao", true},
        {"DATA_DESEMBARACO", "Para nota de importação é necessário informar a Data Desembaraco!", "cxDBDateEdit2",
         "TS_DeclaracaoImportacao", false},
        {"LOCAL_DESEMBARACO", "Para nota de importação é necessário informar o Local Desembaraço!", "DBEdit67",
         "TS_DeclaracaoImportacao", false},
        {"UF_DESEMBARACO", "Para nota de importação é necessário informar a UF Desembaraço!", "DBEdit66", "TS_DeclaracaoImportacao",
         false},
        {"ID_ENTIDADE_EXPORTADOR", "Código do exportador incorreto ou não informado!", "DBEdtExportador", "TS_DeclaracaoImportacao",
         false},
        {"DATA_REGISTRO_DI", "Para nota de importação é necessário informar a Data Registro DI!", "cxDBDateEdit1",
         "TS_DeclaracaoImportacao", false},
        {"NUMERO_DI", "Para nota de importação é necessário informar o Número DI!", "DBEdit62", "TS_DeclaracaoImportacao", false},
        {"TIPO_DI", "Para nota de importação é necessário informar o Tipo DI!", "cxDBRadioGroup2", "TS_DeclaracaoImportacao",
         false},
    };
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = *it.MainTable();
            // Emptied from the last to the first: each time the earliest missing value is the one refused.
            for (const Caso& k : casos) {
                SCOPED_TRACE(k.campo);
                for (const bool zero : {true, false}) {
                    if (zero && !k.zero) continue;
                    // Typed empty (or 0) into its control; the kind of declaration, a radio group, cannot be
                    // left empty by a click and is cleared under the form.
                    if (std::string(k.controle) != "cxDBRadioGroup2") {
                        escreve(it, k.controle, zero ? "0" : "");
                    } else {
                        if (q.State() == data::DataSetState::Browse) q.Edit();
                        q.FieldByName(k.campo).Clear();
                    }
                    v.c.agente.expectMessage(ui::mtWarning, k.mensagem, {ui::mrOk}, ui::mrOk);
                    ui::user::press(it, "B_Grava");
                    EXPECT_TRUE(it.Visible());
                    ASSERT_NE(it.ActiveControl(), nullptr);
                    EXPECT_EQ(it.ActiveControl()->Name(), k.controle);
                    EXPECT_EQ(it.PageControl1->ActivePage(), it.TS_Importacao);
                    EXPECT_EQ(it.PageControlImportacao->ActivePage()->Name(), k.aba);
                }
            }
        });
        // With every value given, customs expenses and IOF of 0 included, the item is saved.
        v.editaItem(
            f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
                ui::user::press(it, "B_Grava");
                EXPECT_NE(it.ModalResult(), ui::mrNone);
            },
            false);
    });
    v.limpo();
}

// An invoice whose last item carries a CFOP the supplier's state does not take: "Adiciona" tells so,
// as the copied CFOP is checked before the item form opens, and leaves no half-made item in the list.
TEST(InvoicesPrimeiraGeracaoItem, ANewItemWhoseCopiedCfopIsRefusedIsToldAndLeavesNoRowBehind) {
    CenarioItemV1 v;
    for (const char* sql : {
             "INSERT INTO KORVA_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'AQUISICAO')",
             "INSERT INTO KORVA_FIS.BASE_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_BASE_CREDITO) VALUES (1102, 1)",
             "INSERT INTO KORVA_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'BASICO')",
             "INSERT INTO KORVA_FIS.TIPO_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_CREDITO) VALUES (1102, 1)",
         })
        v.s().execute(sql);
    v.insereItem({{"CODIGO_NATUREZA_OPERACAO", 1102}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        ui::user::tab(f, "TabSheetItens");
        const int antes = f.Q_Item_Entrada.RecordCount();
        v.c.agente.expectMessage(ui::mtError, "Não pode utilizar este CFOP, pois não é Fora do Estado!", {ui::mrOk}, ui::mrOk);
        ui::user::press(f, "b_add_item");
        EXPECT_EQ(f.Q_Item_Entrada.State(), data::DataSetState::Browse);
        EXPECT_EQ(f.Q_Item_Entrada.RecordCount(), antes);
        EXPECT_EQ(f.DBGrid3->VisibleRows().size(), std::size_t(antes));
    });
    EXPECT_EQ(v.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt(), 1);
    v.limpo();
}

// The ICMS situation column of a saved item is its ICMS CST, as the clerk typed it.
TEST(InvoicesPrimeiraGeracaoItem, TheSavedItemsIcmsSituationIsItsIcmsCst) {
    CenarioItemV1 v;
    v.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO,"
                  " SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('040', 'ISENTA', 2, 0, 0, 0),"
                  " ('041', 'NAO TRIBUTADA', 2, 0, 0, 0)");
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 0, OBRIGATORIO_ORDEM_COMPRA = 0, CONTRATO_DESPESA = 0"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.insereItem({{"CODIGO_SITUACAO_TRIBUTARIA", "041"}, {"SITUACAO_TRIBUTARIA_ICMS", "040"}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(
            f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
                ui::user::press(it, "B_Grava");
                EXPECT_NE(it.ModalResult(), ui::mrNone);
            },
            false);
    });
    const auto r = v.s().query("SELECT CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_ICMS FROM KORVA_MAT.ITEM_ENTRADA"
                               " WHERE SEQUENCIAL_ITEM_ENTRADA = :I",
                               {{"I", kItem}});
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asString(), "041");
    EXPECT_EQ(r.rows[0][1].asString(), "041");
    v.limpo();
}

// The header keeps one item form and shows it for every item: the CFOP's exit refuses a CFOP whose credit
// base is not set up, and the item was stored with such a one (1202). The clerk clicks into the CFOP and
// leaves the item with "Sair"; opened again with "Modifica", nothing is asked as the item shows.
TEST(InvoicesPrimeiraGeracaoItem, TheItemFormForgetsTheFieldItLeftFocused) {
    CenarioItemV1 v;
    v.noBrasil();
    v.insereItem({{"CODIGO_NATUREZA_OPERACAO", 1202}});
    // The company and the supplier in the same state.
    v.estados("MT", "MT");
    int aberturas = 0;
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            ++aberturas;
            ui::user::tab(it, "TabSheet10");
            ui::Control* c = it.DBEdit18;
            ASSERT_TRUE(ui::user::reachable(c));
            ui::application().Dispatch(c, [c] { c->SetFocus(); });
        });
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item&) {
            ++aberturas;
            EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures()) << "nothing asked as the item shows";
        });
    });
    EXPECT_EQ(aberturas, 2);
    v.limpo();
}
