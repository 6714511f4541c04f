// The item's batches (tab "Lote Validade"): how its quantity divides into manufacturer batches with
// product, quantity, validity and batch number. Rows are written one by one as they are posted or
// deleted; the database proposes them the first time the tab opens for an item without batches, and
// the batches' converted quantities are held against the item's quantity.
#include "invoices/ApoioTela.h"
#include "invoices/CriaControle.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/items/engine/FilhosItem.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace invoices {

namespace {

using apoio::focaVisivel;

const char* const kColunasLote =
    "L.ID_LOTE_VALIDADE, %ITEM% SEQUENCIAL_ITEM_ENTRADA, L.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO,\n"
    "       U.DESCRICAO DESCRICAO_UNIDADE_MEDIDA, %QUANTIDADE% QUANTIDADE, L.DATA_VALIDADE, L.NUMERO_LOTE_FABRICA,\n"
    "       L.DOCUMENTO, L.REFERENCIA, L.REFERENCIA2, L.ID_ITEM_COMPRA, L.ID_DEVOLUCAO_CLIENTE_ITEM, L.ETIQUETA_IMPRESSA\n";

std::string colunasLote(const std::string& item, const std::string& quantidade) {
    std::string s = kColunasLote;
    s.replace(s.find("%ITEM%"), 6, item);
    s.replace(s.find("%QUANTIDADE%"), 12, quantidade);
    return s;
}

const char* const kProdutoUnidade =
    "  LEFT JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA\n";

using apoio::editando;

void reabre(data::Query& q, const data::Variant& item) {
    q.Close();
    q.ParamByName("SEQUENCIAL_ITEM_ENTRADA").SetValue(item);
    q.Open();
}

int colunaDe(ui::DBGrid& g, const std::string& caption) {
    for (std::size_t i = 0; i < g.Columns.size(); ++i)
        if (g.Columns[i].Caption == caption) return int(i);
    return -1;
}

ui::GridColumn coluna(const std::string& caption, const std::string& campo, bool somenteLeitura = false) {
    ui::GridColumn c;
    c.Caption = caption;
    c.FieldName = campo;
    c.ReadOnly = somenteLeitura;
    return c;
}

}  // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::LigaEventosLotes() {
    Q_LoteValidade.SQL().SetText("SELECT /*PRG #1757*/ " + colunasLote("L.SEQUENCIAL_ITEM_ENTRADA", "L.QUANTIDADE") +
                                 "  FROM KORVA_MAT.LOTE_VALIDADE L\n" + kProdutoUnidade +
                                 " WHERE L.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA\n"
                                 "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T\n"
                                 "                    WHERE T.ID_LOTE_VALIDADE = L.ID_LOTE_VALIDADE\n"
                                 "                      AND T.SEQUENCIAL_ITEM_ENTRADA = L.SEQUENCIAL_ITEM_ENTRADA)\n"
                                 "UNION ALL\n"
                                 "SELECT " +
                                 colunasLote("NVL(L.SEQUENCIAL_ITEM_ENTRADA, T.SEQUENCIAL_ITEM_ENTRADA)", "T.QUANTIDADE") +
                                 "  FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T\n"
                                 "  JOIN KORVA_MAT.LOTE_VALIDADE L ON L.ID_LOTE_VALIDADE = T.ID_LOTE_VALIDADE\n" +
                                 kProdutoUnidade +
                                 " WHERE T.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA\n"
                                 " ORDER BY 1");
    Q_TotalLote.SQL().SetText(
        "SELECT /*PRG #1757*/ NVL(SUM(KORVA_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(X.SEQUENCIAL_PRODUTO,\n"
        "       X.QUANTIDADE)), 0) QUANTIDADE\n"
        "  FROM (SELECT L.SEQUENCIAL_PRODUTO, L.QUANTIDADE FROM KORVA_MAT.LOTE_VALIDADE L\n"
        "         WHERE L.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA\n"
        "        UNION ALL\n"
        "        SELECT L.SEQUENCIAL_PRODUTO, T.QUANTIDADE FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T\n"
        "          JOIN KORVA_MAT.LOTE_VALIDADE L ON L.ID_LOTE_VALIDADE = T.ID_LOTE_VALIDADE\n"
        "         WHERE T.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA) X");
    Q_TotalLote.AfterOpen = [](data::DataSet& d) { if (data::Field* f = d.FindField("QUANTIDADE")) f->DisplayFormat = "###,###,##0.000"; };
    Upd_LoteValidade.InsertSQL.SetText(
        "INSERT INTO KORVA_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_PRODUTO, QUANTIDADE,"
        " DATA_VALIDADE, NUMERO_LOTE_FABRICA, DOCUMENTO, REFERENCIA, REFERENCIA2) VALUES (:ID_LOTE_VALIDADE,"
        " :SEQUENCIAL_ITEM_ENTRADA, :SEQUENCIAL_PRODUTO, :QUANTIDADE, :DATA_VALIDADE, :NUMERO_LOTE_FABRICA, :DOCUMENTO,"
        " :REFERENCIA, :REFERENCIA2)");
    Upd_LoteValidade.DeleteSQL.SetText("DELETE FROM KORVA_MAT.LOTE_VALIDADE WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE");
    Q_LoteValidade.CachedUpdates = true;
    Q_LoteValidade.UpdateObject = &Upd_LoteValidade;
    Q_LoteValidade.AfterOpen = [](data::DataSet& d) {
        if (data::Field* f = d.FindField("QUANTIDADE")) f->DisplayFormat = "###,###,##0.000";
        if (data::Field* f = d.FindField("DATA_VALIDADE")) f->EditMask = "!99/99/0000;1;_";
        for (const char* c : {"CODIGO_PRODUTO", "DESCRICAO", "DESCRICAO_UNIDADE_MEDIDA", "SEQUENCIAL_ITEM_ENTRADA"})
            if (data::Field* f = d.FindField(c)) f->ReadOnly = false;
    };
    Q_LoteValidade.BeforePost = [this](data::DataSet&) { Q_LoteValidadeBeforePost(); };
    Q_LoteValidade.AfterPost = [this](data::DataSet&) { Q_LoteValidadeAfterPost(); };
    Q_LoteValidade.BeforeInsert = [this](data::DataSet&) { Q_LoteValidadeBeforeInsert(); };
    Q_LoteValidade.AfterDelete = [this](data::DataSet&) {
        Q_LoteValidade.ApplyUpdates();
        Q_LoteValidade.CommitUpdates();
    };
    DS_LoteValidade.SetDataSet(&Q_LoteValidade);
    DS_TotalLote.SetDataSet(&Q_TotalLote);
    DBGrid2 = cria<ui::DBGrid>(this, "DBGrid2", TS_LoteValidade);
    DBGrid2->SetDataSource(&DS_LoteValidade);
    DBGrid2->Columns = {coluna("Nº Lote", "ID_LOTE_VALIDADE", true), coluna("Código", "CODIGO_PRODUTO", true),
                        coluna("Produto", "DESCRICAO", true),       coluna("Unidade", "DESCRICAO_UNIDADE_MEDIDA", true),
                        coluna("Qtde", "QUANTIDADE"),               coluna("Validade", "DATA_VALIDADE"),
                        coluna("N° Lote Fábrica", "NUMERO_LOTE_FABRICA"), coluna("At./Cert.", "DOCUMENTO"),
                        coluna("Pureza", "REFERENCIA"),             coluna("Germinação", "REFERENCIA2")};
    b_AdicionaLote = cria<ui::SpeedButton>(this, "b_AdicionaLote", TS_LoteValidade, "Adiciona");
    b_ModificaLote = cria<ui::SpeedButton>(this, "b_ModificaLote", TS_LoteValidade, "Modifica");
    b_ExcluiLote = cria<ui::SpeedButton>(this, "b_ExcluiLote", TS_LoteValidade, "Exclui   ");
    cria<ui::Label>(this, "lblTotalLote", TS_LoteValidade, "Total do Lote");
    b_AdicionaLote->OnClick = [this](ui::Component*) { b_AdicionaLoteClick(); };
    b_ModificaLote->OnClick = [this](ui::Component*) { b_ModificaLoteClick(); };
    b_ExcluiLote->OnClick = [this](ui::Component*) { b_ExcluiLoteClick(); };
    DBGrid2->OnKeyDown = [this](ui::Component*, int& key, unsigned shift) {
        if (key == 45 && b_AdicionaLote->Enabled()) b_AdicionaLoteClick();
        if (key == 46 && (shift & ui::ssCtrl) && b_ExcluiLote->Enabled()) b_ExcluiLoteClick();
    };
    Slots["AbreLoteValidade"] = [this] { AbreLoteValidade(); };
    Slots["ConfiguraLotePorOrigem"] = [this] { ConfiguraLotePorOrigem(); };
}

