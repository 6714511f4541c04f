// The cancellation dialog: the justification, the reason panels, the destination checks, the
// transfers and their undo, the grid of several documents and what it hands back to the manager.
#include <gtest/gtest.h>

#include <tuple>

#include "edoc/dialogs/U_ExportacaoProdutosExpedidos.h"
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/Form.h"
#include "tests/edoc/dialogos_cancelamento_cenario.h"

using namespace edoctest;
using edoc::dialogs::TF_eDocCancelamento;
using edoc::dialogs::TF_ExportacaoProdutosExpedidos;

namespace {

// The manager as the dialog sees it: the selected notes with their work columns (edited in memory),
// the sales parameters, the "Romaneio" page and the hand-back, recorded.
class PortaCancelamento : public edoc::dialogs::PortaGerenciador {
public:
    // The last four columns are constant zeros with no table column behind them. Cached updates
    // let the dialog edit them in the buffer, and the update statement is only an SQL comment, so
    // posting a row changes nothing in the database. The ORDER BY matters as well: tests address
    // rows by number and count on invoice 123 coming before 124.
    PortaCancelamento() {
        notas.DatabaseName = "Data_Base";
        notas.SQL().Add(
            "SELECT S.NOTA_SAIDA NUMERO_DOCUMENTO, S.SEQUENCIAL_NOTA_SAIDA SEQUENCIAL_NOTA, S.CODIGO_EMPRESA,"
            " S.SITUACAO, S.SEQUENCIAL_PEDIDO, S.ID_NOTA_FISCAL,"
            " (SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
            "   AND I.MODO_EMBARQUE = 'L') QTD_ITENS_LEITOR,"
            " 0 ID_RECEPCAO_PRODUTO, 0 SEQUENCIAL_PEDIDO_DESTINO, 0 FINALIZADA_TRANFERENCIA_PEDIDO,"
            " 0 BOTAO_TRANFERENCIA_PEDIDO FROM KORVA_MAT.NOTA_SAIDA S ORDER BY S.NOTA_SAIDA");
        notas.CachedUpdates = true;
        upd.ModifySQL.Add("/* the work columns live in memory */");
        notas.UpdateObject = &upd;
        vendas.DatabaseName = "Data_Base";
        vendas.SQL().Add("SELECT UTILIZA_NFE FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 1");
    }
    data::Query notas{"Q_NFeSelecionada"}, vendas{"Q_ParametrosVendas"}, observacoes{"Q_Observacoes"};
    data::UpdateSQL upd{"UPD"};
    data::DataSource dsObservacoes{"DS_Observacoes", &observacoes};
    ui::RichLog log;
    // Answer to RomaneioVisivel; a test that wants the dialog without the manifest page clears it
    // before executa.
    bool romaneio = true;
    // One entry per hand-back: justification, reason ("D" giving up the sale, "N" new invoicing),
    // reprint, reception, destination order, confirmed. Entries pile up over several runs in one
    // test, hence the use of back().
    std::vector<std::tuple<std::string, std::string, int, int, int, bool>> dados;

    data::Query& Q_Observacoes() override { return observacoes; }
    data::DataSource& DS_Observacoes() override { return dsObservacoes; }
    data::Query& selecionarNFe() override { return notas; }
    data::Query& selecionarCTe() override { return observacoes; }
    data::Query& Q_NFeSelecionada() override { return notas; }
    ui::RichLog& RichProgresso() override { return log; }
    void resolverNFeFacade(data::Query&) override {}
    data::Query& Q_ParametrosVendas() override { return vendas; }
    bool RomaneioVisivel() override { return romaneio; }
    // Unconfirmed hand-backs are recorded too, so a test has to look at the last flag and not just
    // at whether an entry exists.
    void dadosCancelamento(const std::string& j, const std::string& m, int r, int rec, int dest, bool c) override {
        dados.emplace_back(j, m, r, rec, dest, c);
    }
};

using Dados = std::tuple<std::string, std::string, int, int, int, bool>;

const std::string k15 = "Cliente desistiu";  // 16 characters
const std::string kRestaram =
    "Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem transferidos para o "
    "Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição";

// The scenario is a base and the port a member, so the databases exist before the port's queries
// are built and are still there when those are destroyed. GoogleTest makes a new fixture per test,
// so no rows carry over.
struct Cancelamento : ::testing::Test, CenarioCaixas {
    PortaCancelamento porta;

