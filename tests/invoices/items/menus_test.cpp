// The item form's grid menus open on their grids, as a person reaches them.
#include <gtest/gtest.h>

#include "CenarioItem.h"
#include "platform/ui/Actions.h"

using namespace itens_teste;

// The asset-location grid's menu adds a location row of the item and deletes it again.
TEST(ItensMenus, TheLocationGridsMenuAddsAndDeletesItsRows) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A'");
    const double chave = c.itemGravado({{"QUANTIDADE_CONVERSAO", 1}});
    c.abreItem(chave);
    auto& f = c.tela();
    ui::user::tab(f, "TS_Patrimonio");
    ui::user::tab(f, "TS_ObjetoCusto");
    auto linhas = [&] {
        return c.s()
            .scalar("SELECT COUNT(*) FROM KORVA_FIS.LOCALIZACAO_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :K", {{"K", chave}})
            .asInt();
    };
    ui::user::popup(f, "cxGridLocalizacao");
    ui::user::press(f, "AdicionaLocalizacao");
    ASSERT_EQ(f.Q_Localizacao_Bem.State(), data::DataSetState::Insert);
    f.Q_Localizacao_Bem.FieldByName("QUANTIDADE").SetAsFloat(1);
    f.Q_Localizacao_Bem.Post();
    EXPECT_EQ(linhas(), 1);
    c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, ui::mrYes);
    ui::user::popup(f, "cxGridLocalizacao");
    ui::user::press(f, "ExcluiLocalizacao");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(linhas(), 0);
    EXPECT_EQ(c.erros, std::vector<std::string>{});
}
