// The invoice header: how the list opens it, what each status allows, the show's settings, the tabs
// that load or generate on showing, the save with its checks and audit row, the close questions and
// the reclassification webhook of the commit.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioCabecalho.h"
#include "invoices/rules/ReclassificacaoWebhook.h"
#include "invoices/rules/U_Consulta_Divergencia.h"
#include "invoices/header/SubformulariosCabecalho.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

// An edit can be blocked in two independent ways, and the header uses both: once an invoice has
// titles, its series edit is disabled while its entry date is only read-only. Both flags must be
// clear before the clerk can type.
bool editavel(const ui::DBEdit* e) { return e->Enabled() && !e->ReadOnly; }

// Demo invoices by status (origin M unless said): 1 A, 5 D, 8 V, 10 O, 12 L (freight), 14 C, 16 R (imported),
// 17 F (freight), 2 A imported.
TEST(InvoicesCabecalho, NovoAlteraAndDoubleClickOpenTheHeaderOnTheListsRow) {
    CenarioCabecalho k;
    // Raised inside each callback and lowered before the next opening. Without it, a header that
    // never opened would skip the expectations in the callback and the test would still pass.
    bool viu = false;
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        viu = true;
        EXPECT_EQ(f.Caption(), "Detalhes Nota Entrada");
        // Addresses are compared: the header edits the list's own dataset, so the state and fields
        // read through Registro() are those of the list's current row.
        EXPECT_EQ(&f.Registro(), &k.lista->Q_Nota_Entrada);
        EXPECT_EQ(f.Registro().State(), data::DataSetState::Insert);
        EXPECT_EQ(f.auxT, 0);
        EXPECT_TRUE(f.DBEdit28->Enabled()) << "the category is chosen on a new invoice";
    });
    EXPECT_TRUE(viu);
    viu = false;
    k.altera(5, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        viu = true;
        EXPECT_EQ(f.Registro().State(), data::DataSetState::Edit);
        EXPECT_EQ(f.Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), 5);
        // auxT tells the two openings apart: 0 after "Novo", 1 after "Altera".
        EXPECT_EQ(f.auxT, 1);
        EXPECT_FALSE(f.DBEdit28->Enabled());
        EXPECT_EQ(f.numero_antigo, f.Registro().FieldByName("NOTA_ENTRADA").AsFloat());
    });
    EXPECT_TRUE(viu);
    viu = false;
    k.posiciona(8);
    // The form is announced before the double click because it runs inside it: viu is already
    // checked on the statement after the click. This path does not go through altera, so the
    // callback closes the header itself.
    k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [&](ui::Form&) {
        viu = true;
        EXPECT_EQ(k.cab().Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), 8);
        k.fechaSemGravar(k.cab());
    });
    // RecNo is read after posiciona has moved the list to invoice 8; read earlier, it would point
    // the click at another row.
    ui::user::doubleClick(*k.lista, "grd_NotasEntrada", k.lista->Q_Nota_Entrada.RecNo());
    EXPECT_TRUE(viu);
    EXPECT_TRUE(k.c.agente.done());
    // The streamed text is evaluated only when the expectation fails, so front() is not reached on
    // an empty list.
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// Invoice 1 is refused twice, for its account and then for its supplier. Each half changes the
// database so that a different check has something to find, and reads the header's reaction: it
// stays open, or it moves the focus.
TEST(InvoicesCabecalho, TheListsSaveChecksReadTheRealHeader) {
    CenarioCabecalho k;
    // Check 15 sees the account the header loaded.
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = 1");
    // The account's code is 77 and its number is 3101. The invoice's commitment is set to 3101
    // below, and the header finds "FRETES" by it, so the match runs on CONTA and not on
    // CODIGO_CONTA_CONTABIL.
    k.s().execute("INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO,"
                  " POSSUI_CENTRO_CUSTO) VALUES (77, 1, 3101, 'FRETES', 0)");
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_EMPENHO = 3101 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        EXPECT_EQ(f.plano_contas_unificado(), 1);
        // A failing ASSERT inside the callback leaves only the callback, not the test. It is used
        // here so that the field below is not read from a closed or empty query.
        ASSERT_TRUE(f.Q_ContaContabil.Active());
        ASSERT_FALSE(f.Q_ContaContabil.IsEmpty());
        EXPECT_EQ(f.Q_ContaContabil.FieldByName("DESCRICAO").AsString(), "FRETES");
        // The commitment is no visible account: check 15 refuses, after reading the account again.
        k.c.agente.expectMessage(ui::mtError,
                                 "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É "
                                 "necessário configurá-la no cadastro de Plano de Contas! ",
                                 {mrOk}, mrOk);
        // The message has to be queued before the press, since the refusal is asked and answered
        // while the press is still running.
        ui::user::press(f, "B_Grava");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_TRUE(f.Visible()) << "refused, the header stays";
    });
    // A refusal naming the supplier focuses the supplier's edit: the supplier is deactivated elsewhere while
    // the invoice is open.
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = 0");
    // Invoice 1 still carries commitment 3101, which the first half showed to be refused under the
    // unified plan; that is why the setting goes back to 0 before this opening.
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // Run inside the callback, after the header has loaded an active supplier, so the refusal
        // shows that the save reads the supplier's status again.
        k.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET SITUACAO = 'I' WHERE CODIGO_FORNECEDOR ="
                      " (SELECT CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
        k.c.agente.expectMessage(ui::mtError, "Fornecedor inexistente ou inativo!", {mrOk}, mrOk);
        ui::user::press(f, "B_Grava");
        EXPECT_EQ(f.ActiveControl(), f.edtCodigoFornecedor);
    });
    EXPECT_TRUE(k.c.agente.done());
}

