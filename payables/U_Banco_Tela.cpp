/*
 * Builds the screens for maintaining banks: a browse list, a record form with five tabs, a dialog
 * for statement mappings and one dialog class serving seven cheque elements. They share the browse
 * form's bank query, so the record form and cheque dialogs edit its current row directly and hand
 * nothing back. The three child lists hang on the bank's code and are reopened when the record
 * form is shown. Adding a child row first saves a pending bank and then puts it back into editing.
 * Rules and defaults come from the routines declared in U_Banco.h, called through dataset events.
 */
#include "payables/U_Banco_Tela.h"

#include <cctype>
#include <utility>

#include "payables/ControlesTela.h"
#include "payables/U_Banco.h"
#include "payables/U_TipoCodBar.h"
#include "payables/U_TipoCodBar_Tela.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace payables {

// Set when the browse form's create handler runs, not in its constructor. The cheque dialogs reach
// the bank row through this pointer, so it has to be set before one is built.
TF_Banco* F_Banco = nullptr;
TF_Banco_Detalhe* F_Banco_Detalhe = nullptr;

namespace {

using tela::botao;
using tela::campo;
using tela::coluna;
using tela::editando;

// A pop-up entry that clicks `botao` while the button is enabled.
void clicaBotao(ui::PopupMenu* menu, ui::Component* owner, const std::string& nome, const std::string& caption,
                const std::string& atalho, ui::SpeedButton* botao) {
    // The enabled state is tested at the moment of the click, so an entry follows its button
    // without any menu update. The button pointer is captured, which means the button must exist
    // before its entry and live as long as the menu.
    menu->AddItem(owner, nome, caption, atalho, [botao](ui::Component*) {
        if (botao->Enabled()) botao->Click();
    });
}

// The columns the register writes back; the others of the row are read only.
constexpr const char* kColunasGravadas[] = {
    "CODIGO_BANCO", "NOME", "HOME_PAGE", "BANCO_CORRESPONDENTE", "REMESSA_PAGAMENTO_ELETRONICO",
    "RETORNO_PAGAMENTO_ELETRONICO", "LEIAUTE_PAGFOR", "CODIGO_ISPB", "VERSAO_LEIAUTE_ARQUIVO_PAGFOR",
    "DENSIDADE_GRAVACAO_PAGFOR", "NUMERO_INICIAL_REMESSA_PAGFOR", "QUANTIDADE_LINHAS", "LARGURA",
    "DIGITO_IMPRESSORA_CHEQUE", "QUANTIDADE_CHEQUES", "IMPRESSAO_OITAVOS", "LINHA_VALOR", "COLUNA_VALOR",
    "LINHA_EXTENSO1", "COLUNA_EXTENSO1", "LINHA_EXTENSO2", "COLUNA_EXTENSO2", "LINHA_NOMINAL", "COLUNA_NOMINAL",
    "LINHA_DATA", "COLUNA_DATA", "LINHA_ANO", "COLUNA_ANO", "ANO_QUANTIDADE_CASAS", "LINHA_VENCIMENTO",
    "COLUNA_VENCIMENTO", "DESCRICAO_VENCIMENTO", "COLUNA_VALOR_CHEQUE2", "COLUNA_EXTENSO1_CHEQUE2",
    "COLUNA_EXTENSO2_CHEQUE2", "COLUNA_NOMINAL_CHEQUE2", "COLUNA_DATA_CHEQUE2", "COLUNA_ANO_CHEQUE2",
    "COLUNA_VALOR_CHEQUE3", "COLUNA_EXTENSO1_CHEQUE3", "COLUNA_EXTENSO2_CHEQUE3", "COLUNA_NOMINAL_CHEQUE3",
    "COLUNA_DATA_CHEQUE3", "COLUNA_ANO_CHEQUE3", "TIPO_NUMERACAO_BOLETO", "NUMERO_DOCUMENTO_BOLETO", "TAXA",
    "ENDERECO", "CIDADE", "CEP", "SEQUENCIAL_CONTA_GARANTIDA", "INCIDE_FLUXO", "SEQUENCIAL_CONTA_COBRANCA"};

// Gives the value expression for one column: "CEP" becomes ":CEP". The remittance number also gets
// an nvl, so a null that reaches the statement is stored as 1, the same default the before-post
// rule applies.
std::string valorGravado(const std::string& c) {
    return c == "NUMERO_INICIAL_REMESSA_PAGFOR" ? "nvl(:NUMERO_INICIAL_REMESSA_PAGFOR,1)" : ":" + c;
}

// One loop fills both lists, so the position of a column and of its value cannot drift apart. A
// column added to kColunasGravadas enters the insert and the update together, and must also be a
// field of the bank query.
std::string insereBanco() {
    std::string colunas, valores;
    for (const char* c : kColunasGravadas) {
        colunas += (colunas.empty() ? "" : ", ") + std::string(c);
        valores += (valores.empty() ? "" : ", ") + valorGravado(c);
    }
    return "insert into KORVA_FIN.BANCO\n  (" + colunas + ")\nvalues\n  (" + valores + ")";
}

// The row is found by the code it had when read, while CODIGO_BANCO is itself in the set list. A
// code changed from 12 to 15 therefore updates the row where the code is 12.
std::string modificaBanco() {
    std::string sets;
    for (const char* c : kColunasGravadas) sets += (sets.empty() ? "  " : ",\n  ") + std::string(c) + " = " + valorGravado(c);
    return "update KORVA_FIN.BANCO\nset\n" + sets + "\nwhere\n  CODIGO_BANCO = :OLD_CODIGO_BANCO";
}

// Common set-up of the lists: read-only, because rows are changed through the forms, and sorted by
// a click on a title. A caller may replace the title handler afterwards, as the browse form does.
ui::DBGrid* grade(ui::Component* owner, const std::string& nome, ui::Control* pai, data::DataSource* ds,
                  std::vector<ui::GridColumn> colunas) {
    auto* g = ui::make<ui::DBGrid>(owner, nome, pai);
    g->SetDataSource(ds);
    g->Columns = std::move(colunas);
    g->ReadOnly = true;
    g->OnTitleClick = [](ui::DBGrid& grid, const ui::GridColumn& c) { shell::forms::OrdenaGrid(grid, c); };
    return g;
}

// A null field reads as 0, so callers can compare or format the result without a null test. They
// cannot tell a stored 0 from a missing value.
double numero(const data::DataSet& d, const char* c) {
    const data::Field& f = d.FieldByName(c);
    return f.IsNull() ? 0 : f.AsFloat();
}

// The cached change of a product row goes to the database at once, in its own transaction when none
// is open, and the cache is emptied.
void aplicaJa(data::Query& q) {
    db::Session& s = q.Session();
    // Only a transaction started here is committed or rolled back here. One that was already open
    // stays under the control of whoever opened it.
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        q.ApplyUpdates();
        if (propria) s.commit();
    } catch (...) {
        if (propria) s.rollback();
        // The error goes on to the caller, and the CommitUpdates below is skipped, so the cached
        // change is not marked as written.
        throw;
    }
    // Runs after the database commit: emptying the cache earlier would lose the pending change if
    // the commit failed.
    q.CommitUpdates();
}

}  // namespace

