// The detail form's life cycle: creation with its dialogs, the show steps, new, save, close, tab
// change, and the operations the sub-table forms call.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include <cmath>

#include "payables/AuxiliaresTitulo.h"
#include "payables/CabecalhoNotaAberta.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Sql.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "shell/forms/Direitos.h"
#include "shell/forms/RotulosCampos.h"

namespace payables {

// Starts null, and the destructor puts it back to null when it points at the form being destroyed,
// so code that reads it must test it first.
TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe = nullptr;

namespace {

// FormClose asks this when cached changes are waiting: Yes saves, No throws them away and Cancel
// keeps the form open.
const char* const kGravar = "Dados alterados. Deseja gravar o registro?";

}  // namespace

// The browse is held by reference and owns the title query that almost every method here reads, so
// it has to outlive this form. Controls and query texts are built in the constructor, while the
// dialogs wait for FormCreate, which runs through the OnCreate event set below.
TF_Titulo_Pagar_Detalhe::TF_Titulo_Pagar_Detalhe(ui::Component* owner, TF_Titulo_Pagar& browse)
    : TF_DetailGrid2(owner, "TF_Titulo_Pagar_Detalhe"), browse_(browse) {
    SetName("F_Titulo_Pagar_Detalhe");
    SetCaption("Título Pagar Detalhe");
    MontaControles();
    MontaSql();
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnClose = [this](ui::Component* s, ui::CloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](ui::Component* s) { FormDestroy(s); };
}

TF_Titulo_Pagar_Detalhe::~TF_Titulo_Pagar_Detalhe() {
    // The test lets a second instance be destroyed without wiping the pointer to the one still in
    // use.
    if (F_Titulo_Pagar_Detalhe == this) F_Titulo_Pagar_Detalhe = nullptr;
}

// Builds the controls in code and binds them to the browse's DS_TituloPagar, so typing here
// changes the browse's own row and no copy has to be carried back. The cost, modality and payment
// grids use this form's data sources instead, which get their queries in MontaSql. Captions come
// last because the label helpers look at controls that must already exist.
void TF_Titulo_Pagar_Detalhe::MontaControles() {
    data::DataSource* ds = &browse_.DS_TituloPagar;
    // Makes an edit bound to one field of the title. The owner and the visual parent are separate
    // arguments: here the form owns each edit, while the parent decides the panel or tab where it
    // appears.
    auto edita = [&](ui::Component* dono, const std::string& nome, ui::Control* pai, const std::string& campo) {
        auto* e = cria<ui::DBEdit>(dono, nome, pai);
        e->SetDataSource(ds);
        e->SetDataField(campo);
        e->Color_ = ui::clWindow;
        return e;
    };
    // The tool bar: Novo, Grava, Sair, the separator and the instalments, laid out by their tags.
    B_Novo->Width = B_Grava->Width = B_Sair->Width = 76;
    B_Novo->Tag = 0;
    B_Grava->Tag = 1;
    B_Sair->Tag = 2;
    ToolButton1 = cria<ui::Panel>(this, "ToolButton1", ToolBar1);
    ToolButton1->Width = 8;
    ToolButton1->Tag = 3;
    b_parcela = shell::forms::BotaoBarra(this, ToolBar1, "b_parcela", "G&erar Parcelas", "Gera as parcelas do Título");
    b_parcela->Width = 100;
    b_parcela->Tag = 4;
    // Runs after the tags are given, since the tags 0 to 4 are what the layout goes by. A button
    // added to this bar needs its own tag before this call.
    shell::OrdenaBotoesToolBar(*ToolBar1);
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };

    Panel1 = cria<ui::Panel>(this, "Panel1", this);
    RG_Origem = cria<ui::DBRadioGroup>(this, "RG_Origem", Panel1, "Origem");
    RG_Origem->SetDataSource(ds);
    RG_Origem->SetDataField("ORIGEM");
    DBEdit20 = edita(this, "DBEdit20", Panel1, "CODIGO_EMPRESA");
    b_Empresa = cria<ui::SpeedButton>(this, "b_Empresa", Panel1);
    DBEdit15 = edita(this, "DBEdit15", Panel1, "CODIGO_ESPECIE");
    B_Especie = cria<ui::SpeedButton>(this, "B_Especie", Panel1);
    DBEdit1 = edita(this, "DBEdit1", Panel1, "NUMERO_TITULO");
    DBEdit2 = edita(this, "DBEdit2", Panel1, "CODIGO_FORNECEDOR");
    b_Fornecedor = cria<ui::SpeedButton>(this, "b_Fornecedor", Panel1);
    DBEdit13 = edita(this, "DBEdit13", Panel1, "CODIGO_EMPRESA_LOCAL");
    B_Local = cria<ui::SpeedButton>(this, "B_Local", Panel1);
    DBEdit18 = edita(this, "DBEdit18", Panel1, "ID_CONTRATO");
    B_Contrato = cria<ui::SpeedButton>(this, "B_Contrato", Panel1);
    dbdtDocumento = edita(this, "dbdtDocumento", Panel1, "DOCUMENTO");
    b_Matricula = cria<ui::SpeedButton>(this, "b_Matricula", Panel1);
    Label32 = cria<ui::Label>(this, "Label32", Panel1, "Emissão");

    PageControl1 = cria<ui::PageControl>(this, "PageControl1", this);
    auto aba = [&](const std::string& nome, const std::string& caption) { return cria<ui::TabSheet>(this, nome, PageControl1, caption); };
    TabSheet1 = aba("TabSheet1", "Documento");
    TabSheet2 = aba("TabSheet2", "Distribuição Financeira");
    tbFavorecido = aba("tbFavorecido", "Favorecido");
    TabSheet4 = aba("TabSheet4", "Modalidade Pagamento");
    TabSheet3 = aba("TabSheet3", "Histórico Pagamento");
    TabSheet5 = aba("TabSheet5", "Ocorrências");
    tabAnexos = aba("tabAnexos", "Anexos");
    TabSheet6 = aba("TabSheet6", "Nota Entrada");
    TabSheet7 = aba("TabSheet7", "Histórico Cancelamento PagFor");
    tbs_Conversao = aba("tbs_Conversao", "Conversão");
    tabTitulosAdiantamento = aba("tabTitulosAdiantamento", "Títulos de Adiantamento");
    tbHistoricoCancelamentoBaixa = aba("tbHistoricoCancelamentoBaixa", "Hist. Cancelamento Baixa");
    PageControl1->SetActivePage(TabSheet1);
    PageControl1->OnChange = [this](ui::Component* s) { PageControl1Change(s); };