// What each stored status leaves usable.
TEST(InvoicesCabecalho, StatusTable) {
    // One row per stored status. fecharHabilitado speaks of the single button that closes or
    // reopens, dadosEditaveis is measured on the products total alone, and the last three are
    // tabs.
    struct Caso {
        double sequencial;
        const char* caption;
        bool fecharHabilitado, grava, dadosEditaveis, conferencia, itens, financeiro;
    };
    // Caption and enabled state vary separately: 14 and 16 read "Reabrir" on a disabled button,
    // while 17 can be pressed. Saving stays enabled even where the data is locked (17, 14, 16);
    // only 10 turns it off.
    const Caso casos[] = {
        {1, "&Fechar Nota", true, true, true, true, true, true},       // A
        {5, "&Fechar Nota", true, true, true, true, true, true},       // D
        {10, "&Fechar Nota", false, false, false, true, true, false},  // O: conference, items and analysis only
        {17, "&Reabrir Nota", true, true, false, true, true, true},   // F
        {14, "&Reabrir Nota", false, true, false, true, true, true},  // C
        {16, "&Reabrir Nota", false, true, false, true, true, true},  // R
    };
    for (const Caso& k0 : casos) {
        SCOPED_TRACE(k0.sequencial);
        // Each status gets a scenario of its own, so nothing an earlier header changed reaches the
        // next row. The trace above adds the invoice number to a failure.
        CenarioCabecalho k;
        k.altera(k0.sequencial, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            EXPECT_EQ(f.b_conferir_nota->Caption(), k0.caption);
            EXPECT_EQ(f.CaptionConferirNota(), k0.caption);
            EXPECT_EQ(f.b_conferir_nota->Enabled(), k0.fecharHabilitado);
            EXPECT_EQ(f.B_Grava->Enabled(), k0.grava);
            EXPECT_EQ(!f.edtTotalProdutos->ReadOnly, k0.dadosEditaveis);
            EXPECT_EQ(f.TabSheetConferencia->Enabled(), k0.conferencia);
            EXPECT_EQ(f.TabSheetItens->Enabled(), k0.itens);
            EXPECT_EQ(f.TabSheetCusto->Enabled(), k0.financeiro);
            EXPECT_TRUE(f.b_EnviarAnalise->Enabled());
            // Not a column of the table because only one row differs: 17 expects true and the
            // other five expect false.
            EXPECT_EQ(f.btnProtocolo->Enabled(), k0.sequencial == 17) << "the payment protocol of a closed invoice";
        });
        EXPECT_TRUE(k.c.agente.done());
    }
}

// The first opening is the control: the same invoice with the same status is editable, so the lock
// seen in the second can only come from the payable title inserted between them.
TEST(InvoicesCabecalho, OpenInvoiceLocksItsIdentityOnceItHasItemsOrTitles) {
    CenarioCabecalho k;
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        EXPECT_TRUE(editavel(f.edtEspecie));
        EXPECT_TRUE(editavel(f.edtSerie));
        EXPECT_TRUE(editavel(f.edtCodigoFornecedor));
    });
    k.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, NUMERO_TITULO, VALOR,"
                  " SEQUENCIAL_NOTA_ENTRADA) VALUES (900, 1, '1017/1', 10, 1)");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // These four are disabled, whereas the entry date below is locked by ReadOnly; checking
        // the wrong flag would miss the lock. The edit's name in the message tells which of the
        // four failed.
        for (const ui::DBEdit* e : {f.edtEspecie, f.edtSerie, f.edtCodigoFornecedor, f.edtNotaEntrada}) EXPECT_FALSE(e->Enabled()) << e->Name();
        EXPECT_TRUE(f.edtDataEntrada->ReadOnly);
        EXPECT_TRUE(editavel(f.edtTotalProdutos)) << "the rest of an open invoice stays editable";
    });
}

