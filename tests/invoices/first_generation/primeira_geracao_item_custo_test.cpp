// The financial distribution of a first-generation item on the real list, header and item form: the
// balance of a line to the cent, adding with and without balance and the header discount's share,
// the line dialog's category-driven checks and account variants, the trip-expense import with its
// bound search and its one transaction, and the database's rebuild of the distribution.
#include <gtest/gtest.h>

#include <cmath>

#include <map>
#include <string>
#include <vector>

#include "tests/invoices/CenarioNotaEntrada.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "invoices/RegistroArea.h"
#include "invoices/rules/ReclassificacaoWebhook.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item_Despesa.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Routines.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe;
using invoices::TF_Nota_Entrada_Detalhe_Item;
using Dialogo = invoices::TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

const char* const kDialogo = "TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe";
const char* const kDespesas = "TF_Nota_Entrada_Detalhe_Item_Despesa";
constexpr double kItem = 8801;

using NoItem = std::function<void(TF_Nota_Entrada_Detalhe_Item&)>;

// Invoice 1 of the demo data with one item (material and stock room 8801, goods 100) of a category
// that spreads its items over cost objects; accounts 500 (with ledger account 50 of the invoice's
// company) and 600, cost objects 7 and 8.
struct CenarioCusto {
    Cenario c;
    invoices::TF_Nota_Entrada* lista = nullptr;
    double empresa = 0, fornecedor = 0;