    // "Documento".
    lblEmissao = cria<ui::Label>(this, "lblEmissao", TabSheet1, "Emissão");
    DBDateEdit1 = cria<ui::DBDateEdit>(this, "DBDateEdit1", TabSheet1);
    DBDateEdit2 = cria<ui::DBDateEdit>(this, "DBDateEdit2", TabSheet1);
    DBDateEdit3 = cria<ui::DBDateEdit>(this, "DBDateEdit3", TabSheet1);
    DBDateEdit4 = cria<ui::DBDateEdit>(this, "DBDateEdit4", TabSheet1);
    int i = 0;
    for (auto* d : {DBDateEdit1, DBDateEdit2, DBDateEdit3, DBDateEdit4}) {
        d->SetDataSource(ds);
        // The field names run parallel to the list of edits in the loop head, with i as the shared
        // position: at i = 2 the edit is DBDateEdit3 and the field is DATA_VENCIMENTO. Adding or
        // moving an edit means changing both lists in the same way.
        d->SetDataField(std::vector<std::string>{"DATA_EMISSAO", "DATA_VENCIMENTO_ORIGINAL", "DATA_VENCIMENTO", "DATA_DESCONTO"}[size_t(i++)]);
        d->Color_ = ui::clWindow;
    }
    DBEdit4 = edita(this, "DBEdit4", TabSheet1, "CODIGO_INDICE");
    b_indice = cria<ui::SpeedButton>(this, "b_indice", TabSheet1);
    DBEdit7 = edita(this, "DBEdit7", TabSheet1, "VALOR");
    AdrockDBCalcEdit4 = edita(this, "AdrockDBCalcEdit4", TabSheet1, "DESCONTO");
    DBComboBox1 = cria<ui::DBComboBox>(this, "DBComboBox1", TabSheet1);
    DBComboBox1->SetDataSource(ds);
    DBComboBox1->SetDataField("DESC_TIPO_DESCONTO");
    DBComboBox1->Items = {"%", "$"};
    DBEdit8 = edita(this, "DBEdit8", TabSheet1, "MULTA");
    dbMultaPerc = edita(this, "dbMultaPerc", TabSheet1, "JUROS_MULTA");
    DBEdit9 = edita(this, "DBEdit9", TabSheet1, "MORA_DIARIA");
    dbMoraPerc = edita(this, "dbMoraPerc", TabSheet1, "JUROS_MORA");
    DBEdit12 = edita(this, "DBEdit12", TabSheet1, "VALOR_JUROS");
    DBEdit16 = edita(this, "DBEdit16", TabSheet1, "DESCONTO_DIARIO");
    DBEdit14 = edita(this, "DBEdit14", TabSheet1, "DESPESAS");
    DBEdit11 = edita(this, "DBEdit11", TabSheet1, "NUMERO_TITULO_BANCO");
    DBEdit10 = edita(this, "DBEdit10", TabSheet1, "CODIGO_BANCO");
    b_Banco = cria<ui::SpeedButton>(this, "b_Banco", TabSheet1);
    dbEdtTaxaBoleto = edita(this, "dbEdtTaxaBoleto", TabSheet1, "TAXA_BOLETO");
    LbNacional = cria<ui::Label>(this, "LbNacional", TabSheet3, "Liquidado");
    LbEstrangeira1 = cria<ui::Label>(this, "LbEstrangeira1", TabSheet3, "Liquidado");
    lbMoedaNacional = cria<ui::Label>(this, "lbMoedaNacional", TabSheet3, "Moeda Nacional");
    pgcObservacao = cria<ui::PageControl>(this, "pgcObservacao", TabSheet1);
    tsObservacao = cria<ui::TabSheet>(this, "tsObservacao", pgcObservacao, "Observação");
    tsObservacaoPagEletronico = cria<ui::TabSheet>(this, "tsObservacaoPagEletronico", pgcObservacao, "Observação Pagamento Eletrônico");
    edmObservacao = cria<ui::DBMemo>(this, "edmObservacao", tsObservacao);
    edmObservacao->SetDataSource(ds);
    edmObservacao->SetDataField("OBSERVACAO");
    edmObservacao->MaxLength = 1024;
    edmObservacaoPagEletronico = cria<ui::DBMemo>(this, "edmObservacaoPagEletronico", tsObservacaoPagEletronico);
    edmObservacaoPagEletronico->SetDataSource(ds);
    edmObservacaoPagEletronico->SetDataField("OBSERVACAO_PAGFOR");
    // The electronic-payment note takes 40 characters against 1024 for the ordinary one, so text
    // cannot simply be moved from one memo to the other.
    edmObservacaoPagEletronico->MaxLength = 40;

    // "Distribuição Financeira".
    DBGrid2 = cria<ui::DBGrid>(this, "DBGrid2", TabSheet2);
    DBGrid2->SetDataSource(&DS_Custo_Titulo_Pagar);
    DBGrid2->Columns = {{"Objeto Custo", "CODIGO_OBJETO_CUSTO", true, 80}, {"Valor", "VALOR", true, 90},
                        {"Empenho", "CODIGO_EMPENHO", true, 90}};
    b_adiciona = cria<ui::SpeedButton>(this, "b_adiciona", TabSheet2, "Ad&iciona");
    b_modifica = cria<ui::SpeedButton>(this, "b_modifica", TabSheet2, "&Modifica");
    b_exclui = cria<ui::SpeedButton>(this, "b_exclui", TabSheet2, "Excl&ui");
    Panel12 = cria<ui::Panel>(this, "Panel12", TabSheet2, "Tabela");
    Edit2 = cria<ui::Edit>(this, "Edit2", Panel12);
    SpeedButton4 = cria<ui::SpeedButton>(this, "SpeedButton4", Panel12);
    SpeedButton5 = cria<ui::SpeedButton>(this, "SpeedButton5", Panel12);
    Label44 = cria<ui::Label>(this, "Label44", Panel12);
    SpeedButton4->OnClick = [this](ui::Component* s) { SpeedButton4Click(s); };
    SpeedButton5->OnClick = [this](ui::Component* s) { SpeedButton5Click(s); };
    Edit2->OnExit = [this](ui::Component* s) { Edit2Exit(s); };

    // "Favorecido".
    edtFavorecido = edita(this, "edtFavorecido", tbFavorecido, "CODIGO_FAVORECIDO");
    btnFavorecido = cria<ui::SpeedButton>(this, "btnFavorecido", tbFavorecido);
    lblCNPJ = cria<ui::Label>(this, "lblCNPJ", tbFavorecido, "CNPJ");
    dbRazaoFavorecido = edita(this, "dbRazaoFavorecido", tbFavorecido, "RAZAO_FAVORECIDO");
    dbCgcFavorecido = edita(this, "dbCgcFavorecido", tbFavorecido, "CGC_FAVORECIDO");
    dbBancoFav = edita(this, "dbBancoFav", tbFavorecido, "BANCO_FAV");
    dbAgenciaFav = edita(this, "dbAgenciaFav", tbFavorecido, "CODIGO_AGENCIA_FAV");
    dbContaFav = edita(this, "dbContaFav", tbFavorecido, "CONTA_CORRENTE_FAV");
    // The payee's name, CNPJ and bank data are for display; the user picks the payee by code in
    // edtFavorecido. ReabilitaTudo sets the same five edits read-only again after its general
    // unlocking, so both lists must stay alike.
    for (auto* e : {dbRazaoFavorecido, dbCgcFavorecido, dbBancoFav, dbAgenciaFav, dbContaFav}) e->ReadOnly = true;

    // "Modalidade Pagamento".
    DBGrid3 = cria<ui::DBGrid>(this, "DBGrid3", TabSheet4);
    DBGrid3->SetDataSource(&DS_Titulo_Modalidade);
    DBGrid3->Columns = {{"Modalidade", "DESCRICAO", true, 200}, {"Valor", "VALOR", true, 90}};
    SpeedButton1 = cria<ui::SpeedButton>(this, "SpeedButton1", TabSheet4, "Ad&iciona");
    SpeedButton2 = cria<ui::SpeedButton>(this, "SpeedButton2", TabSheet4, "&Modifica");
    SpeedButton3 = cria<ui::SpeedButton>(this, "SpeedButton3", TabSheet4, "Excl&ui");
    SpeedButton1->OnClick = [this](ui::Component* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](ui::Component* s) { SpeedButton2Click(s); };
    SpeedButton3->OnClick = [this](ui::Component* s) { SpeedButton3Click(s); };
    // A double click follows the button's state, so a rule that disables SpeedButton2 also closes
    // this way in.
    DBGrid3->OnDblClick = [this](ui::Component* s) {
        if (SpeedButton2->Enabled()) SpeedButton2Click(s);
    };
    // The lists' pop-up menus click the button beside them while it is enabled.
    const auto clica = [](ui::SpeedButton* b) {
        // The inner lambda copies the pointer because the parameter b is gone once clica returns.
        // The state is tested at click time, not when the menu is built, so menu items follow
        // later changes to the buttons.
        return [b](ui::Component*) {
            if (b->Enabled()) b->Click();
        };
    };
    PopupMenu3 = ui::make<ui::PopupMenu>(this, "PopupMenu3");
    Adiciona3 = PopupMenu3->AddItem(this, "Adiciona3", "Ad&iciona", "Ins", clica(SpeedButton1));
    Modifica3 = PopupMenu3->AddItem(this, "Modifica3", "&Modifica", "Enter", clica(SpeedButton2));
    Exclui3 = PopupMenu3->AddItem(this, "Exclui3", "Excl&ui", "Ctrl+Del", clica(SpeedButton3));
    DBGrid3->PopupMenu = PopupMenu3;