// One row per printable cheque element: dialog class, button caption, dialog caption, line column
// and column column. The class text is the key by which a dialog finds its row. The order matters
// too, since the record form pairs the rows by index with its own button arrays.
const std::vector<PosicaoCheque>& PosicoesCheque() {
    static const std::vector<PosicaoCheque> p{
        {"TF_Detalhe_Banco_Cheque_Valores", "&R$ 1.234,78", "Detalhes do Valor...", "LINHA_VALOR", "COLUNA_VALOR"},
        {"TF_Detalhe_Banco_Cheque_Extenso", "(&Hum mil, Duzentos e trinta e quatro reais e Setenta e ",
         "Detalhes do Extenso 1...", "LINHA_EXTENSO1", "COLUNA_EXTENSO1"},
        {"TF_Detalhe_Banco_Cheque_Extenso2",
         "&Oito Centavos)*********************************************************************************",
         "Detalhes do Extenso 2...", "LINHA_EXTENSO2", "COLUNA_EXTENSO2"},
        {"TF_Detalhe_Banco_Cheque_Nominal", "No&me da Empresa", "Detalhes do Nominal...", "LINHA_NOMINAL", "COLUNA_NOMINAL"},
        {"TF_Detalhe_Banco_Cheque_Data", "C&idade, Dia de Mês ", "Detalhes da Cidade e Data...", "LINHA_DATA", "COLUNA_DATA"},
        {"TF_Detalhe_Banco_Cheque_Ano", "&Ano", "Detalhes do Ano...", "LINHA_ANO", "COLUNA_ANO"},
        {"TF_Detalhe_Banco_Cheque_Vencimento", "&Vencimento", "Detalhes Vencimento", "LINHA_VENCIMENTO", "COLUNA_VENCIMENTO"},
    };
    return p;
}

// -- browse form -------------------------------------------------------------------------------------

TF_Banco::TF_Banco(ui::Component* owner) : TF_EntryGrid2(owner, "TF_Banco") {
    SetName("F_Banco");
    SetCaption("Banco");
    // The (+) outer join keeps banks that have no checking account. The account number and name
    // are for reading only and are absent from kColunasGravadas.
    Q_Banco.SQL().SetText(
        "SELECT * FROM (\n"
        "SELECT /*PRG# 3466*/ B.*, C.NUMERO_CONTA, C.NOME NOME_CONTA_CORRENTE\n"
        "  FROM KORVA_FIN.BANCO B, KORVA_FIN.CONTA_CORRENTE C\n"
        " WHERE C.SEQUENCIAL_CONTA_CORRENTE(+) = B.SEQUENCIAL_CONTA_CORRENTE\n"
        " ORDER BY B.CODIGO_BANCO)");
    // Posted rows wait in the cache until updates are applied. Because the query joins two tables,
    // the insert, update and delete for BANCO are given explicitly in UpdateSQL1.
    Q_Banco.CachedUpdates = true;
    UpdateSQL1.InsertSQL.SetText(insereBanco());
    UpdateSQL1.ModifySQL.SetText(modificaBanco());
    UpdateSQL1.DeleteSQL.SetText("delete from KORVA_FIN.BANCO\nwhere\n  CODIGO_BANCO = :OLD_CODIGO_BANCO");
    Q_Banco.UpdateObject = &UpdateSQL1;
    // These two events apply the bank rules to the dataset itself, so they hold whichever form
    // inserts or posts the row.
    Q_Banco.AfterInsert = [](data::DataSet& d) { NovoBanco(d); };
    Q_Banco.BeforePost = [](data::DataSet& d) { BancoAntesDeGravar(d); };

    DBGrid1 = grade(this, "DBGrid1", this, &DS_Banco,
                    {coluna("Código", "CODIGO_BANCO"), coluna("Nome", "NOME"), coluna("Home Page", "HOME_PAGE")});
    // Replaces the plain sort that grade() installed, so a title click goes through this form's
    // own handler.
    DBGrid1->OnTitleClick = [this](ui::DBGrid& g, const ui::GridColumn& c) { OnCliqueTitulo(g, c); };
    DBGrid1->OnDblClick = [this](ui::Component* s) { B_AlteraClick(s); };
    Grid = DBGrid1;

    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Altera->OnClick = [this](ui::Component* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](ui::Component* s) { B_ExcluiClick(s); };
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnDestroy = [this](ui::Component* s) { FormDestroy(s); };
}

// The global is cleared only while it still points to this form. If a second browse form has taken
// it over, destroying the first must not wipe the newer pointer.
TF_Banco::~TF_Banco() {
    if (F_Banco == this) F_Banco = nullptr;
}

// The base handler runs first. The record form is created before the query opens, so its controls
// are already bound to DS_Banco when the rows arrive.
void TF_Banco::FormCreate(ui::Component* Sender) {
    TF_EntryGrid2::FormCreate(Sender);
    F_Banco = this;
    MainTable = &Q_Banco;
    // Taken before anything can alter the SQL, so this text is the query as the constructor wrote
    // it.
    SQL_INICIAL_Filtro = Q_Banco.SQL().Text();
    detalhe_ = ui::createForm<TF_Banco_Detalhe>(this, *this);
    Q_Banco.Open();
}

// The record form holds a reference to this form and must go while this one still exists. The
// pointer is then cleared, so a second run of the handler frees nothing.
void TF_Banco::FormDestroy(ui::Component* Sender) {
    TF_EntryGrid2::FormDestroy(Sender);
    if (detalhe_) {
        detalhe_->Free();
        detalhe_ = nullptr;
    }
}

void TF_Banco::B_NovoClick(ui::Component*) { detalhe_->NovoRegistro(Q_Banco); }

// The base handler runs before the current row is handed to the record form; an exception raised
// there, an abort included, stops the edit.
void TF_Banco::B_AlteraClick(ui::Component* Sender) {
    TF_EntryGrid2::B_AlteraClick(Sender);
    detalhe_->AlteraRegistro(Q_Banco);
}

void TF_Banco::B_ExcluiClick(ui::Component* Sender) {
    TF_EntryGrid2::B_ExcluiClick(Sender);
    // An empty list has no bank to delete: nothing is asked.
    if (!Q_Banco.Active() || Q_Banco.IsEmpty()) return;
    detalhe_->ExcluiRegistro(Q_Banco);
}

