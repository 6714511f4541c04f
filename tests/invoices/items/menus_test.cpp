// The item form's grid menus open on their grids, as a person reaches them.
#include <gtest/gtest.h>

#include "ItemNoCabecalho.h"
#include "platform/ui/Actions.h"
#include "tests/invoices/DigitacaoAbas.h"

namespace {

using itens_no_cabecalho::Item;

// The asset-location grid's menu adds a location row of the item and deletes it again.
TEST(ItensMenus, TheLocationGridsMenuAddsAndDeletesItsRows) {
    invoices_teste::CenarioItensReais k;
    k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1, CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A'"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    k.cadastrosFiscais();
    auto item = invoices_teste::DadosItens::tributacaoQuePassa();
    item["QUANTIDADE"] = 2;
    k.insereItem(901, 1, item);
    const auto linhas = [&] {
        return k.conta("SELECT COUNT(*) FROM KORVA_FIS.LOCALIZACAO_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 901");
    };
    itens_no_cabecalho::modifica(k, [&](Item& f, data::DataSet&) {
        ui::user::tab(f, "TS_Patrimonio");
        ui::user::tab(f, "TS_ObjetoCusto");
        ui::user::popup(f, "cxGridLocalizacao");
        ui::user::press(f, "AdicionaLocalizacao");
        ASSERT_EQ(f.Q_Localizacao_Bem.State(), data::DataSetState::Insert);
        ui::user::cell(f, "cxGridLocalizacao", 1, "QUANTIDADE", "1");
        // The grid keeps the typed row in edit (no grid of this kind posts a row as the clerk leaves it): posted
        // directly.
        f.Q_Localizacao_Bem.Post();
        EXPECT_EQ(linhas(), 1);
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, ui::mrYes);
        ui::user::popup(f, "cxGridLocalizacao");
        ui::user::press(f, "ExcluiLocalizacao");
        EXPECT_TRUE(k.c.agente.done());
        EXPECT_EQ(linhas(), 0);
        // Leaving, the item's quantity is not spread over locations.
        k.c.agente.expectMessage(ui::mtConfirmation,
                                 "A soma das quantidades informada na aba Patrimônio->Localização->Objeto Custo deverá ser "
                                 "igual a quantidade Compra do Item da Nota! Deseja continuar?",
                                 {ui::mrYes, ui::mrNo}, ui::mrYes);
    });
    EXPECT_EQ(k.c.erros, std::vector<std::string>{});
}

}  // namespace
