// The items of the first-generation header: the defaults of a new item, the ordered checks before an
// item is posted, the cost-split and stock-room checks, deletion (imported invoices, dependent rows,
// DIFAL payables), the invoice total; the tax page (first display, "Processar", other taxes, the
// operation code), the tab change, the item-tax recalculation with its rounding rest, and the two
// tax-row dialogs. The header and its item form are the ones the area registers.
#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "tests/invoices/CenarioNotaEntrada.h"
#include "tests/invoices/Digitacao.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "invoices/RegistroArea.h"
#include "invoices/rules/ReclassificacaoWebhook.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_TributacaoDialogos.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "platform/db/Routines.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada;
using invoices::TF_Nota_Entrada_Detalhe;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

// Counts the calls of a stored routine while it lives (the routine itself still runs).
class Contador {
public:
    explicit Contador(const std::string& nome) : nome_(nome) {
        const db::Routine* r = db::Routines::global().find(nome);
        if (!r) throw std::logic_error("rotina ausente: " + nome);
        antiga_ = *r;
        db::Routines::global().addProcedure(nome, antiga_.params, [this](db::Session& s, std::vector<db::Value>& a) {
            ++n;
            return antiga_.body(s, a);
        });
    }
    ~Contador() { db::Routines::global().addProcedure(nome_, antiga_.params, antiga_.body); }
    int n = 0;

private:
    std::string nome_;
    db::Routine antiga_;
};

using Turno = std::function<void(TF_Nota_Entrada_Detalhe&)>;

constexpr double kNota = 1;