    CenarioCusto() {
        const auto n = s().query("SELECT CODIGO_EMPRESA, CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        empresa = n.rows[0][0].asDouble();
        fornecedor = n.rows[0][1].asDouble();
        for (const char* sql : {
                 "UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0",
                 "UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'A', IMPORTADA = 0, SEQUENCIAL_CATEGORIA_ENTRADA = 1,"
                 " TOTAL_PRODUTOS = 1000, DESCONTOS = 0, FRETE = 0, DESPESAS_ACESSORIAS = 0, VALOR_IPI = 0,"
                 " SUBSTITUICAO_ICMS = 0, VALOR_SERVICO = 0, VALOR_TOTAL = 1000 WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                 "UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1, ESTOQUE = 1,"
                 " INFORMAR_EQUIPAMENTO_ITEM = 0, EXIGE_OS_MNT_APLICACAO_DIRETA = 0 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
                 "INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, CODIGO_FAMILIA,"
                 " CODIGO_GRUPO) VALUES (8801, 'DIESEL', 'UN', 'A', 3, 4)",
                 "INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (8801, 'CENTRAL', NULL)",
                 "INSERT INTO KORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (8801, 8801, '1')",
                 "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO,"
                 " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('003', 'OUTRAS', 'E', 2, 0), ('49', 'OUTRAS', 'E', 2, 0)",
                 "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
                 " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) VALUES ('70', 'SEM CREDITO', 'E', 2, 0, 1)",
                 "INSERT INTO KORVA_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (88, 'DESPESAS', 'D')",
                 "INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO, CODIGO_GRUPO_EMPENHO,"
                 " CODIGO_CONTA_CONTABIL) VALUES (500, 'CONTA 500', 1, 1, 88, 50), (600, 'CONTA 600', 1, 1, 88, NULL)",
                 "INSERT INTO KORVA_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (7, 'OBJETO 7', 1),"
                 " (8, 'OBJETO 8', 1)",
             })
            s().execute(sql);
        linhaTabela("KORVA_FIS.CONTA_CONTABIL", {{"CODIGO_CONTA_CONTABIL", 50}, {"CODIGO_EMPRESA", empresa}, {"CONTA", 500},
                                                 {"DESCRICAO", "COMBUSTIVEL"}, {"POSSUI_CENTRO_CUSTO", 1},
                                                 {"CODIGO_GRUPO_EMPENHO", 88}});
    }
    ~CenarioCusto() {
        if (lista) lista->Free();
        invoices::InstalaFabricaCabecalhoDetalhe({});
        invoices::InstalaPostReclassificacao({});
        invoices::InstalaFabricaItemPrimeiraGeracao({});
    }
    db::Session& s() { return c.s(); }
    void linhaTabela(const std::string& tabela, const std::map<std::string, db::Value>& v) {
        std::string nomes, valores;
        db::Params p;
        for (const auto& [k, x] : v) {
            nomes += (nomes.empty() ? "" : ", ") + k;
            valores += (valores.empty() ? ":" : ", :") + k;
            p.push_back({k, x});
        }
        s().execute("INSERT INTO " + tabela + " (" + nomes + ") VALUES (" + valores + ")", p);
    }
    void item(std::map<std::string, db::Value> v = {}) {
        const std::map<std::string, db::Value> base{
            {"SEQUENCIAL_ITEM_ENTRADA", kItem}, {"SEQUENCIAL_NOTA_ENTRADA", 1}, {"CODIGO_MATERIAL", 8801},
            {"CODIGO_ALMOXARIFADO", 8801},      {"QUANTIDADE_CONVERSAO", 10},   {"QUANTIDADE_UND", 10},
            {"VALOR_UNITARIO_ITEM", 10},        {"VALOR_MERCADORIA", 100},      {"VALOR_TOTAL", 100}};
        v.insert(base.begin(), base.end());
        linhaTabela("KORVA_MAT.ITEM_ENTRADA", v);
    }
    void linha(double id, double valor, std::map<std::string, db::Value> mais = {}) {
        mais.insert({{"ID_OBJETO_CUSTO_ITEM_ENTRADA", id}, {"SEQUENCIAL_NOTA_ENTRADA", 1}, {"CODIGO_MATERIAL", 8801},
                     {"CODIGO_ALMOXARIFADO", 8801}, {"CODIGO_EMPENHO", 500}, {"VALOR", valor}});
        linhaTabela("KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA", mais);
    }
    double conta(const std::string& sql) { return s().scalar(sql).asDouble(); }
    // Opens the stored item (or, `novo`, a new one from the header's "Adiciona") in its form inside the
    // header, runs the turn and leaves without saving.
    void noItem(const NoItem& turno, bool novo = false) {
        invoices::RegistraArea();
        if (!lista) {
            lista = invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr);
            lista->Show();
            for (ui::CheckBox* b : {lista->CkbAbertas, lista->CkbAdvertencia, lista->CkbDivergentes, lista->CkbCanceladas,
                                    lista->CkbDenegadas, lista->CkbFechadas})
                if (!b->Checked()) ui::user::press(*lista, b->Name());
            // The clerk types a start date far back.
            ui::user::type(*lista, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(s().now() - 400)}));
        }
        ui::user::press(*lista, "b_executa");
        data::Query& r = lista->Q_Nota_Entrada;
        ASSERT_TRUE(r.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1.0)));
        c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
            TF_Nota_Entrada_Detalhe& f = *invoices::F_Nota_Entrada_Detalhe;
            ASSERT_EQ(f.Estoque, 1);
            // The items tab shown afresh reads the items again.
            ui::user::tab(f, "TabSheetDados");
            // The clerk picks the item's row in the items grid and presses "Modifica".
            if (novo)
                ui::user::tab(f, "TabSheetItens");
            else
                ASSERT_NO_FATAL_FAILURE(teste_digitacao::escolheItem(f, f.Q_Item_Entrada, kItem));
            c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& form) {
                auto& it = dynamic_cast<TF_Nota_Entrada_Detalhe_Item&>(form);
                turno(it);
                if (!it.Visible() || it.ModalResult() != ui::mrNone) return;
                // Leaves without the save question (and so without the close's distribution check).
                if (f.Q_Item_Entrada.State() != data::DataSetState::Browse) f.Q_Item_Entrada.Cancel();
                if (f.Q_Item_Entrada.UpdatesPending()) f.Q_Item_Entrada.CancelUpdates();
                ui::user::press(it, "B_Sair");
            });
            ui::user::press(f, novo ? "b_add_item" : "b_modifica_item");
            if (!f.Visible() || f.ModalResult() != ui::mrNone) return;
            if (r.State() != data::DataSetState::Browse) r.Cancel();
            if (r.UpdatesPending()) r.CancelUpdates();
            f.Close();
        });
        ui::user::press(*lista, "B_Altera");
    }
    // Runs `turno` on the line dialog that `abre` opens; the turn saves or leaves it.
    void noDialogo(const std::function<void()>& abre, const std::function<void(Dialogo&)>& turno) {
        c.agente.expectForm(kDialogo, [&](ui::Form& f) { turno(dynamic_cast<Dialogo&>(f)); });
        abre();
    }
    void mensagem(ui::DialogKind tipo, const std::string& texto) { c.agente.expectMessage(tipo, texto, {mrOk}, mrOk); }
    void limpo() {
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()) << testing::PrintToString(c.agente.pending());
    }
};

// Leaves the dialog without saving its line.
void desiste(Dialogo& d) {
    d.Item().LinhasCusto().Cancel();
    d.Close();
}

}  // namespace

using teste_digitacao::clica;

TEST(PrimeiraGeracaoItemCusto, ABalanceToTheCentPassesOneCentMoreIsRefusedAndAnEditedLineLeavesItsOldValueOut) {
    CenarioCusto v;
    v.item({{"VALOR_IPI", 5.25}, {"VALOR_FRETE", 2}, {"VALOR_ICMS_ST", 1.1}});
    v.linha(9001, 8.74);
    v.noItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
        data::Query& l = it.Q_Objeto_Custo_Empenho;
        EXPECT_EQ(l.RecordCount(), 1);
        EXPECT_EQ(l.FieldByName("DESCRICAO_EMPENHO").AsString(), "CONTA 500");
        // 100 + 5.25 + 2 - 8.74 + 1.10 = 99.61 for a new line.
        l.Append();
        l.FieldByName("VALOR").SetAsFloat(99.62);
        v.mensagem(ui::mtWarning, "Valor maior que saldo a ser Distribuído!!!");
        EXPECT_THROW(l.Post(), ui::EAbort);
        l.FieldByName("VALOR").SetAsFloat(99.61);
        l.Post();
        l.ApplyUpdates();
        l.CommitUpdates();
        // The first line may keep its 8.74, since its own stored value does not count against it.
        ASSERT_TRUE(l.Locate("ID_OBJETO_CUSTO_ITEM_ENTRADA", data::Variant(9001.0)));
        l.Edit();
        l.FieldByName("VALOR").SetAsFloat(8.75);
        v.mensagem(ui::mtWarning, "Valor maior que saldo a ser Distribuído!!!");
        EXPECT_THROW(l.Post(), ui::EAbort);
        l.FieldByName("VALOR").SetAsFloat(8.74);
        l.Post();
        EXPECT_EQ(l.State(), data::DataSetState::Browse);
        EXPECT_DOUBLE_EQ(it.ValorUnitarioAntigo, it.ItemCorrente().FieldByName("VALOR_UNITARIO").AsFloat());
        l.CancelUpdates();
    });
    v.limpo();
    EXPECT_EQ(v.conta("SELECT SUM(VALOR) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"), 108.35);
}

