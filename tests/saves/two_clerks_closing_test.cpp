// Two clerks on one open invoice: one adds a new item (the header saved as "Adiciona" saves it, the
// item form open with the item typed) while the other, at another workstation (zarvento-host on the
// same database file), presses "Fechar Nota". The item's save, which would write the header's older
// status and totals back, is refused whole: the closing stands, nothing of the item is stored, and
// the item form stays open with what was typed.
#include <gtest/gtest.h>

#include <string>

#include "CenarioCabecalho.h"
#include "Caminhos.h"
#include "DigitacaoAbas.h"
#include "OutroBalcao.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Dialogs.h"

namespace {

const char* const kRecusa = "O registro foi alterado por outro usuário depois de aberto; abra-o de novo para ver a alteração.";

TEST(TwoClerks, ANewItemSavedOverAnInvoiceTheOtherClerkClosedMeanwhileIsRefusedAndTheClosingStands) {
    saves_teste::Arquivo arquivo;
    invoices_teste::AreaDoModulo area;
    invoices_teste::CenarioCabecalho k(arquivo.path, false);
    // The invoice with its stored item, whose value is the invoice's total: a closing finds it whole.
    saves_teste::preparaItemCabecalho(k, false);
    const auto situacao = [&] {
        return k.s().scalar("SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asString();
    };
    const double total =
        k.s().scalar("SELECT VALOR_TOTAL FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble();
    const auto itens = [&] {
        return k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt();
    };
    const long long itensAntes = itens();
    std::string fechada;
    bool recusado = false;
    k.altera(1, [&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetItens");
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& tela) {
            auto& it = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Novo&>(tela);
            teste_digitacao::escreve(it, "DBEdit1", "8701");
            teste_digitacao::escreve(it, "DBEdit11", "8701");
            teste_digitacao::escreve(it, "DBEdit13", "10");
            teste_digitacao::escreve(it, "DBEdit3", data::FloatToStr(10));
            // Meanwhile the other clerk opens the invoice and closes it.
            EXPECT_EQ(saves_teste::outroBalcao(arquivo.path, "type Word_Search 1017\npress btnLocaliza\npress B_Altera\n"
                                                             "press b_conferir_nota\npress B_Sair\nclose\n"),
                      "");
            fechada = situacao();
            ui::user::press(it, "B_Grava");
            for (const std::string& e : k.c.erros) recusado = recusado || e.find(kRecusa) != std::string::npos;
            EXPECT_TRUE(recusado) << (k.c.erros.empty() ? std::string("no error") : k.c.erros.back());
            EXPECT_EQ(it.ModalResult(), ui::mrNone) << "the item form stays open";
            EXPECT_NE(f.Q_Item_Entrada().State(), data::DataSetState::Browse) << "the typed item stays in the form";
            // The clerk leaves the form without saving.
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(it, "B_Sair");
        });
        ui::user::press(f, "b_add_item");
        k.c.erros.clear();
    });
    EXPECT_TRUE(recusado);
    EXPECT_EQ(fechada, "F") << "the other clerk closed the invoice";
    EXPECT_EQ(situacao(), "F") << "the closing stands";
    EXPECT_EQ(k.s().scalar("SELECT VALOR_TOTAL FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble(), total);
    EXPECT_EQ(itens(), itensAntes) << "nothing of the refused item is stored";
}

}  // namespace
