/*
 * Edits filter criteria as rows of a small table and applies them to the browse query directly.
 * Filtro takes a copy of the query's columns, parameter values and SQL lines, then shows the
 * dialog. Changes of operator pass through the data source event, which clears and locks the value
 * edits to suit. B_OKClick cuts the old filter from the copied SQL, adds the new one, tries it on
 * QryTeste and only then changes and reopens the browse query. The caller learns the outcome from
 * OK.
 */
#include "shell/forms/C_FiltroGlobal2.h"

#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/C_Global_Form.h"
#include "shell/forms/ClausulasSql.h"
#include "shell/forms/CriterioFiltro.h"

namespace shell::forms {

// The code compares these texts literally: IGUAL is the default for new rows, and ENTRE and NULO
// decide which values can be edited.
const std::vector<std::string>& TF_FiltroGlobal2::Operadores() {
    static const std::vector<std::string> ops = {"CONTENDO", "DENTRO", "DIFERENTE", "ENTRE", "FINALIZADO",
                                                 "IGUAL", "INICIADO", "MAIOR", "MAIOR IGUAL", "MENOR",
                                                 "MENOR IGUAL", "NULO"};
    return ops;
}

TF_FiltroGlobal2::TF_FiltroGlobal2(ui::Component* owner, std::string className) : ui::Form(owner, std::move(className)) {
    SetCaption("Filtro");
    PreparaQueryCriterio(Q_Criterio, Upd_Criterio);
    DS_Criterio.SetDataSet(&Q_Criterio);
    // CampoDefault is read when a row is inserted, so it is the first column of the query last
    // given to Filtro. A field name already present is kept.
    Q_Criterio.OnNewRecord = [this](data::DataSet& ds) {
        ds.FieldByName("CONECTOR").SetAsString("E");
        ds.FieldByName("OPERADOR").SetAsString("IGUAL");
        if (Trim(ds.FieldByName("CAMPO").AsString()).empty()) ds.FieldByName("CAMPO").SetAsString(CampoDefault);
    };
    ToolBar1 = ui::make<ui::Panel>(this, "ToolBar1", this);
    B_OK = BotaoBarra(this, ToolBar1, "B_OK", "&OK", "");
    B_Cancela = BotaoBarra(this, ToolBar1, "B_Cancela", "&Cancela", "");
    B_OK->OnClick = [this](ui::Component* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](ui::Component* s) { B_CancelaClick(s); };
    B_Insere = BotaoBarra(this, ToolBar1, "B_Insere", "+", "Inserir");
    B_Insere->OnClick = [this](ui::Component*) { InsereCriterio(); };
    B_Exclui = BotaoBarra(this, ToolBar1, "B_Exclui", "-", "Excluir");
    B_Exclui->OnClick = [this](ui::Component*) { ExcluiCriterio(); };

    auto* l = ui::make<ui::Label>(this, "Label1", this);
    l->SetCaption("Critério de Seleção");
    DBCtrlGrid1 = ui::make<ui::DBGrid>(this, "DBCtrlGrid1", this);
    DBCtrlGrid1->SetDataSource(&DS_Criterio);
    DBCtrlGrid1->Columns = {{"", "CONECTOR"}, {"Campo", "CAMPO"}, {"Operador", "OPERADOR"}, {"Valor", "VALOR1"},
                            {"", "VALOR2"}};
    auto edit = [this](const char* nome, const char* campo) {
        auto* e = ui::make<ui::DBEdit>(this, nome, this);
        e->TabStop = true;
        e->SetDataSource(&DS_Criterio);
        e->SetDataField(campo);
        return e;
    };
    DBComboBox3 = edit("DBComboBox3", "CONECTOR");
    DBComboBox1 = edit("DBComboBox1", "CAMPO");
    DBComboBox2 = edit("DBComboBox2", "OPERADOR");
    DBEdit1 = edit("DBEdit1", "VALOR1");
    DBEdit2 = edit("DBEdit2", "VALOR2");
    for (auto* e : {DBEdit1, DBEdit2}) {
        e->OnEnter = [this](ui::Component*) { AjustaValores(); };
        e->OnClick = [this](ui::Component*) { AjustaValores(); };
    }
    // Only a change of OPERADOR clears values. Going from ENTRE with 10 and 20 to MAIOR keeps 10
    // and drops 20; going to NULO drops both. Changes to the value fields take the first branch,
    // so the clearing cannot repeat itself.
    DS_Criterio.OnDataChange = [this](data::DataSource&, data::Field* f) {
        if (!f || f->FieldName() != "OPERADOR") {
            AjustaValores();
            return;
        }
        const std::string op = Trim(f->AsString());
        data::DataSet& ds = f->GetDataSet();
        if (op == "NULO") {
            ds.FieldByName("VALOR1").Clear();
            ds.FieldByName("VALOR2").Clear();
        } else if (op != "ENTRE") {
            ds.FieldByName("VALOR2").Clear();
        }
        AjustaValores();
    };
}

// Only ENTRE uses the second value, and NULO uses none. Without a current row the edits stay as
// they are.
void TF_FiltroGlobal2::AjustaValores() {
    if (!Q_Criterio.Active() || Q_Criterio.IsEmpty()) return;
    const std::string op = Trim(Q_Criterio.FieldByName("OPERADOR").AsString());
    DBEdit2->ReadOnly = op != "ENTRE";
    DBEdit1->ReadOnly = op == "NULO";
}

void TF_FiltroGlobal2::InsereCriterio() {
    if (!Q_Criterio.Active()) Q_Criterio.Open();
    Q_Criterio.Insert();
}

void TF_FiltroGlobal2::ExcluiCriterio() {
    if (Q_Criterio.Active() && !Q_Criterio.IsEmpty()) Q_Criterio.Delete();
}

void TF_FiltroGlobal2::Filtro(data::Query& MTable) {
    MTable_ = &MTable;
    Colunas = MTable.FieldNames();
    CampoDefault = Colunas.empty() ? "" : Colunas.front();
    ParametersValues.clear();
    data::Params& ps = MTable.GetParams();
    for (int i = 0; i < ps.Count(); ++i) ParametersValues.push_back(ps[i].Value());
    // B_OKClick starts from this copy each time, so a refused attempt leaves nothing behind in the
    // next one.
    sqlCopia_ = MTable.SQL().Lines();
    if (!Q_Criterio.Active()) Q_Criterio.Open();
    Q_Criterio.First();
    // Reset before the dialog runs, so that cancelling leaves it false; B_OKClick alone sets it to
    // true.
    OK = false;
    ShowModal();
}

void TF_FiltroGlobal2::B_OKClick(ui::Component*) {
    // Focus leaves the edit and the pending row is settled first, so that the criteria read below
    // include the last input.
    SetActiveControl(nullptr);
    Q_Criterio.CheckBrowseMode();
    data::Strings linhas;
    for (const std::string& l : sqlCopia_) linhas.Add(l);
    std::vector<std::string> ordem;
    const int linhaOrdem = UltimaLinhaCom(linhas, kClausulaOrderBy);
    if (linhaOrdem > 0)
        while (linhas.Count() > linhaOrdem) {
            ordem.insert(ordem.begin(), linhas[linhas.Count() - 1]);
            linhas.Delete(linhas.Count() - 1);
        }
    const int linhaWhere = UltimaLinhaCom(linhas, kClausulaWhere);
    if (linhaWhere > 0)
        while (linhas.Count() > linhaWhere) linhas.Delete(linhas.Count() - 1);

    LinhasCriterio criterio;
    // Building the criteria moves through the rows, so the user's position is remembered and
    // restored afterwards.
    const auto marcador = Q_Criterio.GetBookmark();
    try {
        criterio = MontaCriterios(Q_Criterio, *MTable_);
    } catch (const DataInvalida&) {
        ui::MessageDlg("Data Inválida!\nFormato válido : DD/MM/AAAA", ui::mtError, {ui::mbOK});
        ui::Abort();
    } catch (const CriterioInvalido&) {
        ui::MessageDlg("Erro no Critério de Seleção!", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    if (Q_Criterio.BookmarkValid(marcador)) Q_Criterio.GotoBookmark(marcador);
    for (const std::string& l : criterio.linhas) linhas.Add(l);

    // Saved values go in by position, up to the shorter of the two lists. The criteria's binds
    // follow by name, so they win where both reach the same parameter.
    auto daValores = [&](data::Query& q) {
        data::Params& ps = q.GetParams();
        for (int i = 0; i < ps.Count() && i < int(ParametersValues.size()); ++i) ps[i].SetValue(ParametersValues[size_t(i)]);
        for (const BindCriterio& b : criterio.binds) q.ParamByName(b.nome).SetValue(b.valor);
    };
    bool abriu = false;
    try {
        QryTeste.Close();
        QryTeste.SQL().Assign(linhas);
        // With at least one criterion the text already has its WHERE, so the impossible condition
        // joins with AND; otherwise it has to open the clause.
        QryTeste.SQL().Add(criterio.criterios > 0 ? "AND 1 = 0" : "WHERE 1 = 0");
        daValores(QryTeste);
        QryTeste.Open();
        abriu = true;
    } catch (const std::exception&) {
    }
    QryTeste.Close();
    if (!abriu) {
        ui::MessageDlg("Erro no Critério de Seleção!", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    // The browse query is touched only after the test has passed, so a refused filter leaves its
    // rows on screen. The saved order lines go back behind the new criteria.
    MTable_->Close();
    MTable_->SQL().Assign(linhas);
    for (const std::string& l : ordem) MTable_->SQL().Add(l);
    daValores(*MTable_);
    MTable_->Open();
    // Set after the reopening, so an exception there leaves it false and the caller keeps its
    // former criteria.
    OK = true;
    SetModalResult(ui::mrOk);
}

void TF_FiltroGlobal2::B_CancelaClick(ui::Component*) { SetModalResult(ui::mrCancel); }

}  // namespace shell::forms