    DBGrid1 = cria<ui::DBGrid>(this, "DBGrid1", TabSheet3);
    DBGrid1->SetDataSource(&DS_Baixa);
    b_imprimir = cria<ui::SpeedButton>(this, "b_imprimir", TabSheet3, "&Imprimir");
    b_add_ocorrencia = cria<ui::SpeedButton>(this, "b_add_ocorrencia", TabSheet5, "Adiciona");
    b_del_ocorrencia = cria<ui::SpeedButton>(this, "b_del_ocorrencia", TabSheet5, "Exclui");
    cxGridAnexos = cria<ui::DBGrid>(this, "cxGridAnexos", tabAnexos);

    // Look-ups, exits and F3.
    b_Empresa->OnClick = [this](ui::Component* s) { b_EmpresaClick(s); };
    DBEdit20->OnExit = [this](ui::Component* s) { DBEdit20Exit(s); };
    B_Especie->OnClick = [this](ui::Component* s) { B_EspecieClick(s); };
    DBEdit15->OnExit = [this](ui::Component* s) { DBEdit15Exit(s); };
    DBEdit1->OnExit = [this](ui::Component* s) { DBEdit1Exit(s); };
    b_Fornecedor->OnClick = [this](ui::Component* s) { b_FornecedorClick(s); };
    DBEdit2->OnExit = [this](ui::Component* s) { DBEdit2Exit(s); };
    B_Local->OnClick = [this](ui::Component* s) { B_LocalClick(s); };
    DBEdit13->OnExit = [this](ui::Component* s) { DBEdit13Exit(s); };
    b_indice->OnClick = [this](ui::Component* s) { b_indiceClick(s); };
    b_Banco->OnClick = [this](ui::Component* s) { b_BancoClick(s); };
    DBEdit10->OnExit = [this](ui::Component* s) { DBEdit10Exit(s); };
    btnFavorecido->OnClick = [this](ui::Component* s) { btnFavorecidoClick(s); };
    edtFavorecido->OnExit = [this](ui::Component* s) { edtFavorecidoExit(s); };
    // 114 is the virtual key code of F3; other keys leave the handler at once. With soHabilitado
    // false, Click is called without asking whether the button is enabled; with true, as for the
    // payee and the document, a disabled button makes F3 do nothing.
    const auto f3 = [](ui::SpeedButton* b, bool soHabilitado) {
        return [b, soHabilitado](ui::Component*, int& key, unsigned) {
            if (key != 114) return;
            if (soHabilitado && !b->Enabled()) return;
            b->Click();
        };
    };
    DBEdit20->OnKeyDown = f3(b_Empresa, false);
    DBEdit15->OnKeyDown = f3(B_Especie, false);
    DBEdit2->OnKeyDown = f3(b_Fornecedor, false);
    DBEdit13->OnKeyDown = f3(B_Local, false);
    DBEdit4->OnKeyDown = f3(b_indice, false);
    DBEdit10->OnKeyDown = f3(b_Banco, false);
    edtFavorecido->OnKeyDown = f3(btnFavorecido, true);
    dbdtDocumento->OnKeyDown = f3(b_Matricula, true);
    Edit2->OnKeyDown = f3(SpeedButton4, false);

    // Each field is named by its label: the header's and the "Documento" tab's by their captions, the
    // payee's CNPJ by the label beside it.
    lblCNPJ->FocusControl = dbCgcFavorecido;
    shell::forms::ligaRotulos(*this);
    const std::pair<ui::Control*, const char*> rotulos[] = {
        {DBEdit20, "Empresa"},
        {DBEdit15, "Espécie"},
        {DBEdit1, "Número Título"},
        {DBEdit2, "Fornecedor"},
        {DBEdit13, "Local"},
        {DBEdit18, "Contrato"},
        {dbdtDocumento, "Documento"},
        {DBDateEdit2, "Vencimento Original"},
        {DBDateEdit3, "Vencimento"},
        {DBEdit7, "Valor"},
        {AdrockDBCalcEdit4, "Desconto"},
        {DBComboBox1, "Tipo Desconto"},
        {DBDateEdit4, "Até"},
        {DBEdit16, "Desconto Diário"},
        {DBEdit14, "Despesas"},
        {DBEdit8, "Multa"},
        {dbMultaPerc, "% Multa"},
        {DBEdit9, "Mora Diária"},
        {dbMoraPerc, "% Mora"},
        {DBEdit12, "Valor Juros"},
        {dbEdtTaxaBoleto, "Taxa de Boleto"},
        {DBEdit4, "Moeda"},
        {DBEdit11, "Número Título Banco"},
        {DBEdit10, "Banco"},
        {edmObservacao, "Observação"},
        {edmObservacaoPagEletronico, "Observação Pagamento Eletrônico"},
        {Edit2, "Tabela"},
        {edtFavorecido, "Favorecido"},
        {dbRazaoFavorecido, "Razão Social"},
        {dbBancoFav, "Banco"},
        {dbAgenciaFav, "Agência"},
        {dbContaFav, "Conta"},
    };
    // A control that already has a label, from ligaRotulos or from FocusControl, is passed over,
    // so no field gets two captions. New labels are named after their control, for example
    // "lbl_DBEdit7".
    for (auto [campo, caption] : rotulos)
        if (!shell::forms::temRotulo(this, campo)) shell::forms::rotulo(this, "lbl_" + campo->Name(), campo, caption);
}

// Gives each query its text and ties the data sources to them; nothing is opened here. Costs,
// modalities and the modality total share the parameter name sequencial_titulo_pagar, which lets
// ReabreSubTabelas and ReabreModalidades fill them in one loop.
void TF_Titulo_Pagar_Detalhe::MontaSql() {
    Q_Custo_Titulo_Pagar.SQL().SetText(
        "SELECT /*PRG #4044*/ c.* FROM korva_fin.custo_titulo_pagar c\n"
        " WHERE c.sequencial_titulo_pagar = :sequencial_titulo_pagar");
    // Changes to the cost rows stay in the cache until ApplyUpdates, so a Post alone does not
    // reach the database. The modality rows work the same way.
    Q_Custo_Titulo_Pagar.CachedUpdates = true;
    DS_Custo_Titulo_Pagar.SetDataSet(&Q_Custo_Titulo_Pagar);
    Q_Titulo_Modalidade.SQL().SetText(
        "SELECT /*PRG #4044*/ m.* FROM korva_fin.titulo_pagar_modalidade m\n"
        " WHERE m.sequencial_titulo_pagar = :sequencial_titulo_pagar");
    Q_Titulo_Modalidade.CachedUpdates = true;
    DS_Titulo_Modalidade.SetDataSet(&Q_Titulo_Modalidade);
    // NVL turns the sum over no rows into 0, so a title without modalities yields a total of 0 and
    // not null.
    Q_Total_Modalidade.SQL().SetText(
        "SELECT /*PRG #4044*/ NVL(SUM(m.valor),0) TOTAL FROM korva_fin.titulo_pagar_modalidade m\n"
        " WHERE m.sequencial_titulo_pagar = :sequencial_titulo_pagar");
    Q_Baixa.SQL().SetText(
        "SELECT /*PRG #4044*/ pagamento_titulo.id_pagamento_titulo, pagamento_titulo.data_pagamento,\n"
        "       pagamento_titulo.valor_bruto, NVL(pagamento_titulo.estorno,0) estorno,\n"
        "       pagamento_titulo.id_titulo_pagar_modalidade\n"
        "  FROM korva_fin.pagamento_titulo\n"
        " WHERE pagamento_titulo.sequencial_titulo_pagar = :sequencial\n"
        "   AND TRUNC(NVL(pagamento_titulo.data_pagamento, :HOJE)) <= :HOJE\n"
        "   /*FILTRO*/\n"
        " ORDER BY pagamento_titulo.data_pagamento");
    DS_Baixa.SetDataSet(&Q_Baixa);
    Q_Total.SQL().SetText(
        "SELECT /*PRG #4044*/ NVL(SUM(t.valor),0) TOTAL FROM korva_fin.titulo_pagar t\n"
        " WHERE t.sequencial_titulo_pagar = :Chave");
    // DECODE has no default, so an entity type other than J or F gives a null mask.
    Q_Aux.SQL().SetText("SELECT DECODE(:TIPO_ENTIDADE, 'J', C.MASCARA_CNPJ, 'F', C.MASCARA_CPF) MASCARA FROM KORVA.CONFIG_KORVA C");
    Q_Conversao.SQL().SetText(
        "SELECT /*PRG #4044*/ t.*\n  FROM korva_fin.item_conversao_pagar t\n WHERE t.sequencial_titulo_destino = :sequencial_titulo_pagar");
}

