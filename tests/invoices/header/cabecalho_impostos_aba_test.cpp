// The taxes tab of an invoice without tax lines generates them and stands on the first line's
// nature as a "Processar" does: the nature checked, its name shown and "Processar" ready.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioCabecalho.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace {

TEST(InvoicesCabecalhoImpostosAba, TheFirstVisitGeneratesTheLinesAndReadiesProcessar) {
    CenarioCabecalho k;
    // A category that keeps the fiscal books has the taxes tab.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET LIVRO_FISCAL = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    k.s().execute("DELETE FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    // An item bought from another state (invoice 1's supplier is in PR, the company in SP).
    k.s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) SELECT 9001, 'PARAFUSO SEXTAVADO' FROM DUAL"
                  " WHERE NOT EXISTS (SELECT 1 FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = 9001)");
    k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                  " QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO) VALUES (9001, 1, 9001, 1, 100, 100, 2102)");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_FALSE(f.btnProcessar->Enabled());
        ui::user::tab(f, "TabSheetImpostos");
        ASSERT_FALSE(f.Q_Grid_Tributacao.IsEmpty()) << "generated from the items";
        const std::string natureza = f.Q_Grid_Tributacao.FieldByName("CODIGO_NATUREZA_OPERACAO").AsString();
        EXPECT_EQ(f.Edit1->Text(), natureza);
        EXPECT_EQ(f.Label32->Caption(), "COMPRA PARA COMERCIALIZACAO");
        EXPECT_TRUE(f.btnProcessar->Enabled());
    });
    EXPECT_TRUE(k.c.agente.done());
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}

}  // namespace
