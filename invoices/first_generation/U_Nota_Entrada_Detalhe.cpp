// The first-generation invoice header: its controls and queries, creation, placement and
// destruction, and what the list and its record rules ask of it.
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"

#include <cmath>
#include <stdexcept>

#include "invoices/rules/ControlesCabecalho.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "shell/forms/RotulosCampos.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_Sql.h"
#include "platform/db/Session.h"
#include "platform/ui/Screen.h"
#include "shell/ContaContabil.h"

namespace invoices {

// Builds the first-generation invoice header form and answers the questions the list and its
// record rules put to it. The constructor prepares the statements, creates the controls and then
// wires the events, in that order, because later steps use what earlier ones made. The header's
// data controls are bound to the list's DS_Nota_Entrada, while items, payables and orders have
// queries of their own that are reopened by the invoice's key. Registro() gives the methods here
// the current invoice row. Other themes join in through Ganchos, whose members may be empty and
// are tested at the moment of use.
TF_Nota_Entrada_Detalhe* F_Nota_Entrada_Detalhe = nullptr;

namespace {

// Each row pairs a dialog's class name with the title shown to the user. The class name is the
// search key, so it must match exactly what callers pass to AbreSubdialogo.
const char* const kSubdialogos[][2] = {
    {"TF_Nota_Entrada_Frete", "Rateio de Frete"},
    {"TF_Nota_Entrada_Detalhe_Ordem", "Detalhes Ordem Compra"},
    {"TF_Nota_Entrada_Detalhe_Item", "Detalhes Item Entrada"},
    {"TF_Nota_Entrada_Detalhe_Outra_Tributacao", "Detalhes Imposto"},
    {"TF_Consulta_Divergencia_Detalhe", "Detalhes Divergências"},
    {"TF_Nota_Entrada_Detalhe_Custo", "Detalhes Distribuição Financeira"},
    {"TF_Nota_Entrada_Detalhe_Historico_Equipamento", "Detalhes Histórico do Equipamento"},
    {"TF_Nota_Entrada_Detalhe_Tributacao", "Nota Entrada Tributação Detalhe "},
    {"TF_Nota_Entrada_Detalhe_Documentos", "Detalhes Documentos Relacionados"},
    {"TF_Nota_Entrada_Detalhe_Anexos", "Detalhes Anexos"}};

}  // namespace

// Builds the message AbreSubdialogo throws. "TF_Nota_Entrada_Frete" is found in the table and
// gives: A tela "Rateio de Frete" (TF_Nota_Entrada_Frete) ainda não faz parte desta versão do
// módulo.
std::string TextoSubdialogoIndisponivel(const std::string& classe) {
    // The std::string on the left makes the comparison below one of contents, not of pointers.
    for (const auto& d : kSubdialogos)
        if (classe == d[0])
            return std::string("A tela \"") + d[1] + "\" (" + classe + ") ainda não faz parte desta versão do módulo.";
    // A class outside the table still gets a usable message, with its class name in place of a
    // title.
    return "A tela " + classe + " ainda não faz parte desta versão do módulo.";
}

// lista_ is null when the owner is not the first-generation list. The controls then get no data
// source, and Registro() depends on MainTable alone.
TF_Nota_Entrada_Detalhe::TF_Nota_Entrada_Detalhe(ui::Component* owner)
    : TF_DetailGrid2(owner, "TF_Nota_Entrada_Detalhe"), lista_(dynamic_cast<TF_Nota_Entrada*>(owner)) {
    SetName("F_Nota_Entrada_Detalhe");
    SetCaption("Detalhes Nota Entrada");
    Width = 800;
    Height = 600;
    // RotulaCampos dereferences labels that neither MontaTopo nor MontaAbas assigns by itself, so
    // it has to stay after the LigaEventos steps. Those steps in turn need the controls from
    // MontaControles.
    MontaSql();
    MontaControles();
    LigaEventosIdentidade();
    LigaEventosFechamento();
    LigaEventosItens();
    LigaEventosTitulos();
    LigaEventosDocumentos1G();
    LigaCicloDeVida(*this);
    RotulaCampos();
    // Published last, so an exception in an earlier step does not leave the global pointing at a
    // half-built form.
    F_Nota_Entrada_Detalhe = this;
}

// Every label names the field after it; the fields placed without a label of their own get one.
void TF_Nota_Entrada_Detalhe::RotulaCampos() {
    // The origin invoice's labels sit after their fields.
    LblNFOrigem->FocusControl = dbNFOrigem;
    LblSerieComplemento->FocusControl = dbSerieOrigem;
    ligaRotulos(*this);
    rotulaCampos(*this, {{DBEdtCNPJPessoa, "CNPJ"}, {edtPesq, "Pesquisa"}, {cbCampoPesq, "Pesquisar por"}});
}

// Deleted through the list's interface pointer rather than freed by its owner: the destroy handling
// runs here then, once.
TF_Nota_Entrada_Detalhe::~TF_Nota_Entrada_Detalhe() {
    // destruido_ is set by FormDestroy, so a form whose destroy handling has already run does not
    // repeat it. The qualified call also avoids virtual dispatch during destruction.
    if (!destruido_) Form::BeforeDestruction();
    // Another header created later will have replaced the global. The test keeps the destruction
    // of the older form from clearing the pointer to the newer one.
    if (F_Nota_Entrada_Detalhe == this) F_Nota_Entrada_Detalhe = nullptr;
}

// Only statement texts and data source links are set here; nothing is opened. The queries filtered
// by :SEQUENCIAL_NOTA_ENTRADA use the default parameter name of ReabreComNota, so renaming it in
// one place breaks the other.
void TF_Nota_Entrada_Detalhe::MontaSql() {
    Q_Item_Entrada.SQL().SetText(
        "SELECT /*PRG #1754*/ I.* FROM KORVA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA");
    DS_Item_Entrada.SetDataSet(&Q_Item_Entrada);
    // Only the link is made here: Q_Titulo_Pagar gets no statement in this method and needs one
    // before ReabreTitulosPagar opens it.
    DS_Titulo_Pagar.SetDataSet(&Q_Titulo_Pagar);
    Q_Ordem_Compra_Entregue.SQL().SetText(
        "SELECT /*PRG #1754*/ O.* FROM KORVA_MAT.V_ORDEM_COMPRA_ENTREGUE O WHERE O.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
    // VERSAO_XML is the version to read: it turns a null into '3.10', while the raw VERSAO_XML_NFE
    // still arrives through P.* and may be null.
    Q_Parametros.SQL().SetText(
        "SELECT /*PRG #1754*/ P.*, NVL(P.VERSAO_XML_NFE, '3.10') VERSAO_XML FROM KORVA_VEN.PARAMETROS P"
        " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA");
    Q_ContaContabil.SQL().SetText(shell::kSqlContaContabil);
    // The number comes from a database function called by the select, so opening this query is a
    // function call and not a plain read of a table.
    Q_NumeroNFe.SQL().SetText("SELECT /*PRG #1753*/ KORVA_MAT.GERAR_NUMERO_NFE(:CODIGO_EMPRESA,:TIPO_NOTA) NUMERO_NOTA FROM DUAL");
    // The energy combos and the category's modalities read as the current header reads them; the
    // cattle orders, the freight modalities and the document model's defaults get their statements
    // with the steps that open them.
    qryTipoLigacao.SQL().SetText(sql_cabecalho::TipoLigacao());
    qryGrupoTensao.SQL().SetText(sql_cabecalho::GrupoTensao());
    Q_ModalidadeTransporte.SQL().SetText(sql_cabecalho::ModalidadeTransporte());
    // Despite its name, this query lists the invoice's divergences, with DESCRICAO renamed to
    // OCORRENCIA. Whatever displays it must use the alias.
    Q_Compra.SQL().SetText(
        "SELECT /*PRG #1754*/ D.DESCRICAO OCORRENCIA, D.VALOR_A, D.VALOR_B, D.TIPO FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA D"
        " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
}

// ToolBar1 and PopupMenu1 serve as parents here, so they must exist before this runs. MontaTopo
// and MontaAbas then build the two halves of the screen.
void TF_Nota_Entrada_Detalhe::MontaControles() {
    b_conferir_nota = cria<ui::SpeedButton>(this, "b_conferir_nota", ToolBar1, "&Fechar Nota");
    b_conferir_nota->Hint = "Fecha/Reabre a Nota";
    b_conferir_nota->OnClick = [this](ui::Component* s) { b_conferir_notaClick(s); };
    b_baixar = cria<ui::SpeedButton>(this, "b_baixar", ToolBar1, "&Baixar Divergências");
    // The write-off and reopening buttons start disabled; whatever finds divergences to act on has
    // to enable them.
    b_baixar->SetEnabled(false);
    b_reabrir = cria<ui::SpeedButton>(this, "b_reabrir", ToolBar1, "Rea&brir Divergências");
    b_reabrir->SetEnabled(false);
    btnProtocolo = cria<ui::SpeedButton>(this, "btnProtocolo", ToolBar1, "Protocolo");
    btnProtocolo->Hint = "Imprime Protocolo de Pagamento";
    // The menu item calls the handler directly instead of clicking the button. Without the Enabled
    // test, the menu could close or reopen an invoice while the button is locked.
    FecharNota1 = PopupMenu1->AddItem(this, "FecharNota1", "Fechar Nota", "", [this](ui::Component* s) {
        if (b_conferir_nota->Enabled()) b_conferir_notaClick(s);
    });
    BaixarDivergencias1 = PopupMenu1->AddItem(this, "BaixarDivergencias1", "Baixar Divergências", "");
    ReabrirDivergencias1 = PopupMenu1->AddItem(this, "ReabrirDivergencias1", "Reabrir Divergências", "");
    Protocolo1 = PopupMenu1->AddItem(this, "Protocolo1", "Protocolo", "");
    TimerSefaz = ui::make<ui::Timer>(this, "TimerSefaz");
    TimerSefaz->SetInterval(6000);
    MontaTopo();
    MontaAbas();
}

// Builds the identity area above the tabs. Each panel is created before the controls that take it
// as parent, and ds may be null, which leaves the controls unbound.
void TF_Nota_Entrada_Detalhe::MontaTopo() {
    data::DataSource* ds = lista_ ? &lista_->DS_Nota_Entrada : nullptr;
    Panel1 = cria<ui::Panel>(this, "Panel1", this);
    Panel11 = cria<ui::Panel>(this, "Panel11", Panel1);
    DBEdit5 = campoRotulado(this, "LabelEmpresa", "Empresa", "DBEdit5", Panel11, ds, "CODIGO_EMPRESA");
    b_empresa = cria<ui::SpeedButton>(this, "b_empresa", Panel11);
    DBEdit28 = campoRotulado(this, "LabelCategoria", "Categoria", "DBEdit28", Panel11, ds, "SEQUENCIAL_CATEGORIA_ENTRADA");
    // The hook is looked up on each exit, not copied now, so a theme may install it after the
    // control exists. An empty std::function would throw if called, hence the test.
    DBEdit28->OnExit = [this](ui::Component*) {
        if (Ganchos.DBEdit28Exit) Ganchos.DBEdit28Exit(*this);
    };
    b_categoria = cria<ui::SpeedButton>(this, "b_categoria", Panel11);
    Label1 = cria<ui::Label>(this, "Label1", Panel11, "Fornecedor");
    DBEdit1 = campoDados(this, "DBEdit1", Panel11, ds, "CODIGO_FORNECEDOR");
    DBEdtCNPJPessoa = campoDados(this, "DBEdtCNPJPessoa", Panel11, ds, "CGC_FORNECEDOR");
    // Supplier code and CNPJ are two ways to name the same party, so both edits share one entry
    // handler.
    for (ui::DBEdit* e : {DBEdit1, DBEdtCNPJPessoa})
        e->OnEnter = [this](ui::Component*) {
            // The value kept is the supplier code from the record, even when the CNPJ edit is the
            // one entered and although the member's name speaks of CGC. It is taken on entry,
            // before the user can change anything.
            vCGCFornecedorold = Registro().FieldByName("CODIGO_FORNECEDOR").AsString();
            if (Ganchos.AtualizaPlaceholders) Ganchos.AtualizaPlaceholders(*this);
        };
    DBEdit4 = campoRotulado(this, "LabelNumero", "Número", "DBEdit4", Panel11, ds, "NOTA_ENTRADA");
    DBEdit25 = campoDados(this, "DBEdit25", Panel11, ds, "DOCUMENTO");
    Label29 = cria<ui::Label>(this, "Label29", Panel11, "Complemento");
    DBEdit30 = campoDados(this, "DBEdit30", Panel11, ds, "NUMERO_COMPLEMENTO");
    dbNFOrigem = campoDados(this, "dbNFOrigem", Panel11, ds, "NOTA_COMPLEMENTO");
    dbSerieOrigem = campoDados(this, "dbSerieOrigem", Panel11, ds, "SERIE_COMPLEMENTO");
    edtCodTransparente = cria<ui::Edit>(this, "edtCodTransparente", Panel11);
    edtCodTransparente->SetVisible(false);
    edtCNPJTransparente = cria<ui::Edit>(this, "edtCNPJTransparente", Panel11);
    edtCNPJTransparente->SetVisible(false);
    PnlControleTimbrado = cria<ui::Panel>(this, "PnlControleTimbrado", Panel1);
    PnlControleTimbrado->SetVisible(false);
    Panel19 = cria<ui::Panel>(this, "Panel19", Panel1);
    Panel25 = cria<ui::Panel>(this, "Panel25", Panel19);
    PnChaveAcesso = cria<ui::Panel>(this, "PnChaveAcesso", Panel25);
    DBEdit_ChaveAcessoNFe =
        campoRotulado(this, "LabelChave", "Chave de Acesso", "DBEdit_ChaveAcessoNFe", PnChaveAcesso, ds, "CHAVE_ACESSO_NFE");
    PnConsultaChaveAcesso = cria<ui::Panel>(this, "PnConsultaChaveAcesso", Panel25);
    SBConsultaSEFAZ = cria<ui::SpeedButton>(this, "SBConsultaSEFAZ", PnConsultaChaveAcesso, "Consulta SEFAZ");
    SBSinconizaSEFAZ = cria<ui::SpeedButton>(this, "SBSinconizaSEFAZ", PnConsultaChaveAcesso, "Sincroniza SEFAZ");
    LblResultadoSefaz = cria<ui::Label>(this, "LblResultadoSefaz", PnConsultaChaveAcesso);
    panel_propriedade = cria<ui::Panel>(this, "panel_propriedade", Panel1);
    panel_propriedade->SetVisible(false);
}

// Builds the tab pages with their grids and buttons. Several buttons get their handlers in the
// LigaEventos steps, which the constructor runs afterwards.
void TF_Nota_Entrada_Detalhe::MontaAbas() {
    data::DataSource* ds = lista_ ? &lista_->DS_Nota_Entrada : nullptr;
    PageControl1 = cria<ui::PageControl>(this, "PageControl1", this);
    TabSheetDados = cria<ui::TabSheet>(this, "TabSheetDados", PageControl1, "&Dados");
    // TabInvoice and TabSheetImpostos have no initial value in the class and are used further
    // down, one dereferenced and the other as a parent. This call must therefore come before those
    // uses.
    CriaAbasNota(this, PageControl1, *this, TabSheetImpostos, TabSheetFrete, TabSheetEquipamento, TabInvoice,
                 tsDocumentosRelacionados);
    TabInvoice->TabVisible = false;

    Panel24 = cria<ui::Panel>(this, "Panel24", TabSheetDados);
    PnlDados = cria<ui::Panel>(this, "PnlDados", Panel24);
    DBEdit31 = campoRotulado(this, "LabelMoeda", "Moeda", "DBEdit31", PnlDados, ds, "CODIGO_INDICE");
    b_moeda = cria<ui::SpeedButton>(this, "b_moeda", PnlDados);
    DBEdtModeloDocumento = campoRotulado(this, "LabelModelo", "Modelo", "DBEdtModeloDocumento", PnlDados, ds, "CODIGO_MODELO_DOCUMENTO");
    // Member and component names differ for some edits: DBEditSerie is named "DBEdit3",
    // DBEditEspecie "DBEdit2" and DBEditTotal "DBEdit10". The class also has separate members
    // DBEdit3 and DBEdit10, which are not assigned here, so a search by component name and a use
    // of the member are not interchangeable.
    DBEditSerie = campoRotulado(this, "LabelSerie", "Série", "DBEdit3", PnlDados, ds, "SERIE");
    DBEditEspecie = campoRotulado(this, "LabelEspecie", "Espécie", "DBEdit2", PnlDados, ds, "ESPECIE");
    DBDateEdit1 = dataRotulada(this, "LabelEntrada", "Entrada", "DBDateEdit1", PnlDados, ds, "DATA_ENTRADA");
    DBDateEdit2 = dataRotulada(this, "LabelEmissao", "Emissão", "DBDateEdit2", PnlDados, ds, "DATA_EMISSAO");
    // The columns are label name, edit name, caption and field. The first row makes the edit
    // DBEdit7, captioned "Produtos", on TOTAL_PRODUTOS.
    const char* const valores[][4] = {{"LabelDBEditProdutos", "DBEdit7", "Produtos", "TOTAL_PRODUTOS"},
                                      {"LabelDBEditDescontos", "DBEdit8", "Descontos", "DESCONTOS"},
                                      {"LabelDBEditFrete", "DBEdit6", "Frete", "FRETE"},
                                      {"LabelDBEditDespesas", "DBEdit9", "Despesas", "DESPESAS_ACESSORIAS"}};
    // The caption (v[2]) goes before the edit's name (v[1]), unlike the table's column order. The
    // returned pointers are not kept here.
    for (const auto& v : valores) campoRotulado(this, v[0], v[2], v[1], PnlDados, ds, v[3]);
    DBEdit27 = campoRotulado(this, "LabelIPI", "IPI", "DBEdit27", PnlDados, ds, "VALOR_IPI");
    DBEdit26 = campoRotulado(this, "LabelICMSST", "ICMS ST", "DBEdit26", PnlDados, ds, "SUBSTITUICAO_ICMS");
    DBEdit29 = campoRotulado(this, "LabelServicos", "Serviços", "DBEdit29", PnlDados, ds, "VALOR_SERVICO");
    DBEditTotal = campoRotulado(this, "LabelTotal", "Total", "DBEdit10", PnlDados, ds, "VALOR_TOTAL");
    PnlPeso = cria<ui::Panel>(this, "PnlPeso", TabSheetDados);

    PageControl2 = cria<ui::PageControl>(this, "PageControl2", TabSheetDados);
    tbsTransporte = cria<ui::TabSheet>(this, "tbsTransporte", PageControl2, "Transporte");
    tbsContabil = cria<ui::TabSheet>(this, "tbsContabil", PageControl2, "Contábil");
    tbsEnergia = cria<ui::TabSheet>(this, "tbsEnergia", PageControl2, "Energia");
    panelFrete = cria<ui::Panel>(this, "panelFrete", tbsTransporte);
    PnlModalidadeFrete = cria<ui::Panel>(this, "PnlModalidadeFrete", panelFrete);
    LabelModalidadeFrete = cria<ui::Label>(this, "LabelModalidadeFrete", PnlModalidadeFrete, "Modalidade Frete");
    DBComboModalidadeFrete = cria<ui::DBComboBox>(this, "DBComboModalidadeFrete", PnlModalidadeFrete);
    DBComboModalidadeFrete->SetDataSource(ds);
    DBComboModalidadeFrete->SetDataField("TIPO_FRETE");
    // A drop-down list accepts no free text, so the user can only choose TIPO_FRETE from the
    // offered entries.
    DBComboModalidadeFrete->Style = ui::csDropDownList;
    PnlModalidadeTransporte = cria<ui::Panel>(this, "PnlModalidadeTransporte", panelFrete);
    Label20 = cria<ui::Label>(this, "Label20", PnlModalidadeTransporte, "Modalidade Transporte");
    DBEdit17 = campoDados(this, "DBEdit17", PnlModalidadeTransporte, ds, "CODIGO_MODALIDADE_TRANSPORTE");
    DBText18 = textoDados(this, "DBText18", PnlModalidadeTransporte, ds, "DESCRICAO_MODALIDADE_TRANSP");
    Label18 = cria<ui::Label>(this, "Label18", panelFrete, "Placa Veículo / UF");
    DBEdit14 = campoDados(this, "DBEdit14", panelFrete, ds, "PLACA_VEICULO");
    DBEdit18 = campoDados(this, "DBEdit18", panelFrete, ds, "UF_PLACA");

    GroupBox1 = cria<ui::GroupBox>(this, "GroupBox1", TabSheetDados, "Ordem Compra");
    panel_Solicitante = cria<ui::Panel>(this, "panel_Solicitante", GroupBox1);
    GroupBox6 = cria<ui::GroupBox>(this, "GroupBox6", TabSheetDados, "Boletim Ocorrência");
    PnRecepcao = cria<ui::Panel>(this, "PnRecepcao", TabSheetDados);

    // Items and payables: the lists the identity lock counts; their dialogs are not part of the module yet.
    DBGrid3 = cria<ui::DBGrid>(this, "DBGrid3", TabSheetItens);
    // The grid only displays the rows; adding, changing and removing go through the buttons below
    // it.
    DBGrid3->ReadOnly = true;
    DBGrid3->Columns = {colunaGrade("Item", "SEQUENCIAL_ITEM_ENTRADA"), colunaGrade("Material", "CODIGO_MATERIAL"),
                        colunaGrade("Quantidade", "QUANTIDADE"), colunaGrade("Valor Total", "VALOR_TOTAL")};
    DBGrid3->SetDataSource(&DS_Item_Entrada);
    b_add_item = cria<ui::SpeedButton>(this, "b_add_item", TabSheetItens, "Adiciona");
    b_modifica_item = cria<ui::SpeedButton>(this, "b_modifica_item", TabSheetItens, "Modifica");
    b_exclui_item = cria<ui::SpeedButton>(this, "b_exclui_item", TabSheetItens, "Exclui");
    // These are the starting handlers, and each one ends in the exception of AbreSubdialogo.
    // LigaEventosItens runs later in the constructor and can replace them.
    for (ui::SpeedButton* b : {b_add_item, b_modifica_item, b_exclui_item})
        b->OnClick = [this](ui::Component*) { AbreSubdialogo("TF_Nota_Entrada_Detalhe_Item"); };
    // The invoice's payables, grid and buttons, in their group on the financial page.
    GrTitulosPagar = cria<ui::GroupBox>(this, "GrTitulosPagar", TabSheetCusto, "Títulos a Pagar");
    DBGrid2 = cria<ui::DBGrid>(this, "DBGrid2", GrTitulosPagar);
    DBGrid2->ReadOnly = true;
    DBGrid2->Columns = {colunaGrade("Título", "NUMERO_TITULO"), colunaGrade("Vencimento", "DATA_VENCIMENTO"),
                        colunaGrade("Valor", "VALOR")};
    DBGrid2->SetDataSource(&DS_Titulo_Pagar);
    // The payables buttons also carry component names ending in "vencimento" where the members end
    // in "titulo". They get no click handler at this point.
    b_add_titulo = cria<ui::SpeedButton>(this, "b_add_vencimento", GrTitulosPagar, "Adiciona");
    b_modifica_titulo = cria<ui::SpeedButton>(this, "b_modifica_vencimento", GrTitulosPagar, "Modifica");
    b_exclui_titulo = cria<ui::SpeedButton>(this, "b_exclui_vencimento", GrTitulosPagar, "Exclui");
    GrCusto = cria<ui::GroupBox>(this, "GrCusto", TabSheetCusto, "Distribuição Financeira");
    cria<ui::Label>(this, "LabelCFOP", TabSheetImpostos, "Natureza Operação");
    Edit1 = cria<ui::Edit>(this, "Edit1", TabSheetImpostos);
    Edit1->OnExit = [this](ui::Component*) {
        if (Ganchos.Edit1Exit) Ganchos.Edit1Exit(*this);
    };
}

// Runs the base creation first, then places the form according to the screen's width.
void TF_Nota_Entrada_Detalhe::FormCreate(ui::Component* Sender) {
    TF_DetailGrid2::FormCreate(Sender);
    // The ten record dialogs come with their own units; the header names them and opens none yet.
    tamanho_form = 0;
    const int largura = ui::screen().Width;
    // With the constructor's 800 x 600 size, a 1920 x 1080 screen gives Left = 560 and Top = 240.
    // Widths from 780 to 820, both included, take the fixed corner position instead, because the
    // form fills such a screen. A narrower screen gives a negative Left: 640 wide yields -80.
    if (largura < 780 || largura > 820) {
        Left = (largura - Width) / 2;
        Top = (ui::screen().Height - Height) / 2;
    } else {
        Top = 1;
        Left = 11;
    }
    codigo_fornecedor_pesquisa_lupa = 0;
}

// Sets the flag the destructor reads to avoid a second pass, and stops the timer so that it does
// not fire into a form being torn down.
void TF_Nota_Entrada_Detalhe::FormDestroy(ui::Component*) {
    destruido_ = true;
    TimerSefaz->SetEnabled(false);
}

// Never returns normally: code after a call to it does not run, and the caller sees a
// std::runtime_error carrying the text for the user.
void TF_Nota_Entrada_Detalhe::AbreSubdialogo(const std::string& classe) {
    throw std::runtime_error(TextoSubdialogoIndisponivel(classe));
}

// Prefers the table the record base is working on and falls back to the list's query. With neither
// there is no row to act on, so it throws instead of returning an invalid reference. The caller
// does not own the query.
data::Query& TF_Nota_Entrada_Detalhe::Registro() const {
    if (MainTable) return *MainTable;
    if (lista_) return lista_->Q_Nota_Entrada;
    throw std::logic_error("TF_Nota_Entrada_Detalhe sem registro");
}

// Closes first so that the query runs again with the new key and no rows of the previous invoice
// remain. The key travels as a Variant, so a null stays null, and a filter written with "=" then
// matches no rows. The query must already have its statement and the named parameter.
void TF_Nota_Entrada_Detalhe::ReabreComNota(data::Query& q, const char* parametro) {
    q.Close();
    q.ParamByName(parametro).SetValue(Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    q.Open();
}

void TF_Nota_Entrada_Detalhe::ReabreTitulosPagar() { ReabreComNota(Q_Titulo_Pagar); }

// A closed query counts as zero, so a result of 0 may mean that the orders were not loaded as well
// as that there are none.
int TF_Nota_Entrada_Detalhe::QuantidadeOrdensCompraAnimais() const {
    return qryOrdCompAnimais.Active() ? qryOrdCompAnimais.RecordCount() : 0;
}

// Does two things with the same commitment and company: it reopens Q_ContaContabil for whoever
// reads that query, and it returns the result of LeContaContabil. The returned value is not taken
// from the opened query.
shell::ContaContabil TF_Nota_Entrada_Detalhe::verifica_conta_contabil(const db::Value& codigo_empenho) {
    data::Query& r = Registro();
    Q_ContaContabil.Close();
    // A null commitment is passed on as a null parameter and is not converted to a number.
    Q_ContaContabil.ParamByName("codigo_empenho").SetValue(
        codigo_empenho.isNull() ? data::Variant() : data::Variant(codigo_empenho.asDouble()));
    Q_ContaContabil.ParamByName("codigo_empresa").SetValue(r.FieldByName("CODIGO_EMPRESA").Value());
    Q_ContaContabil.Open();
    // The company is tested for null before the conversion, so an unfilled company reaches the
    // look-up as a null value and not as a company code.
    return shell::LeContaContabil(r.Session(), codigo_empenho,
                                  r.FieldByName("CODIGO_EMPRESA").IsNull()
                                      ? db::Value()
                                      : db::Value(r.FieldByName("CODIGO_EMPRESA").AsFloat()));
}

// The data page is activated first, because a control on a hidden page cannot take the focus. The
// page changes even when no control is found for the name; the null and CanFocus tests then simply
// leave the focus where it was.
void TF_Nota_Entrada_Detalhe::Foca(const std::string& controle) {
    PageControl1->SetActivePage(TabSheetDados);
    ui::Control* c = CampoAFocar(controle, DBEdtModeloDocumento, DBEdit_ChaveAcessoNFe, DBEditSerie, DBEdit1);
    if (c && c->CanFocus()) c->SetFocus();
}

// A save locks the company edit (BloqueiaCategoriaEmpresa); a new invoice opens it again, so the next
// "Novo" of the same list session can take another company.
void TF_Nota_Entrada_Detalhe::PreparaNovo() {
    DBEdit5->SetEnabled(true);
    DBEdit5->Color_ = ui::clWindow;
    // The list type is spelt out because the pointers are of different control classes and the
    // compiler could not deduce a common one. DBDateEdit2 is reopened too, although PreparaAltera
    // does not lock it.
    for (ui::Control* c : std::initializer_list<ui::Control*>{b_empresa, DBDateEdit1, DBDateEdit2}) c->SetEnabled(true);
}

// An existing invoice keeps its company and entry date: both are disabled, along with the company
// look-up button. The emission date is left as it was. Any lock added here needs its release in
// PreparaNovo, since the same form serves both.
void TF_Nota_Entrada_Detalhe::PreparaAltera() {
    DBEdit5->SetEnabled(false);
    DBEdit5->Color_ = ui::clMenu;
    for (ui::Control* c : std::initializer_list<ui::Control*>{b_empresa, DBDateEdit1}) c->SetEnabled(false);
}

// A true argument locks its edit and look-up button together; false leaves them as they are and
// does not unlock them. PreparaNovo releases the company but not the category.
void TF_Nota_Entrada_Detalhe::BloqueiaCategoriaEmpresa(bool categoria, bool empresa) {
    if (categoria) TravaCampoCabecalho(DBEdit28, b_categoria);
    if (empresa) TravaCampoCabecalho(DBEdit5, b_empresa);
}

// Without a category there is nothing to look up, so the answer is false and no query runs. A null
// setting counts as 0, and only exactly 1 turns the check on.
bool TF_Nota_Entrada_Detalhe::validar_emissao_compra() {
    const data::Variant v = Registro().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value();
    if (v.IsNull()) return false;
    return Registro().Session().scalar("SELECT NVL(VALIDAR_EMISSAO_ORDEM_COMPRA, 0) FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA"
                                       " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C",
                                       {{"C", v.AsFloat()}}).asInt() == 1;
}

// The inner join drops an invoice that has no linked electronic invoice. That case and a null
// status both return "D", so the caller cannot tell this default from a stored "D".
std::string TF_Nota_Entrada_Detalhe::retornaSituacaoNfe(double sequencial_nota) {
    const auto r = Registro().Session().query(
        "SELECT /*PRG #1754*/ N.SITUACAO FROM KORVA_NFE.NOTA_FISCAL N JOIN KORVA_MAT.NOTA_ENTRADA NF"
        " ON NF.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL WHERE NF.SEQUENCIAL_NOTA_ENTRADA = :S",
        {{"S", sequencial_nota}});
    // The empty test comes first, so rows[0] is read only when a row exists.
    return r.empty() || r.rows[0][0].isNull() ? "D" : r.rows[0][0].asString();
}

bool TF_Nota_Entrada_Detalhe::ExisteItemCompostoEfd(double sequencial_nota) {
    // The same composed items of the EFD as the current header's webhook looks for.
    return !Registro().Session().query(sql_cabecalho::ItemEntradaComposto(), {{"SEQUENCIAL_NOTA", sequencial_nota}}).empty();
}

// Does nothing with its arguments, so callers must not count on any notice being sent.
void TF_Nota_Entrada_Detalhe::notificaAlteracao(const std::string&, double) {}

// Only 4 selects four decimals; every other value, 0 and 3 included, rounds to two. For example,
// 1.23456 with 4 becomes 12345.6, then 12346, then 1.2346.
double TF_Nota_Entrada_Detalhe::arredondaCasas(unsigned char Casas, double Valor) {
    const double fator = Casas == 4 ? 10000.0 : 100.0;
    // In the default rounding mode nearbyint sends exact halves to the even neighbour: 0.125
    // becomes 12.5, then 12, giving 0.12, while 0.375 becomes 37.5, then 38, giving 0.38.
    return std::nearbyint(Valor * fator) / fator;
}

// The caller owns the form through the returned pointer even though it also has a component owner,
// which is why the destructor handles deletion from either side. Pass the first-generation list as
// owner, otherwise the data controls stay unbound.
std::unique_ptr<CabecalhoNotaEntradaDetalhe> CriaCabecalhoNotaEntradaDetalhe(ui::Component* owner) {
    return std::unique_ptr<CabecalhoNotaEntradaDetalhe>(ui::createForm<TF_Nota_Entrada_Detalhe>(owner));
}

}  // namespace invoices
