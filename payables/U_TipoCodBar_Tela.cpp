/*
 * Builds the three bar-code type screens and connects their controls and events to the rules in
 * U_TipoCodBar. The type form edits the row of the bank form's Q_TipoCodBar and keeps its own
 * query for the layout fields, which its field dialog shares through DS_Config_Boleto. An add or
 * change goes through ChamaCadastroConfigBoleto, which saves the type, opens the dialog and then
 * reads the list again. The copy dialog works apart from these: it takes a source type key set
 * from outside and a typed bank, and hands both to CopiaTipoCodBar.
 */
#include "payables/U_TipoCodBar_Tela.h"

#include "payables/ControlesTela.h"
#include "payables/U_Banco_Tela.h"
#include "payables/U_TipoCodBar.h"
#include "platform/data/FormatFloat.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Texto.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace payables {

namespace {

using tela::botao;
using tela::campo;
using tela::coluna;
using tela::editando;
using tela::pesquisa;

}  // namespace

// -- type form ---------------------------------------------------------------------------------------

TF_TipoCodBar::TF_TipoCodBar(ui::Component* owner, TF_Banco_Detalhe& banco) : TF_DetailGrid2(owner, "TF_TipoCodBar"), banco_(banco) {
    SetName("F_TipoCodBar");
    SetCaption("Tipo de CodBar");
    // The controls work straight on the bank form's current type row; there is no second copy of
    // it here.
    data::DataSource* ds = &banco.DS_TipoCodBar;
    edtCodigo = campo(this, "edtCodigo", this, ds, "ID_TIPO_CODBAR", "Código");
    edtCodigo->ReadOnly = true;
    edtCodigo->TabStop = false;
    edtCodigo->Color_ = ui::clMenu;
    edtDescricao = campo(this, "edtDescricao", this, ds, "DESCRICAO", "Descrição");
    chkPadrao = ui::make<ui::DBCheckBox>(this, "chkPadrao", this);
    chkPadrao->SetCaption("Padrão");
    chkPadrao->SetDataSource(ds);
    chkPadrao->SetDataField("CODIGO_BARRA_PADRAO");
    // The same 1 and 0 that ConfereTipoCodBar writes to the field before the post.
    chkPadrao->ValueChecked = "1";
    chkPadrao->ValueUnchecked = "0";
    // The handler sits on the bank form's query but reads this form's check box, so this form has
    // to exist whenever a type is posted.
    banco.Q_TipoCodBar.BeforePost = [this](data::DataSet& d) { ConfereTipoCodBar(d, chkPadrao->Checked()); };

    // Read from a view, which also supplies DESCRICAO_TIPO for the grouping; changes go to the
    // table through the statements of Upd_Config_Boleto. Ordering by kind first keeps the rows of
    // a group together.
    Q_Config_Boleto.SQL().SetText(
        "Select /*PRG# 3467*/ *\n  from Korva_Fin.v_Config_Boleto\n Where ID_TIPO_CODBAR = :ID_TIPO_CODBAR\n Order by Tipo, Ordem");
    Q_Config_Boleto.CachedUpdates = true;
    // The order of these names has to match the VALUES list below, position by position.
    const std::string colunas = "SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, CODIGO_BANCO, ORDEM, DESCRICAO, NOME_CAMPO, POSICAO, TAMANHO, TIPO";
    Upd_Config_Boleto.InsertSQL.SetText(
        "insert into Korva_Fin.Config_Boleto --PRG# 3467\n  (" + colunas +
        ")\nvalues\n  (:SEQUENCIAL_CONFIG_BOLETO, :ID_TIPO_CODBAR, :CODIGO_BANCO, :ORDEM, :DESCRICAO, :NOME_CAMPO, :POSICAO,"
        " :TAMANHO, :TIPO)");
    // The row is found by the key as it was read (OLD_), so the statement still finds it if the
    // key itself was changed.
    Upd_Config_Boleto.ModifySQL.SetText(
        "update Korva_Fin.Config_Boleto --PRG# 3467\nset\n  SEQUENCIAL_CONFIG_BOLETO = :SEQUENCIAL_CONFIG_BOLETO,\n"
        "  ID_TIPO_CODBAR = :ID_TIPO_CODBAR,\n  CODIGO_BANCO = :CODIGO_BANCO,\n  ORDEM = :ORDEM,\n  DESCRICAO = :DESCRICAO,\n"
        "  NOME_CAMPO = :NOME_CAMPO,\n  POSICAO = :POSICAO,\n  TAMANHO = :TAMANHO,\n  TIPO = :TIPO\nwhere\n"
        "  SEQUENCIAL_CONFIG_BOLETO = :OLD_SEQUENCIAL_CONFIG_BOLETO");
    Upd_Config_Boleto.DeleteSQL.SetText(
        "delete from Korva_Fin.Config_Boleto --PRG# 3467\nwhere\n  SEQUENCIAL_CONFIG_BOLETO = :OLD_SEQUENCIAL_CONFIG_BOLETO");
    Q_Config_Boleto.UpdateObject = &Upd_Config_Boleto;
    // A new field takes its type from the type row current at that moment, and
    // NovoCampoConfigBoleto then works out its order within that type.
    Q_Config_Boleto.AfterInsert = [this](data::DataSet& d) {
        const data::Field& id = banco_.Q_TipoCodBar.FieldByName("ID_TIPO_CODBAR");
        NovoCampoConfigBoleto(d, id.IsNull() ? 0 : id.AsFloat());
    };
    Q_Config_Boleto.BeforePost = [](data::DataSet& d) { ConfereCampoConfigBoleto(d); };

    GridCampos = ui::make<ui::DBGrid>(this, "GridCampos", this);
    GridCampos->SetDataSource(&DS_Config_Boleto);
    GridCampos->ReadOnly = true;
    GridCampos->Columns = {coluna("Ordem", "ORDEM"),        coluna("Campo", "NOME_CAMPO"),   coluna("Descrição Campo", "DESCRICAO"),
                           coluna("Posição", "POSICAO"),    coluna("Tamanho", "TAMANHO"),    coluna("Tipo", "DESCRICAO_TIPO", false)};
    // The fields are listed under their kind, the bar code's and the typeable line's.
    GridCampos->Columns.back().GroupIndex = 0;
    // The three buttons share one handler, which tells them apart by the sender, so they must
    // remain distinct controls.
    B_AdicionaCampo = botao(this, "B_AdicionaCampo", this, "Adiciona", [this](ui::Component* s) { ChamaCadastroConfigBoleto(s); });
    B_ModificaCampo = botao(this, "B_ModificaCampo", this, "Modifica", [this](ui::Component* s) { ChamaCadastroConfigBoleto(s); });
    B_ExcluiCampo = botao(this, "B_ExcluiCampo", this, "Exclui", [this](ui::Component* s) { ChamaCadastroConfigBoleto(s); });
    // One dialog is created with the form and used again for each add, change or delete.
    campo_ = ui::createForm<TF_Config_Boleto>(this, *this);
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

TF_TipoCodBar::~TF_TipoCodBar() = default;

// Closes before setting the key so that the open reads the layout of the current type afresh. A
// type without a key passes null, which matches no row and leaves the list empty. The cursor
// position is lost; callers that need it restore it themselves.
void TF_TipoCodBar::ReabreCampos() {
    const data::Field& id = banco_.Q_TipoCodBar.FieldByName("ID_TIPO_CODBAR");
    Q_Config_Boleto.Close();
    Q_Config_Boleto.ParamByName("ID_TIPO_CODBAR").SetValue(id.Value());
    Q_Config_Boleto.Open();
}

void TF_TipoCodBar::FormShow(ui::Component* Sender) {
    // Set before the inherited handler so that it is in place when that one runs.
    FirstTabField = edtDescricao;
    TF_DetailGrid2::FormShow(Sender);
    ReabreCampos();
    if (!Q_Config_Boleto.IsEmpty()) GridCampos->FullExpand();
}

void TF_TipoCodBar::ChamaCadastroConfigBoleto(ui::Component* Sender) {
    data::Query& tipo = banco_.Q_TipoCodBar;
    if (Sender == B_ExcluiCampo) {
        // An empty layout has no field to delete: nothing is asked.
        if (Q_Config_Boleto.Active() && !Q_Config_Boleto.IsEmpty()) campo_->ExcluiRegistro(Q_Config_Boleto);
        // After a delete, or when there was nothing to delete, the type goes back to editing so
        // the clerk can carry on with it.
        if (tipo.State() == data::DataSetState::Browse) tipo.Edit();
        return;
    }
    // A type being entered or changed is saved first, so its fields have a stored type to belong
    // to. The save ends the edit, which is why the next line starts it again.
    if (editando(tipo)) Grava();
    if (tipo.State() == data::DataSetState::Browse) tipo.Edit();
    // Remembered before the dialog because ReabreCampos loses the position. After an add the
    // cursor returns to the row that was current before, not to the new one; with an empty list
    // there is nothing to return to.
    const data::Variant atual = Q_Config_Boleto.Active() && !Q_Config_Boleto.IsEmpty()
                                    ? Q_Config_Boleto.FieldByName("SEQUENCIAL_CONFIG_BOLETO").Value()
                                    : data::Variant();
    if (!Q_Config_Boleto.Active()) ReabreCampos();
    if (Sender == B_AdicionaCampo) campo_->NovoRegistro(Q_Config_Boleto);
    else campo_->AlteraRegistro(Q_Config_Boleto);
    ReabreCampos();
    if (!atual.IsNull()) Q_Config_Boleto.Locate("SEQUENCIAL_CONFIG_BOLETO", atual);
}

// -- field dialog ------------------------------------------------------------------------------------

TF_Config_Boleto::TF_Config_Boleto(ui::Component* owner, TF_TipoCodBar& tipo) : TF_DetailGrid2(owner, "TF_Config_Boleto") {
    SetName("F_Config_Boleto");
    SetCaption("Detalhes Pagamento Eletrônico");
    data::DataSource* ds = &tipo.DS_Config_Boleto;
    edtOrdem = campo(this, "edtOrdem", this, ds, "ORDEM", "Ordem");
    edtCampo = campo(this, "edtCampo", this, ds, "NOME_CAMPO", "Campo");
    edtCampo->OnExit = [this](ui::Component* s) { edtCampoExit(s); };
    b_campo = botao(this, "b_campo", this, "", [this](ui::Component* s) { b_campoClick(s); });
    b_campo->Hint = "Pesquisa Proprietário";
    // VK_F1 + 2 is the F3 key, which does the same as the search button.
    edtCampo->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_F1 + 2) b_campo->Click();
    };
    edtDescricao = campo(this, "edtDescricao", this, ds, "DESCRICAO", "Descrição");
    edtPosicao = campo(this, "edtPosicao", this, ds, "POSICAO", "Posição");
    edtTamanho = campo(this, "edtTamanho", this, ds, "TAMANHO", "Tamanho");
    rgTipo = ui::make<ui::DBRadioGroup>(this, "rgTipo", this);
    rgTipo->SetCaption(" Tipo ");
    rgTipo->Items = {"Código Barra", "Linha Digitável"};
    // Paired with Items by position: "Código Barra" stores 0 and "Linha Digitável" stores 1. A new
    // row starts at 0 when its kind is empty.
    rgTipo->Values = {"0", "1"};
    rgTipo->SetDataSource(ds);
    rgTipo->SetDataField("TIPO");
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