// Invoice 2 has status A, as invoice 1 does, so the locks found here come from its being imported
// and not from its status.
TEST(InvoicesCabecalho, ImportedInvoiceKeepsItsPanelsLockedAndTheIpiWritable) {
    CenarioCabecalho k;
    k.altera(2, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // Guards the demo data: on an invoice that is not imported, the expectations below would
        // be testing something else.
        EXPECT_EQ(f.Registro().FieldByName("IMPORTADA").AsInteger(), 1);
        EXPECT_TRUE(f.edtPlaca->ReadOnly) << "transport panel locked";
        EXPECT_TRUE(f.edtEspecieVolumes->ReadOnly) << "volumes panel locked";
        EXPECT_FALSE(f.b_add_item->Enabled());
        EXPECT_FALSE(f.b_add_ordem->Enabled());
        // The imported invoice takes the order buttons' handlers; an enabled order group gives them back.
        EXPECT_EQ(static_cast<bool>(f.b_add_ordem->OnClick), f.GroupBox1->Enabled());
        // The cast asks only whether a handler is attached. The expected answer is the order
        // group's own state, so the check holds whether the group is on or off.
        EXPECT_EQ(static_cast<bool>(f.b_exclui_ordem->OnClick), f.GroupBox1->Enabled());
        // The exception to the lock: the IPI value must be both enabled and writable while the
        // transport and volumes edits are read-only.
        EXPECT_TRUE(editavel(f.edtValorIpi));
    });
}

// Two places are shared out between the document and complement edits: Left 240 with tab order 3,
// and Left 316. The document takes the first when its setting is on; otherwise the complement
// does.
TEST(InvoicesCabecalho, ShowSettingsPlaceTheDocumentEditAndTheCostGroup) {
    CenarioCabecalho k;
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET DOCUMENTO_NOTA_ENTRADA = 0, VISUALIZA_NUMERO_COMPLEMENTO = 1");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        EXPECT_FALSE(f.edtDocumento->Visible());
        EXPECT_FALSE(f.lblDocumento->Visible());
        EXPECT_TRUE(f.edtNumeroComplemento->Visible());
        EXPECT_EQ(f.edtNumeroComplemento->Left, 240);
        EXPECT_EQ(f.edtNumeroComplemento->TabOrder(), 3);
        // The hidden document edit is moved too, to the place the complement holds when both show.
        EXPECT_EQ(f.edtDocumento->Left, 316);
    });
    // Only the document setting changes. VISUALIZA_NUMERO_COMPLEMENTO keeps the 1 set above, so
    // both edits are wanted and the complement gives up the first place.
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET DOCUMENTO_NOTA_ENTRADA = 1");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        EXPECT_TRUE(f.edtDocumento->Visible());
        EXPECT_EQ(f.edtDocumento->Left, 240);
        EXPECT_EQ(f.edtDocumento->TabOrder(), 3);
        EXPECT_EQ(f.edtNumeroComplemento->Left, 316);
        EXPECT_TRUE(f.lblA->Visible());
    });
    // The cost distribution starts after this invoice's entry: hidden; from before it: shown.
    const double entrada = k.s().scalar("SELECT DATA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble();
    // The bound is inclusive: a start equal to the entry date already shows the group, and a start
    // one later than it hides the group.
    for (const auto& [desde, visivel] : {std::pair{entrada + 1, false}, std::pair{entrada, true}}) {
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = :D", {{"D", db::Value::dateTime(desde)}});
        // The init captures turn the structured bindings into ordinary variables, because C++17
        // does not let a lambda capture a binding directly.
        k.altera(1, [&, desde = desde, visivel = visivel](TF_Nota_Entrada_Detalhe_Novo& f) { EXPECT_EQ(f.GrCusto->Visible(), visivel) << desde; });
    }
}