    void SetUp() override {
        s().execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, EXIGE_RECEPCAO_CANCELAMENTO,"
                    " REALIZA_RECEPCAO_AUTO) VALUES (1, 1, 0, 0)");
        // Manifests 500 and 501 are open and 505 is already expedited; hanging an order on 505 is
        // how a test gets a destination that must be refused.
        for (auto [romaneio, expedido] : {std::pair{500, 0}, {501, 0}, {505, 1}})
            s().execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, EXPEDIDO) VALUES (:R, 1, :E)",
                        {{"R", romaneio}, {"E", expedido}});
        // The cancelled invoice 123 of order 1 with two expedited boxes; order 2 will be invoiced instead.
        pedido(Lado::Local, 1, "F", 10, 500);
        // Order 2 is the valid destination: approved ("A"), on an open manifest and with the same
        // product as order 1, so its boxes can move without manual matching.
        pedido(Lado::Local, 2, "A", 20, 501);
        item(Lado::Local, 11, 1, 1001);
        item(Lado::Local, 21, 2, 1001);
        caixa(Lado::Local, 1, 11, "C1", 1001);
        caixa(Lado::Local, 2, 11, "C2", 1001);
        nota(900, 123, 1);
    }
    // The sequence also serves as ID_NOTA_FISCAL, so one number such as 900 identifies the invoice
    // in both columns.
    void nota(int seq, int numero, int pedido) {
        s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, SITUACAO,"
                    " SEQUENCIAL_PEDIDO, ID_NOTA_FISCAL) VALUES (:S, :N, 1, 'A', :P, :S)",
                    {{"S", seq}, {"N", numero}, {"P", pedido}});
    }
    // The manager's run: the selection and parameters open, the dialog shown once.
    void executa(std::function<void(TF_eDocCancelamento&)> turno, int imprime = 0) {
        // Closing and reopening makes the queries read what the test changed by SQL since the last
        // run, such as UTILIZA_NFE, and sets the work columns back to zero.
        porta.notas.Close();
        porta.notas.Open();
        porta.vendas.Close();
        porta.vendas.Open();
        // Queued before ShowModal because the modal call does not return until the dialog closes;
        // the turn runs while it is open.
        c.agente.expectForm("TF_eDocCancelamento", [turno](ui::Form& f) { turno(static_cast<TF_eDocCancelamento&>(f)); });
        ui::Freed<TF_eDocCancelamento> d(ui::createForm<TF_eDocCancelamento>(nullptr, porta));
        // Has to be set before the dialog is shown. It is the reprint wish, which may still come
        // back as 0 in the hand-back.
        d->imprime = imprime;
        d->ShowModal();
    }
    // Queues a message with a single OK; call it before the action that raises the message, as
    // that action blocks until it is answered.
    void espera(ui::DialogKind k, const std::string& texto) { c.agente.expectMessage(k, texto, {ui::mrOk}, ui::mrOk); }
    // The transfer form in cancellation mode, closed by the user as soon as it shows.
    void transferenciaFecha() {
        // Nothing is selected or pressed but the exit button, yet with matching products the boxes
        // of order 1 end up in order 2.
        c.agente.expectForm("TF_ExportacaoProdutosExpedidos", [](ui::Form& f) { ui::user::press(f, "B_Sair"); });
    }
    // Swallows only EAbort, the silent stop a field check may raise after its warning; other
    // exceptions still reach the test and fail it.
    static void silencioso(const std::function<void()>& acao) {
        try {
            acao();
        } catch (const ui::EAbort&) {
        }
    }
    // Leaves the field with Tab, as a user would, before the test looks at the warning, OldPedido
    // or the cleared text.
    static void destino(TF_eDocCancelamento& d, const std::string& pedido) {
        ui::user::type(d, "edtPedidoDestino", pedido);
        ui::user::key(d, "Tab");
    }
    // Also catches the opposite error: a message or form that was expected but did not come up
    // leaves the agent unfinished, and the failures are printed.
    void confere() { EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()); }
};

}  // namespace

