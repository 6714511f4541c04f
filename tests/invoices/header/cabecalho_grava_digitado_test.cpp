// A save or a closing validates the invoice as the clerk typed it, not as it was stored, and shows
// the divergences only once no write transaction is open.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/invoices/CenarioCabecalho.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace {

// Invoice 1 typed by hand, with one item carrying its whole products total: as stored it validates
// closed. Answers that total.
double notaQueFecha(CenarioCabecalho& k) {
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET IMPORTADA = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.s().execute("DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) SELECT 9001, 'PARAFUSO SEXTAVADO' FROM DUAL"
                  " WHERE NOT EXISTS (SELECT 1 FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = 9001)");
    k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                  " QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) SELECT 9001, 1, 9001, 1, TOTAL_PRODUTOS, TOTAL_PRODUTOS"
                  " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    return k.s().scalar("SELECT TOTAL_PRODUTOS FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble();
}

std::string dinheiro(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.2f", v);
    std::string t = b;
    for (char& c : t)
        if (c == '.') c = ',';
    return t;
}

int pendentes(CenarioCabecalho& k) {
    return int(k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"
                            " AND TIPO_DIVERGENCIA = 'VT' AND SITUACAO <> 'R'")
                   .asInt());
}

// The clerk reads the divergences, which are already stored, and closes them.
void leDivergencias(CenarioCabecalho& k, int& vistas) {
    k.c.agente.expectForm("TF_Consulta_Divergencia_Detalhe_Novo", [&k, &vistas](ui::Form& d) {
        ++vistas;
        EXPECT_FALSE(k.s().inTransaction()) << "no box inside a write transaction";
        EXPECT_EQ(pendentes(k), 1) << "the divergences of the typed total";
        d.Close();
    });
}

// A products total typed beyond the items' sum: "Grava" and "Fechar Nota" both leave the invoice
// divergent with the divergence stored, and the total typed saved.
TEST(InvoicesCabecalhoGravaDigitado, ATotalTypedBeyondTheItemsLeavesTheInvoiceDivergent) {
    for (const char* botao : {"B_Grava", "b_conferir_nota"}) {
        SCOPED_TRACE(botao);
        CenarioCabecalho k;
        const double total = notaQueFecha(k);
        const bool grava = std::string(botao) == "B_Grava";
        int vistas = 0;
        k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            ui::user::type(f, "edtTotalProdutos", dinheiro(total + 100));
            // "Grava" shows them at its validation and again at the closing it presses.
            leDivergencias(k, vistas);
            if (grava) {
                leDivergencias(k, vistas);
                k.c.agente.expectMessage(ui::mtConfirmation, "Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?",
                                         {ui::mrYes, ui::mrNo}, ui::mrYes);
            }
            ui::user::press(f, botao);
        });
        EXPECT_EQ(vistas, grava ? 2 : 1);
        EXPECT_EQ(k.situacao(1), "D");
        EXPECT_NEAR(k.s().scalar("SELECT TOTAL_PRODUTOS FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble(),
                    total + 100, 0.001);
        EXPECT_EQ(pendentes(k), 1);
        EXPECT_TRUE(k.c.agente.done());
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}

// A divergent invoice whose total the clerk corrects: "Grava" closes it, its old divergence gone,
// without showing the divergences the stored total had.
TEST(InvoicesCabecalhoGravaDigitado, ACorrectedTotalClosesTheInvoiceAndClearsItsDivergence) {
    CenarioCabecalho k;
    const double total = notaQueFecha(k);
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = TOTAL_PRODUTOS + 100 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.s().execute("BEGIN KORVA_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(1); END;");
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'D' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    ASSERT_EQ(pendentes(k), 1);
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::type(f, "edtTotalProdutos", dinheiro(total));
        ui::user::press(f, "B_Grava");
        EXPECT_NE(f.ModalResult(), ui::mrNone) << "saved and closed";
    });
    EXPECT_EQ(k.situacao(1), "F");
    EXPECT_EQ(pendentes(k), 0);
    EXPECT_TRUE(k.c.agente.done());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

}  // namespace