struct CenarioItensV1 {
    Cenario c;
    TF_Nota_Entrada* lista = nullptr;
    CenarioItensV1() {
        for (const char* sql : {
                 "UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0",
                 "UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'A', IMPORTADA = 0, SEQUENCIAL_CATEGORIA_ENTRADA = 1,"
                 " TOTAL_PRODUTOS = 1000, DESCONTOS = 0, FRETE = 0, DESPESAS_ACESSORIAS = 0, VALOR_IPI = 0,"
                 " SUBSTITUICAO_ICMS = 0, VALOR_SERVICO = 0, VALOR_TOTAL = 1000 WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                 "INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO) VALUES"
                 " (77, 'SAL GROSSO', 'KG', 'A'), (78, 'CORDA', 'UN', 'A')",
                 "INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (1, 'CENTRAL', NULL),"
                 " (3, 'ANTIGO', NULL)",
                 "INSERT INTO KORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (1, 77, '1'), (1, 78, '1'),"
                 " (3, 77, '0')",
                 "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO,"
                 " SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('000', 1, 0, 0, 0), ('040', 2, 0, 0, 0)",
                 "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
                 " TRIBUTADO_ALIQUOTA_ZERO) VALUES ('00', 'E', 1, 0), ('49', 'E', 2, 0), ('003', 'E', 2, 0)",
                 "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO,"
                 " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) VALUES ('70', 'E', 2, 0, 1)",
                 "INSERT INTO KORVA_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'AQUISICAO')",
                 "INSERT INTO KORVA_FIS.BASE_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_BASE_CREDITO) VALUES (1102, 1)",
                 "INSERT INTO KORVA_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'BASICO')",
                 "INSERT INTO KORVA_FIS.TIPO_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_CREDITO) VALUES (1102, 1)",
             })
            c.s().execute(sql);
    }
    ~CenarioItensV1() {
        if (lista) lista->Free();
        invoices::InstalaFabricaCabecalhoDetalhe({});
        invoices::InstalaPostReclassificacao({});
        invoices::InstalaFabricaItemPrimeiraGeracao({});
    }
    db::Session& s() { return c.s(); }
    // The header's item form, which the area makes with the header.
    invoices::TF_Nota_Entrada_Detalhe_Item& item() { return *invoices::F_Nota_Entrada_Detalhe_Item; }
    // The company's country made Brazil: the domestic checks of an item run.
    void nacional() { s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55"); }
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
    void insereItem(double sequencial, const std::map<std::string, db::Value>& colunas = {}) {
        std::map<std::string, db::Value> v{{"SEQUENCIAL_ITEM_ENTRADA", sequencial}, {"SEQUENCIAL_NOTA_ENTRADA", kNota},
                                           {"CODIGO_MATERIAL", 77}, {"CODIGO_ALMOXARIFADO", 1}};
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
    long long conta(const std::string& sql) { return s().scalar(sql).asInt(); }
    void falhaEm(const std::string& nome, const std::string& quando) {
        char* erro = nullptr;
        const std::string sql = "CREATE TRIGGER " + nome + " " + quando + " BEGIN SELECT RAISE(ABORT, 'falha simulada'); END;";
        ASSERT_EQ(sqlite3_exec(s().handle(), sql.c_str(), nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
    }
    void limpo() {
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()) << testing::PrintToString(c.agente.pending());
    }
};

constexpr const char* kEstoqueZero =
    "Quantidade de estoque deve ser maior que ZERO!\rVerifique a quantidade de compra ou o fator de conversão(Cadastro do "
    "Material) da unidade de medida informada!";

}  // namespace

TEST(InvoicesPrimeiraGeracaoItens, NewItemDefaultsCopyTheLastItemsCfopAndCst) {
    CenarioItensV1 v;
    v.s().execute("DELETE FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 99");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        data::Query& q = f.Q_Item_Entrada;
        // "Adiciona" on the items tab: the new item's defaults read in the item form, which is left unsaved.
        const auto novo = [&](const std::function<void()>& le) {
            v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& d) {
                le();
                v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                         {mrYes, mrNo, ui::mrCancel}, mrNo);
                ui::user::press(d, "B_Sair");
            });
            ui::user::press(f, "b_add_item");
        };
        ui::user::tab(f, "TabSheetItens");
        // The first item of the invoice gets no CFOP and no ICMS CST; PIS and COFINS CST 70; a foreign
        // invoice (country 1058) outside 5860 gets IPI CST "003".
        novo([&] {
            EXPECT_TRUE(q.FieldByName("CODIGO_NATUREZA_OPERACAO").IsNull());
            EXPECT_TRUE(q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").IsNull());
            EXPECT_EQ(q.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsFloat(), 70);
            EXPECT_EQ(q.FieldByName("SITUACAO_TRIBUTARIA_COFINS").AsFloat(), 70);
            EXPECT_EQ(q.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(), "003");
            EXPECT_TRUE(q.FieldByName("CODIGO_BASE_CREDITO").IsNull());
        });
        // With items, the one of the highest sequence gives its CFOP and CST; the item form's CFOP exit
        // runs and gives the CFOP's PIS/COFINS credit base and kind (the supplier is of another state).
        v.s().execute("INSERT INTO KORVA_FIS.BASE_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_BASE_CREDITO) VALUES (2102, 1)");
        v.s().execute("INSERT INTO KORVA_FIS.TIPO_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_CREDITO) VALUES (2102, 1)");
        v.insereItem(900, {{"CODIGO_NATUREZA_OPERACAO", 1102}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"}});
        v.insereItem(905, {{"CODIGO_NATUREZA_OPERACAO", 2102}, {"CODIGO_SITUACAO_TRIBUTARIA", "040"}});
        novo([&] {
            EXPECT_EQ(q.FieldByName("CODIGO_NATUREZA_OPERACAO").AsFloat(), 2102);
            EXPECT_EQ(q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), "040");
            EXPECT_EQ(q.FieldByName("CODIGO_BASE_CREDITO").AsFloat(), 1);
            EXPECT_EQ(q.FieldByName("CODIGO_TIPO_CREDITO").AsFloat(), 1);
        });
        // No category row: inserted directly, as no clerk reaches it ("Adiciona" saves the header first,
        // which refuses an invoice without its category).
        v.r().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsFloat(99);
        q.Insert();
        EXPECT_EQ(q.FieldByName("CREDITA_ICMS").AsFloat(), 1);
        EXPECT_EQ(q.FieldByName("CREDITA_IPI").AsFloat(), 0);
        q.Cancel();
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItens, ChecksBeforePostRefuseInOrderAndTheFirstRefusalEndsThePost) {
    CenarioItensV1 v;
    v.nacional();
    // A stock category: its items carry quantities.
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // The supplier is of another state: a purchase from outside the state, with its PIS/COFINS credit.
    v.s().execute("INSERT INTO KORVA_FIS.BASE_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_BASE_CREDITO) VALUES (2102, 1)");
    v.s().execute("INSERT INTO KORVA_FIS.TIPO_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_CREDITO) VALUES (2102, 1)");
    // A deferred CST opens the deferral's edit.
    v.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO,"
                  " SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('051', 2, 0, 0, 1)");
    v.insereItem(970, {{"CODIGO_UNIDADE_MEDIDA", "KG"}, {"QUANTIDADE_UND", 10}, {"QUANTIDADE_CONVERSAO", 10}, {"VALOR_UNITARIO_ITEM", 10}, {"VALOR_MERCADORIA", 100},
                       {"VALOR_TOTAL", 100}, {"CODIGO_NATUREZA_OPERACAO", 2102}, {"CODIGO_SITUACAO_TRIBUTARIA", "051"},
                       {"SITUACAO_TRIBUTARIA_IPI", "49"}, {"SITUACAO_TRIBUTARIA_PIS", 70}, {"SITUACAO_TRIBUTARIA_COFINS", 70},
                       {"CODIGO_BASE_CREDITO", 1}, {"CODIGO_TIPO_CREDITO", 1}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        data::Query& q = f.Q_Item_Entrada;
        // The stored item opened with "Modifica", one value typed into the item form, "Grava" pressed; a
        // refused item is left unsaved. Whether the value was stored.
        const auto grava = [&](const char* edit, const char* texto, const char* coluna, const char* recusa, ui::DialogKind tipo) {
            teste_digitacao::escolheItem(f, q, 970);
            v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& d) {
                teste_digitacao::escreve(d, edit, texto);
                if (recusa) v.c.agente.expectMessage(tipo, recusa, {mrOk}, mrOk);
                ui::user::press(d, "B_Grava");
                if (!d.Visible() || d.ModalResult() != ui::mrNone) return;
                v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                         mrNo);
                ui::user::press(d, "B_Sair");
            });
            ui::user::press(f, "b_modifica_item");
            return v.s().scalar(std::string("SELECT ") + coluna + " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 970");
        };
        // Stock quantity 0: the purchase quantity typed 0.
        EXPECT_EQ(grava("DBEdit13", "0", "QUANTIDADE_UND", kEstoqueZero, ui::mtError).asDouble(), 10);
        // Deferral: 100.01 is refused, 100 passes the limit.
        EXPECT_TRUE(grava("edtIcmsDiferido", "100,01", "ICMS_DIFERIDO",
                          "Atenção! O Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!", ui::mtError)
                        .isNull());
        EXPECT_EQ(grava("edtIcmsDiferido", "100", "ICMS_DIFERIDO", nullptr, ui::mtError).asDouble(), 100);
        // A taxed IPI CST with rate 0 is refused.
        EXPECT_EQ(grava("DBEdit38", "00", "SITUACAO_TRIBUTARIA_IPI", "A alíquota de IPI deve ser maior que zero. Por favor verifique!",
                        ui::mtError)
                      .asString(),
                  "49");
        // A taxed ICMS CST with rate 0 only warns and is stored.
        EXPECT_EQ(grava("DBEdit20", "000", "CODIGO_SITUACAO_TRIBUTARIA", "A alíquota de ICMS deve ser maior que zero. Por favor verifique!",
                        ui::mtError)
                      .asString(),
                  "000");
        // An inactive stock room, which only a new item types: refused as it is left.
        v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& d) {
            EXPECT_TRUE(teste_digitacao::escreve(d, "DBEdit1", "77"));
            v.c.agente.expectMessage(ui::mtError,
                                     "Operação não permitida! Almoxarifado 3 desativado para o Material 77! Verifique o cadastro de "
                                     "Materiais!",
                                     {mrOk}, mrOk);
            EXPECT_FALSE(teste_digitacao::escreve(d, "DBEdit11", "3"));
            v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                     mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_add_item");
        EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 1);
    });
    // An import category: the customs state "EX" is refused with the item form's import page in front.
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        teste_digitacao::escolheItem(f, f.Q_Item_Entrada, 970);
        v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& d) {
            auto& paginas = v.item().Find<ui::PageControl>("PageControl1");
            teste_digitacao::escreve(d, "DBEdit66", "EX");
            // The item's taxed CST of rate 0 only warns, before.
            v.c.agente.expectMessage(ui::mtError, "A alíquota de ICMS deve ser maior que zero. Por favor verifique!", {mrOk}, mrOk);
            v.c.agente.expectMessage(ui::mtWarning, "UF do desembaraço deve ser diferente de EX!", {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
            EXPECT_EQ(paginas.ActivePage()->Name(), "TS_Importacao");
            v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                     mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_modifica_item");
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItens, ForeignInvoiceSkipsTheDomesticChecks) {
    CenarioItensV1 v;
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // A deferral above 100 % of a deferred CST and an exit CFOP, which the domestic checks refuse.
    v.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO,"
                  " SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('051', 2, 0, 0, 1)");
    v.insereItem(985, {{"CODIGO_UNIDADE_MEDIDA", "KG"}, {"QUANTIDADE_UND", 10}, {"QUANTIDADE_CONVERSAO", 10},
                       {"VALOR_UNITARIO_ITEM", 10}, {"VALOR_MERCADORIA", 100}, {"VALOR_TOTAL", 100}, {"ICMS_DIFERIDO", 250},
                       {"CODIGO_NATUREZA_OPERACAO", 5102}, {"CODIGO_SITUACAO_TRIBUTARIA", "051"}, {"SITUACAO_TRIBUTARIA_IPI", "49"}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        teste_digitacao::escolheItem(f, f.Q_Item_Entrada, 985);
        v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& d) {
            ui::user::press(d, "B_Grava");
            EXPECT_TRUE(!d.Visible() || d.ModalResult() != ui::mrNone);
        });
        ui::user::press(f, "b_modifica_item");
        EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 985 AND ICMS_DIFERIDO = 250"), 1);
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItens, CostSplitExpectsValueFreightExpensesAndRetainedSt) {
    CenarioItensV1 v;
    // A stock category that splits the cost of every item.
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1, ESTOQUE = 1"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.s().execute("INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                  " CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, VALOR) VALUES (1, 1, 77, 1, 110.004)");
    // The invoice's expenses of 20 give the item of a tenth of its products its 2.
    v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DESPESAS_ACESSORIAS = 20, VALOR_TOTAL = 1020 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    v.insereItem(980, {{"CODIGO_UNIDADE_MEDIDA", "KG"}, {"QUANTIDADE_UND", 10}, {"QUANTIDADE_CONVERSAO", 10},
                       {"VALOR_UNITARIO_ITEM", 10}, {"VALOR_MERCADORIA", 100}, {"VALOR_TOTAL", 100}, {"VALOR_FRETE", 5},
                       {"DESPESAS_ACESSORIAS", 2}, {"VALOR_ICMS_ST_RETIDO", 3}, {"VALOR_ICMS_ST", 0},
                       {"CODIGO_NATUREZA_OPERACAO", 2102}, {"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"SITUACAO_TRIBUTARIA_IPI", "49"},
                       {"SITUACAO_TRIBUTARIA_PIS", 70}, {"SITUACAO_TRIBUTARIA_COFINS", 70}});
    // The stored item opened with "Modifica" and saved as it is with "Grava".
    const auto grava = [&](const char* aviso) {
        v.altera([&](TF_Nota_Entrada_Detalhe& f) {
            teste_digitacao::escolheItem(f, f.Q_Item_Entrada, 980);
            v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& d) {
                if (aviso) v.c.agente.expectMessage(ui::mtWarning, aviso, {mrOk}, mrOk);
                ui::user::press(d, "B_Grava");
                EXPECT_TRUE(!d.Visible() || d.ModalResult() != ui::mrNone);
            });
            ui::user::press(f, "b_modifica_item");
        });
    };
    // ST 0: 100 + 5 + 2 + 3 = 110.00, which the split matches beyond the second decimal.
    grava(nullptr);
    // ST 1: the retained ST is not added; the item's total of 101 (goods and ST) with freight and expenses,
    // 108.00, expected: the warning shows and the save goes on.
    v.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET VALOR_ICMS_ST = 1 WHERE SEQUENCIAL_ITEM_ENTRADA = 980");
    grava("O total do rateio custo ( 110,00 ) não confere com o \r\nvalor da nota ( 108,00 ) !");
    EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 980 AND VALOR_TOTAL = 101"), 1);
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItens, ImportedInvoiceDeletesAllItemsOrNone) {
    CenarioItensV1 v;
    v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET IMPORTADA = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    for (double i : {901, 902, 903}) {
        v.insereItem(i, {{"VALOR_TOTAL", 100}});
        v.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA_ADICAO (ID_ITEM_ENTRADA_ADICAO, SEQUENCIAL_ITEM_ENTRADA) VALUES (:I, :I)",
                      {{"I", i}});
    }
    v.s().execute("INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                  " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, ORIGEM) VALUES (801, 1, 1, 2, 'M'), (802, 1, 1, 1, 'A')");
    Contador gera("KORVA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM");
    const char* kSelecioneTodos =
        "Atenção! \r\nSelecione Todos os itens para realizar a exclusão.\r\nNão é permitido excluir itens individuais quando a "
        "Nota Fiscal for importada por XML";
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        ui::user::tab(f, "TabSheetItens");
        ASSERT_EQ(f.Q_Item_Entrada.RecordCount(), 3);
        // One or two selected: the warning, nothing deleted.
        for (int n : {1, 2}) {
            ui::user::select(f, "DBGrid3", 1, ui::ssNone);
            if (n == 2) ui::user::select(f, "DBGrid3", 2, ui::ssCtrl);
            ASSERT_EQ(f.DBGrid3->SelectedRows().size(), std::size_t(n));
            v.c.agente.expectMessage(ui::mtWarning, kSelecioneTodos, {mrOk}, mrOk);
            ui::user::press(f, "b_exclui_item");
        }
        EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 3);
        EXPECT_EQ(gera.n, 0);
        // All three, with a failure on the second row deleted: every item and addition stays.
        v.falhaEm("falha_item_902", "BEFORE DELETE ON \"KORVA_MAT.ITEM_ENTRADA\" WHEN OLD.SEQUENCIAL_ITEM_ENTRADA = 902");
        ui::user::press(f, "B_SelecionarTodos");
        v.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir todos os registros selecionados?", {mrYes, mrNo}, mrYes);
        ui::user::press(f, "b_exclui_item");
        ASSERT_EQ(v.c.erros.size(), 1u);
        EXPECT_NE(v.c.erros[0].find("falha simulada"), std::string::npos) << v.c.erros[0];
        v.c.erros.clear();
        EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 3);
        EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_ADICAO WHERE SEQUENCIAL_ITEM_ENTRADA IN (901, 902, 903)"), 3);
        v.s().execute("DROP TRIGGER falha_item_902");
        // All three go; the summary is regenerated (its manual row kept) and the XML must be imported again.
        // The items tab shown again reads the items again.
        ui::user::tab(f, "TabSheetDados");
        ui::user::tab(f, "TabSheetItens");
        ui::user::press(f, "B_SelecionarTodos");
        v.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir todos os registros selecionados?", {mrYes, mrNo}, mrYes);
        v.c.agente.expectMessage(ui::mtInformation,
                                 "Atenção!\r\nO XML desta Nota Fiscal deverá ser importado novamente para continuar a escrituração "
                                 "do mesmo",
                                 {mrOk}, mrOk);
        ui::user::press(f, "b_exclui_item");
        EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 0);
        EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_ADICAO WHERE SEQUENCIAL_ITEM_ENTRADA IN (901, 902, 903)"), 0);
        EXPECT_EQ(gera.n, 1);
        EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = 801"), 1);
        EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = 802"), 0);
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItens, LastItemDeletedRemovesDifalPayablesOnlyWhenTheCompanyAsks) {
    for (int gera : {1, 0}) {
        CenarioItensV1 v;
        v.s().execute("INSERT INTO KORVA_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, GERAR_TITULO_PAGAR_DIFAL)"
                      " SELECT CODIGO_EMPRESA, :G FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                      {{"G", gera}});
        v.insereItem(910);
        v.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA_BEM_CIAP (ID_ITEM_ENTRADA_BEM_CIAP, SEQUENCIAL_ITEM_ENTRADA, NUMERO_PARCELA,"
                      " VALOR) VALUES (91001, 910, 1, 5)");
        v.s().execute("INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                      " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, DIFERENCIAL_ALIQUOTA, ORIGEM) VALUES (811, 1, 1, 4, 6, 'M')");
        v.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA,"
                      " SEQUENCIAL_TRIBUTACAO_ENTRADA, VALOR) VALUES (99811, 1, 811, 60)");
        v.altera([&](TF_Nota_Entrada_Detalhe& f) {
            ui::user::tab(f, "TabSheetItens");
            v.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, mrYes);
            ui::user::press(f, "b_exclui_item");
            EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 0);
            EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 99811"), gera ? 0 : 1)
                << gera;
            // The item form took the item's CIAP instalments with it.
            EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = 910"), 0);
        });
        v.limpo();
    }
}