// Three runs over one database vary a single thing each: the length of the text, the UTILIZA_NFE
// parameter and the button that closes the dialog.
TEST_F(Cancelamento, JustificationNeedsFifteenCharactersAndWithoutManifestOnlyItIsAsked) {
    porta.romaneio = false;
    bool motivoVisivel = true;
    executa(
        [&](TF_eDocCancelamento& d) {
            // Copied out while the dialog is alive, since it is freed before executa returns.
            motivoVisivel = d.pnlMotivoCancelamento->Visible();
            ui::user::type(d, "MemoJustificativaCancelamento", "12345678901234");
            // The boundary from both sides: 14 characters are refused and the dialog stays open
            // with nothing handed back, then 15 pass.
            espera(ui::mtError, "A justificativa deve conter mais de 15 caracteres!");
            ui::user::press(d, "B_Sair");  // "&OK"
            EXPECT_TRUE(porta.dados.empty());
            ui::user::type(d, "MemoJustificativaCancelamento", "123456789012345");
            ui::user::press(d, "B_Sair");
        },
        1);
    confere();
    EXPECT_FALSE(motivoVisivel);
    // UTILIZA_NFE 1: no reprint.
    ASSERT_EQ(porta.dados.size(), 1u);
    // The reason is "D" although its panel was hidden: without a choice the dialog hands back
    // giving up the sale.
    EXPECT_EQ(porta.dados[0], Dados("123456789012345", "D", 0, 0, 0, true));

    // With the parameter at 0 the same imprime of 1 comes back as 1, where the run before gave 0.
    s().execute("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_NFE = 0");
    executa([&](TF_eDocCancelamento& d) {
        ui::user::type(d, "MemoJustificativaCancelamento", k15);
        ui::user::press(d, "B_Sair");
    }, 1);
    EXPECT_EQ(porta.dados.back(), Dados(k15, "D", 1, 0, 0, true));

    // Leaving by "Sair" still hands back the text and the reason, but unconfirmed, and the reprint
    // drops to 0 although the parameter would allow it.
    executa([&](TF_eDocCancelamento& d) {
        ui::user::type(d, "MemoJustificativaCancelamento", k15);
        ui::user::press(d, "SpeedButton3");  // "&Sair"
    }, 1);
    confere();
    EXPECT_EQ(porta.dados.back(), Dados(k15, "D", 0, 0, 0, false));
}

