/*
 * Lets the user choose a document model, builds entry controls for its parameters from database
 * rows, and previews or prints the model as a report or an Office document. Leaving the model
 * field rebuilds the controls; they carry the parameters' names, and later steps find them by
 * name. Executa reads the model row and branches on its TIPO. For a report, the model's SQL
 * commands become query, data source and pipeline components, the template is loaded and the
 * controls' values go into the command parameters. SemTela fills the same controls from a caller's
 * parameters and then takes the same path.
 */
#include "edoc/dialogs/U_ImprimeDocumento.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "edoc/dialogs/ModeloOffice.h"
#include "edoc/shipment/Expedicao.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/print/PrinterChoice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/sys/Clock.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/ClausulasSql.h"
#include "platform/ui/Screen.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "shell/forms/U_Preview.h"

namespace edoc::dialogs {

// Set by the constructor and cleared by the destructor. While it is set, this form owns the
// RBqry_, RBds_ and RBpp_ components, whichever instance does the work.
TF_ImprimeDocumento* F_ImprimeDocumento = nullptr;

namespace {

db::Session& banco() { return db::database("Data_Base"); }

constexpr const char* kAviso = ".:: Advertência ::.";
// Virtual key code of F3, which EncaminhaF3 turns into a click on the parameter's search button.
constexpr int kF3 = 114;

std::string maiusculas(const std::string& s) { return shell::forms::Maiusculas(s); }

std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    // Text made up of blanks alone ends here; past this point the last non-blank is sure to exist.
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The model code as a number; 0 when it is not one.
double numeroOuZero(const std::string& texto) {
    auto v = data::TryStrToFloat(trim(texto));
    return v ? *v : 0;
}

// SQL text of a value the code itself holds (the database user), quotes doubled.
std::string literal(const std::string& s) {
    // For example, O'X becomes 'O''X', so the quote stays inside the SQL text.
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}

// The condition that keeps the models of the folders whose document group lists the database user.
std::string condicaoAcesso(const std::string& alias) {
    // The alias comes with its dot: "M." gives M.ID_GRUPO_DOCUMENTO_PASTA, and an empty one leaves
    // the column bare for a query on the model table alone.
    return alias + "ID_GRUPO_DOCUMENTO_PASTA IN (SELECT GP.ID_GRUPO_DOCUMENTO_PASTA FROM KORVA.GRUPO_DOCUMENTO_PASTA GP,"
                   " KORVA.GRUPO_DOCUMENTO_USUARIO GU WHERE GU.ID_GRUPO_DOCUMENTO = GP.ID_GRUPO_DOCUMENTO AND GU.USUARIO LIKE " +
           literal(trim(shell::UsuarioBanco())) + ")";
}

std::string textoCampo(const data::DataSet& q, const char* campo) {
    // A column the query does not have and a null column both give an empty text, so callers need
    // no check of their own.
    const data::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsString() : "";
}
int inteiroCampo(const data::DataSet& q, const char* campo) {
    // Fractions are cut off; a missing or null column counts as 0.
    const data::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? int(f->AsFloat()) : 0;
}


// The focus back to a control, when the form is on the screen (a caller's run has none).
void foca(ui::Control* c) {
    if (c && c->CanFocus()) {
        // A refused focus must not break the action that asked for it, so the platform's error is
        // swallowed here.
        try {
            c->SetFocus();
        } catch (const ui::Error&) {
        }
    }
}

struct DadosParametro {
    std::string tipo, label;
    bool achado = false;
};

// The TIPO and LABEL of the model's parameter of that name.
DadosParametro dadosParametro(double idModelo, const std::string& nome) {
    // Names are compared in capitals on both sides, so a command may write :Cliente for a
    // parameter stored as CLIENTE.
    const db::ResultSet r = banco().query(
        "SELECT TIPO, LABEL FROM KORVA.MODELO_DOCUMENTO_PARAMETRO WHERE ID_MODELO_DOCUMENTO = :ID AND UPPER(NOME) = :NOME",
        {{"ID", idModelo}, {"NOME", maiusculas(nome)}});
    if (r.empty()) return {};
    // A parameter without a LABEL is shown under its own name in messages. With no row at all, the
    // type and label come back empty.
    return {r.at(0, "TIPO").isNull() ? "" : r.at(0, "TIPO").asString(),
            r.at(0, "LABEL").isNull() ? nome : r.at(0, "LABEL").asString(), true};
}

// A "Numérico" text as a number; a text that is no number is refused with a message.
double numeroDoParametro(const std::string& texto, const std::string& label) {
    if (auto v = data::TryStrToFloat(trim(texto))) return *v;
    ui::MessageBox("O valor \"" + texto + "\" informado em " + label + " não é um número válido!", kAviso,
                   ui::MB_OK | ui::MB_ICONWARNING);
    // Abort leaves by exception, which ends the whole action under way; that is why no value is
    // returned after it.
    ui::Abort();
}

}  // namespace

TF_ImprimeDocumento::TF_ImprimeDocumento(ui::Component* owner) : TF_Print_Form5(owner, "TF_ImprimeDocumento") {
    SetName("F_ImprimeDocumento");
    SetCaption("Impressão de Documentos");
    // Starting heights, 145 for the window and 25 for the parameter box; LimpaParametros goes back
    // to the same two values, so they must change together.
    Height = 145;
    lblTitDocumento = ui::make<ui::Label>(this, "lblTitDocumento", this);
    lblTitDocumento->SetCaption("Documento");
    edtDocumento = ui::make<ui::Edit>(this, "edtDocumento", this);
    edtDocumento->Width = 56;
    edtDocumento->TabStop = true;
    lblTitDocumento->FocusControl = edtDocumento;
    btnDocumento = ui::make<ui::SpeedButton>(this, "btnDocumento", this);
    lblDocumento = ui::make<ui::Label>(this, "lblDocumento", this);
    lblDocumento->SetCaption("<Nenhum>");
    lblDocumento->Font_.color = ui::clNavy;
    lblDocumento->Font_.bold = true;
    gbParametros = ui::make<ui::GroupBox>(this, "gbParametros", this);
    gbParametros->SetCaption("Parâmetros");
    gbParametros->Font_.bold = true;
    gbParametros->Height = 25;

    // Internal parameters get no control; a null PARAMETRO_INTERNO counts as 0, so such a
    // parameter is shown. ORDEM decides the order of the rows on the form.
    qryParametros.SQL().SetText(
        "SELECT M.TIPO TIPO_MODELO, P.* FROM KORVA.MODELO_DOCUMENTO M, KORVA.MODELO_DOCUMENTO_PARAMETRO P"
        " WHERE P.ID_MODELO_DOCUMENTO = M.ID_MODELO_DOCUMENTO AND M.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO"
        " AND NVL(P.PARAMETRO_INTERNO, 0) = 0 ORDER BY P.ORDEM");
    qryParametros.ParamByName("ID_MODELO_DOCUMENTO").DataType = data::FieldType::Float;
    Q_Reports.SQL().SetText("SELECT * FROM KORVA.MODELO_DOCUMENTO WHERE ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO");
    Q_Reports.ParamByName("ID_MODELO_DOCUMENTO").DataType = data::FieldType::Float;
    // The template is read from the row Q_Reports stands on: DESCRICAO gives the name to look for
    // and MODELO holds the layout. Q_Reports must therefore be open on the model before a load.
    pp_Reports.pipeline = &Q_Reports;
    pp_Reports.nameField = "DESCRICAO";
    pp_Reports.templateField = "MODELO";

    btnDocumento->OnClick = [this](ui::Component* s) { btnDocumentoClick(s); };
    edtDocumento->OnExit = [this](ui::Component* s) { edtDocumentoExit(s); };
    edtDocumento->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { edtDocumentoKeyDown(s, k, sh); };
    edtDocumento->OnChange = [this](ui::Component* s) { edtDocumentoChange(s); };
    edtDocumento->OnEnter = [this](ui::Component* s) { edtDocumentoEnter(s); };
    gbParametros->OnEnter = [this](ui::Component* s) { gbParametrosEnter(s); };
    // Both buttons share one handler, which tells preview from print by comparing Sender with
    // B_Visualiza.
    B_Visualiza->OnClick = [this](ui::Component* s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](ui::Component* s) { B_VisualizaClick(s); };
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnClose = [this](ui::Component* s, ui::CloseAction& a) { FormClose(s, a); };
    F_ImprimeDocumento = this;
}

TF_ImprimeDocumento::~TF_ImprimeDocumento() {
    // A form created later may have taken the global over; in that case it is left alone.
    if (F_ImprimeDocumento == this) F_ImprimeDocumento = nullptr;
}

void TF_ImprimeDocumento::FormCreate(ui::Component* sender) {
    TF_Print_Form5::FormCreate(sender);
    DiretorioTemp = sys::tempFolder();
}

void TF_ImprimeDocumento::FormClose(ui::Component*, ui::CloseAction&) {
    // AntigoDocumento is the last code taken over from the field, which may differ from what is
    // being typed when the form closes.
    DescartaFonteDados(numeroOuZero(AntigoDocumento));
    FechaDocumentos();
}

// Reads the field at each call, so the result follows the text on the screen and not the last
// model loaded.
double TF_ImprimeDocumento::CodigoModelo() const { return numeroOuZero(edtDocumento->Text()); }

// ---- choosing a model ----

void TF_ImprimeDocumento::btnDocumentoClick(ui::Component*) {
    foca(edtDocumento);
    ui::Freed<shell::forms::TF_PesquisaGlobal5> p(ui::createForm<shell::forms::TF_PesquisaGlobal5>(this));
    // The list offers just the models whose folder group includes the database user, the same
    // condition edtDocumentoExit applies to a typed code.
    const data::Variant v = p->Open("SELECT M.ID_MODELO_DOCUMENTO \"Código\", M.DESCRICAO \"Descrição\" FROM "
                                    "KORVA.MODELO_DOCUMENTO M WHERE " + condicaoAcesso("M."),
                                    1, 1, 2, shell::forms::pgWordSearch);
    if (v.IsNull()) return;
    edtDocumento->SetText(v.AsString());
    // Setting the text does not itself build the parameters, so the exit handler is run by hand.
    edtDocumentoExit(edtDocumento);
}

void TF_ImprimeDocumento::edtDocumentoExit(ui::Component*) {
    NovoDocumento = edtDocumento->Text();
    // An unchanged text stops here, so the parameter values already typed survive when the user
    // merely passes through the field.
    if (NovoDocumento == AntigoDocumento) return;
    // The old model's components are found through its code, so this has to come before
    // AntigoDocumento is overwritten.
    DescartaFonteDados(numeroOuZero(AntigoDocumento));
    FechaDocumentos();
    // Stored before the look-up: after a code that is not found, leaving the field again with the
    // same text returns at the check above and does not repeat the message.
    AntigoDocumento = NovoDocumento;
    LimpaParametros();
    if (trim(NovoDocumento).empty()) return;
    // The access condition is part of the look-up, so a model that exists in a folder closed to
    // this user is also reported as not located.
    const data::Variant descricao = shell::BuscaValorTabela("KORVA.MODELO_DOCUMENTO", "DESCRICAO", "ID_MODELO_DOCUMENTO",
                                                            data::Variant(trim(NovoDocumento)), condicaoAcesso(""));
    if (descricao.IsNull()) {
        ui::MessageDlg("Atenção! Documento não localizado. Por favor verifique.", ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    lblDocumento->SetCaption(descricao.AsString());
    CriaParametros(numeroOuZero(NovoDocumento));
}

void TF_ImprimeDocumento::edtDocumentoKeyDown(ui::Component* sender, int& key, unsigned) {
    // Tab and Enter build the parameters at the key press; an exit that follows finds the text
    // unchanged and does nothing.
    if (key == ui::VK_TAB || key == ui::VK_RETURN) edtDocumentoExit(sender);
}

void TF_ImprimeDocumento::edtDocumentoChange(ui::Component*) { NovoDocumento = edtDocumento->Text(); }
void TF_ImprimeDocumento::edtDocumentoEnter(ui::Component*) { NovoDocumento.clear(); }

void TF_ImprimeDocumento::gbParametrosEnter(ui::Component*) {
    // Acts when the box itself holds the focus and passes it to the first control that accepts it.
    // Without this check, entering a control inside the box could throw the focus back to the
    // first one.
    if (ActiveControl() != gbParametros) return;
    for (ui::Control* c : gbParametros->Controls())
        if (c->CanFocus()) {
            c->SetFocus();
            return;
        }
}

// ---- parameter controls ----

void TF_ImprimeDocumento::LimpaParametros() {
    // Walks a copy of the list, so freeing a control cannot disturb the loop. The old controls
    // must go before CriaParametros makes new ones, since names may repeat between models.
    std::vector<ui::Control*> filhos = gbParametros->Controls();
    for (ui::Control* c : filhos) c->Free();
    gbParametros->Height = 25;
    Height = 145;
    lblDocumento->SetCaption("<Nenhum>");
}

void TF_ImprimeDocumento::CriaParametros(double idModelo) {
    qryParametros.Close();
    qryParametros.ParamByName("ID_MODELO_DOCUMENTO").SetAsFloat(idModelo);
    qryParametros.Open();
    // The box grows by the full amount, the window just as long as it stays 70 below the screen
    // height. On a screen 768 high the limit is 698: from 145, 22 one-line parameters bring the
    // window to 695, and the 23rd enlarges the box alone.
    auto cresce = [this](int d) {
        gbParametros->Height += d;
        if (ui::screen().Height - 70 >= Height + d) Height += d;
    };
    int top = 0;
    for (qryParametros.First(); !qryParametros.Eof(); qryParametros.Next()) {
        // This name ties the parts together: the entry control is called P, its caption "lbl" + P,
        // its search button "psq" + P and its description "lblPsq" + P. The handlers find one from
        // another by adding or cutting these prefixes.
        const std::string P = textoCampo(qryParametros, "NOME");
        const std::string tipo = maiusculas(textoCampo(qryParametros, "TIPO"));
        const int tamanho = inteiroCampo(qryParametros, "TAMANHO");
        const int ordem = inteiroCampo(qryParametros, "ORDEM");
        const bool pesquisa = inteiroCampo(qryParametros, "PESQUISA_DESCRICAO") == 1;
        cresce(25);
        auto* lbl = ui::make<ui::Label>(this, "lbl" + P, gbParametros);
        lbl->SetCaption(textoCampo(qryParametros, "LABEL"));
        lbl->Left = 2, lbl->Top = top + 28, lbl->Width = 100;
        // Stays null for a type none of the branches knows; the row then has its caption and
        // perhaps a search button, but no entry.
        ui::Control* controle = nullptr;
        bool lista = false;
        if (tipo == "CARACTER" || tipo == "NUMÉRICO") {
            auto* e = ui::make<ui::Edit>(this, P, gbParametros);
            e->SetText(textoCampo(qryParametros, "VALOR_DEFAULT"));
            controle = e;
        } else if (tipo == "DATA") {
            auto* d = ui::make<ui::DateEdit>(this, P, gbParametros);
            // The whole part of the clock's value is today without the time of day. A date starts
            // at today, whatever VALOR_DEFAULT holds.
            d->SetDate(std::floor(sys::clock().now()));
            controle = d;
        } else if (tipo == "LISTA DE VALORES") {
            auto* m = ui::make<ui::Memo>(this, P, gbParametros);
            m->Height = 50;
            m->Hint = "Pressione Ctrl+ENTER para adicionar itens";
            m->ShowHint = true;
            m->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { ListaParametroKeyDown(s, k, sh); };
            controle = m;
            lista = true;
        }
        int x = 104;
        if (controle) {
            // TAMANHO is used directly as the width. With 200, x becomes 304, the search button
            // stands at 306 and the description at 331.
            controle->Left = 104, controle->Top = top + 25, controle->Width = tamanho;
            if (!lista) controle->Height = 21;
            // EncenaListas uses this Tag as the key under which a list's values are stored, so
            // lists of one model need different ORDEM values.
            controle->Tag = ordem;
            controle->TabStop = true;
            x = tamanho + 104;
        }
        // Together with the 25 above, a list row adds 53 to the box, enough for a memo 50 high;
        // the next row starts 50 further down.
        if (lista) cresce(28);
        if (pesquisa) {
            // A list may hold many values, so it gets no description label beside it.
            if (!lista && controle) {
                auto* l = ui::make<ui::Label>(this, "lblPsq" + P, gbParametros);
                l->Left = x + 27, l->Top = top + 28;
                l->Font_.color = ui::clNavy;
                l->Font_.bold = true;
            }
            auto* b = ui::make<ui::SpeedButton>(this, "psq" + P, gbParametros);
            b->Left = x + 2, b->Top = top + 25;
            if (lista) {
                b->OnClick = [this](ui::Component* s) { PesquisaListaClick(s); };
            } else {
                b->OnClick = [this](ui::Component* s) { PesquisaDescricaoClick(s); };
                // A date edit gets neither handler: its search is reached by the button, and
                // leaving it looks up no description.
                if (controle && tipo != "DATA") {
                    controle->OnExit = [this](ui::Component* s) { ParametroExit(s); };
                    controle->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { ParametroKeyDown(s, k, sh); };
                }
            }
        }
        top += lista ? 50 : 25;
    }
    qryParametros.Close();
}

std::string TF_ImprimeDocumento::ComandoPesquisaParametro(const std::string& parametro) {
    // The command comes from the query row that the parameter points to, for the model now in the
    // field. Without such a row, or with a null command, the result is an empty text.
    const db::ResultSet r = banco().query(
        "SELECT Q.COMANDO_SQL FROM KORVA.MODELO_DOCUMENTO_PARAMETRO P, KORVA.MODELO_DOCUMENTO_QUERY Q"
        " WHERE Q.ID_MODELO_DOCUMENTO_QUERY = P.ID_MODELO_DOCUMENTO_QUERY AND P.ID_MODELO_DOCUMENTO = :ID"
        " AND UPPER(P.NOME) = :NOME",
        {{"ID", std::trunc(CodigoModelo())}, {"NOME", maiusculas(parametro)}});
    return r.empty() || r.at(0, "COMANDO_SQL").isNull() ? "" : r.at(0, "COMANDO_SQL").asString();
}

// The value of the entry control of that name for a look-up command's ":" parameter, typed: a date
// edit's date, a memo's first line, an edit's text (a number for a "Numérico" parameter).
void TF_ImprimeDocumento::VinculaPesquisa(data::Query& q) {
    data::Params& ps = q.GetParams();
    for (int i = 0; i < ps.Count(); ++i) {
        data::Param& p = ps[i];
        auto* c = dynamic_cast<ui::Control*>(FindComponent(p.Name));
        // FindComponent searches the whole form, so the parent check keeps a parameter from
        // picking up some other component of the same name. A parameter without a control is left
        // as it was.
        if (!c || c->Parent() != gbParametros) continue;
        if (auto* d = dynamic_cast<ui::DateEdit*>(c)) {
            if (auto dt = d->Date()) p.SetAsDateTime(data::DateTime{*dt});
            else p.Clear();
        } else if (auto* m = dynamic_cast<ui::Memo*>(c)) {
            const auto linhas = m->Lines();
            p.SetAsString(linhas.empty() ? "" : linhas.front());
        } else if (auto* e = dynamic_cast<ui::Edit*>(c)) {
            // The type comes from the model's row, since the control itself is the same for text
            // and number. A text that is no number shows the message and aborts the search.
            const DadosParametro dp = dadosParametro(CodigoModelo(), p.Name);
            if (maiusculas(dp.tipo) == "NUMÉRICO") p.SetAsFloat(numeroDoParametro(e->Text(), dp.label));
            else p.SetAsString(e->Text());
        }
    }
}

void TF_ImprimeDocumento::EncaminhaF3(ui::Component* sender, int& key) {
    if (key != kF3) return;
    // The button's own handler then does the search. A parameter without one has no "psq"
    // component, and F3 does nothing.
    if (auto* b = dynamic_cast<ui::SpeedButton*>(FindComponent("psq" + sender->Name()))) b->Click();
}

void TF_ImprimeDocumento::ParametroKeyDown(ui::Component* sender, int& key, unsigned) { EncaminhaF3(sender, key); }
void TF_ImprimeDocumento::ListaParametroKeyDown(ui::Component* sender, int& key, unsigned) { EncaminhaF3(sender, key); }

data::Variant TF_ImprimeDocumento::AbrePesquisa(const std::string& comando, int campoPadrao, int operadorPadrao) {
    ui::Freed<shell::forms::TF_PesquisaGlobal5> p(ui::createForm<shell::forms::TF_PesquisaGlobal5>(this));
    // The command's own parameters are filled just before the search form opens its query, so one
    // parameter's search can depend on what is typed in another.
    p->Query.BeforeOpen = [this](data::DataSet& ds) { VinculaPesquisa(static_cast<data::Query&>(ds)); };
    return p->Open(comando, 1, campoPadrao, operadorPadrao, shell::forms::pgWordSearch);
}

void TF_ImprimeDocumento::PesquisaDescricaoClick(ui::Component* sender) {
    // Cuts the "psq" prefix: psqCLIENTE leads to the control CLIENTE.
    const std::string P = sender->Name().substr(3);
    auto* e = dynamic_cast<ui::Edit*>(FindComponent(P));
    const data::Variant v = AbrePesquisa(ComandoPesquisaParametro(P), 1, 2);
    if (!e) return;
    if (!v.IsNull()) {
        e->SetText(v.AsString());
        // A text set by code does not leave the field, so the exit handler is called to refresh
        // the description.
        if (e->OnExit) e->OnExit(e);
    }
    foca(e);
}

void TF_ImprimeDocumento::ParametroExit(ui::Component* sender) {
    auto* e = dynamic_cast<ui::Edit*>(sender);
    auto* l = dynamic_cast<ui::Label*>(FindComponent("lblPsq" + sender->Name()));
    if (!e || !l) return;
    // An emptied field clears its description without going to the database.
    if (e->Text().empty()) {
        l->SetCaption("");
        return;
    }
    const std::string comando = ComandoPesquisaParametro(sender->Name());
    data::Query q("", "DATA_BASE");
    q.SQL().SetText(comando);
    VinculaPesquisa(q);
    // This first opening serves to learn the name of the command's first column, which is the key.
    // A command that gives no rows leaves the description blank.
    q.Open();
    if (q.IsEmpty() || q.FieldCount() < 1) {
        l->SetCaption("");
        return;
    }
    std::string coluna = q.Fields(0).FieldName();
    q.Close();
    std::string aspas;
    // The column name goes between double quotes in the next statement, so quotes inside it are
    // doubled.
    for (char c : coluna) aspas += c == '"' ? std::string("\"\"") : std::string(1, c);
    data::Query filtro("", "DATA_BASE");
    // The command is wrapped and filtered by its first column, e.g. WHERE to_char("Código") =
    // '12'. With to_char a numeric key can be compared with the typed text, but the match is
    // exact: 012 does not find 12.
    filtro.SQL().SetText("SELECT * FROM (" + comando + ") WHERE to_char(\"" + aspas + "\") = :VALOR_PESQUISA_DESCRICAO");
    // The wrapped command still contains its own parameters, and this is a new query, so they are
    // bound again. VALOR_PESQUISA_DESCRICAO is set separately from the field being left.
    VinculaPesquisa(filtro);
    filtro.ParamByName("VALOR_PESQUISA_DESCRICAO").SetAsString(e->Text());
    filtro.Open();
    // The second column is taken as the description; no match or a one-column command leaves it
    // blank.
    l->SetCaption(!filtro.IsEmpty() && filtro.FieldCount() >= 2 ? filtro.Fields(1).AsString() : "");
}

void TF_ImprimeDocumento::EncenaListas() {
    for (ui::Control* c : gbParametros->Controls())
        if (auto* m = dynamic_cast<ui::Memo*>(c)) {
            // Emptied before it is refilled, so lines removed from the memo do not linger from an
            // earlier run or search.
            shell::LimpaClausulaIn(m->Tag);
            for (const std::string& linha : m->Lines()) shell::InsereClausulaIn(m->Tag, data::Variant(linha));
        }
}

void TF_ImprimeDocumento::PesquisaListaClick(ui::Component* sender) {
    const std::string P = sender->Name().substr(3);
    auto* m = dynamic_cast<ui::Memo*>(FindComponent(P));
    const std::string comando = ComandoPesquisaParametro(P);
    // The lists are stored before the search opens, so a command that reads them sees what the
    // memos hold now.
    EncenaListas();
    const data::Variant v = AbrePesquisa(comando, 2, 3);
    if (!m) return;
    // Each pick adds a line and keeps the earlier ones, unlike the one-line search, which replaces
    // the text.
    if (!v.IsNull()) m->AddLine(v.AsString());
    foca(m);
}

// ---- data components of a run ----

namespace {

// One data command of a model. master is the name of the command its ID_QUERY_MASTER points to,
// empty when there is none.
struct Comando {
    std::string nome, sql, master;
};

std::vector<Comando> comandosDados(double idModelo) {
    // Commands marked PESQUISA serve the look-ups and are left out. Those without a master sort
    // first, because their null counts as 0.
    const db::ResultSet r = banco().query(
        "SELECT /*PRG #7730*/ Q.NOME, Q.COMANDO_SQL, (SELECT M.NOME FROM KORVA.MODELO_DOCUMENTO_QUERY M"
        " WHERE M.ID_MODELO_DOCUMENTO_QUERY = Q.ID_QUERY_MASTER) NOME_MASTER FROM KORVA.MODELO_DOCUMENTO_QUERY Q"
        " WHERE Q.ID_MODELO_DOCUMENTO = :ID AND NVL(Q.PESQUISA, 0) = 0"
        " ORDER BY NVL(Q.ID_QUERY_MASTER, 0), Q.ID_MODELO_DOCUMENTO_QUERY",
        {{"ID", idModelo}});
    std::vector<Comando> cs;
    for (std::size_t i = 0; i < r.rows.size(); ++i)
        cs.push_back({r.at(i, "NOME").isNull() ? "" : r.at(i, "NOME").asString(),
                      r.at(i, "COMANDO_SQL").isNull() ? "" : r.at(i, "COMANDO_SQL").asString(),
                      r.at(i, "NOME_MASTER").isNull() ? "" : r.at(i, "NOME_MASTER").asString()});
    return cs;
}

data::FieldType tipoDoParametro(const std::string& tipo, data::FieldType atual) {
    // Compared exactly as stored, capitals and accents included. Any other type, a list of values
    // among them, keeps the type the parameter already has.
    if (tipo == "Caracter") return data::FieldType::String;
    if (tipo == "Numérico") return data::FieldType::Float;
    if (tipo == "Data") return data::FieldType::DateTime;
    return atual;
}

// A text put into a typed command parameter.
void atribuiTexto(data::Param& p, const std::string& texto, const std::string& label) {
    // Goes by the parameter's DataType, so the type must be set beforehand. An empty text clears a
    // number or date but is kept as an empty text in the other types.
    if (p.DataType == data::FieldType::Float) {
        if (trim(texto).empty()) p.Clear();
        else p.SetAsFloat(numeroDoParametro(texto, label));
    } else if (p.DataType == data::FieldType::DateTime) {
        if (trim(texto).empty()) {
            p.Clear();
        } else if (auto d = data::TryStrToDateTime(trim(texto))) {
            p.SetAsDateTime(*d);
        } else {
            ui::MessageBox("O valor \"" + texto + "\" informado em " + label + " não é uma data válida!", kAviso,
                           ui::MB_OK | ui::MB_ICONWARNING);
            // Stops the run before a command opens with a wrong date; valorPadrao, which handles
            // stored defaults, clears the parameter without a message instead.
            ui::Abort();
        }
    } else {
        p.SetAsString(texto);
    }
}

// A parameter's initial value from its model row; a text that is no value of the parameter's
// type leaves it without one.
void valorPadrao(data::Param& p, const db::Value& padrao) {
    if (padrao.isNull()) {
        p.Clear();
        return;
    }
    const std::string texto = padrao.asString();
    if (p.DataType == data::FieldType::Float) {
        if (auto v = data::TryStrToFloat(trim(texto))) p.SetAsFloat(*v);
        else p.Clear();
    } else if (p.DataType == data::FieldType::DateTime) {
        if (auto d = data::TryStrToDateTime(trim(texto))) p.SetAsDateTime(*d);
        else p.Clear();
    } else {
        p.SetAsString(texto);
    }
}

}  // namespace

void TF_ImprimeDocumento::DescartaFonteDados(double idModelo) {
    // CriaFonteDados and AtribuiParametros choose the owner the same way; with a different one,
    // FindComponent would not find what they made.
    ui::Component* dono = F_ImprimeDocumento ? static_cast<ui::Component*>(F_ImprimeDocumento) : this;
    // The component names are rebuilt from the model's command rows. For each command the pipeline
    // goes first, then the data source, then the query, so nothing is freed while a later link
    // still points to it.
    for (const Comando& c : comandosDados(idModelo))
        for (const std::string prefixo : {"RBpp_", "RBds_", "RBqry_"}) {
            // Taken out of the report's list before the component is freed, so the list keeps no
            // entry for a source that is gone.
            if (prefixo == "RBpp_") Pipelines.Remove("RBpp_" + c.nome);
            if (ui::Component* x = dono->FindComponent(prefixo + c.nome)) x->Free();
        }
}

void TF_ImprimeDocumento::CriaFonteDados(char tipo, double idModelo) {
    ui::Component* dono = F_ImprimeDocumento ? static_cast<ui::Component*>(F_ImprimeDocumento) : this;
    const db::ResultSet parametros = banco().query(
        "SELECT /*PRG #7730*/ NOME, TIPO, VALOR_DEFAULT, PARAMETRO_INTERNO FROM KORVA.MODELO_DOCUMENTO_PARAMETRO"
        " WHERE ID_MODELO_DOCUMENTO = :ID",
        {{"ID", idModelo}});
    for (const Comando& c : comandosDados(idModelo)) {
        // The owner keeps the component until DescartaFonteDados frees it. Components left by an
        // earlier run must be discarded first, because the names would be the same.
        auto* q = ui::make<TRBQuery>(dono, "RBqry_" + c.nome);
        q->Q.SQL().SetText(c.sql);
        data::Params& ps = q->Q.GetParams();
        for (std::size_t i = 0; i < parametros.rows.size(); ++i) {
            const std::string nome = maiusculas(parametros.at(i, "NOME").asString());
            const std::string tipoP = parametros.at(i, "TIPO").isNull() ? "" : parametros.at(i, "TIPO").asString();
            // An internal parameter is typed but takes no value from its model row, its default
            // included. A default that does not fit its type leaves that parameter without a
            // value; the form's control or the caller fills it before the run.
            const bool interno = !parametros.at(i, "PARAMETRO_INTERNO").isNull() &&
                                 parametros.at(i, "PARAMETRO_INTERNO").asDouble() != 0;
            for (int k = 0; k < ps.Count(); ++k) {
                data::Param& p = ps[k];
                if (maiusculas(p.Name) != nome) continue;
                // The type is set before the value, since valorPadrao converts the default
                // according to it.
                p.DataType = tipoDoParametro(tipoP, p.DataType);
                if (!interno) valorPadrao(p, parametros.at(i, "VALOR_DEFAULT"));
                break;
            }
        }
        auto* ds = ui::make<TRBDataSource>(dono, "RBds_" + c.nome);
        // The chain runs from query to data source to pipeline; the report reads through the
        // pipeline at the end of it.
        ds->DS.SetDataSet(&q->Q);
        if (tipo == 'R') {
            auto* pp = ui::make<TppDBPipeline>(dono, "RBpp_" + c.nome);
            // UserName is the command's plain name, while the component itself carries the RBpp_
            // prefix used to find it.
            pp->UserName = c.nome;
            pp->Visible = true;
            pp->SetDataSource(&ds->DS);
        }
    }
}

void TF_ImprimeDocumento::AtribuiParametros(char tipo, double idModelo) {
    ui::Component* dono = F_ImprimeDocumento ? static_cast<ui::Component*>(F_ImprimeDocumento) : this;
    const std::vector<Comando> comandos = comandosDados(idModelo);
    for (const Comando& c : comandos) {
        auto* q = dynamic_cast<TRBQuery*>(dono->FindComponent("RBqry_" + c.nome));
        if (!q) continue;
        // Closed so that the next opening runs with the new values and not with rows fetched
        // before.
        q->Q.Close();
        data::Params& ps = q->Q.GetParams();
        for (int k = 0; k < ps.Count(); ++k) {
            data::Param& p = ps[k];
            // Looked up on this form, although the queries belong to dono: the entry controls are
            // those of the instance being run. A parameter without a control keeps the default
            // given by CriaFonteDados or stays without a value.
            auto* ctl = dynamic_cast<ui::Control*>(FindComponent(p.Name));
            if (!ctl || ctl->Parent() != gbParametros) continue;
            const std::string label = dadosParametro(idModelo, p.Name).label;
            // A date edit feeding a parameter of another type falls to the branch below and is
            // passed on as text.
            if (auto* d = dynamic_cast<ui::DateEdit*>(ctl); d && p.DataType == data::FieldType::DateTime) {
                if (auto dt = d->Date()) p.SetAsDateTime(data::DateTime{*dt});
                else p.Clear();
            } else {
                atribuiTexto(p, ctl->Text(), label);
            }
        }
    }
    // Lists reach the commands through the stored IN values, so these are refreshed before the
    // report reads its data.
    EncenaListas();
    if (tipo == 'R')
        for (const Comando& c : comandos)
            if (auto* pp = dynamic_cast<TppDBPipeline*>(dono->FindComponent("RBpp_" + c.nome)))
                Pipelines.Add(pp->Name(), pp->Source());
}

// ---- report models ----

void TF_ImprimeDocumento::NovoRelatorio() {
    // A new report replaces the previous one, and the header is emptied too; otherwise a printer
    // name from the last model could carry over.
    CurrentReport = std::make_unique<print::Report>();
    Cabecalho = print::TemplateHeader{};
    CurrentReport->data = &Pipelines;
}

namespace {
// Loads the model's template (found by its description in the model row) into the report.
void carregaModelo(TF_ImprimeDocumento& f) {
    // Relies on Q_Reports still standing on the model's row, which Executa opened.
    f.pp_Reports.name = textoCampo(f.Q_Reports, "DESCRICAO");
    if (!f.pp_Reports.Load(*f.CurrentReport, &f.Cabecalho))
        throw ui::Error("O modelo " + f.pp_Reports.name + " não tem layout cadastrado.");
    // Linked after the load, so the report reads from this form's pipelines whatever the template
    // brought. The header then names the pipeline that drives the detail lines.
    f.CurrentReport->data = &f.Pipelines;
    f.Pipelines.SetDetail(f.Cabecalho.dataPipeline);
}
}  // namespace

void TF_ImprimeDocumento::VisualizaRelatorio(double idModelo) {
    // Order matters: old components go first because the new ones reuse their names, the queries
    // exist before values are assigned to them, and the values are in place before the preview
    // reads the data.
    DescartaFonteDados(idModelo);
    NovoRelatorio();
    CriaFonteDados('R', idModelo);
    carregaModelo(*this);
    AtribuiParametros('R', idModelo);
    ui::Freed<shell::forms::TF_Preview> p(ui::createForm<shell::forms::TF_Preview>(this));
    p->Execute(*CurrentReport);
}

void TF_ImprimeDocumento::ImprimeRelatorio(double idModelo) {
    DescartaFonteDados(idModelo);
    NovoRelatorio();
    CriaFonteDados('R', idModelo);
    carregaModelo(*this);
    AtribuiParametros('R', idModelo);
    print::PrinterSettings s;
    // The printer named in the template wins; without one, the default printer is used.
    s.printer = Cabecalho.printerName.empty() ? print::PrinterCatalog::Instance().Default() : Cabecalho.printerName;
    s.title = pp_Reports.name;
    print::PrinterDevice impressora(s);
    print::RenderReport(*CurrentReport, impressora);
}

// ---- running ----

void TF_ImprimeDocumento::Executa(ui::Component* Sender, bool visualiza) {
    if (trim(edtDocumento->Text()).empty()) {
        ui::MessageBox("Informe um modelo antes !!!", kAviso, ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    // Text that is no number becomes 0 and is then treated like a model code that is not found.
    const double id = CodigoModelo();
    std::string tipo;
    bool achou = false;
    try {
        Q_Reports.Close();
        Q_Reports.ParamByName("ID_MODELO_DOCUMENTO").SetAsFloat(id);
        Q_Reports.Open();
        achou = !Q_Reports.IsEmpty();
        if (achou) tipo = textoCampo(Q_Reports, "TIPO");
    } catch (const std::exception&) {
        achou = false;
    }
    if (!achou) {
        // Without its row the model cannot be filled: the run stops here.
        ui::MessageBox("Problemas ao buscar o modelo. Verifique o cadastro de modelos!", kAviso,
                       ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    // Frees the run's data components on every way out, including an Abort over a bad parameter.
    // Exceptions are held back in the destructor, because one escaping while another is under way
    // would end the program.
    struct Descarta {
        TF_ImprimeDocumento& f;
        double id;
        ~Descarta() {
            try {
                f.DescartaFonteDados(id);
            } catch (...) {
            }
        }
    } descarta{*this, id};
    if (visualiza) {
        // Just "R" takes the report path; other types, an empty one included, are treated as
        // Office documents.
        if (tipo == "R") VisualizaRelatorio(id);
        else VisualizaDocumentoOffice(Sender, id);
    } else {
        if (tipo == "R") ImprimeRelatorio(id);
        else ImprimeDocumentoOffice(Sender, id);
    }
}

void TF_ImprimeDocumento::B_VisualizaClick(ui::Component* Sender) { Executa(Sender, Sender == B_Visualiza); }

void TF_ImprimeDocumento::SemTela(double ID, const data::Params& Params, ui::Component* Sender, bool visualiza) {
    char b[64];
    // Fifteen significant digits keep a large code in plain figures: 1234567 stays 1234567, where
    // plain %g would give 1.23457e+06.
    std::snprintf(b, sizeof b, "%.15g", ID);
    edtDocumento->SetText(b);
    // Builds the parameter controls that the loop below fills. A model that is not found or not
    // allowed aborts here, and nothing is run.
    edtDocumentoExit(edtDocumento);
    for (int i = 0; i < Params.Count(); ++i) {
        const data::Param& p = Params[i];
        auto* c = dynamic_cast<ui::Control*>(FindComponent(p.Name));
        // A caller's parameter that has no control in the box is skipped.
        if (!c || c->Parent() != gbParametros) continue;
        if (auto* d = dynamic_cast<ui::DateEdit*>(c)) {
            // A null date empties the control, which would otherwise keep the default of today.
            if (p.IsNull()) d->SetDate(std::nullopt);
            else d->SetDate(p.AsDateTime().serial);
        } else if (auto* m = dynamic_cast<ui::Memo*>(c)) {
            std::string t = p.AsString(), normal;
            // Line breaks of any kind give lines.
            for (std::size_t k = 0; k < t.size(); ++k) {
                if (t[k] == '\r') {
                    normal += "\r\n";
                    // Skips the \n of a \r\n pair, which would otherwise add an empty line. For
                    // example, A\nB\r\nC\rD becomes four lines, A to D.
                    if (k + 1 < t.size() && t[k + 1] == '\n') ++k;
                } else if (t[k] == '\n') {
                    normal += "\r\n";
                } else {
                    normal += t[k];
                }
            }
            m->SetText(normal);
        } else {
            c->SetText(p.AsString());
        }
    }
    // From here the run is the same as from the buttons, messages included.
    Executa(Sender, visualiza);
}

void TF_ImprimeDocumento::VisualizaDocumentoSemTela(double ID, const data::Params& Params, ui::Component* Sender) {
    SemTela(ID, Params, Sender, true);
}

void TF_ImprimeDocumento::ImprimeDocumentoSemTela(double ID, const data::Params& Params, ui::Component* Sender) {
    SemTela(ID, Params, Sender, false);
}

// ---- installation ----

void RegistraModelosDocumento() {
    InstalaProgramasOffice();
    // Gives the shipment code a way to print a model without knowing this form; the hook is in
    // place once this function has been called.
    shipment::clientesExpedicao().imprimeDocumentoSemTela = [](double id, const data::Params& parametros) {
        // Each call makes its own form without an owner and frees it when the call ends, also
        // after an exception.
        ui::Freed<TF_ImprimeDocumento> f(ui::createForm<TF_ImprimeDocumento>(nullptr));
        // B_Visualiza is passed merely as Sender; printing is decided by the false that
        // ImprimeDocumentoSemTela hands to SemTela.
        f->ImprimeDocumentoSemTela(id, parametros, f->B_Visualiza);
    };
}

}  // namespace edoc::dialogs