// Leaving a value of the invoice makes its total again from its parts, unless its category is an import
// under CAT 108, whose total stays as typed. Deleting the last item takes the items' ST and freight.
TEST(InvoicesPrimeiraGeracaoItens, InvoiceTotalSumsTheValuesUnlessCat108) {
    for (bool cat108 : {false, true}) {
        CenarioItensV1 v;
        v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 1000, DESCONTOS = 50, FRETE = 30,"
                      " DESPESAS_ACESSORIAS = 20, VALOR_IPI = 10, SUBSTITUICAO_ICMS = 5, VALOR_SERVICO = 0, VALOR_TOTAL = 900"
                      " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        if (cat108)
            v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 1, PORTARIA_CAT108_2013 = 1"
                          " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        else
            v.insereItem(960, {{"VALOR_TOTAL", 100}, {"VALOR_ICMS_ST", 0}, {"VALOR_FRETE", 0}});
        v.altera([&](TF_Nota_Entrada_Detalhe& f) {
            data::Query& r = v.r();
            EXPECT_TRUE(teste_digitacao::digita(f, "DBEdit29", "100"));
            EXPECT_DOUBLE_EQ(r.FieldByName("VALOR_TOTAL").AsFloat(), cat108 ? 900 : 1115) << cat108;
            if (cat108) return;
            // The item sums: none without items.
            ui::user::tab(f, "TabSheetItens");
            v.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, mrYes);
            ui::user::press(f, "b_exclui_item");
            EXPECT_EQ(r.FieldByName("SUBSTITUICAO_ICMS").AsFloat(), 0);
            EXPECT_EQ(r.FieldByName("FRETE").AsFloat(), 0);
            EXPECT_DOUBLE_EQ(r.FieldByName("VALOR_TOTAL").AsFloat(), 1080);
        });
        v.limpo();
    }
}

