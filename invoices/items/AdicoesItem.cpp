/*
 * Prepares the cached query over an invoice item's additions and builds the dialog in which one
 * addition is edited. The query fills the keys of a new row and checks it before each post, while
 * the dialog's controls edit the same row through the data source they are given. The manufacturer
 * is typed or searched by supplier code, but the row stores the supplier's entity id, so both ways
 * end in the same resolving step, which fills the id and the displayed name together.
 */
#include "invoices/items/AdicoesItem.h"

#include "invoices/rules/CriaControle.h"
#include "invoices/items/engine/ImportacaoItem.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

// Only suppliers with SITUACAO 'A' are offered.
const char* const kPesquisaFornecedorAtivo =
    "SELECT /*PRG #1754*/ codigo_fornecedor \"Código\", razao_social \"Razão Social\", cgc \"CGC\", nome_fantasia "
    "\"Fantasia\"   FROM KORVA_MAT.Fornecedor  WHERE SITUACAO = 'A'  ORDER BY razao_social ";

}  // namespace invoices

namespace invoices::adicoes {

namespace {

bool editando(const data::DataSet& d) {
    return d.State() == data::DataSetState::Edit || d.State() == data::DataSetState::Insert;
}

}  // namespace

// `q` keeps the address of `upd`, so `upd` must live as long as the query uses it. The two
// functions are copied into the events and called only when a row is inserted or refused, so they
// give the item key and the dialog of that moment.
void PreparaConsulta(data::Query& q, data::UpdateSQL& upd, std::function<data::Variant()> chaveItem,
                     std::function<ui::Form*()> dialogo) {
    // The outer join keeps additions whose manufacturer is empty or has no supplier row; their
    // name and supplier code then come back null.
    q.SQL().SetText(
        "SELECT /*PRG #1757*/ A.ID_ITEM_ENTRADA_ADICAO, A.SEQUENCIAL_ITEM_ENTRADA, A.NUMERO_ADICAO, A.CODIGO_FABRICANTE,\n"
        "       A.DESCONTO, F.RAZAO_SOCIAL RAZAO_SOCIAL_FABRICANTE, F.CODIGO_FORNECEDOR\n"
        "  FROM KORVA_MAT.ITEM_ENTRADA_ADICAO A, KORVA_MAT.FORNECEDOR F\n"
        " WHERE F.ID_ENTIDADE (+) = A.CODIGO_FABRICANTE\n"
        "   AND A.SEQUENCIAL_ITEM_ENTRADA = :sequencial_item_entrada");
    // A post stays in the cache until the updates are applied; the three statements below then
    // write it.
    q.CachedUpdates = true;
    upd.InsertSQL.SetText(
        "INSERT INTO KORVA_MAT.ITEM_ENTRADA_ADICAO\n"
        "  (ID_ITEM_ENTRADA_ADICAO, SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO, CODIGO_FABRICANTE, DESCONTO)\n"
        "VALUES (:ID_ITEM_ENTRADA_ADICAO, :SEQUENCIAL_ITEM_ENTRADA, :NUMERO_ADICAO, :CODIGO_FABRICANTE, :DESCONTO)");
    // The row is found by the key it was loaded with. CODIGO_FORNECEDOR and the name belong to the
    // joined table and are not written.
    upd.ModifySQL.SetText(
        "UPDATE KORVA_MAT.ITEM_ENTRADA_ADICAO\n"
        "   SET ID_ITEM_ENTRADA_ADICAO = :ID_ITEM_ENTRADA_ADICAO, SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA,\n"
        "       NUMERO_ADICAO = :NUMERO_ADICAO, CODIGO_FABRICANTE = :CODIGO_FABRICANTE, DESCONTO = :DESCONTO\n"
        " WHERE ID_ITEM_ENTRADA_ADICAO = :OLD_ID_ITEM_ENTRADA_ADICAO");
    upd.DeleteSQL.SetText("DELETE FROM KORVA_MAT.ITEM_ENTRADA_ADICAO WHERE ID_ITEM_ENTRADA_ADICAO = :OLD_ID_ITEM_ENTRADA_ADICAO");
    q.UpdateObject = &upd;
    q.AfterOpen = [](data::DataSet& d) {
        if (data::Field* f = d.FindField("DESCONTO")) f->DisplayFormat = "###,###,##0.00";
    };
    // The key is drawn from the sequence at insertion, so a cancelled row leaves a gap in the
    // numbers.
    q.AfterInsert = [chaveItem](data::DataSet& d) {
        d.FieldByName("ID_ITEM_ENTRADA_ADICAO").SetAsFloat(shell::ProximoSequencial("KORVA_MAT.SQ_ITEM_ENTRADA_ADICAO"));
        d.FieldByName("SEQUENCIAL_ITEM_ENTRADA").SetValue(chaveItem());
    };
    // An empty text from the check lets the post go on. Otherwise the warning is shown, the focus
    // returns to the dialog if it is visible, and the abort stops the post, leaving the row
    // unposted.
    q.BeforePost = [dialogo](data::DataSet& d) {
        motor::LinhaDataSet linha(d);
        const std::string recusa = motor::RecusaAdicao(linha);
        if (recusa.empty()) return;
        ui::MessageDlg(recusa, ui::mtWarning, {ui::mbOK});
        if (ui::Form* f = dialogo(); f && f->Visible()) f->SetFocus();
        ui::Abort();
    };
}

// The handlers keep `ds` itself and ask it for its dataset at each event, so it must outlive the
// dialog's controls.
Controles MontaDialogo(shell::forms::TF_DetailGrid5& f, data::DataSource* ds, const Nomes& nomes) {
    auto campo = [&](const std::string& nome, const std::string& coluna) {
        auto* e = cria<ui::DBEdit>(&f, nome, &f);
        e->SetDataSource(ds);
        e->SetDataField(coluna);
        e->TabStop = true;
        return e;
    };
    Controles c{};
    cria<ui::Label>(&f, "lblNumeroAdicao", &f, "Número Adição");
    c.numero = campo(nomes.numero, "NUMERO_ADICAO");
    c.numero->MaxLength = 3;
    cria<ui::Label>(&f, "lblCodFabricante", &f, "Código Fabricante");
    c.fabricante = campo(nomes.fabricante, "CODIGO_FORNECEDOR");
    c.botao = cria<ui::SpeedButton>(&f, nomes.botao, &f);
    c.razao = cria<ui::DBText>(&f, nomes.razao, &f);
    c.razao->SetDataSource(ds);
    c.razao->SetDataField("RAZAO_SOCIAL_FABRICANTE");
    c.razao->Font_.bold = true;
    c.razao->Font_.color = ui::clNavy;
    cria<ui::Label>(&f, "lblDesconto", &f, "Desconto");
    c.desconto = campo(nomes.desconto, "DESCONTO");
    f.FirstTabField = c.numero;
    ui::SpeedButton* botao = c.botao;
    botao->OnClick = [ds](ui::Component*) { PesquisaFabricante(ds->GetDataSet()); };
    c.fabricante->OnExit = [ds](ui::Component*) { SaidaFabricante(ds->GetDataSet()); };
    // The key does the button's work only while the button is enabled, so a disabled search can't
    // be opened from the keyboard.
    c.fabricante->OnKeyDown = [botao](ui::Component*, int& key, unsigned) {
        if (key == 114 && botao->Enabled()) botao->Click();
    };
    return c;
}

// A cancelled search leaves the row and its state untouched; editing starts only once a code was
// chosen. The code is then resolved here directly, without waiting for the focus to leave the
// edit.
void PesquisaFabricante(data::DataSet* adicao) {
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p || !adicao) return;
    const data::Variant codigo = p->Open(kPesquisaFornecedorAtivo, 1, 2, 1, shell::forms::pgWordSearch);
    if (codigo.IsNull()) return;
    if (!editando(*adicao)) adicao->Edit();
    adicao->FieldByName("CODIGO_FORNECEDOR").SetValue(codigo);
    SaidaFabricante(adicao);
}

// Turns the typed code into the stored id: if code 57 belongs to the active supplier with entity
// id 1203, CODIGO_FABRICANTE becomes 1203. A code that isn't found clears both name and id, so no
// earlier manufacturer's id stays behind, while the typed code remains. Outside editing nothing is
// done, so merely passing through the edit doesn't change the row.
void SaidaFabricante(data::DataSet* adicao) {
    if (!adicao || !editando(*adicao)) return;
    const data::Field& codigo = adicao->FieldByName("CODIGO_FORNECEDOR");
    const motor::FornecedorAtivo f = motor::BuscaFornecedorAtivo(codigo.IsNull() ? "" : codigo.AsString());
    adicao->FieldByName("RAZAO_SOCIAL_FABRICANTE").SetValue(f.encontrado ? f.razaoSocial : data::Variant());
    adicao->FieldByName("CODIGO_FABRICANTE").SetValue(f.encontrado ? f.idEntidade : data::Variant());
}

}  // namespace invoices::adicoes