TEST(PrimeiraGeracaoItemCusto, AddingNeedsABalanceOnceLinesExistAndTheHeaderDiscountCountsOnlyWithoutItemDiscounts) {
    {
        // Fully distributed: refused, and the item was saved first.
        CenarioCusto v;
        v.item();
        v.linha(9001, 100);
        v.noItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
            it.ItemCorrente().FieldByName("DETALHES").SetAsString("GUARDADO ANTES");
            v.mensagem(ui::mtWarning, "Não há mais Saldo a ser Distribuído!!!");
            clica(it, "b_add_obj_custo_empenho");
        });
        v.limpo();
        EXPECT_EQ(v.s().scalar("SELECT DETALHES FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8801").asString(),
                  "GUARDADO ANTES");
    }
    {
        // Nothing to distribute and nothing distributed: the dialog opens on a line of 0 and saves it.
        CenarioCusto v;
        v.item({{"VALOR_MERCADORIA", 0}, {"VALOR_TOTAL", 0}});
        v.noItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
            EXPECT_TRUE(it.DBEdit1->Enabled());
            v.noDialogo(
                [&] {
                    teste_digitacao::vaiPara(it, "cxGridDistribuicaoDBTableView1");
                    ui::user::popup(it, "cxGridDistribuicaoDBTableView1");
                    ui::user::press(it, "Adiciona1");
                },
                [&](Dialogo& d) {
                EXPECT_EQ(d.Caption(), "Detalhes da Distribuição Financeira");
                EXPECT_DOUBLE_EQ(it.Q_Objeto_Custo_Empenho.FieldByName("VALOR").AsFloat(), 0);
                EXPECT_DOUBLE_EQ(it.Q_Objeto_Custo_Empenho.FieldByName("CODIGO_MATERIAL").AsFloat(), 8801);
                ui::user::press(d, "B_Grava");
            });
            EXPECT_FALSE(it.DBEdit1->Enabled());  // the material is fixed while lines exist
        });
        v.limpo();
        EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE VALOR = 0"), 1);
    }
    // The header's discount of 10 on 1000 of products gives the item of 100 a share of 1, unless an item
    // of the invoice (this one or another) carries a discount of its own.
    struct Caso {
        double descontoDoItem, descontoDeOutro, aDistribuir;
    } casos[] = {{0, 0, 99}, {5, 0, 100}, {0, 3, 100}};
    for (const Caso& k : casos) {
        CenarioCusto v;
        v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DESCONTOS = 10 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        v.item({{"VALOR_FRETE", 0}, {"VALOR_DESCONTO_ITEM", k.descontoDoItem}});
        v.linhaTabela("KORVA_MAT.ITEM_ENTRADA", {{"SEQUENCIAL_ITEM_ENTRADA", 8802}, {"SEQUENCIAL_NOTA_ENTRADA", 1},
                                                 {"CODIGO_MATERIAL", 9999}, {"VALOR_DESCONTO_ITEM", k.descontoDeOutro}});
        // The totals the form's showing reads.
        v.noItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
            EXPECT_DOUBLE_EQ(it.Q_Total_Custo.FieldByName("A_DISTRIBUIR").AsFloat(), k.aDistribuir) << k.descontoDoItem;
            EXPECT_DOUBLE_EQ(it.Q_Total_Custo.FieldByName("VALOR_DISTRIBUIDO").AsFloat(), 0);
        });
        v.limpo();
    }
}

