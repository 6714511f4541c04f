/*
 * Runs the received-invoice screen: three tabs (invoice list, XML inbox, Multi CTe) that share one
 * company combo and one search text. The constructor builds controls, menu and queries; FormCreate
 * then keeps the three base statements and FormShow fills the list's first parameters. From there
 * btnLocalizaClick picks the active tab's Localiza method, which lets AplicaPesquisa close the
 * query and rebuild its text, then binds company and period and opens it. MostraFiltroPesquisa
 * afterwards says when the search text left no row. FormDestroy switches off the database setting
 * made at showing and frees the two helper objects.
 */
#include "invoices/list/U_Nota_Entrada_Novo.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>

#include "invoices/rules/CriaControle.h"
#include "shell/forms/RotulosCampos.h"
#include "invoices/list/EmpresasCombo.h"
#include "invoices/list/ServicosVizinhos.h"
#include "invoices/list/SituacaoTelas.h"
#include "invoices/list/U_Nota_Entrada_Novo_Sql.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/C_PesquisaGlobal5Report.h"
#include "shell/forms/ImpressoraLista.h"
#include "shell/U_KORVA.h"

namespace invoices {

// Cleared by the destructor when it still points to the form being destroyed.
TF_Nota_Entrada_Novo* F_Nota_Entrada_Novo = nullptr;

namespace {

// The order is a contract: the position is the row of kFragmentos, and the code tests it by number
// (0 and 2 are numeric, 1 is the access key, 3 is compared by digits, 4 starts with "Contendo").
const char* const kCampos[] = {"Documento", "Chave de Acesso", "Código Emitente", "CPF/CNPJ Emitente", "Nome Emitente"};

// No column the search reads holds more than Oracle's longest text in SQL (4,000 bytes), and the
// database refuses a pattern past a certain length, so a longer text is refused before the query.
constexpr std::size_t kMaximoPesquisa = 4000;

// The fragment of each search field on each tab (list, inbox, Multi CTe).
const char* const kFragmentos[5][3] = {
    // The Multi CTe rows carry their document's number as the freight document's own column.
    {" AND N.NOTA_ENTRADA ", " AND MDE.NNF ", " AND I.CTE_NUMERO "},
    {" AND N.CHAVE_ACESSO_NFE ", " AND MDE.CHAVE ", " AND I.CTE_CHAVE_ACESSO "},
    {" AND DECODE(F.CGC, NULL, N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR)", " AND NVL(F.CODIGO_FORNECEDOR, C.CODIGO_CLIENTE) ",
     " AND DECODE(F.CGC, NULL, N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR)"},
    {" AND NVL(F.CGC,C.CGC) ", " AND MDE.CNPJ_EMITENTE ", " AND C.CGC "},
    {" AND DECODE(F.CGC, NULL, C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) ", " AND MDE.NOME_EMITENTE ",
     " AND DECODE(F.CGC, NULL, C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) "},
};

// Lets a formatted key or tax number be typed or pasted: "11.222.333/0001-81" becomes
// "11222333000181".
std::string soDigitos(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

// Accepts the text only if stod used all of it: "12A" stops at position 2 of 3 and is refused. v
// may have been written even when the answer is false, so read it only after true.
bool numero(const std::string& s, double& v) {
    if (s.empty()) return false;
    try {
        std::size_t pos = 0;
        v = std::stod(s, &pos);
        return pos == s.size();
    } catch (...) {
        // stod throws both for a text without a number and for one out of range; either is simply
        // no number here.
        return false;
    }
}

// Takes the date from the server, not the workstation, and cuts off the time of day.
double hoje() { return std::floor(shell::DataHoraServidor()); }

// The day of a period box; the server's date (a round trip) is asked only for an empty box.
double diaOuHoje(const std::optional<double>& data) { return data ? std::floor(*data) : hoje(); }

}  // namespace

// The order matters: MontaMenu, MontaSql and the label pass work on the form after MontaControles
// made its controls. The create, show and destroy handlers are attached last.
TF_Nota_Entrada_Novo::TF_Nota_Entrada_Novo(ui::Component* owner) : TF_EntryGrid2(owner, "TF_Nota_Entrada_Novo") {
    SetName("F_Nota_Entrada_Novo");
    shell::forms::PreparaImpressoraLista(RDprint);
    SetCaption("Notas Entrada");
    MontaControles();
    MontaMenu();
    MontaSql();
    LigaEventosGeraNota();
    // The search area's fields are named by labels, the period edits by the labels placed before them.
    shell::forms::ligaRotulos(*this);
    // Gives a label to those search controls that ligaRotulos left without one, so none is
    // labelled twice.
    for (auto [campo, caption] : {std::pair<ui::Control*, const char*>{Combo_Empresa, "Empresa"}, {ComboCampo, "Campo"},
                                  {ComboOperador, "Operador"}, {Word_Search, "Pesquisa"}, {DataFinalEd, "Até"}})
        if (!shell::forms::temRotulo(this, campo)) shell::forms::rotulo(this, "lbl_" + campo->Name(), campo, caption);
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnDestroy = [this](ui::Component* s) { FormDestroy(s); };
}

TF_Nota_Entrada_Novo::~TF_Nota_Entrada_Novo() {
    // The test protects a newer form: if the global already points to another instance, it is left
    // alone.
    if (F_Nota_Entrada_Novo == this) F_Nota_Entrada_Novo = nullptr;
}

// The list's pop-up: the base's print and permissions items give way to the search and the document manager.
void TF_Nota_Entrada_Novo::MontaMenu() {
    Imprime1->Visible = false;
    Permisses1->Visible = false;
    ExecutaConsulta1 = PopupMenu1->AddItem(this, "ExecutaConsulta1", "Executa Consulta", "F9");
    eDoc1 = PopupMenu1->AddItem(this, "eDoc1", "eDoc", "", [this](ui::Component* s) { BtneDocClick(s); });
    ImportaXML1 = PopupMenu1->AddItem(this, "ImportaXML1", "Importa XML", "", [this](ui::Component* s) { btnLocalizaClick(s); });
}

// Builds the controls first and attaches most handlers at the end. Nothing is searched here; the
// statements are set afterwards by MontaSql.
void TF_Nota_Entrada_Novo::MontaControles() {
    auto* busca = cria<ui::Panel>(this, "pnPesquisa", this);
    Combo_Empresa = cria<ui::ComboBox>(this, "Combo_Empresa", busca);
    // A fixed drop-down list here and in the next two combos, so the user picks an entry and
    // cannot type one. AplicaPesquisa relies on it, as it puts the operator's text straight into
    // the SQL.
    Combo_Empresa->Style = ui::csDropDownList;
    ComboCampo = cria<ui::ComboBox>(this, "ComboCampo", busca);
    ComboCampo->Style = ui::csDropDownList;
    ComboCampo->Items.assign(std::begin(kCampos), std::end(kCampos));
    ComboOperador = cria<ui::ComboBox>(this, "ComboOperador", busca);
    ComboOperador->Style = ui::csDropDownList;
    // The first six go into the statement as written; the last three become LIKE patterns.
    // ComboCampoCloseUp picks "Contendo" by its position, 6, so keep the order.
    ComboOperador->Items = {"=", "<", "<=", ">", ">=", "<>", "Contendo", "Iniciado", "Finalizado"};
    Word_Search = cria<ui::Edit>(this, "Word_Search", busca);
    // Upper case as typed, which the text comparisons of the search then work with.
    Word_Search->CharCase_ = ui::ecUpperCase;
    btnPesquisaEmitente = cria<ui::SpeedButton>(this, "btnPesquisaEmitente", busca);
    lbEmitente = cria<ui::Label>(this, "lbEmitente", busca);
    lbFiltroPesquisa = cria<ui::Label>(this, "lbFiltroPesquisa", busca);
    // Hidden until MostraFiltroPesquisa has something to say.
    lbFiltroPesquisa->SetVisible(false);
    btnLocaliza = cria<ui::SpeedButton>(this, "btnLocaliza", ToolBar1, "&Localiza");
    btnLocaliza->Hint = "Localizar os registros de Notas Fiscais";
    BtneDoc = cria<ui::SpeedButton>(this, "BtneDoc", ToolBar1, "e&Doc");
    BtneDoc->Hint = "Abrir gerenciador eDoc";
    B_Print->SetVisible(false);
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

    pgPrincipal = cria<ui::PageControl>(this, "pgPrincipal", this);
    tsNotasEntrada = cria<ui::TabSheet>(this, "tsNotasEntrada", pgPrincipal, "Notas de Entrada");
    tsImportacaoXML = cria<ui::TabSheet>(this, "tsImportacaoXML", pgPrincipal, "Importação XML");
    tsMultiCte = cria<ui::TabSheet>(this, "tsMultiCte", pgPrincipal, "Multi CTe");
    pgPrincipal->SetActivePage(tsNotasEntrada);

    lbSituacao = cria<ui::Label>(this, "lbSituacao", tsNotasEntrada, "Situação");
    lbPeriodoEntrada = cria<ui::Label>(this, "lbPeriodoEntrada", tsNotasEntrada, "Período Entrada");
    CkbAbertas = cria<ui::CheckBox>(this, "CkbAbertas", tsNotasEntrada);
    CkbAdvertencia = cria<ui::CheckBox>(this, "CkbAdvertencia", tsNotasEntrada);
    CkbDivergentes = cria<ui::CheckBox>(this, "CkbDivergentes", tsNotasEntrada);
    CkbCanceladas = cria<ui::CheckBox>(this, "CkbCanceladas", tsNotasEntrada);
    CkbDenegadas = cria<ui::CheckBox>(this, "CkbDenegadas", tsNotasEntrada);
    CkbFechadas = cria<ui::CheckBox>(this, "CkbFechadas", tsNotasEntrada);
    ChkAgAnalise = cria<ui::CheckBox>(this, "ChkAgAnalise", tsNotasEntrada, "* Ag. Análise");
    ChkAnalisado = cria<ui::CheckBox>(this, "ChkAnalisado", tsNotasEntrada, "* Analisado");
    // These five ticks must agree with the parameters FormShow sets to "S", or the first list
    // would not match its boxes.
    for (auto* c : {CkbAbertas, CkbAdvertencia, CkbDivergentes, ChkAgAnalise, ChkAnalisado}) c->SetChecked(true);
    DataInicialEd = cria<ui::DateEdit>(this, "DataInicialEd", tsNotasEntrada);
    DataFinalEd = cria<ui::DateEdit>(this, "DataFinalEd", tsNotasEntrada);
    grd_NotasEntrada = cria<ui::DBGrid>(this, "grd_NotasEntrada", tsNotasEntrada);
    grd_NotasEntrada->ReadOnly = true;
    grd_NotasEntrada->Columns = {
        {"Emp.", "CODIGO_EMPRESA"}, {"Mod.", "CODIGO_MODELO_DOCUMENTO"}, {"Esp.", "ESPECIE"}, {"Série", "SERIE"},
        {"Documento", "NOTA_ENTRADA"}, {"Situação", "DESC_SITUACAO"}, {"Modo", "DESC_FORMA_EMISSAO"},
        {"Categoria", "NOME_CATEGORIA"}, {"Remetente", "CODIGO_CLIENTE_FORNECEDOR"},
        {"Razão Social", "NOME_CLIENTE_FORNECEDOR"}, {"Emissão", "DATA_EMISSAO"}, {"Entrada", "DATA_ENTRADA"},
        {"Valor Total", "VALOR_TOTAL"}, {"Chave de Acesso", "CHAVE_ACESSO_NFE"}, {"Importada", "IMPORTADA_D"},
        {"Criação", "CRIACAO"}, {"", "SITUACAO", false}, {"", "SEQUENCIAL_NOTA_ENTRADA", false},
        {"MDe", "ULTIMO_EVENTO"}, {"", "MDE", false}, {"Multi Cte", "MULTICTE"}};
    grd_NotasEntrada->SetDataSource(&DS_Nota_Entrada);
    grd_NotasEntrada->OnCustomDrawCell = [this](ui::DBGrid& g, ui::CellDraw& c) { view_NotasEntradaCustomDrawCell(g, c); };
    grd_NotasEntrada->OnDblClick = [this](ui::Component* s) { B_AlteraClick(s); };
    // Tells the base form which grid is its main one.
    Grid = grd_NotasEntrada;

    lbPeriodoEmissao = cria<ui::Label>(this, "lbPeriodoEmissao", tsImportacaoXML, "Período Emissão");
    cxDataInicial = cria<ui::DateEdit>(this, "cxDataInicial", tsImportacaoXML);
    cxDataFinal = cria<ui::DateEdit>(this, "cxDataFinal", tsImportacaoXML);
    cbExibiDocumentosImportacaoXmllgnorada = cria<ui::CheckBox>(this, "cbExibiDocumentosImportacaoXmllgnorada", tsImportacaoXML,
                                                                "Exibir documentos com importação de XML ignorada");
    btnIgnorarImportacao = cria<ui::Button>(this, "btnIgnorarImportacao", tsImportacaoXML, "Ignorar importação");
    btnDesfazerIgnorarImportacao =
        cria<ui::Button>(this, "btnDesfazerIgnorarImportacao", tsImportacaoXML, "Desfazer ignorar importação");
    b_SelecionarTodos = cria<ui::Button>(this, "b_SelecionarTodos", tsImportacaoXML, "Selecionar Todos");
    b_DesmarcarTodos = cria<ui::Button>(this, "b_DesmarcarTodos", tsImportacaoXML, "Desmarcar Todos");
    b_InverterSelecao = cria<ui::Button>(this, "b_InverterSelecao", tsImportacaoXML, "Inverter Seleção");
    b_download = cria<ui::Button>(this, "b_download", tsImportacaoXML, "Forçar download do XML no servidor");
    grd_ImportacaoXml = cria<ui::DBGrid>(this, "grd_ImportacaoXml", tsImportacaoXML);
    grd_ImportacaoXml->Bands = {"", "Emitente", ""};
    // The tick must stay the first column: the loop below makes read-only from index 1 onwards.
    ui::GridColumn check{"", "check"};
    check.CheckBox = true;
    // The species check compares the marked rows with the one just marked: a typed mark is written into
    // its row first.
    check.Properties.OnEditValueChanged = [this](ui::DBGrid& g, const ui::GridColumn&) {
        // Closes the cell editor and keeps its value, so the dataset already holds the new mark
        // when the handler looks at the rows.
        g.HideEditor(true);
        view_ImportacaoXmlCheckPropertiesEditValueChanged(&g);
    };
    grd_ImportacaoXml->Columns = {
        check, {"Autorização", "HANDLE", false}, {"Situação", "SITUACAO"}, {"Série", "SERIE"}, {"Documento", "NNF"},
        {"Valor Total", "VALORTOTAL"}, {"CNPJ / CPF", "CNPJ"}, {"Nome Emitente", "NOMEEMITENTE"}, {"", "MDE", false},
        {"XML", "XML"}, {"Cadastrado", "CADASTRADO"}, {"", "EVENTO", false}, {"Emissão", "DTEMISSAO"}, {"Esp.", "ESPECIE"},
        {"MDe", "MDEDESCRICAO"}, {"", "ARQUIVO_XML_INVALIDO", false}, {"", "CIENCIAOPERACAO_CONFIRMADA", false},
        {"Chave", "CHAVE"}, {"Multi Cte", "MULTICTE"}, {"", "ID_MDECONSULTARETORNO", false}};
    // Leaves the tick as the one cell of the inbox that can be edited.
    for (std::size_t i = 1; i < grd_ImportacaoXml->Columns.size(); ++i) grd_ImportacaoXml->Columns[i].ReadOnly = true;
    grd_ImportacaoXml->SetDataSource(&DS_ImportaXML);
    grd_ImportacaoXml->OnCustomDrawCell = [this](ui::DBGrid& g, ui::CellDraw& c) { view_ImportacaoXmlCustomDrawCell(g, c); };
    auto* legenda = cria<ui::Panel>(this, "pnLegenda", tsImportacaoXML);
    // Makes one bold legend label in its own colour.
    auto rotulo = [&](const char* nome, const char* texto, ui::Color cor) {
        auto* l = cria<ui::Label>(this, nome, legenda, texto);
        l->Font_.color = cor;
        l->Font_.bold = true;
        return l;
    };
    lblPendente = rotulo("lblPendente", "Pendente", ui::clRed);
    lblManifestado = rotulo("lblManifestado", "Manifestado", ui::clFuchsia);
    lblManifestadoConfirmado = rotulo("lblManifestadoConfirmado", "Manifestado e Confirmado", ui::clGreen);
    lblManifestadoDesconhecimento = rotulo("lblManifestadoDesconhecimento",
                                           "Manifestado - Desconhecimento ou Operação não realizada", ui::clBlack);
    lblXmlBaixado = rotulo("lblXmlBaixado", "XML Baixado", ui::clBlue);
    redtResultado = cria<ui::RichLog>(this, "redtResultado", tsImportacaoXML);
    ProgressBar1 = cria<ui::ProgressBar>(this, "ProgressBar1", tsImportacaoXML);
    // Out of sight while no long operation is running.
    ProgressBar1->SetVisible(false);

    lbPeriodoEmissaoMultiCte = cria<ui::Label>(this, "lbPeriodoEmissaoMultiCte", tsMultiCte, "Período Emissão");
    cxDataInicialMultiCTE = cria<ui::DateEdit>(this, "cxDataInicialMultiCTE", tsMultiCte);
    cxDataFinalMultiCTE = cria<ui::DateEdit>(this, "cxDataFinalMultiCTE", tsMultiCte);
    grd_MultiCTE = cria<ui::DBGrid>(this, "grd_MultiCTE", tsMultiCte);
    grd_MultiCTE->Bands = {"Multi CTe", "Nota Entrada"};
    grd_MultiCTE->Columns = {{"Documento", "CTE_NUMERO"}, {"Série", "CTE_SERIE"}, {"Chave de Acesso", "CTE_CHAVE_ACESSO"},
                             {"Data Emissão", "CTE_DATA_EMISSAO"}, {"Erro", "CTE_LOG_ERROS"},
                             {"Situação", "DESCRICAO_CTE_SITUACAO"}, {"Tipo", "TIPO"}};
    // These three describe the invoice tied to the freight document and go under the second band,
    // "Nota Entrada".
    for (auto [cap, f] : {std::pair{"Série", "SERIE_NOTA_ENTRADA"}, {"Documento", "DOCUMENTO_NOTA_ENTRADA"},
                          {"Data Emissão", "EMISSAO_NOTA_ENTRADA"}}) {
        ui::GridColumn c{cap, f};
        c.BandIndex = 1;
        grd_MultiCTE->Columns.push_back(c);
    }
    grd_MultiCTE->ReadOnly = true;
    grd_MultiCTE->SetDataSource(&DS_MultiCTE);

    btn_ExportaExcelNotaEntrada = cria<ui::Button>(this, "btn_ExportaExcelNotaEntrada", tsNotasEntrada, "Exportar para Excel");
    btnExportaExcel = cria<ui::Button>(this, "btnExportaExcel", tsImportacaoXML, "Exportar para Excel");
    cxButton2 = cria<ui::Button>(this, "cxButton2", tsImportacaoXML, "Exportar XML em pasta local");
    cxButton2->Hint = "Exportar XML em pasta local";
    btn_ExportaExcelNotaEntrada->OnClick = [this](ui::Component* s) { btn_ExportaExcelNotaEntradaClick(s); };
    btnExportaExcel->OnClick = [this](ui::Component* s) { btnExportaExcelClick(s); };
    cxButton2->OnClick = [this](ui::Component* s) { cxButton2Click(s); };

    // Recipient manifest: the inbox's button and the history buttons of the two "MDe" columns.
    b_mde = cria<ui::Button>(this, "b_mde", tsImportacaoXML, "Manifestação");
    b_mde->OnClick = [this](ui::Component* s) { b_mdeClick(s); };
    // Returns a reference into the grid's column vector, so no column may be added while mdeNotas
    // or mdeInbox is in use. A renamed field is a programming error and throws as the form is
    // built, not when the button is first needed.
    auto colunaMde = [](ui::DBGrid* g, const char* campo) -> ui::GridColumn& {
        for (auto& c : g->Columns)
            if (c.FieldName == campo) return c;
        throw std::logic_error(std::string("coluna ") + campo + " ausente em " + g->Name());
    };
    // One handler for both grids; it passes the grid that was clicked, which tells the list from
    // the inbox.
    auto historico = [this](ui::DBGrid& g, const ui::GridColumn&) { cxEditRepository1ButtonItem1PropertiesButtonClick(&g); };
    ui::GridColumn& mdeNotas = colunaMde(grd_NotasEntrada, "ULTIMO_EVENTO");
    mdeNotas.EditButton = true;
    mdeNotas.ButtonHint = "Histórico de Manifesto";
    // The history button shows for imported invoices and for those whose manifest is confirmed;
    // other rows get none.
    mdeNotas.ButtonShown = [](data::DataSet& r) {
        return r.FieldByName("IMPORTADA_D").AsString() == "Sim" || r.FieldByName("MDE").AsString() == "Sim/Confirmado";
    };
    mdeNotas.OnButtonClick = historico;
    ui::GridColumn& mdeInbox = colunaMde(grd_ImportacaoXml, "MDEDESCRICAO");
    mdeInbox.Hint = "Clique aqui para visualizar os Detalhes da Manifestação";
    mdeInbox.EditButton = true;
    mdeInbox.ButtonHint = "Histórico de Manifesto";
    // The inbox has no import column to go by, so the MDE text alone decides: "Sim" or
    // "Sim/Confirmado".
    mdeInbox.ButtonShown = [](data::DataSet& r) {
        const std::string mde = r.FieldByName("MDE").AsString();
        return mde == "Sim" || mde == "Sim/Confirmado";
    };
    mdeInbox.OnButtonClick = historico;

    btnLocaliza->OnClick = [this](ui::Component* s) { btnLocalizaClick(s); };
    btnPesquisaEmitente->OnClick = [this](ui::Component* s) { btnPesquisaEmitenteClick(s); };
    BtneDoc->OnClick = [this](ui::Component* s) { BtneDocClick(s); };
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Altera->OnClick = [this](ui::Component* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](ui::Component* s) { B_ExcluiClick(s); };
    ComboCampo->OnChange = [this](ui::Component* s) { ComboCampoCloseUp(s); };
    // Choosing a company searches at once. The sender is not null here, so on the inbox tab the
    // result log is cleared as with the button.
    Combo_Empresa->OnChange = [this](ui::Component* s) { btnLocalizaClick(s); };
    Word_Search->OnChange = [this](ui::Component* s) { Word_SearchChange(s); };
    Word_Search->OnExit = [this](ui::Component* s) { Word_SearchExit(s); };
    // Taken at the key's going down: the form previews the typed Enter and turns it into a move to the
    // next control before the field would see it.
    Word_Search->OnKeyDown = [this](ui::Component* s, int& k, unsigned) {
        // Other keys, and Enter while the search button is disabled, pass on unchanged.
        if (k != ui::VK_RETURN || !btnLocaliza->Enabled()) return;
        // Zero marks the key as used, so nothing else acts on the same Enter.
        k = 0;
        btnLocalizaClick(s);
    };
    pgPrincipal->OnChange = [this](ui::Component* s) { pgPrincipalChange(s); };
    cbExibiDocumentosImportacaoXmllgnorada->OnClick = [this](ui::Component* s) { cbExibiDocumentosImportacaoXmllgnoradaClick(s); };
    btnIgnorarImportacao->OnClick = [this](ui::Component* s) { btnIgnorarImportacaoClick(s); };
    btnDesfazerIgnorarImportacao->OnClick = [this](ui::Component* s) { btnDesfazerIgnorarImportacaoClick(s); };
    b_SelecionarTodos->OnClick = [this](ui::Component* s) { b_SelecionarTodosClick(s); };
    b_DesmarcarTodos->OnClick = [this](ui::Component* s) { b_DesmarcarTodosClick(s); };
    b_InverterSelecao->OnClick = [this](ui::Component* s) { b_InverterSelecaoClick(s); };
    b_download->OnClick = [this](ui::Component* s) { b_downloadClick(s); };
    // Shown but not offered: the import from addressed documents asks for the download itself.
    b_download->SetEnabled(false);
    // After an operator is picked the cursor returns to the text; the search itself waits for
    // Enter or the button.
    ComboOperador->OnChange = [this](ui::Component*) {
        if (Word_Search->CanFocus()) Word_Search->SetFocus();
    };
}

// Ties each query to its statement, update object, events and data source without opening any.
// FormCreate copies the three texts set here as the base of later searches, so changes to a
// statement belong here, before that copy.
void TF_Nota_Entrada_Novo::MontaSql() {
    Q_Nota_Entrada.SQL().SetText(sql::ListaNotaEntrada());
    // Edits stay in the cache until applied, at which point the three statements below are used.
    Q_Nota_Entrada.CachedUpdates = true;
    Upd_Nota_Entrada.InsertSQL.SetText(sql::InsereNotaEntrada());
    Upd_Nota_Entrada.ModifySQL.SetText(sql::AlteraNotaEntrada());
    Upd_Nota_Entrada.DeleteSQL.SetText(sql::ExcluiNotaEntrada());
    Q_Nota_Entrada.UpdateObject = &Upd_Nota_Entrada;
    DS_Nota_Entrada.SetDataSet(&Q_Nota_Entrada);
    Q_Nota_Entrada.BeforeOpen = [this](data::DataSet& d) { Q_Nota_EntradaBeforeOpen(d); };
    Q_Nota_Entrada.AfterOpen = [this](data::DataSet& d) { Q_Nota_EntradaAfterOpen(d); };
    Q_Nota_Entrada.AfterScroll = [this](data::DataSet& d) { Q_Nota_EntradaAfterScroll(d); };
    Q_Nota_Entrada.AfterInsert = [this](data::DataSet& d) { Q_Nota_EntradaAfterInsert(d); };
    Q_Nota_Entrada.BeforePost = [this](data::DataSet& d) { Q_Nota_EntradaBeforePost(d); };
    Q_Nota_Entrada.AfterPost = [this](data::DataSet& d) { Q_Nota_EntradaAfterPost(d); };
    Q_Nota_Entrada.BeforeDelete = [this](data::DataSet& d) { Q_Nota_EntradaBeforeDelete(d); };
    // Starts without an invoice key, so the first list is not held to a single invoice.
    Q_Nota_Entrada.ParamByName("SEQUENCIAL_NOTA_ENTRADA").Clear();

    Q_ImportaXML.SQL().SetText(sql::ImportaXML());
    Q_ImportaXML.CachedUpdates = true;
    // A marked row is a change in the cache, and the update object needs some statement for it;
    // this comment-only text stands in that place.
    UpImportaXML.ModifySQL.SetText("/* the screen posts only the selection mark */");
    Q_ImportaXML.UpdateObject = &UpImportaXML;
    Q_ImportaXML.BeforeOpen = [this](data::DataSet& d) { Q_ImportaXMLBeforeOpen(d); };
    // The document totals read like the invoice totals of the list.
    auto formataValor = [](data::DataSet& d) { d.FieldByName("VALORTOTAL").DisplayFormat = "###,###,##0.00"; };
    // formataValor is captured by copy because it is a local of this method, while the handler
    // runs at each later open.
    Q_ImportaXML.AfterOpen = [this, formataValor](data::DataSet& d) {
        formataValor(d);
        Q_ImportaXMLAfterOpen(d);
    };
    DS_ImportaXML.SetDataSet(&Q_ImportaXML);
    Q_MultiCTE.SQL().SetText(sql::MultiCTE());
    Q_MultiCTE.CachedUpdates = true;
    UpMultiCTE.ModifySQL.SetText("/* never applied */");
    Q_MultiCTE.UpdateObject = &UpMultiCTE;
    // The freight query has no other work after opening, so the formatter itself is the handler.
    Q_MultiCTE.AfterOpen = formataValor;
    DS_MultiCTE.SetDataSet(&Q_MultiCTE);
    Q_Empresa.SQL().SetText(sql::Empresas());
}

// These three share the company combo helpers with Q_Empresa as the source of the combo's entries.
void TF_Nota_Entrada_Novo::ReabreEmpresas() { ReabreEmpresasCombo(Q_Empresa, *Combo_Empresa); }

void TF_Nota_Entrada_Novo::EmpresaComboAtual() { EmpresaAtualCombo(Q_Empresa, *Combo_Empresa); }

// The helper takes a query it may change, hence the cast inside a const method. A result of 0
// stands for all companies: RecusaTodas tests for it.
double TF_Nota_Entrada_Novo::EmpresaCombo() const {
    return EmpresaDoCombo(const_cast<data::Query&>(Q_Empresa), *Combo_Empresa);
}

// Decides whether the screen may be used at all. A missing setting counts as active; an explicit 0
// alone refuses, shows the message and posts the close. vAtivaCadNotaEntrada then makes FormShow
// and FormDestroy skip their main work.
void TF_Nota_Entrada_Novo::FormCreate(ui::Component* sender) {
    TF_EntryGrid2::FormCreate(sender);
    vAtivaCadNotaEntrada = true;
    const data::Variant ativa = shell::LerConfiguracao("ATIVA_NOTA_ENTRADA_UNIFICADA");
    if (ativa.IsNull() || ativa.AsFloat() != 0) {
        // The three texts are kept before any search has added a condition. Each search starts
        // again from them, so conditions do not pile up.
        SQLNotaEntrada = Q_Nota_Entrada.SQL().Text();
        SQLImportaXML = Q_ImportaXML.SQL().Text();
        SQLMultiCTE = Q_MultiCTE.SQL().Text();
        telaChamadaNotaEntrada = false;
        MainTable = &Q_Nota_Entrada;
        // Both are made for an active screen and released in FormDestroy;
        // Q_Nota_EntradaAfterScroll tests the first before using it.
        F_Nota_Entrada_Detalhe_Novo = CriaCabecalho(this);
        F_Dados_XML_Novo = CriaDadosXml(this);
    } else {
        vAtivaCadNotaEntrada = false;
        ui::MessageDlg("É necessário configurar o sistema para ativar a utilização da tela! Ative o parâmetro "
                       "\"Ativa Nota de Entrada Unificada\" nas Configurações do Sistema!\" ",
                       ui::mtError, {ui::mbOK});
        // Posted and not immediate, so the rest of this method still runs on a live form.
        PostClose();
    }
    ReabreEmpresas();
    double empresa = EmpresaCombo();
    // With "all companies" (0) in the combo, the parameter is read for the user's current company.
    if (empresa <= 0) empresa = shell::EmpresaAtual().AsFloat();
    const data::Variant console = shell::BuscaValorTabela("KORVA_MAT.NOTA_ENTRADA_PARAMETROS", "UTILIZA_CONSOLE_DIVERGENCIA",
                                                          "CODIGO_EMPRESA", data::Variant(empresa));
    // A missing parameter row counts as no console.
    const bool comConsole = !console.IsNull() && console.AsFloat() == 1;
    ChkAgAnalise->SetVisible(comConsole);
    ChkAnalisado->SetVisible(comConsole);
    // The closed-status box stands at 1079 when the two console boxes are visible and at 897 when
    // they are not.
    CkbFechadas->Left = comConsole ? 1079 : 897;
    // Needed just for the lookup above; FormShow opens the companies again.
    Q_Empresa.Close();
}

void TF_Nota_Entrada_Novo::LeCoresSituacao() {
    AplicaDescricaoSituacaoTelas({{"D", CkbAbertas},   {"V", CkbAdvertencia}, {"I", CkbDivergentes}, {"C", CkbCanceladas},
                                  {"R", CkbDenegadas}, {"F", CkbFechadas},    {"O", ChkAgAnalise},   {"L", ChkAnalisado}});
}

// Sets the screen to its starting state, then lets the base show the list. The order is strict:
// dates, combos, settings and parameters come before TF_EntryGrid2::FormShow, and the reads that
// look at the list's rows come after it.
void TF_Nota_Entrada_Novo::FormShow(ui::Component* sender) {
    if (vAtivaCadNotaEntrada) {
        vAtivaModoDesenvolvedor = false;
        shell::OrdenaBotoesToolBar(*ToolBar1);
        pgPrincipal->SetActivePage(tsNotasEntrada);
        lbEmitente->SetVisible(false);
        btnPesquisaEmitente->SetVisible(false);
        Word_Search->Width = 280;
        const double d = hoje();
        // The list starts with the last 60 days, while the other two tabs start with today alone.
        DataInicialEd->SetDate(d - 60);
        DataFinalEd->SetDate(d);
        cxDataInicial->SetDate(d);
        cxDataFinal->SetDate(d);
        cxDataInicialMultiCTE->SetDate(d);
        cxDataFinalMultiCTE->SetDate(d);
        ComboCampo->SetItemIndex(0);
        ComboOperador->SetItemIndex(0);
        const data::Variant pais = shell::LerConfiguracao("CODIGO_PAIS_EMPRESA");
        // Read before the list is opened below, since Q_Nota_EntradaAfterOpen compares it to
        // choose the document number's mask. A missing setting becomes 0.
        codigo_pais_empresa = pais.IsNull() ? 0 : pais.AsFloat();
        const data::Variant calculo = shell::LerConfiguracao("CALCULO_FATURAMENTO");
        vCalculoFaturamento = calculo.IsNull() ? std::string() : calculo.AsString();
        LeCoresSituacao();
        v_ExibeMensagem = true;
        ReabreEmpresas();
        auto& p = Q_Nota_Entrada;
        p.ParamByName("CODIGO_EMPRESA").SetAsFloat(EmpresaCombo());
        // Follows the boxes ticked in MontaControles; the next line holds the three that start
        // unticked.
        for (const char* n : {"ABERTA", "DIVERGENTE", "ADVERTENCIA", "AG_ANALISE", "ANALISADO"}) p.ParamByName(n).SetAsString("S");
        for (const char* n : {"FECHADA", "CANCELADA", "DENEGADA"}) p.ParamByName(n).SetAsString("N");
        p.ParamByName("CHAVE").SetAsFloat(0);
        p.ParamByName("ELIMINAR_FILTRO_DATA").SetAsInteger(0);
        // The same d as in the period boxes, taken once, so the boxes and the query cannot fall on
        // different days around midnight.
        p.ParamByName("DATA_INICIAL").SetAsDateTime({d - 60});
        p.ParamByName("DATA_FINAL").SetAsDateTime({d});
        TF_EntryGrid2::FormShow(sender);
        // Switches a setting of the database package on for as long as the form lives; FormDestroy
        // sets it back to 0.
        db::database("Data_Base").execute("Begin \n  Korva_mat.pkg_nota_entrada.set_nota_suprimento(1);\ncommit;\nEnd;");
        const double empresa = shell::EmpresaAtual().AsFloat();
        // The flow is read for the company of the row the list stands on, or for the current
        // company when the list is empty.
        vFluxoEntrada = shell::BuscaValorTabela("KORVA_VEN.PARAMETROS", "FLUXO_ENTRADA", "CODIGO_EMPRESA",
                                                Q_Nota_Entrada.IsEmpty() ? data::Variant(empresa)
                                                                         : Q_Nota_Entrada.FieldByName("CODIGO_EMPRESA").Value())
                            .AsString();
        const auto par = db::database("Data_Base").query(
            "SELECT UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE, TIPO_EMISSOR, NVL(ATIVAR_INTEGRACAO_MULTI_CTE, 0) MULTI"
            " FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E",
            {{"E", empresa}});
        // No parameter row, or a value other than 1, hides the Multi CTe tab.
        const bool multi = !par.empty() && par.rows[0][3].asInt() == 1;
        // Without a row the three members keep the values they had.
        if (!par.empty()) {
            utiliza_nfe = int(par.rows[0][0].asInt());
            tipo_ambiente = int(par.rows[0][1].asInt());
            tipo_emissor = int(par.rows[0][2].asInt());
        }
        tsMultiCte->TabVisible = multi;
    }
    // The two buttons are opposites and exactly one shows: ignoring while the box is off, undoing
    // while it is on. This part runs even for a refused screen.
    btnIgnorarImportacao->SetVisible(!cbExibiDocumentosImportacaoXmllgnorada->Checked());
    btnDesfazerIgnorarImportacao->SetVisible(cbExibiDocumentosImportacaoXmllgnorada->Checked());
}

void TF_Nota_Entrada_Novo::FormDestroy(ui::Component* sender) {
    // A refused screen made neither the helpers nor the database setting.
    if (!vAtivaCadNotaEntrada) return;
    TF_EntryGrid2::FormDestroy(sender);
    // findDatabase can answer null where the connection is already gone, for instance while the
    // program closes; then there is no setting left to reset.
    if (auto* s = db::findDatabase("Data_Base"))
        s->execute("Begin \n  Korva_mat.pkg_nota_entrada.set_nota_suprimento(0);\ncommit;\nEnd;");
    // This one is released through its owning pointer; the other is a plain pointer that must be
    // freed and then cleared by hand.
    F_Nota_Entrada_Detalhe_Novo.reset();
    if (F_Dados_XML_Novo) {
        F_Dados_XML_Novo->Free();
        F_Dados_XML_Novo = nullptr;
    }
}

// The search condition of the active tab, always with the typed value bound; false when the text
// does not suit the field (the box was shown). A refused text is refused before the query closes, so
// the tab keeps the rows it showed.
bool TF_Nota_Entrada_Novo::AplicaPesquisa(data::Query& q, const std::string& sqlBase, int aba) {
    // Leading and trailing blanks are dropped, so a text of blanks alone counts as no search and
    // leaves filtro empty.
    std::string texto = Word_Search->Text();
    while (!texto.empty() && texto.back() == ' ') texto.pop_back();
    while (!texto.empty() && texto.front() == ' ') texto.erase(0, 1);
    std::string filtro;
    std::string valorTexto;
    std::optional<double> valorNumerico;
    if (!texto.empty()) {
        // Checked ahead of the other rules, in bytes as size() counts them.
        if (texto.size() > kMaximoPesquisa) {
            ui::MessageDlgCaption("Informação",
                                  "O texto de pesquisa tem " + std::to_string(texto.size()) + " caracteres; o máximo é " +
                                      std::to_string(kMaximoPesquisa) + ".",
                                  ui::mtInformation, {ui::mbOK});
            if (Word_Search->CanFocus()) Word_Search->SetFocus();
            return false;
        }
        // A combo without a choice gives -1, which is read as the first field.
        const int campo = std::max(0, ComboCampo->ItemIndex());
        double valorNumero = 0;
        // Document number and issuer code must be numbers for each operator, "Contendo" included;
        // valorNumero is filled here for the comparisons below.
        if ((campo == 0 || campo == 2) && !numero(texto, valorNumero)) {
            ui::MessageDlgCaption("Informação",
                                  "Conteúdo digitado é inválido para pesquisar o campo \"" + ComboCampo->Items[std::size_t(campo)] +
                                      "\".",
                                  ui::mtInformation, {ui::mbOK});
            if (Word_Search->CanFocus()) Word_Search->SetFocus();
            return false;
        }
        // Key and tax number are compared by digits alone, whatever dots, dashes or slashes were
        // typed.
        if (campo == 1 || campo == 3) texto = soDigitos(texto);
        const std::string op = ComboOperador->Text();
        std::string condicao;
        if (op == "Contendo" || op == "Iniciado" || op == "Finalizado") {
            condicao = " LIKE :WP_PESQUISA";
            // A typed 123 becomes "%123%" for "Contendo", "123%" for "Iniciado" and "%123" for
            // "Finalizado". The pattern is a text even for the numeric fields.
            valorTexto = (op == "Iniciado" ? "" : "%") + texto + (op == "Finalizado" ? "" : "%");
        } else {
            condicao = (op.empty() ? "=" : op) + " :WP_PESQUISA";
            // A plain comparison on a numeric field binds a number: "=" with 00123 looks for 123.
            if (campo == 0 || campo == 2) valorNumerico = valorNumero;
            else valorTexto = texto;
        }
        // The row is the field and the column the tab. Field 1 on the inbox (aba 1) with "=" gives
        // " AND MDE.CHAVE = :WP_PESQUISA".
        filtro = kFragmentos[campo][aba] + condicao;
    }
    // From here on the search is accepted; the caller must bind the remaining parameters and open
    // the query again.
    q.Close();
    // The text changes only with the field and operator (the value is bound), so a repeated kind of search
    // keeps the parsed statement.
    pesquisas_[aba].Aplica(q, sqlBase, filtro);
    // Typed on every search: the parameter keeps the type of the last value it took, and a name searched
    // after a code would not convert to it.
    if (valorNumerico) q.ParamByName("WP_PESQUISA").SetAsFloat(*valorNumerico);
    else if (!filtro.empty()) q.ParamByName("WP_PESQUISA").SetAsString(valorTexto);
    // True also for an empty text: the base statement is then used without a condition.
    return true;
}

void TF_Nota_Entrada_Novo::btnLocalizaClick(ui::Component* sender) {
    // A null sender marks a search the program started itself, as on a change of tab; the inbox
    // then keeps its result log.
    const bool pesquisou = pgPrincipal->ActivePage() == tsImportacaoXML ? LocalizaImportaXml(sender != nullptr)
                           : pgPrincipal->ActivePage() == tsMultiCte  ? LocalizaMultiCte()
                                                                       : LocalizaNotas();
    // A refused search changed nothing on the tab, so the note about the filter still describes its rows.
    if (pesquisou) MostraFiltroPesquisa();
}

// One search text serves the three tabs: a number left in it from the list hides every document of
// the inbox, which would otherwise look empty without a word.
void TF_Nota_Entrada_Novo::MostraFiltroPesquisa() {
    // Must pick the query by the same rule as btnLocalizaClick, or the note would speak of another
    // tab's rows.
    data::Query& q = pgPrincipal->ActivePage() == tsImportacaoXML ? Q_ImportaXML
                     : pgPrincipal->ActivePage() == tsMultiCte    ? Q_MultiCTE
                                                                  : Q_Nota_Entrada;
    std::string texto = Word_Search->Text();
    while (!texto.empty() && texto.back() == ' ') texto.pop_back();
    while (!texto.empty() && texto.front() == ' ') texto.erase(0, 1);
    // The note needs all three: a text, an open query and no row. An empty list without a search
    // text gets no note.
    const bool oculta = !texto.empty() && q.Active() && q.IsEmpty();
    std::string nota;
    if (oculta) {
        nota = "Nenhum registro atende ao filtro da pesquisa: " + ComboCampo->Text() + " " + ComboOperador->Text() + " " +
               texto + ".";
        // Only the invoice list has status boxes, so the extra sentence applies to it alone.
        if (&q == &Q_Nota_Entrada) nota += SituacoesQueOcultam();
    }
    lbFiltroPesquisa->SetCaption(nota);
    lbFiltroPesquisa->SetVisible(oculta);
}

// The invoices the list's search text finds only under a status whose box is not ticked ("Fechadas" is
// not at opening): the note about the filter names those boxes, or the clerk takes the invoice for
// missing. The same statement and values, every status admitted; "" when none is hidden that way.
std::string TF_Nota_Entrada_Novo::SituacoesQueOcultam() {
    if (PesquisaPorChave()) return "";  // a key search already admits every status
    // A query of its own on the same session, so the visible list, its events and its position
    // stay untouched.
    data::Query todas("Q_Nota_Entrada_Situacoes", Q_Nota_Entrada.Session());
    // Copies the text as it stands after the last search, condition included, so both statements
    // filter alike.
    for (const std::string& linha : Q_Nota_Entrada.SQL().Lines()) todas.SQL().Add(linha);
    data::Params& origem = Q_Nota_Entrada.GetParams();
    for (int i = 0; i < origem.Count(); ++i)
        if (data::Param* p = todas.GetParams().FindParam(origem[i].Name)) {
            p->DataType = origem[i].DataType;
            p->SetValue(origem[i].Value());
        }
    const std::pair<const char*, ui::CheckBox*> status[] = {
        {"ABERTA", CkbAbertas},          {"DIVERGENTE", CkbDivergentes}, {"FECHADA", CkbFechadas},
        {"ADVERTENCIA", CkbAdvertencia}, {"CANCELADA", CkbCanceladas},   {"DENEGADA", CkbDenegadas},
        {"AG_ANALISE", ChkAgAnalise},    {"ANALISADO", ChkAnalisado}};
    // Replaces just the status values; company, period and search text remain those of the list.
    for (auto [nome, caixa] : status) todas.ParamByName(nome).SetAsString("S");
    todas.Open();
    // The box a row's status answers to, as the list's statement reads it: a write-off of the
    // divergences makes any code a closed invoice, and an unknown code reads as closed too.
    const std::map<std::string, ui::CheckBox*> caixaDoCodigo = {
        {"A", CkbAbertas},     {"D", CkbDivergentes}, {"V", CkbAdvertencia}, {"C", CkbCanceladas},
        {"R", CkbDenegadas},   {"O", ChkAgAnalise},   {"L", ChkAnalisado},   {"F", CkbFechadas}};
    std::vector<ui::CheckBox*> caixas;
    int ocultas = 0;
    // Counts the rows whose box is not ticked and collects each such box once, in the order met.
    for (todas.First(); !todas.Eof(); todas.Next()) {
        const auto c = caixaDoCodigo.find(todas.FieldByName("SITUACAO").AsString());
        // Two rows with status F and one with status C but a write-off date all answer to
        // CkbFechadas: if that box is off, ocultas becomes 3 and a single name is listed.
        ui::CheckBox* caixa =
            !todas.FieldByName("DATA_BAIXA_DIVERGENCIA").IsNull() || c == caixaDoCodigo.end() ? CkbFechadas : c->second;
        // A row whose box is ticked is not hidden by its status, so it must not be blamed on it.
        if (caixa->Checked()) continue;
        ++ocultas;
        if (std::find(caixas.begin(), caixas.end(), caixa) == caixas.end()) caixas.push_back(caixa);
    }
    todas.Close();
    if (caixas.empty()) return "";
    std::string nomes;
    for (ui::CheckBox* caixa : caixas) {
        std::string nome = caixa->Caption();
        // Drops the "* " some captions begin with: "* Ag. Análise" is listed as "Ag. Análise".
        if (nome.rfind("* ", 0) == 0) nome.erase(0, 2);
        nomes += (nomes.empty() ? "" : ", ") + nome;
    }
    // Begins with a blank because it is appended to the note's first sentence, and chooses
    // singular or plural by the count.
    return " " + std::to_string(ocultas) + (ocultas == 1 ? " nota está" : " notas estão") + " em situação não marcada: " +
           nomes + ".";
}

// Searches the invoice list. AplicaPesquisa must come first, as it closes the query and settles
// its text; the parameters are then bound to that text and the query opened. A refused search
// returns false before anything is bound.
bool TF_Nota_Entrada_Novo::LocalizaNotas() {
    auto& q = Q_Nota_Entrada;
    if (!AplicaPesquisa(q, SQLNotaEntrada, 0)) return false;
    // Here 0 is allowed and means all companies, unlike on the other two tabs.
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(EmpresaCombo());
    const bool porChave = PesquisaPorChave();
    // An access key names one invoice, so the period is ignored and, below, each status is
    // admitted even if its box is off.
    q.ParamByName("ELIMINAR_FILTRO_DATA").SetAsInteger(porChave ? 1 : 0);
    const std::pair<const char*, ui::CheckBox*> status[] = {
        {"ABERTA", CkbAbertas},         {"DIVERGENTE", CkbDivergentes}, {"FECHADA", CkbFechadas},
        {"ADVERTENCIA", CkbAdvertencia}, {"CANCELADA", CkbCanceladas},   {"DENEGADA", CkbDenegadas},
        {"AG_ANALISE", ChkAgAnalise},    {"ANALISADO", ChkAnalisado}};
    for (auto [nome, caixa] : status) q.ParamByName(nome).SetAsString(porChave || caixa->Checked() ? "S" : "N");
    // Zero tells Q_Nota_EntradaBeforeOpen that this is a list search and not the opening of one
    // invoice.
    q.ParamByName("CHAVE").SetAsFloat(0);
    // The list's search is never by one invoice's key: an import (or a closing) that asked the query
    // for its own invoice leaves the key behind, which would hold every later search to it.
    q.ParamByName("SEQUENCIAL_NOTA_ENTRADA").Clear();
    // An emptied box means today on the server, not an open end.
    q.ParamByName("DATA_INICIAL").SetAsDateTime({diaOuHoje(DataInicialEd->Date())});
    q.ParamByName("DATA_FINAL").SetAsDateTime({diaOuHoje(DataFinalEd->Date())});
    q.Open();
    grd_NotasEntrada->ApplyBestFit();
    return true;
}

// Opens the list on one invoice, freed from search text, period and status, and tells whether it
// was found. The key it binds stays in the parameter until LocalizaNotas clears it.
bool TF_Nota_Entrada_Novo::PosicionaNotaImportada(double empresa, double nota) {
    auto& q = Q_Nota_Entrada;
    q.Close();
    // The last search's condition stays in the text until the next search; the imported invoice need
    // not meet it.
    pesquisas_[0].Aplica(q, SQLNotaEntrada, {});
    q.ParamByName("ELIMINAR_FILTRO_DATA").SetAsInteger(1);
    for (const char* n : {"ABERTA", "DIVERGENTE", "FECHADA", "ADVERTENCIA", "CANCELADA", "DENEGADA", "AG_ANALISE", "ANALISADO"})
        q.ParamByName(n).SetAsString("S");
    q.ParamByName("CHAVE").SetAsFloat(0);
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
    q.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(nota);
    q.Open();
    // Checks the row itself and not just that there is one, so true means the list stands on the
    // invoice asked for.
    return !q.IsEmpty() && q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat() == nota;
}

// Used by the inbox and the Multi CTe tab, which work for one company. True means refused: the
// combo is put back through EmpresaComboAtual, yet the search under way still stops.
bool TF_Nota_Entrada_Novo::RecusaTodas() {
    if (EmpresaCombo() != 0) return false;
    ui::MessageDlgCaption("Informação", "Empresa não foi selecionada.", ui::mtInformation, {ui::mbOK});
    // The company query must be open for the combo to be set again.
    if (!Q_Empresa.Active()) ReabreEmpresas();
    EmpresaComboAtual();
    if (Combo_Empresa->CanFocus()) Combo_Empresa->SetFocus();
    return true;
}

// Searches the inbox. It has no status boxes, so an access key lifts just the period. comSender is
// false for a search started by a change of tab.
bool TF_Nota_Entrada_Novo::LocalizaImportaXml(bool comSender) {
    if (RecusaTodas()) return false;
    // Restores the cursor when the method ends, on the early return and on an exception as well.
    ui::CursorScope cursor(ui::Cursor::crHourGlass);
    if (comSender) redtResultado->Clear();
    auto& q = Q_ImportaXML;
    if (!AplicaPesquisa(q, SQLImportaXML, 1)) return false;
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(EmpresaCombo());
    q.ParamByName("DATA_INICIAL").SetAsDateTime({diaOuHoje(cxDataInicial->Date())});
    q.ParamByName("DATA_FINAL").SetAsDateTime({diaOuHoje(cxDataFinal->Date())});
    q.ParamByName("ELIMINAR_FILTRO_DATA").SetAsInteger(PesquisaPorChave());
    q.Open();
    grd_ImportacaoXml->ApplyBestFit();
    return true;
}

// The same course as the inbox search, with the tab's own period boxes and statement and no log to
// clear.
bool TF_Nota_Entrada_Novo::LocalizaMultiCte() {
    if (RecusaTodas()) return false;
    ui::CursorScope cursor(ui::Cursor::crHourGlass);
    auto& q = Q_MultiCTE;
    if (!AplicaPesquisa(q, SQLMultiCTE, 2)) return false;
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(EmpresaCombo());
    q.ParamByName("DATA_INICIAL").SetAsDateTime({diaOuHoje(cxDataInicialMultiCTE->Date())});
    q.ParamByName("DATA_FINAL").SetAsDateTime({diaOuHoje(cxDataFinalMultiCTE->Date())});
    q.ParamByName("ELIMINAR_FILTRO_DATA").SetAsInteger(PesquisaPorChave());
    q.Open();
    return true;
}

// A new field starts with an empty text and a fitting operator, since what was typed for one field
// seldom suits another.
void TF_Nota_Entrada_Novo::ComboCampoCloseUp(ui::Component*) {
    Word_Search->SetText("");
    lbEmitente->SetCaption("");
    // Issuer code is the one field with a lookup button and a name beside it; the edit shrinks
    // from 280 to 50 while they show.
    const bool emitente = ComboCampo->ItemIndex() == 2;
    lbEmitente->SetVisible(emitente);
    btnPesquisaEmitente->SetVisible(emitente);
    Word_Search->Width = emitente ? 50 : 280;
    // Issuer name (4) starts with "Contendo" (6); the other fields start with "=".
    ComboOperador->SetItemIndex(ComboCampo->ItemIndex() == 4 ? 6 : 0);
    if (Word_Search->CanFocus()) Word_Search->SetFocus();
}

// A key typed into the search: blanks alone are no key, and the status boxes and periods still count.
bool TF_Nota_Entrada_Novo::PesquisaPorChave() const {
    return ComboCampo->ItemIndex() == 1 && Word_Search->Text().find_first_not_of(' ') != std::string::npos;
}

// Greys out the filters that a search by access key ignores, on all three tabs at once because
// they share the search text. They come back as soon as the text is empty or the field changes.
void TF_Nota_Entrada_Novo::Word_SearchChange(ui::Component*) {
    const bool chave = PesquisaPorChave();
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             CkbAbertas, CkbDivergentes, CkbFechadas, CkbAdvertencia, CkbCanceladas, CkbDenegadas, DataInicialEd,
             DataFinalEd, cxDataInicial, cxDataFinal, cxDataInicialMultiCTE, cxDataFinalMultiCTE, lbPeriodoEmissao,
             lbPeriodoEmissaoMultiCte, lbSituacao, lbPeriodoEntrada})
        c->SetEnabled(!chave);
}

