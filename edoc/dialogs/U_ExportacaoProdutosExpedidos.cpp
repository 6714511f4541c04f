/*
 * Moves shipped boxes between two sales orders, each of which may live in the local database or in
 * the one behind the @MASTER link. Leaving an order edit finds the order's side (SaiPedido),
 * leaving an item edit opens its box list (SaiItem, AbreLista), and an arrow button hands both
 * sides to TransferirCaixas, which moves the boxes in one transaction and reopens the lists. The
 * links, item ids and mode flags are shared by these steps, so order, item and arrow have to come
 * in that sequence. A cancellation drives the same handlers from code, through
 * SetarPedidoOrigemDestino, FormShow and DesfazerTransferenciaPedidoOrigemDestino.
 */
#include "edoc/dialogs/U_ExportacaoProdutosExpedidos.h"

#include <cmath>

#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Types.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace edoc::dialogs {

// Points to the form constructed last and goes back to null when that form is destroyed;
// SetarPedidoOrigemDestino shows the form through it.
TF_ExportacaoProdutosExpedidos* F_ExportacaoProdutosExpedidos = nullptr;

namespace {

// These two values are both the state of an order's link and the TIPO column of the lists. Tests
// compare with kRemoto, so a link that is still empty counts as local.
constexpr const char* kLocal = "LOCAL";
constexpr const char* kRemoto = "REMOTO";

// The sales tables of a side: the local schema, or the master's through the link.
std::string lado(const std::string& tabela, const std::string& link) {
    // KORVA_VEN.PEDIDO with REMOTO becomes KORVA_VEN.PEDIDO@MASTER; with LOCAL or an empty link
    // the name is returned unchanged.
    return link == kRemoto ? tabela + "@MASTER" : tabela;
}

// The boxes of an order's items whose product code matches (0: all). The SIF comes from the
// production batches of the same box number, always local.
std::string listaCaixas(const std::string& link) {
    // The code filter looks at the ordered product (PI), while the text shown is that of the
    // product in the box (PE). PE is outer joined, so a box whose product is not found is still
    // listed. Product code 123 is shown as "00000123 - " and its description, cut at 250
    // characters. Each MAX keeps its subquery to a single row, and CODIGO_SIF of the batch is used
    // only when the item table gives no SIF.
    return "SELECT /*PRG#EXPEDIDOS*/ '" + std::string(link == kRemoto ? kRemoto : kLocal) +
           "' TIPO, L.ID_ITEM_PEDIDO_LOTE, L.SEQUENCIAL_ITEM_PEDIDO, L.NUMERO_CAIXA, L.SEQUENCIAL_PRODUTO,"
           " SUBSTR(LPAD(PE.CODIGO_PRODUTO, 8, '0') || ' - ' || PE.DESCRICAO, 1, 250) PRODUTO,"
           " L.PESO, L.DATA_PRODUCAO, L.QUANTIDADE, I.SEQUENCIAL_PRODUTO PRODUTO_PEDIDO,"
           " L.SEQUENCIAL_PRODUTO PRODUTO_EXPEDIDO,"
           " NVL((SELECT MAX(IT.SIF) FROM KORVA_PCP.LOTE_ENTRADA LE, KORVA_PCP.ITEM_TABELA_PCP IT"
           "       WHERE IT.ID_ITEM_TABELA_PCP = LE.ID_ITEM_TABELA_PCP AND LE.NUMERO_CAIXA = L.NUMERO_CAIXA),"
           "     (SELECT MAX(LE.CODIGO_SIF) FROM KORVA_PCP.LOTE_ENTRADA LE WHERE LE.NUMERO_CAIXA = L.NUMERO_CAIXA))"
           " CODIGO_SIF"
           " FROM " + lado("KORVA_VEN.ITEM_PEDIDO_LOTE", link) + " L, " + lado("KORVA_VEN.ITEM_PEDIDO", link) +
           " I, " + lado("KORVA_VEN.PRODUTO", link) + " PI, " + lado("KORVA_VEN.PRODUTO", link) +
           " PE"
           " WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO"
           " AND PI.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
           " AND PE.SEQUENCIAL_PRODUTO(+) = L.SEQUENCIAL_PRODUTO"
           " AND I.SEQUENCIAL_PEDIDO = :sequencial_pedido"
           " AND (PI.CODIGO_PRODUTO = :codigo_produto OR :codigo_produto = 0)"
           " ORDER BY L.NUMERO_CAIXA, L.ID_ITEM_PEDIDO_LOTE";
}

// The items of the target order (limited to the chosen item unless 0) that carry the box's product
// directly, as a composition child of the item's product, or as a child of that child.
std::string itemDestino(const std::string& link) {
    const std::string item = lado("KORVA_VEN.ITEM_PEDIDO", link);
    const std::string comp = lado("KORVA_VEN.COMPOSICAO", link);
    const std::string filtro =
        " I.SEQUENCIAL_PEDIDO = :sequencial_pedido"
        " AND (I.SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido OR :sequencial_item_pedido = 0)";
    // UNION drops an item that is reached by more than one path, and the order puts the lowest
    // item id first. TransferirCaixas reads just that first row: if item 10 holds the product
    // directly and item 7 through a composition, the box goes to item 7.
    return "SELECT I.SEQUENCIAL_ITEM_PEDIDO FROM " + item + " I WHERE" + filtro +
           " AND I.SEQUENCIAL_PRODUTO = :sequencial_produto"
           " UNION SELECT I.SEQUENCIAL_ITEM_PEDIDO FROM " + item + " I, " + comp + " C WHERE" + filtro +
           " AND C.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND C.SEQUENCIAL_PRODUTO_FILHO = :sequencial_produto"
           " UNION SELECT I.SEQUENCIAL_ITEM_PEDIDO FROM " + item + " I, " + comp + " C, " + comp + " C2 WHERE" +
           filtro +
           " AND C.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND C2.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO_FILHO"
           " AND C2.SEQUENCIAL_PRODUTO_FILHO = :sequencial_produto"
           " ORDER BY 1";
}

// The columns a box keeps when it is copied to the other database.
constexpr const char* kColunasCaixa =
    "ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE, PESO, NUMERO_CAIXA, DATA_PRODUCAO, SEQUENCIAL_PRODUTO,"
    " QUANTIDADE, DATA_MOVIMENTACAO, PESO_EMBALAGEM, DISTRIBUIDO, ID_LOTE_VALIDADE, ID_ITEM_PRATELEIRA,"
    " CODIGO_ALMOXARIFADO, SEQUENCIAL_CONTA_CORRENTE, DATA_DEVOLUCAO, ID_ITEM_RECEPCAO_PRODUTO,"
    " ID_ITEM_SAIDA_PRODUTO, CONTA_CORRENTE_CANCELADA, LIBERADO, USUARIO_CRIACAO";

// The SELECT list must keep the order of kColunasCaixa. The copy takes a new id from the given
// sequence and the target item from the bind. The five columns from SEQUENCIAL_CONTA_CORRENTE to
// CONTA_CORRENTE_CANCELADA start as NULL, LIBERADO becomes 1 and USUARIO_CRIACAO the database
// user.
std::string copiaCaixa(const std::string& para, const std::string& de, const std::string& sequencia) {
    return std::string("  INSERT INTO ") + para + " (" + kColunasCaixa + ")\n"
           "  SELECT " + sequencia + ", :seq_item_pedido_destino, L.ID_LOTE, L.PESO, L.NUMERO_CAIXA, L.DATA_PRODUCAO,"
           " L.SEQUENCIAL_PRODUTO, L.QUANTIDADE, L.DATA_MOVIMENTACAO, L.PESO_EMBALAGEM, L.DISTRIBUIDO,"
           " L.ID_LOTE_VALIDADE, L.ID_ITEM_PRATELEIRA, L.CODIGO_ALMOXARIFADO, NULL, NULL, NULL, NULL, NULL, 1, USER\n"
           "    FROM " + de + " L WHERE L.ID_ITEM_PEDIDO_LOTE = :id_item_pedido_lote;\n";
}

// The move of one box by the links of its two orders.
std::string movimento(const std::string& linkOrigem, const std::string& linkDestino) {
    // Every variant returned here uses the same two binds, :id_item_pedido_lote and
    // :seq_item_pedido_destino, so TransferirCaixas can run any of them with one parameter list.
    // Within one database the box keeps its row and id and only changes its item.
    if (linkOrigem != kRemoto && linkDestino != kRemoto)
        return "BEGIN\n"
               " UPDATE KORVA_VEN.ITEM_PEDIDO_LOTE SET SEQUENCIAL_ITEM_PEDIDO = :seq_item_pedido_destino\n"
               "  WHERE ID_ITEM_PEDIDO_LOTE = :id_item_pedido_lote;\n"
               " korva_ven.pkg_item_pedido_lote.atualiza_consist_item_recepcao(:id_item_pedido_lote);\n"
               "END;";
    // The same update on the master, between switching its replication mode on and off. The
    // handler switches it off on an error too and raises again, so that the caller still sees the
    // failure and rolls back.
    if (linkOrigem == kRemoto && linkDestino == kRemoto)
        return "BEGIN\n"
               " BEGIN\n"
               "  KORVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER;\n"
               "  UPDATE KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER SET SEQUENCIAL_ITEM_PEDIDO = :seq_item_pedido_destino\n"
               "   WHERE ID_ITEM_PEDIDO_LOTE = :id_item_pedido_lote;\n"
               "  korva_ven.pkg_item_pedido_lote.atualiza_consist_item_recepcao@MASTER(:id_item_pedido_lote);\n"
               "  KORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n"
               " EXCEPTION\n"
               "  WHEN OTHERS THEN\n"
               "   KORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n"
               "   RAISE;\n"
               " END;\n"
               "END;";
    // The orders are in different databases from here on, so the row is copied to the target side
    // and deleted from the source side.
    const bool paraMaster = linkDestino == kRemoto;
    const std::string copia =
        paraMaster ? copiaCaixa("KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER", "KORVA_VEN.ITEM_PEDIDO_LOTE",
                                "KORVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL@MASTER")
                   : copiaCaixa("KORVA_VEN.ITEM_PEDIDO_LOTE", "KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER",
                                "KORVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL");
    const std::string apaga = std::string("  DELETE FROM ") +
                              (paraMaster ? "KORVA_VEN.ITEM_PEDIDO_LOTE" : "KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER") +
                              " WHERE ID_ITEM_PEDIDO_LOTE = :id_item_pedido_lote;\n";
    // The copy has to run before the delete because it reads the row that the delete removes.
    // Replication mode is switched on at both ends for the two statements and off again on either
    // way out; without the RAISE a failed move would look like a finished one.
    return "BEGIN\n"
           " BEGIN\n"
           "  KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
           "  KORVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER;\n" +
           copia + apaga +
           "  KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
           "  KORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n"
           " EXCEPTION\n"
           "  WHEN OTHERS THEN\n"
           "   KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
           "   KORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n"
           "   RAISE;\n"
           " END;\n"
           "END;";
}

// The item quantities after a press: the source items (local source order, outside cancellation and
// return) and the target items, marked expedited, at the target's side.
std::string quantidades(bool origemLocal, const std::string& linkDestino) {
    std::string texto = "BEGIN\n";
    // CLAUSULA_IN holds one row per moved box, and DISTINCT reduces them to items: three boxes
    // taken from item 40 cause one recalculation of item 40.
    if (origemLocal)
        texto +=
            " FOR R IN (SELECT DISTINCT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO) LOOP\n"
            "  korva_ven.pkg_item_pedido_lote.atualiza_item_pedido(R.NUMERO);\n"
            " END LOOP;\n";
    // The suffix goes on both the table and the package call, while CLAUSULA_IN itself is read
    // locally in either case. EXPEDIDO is set before atualiza_item_pedido runs for the same item.
    const std::string at = linkDestino == kRemoto ? "@MASTER" : "";
    texto += " FOR R IN (SELECT DISTINCT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2 ORDER BY NUMERO) LOOP\n"
             "  UPDATE KORVA_VEN.ITEM_PEDIDO" + at + " SET EXPEDIDO = 1 WHERE SEQUENCIAL_ITEM_PEDIDO = R.NUMERO;\n"
             "  korva_ven.pkg_item_pedido_lote.atualiza_item_pedido" + at + "(R.NUMERO);\n"
             " END LOOP;\n"
             "END;";
    return texto;
}

// The focus goes back to a control only while the form is showing.
void foca(ui::Control* c) {
    // The undo runs the same exit handlers without showing the form itself, so a missing or hidden
    // parent form simply means that no focus is set.
    if (ui::Form* f = c->ParentForm(); f && f->Visible() && c->CanFocus()) c->SetFocus();
}

void erro(const std::string& texto) {
    ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
}

// A null field reads as 0, so box rows with an empty item or product can still be bound as
// numbers.
double numero(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

}  // namespace

TF_ExportacaoProdutosExpedidos::TF_ExportacaoProdutosExpedidos(ui::Component* owner)
    : TF_Single_Form(owner, "TF_ExportacaoProdutosExpedidos") {
    SetName("F_ExportacaoProdutosExpedidos");
    SetCaption("Exportação de Produtos Expedidos");
    for (data::Query* q : {&Q_Origem, &Q_Destino, &Q_Pedido_Normal, &Q_Pedido_DBLink, &Q_Item_Pedido_DestinoLocal,
                           &Q_Item_Pedido_DestinoRemoto, &Q_Item_Pedido_Destino})
        q->DatabaseName = "Data_Base";
    // These four queries serve here as holders of SQL text. AbreLista copies one of the first two
    // into a visible list, and TransferirCaixas copies one of the last two into
    // Q_Item_Pedido_Destino.
    Q_Pedido_Normal.SQL().Add(listaCaixas(kLocal));
    Q_Pedido_DBLink.SQL().Add(listaCaixas(kRemoto));
    Q_Item_Pedido_DestinoLocal.SQL().Add(itemDestino(kLocal));
    Q_Item_Pedido_DestinoRemoto.SQL().Add(itemDestino(kRemoto));

    auto grupo = [this](const char* nome, const char* caption) {
        auto* g = ui::make<ui::GroupBox>(this, nome, this);
        g->SetCaption(caption);
        return g;
    };
    grpOrigem = grupo("grpOrigem", " Origem ");
    grpDestino = grupo("grpDestino", " Destino ");
    pnlOrigem = ui::make<ui::Panel>(this, "pnlOrigem", grpOrigem);
    pnlDestino = ui::make<ui::Panel>(this, "pnlDestino", grpDestino);
    pnlBotoes = ui::make<ui::Panel>(this, "pnlBotoes", this);
    // Order numbers and product codes are whole numbers, so the edits show no decimals and no
    // thousands separator: 12345 stays "12345".
    auto edit = [this](const char* nome, ui::Control* pai) {
        auto* e = ui::make<shell::forms::TNumEdit>(this, nome, pai);
        e->SetDecimals(0);
        e->SetShowSeparator(false);
        return e;
    };
    auto rotulo = [this](const char* nome, ui::Control* pai) { return ui::make<ui::Label>(this, nome, pai); };
    auto botao = [this](const char* nome, ui::Control* pai, const char* caption, const char* hint) {
        auto* b = ui::make<ui::SpeedButton>(this, nome, pai);
        b->SetCaption(caption);
        b->Hint = hint;
        return b;
    };
    nedtPedOrigem = edit("nedtPedOrigem", pnlOrigem);
    btnPsqPedOrigem = botao("btnPsqPedOrigem", pnlOrigem, "", "");
    lblPedidoOrigem = rotulo("lblPedidoOrigem", pnlOrigem);
    Edt_ItemOrigem = edit("Edt_ItemOrigem", pnlOrigem);
    b_item_origem = botao("b_item_origem", pnlOrigem, "", "");
    lb_ItemOrigem = rotulo("lb_ItemOrigem", pnlOrigem);
    nedtPedDestino = edit("nedtPedDestino", pnlDestino);
    btnPsqPedDestino = botao("btnPsqPedDestino", pnlDestino, "", "");
    lblPedidoDestino = rotulo("lblPedidoDestino", pnlDestino);
    Edt_ItemDestino = edit("Edt_ItemDestino", pnlDestino);
    b_item_destino = botao("b_item_destino", pnlDestino, "", "");
    Lb_ItemDestino = rotulo("Lb_ItemDestino", pnlDestino);
    btnOrigemDestino = botao("btnOrigemDestino", pnlBotoes, ">", "Insere o registro selecionado");
    btnOrigemDestinoTodos = botao("btnOrigemDestinoTodos", pnlBotoes, ">>", "Insere todos registros");
    btnDestinoOrigem = botao("btnDestinoOrigem", pnlBotoes, "<", "Retorna o registro selecionado");
    btnDestinoOrigemTodos = botao("btnDestinoOrigemTodos", pnlBotoes, "<<", "Retorna todos registros");

    auto grade = [this](const char* nome, ui::Control* pai, data::DataSource* ds) {
        auto* g = ui::make<ui::DBGrid>(this, nome, pai);
        g->SetDataSource(ds);
        // The selected-rows arrows depend on multiple selection, as TransferirCaixas works on
        // whatever SelectedRows returns.
        g->MultiSelect = true;
        g->ReadOnly = true;
        for (auto [caption, campo] : {std::pair{"Número Caixa", "NUMERO_CAIXA"}, {"Produto", "PRODUTO"},
                                      {"Data Produção", "DATA_PRODUCAO"}, {"Peso", "PESO"}, {"Qtde", "QUANTIDADE"},
                                      {"SIF", "CODIGO_SIF"}, {"Seq Item Lote", "ID_ITEM_PEDIDO_LOTE"}}) {
            ui::GridColumn c;
            c.Caption = caption;
            c.FieldName = campo;
            c.ReadOnly = true;
            c.Options.Editing = false;
            if (std::string(campo) == "PESO") {
                // The weight is shown with one decimal and at least one digit before it; the other
                // columns keep the default display.
                c.Properties.Kind = ui::CellEditorKind::Number;
                c.Properties.DisplayFormat = "##,###,##0.0";
            }
            g->Columns.push_back(c);
        }
        return g;
    };
    grdOrigem = grade("grdOrigem", grpOrigem, &DS_Origem);
    grdDestino = grade("grdDestino", grpDestino, &DS_Destino);

    // The item exits depend on the order exits having run, and code in this form also calls these
    // handlers directly after it sets a value.
    nedtPedOrigem->OnExit = [this](ui::Component* s) { nedtPedOrigemExit(s); };
    nedtPedDestino->OnExit = [this](ui::Component* s) { nedtPedDestinoExit(s); };
    Edt_ItemOrigem->OnExit = [this](ui::Component* s) { Edt_ItemOrigemExit(s); };
    Edt_ItemDestino->OnExit = [this](ui::Component* s) { Edt_ItemDestinoExit(s); };
    btnPsqPedOrigem->OnClick = [this](ui::Component* s) { btnPsqPedOrigemClick(s); };
    btnPsqPedDestino->OnClick = [this](ui::Component* s) { btnPsqPedDestinoClick(s); };
    b_item_origem->OnClick = [this](ui::Component* s) { b_item_origemClick(s); };
    b_item_destino->OnClick = [this](ui::Component* s) { b_item_destinoClick(s); };
    // F3 in an edit clicks its look-up button.
    auto f3 = [](ui::SpeedButton* b) {
        // Function key codes are consecutive, so VK_F1 + 2 is F3. The test for Enabled keeps the
        // key from getting past a look-up button that FormShow has locked.
        return [b](ui::Component*, int& key, unsigned) {
            if (key == ui::VK_F1 + 2 && b->Enabled()) b->Click();
        };
    };
    nedtPedOrigem->OnKeyDown = f3(btnPsqPedOrigem);
    nedtPedDestino->OnKeyDown = f3(btnPsqPedDestino);
    Edt_ItemOrigem->OnKeyDown = f3(b_item_origem);
    Edt_ItemDestino->OnKeyDown = f3(b_item_destino);
    btnOrigemDestino->OnClick = [this](ui::Component* s) { btnOrigemDestinoClick(s); };
    btnOrigemDestinoTodos->OnClick = [this](ui::Component* s) { btnOrigemDestinoTodosClick(s); };
    btnDestinoOrigem->OnClick = [this](ui::Component* s) { btnDestinoOrigemClick(s); };
    btnDestinoOrigemTodos->OnClick = [this](ui::Component* s) { btnDestinoOrigemTodosClick(s); };
    // Each arrow depends on the state of both lists, so opening, scrolling or closing either one
    // recalculates all four.
    for (data::Query* q : {&Q_Origem, &Q_Destino}) {
        q->AfterOpen = [this](data::DataSet&) { HabilitaBotoes(); };
        q->AfterScroll = [this](data::DataSet&) { HabilitaBotoes(); };
        q->AfterClose = [this](data::DataSet&) { HabilitaBotoes(); };
    }
    // Both lists are still closed at this point, so this first call disables every arrow.
    HabilitaBotoes();
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnClose = [this](ui::Component* s, ui::CloseAction& a) { FormClose(s, a); };
    F_ExportacaoProdutosExpedidos = this;
}

TF_ExportacaoProdutosExpedidos::~TF_ExportacaoProdutosExpedidos() {
    // The handlers capture this and touch the buttons. Without them a query that closes while the
    // form is being torn down cannot call HabilitaBotoes on controls that may already be gone.
    for (data::Query* q : {&Q_Origem, &Q_Destino}) {
        q->AfterOpen = nullptr;
        q->AfterScroll = nullptr;
        q->AfterClose = nullptr;
    }
    // The test leaves the pointer alone when a form created later has taken it over.
    if (F_ExportacaoProdutosExpedidos == this) F_ExportacaoProdutosExpedidos = nullptr;
}

void TF_ExportacaoProdutosExpedidos::HabilitaBotoes() {
    // An arrow needs boxes in the list it takes from and an open, possibly empty, list on the
    // other side. With five boxes in the source and an open but empty destination, > and >> are
    // enabled while < and << are not.
    const bool origem = Q_Origem.Active(), destino = Q_Destino.Active();
    btnOrigemDestino->SetEnabled(origem && !Q_Origem.IsEmpty() && destino);
    btnOrigemDestinoTodos->SetEnabled(origem && !Q_Origem.IsEmpty() && destino);
    btnDestinoOrigem->SetEnabled(destino && !Q_Destino.IsEmpty() && origem);
    btnDestinoOrigemTodos->SetEnabled(destino && !Q_Destino.IsEmpty() && origem);
}

// ---- orders -------------------------------------------------------------------------------

bool TF_ExportacaoProdutosExpedidos::LocalizaPedido(double pedido, bool destino, std::string& link,
                                                    std::string& cliente) {
    db::Session& s = Q_Pedido_Normal.Session();
    // A null SITUACAO counts as 'A'. A destination may be neither 'F' nor 'C'; a source may not be
    // 'F', except during a cancellation, where no status is excluded.
    const std::string situacao = destino ? " AND NVL(P.SITUACAO, 'A') NOT IN ('F', 'C')"
                                         : (executandoCancelamentoNFe ? "" : " AND NVL(P.SITUACAO, 'A') <> 'F'");
    // The local database is asked first, so an order present in both is taken as local. The two
    // output parameters are written only when the order is found.
    for (const char* l : {kLocal, kRemoto}) {
        auto rs = s.query("SELECT C.RAZAO_SOCIAL FROM " + lado("KORVA_VEN.PEDIDO", l) + " P, " +
                              lado("KORVA_FIN.CLIENTE", l) +
                              " C WHERE C.CODIGO_CLIENTE = P.CODIGO_CLIENTE AND P.SEQUENCIAL_PEDIDO = :P" + situacao,
                          {{"P", pedido}});
        if (!rs.rows.empty()) {
            link = l;
            cliente = rs.rows[0][0].asString();
            return true;
        }
    }
    return false;
}

void TF_ExportacaoProdutosExpedidos::SaiPedido(Lado l) {
    // Everything below works on the side chosen here. antigo and link are references, so assigning
    // them changes the form's own fields.
    const bool destino = l == Lado::Destino;
    shell::forms::TNumEdit* edit = destino ? nedtPedDestino : nedtPedOrigem;
    ui::Label* rotulo = destino ? lblPedidoDestino : lblPedidoOrigem;
    double& antigo = destino ? pedidoDestinoAntigo : pedidoOrigemAntigo;
    std::string& link = destino ? link_PedidoDestino : link_PedidoOrigem;
    data::Query& lista = destino ? Q_Destino : Q_Origem;
    const double pedido = edit->Value();
    if (pedido > 0) {
        // An unchanged number skips the search and keeps the open list. For a new one the list is
        // closed and the link cleared first, so that boxes of the previous order cannot be moved
        // under the new number.
        if (pedido != antigo) {
            lista.Close();
            link.clear();
            std::string cliente;
            if (LocalizaPedido(pedido, destino, link, cliente)) {
                rotulo->SetCaption(cliente);
            } else {
                rotulo->SetCaption("");
                erro(destino ? "Pedido Inexistente, Cancelado ou já Faturado!" : "Pedido Inexistente ou já Faturado!");
                // Abort leaves the method before antigo is updated, so leaving the edit again with
                // the same rejected number searches again.
                foca(edit);
                ui::Abort();
            }
        }
    } else {
        rotulo->SetCaption("-");
    }
    // This stands outside the change test, so a destination that was accepted earlier is still
    // refused on its next exit if the source has since been set to the same order.
    if (destino && pedido > 0 && pedido == nedtPedOrigem->Value()) {
        erro("Pedido de Origem e Destino iguais, verifique!");
        foca(edit);
        ui::Abort();
    }
    // Reached only when no check has aborted. A cleared edit stores 0, so typing the former number
    // again counts as a change.
    antigo = pedido;
}

void TF_ExportacaoProdutosExpedidos::nedtPedOrigemExit(ui::Component*) { SaiPedido(Lado::Origem); }
void TF_ExportacaoProdutosExpedidos::nedtPedDestinoExit(ui::Component*) { SaiPedido(Lado::Destino); }

// ---- items ------------------------------------------------------------------------------

bool TF_ExportacaoProdutosExpedidos::VerificaComposto(double pedido, const std::string& link) {
    // Reads the items in id order and judges by the first row; an order without items is not
    // composite.
    db::Session& s = Q_Pedido_Normal.Session();
    auto rs = s.query("SELECT PR.ROMANEIO_COMPOSICAO, PR.CODIGO_MATERIAL FROM " + lado("KORVA_VEN.ITEM_PEDIDO", link) +
                          " I, " + lado("KORVA_VEN.PRODUTO", link) +
                          " PR WHERE PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND I.SEQUENCIAL_PEDIDO = :P"
                          " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO",
                      {{"P", pedido}});
    if (rs.rows.empty()) return false;
    // A ROMANEIO_COMPOSICAO of 1 settles the answer. A null or any other value leaves the decision
    // to COMPOSICAO_VIRTUAL for the item's material, which is called in the local database for
    // both kinds of link.
    if (!rs.rows[0][0].isNull() && rs.rows[0][0].asInt() == 1) return true;
    return s.scalar("SELECT KORVA_MAT.COMPOSICAO_VIRTUAL(:M) FROM DUAL", {{"M", rs.rows[0][1]}}).asInt() == 1;
}

bool TF_ExportacaoProdutosExpedidos::VerificaSimilar(double pedido, const std::string& link) {
    // An item counts as similar when its product has its own row in GRUPO_PRODUTO or appears there
    // as PRODUTO_SUBSTITUIDO; one such item is enough.
    const std::string grupo = lado("KORVA_VEN.GRUPO_PRODUTO", link);
    return Q_Pedido_Normal.Session()
               .scalar("SELECT COUNT(*) FROM " + lado("KORVA_VEN.ITEM_PEDIDO", link) +
                           " I WHERE I.SEQUENCIAL_PEDIDO = :P AND (EXISTS (SELECT 1 FROM " + grupo +
                           " G WHERE G.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO) OR EXISTS (SELECT 1 FROM " + grupo +
                           " G WHERE G.PRODUTO_SUBSTITUIDO = I.SEQUENCIAL_PRODUTO))",
                       {{"P", pedido}})
               .asInt() > 0;
}

void TF_ExportacaoProdutosExpedidos::AbreLista(data::Query& lista, const std::string& link, double pedido,
                                               double codigoProduto) {
    // The list must be closed before its text is replaced, and the parameters can only be set once
    // the new text has brought them in. Opening it triggers HabilitaBotoes. A codigoProduto of 0
    // lists the boxes of all the order's products.
    lista.Close();
    lista.SQL().Clear();
    lista.SQL().Add((link == kRemoto ? Q_Pedido_DBLink : Q_Pedido_Normal).SQL().Text());
    lista.ParamByName("sequencial_pedido").SetAsFloat(pedido);
    lista.ParamByName("codigo_produto").SetAsFloat(codigoProduto);
    lista.Open();
}

void TF_ExportacaoProdutosExpedidos::SaiItem(Lado l) {
    const bool destino = l == Lado::Destino;
    const double pedido = (destino ? nedtPedDestino : nedtPedOrigem)->Value();
    // Without an order there is nothing to look up, so the caption, the stored item and the list
    // stay as they are.
    if (pedido <= 0) return;
    shell::forms::TNumEdit* edit = destino ? Edt_ItemDestino : Edt_ItemOrigem;
    ui::Label* rotulo = destino ? Lb_ItemDestino : lb_ItemOrigem;
    double& seqItem = destino ? nSeqItemPedidoDestino : nSeqItemPedidoOrigem;
    std::string& link = destino ? link_PedidoDestino : link_PedidoOrigem;
    const double codigo = edit->Value();
    db::Session& s = Q_Pedido_Normal.Session();

    // The destination's local query joins the items as an outer join: a local order without items
    // still counts as local.
    const std::string local =
        destino ? "SELECT PR.DESCRICAO, I.SEQUENCIAL_ITEM_PEDIDO FROM KORVA_VEN.PEDIDO P, KORVA_VEN.ITEM_PEDIDO I,"
                  " KORVA_VEN.PRODUTO PR WHERE I.SEQUENCIAL_PEDIDO(+) = P.SEQUENCIAL_PEDIDO"
                  " AND PR.SEQUENCIAL_PRODUTO(+) = I.SEQUENCIAL_PRODUTO AND P.SEQUENCIAL_PEDIDO = :P"
                  " AND (PR.CODIGO_PRODUTO = :C OR :C = 0) ORDER BY I.SEQUENCIAL_ITEM_PEDIDO"
                : "SELECT PR.DESCRICAO, I.SEQUENCIAL_ITEM_PEDIDO FROM KORVA_VEN.ITEM_PEDIDO I, KORVA_VEN.PRODUTO PR"
                  " WHERE PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND I.SEQUENCIAL_PEDIDO = :P"
                  " AND (PR.CODIGO_PRODUTO = :C OR :C = 0) ORDER BY I.SEQUENCIAL_ITEM_PEDIDO";
    const std::string remoto =
        "SELECT PR.DESCRICAO, I.SEQUENCIAL_ITEM_PEDIDO FROM KORVA_VEN.ITEM_PEDIDO@MASTER I, KORVA_VEN.PRODUTO@MASTER PR"
        " WHERE PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND I.SEQUENCIAL_PEDIDO = :P"
        " AND (PR.CODIGO_PRODUTO = :C OR :C = 0) ORDER BY I.SEQUENCIAL_ITEM_PEDIDO";
    // The master is asked only when the local query returns no row. For a local destination
    // without items and code 0, the outer joins return one row of nulls, so the order is kept as
    // local instead of being searched for on the master.
    db::ResultSet rs = s.query(local, {{"P", pedido}, {"C", codigo}});
    if (!rs.rows.empty()) {
        link = kLocal;
    } else {
        rs = s.query(remoto, {{"P", pedido}, {"C", codigo}});
        if (rs.rows.empty()) {
            rotulo->SetCaption("");
            erro("Item Pedido inexistente!");
            foca(edit);
            ui::Abort();
        }
        link = kRemoto;
    }
    // With a product code, the row with the lowest item id decides: if items 40 and 55 both hold
    // product 123, seqItem becomes 40, and a transfer towards this side is then limited to item
    // 40.
    if (codigo > 0) {
        rotulo->SetCaption(rs.rows[0][0].asString());
        seqItem = rs.rows[0][1].isNull() ? 0 : rs.rows[0][1].asDouble();
    } else {
        // Moving all products at once is refused only for a source with composite or similar
        // products. The refusal aborts before the stored item and the list are changed.
        if (!destino) {
            const char* recusa = nullptr;
            if (VerificaComposto(pedido, link))
                recusa = "O Pedido Origem possui itens com produto composto! É necessário transferir item a item!";
            else if (VerificaSimilar(pedido, link))
                recusa = "O Pedido Origem possui itens com produto similar! É necessário transferir item a item!";
            if (recusa) {
                erro(recusa);
                rotulo->SetCaption("");
                foca(edit);
                ui::Abort();
            }
        }
        rotulo->SetCaption("<Todos>");
        // 0 is the value that itemDestino's SQL reads as any item of the order.
        seqItem = 0;
    }
    (destino ? produtoDestino : produtoOrigem) = codigo;
    // The list uses the link just found, so it reads from the same database as the item check
    // above.
    AbreLista(destino ? Q_Destino : Q_Origem, link, pedido, codigo);
    // A source that has been accepted sends the user on to the destination order.
    if (!destino) foca(nedtPedDestino);
}

void TF_ExportacaoProdutosExpedidos::Edt_ItemOrigemExit(ui::Component*) { SaiItem(Lado::Origem); }
void TF_ExportacaoProdutosExpedidos::Edt_ItemDestinoExit(ui::Component*) { SaiItem(Lado::Destino); }

// ---- look-ups -----------------------------------------------------------------------------

void TF_ExportacaoProdutosExpedidos::btnPsqPedOrigemClick(ui::Component*) {
    const std::string sql =
        "SELECT P.SEQUENCIAL_PEDIDO \"Pedido\", P.NUMERO_PEDIDO \"Nr. Pedido\", P.DATA_EMISSAO \"Data Emissão\","
        " C.RAZAO_SOCIAL \"Cliente\" FROM KORVA_VEN.PEDIDO P, KORVA_FIN.CLIENTE C"
        " WHERE C.CODIGO_CLIENTE = P.CODIGO_CLIENTE" +
        std::string(executandoCancelamentoNFe ? "" : " AND NVL(P.SITUACAO, 'A') <> 'F'") +
        " ORDER BY P.SEQUENCIAL_PEDIDO DESC";
    const data::Variant v = shell::forms::F_PesquisaGlobal2->Open(sql, 1, 1, 1, shell::forms::pgWordSearch);
    // A null result means that nothing was picked, and the current order and its list remain
    // untouched.
    if (v.IsNull()) return;
    nedtPedOrigem->SetValue(v.AsFloat());
    // Setting the value does not take the focus out of the edit, so the exit is called here to
    // check the order and find its side.
    nedtPedOrigemExit(nedtPedOrigem);
}

void TF_ExportacaoProdutosExpedidos::btnPsqPedDestinoClick(ui::Component*) {
    const data::Variant v = shell::forms::F_PesquisaGlobal2->Open(
        "SELECT P.SEQUENCIAL_PEDIDO \"Pedido\", P.DATA_EMISSAO \"Data Emissão\", C.RAZAO_SOCIAL \"Cliente\""
        " FROM KORVA_VEN.PEDIDO P, KORVA_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
        " AND NVL(P.SITUACAO, 'A') <> 'F' ORDER BY P.SEQUENCIAL_PEDIDO DESC",
        1, 1, 1, shell::forms::pgWordSearch);
    if (v.IsNull()) return;
    nedtPedDestino->SetValue(v.AsFloat());
    // The picked order goes through the same checks as a typed one, including the comparison with
    // the source order.
    nedtPedDestinoExit(nedtPedDestino);
}

void TF_ExportacaoProdutosExpedidos::b_item_origemClick(ui::Component*) {
    // The order number is put into the text as a whole number: 1234.0 is cast and becomes "1234",
    // whereas to_string on the double would give "1234.000000".
    const data::Variant v = shell::forms::F_PesquisaGlobal2->Open(
        "SELECT DISTINCT PR.CODIGO_PRODUTO \"Produto\", PR.DESCRICAO \"Descrição\" FROM KORVA_VEN.ITEM_PEDIDO I,"
        " KORVA_VEN.PRODUTO PR WHERE PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND I.SEQUENCIAL_PEDIDO = " +
            std::to_string(static_cast<long long>(nedtPedOrigem->Value())),
        1, 1, 1, shell::forms::pgWordSearch);
    if (v.IsNull()) return;
    Edt_ItemOrigem->SetValue(v.AsFloat());
    // This opens the list for the picked product and stores its item, just as leaving the edit
    // would.
    Edt_ItemOrigemExit(Edt_ItemOrigem);
}

void TF_ExportacaoProdutosExpedidos::b_item_destinoClick(ui::Component*) {
    const data::Variant v = shell::forms::F_PesquisaGlobal2->Open(
        "SELECT DISTINCT PR.CODIGO_PRODUTO \"Produto\", PR.DESCRICAO \"Descrição\" FROM KORVA_VEN.ITEM_PEDIDO I,"
        " KORVA_VEN.PRODUTO PR WHERE PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND I.SEQUENCIAL_PEDIDO = " +
            std::to_string(static_cast<long long>(nedtPedDestino->Value())),
        1, 1, 1, shell::forms::pgWordSearch);
    if (v.IsNull()) return;
    Edt_ItemDestino->SetValue(v.AsFloat());
    // The item stored by this exit is the one that a later transfer into the destination is
    // limited to.
    Edt_ItemDestinoExit(Edt_ItemDestino);
}

// ---- arrows -------------------------------------------------------------------------------

void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoClick(ui::Component*) {
    // nTodos records which arrow was pressed: 0 for selected boxes in either direction, 1 for all
    // to the destination, 2 for all back to the source.
    nTodos = 0;
    if (ui::MessageDlgCaption(".:: Confirmação ::.",
                              "Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido "
                              "origem/destino ?",
                              ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    // The receiving side comes first in each pair of arguments: target link before source link,
    // and target order before source order.
    TransferirCaixas(Q_Origem, *grdOrigem, Q_Destino, false, link_PedidoDestino, link_PedidoOrigem,
                     nSeqItemPedidoDestino, nedtPedDestino->Value(), nedtPedOrigem->Value());
}

void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoTodosClick(ui::Component*) {
    nTodos = 1;
    // During a cancellation FormShow clicks this button itself, so the question is skipped.
    if (!executandoCancelamentoNFe &&
        ui::MessageDlgCaption(".:: Confirmação ::.",
                              "Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido "
                              "origem/destino ?",
                              ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    TransferirCaixas(Q_Origem, *grdOrigem, Q_Destino, true, link_PedidoDestino, link_PedidoOrigem,
                     nSeqItemPedidoDestino, nedtPedDestino->Value(), nedtPedOrigem->Value());
}

void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemClick(ui::Component*) {
    nTodos = 0;
    if (ui::MessageDlgCaption(".:: Confirmação ::.",
                              "Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido "
                              "origem/destino ?",
                              ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    // For the way back the two sides swap in every argument. Inside TransferirCaixas "origem"
    // therefore means the list that gives the boxes, not the form's source order.
    TransferirCaixas(Q_Destino, *grdDestino, Q_Origem, false, link_PedidoOrigem, link_PedidoDestino,
                     nSeqItemPedidoOrigem, nedtPedOrigem->Value(), nedtPedDestino->Value());
}

void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemTodosClick(ui::Component*) {
    nTodos = 2;
    // The undo clicks this button from code and must not stop at a question.
    if (!executandoCancelamentoNFe &&
        ui::MessageDlgCaption(".:: Confirmação ::.",
                              "Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido "
                              "origem/destino ?",
                              ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    TransferirCaixas(Q_Destino, *grdDestino, Q_Origem, true, link_PedidoOrigem, link_PedidoDestino,
                     nSeqItemPedidoOrigem, nedtPedOrigem->Value(), nedtPedDestino->Value());
}

// ---- the transfer -----------------------------------------------------------------------

void TF_ExportacaoProdutosExpedidos::ExcluiControleEtiqueta(db::Session& s, const std::string& caixa,
                                                            double pedidoOrigem, double pedidoDestino) {
    // Moving a box back between the same two orders deletes its row instead of writing one.
    auto rs = s.query(
        "SELECT ID_CONTROLE_ETIQUETA, SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO FROM KORVA_VEN.CONTROLE_ETIQUETA"
        " WHERE NUMERO_CAIXA = :C ORDER BY ID_CONTROLE_ETIQUETA",
        {{"C", caixa}});
    // Only the row with the lowest id is compared, and either direction matches. If that row says
    // 100 to 200, a move from 200 to 100 deletes it and adds nothing, while a move from 200 to 300
    // leaves it and inserts a new row.
    if (!rs.rows.empty()) {
        const double o = rs.rows[0][1].asDouble(), d = rs.rows[0][2].asDouble();
        if ((o == pedidoOrigem && d == pedidoDestino) || (o == pedidoDestino && d == pedidoOrigem)) {
            s.execute("DELETE FROM KORVA_VEN.CONTROLE_ETIQUETA WHERE ID_CONTROLE_ETIQUETA = :I", {{"I", rs.rows[0][0]}});
            return;
        }
    }
    s.execute(
        "INSERT INTO KORVA_VEN.CONTROLE_ETIQUETA (ID_CONTROLE_ETIQUETA, NUMERO_CAIXA, SEQUENCIAL_PEDIDO_ORIGEM,"
        " SEQUENCIAL_PEDIDO_DESTINO, DATA_TRANSFERENCIA, USUARIO_TRANSFERENCIA)"
        " VALUES (KORVA_VEN.SQ_CONTROLE_ETIQUETA.NEXTVAL, :C, :O, :D, :DATA, USER)",
        {{"C", caixa}, {"O", pedidoOrigem}, {"D", pedidoDestino}, {"DATA", db::Value::dateTime(s.now() - s.clockOffset())}});
}

void TF_ExportacaoProdutosExpedidos::ReabreListas() {
    for (data::Query* q : {&Q_Origem, &Q_Destino}) {
        // A list that was never filled has no SQL to open. This happens in FormShow, where the
        // source boxes are moved before the destination list is opened for the first time.
        if (q->SQL().Count() == 0) continue;
        q->Close();
        q->Open();
    }
}

void TF_ExportacaoProdutosExpedidos::TransferirCaixas(data::Query& origem, ui::DBGrid& grade, data::Query&,
                                                      bool todos, const std::string& linkDestino,
                                                      const std::string& linkOrigem, double itemDestino,
                                                      double pedidoDestino, double pedidoOrigem) {
    // Key 1 carries the source items of this press to quantidades and key 2 the target items. They
    // are reset first so that items of an earlier press are not recalculated again.
    shell::LimpaClausulaIn(1);
    shell::LimpaClausulaIn(2);
    // In an undo an empty list means there is nothing to bring back, so it ends quietly; in other
    // cases it is an error that aborts.
    if (!origem.Active() || origem.IsEmpty()) {
        if (vDesfazerTransferenciaPedido) return;
        erro("Nenhum Registro encontrado para transferir !");
        ui::Abort();
    }
    // Once a single source product has been chosen, the destination item has to be chosen as well;
    // 0 is accepted there only together with 0 in the source.
    if (Edt_ItemOrigem->Value() != 0 && Edt_ItemDestino->Value() == 0) {
        erro("Selecione o item de destino!");
        ui::Abort();
    }
    // Row numbers start at 1, so a list of three boxes selects rows 1, 2 and 3. The rest of the
    // method then treats all and selected alike.
    if (todos)
        for (int r = 1; r <= origem.RecordCount(); ++r) grade.SelectRow(r);
    const std::vector<int> linhas = grade.SelectedRows();
    if (linhas.empty()) {
        erro("Selecione a(s) etiqueta(s) mantendo a tecla CTRL pressionada e clicando na linha desejada !");
        ui::Abort();
    }
    // The two order numbers come straight from the edits, where an empty one gives 0.
    if (pedidoOrigem == 0) {
        erro("É necessário selecionar o pedido onde se encontram as etiquetas !");
        ui::Abort();
    }
    if (pedidoDestino == 0) {
        erro("É necessário selecionar o pedido para onde serão movidas as etiquetas !");
        ui::Abort();
    }
    db::Session& s = origem.Session();
    // The giving order must not have SITUACAO 'F' unless a return or a cancellation is running.
    // The test is repeated here because the status may have changed since the order was entered.
    if (!executandoDevolucao && !executandoCancelamentoNFe &&
        s.scalar("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P AND SITUACAO = 'F'",
                 {{"P", pedidoOrigem}})
                .asInt() > 0) {
        erro("Não é permitido exportar caixas de Pedidos já Faturados!");
        ui::Abort();
    }

    // The boxes chosen, in selection order, before the list moves.
    std::vector<double> caixas;
    // The ids are collected first because the loop below moves the list's current row with Locate,
    // and the selection is kept as row numbers.
    for (int r : linhas) {
        origem.SetRecNo(r);
        caixas.push_back(origem.FieldByName("id_item_pedido_lote").AsFloat());
    }

    // The grid stays locked during the move; both the normal end and the catch block unlock it.
    grade.SetEnabled(false);
    // A transaction that is already open is joined, and it is then committed or rolled back by
    // this method too.
    if (!s.inTransaction()) s.startTransaction();
    try {
        // The two links are the same for all boxes of a press, so the move block and the target
        // query are chosen once and only their parameters change per box.
        const std::string mover = movimento(linkOrigem, linkDestino);
        Q_Item_Pedido_Destino.Close();
        Q_Item_Pedido_Destino.SQL().Clear();
        Q_Item_Pedido_Destino.SQL().Add(
            (linkDestino == kRemoto ? Q_Item_Pedido_DestinoRemoto : Q_Item_Pedido_DestinoLocal).SQL().Text());
        // MAX without GROUP BY returns one row even when the order is not found, and NVL turns its
        // null into 0, so consistencia is then false.
        const bool consistencia =
            s.scalar("SELECT NVL(MAX(C.GERA_CONSISTENCIA_ENTRADA), 0) FROM KORVA_VEN.PEDIDO P, KORVA_VEN.CATEGORIA_PEDIDO C"
                     " WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO AND P.SEQUENCIAL_PEDIDO = :P",
                     {{"P", pedidoOrigem}})
                .asInt() == 1;
        std::string relatorio, ultimoProduto;
        std::vector<std::string> movidas;  // the box numbers that moved
        for (double id : caixas) {
            // An id that can no longer be found in the list is skipped without a message.
            if (!origem.Locate("id_item_pedido_lote", data::Variant(id))) continue;
            const std::string caixa = origem.FieldByName("numero_caixa").AsString();
            const std::string produto = origem.FieldByName("produto").AsString();
            const double itemOrigem = numero(origem.FieldByName("sequencial_item_pedido"));
            // The query is closed and opened again for each box, since each may hold another
            // product. It searches by the product in the box, not by the product that was ordered.
            Q_Item_Pedido_Destino.Close();
            Q_Item_Pedido_Destino.ParamByName("sequencial_produto")
                .SetAsFloat(numero(origem.FieldByName("produto_expedido")));
            Q_Item_Pedido_Destino.ParamByName("sequencial_pedido").SetAsFloat(pedidoDestino);
            Q_Item_Pedido_Destino.ParamByName("sequencial_item_pedido").SetAsFloat(itemDestino);
            Q_Item_Pedido_Destino.Open();
            if (Q_Item_Pedido_Destino.IsEmpty()) {
                // A product is left out only when it repeats the last one reported: boxes with A,
                // A, B give the lines A and B, but A, B, A names A twice. Such a box stays where
                // it is and the others still move.
                if (produto != ultimoProduto) {
                    relatorio += relatorio.empty() ? "Os seguintes produtos não estão cadastrados no pedido destino e não "
                                                     "puderam ser transferidos.\r"
                                                   : "\r";
                    relatorio += produto;
                    ultimoProduto = produto;
                }
            } else {
                // Several items may fit; the query is sorted, so this is the one with the lowest
                // id.
                const double alvo = Q_Item_Pedido_Destino.FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsFloat();
                s.execute(mover, {{"id_item_pedido_lote", id}, {"seq_item_pedido_destino", alvo}});
                // One row is added per moved box, also for repeated items, because quantidades
                // removes the duplicates when it reads them.
                shell::InsereClausulaIn(1, data::Variant(itemOrigem));
                shell::InsereClausulaIn(2, data::Variant(alvo));
                movidas.push_back(caixa);
            }
            if (consistencia)
                s.execute("DELETE FROM KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE NUMERO_CAIXA = :C"
                          " AND SEQUENCIAL_PEDIDO = :P",
                          {{"C", caixa}, {"P", pedidoOrigem}});
        }
        Q_Item_Pedido_Destino.Close();
        // The quantities are recalculated once after all moves, and not at all if no box moved.
        // Source items are included only for a local source in an ordinary transfer; an undo, a
        // return or a cancellation updates the target items alone.
        if (!movidas.empty())
            s.execute(quantidades(linkOrigem != kRemoto && !vDesfazerTransferenciaPedido && !executandoDevolucao &&
                                      !executandoCancelamentoNFe,
                                  linkDestino));
        // Every box that moved gets its control row, also when another product could not move.
        for (const std::string& caixa : movidas) ExcluiControleEtiqueta(s, caixa, pedidoOrigem, pedidoDestino);
        grade.SetEnabled(true);
        // The selection is cleared before the lists are reopened, as its row numbers would then
        // point to other boxes.
        grade.ClearSelection();
        // The commit comes before the reopening and the report, so no transaction is held open
        // while the user reads the message.
        if (s.inTransaction()) s.commit();
        ReabreListas();
        if (!relatorio.empty()) ui::MessageDlg(relatorio, ui::mtInformation, {ui::mbOK});
    } catch (...) {
        // If reopening the lists fails after the commit, there is no open transaction left and the
        // moved boxes stay moved.
        if (s.inTransaction()) s.rollback();
        grade.SetEnabled(true);
        grade.ClearSelection();
        ReabreListas();
        // The exception goes on to the caller after the clean-up, so code that clicked the button
        // does not continue as if the move had worked.
        throw;
    }
}

// ---- the cancellation dialog's calls ------------------------------------------------------

void TF_ExportacaoProdutosExpedidos::SetarPedidoOrigemDestino(double AOrigem, double ADestino) {
    // A zero on either side means there is no pair of orders to work on, and the form keeps its
    // state.
    if (AOrigem == 0 || ADestino == 0) return;
    // This has to be set before the order exits run: it lets LocalizaPedido accept a source with
    // SITUACAO 'F' and removes the questions of the >> and << buttons.
    executandoCancelamentoNFe = true;
    nedtPedOrigem->SetValue(AOrigem);
    nedtPedDestino->SetValue(ADestino);
    Edt_ItemOrigem->SetValue(0);
    Edt_ItemDestino->SetValue(0);
    // Decides how FormShow goes on: false moves everything at once, true leaves the boxes to the
    // user. Both checks read the local schema.
    vSimilarComposicao = VerificaComposto(AOrigem, kLocal) || VerificaSimilar(AOrigem, kLocal);
    // The undo comes through here only to fill in the fields and flags; it then calls FormShow
    // itself without a modal window.
    if (!vDesfazerTransferenciaPedido) F_ExportacaoProdutosExpedidos->ShowModal();
}

void TF_ExportacaoProdutosExpedidos::FormShow(ui::Component*) {
    // Opened in the ordinary way, the form starts with whatever state the constructor and the user
    // have given it.
    if (!executandoCancelamentoNFe) return;
    for (ui::Control* b : {btnOrigemDestino, btnOrigemDestinoTodos, btnDestinoOrigem, btnDestinoOrigemTodos})
        b->SetEnabled(false);
    // The exits find the link of each order, which the transfer needs, and only then are the edits
    // locked. An order that is refused aborts here, before any box has moved.
    if (nedtPedOrigem->Value() > 0) {
        nedtPedOrigemExit(nedtPedOrigem);
        nedtPedOrigem->SetEnabled(false);
    }
    if (nedtPedDestino->Value() > 0) {
        nedtPedDestinoExit(nedtPedDestino);
        nedtPedDestino->SetEnabled(false);
    }
    // The undo needs just the two links from this method; moving the boxes on to the destination
    // would be the wrong direction for it.
    if (vDesfazerTransferenciaPedido) return;
    if (!vSimilarComposicao) {
        // Everything moves at once, without a question.
        Edt_ItemOrigem->SetEnabled(true);
        // Product 0 opens the source list with all the order's boxes.
        Edt_ItemOrigem->SetValue(0);
        Edt_ItemOrigemExit(Edt_ItemOrigem);
        // HabilitaBotoes has left this button disabled because the destination list is not open
        // yet, so it is enabled by hand before the click.
        btnOrigemDestinoTodos->SetEnabled(true);
        if (Q_Origem.Active() && !Q_Origem.IsEmpty()) btnOrigemDestinoTodos->Click();
        // Opened after the move, the destination list already includes the boxes that have just
        // arrived.
        Edt_ItemDestinoExit(Edt_ItemDestino);
    }
    // With composite or similar products the user moves the boxes item by item.
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             nedtPedOrigem, nedtPedDestino, Edt_ItemOrigem, Edt_ItemDestino, pnlOrigem, pnlDestino, pnlBotoes,
             btnDestinoOrigemTodos, btnDestinoOrigem, btnOrigemDestinoTodos, b_item_origem, b_item_destino})
        c->SetEnabled(vSimilarComposicao);
    // The two orders are given by the caller, so neither may be looked up again, even when the
    // boxes are moved by hand.
    btnPsqPedOrigem->SetEnabled(false);
    btnPsqPedDestino->SetEnabled(false);
}

bool TF_ExportacaoProdutosExpedidos::DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino) {
    // With one of the orders missing there is nothing to undo, which counts as success.
    if (AOrigem == 0 || ADestino == 0) return true;
    // Both flags must be set before the calls below: they keep the window from opening, stop
    // FormShow after the order exits and let an empty list pass without an error.
    vDesfazerTransferenciaPedido = true;
    executandoCancelamentoNFe = true;
    // Only a starting value, since SetarPedidoOrigemDestino works it out again from the source
    // order and the test further down uses that result.
    vSimilarComposicao = false;
    SetarPedidoOrigemDestino(AOrigem, ADestino);
    // An earlier FormShow may have left these edits disabled.
    for (shell::forms::TNumEdit* e : {nedtPedOrigem, nedtPedDestino, Edt_ItemOrigem, Edt_ItemDestino}) e->SetEnabled(true);
    nedtPedOrigem->SetValue(AOrigem);
    nedtPedDestino->SetValue(ADestino);
    Edt_ItemOrigem->SetValue(0);
    Edt_ItemDestino->SetValue(0);
    // Called directly because no window is shown; it checks both orders and sets their links.
    FormShow(this);
    // Boxes of composite or similar products are not brought back automatically. The method only
    // counts what the destination order still holds: three boxes left give the message and false,
    // none gives true.
    if (vSimilarComposicao) {
        const long long caixas =
            Q_Pedido_Normal.Session()
                .scalar("SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE L, KORVA_VEN.ITEM_PEDIDO I"
                        " WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = :P",
                        {{"P", ADestino}})
                .asInt();
        if (caixas > 0) {
            erro("Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem "
                 "transferidos para o Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição\" "
                 "de todos os Pedidos de Destino");
            return false;
        }
        return true;
    }
    Edt_ItemOrigem->SetEnabled(true);
    Edt_ItemDestino->SetEnabled(true);
    // Item 0 on both sides opens both complete lists. The destination list supplies the boxes to
    // bring back, and the source exit stores item 0, so any item of the source order may receive
    // them.
    Edt_ItemOrigemExit(Edt_ItemOrigem);
    Edt_ItemDestinoExit(Edt_ItemDestino);
    // An empty destination list has just disabled this button. The click then ends without a
    // message in TransferirCaixas, because vDesfazerTransferenciaPedido is set.
    btnDestinoOrigemTodos->SetEnabled(true);
    btnDestinoOrigemTodos->Click();
    return true;
}

void TF_ExportacaoProdutosExpedidos::FormClose(ui::Component*, ui::CloseAction&) {
    // Reset first, so that closing the form outside a cancellation, or without a source order,
    // leaves it false.
    vFinalizadaTransferencia = false;
    const double origem = nedtPedOrigem->Value();
    if (!executandoCancelamentoNFe || origem <= 0) return;
    if (vSimilarComposicao) {
        auto produtos = Q_Pedido_Normal.Session().query(
            "SELECT DISTINCT PR.CODIGO_PRODUTO, PR.DESCRICAO FROM KORVA_VEN.ITEM_PEDIDO I, KORVA_VEN.PRODUTO PR"
            " WHERE PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND I.SEQUENCIAL_PEDIDO = :P ORDER BY 1",
            {{"P", origem}});
        // The result starts true only if the order has products, because the loop below would
        // otherwise confirm a transfer without having checked anything.
        bool resultado = !produtos.rows.empty();
        for (auto& p : produtos.rows) {
            Edt_ItemOrigem->SetValue(p[0].asDouble());
            Edt_ItemOrigemExit(Edt_ItemOrigem);
            // The exit above has opened the list for one product, and a single list with boxes
            // left makes the result false for good: lists with 0, 0 and 2 boxes end as false.
            if (resultado) resultado = Q_Origem.Active() && Q_Origem.IsEmpty();
        }
        vFinalizadaTransferencia = resultado;
        return;
    }
    // The complete source list is read again through AbreLista, which skips the messages and
    // refusals of the item exit. The transfer counts as finished when no box is left in it.
    AbreLista(Q_Origem, link_PedidoOrigem, origem, 0);
    vFinalizadaTransferencia = Q_Origem.IsEmpty();
}

}  // namespace edoc::dialogs