TEST(PrimeiraGeracaoItemCusto, TheDialogFollowsTheCategoryAndRefusesWrittenOffAssetsFuelWithoutKmAndForeignServiceOrders) {
    CenarioCusto v;
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET INFORMAR_EQUIPAMENTO_ITEM = 1, EXIGE_OS_MNT_APLICACAO_DIRETA = 1,"
                  " TIPO_OS_APLICACAO_DIRETA = 'M' WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // The material is the company's fuel.
    v.linhaTabela("KORVA_FRO.PARAMETRO_EMPRESA",
                  {{"CODIGO_EMPRESA", v.empresa}, {"CODIGO_FAMILIA_COMBUSTIVEL", 3}, {"CODIGO_GRUPO_COMBUSTIVEL", 4}});
    v.linhaTabela("KORVA_FIS.BEM", {{"ID_BEM", 1}, {"CODIGO_BEM", "11"}, {"CODIGO_EMPRESA", v.empresa},
                                    {"DATA_BAIXA", db::Value::dateTime(v.s().now() - 30)}});
    v.linhaTabela("KORVA_FIS.BEM", {{"ID_BEM", 2}, {"CODIGO_BEM", "12"}, {"CODIGO_EMPRESA", v.empresa}});
    v.linhaTabela("KORVA_FIS.BEM", {{"ID_BEM", 3}, {"CODIGO_BEM", "13"}, {"CODIGO_EMPRESA", v.empresa},
                                    {"CODIGO_OBJETO_CUSTO", 7}, {"DATA_BAIXA", db::Value::dateTime(v.s().now() - 30)}});
    // The invoice delivered a purchase order whose request names service order 70.
    v.linhaTabela("KORVA_MAT.ORDEM_COMPRA_ENTREGUE",
                  {{"ID_ORDEM_COMPRA_ENTREGUE", 880}, {"SEQUENCIAL_NOTA_ENTRADA", 1}, {"NUMERO_ORDEM_COMPRA", 880}});
    v.linhaTabela("KORVA_MAT.ORDEM_COMPRA", {{"NUMERO_ORDEM_COMPRA", 880}, {"ANO_PROCESSO", 2026}, {"NUMERO_PROCESSO", 5}});
    v.linhaTabela("KORVA_MAT.PROCESSO_COMPRA", {{"ANO_PROCESSO", 2026}, {"NUMERO_PROCESSO", 5}, {"ID_SOLICITACAO_COMPRA", 6}});
    v.linhaTabela("KORVA_MAT.SOLICITACAO_COMPRA", {{"ID_SOLICITACAO_COMPRA", 6}, {"SEQUENCIAL_ORDEM_SERVICO", 70}});
    v.linhaTabela("KORVA_MAN.ORDEM_SERVICO", {{"SEQUENCIAL_ORDEM_SERVICO", 70}, {"DESCRICAO_ORDEM_SERVICO", "TROCA DE BOMBA"}});
    v.linhaTabela("KORVA_MAN.ORDEM_SERVICO", {{"SEQUENCIAL_ORDEM_SERVICO", 71}, {"DESCRICAO_ORDEM_SERVICO", "OUTRA"}});
    v.item();
    v.noItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
        // The grid shows the fuel and service-order columns for this material and category.
        EXPECT_TRUE(it.cxGridDistribuicaoDBTableView1->Columns[6].Visible);
        v.noDialogo([&] { clica(it, "b_add_obj_custo_empenho"); }, [&](Dialogo& d) {
            data::Query& l = it.Q_Objeto_Custo_Empenho;
            EXPECT_TRUE(d.DBEdit4->Visible());
            EXPECT_TRUE(d.gpbFrotas->Visible());
            EXPECT_TRUE(d.grpManutencaoIndustrial->Visible());
            // The asset line sits between the account and the cost object, in place and in tab order; the
            // fuel group below it; the order's group lengthens the dialog.
            EXPECT_LT(d.DBEdit2->Top, d.DBEdit4->Top);
            EXPECT_LT(d.DBEdit4->Top, d.DBEdit1->Top);
            EXPECT_LT(d.DBEdit2->TabOrder(), d.DBEdit4->TabOrder());
            EXPECT_LT(d.DBEdit4->TabOrder(), d.DBEdit1->TabOrder());
            EXPECT_EQ(d.GroupBox1->Height, 110);
            EXPECT_EQ(d.gpbFrotas->Top, 245);
            EXPECT_EQ(d.Height, 352 + d.grpManutencaoIndustrial->Height);
            EXPECT_GT(d.grpManutencaoIndustrial->Height, 0);
            // A new line takes the invoice's only order and the item's quantity.
            EXPECT_DOUBLE_EQ(l.FieldByName("NUM_OS_MANUTENCAO_INDUSTRIAL").AsFloat(), 70);
            EXPECT_EQ(l.FieldByName("DESC_ORDEM_SERVICO").AsString(), "TROCA DE BOMBA");
            EXPECT_DOUBLE_EQ(l.FieldByName("QUANTIDADE_OS_MANUTENCAO").AsFloat(), 10);
            l.FieldByName("VALOR").SetAsFloat(40);
            struct Caso {
                const char* bem;
                double objeto, quantidade, km, ordem;
                ui::DialogKind tipo;
                const char* mensagem;
            } casos[] = {
                {"11", 0, 1, 1, 70, ui::mtError, "OPERAÇÃO NÃO PERMITIDA! O Bem informado já foi baixado. Por favor verifique."},
                {"12", 7, 1, 1, 70, ui::mtError,
                 "OPERAÇÃO NÃO PERMITIDA! O Objeto de Custo informado está vinculado a um Bem que já foi baixado. Por favor "
                 "verifique."},
                {"12", 8, 5, 0.5, 70, ui::mtWarning,
                 "O Material pertence a um Grupo da Família combustível. \rOs campos Quantidade e KM Atual são obrigatórios!"},
                {"12", 8, 5, 1200, 71, ui::mtWarning,
                 "Atenção! A categoria exige que seja informada a ordem de serviço na distribuição financeira do item que "
                 "esteja relacionado com as Orden(s) de Compra(s) informado(s) na Nota de Entrada!"},
            };
            for (const Caso& k : casos) {
                l.FieldByName("CODIGO_BEM").SetAsString(k.bem);
                if (k.objeto == 0)
                    l.FieldByName("CODIGO_OBJETO_CUSTO").Clear();
                else
                    l.FieldByName("CODIGO_OBJETO_CUSTO").SetAsFloat(k.objeto);
                l.FieldByName("QUANTIDADE_COMBUSTIVEL").SetAsFloat(k.quantidade);
                l.FieldByName("KM_ATUAL").SetAsFloat(k.km);
                l.FieldByName("NUM_OS_MANUTENCAO_INDUSTRIAL").SetAsFloat(k.ordem);
                v.mensagem(k.tipo, k.mensagem);
                ui::user::press(d, "B_Grava");
                EXPECT_EQ(l.State(), data::DataSetState::Insert) << k.mensagem;
            }
            l.FieldByName("NUM_OS_MANUTENCAO_INDUSTRIAL").SetAsFloat(70);
            ui::user::press(d, "B_Grava");
        });
    });
    v.limpo();
    const auto r = v.s().query("SELECT ID_BEM, CODIGO_OBJETO_CUSTO, KM_ATUAL, NUM_OS_MANUTENCAO_INDUSTRIAL FROM"
                               " KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asDouble(), 2);
    EXPECT_EQ(r.rows[0][1].asDouble(), 8);
    EXPECT_EQ(r.rows[0][2].asDouble(), 1200);
    EXPECT_EQ(r.rows[0][3].asDouble(), 70);
}