// Shows the browse form modally and returns once it is closed. The form has no owner, so it is
// freed here on both paths, and an error is passed on only after the form is gone.
void AbreCadastroBanco() {
    auto* f = ui::createForm<TF_Banco>(nullptr);
    try {
        f->ShowModal();
    } catch (...) {
        f->Free();
        throw;
    }
    f->Free();
}

// -- record form -------------------------------------------------------------------------------------

TF_Banco_Detalhe::TF_Banco_Detalhe(ui::Component* owner, TF_Banco& b) : TF_DetailGrid2(owner, "TF_Banco_Detalhe"), banco(b) {
    // Builds all controls, queries and child dialogs once; the form is then reused for one bank
    // after another. The bank query is not copied: banco is a reference, and every bank field is
    // bound to its DS_Banco.
    SetName("F_Banco_Detalhe");
    SetCaption("Detalhes do Banco");
    F_Banco_Detalhe = this;
    data::DataSource* ds = &banco.DS_Banco;
    DBEdit1 = campo(this, "DBEdit1", this, ds, "CODIGO_BANCO", "Banco");
    // Remembers the code as it stood on entry, for DBEdit1Exit to compare. With the query closed
    // the remembered text is empty.
    DBEdit1->OnEnter = [this](ui::Component*) {
        codigoAoEntrar_ = banco.Q_Banco.Active() ? banco.Q_Banco.FieldByName("CODIGO_BANCO").AsString() : std::string();
    };
    DBEdit1->OnExit = [this](ui::Component* s) { DBEdit1Exit(s); };
    DBEdit2 = campo(this, "DBEdit2", this, ds, "NOME", "Nome");
    DBEdit3 = campo(this, "DBEdit3", this, ds, "HOME_PAGE", "Página Web");
    DBCheckBox1 = ui::make<ui::DBCheckBox>(this, "DBCheckBox1", this);
    DBCheckBox1->SetCaption("Banco Correspondente");
    DBCheckBox1->SetDataSource(ds);
    DBCheckBox1->SetDataField("BANCO_CORRESPONDENTE");
    DBCheckBox1->ValueChecked = "1";
    DBCheckBox1->ValueUnchecked = "0";

    PageControl1 = ui::make<ui::PageControl>(this, "PageControl1", this);
    // The tabs appear in the order of these calls; the page control is the parent and this form
    // the owner.
    auto aba = [this](const std::string& nome, const std::string& caption) {
        auto* t = ui::make<ui::TabSheet>(this, nome, PageControl1);
        t->SetCaption(caption);
        return t;
    };
    TabPagamento = aba("TabPagamento", "Pagamento Eletrônico");
    TabCheque = aba("TabCheque", "Cheque");
    TabTipos = aba("TabTipos", "Tipos de Códigos de Barra");
    TabExtrato = aba("TabExtrato", "Extrato Bancário");
    TabProdutos = aba("TabProdutos", "Produtos Financeiros");

    // "Pagamento Eletrônico"
    edtRemessa = campo(this, "edtRemessa", TabPagamento, ds, "REMESSA_PAGAMENTO_ELETRONICO", "Gera Remessa");
    edtRemessa->CharCase_ = ui::ecLowerCase;
    edtRetorno = campo(this, "edtRetorno", TabPagamento, ds, "RETORNO_PAGAMENTO_ELETRONICO", "Processa Retorno");
    edtRetorno->CharCase_ = ui::ecLowerCase;
    auto* lblLeiaute = ui::make<ui::Label>(this, "lblLeiaute", TabPagamento);
    lblLeiaute->SetCaption("Leiaute");
    cbLeiaute = ui::make<ui::DBComboBox>(this, "cbLeiaute", TabPagamento);
    // Gives the label a target, since this list is made directly and not through campo().
    lblLeiaute->FocusControl = cbLeiaute;  // the label names the list beside it
    cbLeiaute->SetDataSource(ds);
    cbLeiaute->SetDataField("LEIAUTE_PAGFOR");
    cbLeiaute->Items = {"CNAB 240", "CNAB 320", "CNAB 400", "CNAB 500", "CNAB 600"};
    edtIspb = campo(this, "edtIspb", TabPagamento, ds, "CODIGO_ISPB", "Codigo ISPB");
    edtIspb->MaxLength = 8;
    // Lets through digits and backspace (code 8); setting the key to 0 discards it. The cast
    // matters because isdigit is undefined for negative values, which an accented letter can have
    // where char is signed.
    edtIspb->OnKeyPress = [](ui::Component*, char& k) {
        if (k != 8 && !std::isdigit(static_cast<unsigned char>(k))) k = 0;
    };
    edtVersao = campo(this, "edtVersao", TabPagamento, ds, "VERSAO_LEIAUTE_ARQUIVO_PAGFOR", "Versão Layout Arquivo");
    edtVersao->MaxLength = 3;
    edtVersao->CharCase_ = ui::ecLowerCase;
    edtDensidade = campo(this, "edtDensidade", TabPagamento, ds, "DENSIDADE_GRAVACAO_PAGFOR", "Densidade Gravação Remessa");
    edtDensidade->MaxLength = 5;
    edtDensidade->CharCase_ = ui::ecLowerCase;
    edtRemessaInicial =
        campo(this, "edtRemessaInicial", TabPagamento, ds, "NUMERO_INICIAL_REMESSA_PAGFOR", "Número Inícial Remessa");
    edtRemessaInicial->MaxLength = 5;
    edtRemessaInicial->CharCase_ = ui::ecUpperCase;

    // "Cheque": the drawing's buttons stand where their elements print.
    ui::make<ui::Label>(this, "lblPague", TabCheque)->SetCaption("Pague por este cheque");
    ui::make<ui::Label>(this, "lblNominal", TabCheque)->SetCaption("Nominal a");
    ui::make<ui::Label>(this, "lblAssinatura", TabCheque)->SetCaption("Assinatura");
    // Both arrays follow the row order of PosicoesCheque(): row 0 is the value, row 6 the due
    // date. The loop runs to the size of that table, so a new row there needs an entry in each
    // array, or the index passes their end.
    ui::SpeedButton** botoes[] = {&btnValor, &btnExtenso, &btnExtenso2, &btnNominal, &btnData, &btnAno, &btnVencimento};
    const char* nomes[] = {"btnValor", "btnExtenso", "btnExtenso2", "btnNominal", "btnData", "btnAno", "btnVencimento"};
    for (std::size_t i = 0; i < PosicoesCheque().size(); ++i) {
        // Copied into the handler by value, because the handler is called long after this loop
        // variable is gone.
        const std::string classe = PosicoesCheque()[i].classe;
        *botoes[i] = botao(this, nomes[i], TabCheque, PosicoesCheque()[i].botao,
                           [this, classe](ui::Component*) { AbreDialogoCheque(classe); });
    }
    edtLinhas = campo(this, "edtLinhas", TabCheque, ds, "QUANTIDADE_LINHAS", "Quantidade Linhas");
    edtLargura = campo(this, "edtLargura", TabCheque, ds, "LARGURA", "Largura");
    edtDigito = campo(this, "edtDigito", TabCheque, ds, "DIGITO_IMPRESSORA_CHEQUE", "Digito Impressora");
    edtQuantidadeCheques = campo(this, "edtQuantidadeCheques", TabCheque, ds, "QUANTIDADE_CHEQUES", "Quantidade Cheques");

    // "Tipos de Códigos de Barra"
    Q_TipoCodBar.SQL().SetText(
        "SELECT t.* --PRG# 3467\n  FROM KORVA_FIN.tipo_codbar t\n WHERE t.codigo_banco = :codigo_banco\n ORDER BY id_tipo_codbar");
    // Posted types stay in the cache until applied. The update and delete find the row by its old
    // identifier, so they still match if the identifier itself was changed.
    Q_TipoCodBar.CachedUpdates = true;
    Upd_TipoCodBar.InsertSQL.SetText(
        "insert into KORVA_FIN.tipo_codbar\n  (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO)\nvalues\n"
        "  (:ID_TIPO_CODBAR, :CODIGO_BANCO, :DESCRICAO, :CODIGO_BARRA_PADRAO)");
    Upd_TipoCodBar.ModifySQL.SetText(
        "update KORVA_FIN.tipo_codbar\nset\n  ID_TIPO_CODBAR = :ID_TIPO_CODBAR,\n  CODIGO_BANCO = :CODIGO_BANCO,\n"
        "  DESCRICAO = :DESCRICAO,\n  CODIGO_BARRA_PADRAO = :CODIGO_BARRA_PADRAO\nwhere\n  ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR");
    Upd_TipoCodBar.DeleteSQL.SetText("delete from KORVA_FIN.tipo_codbar\nwhere\n  ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR");
    Q_TipoCodBar.UpdateObject = &Upd_TipoCodBar;
    // A new type takes the code the bank row has at the moment of insertion, not the one it had
    // when the form was shown.
    Q_TipoCodBar.AfterInsert = [this](data::DataSet& d) { NovoTipoCodBar(d, CodigoBanco()); };
    GridTipos = grade(this, "GridTipos", TabTipos, &DS_TipoCodBar,
                      {coluna("Código", "ID_TIPO_CODBAR"), coluna("Descrição", "DESCRICAO")});
    // The bank's default type in blue; a selected row in white.
    GridTipos->OnCustomDrawCell = [this](ui::DBGrid&, ui::CellDraw& cell) {
        // Selection is decided first, so a selected default type is drawn white and not blue.
        if (cell.Selected) {
            cell.Font.color = ui::clWhite;
            return;
        }
        // The tests run left to right: a closed query is never asked for its record number or its
        // flag. A null flag counts as 0, so the type is not the default.
        const bool padrao = Q_TipoCodBar.Active() && Q_TipoCodBar.RecNo() == cell.Row &&
                            numero(Q_TipoCodBar, "CODIGO_BARRA_PADRAO") == 1;
        cell.Font.color = padrao ? ui::clBlue : ui::clBlack;
    };
    GridTipos->OnDblClick = [this](ui::Component* s) { B_ModificaTipoClick(s); };
    ui::make<ui::Label>(this, "lblPadrao", TabTipos)->SetCaption("Código de Barra Padrão");
    B_AdicionaTipo = botao(this, "B_AdicionaTipo", TabTipos, "Adiciona", [this](ui::Component* s) { B_AdicionaTipoClick(s); });
    B_ModificaTipo = botao(this, "B_ModificaTipo", TabTipos, "Modifica", [this](ui::Component* s) { B_ModificaTipoClick(s); });
    B_ExcluiTipo = botao(this, "B_ExcluiTipo", TabTipos, "Exclui", [this](ui::Component* s) { B_ExcluiTipoClick(s); });
    B_CopiaTipo = botao(this, "B_CopiaTipo", TabTipos, "&Copia", [this](ui::Component* s) { B_CopiaTipoClick(s); });
    PopupMenuTipos = ui::make<ui::PopupMenu>(this, "PopupMenuTipos");
    // The entries are added after the buttons because each one captures its button's pointer.
    clicaBotao(PopupMenuTipos, this, "AdicionaTipo1", "Adiciona", "Ins", B_AdicionaTipo);
    clicaBotao(PopupMenuTipos, this, "ModificaTipo1", "Modifica", "Alt+Enter", B_ModificaTipo);
    clicaBotao(PopupMenuTipos, this, "ExcluiTipo1", "Exclui", "Ctrl+Del", B_ExcluiTipo);
    // A caption of "-" draws a separator line.
    PopupMenuTipos->AddItem(this, "NTipos", "-");
    clicaBotao(PopupMenuTipos, this, "CopiaTipo1", "Cópia", "", B_CopiaTipo);
    GridTipos->PopupMenu = PopupMenuTipos;

    // "Extrato Bancário"
    Q_HistConcBanco.SQL().SetText(
        "SELECT /*PRG# 3467*/ H.*, HC.DESCRICAO DESC_HIST_CRE, HD.DESCRICAO DESC_HIST_DEB\n"
        "  FROM KORVA_FIN.HISTORICO_CONCILIACAO_EXTRATO H\n"
        "  LEFT JOIN KORVA_FIN.HISTORICO_BANCARIO HC ON HC.CODIGO_HISTORICO_BANCARIO = H.CODIGO_HISTORICO_BANCARIO\n"
        "  LEFT JOIN KORVA_FIN.HISTORICO_BANCARIO HD ON HD.CODIGO_HISTORICO_BANCARIO = H.CODIGO_HISTORICO_BANCARIO_DEB\n"
        " WHERE H.CODIGO_BANCO = :CODIGO_BANCO");
    // The left joins keep a mapping that has only a credit or only a debit history. The two
    // descriptions they bring are display fields and appear in none of the write statements below.
    Q_HistConcBanco.CachedUpdates = true;
    // Used for the insert's column list only. Its order must match the values list below, which is
    // written out separately.
    const std::string colunasExtrato =
        "ID_HISTOR_CONCILIACAO_EXTRATO, CODIGO_BANCO, HISTORICO_CORRESPONDENTE, CODIGO_HISTORICO_BANCARIO,"
        " CODIGO_HISTORICO_BANCARIO_DEB, ATUALIZA_EXTRATO, FORMA_BUSCA_HIST_BANCARIO";
    Upd_HistConcBanco.InsertSQL.SetText(
        "insert into KORVA_FIN.HISTORICO_CONCILIACAO_EXTRATO\n  (" + colunasExtrato +
        ")\nvalues\n  (:ID_HISTOR_CONCILIACAO_EXTRATO, :CODIGO_BANCO, :HISTORICO_CORRESPONDENTE, :CODIGO_HISTORICO_BANCARIO,"
        " :CODIGO_HISTORICO_BANCARIO_DEB, :ATUALIZA_EXTRATO, :FORMA_BUSCA_HIST_BANCARIO)");
    Upd_HistConcBanco.ModifySQL.SetText(
        "update KORVA_FIN.HISTORICO_CONCILIACAO_EXTRATO\nset\n"
        "  ID_HISTOR_CONCILIACAO_EXTRATO = :ID_HISTOR_CONCILIACAO_EXTRATO,\n  CODIGO_BANCO = :CODIGO_BANCO,\n"
        "  HISTORICO_CORRESPONDENTE = :HISTORICO_CORRESPONDENTE,\n  CODIGO_HISTORICO_BANCARIO = :CODIGO_HISTORICO_BANCARIO,\n"
        "  CODIGO_HISTORICO_BANCARIO_DEB = :CODIGO_HISTORICO_BANCARIO_DEB,\n  ATUALIZA_EXTRATO = :ATUALIZA_EXTRATO,\n"
        "  FORMA_BUSCA_HIST_BANCARIO = :FORMA_BUSCA_HIST_BANCARIO\nwhere\n"
        "  ID_HISTOR_CONCILIACAO_EXTRATO = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO");
    Upd_HistConcBanco.DeleteSQL.SetText(
        "delete from KORVA_FIN.HISTORICO_CONCILIACAO_EXTRATO\nwhere\n"
        "  ID_HISTOR_CONCILIACAO_EXTRATO = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO");
    Q_HistConcBanco.UpdateObject = &Upd_HistConcBanco;
    // Through these events a new mapping belongs to the current bank, and each post passes the
    // mapping check, however the post is started.
    Q_HistConcBanco.AfterInsert = [this](data::DataSet& d) { NovoHistoricoConciliacao(d, numero(banco.Q_Banco, "CODIGO_BANCO")); };
    Q_HistConcBanco.BeforePost = [](data::DataSet& d) { HistoricoConciliacaoAntesDeGravar(d); };
    GridExtrato = grade(this, "GridExtrato", TabExtrato, &DS_HistConcBanco,
                        {coluna("Descrição Extrato", "HISTORICO_CORRESPONDENTE"),
                         coluna("Histórico Crédito", "CODIGO_HISTORICO_BANCARIO"), coluna("Descrição", "DESC_HIST_CRE"),
                         coluna("Histórico Débito", "CODIGO_HISTORICO_BANCARIO_DEB"), coluna("Descrição", "DESC_HIST_DEB")});
    GridExtrato->OnDblClick = [this](ui::Component* s) { B_ModificaExtratoClick(s); };
    B_AdicionaExtrato =
        botao(this, "B_AdicionaExtrato", TabExtrato, "&Adiciona", [this](ui::Component* s) { B_AdicionaExtratoClick(s); });
    B_ModificaExtrato =
        botao(this, "B_ModificaExtrato", TabExtrato, "&Modifica", [this](ui::Component* s) { B_ModificaExtratoClick(s); });
    B_ExcluiExtrato = botao(this, "B_ExcluiExtrato", TabExtrato, "&Exclui", [this](ui::Component* s) { B_ExcluiExtratoClick(s); });
    PopupMenuExtrato = ui::make<ui::PopupMenu>(this, "PopupMenuExtrato");
    clicaBotao(PopupMenuExtrato, this, "AdicionaExtrato1", "Adiciona", "Ins", B_AdicionaExtrato);
    clicaBotao(PopupMenuExtrato, this, "ModificaExtrato1", "Modifica", "Alt+Enter", B_ModificaExtrato);
    clicaBotao(PopupMenuExtrato, this, "ExcluiExtrato1", "Exclui", "Ctrl+Del", B_ExcluiExtrato);
    GridExtrato->PopupMenu = PopupMenuExtrato;

    // "Produtos Financeiros"
    Q_ProdutoFinanceiro.SQL().SetText(
        "SELECT /*PRG# 3467*/ b.*, p.descricao\n  FROM KORVA_FIN.banco_produto_financeiro b, KORVA_FIN.produto_financeiro p\n"
        " WHERE p.id_produto_financeiro = b.id_produto_financeiro\n   AND b.codigo_banco = :CODIGO_BANCO");
    // The description comes from the product table, so it is left out of the insert. There is no
    // update statement because a product link is only added or removed here, never edited.
    Q_ProdutoFinanceiro.CachedUpdates = true;
    Upd_ProdutoFinanceiro.InsertSQL.SetText(
        "insert into KORVA_FIN.banco_produto_financeiro\n  (ID_BANCO_PRODUTO_FINANCEIRO, ID_PRODUTO_FINANCEIRO, CODIGO_BANCO)\n"
        "values\n  (:ID_BANCO_PRODUTO_FINANCEIRO, :ID_PRODUTO_FINANCEIRO, :CODIGO_BANCO)");
    Upd_ProdutoFinanceiro.DeleteSQL.SetText(
        "delete from KORVA_FIN.banco_produto_financeiro\nwhere\n  ID_BANCO_PRODUTO_FINANCEIRO = :OLD_ID_BANCO_PRODUTO_FINANCEIRO");
    Q_ProdutoFinanceiro.UpdateObject = &Upd_ProdutoFinanceiro;
    GridProdutos = grade(this, "GridProdutos", TabProdutos, &DS_ProdutoFinanceiro,
                         {coluna("Código", "ID_PRODUTO_FINANCEIRO"), coluna("Descrição", "DESCRICAO")});
    B_AdicionaProduto =
        botao(this, "B_AdicionaProduto", TabProdutos, "Adiciona", [this](ui::Component* s) { B_AdicionaProdutoClick(s); });
    B_ExcluiProduto = botao(this, "B_ExcluiProduto", TabProdutos, "Exclui", [this](ui::Component* s) { B_ExcluiProdutoClick(s); });

    // Created once with this form as owner and reused for each record. Both receive this form by
    // reference and so must not outlive it.
    tipo_ = ui::createForm<TF_TipoCodBar>(this, *this);
    extrato_ = ui::createForm<TF_Banco_Detalhe_Extrato_Bancario>(this, *this);
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

// As with the browse form, the global is cleared only if it still names this instance.
TF_Banco_Detalhe::~TF_Banco_Detalhe() {
    if (F_Banco_Detalhe == this) F_Banco_Detalhe = nullptr;
}

// A bank whose code is still empty yields 0, which the child queries then use as their filter.
double TF_Banco_Detalhe::CodigoBanco() const { return numero(banco.Q_Banco, "CODIGO_BANCO"); }

// Points the three child lists at the current bank. Each query is closed before its parameter
// changes and opened after, so the rows on screen always belong to one code.
void TF_Banco_Detalhe::ReabreFilhos() {
    const double codigo = CodigoBanco();
    for (data::Query* q : {&Q_TipoCodBar, &Q_ProdutoFinanceiro, &Q_HistConcBanco}) {
        q->Close();
        // The type query names its parameter in lower case and the other two in upper case. Both
        // spellings are tried and one that is not found is skipped, so a single loop serves all
        // three.
        for (const char* p : {"codigo_banco", "CODIGO_BANCO"})
            if (data::Param* prm = q->GetParams().FindParam(p)) prm->SetAsFloat(codigo);
        q->Open();
    }
}

// The first field is set before the base handler runs, so that handler can use it. The child lists
// are reopened on each showing because the form is reused: after bank 12, bank 15 must not show
// the types of 12.
void TF_Banco_Detalhe::FormShow(ui::Component* Sender) {
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow(Sender);
    ReabreFilhos();
    const bool inserindo = banco.Q_Banco.State() == data::DataSetState::Insert;
    // While inserting, the homologation query is skipped and the fields are open. For a stored
    // bank, one homologated slip is enough to make code and name read-only.
    HabilitaIdentificacaoBanco(*DBEdit1, *DBEdit2, *DBCheckBox1, inserindo || !ExisteHomologacaoBoletoBanco(CodigoBanco()));
}

// Runs the code rule only if the code really changed. Entering with 12 and leaving with 12 returns
// early, so a name or page typed but not yet saved is not replaced by the stored one; leaving with
// 15 looks that code up.
void TF_Banco_Detalhe::DBEdit1Exit(ui::Component*) {
    // Takes the remembered code and clears it in one step, so it serves a single exit. An exit
    // with no remembered entry counts as a change.
    const std::optional<std::string> entrou = std::exchange(codigoAoEntrar_, std::nullopt);
    if (!editando(banco.Q_Banco)) return;
    if (entrou && *entrou == banco.Q_Banco.FieldByName("CODIGO_BANCO").AsString()) return;
    SaidaCodigoBanco(banco.Q_Banco);
}

// Called before work on child rows, which carry the bank's code. A bank being inserted or edited
// goes through Grava first, and an exception there stops the caller before it touches a child. The
// row is then put back into editing, so the form goes on as before.
void TF_Banco_Detalhe::GravaBancoPendente() {
    data::Query& b = banco.Q_Banco;
    if (editando(b)) Grava();
    if (b.State() == data::DataSetState::Browse) b.Edit();
}

// Creates a fresh dialog for each click and frees it on both paths. The dialog's fields are bound
// to the bank row, so there is no result to read after it closes.
void TF_Banco_Detalhe::AbreDialogoCheque(const std::string& classe) {
    auto* d = ui::createForm<TF_Detalhe_Banco_Cheque>(this, classe);
    try {
        d->ShowModal();
    } catch (...) {
        d->Free();
        throw;
    }
    d->Free();
}

void TF_Banco_Detalhe::B_AdicionaExtratoClick(ui::Component*) {
    GravaBancoPendente();
    extrato_->NovoRegistro(Q_HistConcBanco);
}

void TF_Banco_Detalhe::B_ModificaExtratoClick(ui::Component*) {
    GravaBancoPendente();
    extrato_->AlteraRegistro(Q_HistConcBanco);
}

// The bank is saved before the list is checked, so a pending bank is stored even when there is no
// mapping to delete.
void TF_Banco_Detalhe::B_ExcluiExtratoClick(ui::Component*) {
    GravaBancoPendente();
    if (!Q_HistConcBanco.Active() || Q_HistConcBanco.IsEmpty()) return;
    extrato_->ExcluiRegistro(Q_HistConcBanco);
}

// Links a product to the bank without a dialog of its own: the search returns a product, a row is
// filled from it, and the row is written at once instead of waiting for the next save of the bank.
void TF_Banco_Detalhe::B_AdicionaProdutoClick(ui::Component*) {
    GravaBancoPendente();
    // The search form is shared by the program; while it does not exist the click ends here, with
    // the bank already saved.
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    const double codigo = CodigoBanco();
    const data::Variant v = p->Open(SqlProdutosDisponiveis(codigo), 1, 2, 3, shell::forms::pgWordSearch);
    // No product chosen: nothing has been appended yet, so nothing has to be undone.
    if (v.IsNull()) return;
    Q_ProdutoFinanceiro.Append();
    // The key is taken from the database sequence before the post, so the cached row is already
    // complete when it is inserted.
    Q_ProdutoFinanceiro.FieldByName("ID_BANCO_PRODUTO_FINANCEIRO")
        .SetAsFloat(shell::ProximoSequencial("KORVA_FIN.SQ_BANCO_PRODUTO_FINANCEIRO"));
    Q_ProdutoFinanceiro.FieldByName("CODIGO_BANCO").SetAsFloat(codigo);
    Q_ProdutoFinanceiro.FieldByName("ID_PRODUTO_FINANCEIRO").SetValue(v);
    // The insert statement does not store the description. It is filled in so that the grid shows
    // the product's name without reopening the query.
    Q_ProdutoFinanceiro.FieldByName("DESCRICAO")
        .SetValue(shell::BuscaValorTabela("KORVA_FIN.PRODUTO_FINANCEIRO", "DESCRICAO", "ID_PRODUTO_FINANCEIRO", v));
    Q_ProdutoFinanceiro.Post();
    aplicaJa(Q_ProdutoFinanceiro);
}

// Unlike adding, this does not save a pending bank; it only makes sure the bank is in editing.
// That happens before the question, so answering no still leaves the bank in edit state.
void TF_Banco_Detalhe::B_ExcluiProdutoClick(ui::Component*) {
    if (banco.Q_Banco.State() == data::DataSetState::Browse) banco.Q_Banco.Edit();
    if (!Q_ProdutoFinanceiro.Active() || Q_ProdutoFinanceiro.IsEmpty()) return;
    // Any answer other than yes, closing the box included, keeps the row.
    if (ui::MessageDlg("Deseja excluir o registro ?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes) return;
    Q_ProdutoFinanceiro.Delete();
    aplicaJa(Q_ProdutoFinanceiro);
}

// The bank is saved first, and the button is tested afterwards, so its state is read as it stands
// once the save is done.
void TF_Banco_Detalhe::B_AdicionaTipoClick(ui::Component*) {
    GravaBancoPendente();
    if (B_AdicionaTipo->Enabled() && B_AdicionaTipo->Visible()) tipo_->NovoRegistro(Q_TipoCodBar);
}

// A double click on the grid calls this method without going through the button. The test on the
// button is what stops that path when editing is disabled or hidden.
void TF_Banco_Detalhe::B_ModificaTipoClick(ui::Component*) {
    GravaBancoPendente();
    if (B_ModificaTipo->Enabled() && B_ModificaTipo->Visible()) tipo_->AlteraRegistro(Q_TipoCodBar);
}

// Here the button is tested before anything else, and a pending bank is not saved first.
void TF_Banco_Detalhe::B_ExcluiTipoClick(ui::Component*) {
    if (!B_ExcluiTipo->Enabled() || !B_ExcluiTipo->Visible()) return;
    // Fields and type go together, or neither.
    if (ExcluiTipoCodBar(Q_TipoCodBar)) {
        // Reopening reads the list again with the bank code ReabreFilhos set; if nothing was
        // deleted the list and its current row stay as they are.
        Q_TipoCodBar.Close();
        Q_TipoCodBar.Open();
    }
    if (banco.Q_Banco.State() == data::DataSetState::Browse) banco.Q_Banco.Edit();
}

// Copies the current type through a dialog that is told the source bank and type beforehand. An
// empty or closed list gives a warning and ends the method.
void TF_Banco_Detalhe::B_CopiaTipoClick(ui::Component*) {
    if (!Q_TipoCodBar.Active() || Q_TipoCodBar.IsEmpty()) {
        ui::MessageDlgCaption(".:: Advertência ::.", "Não foi encontrado nenhum \"Tipo de CodBar\" para ser copiado!",
                              ui::mtWarning, {ui::mbOK});
        return;
    }
    // Kept as a value because closing the query below loses the current row; it is used to find
    // the row again.
    const data::Variant atual = Q_TipoCodBar.FieldByName("ID_TIPO_CODBAR").Value();
    auto* d = ui::createForm<TF_Copia_Config_Boleto>(this);
    d->codigoBancoOrigem = CodigoBanco();
    d->idTipoCodBarOrigem = numero(Q_TipoCodBar, "ID_TIPO_CODBAR");
    const data::Field& nome = banco.Q_Banco.FieldByName("NOME");
    // The format "0" shows the code without decimals: bank 12 gives "12 - " followed by its name.
    // A null name leaves just "12 - ".
    d->L_BancoOrigem->SetCaption(data::FormatFloat("0", d->codigoBancoOrigem) + " - " + (nome.IsNull() ? "" : nome.AsString()));
    const data::Field& descricao = Q_TipoCodBar.FieldByName("DESCRICAO");
    d->L_TipoCodBarOrigem->SetCaption(data::FormatFloat("0", d->idTipoCodBarOrigem) + " - " +
                                      (descricao.IsNull() ? "" : descricao.AsString()));
    try {
        d->ShowModal();
    } catch (...) {
        d->Free();
        throw;
    }
    d->Free();
    // The list is read again however the dialog was closed, so a copy made into this same bank
    // shows up, and the cursor then returns to the source type.
    Q_TipoCodBar.Close();
    Q_TipoCodBar.Open();
    Q_TipoCodBar.Locate("ID_TIPO_CODBAR", atual);
}

// -- statement-history dialog ------------------------------------------------------------------------

TF_Banco_Detalhe_Extrato_Bancario::TF_Banco_Detalhe_Extrato_Bancario(ui::Component* owner, TF_Banco_Detalhe& detalhe)
    : TF_DetailGrid2(owner, "TF_Banco_Detalhe_Extrato_Bancario") {
    // The controls are bound to the record form's mapping query, so what is typed here goes into
    // that query's current row. The description fields are display only and are filled by the exit
    // handlers of the two codes.
    SetName("F_Banco_Detalhe_Extrato_Bancario");
    SetCaption("Banco Extrato Bancário");
    data::DataSource* ds = &detalhe.DS_HistConcBanco;
    edtDescricao = campo(this, "edtDescricao", this, ds, "HISTORICO_CORRESPONDENTE", "Descrição");
    edtDescricao->CharCase_ = ui::ecUpperCase;
    edtCredito = campo(this, "edtCredito", this, ds, "CODIGO_HISTORICO_BANCARIO", "Histórico Bancário Crédito");
    edtCredito->OnExit = [this](ui::Component* s) { CreditoExit(s); };
    b_credito = botao(this, "b_credito", this, "", [this](ui::Component* s) { b_creditoClick(s); });
    txtCredito = ui::make<ui::DBText>(this, "txtCredito", this);
    txtCredito->SetDataSource(ds);
    txtCredito->SetDataField("DESC_HIST_CRE");
    edtDebito = campo(this, "edtDebito", this, ds, "CODIGO_HISTORICO_BANCARIO_DEB", "Histórico Bancário Débito");
    edtDebito->OnExit = [this](ui::Component* s) { DebitoExit(s); };
    b_debito = botao(this, "b_debito", this, "", [this](ui::Component* s) { b_debitoClick(s); });
    txtDebito = ui::make<ui::DBText>(this, "txtDebito", this);
    txtDebito->SetDataSource(ds);
    txtDebito->SetDataField("DESC_HIST_DEB");
    // Gives both code fields the same key: VK_F1 + 2 is F3, which clicks the search button beside
    // the field. Each handler keeps its own copy of the button pointer, since the pair list ends
    // with the loop.
    for (const auto& par : {std::pair{edtCredito, b_credito}, std::pair{edtDebito, b_debito}})
        par.first->OnKeyDown = [b = par.second](ui::Component*, int& k, unsigned) {
            if (k == ui::VK_F1 + 2) b->Click();
        };
    chkAtualiza = ui::make<ui::DBCheckBox>(this, "chkAtualiza", this);
    chkAtualiza->SetCaption("Atualiza Extrato");
    chkAtualiza->SetDataSource(ds);
    chkAtualiza->SetDataField("ATUALIZA_EXTRATO");
    chkAtualiza->ValueChecked = "1";
    chkAtualiza->ValueUnchecked = "0";
    rgFormaBusca = ui::make<ui::DBRadioGroup>(this, "rgFormaBusca", this);
    rgFormaBusca->SetCaption("Forma Busca");
    rgFormaBusca->LabelCaption = "Forma Busca";  // the group's own frame names it
    rgFormaBusca->Items = {"Texto Exato", "Texto Iniciado Por"};
    // Matched to Items by position: "Texto Exato" stores "0" and "Texto Iniciado Por" stores "1".
    rgFormaBusca->Values = {"0", "1"};
    rgFormaBusca->SetDataSource(ds);
    rgFormaBusca->SetDataField("FORMA_BUSCA_HIST_BANCARIO");
    OnShow = [this](ui::Component* s) { FormShow(s); };
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
}

// As in the record form, the first field is set before the base handler runs.
void TF_Banco_Detalhe_Extrato_Bancario::FormShow(ui::Component* Sender) {
    FirstTabField = edtDescricao;
    TF_DetailGrid2::FormShow(Sender);
}

// After the base handler has done its work, the cursor goes back to the description, so several
// mappings can be typed in a row.
void TF_Banco_Detalhe_Extrato_Bancario::B_NovoClick(ui::Component* Sender) {
    TF_DetailGrid2::B_NovoClick(Sender);
    if (edtDescricao->CanFocus()) edtDescricao->SetFocus();
}

// Checks the code and fills its description. If the rule aborts, its message has already been
// shown; the focus returns to the code and the abort is raised again, so whatever caused the exit
// stops too. Other errors pass through without moving the focus.
void TF_Banco_Detalhe_Extrato_Bancario::Saida(char tipo, ui::DBEdit* codigo) {
    if (!MainTable) return;
    try {
        SaidaHistoricoBancario(*MainTable, tipo);
    } catch (const ui::EAbort&) {
        if (codigo->CanFocus()) codigo->SetFocus();
        throw;
    }
}

void TF_Banco_Detalhe_Extrato_Bancario::CreditoExit(ui::Component*) { Saida('C', edtCredito); }
void TF_Banco_Detalhe_Extrato_Bancario::DebitoExit(ui::Component*) { Saida('D', edtDebito); }

// Lets the user pick a history for one side, 'C' or 'D'. The list holds only histories whose
// species has that type, the same condition SaidaHistoricoBancario checks when the code is left.
void TF_Banco_Detalhe_Extrato_Bancario::Pesquisa(char tipo) {
    ui::DBEdit* codigo = tipo == 'C' ? edtCredito : edtDebito;
    if (codigo->CanFocus()) codigo->SetFocus();
    if (!MainTable) return;
    const data::Variant v = tela::pesquisa(
        "SELECT hb.DESCRICAO \"Descrição\", hb.CODIGO_HISTORICO_BANCARIO \"Código\"\n"
        "  FROM KORVA_FIN.historico_bancario hb, KORVA_FIN.especie_movimento esp\n"
        " WHERE esp.codigo_especie_movimento = hb.codigo_especie_movimento\n"
        "   and hb.DESCRICAO like :WordSearch\n"
        "   and esp.tipo = '" + std::string(1, tipo) + "'",
        2, true);
    // Nothing chosen: the code already in the row is kept.
    if (v.IsNull()) return;
    MainTable->FieldByName(tipo == 'C' ? "CODIGO_HISTORICO_BANCARIO" : "CODIGO_HISTORICO_BANCARIO_DEB").SetValue(v);
    // Setting the field from code does not leave the edit, so the exit rule is called directly;
    // without it the description would still be that of the previous code.
    Saida(tipo, codigo);
}

void TF_Banco_Detalhe_Extrato_Bancario::b_creditoClick(ui::Component*) { Pesquisa('C'); }
void TF_Banco_Detalhe_Extrato_Bancario::b_debitoClick(ui::Component*) { Pesquisa('D'); }

// -- cheque-position dialogs -------------------------------------------------------------------------

TF_Detalhe_Banco_Cheque::TF_Detalhe_Banco_Cheque(ui::Component* owner, const std::string& classe)
    : TF_Single_Form(owner, classe) {
    // Finds the element's row by class text; that row supplies the caption and the two bound
    // columns, so one class serves every cheque element.
    const PosicaoCheque* p = nullptr;
    for (const PosicaoCheque& c : PosicoesCheque())
        if (classe == c.classe) p = &c;
    // Raised before any control is made. A new kind of dialog needs a row in PosicoesCheque()
    // first.
    if (!p) throw ui::Error("Diálogo de cheque desconhecido: " + classe);
    // Dropping the first two characters turns "TF_Detalhe_Banco_Cheque_Ano" into the form name
    // "F_Detalhe_Banco_Cheque_Ano".
    SetName("F" + classe.substr(2));
    SetCaption(p->caption);
    // The bank row is reached through the global browse form, not through the owner. Without a
    // browse form the source is null and the fields are bound to no data.
    data::DataSource* ds = F_Banco ? &F_Banco->DS_Banco : nullptr;
    edtLinha = campo(this, "edtLinha", this, ds, p->linha, "Linha");
    edtColuna = campo(this, "edtColuna", this, ds, p->coluna, "Coluna");
    // Only the year dialog offers the number of digits. In the others cbCasas is not created, and
    // FormShow uses that to decide whether there is a list to open.
    if (classe == "TF_Detalhe_Banco_Cheque_Ano") {
        auto* lblCasas = ui::make<ui::Label>(this, "lblCasas", this);
        lblCasas->SetCaption("Qtd. Caracteres");
        // The two choices come from DUAL, not from a table. The list shows the text, while the
        // number 4 or 2 goes into ANO_QUANTIDADE_CASAS.
        Q_Casas.SQL().SetText("SELECT 4 CASAS, '4 - AAAA' DESCRICAO FROM DUAL\n"
                              "UNION ALL\nSELECT 2 CASAS, '2 - AA' DESCRICAO FROM DUAL");
        cbCasas = ui::make<ui::DBLookupComboBox>(this, "cbCasas", this);
        cbCasas->SetListSource(&DS_Casas);
        cbCasas->SetKeyField("CASAS");
        cbCasas->SetListField("DESCRICAO");
        cbCasas->SetDataSource(ds);
        cbCasas->SetDataField("ANO_QUANTIDADE_CASAS");
        lblCasas->FocusControl = cbCasas;
    }
    // The due-date dialog gets an extra description field and does not install FormShow, so the
    // line field is not focused by this class.
    if (classe == "TF_Detalhe_Banco_Cheque_Vencimento") {
        edtDescricao = campo(this, "edtDescricao", this, ds, "DESCRICAO_VENCIMENTO", "Descrição");
    } else {
        OnShow = [this](ui::Component* s) { FormShow(s); };
    }
    B_Sair->OnClick = [this](ui::Component* s) { B_SairClick(s); };
}

// The year list is closed and reopened on each showing, so its choices are loaded before the user
// reaches the field.
void TF_Detalhe_Banco_Cheque::FormShow(ui::Component*) {
    if (cbCasas) {
        Q_Casas.Close();
        Q_Casas.Open();
    }
    if (edtLinha->CanFocus()) edtLinha->SetFocus();
}

// Runs the active control's exit by hand, then clears it, and only then lets the base handler
// close the form. The order matters: once the form is closing, it is too late to take in what was
// typed.
void TF_Detalhe_Banco_Cheque::B_SairClick(ui::Component* Sender) {
    // The value being typed reaches the row before the dialog closes.
    if (ui::Control* ativo = ActiveControl()) ativo->DoExit();
    SetActiveControl(nullptr);
    TF_Single_Form::B_SairClick(Sender);
}

}  // namespace payables