void TF_Config_Boleto::FormShow(ui::Component* Sender) {
    FirstTabField = edtCampo;
    TF_DetailGrid2::FormShow(Sender);
}

void TF_Config_Boleto::edtCampoExit(ui::Component*) {
    // Outside an edit, leaving the field checks nothing and writes nothing. MainTable is tested
    // because the dialog exists before it is given a dataset.
    if (MainTable && editando(*MainTable)) SaidaNomeCampo(*MainTable);
}

void TF_Config_Boleto::b_campoClick(ui::Component*) {
    // With the focus on the field, leaving it afterwards runs edtCampoExit on the chosen name,
    // which can also fill the description.
    if (edtCampo->CanFocus()) edtCampo->SetFocus();
    // Same owner and table as in NomeCampoValido, so a name picked here passes that check.
    const data::Variant v = pesquisa(
        "SELECT /*PRG# 3496*/ COLUMN_NAME \"Nome do Campo\"\n  FROM ALL_TAB_COLUMNS\n"
        " WHERE OWNER = 'KORVA_FIN' AND TABLE_NAME = 'TITULO_PAGAR_MODALIDADE'",
        1, false);
    // A search that brings back nothing leaves the typed name as it was.
    if (!v.IsNull() && MainTable) MainTable->FieldByName("NOME_CAMPO").SetValue(v);
}

