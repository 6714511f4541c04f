#pragma once
// The first-generation invoice header TF_Nota_Entrada_Detalhe: the record form that edits the
// current row of the first-generation list's Q_Nota_Entrada. It lays the screen out by the
// invoice's status (open invoices editable, closed, cancelled and denied ones read-only), locks the
// identity of an invoice that already has items or payables, and saves through the record base with
// the stock-reclassification webhook as its commit hook. The tabs' own behaviour and the header's
// record dialogs come with their own units; until then the members they fill do nothing and the
// dialogs refuse to open.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "invoices/first_generation/CabecalhoNotaEntradaDetalhe.h"
#include "invoices/rules/EventosCabecalho.h"
#include "invoices/rules/MembrosCabecalho.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "invoices/first_generation/RegistroExibido.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/data/Variant.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Wiring.h"
#include "shell/forms/C_DetailGrid2.h"

namespace ui {
class DBLookupComboBox;
}  // namespace ui

namespace invoices {

namespace sefaz {
class PainelChaveSefaz;
class VerificadorChaveSefaz;
}  // namespace sefaz
class TF_Consulta_Divergencia_Detalhe;

class TF_Nota_Entrada;
class TF_Nota_Entrada_Detalhe;
class CategoriaPrimeiraGeracao;

// What the header's other themes do at the points of its life cycle; each does nothing until the
// unit that builds the theme fills it.
struct GanchosDetalhe {
    using Acao = std::function<void(TF_Nota_Entrada_Detalhe&)>;
    // The category edit's exit, the closing button (closing and reopening), the approval workflow,
    // the party placeholders, the payables buttons, the operation-code edit's exit.
    Acao DBEdit28Exit, ConfereNota, verificaWorkflow, AtualizaPlaceholders, controlaBotoesTitulosPagar, Edit1Exit;
    // The invoice's occurrence reports have a card-paid sales order.
    std::function<bool(TF_Nota_Entrada_Detalhe&)> verificaBOPedidoCartao;
    // The SEFAZ key query applies to the invoice (document model "55" and the company asks it).
    std::function<bool(TF_Nota_Entrada_Detalhe&)> ConsultaChaveAplica;
    // Each member by name and whether installed.
    std::vector<ui::wiring::Hook> Membros() const {
        return {
            {"DBEdit28Exit", bool(DBEdit28Exit), false},
            {"ConfereNota", bool(ConfereNota), false},
            {"verificaWorkflow", bool(verificaWorkflow), false},
            {"AtualizaPlaceholders", bool(AtualizaPlaceholders), false},
            {"controlaBotoesTitulosPagar", bool(controlaBotoesTitulosPagar), false},
            {"Edit1Exit", bool(Edit1Exit), false},
            {"verificaBOPedidoCartao", bool(verificaBOPedidoCartao), false},
            {"ConsultaChaveAplica", bool(ConsultaChaveAplica), false},
        };
    }
};

class TF_Nota_Entrada_Detalhe : public shell::forms::TF_DetailGrid2,
                                public CabecalhoNotaEntradaDetalhe,
                                public MembrosCabecalhoNota,
                                public EventosCabecalhoNota<TF_Nota_Entrada_Detalhe>,
                                public ui::wiring::DeclaresHooks {
    // The shared handlers read the list's record.
    friend class EventosCabecalhoNota<TF_Nota_Entrada_Detalhe>;

public:
    // owner: the first-generation list, whose DS_Nota_Entrada the data controls are bound to.
    explicit TF_Nota_Entrada_Detalhe(ui::Component* owner);
    ~TF_Nota_Entrada_Detalhe() override;
    // The header's hooks and those of its tabs.
    std::vector<ui::wiring::Hook> Hooks() const override {
        std::vector<ui::wiring::Hook> h = Ganchos.Membros();
        for (ui::wiring::Hook& a : GanchosAbasItens.Membros()) h.push_back(std::move(a));
        return h;
    }

    // The list's interface.
    ui::Form* Tela() override { return this; }
    void NovoRegistro(data::Query& MTable) override { TF_DetailGrid2::NovoRegistro(MTable); }
    void AlteraRegistro(data::Query& MTable) override { TF_DetailGrid2::AlteraRegistro(MTable); }
    void ExcluiRegistro(data::Query& MTable) override { TF_DetailGrid2::ExcluiRegistro(MTable); }
    void PreparaNovo() override;
    void PreparaAltera() override;
    void ReabreTitulosPagar() override;
    bool Mostrando() const override { return Showing(); }
    std::string ErroChaveAcessoSefaz() const override { return ErroChaveAcessoSefaz_; }
    int vNFE_Produtor_Rural() const override { return vNFE_Produtor_Rural_; }
    int plano_contas_unificado() const override { return plano_contas_unificado_; }
    int contrato_despesa() const override { return contrato_despesa_; }
    bool valida_ordem_compra_animais() const override { return valida_ordem_compra_animais_; }
    int QuantidadeOrdensCompraAnimais() const override;
    std::string CaptionConferirNota() const override { return b_conferir_nota->Caption(); }
    std::string TextoDBEdit1() const override { return DBEdit1->Text(); }
    std::string CaptionLabel1() const override { return Label1->Caption(); }
    bool ChaveAcessoHabilitada() const override { return DBEdit_ChaveAcessoNFe->Enabled(); }
    shell::ContaContabil verifica_conta_contabil(const db::Value& codigo_empenho) override;
    void Foca(const std::string& controle) override;
    void MostraTabSheetDados() override { PageControl1->SetActivePage(TabSheetDados); }
    void BloqueiaCategoriaEmpresa(bool categoria, bool empresa) override;

    // Life cycle.
    void FormCreate(ui::Component* Sender);
    void FormShow(ui::Component* Sender);
    void FormClose(ui::Component* Sender, ui::CloseAction& Action);
    void FormDestroy(ui::Component* Sender);
    void B_NovoClick(ui::Component* Sender);
    void B_GravaClick(ui::Component* Sender);
    void b_conferir_notaClick(ui::Component* Sender);

    // Screen state.
    void ativaDesativaTela(bool status);
    void habilitaDesabilitaCampos();
    void exibePageControlInferior();
    void aplicaModalidadeCategoria();
    void configuraNotaEnergia();
    void exibeConsultaChaveAcesso();
    void exibePlacaVeiculo(bool Value);
    // The contract and closing fields as the shared steps take them.
    passos::NotaContrato Contrato();
    // The financial-rule radio of "Regra Financeira" locked for a card-paid sales order.
    void AplicaRegraFinanceiraCartao();
    // CODIGO_PAIS_EMPRESA of the list's Q_ConfigKorva.
    double PaisEmpresaLista();
    void notificaAlteracao(const std::string& Operacao, double SequencialNota);
    void enviaReclassificacaoWebhook(bool Exclusao);
    static double arredondaCasas(unsigned char Casas, double Valor);

    // Operations the record rules and other units call.
    bool validar_emissao_compra();
    std::string retornaSituacaoNfe(double sequencial_nota);
    bool ExisteItemCompostoEfd(double sequencial_nota);
    // The header's record dialogs and the item form, which are not part of the module yet.
    void AbreSubdialogo(const std::string& classe);

    GanchosDetalhe Ganchos;

    // Datasets.
    data::Query Q_Item_Entrada{"Q_Item_Entrada"};
    data::DataSource DS_Item_Entrada{"DS_Item_Entrada"};
    data::Query Q_NumeroNFe{"Q_NumeroNFe"};
    data::Query Q_ModalidadeFrete{"Q_ModalidadeFrete"};

    // Tool bar and menu.
    ui::MenuItem *BaixarDivergencias1, *ReabrirDivergencias1;
    // Identity panel.
    ui::Panel *Panel1, *Panel11, *PnlControleTimbrado, *Panel19, *Panel25, *PnChaveAcesso, *panel_propriedade;
    ui::Label *Label1, *Label29;
    ui::DBEdit *DBEdit5, *DBEdit28, *DBEdit1, *DBEdtCNPJPessoa, *DBEdit4, *DBEdit25, *DBEdit30, *dbNFOrigem, *dbSerieOrigem,
        *DBEdit_ChaveAcessoNFe;
    ui::Edit *Edit1;
    // Tabs.
    ui::TabSheet *TabSheetDados, *TabSheetImpostos, *TabSheetFrete, *TabSheetEquipamento, *TabInvoice,
        *tsDocumentosRelacionados;
    // Data tab: values, the lower page control and the groups beside it.
    ui::Panel *Panel24, *PnlDados, *PnlPeso, *panel_Solicitante, *PnRecepcao;
    ui::DBEdit *DBEdit31, *DBEditSerie, *DBEditEspecie, *DBEdtModeloDocumento, *DBEdit27, *DBEdit29, *DBEditTotal,
        *DBEdit17;
    ui::DBDateEdit *DBDateEdit1, *DBDateEdit2;
    ui::SpeedButton* b_moeda;
    ui::TabSheet *tbsTransporte, *tbsContabil, *tbsEnergia;
    ui::Label *Label18, *LabelModalidadeFrete, *Label20;
    ui::DBText* DBText18 = nullptr;
    ui::DBEdit *DBEdit14, *DBEdit18;
    ui::DBComboBox* DBComboModalidadeFrete;
    ui::Panel *PnlModalidadeFrete, *PnlModalidadeTransporte;
    ui::GroupBox *GroupBox1, *GroupBox6;
    ui::DBGrid *DBGrid3, *DBGrid2;
    ui::SpeedButton *b_add_titulo, *b_modifica_titulo, *b_exclui_titulo;

    // Own fields.
    std::string Tipo_Operacao = "N";
    std::string EnviaWebHooks = "N";
    std::string v_codigo_modelo_documento_old;
    double v_sequencial_categoria_entrada_old = 0;
    int v_credito_icms_ativo_permanente = 0;
    double new_despesas_acessorias = 0, old_despesas_acessorias = 0, new_total_produtos = 0, old_total_produtos = 0,
           new_descontos = 0, old_descontos = 0;
    int solicita_boletim_ocorrencia = 0, exige_ordem_abastecimento = 0, obriga_ordem_compra = 0, contrato_despesa_ = 0,
        utiliza_registroc100 = 0, vObrigatorioTituloPagar = 0, vRealizaApontamentoRetornoNotaRemessa = 0;
    bool valida_comissao = false, valida_comissao_compra = false, valida_fechamento_frete_compra = false;
    bool valida_ordem_compra_animais_ = true;
    int utiliza_workflow = 0;
    int vNFE_Produtor_Rural_ = 0, utilizaQuantidadeCaixa = 0;
    data::Variant valor_total_invoice;
    // The invoice as the show left it.
    RegistroExibido registroExibido_;

    // -- identity, category, transport, freight apportionment and export invoices --
    void LigaEventosIdentidade();
    void LigaEventosCategoria();
    void LigaEventosFrete();
    void LigaEventosExportacao();
    // Identity fields.
    void b_empresaClick(ui::Component* Sender);
    void DBEdit5Exit(ui::Component* Sender);
    void b_fornecedorClick(ui::Component* Sender);
    void DBEdit1Exit(ui::Component* Sender);
    void DBEdtCNPJPessoaExit(ui::Component* Sender);
    void carregaDadosFornecedor();
    void carregaDadosCliente();
    void AtualizaPlaceholders();
    void verificaPropriedadeRural();
    void exibePropriedadeRural(bool Visivel);
    void b_propriedadeClick(ui::Component* Sender);
    void DBETimbradoExit(ui::Component* Sender);
    void b_NF_OrigemClick(ui::Component* Sender);
    void DBEdit11Exit(ui::Component* Sender);
    void SpeedButton1Click(ui::Component* Sender);
    void Lista_Natureza();
    // Entry category and values.
    void b_categoriaClick(ui::Component* Sender);
    void DBEdit28Exit(ui::Component* Sender);
    void DBEdit7Enter(ui::Component* Sender);
    void DBEdit7Exit(ui::Component* Sender);
    void DBEdit9Exit(ui::Component* Sender);
    void DBEdit6Exit(ui::Component* Sender);
    void DBEdit10Enter(ui::Component* Sender);
    void DBEdit3Exit(ui::Component* Sender);
    // A new return numbered by the category exit takes its number again under the numbering lock.
    void AntesSituacaoNfe(data::DataSet& ds, bool novo) override;
    data::Variant especieProposta, serieProposta;
    void AplicaEspecieSerie(bool comEspecie);
    // The category engine over this form.
    std::shared_ptr<CategoriaPrimeiraGeracao> Categoria_;
    friend class CategoriaPrimeiraGeracao;
    // The destination state of a freight invoice, and the transport controls the category shows.
    data::Query Q_UF{"Q_UF"};
    data::DataSource DS_UF{"DS_UF"};
    ui::Panel *Panel9 = nullptr, *PnlQuantVol = nullptr, *PnlTransporte = nullptr;
    ui::Label *Label63 = nullptr, *Label16 = nullptr;
    ui::DBLookupComboBox* DBLookupComboBox1 = nullptr;
    // Transport, reception and freight apportionment.
    void b_transportadoraClick(ui::Component* Sender);
    void DBEdit13Exit(ui::Component* Sender);
    void b_modalidadeClick(ui::Component* Sender);
    void DBEdit17Exit(ui::Component* Sender);
    void DBEdit16Exit(ui::Component* Sender);
    void B_Adiciona_NotaClick(ui::Component* Sender);
    void B_Exclui_NotaClick(ui::Component* Sender);
    void Q_Frete_NotaBeforePost(data::DataSet& DataSet);
    // The reception look-up, run by both buttons of the reception.
    void SpeedButton7Click(ui::Component* Sender);
    // The freight grid's menu: "Adiciona" (Ins) and "Exclui" (Ctrl+Del) click the tab's two buttons.
    ui::PopupMenu* PopupMenuFrete = nullptr;
    // Export invoices and the import declaration check of an item.
    void SpeedButton4Click(ui::Component* Sender);
    void SpeedButton6Click(ui::Component* Sender);
    void cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick(ui::Component* Sender);
    void EscolheInvoice(const data::Variant& id_invoice);
    // The footer sum of the export invoices; warns when it is above the invoice's total.
    std::string SomaInvoices();
    void validaDadosImportacao();
    // The carrier proposal of a CT-e invoice when the party changes; nothing until it is built.
    std::function<void(TF_Nota_Entrada_Detalhe&)> AtualizaTransportadoraCte;
    // The freight-note dialog (TF_Nota_Entrada_Frete), made in LigaEventosIdentidade.
    shell::forms::TF_DetailGrid2* F_Nota_Entrada_Frete = nullptr;

    ui::SpeedButton *b_NF_Origem, *btnCidadeOrigem, *btnCidadeDestino, *b_transportadora, *b_modalidade;
    ui::DBText* DBText1;
    ui::Label *LblNFOrigem, *LblSerieComplemento;
    // How a stamped-paper invoice is paid: in cash or on credit.
    ui::DBRadioGroup* DBRGFormaPagamento = nullptr;
    ui::DBEdit *DBEdit32, *DBETimbrado, *DBEdit11, *DBEdit19, *DBEdit22, *DBEdit13, *DBEdit15, *DBEdit16;
    ui::DBEdit *DBEdit7, *DBEdit8, *DBEdit9, *DBEdit10, *DBEdit3;
    ui::GroupBox *gbOrdemAbastecimento, *grbContratoDespesas, *groupOrdemCompraAnimais, *GRB_RegraFinanceira, *GrIcmsIpi,
        *GrOutrosImpostos, *grpRecepcaoFisica, *gbCartaFrete;
    ui::DBGrid *DBGrid6, *cxGrid1, *grdRecepcaoFisica;
    // Form fields the category sets for the other themes.
    bool v_atualiza_boletim = false;
    int NFE_transferenciaICMS = 0, NFeEstorno = 0, vInformarQtdeAuxMovEstoque = 0, FsolicitarBoletimOcorrencia = 0,
        Estoque = 0;
    bool v_nf_importacao_cat108 = false;

    // -- closing and reopening, conference tab, write-off, payment protocol and SEFAZ key status --
    void LigaEventosFechamento();
    // Closing and reopening (the closing button's hook).
    void ConfereNota();
    void Verifica_Divergencia();
    // While the closing's save runs, the divergence dialog waits for it (and shows only when it stored).
    bool divergenciasAposGravar_ = false, divergenciasAMostrar_ = false;
    bool verificaInventarioFechado(const std::string& Acao);
    bool verificaApuracaoFechada(double SequencialNota);
    void verificaRegraFinanceira();
    // The reopening's check of payables already approved; True = refused (message shown).
    bool verificaAprovacaoTitulos();
    // The divergence write-off and the approval workflow.
    void b_baixarClick(ui::Component* Sender);
    void verificaWorkflow();
    // The cost-distribution check the payables generation runs first.
    void verificaDivergenciaRateioItem();
    // Conference tab and protocol.
    void MontaConferencia();
    void CarregaConferencia();
    void Q_DivergenciaRecepcaoFisicaAfterOpen(data::DataSet& DataSet);
    void Q_DivergenciaRecepcaoFisicaDetAfterOpen(data::DataSet& DataSet);
    void cxGrdConferenciaDBTableView1CustomDrawCell(ui::DBGrid& grid, ui::CellDraw& cell);
    void RecepcaoFisicaDBDifPesoCustomDrawCell(ui::DBGrid& grid, ui::CellDraw& cell);
    void btnProtocoloClick(ui::Component* Sender);
    // SEFAZ key status.
    void MontaConsultaSefaz();
    void DBEdit_ChaveAcessoNFeExit(ui::Component* Sender);
    void ExibeChaveAcesso();
    bool utilizaConsultaChaveSefaz();
    void conectaEdoc();
    std::shared_ptr<sefaz::PainelChaveSefaz> PainelChave;
    std::shared_ptr<sefaz::VerificadorChaveSefaz> VerificadorChave;

    data::Query Q_ParametrosFinanceiro{"Q_ParametrosFinanceiro"};
    data::DataSource DS_Protocolo{"DS_Protocolo"};
    data::DataSource dsWorkflow{"dsWorkflow"};
    ui::Panel *Panel14 = nullptr;
    ui::DBGrid *cxGrdConferencia = nullptr, *cxGrdRecepcaoFisica = nullptr, *grdWorkflow = nullptr;
    ui::DBMemo *mmResolucaoDivergecia = nullptr, *DBMemoJustificativa = nullptr;
    ui::DBRadioGroup* cxDB_RegraFinanceira = nullptr;
    TF_Consulta_Divergencia_Detalhe* F_Consulta_Divergencia_Detalhe = nullptr;
    // The line the payment protocol's report hides its cut line on (the band's print count).
    int contagemProtocolo = 0;
    // -- items, tax summary, item-tax recalculation and tax-row dialogs --
    void LigaEventosItens();
    // Items page: the item query's events, the page's buttons, search and sort.
    void Q_Item_EntradaAfterOpen(data::DataSet& DataSet);
    void Q_Item_EntradaAfterInsert(data::DataSet& DataSet);
    void Q_Item_EntradaAfterEdit(data::DataSet& DataSet);
    void Q_Item_EntradaBeforePost(data::DataSet& DataSet);
    void Q_Item_EntradaAfterPost(data::DataSet& DataSet);
    void Q_Item_EntradaBeforeDelete(data::DataSet& DataSet);
    void Q_Item_EntradaAfterDelete(data::DataSet& DataSet);
    void Q_Item_EntradaAfterScroll(data::DataSet& DataSet);
    void b_add_itemClick(ui::Component* Sender);
    void b_modifica_itemClick(ui::Component* Sender);
    void b_exclui_itemClick(ui::Component* Sender);
    void B_SelecionarTodosClick(ui::Component* Sender);
    void edtPesqChange(ui::Component* Sender);
    // What the item form and the other tabs call.
    void BeforePostItemEntrada();
    bool Verifica_RateioItem();
    std::string ValidaAlmoxarifado(double codigo_almoxarifado, double codigo_empresa, double codigo_material);
    bool existemItensCompostos();
    void AtualizaValorNota();
    void DBEdit27Exit(ui::Component* Sender);
    // The automatic rows of the tax summary generated again from the items (manual rows stay).
    void RegeneraTributacao(bool comCommit = true);
    // "Processar": the invoice posted and written, then its summary regenerated, in one transaction
    // (the caller's when one is open). `antes` runs after the post and before the invoice is
    // written: the items' recalculation that this save must carry. A refused post or any failure
    // leaves nothing of it in the database and the invoice in edit with the user's values.
    void GravaNotaComTributacao(const std::function<void()>& antes = {});
    // The DIFAL payables of the invoice, removed when its last item goes (when the company asks it).
    void ExcluiTitulosDifal(double SequencialNotaEntrada, double CodigoEmpresa);
    // Tax page.
    void PageControl1Change(ui::Component* Sender);
    void CarregaTributacao(ui::Component* Sender);
    // The tax summary and the other taxes opened for the invoice.
    void ReabreTributacao();
    void ReabreOutraTributacao();
    // The show's steps of the tax page: the summary and the other taxes opened, the summary's first
    // operation code; then that code checked as its exit checks it.
    void AbreTributacaoNaExibicao();
    void ConfereNaturezaNaExibicao();
    void b_gera_tributacaoClick(ui::Component* Sender);
    void b_adiciona_tributacaoClick(ui::Component* Sender);
    void b_exclui_tributacaoClick(ui::Component* Sender);
    void b_add_tributacaoClick(ui::Component* Sender);
    void b_modifica_tributacaoClick(ui::Component* Sender);
    void b_del_tributacaoClick(ui::Component* Sender);
    void Q_Grid_TributacaoBeforePost(data::DataSet& DataSet);
    void ds_grid_tributacaoDataChange();
    void Q_Outra_TributacaoAfterInsert(data::DataSet& DataSet);
    void Q_Outra_TributacaoBeforePost(data::DataSet& DataSet);
    void Q_Outra_TributacaoAfterPost(data::DataSet& DataSet);
    void Q_Outra_TributacaoAfterScroll(data::DataSet& DataSet);
    void Edit1Exit(ui::Component* Sender);
    void DBGrid4CellClick(ui::Component* Sender);
    // Item-tax recalculation after a change of the products total, discount or expenses.
    void DBEdit8Exit(ui::Component* Sender);
    void RecalculaImpostoItens();
    void AjustaDiferencaRateio(double SequencialNotaEntrada, double DespesasAcessorias, double Descontos);
    // The item form (TF_Nota_Entrada_Detalhe_Item), created on first use; nullptr until then.
    FormularioItemPrimeiraGeracao* ItemForm();
    std::unique_ptr<FormularioItemPrimeiraGeracao> F_Nota_Entrada_Detalhe_Item;
    // The two tax-row dialogs, owned by the header.
    shell::forms::TF_DetailGrid2 *F_Nota_Entrada_Detalhe_Tributacao = nullptr, *F_Nota_Entrada_Detalhe_Outra_Tributacao = nullptr;
    // What the tab change does on the pages of other themes; each does nothing until its unit fills it.
    struct GanchosAbas {
        using Acao = std::function<void(TF_Nota_Entrada_Detalhe&)>;
        // Conference grid layout and its queries; equipment history; related documents; attachments;
        // the cost distribution and its totals reopened for the invoice.
        Acao Conferencia, Equipamento, DocumentosRelacionados, Anexos, ReabreDistribuicaoCusto;
        // Each member by name and whether installed.
        std::vector<ui::wiring::Hook> Membros() const {
            return {
                {"Conferencia", bool(Conferencia), false},
                {"Equipamento", bool(Equipamento), false},
                {"DocumentosRelacionados", bool(DocumentosRelacionados), false},
                {"Anexos", bool(Anexos), false},
                {"ReabreDistribuicaoCusto", bool(ReabreDistribuicaoCusto), false},
            };
        }
    } GanchosAbasItens;
    // The operation codes of the tax summary offered in Edit1 (in the order the database gave them).
    std::vector<std::string> Edit1Itens;
    data::Query Q_VerificaLoteValidade{"Q_VerificaLoteValidade"};
    data::DataSource ds_grid_tributacao{"ds_grid_tributacao"};
    ui::SpeedButton *B_SelecionarTodos = nullptr, *b_gera_tributacao = nullptr;
    ui::DBGrid *DBGrid4 = nullptr, *DBGrid5 = nullptr;
    ui::PopupMenu *PopupMenu4 = nullptr, *PopupMenu7 = nullptr;
    ui::MenuItem *Seleciona1 = nullptr;

    // -- payables, their financial fields and the date locks of occurrence reports --
    void LigaEventosTitulos();
    void Q_Titulo_PagarAfterInsert(data::DataSet& DataSet);
    void Q_Titulo_PagarBeforePost(data::DataSet& DataSet);
    void Q_Titulo_PagarAfterScroll(data::DataSet& DataSet);
    // The titles' total against the invoice's; no screen action calls it.
    void Verifica_Vencimento();
    // The entry and emission dates locked while occurrence reports of a printed invoice exist.
    void DBDateEdit1Enter(ui::Component* Sender);
    void DBDateEdit2Enter(ui::Component* Sender);
    // The "Regra Financeira" group shown from the new financial return's start date on.
    void DBDateEdit1Exit(ui::Component* Sender);
    bool verificaBOPedidoCartao(double SequencialNotaEntrada);
    // The date edits the occurrence reports locked (only those locks are lifted again here).
    bool entradaTravadaBoletim = false, emissaoTravadaBoletim = false;
    std::string flag;
    std::string InsereDataVencimentoTitulo;
    ui::PopupMenu* PopupMenuTitulos = nullptr;
    ui::MenuItem *AdicionaVencimento1 = nullptr, *ModificaVencimento1 = nullptr, *ExcluiVencimento1 = nullptr;
    // What the payables forms read of this header while it exists.
    std::shared_ptr<void> CabecalhoAbertoPagar;
    // Delivered purchase orders and their dialog (TF_Nota_Entrada_Detalhe_Ordem, owned by the header).
    void LigaEventosOrdens();
    void b_add_ordemClick(ui::Component* Sender);
    void b_exclui_ordemClick(ui::Component* Sender);
    void Q_Ordem_Compra_EntregueBeforePost(data::DataSet& DataSet);
    ui::DBGrid* DBGrid1 = nullptr;
    shell::forms::TF_DetailGrid2* F_Nota_Entrada_Detalhe_Ordem = nullptr;
    // Cattle purchase orders and fuel-supply orders, each link written at once by its own statement.
    void btnAdicionaOcClick(ui::Component* Sender);
    void btnExcluiOcClick(ui::Component* Sender);
    void qryOrdCompAnimaisAfterInsert(data::DataSet& DataSet);
    void qryOrdCompAnimaisAfterOpen(data::DataSet& DataSet);
    void btnAdicionaOrdemAbastecimentoClick(ui::Component* Sender);
    void Q_OrdemAbastecimentoAfterOpen(data::DataSet& DataSet);
    data::UpdateSQL updOrdCompAnimais{"updOrdCompAnimais"};
    data::DataSource dsOrdCompAnimais{"dsOrdCompAnimais"};
    ui::DBGrid *grdOrdCompAnimais = nullptr, *gridOrdemAbastecimento = nullptr;
    ui::SpeedButton *btnAdicionaOc = nullptr, *btnExcluiOc = nullptr;
    ui::PopupMenu *PopupMenuOrdCompAnimais = nullptr, *PopupMenuOrdemAbastecimento = nullptr;
    // Contract-expense instalment, commission and freight closings, currency index.
    void LigaEventosContrato();
    void DBEdit31Exit(ui::Component* Sender);
    void b_moedaClick(ui::Component* Sender);
    ui::DBText* txtDescricaoContrato = nullptr;
    ui::GroupBox* grpResolucaoDivergencia = nullptr;
    ui::GroupBox* GrTitulosPagar = nullptr;
    // The total of the invoice's titles, beside their grid.
    ui::DBText* DBTextValorTotal = nullptr;
    ui::Panel *PnlContaCorrente = nullptr, *Pnl_FechamentoComissaEntidade = nullptr;
    // Financial distribution of the invoice and its row dialog (TF_Nota_Entrada_Detalhe_Custo).
    void LigaEventosDistribuicao();
    // The cost page as this header gives it to the buttons both headers share.
    PaginaDistribuicao PaginaDoCusto();
    void b_ModificaCustoClick(ui::Component* Sender);
    void Q_DistribuicaoCustoAfterScroll(data::DataSet& DataSet);
    void Q_DistribuicaoCustoBeforePost(data::DataSet& DataSet);
    void Q_Total_CustoAfterOpen(data::DataSet& DataSet);
    // The invoice's value not yet apportioned over its related documents, and the check of one share.
    double retornaValorPendenteRel();
    void validaValorRateioDocRel(data::DataSet& documento);
    ui::DBGrid* DBGrid8 = nullptr;
    // The invoice's value, what its rows distribute and what is left to distribute.
    ui::DBText *DBTextValorNota = nullptr, *DBTextDistribuido = nullptr, *DBTextADistribuir = nullptr;
    ui::PopupMenu* PopupMenuCusto = nullptr;
    ui::MenuItem* MenuItem5 = nullptr;
    class TF_Nota_Entrada_Detalhe_Custo* F_Nota_Entrada_Detalhe_Custo = nullptr;
    // The invoice's own account (or commitment) and cost object on the "Contábil" tab: the look-ups,
    // the exits, and what the account's ledger data do to the cost object (filled, free or cleared).
    void LigaEventosContabil();
    void b_empenhoClick(ui::Component* Sender);
    void DBEdit23Exit(ui::Component* Sender);
    void b_objeto_custoClick(ui::Component* Sender);
    void DBEdit24Exit(ui::Component* Sender);
    void AplicaContaContabilCabecalho(const shell::ContaContabil& conta);
    ui::Label* LabelEmpenho = nullptr;
    // The distribution taken at once from an apportionment table.
    void SpeedButton2Click(ui::Component* Sender);
    void SpeedButton3Click(ui::Component* Sender);
    // The kind of the related documents and their manual shares; the controls are those of the
    // related-documents page ("dbcomboTipo", "checkRateioManual", "cxGridDocRelacionados"), whose
    // events call these two.
    void dbcomboTipoCloseUp(ui::Component* Sender);
    void checkRateioManualClick(ui::Component* Sender);
    // The commission closing panels the category asks for (representative, or purchase commission or freight).
    void exibePaineisComissao();
    ui::Label* Lb_ComissaoEntidade = nullptr;
    // Reopens a query of the invoice (its parameter SEQUENCIAL_NOTA_ENTRADA).
    void ReabreDaNota(data::Query& q) { ReabreComNota(q); }
    data::Query& RegistroNota() const { return Registro(); }
    // The order and distribution dialogs, freed before the datasets their controls are bound to.
    std::vector<ui::Freed<ui::Component>> DialogosProprios;

    // -- XML import: the average unit cost of a saved invoice --
    data::Query* ItensNota() override { return &Q_Item_Entrada; }
    int* SolicitaBoletimOcorrencia() override { return &solicita_boletim_ocorrencia; }
    FormularioItemEntrada* FormularioItem() override { return ItemForm(); }

    // -- related documents, document model, attachments and equipment history --
    void LigaEventosDocumentos1G();
    void LigaEventosAnexos1G();
    // Related documents page.
    // Their rules and actions as this header gives them to the handlers both headers share.
    RegrasDocumentosRelacionados RegrasDosDocumentos();
    AcoesDocumentosRelacionados AcoesDosDocumentos();
    void q_DocumentosRelacionadosBeforePost(data::DataSet& DataSet);
    // The page as the tab change shows it: kind and manual share locked while rows exist.
    void ExibeDocumentosRelacionados();
    // Document model and the carrier a CT-e proposes.
    void B_ModeloDocumentoClick(ui::Component* Sender);
    void DBEdtModeloDocumentoExit(ui::Component* Sender);
    void PropoeTransportadoraCte();
    // Attachments.
    PaginaAnexos PaginaDosAnexos();
    void Q_NotaEntradaAnexosAfterScroll(data::DataSet& DataSet);
    // Equipment history.
    PaginaHistoricoBem PaginaDoHistorico();
    void b_AdicionaHistoricoClick(ui::Component* Sender);
    void Q_HistoricoEquipBeforePost(data::DataSet& DataSet);
    ui::Panel *pnlTipoDocsRel = nullptr, *Panel17 = nullptr;
    ui::SpeedButton *B_ModeloDocumento = nullptr, *B_AdicionaAnexos = nullptr, *B_ModificaAnexos = nullptr,
                    *B_ExcluiAnexos = nullptr;
    ui::ComboBox* dbcomboTipo = nullptr;
    ui::CheckBox* checkRateioManual = nullptr;
    ui::DBGrid *cxGridDocRelacionados = nullptr, *cxGridAnexos = nullptr, *DBGrid9 = nullptr;
    ui::PopupMenu *PopupMenu13 = nullptr, *PopupMenu14 = nullptr, *PopupMenu9 = nullptr;
    // The related-document dialog while it is open (one per add or modify).
    class TF_Nota_entrada_Detalhe_Documento_Referenciados* F_Nota_entrada_Detalhe_Documento_Referenciados = nullptr;
    // The attachment and equipment-history dialogs, owned by the header.
    class TF_Nota_Entrada_Detalhe_Anexos* F_Nota_Entrada_Detalhe_Anexos = nullptr;
    class TF_Nota_Entrada_Detalhe_Historico_Equipamento* F_Nota_Entrada_Detalhe_Historico_Equipamento = nullptr;
    // The row a whole loading list was related from: left out of the dialog's save.
    double linhaRomaneioDescartada = 0;
    // Return occurrence reports linked to the invoice.
    void LigaEventosBoletim1G();
    void SpeedButton8Click(ui::Component* Sender);
    void SpeedButton9Click(ui::Component* Sender);
    void PreencherDados(double BO, bool Adiciona);
    // Refuses (after its message) a report an open invoice already holds.
    void PesquisaBO(double BO);
    ui::DBGrid* DBGrid10 = nullptr;
    ui::SpeedButton *SpeedButton8 = nullptr, *SpeedButton9 = nullptr;
    ui::PopupMenu* PopupMenu10 = nullptr;
    // The rows selected in the reports' grid (more than one only reloads the list on removal).
    int linhasSelecionadasBO = 1;

private:
    void buscaVencimentoCondicaoPagamento(bool PorOrdemCompra, std::string& DataVencimento);
    void RemoveTituloGuardado(double chave);
    titulos::TelaTitulos TelaDosTitulos();
    void BotoesTitulos(bool habilitado);
    bool bloqueiaDataBoletim(ui::DBDateEdit* edit, const std::string& campo, bool& travada);

    void MontaSql();
    void MontaControles();
    void MontaTopo();
    void MontaAbas();
    void RotulaCampos();
    // The list's record.
    data::Query& Registro() const;
    void ReabreComNota(data::Query& q, const char* parametro = "SEQUENCIAL_NOTA_ENTRADA");
    void LeFlagsCategoria();
    TF_Nota_Entrada* lista_;
    bool destruido_ = false;
    // The invoice has items or payables (habilitaDesabilitaCampos).
    bool identidadeTravada_ = false;
};

extern TF_Nota_Entrada_Detalhe* F_Nota_Entrada_Detalhe;

template <>
inline const PerfisCabecalhoNota& PerfisDoCabecalho<TF_Nota_Entrada_Detalhe>() { return PerfisCabecalhoPrimeiraGeracao(); }

// The header the first-generation list opens.
std::unique_ptr<CabecalhoNotaEntradaDetalhe> CriaCabecalhoNotaEntradaDetalhe(ui::Component* owner);
// The "not built yet" text of a record dialog or the item form of the header.
std::string TextoSubdialogoIndisponivel(const std::string& classe);

}  // namespace invoices