TEST(InvoicesPrimeiraGeracaoItens, TaxPageGeneratesTheSummaryOnceAndProcessarKeepsManualRows) {
    CenarioItensV1 v;
    // The supplier is from another state: an operation code from outside the state.
    v.insereItem(920, {{"CODIGO_NATUREZA_OPERACAO", 2102}, {"VALOR_TOTAL", 100}});
    // A category that books the fiscal ledger: the clerk has the tax page with its ICMS/IPI group.
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET LIVRO_FISCAL = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.s().execute("DELETE FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    Contador gera("KORVA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        ASSERT_TRUE(f.GrIcmsIpi->Visible());
        ui::user::tab(f, "TabSheetImpostos");
        EXPECT_EQ(gera.n, 1);
        ASSERT_GT(v.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 0);
        EXPECT_EQ(f.Edit1->Text(), "2102");
        // Shown again, the summary the invoice has stays.
        ui::user::tab(f, "TabSheetDados");
        ui::user::tab(f, "TabSheetImpostos");
        EXPECT_EQ(gera.n, 1);
        // A manual row survives "Processar"; automatic rows are replaced.
        v.s().execute("INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                      " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, ORIGEM) VALUES"
                      " (821, 1, 1, 2, 2102, 'M'), (822, 1, 2, 1, 2102, 'A')");
        ui::user::press(f, "b_gera_tributacao");
        EXPECT_EQ(gera.n, 2);
        EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = 821"), 1);
        EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = 822"), 0);
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItens, SummaryButtonsAndTheOperationCode) {
    CenarioItensV1 v;
    // A category that books the fiscal ledger: the clerk has the tax page with its ICMS/IPI group.
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET LIVRO_FISCAL = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // An invoice without items nor summary: the page shows the summary empty.
    v.s().execute("DELETE FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    std::string ufEmpresa;
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        ui::user::tab(f, "TabSheetImpostos");
        ASSERT_TRUE(f.Q_Grid_Tributacao.Active());
        ASSERT_TRUE(f.Q_Grid_Tributacao.IsEmpty());
        // Adding without an operation code: the summary's buttons are hidden, its grid's menu reaches them.
        ui::user::type(f, "Edit1", "");
        ui::user::popup(f, "DBGrid4");
        v.c.agente.expectMessage(ui::mtError, "Informe a Natureza de Operação!", {mrOk}, mrOk);
        ui::user::press(f, "MenuItem1");
        // Deleting on an empty summary: no clerk reaches it (the menu enables its delete on one only while
        // the items tab is hidden, which no category of this generation hides): the hidden button is
        // enabled and clicked.
        EXPECT_FALSE(f.MenuItem3->Enabled);
        f.b_exclui_tributacao->SetEnabled(true);
        v.c.agente.expectMessage(ui::mtWarning, "Não existe Tributação gerada para ser removida!", {mrOk}, mrOk,
                                 ".:: Advertência ::.");
        EXPECT_THROW(f.b_exclui_tributacao->Click(), ui::EAbort);
        ufEmpresa = v.r().FieldByName("UF_EMPRESA").AsString();
    });
    // The operation code: unknown; not of the state for a supplier of the company's state; a freight
    // invoice skips the checks.
    v.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET UF = :U WHERE CODIGO_FORNECEDOR ="
                  " (SELECT CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)",
                  {{"U", ufEmpresa}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        ASSERT_EQ(v.r().FieldByName("UF_CLIENTE_FORNECEDOR").AsString(), ufEmpresa);
        ui::user::tab(f, "TabSheetImpostos");
        v.c.agente.expectMessage(ui::mtError, "CFOP inexistente !", {mrOk}, mrOk);
        EXPECT_FALSE(teste_digitacao::digita(f, "Edit1", "9999"));
        v.c.agente.expectMessage(ui::mtError, "Não pode utilizar esta CFOP, pois não é de Dentro do Estado!", {mrOk}, mrOk);
        EXPECT_FALSE(teste_digitacao::digita(f, "Edit1", "2102"));
        EXPECT_TRUE(teste_digitacao::digita(f, "Edit1", "1102"));
        EXPECT_TRUE(f.b_gera_tributacao->Enabled());
    });
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        ui::user::tab(f, "TabSheetImpostos");
        EXPECT_TRUE(teste_digitacao::digita(f, "Edit1", "2102"));
        EXPECT_EQ(f.Label32->Caption(), "COMPRA PARA COMERCIALIZACAO");
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItens, OtherTaxRowRulesBeforePost) {
    CenarioItensV1 v;
    v.s().execute("INSERT INTO KORVA_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, ENTRADA, RETENCAO_FONTE,"
                  " BASE_CALCULO_CUMULATIVA, INCLUIR_DIRF) VALUES (21, 'IRRF', 1, 1, 0, 0), (22, 'INSS', 1, 0, 1, 0),"
                  " (23, 'TAXA', 0, 0, 0, 0), (24, 'CSRF', 1, 1, 0, 1)");
    v.s().execute("INSERT INTO KORVA_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 21), (1, 22), (1, 23), (1, 24)");
    // A category that debits other taxes: the tax page has their group.
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTA_DEBITO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        ui::user::tab(f, "TabSheetImpostos");
        // A new row of the type and base typed in its dialog, "Grava" pressed: whether it was stored.
        auto grava = [&](const char* tipo, const char* base, const char* recusa, ui::DialogKind caixa) -> bool {
            const int antes = f.Q_Outra_Tributacao.RecordCount();
            v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Outra_Tributacao", [&](ui::Form& d) {
                ui::user::type(d, "DBEdit1", base);
                ui::user::type(d, "DBEdit4", tipo);
                if (recusa) v.c.agente.expectMessage(caixa, recusa, {mrOk}, mrOk);
                ui::user::press(d, "B_Grava");
                if (!d.Visible() || d.ModalResult() != ui::mrNone) return;
                v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                         mrNo);
                ui::user::press(d, "B_Sair");
            });
            ui::user::press(f, "b_add_tributacao");
            return f.Q_Outra_Tributacao.RecordCount() > antes;
        };
        // A type not allowed.
        EXPECT_FALSE(grava("23", "10", "Tipo imposto inválido !", ui::mtError));
        // The base against the invoice's total of 1000.00: both rounded to cents.
        EXPECT_TRUE(grava("21", "1000,004", nullptr, ui::mtError));
        EXPECT_FALSE(grava("21", "1000,01",
                           "ATENÇÃO: a base de cálculo informada (1000,01) está maior que o total da nota (1000,00)", ui::mtWarning));
        // A cumulative base is not compared.
        EXPECT_TRUE(grava("22", "5000", nullptr, ui::mtError));
        // A type with its withholding code: the code's panel shown and left empty, the code's own exit
        // refuses before the row's save gets to ask for it.
        EXPECT_FALSE(grava("24", "10", "Atenção! Código Retenção não localizado. Por favor verifique.", ui::mtWarning));
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItens, TabChangeGeneratesItemsAndTheFreightCost) {
    CenarioItensV1 v;
    Contador itens("KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA");
    Contador custo("KORVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_NOTA_FRETE");
    // The installation generates the items of an invoice without items as their tab shows.
    v.s().execute("UPDATE KORVA.CONFIG_KORVA SET GERAR_ITEM_ENTRADA = 1");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        ui::user::tab(f, "TabSheetItens");
        EXPECT_EQ(itens.n, 1);
    });
    v.s().execute("UPDATE KORVA.CONFIG_KORVA SET GERAR_ITEM_ENTRADA = 0");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        ui::user::tab(f, "TabSheetItens");
        EXPECT_EQ(itens.n, 1);
        // The cost tab: no distribution start date, no cost generation.
        ui::user::tab(f, "TabSheetCusto");
        EXPECT_EQ(custo.n, 0);
        EXPECT_FALSE(f.GrCusto->Visible());
        v.s().execute("UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = TO_DATE('2000-01-01', 'YYYY-MM-DD')");
        ui::user::tab(f, f.PageControl1->ActivePage()->Name());
        EXPECT_EQ(custo.n, 1);
        EXPECT_TRUE(f.GrCusto->Visible());
    });
    v.limpo();
}