TEST(PrimeiraGeracaoItemCusto, AccountVariantsTheSingleCostObjectAndTheAssetRefusals) {
    // Direct application picks the material's accounts, the unified chart the ledger's, otherwise the
    // user's commitments; 600 passes none of them here.
    struct Caso {
        bool aplicacaoDireta;
        int plano;
        const char* mensagem;
    } casos[] = {
        {true, 1,
         "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou pode não estar no grupo famila deste "
         "material! Verifique o cadastro de Conta Contábil!"},
        {false, 1,
         "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada como visível para o "
         "módulo financeiro! Verifique o cadastro de Conta Contábil!"},
        {false, 0,
         "Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar ativo ou não ser "
         "um empenho financeiro! Verifique no cadastro de empenho!"},
    };
    for (const Caso& k : casos) {
        CenarioCusto v;
        v.s().execute("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = :P", {{"P", k.plano}});
        // Assets per line, and a fleet service order for direct applications.
        v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET INFORMAR_EQUIPAMENTO_ITEM = 1,"
                      " EXIGE_OS_MNT_APLICACAO_DIRETA = 1, TIPO_OS_APLICACAO_DIRETA = 'F'");
        v.linhaTabela("KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO", {{"CODIGO_CONTA_CONTABIL", 50}, {"CODIGO_OBJETO_CUSTO", 7}});
        v.item({{"APLICACAO_DIRETA", k.aplicacaoDireta ? 1 : 0}});
        v.noItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
            EXPECT_EQ(it.cbTipoAplicacao->Checked(), k.aplicacaoDireta);
            v.noDialogo([&] { clica(it, "b_add_obj_custo_empenho"); }, [&](Dialogo& d) {
                data::Query& l = it.Q_Objeto_Custo_Empenho;
                EXPECT_EQ(d.plano_contas_unificado, k.plano);
                v.mensagem(ui::mtWarning, k.mensagem);
                ui::user::type(d, "DBEdit2", "600");
                ui::user::key(d, "Tab");
                EXPECT_EQ(d.ActiveControl(), d.DBEdit2);
                if (k.plano == 1 && !k.aplicacaoDireta) {
                    // The unified chart's account with one linked cost object forces it and locks the edit.
                    ui::user::type(d, "DBEdit2", "500");
                    ui::user::key(d, "Tab");
                    EXPECT_DOUBLE_EQ(l.FieldByName("CODIGO_OBJETO_CUSTO").AsFloat(), 7);
                    EXPECT_EQ(l.FieldByName("DESCRICAO_OBJETO_CUSTO").AsString(), "OBJETO 7");
                    EXPECT_TRUE(d.DBEdit1->ReadOnly);
                    EXPECT_FALSE(d.b_objeto_custo->Enabled());
                }
                // An unknown asset, and a fleet order before any asset (the focus leaves the account edit
                // emptied, so its exit does not refuse again).
                l.FieldByName("CODIGO_EMPENHO").Clear();
                v.mensagem(ui::mtError, "ATENÇÃO: O Bem não foi localizado !");
                ui::user::type(d, "DBEdit4", "404");
                ui::user::key(d, "Tab");
                EXPECT_EQ(d.ActiveControl(), d.DBEdit4);
                l.FieldByName("CODIGO_BEM").Clear();
                v.mensagem(ui::mtWarning, "É Necessário Infromar o Bem!");
                clica(d, "b_OrdemServicoFrotas");
                desiste(d);
            });
        });
        v.limpo();
    }
}

