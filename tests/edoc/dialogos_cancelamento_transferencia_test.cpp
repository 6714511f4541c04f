// The box transfer between sales orders: control rows, target items through the composition tree,
// moves between the local and the master database with their replication calls, the rollback of a
// failing press, the refusals and the cancellation and undo modes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "edoc/dialogs/U_ExportacaoProdutosExpedidos.h"
#include "platform/db/Error.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "tests/edoc/dialogos_cancelamento_cenario.h"

using namespace edoctest;
using edoc::dialogs::TF_ExportacaoProdutosExpedidos;

namespace {

// The buttons that move only the selected rows ask this in both directions, so sending a box back
// expects the same text as sending it out.
const std::string kPerguntaSelecionadas =
    "Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido origem/destino ?";
const std::string kPerguntaTodas =
    "Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido origem/destino ?";

// As a base class, the scenario is built before the form f and destroyed after it, so the database
// session and the dialog agent exist for as long as the form does. Each test gets a fresh form,
// and abre shows it on first use.
struct Transferencia : ::testing::Test, CenarioCaixas {
    ui::Freed<TF_ExportacaoProdutosExpedidos> f{ui::createForm<TF_ExportacaoProdutosExpedidos>(nullptr)};

    // Returns a second, already shown form, independent of f. The pointer is bare, so the caller
    // must take ownership, as the refusal cases do with ui::Freed.
    static TF_ExportacaoProdutosExpedidos* novo() {
        auto* t = ui::createForm<TF_ExportacaoProdutosExpedidos>(nullptr);
        t->Show();
        return t;
    }
    // The user types into an edit and leaves it with Tab.
    static void digita(ui::Form& form, const std::string& edit, double valor) {
        // The cast drops the decimals that std::to_string would write for a double: 101.0 is typed
        // as "101", not "101.000000". Order and product numbers must therefore be whole.
        ui::user::type(form, edit, std::to_string(static_cast<long long>(valor)));
        ui::user::key(form, "Tab");
    }
    // The user types the origin order and product (0: all), then the destination's, leaving each edit.
    void abre(double origem, double destino, double itemOrigem = 0, double itemDestino = 0) {
        if (!f->Visible()) f->Show();
        // Each edit is left before the next one is filled, so the form handles the values one at a
        // time, the origin before the destination. Changing this order would change which edit a
        // refusal falls on, such as the one for equal orders.
        digita(*f, "nedtPedOrigem", origem);
        digita(*f, "Edt_ItemOrigem", itemOrigem);
        digita(*f, "nedtPedDestino", destino);
        digita(*f, "Edt_ItemDestino", itemDestino);
    }
    // The clerk's Ctrl+clicks on the rows of the boxes of these numbers in a list.
    void seleciona(data::Query& lista, ui::DBGrid& grade, std::vector<std::string> caixas) {
        ui::Form& tela = const_cast<ui::Form&>(*ui::user::formOf(&grade));
        for (const std::string& n : caixas) {
            // A failed ASSERT returns from this helper only: the remaining boxes stay unselected
            // and the calling test carries on, so later failures may merely follow from this one.
            ASSERT_TRUE(lista.Locate("NUMERO_CAIXA", data::Variant(n))) << n;
            ui::user::select(tela, grade.Name(), lista.RecNo(), ui::ssCtrl);
        }
    }
    // Scripts the answer Yes, so it has to be called before the press that raises the question.
    // When one press raises several dialogs, they are scripted in the order they appear.
    void sim(const std::string& pergunta) {
        c.agente.expectMessage(ui::mtConfirmation, pergunta, {ui::mrYes, ui::mrNo}, ui::mrYes, ".:: Confirmação ::.");
    }
    void erro(const std::string& texto) { c.agente.expectMessage(ui::mtError, texto, {ui::mrOk}, ui::mrOk); }
    // Called after each scripted step, so that a dialog that never came, or one that came
    // unexpectedly, is reported next to the press that caused it.
    void confere() { EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()); }

    // Orders 1 (origin) and 2 (destination), both local and open, with a Picanha item each.
    void doisPedidosLocais() {
        pedido(Lado::Local, 1, "A", 10);
        pedido(Lado::Local, 2, "A", 20);
        item(Lado::Local, 11, 1, 1001);
        item(Lado::Local, 21, 2, 1001);
    }
};

}  // namespace