// -- copy dialog -------------------------------------------------------------------------------------

TF_Copia_Config_Boleto::TF_Copia_Config_Boleto(ui::Component* owner) : TFilter(owner, "TF_Copia_Config_Boleto") {
    SetName("F_Copia_Config_Boleto");
    SetCaption("Copiar Configuração do Boleto de um Banco para Outro");
    ui::make<ui::Label>(this, "Label1", this)->SetCaption("Banco Origem");
    L_BancoOrigem = ui::make<ui::Label>(this, "L_BancoOrigem", this);
    ui::make<ui::Label>(this, "Label2", this)->SetCaption("Tipo CodBar");
    L_TipoCodBarOrigem = ui::make<ui::Label>(this, "L_TipoCodBarOrigem", this);
    auto* Label3 = ui::make<ui::Label>(this, "Label3", this);
    Label3->SetCaption("Banco Destino");
    edtBanco = ui::make<ui::Edit>(this, "edtBanco", this);
    Label3->FocusControl = edtBanco;
    edtBanco->OnExit = [this](ui::Component* s) { edtBancoExit(s); };
    // Lets through digits and Backspace (8); setting the key to 0 discards it.
    edtBanco->OnKeyPress = [](ui::Component*, char& k) {
        if (k != 8 && (k < '0' || k > '9')) k = 0;
    };
    b_banco = botao(this, "b_banco", this, "", [this](ui::Component* s) { b_bancoClick(s); });
    edtBanco->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_F1 + 2) b_banco->Click();
    };
    L_BancoDestino = ui::make<ui::Label>(this, "L_BancoDestino", this);
    // Replaces the click handler of the inherited button, so the inherited action runs only when
    // B_OKClick below calls it.
    B_OK->OnClick = [this](ui::Component* s) { B_OKClick(s); };
}

