// The list keeps one header form and shows it again for every invoice: the field an opening left the
// focus in must not run its exit at the next opening, over the next invoice, before the clerk touches it.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioItensCabecalho.h"
#include "tests/invoices/Digitacao.h"
#include "platform/ui/DBControls.h"
#include "tests/invoices/first_generation/primeira_geracao_fechamento_cenario.h"

namespace invoices_teste {
namespace {

// The requester's exit warns of an inactive entity; invoice 1 carries such a requester. The clerk clicks
// into the requester and leaves the screen with Esc; opened again, nothing is asked as the screen shows.
TEST(InvoicesCabecalhoReabertura, TheFirstGenerationHeaderForgetsTheFieldItLeftFocused) {
    CenarioV1 k;
    k.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, RAZAO_SOCIAL, ATIVA)"
                  " VALUES (77, 77, 'SOLICITANTE AFASTADO', 0)");
    k.s().execute("INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) VALUES (77, 'SOLICITANTE AFASTADO', 77)");
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_FUNCIONARIO = 77 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    // The requester shows under a workflow, on a category that asks for no purchase order.
    k.s().execute("INSERT INTO KORVA_GER.GRUPO_WORKFLOW (ID_GRUPO_WORKFLOW, ID_TABELA_BASE, DESCRICAO, ATIVO) VALUES (1, 1, 'NOTAS', 1)");
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBRIGATORIO_ORDEM_COMPRA = 0");
    k.altera(1, [&](invoices::TF_Nota_Entrada_Detalhe& f) {
        auto* c = f.DBEdit11;
        ASSERT_TRUE(ui::user::reachable(c));
        ui::application().Dispatch(c, [c] { c->SetFocus(); });
        ui::user::key(f, "Esc");
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    k.altera(1, [&](invoices::TF_Nota_Entrada_Detalhe&) {
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << "nothing asked as the screen opens";
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

// The header keeps one item form and shows it for every item: the CFOP's exit refuses a CFOP whose credit
// base is not set up, and item 901 was stored with one. The clerk clicks into the CFOP and leaves the item
// with "Sair"; opened again with "Modifica", nothing is asked as the item shows.
TEST(InvoicesCabecalhoReabertura, TheItemFormForgetsTheFieldItLeftFocused) {
    CenarioItensReais k;
    k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
    k.cadastrosFiscais();
    auto colunas = DadosItens::tributacaoQuePassa();
    colunas["CODIGO_NATUREZA_OPERACAO"] = 1202;
    k.insereItem(901, 1, colunas);
    int aberturas = 0;
    k.altera(1, [&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) {
        const auto abre = [&](const std::function<void(ui::Form&)>& turno) {
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
                ++aberturas;
                turno(d);
                // Its opening fills what the stored item left empty: leaving asks, and the clerk keeps nothing.
                const data::DataSet& item = *d.Find<ui::DBEdit>("DBEdit18").DataSource()->GetDataSet();
                if (item.Modified())
                    k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                             {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
                ui::user::press(d, "B_Sair");
            });
            ui::user::tab(f, "TabSheetItens");
            ui::user::pick(f, "grdItens", 1);
            ui::user::press(f, "b_modifica_item");
        };
        abre([&](ui::Form& d) {
            auto* c = &d.Find<ui::Control>("DBEdit18");
            ASSERT_TRUE(ui::user::reachable(c));
            ui::application().Dispatch(c, [c] { c->SetFocus(); });
        });
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
        abre([&](ui::Form&) {
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << "nothing asked as the item shows";
        });
    });
    EXPECT_EQ(aberturas, 2);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

}  // namespace
}  // namespace invoices_teste
