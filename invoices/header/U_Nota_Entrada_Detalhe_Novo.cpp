// The invoice header form: its controls and queries, creation and destruction, and what the list,
// the item form and the save checks ask of it.
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"

#include "invoices/rules/ControlesCabecalho.h"
#include "invoices/rules/CriaControle.h"
#include "shell/forms/RotulosCampos.h"
#include "invoices/header/SubformulariosCabecalho.h"
#include "invoices/rules/U_Consulta_Divergencia.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_Sql.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/items/ColunasItemEntrada.h"
#include "platform/data/DbValues.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"

namespace invoices {

// The header now open, for the forms that are built without a reference to it. The constructor
// sets it and the destructor clears it; with two headers alive it points to the one created last.
TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo = nullptr;

namespace {

// Builds a read-only grid; changes go through the buttons beside it. A null data source leaves the
// grid unbound, as for the two physical-reception grids, until something binds it.
ui::DBGrid* grade(ui::Component* owner, const std::string& nome, ui::Control* pai, data::DataSource* ds,
                  std::vector<ui::GridColumn> colunas) {
    auto* g = cria<ui::DBGrid>(owner, nome, pai);
    g->ReadOnly = true;
    g->Columns = std::move(colunas);
    if (ds) g->SetDataSource(ds);
    return g;
}

// The items grid: the product band fixed on the left (the selection box, code and name), the item's
// figures, then one band per tax.
std::vector<ui::GridColumn> ColunasGradeItens() {
    struct Coluna {
        const char* caption;
        const char* campo;
        int banda;
    };
    // The last number is the position in the Bands list that MontaAbas gives grdItens: 0
    // "Produto", 1 the untitled band, 2 ICMS, 3 ST, 4 IPI, 5 DIFAL, 6 PIS/PASEP, 7 COFINS.
    // Captions repeat between taxes ("Base" stands in bands 2 to 7), so the band is what tells the
    // user which tax a figure belongs to. Inserting a band means renumbering the columns after it.
    static const Coluna colunas[] = {
        {"Código", "CODIGO_MATERIAL", 0}, {"Nome", "NOME_MATERIAL", 0},
        {"Cód. Fabricante", "CODIGO_MATERIAL_FORNECEDOR", 1}, {"Almox.", "CODIGO_ALMOXARIFADO", 1},
        {"Nota Remessa", "NOTA_REMESSA", 1}, {"Quantidade", "QUANTIDADE", 1}, {"Und", "UNIDADE_ENTRADA", 1},
        {"Unitário", "VALOR_UNITARIO_ITEM", 1}, {"Valor Total", "VALOR_TOTAL", 1}, {"% ICMS", "ICMS", 1},
        {"% Desconto", "PERCENTUAL_DESCONTO", 1}, {"Desconto", "VALOR_DESCONTO", 1},
        {"% Acréscimo", "PERCENTUAL_ACRESCIMO", 1}, {"Acréscimo", "VALOR_ACRESCIMO", 1},
        {"Custo Médio", "VALOR_UNITARIO", 1}, {"Item", "SEQUENCIAL_ITEM_ENTRADA", 1}, {"CFOP", "CODIGO_NATUREZA_OPERACAO", 1},
        {"Conta Contábil", "CODIGO_CONTA_CONTABIL", 1},
        {"CST", "CODIGO_SITUACAO_TRIBUTARIA", 2}, {"Base", "BASE_CALCULO_ICMS", 2}, {"Alíquota", "ALIQUOTA_ICMS_NFE", 2},
        {"Redução", "REDUCAO_ICMS", 2}, {"Valor", "VALOR_ICMS_NFE", 2}, {"Isentas", "VALOR_ICMS_ISENTAS", 2},
        {"Outras", "VALOR_ICMS_OUTRAS", 2},
        {"Base", "BASE_CALCULO_ICMS_ST", 3}, {"Alíq. Interna", "ALIQUOTA_ICMS_ST", 3},
        {"Redução", "ALIQUOTA_REDUCAO_ICMS_ST", 3}, {"Valor", "VALOR_ICMS_ST", 3},
        {"CST", "SITUACAO_TRIBUTARIA_IPI", 4}, {"Base", "BASE_CALCULO_IPI", 4}, {"Alíquota", "IPI", 4},
        {"Valor", "VALOR_IPI_NFE", 4}, {"Isentas", "VALOR_IPI_ISENTAS", 4}, {"Outras", "VALOR_IPI_OUTRAS", 4},
        {"Base", "DIFAL_BASE_ICMS_DESTINO", 5}, {"Alíq. Interestadual", "DIFAL_ALIQUOTA_INTERESTADUAL", 5},
        {"Redução", "DIFAL_ALIQUOTA_REDUCAO_DESTINO", 5}, {"Alíq. ICMS", "DIFAL_ALIQUOTA_ICMS_DESTINO", 5},
        {"Valor UF Emitente", "DIFAL_VALOR_ICMS_INICIO", 5}, {"Valor UF Destino", "DIFAL_VALOR_ICMS_DESTINO", 5},
        {"Fundo Pobreza", "DIFAL_VALOR_COMBATE_POBREZA", 5},
        {"CST", "SITUACAO_TRIBUTARIA_PIS", 6}, {"Base", "BASE_CALCULO_PIS", 6}, {"Alíquota", "ALIQUOTA_PIS", 6},
        {"MI", "VALOR_PIS_MI", 6}, {"NT", "VALOR_PIS_NT", 6}, {"EX", "VALOR_PIS_EX", 6},
        {"Base Crédito", "BASE_CREDITO_PIS", 6}, {"Valor Crédito", "VALOR_CREDITO_PIS", 6},
        {"CST", "SITUACAO_TRIBUTARIA_COFINS", 7}, {"Base", "BASE_CALCULO_COFINS", 7}, {"Alíquota", "ALIQUOTA_COFINS", 7},
        {"MI", "VALOR_COFINS_MI", 7}, {"NT", "VALOR_COFINS_NT", 7}, {"EX", "VALOR_COFINS_EX", 7},
        {"Base Crédito", "BASE_CREDITO_COFINS", 7}, {"Valor Crédito", "VALOR_CREDITO_COFINS", 7},
    };
    std::vector<ui::GridColumn> v;
    for (const Coluna& c : colunas) {
        ui::GridColumn g{c.caption, c.campo};
        g.BandIndex = c.banda;
        g.ReadOnly = true;
        v.push_back(std::move(g));
    }
    return v;
}

db::Value valorDe(const data::Variant& v) { return data::ToDbValue(v); }

}  // namespace

// The owner is expected to be the list form. With another owner, or none, the cast gives null: the
// controls are still built but have no data source, and the settings read from the list fall back
// to their defaults.
TF_Nota_Entrada_Detalhe_Novo::TF_Nota_Entrada_Detalhe_Novo(ui::Component* owner)
    : TF_DetailGrid2(owner, "TF_Nota_Entrada_Detalhe_Novo"), lista_(dynamic_cast<TF_Nota_Entrada_Novo*>(owner)) {
    SetCaption("Detalhes Nota Entrada");
    // The queries get their text and data sources before the controls that bind to them are built.
    // The global pointer is set at the end, so a constructor that throws does not leave it
    // pointing to a half-built header.
    MontaSql();
    MontaControles();
    LigaCicloDeVida(*this);
    F_Nota_Entrada_Detalhe_Novo = this;
}

// Deleted through the list's interface pointer rather than freed by its owner: the destroy handling
// runs here then, once.
TF_Nota_Entrada_Detalhe_Novo::~TF_Nota_Entrada_Detalhe_Novo() {
    // FormDestroy sets destruido_, so a form whose destroy handling has already run skips this. It
    // has to happen in this destructor: by the time the base destructor runs, the sub-forms and
    // queries that the handling touches would be gone.
    if (!destruido_) Form::BeforeDestruction();
    // Cleared only when it still points here, since a header created later may have taken it over.
    if (F_Nota_Entrada_Detalhe_Novo == this) F_Nota_Entrada_Detalhe_Novo = nullptr;
}

// Gives each query its text and ties the data sources to their queries. Nothing is opened here, so
// building the form does not yet read an invoice.
void TF_Nota_Entrada_Detalhe_Novo::MontaSql() {
    namespace q = sql_cabecalho;
    Q_Item_Entrada_.SQL().SetText(q::ItemEntrada());
    // Edits to the items stay in memory until they are applied; nothing reaches the database when
    // a row is posted. Applying them goes through Upd_Item_Entrada, because the query joins other
    // tables and cannot be written back as it stands.
    Q_Item_Entrada_.CachedUpdates = true;
    // Every column of the item table, as the item form edits them (not the joined descriptions).
    PreencheAtualizacaoItemEntrada(Upd_Item_Entrada);
    Q_Item_Entrada_.UpdateObject = &Upd_Item_Entrada;
    DS_Item_Entrada_.SetDataSet(&Q_Item_Entrada_);
    Q_Titulo_Pagar.SQL().SetText(q::TituloPagar());
    DS_Titulo_Pagar.SetDataSet(&Q_Titulo_Pagar);
    Q_Parametros.SQL().SetText(q::Parametros());
    Q_Ordem_Compra_Entregue.SQL().SetText(q::OrdemCompraEntregue());
    DS_Ordem_Compra_Entregue.SetDataSet(&Q_Ordem_Compra_Entregue);
    Q_DistribuicaoCusto.SQL().SetText(q::DistribuicaoCusto());
    DS_DistribuicaoCusto.SetDataSet(&Q_DistribuicaoCusto);
    Q_Total_Custo.SQL().SetText(q::TotalCusto());
    q_DocumentosRelacionados.SQL().SetText(q::DocumentosRelacionados());
    DS_DocumentosRelacionados.SetDataSet(&q_DocumentosRelacionados);
    Q_VerificaNotasReferenciadas.SQL().SetText(q::VerificaNotasReferenciadas());
    qryTipoLigacao.SQL().SetText(q::TipoLigacao());
    qryGrupoTensao.SQL().SetText(q::GrupoTensao());
    Q_EspecieSerie.SQL().SetText(q::EspecieSerie());
    Q_Estado.SQL().SetText(q::Estados());
    Q_TipoFrete.SQL().SetText(q::TiposFrete());
    // The freight-modality combo lists "code - description" and keeps the key in the invoice.
    DS_TipoFrete.SetDataSet(&Q_TipoFrete);
    Q_ModalidadeTransporte.SQL().SetText(q::ModalidadeTransporte());
    // The text is shared with the shell's chart-of-accounts look-up; verifica_conta_contabil fills
    // its CODIGO_EMPENHO and CODIGO_EMPRESA parameters.
    Q_ContaContabil.SQL().SetText(shell::kSqlContaContabil);
    Q_Grid_Tributacao.SQL().SetText(q::GridTributacao());
    DS_Grid_Tributacao.SetDataSet(&Q_Grid_Tributacao);
    // Themes other areas fill: their queries open on the invoice with no row until then.
    const std::pair<data::Query*, const char*> vazias[] = {
        {&Q_NotaEntradaAnexos, "CAST(NULL AS VARCHAR2(1)) TIPO"},
        {&Q_Frete_Nota, "CAST(NULL AS NUMBER) SEQUENCIAL_NOTA_FRETE"},
        {&Q_Outra_Tributacao, "CAST(NULL AS VARCHAR2(1)) ORIGEM, :CODIGO_PAIS CODIGO_PAIS, :FRETE FRETE"},
        {&Q_TipoDocRelacionados, "CAST(NULL AS VARCHAR2(2)) TIPO"},
        {&Q_NotaEntradaInvoice, "CAST(NULL AS NUMBER) VALOR"},
        {&Q_BO, "CAST(NULL AS NUMBER) ID_BOLETIM_OCORRENCIA_DEV"},
        {&Q_OrdemAbastecimento, "CAST(NULL AS NUMBER) ID_ORDEM_ABASTECIMENTO"},
        {&qryOrdCompAnimais, "CAST(NULL AS NUMBER) ID_ORDEM_COMPRA_ANIMAL"},
        {&Q_CartaFrete, "CAST(NULL AS NUMBER) SEQUENCIAL_CARTA_FRETE"},
        {&Q_Compra, "CAST(NULL AS NUMBER) NUMERO_ORDEM_COMPRA"},
        {&Q_DivergenciaRecepcaoFisica, "CAST(NULL AS NUMBER) CODIGO_MATERIAL"},
        {&Q_DivergenciaRecepcaoFisicaDet, "CAST(NULL AS NUMBER) CODIGO_MATERIAL"},
        {&Q_HistoricoEquip, "CAST(NULL AS NUMBER) ID_HISTORICO_EQUIPAMENTO"},
    };
    // Each text yields the listed column and no row, so a control bound to that column finds it:
    // the attachments grid its TIPO, the freight grid its SEQUENCIAL_NOTA_FRETE.
    // Q_Outra_Tributacao also names CODIGO_PAIS and FRETE as parameters, so code that sets them by
    // name works before the real text is installed. A new text has to keep the columns the grids
    // name.
    for (const auto& [query, colunas] : vazias) query->SQL().SetText(q::SemLinhas(colunas));
    Q_ItemPedidoBO.SQL().SetText(q::ItemPedidoBO());
    DS_Outra_Tributacao.SetDataSet(&Q_Outra_Tributacao);
    DS_Frete_Nota.SetDataSet(&Q_Frete_Nota);
    DS_NotaEntradaAnexos.SetDataSet(&Q_NotaEntradaAnexos);
    DS_HistoricoEquip.SetDataSet(&Q_HistoricoEquip);
    DS_NotaEntradaInvoice.SetDataSet(&Q_NotaEntradaInvoice);
    DS_Compra.SetDataSet(&Q_Compra);
}

// The building has to be complete before FormCreate runs, which uses controls from several of
// these steps, such as LblResultadoSefaz from MontaTopo and GrCusto from MontaAbas. Within each
// step a parent is created before the controls placed on it.
void TF_Nota_Entrada_Detalhe_Novo::MontaControles() {
    MontaBarra();
    MontaTopo();
    MontaTransporte();
    MontaAbas();
}

void TF_Nota_Entrada_Detalhe_Novo::MontaBarra() {
    b_conferir_nota = cria<ui::SpeedButton>(this, "b_conferir_nota", ToolBar1, "&Fechar Nota");
    b_conferir_nota->Hint = "Fecha/Reabre a Nota";
    // The closing button and its menu item share one handler, so both close or reopen the invoice
    // in the same way. They are the only ones on this bar wired here; the others get no handler in
    // this method.
    b_conferir_nota->OnClick = [this](ui::Component* s) { b_conferir_notaClick(s); };
    btnProtocolo = cria<ui::SpeedButton>(this, "btnProtocolo", ToolBar1, "Protocolo");
    btnProtocolo->Hint = "Imprime Protocolo de Pagamento";
    btnHistoricoOC = cria<ui::SpeedButton>(this, "btnHistoricoOC", ToolBar1, "Histórico OC");
    // The menu caption is written without the "&" of the button's, as in the status table, which
    // keeps a separate text for each. Code that changes the state must set both.
    FecharNota1 = PopupMenu1->AddItem(this, "FecharNota1", "Fechar Nota", "", [this](ui::Component* s) { b_conferir_notaClick(s); });
    Protocolo1 = PopupMenu1->AddItem(this, "Protocolo1", "Protocolo", "");
    BaixarDivergncias1 = PopupMenu1->AddItem(this, "BaixarDivergncias1", "Baixar Divergências", "");
    ReabrirDivergncias1 = PopupMenu1->AddItem(this, "ReabrirDivergncias1", "Reabrir Divergências", "");
    // FormDestroy switches this timer off, so that it does not fire while the form is being taken
    // down.
    TimerSefaz = ui::make<ui::Timer>(this, "TimerSefaz");
    TimerSefaz->SetInterval(6000);
}

void TF_Nota_Entrada_Detalhe_Novo::MontaTopo() {
    // The controls bind to the list's own data source, not to a copy: what is typed here changes
    // the list's current row directly. Null when the form was not created by the list.
    data::DataSource* ds = lista_ ? &lista_->DS_Nota_Entrada : nullptr;
    Panel1 = cria<ui::Panel>(this, "Panel1", this);
    pnTopoEsquerdo = cria<ui::Panel>(this, "pnTopoEsquerdo", Panel1);
    lblFornecedor = cria<ui::Label>(this, "lblFornecedor", pnTopoEsquerdo, "Fornecedor");
    // These three edits start on the supplier's fields. HabilitaFornecedorOuCliente moves them to
    // the customer's when the invoice's party is a customer, so the field names given here are
    // just the starting state.
    edtCodigoFornecedor = campoDados(this, "edtCodigoFornecedor", pnTopoEsquerdo, ds, "CODIGO_FORNECEDOR");
    edtCNPJFornecedor = campoDados(this, "edtCNPJFornecedor", pnTopoEsquerdo, ds, "CGC_FORNECEDOR");
    edtRazaoSocial = campoDados(this, "edtRazaoSocial", pnTopoEsquerdo, ds, "RAZAO_SOCIAL_FORNECEDOR");
    edtRazaoSocial->ReadOnly = true;
    b_fornecedor = cria<ui::SpeedButton>(this, "b_fornecedor", pnTopoEsquerdo);
    edtEmpresa = campoRotulado(this, "lblEmpresa", "Empresa", "edtEmpresa", pnTopoEsquerdo, ds, "CODIGO_EMPRESA");
    b_empresa = cria<ui::SpeedButton>(this, "b_empresa", pnTopoEsquerdo);
    txtEmpresa = textoDados(this, "txtEmpresa", pnTopoEsquerdo, ds, "RAZAO_SOCIAL_EMPRESA");
    // DBEdit28 holds the category code and edtNomeCategoria the name that goes with it. The name
    // is read-only, so the category changes through the code or its search button, both handled by
    // this form.
    DBEdit28 =
        campoRotulado(this, "lblCategoria", "Categoria", "DBEdit28", pnTopoEsquerdo, ds, "SEQUENCIAL_CATEGORIA_ENTRADA");
    DBEdit28->OnExit = [this](ui::Component* s) { DBEdit28Exit(s); };
    DBEdit28->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { DBEdit28KeyDown(s, k, sh); };
    b_categoria = cria<ui::SpeedButton>(this, "b_categoria", pnTopoEsquerdo);
    b_categoria->OnClick = [this](ui::Component* s) { b_categoriaClick(s); };
    edtNomeCategoria = campoDados(this, "edtNomeCategoria", pnTopoEsquerdo, ds, "NOME_CATEGORIA");
    edtNomeCategoria->ReadOnly = true;
    edtIndice = campoRotulado(this, "lblIndice", "Moeda", "edtIndice", pnTopoEsquerdo, ds, "CODIGO_INDICE");
    b_indice = cria<ui::SpeedButton>(this, "b_indice", pnTopoEsquerdo);
    txtIndice = textoDados(this, "txtIndice", pnTopoEsquerdo, ds, "DESCRICAO_INDICE");

    edtNotaEntrada = campoRotulado(this, "lblNotaEntrada", "Número", "edtNotaEntrada", Panel1, ds, "NOTA_ENTRADA");
    lblDocumento = cria<ui::Label>(this, "lblDocumento", Panel1, "Documento");
    edtDocumento = campoDados(this, "edtDocumento", Panel1, ds, "DOCUMENTO");
    lblA = cria<ui::Label>(this, "lblA", Panel1, "a");
    edtNumeroComplemento = campoDados(this, "edtNumeroComplemento", Panel1, ds, "NUMERO_COMPLEMENTO");
    // Tab order and positions are fixed here so that the three numbers are visited in reading
    // order: the invoice number (2), the document (3) and, after the "a" label, the complement
    // (4). Document and complement form a range on one row.
    edtNotaEntrada->SetTabOrder(2);
    edtDocumento->Left = 240;
    edtDocumento->SetTabOrder(3);
    edtNumeroComplemento->Left = 316;
    edtNumeroComplemento->SetTabOrder(4);
    edtEspecie = campoRotulado(this, "lblEspecie", "Espécie", "edtEspecie", Panel1, ds, "ESPECIE");
    edtSerie = campoRotulado(this, "lblSerie", "Série", "edtSerie", Panel1, ds, "SERIE");
    edtModelo = campoRotulado(this, "lblModelo", "Modelo", "edtModelo", Panel1, ds, "CODIGO_MODELO_DOCUMENTO");
    edtChaveAcesso =
        campoRotulado(this, "lblChaveAcesso", "Chave de Acesso", "edtChaveAcesso", Panel1, ds, "CHAVE_ACESSO_NFE");
    imgChaveValidaSefaz = cria<ui::Image>(this, "imgChaveValidaSefaz", Panel1);
    // Starts hidden, so no invoice shows the mark until its access key is known to be validated.
    imgChaveValidaSefaz->SetVisible(false);
    edtDataEntrada = dataRotulada(this, "lblDataEntrada", "Entrada", "edtDataEntrada", Panel1, ds, "DATA_ENTRADA");
    edtDataEmissao = dataRotulada(this, "lblDataEmissao", "Emissão", "edtDataEmissao", Panel1, ds, "DATA_EMISSAO");
    lblNotaComplemento = cria<ui::Label>(this, "lblNotaComplemento", Panel1, "NF Origem");
    edtNotaComplemento = campoDados(this, "edtNotaComplemento", Panel1, ds, "NOTA_COMPLEMENTO");
    b_nota_complemento = cria<ui::SpeedButton>(this, "b_nota_complemento", Panel1);
    lblSerieComplemento = cria<ui::Label>(this, "lblSerieComplemento", Panel1, "Série Origem");
    edtSerieComplemento = campoDados(this, "edtSerieComplemento", Panel1, ds, "SERIE_COMPLEMENTO");
    // The fields of the origin invoice go together: two labels, two edits and the search button.
    // Code that shows them has to switch all five, or a label stays without its edit.
    for (ui::Control* c : std::initializer_list<ui::Control*>{lblNotaComplemento, edtNotaComplemento, b_nota_complemento,
                                                              lblSerieComplemento, edtSerieComplemento})
        c->SetVisible(false);

    edtTotalProdutos =
        campoRotulado(this, "lblTotalProdutos", "Valor Produtos", "edtTotalProdutos", Panel1, ds, "TOTAL_PRODUTOS");
    // Freight and ICMS ST come from the items and the freight rows: shown, never typed.
    DBEdit6 = campoRotulado(this, "lblFrete", "Frete", "DBEdit6", Panel1, ds, "FRETE");
    // Disabled rather than read-only, which also keeps the focus from stopping there. DBEdit26,
    // the ICMS ST, is treated the same way further down.
    DBEdit6->SetEnabled(false);
    DBEdit8 = campoRotulado(this, "lblDescontos", "Descontos", "DBEdit8", Panel1, ds, "DESCONTOS");
    edtDespesas =
        campoRotulado(this, "lblDespesas", "Despesas Acessórias", "edtDespesas", Panel1, ds, "DESPESAS_ACESSORIAS");
    edtValorServico =
        campoRotulado(this, "lblValorServico", "Valor Serviço", "edtValorServico", Panel1, ds, "VALOR_SERVICO");
    edtValorTotal = campoRotulado(this, "lblValorTotal", "Valor Total", "edtValorTotal", Panel1, ds, "VALOR_TOTAL");
    edtValorIpi = campoRotulado(this, "lblValorIpi", "IPI", "edtValorIpi", Panel1, ds, "VALOR_IPI");
    DBEdit26 = campoRotulado(this, "lblSubstituicaoIcms", "ICMS Substituição", "DBEdit26", Panel1, ds, "SUBSTITUICAO_ICMS");
    DBEdit26->SetEnabled(false);
    lblUFDestino = cria<ui::Label>(this, "lblUFDestino", Panel1, "UF Destino");
    cbUFDestino = cria<ui::DBComboBox>(this, "cbUFDestino", Panel1);
    cbUFDestino->SetDataSource(ds);
    cbUFDestino->SetDataField("UF_DESTINO");
    // The label is hidden along with the combo, so both must be shown together. The combo's list
    // of states is not filled here.
    lblUFDestino->SetVisible(false);
    cbUFDestino->SetVisible(false);

    panel_Solicitante = cria<ui::Panel>(this, "panel_Solicitante", Panel1);
    edtSolicitante =
        campoRotulado(this, "lblSolicitante", "Solicitante", "edtSolicitante", panel_Solicitante, ds, "CODIGO_FUNCIONARIO");
    txtSolicitante = textoDados(this, "txtSolicitante", panel_Solicitante, ds, "NOME");
    // From here on, areas that belong to particular kinds of invoice are created hidden, so the
    // form opens in its plainest shape and later code turns on what applies. The rural-property,
    // weight and cost-object panels are not hidden here, so code that has no use for them must
    // hide them itself.
    panel_Solicitante->SetVisible(false);
    pnlRecepcao = cria<ui::Panel>(this, "pnlRecepcao", Panel1);
    pnlRecepcao->SetVisible(false);
    PnlContaCorrente = cria<ui::Panel>(this, "PnlContaCorrente", Panel1);
    Pnl_FechamentoComissaEntidade = cria<ui::Panel>(this, "Pnl_FechamentoComissaEntidade", Panel1);
    lblPnl_FechamentoComissaEntidade = cria<ui::Label>(this, "lblPnl_FechamentoComissaEntidade", Pnl_FechamentoComissaEntidade);
    PnlContaCorrente->SetVisible(false);
    Pnl_FechamentoComissaEntidade->SetVisible(false);
    pnlPropriedadeRural = cria<ui::Panel>(this, "pnlPropriedadeRural", Panel1);
    pnlPesos = cria<ui::Panel>(this, "pnlPesos", Panel1);
    pnlObjetoCusto = cria<ui::Panel>(this, "pnlObjetoCusto", Panel1);

    gbContrato = cria<ui::GroupBox>(this, "gbContrato", Panel1, "Contrato");
    edtContrato = campoDados(this, "edtContrato", gbContrato, ds, "ID_CONTRATO");
    btnContrato = cria<ui::SpeedButton>(this, "btnContrato", gbContrato);
    // The instalment of the contract is kept in the invoice's NUMERO_TITULO and its due date in
    // VENCIMENTO_PARCELA. Both sit in the contract box, which stays hidden until shown as a whole.
    edtParcela = campoDados(this, "edtParcela", gbContrato, ds, "NUMERO_TITULO");
    btnParcela = cria<ui::SpeedButton>(this, "btnParcela", gbContrato);
    edtDataVencimento = campoData(this, "edtDataVencimento", gbContrato, ds, "VENCIMENTO_PARCELA");
    gbContrato->SetVisible(false);
    gbCartaFrete = cria<ui::GroupBox>(this, "gbCartaFrete", Panel1, "Carta Frete");
    gbCartaFrete->SetVisible(false);
    // The ordinary purchase-order box starts visible, unlike the animal-order box built after it.
    GroupBox1 = cria<ui::GroupBox>(this, "GroupBox1", Panel1, "Ordem Compra");
    b_add_ordem = cria<ui::SpeedButton>(this, "b_add_ordem", GroupBox1, "Adiciona");
    b_exclui_ordem = cria<ui::SpeedButton>(this, "b_exclui_ordem", GroupBox1, "Exclui");
    gbOrdemCompraAnimais = cria<ui::GroupBox>(this, "gbOrdemCompraAnimais", Panel1, "Ordem Compra Animais");
    b_add_ordem_animais = cria<ui::SpeedButton>(this, "b_add_ordem_animais", gbOrdemCompraAnimais, "Adiciona");
    b_exclui_ordem_animais = cria<ui::SpeedButton>(this, "b_exclui_ordem_animais", gbOrdemCompraAnimais, "Exclui");
    // Hiding the box hides the buttons on it too, so they need no switch of their own.
    gbOrdemCompraAnimais->SetVisible(false);
    gbBoletim = cria<ui::GroupBox>(this, "gbBoletim", Panel1, "Boletim Ocorrência");
    b_boletim = cria<ui::SpeedButton>(this, "b_boletim", gbBoletim, "Adiciona");
    b_exclui_boletim = cria<ui::SpeedButton>(this, "b_exclui_boletim", gbBoletim, "Exclui");
    gbBoletim->SetVisible(false);
    rgRegraFinanceira = cria<ui::RadioGroup>(this, "rgRegraFinanceira", Panel1, "Regra Financeira");
    rgRegraFinanceira->SetVisible(false);
    gbOrdemAbastecimento = cria<ui::GroupBox>(this, "gbOrdemAbastecimento", Panel1, "Ordem Abastecimento");
    gbOrdemAbastecimento->SetVisible(false);
    LblResultadoSefaz = cria<ui::Label>(this, "LblResultadoSefaz", Panel1);
}

void TF_Nota_Entrada_Detalhe_Novo::MontaTransporte() {
    data::DataSource* ds = lista_ ? &lista_->DS_Nota_Entrada : nullptr;
    pnlPageControl2 = cria<ui::Panel>(this, "pnlPageControl2", this);
    PageControl2 = cria<ui::PageControl>(this, "PageControl2", pnlPageControl2);
    tsTransporte = cria<ui::TabSheet>(this, "tsTransporte", PageControl2, "Transporte");
    tsContabil = cria<ui::TabSheet>(this, "tsContabil", PageControl2, "Contábil");
    tsEnergia = cria<ui::TabSheet>(this, "tsEnergia", PageControl2, "Energia");
    // The transport page is made the current one explicitly, so the form does not open on the
    // accounting page or on the energy page, whose tab is hidden at the end of this method.
    PageControl2->SetActivePage(tsTransporte);
    pnlTransporte = cria<ui::Panel>(this, "pnlTransporte", tsTransporte);
    pnlTipoFrete = cria<ui::Panel>(this, "pnlTipoFrete", pnlTransporte);
    lblTipoFrete = cria<ui::Label>(this, "lblTipoFrete", pnlTipoFrete, "Modalidade Frete");
    cbTipoFrete = cria<ui::DBLookupComboBox>(this, "cbTipoFrete", pnlTipoFrete);
    // Two sources meet in this combo: the list source supplies the choices, and the data source is
    // the invoice row that receives the chosen CODIGO in TIPO_FRETE. Mixing them up would write to
    // the look-up query instead of the invoice.
    cbTipoFrete->SetListSource(&DS_TipoFrete);
    cbTipoFrete->SetKeyField("CODIGO");
    cbTipoFrete->SetListField("DESCRICAO");
    cbTipoFrete->SetDataSource(ds);
    cbTipoFrete->SetDataField("TIPO_FRETE");
    pnlModalidade = cria<ui::Panel>(this, "pnlModalidade", pnlTransporte);
    lblModalidade = cria<ui::Label>(this, "lblModalidade", pnlModalidade, "Modalidade Transporte");
    edtModalidade = campoDados(this, "edtModalidade", pnlModalidade, ds, "CODIGO_MODALIDADE_TRANSPORTE");
    // The exit goes through SaidaModalidade, which calls an installed hook. Until there is one,
    // leaving the field does nothing.
    edtModalidade->OnExit = [this](ui::Component*) { SaidaModalidade(); };
    btnModalidade = cria<ui::SpeedButton>(this, "btnModalidade", pnlModalidade);
    txtModalidade = textoDados(this, "txtModalidade", pnlModalidade, ds, "DESCRICAO_MODALIDADE_TRANSP");
    lblTransportadora = cria<ui::Label>(this, "lblTransportadora", pnlTransporte, "Transportadora");
    edtTransportadora = campoDados(this, "edtTransportadora", pnlTransporte, ds, "SEQUENCIAL_TRANSPORTADORA");
    btnTransportadora = cria<ui::SpeedButton>(this, "btnTransportadora", pnlTransporte);
    // On the list's row, RAZAO_SOCIAL without a suffix is the carrier's name; the supplier, the
    // customer and the company have their own suffixed fields. Binding another party's text to it
    // would show the carrier.
    txtTransportadora = textoDados(this, "txtTransportadora", pnlTransporte, ds, "RAZAO_SOCIAL");
    lblPlaca = cria<ui::Label>(this, "lblPlaca", pnlTransporte, "Placa Veículo / UF");
    edtPlaca = campoDados(this, "edtPlaca", pnlTransporte, ds, "PLACA_VEICULO");
    edtUFPlaca = campoDados(this, "edtUFPlaca", pnlTransporte, ds, "UF_PLACA");
    lblCidadeOrigem = cria<ui::Label>(this, "lblCidadeOrigem", pnlTransporte, "Município Origem");
    // The code is typed here and stored in ORIGEM_FRETE, while the text beside it shows
    // CID_ORIG_DESC. The destination below pairs DESTINO_FRETE with CID_DEST_DESC in the same way.
    edtCidadeOrigem = campoDados(this, "edtCidadeOrigem", pnlTransporte, ds, "ORIGEM_FRETE");
    btnCidadeOrigem = cria<ui::SpeedButton>(this, "btnCidadeOrigem", pnlTransporte);
    txtCidadeOrigem = textoDados(this, "txtCidadeOrigem", pnlTransporte, ds, "CID_ORIG_DESC");
    lblCidadeDestino = cria<ui::Label>(this, "lblCidadeDestino", pnlTransporte, "Município Destino");
    edtCidadeDestino = campoDados(this, "edtCidadeDestino", pnlTransporte, ds, "DESTINO_FRETE");
    btnCidadeDestino = cria<ui::SpeedButton>(this, "btnCidadeDestino", pnlTransporte);
    txtCidadeDestino = textoDados(this, "txtCidadeDestino", pnlTransporte, ds, "CID_DEST_DESC");
    pnlVolumes = cria<ui::Panel>(this, "pnlVolumes", pnlTransporte);
    lblEspecieVolumes = cria<ui::Label>(this, "lblEspecieVolumes", pnlVolumes, "Espécie Volumes");
    edtEspecieVolumes = campoDados(this, "edtEspecieVolumes", pnlVolumes, ds, "ESPECIE_VOLUMES");
    lblQuantidadeVolumes = cria<ui::Label>(this, "lblQuantidadeVolumes", pnlVolumes, "Quantidade Volumes");
    edtQuantidadeVolumes = campoDados(this, "edtQuantidadeVolumes", pnlVolumes, ds, "QUANTIDADE_VOLUMES");
    pnlEnergia = cria<ui::Panel>(this, "pnlEnergia", tsEnergia);
    // A utility bill's connection type and voltage group, chosen by description, kept by code.
    const struct {
        // A reference to the form's own pointer: assigning it in the loop sets cmbTipoLigacao or
        // cmbGrupoTensao itself, even though the table is const.
        ui::DBLookupComboBox*& combo;
        const char* nome;
        const char* rotulo;
        const char* legenda;
        data::DataSource& lista;
        data::Query& consulta;
        const char* campo;
    } energia[] = {
        {cmbTipoLigacao, "cmbTipoLigacao", "lblTipoLigacao", "Tipo Ligação", DS_TipoLigacao, qryTipoLigacao, "CODIGO_TIPO_LIGACAO"},
        {cmbGrupoTensao, "cmbGrupoTensao", "lblGrupoTensao", "Grupo Tensão", DS_GrupoTensao, qryGrupoTensao, "CODIGO_GRUPO_TENSAO"},
    };
    // For the first row this makes a "Tipo Ligação" label and a combo that lists qryTipoLigacao
    // through DS_TipoLigacao, shows DESCRICAO and stores CODIGO in the invoice's
    // CODIGO_TIPO_LIGACAO. The list sources are tied to their queries here, not in MontaSql, so
    // another combo of this kind needs just a row in the table.
    for (const auto& e : energia) {
        cria<ui::Label>(this, e.rotulo, pnlEnergia, e.legenda);
        e.lista.SetDataSet(&e.consulta);
        e.combo = cria<ui::DBLookupComboBox>(this, e.nome, pnlEnergia);
        e.combo->SetListSource(&e.lista);
        e.combo->SetKeyField("CODIGO");
        e.combo->SetListField("DESCRICAO");
        e.combo->SetDataSource(ds);
        e.combo->SetDataField(e.campo);
    }
    // The page and its combos exist from the start and just the tab is hidden, so code may use the
    // combos without first checking what kind of invoice it is.
    tsEnergia->TabVisible = false;
}

void TF_Nota_Entrada_Detalhe_Novo::MontaAbas() {
    PageControl1 = cria<ui::PageControl>(this, "PageControl1", this);
    PageControl1->OnChange = [this](ui::Component* s) { PageControl1Change(s); };
    // Creates the tabs of the invoice and fills in the pointers passed to it. It has to come
    // before the rest of this method, which uses those tabs as parents.
    CriaAbasNota(this, PageControl1, *this, TabSheetImpostos, TabSheetFrete, TabSheetEquipamento, TabInvoice,
                 tsDocumentosRelacionados);
    // The items tab is the starting page, and it is chosen before the optional tabs are hidden.
    // MostraAbaItens comes back to the same page later.
    PageControl1->SetActivePage(TabSheetItens);
    // Tabs of categories that ask for them.
    for (ui::TabSheet* t : {TabSheetFrete, TabSheetEquipamento, TabInvoice, tsDocumentosRelacionados}) t->TabVisible = false;

    Panel7 = cria<ui::Panel>(this, "Panel7", TabSheetItens);
    gbPesquisaItem = cria<ui::GroupBox>(this, "gbPesquisaItem", Panel7, "Pesquisa");
    cbCampoPesq = cria<ui::ComboBox>(this, "cbCampoPesq", gbPesquisaItem);
    // The drop-down style allows no free text, so the search is by one of the two entries. Index 0
    // is the code and 1 the description; code that reads the index depends on that order.
    cbCampoPesq->Style = ui::csDropDownList;
    cbCampoPesq->Items = {"Código", "Descrição"};
    cbCampoPesq->SetItemIndex(0);
    edtPesq = cria<ui::Edit>(this, "edtPesq", gbPesquisaItem);
    edtPesq->TabStop = true;
    grdItens = grade(this, "grdItens", TabSheetItens, &DS_Item_Entrada_, ColunasGradeItens());
    // The position in this list is the band number used in ColunasGradeItens: "ICMS" stands third,
    // index 2, and holds the columns marked 2. The empty title at index 1 belongs to the item's
    // general figures. Change both lists together.
    grdItens->Bands = {"Produto", "", "ICMS", "ST", "IPI", "DIFAL", "PIS/PASEP", "COFINS"};
    Panel8 = cria<ui::Panel>(this, "Panel8", TabSheetItens);
    b_add_item = cria<ui::SpeedButton>(this, "b_add_item", Panel8, "Adiciona");
    b_modifica_item = cria<ui::SpeedButton>(this, "b_modifica_item", Panel8, "Modifica");
    b_exclui_item = cria<ui::SpeedButton>(this, "b_exclui_item", Panel8, "Exclui");

    GrIcmsIpi = cria<ui::GroupBox>(this, "GrIcmsIpi", TabSheetImpostos, "ICMS/IPI/PIS/COFINS/ISS");
    cria<ui::Label>(this, "lblNatureza", GrIcmsIpi, "Natureza de Operação");
    // A combo box in spite of its name: it takes the operation nature by typing or choosing. Its
    // exit and key handlers and the search button next to it lead back to this form.
    Edit1 = cria<ui::ComboBox>(this, "Edit1", GrIcmsIpi);
    Edit1->TabStop = true;
    Edit1->Color_ = ui::clWindow;
    Edit1->OnExit = [this](ui::Component* s) { Edit1Exit(s); };
    Edit1->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { Edit1KeyDown(s, k, sh); };
    SpeedButton1 = cria<ui::SpeedButton>(this, "SpeedButton1", GrIcmsIpi);
    SpeedButton1->OnClick = [this](ui::Component* s) { SpeedButton1Click(s); };
    Label32 = cria<ui::Label>(this, "Label32", GrIcmsIpi);
    // The component's name is b_gera_tributacao while the member is btnProcessar; a search by
    // component name has to use the former. It starts disabled, so the processing cannot be run
    // before other code allows it.
    btnProcessar = cria<ui::Button>(this, "b_gera_tributacao", GrIcmsIpi, "Processar");
    btnProcessar->SetEnabled(false);
    grdTributacao = grade(this, "grdTributacao", GrIcmsIpi, &DS_Grid_Tributacao,
                          {{"CFOP", "CODIGO_NATUREZA_OPERACAO"}, {"Base", "BASE_CALCULO"}, {"Alíquota", "ALIQUOTA"},
                           {"Creditado", "VALOR_CREDITADO"}});
    Panel13 = cria<ui::Panel>(this, "Panel13", GrIcmsIpi);
    b_adiciona_tributacao = cria<ui::SpeedButton>(this, "b_adiciona_tributacao", Panel13, "Adiciona");
    b_exclui_tributacao = cria<ui::SpeedButton>(this, "b_exclui_tributacao", Panel13, "Exclui");
    // Here too the names differ: the member GrOutros carries the component name GrOutrosImpostos.
    GrOutros = cria<ui::GroupBox>(this, "GrOutrosImpostos", TabSheetImpostos, " Outros Impostos ");
    grdOutraTributacao = grade(this, "grdOutraTributacao", GrOutros, &DS_Outra_Tributacao, {{"Origem", "ORIGEM"}});
    Panel12 = cria<ui::Panel>(this, "Panel12", GrOutros);
    b_add_tributacao = cria<ui::SpeedButton>(this, "b_add_tributacao", Panel12, "Adiciona");
    b_modifica_tributacao = cria<ui::SpeedButton>(this, "b_modifica_tributacao", Panel12, "Modifica");
    b_del_tributacao = cria<ui::SpeedButton>(this, "b_del_tributacao", Panel12, "Exclui");

    panelFrete = cria<ui::Panel>(this, "panelFrete", TabSheetFrete);
    grdFrete = grade(this, "grdFrete", TabSheetFrete, &DS_Frete_Nota, {{"Nota", "SEQUENCIAL_NOTA_FRETE"}});

    // The payable titles and the financial distribution share this tab. The titles sit directly on
    // it, while the distribution has a group box of its own, which FormCreate sizes to half the
    // tab.
    grdTitulos = grade(this, "grdTitulos", TabSheetCusto, &DS_Titulo_Pagar,
                       {{"Título", "NUMERO_TITULO"}, {"Vencimento", "DATA_VENCIMENTO"}, {"Valor", "VALOR"}});
    b_add_vencimento = cria<ui::SpeedButton>(this, "b_add_vencimento", TabSheetCusto, "Adiciona");
    b_modifica_vencimento = cria<ui::SpeedButton>(this, "b_modifica_vencimento", TabSheetCusto, "Modifica");
    b_exclui_vencimento = cria<ui::SpeedButton>(this, "b_exclui_vencimento", TabSheetCusto, "Exclui");
    GrCusto = cria<ui::GroupBox>(this, "GrCusto", TabSheetCusto, " Distribuição Financeira ");
    pnlCustoTopo = cria<ui::Panel>(this, "pnlCustoTopo", GrCusto);
    L_Empenho = cria<ui::Label>(this, "L_Empenho", pnlCustoTopo, "Empenho");
    pnlCusto = cria<ui::Panel>(this, "pnlCusto", GrCusto);
    // Three columns are headed "Cód."; each stands before the description it belongs to:
    // commitment, cost object, account. The account's code comes from the column CONTA, not from a
    // CODIGO_ field like the other two.
    grdCusto = grade(this, "grdCusto", GrCusto, &DS_DistribuicaoCusto,
                     {{"Cód.", "CODIGO_EMPENHO"}, {"Emprenho", "DESCRICAO_EMPENHO"}, {"Cód.", "CODIGO_OBJETO_CUSTO"},
                      {"Objeto Custo", "DESCRICAO_OBJETO_CUSTO"}, {"Cód.", "CONTA"},
                      {"Conta Contábil", "DESCRICAO_CONTA_CONTABIL"}, {"Valor", "VALOR"}});
    b_add_custo = cria<ui::SpeedButton>(this, "b_add_custo", pnlCusto, "Adiciona");
    b_modifica_custo = cria<ui::SpeedButton>(this, "b_modifica_custo", pnlCusto, "Modifica");
    b_exclui_custo = cria<ui::SpeedButton>(this, "b_exclui_custo", pnlCusto, "Exclui");

    // The grid is named view_HistoricoEquip for look-ups by component name, while code in this
    // class uses grdEquipamento. The related-documents and attachments grids below follow the same
    // split.
    grdEquipamento = grade(this, "view_HistoricoEquip", TabSheetEquipamento, &DS_HistoricoEquip, {{"Histórico", "ID_HISTORICO_EQUIPAMENTO"}});
    Panel26 = cria<ui::Panel>(this, "Panel26", TabInvoice);
    grdInvoice = grade(this, "grdInvoice", TabInvoice, &DS_NotaEntradaInvoice, {{"Valor", "VALOR"}});
    Panel22 = cria<ui::Panel>(this, "Panel22", tsDocumentosRelacionados);
    cbTipoDocRelacionado = cria<ui::ComboBox>(this, "cbTipoDocRelacionado", Panel22);
    chkRateioManual = cria<ui::CheckBox>(this, "chkRateioManual", Panel22, "Rateio Manual");
    grdDocumentos = grade(this, "view_DocRelacionados", tsDocumentosRelacionados, &DS_DocumentosRelacionados,
                          {{"Tipo", "TIPO"}, {"Nota Entrada", "NOTA_ENTRADA_RELACIONADA"}, {"Nota Saída", "NOTA_SAIDA_RELACIONADA"}});
    grdAnexos = grade(this, "view_Anexos", tabAnexos, &DS_NotaEntradaAnexos, {{"Tipo", "TIPO"}});
    b_add_anexo = cria<ui::SpeedButton>(this, "B_AdicionaAnexos", tabAnexos, "Adiciona");
    b_modifica_anexo = cria<ui::SpeedButton>(this, "B_ModificaAnexos", tabAnexos, "Modifica");
    b_exclui_anexo = cria<ui::SpeedButton>(this, "B_ExcluiAnexos", tabAnexos, "Exclui");

    // A second page control nested in the conference tab, opening on the invoice's own
    // divergences. Its current page is independent of PageControl1, so bringing a divergence to
    // view takes both: the outer tab and the inner page.
    pgcConferencia = cria<ui::PageControl>(this, "pgcConferencia", TabSheetConferencia);
    tbsDivergenciaNota = cria<ui::TabSheet>(this, "tbsDivergenciaNota", pgcConferencia, "Divergências Nota");
    tbsDivergenciaCompra = cria<ui::TabSheet>(this, "tbsDivergenciaCompra", pgcConferencia, "Divergências Compra");
    tbsDivergenciaResolvida = cria<ui::TabSheet>(this, "tbsDivergenciaResolvida", pgcConferencia, "Divergências Resolvidas");
    pgcConferencia->SetActivePage(tbsDivergenciaNota);
    // The release of the divergences sits with the invoice's divergences, the send for analysis with the
    // purchase ones.
    b_baixar = cria<BotaoConferencia>(this, "b_baixar", tbsDivergenciaNota, "Baixar Divergências");
    b_reabrir = cria<BotaoConferencia>(this, "b_reabrir", tbsDivergenciaNota, "Reabrir Divergências");
    // Releasing is offered first; reopening stays off, since it makes sense only after a release.
    b_reabrir->SetEnabled(false);
    b_EnviarAnalise = cria<ui::Button>(this, "b_EnviarAnalise", tbsDivergenciaCompra, "Enviar para Análise");
    view_Conferencia = grade(this, "view_Conferencia", tbsDivergenciaCompra, &DS_Compra,
                             {{"Ordem", "NUMERO_ORDEM_COMPRA"}, {"Produto", "CODIGO_MATERIAL"}});
    gbRecepcaoFisica = cria<ui::GroupBox>(this, "gbRecepcaoFisica", tbsDivergenciaNota, "Recepção Física");
    gbRecepcaoFisica->SetVisible(false);
    // Both grids are created without a data source, and the box around them is hidden. Whoever
    // shows the box must also bind them, or they stay empty.
    view_RecepcaoFisica = grade(this, "view_RecepcaoFisica", gbRecepcaoFisica, nullptr, {{"Produto", "CODIGO_MATERIAL"}});
    view_RecepcaoFisicaDet = grade(this, "view_RecepcaoFisicaDet", gbRecepcaoFisica, nullptr, {{"Produto", "CODIGO_MATERIAL"}});
}

void TF_Nota_Entrada_Detalhe_Novo::FormCreate(ui::Component* Sender) {
    // The base handling comes first, then the sub-forms, then the event wiring, then the labels.
    // The wiring follows the sub-forms so that handlers can rely on them, and the labels follow
    // the wiring so that they cover controls added until then.
    TF_DetailGrid2::FormCreate(Sender);
    LblResultadoSefaz->SetCaption("");
    // The sub-forms are made along with the header and kept until FormDestroy, not created at each
    // use. Their factories may look the header up through the global pointer, which the
    // constructor has already set by now. Where no factory is installed, the result is an empty
    // form, not null, so the pointer can be used either way.
    F_Nota_Entrada_Frete_Novo = CriaSubformulario("TF_Nota_Entrada_Frete_Novo", "Rateio de Frete");
    F_Nota_Entrada_Detalhe_Ordem_Novo = CriaSubformulario("TF_Nota_Entrada_Detalhe_Ordem_Novo", "Detalhes Ordem Compra");
    // The item form comes from its own function, which receives this header by reference, and it
    // is held by a smart pointer. FormDestroy therefore resets it instead of calling Free.
    F_Nota_Entrada_Detalhe_Item_Novo = CriaFormularioItem(*this);
    F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo =
        CriaSubformulario("TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", "Detalhes Imposto");
    // Created directly, because its class is known to this unit; the others go through the
    // class-name registry. It is freed with them all the same.
    F_Consulta_Divergencia_Detalhe_Novo = ui::createForm<TF_Consulta_Divergencia_Detalhe_Novo>(nullptr);
    F_Nota_Entrada_Detalhe_Custo_Novo =
        CriaSubformulario("TF_Nota_Entrada_Detalhe_Custo_Novo", "Detalhes Distribuição Financeira");
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo =
        CriaSubformulario("TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo", "Detalhes Histórico do Equipamento");
    F_Nota_Entrada_Detalhe_Tributacao_Novo =
        CriaSubformulario("TF_Nota_Entrada_Detalhe_Tributacao_Novo", "Nota Entrada Tributação Detalhe ");
    F_Nota_Entrada_Detalhe_Anexos_Novo = CriaSubformulario("TF_Nota_Entrada_Detalhe_Anexos_Novo", "Detalhes Anexos");
    tamanho_form = 0;
    codigo_fornecedor_pesquisa_lupa = 0;
    // Half of the tab as it stands at creation, in whole pixels: a height of 401 gives 200. The
    // titles keep the other half.
    GrCusto->Height = TabSheetCusto->Height / 2;
    // From here the handlers not set in the Monta methods are attached, one call per area. An
    // event can hold one handler, so an assignment made in these calls replaces one made earlier.
    LigaEventosItens();
    LigaEventosCampos();
    LigaEventosFinanceiro();
    LigaEventosFechamento();
    LigaEventosDocumentos();
    LigaMenusGrades();
    shell::forms::ligaRotulos(*this);
    // The supplier's CNPJ and name (and the placeholders laid over the code and the CNPJ), the category's
    // name, the plate's state and the item search have no label of their own beside the one the first
    // field of their row takes.
    const std::pair<ui::Control*, const char*> semRotulo[] = {
        {edtCNPJFornecedor, "CNPJ"},       {edtRazaoSocial, "Razão Social"}, {edtNomeCategoria, "Nome Categoria"},
        {edtUFPlaca, "UF Placa"},          {edtPesq, "Pesquisa"},            {cbCampoPesq, "Pesquisar por"},
        {edtCodTransparente, "Código Fornecedor"}, {edtCNPJTransparente, "CNPJ Fornecedor"}};
    // Each label is named after its control, so the item search gets lbl_edtPesq. The loop reads
    // the name of every control in the table, so each must exist by now, including the two overlay
    // edits, which the Monta methods do not create.
    for (auto [campo, caption] : semRotulo) shell::forms::rotulo(this, "lbl_" + campo->Name(), campo, caption);
}

void TF_Nota_Entrada_Detalhe_Novo::FormDestroy(ui::Component*) {
    // Raised before anything is freed, so the destructor sees that this handling has run and does
    // not start it again.
    destruido_ = true;
    // These forms were created without an owner, so nothing else would free them. The table holds
    // the addresses of the members, which lets the loop set each one to null as well, and a late
    // use finds null instead of a freed form. The null check covers a creation that stopped
    // halfway.
    for (ui::Form** f : {&F_Nota_Entrada_Frete_Novo, &F_Nota_Entrada_Detalhe_Ordem_Novo,
                         &F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo, &F_Consulta_Divergencia_Detalhe_Novo,
                         &F_Nota_Entrada_Detalhe_Custo_Novo, &F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo,
                         &F_Nota_Entrada_Detalhe_Tributacao_Novo, &F_Nota_Entrada_Detalhe_Anexos_Novo}) {
        if (*f) (*f)->Free();
        *f = nullptr;
    }
    F_Nota_Entrada_Detalhe_Item_Novo.reset();
    TimerSefaz->SetEnabled(false);
}

// New: the company (with its look-up) and the category open for typing.
void TF_Nota_Entrada_Detalhe_Novo::PreparaNovo() {
    // Undoes the locks that PreparaAltera and BloqueiaCategoriaEmpresa may have left on the same
    // controls. The search buttons are switched with their edits, since an open button beside a
    // locked edit would still let the value change. The party edits are left as they are; the
    // caller picks supplier or customer separately.
    for (ui::Control* c : std::initializer_list<ui::Control*>{edtEmpresa, b_empresa, DBEdit28, b_categoria}) c->SetEnabled(true);
    edtEmpresa->ReadOnly = false;
    // Puts back the normal background after the clMenu that PreparaAltera uses to mark the company
    // as locked.
    edtEmpresa->Color_ = ui::clWindow;
}

// A return invoice comes from a customer, so devolucao true selects type 1 and false selects 0.
// The company of an existing invoice is locked, edit and button alike, and greyed. The category is
// not touched here; BloqueiaCategoriaEmpresa deals with it.
void TF_Nota_Entrada_Detalhe_Novo::PreparaAltera(bool devolucao) {
    HabilitaFornecedorOuCliente(devolucao ? 1 : 0);
    edtEmpresa->SetEnabled(false);
    b_empresa->SetEnabled(false);
    edtEmpresa->Color_ = ui::clMenu;
}

// The party edits show the supplier (0) or the customer (1) of the invoice.
void TF_Nota_Entrada_Detalhe_Novo::HabilitaFornecedorOuCliente(int Tipo) {
    // A value other than 1 counts as supplier. The caption and the three fields change together;
    // leaving one out would show, say, a customer's code beside a supplier's name. What changes is
    // the binding, not the data: the invoice keeps its values in both sets of fields.
    const bool cliente = Tipo == 1;
    lblFornecedor->SetCaption(cliente ? "Cliente" : "Fornecedor");
    edtCodigoFornecedor->SetDataField(cliente ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR");
    edtCNPJFornecedor->SetDataField(cliente ? "CGC_CLIENTE" : "CGC_FORNECEDOR");
    edtRazaoSocial->SetDataField(cliente ? "RAZAO_SOCIAL_CLIENTE" : "RAZAO_SOCIAL_FORNECEDOR");
}

void TF_Nota_Entrada_Detalhe_Novo::BloqueiaCategoriaEmpresa(bool categoria, bool empresa) {
    // A flag of true locks the edit with its search button, and false leaves the pair as it is.
    // Nothing is unlocked here, so calling it with false does not reopen a field; PreparaNovo does
    // that.
    if (categoria) TravaCampoCabecalho(DBEdit28, b_categoria);
    if (empresa) TravaCampoCabecalho(edtEmpresa, b_empresa);
}

shell::ContaContabil TF_Nota_Entrada_Detalhe_Novo::verifica_conta_contabil(const db::Value& codigo_empenho) {
    // With no current invoice the company is passed as null instead of reading a field from a
    // missing record.
    const data::Variant empresa = RegistroAtual() ? Registro().FieldByName("CODIGO_EMPRESA").Value() : data::Variant();
    // Closed first, so that the new parameters take effect when it is opened again; an open query
    // would go on showing the previous commitment's account.
    Q_ContaContabil.Close();
    // A null commitment stays null in the parameter. Turning it into a number would search for
    // commitment 0 instead.
    Q_ContaContabil.ParamByName("CODIGO_EMPENHO").SetValue(codigo_empenho.isNull() ? data::Variant()
                                                                                   : data::Variant(codigo_empenho.asDouble()));
    Q_ContaContabil.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
    Q_ContaContabil.Open();
    // The account is obtained twice for two kinds of reader: the query opened above stays open for
    // code that reads its fields, and this call returns the same look-up as a plain value. Both
    // use the same commitment, company and session, so the parameters of the two must be changed
    // together.
    const shell::ContaContabil conta = shell::LeContaContabil(Q_ContaContabil.Session(), codigo_empenho, valorDe(empresa));
    // The invoice's own rule is applied only to an account that was found. Otherwise this step is
    // skipped, and the caller learns of it from encontrada in the result.
    if (conta.encontrada) AplicaContaContabilNota(conta);
    return conta;
}

int TF_Nota_Entrada_Detalhe_Novo::QuantidadeOrdensCompraAnimais() const {
    // A query that was never opened counts as no orders, so the save checks can ask at any time
    // without opening it.
    return qryOrdCompAnimais.Active() ? qryOrdCompAnimais.RecordCount() : 0;
}

void TF_Nota_Entrada_Detalhe_Novo::Foca(const std::string& controle) {
    // Translates the name used by the save checks into one of these four controls. A null result,
    // or a control that cannot take the focus because it is hidden or disabled, is passed over
    // without an error, so a check can name a field that the current category does not show.
    ui::Control* c = CampoAFocar(controle, edtModelo, edtChaveAcesso, edtSerie, edtCodigoFornecedor);
    if (c && c->CanFocus()) c->SetFocus();
}

void TF_Nota_Entrada_Detalhe_Novo::MostraAbaItens() { PageControl1->SetActivePage(TabSheetItens); }

// Gives shared rules access to a few of the header's queries by name, so they need not know this
// class. The names are matched exactly. Another name throws at once, so a misspelling shows up at
// the call; a query that rules should reach must be added here.
data::Query& TF_Nota_Entrada_Detalhe_Novo::Consulta(const std::string& nome) {
    if (nome == "Q_BO") return Q_BO;
    if (nome == "Q_Ordem_Compra_Entregue") return Q_Ordem_Compra_Entregue;
    if (nome == "Q_ItemPedidoBO") return Q_ItemPedidoBO;
    if (nome == "Q_Total_Custo") return Q_Total_Custo;
    if (nome == "Q_VerificaNotasReferenciadas") return Q_VerificaNotasReferenciadas;
    throw std::invalid_argument("TF_Nota_Entrada_Detalhe_Novo não tem a consulta " + nome);
}

// The two settings belong to the list. Without one, they read as 0 and as an empty text, so rules
// asking for them need not check for the list themselves.
int TF_Nota_Entrada_Detalhe_Novo::UtilizaNfe() const { return lista_ ? lista_->utiliza_nfe : 0; }
std::string TF_Nota_Entrada_Detalhe_Novo::CalculoFaturamento() const { return lista_ ? lista_->vCalculoFaturamento : ""; }
void TF_Nota_Entrada_Detalhe_Novo::ExibeChaveAcesso() {
    // The four methods from here on pass through Ganchos, a set of callbacks that other areas
    // fill. One left empty makes the call do nothing, so the header works before its areas are
    // connected. Each callback receives the header itself and reads or changes it directly.
    if (Ganchos.ExibeChaveAcesso) Ganchos.ExibeChaveAcesso(*this);
}
void TF_Nota_Entrada_Detalhe_Novo::ExibeDadosEnergia() {
    if (Ganchos.ExibeDadosEnergia) Ganchos.ExibeDadosEnergia(*this);
}
void TF_Nota_Entrada_Detalhe_Novo::SaidaModalidade() {
    // Reached from the exit event of edtModalidade, set in MontaTransporte. The hook is looked up
    // at each exit, so one installed after the form was built still takes effect.
    if (Ganchos.SaidaModalidade) Ganchos.SaidaModalidade(*this);
}
void TF_Nota_Entrada_Detalhe_Novo::AtualizaPainelChave() {
    if (Ganchos.AtualizaPainelChave) Ganchos.AtualizaPainelChave(*this);
}

// Has the signature of FabricaCabecalho, so it can be installed as the list's factory. The owner
// is passed on so that the constructor can recognize the list form. The caller holds the form
// through the interface, whose virtual destructor leads to this class's own; that is the path on
// which the destructor runs the destroy handling itself.
std::unique_ptr<CabecalhoNotaEntrada> CriaCabecalhoNotaEntradaNovo(ui::Component* owner) {
    return std::unique_ptr<CabecalhoNotaEntrada>(ui::createForm<TF_Nota_Entrada_Detalhe_Novo>(owner));
}

}  // namespace invoices