// A round trip: C2 goes from order 1 to order 2 and back. The return removes the control row of
// the first move instead of adding an opposite one.
TEST_F(Transferencia, MovingABoxWritesItsControlRowAndMovingItBackDeletesIt) {
    doisPedidosLocais();
    caixa(Lado::Local, 1, 11, "C1", 1001);
    caixa(Lado::Local, 2, 11, "C2", 1001);
    abre(1, 2);
    EXPECT_EQ(f->LinkOrigem(), "LOCAL");
    EXPECT_TRUE(f->btnOrigemDestino->Enabled());
    EXPECT_FALSE(f->btnDestinoOrigem->Enabled());  // the destination has no box yet

    seleciona(f->Q_Origem, *f->grdOrigem, {"C2"});
    sim(kPerguntaSelecionadas);
    ui::user::press(*f, "btnOrigemDestino");
    confere();
    EXPECT_EQ(caixasDo(Lado::Local, 1), "C1");
    EXPECT_EQ(caixasDo(Lado::Local, 2), "C2");
    // A control row reads as box, origin order and destination order, so C2:1>2 is box C2 moved
    // from order 1 to order 2.
    EXPECT_EQ(controles(), "C2:1>2");
    EXPECT_EQ(f->Q_Destino.RecordCount(), 1);  // both lists reopened
    EXPECT_EQ(s().scalar("SELECT EXPEDIDO FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 21").asInt(), 1);
    // The press must end its own transaction; one left open would carry this move into whatever
    // the session does next.
    EXPECT_FALSE(s().inTransaction());

    seleciona(f->Q_Destino, *f->grdDestino, {"C2"});
    sim(kPerguntaSelecionadas);
    ui::user::press(*f, "btnDestinoOrigem");
    confere();
    EXPECT_EQ(caixasDo(Lado::Local, 1), "C1 C2");
    EXPECT_EQ(controles(), "");  // the row of the move is gone and none was written
}

TEST_F(Transferencia, EveryMovedBoxGetsItsRowAndAProductWithoutTargetItemIsReportedOnce) {
    doisPedidosLocais();
    // Product 1009 has an item in order 1 only, so C4 and C5 have nowhere to go in order 2.
    item(Lado::Local, 12, 1, 1009);
    caixa(Lado::Local, 1, 11, "C1", 1001);
    caixa(Lado::Local, 2, 11, "C2", 1001);
    caixa(Lado::Local, 3, 11, "C3", 1001);
    caixa(Lado::Local, 4, 12, "C4", 1009);
    caixa(Lado::Local, 5, 12, "C5", 1009);
    abre(1, 2);

    seleciona(f->Q_Origem, *f->grdOrigem, {"C1", "C3"});
    sim(kPerguntaSelecionadas);
    ui::user::press(*f, "btnOrigemDestino");
    confere();
    EXPECT_EQ(controles(), "C1:1>2 C3:1>2");  // one row per box, not only for the last one

    seleciona(f->Q_Origem, *f->grdOrigem, {"C2", "C4", "C5"});
    sim(kPerguntaSelecionadas);
    // C4 and C5 are both refused, yet their shared product appears once in a single message. It is
    // scripted after the question because it comes once the clerk has confirmed.
    c.agente.expectMessage(ui::mtInformation,
                           "Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser "
                           "transferidos.\r00000109 - Fraldinha",
                           {ui::mrOk}, ui::mrOk);
    ui::user::press(*f, "btnOrigemDestino");
    confere();
    // A product without a target does not undo the press: C2, selected together with C4 and C5,
    // still moves.
    EXPECT_EQ(caixasDo(Lado::Local, 1), "C4 C5");
    EXPECT_EQ(caixasDo(Lado::Local, 2), "C1 C2 C3");
    EXPECT_EQ(controles(), "C1:1>2 C3:1>2 C2:1>2");
}