void TF_Nota_Entrada_Detalhe_Item_Novo::ReabreTotalLote() {
    reabre(Q_TotalLote, item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::ConfiguraLotePorOrigem() {
    const bool retorno = nota().FieldByName("ORIGEM").AsString() == "R";
    if (retorno)
        Upd_LoteValidade.ModifySQL.SetText(
            "UPDATE KORVA_MAT.LOTE_VALIDADE SET DATA_VALIDADE = :DATA_VALIDADE WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE");
    else
        Upd_LoteValidade.ModifySQL.SetText(
            "UPDATE KORVA_MAT.LOTE_VALIDADE SET SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO, QUANTIDADE = :QUANTIDADE,"
            " DATA_VALIDADE = :DATA_VALIDADE, NUMERO_LOTE_FABRICA = :NUMERO_LOTE_FABRICA, DOCUMENTO = :DOCUMENTO,"
            " REFERENCIA = :REFERENCIA, REFERENCIA2 = :REFERENCIA2 WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE");
    b_AdicionaLote->SetEnabled(!retorno);
    b_ExcluiLote->SetEnabled(!retorno);
    b_ModificaLote->SetEnabled(true);
    for (ui::GridColumn& c : DBGrid2->Columns)
        if (c.Caption != "Validade" && c.FieldName != "ID_LOTE_VALIDADE" && c.FieldName != "CODIGO_PRODUTO" &&
            c.FieldName != "DESCRICAO" && c.FieldName != "DESCRICAO_UNIDADE_MEDIDA")
            c.ReadOnly = retorno;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::AbreLoteValidade() {
    DBGrid2->SetEnabled(true);
    if (nota().FieldByName("ORIGEM").AsString() != "R")
        for (ui::Control* c : {b_AdicionaLote, b_ModificaLote, b_ExcluiLote}) c->SetEnabled(true);
    const data::Variant chave = item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value();
    reabre(Q_LoteValidade, chave);
    if (!Q_LoteValidade.IsEmpty()) return;
    motor::ExecutaBlocoConfirmado(Q_LoteValidade.Session(),
                                  "/*PRG #1757*/ korva_mat.pkg_lote_validade.gera_lote_validade(:sequencial_item,:codigo_material);",
                                  {{"sequencial_item", db::Value(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat())},
                                   {"codigo_material", db::Value(item().FieldByName("codigo_material").AsFloat())}});
    reabre(Q_LoteValidade, chave);
    ReabreTotalLote();
    if (!Q_LoteValidade.IsEmpty()) {
        focaVisivel(DBGrid2);
        DBGrid2->SetFocusedColumn(0);
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_AdicionaLoteClick() {
    clickAdiciona_ = true;
    if (!emEdicao()) return;
    Grava();
    Altera();
    LoteValidadeAberto = 1;
    db::Session& s = Q_LoteValidade.Session();
    const db::Value material(item().FieldByName("CODIGO_MATERIAL").AsFloat());
    const double pares =
        s.scalar("SELECT (SELECT COUNT(*) FROM KORVA_VEN.PRODUTO P WHERE P.CODIGO_MATERIAL = :M) *"
                 " (SELECT COUNT(*) FROM KORVA_VEN.PRODUTO P, KORVA_MAT.MATERIAL M WHERE P.CODIGO_MATERIAL = :M"
                 "   AND M.CODIGO_MATERIAL = P.CODIGO_MATERIAL AND P.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA"
                 "   AND P.QUANTIDADE_CAIXA = 1) FROM DUAL",
                 {{"M", material}})
            .asDouble();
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
        const auto r = s.query(
            "SELECT /*PRG #1757*/ P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, U.DESCRICAO,"
            " KORVA_MAT.SQ_LOTE_VALIDADE.NEXTVAL ID_Lote_Validade\n"
            "  FROM KORVA_VEN.PRODUTO P LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA\n"
            " WHERE P.Codigo_Produto = :1",
            {{"1", db::Value(produto.AsString())}});
        if (!r.empty()) {
            const auto& l = r.rows[0];
            auto v = [](const db::Value& x) { return x.isNull() ? data::Variant() : data::Variant(x.type() == db::ValueType::Text ? data::Variant(x.asString()) : data::Variant(x.asDouble())); };
            Q_LoteValidade.Append();
            Q_LoteValidade.FieldByName("SEQUENCIAL_ITEM_ENTRADA").SetValue(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
            Q_LoteValidade.FieldByName("ID_LOTE_VALIDADE").SetValue(v(l[4]));
            Q_LoteValidade.FieldByName("SEQUENCIAL_PRODUTO").SetValue(v(l[0]));
            Q_LoteValidade.FieldByName("CODIGO_PRODUTO").SetValue(v(l[1]));
            Q_LoteValidade.FieldByName("DESCRICAO").SetValue(v(l[2]));
            Q_LoteValidade.FieldByName("DESCRICAO_UNIDADE_MEDIDA").SetValue(v(l[3]));
            Q_LoteValidade.FieldByName("QUANTIDADE").SetAsFloat(0);
            Q_LoteValidade.Post();
            reabre(Q_LoteValidade, item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
            Q_LoteValidade.Last();
            focaVisivel(DBGrid2);
        }
    }
    if (!Q_LoteValidade.IsEmpty()) {
        focaVisivel(DBGrid2);
        DBGrid2->SetFocusedColumn(colunaDe(*DBGrid2, "Qtde"));
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_ModificaLoteClick() {
    clickAdiciona_ = false;
    if (Q_LoteValidade.Active() && !Q_LoteValidade.IsEmpty() && !editando(Q_LoteValidade)) Q_LoteValidade.Edit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_ExcluiLoteClick() {
    if (!Q_LoteValidade.Active() || Q_LoteValidade.IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes) return;
    Q_LoteValidade.Delete();
    ReabreTotalLote();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Q_LoteValidadeBeforeInsert() {
    if (LoteValidadeAberto == 0) ui::Abort();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Q_LoteValidadeBeforePost() {
    data::DataSet& l = Q_LoteValidade;
    auto recusa = [&](const std::string& texto, const std::string& coluna) {
        ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
        const int c = colunaDe(*DBGrid2, coluna);
        if (c >= 0) DBGrid2->SetFocusedColumn(c);
        ui::Abort();
    };
    if (!clickAdiciona_) {
        const data::Field& validade = l.FieldByName("DATA_VALIDADE");
        const motor::FalhaLote f =
            motor::ChecaLote(l.FieldByName("QUANTIDADE").AsFloat(),
                             validade.IsNull() ? db::Value() : db::Value::dateTime(validade.AsDateTime().serial),
                             l.FieldByName("NUMERO_LOTE_FABRICA").IsNull() ? "" : l.FieldByName("NUMERO_LOTE_FABRICA").AsString(),
                             shell::DataHoraServidor());
        if (!f.mensagem.empty()) recusa(f.mensagem, f.coluna);
    }
    if (l.FieldByName("SEQUENCIAL_ITEM_ENTRADA").IsNull()) {
        ui::MessageDlg("Sequencial Item Entrada não pode ser nulo !", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Q_LoteValidadeAfterPost() {
    data::Query& l = Q_LoteValidade;
    if (l.FieldByName("CODIGO_PRODUTO").IsNull()) {
        l.Delete();
        ui::Abort();
    }
    l.ApplyUpdates();
    l.CommitUpdates();
    ReabreTotalLote();
    if (item().FieldByName("QUANTIDADE_UND").AsFloat() < Q_TotalLote.FieldByName("QUANTIDADE").AsFloat()) {
        ui::MessageDlg("Quantidade do Lote não pode ser maior que a Quantidade da Nota !", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::DBGrid2ColExit(const std::string& coluna) {
    data::Query& l = Q_LoteValidade;
    if (!l.Active() || l.IsEmpty()) return false;
    if (coluna == "N° Lote Fábrica" || coluna == "Germinação") {
        if (l.FieldByName("CODIGO_PRODUTO").IsNull()) {
            l.Delete();
            return false;
        }
        if (editando(l)) l.Post();
        return true;
    }
    if ((coluna == "Qtde" || coluna == "Validade") && l.State() == data::DataSetState::Edit &&
        !l.FieldByName("DATA_VALIDADE").IsNull() && !l.FieldByName("QUANTIDADE").IsNull() &&
        !l.FieldByName("NUMERO_LOTE_FABRICA").IsNull())
        l.Post();
    return true;
}

}  // namespace invoices