// Showing the items tab is the only trigger here; no save button is pressed. The items come from
// the document lines that share the invoice's access key, with GERAR_ITEM_ENTRADA on.
TEST(InvoicesCabecalho, EmptyItemsTabSavesTheInvoiceAndGeneratesItsItemsOnce) {
    CenarioCabecalho k;
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET GERAR_ITEM_ENTRADA = 1");
    const std::string chave =
        k.s().scalar("SELECT CHAVE_ACESSO_NFE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asString();
    for (int i = 1; i <= 3; ++i)
        k.s().execute("INSERT INTO KORVA_MAT.ITEM_DOCUMENTO_ENTRADA (CHAVE_ACESSO, NUMERO_ITEM, CODIGO_MATERIAL, QUANTIDADE,"
                      " VALOR_UNITARIO, VALOR_TOTAL) VALUES (:K, :I, :I, 2, 5, 10)",
                      {{"K", chave}, {"I", i}});
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // Leaves a mark that only a save can carry to the table, where it is read back after the
        // header has closed.
        f.Registro().FieldByName("OBSERVACOES").SetAsString("salva antes dos itens");
        ui::user::tab(f, "TabSheetItens");
        EXPECT_EQ(f.Q_Item_Entrada().RecordCount(), 3);
        EXPECT_EQ(f.Registro().State(), data::DataSetState::Edit) << "back in edit after its save";
        // Leaving for another tab and coming back makes the items tab show a second time. Were the
        // items generated again, the count would be 6 instead of 3.
        ui::user::tab(f, "TabSheetCusto");
        ui::user::tab(f, "TabSheetItens");
        EXPECT_EQ(f.Q_Item_Entrada().RecordCount(), 3) << "generated once";
    });
    EXPECT_EQ(k.s().scalar("SELECT OBSERVACOES FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asString(),
              "salva antes dos itens");
    // Counted in the table as well, since the header's query could show three rows that had not
    // been stored.
    EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt(), 3);
    // A closed invoice is not saved for it.
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CHAVE_ACESSO_NFE = :K WHERE SEQUENCIAL_NOTA_ENTRADA = 17", {{"K", chave}});
    // Invoice 17 was given invoice 1's key, so the same three document lines generate its items
    // although it is closed.
    k.altera(17, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetItens");
        EXPECT_EQ(f.Q_Item_Entrada().RecordCount(), 3);
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

}  // namespace