TEST_F(Transferencia, TargetItemsReachGrandchildrenAndConsistencyRowsGoByCategory) {
    // The closing 7 is the category inserted just below, whose GERA_CONSISTENCIA_ENTRADA is 1; the
    // order's consistency rows are expected to go because of it.
    pedido(Lado::Local, 1, "A", 10, 0, 7);
    pedido(Lado::Local, 2, "A", 20);
    s().execute("INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, GERA_CONSISTENCIA_ENTRADA)"
                " VALUES (7, 1)");
    // Kit Churrasco > Kit Bovino > Contra File > Bife Ancho.
    for (auto [id, pai, filho] : {std::tuple{1, 2000, 2100}, {2, 2100, 2200}, {3, 2200, 2300}})
        s().execute("INSERT INTO KORVA_VEN.COMPOSICAO (ID_COMPOSICAO, SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_FILHO)"
                    " VALUES (:I, :P, :F)",
                    {{"I", id}, {"P", pai}, {"F", filho}});
    item(Lado::Local, 11, 1, 2200);
    item(Lado::Local, 12, 1, 2300);
    item(Lado::Local, 21, 2, 2000);
    caixa(Lado::Local, 1, 11, "NETO", 2200);
    caixa(Lado::Local, 2, 12, "BISNETO", 2300);
    // NETO has a consistency row under order 1 and another under order 9, so a delete that matched
    // the box number alone would be caught.
    for (auto [id, caixa, pedido] : {std::tuple{1, "NETO", 1}, {2, "BISNETO", 1}, {3, "NETO", 9}})
        s().execute("INSERT INTO KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, NUMERO_CAIXA,"
                    " SEQUENCIAL_PEDIDO) VALUES (:I, :C, :P)",
                    {{"I", id}, {"C", caixa}, {"P", pedido}});
    abre(1, 2);
    sim(kPerguntaTodas);
    c.agente.expectMessage(ui::mtInformation,
                           "Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser "
                           "transferidos.\r00000230 - Bife Ancho",
                           {ui::mrOk}, ui::mrOk);
    ui::user::press(*f, "btnOrigemDestinoTodos");
    confere();
    EXPECT_EQ(caixasDo(Lado::Local, 2), "NETO");
    EXPECT_EQ(caixasDo(Lado::Local, 1), "BISNETO");
    // Every selected box of the source order loses its consistency rows, moved or not; another
    // order's rows stay.
    EXPECT_EQ(conta(Lado::Local, "SELECT COUNT(*) FROM KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE SEQUENCIAL_PEDIDO = 1"), 0);
    EXPECT_EQ(conta(Lado::Local, "SELECT COUNT(*) FROM KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE SEQUENCIAL_PEDIDO = 9"), 1);
}

TEST_F(Transferencia, BoxesMoveToTheMasterAndWithinItWithTheirReplicationCalls) {
    pedido(Lado::Local, 1, "A", 10);
    item(Lado::Local, 11, 1, 1001);
    // The closing 3 is the box's quantity. It is checked again on the master's copy of the box and
    // in the shipped quantity of item 71.
    caixa(Lado::Local, 1, 11, "C1", 1001, 3);
    pedido(Lado::Master, 7, "A", 20);
    item(Lado::Master, 71, 7, 1001);
    pedido(Lado::Master, 8, "A", 30);
    item(Lado::Master, 81, 8, 1001);
    // With LAST_NUMBER at 900 the next number is 901. The local box has id 1, so a copy that
    // merely kept its old id would fail the check below.
    s().execute("UPDATE MASTER.SEQUENCES SET LAST_NUMBER = 900 WHERE SEQUENCE_NAME = 'KORVA_VEN.SQ_ITEM_PEDIDO_LOTE'");
    abre(1, 7);
    EXPECT_EQ(f->LinkDestino(), "REMOTO");
    EXPECT_EQ(f->lblPedidoDestino->Caption(), "Cliente Destino");
    sim(kPerguntaTodas);
    ui::user::press(*f, "btnOrigemDestinoTodos");
    confere();
    EXPECT_EQ(caixasDo(Lado::Local, 1), "");
    EXPECT_EQ(caixasDo(Lado::Master, 7), "C1");
    auto caixa = s().query("SELECT ID_ITEM_PEDIDO_LOTE, LIBERADO, USUARIO_CRIACAO, QUANTIDADE, ID_LOTE"
                           " FROM KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER WHERE NUMERO_CAIXA = 'C1'");
    ASSERT_EQ(caixa.rows.size(), 1u);
    EXPECT_EQ(caixa.rows[0][0].asInt(), 901);  // drawn from the master's sequence
    EXPECT_EQ(caixa.rows[0][1].asInt(), 1);
    EXPECT_EQ(caixa.rows[0][2].asString(), s().scalar("SELECT USER FROM DUAL").asString());
    EXPECT_EQ(caixa.rows[0][3].asDouble(), 3);
    EXPECT_EQ(caixa.rows[0][4].asInt(), 77);
    // The local source item is refreshed; the target item is marked and refreshed at the master.
    EXPECT_EQ(chamadas(), "enable enable@MASTER disable disable@MASTER item(11) item@MASTER(71)");
    EXPECT_EQ(conta(Lado::Master, "SELECT EXPEDIDO FROM KORVA_VEN.ITEM_PEDIDO# WHERE SEQUENCIAL_ITEM_PEDIDO = 71"), 1);
    // The shipped quantity adds up what the boxes hold: one box of 3 gives 3, not 1.
    EXPECT_EQ(conta(Lado::Master, "SELECT QUANTIDADE_EXPEDIDO FROM KORVA_VEN.ITEM_PEDIDO# WHERE SEQUENCIAL_ITEM_PEDIDO = 71"), 3);
    EXPECT_EQ(controles(), "C1:1>7");

    // Within the master: only the master side is called and the remote source is not refreshed.
    database::routines::limpaChamadasRegistradas();
    // The helpers work on the member f, so the new form has to take its place. Starting afresh
    // also leaves nothing from the first transfer in the edits or lists.
    ui::Freed<TF_ExportacaoProdutosExpedidos> g(ui::createForm<TF_ExportacaoProdutosExpedidos>(nullptr));
    f.reset();
    f = std::move(g);
    abre(7, 8);
    EXPECT_EQ(f->LinkOrigem(), "REMOTO");
    sim(kPerguntaTodas);
    ui::user::press(*f, "btnOrigemDestinoTodos");
    confere();
    EXPECT_EQ(caixasDo(Lado::Master, 8), "C1");
    // The box keeps row 901, the id it received on reaching the master, and is passed to consist
    // under it. Only item 81 of the destination is refreshed; item 71, which the box left, is not.
    EXPECT_EQ(chamadas(), "enable@MASTER consist@MASTER(901) disable@MASTER item@MASTER(81)");
}

