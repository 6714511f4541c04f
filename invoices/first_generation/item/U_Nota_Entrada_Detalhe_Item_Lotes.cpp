// The batches of the first-generation item (tab "Lote Validade"): how its units divide into
// manufacturer batches with product, quantity, validity and batch number, with the items' own batches
// and those transferred to it. Each batch is written as it is posted or deleted; "Total do Lote" sums
// the quantities converted to the material's unit and is held against the item's units.
#include "invoices/ApoioTela.h"
#include "invoices/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/engine/FilhosItem.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace invoices {

namespace {

// A null counts as zero, so a missing quantity or material code enters the comparisons and queries
// below as 0 instead of failing.
double num(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

// Shared by both halves of the list's UNION ALL, which need the same columns in the same order.
// The two marks are filled by colunasLote, because the item and the quantity come from a different
// table in each half.
const char* const kColunasLote =
    "L.ID_LOTE_VALIDADE, %ITEM% SEQUENCIAL_ITEM_ENTRADA, L.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO,\n"
    "       U.DESCRICAO DESCRICAO_UNIDADE_MEDIDA, %QUANTIDADE% QUANTIDADE, L.DATA_VALIDADE, L.NUMERO_LOTE_FABRICA,\n"
    "       L.DOCUMENTO, L.REFERENCIA, L.ID_ITEM_COMPRA, L.ID_DEVOLUCAO_CLIENTE_ITEM, L.ETIQUETA_IMPRESSA, L.REFERENCIA2\n";

// The lengths 6 and 12 are those of the marks "%ITEM%" and "%QUANTIDADE%", so a renamed mark needs
// its length changed too. With "T.QUANTIDADE" the second mark becomes "T.QUANTIDADE QUANTIDADE",
// which keeps the field name the grid expects. A mark missing from the text would make replace
// throw.
std::string colunasLote(const std::string& item, const std::string& quantidade) {
    std::string s = kColunasLote;
    s.replace(s.find("%ITEM%"), 6, item);
    s.replace(s.find("%QUANTIDADE%"), 12, quantidade);
    return s;
}

// Left joins keep a batch in the list even when its product or unit is not found. The text relies
// on the alias L, so the FROM before it must already name LOTE_VALIDADE as L.
const char* const kProdutoUnidade =
    "  LEFT JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA\n";

bool editando(const data::DataSet& d) {
    return d.State() == data::DataSetState::Edit || d.State() == data::DataSetState::Insert;
}

// Closing first makes the query run again with the new item, so rows written since the last
// opening are read back from the database.
void reabre(data::Query& q, const data::Variant& item) {
    q.Close();
    q.ParamByName("SEQUENCIAL_ITEM_ENTRADA").SetValue(item);
    q.Open();
}

ui::GridColumn coluna(const std::string& caption, const std::string& campo, bool somenteLeitura = false) {
    ui::GridColumn c;
    c.Caption = caption;
    c.FieldName = campo;
    c.ReadOnly = somenteLeitura;
    return c;
}

// Grid columns by index: 4 "Qtde", 5 "Validade", 6 "N° Lote Fábrica", 9 "Germinação".
constexpr int kQtde = 4, kValidade = 5, kLoteFabrica = 6, kGerminacao = 9;

// Translates the column name given by ChecaLote into the grid's index. Any other name gives -1,
// which the caller takes as "leave the focus where it is".
int indiceColuna(const std::string& nome) {
    if (nome == "Qtde") return kQtde;
    if (nome == "Validade") return kValidade;
    if (nome == "N° Lote Fábrica") return kLoteFabrica;
    return -1;
}

}  // namespace

// Saves the item, lets the user pick a product of its material, posts an empty batch for that
// product and puts the cursor on its quantity. The flag is raised first because the batch is
// posted with quantity 0 and no validity or batch number: while it is set,
// Q_LoteValidadeBeforePost skips ChecaLote.
void TF_Nota_Entrada_Detalhe_Item::b_AdicionaLoteClick() {
    ClickAdiciona_ = true;
    if (!emEdicao()) return;
    // The batch row refers to the item by its key, so the item is saved before anything is
    // appended. The save may end the edit, which is then taken up again.
    Grava();
    if (!emEdicao()) item().Edit();
    // Must be set before the Append below, since Q_LoteValidadeBeforeInsert aborts every insert
    // while this is not 1.
    LoteValidadeAberto = 1;
    db::Session& s = Q_LoteValidade.Session();
    const db::Value material(num(item().FieldByName("CODIGO_MATERIAL")));
    // The product count of the material times the count of its products in the material's own unit
    // with a box quantity of 1. Three products with one such unit product give 3, and the search
    // then leaves out products in the material's unit. One product that is itself the unit product
    // gives 1, and three products with no unit product give 0: both list all products of the
    // material.
    const double pares =
        s.scalar("SELECT /*PRG #1757*/ (SELECT COUNT(*) FROM KORVA_VEN.PRODUTO P WHERE P.CODIGO_MATERIAL = :M) *"
                 " (SELECT COUNT(*) FROM KORVA_VEN.PRODUTO P, KORVA_MAT.MATERIAL M WHERE P.CODIGO_MATERIAL = :M"
                 "   AND M.CODIGO_MATERIAL = P.CODIGO_MATERIAL AND P.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA"
                 "   AND P.QUANTIDADE_CAIXA = 1) FROM DUAL",
                 {{"M", material}})
            .asDouble();
    // Stays null when the search form does not exist, and then no batch is added.
    data::Variant produto;
    if (auto* p = shell::forms::F_PesquisaGlobal) {
        p->Query.Close();
        p->Query.SQL().SetText(
            pares <= 1
                ? "SELECT /*PRG #1757*/ P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\", U.DESCRICAO \"Unidade Medida\"\n"
                  "  FROM KORVA_VEN.PRODUTO P LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA\n"
                  " WHERE P.CODIGO_MATERIAL = :material AND UPPER(P.DESCRICAO) LIKE UPPER(:wordsearch)"
                : "SELECT /*PRG #1757*/ P.CODIGO_PRODUTO \"Codigo\", P.DESCRICAO \"Descrição\", U.DESCRICAO \"Unidade Medida\"\n"
                  "  FROM KORVA_VEN.PRODUTO P LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA\n"
                  " WHERE P.CODIGO_MATERIAL = :material AND UPPER(P.DESCRICAO) LIKE UPPER(:wordsearch)\n"
                  "   AND P.CODIGO_UNIDADE_MEDIDA <> (SELECT M.CODIGO_UNIDADE_MEDIDA FROM KORVA_MAT.MATERIAL M\n"
                  "                                   WHERE M.CODIGO_MATERIAL = :material)");
        p->Query.ParamByName("material").SetValue(item().FieldByName("CODIGO_MATERIAL").Value());
        p->ResultField = 1;
        p->WordSearch = true;
        produto = p->Open();
    }
    if (!produto.IsNull()) {
        // Read by position, as two of the columns are called DESCRICAO: 0 is the product's key, 1
        // its code, 2 its description, 3 the unit and 4 the new batch key. The sequence is drawn
        // here, so a search that returns nothing uses up no number.
        const db::ResultSet r = s.query(
            "SELECT /*PRG #1757*/ P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, U.DESCRICAO,"
            " KORVA_MAT.SQ_LOTE_VALIDADE.NEXTVAL ID_Lote_Validade\n"
            "  FROM KORVA_VEN.PRODUTO P LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA\n"
            " WHERE P.Codigo_Produto = :1",
            {{"1", db::Value(produto.AsString())}});
        if (!r.empty()) {
            const auto& l = r.rows[0];
            // Append fires BeforeInsert, which needs LoteValidadeAberto, and AfterInsert, which
            // lifts the read-only mark from the product fields filled below.
            Q_LoteValidade.Append();
            Q_LoteValidade.FieldByName("SEQUENCIAL_ITEM_ENTRADA").SetValue(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
            Q_LoteValidade.FieldByName("ID_LOTE_VALIDADE").SetValue(apoio::variante(l[4]));
            Q_LoteValidade.FieldByName("SEQUENCIAL_PRODUTO").SetValue(apoio::variante(l[0]));
            Q_LoteValidade.FieldByName("CODIGO_PRODUTO").SetValue(apoio::variante(l[1]));
            Q_LoteValidade.FieldByName("DESCRICAO").SetValue(apoio::variante(l[2]));
            Q_LoteValidade.FieldByName("DESCRICAO_UNIDADE_MEDIDA").SetValue(apoio::variante(l[3]));
            Q_LoteValidade.FieldByName("QUANTIDADE").SetAsFloat(0);
            // Post also writes the row to the database through Q_LoteValidadeAfterPost, so the
            // reopening that follows finds it there.
            Q_LoteValidade.Post();
            reabre(Q_LoteValidade, item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
        }
    }
    // Reached even when no product was picked, so the cursor goes to the last batch whenever the
    // list has one.
    if (!Q_LoteValidade.IsEmpty()) {
        Q_LoteValidade.Last();
        apoio::focaVisivel(DBGridLote);
        DBGridLote->SetFocusedColumn(kQtde);
    }
}

void TF_Nota_Entrada_Detalhe_Item::b_ModificaLoteClick() {
    // Lowering the flag makes the next post go through ChecaLote again.
    ClickAdiciona_ = false;
    if (Q_LoteValidade.Active() && !Q_LoteValidade.IsEmpty() && !editando(Q_LoteValidade)) Q_LoteValidade.Edit();
}

void TF_Nota_Entrada_Detalhe_Item::b_ExcluiLoteClick() {
    if (!Q_LoteValidade.Active() || Q_LoteValidade.IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes) return;
    // The delete reaches the database in the AfterDelete handler. That handler does not touch the
    // total, so the total is reopened here.
    Q_LoteValidade.Delete();
    reabre(Q_TotalLote, item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
}

// Rows come only from "Adiciona" (or the tab's opening of a new item).
void TF_Nota_Entrada_Detalhe_Item::Q_LoteValidadeBeforeInsert() {
    // Stops inserts that the grid would start by itself, for instance by moving below the last
    // row.
    if (LoteValidadeAberto != 1) ui::Abort();
}

// Refuses a batch by aborting the post, which leaves the row open for correction. The rules of
// ChecaLote are skipped for a row just added by the button, but the item key is required of every
// row.
void TF_Nota_Entrada_Detalhe_Item::Q_LoteValidadeBeforePost() {
    data::DataSet& l = Q_LoteValidade;
    if (!ClickAdiciona_) {
        const data::Field& validade = l.FieldByName("DATA_VALIDADE");
        // A missing validity goes in as a null value and a missing batch number as empty text, so
        // that ChecaLote decides about them. An empty message means the batch passed.
        const motor::FalhaLote f = motor::ChecaLote(
            num(l.FieldByName("QUANTIDADE")),
            validade.IsNull() ? db::Value() : db::Value::dateTime(validade.AsDateTime().serial),
            l.FieldByName("NUMERO_LOTE_FABRICA").IsNull() ? "" : l.FieldByName("NUMERO_LOTE_FABRICA").AsString(),
            shell::DataHoraServidor());
        if (!f.mensagem.empty()) {
            ui::MessageDlg(f.mensagem, ui::mtError, {ui::mbOK});
            // The focus moves to the column at fault before the abort, because nothing after Abort
            // runs.
            if (const int c = indiceColuna(f.coluna); c >= 0) DBGridLote->SetFocusedColumn(c);
            ui::Abort();
        }
    }
    if (l.FieldByName("SEQUENCIAL_ITEM_ENTRADA").IsNull()) {
        ui::MessageDlg("Sequencial Item Entrada não pode ser nulo !", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
}

// The batch is written at once; a total above the item's units is reported after it was written (the
// close of the item form requires the two to agree).
void TF_Nota_Entrada_Detalhe_Item::Q_LoteValidadeAfterPost() {
    data::Query& l = Q_LoteValidade;
    // A row without a product is not kept: it is deleted and the abort skips the writing and the
    // total below.
    if (l.FieldByName("CODIGO_PRODUTO").IsNull()) {
        l.Delete();
        ui::Abort();
    }
    // ApplyUpdates sends the cached row to the database and CommitUpdates clears the cache. Both
    // come before the total is reopened, because the database does the summing and would otherwise
    // miss this batch.
    l.ApplyUpdates();
    l.CommitUpdates();
    reabre(Q_TotalLote, item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
    // Compares in the material's unit: batches converted to 60 against an item of 50 units bring
    // the message, while 50 or less pass without one.
    if (num(Q_TotalLote.FieldByName("QUANTIDADE")) > num(item().FieldByName("QUANTIDADE_UND"))) {
        ui::MessageDlg("Quantidade do Lote não pode ser maior que a Quantidade da Nota !", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
}

// Posts the row as the user leaves certain columns. The batch number and "Germinação" post any row
// being edited; quantity and validity post only a complete one; other columns do nothing. The
// result is false when there is no batch or the row was dropped, and true otherwise.
bool TF_Nota_Entrada_Detalhe_Item::DBGrid2ColExit(int coluna) {
    data::Query& l = Q_LoteValidade;
    if (!l.Active() || l.IsEmpty()) return false;
    if (coluna == kLoteFabrica || coluna == kGerminacao) {
        if (l.FieldByName("CODIGO_PRODUTO").IsNull()) {
            l.Delete();
            return false;
        }
        // The post runs the checks of Q_LoteValidadeBeforePost, whose abort leaves this method
        // before it returns.
        if (editando(l)) l.Post();
        return true;
    }
    // With any of the three values still missing the row stays open, so the user can move between
    // the columns and fill them in without being stopped by the checks.
    if ((coluna == kQtde || coluna == kValidade) && l.State() == data::DataSetState::Edit &&
        !l.FieldByName("DATA_VALIDADE").IsNull() && !l.FieldByName("QUANTIDADE").IsNull() &&
        !l.FieldByName("NUMERO_LOTE_FABRICA").IsNull())
        l.Post();
    return true;
}

void LigaEventosLotes(TF_Nota_Entrada_Detalhe_Item& f) {
    // The first half lists the item's own batches and the second those transferred to it, with the
    // transferred quantity. NOT EXISTS keeps a batch from showing twice: one of 100 units stored
    // under item 7 that also has a transfer of 40 to item 7 appears once, with 40.
    f.Q_LoteValidade.SQL().SetText("SELECT /*PRG #1757*/ " + colunasLote("L.SEQUENCIAL_ITEM_ENTRADA", "L.QUANTIDADE") +
                                   "  FROM KORVA_MAT.LOTE_VALIDADE L\n" + kProdutoUnidade +
                                   " WHERE L.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA\n"
                                   "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T\n"
                                   "                    WHERE T.ID_LOTE_VALIDADE = L.ID_LOTE_VALIDADE\n"
                                   "                      AND T.SEQUENCIAL_ITEM_ENTRADA = L.SEQUENCIAL_ITEM_ENTRADA)\n"
                                   "UNION ALL\n"
                                   "SELECT " +
                                   colunasLote("T.SEQUENCIAL_ITEM_ENTRADA", "T.QUANTIDADE") +
                                   "  FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T\n"
                                   "  JOIN KORVA_MAT.LOTE_VALIDADE L ON L.ID_LOTE_VALIDADE = T.ID_LOTE_VALIDADE\n" +
                                   kProdutoUnidade + " WHERE T.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA");
    // Uses the same two halves as the list above, so a change in which batches count must be made
    // in both. Each quantity is converted by its product before the sum, and NVL gives 0 for an
    // item without batches.
    f.Q_TotalLote.SQL().SetText(
        "SELECT /*PRG #1757*/ NVL(SUM(KORVA_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(X.SEQUENCIAL_PRODUTO,\n"
        "       X.QUANTIDADE)), 0) QUANTIDADE\n"
        "  FROM (SELECT L.SEQUENCIAL_PRODUTO, L.QUANTIDADE FROM KORVA_MAT.LOTE_VALIDADE L\n"
        "         WHERE L.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA\n"
        "           AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T\n"
        "                            WHERE T.ID_LOTE_VALIDADE = L.ID_LOTE_VALIDADE\n"
        "                              AND T.SEQUENCIAL_ITEM_ENTRADA = L.SEQUENCIAL_ITEM_ENTRADA)\n"
        "        UNION ALL\n"
        "        SELECT L.SEQUENCIAL_PRODUTO, T.QUANTIDADE FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T\n"
        "          JOIN KORVA_MAT.LOTE_VALIDADE L ON L.ID_LOTE_VALIDADE = T.ID_LOTE_VALIDADE\n"
        "         WHERE T.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA) X");
    f.Q_TotalLote.AfterOpen = [](data::DataSet& d) {
        if (data::Field* c = d.FindField("QUANTIDADE")) c->DisplayFormat = "###,###,##0.000";
    };
    // Only the batch's own columns are stored. Code, description and unit are filled on the new
    // row for display and come from the joins once the query is reopened.
    f.Upd_LoteValidade.InsertSQL.SetText(
        "INSERT INTO KORVA_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_PRODUTO, QUANTIDADE,"
        " DATA_VALIDADE, NUMERO_LOTE_FABRICA, DOCUMENTO, REFERENCIA, REFERENCIA2) VALUES (:ID_LOTE_VALIDADE,"
        " :SEQUENCIAL_ITEM_ENTRADA, :SEQUENCIAL_PRODUTO, :QUANTIDADE, :DATA_VALIDADE, :NUMERO_LOTE_FABRICA, :DOCUMENTO,"
        " :REFERENCIA, :REFERENCIA2)");
    f.Upd_LoteValidade.DeleteSQL.SetText("DELETE FROM KORVA_MAT.LOTE_VALIDADE WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE");
    // With cached updates a post or delete changes only the rows in memory. AfterPost and
    // AfterDelete must therefore call ApplyUpdates, or nothing is written.
    f.Q_LoteValidade.CachedUpdates = true;
    f.Q_LoteValidade.UpdateObject = &f.Upd_LoteValidade;
    TF_Nota_Entrada_Detalhe_Item* t = &f;
    // The product fields come from joined tables, so their read-only mark is lifted for
    // b_AdicionaLoteClick to be able to fill them.
    f.Q_LoteValidade.AfterOpen = [](data::DataSet& d) {
        if (data::Field* c = d.FindField("QUANTIDADE")) c->DisplayFormat = "###,###,##0.000";
        if (data::Field* c = d.FindField("DATA_VALIDADE")) c->EditMask = "!99/99/0000;1;_";
        for (const char* n : {"CODIGO_PRODUTO", "DESCRICAO", "DESCRICAO_UNIDADE_MEDIDA", "SEQUENCIAL_ITEM_ENTRADA"})
            if (data::Field* c = d.FindField(n)) c->ReadOnly = false;
    };
    // Takes the handler assigned just above, so this line has to stay after it.
    f.Q_LoteValidade.AfterInsert = f.Q_LoteValidade.AfterOpen;
    f.Q_LoteValidade.BeforeInsert = [t](data::DataSet&) { t->Q_LoteValidadeBeforeInsert(); };
    f.Q_LoteValidade.BeforePost = [t](data::DataSet&) { t->Q_LoteValidadeBeforePost(); };
    f.Q_LoteValidade.AfterPost = [t](data::DataSet&) { t->Q_LoteValidadeAfterPost(); };
    f.Q_LoteValidade.AfterDelete = [t](data::DataSet&) {
        t->Q_LoteValidade.ApplyUpdates();
        t->Q_LoteValidade.CommitUpdates();
    };
    f.DS_TotalLote.SetDataSet(&f.Q_TotalLote);
    // The order is bound to kQtde, kValidade, kLoteFabrica and kGerminacao, counted from 0. A
    // column inserted before "Qtde" would shift all four, and with them the focus and the posting
    // on leaving a column.
    f.DBGridLote->Columns = {coluna("Nº Lote", "ID_LOTE_VALIDADE", true), coluna("Código", "CODIGO_PRODUTO", true),
                             coluna("Produto", "DESCRICAO", true),       coluna("Unidade", "DESCRICAO_UNIDADE_MEDIDA"),
                             coluna("Qtde", "QUANTIDADE"),               coluna("Validade", "DATA_VALIDADE"),
                             coluna("N° Lote Fábrica", "NUMERO_LOTE_FABRICA"), coluna("At./Cert.", "DOCUMENTO"),
                             coluna("Pureza", "REFERENCIA"),             coluna("Germinação", "REFERENCIA2")};
    cria<ui::Label>(&f, "lblTotalLote", f.TabLoteValidade, "Total do Lote");
    f.btnAdicionaLote->OnClick = [t](ui::Component*) { t->b_AdicionaLoteClick(); };
    f.btnModificaLote->OnClick = [t](ui::Component*) { t->b_ModificaLoteClick(); };
    f.btnExcluiLote->OnClick = [t](ui::Component*) { t->b_ExcluiLoteClick(); };
    // Insert adds a batch and Ctrl+Delete removes one. The buttons' state is tested here because
    // the click methods do not test it themselves.
    f.DBGridLote->OnKeyDown = [t](ui::Component*, int& key, unsigned shift) {
        if (key == 45 && t->btnAdicionaLote->Enabled()) t->b_AdicionaLoteClick();
        if (key == 46 && (shift & ui::ssCtrl) && t->btnExcluiLote->Enabled()) t->b_ExcluiLoteClick();
    };
}

}  // namespace invoices