constexpr const char* kTributacaoManual =
    "Existem tributações que foram alteradas manualmente, devido a essa alteração as tributações serão "
    "reprocessadas e as alterações manuais serão perdidas, deseja continuar?";

TEST(InvoicesPrimeiraGeracaoItens, RecalculationChecksAndTheManualTaxQuestion) {
    {
        CenarioItensV1 v;
        v.insereItem(930, {{"VALOR_TOTAL", 600}, {"VALOR_MERCADORIA", 600}, {"TRIBUTACAO_ALTERADA_MANUAL", 1}});
        Contador distribuicao("KORVA_MAT.PKG_ITEM_ENTRADA.ATUALIZAR_DISTRIBUICAO_FINANC");
        v.altera([&](TF_Nota_Entrada_Detalhe& f) {
            // Only the products changed, no discount nor expenses before or after: nothing recalculated.
            EXPECT_TRUE(teste_digitacao::digita(f, "DBEdit7", "0"));
            EXPECT_EQ(distribuicao.n, 0);
            // Expenses without products or services: refused, the clerk taken to the products.
            v.c.agente.expectMessage(ui::mtError, "Para informar despesas acessórias o campo Valor Produtos deve ser maior que zero!",
                                     {mrOk}, mrOk);
            teste_digitacao::digita(f, "DBEdit9", "10");
            EXPECT_EQ(f.ActiveControl(), f.DBEdit7);
            EXPECT_EQ(distribuicao.n, 0);
        });
        v.limpo();
    }
    CenarioItensV1 v;
    v.insereItem(930, {{"VALOR_TOTAL", 600}, {"VALOR_MERCADORIA", 600}, {"TRIBUTACAO_ALTERADA_MANUAL", 1}});
    v.insereItem(931, {{"VALOR_TOTAL", 400}, {"VALOR_MERCADORIA", 400}, {"TRIBUTACAO_ALTERADA_MANUAL", 0}});
    Contador distribuicao("KORVA_MAT.PKG_ITEM_ENTRADA.ATUALIZAR_DISTRIBUICAO_FINANC");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        data::Query& r = v.r();
        // No change: nothing runs.
        EXPECT_TRUE(teste_digitacao::digita(f, "DBEdit8", "0"));
        EXPECT_EQ(distribuicao.n, 0);
        // Manual taxation, No: the three old values come back.
        v.c.agente.expectMessage(ui::mtWarning, kTributacaoManual, {mrYes, mrNo}, mrNo);
        EXPECT_TRUE(teste_digitacao::digita(f, "DBEdit8", "33"));
        EXPECT_EQ(r.FieldByName("DESCONTOS").AsFloat(), 0);
        EXPECT_EQ(r.FieldByName("TOTAL_PRODUTOS").AsFloat(), 1000);
        EXPECT_EQ(f.new_descontos, 0);
        EXPECT_EQ(distribuicao.n, 0);
        // Yes: every item recalculated, manual and release flags cleared, the discount shared out exactly.
        v.c.agente.expectMessage(ui::mtWarning, kTributacaoManual, {mrYes, mrNo}, mrYes);
        EXPECT_TRUE(teste_digitacao::digita(f, "DBEdit8", "33"));
        EXPECT_EQ(distribuicao.n, 2);
        EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"
                          " AND NVL(TRIBUTACAO_ALTERADA_MANUAL, 0) = 0 AND NVL(LIBERADO_VALOR_ICMS_NFE, 0) = 0"),
                  2);
        EXPECT_NEAR(v.s().scalar("SELECT SUM(DESCONTO_NOTA) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1")
                        .asDouble(),
                    33, 1e-9);
        // The discount spread is the one typed: left again unchanged, nothing runs.
        EXPECT_TRUE(teste_digitacao::digita(f, "DBEdit8", "33"));
        EXPECT_EQ(distribuicao.n, 2);
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItens, RecalculationErrorLeavesEveryItemAsBefore) {
    CenarioItensV1 v;
    for (int i = 0; i < 5; ++i)
        v.insereItem(940 + i, {{"VALOR_TOTAL", 200}, {"VALOR_MERCADORIA", 200}, {"TRIBUTACAO_ALTERADA_MANUAL", 0},
                               {"DESCONTO_NOTA", 1}});
    v.falhaEm("falha_item_942", "BEFORE UPDATE ON \"KORVA_MAT.ITEM_ENTRADA\" WHEN OLD.SEQUENCIAL_ITEM_ENTRADA = 942");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        teste_digitacao::digita(f, "DBEdit8", "50");
        ASSERT_EQ(v.c.erros.size(), 1u);
        EXPECT_NE(v.c.erros[0].find("falha simulada"), std::string::npos) << v.c.erros[0];
        v.c.erros.clear();
        EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND DESCONTO_NOTA = 1"), 5);
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItens, RoundingRestLandsOnTheLargestItemAndItsLastSplitRow) {
    CenarioItensV1 v;
    // Three items of 1000.00: a discount of 10 gives each 3.33, and the rest of 0.01 goes to the largest.
    v.insereItem(950, {{"VALOR_TOTAL", 333.34}, {"VALOR_MERCADORIA", 333.34}, {"CODIGO_MATERIAL", 77},
                       {"TRIBUTACAO_ALTERADA_MANUAL", 0}});
    v.insereItem(951, {{"VALOR_TOTAL", 333.33}, {"VALOR_MERCADORIA", 333.33}, {"CODIGO_MATERIAL", 78},
                       {"TRIBUTACAO_ALTERADA_MANUAL", 0}});
    v.insereItem(952, {{"VALOR_TOTAL", 333.33}, {"VALOR_MERCADORIA", 333.33}, {"CODIGO_MATERIAL", 78},
                       {"TRIBUTACAO_ALTERADA_MANUAL", 0}});
    for (auto [id, valor] : {std::pair{61, 200.0}, {62, 133.34}})
        v.s().execute("INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                      " CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, VALOR) VALUES (:I, 1, 77, 1, :V)",
                      {{"I", id}, {"V", valor}});
    const auto desconto = [&](int item) {
        return v.s().scalar("SELECT DESCONTO_NOTA FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :I", {{"I", item}}).asDouble();
    };
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        EXPECT_TRUE(teste_digitacao::digita(f, "DBEdit8", "10"));
        EXPECT_NEAR(desconto(950), 3.34, 1e-9);
        EXPECT_NEAR(desconto(951), 3.33, 1e-9);
        EXPECT_NEAR(desconto(952), 3.33, 1e-9);
        // The item's split row of the largest id takes the item's difference: 333.34 - 3.34 - 200 = 130.
        EXPECT_NEAR(v.s().scalar("SELECT VALOR FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = 62")
                        .asDouble(),
                    130, 1e-9);
        EXPECT_NEAR(v.s().scalar("SELECT VALOR FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = 61")
                        .asDouble(),
                    200, 1e-9);
        // Items that do not add up to the products: no adjustment, each keeps its own share.
        EXPECT_TRUE(teste_digitacao::digita(f, "DBEdit7", "1200"));
        EXPECT_NEAR(desconto(950) + desconto(951) + desconto(952), 3 * 2.78, 1e-9);
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoItens, TaxRowDialogs) {
    CenarioItensV1 v;
    v.s().execute("INSERT INTO KORVA_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, ENTRADA, RETENCAO_FONTE, INCLUIR_DIRF,"
                  " TIPO_ALIQUOTA_IMP_RETENCAO, ALIQUOTA_FIXA_IMP_RETENCAO) VALUES (21, 'IRRF', 1, 1, 1, 'F', 1.5)");
    // A category that books the fiscal ledger and debits other taxes: both groups of the tax page.
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET LIVRO_FISCAL = 1, CONTA_DEBITO = 1"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        ui::user::tab(f, "TabSheetImpostos");
        ui::user::type(f, "Edit1", "2102");
        ui::user::key(f, "Tab");
        // A new summary row: ICMS, "Isentas", only "Isentas" and "Outras" selectable, rate and value disabled.
        v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Tributacao", [&](ui::Form& d) {
            auto& t = static_cast<invoices::TF_Nota_Entrada_Detalhe_Tributacao&>(d);
            EXPECT_EQ(f.Q_Grid_Tributacao.State(), data::DataSetState::Insert);
            EXPECT_EQ(f.Q_Grid_Tributacao.FieldByName("CODIGO_TIPO_IMPOSTO").AsFloat(), 1);
            EXPECT_EQ(f.Q_Grid_Tributacao.FieldByName("CODIGO_TIPO_TRIBUTACAO").AsFloat(), 2);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(t.cx->ItemEnabled(i), i == 1 || i == 2) << i;
            EXPECT_FALSE(t.DBEdit2->Enabled());
            EXPECT_FALSE(t.DBEdit3->Enabled());
            v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel}, mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::popup(f, "DBGrid4");
        ui::user::press(f, "MenuItem1");
        // A fixed-rate type forces its rate and locks it; a withholding code 0 is refused.
        v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Outra_Tributacao", [&](ui::Form& d) {
            auto& o = static_cast<invoices::TF_Nota_Entrada_Detalhe_Outra_Tributacao&>(d);
            ui::user::type(d, "DBEdit4", "21");
            ui::user::key(d, "Tab");
            EXPECT_DOUBLE_EQ(f.Q_Outra_Tributacao.FieldByName("ALIQUOTA").AsFloat(), 1.5);
            EXPECT_FALSE(o.DBEdit2->Enabled());
            EXPECT_TRUE(o.PanelCodigoRetencao->Visible());
            v.c.agente.expectMessage(ui::mtWarning, "Atenção! Código Retenção não localizado. Por favor verifique.", {mrOk}, mrOk);
            ui::user::type(d, "DBEdit5", "0");
            ui::user::key(d, "Tab");
            EXPECT_TRUE(o.DBEdit5->Focused());
            v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel}, mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_add_tributacao");
    });
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND CODIGO_TIPO_IMPOSTO = 21"), 0);
    v.limpo();
}