void TF_Nota_Entrada_Novo::btnPesquisaEmitenteClick(ui::Component*) {
    // Focus goes to the edit first, so leaving it later runs Word_SearchExit.
    if (Word_Search->CanFocus()) Word_Search->SetFocus();
    auto* pesquisa = shell::forms::F_PesquisaGlobal5Report;
    if (!pesquisa) throw std::runtime_error("A pesquisa de fornecedores não está disponível.");
    pesquisa->parametrosPesquisa.Sql =
        " SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\", CGC \"CNPJ\" FROM KORVA_MAT.FORNECEDOR ";
    const auto chaves = pesquisa->Open();
    // Closing the lookup without a choice leaves the typed text as it was.
    if (!chaves || chaves->empty()) return;
    Word_Search->SetText(chaves->front());
    // Called directly because setting the text does not leave the field, and the name beside it
    // should show at once.
    Word_SearchExit(Word_Search);
}

void TF_Nota_Entrada_Novo::Word_SearchExit(ui::Component*) {
    // The name belongs to the issuer code alone; other fields need no query.
    if (ComboCampo->ItemIndex() != 2) return;
    const std::string t = Word_Search->Text();
    // An emptied box clears the name without asking the database.
    lbEmitente->SetCaption(t.empty() ? "" : shell::BuscaValorTabela("KORVA_MAT.FORNECEDOR", "RAZAO_SOCIAL", "CODIGO_FORNECEDOR",
                                                                     data::Variant(t)).AsString());
}

