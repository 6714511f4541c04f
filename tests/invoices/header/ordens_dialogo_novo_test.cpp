// The current header's order dialog driven as the clerk drives it: "Novo" stores the order on screen,
// generates that order's items whatever the configuration says and starts the next order.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioCabecalho.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Documentos.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Dialogs.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

// The generation setting is asserted to be 0 both in the table and on the open header form, so the
// item counted afterwards can be credited to B_Novo itself. The script saves one order, then
// abandons the next one that B_Novo starts.
TEST(InvoicesOrdensDialogoNovo, NovoGeneratesTheSavedOrdersItemsEvenWithGenerationOff) {
    invoices::RegistraFormulariosDocumentos();
    CenarioCabecalho k;
    db::Session& s = k.s();
    ASSERT_EQ(s.scalar("SELECT NVL(GERAR_ITEM_ENTRADA, 0) FROM KORVA.CONFIG_KORVA").asInt(), 0);
    // The supplier is read from invoice 1 and bound into the order below, so order and invoice
    // agree whatever supplier the demo data gives the invoice.
    const double fornecedor = s.scalar("SELECT CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble();
    s.execute("INSERT INTO KORVA_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, DESCRICAO) VALUES (96, 1, 'FIXACAO')");
    s.execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, DESCRICAO, TIPO_MATERIAL, CODIGO_FAMILIA, CODIGO_GRUPO)"
              " VALUES (9601, 'PARAFUSO', 'PARAFUSO', 'P', 96, 1)");
    s.execute("INSERT INTO KORVA_MAT.ORDEM_COMPRA (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_FORNECEDOR, CODIGO_EMPRESA,"
              " ENVIADA, APROVADO, VALOR_DESCONTOS, VALOR_ACRESCIMOS, IPI, VALOR_TOTAL, DATA_EMISSAO)"
              " VALUES (9701, 2026, 'OC-1', :F, 1, 1, 'S', 0, 0, 0, 100, TO_DATE('2000-01-01', 'YYYY-MM-DD'))",
              {{"F", fornecedor}});
    // One line of 2 units at 50, none received yet, makes 100, the same as the order's
    // VALOR_TOTAL; the caption and the header total checked below both rest on that figure.
    s.execute("INSERT INTO KORVA_MAT.ITEM_COMPRA (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA, CODIGO_MATERIAL, APROVADO, ID_ITEM_COMPRA,"
              " QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL) VALUES (9701, 2026, 9601, 1, 1, 2, 0, 50, 100)");
    // Counts by material 9601, which this test has just inserted, so items the invoice already had
    // do not enter. It queries afresh on each call, while the dialog is open and again at the end.
    const auto itens = [&] {
        return s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND CODIGO_MATERIAL = 9601").asInt();
    };
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_EQ(f.GERAR_ITEM_ENTRADA, 0);
        // The script must be registered before b_add_ordem is pressed, since that press opens the
        // dialog it drives.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Ordem_Novo", [&](ui::Form& d) {
            auto& dialogo = static_cast<invoices::TF_Nota_Entrada_Detalhe_Ordem_Novo&>(d);
            ui::user::type(d, "DBEdit1", "OC-1");
            ui::user::key(d, "Enter");
            EXPECT_EQ(dialogo.lblValor->Caption(), "100,00");
            ui::user::press(d, "B_Novo");
            // Checked before B_Sair, so the item cannot come from closing the dialog.
            EXPECT_EQ(itens(), 1) << "the saved order's items are generated at once";
            EXPECT_EQ(f.Q_Ordem_Compra_Entregue.State(), data::DataSetState::Insert) << "the next order is started";
            EXPECT_TRUE(f.Q_Ordem_Compra_Entregue.FieldByName("NUMERO_ORDEM").IsNull());
            // The next order is still in insert state, so leaving asks about it; answering No
            // drops it.
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_add_ordem");
        EXPECT_DOUBLE_EQ(f.Registro().FieldByName("TOTAL_PRODUTOS").AsFloat(), 100) << "the order's totals come into the header";
    });
    // One row remains: the order B_Novo saved, without the one answered with No.
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt(), 1);
    EXPECT_EQ(itens(), 1);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
}