// The inherited creation runs first, then the dialogs are made and the handlers of the value, cost
// and history parts are connected. FormDestroy releases the dialogs again, so they live between
// these two events and not for the whole life of the object.
void TF_Titulo_Pagar_Detalhe::FormCreate(ui::Component* sender) {
    TF_DetailGrid2::FormCreate(sender);
    nao_gravou = false;
    // Each dialog sits at the position given by its enum value, so dialogos_ must have room for
    // the largest value. A new dialog kind has to be added to this list, or its slot stays empty
    // when a button asks for it.
    for (DialogoTitulo d : {DialogoTitulo::Custo, DialogoTitulo::Modalidade, DialogoTitulo::GerarParcelas,
                            DialogoTitulo::Ocorrencia, DialogoTitulo::Anexos})
        dialogos_[size_t(d)] = CriaDialogoTitulo(d, *this);
    LigaValoresCustosOrigemParcelas();
    LigaAbasHistorico();
    // Advances are chosen only where the opener allows them.
    RG_Origem->SetItemEnabled(2, AdiantamentoFornecedorDetalhe);
    // The document's read-only values and the exchange closing's date and value.
    for (auto [campo, caption] : {std::pair<ui::Control*, const char*>{DBText26, "Abatimento"},
                                  {DBText7, "Valor Atualizado"},
                                  {cxDBDateEdit1, "Data Fechamento Câmbio"},
                                  {DBEdit3, "Valor Fechamento Câmbio"}})
        if (campo && !shell::forms::temRotulo(this, campo)) shell::forms::rotulo(this, "lbl_" + campo->Name(), campo, caption);
    // The daily discount runs until the due date: the second caption beside its edit.
    cria<ui::Label>(this, "lblAteVencimento", DBEdit16->Parent(), "Até Vencimento");
}

void TF_Titulo_Pagar_Detalhe::FormDestroy(ui::Component*) {
    for (auto& d : dialogos_) d.reset();
}

// Calls the hook registered for one step of the show, if there is one, and hands it this form. The
// step number is used directly as the index: FormShow passes 1 to 20, so PassoExibicao needs at
// least 21 places.
void TF_Titulo_Pagar_Detalhe::Gancho(int passo) {
    if (PassoExibicao[size_t(passo)]) PassoExibicao[size_t(passo)](*this);
}

bool TF_Titulo_Pagar_Detalhe::EmEdicao() const { return emEdicao(browse_.Q_TituloPagar); }

std::string TF_Titulo_Pagar_Detalhe::Origem() const { return browse_.Q_TituloPagar.FieldByName("ORIGEM").AsString(); }

// Reads the title's key once and reopens costs, modalities and the modality total with it. Each
// query is closed before its parameter changes, so the new key takes effect on the next Open. If
// the key is null the SQL comparison matches no row and the lists come out empty.
void TF_Titulo_Pagar_Detalhe::ReabreSubTabelas() {
    const data::Variant chave = browse_.Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value();
    for (data::Query* q : {&Q_Custo_Titulo_Pagar, &Q_Titulo_Modalidade, &Q_Total_Modalidade}) {
        q->Close();
        q->ParamByName("sequencial_titulo_pagar").SetValue(chave);
        q->Open();
    }
}

// Prepares the form for the title the browse stands on, in numbered steps with a hook after each.
// The order matters: texts and rights come before the lists, the lists before the rules, and the
// handover from an invoice header before the rules that enable or disable controls. A new step
// should go where the values it reads are already loaded.
void TF_Titulo_Pagar_Detalhe::FormShow(ui::Component* sender) {
    data::Query& t = browse_.Q_TituloPagar;
    // 1 to 4.
    pgcObservacao->SetActivePage(tsObservacao);
    Gancho(1);
    Gancho(2);
    // Keeps the payment query's text before any filter is put into it. It is taken after hooks 1
    // and 2, so what they change in the text survives; a later change to the query's text is lost
    // when the history is reopened from this copy.
    sql_baixa = Q_Baixa.SQL().Text();
    Gancho(3);
    if (shell::LerConfiguracao("CALCULO_FATURAMENTO").AsString() == "METODO_C") lblEmissao->SetCaption("Movimento");
    Gancho(4);
    // 5: the first field, focused by the framework's show.
    if (RG_Origem->Enabled())
        FirstTabField = RG_Origem;
    else if (DBEdit13->Enabled())
        FirstTabField = DBEdit13;
    else if (DBEdit20->Enabled())
        FirstTabField = DBEdit20;
    else
        FirstTabField = DBEdit15;
    // FirstTabField is chosen before this call because the inherited show is what moves the focus.
    // The choice falls through origin, collection place and company to the species, so a disabled
    // control is not picked among the first three.
    TF_DetailGrid2::FormShow(sender);
    Gancho(5);
    // 6, 7.
    plano_contas_unificado = int(num(shell::LerConfiguracao("plano_contas_unificado")));
    // FormClose looks at MainTable, not at the browse's query directly, when it decides whether
    // changes are waiting, so this must be set before the user can close.
    MainTable = &t;
    PageControl1->SetActivePage(TabSheet1);
    Gancho(6);
    // These amounts take the display format of VALOR, so changing that one format changes how all
    // of them appear.
    for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO", "VALOR_PAGO", "VALOR_LIQUIDO", "DESCONTO", "DESCONTO_DIARIO"})
        t.FieldByName(c).DisplayFormat = t.FieldByName("VALOR").DisplayFormat;
    Gancho(7);
    Gancho(8);
    // 9: the payment history.
    ReabreHistoricoPagamento();
    // Depends on the history having just been reopened: with no payments listed there is nothing
    // to print.
    b_imprimir->SetEnabled(!Q_Baixa.IsEmpty());
    Gancho(9);
    // 10.
    ReabreSubTabelas();
    Gancho(10);
    // 11, 12.
    if (EmEdicao() && Origem().empty()) t.FieldByName("ORIGEM").SetAsString("M");
    Gancho(11);
    // Asks the database and not the row in memory. A title not stored yet has no line there, the
    // answer is null and no warning appears; only a stored value of 1 brings the message.
    const db::Value pedido = db::database("Data_Base")
                                 .scalar("SELECT /*PRG #4044*/ pedido_cheque FROM KORVA_FIN.TITULO_PAGAR  WHERE "
                                         "SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo ",
                                         {{"sequencial_titulo", num(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value())}});
    if (!pedido.isNull() && pedido.asDouble() == 1)
        ui::MessageDlg("ATENÇÃO: Já foi efetuado um pedido de cheque para este título !", ui::mtInformation, {ui::mbOK});
    Gancho(12);
    // 13 to 15.
    R1();
    R2();
    R3();
    Gancho(13);
    // Cleared on each show, before the user can generate instalments. A value of 1 at close time
    // makes FormClose repeat the browse's search.
    gerou_parcela = 0;
    // Comes before the rules below because it runs the exit handlers of the collection place and
    // the company, and these may change the row those rules then judge.
    EntregaDoCabecalho();
    Gancho(14);
    AtivaDesativaControle();
    R5();
    R6();
    R7();
    R8();
    AjustaLocalCobranca();
    Gancho(15);
    // 16: the apportionment table.
    Panel12->SetVisible(plano_contas_unificado == 1);
    // The caption is changed only when a third column exists, since index 2 would otherwise lie
    // outside the list. The column stays bound to CODIGO_EMPENHO under either caption.
    if (DBGrid2->Columns.size() >= 3) DBGrid2->Columns[2].Caption = plano_contas_unificado == 1 ? "Conta Contábil" : "Empenho";
    Gancho(16);
    // 17: the exchange-closing panel runs before the forecast rule, which sees the edit state a
    // hidden panel leaves.
    OrigensConversaoFolha();
    R10();
    AjustaFechamentoCambio();
    OrigemAdiantamento();
    R11();
    if (desabilita_origem_avulso) desabilita_origem_avulso();
    R12();
    habilita_origem_previsao();
    Gancho(17);
    Gancho(18);
    // 19.
    R14();
    R15();
    R16();
    AjustaDataEmissao();
    Gancho(19);
    Gancho(20);
}