// Brings the tab that was opened up to date and adjusts the toolbar. Searches started here pass a
// null sender.
void TF_Nota_Entrada_Novo::pgPrincipalChange(ui::Component*) {
    auto* p = pgPrincipal->ActivePage();
    if (p == tsImportacaoXML) {
        // An inbox that already has rows is kept, with its marks; just the filter note is
        // refreshed. The other two tabs search again at each visit.
        if (!Q_ImportaXML.Active() || Q_ImportaXML.IsEmpty()) btnLocalizaClick(nullptr);
        else MostraFiltroPesquisa();
    } else {
        btnLocalizaClick(nullptr);
    }
    const bool notas = p == tsNotasEntrada;
    // These work on the invoice list and have no meaning on the other tabs.
    for (ui::Control* c : std::initializer_list<ui::Control*>{B_Altera, B_Filtro, BtneDoc}) c->SetEnabled(notas);
    // Back on the list the user's rights read at showing still hold: a user without them must not
    // get Novo or Exclui from a visit to another tab.
    B_Novo->SetEnabled(notas && !NO_Insert);
    B_Exclui->SetEnabled(notas && !NO_Delete);
}

void TF_Nota_Entrada_Novo::BtneDocClick(ui::Component*) {
    // An invoice without ID_NOTA_FISCAL has no electronic document to manage; the same message
    // covers a closed or empty list.
    if (!Q_Nota_Entrada.Active() || Q_Nota_Entrada.IsEmpty() || Q_Nota_Entrada.FieldByName("ID_NOTA_FISCAL").IsNull()) {
        ui::MessageDlg("Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!", ui::mtInformation,
                       {ui::mbOK});
        return;
    }
    gerenciarNFe(this, int(Q_Nota_Entrada.FieldByName("ID_NOTA_FISCAL").AsInteger()));
    // Read again, since the document manager may have changed what the list shows. Text and
    // parameters are unchanged, so it is the same search.
    Q_Nota_Entrada.Close();
    Q_Nota_Entrada.Open();
}

