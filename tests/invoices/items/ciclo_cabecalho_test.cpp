// The item's closing checks as the clerk meets them: the invoice opened in the header, the item opened
// with "Modifica" and worked in the header's own item form.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioItensCabecalho.h"
#include "platform/ui/DBChoices.h"
#include "tests/invoices/DigitacaoAbas.h"

using namespace invoices_teste;
using ui::mrOk;

// Works the item form the way a clerk reaches it, through the header form, and checks what its
// direct-application box and its remittance-note field accept. Each test seeds the database,
// stores item 901 and opens it from the header's item grid. The expectation for the item form is
// queued before the button is pressed, because its handler runs while that form is up; the aberto
// flag proves that it ran. Both tests leave with "Sair" and answer No to the save question.
TEST(ItensCicloCabecalho, DirectApplicationIsRefusedForAProduct) {
    CenarioItensReais k;
    k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
    k.cadastrosFiscais();
    // The refusal hangs on the material's type, so it is set to 'P' before the form loads the
    // item.
    k.s().execute("UPDATE KORVA_MAT.MATERIAL SET TIPO_MATERIAL = 'P' WHERE CODIGO_MATERIAL = 1");
    auto colunas = DadosItens::tributacaoQuePassa();
    // The box starts unticked, so the click below is an attempt to tick it.
    colunas["APLICACAO_DIRETA"] = 0;
    k.insereItem(901, 1, colunas);
    bool aberto = false;
    k.altera(1, [&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) {
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
            aberto = true;
            // Ticking the box runs the check at once and takes the tick back.
            k.c.agente.expectMessage(ui::mtError,
                                     "ATENÇÃO! Não é possível selecionar a opção Aplicação Direta pois se trata de um "
                                     "produto e Aplicação Direta somente é permitido para Material e Serviço. Por favor "
                                     "verifique.",
                                     {mrOk}, mrOk);
            teste_digitacao::clica(d, "cbTipoAplicacao");
            // Asked right after the click, so the error must come from the box itself and not from
            // leaving the form.
            EXPECT_TRUE(k.c.agente.done());
            EXPECT_FALSE(d.Find<ui::DBCheckBox>("cbTipoAplicacao").Checked());
            // The tick was taken back, yet leaving still asks to save, so the question has to be
            // queued before the press.
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::tab(f, "TabSheetItens");
        ui::user::pick(f, "grdItens", 1);
        ui::user::press(f, "b_modifica_item");
    });
    EXPECT_TRUE(aberto);
    EXPECT_EQ(k.valorItem(901, "APLICACAO_DIRETA"), 0);
    EXPECT_TRUE(k.c.agente.done());
}

// A category that books the return of stored goods shows the remittance note, looked up among the
// supplier's storage remittances of the item's material.
TEST(ItensCicloCabecalho, RemittanceNoteIsLookedUpAmongTheSuppliersStorageRemittances) {
    CenarioItensReais k;
    k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
    k.cadastrosFiscais();
    // With no WHERE, the flag reaches whichever category the invoice uses.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET REALIZAR_APONTAMENTO_RET_REM = 1");
    k.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL) VALUES (7701, 'ARMAZEM')");
    // An outgoing note names a customer and an incoming one a supplier; entity 7701, shared by
    // both, ties them together.
    k.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET ID_ENTIDADE = 7701 WHERE CODIGO_FORNECEDOR ="
                  " (SELECT CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
    k.s().execute("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, ID_ENTIDADE) VALUES (7707, 7701)");
    k.s().execute("INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, REMESSA_ARMAZENAGEM) VALUES (7703, 1)");
    k.s().execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL) VALUES (7790, 1)");
    // The number typed (555) and the key (7777) differ on purpose, so the checks below can tell
    // which of them lands on the item.
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO, CODIGO_CLIENTE,"
                  " SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (7777, 555, 'I', 7707, 7703)");
    // Product 7790 leads from the outgoing note back to material 1.
    k.s().execute("INSERT INTO KORVA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, CODIGO_PRODUTO) VALUES (7777, 7790)");
    k.insereItem(901, 1, DadosItens::tributacaoQuePassa());
    bool aberto = false;
    k.altera(1, [&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) {
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
            aberto = true;
            auto& item = d.Find<ui::DBEdit>("edtNotaRemessa").DataSource()->GetDataSet()->FieldByName("SEQUENCIAL_NOTA_SAIDA");
            EXPECT_TRUE(teste_digitacao::digita(d, "edtNotaRemessa", "555"));
            EXPECT_EQ(item.AsFloat(), 7777);
            k.c.agente.expectMessage(ui::mtInformation, "Atenção! Nota Remessa não localizada. Por favor verifique.",
                                     {mrOk}, mrOk);
            // No outgoing note has number 556: the entry is refused and the key 7777 left by the
            // previous entry is cleared too.
            EXPECT_FALSE(teste_digitacao::digita(d, "edtNotaRemessa", "556"));
            EXPECT_TRUE(item.IsNull());
            // Fills the key again; otherwise the null left by 556 would satisfy the check after
            // the clearing.
            EXPECT_TRUE(teste_digitacao::digita(d, "edtNotaRemessa", "555"));
            EXPECT_EQ(item.AsFloat(), 7777);
            // Clearing the note clears the remittance it named.
            EXPECT_TRUE(teste_digitacao::digita(d, "edtNotaRemessa", ""));
            EXPECT_TRUE(item.IsNull());
            EXPECT_TRUE(k.c.agente.done());
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::tab(f, "TabSheetItens");
        ui::user::pick(f, "grdItens", 1);
        ui::user::press(f, "b_modifica_item");
    });
    EXPECT_TRUE(aberto);
    EXPECT_TRUE(k.c.agente.done());
}