namespace {

// Trip expenses of the invoice's supplier and others, on ledger accounts of the invoice's company (50)
// and of another one (51).
struct CenarioDespesas : CenarioCusto {
    CenarioDespesas() {
        linhaTabela("KORVA_FIS.CONTA_CONTABIL",
                    {{"CODIGO_CONTA_CONTABIL", 51}, {"CODIGO_EMPRESA", empresa + 1}, {"CONTA", 501}, {"DESCRICAO", "OUTRA"}});
        linhaTabela("KORVA_FIS.BEM", {{"ID_BEM", 40}, {"CODIGO_BEM", "40"}, {"DESCRICAO", "CAMINHAO"}});
        despesa(70, fornecedor, 50, 25);
        despesa(71, fornecedor, 51, 5);        // an account of another company
        despesa(72, fornecedor + 1, 50, 6);    // another supplier
        despesa(73, fornecedor, 50, 7, 9999);  // imported already
        despesa(74, fornecedor, 50, 10.5);
        despesa(75, fornecedor, 50, 3);
        item({{"VALOR_TOTAL", 1000}, {"VALOR_MERCADORIA", 1000}});
    }
    void despesa(double id, double doFornecedor, double contaContabil, double valor, double linhaCusto = 0) {
        linhaTabela("KORVA_FIS.CTE_VIAGEM_DESPESA",
                    {{"ID_CTE_VIAGEM_DESPESA", id}, {"ID_CTE_VIAGEM", 3}, {"CODIGO_FORNECEDOR", doFornecedor},
                     {"CODIGO_CONTA_CONTABIL", contaContabil}, {"CODIGO_OBJETO_CUSTO", 7}, {"DESPESA_VALOR", valor},
                     {"QUANTIDADE", 2}, {"ID_BEM", 40},
                     {"ID_OBJETO_CUSTO_ITEM_ENTRADA", linhaCusto == 0 ? db::Value() : db::Value(linhaCusto)}});
    }
    // Opens the import from the tab's button and runs the turn on it.
    void naLista(TF_Nota_Entrada_Detalhe_Item& it, const std::function<void(invoices::TF_Nota_Entrada_Detalhe_Item_Despesa&)>& turno) {
        c.agente.expectForm(kDespesas, [&](ui::Form& f) {
            auto& l = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Despesa&>(f);
            turno(l);
            if (l.Visible()) l.Close();
        });
        clica(it, "btnDespesa");
    }
    static std::vector<double> listadas(invoices::TF_Nota_Entrada_Detalhe_Item_Despesa& l) {
        std::vector<double> ids;
        data::Query& q = l.Q_ViagemDespesa;
        for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.FieldByName("ID_CTE_VIAGEM_DESPESA").AsFloat());
        return ids;
    }
    static void marca(invoices::TF_Nota_Entrada_Detalhe_Item_Despesa& l, double id, double valor = -1) {
        data::Query& q = l.Q_ViagemDespesa;
        ASSERT_TRUE(q.Locate("ID_CTE_VIAGEM_DESPESA", data::Variant(id)));
        q.Edit();
        q.FieldByName("SELECIONADO").SetAsFloat(1);
        if (valor >= 0) q.FieldByName("DESPESA_VALOR").SetAsFloat(valor);
        q.Post();
    }
};

}  // namespace