// A header in the middle of turning a due date into a title hands the title over as if the user had
// passed through the collection place and the company, and the first due date takes the focus.
void TF_Titulo_Pagar_Detalhe::EntregaDoCabecalho() {
    // Both header generations are examined; one that is not open, or whose flag is neither of the
    // two adding states, is skipped. Outside such a handover the loop changes nothing.
    for (GeracaoCabecalho g : {GeracaoCabecalho::PrimeiraGeracao, GeracaoCabecalho::Atual}) {
        CabecalhoNotaAberta* cab = CabecalhoAberto(g);
        if (!cab) continue;
        const std::string flag = cab->flag();
        if (flag != "Adiciona" && flag != "AdicionaImpostoRetido") continue;
        data::Query& t = browse_.Q_TituloPagar;
        // The dates are emptied only for "Adiciona" with no due date given by the header. With
        // "AdicionaImpostoRetido" the row keeps the dates it already has.
        if (flag == "Adiciona" && cab->InsereDataVencimentoTitulo().empty()) {
            t.FieldByName("DATA_VENCIMENTO_ORIGINAL").Clear();
            t.FieldByName("DATA_VENCIMENTO").Clear();
        }
        // The exit handlers are called directly because the focus never passes through these edits
        // during a handover. The collection place goes first, then the company.
        DBEdit13Exit(DBEdit13);
        DBEdit20Exit(DBEdit20);
        if (DBDateEdit2->CanFocus()) SetActiveControl(DBDateEdit2);
    }
}

// Finishes the current title before starting another: costs are generated, then the apportionment
// is checked, and an exception from either stops the click before the inherited code runs.
// Everything after the inherited call opens controls that the rules for the previous title may
// have disabled.
void TF_Titulo_Pagar_Detalhe::B_NovoClick(ui::Component* sender) {
    data::Query& t = browse_.Q_TituloPagar;
    if (GeraCustoTituloPagar) GeraCustoTituloPagar();
    if (Verifica_Rateio) Verifica_Rateio();
    // The inherited click expects the title in edit or insert state, so a row that is only being
    // browsed is put into edit first.
    if (!EmEdicao()) t.Edit();
    TF_DetailGrid2::B_NovoClick(sender);
    b_parcela->SetEnabled(true);
    // The focus moves to the origin only if the inherited click left Novo enabled and the group
    // can take it; asking a disabled control to take the focus is avoided.
    if (B_Novo->Enabled() && RG_Origem->CanFocus()) SetActiveControl(RG_Origem);
    DBEdit20->SetEnabled(true);
    DBEdit20->ReadOnly = false;
    DBEdit20->Color_ = ui::clWindow;
    for (ui::Control* c : std::initializer_list<ui::Control*>{b_Empresa, AdrockDBCalcEdit4, DBDateEdit4, edmObservacao,
                                                              edmObservacaoPagEletronico})
        c->SetEnabled(true);
}

