// The first-generation item form taken as a clerk takes it at the console: the area registered as the
// module registers it, the first-generation list, the demo invoice 1017 picked and changed, its items
// tab, "Adiciona" and the item typed field by field, each value left for the next.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/invoices/CenarioNotaEntrada.h"
#include "tests/invoices/Digitacao.h"
#include "database/demo/DemoData.h"
#include "invoices/first_generation/CabecalhoNotaEntradaDetalhe.h"
#include "invoices/RegistroArea.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"

using namespace invoices_teste;
using teste_digitacao::digita;

namespace {

using NaTela = std::function<void(ui::Form&)>;

// What the control shows.
std::string mostra(ui::Form& f, const std::string& controle) {
    return dynamic_cast<ui::Control&>(*ui::user::find(f, controle)).ValueText();
}

// The demo database as the host makes it, with its invoice 1017 (open, one item) on the
// first-generation list.
struct CenarioConsole {
    Cenario c;
    invoices::TF_Nota_Entrada* lista = nullptr;

    CenarioConsole() {
        s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
        // The demo database the host makes: its data and the road's (codes, CFOPs, materials).
        database::loadDemoRoad(s());
        invoices::RegistraArea();
    }
    ~CenarioConsole() {
        if (lista) lista->Free();
        invoices::InstalaFabricaCabecalhoDetalhe({});
        invoices::InstalaFabricaItemPrimeiraGeracao({});
    }
    db::Session& s() { return c.s(); }
    double nota() { return s().scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 1017").asDouble(); }
    // The list's row of the invoice, as a person finds it by its number.
    int linha(const std::string& documento) {
        const auto cabecalhos = lista->DBGrid1->Headers();
        int coluna = -1;
        for (size_t i = 0; i < cabecalhos.size(); ++i)
            if (cabecalhos[i] == "Documento") coluna = int(i);
        const auto linhas = lista->DBGrid1->VisibleRows();
        for (size_t i = 0; i < linhas.size(); ++i)
            if (coluna >= 0 && size_t(coluna) < linhas[i].size() && linhas[i][coluna] == documento) return int(i) + 1;
        return 0;
    }
    // Picks invoice 1017, presses "Altera" and runs the turn on its header's items tab.
    void noCabecalho(const NaTela& turno) {
        lista = invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr);
        lista->Show();
        const int l = linha("1017");
        ASSERT_GT(l, 0);
        ui::user::pick(*lista, "DBGrid1", l);
        c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form& f) {
            ui::user::tab(f, "TabSheetItens");
            turno(f);
        });
        ui::user::press(*lista, "B_Altera");
    }
};

// A discount above the goods is refused after the discount exit handed it to the invoice: the invoice
// takes it back, so its discount stays what its other items give (none here), the unit cost stays the
// item's and the item is saved.
TEST(InvoicesPrimeiraGeracaoItemConsole, ARefusedItemDiscountLeavesTheNoteDiscountAsTheOtherItemsGiveIt) {
    CenarioConsole k;
    const double nota = k.nota();
    std::string descontoNota, custo, descontoGravado;
    k.noCabecalho([&](ui::Form& cabecalho) {
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& f) {
            digita(f, "DBEdit1", "2001");
            digita(f, "DBEdit13", "60");
            digita(f, "DBEdit3", "25");
            k.c.agente.expectMessage(ui::mtWarning, "O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços.",
                                     {ui::mrOk}, ui::mrOk);
            EXPECT_FALSE(digita(f, "DBEdit17", "2000"));
            EXPECT_EQ(mostra(f, "DBEdit17"), "0,00");
            custo = mostra(f, "DBEdit10");
            descontoNota = mostra(cabecalho, "DBEdit8");
            ui::user::tab(f, "TabSheet12");
            digita(f, "DBEdit38", "02");
            ui::user::tab(f, "TabSheet13");
            digita(f, "DBEdit51", "70");
            ui::user::press(f, "B_Grava");
        });
        ui::user::press(cabecalho, "b_add_item");
        descontoGravado = mostra(cabecalho, "DBEdit8");
        ui::user::press(cabecalho, "B_Sair");
    });
    EXPECT_TRUE(k.c.agente.done()) << (k.c.agente.pending().empty() ? "" : k.c.agente.pending().front());
    EXPECT_EQ(descontoNota, "0,00");
    EXPECT_EQ(custo, "25,0000000");
    EXPECT_EQ(descontoGravado, "0,00");
    const auto item = k.s().query(
        "SELECT VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, VALOR_UNITARIO FROM KORVA_MAT.ITEM_ENTRADA"
        " WHERE SEQUENCIAL_NOTA_ENTRADA = :1 AND QUANTIDADE_CONVERSAO = 60",
        {{"1", db::Value::real(nota)}});
    ASSERT_EQ(item.rows.size(), 1u);
    EXPECT_EQ(item.rows[0][0].asDouble(), 1500);
    EXPECT_EQ(item.rows[0][1].asDouble(), 0);
    EXPECT_GT(item.rows[0][2].asDouble(), 0);
}