// Each order from 4 to 8 breaks one condition, and order 2 is accepted first so that every refusal
// can be seen to leave the accepted order alone.
TEST_F(Cancelamento, DestinationOrdersAreCheckedBeforeTheyAreAccepted) {
    // Order 1 is made approved as well, so its refusal can only come from being the origin and not
    // from its status.
    s().execute("UPDATE KORVA_VEN.PEDIDO SET SITUACAO = 'A' WHERE SEQUENCIAL_PEDIDO = 1");
    pedido(Lado::Local, 4, "A", 20);       // no manifest
    // Order 5 has no items or boxes of its own. What rules it out is manifest 505, marked
    // expedited, on which order 6 already has the box OUTRA.
    pedido(Lado::Local, 5, "A", 20, 505);  // manifest expedited for another of its orders
    pedido(Lado::Local, 6, "A", 30, 505);
    item(Lado::Local, 61, 6, 1001);
    caixa(Lado::Local, 9, 61, "OUTRA", 1001);
    pedido(Lado::Local, 7, "A", 20, 501);  // similar products
    item(Lado::Local, 71, 7, 1009);
    // Product 1009 of order 7 is registered as replaced by 1002; order 7 itself has no other
    // special mark, so this row alone triggers the warning.
    s().execute("INSERT INTO KORVA_VEN.GRUPO_PRODUTO (ID_GRUPO_PRODUTO, SEQUENCIAL_PRODUTO, PRODUTO_SUBSTITUIDO)"
                " VALUES (1, 1002, 1009)");
    pedido(Lado::Local, 8, "A", 20, 501);  // composite first product
    item(Lado::Local, 81, 8, 2000);
    s().execute("UPDATE KORVA_VEN.PRODUTO SET ROMANEIO_COMPOSICAO = 1 WHERE SEQUENCIAL_PRODUTO = 2000");
    const std::string composicao =
        "O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a transferência "
        "de produtos Expedidos manualmente!";
    executa([&](TF_eDocCancelamento& d) {
        ui::user::press(d, "rdbNovoFaturamento");
        EXPECT_TRUE(d.edtPedidoDestino->Enabled());
        EXPECT_TRUE(d.btnTranferenciaExpedicao->Visible());
        destino(d, "2");
        // OldPedido holds the last accepted destination, the value the refusals below are measured
        // against.
        EXPECT_EQ(d.OldPedido(), 2);
        espera(ui::mtWarning, "O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! ");
        destino(d, "1");
        EXPECT_EQ(d.OldPedido(), 2);
        espera(ui::mtWarning,
               "Não é possível cancelar a Nota porque o Pedido informado não é valido, não possui Romaneio ou não está "
               "na situação de Aprovado! Por favor, verifique!");
        destino(d, "4");
        espera(ui::mtWarning,
               "Não é possível cancelar a Nota porque o Pedido informado possui Romaneio Expedido! Por favor, verifique!");
        destino(d, "5");
        EXPECT_EQ(d.edtPedidoDestino->Text(), "");
        // The text for similar products ends in a space and the one for a composite product does
        // not, so the two expectations must not be merged.
        espera(ui::mtWarning, composicao + " ");
        destino(d, "7");
        espera(ui::mtWarning, composicao);
        destino(d, "8");
        // After five refused entries the accepted order is still 2, not the last one typed.
        EXPECT_EQ(d.OldPedido(), 2);
        ui::user::press(d, "SpeedButton3");
    });
    confere();
}

// Follows the boxes there and back: C1 and C2 go from order 1 to order 2 through the transfer
// form, then return when the reason changes.
TEST_F(Cancelamento, AFinishedTransferIsTickedAndGivingUpTheSaleMovesTheBoxesBack) {
    executa([&](TF_eDocCancelamento& d) {
        ui::user::press(d, "rdbNovoFaturamento");
        destino(d, "2");
        // The form and the closing message are queued first, because the button press below does
        // not return until both have been dealt with.
        transferenciaFecha();
        espera(ui::mtInformation, "Transferência Concluída");
        ui::user::press(d, "btnTranferenciaExpedicao");
        EXPECT_TRUE(d.ckbRealizaTransferencia->Checked());
        EXPECT_EQ(caixasDo(Lado::Local, 2), "C1 C2");
        EXPECT_EQ(caixasDo(Lado::Local, 1), "");
        // Changing the reason undoes the finished transfer at once, without a question, and also
        // clears the destination and the tick that depended on it.
        ui::user::press(d, "rdbDesistenciaVenda");
        EXPECT_EQ(caixasDo(Lado::Local, 1), "C1 C2");
        EXPECT_EQ(d.edtPedidoDestino->Text(), "");
        EXPECT_FALSE(d.ckbRealizaTransferencia->Checked());
        ui::user::press(d, "SpeedButton3");
    });
    confere();
    // The justification is empty and still accepted, since "Sair" skips the length check; the
    // reason is back to "D" and the destination to 0.
    EXPECT_EQ(porta.dados.back(), Dados("", "D", 0, 0, 0, false));
    // The undo takes the control rows away with the boxes, so no trace of the round trip is left.
    EXPECT_EQ(controles(), "");
}

TEST_F(Cancelamento, ClosingAfterATransferUndoesItAndConfirmsNothing) {
    executa([&](TF_eDocCancelamento& d) {
        ui::user::press(d, "rdbNovoFaturamento");
        destino(d, "2");
        transferenciaFecha();
        espera(ui::mtInformation, "Transferência Concluída");
        ui::user::press(d, "btnTranferenciaExpedicao");
        // Called inside the turn, while the dialog is modal, so the undo runs as part of closing.
        d.Close();  // the window's close box
    });
    confere();
    EXPECT_EQ(caixasDo(Lado::Local, 1), "C1 C2");
    // Holds both when nothing was handed back and when an unconfirmed entry was; only a confirmed
    // cancellation would fail it.
    for (auto& dado : porta.dados) EXPECT_FALSE(std::get<5>(dado));
}