void TF_Nota_Entrada_Novo::view_NotasEntradaCustomDrawCell(ui::DBGrid& grid, ui::CellDraw& cell) {
    // Each cell starts plain and black, so a code missing from the table below stays black.
    cell.Font.color = ui::clBlack;
    cell.Font.bold = cell.Font.italic = cell.Font.underline = cell.Font.strikeOut = false;
    // Paint positions the dataset on the row being drawn.
    const std::string situacao = grid.DataSet()->FieldByName("SITUACAO").AsString();
    // The colour comes from the status box's own font, so boxes and rows agree without a second
    // table of colours.
    const std::pair<const char*, ui::CheckBox*> cores[] = {
        {"D", CkbDivergentes}, {"A", CkbAbertas},    {"F", CkbFechadas},  {"V", CkbAdvertencia},
        {"C", CkbCanceladas},  {"R", CkbDenegadas},  {"O", ChkAgAnalise}, {"L", ChkAnalisado}};
    for (auto [codigo, caixa] : cores)
        if (situacao == codigo) cell.Font.color = caixa->Font_.color;
    // Comes last, so that the selected row stays readable whatever its status colour.
    if (cell.Selected) {
        cell.Font.color = ui::clWhite;
        cell.Background = ui::clNavy;
    }
}

// Runs before each open of the list and fits the statement to its purpose: a CHAVE that is neither
// null nor 0 means one invoice is being opened, otherwise it is a list search.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforeOpen(data::DataSet&) {
    auto& q = Q_Nota_Entrada;
    // Both values are read before blocos_ works on the statement.
    const data::Variant chave = q.ParamByName("CHAVE").Value();
    const data::Variant seq = q.ParamByName("SEQUENCIAL_NOTA_ENTRADA").Value();
    const bool porNota = !chave.IsNull() && chave.AsFloat() != 0;
    blocos_.Aplica(q, !porNota);
    // A null key is cleared explicitly, so a list search is not held to one invoice.
    if (seq.IsNull()) q.ParamByName("SEQUENCIAL_NOTA_ENTRADA").Clear();
}

