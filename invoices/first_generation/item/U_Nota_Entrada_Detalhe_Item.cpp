// The first-generation item form's controls, its life (show, new, save, leave, close, tab change), its
// place on the screen, direct application and the intermediate save.
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"

#include <cstdio>
#include <stdexcept>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "shell/forms/RotulosCampos.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/items/DialogoLinhaCusto.h"
#include "invoices/items/PassosItem.h"
#include "invoices/items/engine/FilhosItem.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Controles.h"

namespace invoices {

// Keeps one editing window in step with the invoice item row it shows; that row lives in the
// header form and is reached through item(), while the invoice comes from the global list form.
// The constructor builds the controls, then wires their events, then labels them. Because the same
// window serves one item after another, FormShow sets visibility, enabling and old/new snapshots
// afresh for each opening and ends by recording the row in registroExibido_. FormClose compares
// the row with that record to decide whether there is a change to ask about. Saves go through
// Grava or the base class, while the intermediate saves set the item's own post handlers aside.
TF_Nota_Entrada_Detalhe_Item* F_Nota_Entrada_Detalhe_Item = nullptr;

namespace {



using apoio::habilita;

// A null field and a stored zero look the same to callers. That suits flags and amounts here, such
// as a null IMPORTADA counting as not imported; where the difference matters, test IsNull first.
double num(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

// Sets a box without running its click handler again.
void marcaSemEvento(ui::CheckBox* caixa, bool marcada) {
    // The handler is copied to a local because detaching it would otherwise lose it.
    // cbTipoAplicacaoClick relies on this to tick its own box again without entering itself a
    // second time.
    const ui::NotifyEvent evento = caixa->OnClick;
    caixa->OnClick = nullptr;
    caixa->SetChecked(marcada);
    caixa->OnClick = evento;
}

void reabre(data::Query& q, const char* parametro, const data::Variant& valor) {
    // The query is closed before its parameter changes so that Open runs it again with the new
    // value. A parameter name the query does not have is passed over without an error, and the
    // query then opens without the value, so check the spelling when adding a call.
    q.Close();
    if (data::Param* p = q.GetParams().FindParam(parametro)) p->SetValue(valor);
    q.Open();
}

}  // namespace

// The data source taken below is a member of the header form and the bound fields keep pointing at
// it, so the header must outlive this form.
TF_Nota_Entrada_Detalhe_Item::TF_Nota_Entrada_Detalhe_Item(ui::Component* owner, TF_Nota_Entrada_Detalhe& cabecalho)
    : TF_DetailGrid2(owner, "TF_Nota_Entrada_Detalhe_Item"), AbaPrevidencia(kPrevidenciaPrimeiraGeracao), AbaLotes(kLotesPrimeiraGeracao), cabecalho_(cabecalho) {
    SetName("F_Nota_Entrada_Detalhe_Item");
    SetCaption("Detalhes Item Entrada");
    Width = 800;
    Height = 510;
    data::DataSource* ds = &cabecalho.DS_Item_Entrada;

    // Upper area: material, values, taxes, stock.
    Panel1 = cria<ui::Panel>(this, "Panel1", this);
    pnlCodigo = cria<ui::Panel>(this, "pnlCodigo", Panel1);
    pnlCodigoProduto = cria<ui::Panel>(this, "pnlCodigoProduto", pnlCodigo);
    DBEdit1 = campoItem(this, ds, "DBEdit1", pnlCodigoProduto, "CODIGO_MATERIAL");
    b_fornecedor = cria<ui::SpeedButton>(this, "b_fornecedor", pnlCodigoProduto);
    DBMemo1 = cria<ui::DBMemo>(this, "DBMemo1", pnlCodigoProduto);
    DBMemo1->SetDataSource(ds);
    DBMemo1->SetDataField("DETALHES");
    DBMemo1->MaxLength = 255;
    // The material's name, after the fields: no label of theirs.
    textoItem(this, ds, "DBTextNomeMaterial", pnlCodigoProduto, "NOME_MATERIAL");
    pnlFabricante = cria<ui::Panel>(this, "pnlFabricante", pnlCodigo);
    Edit1 = cria<ui::Edit>(this, "Edit1", pnlFabricante);
    pnlAplicacaoDireta = cria<ui::Panel>(this, "pnlAplicacaoDireta", pnlCodigo);
    cbTipoAplicacao = caixaItem(this, ds, "cbTipoAplicacao", pnlAplicacaoDireta, "APLICACAO_DIRETA", "Aplicação Direta");
    pnlNotaSaida = cria<ui::Panel>(this, "pnlNotaSaida", pnlCodigo);
    edtNotaRemessa = campoItem(this, ds, "edtNotaRemessa", pnlNotaSaida, "NOTA_REMESSA");

    pnlValores = cria<ui::Panel>(this, "pnlValores", Panel1);
    CriaValoresItem(this, ds, pnlValores, false, "material");
    DBText3 = textoItem(this, ds, "DBText3", pnlValores, "NOME_ALMOXARIFADO");
    Label23 = cria<ui::Label>(this, "Label23", pnlValores, "Quantidade Caixas / Peças");
    DBTxtDescUnidadeEntrada = textoItem(this, ds, "DBTxtDescUnidadeEntrada", pnlValores, "DESC_UNIDADE_ENTRADA");
    DBEdit46 = campoItem(this, ds, "DBEdit46", pnlValores, "VALOR_FRETE");

    GroupBox1 = cria<ui::GroupBox>(this, "GroupBox1", Panel1, "Tributação");
    DBEdit18 = campoItem(this, ds, "DBEdit18", GroupBox1, "CODIGO_NATUREZA_OPERACAO");
    b_cfop = cria<ui::SpeedButton>(this, "b_cfop", GroupBox1);
    PageControl4 = cria<ui::PageControl>(this, "PageControl4", GroupBox1);
    TS_ICMS = cria<ui::TabSheet>(this, "TabSheet10", PageControl4, "ICMS");
    TS_ICMSST = cria<ui::TabSheet>(this, "TSICMSST", PageControl4, "ICMS ST");
    TS_IPI = cria<ui::TabSheet>(this, "TabSheet12", PageControl4, "IPI");
    TS_PISCOFINS = cria<ui::TabSheet>(this, "TabSheet13", PageControl4, "PIS/COFINS");
    TS_ISS = cria<ui::TabSheet>(this, "TS_ISS", PageControl4, "ISS");
    TabIVA = cria<ui::TabSheet>(this, "TabIVA", PageControl4, "IVA");
    tbDifal = cria<ui::TabSheet>(this, "tbDifal", PageControl4, "DIFAL");
    tbPrevidencia = cria<ui::TabSheet>(this, "tbPrevidencia", PageControl4, "Previdência");
    DBEdit20 = campoItem(this, ds, "DBEdit20", TS_ICMS, "CODIGO_SITUACAO_TRIBUTARIA");
    DBEdit4 = campoItem(this, ds, "DBEdit4", TS_ICMS, "ICMS");
    DBEdit16 = campoItem(this, ds, "DBEdit16", TS_ICMS, "REDUCAO_ICMS");
    DBEdit44 = campoItem(this, ds, "DBEdit44", TS_ICMS, "VALOR_ICMS_NFE");
    DBEdit37 = campoItem(this, ds, "DBEdit37", TS_ICMS, "ALIQUOTA_ICMS_INTERNO");
    Edt_ValorIcmsDestacadoNfe = campoItem(this, ds, "Edt_ValorIcmsDestacadoNfe", TS_ICMS, "VALOR_ICMS_DESTACADO_NFE");
    DBEdit38 = campoItem(this, ds, "DBEdit38", TS_IPI, "SITUACAO_TRIBUTARIA_IPI");
    DBEdit5 = campoItem(this, ds, "DBEdit5", TS_IPI, "IPI");
    DBEdit48 = campoItem(this, ds, "DBEdit48", TS_IPI, "VALOR_IPI_NFE");
    DBEdit51 = campoItem(this, ds, "DBEdit51", TS_PISCOFINS, "SITUACAO_TRIBUTARIA_PIS");
    DBEdit53 = campoItem(this, ds, "DBEdit53", TS_PISCOFINS, "ALIQUOTA_PERCENTUAL_PIS");
    DBEdit56 = campoItem(this, ds, "DBEdit56", TS_PISCOFINS, "VALOR_PIS_NFE");
    DBEdit54 = campoItem(this, ds, "DBEdit54", TS_PISCOFINS, "ALIQUOTA_PERCENTUAL_COFINS");
    DBEdit57 = campoItem(this, ds, "DBEdit57", TS_PISCOFINS, "VALOR_COFINS_NFE");
    DBText14 = textoItem(this, ds, "DBText14", TS_PISCOFINS, "DESCRICAO_BASE_CREDITO");
    DBText15 = textoItem(this, ds, "DBText15", TS_PISCOFINS, "DESCRICAO_TIPO_CREDITO");
    chkPossuiContribuicao = caixaItem(this, ds, "chkPossuiContribuicao", tbPrevidencia, "PREV_POSSUI_CONTRIBUICAO",
                                  "Possui Retenção da Contribuição Previdenciária");

    GroupBox2 = cria<ui::GroupBox>(this, "GroupBox2", Panel1, "Estoque");
    GroupBox2->Height = 113;
    CriaCreditosItem(this, ds, GroupBox2, true);
    LabelOutrasDespesas = cria<ui::Label>(this, "LabelOutrasDespesas", GroupBox2, "Outras Despesas");
    DBEdit9 = campoItem(this, ds, "DBEdit9", GroupBox2, "VALOR_ACRESCIMO");
    LabelCustoMedio = cria<ui::Label>(this, "LabelCustoMedio", GroupBox2, "Custo Médio Unitário");
    DBEdit10 = campoItem(this, ds, "DBEdit10", GroupBox2, "VALOR_UNITARIO");
    DBEdit10->ReadOnly = true;
    DBEdit10->SetEnabled(false);
    L_ObservacoesModuloCusto =
        cria<ui::Label>(this, "L_ObservacoesModuloCusto", GroupBox2, "(Para uso exclusivo do módulo de custos)");

    // Lower area: the tabs of the item's detail rows.
    PageControl1 = cria<ui::PageControl>(this, "PageControl1", this);
    TabSheet2 = cria<ui::TabSheet>(this, "TabSheet2", PageControl1, "Distribuição Financeira");
    // The grid is bound once here; FormShow later closes the query, sets the note, material and
    // stock room, and opens it again for each item shown.
    DS_Objeto_Custo_Empenho.SetDataSet(&Q_Objeto_Custo_Empenho);
    DBGrid1 = cria<ui::DBGrid>(this, "DBGrid1", TabSheet2);
    DBGrid1->SetDataSource(&DS_Objeto_Custo_Empenho);
    TabLoteValidade = cria<ui::TabSheet>(this, "TabLoteValidade", PageControl1, "Lote Validade");
    DBGrid2 = cria<ui::DBGrid>(this, "DBGrid2", TabLoteValidade);
    b_AdicionaLote = cria<ui::Button>(this, "b_AdicionaLote", TabLoteValidade, "Adiciona");
    b_ModificaLote = cria<ui::Button>(this, "b_ModificaLote", TabLoteValidade, "Modifica");
    b_ExcluiLote = cria<ui::Button>(this, "b_ExcluiLote", TabLoteValidade, "Exclui");
    TabSheet1 = cria<ui::TabSheet>(this, "TabSheet1", PageControl1, "Patrimônio");
    DBEdit34 = campoItem(this, ds, "DBEdit34", TabSheet1, "CODIGO_BEM_INICIAL");
    DBEdit29 = campoItem(this, ds, "DBEdit29", TabSheet1, "CODIGO_BEM");
    SpeedButton8 = cria<ui::SpeedButton>(this, "SpeedButton8", TabSheet1);
    DBEdit21 = campoItem(this, ds, "DBEdit21", TabSheet1, "DESCRICAO_BEM");
    cbGerarCIAP = caixaItem(this, ds, "cbGerarCIAP", TabSheet1, "GERAR_CIAP_BEM", "Gerar CIAP");
    TS_Importacao = cria<ui::TabSheet>(this, "TS_Importacao", PageControl1, "Importação");
    PageControlImportacao = cria<ui::PageControl>(this, "PageControlImportacao", TS_Importacao);
    TS_DeclaracaoImportacao =
        cria<ui::TabSheet>(this, "TS_DeclaracaoImportacao", PageControlImportacao, "Declaração de Importação");
    TS_ValoresImportacao = cria<ui::TabSheet>(this, "TS_ValoresImportacao", PageControlImportacao, "Valores");
    TS_Intermediador = cria<ui::TabSheet>(this, "TS_Intermediador", PageControlImportacao, "Intermediador");
    TS_Adicao = cria<ui::TabSheet>(this, "TS_Adicao", PageControlImportacao, "Adição");
    DBIntermediador = campoItem(this, ds, "DBIntermediador", TS_Intermediador, "IMPORT_ID_ENTIDADE_INTER");
    DBEdit66 = campoItem(this, ds, "DBEdit66", TS_DeclaracaoImportacao, "UF_DESEMBARACO");

    // These columns are the flags that categoria() looks up by name. A flag used in the form but
    // not selected here reads as 0, with no error, so a new flag has to be added to this list as
    // well.
    Q_Categoria.SQL().SetText(
        "select /*PRG# 1757*/ controle_patrimonial, operacao_controle_patrimonial, solicitar_boletim_ocorrencia,\n"
        "       nota_complemento, importacao, nota_transferencia_icms, objeto_custo_item_nota_entrada,\n"
        "       utiliza_quantidade_caixa\n"
        "  from korva_mat.categoria_nota_entrada\n"
        " where sequencial_categoria_entrada = :sequencial_categoria_entrada");
    Q_Bem.SQL().SetText("SELECT /*PRG# 1757*/ b.* FROM KORVA_FIS.BEM b WHERE b.codigo_bem = :CODIGO_BEM");

    // The order matters: the handlers are hung on controls that must already exist, and
    // LigaEventosAbas still adds controls for the lower tabs. RotulaCampos comes last because it
    // finds its fields by component name and skips those it does not find.
    LigaEventos();
    LigaEventosValores();
    LigaEventosImpostos();
    LigaEventosAbas();
    FormCreate(this);
    RotulaCampos();
}

// Every label names its field; the fields placed without a label of their own get one (a field the
// form does not build is passed over).
void TF_Nota_Entrada_Detalhe_Item::RotulaCampos() {
    Label23->FocusControl = DBEdit19;
    ligaRotulos(*this);
    // The first text of each pair is a component name, not a database column. Renaming a control
    // without changing its entry here makes its label disappear without an error.
    static const std::pair<const char*, const char*> kSemRotulo[] = {
        {"DBEdit1", "Produto"},
        {"DBMemo1", "Detalhes"},
        {"Edit1", "Código Fabricante"},
        {"edtNotaRemessa", "Nota Remessa"},
        {"DBEdit11", "Almoxarifado"},
        {"DBEdit13", "Quantidade Compra"},
        {"DBLookupComboBox1", "Unidade"},
        {"DBTxtQdtEstoque", "Quantidade Estoque"},
        {"DBEdit3", "Valor Unitário"},
        {"DBEdit14", "Valor Total"},
        {"DBEdit15", "Valor IPI"},
        {"DBEdit12", "% Desconto"},
        {"DBEdit17", "Desconto"},
        {"DBEdit46", "Frete"},
        {"DBEdit18", "CFOP"},
        {"DBEdit20", "Sit. Tributária ICMS"},
        {"DBEdit4", "Alíquota ICMS"},
        {"DBEdit16", "Redução Base ICMS"},
        {"DBEdit43", "Base Cálculo ICMS"},
        {"DBEdit44", "Valor ICMS"},
        {"Edt_ValorIcmsDestacadoNfe", "ICMS Destacado Nota"},
        {"edtIcmsDiferido", "ICMS Diferido"},
        {"DBEditCSTOBS", "CST Nota"},
        {"DBEditObsBase", "Obs. Base Cálculo"},
        {"DBEditObsValor", "Obs. Valor"},
        {"DBEditObsAliquota", "Obs. Alíquota"},
        {"DBEditObsReducao", "Obs. Redução"},
        {"Edt_ValorDiferencialAliquota", "Valor Diferencial Alíquota"},
        {"DbEdtBaseAproveitamentoICMSST", "Base Cálculo ST"},
        {"DbEdtReducaoAproveitamentoICMSST", "Redução ST"},
        {"DbEdtAliquotaAproveitamentoICMSST", "Alíquota ST"},
        {"DbEdtValorAproveitamentoICMSST", "Valor ST"},
        {"DbEdtBaseICMSSTRetido", "Base Cálculo ST Retido"},
        {"DbEdtReducaoICMSSTRetido", "Redução ST Retido"},
        {"DbEdtAliquotaICMSSTRetido", "Alíquota ST Retido"},
        {"DbEdtValorSAproveitamentoICMSST", "Valor ST Retido"},
        {"DBLCBFormatoICMSST", "Formato"},
        {"DBEdit38", "CST IPI"},
        {"DBEdit5", "Alíquota IPI"},
        {"DBEdit47", "Base Cálculo IPI"},
        {"DBEdit48", "Valor IPI NF-e"},
        {"DBEdit49", "Base Crédito"},
        {"DBEdit50", "Tipo Crédito"},
        {"DBEdit51", "CST PIS/COFINS"},
        {"DBEdit52", "Base Cálculo PIS"},
        {"DBEdit53", "Alíquota PIS"},
        {"DBEdit56", "Valor PIS"},
        {"Edt_BaseCalculoCofins", "Base Cálculo COFINS"},
        {"DBEdit54", "Alíquota COFINS"},
        {"DBEdit57", "Valor COFINS"},
        {"DBEdit55", "Crédito Presumido"},
        {"DBEdit58", "Base Cálculo ISS"},
        {"DBEdit59", "Alíquota ISS"},
        {"DBEdit60", "Valor ISS"},
        {"DBValorCredito", "Valor ICMS Unitário"},
        {"cbNumeroParcela", "Número Parcela(s)"},
        {"edtValorParcela", "Valor Parcela"},
        {"dbeValorOriginalCiap", "Valor Original CIAP"},
        {"DBEdit35", "Bem a ser Agregado"},
        {"DBEdit32", "Acumulada"},
        {"DBEdit34", "Código Bem Inicial"},
        {"DBEdit29", "Código Bem"},
        {"DBEdit21", "Descrição"},
        {"DBEdit66", "UF Desembaraço"},
        {"DBIntermediador", "Intermediador"},
    };
    // The cast gives null both for a name that is not found and for a component that is not a
    // visual control, so both are skipped. A found name such as DBEdit1 gets the caption beside
    // it, here "Produto".
    for (auto [nome, caption] : kSemRotulo)
        if (auto* campo = dynamic_cast<ui::Control*>(FindComponent(nome))) rotulaCampos(*this, {{campo, caption}});
}

TF_Nota_Entrada_Detalhe_Item::~TF_Nota_Entrada_Detalhe_Item() {
    // The global is cleared only while it still points to this form. If the factory has already
    // made another form and stored it there, destroying the older one must not wipe the newer
    // pointer.
    if (F_Nota_Entrada_Detalhe_Item == this) F_Nota_Entrada_Detalhe_Item = nullptr;
}

// Each handler captures this, so it is valid only while the form lives. The four code fields are
// wired in pairs: entering stores the code as it stood, leaving runs the check. FormShow also
// calls three of these exits directly, so they must work without the user having been in the
// field.
void TF_Nota_Entrada_Detalhe_Item::LigaEventos() {
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](ui::Component* s) { B_SairClick(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnClose = [this](ui::Component* s, ui::CloseAction& a) { FormClose(s, a); };
    OnMove = [this](ui::Component*) { WMMove(); };
    cbTipoAplicacao->OnClick = [this](ui::Component* s) { cbTipoAplicacaoClick(s); };
    PageControl1->OnChange = [this](ui::Component* s) { PageControl1Change(s); };
    DBEdit18->OnEnter = [this](ui::Component*) { DBEdit18Enter(); };
    DBEdit18->OnExit = [this](ui::Component*) { DBEdit18Exit(); };
    DBEdit20->OnEnter = [this](ui::Component*) { DBEdit20Enter(); };
    DBEdit20->OnExit = [this](ui::Component*) { DBEdit20Exit(); };
    DBEdit20->OnKeyPress = [this](ui::Component*, char& key) { DBEdit20KeyPress(key); };
    DBEdit38->OnEnter = [this](ui::Component*) { DBEdit38Enter(); };
    DBEdit38->OnExit = [this](ui::Component*) { DBEdit38Exit(); };
    DBEdit51->OnEnter = [this](ui::Component*) { DBEdit51Enter(); };
    DBEdit51->OnExit = [this](ui::Component*) { DBEdit51Exit(); };
}

// The codes as the user found them, against which the exits tell a change.
void TF_Nota_Entrada_Detalhe_Item::DBEdit18Enter() { Cfop_Old = num(item().FieldByName("CODIGO_NATUREZA_OPERACAO")); }
// The situation codes are kept as text, unlike the CFOP, which is kept as a number with null as 0.
// As text, "00" and "0" are different codes, and an empty code stays distinct from both.
void TF_Nota_Entrada_Detalhe_Item::DBEdit20Enter() { sit_trib_Old = item().FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(); }
void TF_Nota_Entrada_Detalhe_Item::DBEdit38Enter() { sitTribIPIOld = item().FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(); }
void TF_Nota_Entrada_Detalhe_Item::DBEdit51Enter() {
    sit_trib_pis_cofins_old = item().FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString();
}

// The ICMS code takes digits and backspace only.
void TF_Nota_Entrada_Detalhe_Item::DBEdit20KeyPress(char& key) {
    // The key arrives by reference, and writing 0 to it drops the character before the field takes
    // it. So '7' and backspace pass, while 'a', a space or a decimal point are discarded.
    if (!((key >= '0' && key <= '9') || key == '\b')) key = 0;
}

void TF_Nota_Entrada_Detalhe_Item::FormCreate(ui::Component* Sender) { DetailGridBase::FormCreate(Sender); }

// The remittance-note panel only where the category points returns at remittance notes; the supplier-code
// and direct-application panels follow the last panel shown.
void TF_Nota_Entrada_Detalhe_Item::PosicionaPaineis() {
    // Visibility is set first because every later position depends on it. With pnlCodigoProduto at
    // 0 and 300 wide and pnlNotaSaida 100 wide, the supplier-code panel starts at 400 when the
    // note panel shows and at 300 when it is hidden. The direct-application panel follows the
    // supplier-code panel in both cases.
    pnlNotaSaida->SetVisible(cabecalho_.vRealizaApontamentoRetornoNotaRemessa == 1);
    if (pnlNotaSaida->Visible()) pnlNotaSaida->Left = pnlCodigoProduto->Left + pnlCodigoProduto->Width;
    ui::Control* ultimo = pnlNotaSaida->Visible() ? pnlNotaSaida : pnlCodigoProduto;
    pnlFabricante->Left = ultimo->Left + ultimo->Width;
    pnlAplicacaoDireta->Left = pnlFabricante->Left + pnlFabricante->Width;
}

// --- helpers ---------------------------------------------------------------------------------------

data::Query& TF_Nota_Entrada_Detalhe_Item::item() { return cabecalho_.Q_Item_Entrada; }

TF_Nota_Entrada& TF_Nota_Entrada_Detalhe_Item::lista() {
    // Stops with a clear error instead of following a null global. nota(), situacao() and
    // paisEmpresa() all come through here, so the item form works only while the list of notes
    // exists.
    if (!F_Nota_Entrada) throw std::logic_error("TF_Nota_Entrada_Detalhe_Item sem a lista de notas");
    return *F_Nota_Entrada;
}

data::Query& TF_Nota_Entrada_Detalhe_Item::nota() { return lista().Q_Nota_Entrada; }

std::string TF_Nota_Entrada_Detalhe_Item::situacao() {
    // Only the first character is kept, so callers can compare with a single letter: a stored
    // "FECHADA" would give "F". An empty value gives "A", which takes the same path as an open
    // note.
    const std::string s = nota().FieldByName("SITUACAO").AsString();
    // An invoice without a status counts as open.
    return s.empty() ? std::string("A") : s.substr(0, 1);
}

bool TF_Nota_Entrada_Detalhe_Item::emEdicao() {
    // Edit and Insert are the states in which the row's fields may be written. Code that fills
    // fields on its own, as several steps of FormShow do, asks this first, because the row may
    // also be shown without being edited.
    const auto st = item().State();
    return st == data::DataSetState::Edit || st == data::DataSetState::Insert;
}

double TF_Nota_Entrada_Detalhe_Item::paisEmpresa() {
    // The list's configuration query is preferred when it is open, has a row and has the column;
    // otherwise the setting is read by name. A column that is present but null gives 0 at once,
    // without trying the setting.
    data::Query& c = lista().Q_ConfigKorva;
    if (c.Active() && !c.IsEmpty())
        if (data::Field* f = c.FindField("CODIGO_PAIS_EMPRESA")) return num(*f);
    const data::Variant v = shell::LerConfiguracao("CODIGO_PAIS_EMPRESA");
    return v.IsNull() ? 0 : v.AsFloat();
}

double TF_Nota_Entrada_Detalhe_Item::categoria(const char* coluna) {
    // A closed query, an empty one, a missing column and a null value all give 0, so a flag that
    // cannot be read counts as off. FormShow therefore has to reopen Q_Categoria in step 1, before
    // any later step asks for a flag.
    if (!Q_Categoria.Active() || Q_Categoria.IsEmpty()) return 0;
    data::Field* f = Q_Categoria.FindField(coluna);
    return f ? num(*f) : 0;
}

data::Query& TF_Nota_Entrada_Detalhe_Item::Consulta(const std::string& nome) {
    // Only the queries listed here are handed to the search by name, so a new query that other
    // code must reach by its name has to be added to this list.
    return ConsultaItem({Q_Categoria, Q_TotalLote, Q_Bem, Q_Bens, Q_SeriePlaca, Q_Objeto_Custo_Empenho, Q_LoteValidade,
                         Q_Localizacao_Bem, Q_Unidade},
                        nome, "TF_Nota_Entrada_Detalhe_Item");
}

// --- show ------------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::FormShow(ui::Component* Sender) {
    data::Query& i = item();
    data::Query& n = nota();
    const std::string sit = situacao();
    // These three statuses skip the enabling in step 3, so their controls get no general
    // unlocking. The full lock in step 29 applies to status F alone.
    const bool fechadaOuCancelada = sit == "C" || sit == "F" || sit == "R";
    // It is the country of the company, not of the supplier, that picks the tax layout. For 5860
    // the IVA tab takes the place of the ICMS, ICMS ST, IPI, PIS/COFINS and ISS tabs, and the
    // stock box shrinks.
    const bool estrangeira = paisEmpresa() == 5860;
    // 1.
    reabre(Q_Categoria, "sequencial_categoria_entrada", n.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    Q_FormatoICMSSTRetido.Close();
    Q_FormatoICMSSTRetido.Open();
    // The flag stays down while the controls and snapshots are prepared and goes up just before
    // step 8 calls verifica_situacao. Moving either assignment changes which steps run with it
    // down.
    executaVerificaSituacao = false;
    vCalculaQtdeEstoque = true;
    // 2. The stock quantity is typed when the note's report items do not ship loose.
    bool sondaComLinhas = false;
    if (cabecalho_.vInformarQtdeAuxMovEstoque == 1) {
        reabre(cabecalho_.Q_ItemPedidoBO, "SEQUENCIAL_NOTA_ENTRADA", n.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
        // The outcome is kept in a local because step 33 needs it again to settle the quantity
        // mode, after the steps in between have enabled and moved controls.
        sondaComLinhas = !cabecalho_.Q_ItemPedidoBO.IsEmpty();
        if (!sondaComLinhas) vCalculaQtdeEstoque = false;
    }
    // The form lives on from item to item: the lock an earlier item's IVA parameters put on these
    // controls is not this item's; its own material locks them again when it has them. Freed before
    // the state of the note decides what may be edited.
    if (estrangeira)
        for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit18, b_cfop, DBEditRubro, B_Rubro, DBEditInciso, DBEditCasilla,
                                                                  DBEditBaseIVA, DBEditAliquotaIVA, DBEditImpostoIVA})
            c->SetEnabled(true);
    // 3.
    if (!fechadaOuCancelada) {
        if (num(n.FieldByName("IMPORTADA")) == 1) {
            // The two panels are locked as a whole first and the unit, DBEdit19 and DBEdit15 are
            // opened afterwards. In the reverse order the panel lock would close those three
            // again, and an imported note would leave nothing to fill in.
            shell::HabilitaControles(*pnlCodigo, false);
            shell::HabilitaControles(*pnlValores, false);
            DBLookupComboBox1->SetEnabled(true);
            DBEdit19->SetEnabled(true);
            DBEdit19->ReadOnly = false;
            DBEdit15->SetEnabled(true);
            DBEdit15->ReadOnly = false;
        } else {
            // A previous item may have left these areas locked, since the window is reused. This
            // opens them again, and the later steps then close what this particular item may not
            // change.
            for (ui::Control* c : std::initializer_list<ui::Control*>{Panel1, PageControl1, pnlCodigo, pnlValores})
                shell::HabilitaControles(*c, true);
            DBLCBFormatoICMSST->SetEnabled(true);
            DBLCBFormatoICMSST->ReadOnly = false;
        }
    }
    // 4.
    for (ui::Control* c : std::initializer_list<ui::Control*>{cbIpi, cbIcms, cbPis, cbCofins, CBICMSST, cbxDifAliquota,
                                                              LabelOutrasDespesas, DBEdit9, L_ObservacoesModuloCusto})
        c->SetVisible(!estrangeira);
    // With the tax boxes and other expenses hidden, the average cost moves up 67 pixels into their
    // place, from 84 to 17 and from 80 to 13, and the box shrinks to 45. The usual values are
    // written too, because the last item may have left the short layout.
    LabelCustoMedio->Top = estrangeira ? 17 : 84;
    DBEdit10->Top = estrangeira ? 13 : 80;
    GroupBox2->Height = estrangeira ? 45 : 113;
    for (ui::TabSheet* t : {TS_ICMS, TS_ICMSST, TS_IPI, TS_PISCOFINS, TS_ISS}) t->TabVisible = !estrangeira;
    TabIVA->TabVisible = estrangeira;
    // 5.
    if (i.FindField("ALIQUOTAESTADOORIGEM") && i.FieldByName("ALIQUOTA_ESTADO_ORIGEM").IsNull() &&
        num(i.FieldByName("ALIQUOTAESTADOORIGEM")) > 0 && emEdicao())
        i.FieldByName("ALIQUOTA_ESTADO_ORIGEM").SetAsFloat(num(i.FieldByName("ALIQUOTAESTADOORIGEM")));
    // 6. Snapshot of the old/new pairs.
    GuardaValoresDoItem(i);
    // Each new value starts equal to its old one, so a comparison made before the user types
    // anything finds no difference.
    qtd_estoque_new = qtd_estoque_old;
    aliq_IPI_Old = aliq_IPI_New = num(i.FieldByName("IPI"));
    // 7.
    V_CodigoTipoTributacao = i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString().empty()
                                 ? -1
                                 : int(num(i.FieldByName("CODIGO_TIPO_TRIBUTACAO")));
    // The value -1 marks an item with no ICMS situation code at all. An item that has a code but a
    // null tax type gives 0, so the two cases stay apart.
    HabilitaIcmsDestacado(V_CodigoTipoTributacao);
    executaVerificaSituacao = true;
    // 8.
    if (i.State() == data::DataSetState::Edit)
        verifica_situacao(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(),
                          i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                          i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), 0, 0);
    // Both calls are for an item being changed. A new item, which has no stored codes yet, gets
    // its observation controls closed in step 15 instead.
    if (i.State() == data::DataSetState::Edit) dbCheckImprimeObsLivrosClick();
    // 9. The header keeps one item form for every item: the initial asset code is this item's, not the
    // one an earlier item left (a new item's assets are made from it at the header's save).
    Cfop_Old = CFOP_new = num(i.FieldByName("CODIGO_NATUREZA_OPERACAO"));
    codBemOld = codBemNew = i.FieldByName("CODIGO_BEM_INICIAL").AsString();
    // 10.
    const data::Variant plano = shell::LerConfiguracao("plano_contas_unificado");
    plano_contas_unificado = plano.IsNull() ? 0 : int(plano.AsFloat());
    MostraPlanoContasCusto(*cxGridDistribuicaoDBTableView1, *Panel5, plano_contas_unificado == 1);
    // 11.
    if (i.State() != data::DataSetState::Edit) cbTipoAplicacao->SetEnabled(true);
    // This is only a starting state that undoes what an earlier item left; step 14 makes the final
    // choice for the material field.
    DBEdit1->SetEnabled(true);
    // 12.
    if (cabecalho_.solicita_boletim_ocorrencia == 0) {
        // When the note asks for no occurrence report, the stock room can be chosen only while the
        // item is new. In a changed item it is closed, which also affects the first focus picked
        // in step 16.
        const bool novo = i.State() == data::DataSetState::Insert;
        habilita(DBEdit11, novo);
        b_almoxarifado->SetEnabled(novo);
    }
    // 13. A note that moves no stock and has no orders, reports or ICMS transfer carries no quantities.
    const bool semEstoque = cabecalho_.Estoque == 0 &&
                            (!cabecalho_.Q_Ordem_Compra_Entregue.Active() || cabecalho_.Q_Ordem_Compra_Entregue.IsEmpty()) &&
                            (!cabecalho_.Q_BO.Active() || cabecalho_.Q_BO.IsEmpty()) &&
                            categoria("nota_transferencia_icms") != 1;
    // All the conditions above must hold before the fields close. A note with Estoque 0 but one
    // row in its purchase orders keeps them open, while a query that is not open counts as having
    // no rows.
    for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit19, DBEdit13, DBEdit3, DBEdit12, DBEdit17})
        habilita(c, !semEstoque);
    // Quantities, unit value and discounts are overwritten with 0 whatever the row held, so that
    // closed fields do not carry amounts the user can no longer correct. Nothing is written when
    // the row is not being edited.
    if (semEstoque && emEdicao())
        for (const char* c : {"QUANTIDADE_CAIXA", "QUANTIDADE_CONVERSAO", "QUANTIDADE_UND", "VALOR_UNITARIO_ITEM",
                              "PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM"})
            i.FieldByName(c).SetAsFloat(0);
    // 14.
    // A new item has no distribution yet (the grid may still hold the item shown before): its material is
    // always typed.
    // Under purchase by grid (compra_grade 1) a changed item keeps its material: the edit and its look-up
    // are closed, and the first focus goes to the stock room or the purchase quantity (step 16).
    const bool novoItem = i.State() == data::DataSetState::Insert;
    const bool gradeVazia = !Q_Objeto_Custo_Empenho.Active() || Q_Objeto_Custo_Empenho.IsEmpty();
    const data::Variant compraGrade = shell::LerConfiguracao("compra_grade");
    if (!novoItem && !compraGrade.IsNull() && compraGrade.AsFloat() == 1) {
        habilita(DBEdit1, false);
        b_fornecedor->SetEnabled(false);
    } else {
        habilita(DBEdit1, gradeVazia || novoItem);
        b_fornecedor->SetEnabled(novoItem || !i.FieldByName("CODIGO_MATERIAL").ReadOnly);
    }
    // 15.
    if (i.State() == data::DataSetState::Insert && Showing()) {
        HabilitaObservacaoIcms(false);
        dbCheckImprimeObsLivros->SetEnabled(false);
    }
    // 16.
    FirstTabField = DBEdit1->Enabled() ? static_cast<ui::Control*>(DBEdit1)
                    : DBEdit11->Enabled() ? static_cast<ui::Control*>(DBEdit11)
                                          : static_cast<ui::Control*>(DBEdit13);
    // The first field is chosen from the enabled states left by steps 12 to 14, so it has to
    // follow them and come before the base class's show. A changed item whose material and stock
    // room are both closed starts at DBEdit13.
    DetailGridBase::FormShow(Sender);
    // 17.
    if (emEdicao() && i.FieldByName("UTILIZACAO").AsString().empty()) i.FieldByName("UTILIZACAO").SetAsString("C");
    // 18.
    Q_Unidade.Close();
    Q_Unidade.ParamByName("material").SetValue(i.FieldByName("CODIGO_MATERIAL").Value());
    Q_Unidade.Open();
    // The quantity is held to four decimals, so a stored 2.00004 is remembered as 2 and a
    // difference that small does not stay in the old value.
    Qtde_Old = Redonda(num(i.FieldByName("QUANTIDADE_CONVERSAO")), 4);
    UNIDADE_MEDIDA_OLD = i.FieldByName("CODIGO_UNIDADE_MEDIDA").AsString();
    Q_Objeto_Custo_Empenho.Close();
    Q_Objeto_Custo_Empenho.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(n.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    Q_Objeto_Custo_Empenho.ParamByName("MATERIAL").SetValue(i.FieldByName("CODIGO_MATERIAL").Value());
    Q_Objeto_Custo_Empenho.ParamByName("ALMOXARIFADO").SetValue(i.FieldByName("CODIGO_ALMOXARIFADO").Value());
    Q_Objeto_Custo_Empenho.Open();
    ValorAntigo = 0;
    // Novo switches off the refusal in cbTipoAplicacaoClick to clear direct application while
    // distributions exist. Clearing it here puts the refusal back in force for the item now shown.
    Novo = false;
    // 19.
    if (categoria("objeto_custo_item_nota_entrada") != 0) {
        TabSheet2->TabVisible = true;
        TabSheet2Show();
    } else {
        // Without the category flag the distribution tab follows the direct-application box, and
        // its show step is run by hand when it is visible. With the flag, the tab appears whatever
        // the box says.
        TabSheet2->TabVisible = cbTipoAplicacao->Checked();
        if (TabSheet2->TabVisible) TabSheet2Show();
    }
    // 20 to 23. A note of origin 'R' lets only the batch validity change.
    ClickAdiciona_ = false;
    AbreLotesCaixasEOrigem({*this, *TabLoteValidade, i, n, sit, i.State() == data::DataSetState::Edit,
                            categoria("utiliza_quantidade_caixa") == 1, *Label23,
                            *DBEdit19, *Panel1, *TabSheet2, *DBMemo1});
    // 24.
    PosicionaPaineis();
    VerificaAplicacaoDireta();
    // 25.
    GroupBox1->SetVisible(num(n.FieldByName("codigo_pais")) == 55 || estrangeira);
    // 26. Asset control by category.
    controle_patrimonial_ = int(categoria("controle_patrimonial"));
    TabSheet1->TabVisible = controle_patrimonial_ == 1;
    // The blank is written first, so the operation letter of an earlier item cannot remain. It
    // stays blank when the category does not control assets or leaves its operation empty.
    vOperacaoControlePatrimonial_ = ' ';
    if (controle_patrimonial_ == 1) {
        const std::string op = Q_Categoria.FieldByName("operacao_controle_patrimonial").AsString();
        vOperacaoControlePatrimonial_ = op.empty() ? ' ' : op[0];
    }
    // 27.
    if (TabSheet2->TabVisible) PageControl1->SetActivePage(TabSheet2);
    // The page is picked after the tabs' visibility is settled, because step 4 has hidden TS_ICMS
    // for a company in country 5860 and TabIVA for the others.
    PageControl4->SetActivePage(estrangeira ? TabIVA : TS_ICMS);
    // 28.
    TS_Importacao->TabVisible = categoria("importacao") == 1;
    // 29. A closed note is only looked at.
    const bool fechada = sit == "F";
    if (fechada) {
        // The lock has to come after the steps that enable controls, since step 13, for one, would
        // open the quantity fields again. Later steps must respect it, as the discount step does
        // by checking Enabled first.
        shell::HabilitaControles(*Panel1, false);
        shell::HabilitaControles(*PageControl1, false);
    }
    // The state of B_Grava does more than block saving: B_SairClick reads it to tell a closed
    // note, which is dropped on leaving, from one that goes through the usual exit.
    for (ui::Component* c : std::initializer_list<ui::Component*>{B_Novo, B_Grava})
        static_cast<ui::Control*>(c)->SetEnabled(!fechada);
    Novo1->Enabled = !fechada;
    Grava1->Enabled = !fechada;
    // 30. The CIAP instalment count as stored.
    if (emEdicao()) {
        // The count is read from the table, not from the row in memory. A null there clears the
        // field, whereas no row at all, or a dataset without the column, leaves the field as it
        // is.
        const db::ResultSet r = i.Session().query(
            "select /*PRG #1757*/ numero_parcela_ciap_bem from korva_mat.item_entrada where sequencial_item_entrada = :item_entrada",
            {{"item_entrada", db::Value(num(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA")))}});
        if (!r.empty() && i.FindField("NUMERO_PARCELA_CIAP_BEM")) {
            const db::Value& v = r.rows[0][0];
            if (v.isNull())
                i.FieldByName("NUMERO_PARCELA_CIAP_BEM").Clear();
            else
                i.FieldByName("NUMERO_PARCELA_CIAP_BEM").SetAsFloat(v.asDouble());
        }
    }
    // 31.
    if (i.State() == data::DataSetState::Edit)
        reabre(Q_SeriePlaca, "SEQUENCIAL_ITEM_ENTRADA", i.FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
    // 32.
    AjustaForm();
    validaBaseCiap = true;
    ui::Control* descontoNota = cabecalho_.DBEdit8;
    // A discount on the whole note and one on the item exclude each other: with DESCONTOS at 50
    // and the header's discount field enabled, both item fields close. With DESCONTOS at 0 they
    // merely keep their state, because the checks below never open a field that step 13 or the
    // closed-note lock has shut.
    const bool descontoItem = !descontoNota || !descontoNota->Enabled() || num(n.FieldByName("DESCONTOS")) == 0;
    habilita(DBEdit12, descontoItem && DBEdit12->Enabled());
    habilita(DBEdit17, descontoItem && DBEdit17->Enabled());
    // The tabs' own steps (withholding, assets, batches, import).
    if (Ganchos.AoMostrar) Ganchos.AoMostrar(*this);
    // 33. The stock quantity: derived (shown as a label) or typed.
    vCalculaQtdeEstoque = cabecalho_.vInformarQtdeAuxMovEstoque != 1 || sondaComLinhas;
    // With the header setting other than 1 the quantity is derived. With 1 it is derived if the
    // probe of step 2 found rows and typed if it found none, and in that last case the box count
    // is hidden and cleared.
    AparenciaQuantidadeEstoque(vCalculaQtdeEstoque, false);
    if (!vCalculaQtdeEstoque) {
        Label23->SetVisible(false);
        DBEdit19->SetVisible(false);
        if (emEdicao()) i.FieldByName("QUANTIDADE_CAIXA").Clear();
    }
    // 34. The release boxes and the DIFAL base box refresh their edits.
    for (ui::DBCheckBox* c : {chkLiberadaBaseICMS, chkLiberadoICMS, chkLiberadoIPI, chkLiberadoPIS, chkLiberadoCOFINS, chkLiberadoISS})
        chkLiberadoICMSClick(c);
    CKLIBERABASEDIFClick();
    if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
    // 35. The situation-code exits prepare their tabs; a refusal there leaves the rest of the show to run.
    for (const auto& saida : {&TF_Nota_Entrada_Detalhe_Item::DBEdit20Exit, &TF_Nota_Entrada_Detalhe_Item::DBEdit38Exit,
                              &TF_Nota_Entrada_Detalhe_Item::DBEdit51Exit}) {
        // Only the abort raised by a refusal is absorbed, and each exit has its own try, so one
        // refused code does not keep the other two tabs from being prepared. Any other exception
        // still leaves FormShow.
        try {
            (this->*saida)();
        } catch (const ui::EAbort&) {
        }
    }
    HabilitaAbaDifal();
    AtualizaIcmsDestacado();
    // The field is closed at the end of every show, whatever the earlier steps enabled; the calls
    // that follow refresh the rate difference.
    Edt_ValorDiferencialAliquota->SetEnabled(false);
    Edt_ValorDiferencialAliquota->Color_ = ui::clInactiveBorder;
    AtualizaDiferencialAliquota();
    MarcaDiferencialAliquota();
    // What the show wrote is not the person's change.
    registroExibido_.Guarda(i);
}

// --- new, save, leave, close -----------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::B_NovoClick(ui::Component* Sender) {
    // The base class's action is passed in as a callback so that NovoItem can place its own work
    // around it, using the Novo flag and the CIAP box it is handed.
    NovoItem(Novo, *cbGerarCIAP, [this, Sender] { DetailGridBase::B_NovoClick(Sender); }, item(),
             {DBEdit11, b_almoxarifado, b_fornecedor});
}

void TF_Nota_Entrada_Detalhe_Item::B_GravaClick(ui::Component* Sender) {
    // The total and unit values are recalculated before the check so that it judges current
    // amounts. The base save comes last: if the check throws, the row has not been saved.
    Valor_Total();
    Valor_Unitario();
    ConfereAntesDeGravarItem(item(), nota(), cabecalho_.Q_Total_Custo, chkPossuiContribuicao->Checked());
    DetailGridBase::B_GravaClick(Sender);
}

void TF_Nota_Entrada_Detalhe_Item::B_SairClick(ui::Component* Sender) {
    if (B_Grava->Enabled()) {
        DetailGridBase::B_SairClick(Sender);
        return;
    }
    // A closed note: the row is only looked at, and leaving drops it.
    if (emEdicao()) item().Cancel();
    // Cancel drops the edit in progress, but changes already posted to the dataset's cache survive
    // it. They are discarded separately, so that they do not reach the database with a later save.
    if (item().UpdatesPending()) item().CancelUpdates();
    Close();
}

void TF_Nota_Entrada_Detalhe_Item::FormClose(ui::Component*, ui::CloseAction& Action) {
    data::Query& i = item();
    // 1.
    if (!validaSomaParcelaCIAPBem()) {
        // Each check below can keep the window open by setting caNone and returning at once, so
        // the remaining checks do not run. The CIAP instalments and the asset location come first,
        // then the batches, and the question about unsaved changes comes last.
        Action = ui::caNone;
        return;
    }
    // 2.
    if (!FechaLocalizacao()) {
        Action = ui::caNone;
        return;
    }
    // 3, 4.
    const FechaItem fecha{this, i, nota(), situacao(), Q_TotalLote, Q_LoteValidade, [this] { Grava(); },
                          [this] { Cancela(); }, [this] { return cabecalho_.Verifica_RateioItem(); }, false};
    if (!FechaLotesItem(fecha)) {
        Action = ui::caNone;
        return;
    }
    // An item left as it was shown asks nothing.
    if (registroExibido_.Inalterado(i)) i.Cancel();
    if (!FechaAlteracoesItem(fecha)) {
        Action = ui::caNone;
        return;
    }
    // 5.
    cbGerarCIAP->Tag = 0;
    // The header keeps this form and shows it again for its next item: the field this opening left the focus
    // in must not run its exit there, over the next item, before the screen shows.
    if (Action != ui::caNone) focusLost(this);
}

void TF_Nota_Entrada_Detalhe_Item::PageControl1Change(ui::Component*) {
    data::Query& i = item();
    // 1.
    if (i.State() == data::DataSetState::Insert) {
        // A new item is stored and reopened for editing on the first change of lower tab,
        // whichever tab is chosen, so the detail tabs work on a saved row. The row is then in
        // Edit, and a second tab change passes over this block. If Grava throws, nothing after it
        // runs.
        Grava();
        Altera();
        LoteValidadeAberto = 1;
    }
    // 2.
    const std::string sit = situacao();
    if (PageControl1->ActivePage() != TabLoteValidade || i.FieldByName("UTILIZA_LOTE_VALIDADE").AsString() != "S" ||
        num(nota().FieldByName("TRANSFERENCIA")) != 0 || sit == "C" || sit == "R")
        return;
    DBGrid2->SetEnabled(true);
    // The grid is enabled for every note that gets this far, but the add, change and delete
    // buttons are not enabled for origin 'R', where just the validity of existing batches may
    // change.
    if (nota().FieldByName("ORIGEM").AsString() != "R")
        for (ui::Button* b : {b_AdicionaLote, b_ModificaLote, b_ExcluiLote}) b->SetEnabled(true);
    if (!AbreLotesDoItem()) return;
    if (!Q_LoteValidade.IsEmpty() && DBGrid2->CanFocus()) DBGrid2->SetFocus();
}

// --- place on the screen ---------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::AjustaForm() {
    const bool alta = TabSheet2->TabVisible || TabLoteValidade->TabVisible || TabSheet1->TabVisible ||
                      TS_Importacao->TabVisible;
    // One visible lower tab is enough for the tall window. With none the height returns to 510,
    // the value set in the constructor.
    Height = alta ? 742 : 510;
    // The position is corrected after the height is set, because growing by 232 pixels can push
    // the lower edge off the screen.
    MantemNaTela(*this, 30, false);
}

void TF_Nota_Entrada_Detalhe_Item::WMMove() {
    MantemNaTela(*this, 0, false);
}

// --- intermediate save -----------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::GravaItemParcial() {
    data::Query& i = item();
    const double baseCiap = num(i.FieldByName("VALOR_BASE_CIAP_BEM"));
    const double unitario = num(i.FieldByName("VALOR_UNITARIO_ITEM"));
    // Equal amounts are refused too: with a unit value of 10.00, a CIAP base of 10.00 stops the
    // save and 9.99 passes. Nulls count as 0, so an item with neither amount filled in is also
    // refused.
    if (baseCiap >= unitario) {
        ui::MessageDlg("ATENÇÃO! O valor ICMS unitário do CIAP " + data::FormatFloat(",0.00", baseCiap) +
                           " (Aba Patrimônio) deve ser menor que o valor unitário do item " +
                           data::FormatFloat(",0.00", unitario),
                       ui::mtError, {ui::mbOK});
        // The message has already been shown, and the abort ends the operation without another
        // one. It comes before the post handlers are detached, so there is nothing to restore.
        ui::Abort();
    }
    // Both handlers are set aside because the header's rule is called by hand below; left
    // attached, they would also run during Post. They are kept in members and must be put back on
    // every way out.
    eventoBefore = i.BeforePost;
    eventoAfter = i.AfterPost;
    i.BeforePost = nullptr;
    i.AfterPost = nullptr;
    auto restaura = [&] {
        i.BeforePost = eventoBefore;
        i.AfterPost = eventoAfter;
        // Post takes the row out of edit mode, while the form goes on writing to it, so editing is
        // resumed. After a failed Post the row may still be in edit, and then Edit is not called
        // again.
        if (!emEdicao()) i.Edit();
    };
    try {
        cabecalho_.BeforePostItemEntrada();
        i.Post();
        // Post places the row in the dataset's cache, ApplyUpdates sends it to the database and
        // CommitUpdates clears the pending marks. The last runs only if the others succeed, so a
        // failure does not mark the change as stored.
        i.ApplyUpdates();
        i.CommitUpdates();
    } catch (...) {
        // The handlers go back before the error travels on. Otherwise, every later post of the
        // item would run without its rules.
        restaura();
        throw;
    }
    restaura();
}

// --- direct application ----------------------------------------------------------------------------

bool TF_Nota_Entrada_Detalhe_Item::ExisteOrdemCompraAprovada(double material, double sequencialNota) {
    return OrdemCompraEntregueItem(material, sequencialNota);
}

void TF_Nota_Entrada_Detalhe_Item::VerificaAplicacaoDireta() {
    AplicacaoDiretaItem(item(), nota(), *cbTipoAplicacao, true);
}

void TF_Nota_Entrada_Detalhe_Item::cbTipoAplicacaoClick(ui::Component*) {
    data::Query& i = item();
    // 1.
    if (Q_Objeto_Custo_Empenho.Active() && !Q_Objeto_Custo_Empenho.IsEmpty() && Visible() && !Novo &&
        !cbTipoAplicacao->Checked()) {
        // Field and box are set back before the message and the abort, since nothing after Abort
        // runs. The box is changed without its event, otherwise this handler would run again.
        if (emEdicao()) i.FieldByName("APLICACAO_DIRETA").SetAsFloat(1);
        marcaSemEvento(cbTipoAplicacao, true);
        ui::MessageDlg("Não é possível desabilitar esta opção, pois existe uma ou mais distribuições financeiras "
                       "relacionadas !",
                       ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    // 2.
    if (!Showing()) return;
    // The field is written before the two calls below because they are given the same row and work
    // from it.
    if (emEdicao()) i.FieldByName("APLICACAO_DIRETA").SetAsFloat(cbTipoAplicacao->Checked() ? 1 : 0);
    VerificaAplicacaoDireta();
    AbaAplicacaoDiretaItem(i.Session(), i, nota(), categoria("objeto_custo_item_nota_entrada") != 0,
                           cbTipoAplicacao->Checked(), *TabSheet2, DBMemo1, Q_Objeto_Custo_Empenho,
                           [this] { TabSheet2Show(); }, true);
    // The distribution tab may just have appeared or gone, so the height is worked out again.
    AjustaForm();
}

// --- factory ---------------------------------------------------------------------------------------

void InstalaItemPrimeiraGeracao() {
    InstalaFabricaItemPrimeiraGeracao([](TF_Nota_Entrada_Detalhe& cabecalho) -> std::unique_ptr<FormularioItemPrimeiraGeracao> {
        // The caller owns the form through the returned pointer, and the null owner keeps a parent
        // component from deleting it as well. The global only borrows the pointer, and the
        // destructor clears it.
        auto f = std::make_unique<TF_Nota_Entrada_Detalhe_Item>(nullptr, cabecalho);
        F_Nota_Entrada_Detalhe_Item = f.get();
        return f;
    });
}

// --- the lower tabs and the "Previdência" tax tab: each unit creates its controls and wires its handlers
// here, and fills the form's hooks (the show's own steps, the asset depreciation base).
void LigaEventosPatrimonio(TF_Nota_Entrada_Detalhe_Item& f);
void BaseDepreciacaoBem(TF_Nota_Entrada_Detalhe_Item& f);
void LigaEventosCiap(TF_Nota_Entrada_Detalhe_Item& f);
void MostraPatrimonio(TF_Nota_Entrada_Detalhe_Item& f);
void LigaEventosImportacao(TF_Nota_Entrada_Detalhe_Item& f);
void LigaEventosBensImportacao(TF_Nota_Entrada_Detalhe_Item& f);

void TF_Nota_Entrada_Detalhe_Item::LigaEventosAbas() {
    CriaAbaPrevidencia(*this, tbPrevidencia, DBEdit1->DataSource());
    LigaEventosPatrimonio(*this);
    PreparaLotes(*this, TabLoteValidade, DBGrid2, b_AdicionaLote, b_ModificaLote, b_ExcluiLote);
    LigaEventosCiap(*this);
    LigaEventosImportacao(*this);
    // This assignment replaces the hook and does not add to it, so anything hung on AoMostrar
    // before this line would be lost. LigaEventosObjetoCusto chains its steps to it and therefore
    // has to stay after it.
    Ganchos.AoMostrar = [](TF_Nota_Entrada_Detalhe_Item& f) {
        f.MostraPrevidencia();
        MostraPatrimonio(f);
    };
    Ganchos.Base_Depreciacao_Bem = [](TF_Nota_Entrada_Detalhe_Item& f) { BaseDepreciacaoBem(f); };
    LigaEventosBensImportacao(*this);
    // The financial distribution chains its own show steps to the ones above.
    LigaEventosObjetoCusto();
}

// The item is saved first with the header's item rules but without its own BeforePost, so that the
// child rows belong to a stored item.
void TF_Nota_Entrada_Detalhe_Item::SalvaItemAntesDeDetalhe() {
    // Inside the callback the header's rule runs before Grava, so an item it rejects by throwing
    // is not stored and no child row is created for it. eventoBefore is the same member that
    // GravaItemParcial uses to hold the item's handler.
    GravaItemNoLugar(item(), eventoBefore, [this] {
        cabecalho_.BeforePostItemEntrada();
        Grava();
    });
}

void TF_Nota_Entrada_Detalhe_Item::GravaAntesDoLote() {
    Grava();
    // Saving may leave the row out of edit mode. It is reopened so that the batch work that
    // follows can still write to the item.
    if (!emEdicao()) item().Edit();
}

bool TF_Nota_Entrada_Detalhe_Item::DBGrid2ColExit(int coluna) {
    // The cast keeps the comparison signed. With three columns, 0 to 2 are valid, while -1 or 3
    // gives an empty caption instead of reading outside the list. The column is recognised by its
    // caption, so changing a heading in the grid also affects what SaiColunaLote does.
    const bool existe = coluna >= 0 && coluna < int(DBGrid2->Columns.size());
    return SaiColunaLote(existe ? DBGrid2->Columns[coluna].Caption : std::string());
}

bool TF_Nota_Entrada_Detalhe_Item::SemDescontoPrevidencia() { return cbNaoConsideraDesconto->Checked(); }

}  // namespace invoices
