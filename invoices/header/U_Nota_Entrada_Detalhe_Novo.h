#pragma once
// The invoice header form: the record form of one incoming invoice on the list's own dataset. It
// prepares the screen for a new, an open or a finished invoice, loads each tab when it is shown, saves
// through the record base with the stock-reclassification webhook as its commit hook, and applies the
// entry category and checks the nature of operation. The themes of other screens' areas reach it
// through hooks that stay plain until those areas fill them.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "invoices/header/CabecalhoNotaEntrada.h"
#include "invoices/rules/EventosCabecalho.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/rules/MembrosCabecalho.h"
#include "invoices/rules/MotorCategoria.h"
#include "invoices/sefaz/VerificadorChaveSefaz.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBText.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/UserAgent.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Wiring.h"
#include "shell/forms/C_DetailGrid2.h"

namespace invoices {

class TF_Nota_Entrada_Novo;
class TF_Nota_Entrada_Detalhe_Novo;
class TF_Nota_Entrada_Detalhe_Custo_Novo;

// The release buttons of the conference tab are of a button class no other control of the header
// shares: the approval workflow locks and frees "the buttons of the release's class" by that class.
class BotaoConferencia : public ui::Button {
public:
    using ui::Button::Button;
    std::string ClassName() const override { return "TBitBtn"; }
};

// What the header's other themes do at the points of its life cycle. Each is empty (nothing done)
// until the area that builds the theme installs it on the form.
struct GanchosCabecalho {
    using Acao = std::function<void(TF_Nota_Entrada_Detalhe_Novo&)>;
    // Closing: the divergence validation a save runs first (Verifica_Divergencia, which sets SITUACAO
    // to D, V or F), and the closing / reopening of the closing button.
    Acao Verifica_Divergencia, ConfereNota;
    // Access key and energy data of the document, the tax-authority key panel.
    Acao ExibeChaveAcesso, ExibeDadosEnergia, PreparaPainelChave, AtualizaPainelChave;
    // The modality edit's exit, the parties' overlay, the rural property, the contract instalment's exit.
    Acao SaidaModalidade, AlternaCamposTransparentes, VerificaPropriedadeRural, SaidaParcelaContrato;
    // Invoice-level tax lines, conference layout, approval workflow, payables buttons, order history.
    Acao GeraTributacao, LayoutConferencia, verificaWorkflow, controlaBotoesTitulosPagar, AtualizaBotaoHistoricoOC;
    // The invoice's occurrence bulletins have a card-paid sale order.
    std::function<bool(TF_Nota_Entrada_Detalhe_Novo&)> BoletimPedidoCartao;
    // Each member by name and whether installed.
    std::vector<ui::wiring::Hook> Membros() const {
        return {
            {"Verifica_Divergencia", bool(Verifica_Divergencia), false},
            {"ConfereNota", bool(ConfereNota), false},
            {"ExibeChaveAcesso", bool(ExibeChaveAcesso), false},
            {"ExibeDadosEnergia", bool(ExibeDadosEnergia), false},
            {"PreparaPainelChave", bool(PreparaPainelChave), false},
            {"AtualizaPainelChave", bool(AtualizaPainelChave), false},
            {"SaidaModalidade", bool(SaidaModalidade), false},
            {"AlternaCamposTransparentes", bool(AlternaCamposTransparentes), false},
            {"VerificaPropriedadeRural", bool(VerificaPropriedadeRural), false},
            {"SaidaParcelaContrato", bool(SaidaParcelaContrato), false},
            {"GeraTributacao", bool(GeraTributacao), false},
            {"LayoutConferencia", bool(LayoutConferencia), false},
            {"verificaWorkflow", bool(verificaWorkflow), false},
            {"controlaBotoesTitulosPagar", bool(controlaBotoesTitulosPagar), false},
            {"AtualizaBotaoHistoricoOC", bool(AtualizaBotaoHistoricoOC), false},
            {"BoletimPedidoCartao", bool(BoletimPedidoCartao), false},
        };
    }
};

class TF_Nota_Entrada_Detalhe_Novo : public shell::forms::TF_DetailGrid2,
                                     public CabecalhoNotaEntrada,
                                     public CabecalhoItemEntrada,
                                     public CabecalhoCategoria,
                                     public MembrosCabecalhoNota,
                                     public EventosCabecalhoNota<TF_Nota_Entrada_Detalhe_Novo>,
                                     public ui::wiring::DeclaresHooks {
public:
    // owner: the incoming-invoice list, whose DS_Nota_Entrada the data controls are bound to.
    explicit TF_Nota_Entrada_Detalhe_Novo(ui::Component* owner);
    ~TF_Nota_Entrada_Detalhe_Novo() override;
    std::vector<ui::wiring::Hook> Hooks() const override { return Ganchos.Membros(); }

    // Life cycle.
    void FormCreate(ui::Component* Sender);
    void FormShow(ui::Component* Sender);
    void FormClose(ui::Component* Sender, ui::CloseAction& Action);
    void FormDestroy(ui::Component* Sender);
    void B_NovoClick(ui::Component* Sender);
    void B_GravaClick(ui::Component* Sender);
    void PageControl1Change(ui::Component* Sender);
    void ativaDesativaTela(bool status);
    void habilitaDesabilitaCampos();
    void habilitaEdicaoNota(bool Habilita);
    void exibePageControlInferior() override;
    void exibePlacaVeiculo(bool Exibe);
    void enviaReclassificacaoWebhook(bool Exclusao);
    bool possuiItemEntradaComposto(double SequencialNota);
    // The save: a number the category gave a new own-issue return is taken again under the lock.
    void Grava() override;

    // Entry category and nature of operation.
    void b_categoriaClick(ui::Component* Sender);
    void DBEdit28KeyDown(ui::Component* Sender, int& Key, unsigned Shift);
    void DBEdit28Exit(ui::Component* Sender);
    void AplicaModalidadeCategoria();
    void BloqueiaTransporte();
    void LiberaTransporte();
    void SpeedButton1Click(ui::Component* Sender);
    void Edit1KeyDown(ui::Component* Sender, int& Key, unsigned Shift);
    void Edit1Exit(ui::Component* Sender);

    // Items, totals and apportionment, tax lines, export invoices.
    void LigaEventosItens();
    void b_add_itemClick(ui::Component* Sender);
    void b_modifica_itemClick(ui::Component* Sender);
    void b_exclui_itemClick(ui::Component* Sender);
    void MarcaTodosItens(int Marca);
    int ContaItensSelecionados();
    bool existemItensCompostos();
    void atualizaDadosCustoMedioUnitario();
    void ExcluiTitulosDifal(double CodigoEmpresa, double SequencialNota);
    // The menus and double clicks of the header's grids click a button; soHabilitado: only while the
    // button is enabled.
    static void ClicaBotao(ui::Control* botao, bool soHabilitado);
    void Q_Item_EntradaAfterOpen(data::DataSet& DataSet);
    void Q_Item_EntradaAfterInsert(data::DataSet& DataSet);
    void Q_Item_EntradaAfterEdit(data::DataSet& DataSet);
    void Q_Item_EntradaBeforePost(data::DataSet& DataSet);
    void Q_Item_EntradaAfterPost(data::DataSet& DataSet);
    void Q_Item_EntradaBeforeDelete(data::DataSet& DataSet);
    void Q_Item_EntradaAfterDelete(data::DataSet& DataSet);
    void Q_Item_EntradaAfterScroll(data::DataSet& DataSet);
    void AtualizaValorNota();
    void RecalculaImpostoItens();
    void rateiaDescontoDespesaItens();
    void acertaDiferencaRateioItens(double Desconto, double Despesas, double SequencialNota);
    void verificaDivergenciaRateioItem();
    bool ItemComDivergenciaRateio();
    void b_gera_tributacaoClick(ui::Component* Sender);
    void AtualizaGradesTributacao();
    void b_adiciona_tributacaoClick(ui::Component* Sender);
    void b_exclui_tributacaoClick(ui::Component* Sender);
    void b_add_tributacaoClick(ui::Component* Sender);
    void b_modifica_tributacaoClick(ui::Component* Sender);
    void b_del_tributacaoClick(ui::Component* Sender);
    void GeraTributacaoNaAba();
    void Q_Grid_TributacaoBeforePost(data::DataSet& DataSet);
    void Q_Outra_TributacaoAfterInsert(data::DataSet& DataSet);
    void Q_Outra_TributacaoBeforePost(data::DataSet& DataSet);
    void Q_Outra_TributacaoAfterPost(data::DataSet& DataSet);
    void Q_Outra_TributacaoAfterScroll(data::DataSet& DataSet);
    void Q_NotaEntradaInvoiceAfterInsert(data::DataSet& DataSet);
    void Q_NotaEntradaInvoiceAfterPost(data::DataSet& DataSet);
    void Q_NotaEntradaInvoiceAfterDelete(data::DataSet& DataSet);
    // The search button of the "Número Invoice" column.
    void NUMERO_INVOICEButtonClick(ui::Component* Sender);
    // The grid's footer sum of the export-invoice lines, kept in valor_total_invoice.
    void SomaInvoices();
    void validaDadosImportacao();
    ui::SpeedButton *b_MarcarTodos = nullptr, *b_DesmarcarTodos = nullptr;
    ui::PopupMenu *PopupMenuItens = nullptr;
    // Header fields: document identity, parties, values, and the key's tax-authority status.
    void LigaEventosCampos();
    void LigaEventosChave();
    void LigaEventosFrete();
    void B_Adiciona_NotaClick(ui::Component* Sender);
    void B_Exclui_NotaClick(ui::Component* Sender);
    void Q_Frete_NotaBeforePost(data::DataSet& DataSet);
    void b_transportadoraClick(ui::Component* Sender);
    void b_NF_OrigemClick(ui::Component* Sender);
    void DBEdtModeloDocumentoExit(ui::Component* Sender);
    void DBEdit_ChaveAcessoNFeExit(ui::Component* Sender);
    void DBEdit3Exit(ui::Component* Sender);
    void DBDateEdit1Enter(ui::Component* Sender);
    void dbDataEmissaoEnter(ui::Component* Sender);
    void DBDateEdit1Exit(ui::Component* Sender);
    void DBEdit1Enter(ui::Component* Sender);
    void DBEdit1Exit(ui::Component* Sender);
    void DBEdtCNPJPessoaExit(ui::Component* Sender);
    void DBEdit1Change(ui::Component* Sender);
    void BuscaFornecedor();
    void BuscaCliente();
    // Code, state and name of the supplier chosen among those of the CNPJ; three Nulls on cancel.
    void EscolheFornecedorCNPJ(const std::string& cnpj, data::Variant& codigo, data::Variant& uf, data::Variant& nome);
    void PreencheTransportadoraEmitente();
    void AlternaCamposTransparentes();
    void VerificaPropriedadeRural();
    void ExibePropriedadeRural(bool Value);
    void b_empresaClick(ui::Component* Sender);
    void DBEdit5Exit(ui::Component* Sender);
    void DBEdit7Enter(ui::Component* Sender);
    void DBEdit7Exit(ui::Component* Sender);
    void DBEdit8Exit(ui::Component* Sender);
    void DBEdit9Exit(ui::Component* Sender);
    void DBEdit13Exit(ui::Component* Sender);
    void DBEdit17Exit(ui::Component* Sender);
    void DBEdit16Exit(ui::Component* Sender);
    void DBEdit23Exit(ui::Component* Sender);
    void DBEdit24Exit(ui::Component* Sender);
    void LigaPesquisasCampos();
    void b_fornecedorClick(ui::Component* Sender);
    void b_propriedadeClick(ui::Component* Sender);
    void b_moedaClick(ui::Component* Sender);
    void DBEdit31Exit(ui::Component* Sender);
    void b_solicitanteClick(ui::Component* Sender);
    void DBEdit11Exit(ui::Component* Sender);
    void btnCidadeOrigemClick(ui::Component* Sender);
    void btnCidadeDestinoClick(ui::Component* Sender);
    void SpeedButton7Click(ui::Component* Sender);
    bool consultaChaveAtiva();
    void exibeConsultaChaveAcesso();
    sefaz::ParametrosEdoc configuraServidorDocumentos();
    std::string retornaSituacaoNfe(double sequencial_nota);
    ui::DBEdit *edtPropriedade = nullptr, *edtRecepcao = nullptr, *edtEmpenho = nullptr, *edtObjetoCusto = nullptr;
    // What the currency, requester, commitment, cost-object, company and rural-property codes name, beside them.
    ui::DBText *txtIndice = nullptr, *txtSolicitante = nullptr, *txtEmpenho = nullptr, *txtObjetoCusto = nullptr,
               *txtEmpresa = nullptr, *txtPropriedade = nullptr;
    std::unique_ptr<sefaz::PainelChaveSefaz> PainelChave;
    std::unique_ptr<sefaz::VerificadorChaveSefaz> VerificadorChave;
    // The note's total and the items' share of discount and expenses (the items' theme installs them).
    GanchosCabecalho::Acao Valor_TotalCampos, RecalculaImpostoItensCampos;

    // CabecalhoNotaEntrada.
    ui::Form* Tela() override { return this; }
    bool Mostrando() const override { return Visible(); }
    void NovoRegistro(data::Query& MTable) override { TF_DetailGrid2::NovoRegistro(MTable); }
    void AlteraRegistro(data::Query& MTable) override { TF_DetailGrid2::AlteraRegistro(MTable); }
    void ExcluiRegistro(data::Query& MTable) override { TF_DetailGrid2::ExcluiRegistro(MTable); }
    void PreparaNovo() override;
    void PreparaAltera(bool devolucao) override;
    void HabilitaFornecedorOuCliente(int Tipo) override;
    void BloqueiaCategoriaEmpresa(bool categoria, bool empresa) override;
    std::string ErroChaveAcessoSefaz() const override { return ErroChaveAcessoSefaz_; }
    int vNFE_Produtor_Rural() const override { return vNFE_Produtor_Rural_; }
    int contrato_despesa() const override { return contrato_despesa_; }
    int plano_contas_unificado() const override { return plano_contas_unificado_; }
    shell::ContaContabil verifica_conta_contabil(const db::Value& codigo_empenho) override;
    bool valida_ordem_compra_animais() const override { return valida_ordem_compra_animais_; }
    int QuantidadeOrdensCompraAnimais() const override;
    std::string CaptionConferirNota() const override { return b_conferir_nota->Caption(); }
    std::string RotuloFornecedorCliente() const override { return lblFornecedor->Caption(); }
    // Read from the invoice the record stands on now, not remembered from the last one shown: the
    // import closes an invoice the header never showed.
    bool ChaveAcessoHabilitada() const override;
    void Foca(const std::string& controle) override;
    void MostraAbaItens() override;
    void b_conferir_notaClick(ui::Component* Sender) override;
    void MostraChaveValidaSefaz(bool visivel) override { imgChaveValidaSefaz->SetVisible(visivel); }
    ui::Image* imgChaveValidaSefaz = nullptr;

    // CabecalhoItemEntrada.
    data::Query& MainTable() override { return *TF_DetailGrid2::MainTable; }
    data::Query& Q_Item_Entrada() override { return Q_Item_Entrada_; }
    data::DataSource& DS_Item_Entrada() override { return DS_Item_Entrada_; }
    data::Query& Consulta(const std::string& nome) override;
    int& solicita_boletim_ocorrencia() override { return solicita_boletim_ocorrencia_; }
    int& Estoque() override { return Estoque_; }
    int& vInformarQtdeAuxMovEstoque() override { return vInformarQtdeAuxMovEstoque_; }
    int& vRealizaApontamentoRetornoNotaRemessa() override { return vRealizaApontamentoRetornoNotaRemessa_; }
    double& FsolicitarBoletimOcorrencia() override { return FsolicitarBoletimOcorrencia_; }
    std::string ValidaAlmoxarifado(double almoxarifado, double empresa, double material) override;
    bool Verifica_RateioItem() override;
    void BeforePostItemEntrada() override;

    // CabecalhoCategoria.
    // The record (the list's Q_Nota_Entrada); the record base's MainTable under another name.
    data::Query& Registro() const override { return *TF_DetailGrid2::MainTable; }
    FlagsCategoria& Flags() override { return *this; }
    data::Query& ParametrosEmpresa() override { return Q_Parametros; }
    data::Query& EspecieSerieModelo() override { return Q_EspecieSerie; }
    data::Query& ModalidadeDaCategoria() override { return Q_ModalidadeTransporte; }
    data::Query& TiposDeFrete() override { return Q_TipoFrete; }
    data::Query& EstadosDestino() override { return Q_Estado; }
    // Closes the query, binds the invoice's key and the other values its text names, and opens it.
    void ReabreDaNota(data::Query& q) override;
    std::string SituacaoGravada() const override;
    int UtilizaNfe() const override;
    std::string CalculoFaturamento() const override;
    void ExibeChaveAcesso() override;
    void ExibeDadosEnergia() override;
    void SaidaModalidade() override;
    void AtualizaPainelChave() override;

    // Payables, cost distribution, advances, contracts and closings ("Fin&anceiro" tab and the data page).
    void LigaEventosFinanceiro();
    void view_Titulo_PagarDblClick(ui::Component* Sender);
    void VencimentoCondicaoPagamento(int Origem, std::string& Vencimento);
    void Q_Titulo_PagarAfterScroll(data::DataSet& DataSet);
    void RemoveTituloGuardado(double chave);
    titulos::TelaTitulos TelaDosTitulos();
    void LigaEventosCusto();
    // The cost page as this header gives it to the buttons both headers share.
    PaginaDistribuicao PaginaDoCusto();
    void LigaEventosContrato();
    void b_modalidadeClick(ui::Component* Sender);
    TF_Nota_Entrada_Detalhe_Custo_Novo* FormularioCusto() const;
    void VerificaTitulosAprovados(const std::string& texto);
    void AplicaContaContabilNota(const shell::ContaContabil& conta);
    void b_empenhoClick(ui::Component* Sender);
    void b_objeto_custoClick(ui::Component* Sender);
    void b_ModificaCustoClick(ui::Component* Sender);
    void Q_DistribuicaoCustoBeforePost(data::DataSet& DataSet);
    void Q_DistribuicaoCustoAfterOpen(data::DataSet& DataSet);
    void Q_DistribuicaoCustoAfterScroll(data::DataSet& DataSet);
    void Q_Total_CustoAfterOpen(data::DataSet& DataSet);
    // The look-up of the supplier's contracts with a pending value (:CODIGO_FORNECEDOR,
    // :SEQUENCIAL_NOTA_ENTRADA), and the usable closings of an entity of kind 'CG' or 'FG' and of a
    // representative (the look-up compares with the configured start day, the check with its moment).
    static std::string SqlPesquisaContrato();
    // The contract and closing fields as the shared steps take them.
    passos::NotaContrato Contrato();
    // The header as the payables forms read it while it exists (type-erased: the payables side's own).
    std::shared_ptr<void> CabecalhoAbertoPagar;

    // The list that owns the invoice record.
    TF_Nota_Entrada_Novo* Lista() const { return lista_; }
    data::Query* RegistroAtual() const { return TF_DetailGrid2::MainTable; }

    GanchosCabecalho Ganchos;
    std::unique_ptr<FormularioItemEntrada> F_Nota_Entrada_Detalhe_Item_Novo;
    // The sub-forms, created with the form and freed with it.
    ui::Form *F_Nota_Entrada_Frete_Novo = nullptr, *F_Nota_Entrada_Detalhe_Ordem_Novo = nullptr,
             *F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo = nullptr, *F_Consulta_Divergencia_Detalhe_Novo = nullptr,
             *F_Nota_Entrada_Detalhe_Custo_Novo = nullptr, *F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo = nullptr,
             *F_Nota_Entrada_Detalhe_Tributacao_Novo = nullptr, *F_Nota_Entrada_Detalhe_Anexos_Novo = nullptr;

    // Datasets.
    data::Query Q_Item_Entrada_{"Q_Item_Entrada"};
    data::DataSource DS_Item_Entrada_{"DS_Item_Entrada"};
    data::Query Q_Estado{"Q_Estado"}, Q_TipoFrete{"Q_TipoFrete"};
    data::DataSource DS_TipoFrete{"DS_TipoFrete"};
    data::DataSource DS_TipoLigacao{"DS_TipoLigacao"}, DS_GrupoTensao{"DS_GrupoTensao"};
    data::DataSource DS_Grid_Tributacao{"DS_Grid_Tributacao"};

    // Top area.
    ui::Panel *pnTopoEsquerdo, *pnlPropriedadeRural, *pnlPesos, *pnlEnergia, *pnlObjetoCusto;
    ui::Label *lblFornecedor, *lblA, *lblDocumento;
    ui::DBEdit *edtCodigoFornecedor, *edtRazaoSocial, *edtEmpresa, *edtNomeCategoria, *edtIndice, *edtModelo,
               *edtChaveAcesso, *edtSolicitante, *edtValorIpi;
    ui::DBDateEdit *edtDataEntrada, *edtDataEmissao;
    ui::SpeedButton *b_indice;
    ui::SpeedButton *b_add_ordem_animais, *b_exclui_ordem_animais;

    // Lower page control: transport, accounting, energy.
    ui::Panel *pnlPageControl2;
    ui::TabSheet *tsEnergia;
    ui::DBLookupComboBox *cmbTipoLigacao, *cmbGrupoTensao;

    // Main page control.
    ui::PageControl *pgcConferencia;
    ui::TabSheet *tbsDivergenciaNota, *tbsDivergenciaCompra, *tbsDivergenciaResolvida;
    ui::Panel *Panel7, *Panel8, *Panel12, *pnlCusto;
    ui::GroupBox *gbPesquisaItem;
    ui::ComboBox *Edit1;
    ui::Button *btnProcessar;
    ui::DBGrid *grdItens, *grdTributacao, *grdOutraTributacao, *grdFrete, *grdCusto, *grdEquipamento, *grdInvoice,
               *grdDocumentos, *grdAnexos, *view_Conferencia, *view_RecepcaoFisica, *view_RecepcaoFisicaDet;
    ui::Label *L_Empenho, *lblEmpenhoNota = nullptr;
    ui::ComboBox *cbTipoDocRelacionado;
    ui::CheckBox *chkRateioManual;
    ui::SpeedButton *b_add_anexo, *b_modifica_anexo, *b_exclui_anexo;

    // Tool bar and menus.
    ui::Button* b_EnviarAnalise;
    ui::SpeedButton* btnHistoricoOC;
    ui::MenuItem *BaixarDivergncias1, *ReabrirDivergncias1, *ExcluiCusto1 = nullptr;
    ui::PopupMenu* PopupMenu8 = nullptr;
    ui::DBText *txtValorNotaCusto = nullptr, *txtDistribuidoCusto = nullptr, *txtADistribuirCusto = nullptr;

    // Form fields.
    bool vSelecao = false;
    bool ChaveAcessoHabilitada_ = true;
    bool valida_ordem_compra_animais_ = false;

    // -- closing, conference, divergence release and returns --
    void LigaEventosFechamento();
    void MontaConferencia();
    void MontaDevolucao();
    void LigaMenusGrades();
    // The closing button's action by its caption ("&Fechar Nota" closes, anything else reopens).
    void ConfereNota();
    void Verifica_Divergencia();
    // The validation in the database of the invoice as stored: whether it has mandatory divergences,
    // whether warnings.
    std::pair<bool, bool> ContaDivergencias();
    void MostraDivergenciasDaNota();
    // A save's step 1 on an invoice already stored: the validation sees what the clerk typed.
    // Answers whether the save is done.
    bool GravaValidandoDigitado();
    // The requester a divergent invoice with no purchase order needs, and its refusal.
    bool SemSolicitante();
    void RecusaSemSolicitante();
    // While a save transaction is open the divergences found are shown after it ends.
    bool adiaDivergencias = false, divergenciasAdiadas = false;
    // What the items said while the validation refreshed their costs inside a transaction: told
    // once the transaction has ended (MostraAvisosDoCusto).
    std::vector<ui::MessageRequest> avisosDoCusto;
    void MostraAvisosDoCusto();
    bool verificaInventarioFechado(const std::string& Acao);
    bool verificaApuracaoFechada(double SequencialNota);
    // True, after its box, when the payables' financial approval forbids reopening.
    bool verificaAprovacaoTitulos();
    // The invoice the closing works on: the imported one in the XML import's mode.
    double ChaveFechamento();
    void RecarregaAposFechamento();
    // The conference tab.
    bool UtilizaConsoleDivergencia();
    void TabSheetConferenciaShow(ui::Component* Sender);
    void tbsDivergenciaNotaShow(ui::Component* Sender);
    void tbsDivergenciaCompraShow(ui::Component* Sender);
    void pgcConferenciaChange(ui::Component* Sender);
    void LayoutConferencia();
    void CarregaConferencia();
    void ExpandeRecepcaoFisica();
    void Q_DivergenciaRecepcaoFisicaAfterOpen(data::DataSet& DataSet);
    void Q_DivergenciaRecepcaoFisicaDetAfterOpen(data::DataSet& DataSet);
    void view_ConferenciaCustomDrawCell(ui::DBGrid& grid, ui::CellDraw& cell);
    void RecepcaoFisicaDBDifPesoCustomDrawCell(ui::DBGrid& grid, ui::CellDraw& cell);
    void btnProtocoloClick(ui::Component* Sender);
    void b_EnviarAnaliseClick(ui::Component* Sender);
    void RecarregaListaNaNota();
    // Releasing divergences and the approval workflow.
    void b_baixarClick(ui::Component* Sender);
    void verificaWorkflow();
    // Occurrence bulletins of returns, invoice links, apportionment table, item search.
    void SpeedButton8Click(ui::Component* Sender);
    void SpeedButton9Click(ui::Component* Sender);
    void PreencherDados(double BO, bool Adiciona);
    bool NovaDevolucaoFinanceiraAtiva();
    bool BoletimPedidoCartao(double Sequencial_Nota_Entrada);
    void ValidaRegraFinanceira();
    void AplicaRegraFinanceiraCartao();
    void SpeedButton4Click(ui::Component* Sender);
    void SpeedButton6Click(ui::Component* Sender);
    void SpeedButton2Click(ui::Component* Sender);
    void Edit2KeyDown(ui::Component* Sender, int& Key, unsigned Shift);
    void SpeedButton3Click(ui::Component* Sender);
    void cbCampoPesqKeyPress(ui::Component* Sender, char& Key);
    void edtPesqChange(ui::Component* Sender);
    data::Query Q_DivergenciaCompra{"Q_DivergenciaCompra"}, Q_ItensOcorencias{"Q_ItensOcorencias"};
    data::DataSource DS_DivergenciaCompra{"DS_DivergenciaCompra"}, DS_ItensOcorencias{"DS_ItensOcorencias"};
    ui::GroupBox* gbRecepcaoFisicaDetalhe = nullptr;
    ui::DBGrid *grd_Conferencia = nullptr, *grd_DivergenciaCompra = nullptr, *grd_ItensOcorencias = nullptr,
               *grd_RecepcaoFisica = nullptr, *grdBO = nullptr;
    ui::DBMemo* memoComoResolver = nullptr;
    ui::Panel *Panel36 = nullptr;
    ui::Label *lblDataBaixa = nullptr, *lblUsuarioBaixa = nullptr, *lblDataWorkflow = nullptr,
              *lblUsuarioWorkflow = nullptr, *lblSituacaoWorkflow = nullptr, *lblOcorrenciaCompra = nullptr;
    ui::Memo *memoJustificativaBaixa = nullptr, *memoJustificativaWorkflow = nullptr;
    bool itemRecepcaoSelect = false;

    // -- orders, related documents, attachments and asset history --
    void LigaEventosDocumentos();
    // The purchase-order and cattle-order buttons' clicks: attached with the documents' events, taken
    // away by an imported invoice's screen rules, given back while their group is enabled.
    void LigaCliquesOrdens();
    void LigaCliquesOrdensGado();
    // Purchase, cattle and fuelling orders; the order-item history.
    void b_add_ordemClick(ui::Component* Sender);
    void b_exclui_ordemClick(ui::Component* Sender);
    void Q_Ordem_Compra_EntregueBeforePost(data::DataSet& DataSet);
    void atualizaDados();
    void btnAdicionaOcClick(ui::Component* Sender);
    void btnExcluiOcClick(ui::Component* Sender);
    void btnAdicionaOrdemAbastecimentoClick(ui::Component* Sender);
    void b_Historico_OCClick(ui::Component* Sender);
    void AtualizaBotaoHistoricoOC();
    data::UpdateSQL Upd_OrdCompAnimais{"Upd_OrdCompAnimais"};
    data::Query Q_ItensOrdemCompra{"Q_ItensOrdemCompra"};
    data::DataSource DS_OrdCompAnimais{"DS_OrdCompAnimais"}, DS_ItensOrdemCompra{"DS_ItensOrdemCompra"};
    ui::DBGrid *grdOrdemCompra = nullptr, *grdOrdemCompraAnimais = nullptr, *grdOrdemAbastecimento = nullptr;
    // Related documents.
    // Their rules and actions as this header gives them to the handlers both headers share.
    RegrasDocumentosRelacionados RegrasDosDocumentos();
    AcoesDocumentosRelacionados AcoesDosDocumentos();
    void dbcomboTipoCloseUp(ui::Component* Sender);
    void checkRateioManualClick(ui::Component* Sender);
    void q_DocumentosRelacionadosBeforePost(data::DataSet& DataSet);
    double retornaValorPendenteRel();
    bool validaValorRateioDocRel();
    // Kind and manual apportionment are locked while the invoice has related documents.
    // The related documents' kind and manual share shown as the invoice holds them, locked while it has rows; the
    // kind rule runs on an invoice without rows after the actions (not when the tab is only shown: that writes nothing).
    void AplicaEstadoDocumentos(bool regraDoTipo = true);
    // The dialog of the row being entered (only while it is open).
    class TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo* F_Documento_Referenciados = nullptr;
    // Attachments.
    PaginaAnexos PaginaDosAnexos();
    void Q_NotaEntradaAnexosAfterScroll(data::DataSet& DataSet);
    // Asset history.
    PaginaHistoricoBem PaginaDoHistorico();
    void b_AdicionaHistoricoClick(ui::Component* Sender);
    void Q_HistoricoEquipBeforePost(data::DataSet& DataSet);

private:
    void MontaControles();
    void MontaTopo();
    void MontaTransporte();
    void MontaAbas();
    void MontaBarra();
    void MontaSql();
    std::vector<data::Query*> ConsultasDaNota();
    void AplicaConfiguracoes();
    void AplicaGrupoCusto(bool novo);
    void LeFlagsCategoria();
    void BotoesSituacao(bool comConferir);
    void SalvaRegistroEmEdicao();
    void GeraItensEntrada();
    void ReabreGridTributacao();
    TF_Nota_Entrada_Novo* lista_ = nullptr;
    bool destruido_ = false;
};

extern TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo;

template <>
inline const PerfisCabecalhoNota& PerfisDoCabecalho<TF_Nota_Entrada_Detalhe_Novo>() { return PerfisCabecalhoNovo(); }

// The kind of nature of operation the look-up offers: "DE" inside the state, "FE" outside, "EI" for a
// party abroad ("EX"); empty for a freight invoice, which sees every entry nature.
std::string TipoNaturezaPesquisa(const std::string& ufEmpresa, const std::string& ufParte, bool frete);

// Builds the header for the list's factory (InstalaFabricaCabecalho).
std::unique_ptr<CabecalhoNotaEntrada> CriaCabecalhoNotaEntradaNovo(ui::Component* owner);

}  // namespace invoices