// Sets formats and masks again at each open, for the fields of the dataset just opened.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterOpen(data::DataSet&) {
    auto& q = Q_Nota_Entrada;
    if (codigo_pais_empresa == 5860) {
        double empresa = EmpresaCombo();
        // The mask belongs to one company; with "all companies" in the combo that of the current
        // company is used.
        if (empresa <= 0) empresa = shell::EmpresaAtual().AsFloat();
        mascara_numero_documento = shell::BuscaValorTabela("KORVA_MAT.NOTA_ENTRADA_PARAMETROS", "MASCARA_NUMERO_DOCUMENTO",
                                                           "CODIGO_EMPRESA", data::Variant(empresa))
                                       .AsString();
        q.FieldByName("NOTA_ENTRADA").DisplayFormat = mascara_numero_documento;
        q.FieldByName("NOTA_ENTRADA").EditMask = mascara_numero_documento;
    }
    for (const char* f : {"TOTAL_PRODUTOS", "DESCONTOS", "FRETE", "DESPESAS_ACESSORIAS", "VALOR_TOTAL", "VALOR_IPI", "VALOR_SERVICO",
                          "VALOR_TITULO"})
        q.FieldByName(f).DisplayFormat = "###,###,##0.00";
    for (const char* f : {"SUBSTITUICAO_ICMS", "PESO_BRUTO", "PESO_LIQUIDO", "QUANTIDADE_VOLUMES"})
        q.FieldByName(f).DisplayFormat = ",0.00";
    // The mask has 44 digit places, as an NF-e access key does: 2 + 4 + 14 + 2 + 2 groups aside,
    // the last single place is the check digit.
    q.FieldByName("CHAVE_ACESSO_NFE").EditMask = "99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_";
}

void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterScroll(data::DataSet& ds) {
    // A print export may hand over the list with a statement of its own, without the column.
    if (F_Nota_Entrada_Detalhe_Novo) {
        const data::Field* importada = ds.FindField("IMPORTADA");
        // A missing column, a null pointer here, counts as not imported.
        F_Nota_Entrada_Detalhe_Novo->MostraChaveValidaSefaz(importada && importada->AsInteger() == 1);
    }
}

}  // namespace invoices
