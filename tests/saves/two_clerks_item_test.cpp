// Two clerks on one invoice: one has the item form open on it while the other, at another
// workstation (zarvento-host on the same database file), changes the invoice and saves it. The item's
// save, which also writes its invoice, is refused whole: the item as it was, the other clerk's
// change kept, the item form still open with what was typed.
#include <gtest/gtest.h>

#include <string>

#include "CenarioCabecalho.h"
#include "Caminhos.h"
#include "OutroBalcao.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "DigitacaoAbas.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Dialogs.h"

namespace {

using invoices::TF_Nota_Entrada_Detalhe_Novo;

using saves_teste::outroBalcao;

TEST(TwoClerks, AnItemSavedOverAnInvoiceChangedMeanwhileIsRefusedWhole) {
    saves_teste::Arquivo arquivo;
    invoices_teste::AreaDoModulo area;
    invoices_teste::CenarioCabecalho k(arquivo.path, false);
    saves_teste::preparaItemCabecalho(k, false);
    bool recusado = false;
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // The clerk picks the item's row in the items grid and presses "Modifica".
        ui::user::tab(f, "TabSheetItens");
        data::Query& q = f.Q_Item_Entrada();
        int linha = 0;
        bool achou = false;
        for (q.First(); !q.Eof() && !achou; q.Next()) {
            ++linha;
            achou = q.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat() == 8701;
        }
        ASSERT_TRUE(achou);
        ui::user::pick(f, "grdItens", linha);
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& tela) {
            auto& it = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Novo&>(tela);
            teste_digitacao::escreve(it, "DBEdit13", "10");
            teste_digitacao::escreve(it, "DBEdit3", data::FloatToStr(10));
            teste_digitacao::escreve(it, "DBMemo1", "SACOS DE 25 KG");
            // Meanwhile the other clerk opens the invoice, types its expenses and saves it.
            EXPECT_EQ(outroBalcao(arquivo.path, "type Word_Search 1017\npress btnLocaliza\npress B_Altera\n"
                                                "type edtDespesas 30\npress B_Grava\nclose\n"),
                      "");
            EXPECT_EQ(k.s().scalar("SELECT DESPESAS_ACESSORIAS FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble(),
                      30);
            ui::user::press(it, "B_Grava");
            for (const std::string& e : k.c.erros)
                recusado = recusado ||
                           e.find("O registro foi alterado por outro usuário depois de aberto; abra-o de novo para ver a alteração.") !=
                               std::string::npos;
            EXPECT_TRUE(recusado) << (k.c.erros.empty() ? std::string("no error") : k.c.erros.back());
            EXPECT_EQ(it.ModalResult(), ui::mrNone) << "the item form stays open";
            EXPECT_EQ(q.FieldByName("DETALHES").AsString(), "SACOS DE 25 KG");
            EXPECT_TRUE(q.State() == data::DataSetState::Edit) << "the item stays in edit";
            // The clerk leaves the form without saving.
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(it, "B_Sair");
        });
        ui::user::press(f, "b_modifica_item");
        k.c.erros.clear();
    });
    EXPECT_TRUE(recusado);
    const auto r = k.s().query("SELECT N.DESPESAS_ACESSORIAS, I.DETALHES FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.ITEM_ENTRADA I"
                               " WHERE N.SEQUENCIAL_NOTA_ENTRADA = 1 AND I.SEQUENCIAL_ITEM_ENTRADA = 8701");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asDouble(), 30) << "the other clerk's save stays";
    EXPECT_TRUE(r.rows[0][1].isNull()) << "nothing of the refused save is stored";
}

}  // namespace