TEST_F(Cancelamento, AFailingUndoKeepsNewInvoicingAndRefusesTheClose) {
    // The origin's product is composite: its boxes move item by item into the kit item of order 2.
    s().execute("UPDATE KORVA_VEN.ITEM_PEDIDO SET SEQUENCIAL_PRODUTO = 2200 WHERE SEQUENCIAL_ITEM_PEDIDO = 11");
    // No WHERE is needed: C1 and C2 are the only boxes so far, and both must match the new product
    // of item 11.
    s().execute("UPDATE KORVA_VEN.ITEM_PEDIDO_LOTE SET SEQUENCIAL_PRODUTO = 2200");
    s().execute("UPDATE KORVA_VEN.ITEM_PEDIDO SET SEQUENCIAL_PRODUTO = 2000 WHERE SEQUENCIAL_ITEM_PEDIDO = 21");
    s().execute("UPDATE KORVA_VEN.PRODUTO SET ROMANEIO_COMPOSICAO = 1 WHERE SEQUENCIAL_PRODUTO = 2200");
    // Makes 2200 a component of kit 2000, the link that lets boxes of item 11 go into item 21
    // although the products differ.
    s().execute("INSERT INTO KORVA_VEN.COMPOSICAO (ID_COMPOSICAO, SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_FILHO)"
                " VALUES (1, 2000, 2200)");
    const std::string recusaDesfazer = kRestaram + "\" de todos os Pedidos de Destino";
    executa([&](TF_eDocCancelamento& d) {
        ui::user::press(d, "rdbNovoFaturamento");
        destino(d, "2");
        c.agente.expectForm("TF_ExportacaoProdutosExpedidos", [&](ui::Form& f) {
            auto& t = static_cast<TF_ExportacaoProdutosExpedidos&>(f);
            // The edits take product codes, not sequences: 220 stands for 2200 on the origin side
            // and 200 for 2000 on the destination side.
            for (auto [edit, produto] : {std::pair{"Edt_ItemOrigem", "220"}, {"Edt_ItemDestino", "200"}}) {
                ui::user::type(f, edit, produto);
                ui::user::key(f, "Tab");
            }
            // Grid rows count from 1. All of them are selected so that no box stays behind in
            // order 1, which would stop the transfer from being concluded.
            for (int r = 1; r <= t.Q_Origem.RecordCount(); ++r) t.grdOrigem->SelectRow(r);
            ui::user::press(t, "btnOrigemDestino");
            ui::user::press(f, "B_Sair");
        });
        // Raised by the transfer button inside the form's turn above, yet queued here, before
        // btnTranferenciaExpedicao is pressed and that turn starts.
        c.agente.expectMessage(ui::mtConfirmation,
                               "Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de "
                               "pedido origem/destino ?",
                               {ui::mrYes, ui::mrNo}, ui::mrYes);
        espera(ui::mtInformation, "Transferência Concluída");
        ui::user::press(d, "btnTranferenciaExpedicao");
        EXPECT_EQ(caixasDo(Lado::Local, 2), "C1 C2");

        // Here the undo cannot bring the boxes back, so the dialog reports it and keeps new
        // invoicing checked; otherwise the reason would say the sale was given up while the boxes
        // sat in order 2.
        espera(ui::mtError, recusaDesfazer);
        ui::user::press(d, "rdbDesistenciaVenda");
        EXPECT_TRUE(d.rdbNovoFaturamento->Checked());

        // The window's close box: the undo fails again and the dialog stays for another turn.
        espera(ui::mtError, recusaDesfazer);
        // A refused close keeps the modal dialog running, so the agent is asked for the same form
        // again and needs a second turn. It must be queued before Close is called.
        c.agente.expectForm("TF_eDocCancelamento", [&](ui::Form& f) {
            auto& e = static_cast<TF_eDocCancelamento&>(f);
            EXPECT_TRUE(e.Visible());
            // The refused close has handed nothing to the manager yet; the only entry comes from
            // the OK pressed below.
            EXPECT_TRUE(porta.dados.empty());
            ui::user::type(e, "MemoJustificativaCancelamento", k15);
            ui::user::press(e, "B_Sair");
        });
        d.Close();
    });
    confere();
    // The confirmed entry carries what the failed undo left in place: reason "N" and destination
    // order 2, which is also where the boxes are.
    EXPECT_EQ(porta.dados.back(), Dados(k15, "N", 0, 0, 2, true));
    EXPECT_EQ(caixasDo(Lado::Local, 2), "C1 C2");
}