TEST(PrimeiraGeracaoItemCusto, TripExpensesAreSearchedBoundImportedAsLinkedLinesAndFreedByDeletingTheirLine) {
    CenarioDespesas v;
    v.noItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
        v.naLista(it, [&](invoices::TF_Nota_Entrada_Detalhe_Item_Despesa& l) {
            EXPECT_EQ(l.Caption(), "Distribuição Financiera de Despesa");
            EXPECT_EQ(CenarioDespesas::listadas(l), (std::vector<double>{70, 74, 75}));
            EXPECT_EQ(l.ComboCampo->Text(), "Cód. Veiculo");
            // Letters in a numeric column, and a quote that stays a value.
            ui::user::type(l, "edPesquisa", "abc");
            v.mensagem(ui::mtError, "Valor Inválido!");
            ui::user::press(l, "btnLocalizar");
            EXPECT_EQ(l.Q_ViagemDespesa.RecordCount(), 3);
            // The search runs again when the field is left with a text: emptied first.
            ui::user::type(l, "edPesquisa", "");
            ui::user::type(l, "ComboCampo", "Descrição Conta");
            ASSERT_EQ(l.ComboCampo->ItemIndex(), 5);
            ui::user::type(l, "edPesquisa", "comb' OR '1'='1");
            ui::user::press(l, "btnLocalizar");
            EXPECT_EQ(l.Q_ViagemDespesa.RecordCount(), 0);
            ui::user::type(l, "edPesquisa", "");
            ui::user::press(l, "btnLocalizar");
            EXPECT_EQ(l.Q_ViagemDespesa.RecordCount(), 3);
            CenarioDespesas::marca(l, 70, 20);
            CenarioDespesas::marca(l, 74);
            EXPECT_EQ(l.lblTotal->Caption(), data::FormatFloat(",00000000.00", 30.5));
            ui::user::press(l, "btnGravar");
        });
        // The lines came back into the tab; the expenses left the list.
        EXPECT_EQ(it.Q_Objeto_Custo_Empenho.RecordCount(), 2);
        v.naLista(it, [&](invoices::TF_Nota_Entrada_Detalhe_Item_Despesa& l) {
            EXPECT_EQ(CenarioDespesas::listadas(l), (std::vector<double>{75}));
        });
        // Deleting the line of expense 70 frees it.
        const double linha70 =
            v.conta("SELECT ID_OBJETO_CUSTO_ITEM_ENTRADA FROM KORVA_FIS.CTE_VIAGEM_DESPESA WHERE ID_CTE_VIAGEM_DESPESA = 70");
        ASSERT_TRUE(it.Q_Objeto_Custo_Empenho.Locate("ID_OBJETO_CUSTO_ITEM_ENTRADA", data::Variant(linha70)));
        v.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, mrYes);
        ui::user::popup(it, "cxGridDistribuicaoDBTableView1");
        ui::user::press(it, "Exclui1");
        v.naLista(it, [&](invoices::TF_Nota_Entrada_Detalhe_Item_Despesa& l) {
            EXPECT_EQ(CenarioDespesas::listadas(l), (std::vector<double>{70, 75}));
        });
    });
    v.limpo();
    const auto r = v.s().query(
        "SELECT O.VALOR, O.CODIGO_EMPENHO, O.ID_BEM, O.QUANTIDADE_COMBUSTIVEL, O.CODIGO_OBJETO_CUSTO FROM"
        " KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O JOIN KORVA_FIS.CTE_VIAGEM_DESPESA D"
        " ON D.ID_OBJETO_CUSTO_ITEM_ENTRADA = O.ID_OBJETO_CUSTO_ITEM_ENTRADA");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asDouble(), 10.5);
    EXPECT_EQ(r.rows[0][1].asDouble(), 500);
    EXPECT_EQ(r.rows[0][2].asDouble(), 40);
    EXPECT_EQ(r.rows[0][3].asDouble(), 2);
    EXPECT_EQ(r.rows[0][4].asDouble(), 7);
    // The expense itself keeps its value.
    EXPECT_EQ(v.conta("SELECT DESPESA_VALOR FROM KORVA_FIS.CTE_VIAGEM_DESPESA WHERE ID_CTE_VIAGEM_DESPESA = 70"), 25);
}

TEST(PrimeiraGeracaoItemCusto, AnImportFailingOnTheSecondOfThreeExpensesLeavesNoLineAndNoLink) {
    CenarioDespesas v;
    v.noItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
        v.naLista(it, [&](invoices::TF_Nota_Entrada_Detalhe_Item_Despesa& l) {
            // The key the second line will draw is taken already.
            const double proxima = v.conta("SELECT KORVA_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA.NEXTVAL FROM DUAL");
            v.linhaTabela("KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA",
                          {{"ID_OBJETO_CUSTO_ITEM_ENTRADA", proxima + 2}, {"SEQUENCIAL_NOTA_ENTRADA", 99}});
            ui::user::press(l, "btnMarcarTodosImportar");
            ui::user::press(l, "btnGravar");
            ASSERT_EQ(v.c.erros.size(), 1u);
            v.c.erros.clear();
            EXPECT_FALSE(v.s().inTransaction());
        });
        EXPECT_EQ(it.Q_Objeto_Custo_Empenho.RecordCount(), 0);
    });
    v.limpo();
    EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 0);
    EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_FIS.CTE_VIAGEM_DESPESA WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA IS NOT NULL"), 1);
}

namespace {

// Records the arguments of each call of a stored procedure while it lives (the procedure still runs).
class RegistroChamadas {
public:
    explicit RegistroChamadas(const std::string& nome) : nome_(nome) {
        const db::Routine* r = db::Routines::global().find(nome);
        if (!r) throw std::logic_error("rotina ausente: " + nome);
        antiga_ = *r;
        db::Routines::global().addProcedure(nome, antiga_.params, [this](db::Session& s, std::vector<db::Value>& a) {
            chamadas.push_back(a);
            return antiga_.body(s, a);
        });
    }
    ~RegistroChamadas() { db::Routines::global().addProcedure(nome_, antiga_.params, antiga_.body); }
    std::vector<std::vector<db::Value>> chamadas;

private:
    std::string nome_;
    db::Routine antiga_;
};

}  // namespace