// C1 can be moved and FALHA cannot. The failure of the second must also undo the first, on the
// local and on the master side.
TEST_F(Transferencia, AFailingMoveRollsTheWholePressBackOnBothSides) {
    pedido(Lado::Local, 1, "A", 10);
    item(Lado::Local, 11, 1, 1001);
    caixa(Lado::Local, 1, 11, "C1", 1001);
    caixa(Lado::Local, 2, 11, "FALHA", 1001);
    pedido(Lado::Master, 7, "A", 20);
    item(Lado::Master, 71, 7, 1001);
    // The trigger refuses the insert of FALHA alone, at the master. It is written in SQLite's own
    // dialect and goes straight to the handle. The quoted table name is a single identifier that
    // contains a dot.
    ASSERT_EQ(sqlite3_exec(s().handle(),
                           "CREATE TRIGGER MASTER.falha_caixa BEFORE INSERT ON \"KORVA_VEN.ITEM_PEDIDO_LOTE\""
                           " WHEN NEW.NUMERO_CAIXA = 'FALHA' BEGIN SELECT RAISE(ABORT, 'caixa bloqueada'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    abre(1, 7);
    sim(kPerguntaTodas);
    // The database's refusal reaches the clerk as the application's error box.
    c.agente.expectMessage(ui::mtError, "ORA-00604: error occurred at recursive SQL level 1: caixa bloqueada", {ui::mrOk}, ui::mrOk);
    ui::user::press(*f, "btnOrigemDestinoTodos");
    confere();
    EXPECT_FALSE(s().inTransaction());
    EXPECT_EQ(caixasDo(Lado::Local, 1), "C1 FALHA");
    EXPECT_EQ(caixasDo(Lado::Master, 7), "");
    EXPECT_EQ(controles(), "");
    EXPECT_EQ(conta(Lado::Master, "SELECT EXPEDIDO FROM KORVA_VEN.ITEM_PEDIDO# WHERE SEQUENCIAL_ITEM_PEDIDO = 71"), 0);
    // Two rounds of enable and disable, one per box: C1's went through and FALHA's failed, yet
    // replication was switched back both times. No item call follows, as the press stopped before
    // refreshing quantities. The call log itself is not rolled back.
    EXPECT_EQ(chamadas(), "enable enable@MASTER disable disable@MASTER enable enable@MASTER disable disable@MASTER");
    EXPECT_TRUE(f->Q_Origem.Active());
    // The screen stays usable after the failure: the lists are open again, the origin shows both
    // boxes and its grid accepts input.
    EXPECT_EQ(f->Q_Origem.RecordCount(), 2);
    EXPECT_TRUE(f->Q_Destino.Active());
    EXPECT_TRUE(f->grdOrigem->Enabled());
}

TEST_F(Transferencia, RefusalsStopWithTheirMessage) {
    doisPedidosLocais();
    pedido(Lado::Local, 3, "A", 30);
    item(Lado::Local, 31, 3, 1002);
    // This flag makes 1002 a composed product, so order 3 cannot be transferred with product 0,
    // meaning all; the fourth case below relies on it.
    s().execute("UPDATE KORVA_VEN.PRODUTO SET ROMANEIO_COMPOSICAO = 1 WHERE SEQUENCIAL_PRODUTO = 1002");
    caixa(Lado::Local, 1, 11, "C1", 1001);
    // The two button refusals come only after the clerk has answered Yes, so the question is
    // scripted ahead of the error.
    auto recusa = [&](const std::string& texto, auto&& acao, const std::string& pergunta = "") {
        if (!pergunta.empty()) sim(pergunta);
        erro(texto);
        acao();
        confere();
    };
    // Each edit's refusal on a fresh screen: what the user types, leaving each edit; the last one is
    // refused, and the focus stays on it.
    struct Caso {
        std::vector<std::pair<std::string, double>> digitado;
        std::string recusa;
        std::string rotulo;  // the caption beside the refused edit is emptied
    };
    for (const Caso& k : std::vector<Caso>{
             {{{"nedtPedOrigem", 99}}, "Pedido Inexistente ou já Faturado!", "lblPedidoOrigem"},
             {{{"nedtPedDestino", 98}}, "Pedido Inexistente, Cancelado ou já Faturado!", "lblPedidoDestino"},
             {{{"nedtPedOrigem", 1}, {"nedtPedDestino", 1}}, "Pedido de Origem e Destino iguais, verifique!", ""},
             {{{"nedtPedOrigem", 3}, {"Edt_ItemOrigem", 0}},
              "O Pedido Origem possui itens com produto composto! É necessário transferir item a item!", "lb_ItemOrigem"},
         }) {
        ui::Freed<TF_ExportacaoProdutosExpedidos> t(novo());
        // Types every value but the last, which is expected to be refused. With a single entry, 0
        // + 1 < 1 is false and nothing is typed here. The list must not be empty, because back()
        // is used below.
        for (size_t i = 0; i + 1 < k.digitado.size(); ++i) digita(*t, k.digitado[i].first, k.digitado[i].second);
        erro(k.recusa);
        digita(*t, k.digitado.back().first, k.digitado.back().second);
        confere();
        EXPECT_EQ(t->ActiveControl(), &t->Find<ui::Control>(k.digitado.back().first)) << k.recusa;
        if (!k.rotulo.empty()) {
            EXPECT_EQ(t->Find<ui::Label>(k.rotulo).Caption(), "") << k.recusa;
        }
    }

    // One product is chosen at the origin and none at the destination, a pair the press refuses
    // because it has no item to receive the box.
    abre(1, 2, 101, 0);
    recusa("Selecione o item de destino!", [&] {
        seleciona(f->Q_Origem, *f->grdOrigem, {"C1"});
        ui::user::press(*f, "btnOrigemDestino");
    }, kPerguntaSelecionadas);
    // Going back to all products clears the mismatch between the items, which would otherwise be
    // refused again in place of the next case.
    digita(*f, "Edt_ItemOrigem", 0);
    // The order becomes invoiced after the form accepted it, so the refusal shows that the press
    // reads the state again rather than trusting what was loaded on typing.
    s().execute("UPDATE KORVA_VEN.PEDIDO SET SITUACAO = 'F' WHERE SEQUENCIAL_PEDIDO = 1");
    recusa("Não é permitido exportar caixas de Pedidos já Faturados!", [&] { ui::user::press(*f, "btnOrigemDestinoTodos"); },
           kPerguntaTodas);
    EXPECT_EQ(caixasDo(Lado::Local, 1), "C1");
}

TEST_F(Transferencia, CancellationModeEmptiesTheOriginAtShowAndTheUndoBringsEveryBoxBack) {
    pedido(Lado::Local, 1, "F", 10);  // the cancelled invoice's order is invoiced
    pedido(Lado::Local, 2, "A", 20);
    item(Lado::Local, 11, 1, 1001);
    item(Lado::Local, 12, 1, 1002);
    item(Lado::Local, 21, 2, 1001);
    item(Lado::Local, 22, 2, 1002);
    caixa(Lado::Local, 1, 11, "C1", 1001);
    caixa(Lado::Local, 2, 12, "C2", 1002);
    bool vazia = false;
    // The callback runs while the form is open, so it must be scripted before the call that shows
    // it, and it has to press B_Sair for that call to return.
    c.agente.expectForm("TF_ExportacaoProdutosExpedidos", [&](ui::Form& form) {
        auto& t = static_cast<TF_ExportacaoProdutosExpedidos&>(form);
        // Active is tested along with IsEmpty so that a closed list cannot pass for an emptied
        // one.
        vazia = t.Q_Origem.Active() && t.Q_Origem.IsEmpty();
        EXPECT_FALSE(t.nedtPedOrigem->Enabled());
        ui::user::press(form, "B_Sair");
    });
    f->SetarPedidoOrigemDestino(1, 2);  // no question: everything moves as the form shows
    confere();
    EXPECT_TRUE(vazia);
    EXPECT_TRUE(f->vFinalizadaTransferencia);
    EXPECT_EQ(caixasDo(Lado::Local, 2), "C1 C2");
    // The invoiced source keeps its item quantities in cancellation mode.
    EXPECT_EQ(chamadas(), "consist(1) consist(2) item(21) item(22)");

    ui::Freed<TF_ExportacaoProdutosExpedidos> desfaz(ui::createForm<TF_ExportacaoProdutosExpedidos>(nullptr));
    // The undo takes the orders as they were given to the transfer, origin first, and moves the
    // boxes from 2 back to 1. No form or question is scripted for it.
    EXPECT_TRUE(desfaz->DesfazerTransferenciaPedidoOrigemDestino(1, 2));
    confere();
    EXPECT_EQ(caixasDo(Lado::Local, 1), "C1 C2");
    EXPECT_EQ(controles(), "");
    ui::Freed<TF_ExportacaoProdutosExpedidos> zero(ui::createForm<TF_ExportacaoProdutosExpedidos>(nullptr));
    // With 0 as the origin order the undo still returns true, so a caller can go on without having
    // had a transfer.
    EXPECT_TRUE(zero->DesfazerTransferenciaPedidoOrigemDestino(0, 2));
}

TEST_F(Transferencia, AManualTransferLeavingBoxesOnTheDestinationRefusesTheUndo) {
    pedido(Lado::Local, 1, "F", 10);
    pedido(Lado::Local, 2, "A", 20);
    item(Lado::Local, 11, 1, 1001);
    item(Lado::Local, 21, 2, 1001);
    // This group links products 1001 and 1002 as substitutes. It turns off the automatic move at
    // show seen in the previous test and leaves the clerk to choose the items.
    s().execute("INSERT INTO KORVA_VEN.GRUPO_PRODUTO (ID_GRUPO_PRODUTO, SEQUENCIAL_PRODUTO, PRODUTO_SUBSTITUIDO)"
                " VALUES (1, 1001, 1002)");
    caixa(Lado::Local, 1, 11, "C1", 1001);
    c.agente.expectForm("TF_ExportacaoProdutosExpedidos", [&](ui::Form& form) {
        auto& t = static_cast<TF_ExportacaoProdutosExpedidos&>(form);
        EXPECT_TRUE(t.Edt_ItemOrigem->Enabled());  // similar products: item by item
        EXPECT_FALSE(t.btnPsqPedOrigem->Enabled());
        digita(form, "Edt_ItemOrigem", 101);
        digita(form, "Edt_ItemDestino", 101);
        seleciona(t.Q_Origem, *t.grdOrigem, {"C1"});
        // The question is scripted inside the callback because it is raised by a press made while
        // the form is already open.
        sim(kPerguntaSelecionadas);
        ui::user::press(t, "btnOrigemDestino");
        ui::user::press(form, "B_Sair");
    });
    f->SetarPedidoOrigemDestino(1, 2);
    confere();
    EXPECT_TRUE(f->SimilarComposicao());
    EXPECT_TRUE(f->vFinalizadaTransferencia);

    ui::Freed<TF_ExportacaoProdutosExpedidos> desfaz(ui::createForm<TF_ExportacaoProdutosExpedidos>(nullptr));
    erro("Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem transferidos para o "
         "Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição\" de todos os Pedidos de Destino");
    // The same call succeeded after the automatic transfer. Here it reports the error and returns
    // false, and the box stays on order 2 instead of being moved back in part.
    EXPECT_FALSE(desfaz->DesfazerTransferenciaPedidoOrigemDestino(1, 2));
    confere();
    EXPECT_EQ(caixasDo(Lado::Local, 2), "C1");
}