namespace {

// The header's sub-forms are the area's own, made with the header and freed with it.
TEST(InvoicesCabecalho, SubFormsComeFromTheirFactoriesAndGoWithTheHeader) {
    // Declared outside the block that holds the scenario: the destroy handler writes to it by
    // reference, possibly as late as the scenario's own destruction.
    bool liberado = false;
    {
        CenarioCabecalho k;
        auto& f = k.cab();
        ASSERT_NE(f.F_Nota_Entrada_Frete_Novo, nullptr);
        EXPECT_EQ(f.F_Nota_Entrada_Frete_Novo->ClassName(), "TF_Nota_Entrada_Frete_Novo");
        f.F_Nota_Entrada_Frete_Novo->OnDestroy = [&](ui::Component*) { liberado = true; };
        ASSERT_NE(f.F_Consulta_Divergencia_Detalhe_Novo, nullptr);
        EXPECT_EQ(f.F_Consulta_Divergencia_Detalhe_Novo->ClassName(), "TF_Consulta_Divergencia_Detalhe_Novo");
        EXPECT_EQ(f.F_Consulta_Divergencia_Detalhe_Novo->Caption(), "Detalhes Divergências");
        EXPECT_EQ(f.F_Nota_Entrada_Detalhe_Tributacao_Novo->Caption(), "Nota Entrada Tributação Detalhe ");
        ASSERT_TRUE(f.F_Nota_Entrada_Detalhe_Item_Novo);
        // The item form is reached through Tela(), unlike the other sub-forms, whose class name is
        // asked directly.
        EXPECT_EQ(f.F_Nota_Entrada_Detalhe_Item_Novo->Tela()->ClassName(), "TF_Nota_Entrada_Detalhe_Item_Novo");
        EXPECT_EQ(&f.Consulta("Q_Total_Custo"), &f.Q_Total_Custo);
        EXPECT_EQ(f.DS_Item_Entrada().GetDataSet(), &f.Q_Item_Entrada());
        EXPECT_FALSE(liberado);
        // Frees the header, so f dangles from here on; only the flag and the global pointer may be
        // read afterwards.
        k.c.fecha();
        EXPECT_TRUE(liberado) << "freed with the header";
        EXPECT_EQ(invoices::F_Nota_Entrada_Detalhe_Novo, nullptr);
    }
}

TEST(InvoicesCabecalho, NovoClosesTheOpenInvoiceSavesItAndStartsAnother) {
    CenarioCabecalho k;
    // Asks the table and not the header's dataset, which stands on a new row once "Novo" has gone
    // through.
    const auto situacao = [&](int seq) {
        return k.s().scalar("SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", seq}}).asString();
    };
    // Invoice 1's items add up to its products total: its closing finds nothing and closes it.
    k.s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) VALUES (9001, 'PARAFUSO SEXTAVADO')");
    // One item of quantity 1 at a unit price of TOTAL_PRODUTOS makes the items' sum equal the
    // products total, whatever value the demo invoice has.
    k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                  " QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) SELECT KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL, 1, 9001, 1,"
                  " TOTAL_PRODUTOS, TOTAL_PRODUTOS FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    ASSERT_EQ(situacao(1), "A");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        f.Registro().FieldByName("OBSERVACOES").SetAsString("antes da próxima");
        ui::user::press(f, "B_Novo");
        // The same header object goes on: f now stands on an inserted row, with auxT back at 0 as
        // in a first opening for a new invoice.
        EXPECT_EQ(f.Registro().State(), data::DataSetState::Insert) << "a new invoice after the save";
        EXPECT_EQ(f.auxT, 0) << "shown again for it";
        EXPECT_EQ(f.edtEmpresa->Color_, ui::clWindow);
    });
    EXPECT_EQ(situacao(1), "F") << "closed on the way";
    EXPECT_EQ(k.s().scalar("SELECT OBSERVACOES FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asString(),
              "antes da próxima");
    // A closing that leaves divergences shows them and keeps the invoice in edit on it; what was typed
    // went with the closing's own save.
    const auto pendentes = [&] {
        return k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = 5"
                            " AND SITUACAO <> 'R'").asInt();
    };
    // Starting from zero proves that the divergences counted afterwards were written by the
    // closing and were not in the demo data.
    ASSERT_EQ(pendentes(), 0);
    int divergencias = 0;
    k.altera(5, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // The divergence form opens during the press, so it is announced first. Its rows are
        // counted while it is alive, and the callback closes it so that the press can return.
        k.c.agente.expectForm("TF_Consulta_Divergencia_Detalhe_Novo", [&](ui::Form& d) {
            divergencias = static_cast<invoices::TF_Consulta_Divergencia_Detalhe_Novo&>(d).Q_Compra.RecordCount();
            d.Close();
        });
        f.Registro().FieldByName("OBSERVACOES").SetAsString("fica");
        ui::user::press(f, "B_Novo");
        EXPECT_EQ(f.Registro().State(), data::DataSetState::Edit);
        EXPECT_EQ(f.Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), 5);
    });
    EXPECT_GT(divergencias, 0);
    EXPECT_GT(pendentes(), 0) << "the closing's validation of invoice 5";
    EXPECT_EQ(situacao(5), "D");
    // The status stayed D and yet the remark is stored: the refused closing does not undo the save
    // made on its way.
    EXPECT_EQ(k.s().scalar("SELECT OBSERVACOES FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 5").asString(), "fica");
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

}  // namespace