// A category that books only other taxes (no ICMS/IPI group): the header shows the invoice's other
// taxes from its opening and on the tax page, with no operation code and no summary, and "Adiciona"
// there stores a new one.
TEST(InvoicesPrimeiraGeracaoItens, OnlyOtherTaxesShowTheInvoicesOtherTaxesAndAddOne) {
    CenarioItensV1 v;
    for (const char* sql : {
             "INSERT INTO KORVA_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, ENTRADA, RETENCAO_FONTE, BASE_CALCULO_CUMULATIVA,"
             " INCLUIR_DIRF) VALUES (22, 'INSS', 1, 0, 1, 0)",
             "INSERT INTO KORVA_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 22)",
             "INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATIVA, DEVOLUCAO,"
             " IMPRIME_NOTA_DEVOLUCAO, NOTA_COMPLEMENTO, UTILIZA_PERMISSAO_USUARIO, LIVRO_FISCAL, CONTA_DEBITO,"
             " INCLUIR_ESC_PIS_COFINS) VALUES (31, 'SO RETENCOES', 1, 0, 0, 0, 0, 0, 1, 0)",
             "UPDATE KORVA_MAT.NOTA_ENTRADA SET SEQUENCIAL_CATEGORIA_ENTRADA = 31 WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
             "DELETE FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
             "INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,"
             " CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ORIGEM, DESTACADO) VALUES"
             " (831, 1, 22, 1, 500, 11, 55, 'M', 1)",
         })
        v.s().execute(sql);
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        EXPECT_FALSE(f.GrIcmsIpi->Visible());
        EXPECT_TRUE(f.GrOutrosImpostos->Visible());
        ASSERT_TRUE(f.Q_Outra_Tributacao.Active());
        EXPECT_EQ(f.Q_Outra_Tributacao.RecordCount(), 1);
        ui::user::tab(f, "TabSheetImpostos");
        ASSERT_TRUE(f.Q_Outra_Tributacao.Active());
        EXPECT_EQ(f.Q_Outra_Tributacao.FieldByName("NOME_IMPOSTO").AsString(), "INSS");
        v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Outra_Tributacao", [&](ui::Form& d) {
            ui::user::type(d, "DBEdit4", "22");
            ui::user::type(d, "DBEdit1", "300");
            ui::user::press(d, "B_Grava");
        });
        ui::user::press(f, "b_add_tributacao");
        EXPECT_EQ(f.Q_Outra_Tributacao.RecordCount(), 2);
    });
    EXPECT_EQ(v.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND CODIGO_TIPO_IMPOSTO = 22"),
              2);
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    v.limpo();
}