TEST(PrimeiraGeracaoItemCusto, TheDistributionRebuildSavesTheItemAndRunsTheRoutineForTheItem) {
    CenarioCusto v;
    v.item();
    v.linha(9001, 30);
    v.linha(9002, 10);
    RegistroChamadas rotina("KORVA_MAT.PKG_ITEM_ENTRADA.ATUALIZAR_DISTRIBUICAO_FINANC");
    v.noItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
        it.ItemCorrente().FieldByName("DETALHES").SetAsString("ANTES DA ROTINA");
        it.AtualizarDistribuicaoFinanceira();
        EXPECT_EQ(it.ItemCorrente().State(), data::DataSetState::Edit);
        EXPECT_TRUE(it.ItemCorrente().BeforePost);
        EXPECT_EQ(it.Q_Objeto_Custo_Empenho.RecordCount(), 2);
        // The line dialog's own share of a value against the item's base.
        double distribuido = 0;
        EXPECT_DOUBLE_EQ(it.ObjetoCustoDetalhe->CalculaTotais(5, distribuido), 105);
        EXPECT_DOUBLE_EQ(distribuido, -5);
    });
    v.limpo();
    ASSERT_EQ(rotina.chamadas.size(), 1u);
    EXPECT_EQ(rotina.chamadas[0][0].asDouble(), kItem);
    EXPECT_EQ(v.conta("SELECT SUM(VALOR) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"), 100);
    EXPECT_EQ(v.s().scalar("SELECT DETALHES FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8801").asString(),
              "ANTES DA ROTINA");
    EXPECT_FALSE(v.s().inTransaction());
}

// Under the unified chart of accounts a line's commitment is an accounting account: the distribution
// grid's third column reads "Conta Contábil" and the panel of the apportionment table is offered on the
// tab; otherwise the column reads "Empenho" and the panel is not there.
TEST(PrimeiraGeracaoItemCusto, TheUnifiedChartCaptionsTheAccountColumnAndOffersTheApportionmentTable) {
    CenarioCusto v;
    v.item();
    for (const int unificado : {1, 0}) {
        SCOPED_TRACE(unificado);
        v.s().execute("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = :P", {{"P", unificado}});
        v.noItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
            ui::user::tab(it, "TabSheet2");
            ASSERT_NE(it.Panel5, nullptr);
            EXPECT_EQ(ui::user::reachable(it.Panel5), unificado == 1);
            EXPECT_EQ(ui::user::reachable(it.Edit2), unificado == 1);
            EXPECT_EQ(ui::user::reachable(it.SpeedButton1), unificado == 1);
            EXPECT_EQ(ui::user::reachable(it.SpeedButton2), unificado == 1);
            EXPECT_EQ(it.cxGridDistribuicaoDBTableView1->Columns[2].Caption, unificado == 1 ? "Conta Contábil" : "Empenho");
        });
    }
    v.limpo();
}

// Under purchase by grid a changed item keeps its material: its edit and look-up are closed and the
// clerk starts on the purchase quantity (the stock room of a changed item is closed too).
TEST(PrimeiraGeracaoItemCusto, UnderPurchaseByGridAChangedItemsMaterialCannotBeEdited) {
    CenarioCusto v;
    v.item();
    for (const int grade : {1, 0}) {
        SCOPED_TRACE(grade);
        v.s().execute("UPDATE KORVA.CONFIG_KORVA SET COMPRA_GRADE = :G", {{"G", grade}});
        v.noItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
            EXPECT_EQ(it.DBEdit1->Enabled(), grade != 1);
            if (grade == 1) {
                EXPECT_FALSE(it.b_fornecedor->Enabled());
                EXPECT_EQ(it.DBEdit1->Color_, ui::clMenu);
                EXPECT_EQ(it.ActiveControl(), it.DBEdit13);
                EXPECT_THROW(ui::user::type(it, "DBEdit1", "8802"), ui::AgentFailure);
                EXPECT_DOUBLE_EQ(it.ItemCorrente().FieldByName("CODIGO_MATERIAL").AsFloat(), 8801);
            }
        });
    }
    v.limpo();
}

// The clerk types a fuel material on a new item of a category that asks for the equipment: the
// distribution tab comes up with its fuel columns.
TEST(PrimeiraGeracaoItemCusto, AFuelMaterialTypedOnANewItemShowsTheDistributionsFuelColumns) {
    CenarioCusto v;
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET INFORMAR_EQUIPAMENTO_ITEM = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.s().execute("INSERT INTO KORVA_FRO.PARAMETRO_EMPRESA (CODIGO_EMPRESA, CODIGO_GRUPO_COMBUSTIVEL, CODIGO_FAMILIA_COMBUSTIVEL)"
                  " VALUES (:E, 4, 3)",
                  {{"E", v.empresa}});
    v.noItem(
        [&](TF_Nota_Entrada_Detalhe_Item& it) {
            const auto& colunas = it.cxGridDistribuicaoDBTableView1->Columns;
            ASSERT_EQ(colunas[6].Caption, "Qtde. Comb");
            ASSERT_EQ(colunas[7].Caption, "Km Atual");
            EXPECT_FALSE(colunas[6].Visible);
            ui::user::type(it, "DBEdit1", "8801");
            ui::user::key(it, "Tab");
            EXPECT_EQ(it.PageControl1->ActivePage(), it.TabSheet2);
            EXPECT_TRUE(ui::user::reachable(it.cxGridDistribuicaoDBTableView1));
            EXPECT_TRUE(colunas[6].Visible);
            EXPECT_TRUE(colunas[7].Visible);
        },
        true);
    v.limpo();
}