namespace {

// The financial tab of a freight invoice charged to a commitment: saved, its generated cost line made
// again by the database beside the one the user typed; the references of an invoice on every tab.
TEST(InvoicesCabecalho, FinancialTabGeneratesTheFreightCostLineAndTabsReadTheReferences) {
    CenarioCabecalho k;
    // Starting the cost distribution 400 days back puts it before the invoice's entry, which the
    // cost group needs in order to show.
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = :D", {{"D", db::Value::dateTime(k.s().now() - 400)}});
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SEQUENCIAL_CATEGORIA_ENTRADA = 6, CODIGO_EMPENHO = 3101"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = 3");
    // The typed line has value 1 and origin M, while the generated one has origin A and the
    // invoice's total. Together they give the total + 1 expected below.
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, VALOR,"
                  " ORIGEM) VALUES (90, 3, 3101, 1, 'M')");
    // The reference is owned by invoice 3 and points at invoice 1. The flag follows the owner:
    // REFERENCIADA is 1 on invoice 3 and 0 on invoice 1.
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                  " NOTA_ENTRADA_RELACIONADA) VALUES (1, 3, 'E', 1)");
    const double total = k.s().scalar("SELECT VALOR_TOTAL FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 3").asDouble();
    // The second opening shows that the generated line is replaced and not added to: a leftover
    // would make three lines and a distributed sum of twice the total + 1.
    for (int vez = 0; vez < 2; ++vez)
        k.altera(3, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            ui::user::tab(f, "TabSheetCusto");
            EXPECT_TRUE(f.GrCusto->Visible());
            EXPECT_EQ(f.Q_DistribuicaoCusto.RecordCount(), 2) << "the typed line and one generated line";
            EXPECT_EQ(f.Q_Total_Custo.FieldByName("VALOR_DISTRIBUIDO").AsFloat(), total + 1);
            EXPECT_EQ(f.Q_VerificaNotasReferenciadas.FieldByName("REFERENCIADA").AsInteger(), 1);
        });
    // Looks for origin A with the full total, so the typed line of value 1 cannot satisfy the
    // count.
    EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = 3 AND ORIGEM = 'A'"
                           " AND VALOR = :V",
                           {{"V", total}})
                  .asInt(),
              1);
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetCusto");
        EXPECT_EQ(f.Q_VerificaNotasReferenciadas.FieldByName("REFERENCIADA").AsInteger(), 0);
        EXPECT_TRUE(f.Q_DistribuicaoCusto.IsEmpty()) << "not a freight invoice";
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// The header's item update object is the item table's whole column list: what the item form edits
// (stock room, tax rates, release flags read under their "1" names) reaches the table.
TEST(InvoicesCabecalho, AnItemPostedThroughTheHeaderKeepsEveryColumnTheItemFormEdits) {
    CenarioCabecalho k;
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET GERAR_ITEM_ENTRADA = 1");
    const std::string chave =
        k.s().scalar("SELECT CHAVE_ACESSO_NFE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asString();
    // A single document line yields a single item, which makes it the current row for the edit
    // below; its quantity of 2 is checked again at the end.
    k.s().execute("INSERT INTO KORVA_MAT.ITEM_DOCUMENTO_ENTRADA (CHAVE_ACESSO, NUMERO_ITEM, CODIGO_MATERIAL, QUANTIDADE,"
                  " VALOR_UNITARIO, VALOR_TOTAL) VALUES (:K, 1, 1, 2, 5, 10)",
                  {{"K", chave}});
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetItens");
        data::Query& itens = f.Q_Item_Entrada();
        ASSERT_EQ(itens.RecordCount(), 1);
        // Set on the row, not typed: what is looked at is the update object's column list; the item form does not reach
        // these columns on a generated item (its stock room is locked there, its PIS rate comes from the tax rules).
        itens.BeforePost = nullptr;
        // With BeforePost cleared, no handler runs between setting the three values and the post,
        // so what reaches the table depends on the update object alone.
        itens.Edit();
        itens.FieldByName("CODIGO_ALMOXARIFADO").SetAsFloat(7);
        itens.FieldByName("ALIQUOTA_PIS").SetAsFloat(1.65);
        // The dataset field ends in "1" and the table's column does not. The update object has to
        // map one to the other, which the query below checks under the column's own name.
        itens.FieldByName("LIBERADO_VALOR_ICMS_NFE1").SetAsFloat(1);
        itens.Post();
        // The order matters: Post ends the row's edit, ApplyUpdates sends the posted change
        // through the update object, and CommitUpdates then settles the batch.
        itens.ApplyUpdates();
        itens.CommitUpdates();
    });
    // The results are read by position, so the order of the selected columns must match the
    // indexes 0 to 3 below.
    const auto linha = k.s().query(
        "SELECT CODIGO_ALMOXARIFADO, ALIQUOTA_PIS, LIBERADO_VALOR_ICMS_NFE, QUANTIDADE FROM KORVA_MAT.ITEM_ENTRADA"
        " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    ASSERT_EQ(linha.rows.size(), 1u);
    EXPECT_EQ(linha.rows[0][0].asDouble(), 7);
    // 1.65 has no exact binary form, so this comparison allows a few units of rounding; the whole
    // numbers around it are compared exactly.
    EXPECT_DOUBLE_EQ(linha.rows[0][1].asDouble(), 1.65);
    EXPECT_EQ(linha.rows[0][2].asDouble(), 1);
    // Quantity was not touched by the edit. An update that blanked the columns left unset would
    // show here.
    EXPECT_EQ(linha.rows[0][3].asDouble(), 2) << "the generated quantity stays";
}

}  // namespace
