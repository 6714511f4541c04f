/*
 * Keeps the rows that spread an item's units over cost objects, and then hands those cost objects
 * to the item's assets. PreparaConsulta has to run before the query is opened, since it supplies
 * the statements and the events that key new rows and write each post or delete. MontaGrade ties
 * the grid to the same query; the button, F3 and a typed code all lead to ValidaObjetoCusto.
 * DistribuiObjetosCusto reopens the rows from the database, so it works from what was written
 * there.
 */
#include "invoices/items/LocalizacaoBem.h"

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"

namespace invoices::localizacao {

namespace {

double quantidade(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

}  // namespace

// The query keeps the address of upd, and its events hold q by reference, so both must outlive
// their use; chaveItem is copied and asked anew for each inserted row.
void PreparaConsulta(data::Query& q, data::UpdateSQL& upd, std::function<data::Variant()> chaveItem) {
    upd.InsertSQL.SetText(
        "INSERT INTO KORVA_FIS.LOCALIZACAO_BEM (ID_LOCALIZACAO_BEM, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO, QUANTIDADE)"
        " VALUES (:ID_LOCALIZACAO_BEM, :SEQUENCIAL_ITEM_ENTRADA, :CODIGO_OBJETO_CUSTO, :QUANTIDADE)");
    upd.ModifySQL.SetText(
        "UPDATE KORVA_FIS.LOCALIZACAO_BEM SET CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, QUANTIDADE = :QUANTIDADE"
        " WHERE ID_LOCALIZACAO_BEM = :OLD_ID_LOCALIZACAO_BEM");
    upd.DeleteSQL.SetText("DELETE FROM KORVA_FIS.LOCALIZACAO_BEM WHERE ID_LOCALIZACAO_BEM = :OLD_ID_LOCALIZACAO_BEM");
    q.SQL().SetText(
        "SELECT /*PRG #1757*/ L.ID_LOCALIZACAO_BEM, L.SEQUENCIAL_ITEM_ENTRADA, L.CODIGO_OBJETO_CUSTO, L.QUANTIDADE,\n"
        "       O.DESCRICAO\n"
        "  FROM KORVA_FIS.LOCALIZACAO_BEM L LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = L.CODIGO_OBJETO_CUSTO\n"
        " WHERE L.SEQUENCIAL_ITEM_ENTRADA = :sequencial_item_entrada\n"
        " ORDER BY L.ID_LOCALIZACAO_BEM");
    q.CachedUpdates = true;
    q.UpdateObject = &upd;
    q.AfterOpen = [](data::DataSet& d) {
        // ValidaObjetoCusto writes the description into the row for display; as a joined column it
        // has no part in the insert or update statement.
        if (data::Field* f = d.FindField("DESCRICAO")) f->ReadOnly = false;
    };
    q.AfterInsert = [chaveItem](data::DataSet& d) {
        d.FieldByName("ID_LOCALIZACAO_BEM").SetAsFloat(shell::ProximoSequencial("korva_fis.sq_localizacao_bem"));
        d.FieldByName("SEQUENCIAL_ITEM_ENTRADA").SetValue(chaveItem());
    };
    // The closing reads the rows back from the database: every change is final at once.
    auto grava = [&q](data::DataSet&) {
        // Settling the cache right after the write keeps the next post from sending this change
        // again.
        q.ApplyUpdates();
        q.CommitUpdates();
    };
    q.AfterPost = grava;
    q.AfterDelete = grava;
}

void MontaGrade(ui::DBGrid& grade, data::Query& q, std::function<void(double)> rodape) {
    ui::GridColumn objeto = colunaGrade("Objeto Custo", "CODIGO_OBJETO_CUSTO");
    objeto.EditButton = true;
    objeto.OnButtonClick = [&q](ui::DBGrid&, const ui::GridColumn&) { PesquisaObjetoCusto(q); };
    objeto.Properties.OnValidate = [&q](ui::DBGrid&, const ui::GridColumn&, ui::CellValidation& v) {
        if (!apoio::editando(q)) return;
        // A text that is not a number becomes a null code, which empties both the code and the
        // description.
        const auto n = data::TryStrToFloat(v.DisplayValue);
        ValidaObjetoCusto(q, n ? data::Variant(*n) : data::Variant());
    };
    ui::GridColumn descricao = colunaGrade("Descrição", "DESCRICAO");
    descricao.ReadOnly = true;
    grade.Columns = {objeto, descricao, colunaGrade("Quantidade", "QUANTIDADE")};
    ui::FooterSummary soma;
    soma.FieldName = "QUANTIDADE";
    soma.Format = "0";
    // The grid calls this whenever it asks for the footer's text, so rodape has to bear repeated
    // calls with the same sum.
    soma.OnGetText = [rodape](const ui::FooterSummary&, double valor, std::string& texto) {
        texto = data::FormatFloat("0", valor);
        rodape(valor);
    };
    grade.Footer = {soma};
    ui::DBGrid* g = &grade;
    grade.OnKeyDown = [g, &q](ui::Component*, int& key, unsigned) {
        // Column 0 is the cost object because Columns lists it first; another order there would
        // tie F3 to a different column.
        if (key == 114 && g->FocusedColumn() == 0) PesquisaObjetoCusto(q);
    };
}

void PesquisaObjetoCusto(data::Query& q) {
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p) return;
    const data::Variant codigo = p->Open(
        "SELECT /*PRG# 1757*/ O.DESCRICAO \"Objeto Custo\", O.CODIGO_OBJETO_CUSTO \"Código\" FROM KORVA_GER.OBJETO_CUSTO O "
        "WHERE O.ATIVO = 1",
        2, 1, 1, shell::forms::pgWordSearch);
    if (codigo.IsNull()) return;
    ValidaObjetoCusto(q, codigo);
}

// Puts the row into editing when it is not, as can happen when the look-up is opened on a row that
// is merely focused. A null code skips the search, and a code without an active cost object gets
// an empty description.
void ValidaObjetoCusto(data::Query& q, const data::Variant& codigo) {
    if (!apoio::editando(q)) q.Edit();
    q.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(codigo);
    const data::Variant d = codigo.IsNull() ? data::Variant()
                                            : shell::BuscaValorTabela("KORVA_GER.OBJETO_CUSTO", "DESCRICAO",
                                                                      "CODIGO_OBJETO_CUSTO", codigo, "ATIVO = 1");
    if (data::Field* f = q.FindField("DESCRICAO")) f->SetValue(d.IsNull() ? data::Variant("") : d);
}

double SomaQuantidades(data::Query& q) {
    if (!q.Active() || q.IsEmpty()) return 0;
    double soma = 0;
    const data::Bookmark marca = q.GetBookmark();
    for (q.First(); !q.Eof(); q.Next()) soma += quantidade(q.FieldByName("QUANTIDADE"));
    if (q.BookmarkValid(marca)) q.GotoBookmark(marca);
    return soma;
}

void AvisaSoma(double soma, const data::Field& quantidadeCompra, ui::Control* grade) {
    // With 4 bought, a sum of 5 warns and 4 does not. A null purchase quantity counts as 0 here,
    // so a positive sum warns, while ConfirmaSoma lets a null pass.
    if (!(soma > 0 && soma > quantidade(quantidadeCompra))) return;
    ui::MessageDlg("A soma das quantidades não poderá ultrapassar a quantidade Compra do Item da Nota! ", ui::mtError,
                   {ui::mbOK});
    apoio::focaVisivel(grade);
}

// Asks on a difference in either direction: with 4 bought, both 3 and 5 bring up the question.
bool ConfirmaSoma(double soma, const data::Field& quantidadeCompra) {
    if (quantidadeCompra.IsNull() || soma == quantidadeCompra.AsFloat()) return true;
    return ui::MessageDlg("A soma das quantidades informada na aba Patrimônio->Localização->Objeto Custo deverá ser "
                          "igual a quantidade Compra do Item da Nota! Deseja continuar?",
                          ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrNo;
}

void Adiciona(data::Query& q, ui::Control* grade, const data::Variant& chaveItem) {
    apoio::focaVisivel(grade);
    if (!q.Active()) apoio::reabre(q, {{"sequencial_item_entrada", chaveItem}});
    q.Append();
}

void Exclui(data::Query& q) {
    if (!q.Active() || q.IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes) return;
    q.Delete();
}

// A row of no quantity takes no asset (counting up to it would never stop before the assets end).
void DistribuiObjetosCusto(data::Query& localizacoes, data::Query& bens, const data::Variant& chaveItem, db::Session& s) {
    apoio::reabre(localizacoes, {{"sequencial_item_entrada", chaveItem}});
    apoio::reabre(bens, {{"sequencial_item_entrada", chaveItem}});
    // The assets are positioned once and the walk goes on from row to row, so an asset is given at
    // most one cost object. With rows of 2 and 3 and four assets, the first row takes two, the
    // second takes the other two, and the walk ends. Assets beyond the rows' total keep the cost
    // object they had.
    bens.First();
    for (localizacoes.First(); !localizacoes.Eof() && !bens.Eof(); localizacoes.Next()) {
        const double n = quantidade(localizacoes.FieldByName("quantidade"));
        const db::Value objeto = apoio::valorBanco(localizacoes.FieldByName("codigo_objeto_custo"));
        for (int tomados = 0; tomados < n && !bens.Eof(); ++tomados, bens.Next())
            s.execute(" update /*PRG #1757*/ korva_fis.bem "
                      "    set codigo_objeto_custo = :codigo_objeto_custo "
                      "  where id_bem = :id_bem ",
                      {{"codigo_objeto_custo", objeto}, {"id_bem", apoio::valorBanco(bens.FieldByName("id_bem"))}});
    }
}

}  // namespace invoices::localizacao
