/*
 * Runs the first-generation list of incoming invoices: search area, coloured grid, and the
 * commands that open the header form, the XML import, the eDoc manager and the print actions. The
 * constructor builds controls and queries, FormCreate decides whether the screen may be used and
 * makes the header and import dialog, and FormShow binds the search and loads the company
 * settings. Each search closes Q_Nota_Entrada, binds its parameters and opens it again; its
 * BeforeOpen settles the date filter and its AfterOpen the display formats. The header works
 * directly on this same dataset, so its record calls act on the list's current row.
 */
#include "invoices/first_generation/U_Nota_Entrada.h"

#include <cmath>

#include "invoices/rules/CriaControle.h"
#include "invoices/list/EmpresasCombo.h"
#include "shell/forms/RotulosCampos.h"
#include "invoices/list/ServicosVizinhos.h"
#include "invoices/list/SituacaoTelas.h"
#include "invoices/list/U_Nota_Entrada_Novo_Sql.h"
#include "invoices/first_generation/U_Nota_Entrada_Sql.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/ImpressoraLista.h"
#include "shell/U_KORVA.h"

namespace invoices {

TF_Nota_Entrada* F_Nota_Entrada = nullptr;

namespace {

// The server's date without its time: 45000.75 gives 45000. Using the server's clock keeps a wrong
// workstation date out of the default period.
double hoje() { return std::floor(shell::DataHoraServidor()); }

// Null reads as 0, so a missing code never equals a real one in a comparison.
int inteiro(const data::Variant& v) { return v.IsNull() ? 0 : int(v.AsInteger()); }

}  // namespace

// MontaControles has to come first: the SQL and label steps use the controls it creates. The menu
// entries look up their buttons only when clicked.
TF_Nota_Entrada::TF_Nota_Entrada(ui::Component* owner) : TF_EntryGrid2(owner, "TF_Nota_Entrada") {
    SetName("F_Nota_Entrada");
    shell::forms::PreparaImpressoraLista(RDprint);
    SetCaption("Notas Entrada");
    MontaControles();
    MontaMenu();
    MontaSql();
    LigaRegrasRegistro();
    // The search area's fields: the company, and the entry-date range the "Entrada" box turns on.
    rotulaCampos(*this, {{Combo_Empresa, "Empresa"}, {DataInicialEd, "Entrada"}, {DataFinalEd, "Até"}});
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnDestroy = [this](ui::Component* s) { FormDestroy(s); };
}

// Clears the global only when it points at this instance, so destroying another list does not cut
// off the one in use.
TF_Nota_Entrada::~TF_Nota_Entrada() {
    if (F_Nota_Entrada == this) F_Nota_Entrada = nullptr;
}

void TF_Nota_Entrada::MontaMenu() {
    Imprime1->Visible = false;
    Permisses1->Visible = false;
    ExecutaConsulta1 = PopupMenu1->AddItem(this, "ExecutaConsulta1", "Executa Consulta", "F9", [this](ui::Component* s) {
        // The F9 shortcut does not go through the button, so the button's enabled state is tested
        // here.
        if (b_executa->Enabled()) b_executaClick(s);
    });
    eDoc1 = PopupMenu1->AddItem(this, "eDoc1", "eDoc", "", [this](ui::Component* s) { BtneDocClick(s); });
    ImportaXML1 = PopupMenu1->AddItem(this, "ImportaXML1", "Importa XML", "", [this](ui::Component* s) { btnImportaXMLClick(s); });
}

void TF_Nota_Entrada::MontaControles() {
    // The inherited print button is hidden because this list has three print commands of its own,
    // each passing a different ComandoImpressaoLista to the same routine.
    B_Print->SetVisible(false);
    BtneDoc = cria<ui::SpeedButton>(this, "BtneDoc", ToolBar1, "e&Doc");
    BtneDoc->Hint = "Abrir gerenciador eDoc";
    btnImportaXML = cria<ui::SpeedButton>(this, "btnImportaXML", ToolBar1, "&Importa XML");
    btnImportaXML->Hint = "Importa Nota atraves do Arquivo XML ";
    // -- print commands --
    // The print action (b_imprime_notaClick: options dialog, NF-e text, the configured customer
    // layout), the single-invoice report and the material receipt, run by the electronic-document
    // area through ServicosVizinhos.h.
    auto* b_imprime_nota = cria<ui::SpeedButton>(this, "b_imprime_nota", ToolBar1, "Im&prime Nota");
    b_imprime_nota->Hint = "Imprimir a nota fiscal";
    b_imprime_nota->OnClick = [this](ui::Component*) { ExecutaImpressaoLista(this, ComandoImpressaoLista::ImprimeNota); };
    auto* b_relatorio_nota = cria<ui::SpeedButton>(this, "b_relatorio_nota", ToolBar1, "&Relatório");
    b_relatorio_nota->OnClick = [this](ui::Component*) {
        ExecutaImpressaoLista(this, ComandoImpressaoLista::RelatorioNota);
    };
    auto* b_recibo_nota = cria<ui::SpeedButton>(this, "b_recibo_nota", ToolBar1, "Re&cibo");
    b_recibo_nota->OnClick = [this](ui::Component*) { ExecutaImpressaoLista(this, ComandoImpressaoLista::ReciboNota); };

    auto* busca = cria<ui::Panel>(this, "pnPesquisa", this);
    Combo_Empresa = cria<ui::ComboBox>(this, "Combo_Empresa", busca);
    Combo_Empresa->Style = ui::csDropDownList;
    CheckBox6 = cria<ui::CheckBox>(this, "CheckBox6", busca, "Entrada");
    // Ticked before its OnClick is attached at the end of this method: CheckBox6Click uses the two
    // date edits, which are created only after this line.
    CheckBox6->SetChecked(true);
    DataInicialEd = cria<ui::DateEdit>(this, "DataInicialEd", busca);
    DataFinalEd = cria<ui::DateEdit>(this, "DataFinalEd", busca);
    CkbAbertas = cria<ui::CheckBox>(this, "CkbAbertas", busca, "* Abertas");
    CkbAdvertencia = cria<ui::CheckBox>(this, "CkbAdvertencia", busca, "* Advertências");
    CkbDivergentes = cria<ui::CheckBox>(this, "CkbDivergentes", busca, "* Divergentes");
    CkbCanceladas = cria<ui::CheckBox>(this, "CkbCanceladas", busca, "* Canceladas");
    CkbDenegadas = cria<ui::CheckBox>(this, "CkbDenegadas", busca, "* Denegadas");
    CkbFechadas = cria<ui::CheckBox>(this, "CkbFechadas", busca, "* Fechadas");
    // All statuses start ticked, in agreement with the "S" that FormShow binds for each of them on
    // the first search.
    for (auto* c : {CkbAbertas, CkbAdvertencia, CkbDivergentes, CkbCanceladas, CkbDenegadas, CkbFechadas}) c->SetChecked(true);
    b_executa = cria<ui::SpeedButton>(this, "b_executa", busca);

    DBGrid1 = cria<ui::DBGrid>(this, "DBGrid1", this);
    DBGrid1->ReadOnly = true;
    // The grid shows DESC_SITUACAO, while the row colour comes from SITUACAO, which has no column;
    // the list query must return both.
    DBGrid1->Columns = {{"Emp.", "CODIGO_EMPRESA", true, 30},
                        {"Mod.", "CODIGO_MODELO_DOCUMENTO", true, 30},
                        {"Esp.", "ESPECIE", true, 37},
                        {"Série", "SERIE", true, 35},
                        {"Documento", "NOTA_ENTRADA", true, 95},
                        {"Situação", "DESC_SITUACAO", true, 70},
                        {"Modo", "DESC_FORMA_EMISSAO", true, 66},
                        {"Categoria", "SEQUENCIAL_CATEGORIA_ENTRADA", true, 53},
                        {"Remetente", "CODIGO_CLIENTE_FORNECEDOR", true, 62},
                        {"Razão Social", "NOME_CLIENTE_FORNECEDOR", true, 243},
                        {"Emissão", "DATA_EMISSAO", true, 67},
                        {"Entrada", "DATA_ENTRADA", true, 67},
                        {"Valor Total", "VALOR_TOTAL", true, 140},
                        {"Criação", "CRIACAO", true, 211}};
    DBGrid1->SetDataSource(&DS_Nota_Entrada);
    DBGrid1->OnCustomDrawCell = [this](ui::DBGrid& g, ui::CellDraw& c) { DBGrid1DrawColumnCell(g, c); };
    // A double click takes the same path as the edit button, including its test for a header.
    DBGrid1->OnDblClick = [this](ui::Component* s) { B_AlteraClick(s); };
    DBGrid1->OnTitleClick = [](ui::DBGrid& g, const ui::GridColumn& c) { shell::forms::OrdenaGrid(g, c); };
    Grid = DBGrid1;

    b_executa->OnClick = [this](ui::Component* s) { b_executaClick(s); };
    BtneDoc->OnClick = [this](ui::Component* s) { BtneDocClick(s); };
    btnImportaXML->OnClick = [this](ui::Component* s) { btnImportaXMLClick(s); };
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Altera->OnClick = [this](ui::Component* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](ui::Component* s) { B_ExcluiClick(s); };
    Combo_Empresa->OnChange = [this](ui::Component* s) { Combo_EmpresaCloseUp(s); };
    CheckBox6->OnClick = [this](ui::Component* s) { CheckBox6Click(s); };
}

void TF_Nota_Entrada::MontaSql() {
    Q_Nota_Entrada.SQL().SetText(sql_v1::ListaNotaEntrada());
    // Posted changes stay in the dataset until they are applied, so a post by the header form does
    // not by itself reach the database.
    Q_Nota_Entrada.CachedUpdates = true;
    DS_Nota_Entrada.SetDataSet(&Q_Nota_Entrada);
    Q_Nota_Entrada.BeforeOpen = [this](data::DataSet& d) { Q_Nota_EntradaBeforeOpen(d); };
    Q_Nota_Entrada.AfterOpen = [this](data::DataSet& d) { Q_Nota_EntradaAfterOpen(d); };
    Q_Empresa.SQL().SetText(sql::Empresas());
    DSEmpresa.SetDataSet(&Q_Empresa);
    Q_ConfigKorva.SQL().SetText(sql_v1::ConfigKorva());
    Q_NotaEntradaParametro.SQL().SetText(sql_v1::NotaEntradaParametro());
    qryFluxoEntrada.SQL().SetText(sql_v1::FluxoEntrada());
    // Set after opening, when the query's field is there to be found by name.
    Q_BoletimOcorrenciaDev.AfterOpen = [](data::DataSet& d) { d.FieldByName("VALOR_TOTAL_BO").DisplayFormat = "###,###,##0.00"; };
    Q_TitulosAbertos.AfterOpen = [](data::DataSet& d) { d.FieldByName("VALOR_TOTAL_ABERTO").DisplayFormat = "###,###,##0.00"; };
}

void TF_Nota_Entrada::ReabreEmpresas() { ReabreEmpresasCombo(Q_Empresa, *Combo_Empresa); }

double TF_Nota_Entrada::EmpresaCombo() const {
    // The cast is needed because the helper takes a non-const query while this method is const. A
    // result of 0 is what the callers treat as no company chosen.
    return EmpresaDoCombo(const_cast<data::Query&>(Q_Empresa), *Combo_Empresa);
}

// Leaves early when the unified invoice parameter is 1: MainTable is then not set, and the header
// and import dialog stay null, which the click handlers test for. A null parameter or another
// value lets the list open.
void TF_Nota_Entrada::FormCreate(ui::Component* sender) {
    TF_EntryGrid2::FormCreate(sender);
    vAtivaCadNotaEntrada = true;
    const data::Variant unificada = shell::LerConfiguracao("ATIVA_NOTA_ENTRADA_UNIFICADA");
    if (!unificada.IsNull() && unificada.AsFloat() == 1) {
        vAtivaCadNotaEntrada = false;
        ui::MessageDlg("É necessário configurar o sistema para ativar a utilização da tela! Desative o parâmetro "
                       "\"Ativa Nota de Entrada Unificada\" nas Configurações do Sistema!\" ",
                       ui::mtError, {ui::mbOK});
        // The close is only posted, so the form may still go through a show; vAtivaCadNotaEntrada,
        // already false, makes FormShow return before it reads the database.
        PostClose();
        return;
    }
    telaChamadaNotaEntrada = false;
    MainTable = &Q_Nota_Entrada;
    // Made once for the life of the list and reused by new, edit and delete, so any header factory
    // has to be installed before this point.
    F_Nota_Entrada_Detalhe = CriaCabecalhoDetalhe(this);
    F_Dados_XML = CriaImportacaoXml(this);
}

// The last 60 days up to the server's today: on day 45000 the range is 44940 to 45000, both ends
// without a time.
void TF_Nota_Entrada::PeriodoPadrao() {
    const double d = hoje();
    DataInicialEd->SetDate(d - 60);
    DataFinalEd->SetDate(d);
}

// Binds one "S" or "N" per status box. The names in the table must be those of the parameters in
// the list's SQL, and the query should be closed when this runs.
void TF_Nota_Entrada::ParametrosStatus() {
    const std::pair<const char*, ui::CheckBox*> status[] = {
        {"ABERTA", CkbAbertas},         {"DIVERGENTE", CkbDivergentes}, {"FECHADA", CkbFechadas},
        {"ADVERTENCIA", CkbAdvertencia}, {"CANCELADA", CkbCanceladas},   {"DENEGADA", CkbDenegadas}};
    for (auto [nome, caixa] : status) Q_Nota_Entrada.ParamByName(nome).SetAsString(caixa->Checked() ? "S" : "N");
}

void TF_Nota_Entrada::ParametroDatas() {
    const std::pair<const char*, ui::DateEdit*> datas[] = {{"DATA_INICIAL", DataInicialEd}, {"DATA_FINAL", DataFinalEd}};
    for (auto [nome, edit] : datas) {
        auto& p = Q_Nota_Entrada.ParamByName(nome);
        // Any time of day is cut off, and an empty edit binds null rather than keeping the date of
        // the previous search.
        if (const auto d = edit->Date())
            p.SetAsDateTime({std::floor(*d)});
        else
            p.Clear();
    }
}

// Prepares and runs the first search, then loads settings that depend on it. The companies must be
// filled before EmpresaCombo is read and the default period set before ParametroDatas, and all
// parameters are bound before the inherited show, after which the list's current row is read. A
// refused list stops at the flag.
void TF_Nota_Entrada::FormShow(ui::Component* sender) {
    v_AprovacaoTituloPagar = false;
    if (!vAtivaCadNotaEntrada) return;
    Q_ConfigKorva.Close();
    Q_ConfigKorva.Open();
    vCalculoFaturamento = Q_ConfigKorva.IsEmpty() ? "" : Q_ConfigKorva.FieldByName("CALCULO_FATURAMENTO").AsString();
    AplicaDescricaoSituacaoTelas({{"D", CkbAbertas},   {"V", CkbAdvertencia}, {"I", CkbDivergentes},
                                  {"C", CkbCanceladas}, {"R", CkbDenegadas},   {"F", CkbFechadas}});
    ReabreEmpresas();
    PeriodoPadrao();
    auto& q = Q_Nota_Entrada;
    q.Close();
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(EmpresaCombo());
    // All six statuses are bound as "S" here; the boxes themselves are read when b_executaClick
    // runs.
    for (const char* n : {"ABERTA", "DIVERGENTE", "FECHADA", "ADVERTENCIA", "CANCELADA", "DENEGADA"}) q.ParamByName(n).SetAsString("S");
    // Zero means no single invoice is asked for, which lets Q_Nota_EntradaBeforeOpen apply the
    // entry-date filter.
    q.ParamByName("CHAVE").SetAsFloat(0);
    ParametroDatas();
    TF_EntryGrid2::FormShow(sender);
    // Paired with the call in FormDestroy that passes 0. A change to one needs the matching change
    // to the other.
    db::database("Data_Base").execute("Begin \n  Korva_mat.pkg_nota_entrada.set_nota_suprimento(1);\ncommit;\nEnd;");
    qryFluxoEntrada.Close();
    // Takes the company of the list's current row, not of the combo; an empty list binds null, and
    // a query without rows leaves vFluxoEntrada empty.
    qryFluxoEntrada.ParamByName("P_CODIGO_EMPRESA")
        .SetValue(q.IsEmpty() ? data::Variant() : q.FieldByName("CODIGO_EMPRESA").Value());
    qryFluxoEntrada.Open();
    vFluxoEntrada = qryFluxoEntrada.IsEmpty() ? "" : qryFluxoEntrada.FieldByName("FLUXO_ENTRADA").AsString();
    // Read for the shell's current company, whatever the combo shows. The columns are taken by
    // position, so the SQL must keep the order use of NF-e, environment, emitter; without a row
    // the three members keep their values.
    const auto par = db::database("Data_Base").query(sql_v1::ParametrosNfe(), {{"CODIGO_EMPRESA", shell::EmpresaAtual().AsFloat()}});
    if (!par.empty()) {
        utiliza_nfe = int(par.rows[0][0].asInt());
        tipo_ambiente = int(par.rows[0][1].asInt());
        tipo_emissor = int(par.rows[0][2].asInt());
    }
}

void TF_Nota_Entrada::FormDestroy(ui::Component* sender) {
    if (!vAtivaCadNotaEntrada) return;
    TF_EntryGrid2::FormDestroy(sender);
    // findDatabase may give null at shutdown, when the session is already gone; the reset is then
    // skipped instead of failing the destruction.
    if (auto* s = db::findDatabase("Data_Base"))
        s->execute("Begin \n  Korva_mat.pkg_nota_entrada.set_nota_suprimento(0);\ncommit;\nEnd;");
    // Released while the list form still exists, since that form owns the forms these two objects
    // point to.
    F_Nota_Entrada_Detalhe.reset();
    F_Dados_XML.reset();
}

// Runs before every opening, whoever asks for it, so the date filter always follows the box and
// CHAVE as they are now. With the box ticked, CHAVE 0 or null gives a filtered list and CHAVE 123
// an unfiltered one.
void TF_Nota_Entrada::Q_Nota_EntradaBeforeOpen(data::DataSet&) {
    auto& q = Q_Nota_Entrada;
    const data::Variant chave = q.ParamByName("CHAVE").Value();
    const bool porNota = !chave.IsNull() && chave.AsFloat() != 0;
    // One invoice asked by its key shows whatever its dates.
    blocos_.Aplica(q, CheckBox6->Checked() && !porNota);
}

// Loads the company's invoice parameters and sets the field formats again after each opening.
void TF_Nota_Entrada::Q_Nota_EntradaAfterOpen(data::DataSet&) {
    // With telaChamadaNotaEntrada set, the list can be opened before FormShow has filled the
    // companies, so they are loaded here.
    if (telaChamadaNotaEntrada && !Q_Empresa.Active()) ReabreEmpresas();
    if (!Q_ConfigKorva.Active()) Q_ConfigKorva.Open();
    double empresa = Q_Empresa.Active() ? EmpresaCombo() : 0;
    // Without a company in the combo the parameters are those of the shell's current company.
    if (empresa <= 0) empresa = shell::EmpresaAtual().AsFloat();
    Q_NotaEntradaParametro.Close();
    Q_NotaEntradaParametro.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
    Q_NotaEntradaParametro.Open();
    auto& q = Q_Nota_Entrada;
    const bool exterior = !Q_ConfigKorva.IsEmpty() && inteiro(Q_ConfigKorva.FieldByName("CODIGO_PAIS_EMPRESA").Value()) == 5860;
    if (exterior) {
        // A company without a parameter row gets an empty mask, which puts no formatting on the
        // document number.
        const std::string mascara = Q_NotaEntradaParametro.IsEmpty()
                                        ? ""
                                        : Q_NotaEntradaParametro.FieldByName("MASCARA_NUMERO_DOCUMENTO").AsString();
        q.FieldByName("NOTA_ENTRADA").DisplayFormat = mascara;
        q.FieldByName("NOTA_ENTRADA").EditMask = mascara;
    }
    for (const char* f : {"TOTAL_PRODUTOS", "DESCONTOS", "FRETE", "DESPESAS_ACESSORIAS", "VALOR_TOTAL", "VALOR_IPI", "VALOR_SERVICO",
                          "VALOR_TITULO"})
        q.FieldByName(f).DisplayFormat = "###,###,##0.00";
    for (const char* f : {"SUBSTITUICAO_ICMS", "PESO_BRUTO", "PESO_LIQUIDO", "QUANTIDADE_VOLUMES"})
        q.FieldByName(f).DisplayFormat = ",0.00";
    // In the Delphi mask format, the 0 after the first semicolon keeps the punctuation out of the
    // stored value, and the last part is the character shown for a blank position.
    q.FieldByName("CHAVE_ACESSO_NFE").EditMask = "99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_";
}

// The full search: it binds company, statuses and dates from the controls and sets CHAVE back to
// 0, so a list opened for one invoice returns to the general search.
void TF_Nota_Entrada::b_executaClick(ui::Component*) {
    auto& q = Q_Nota_Entrada;
    q.Close();
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(EmpresaCombo());
    ParametrosStatus();
    q.ParamByName("CHAVE").SetAsFloat(0);
    ParametroDatas();
    q.Open();
}

// Binds only the company again. Dates and statuses stay as last bound, so edits to them wait for
// b_executaClick.
void TF_Nota_Entrada::Combo_EmpresaCloseUp(ui::Component*) {
    auto& q = Q_Nota_Entrada;
    q.Close();
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(EmpresaCombo());
    q.Open();
}

void TF_Nota_Entrada::CheckBox6Click(ui::Component*) {
    const bool entrada = CheckBox6->Checked();
    DataInicialEd->SetEnabled(entrada);
    DataFinalEd->SetEnabled(entrada);
    if (entrada) {
        // Ticking the box again gives the default period, not the dates typed before it was
        // cleared. The list itself is not read again here.
        PeriodoPadrao();
    } else {
        DataInicialEd->SetDate(std::nullopt);
        DataFinalEd->SetDate(std::nullopt);
    }
}

// Reads the list again with the parameters last bound, not with what the search controls show now.
void TF_Nota_Entrada::Reabre() {
    Q_Nota_Entrada.Close();
    Q_Nota_Entrada.Open();
}

void TF_Nota_Entrada::BtneDocClick(ui::Component*) {
    auto& q = Q_Nota_Entrada;
    // The order of the tests matters: the field is read only once the query is known to be open
    // and to have a row. An invoice without ID_NOTA_FISCAL has no electronic document to manage.
    if (!q.Active() || q.IsEmpty() || q.FieldByName("ID_NOTA_FISCAL").IsNull()) {
        ui::MessageDlg("Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!", ui::mtInformation,
                       {ui::mbOK});
        return;
    }
    gerenciarNFe(this, int(q.FieldByName("ID_NOTA_FISCAL").AsInteger()));
    // Read again so that whatever the manager changed on the invoice shows in the list.
    Reabre();
}

void TF_Nota_Entrada::btnImportaXMLClick(ui::Component*) {
    // A list that refused to open made neither its import dialog nor its header.
    if (!F_Dados_XML) return;
    const double empresa = EmpresaCombo();
    if (empresa == 0) {
        ui::MessageDlgCaption("Informação", "Empresa não foi selecionada.", ui::mtInformation, {ui::mbOK});
        if (Combo_Empresa->CanFocus()) Combo_Empresa->SetFocus();
        return;
    }
    // The toolbar button is passed as the sender even when the popup menu started the import. An
    // exception from the import skips the reopening below.
    F_Dados_XML->ImportaXML(btnImportaXML, data::Variant(empresa));
    Reabre();
}

void TF_Nota_Entrada::B_NovoClick(ui::Component*) {
    if (!F_Nota_Entrada_Detalhe) return;
    // The preparation comes first because it sets which header edits are open for typing before
    // the record call shows the form.
    F_Nota_Entrada_Detalhe->PreparaNovo();
    F_Nota_Entrada_Detalhe->NovoRegistro(Q_Nota_Entrada);
}

void TF_Nota_Entrada::B_AlteraClick(ui::Component*) {
    if (!F_Nota_Entrada_Detalhe) return;
    // Needed on each edit: the same header form serves new invoices, and PreparaNovo may have left
    // the company and entry date open.
    F_Nota_Entrada_Detalhe->PreparaAltera();
    F_Nota_Entrada_Detalhe->AlteraRegistro(Q_Nota_Entrada);
}

void TF_Nota_Entrada::B_ExcluiClick(ui::Component*) {
    if (F_Nota_Entrada_Detalhe) F_Nota_Entrada_Detalhe->ExcluiRegistro(Q_Nota_Entrada);
}

void TF_Nota_Entrada::DBGrid1DrawColumnCell(ui::DBGrid& grid, ui::CellDraw& cell) {
    // Both conditions are needed: a selected row in a grid without focus keeps its status colour
    // instead of turning white.
    if (cell.Selected && grid.Focused()) {
        cell.Font.color = ui::clWhite;
        return;
    }
    // Paint positions the dataset on the row being drawn. The colour follows the code alone, so an
    // invoice whose divergences were written off keeps the colour of its code.
    const std::string situacao = grid.DataSet()->FieldByName("SITUACAO").AsString();
    // The colours are taken from the fonts of the search boxes, which so serve as the legend: a
    // row with "F" is drawn in the colour of CkbFechadas. A code not in this table keeps the
    // grid's own colour.
    const std::pair<const char*, ui::CheckBox*> cores[] = {{"D", CkbDivergentes}, {"A", CkbAbertas},    {"F", CkbFechadas},
                                                           {"V", CkbAdvertencia}, {"C", CkbCanceladas}, {"R", CkbDenegadas}};
    for (auto [codigo, caixa] : cores)
        if (situacao == codigo) cell.Font.color = caixa->Font_.color;
}

}  // namespace invoices