void TF_Titulo_Pagar_Detalhe::B_GravaClick(ui::Component* sender) {
    data::Query& t = browse_.Q_TituloPagar;
    // The button takes no focus: what is being typed in the focused field is what these checks judge,
    // as it is what the save writes.
    if (auto* e = dynamic_cast<ui::DBEdit*>(ActiveControl())) e->UpdateRecord();
    // Abort ends the click by raising, so with an empty title number the inherited save is not
    // reached and the row stays as typed. The species check below works in the same way.
    if (t.FieldByName("NUMERO_TITULO").AsString().empty()) {
        ui::MessageDlg("Numero do Titulo Precisa Ser Preenchido !", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    if (t.FieldByName("CODIGO_ESPECIE").AsString().empty()) {
        ui::MessageDlg("Espécie de Título não permitida para o usuário! Por favor, verifique!", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    // B_NovoClick has the same step: a title that is only being browsed enters edit state before
    // the inherited handler works on it.
    if (!EmEdicao()) t.Edit();
    TF_DetailGrid2::B_GravaClick(sender);
}

// The close goes through stages, and each can refuse it: first the question about unsaved changes,
// then the apportionment, then the minimum term. Controls are unlocked and a leftover edit is
// cancelled only after all have passed, so a refused close leaves the form's locks and the row's
// state alone.
void TF_Titulo_Pagar_Detalhe::FormClose(ui::Component*, ui::CloseAction& action) {
    data::Query* t = MainTable;
    // The question is asked only if the user may update, the query caches its changes, and there
    // is something pending or modified. Without the update right, leftover edits are dropped at
    // the end with no question.
    if (t && !NO_Update && t->CachedUpdates && (t->UpdatesPending() || shell::DataSetModificado(t))) {
        const int r = ui::MessageDlg(kGravar, ui::mtConfirmation, {ui::mbYes, ui::mbNo, ui::mbCancel});
        // A refused close keeps the form; the modal run goes on.
        if (r == ui::mrCancel) {
            action = ui::caNone;
            return;
        }
        if (r == ui::mrYes) {
            bool gravou = false;
            // The save runs through the application's dispatcher, and gravou becomes true only if
            // Grava returns normally. A save that fails or aborts leaves it false, and the form
            // stays open with the changes still there.
            ui::application().Dispatch(this, [&] {
                Grava();
                gravou = true;
            });
            if (!gravou) {
                action = ui::caNone;
                return;
            }
        } else {
            Cancela();
            // Records that the user chose to leave without saving; FormCreate sets it to false.
            nao_gravou = true;
        }
    }
    if (AtivaOuDesativa) {
        // A refused apportionment refuses the close (an error out of a modal form's close keeps it
        // shown): the form stays for the costs to be mended.
        if (!ExisteCabecalhoAberto() && Verifica_Rateio) Verifica_Rateio();
        // After instalments were generated, the browse is led back to a search by the title's
        // number. The key parameter is set to 0 and the search controls are put in a known state
        // first, so leftover choices from an earlier search do not narrow the result.
        if (gerou_parcela == 1) {
            browse_.Q_TituloPagar.Close();
            browse_.Parametro("chave", 0.0);
            // "<Todas>", the row of company 0.
            int todas = -1;
            data::Query& empresas = browse_.Q_Empresa;
            // RecNo counts from 1 and the combo from 0, so company 0 on record 1 becomes index 0.
            // If the company query is closed or has no such row, todas stays at -1 and the combo
            // shows no selection.
            if (empresas.Active() && empresas.Locate("CODIGO_EMPRESA", data::Variant(0.0))) todas = empresas.RecNo() - 1;
            browse_.Combo_Empresa->SetItemIndex(todas);
            browse_.CheckBox1->SetChecked(true);
            browse_.CheckBox2->SetChecked(false);
            browse_.CheckBox3->SetChecked(false);
            browse_.ComboBox1->SetItemIndex(browse_.ComboBox1->Items.empty() ? -1 : 0);
            browse_.ComboBox2->SetItemIndex(browse_.ComboBox2->Items.empty() ? -1 : 0);
            browse_.Word_Search->SetText(numero);
            browse_.B_Pesquisa->Click();
        }
        if (!PrazoMinimo()) {
            action = ui::caNone;
            return;
        }
    }
    // Has to come after the last possible refusal; unlocking earlier would leave a form that stays
    // open with controls its rules had disabled.
    ReabilitaTudo();
    if (t && emEdicao(*t)) t->Cancel();
}

// The company's (or the title's commitments') minimum term between emission and due date, checked
// only while the title holds changes not stored.
bool TF_Titulo_Pagar_Detalhe::PrazoMinimo() {
    data::Query& t = browse_.Q_TituloPagar;
    // A closed or empty query has no term to judge and lets the close go on. This matters because
    // FormClose may have just repeated the search and found nothing.
    if (!t.Active() || t.IsEmpty()) return true;
    db::Session& banco = db::database("Data_Base");
    // A null date is sent as a null parameter, not as day 0, so the day count in the query becomes
    // null instead of a huge number.
    const auto data = [&t](const char* c) {
        return t.FieldByName(c).IsNull() ? db::Value() : db::Value::dateTime(num(t.FieldByName(c).Value()));
    };
    // Both dates are truncated, so only whole days count: from the 10th at 23:00 to the 15th at
    // 01:00 is 5 days. The parameters belong to the row's CODIGO_EMPRESA_LOCAL, while the
    // commitment query further down goes by the codigo_empresa of the stored title.
    db::ResultSet r = banco.query(
        "select /*PRG #4044*/ dias_vencimento_futuro_pagar, \n"
        "       dias_minimo_vencimento, \n"
        "       (trunc(:data_vencimento) - trunc(:data_emissao)) dias \n"
        " from korva_fin.parametros \n"
        " where codigo_empresa = :empresa ",
        {{"data_vencimento", data("DATA_VENCIMENTO")},
         {"data_emissao", data("DATA_EMISSAO")},
         {"empresa", num(t.FieldByName("CODIGO_EMPRESA_LOCAL").Value())}});
    // The minimum is the second column and the day count the third. A company without parameters
    // gives 0 for both, and a minimum of 0 means no limit unless the commitments set one.
    double minimo = r.empty() ? 0 : r.rows[0][1].asDouble();
    const double dias = r.empty() ? 0 : r.rows[0][2].asDouble();
    if (!t.UpdatesPending() && !shell::DataSetModificado(&t)) return true;
    // Takes the lowest minimum among the commitments on the title's stored cost rows; cost rows
    // still in the cache are not seen. It gives -1 when none is found, which keeps "no commitment
    // rule" apart from a rule of 0 days.
    const double doEmpenho =
        banco
            .scalar("select /*PRG #4044*/ nvl(min(e.dias_minimo_vencimento),-1) dias_minimo_vencimento from "
                    "korva_fin.custo_titulo_pagar c, korva_fin.parametros_empenho e, korva_fin.parametros p, "
                    "korva_fin.titulo_pagar t  where t.sequencial_titulo_pagar = :sequencial    and "
                    "t.sequencial_titulo_pagar = c.sequencial_titulo_pagar    and p.codigo_empresa = t.codigo_empresa    "
                    "and p.id_parametro = e.id_parametro    and c.codigo_empenho = e.codigo_empenho ",
                    {{"sequencial", num(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value())}})
            .asDouble();
    // A commitment minimum replaces the company's even when it is lower. With a company minimum of
    // 5, a commitment minimum of 10 and 7 days between the dates, 7 is below 10 and the checks go
    // on; a commitment minimum of 0 lifts the limit, and exactly 10 days would pass.
    if (doEmpenho >= 0) minimo = doEmpenho;
    if (minimo <= 0 || dias >= minimo) return true;
    Q_Conversao.Close();
    Q_Conversao.ParamByName("sequencial_titulo_pagar").SetValue(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_Conversao.Open();
    // A title that came out of a conversion is exempt from the term, and so is one still in edit
    // or insert state; the refusal below applies to the rest.
    if (!Q_Conversao.IsEmpty() || emEdicao(t)) return true;
    ui::MessageDlg("O prazo de vencimento deve ser maior que " + db::oracleNumberText(minimo) + " dias!", ui::mtInformation,
                   {ui::mbOK});
    PageControl1->SetActivePage(TabSheet1);
    if (DBDateEdit2->CanFocus()) SetActiveControl(DBDateEdit2);
    return false;
}

// Every opening starts from the same base before the rules apply.
void TF_Titulo_Pagar_Detalhe::ReabilitaTudo() {
    // What a locked invoice title (HabilitaControles) or a contract title (the tool bar) took away.
    shell::HabilitaControles(*Panel1, true);
    shell::HabilitaControles(*PageControl1, true);
    // Repeated after the general unlocking of the tabs, so the payee's display data does not
    // become editable on the next show.
    for (auto* e : {dbRazaoFavorecido, dbCgcFavorecido, dbBancoFav, dbAgenciaFav, dbContaFav}) e->ReadOnly = true;
    LbNacional->SetCaption("Liquidado");
    LbEstrangeira1->SetCaption("Liquidado");
    LbEstrangeira2->SetCaption("Liquidado");
    lbMoedaNacional->SetCaption("Moeda Nacional");
    // Listed one by one because ReadOnly is reset along with Enabled. A rule that sets ReadOnly on
    // another control needs that control added here, or the lock carries over to the next title
    // shown.
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             DBEdit20, DBEdit15, DBEdit1, DBEdit2, DBEdit13, DBEdit18, dbdtDocumento, DBEdit4, DBEdit7, AdrockDBCalcEdit4,
             DBEdit8, dbMultaPerc, DBEdit9, dbMoraPerc, DBEdit12, DBEdit16, DBEdit14, DBEdit11, DBEdit10, dbEdtTaxaBoleto,
             b_Empresa, B_Especie, b_Fornecedor, B_Local, B_Contrato, b_Matricula, b_indice, b_Banco, DBDateEdit1,
             DBDateEdit2, DBDateEdit3, DBDateEdit4, edmObservacao, edmObservacaoPagEletronico, DBComboBox1, RG_Origem}) {
        c->SetEnabled(true);
        c->ReadOnly = false;
    }
    B_Novo->SetVisible(true);
    B_Novo->SetEnabled(true);
    Novo1->Visible = true;
    Novo1->Enabled = true;
    Novo1->ShortCut_ = ui::TextToShortCut("Ins");
    // The bar is laid out again only after Novo is visible, so that it gets its place back.
    shell::OrdenaBotoesToolBar(*ToolBar1);
}

// Brings a tab up to date when the user enters it. The modality rows are read again and the costs
// are generated on entry, so changes made on other tabs are taken in. The origin rule runs on
// every change of tab, whichever one is chosen.
void TF_Titulo_Pagar_Detalhe::PageControl1Change(ui::Component*) {
    ui::TabSheet* aba = PageControl1->ActivePage();
    if (aba == TabSheet4) {
        Q_Titulo_Modalidade.Close();
        Q_Titulo_Modalidade.ParamByName("sequencial_titulo_pagar")
            .SetValue(browse_.Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
        Q_Titulo_Modalidade.Open();
    }
    if (aba == TabSheet2 && GeraCustoTituloPagar) GeraCustoTituloPagar();
    if (desabilita_origem_avulso) desabilita_origem_avulso();
    if (aba == TabSheet3) {
        PaineisMoedaTitulo();
        // With nothing left open the day's quotation is set to 0. The edit state is tested first
        // because assigning a field outside edit or insert raises an error.
        if (EmEdicao() && num(browse_.Q_TituloPagar.FieldByName("VALOR_ABERTO").Value()) == 0)
            browse_.Q_TituloPagar.FieldByName("COTACAO_HOJE").SetAsFloat(0);
    }
    if (aba == tbFavorecido) AplicaPessoaFavorecido(browse_.Q_TituloPagar.FieldByName("TIPO_PESSOA_FAVORECIDO_CCE").AsString());
}

// Shows the form on the row the browse already stands on and starts no insert itself, so the
// caller must have prepared one. Rights are read again on each call. An edit still open after the
// modal run is cancelled, so the browse is left without a half-typed row.
void TF_Titulo_Pagar_Detalhe::ExibeNovo() {
    const shell::forms::Direitos d = shell::forms::LerDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
    MainTable = &browse_.Q_TituloPagar;
    ShowModal();
    if (EmEdicao()) browse_.Q_TituloPagar.Cancel();
}

// Posts the row, writes the cache to the database, clears the cache and reopens the row for edit.
// On failure the row also goes back to edit and the exception continues to the caller, so the
// typed values can be corrected and saved again.
void TF_Titulo_Pagar_Detalhe::Gravar(data::Query& tabela) {
    try {
        tabela.Post();
        tabela.ApplyUpdates();
        tabela.CommitUpdates();
        tabela.Edit();
    } catch (...) {
        tabela.Edit();
        throw;
    }
}

// The title as stored now, copied into the row without writing it: the update object's modify is a
// statement that changes nothing for the one apply, so the row ends unmodified.
void TF_Titulo_Pagar_Detalhe::RecarregaTitulo() {
    data::Query& t = browse_.Q_TituloPagar;
    // This must be a copy, since the statement is overwritten below. It is also declared before
    // devolve, which keeps a reference to it and reads it in its destructor; the reverse order of
    // destruction keeps the lines alive until then.
    const std::vector<std::string> guardado = browse_.UpdateSQL1.ModifySQL.Lines();
    struct Devolve {
        TF_Titulo_Pagar_Detalhe* f;
        const std::vector<std::string>& linhas;
        // Runs on every way out, including the empty result and an exception, so the real update
        // statement is always put back. Leaving the substitute in place would make later saves of
        // the title write nothing.
        ~Devolve() {
            f->browse_.UpdateSQL1.ModifySQL.Clear();
            for (const auto& l : linhas) f->browse_.UpdateSQL1.ModifySQL.Add(l);
            // An exception leaving a destructor would end the program, so a failure to reopen the
            // costs is swallowed here.
            try {
                f->Q_Custo_Titulo_Pagar.Close();
                f->Q_Custo_Titulo_Pagar.ParamByName("sequencial_titulo_pagar")
                    .SetValue(f->browse_.Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
                f->Q_Custo_Titulo_Pagar.Open();
            } catch (...) {
            }
            // With no invoice header open, the identifying fields are locked after the reload, and
            // the origin decides whether the emission label and the invoice tab appear: they do
            // for M, T and A.
            if (!ExisteCabecalhoAberto()) {
                for (ui::Control* c : std::initializer_list<ui::Control*>{
                         f->RG_Origem, f->DBEdit20, f->DBEdit15, f->DBEdit1, f->DBDateEdit2, f->DBDateEdit3, f->DBEdit4,
                         f->DBEdit7, f->DBEdit2, f->b_Empresa, f->B_Especie, f->b_indice, f->b_Fornecedor})
                    c->SetEnabled(false);
                const std::string o = f->Origem();
                const bool nota = o == "M" || o == "T" || o == "A";
                f->Label32->SetVisible(nota);
                mostraAba(*f->TabSheet6, nota);
            }
        }
    } devolve{this, guardado};
    // Nothing is written for this apply: a modify that writes nothing in place of the title's update.
    browse_.UpdateSQL1.ModifySQL.SetText("/* the row already holds what is stored */");
    std::string colunas;
    // Puts the table alias before each stored column: columns A and B would give "T.A, T.B". The
    // alias is needed because the query also joins the species table, where a shared column name
    // would be ambiguous.
    for (const std::string& c : sql::ColunasTituloGravadas()) colunas += (colunas.empty() ? "T." : ", T.") + c;
    data::Query q("Q_Recarrega");
    q.SQL().SetText("SELECT /*PRG #4043*/ " + colunas +
                    ", E.CODIGO_ESPECIE,\n"
                    "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE)) VALOR_LIQUIDO,\n"
                    "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE)) VALOR_ATUALIZADO\n"
                    "  FROM KORVA_FIN.ESPECIE_TITULO E, KORVA_FIN.TITULO_PAGAR T\n"
                    " WHERE T.sequencial_titulo_pagar = :sequencial_titulo_pagar\n"
                    "   AND E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO");
    q.ParamByName("sequencial_titulo_pagar").SetValue(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    q.Open();
    // If the title is no longer stored the row is left as it is; devolve still restores the
    // statement and the controls.
    if (q.IsEmpty()) return;
    // The record's rules are for the user's changes, not for a copy of what is stored.
    struct SemEventos {
        data::DataSet& t;
        data::DataSetEvent be, ae, bp, ap;
        // The four handlers are moved out and then set to null, since a moved-from function object
        // is not guaranteed to be empty. As semEventos is declared after devolve it is destroyed
        // first, so the handlers are back before the costs are reopened.
        explicit SemEventos(data::DataSet& d)
            : t(d), be(std::move(d.BeforeEdit)), ae(std::move(d.AfterEdit)), bp(std::move(d.BeforePost)), ap(std::move(d.AfterPost)) {
            t.BeforeEdit = t.AfterEdit = t.BeforePost = t.AfterPost = nullptr;
        }
        ~SemEventos() {
            t.BeforeEdit = std::move(be);
            t.AfterEdit = std::move(ae);
            t.BeforePost = std::move(bp);
            t.AfterPost = std::move(ap);
        }
    } semEventos(t);
    t.Edit();
    // Fields are matched by name, and a selected column the title query does not have is skipped
    // instead of raising an error.
    for (int i = 0; i < q.FieldCount(); ++i)
        if (data::Field* f = t.FindField(q.Fields(i).FieldName())) f->SetValue(q.Fields(i).Value());
    // Post puts the values in the row, ApplyUpdates runs the harmless statement and CommitUpdates
    // clears the cache. Without the last two the copied values would count as unsaved changes and
    // FormClose would ask about them.
    t.Post();
    t.ApplyUpdates();
    t.CommitUpdates();
}

// Adds up payments not tied to a modality, counting reversals as negative: rows of 100 and 40 with
// the second reversed give 60. It leaves Q_Baixa filtered, so the history grid shows only these
// rows until ReabreHistoricoPagamento is called.
double TF_Titulo_Pagar_Detalhe::ValorPagoSemModalidade() {
    data::Query& t = browse_.Q_TituloPagar;
    Q_Baixa.Close();
    Q_Baixa.SQL().SetText(sql_baixa.empty() ? Q_Baixa.SQL().Text() : sql_baixa);
    shell::SubstituiTextoSQL(Q_Baixa, "/*FILTRO*/", "AND pagamento_titulo.id_titulo_pagar_modalidade is null");
    Q_Baixa.ParamByName("sequencial").SetValue(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    // The server's clock is used, not the workstation's, and floor removes the time of day:
    // 45000.75 becomes 45000. The query compares this with truncated payment dates.
    Q_Baixa.ParamByName("HOJE").SetValue(data::Variant(data::DateTime{std::floor(shell::DataHoraServidor())}));
    Q_Baixa.Open();
    if (Q_Baixa.IsEmpty()) return 0;
    // The grid is bound to this query, so its updates are held back while the loop moves through
    // the rows, and the position is restored before it is released.
    Q_Baixa.DisableControls();
    const int atual = Q_Baixa.RecNo();
    double soma = 0;
    for (Q_Baixa.First(); !Q_Baixa.Eof(); Q_Baixa.Next()) {
        const double v = num(Q_Baixa.FieldByName("VALOR_BRUTO").Value());
        soma += num(Q_Baixa.FieldByName("ESTORNO").Value()) != 0 ? -v : v;
    }
    Q_Baixa.SetRecNo(atual);
    Q_Baixa.EnableControls();
    return soma;
}

void TF_Titulo_Pagar_Detalhe::ReabreHistoricoPagamento() {
    Q_Baixa.Close();
    Q_Baixa.SQL().SetText(sql_baixa.empty() ? Q_Baixa.SQL().Text() : sql_baixa);
    Q_Baixa.ParamByName("sequencial").SetValue(browse_.Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_Baixa.ParamByName("HOJE").SetValue(data::Variant(data::DateTime{std::floor(shell::DataHoraServidor())}));
    Q_Baixa.Open();
}

// Refreshes the modality list together with its total, so the two do not drift apart after a row
// is added, changed or deleted. Unlike ReabreSubTabelas it leaves the costs alone.
void TF_Titulo_Pagar_Detalhe::ReabreModalidades() {
    const data::Variant chave = browse_.Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value();
    for (data::Query* q : {&Q_Titulo_Modalidade, &Q_Total_Modalidade}) {
        q->Close();
        q->ParamByName("sequencial_titulo_pagar").SetValue(chave);
        q->Open();
    }
}

// In return mode the list's caller keeps the title as it is: the row is stored on its own by the
// modality form's save, so the title is not saved first.
void TF_Titulo_Pagar_Detalhe::SpeedButton1Click(ui::Component*) {
    data::Query& t = browse_.Q_TituloPagar;
    if (browse_.utiliza_devolucao == 1) {
        if (SpeedButton1->Enabled()) {
            Q_Titulo_Modalidade.Insert();
            Dialogo(DialogoTitulo::Modalidade)->Tela()->ShowModal();
        }
    } else if (SpeedButton1->Enabled() && EmEdicao()) {
        // Outside return mode the title is saved before the new modality is opened, so a title
        // just inserted is stored before a row refers to its key. An exception from the save stops
        // the click and the dialog does not open.
        Grava();
        t.Edit();
        Dialogo(DialogoTitulo::Modalidade)->NovoRegistro(Q_Titulo_Modalidade);
        // The dialog may have ended the edit, so the title goes back to edit unless
        // v_nota_entrada_fechado is set.
        if (!v_nota_entrada_fechado) t.Edit();
    }
    ReabreModalidades();
}

void TF_Titulo_Pagar_Detalhe::SpeedButton2Click(ui::Component*) {
    data::Query& t = browse_.Q_TituloPagar;
    if (browse_.utiliza_devolucao == 1) {
        // Without the update right the row is only shown, as the normal road shows it.
        if (shell::forms::LerDireitos().NO_Update) {
            Dialogo(DialogoTitulo::Modalidade)->AlteraRegistro(Q_Titulo_Modalidade);
        } else {
            Q_Titulo_Modalidade.Edit();
            Dialogo(DialogoTitulo::Modalidade)->Tela()->ShowModal();
        }
        ReabreModalidades();
        return;
    }
    // Only a title still being inserted has to be saved first; an existing one already has a
    // stored key that the modality row can refer to.
    if (t.State() == data::DataSetState::Insert) {
        Grava();
        t.Edit();
    }
    Dialogo(DialogoTitulo::Modalidade)->AlteraRegistro(Q_Titulo_Modalidade);
    ReabreModalidades();
}

void TF_Titulo_Pagar_Detalhe::SpeedButton3Click(ui::Component*) {
    // An empty list has no row to delete: nothing is asked.
    if (SpeedButton3->Enabled() && Q_Titulo_Modalidade.Active() && !Q_Titulo_Modalidade.IsEmpty()) {
        // Outside return mode the deletion goes through the modality dialog's ExcluiRegistro.
        // Either way the list and total are read again afterwards, even if nothing was deleted.
        if (browse_.utiliza_devolucao == 1) ExcluiDireto(Q_Titulo_Modalidade);
        else Dialogo(DialogoTitulo::Modalidade)->ExcluiRegistro(Q_Titulo_Modalidade);
    }
    ReabreModalidades();
}

// Return mode deletes with no question; the cached delete is applied at once, as the forms' own saves
// of that mode apply theirs, or reopening the rows would bring the row back.
void TF_Titulo_Pagar_Detalhe::ExcluiDireto(data::Query& q) {
    // Repeats the check its caller makes, so it can be called on a closed or empty query without
    // effect.
    if (!q.Active() || q.IsEmpty()) return;
    q.Delete();
    q.ApplyUpdates();
    q.CommitUpdates();
}

void TF_Titulo_Pagar_Detalhe::SpeedButton4Click(ui::Component* sender) {
    if (!shell::forms::F_PesquisaGlobal5) return;
    const data::Variant r = shell::forms::F_PesquisaGlobal5->Open(
        "SELECT /*PRG #4044*/ t.id_tabela_rateio \"Tabela\", t.descricao \"Descrição\" FROM korva_ger.tabela_rateio t", 1, 2, 1,
        shell::forms::pgWordSearch);
    // A null answer means nothing was chosen, and the typed table code stays. Otherwise the exit
    // handler is called by hand, because setting the text does not take the focus through the edit
    // and the description would remain that of the previous code.
    if (r.IsNull()) return;
    Edit2->SetText(r.AsString());
    Edit2Exit(sender);
}

// An unknown code empties the description and raises no error. SpeedButton5Click puts this label
// in its question, so it has to match the code in Edit2.
void TF_Titulo_Pagar_Detalhe::Edit2Exit(ui::Component*) {
    const data::Variant d = shell::BuscaValorTabela("KORVA_GER.TABELA_RATEIO", "DESCRICAO", "ID_TABELA_RATEIO", Edit2->Text());
    Label44->SetCaption(d.IsNull() ? "" : d.AsString());
}

void TF_Titulo_Pagar_Detalhe::SpeedButton5Click(ui::Component*) {
    data::Query& t = browse_.Q_TituloPagar;
    const data::Variant guardado = shell::BuscaValorTabela("KORVA_FIN.TITULO_PAGAR", "VALOR", "SEQUENCIAL_TITULO_PAGAR",
                                                           t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    // The server routine works from the stored title, so the row is saved first if it is new, if
    // its value differs from the stored one, or if it is in edit without a DATA_BAIXA. With 100
    // stored and 120 typed, the save comes first and the apportionment is based on 120.
    const bool guarda = t.State() == data::DataSetState::Insert ||
                        num(guardado) != num(t.FieldByName("VALOR").Value()) ||
                        (t.State() == data::DataSetState::Edit && t.FieldByName("DATA_BAIXA").IsNull());
    if (guarda) {
        Grava();
        t.Edit();
    }
    // The save above has already happened by now, so an empty table code or a No to the question
    // leaves the title saved and only the apportionment undone.
    if (Edit2->Text().empty()) return;
    if (ui::MessageDlg("Deseja incluir a Distribuição Financeira com base na Tabela " + Label44->Caption() + "?",
                       ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    data::Query bloco("Q_Rateio");
    // The block commits by itself, so the generated cost rows are permanent at once and cancelling
    // the form does not remove them.
    bloco.SQL().SetText(
        " begin     \n   korva_ger.pkg_tabela_rateio_item.incluir_custo_titulo_pagar(:p_id_tabela_rateio, "
        ":p_sequencial_titulo_pagar); \n   commit; \n end;      ");
    bloco.ParamByName("p_id_tabela_rateio").SetAsFloat(shell::TextoParaFloat(Edit2->Text(), 0));
    bloco.ParamByName("p_sequencial_titulo_pagar").SetValue(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    bloco.ExecSQL();
    // The rows were written on the server, outside this form's cache, so the lists must be
    // reopened to show them.
    ReabreSubTabelas();
}

}  // namespace payables
