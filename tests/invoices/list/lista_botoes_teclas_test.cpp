// The list's buttons follow the user's rights, also after a visit to the other tabs; Enter in the search text searches.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioNotaEntrada.h"

using namespace invoices_teste;

TEST(InvoicesListaBotoesTeclas, TheTabsGiveTheButtonsBackOnlyAsTheRightsAllow) {
    // The flags deny a right, as the columns do: true means the user may not.
    struct Caso {
        bool noInsert, noUpdate, noDelete;
    };
    for (const Caso& k : {Caso{true, true, true}, Caso{false, false, false}, Caso{true, false, false}, Caso{false, true, true}}) {
        Cenario c{ModoCabecalho::DoModulo};
        c.s().execute("DELETE FROM KORVA.DIREITO_USUARIO WHERE USUARIO = USER");
        // The old rows were deleted so that this one alone decides, and it is written before the
        // form opens.
        c.s().execute("INSERT INTO KORVA.DIREITO_USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES (USER, :I, :U, :D)",
                      {{"I", int(k.noInsert)}, {"U", int(k.noUpdate)}, {"D", int(k.noDelete)}});
        auto* f = c.abre();
        const std::string caso = std::to_string(k.noInsert) + std::to_string(k.noUpdate) + std::to_string(k.noDelete);
        // Altera is the odd one out: without the update right it stays enabled and turns into a
        // viewer, so its caption is checked and not its state.
        auto confere = [&](const char* onde) {
            EXPECT_EQ(f->B_Novo->Enabled(), !k.noInsert) << caso << onde;
            EXPECT_EQ(f->B_Altera->Caption(), k.noUpdate ? "&Visualiza" : "&Altera") << caso << onde;
            EXPECT_TRUE(f->B_Altera->Enabled()) << caso << onde;
            EXPECT_EQ(f->B_Exclui->Enabled(), !k.noDelete) << caso << onde;
            EXPECT_TRUE(f->B_Filtro->Enabled()) << caso << onde;
        };
        confere(" at opening");
        f->pgPrincipal->SelectTab(f->tsImportacaoXML);
        // The members point to different control classes, so the list needs its element type
        // spelled out.
        for (ui::Control* b : std::initializer_list<ui::Control*>{f->B_Novo, f->B_Altera, f->B_Exclui, f->B_Filtro, f->BtneDoc})
            EXPECT_FALSE(b->Enabled()) << caso << b->Name();
        f->pgPrincipal->SelectTab(f->tsNotasEntrada);
        confere(" back on the list");
        c.fecha();
    }
}

TEST(InvoicesListaBotoesTeclas, EnterInTheSearchTextRunsTheSearch) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    // More than one row beforehand, or the single row after Enter would prove nothing.
    ASSERT_GT(f->Q_Nota_Entrada.RecordCount(), 1);
    f->Word_Search->SetFocus();
    f->Word_Search->TypeText("1017");
    f->PressKey(ui::VK_RETURN);
    ASSERT_EQ(f->Q_Nota_Entrada.RecordCount(), 1);
    EXPECT_EQ(f->Q_Nota_Entrada.FieldByName("NOTA_ENTRADA").AsString(), "1017");
    // Elsewhere Enter still only moves on: in the period edit it searches nothing.
    f->Word_Search->SetFocus();
    // With the text emptied, a search would bring the longer list back. The count staying at 1 is
    // what shows that Enter ran none.
    f->Word_Search->TypeText("");
    f->DataInicialEd->SetFocus();
    f->PressKey(ui::VK_RETURN);
    EXPECT_EQ(f->Q_Nota_Entrada.RecordCount(), 1);
    EXPECT_NE(f->ActiveControl(), f->DataInicialEd);
    c.fecha();
}