// The item form is built while the header's item query stands on its first item: a unit description
// stored on that item is a value shown beside the quantities, not the caption of the freight edit after it.
TEST(InvoicesPrimeiraGeracaoItemConsole, TheFreightEditIsNamedFreightWhateverUnitTheFirstItemShows) {
    CenarioConsole k;
    k.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET DESC_UNIDADE_ENTRADA = 'UNIDADE' WHERE SEQUENCIAL_NOTA_ENTRADA = :1",
                  {{"1", db::Value::real(k.nota())}});
    std::vector<std::string> rotulos;
    k.noCabecalho([&](ui::Form& cabecalho) {
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& f) {
            const ui::Component* frete = ui::user::find(f, "DBEdit46");
            std::vector<ui::Component*> todos;
            ui::user::screenComponents(f, todos);
            for (ui::Component* c : todos)
                if (auto* l = dynamic_cast<ui::Label*>(c); l && l->FocusControl == frete && l->Visible())
                    rotulos.push_back(l->Caption());
            ui::user::press(f, "B_Sair");
        });
        ui::user::pick(cabecalho, "DBGrid3", 1);
        ui::user::press(cabecalho, "b_modifica_item");
        ui::user::press(cabecalho, "B_Sair");
    });
    EXPECT_TRUE(k.c.agente.done()) << (k.c.agente.pending().empty() ? "" : k.c.agente.pending().front());
    EXPECT_EQ(rotulos, std::vector<std::string>{"Frete"});
}

// The remittance note is asked for only where the invoice's category points returns at remittance notes.
TEST(InvoicesPrimeiraGeracaoItemConsole, TheRemittanceNoteShowsOnlyWhereTheCategoryPointsReturnsAtRemittances) {
    for (int aponta : {0, 1}) {
        SCOPED_TRACE(aponta);
        CenarioConsole k;
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET REALIZAR_APONTAMENTO_RET_REM = :1"
                      " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
                      {{"1", db::Value::real(aponta)}});
        bool notaRemessa = false;
        k.noCabecalho([&](ui::Form& cabecalho) {
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& f) {
                notaRemessa = ui::user::reachable(dynamic_cast<ui::Control*>(ui::user::find(f, "edtNotaRemessa")));
                ui::user::press(f, "B_Sair");
            });
            ui::user::pick(cabecalho, "DBGrid3", 1);
            ui::user::press(cabecalho, "b_modifica_item");
            ui::user::press(cabecalho, "B_Sair");
        });
        EXPECT_TRUE(k.c.agente.done()) << (k.c.agente.pending().empty() ? "" : k.c.agente.pending().front());
        EXPECT_EQ(notaRemessa, aponta == 1);
    }
}

}  // namespace