// Shows the name of the typed bank for information only. An empty or unreadable code counts as 0
// and clears the label, as does a code no bank has; the refusal itself comes from CopiaTipoCodBar.
void TF_Copia_Config_Boleto::edtBancoExit(ui::Component*) {
    const double codigo = shell::TextoParaFloat(shell::AparaTexto(edtBanco->Text()), 0);
    if (codigo == 0) {
        L_BancoDestino->SetCaption("");
        return;
    }
    const data::Variant nome = shell::BuscaValorTabela("KORVA_FIN.Banco", "Nome", "codigo_banco", data::Variant(codigo));
    L_BancoDestino->SetCaption(nome.IsNull() ? "" : nome.AsString());
}

void TF_Copia_Config_Boleto::b_bancoClick(ui::Component* Sender) {
    const data::Variant v = pesquisa(
        "SELECT /*PRG #3564*/ Nome \"Nome\", codigo_banco \"Código\"\n  FROM KORVA_FIN.Banco\n WHERE nome like :wordsearch", 2,
        true);
    if (v.IsNull()) return;
    // The code may come back as text or as a number; a number is written without decimals, so 25
    // becomes "25".
    edtBanco->SetText(v.Type() == data::VarType::String ? v.AsString() : data::FormatFloat("0", v.AsFloat()));
    // Called by hand so that the name label follows the bank just chosen.
    edtBancoExit(Sender);
}

// A refused destination keeps the dialog open with the focus back on the bank. Whoever opens the
// dialog has to set idTipoCodBarOrigem first, since it starts at 0 and is passed on unchecked.
void TF_Copia_Config_Boleto::B_OKClick(ui::Component* Sender) {
    if (!CopiaTipoCodBar(idTipoCodBarOrigem, edtBanco->Text())) {
        if (edtBanco->CanFocus()) edtBanco->SetFocus();
        return;
    }
    TFilter::B_OKClick(Sender);
}

}  // namespace payables