// Two invoices, 123 for order 1 and 124 for order 3, both with reader items, switch the dialog
// from the single destination field to a grid whose rows are edited through the manager's query.
TEST_F(Cancelamento, SeveralDocumentsAreCheckedRowByRow) {
    s().execute("UPDATE KORVA_VEN.PARAMETROS SET EXIGE_RECEPCAO_CANCELAMENTO = 1");
    pedido(Lado::Local, 3, "F", 10, 500);
    item(Lado::Local, 31, 3, 1001);
    nota(901, 124, 3);
    pedido(Lado::Local, 4, "A", 20, 501);
    // Reception 55 belongs to invoice 900 but is inserted without being closed, so it gets past
    // the check for a missing reception and fails the next one.
    s().execute("INSERT INTO KORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO,"
                " SEQUENCIAL_NOTA_SAIDA) VALUES (55, 1, 'N', 900)");  // not closed
    executa([&](TF_eDocCancelamento& d) {
        EXPECT_TRUE(d.pnlDocumentosItensLeitor->Visible());
        EXPECT_TRUE(d.vVariosDocumentosComLeitor);
        EXPECT_FALSE(d.pnlPedidoDestino->Visible());
        ui::user::type(d, "MemoJustificativaCancelamento", k15);
        // Row 124 has no reception either, but only 123 is named: the check stops at the first row
        // that lacks one.
        espera(ui::mtWarning,
               std::string("ATENÇÃO!\rPara o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção Física "
                           "encerrada para Documento Nº ") +
                   "123" + "," + "\r" + " e a mesma se encontra sem preenchimento! Por favor, verifique!");
        ui::user::press(d, "B_Sair");

        espera(ui::mtWarning,
               "Documento Nº 123, não será possível cancelar a Nota porque a Recepção Física informada não foi "
               "Encerrado! Por favor, verifique!");
        porta.notas.First();
        // The warning queued above may end the edit with EAbort, which is expected here and must
        // not end the test.
        silencioso([&] {
            porta.notas.Edit();
            porta.notas.FieldByName("id_recepcao_produto").SetAsFloat(55);
        });
        // An aborted edit can leave the row in edit state; posting it settles the row before the
        // reason changes.
        if (porta.notas.State() != data::DataSetState::Browse) porta.notas.Post();

        ui::user::press(d, "rdbNovoFaturamento");
        // Rows 1 and 2 are invoices 123 and 124 by the query's order, so 123 gets destination
        // order 2 and 124 gets order 4.
        for (auto [linha, pedido] : {std::pair{1, 2}, {2, 4}}) {
            porta.notas.SetRecNo(linha);
            porta.notas.Edit();
            porta.notas.FieldByName("sequencial_pedido_destino").SetAsFloat(pedido);
            porta.notas.Post();
        }
        // Destinations are now filled in, but C1 and C2 were not transferred and still hang on
        // order 1, so the OK is refused.
        espera(ui::mtWarning, "ATENÇÃO!\r" + kRestaram + ".");
        ui::user::press(d, "B_Sair");
        EXPECT_TRUE(porta.dados.empty());
        ui::user::press(d, "SpeedButton3");
    });
    confere();
    ASSERT_EQ(porta.dados.size(), 1u);
    EXPECT_FALSE(std::get<5>(porta.dados[0]));
    // The query is the manager's and outlives the dialog; a filter left on it would hide selected
    // invoices from the manager afterwards.
    EXPECT_FALSE(porta.notas.Filtered());
}
