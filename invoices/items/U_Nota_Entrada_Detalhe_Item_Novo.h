#pragma once
// The item of an incoming invoice: the record form the header creates once and opens for each item it
// adds or changes, on the header's own item query. It fills the item from the material, applies the
// automatic entry-tax rules, and keeps its fields and control states between showings.
//
// The tabs' own handlers (values, validators, CFOP and CSTs, tax edits, PIS/COFINS, relief, DIFAL,
// withholding, cost objects, batches, import, IVA, assets, release boxes) are slots: each exists by its
// name and runs where the form runs it; a slot nobody filled records its call in Chamadas. The handlers
// built on the item tax engine (values, CFOP and ICMS CST, the recomputation, DIFAL) fill their slots
// and record their own calls there too, so that the order of the steps can be followed.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/items/AbasItem.h"
#include "invoices/items/MembrosItem.h"
#include "invoices/items/PassosItem.h"
#include "invoices/items/engine/SituacaoItem.h"
#include "invoices/items/U_RegraImpostoEntrada.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/db/Session.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/Wiring.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBText.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"

namespace invoices {

// While a code's exit hands the release boxes back, knowing whether it checks the code itself after.
struct ConfereNaSaida {
    ConfereNaSaida(bool& sinal, bool confere = true) : sinal_(sinal), antes_(sinal) { sinal_ = confere; }
    ~ConfereNaSaida() { sinal_ = antes_; }
    ConfereNaSaida(const ConfereNaSaida&) = delete;
    ConfereNaSaida& operator=(const ConfereNaSaida&) = delete;

private:
    bool& sinal_;
    bool antes_;
};

class TF_Nota_Entrada_Detalhe_Item_Novo : public shell::forms::TF_DetailGrid2,
                                          public FormularioItemEntrada,
                                          public AbaPrevidencia,
                                          public AbaLotes,
                                          public ValoresItem,
                                          public MembrosItem,
                                          public ui::wiring::DeclaresHooks {
public:
    TF_Nota_Entrada_Detalhe_Item_Novo(ui::Component* owner, CabecalhoItemEntrada& cabecalho);
    ~TF_Nota_Entrada_Detalhe_Item_Novo() override;
    // The filled slots (an unfilled one is reported when it is run).
    std::vector<ui::wiring::Hook> Hooks() const override;

    // What the header uses.
    ui::Form* Tela() override { return this; }
    void NovoRegistro(data::Query& MTable) override { TF_DetailGrid2::NovoRegistro(MTable); }
    void AlteraRegistro(data::Query& MTable) override { TF_DetailGrid2::AlteraRegistro(MTable); }
    data::Query* MainTable() override { return DetailGridBase::MainTable; }
    bool& ClickAdiciona() override { return clickAdiciona_; }
    int& controle_patrimonial() override { return controlePatrimonial_; }
    char& vOperacaoControlePatrimonial() override { return operacaoControlePatrimonial_; }
    data::Query& Consulta(const std::string& nome) override;
    bool configurarCampoDesconto(double sequencial_item_entrada, double desconto_item,
                                 const std::string& gravar_valor) override;
    void Valor_Unitario() override;
    // Every update flag as `atualiza`.
    void verifica_situacao(const std::string& cst_icms, const std::string& cst_ipi, const std::string& cst_pis_cofins,
                           int pergunta, int atualiza) override;
    void verifica_situacao(const std::string& situacao_icms, const std::string& situacao_ipi,
                           const std::string& situacao_pis_cofins, const motor::FlagsSituacao& flags);
    bool GerarBem() override;
    void atualizaDadosBemPatrimonio() override;
    bool validaSomaParcelaCIAPBem() override;
    void excluirCiapItem(double sequencialItemEntrada) override;
    void DBEdit18Exit() override;
    // Writes the rate into ALIQUOTA_PIS (3) or ALIQUOTA_COFINS (4) of the current item row.
    void BuscaAliquotaPisCofins(int imposto) override;
    // The tax validators the header's item save runs, over this form's rate, value and release edits.
    bool validaCfopEntrada(double cfop) override;
    bool validaBaseCreditoPisCofins(double cfop, const data::Variant& baseCredito) override;
    bool validaTipoCreditoPisCofins(double cfop, const data::Variant& tipoCredito) override;
    bool validaSituacaoTributariaIcms(const std::string& cst, bool obrigatorio, double categoria,
                                      double transferenciaIcms) override;
    bool validaSituacaoTributariaIpi(const std::string& cst, bool obrigatorio) override;
    bool validaSituacaoTributariaPisCofins(const std::string& cst, bool obrigatorio) override;
    bool validaCstPessoaFisica(const std::string& cst, double fornecedor) override;

    // Values and rounding.
    double Redonda(double VR, int casasDecimais);
    double RedondaValores(double Vr, int Casas);
    void Valor_Total_Item();
    void Valor_Total();
    void Valor_Unitario_Item();
    double BuscaAliquotaPisCofins(data::DataSet& QueryItem, int Imposto);
    bool BuscaBaseICMS();
    void DBEdit3Enter();
    void DBEdit3Exit();
    void DBEdit12Enter();
    void DBEdit12Exit();
    void DBEdit17Enter();
    void DBEdit17Exit();
    void DBEdit14Enter();
    void DBEdit14Exit();
    void DBEdit15Enter();
    void DBEdit15Exit();
    void DBEdit4Enter();
    void DBEdit4Exit();
    void DBEdit5Enter();
    void DBEdit5Exit();
    void Edt_AliquotaDesoneracaoEnter();
    void Edt_AliquotaDesoneracaoExit();
    void Edt_AliquotaEstadoOrigemEnter();
    void Edt_AliquotaEstadoOrigemExit();
    void Edt_BaseCalculoCofinsEnter();
    void Edt_BaseCalculoCofinsExit();
    void Edt_ValorIcmsDestacadoNfeEnter();
    void Edt_ValorIcmsDestacadoNfeExit();
    void edtIcmsDiferidoExit();
    void cbNaoConsideraDescontoClick();
    void Edit1Exit();

    // CFOP, ICMS CST, stock credits, direct application, books observation.
    void b_cfopClick();
    void DBEdit18Enter();
    void b_STributariaClick();
    void DBEdit20Enter();
    void DBEdit20Exit();
    void DBEdit20KeyPress(char& key);
    void cbTipoAplicacaoClick();
    void dbCheckImprimeObsLivrosClick();
    // The books observation's box after a code change, open as `habilita` (see ObservacaoLivrosAposCst).
    ObservacaoLivrosItem observacaoLivros(bool habilita);
    void b_cst_obsicmsClick();
    void DBEditCSTOBSExit();
    void PageControl4Change();

    // DIFAL.
    void atualizaDiferencialAliquota();
    void calculaDiferencialAliquota();
    void verificaDiferencialAliquota();
    void CKLIBERABASEDIFClick();
    void configuraAbaDifal();
    void calculaDifalItem();
    void btnCalcularDifalClick();
    void DBEdit37Enter();
    void DBEdit37Exit();
    void DBEditBASEDIFERENCIALExit();
    void edtDifaValorCombatePobrezaExit();
    void calculaBasePisCofinsExclusao(double valorMercadoria, double acrescimos, double deducoes, double frete);
    int liminarExcluirIcmsBasePis(double fornecedor);

    // Life.
    void FormShow(ui::Component* sender);
    void FormClose(ui::Component* sender, ui::CloseAction& action);
    void B_NovoClick(ui::Component* sender);
    void B_GravaClick(ui::Component* sender);
    void B_SairClick(ui::Component* sender);
    void AjustaForm();
    void WMMove();
    void PageControl1Change();

    // Stock room, remittance note, direct application, enabling helpers.
    void b_almoxarifadoClick();
    void DBEdit11Exit();
    void btnNotaRemessaClick();
    void edtNotaRemessaExit();
    void VerificaAplicacaoDireta();
    bool ExisteOrdemCompraEntregue(double material, double nota);
    // The item's stock room against the goods reception's for the same material: false never comes
    // back, a divergence shows its message and aborts.
    bool ValidaNotaAlmoxarifado();
    void Verifica_Insercao_Automatica();
    void HabilitaObservacaoLivros(bool Habilita);
    void HabilitaDesoneracaoIcms(ui::DBEdit& aliquota, ui::DBEdit& valor, ui::DBCheckBox& libera,
                                 double PossuiRegimeEspecial);
    void HabilitaIcmsDestacadoNfe(int Modo);
    void verificaBoletimNotaEntrada();

    // Material entry and the automatic rules.
    void DBEdit1Exit();
    void b_fornecedorClick();
    void VerificaImpostoEntradaAutomatico();
    void BloqueiaCamposRegraImposto();
    void LimpaCamposRegraImposto();
    void CorCamposRegraImposto(ui::Color Cor);
    void btnVisualizaRegrasImpostosClick();
    void DBEdit13Exit();
    std::string BuscaSituacaoMaterial(const std::string& material);
    void CorGridPesquisa(ui::DBGrid& grid, ui::CellDraw& cell);
    bool MaterialFamiliaCombustivel();
    double BuscaAliquotaObservacaoImposto(double tipoImposto, double cfop, double empresa);
    void MarcaCreditoDifal();
    bool MarcaDifalAutomatico(double empresa);

    // Handler slots of the tabs: fill one to give it a body; unfilled ones record their calls and are
    // reported as unwired, unless declared optional (SlotsOpcionais: running none is their behaviour).
    std::map<std::string, std::function<void()>> Slots;
    std::vector<std::string> Chamadas;
    void Slot(const std::string& nome);
    std::set<std::string> SlotsOpcionais;
    // The policy of this generation for the shared computations.
    const motor::PoliticaGeracao* Politica;

    // Form state.
    double qtde_caixas_Old = 0, qtde_caixas_New = 0, qtd_compra_new = 0;
    bool vHabilitaCheck = false;
    // A code's exit is handing the release boxes back and checks the code itself afterwards.
    bool saidaConfereCodigo_ = false;
    int V_Codigo_TipoTributacao = 0;
    double aliq_Desoneracao_Old = 0, aliq_Desoneracao_New = 0;
    double codBemOld = 0, codBemNew = 0, old_total_item = 0, new_total_item = 0;
    double ValorUnitarioAntigo = 0;
    bool Novo = false, validaBaseCiap = true;
    bool vImpostoEntradaAutomatico = false;
    data::Variant vDataImpostoEntradaAutomatico;
    int V_CodigoTipoTributacao = 0, V_Diferimento = 0, V_CodigoTipoReducao = 0;
    std::string V_CodigoSituacaoTributaria;
    double qtde_objeto = 0;
    // The supplier's entity of the last material exit, for the IPI and PIS/COFINS look-ups.
    int IdEntidadeFornecedor = 0;

    // The form's own controls, by the names its handlers use.
    ui::Panel* pnlProduto;
    ui::DBText *DBText1, *DBText2;
    ui::DBCheckBox* DBCheckBoxAplicacaoDireta;
    ui::SpeedButton* btnVisualizaRegrasImpostos;
    ui::Label *lblQuantidadeCaixa, *lblCustoMedio;
    ui::GroupBox *gbEstoque, *gbTributacao, *gbDiferencialAliquota, *GPObsIcms;
    ui::Edit* edtDescricaoCfop;
    ui::PageControl* PageControl2;
    ui::TabSheet *TS_IVA, *TS_DIFAL, *TS_Previdencia;
    ui::DBEdit *edtValorDiferencialAliquota, *DbEdtAliquotaRedAproveitamentoICMSST;
    ui::GroupBox *gbAproveitamentoCredito, *gbSemAproveitamentoCredito;
    ui::DBEdit* DbEdtAliquotaRedICMSSTRetido;
    ui::Button* btnCalcularDifal;
    ui::Edit* edtDescricaoCst;
    ui::Edit* edtDescricaoCstIpi;
    ui::Edit *edtDescricaoBaseCredito, *edtDescricaoTipoCredito, *edtDescricaoCstPis;
    ui::DBCheckBox* dbCheckImprimeObsLivros;
    ui::DBEdit *edtObsCst, *edtObsAliquota, *edtObsReducao, *edtObsBase, *edtObsValor;
    ui::Edit* edtDescricaoCstObs;
    ui::DBEdit *edtAliquotaDesoneracao, *edtValorDesoneracao;
    ui::DBCheckBox* cbLiberaDesoneracao;
    ui::DBCheckBox *cbLiberaBaseIcms, *cbLiberaIcms, *cbLiberaIpi, *cbLiberaPis, *cbLiberaCofins, *cbLiberaIss;
    // The shared social-security tab under this screen's names.
    ui::DBCheckBox*& cbLiberaRetencaoPrincipal{liberaPrincipal_};
    ui::DBCheckBox*& cbLiberaRetencaoAdicional{liberaAdicional_};
    ui::PageControl*& PageControlPrev{paginasRetencao_};
    ui::TabSheet*& TS_RetencaoPrincipal{retencaoPrincipal_};
    ui::TabSheet*& TS_RetencaoAdicional{retencaoAdicional_};
    ui::TabSheet *TabLoteValidade, *TS_Patrimonio;
    ui::SpeedButton *B_ExcluiObjetoCusto, *btnImportarViagem;
    ui::PageControl* pcPatrimonio;
    ui::TabSheet *TS_BemGeral, *TS_Depreciacao, *TS_Agregado, *TS_ObjetoCusto, *TS_SeriePlaca, *TS_CIAP, *TS_BemAtivo;
    ui::MenuItem *AdicionaLocalizacao, *ExcluiLocalizacao;
    ui::PopupMenu* PopupLocalizacao;

    // -- tax tabs: tax edits, release boxes, PIS/COFINS, ICMS relief, social security, import, IVA --
    // Tax edits of the ICMS, ICMS ST, IPI and ISS tabs and the freight.
    void DBEdit43Enter();
    void DBEdit43Exit();
    void DBEdit16Enter();
    void DBEdit16Exit();
    void DBEdit44Enter();
    void DBEdit44Exit();
    void DBEdit44Change();
    void RegraValorIcms();
    void DbEdtValorSAproveitamentoICMSSTExit();
    void DBLCBFormatoICMSSTCloseUp();
    void SpeedButton11Click();
    void DBEdit38Enter();
    void DBEdit38Exit();
    void DBEdit47Enter();
    void DBEdit47Exit();
    void DBEdit58Enter();
    void DBEdit58Exit();
    void DBEdit59Enter();
    void DBEdit59Exit();
    void DBEdit46Enter();
    void DBEdit46Exit();
    void DBEdit19Enter();
    void DBEdit19Exit();
    void DBEdit13Enter();
    void DBEdit45Exit();
    // The shared click handler of the seven release boxes.
    void chkLiberadoICMSClick(ui::Component* Sender);
    // PIS/COFINS.
    void b_base_creditoClick();
    void DBEdit49Exit();
    void b_tipo_creditoClick();
    void DBEdit50Exit();
    void b_sit_pis_cofinsClick();
    void DBEdit51Enter();
    void DBEdit51Exit();
    void DBEdit52Enter();
    void DBEdit52Exit();
    void DBEdit53Enter();
    void DBEdit53Exit();
    void DBEdit54Enter();
    void DBEdit54Exit();
    // ICMS relief.
    void calculaDesoneracaoIcms();
    int exigeBeneficioFiscalIcms(double empresa);
    int possuiBeneficioIcms(const std::string& cst, double empresa);
    void buscaAjusteIcmsDesonerado(const std::string& uf, std::string& codigo, double categoria);
    // Social security (the shared tab's routines under this screen's names).
    void calculaRetencaoPrevidencia() { CalculaRetencaoPrevidencia(); }
    void totalizaRetencaoPrevidencia() { TotalizaRetencaoPrevidencia(); }
    void habilitaPrevidencia(bool habilita) { HabilitaPrevidencia(habilita); }
    // Import declaration, additions and intermediary.
    void B_UF_DesembaracaoClick();
    void DBEdit66Exit();
    void B_exportadorClick();
    void DBEdtExportadorExit();
    void SpeedButton12Click();
    void SpeedButton13Click();
    void SpeedButton14Click();
    void AbreAdicao();
    void rgTipoIntermediadorClick();
    void b_IntermediadorClick();
    void DBIntermediadorExit();
    void rgViaTransporteIntermediadorClick();
    void ConfiguraIntermediador();
    // IVA.
    void B_RubroClick();
    void DBEditRubroEnter();
    void DBEditRubroExit();
    void DBEditBaseIVAEnter();
    void DBEditBaseIVAExit();
    void DBEditAliquotaIVAEnter();
    void DBEditAliquotaIVAExit();
    void DBEditImpostoIVAEnter();
    void DBEditImpostoIVAExit();

    // Import tab.
    ui::DBRadioGroup* rgTipoDI;
    ui::DBEdit *DBEditNumeroDI, *DBEditAtoDrawback, *DBEditDataRegistroDI, *DBEditLocalDesembaraco,
        *DBEditDataDesembaraco, *DBEdtExportador, *DBEditBaseImportacao, *DBEditDespesasAduaneiras,
        *DBEditImpostoImportacao, *DBEditIOF;
    ui::SpeedButton* B_exportador;
    ui::DBText *DBTextUfDesembaraco, *DBTextExportador;
    ui::DBGrid* DBGridAdicao;
    ui::DBRadioGroup *rgTipoIntermediador, *rgViaTransporteIntermediador;
    ui::Label *lblIntermediador, *lblValorAdicionalRenovacao;
    ui::DBEdit* DBEValorAdicionalRenovacao;
    ui::SpeedButton* b_Intermediador;
    ui::DBText* DBTxtIntermediador;
    // Build the controls of the tax tabs and wire their events.
    void LigaEventosEdicoesImpostos();
    void LigaEventosPisCofins();
    void LigaEventosPrevidencia();
    void LigaEventosImportacao();
    void LigaEventosIva();
    // -- child records: cost distribution, trip expenses, batches, assets and CIAP --
    // Fills this theme's slots and wires its controls; called once by the constructor.
    void LigaEventosFilhos();
    void LigaEventosLotes();
    void LigaEventosPatrimonio();
    data::DataSource& DS_Item_Entrada_();
    // The item written to the database before its child rows are: the header's BeforePost taken off
    // (kept in eventoBefore), its BeforePostItemEntrada and the form's Grava, the handler back and the
    // item in editing again, also when the save fails. `editaAntes` puts a browsing item into editing.
    void GravaItemNoLugar(bool editaAntes);
    void b_add_obj_custo_empenhoClick();
    void b_modify_obj_custo_empenhoClick();
    void b_exc_obj_custo_empenhoClick();
    void btnDespesaClick();
    void SpeedButton1Click();
    void Edit2Exit();
    void SpeedButton2Click();
    void AtualizarDistribuicaoFinanceira();
    void TabSheet2Show();
    void AbreObjetoCusto();
    void AbreTotalCusto();
    void HabilitaMaterialPorCusto();
    void Q_Objeto_Custo_EmpenhoAfterInsert();
    void Q_Objeto_Custo_EmpenhoBeforePost();
    void Q_Objeto_Custo_EmpenhoBeforeDelete();
    // The asset-location grid's cost-object cell: its look-up, a typed value, the footer's sum.
    void LocalizacaoObjetoCustoPesquisa();
    void LocalizacaoObjetoCustoValida(const data::Variant& codigo);
    void LocalizacaoRodape(double soma);
    // The invoice's referenced kind, from the header's kept query (0 when it has none).
    int referenciada();
    ui::DBGrid* cxGridLocalizacao;
    class TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo* ObjetoCustoDetalhe = nullptr;
    // Batches.
    void AbreLoteValidade();
    void ConfiguraLotePorOrigem();
    // Leaving the batch grid's column of that caption; false refuses the change.
    bool DBGrid2ColExit(const std::string& coluna);
    ui::SpeedButton *b_AdicionaLote, *b_ModificaLote, *b_ExcluiLote;
    // Assets and CIAP.
    void gravaItemPatrimonio();
    void TabSheet1Enter();
    void DBEdit34Enter();
    void DBEdit34Exit();
    void cbGerarCIAPClick();
    void DBValorCreditoEnter();
    void DBValorCreditoExit();
    void cbNumeroParcelaChange();
    void cbNumeroParcelaExit();
    void bGerarParcelasClick();
    void Base_Depreciacao_Bem();
    double retornaIdBem(double CodigoBem, double CodigoEmpresa);
    void DBEdit31Exit();
    void DBEdit22Exit();
    void DBEdit25Exit();
    void DBEdit24Exit();
    void DBEdit29Exit();
    void DBEdit23Exit();
    void DBEdit28Exit();
    void DBEdit35Exit();
    void b_bemClick();
    void b_agregadoClick();
    void b_objetoCustoBemClick();
    void b_localClick();
    void b_responsavelClick();
    void b_categoriaClick();
    void b_marcaClick();
    void b_modeloClick();
    // The location look-up's statement and parameters for the item.
    std::string SqlLocais(db::Params& parametros);
    void AbreSeriePlaca();
    void AbreCiapBem();
    void ConfiguraPatrimonio();
    void b_AdicionaHistoricoClick();
    void b_ExcluiHistoricoClick();
    double ProximoCodigoBem();
    ui::DBGrid *GridCiap, *GridSeriePlaca;
    ui::DBEdit *DBValorOriginal, *DBEdit32, *DBEditResponsavel;
    // The asset's own texts and accumulated depreciation, and the descriptions of what its codes name.
    ui::TabSheet* TS_Complemento;
    ui::DBEdit *edtDescricaoBem, *edtComplementoBem, *edtObservacaoLocalBem, *edtDepreciacaoAcumulada;
    ui::DBText *txtDescCategoria, *txtDescMarca, *txtDescModelo, *txtDescObjetoCusto, *txtDescLocal, *txtDescAgregado,
        *txtDescBem;
    ui::Label *lblValorCredito, *lblValorOriginal, *lblNumeroParcela, *lblValorParcela;
    ui::Button* bGerarParcelas;
    ui::SpeedButton *b_bem, *b_agregado, *b_objetoCustoBem, *b_local, *b_responsavel, *b_categoria, *b_marca, *b_modelo;
    double valorParcelaCiap = 0;

private:
    CabecalhoItemEntrada& cabecalho_;
    data::DataSet& item() { return *DetailGridBase::MainTable; }
    data::DataSet& nota() { return cabecalho_.MainTable(); }
    std::string situacao();
    bool fechadaOuEmAnalise();  // status 'C', 'F', 'O' or 'R'
    bool emEdicao();
    double paisEmpresa();
    void AbreConsultasDoItem();
    void PassoMaterial(bool& abortou);
    bool PassoRegras();
    void EscreveRegraIcms(const TRetornaRegra& r);
    void EscreveRegraIpi(const TRetornaRegra& r);
    void EscreveRegraPisCofins(const TRetornaRegra& r);
    void DistribuiObjetosCusto();
    std::vector<ui::Control*> ControlesRegra();
    std::vector<ui::Control*> CaixasCredito();
    // The form's side of the recomputation and the release steps of the value exits.
    class TelaSituacaoForm;
    friend class TelaSituacaoForm;
    void Traco(const char* nome) { Chamadas.push_back(nome); }
    void LigaEventosImpostos();
    double categoria(const char* coluna);
    bool categoriaTransferenciaOuRegime();
    void LiberaSeis(bool desoneracao);
    void Libera(ui::DBCheckBox& caixa);
    void RecalculaA(bool mudou);
    // The recomputation on the item's own three CSTs.
    void Recalcula(const motor::FlagsSituacao& flags);
    bool EscolheCstIcms(ui::Control* edit, const char* coluna);
    motor::FlagsSituacao FlagsA(bool mudou);
    // The release boxes with the edits they open; a tax edit's exit over them.
    CaixasLiberacaoItem caixasLiberacao();
    bool SaiImposto(EdicaoImposto edicao, double antes, double& depois);
    // The IPI and PIS/COFINS code exits on this form, a refusal going to `aba` and `edit`.
    SaidaCstItem saidaCst(ui::TabSheet& aba, ui::Control* edit);
    bool clickAdiciona_ = false;
    int controlePatrimonial_ = 0;
    char operacaoControlePatrimonial_ = ' ';
    ui::Form* visualizadorCriado_ = nullptr;

    data::DataSet* LinhaPrevidencia() override { return DetailGridBase::MainTable; }
    data::DataSet& NotaPrevidencia() override { return nota(); }
    bool EditandoPrevidencia() override { return emEdicao(); }
    std::string SituacaoPrevidencia() override { return situacao(); }
    bool SemDescontoPrevidencia() override { return cbNaoConsideraDesconto->Checked(); }
    void GravaAntesDosProcessos() override { GravaItemNoLugar(false); }
    data::DataSet& LinhaLotes() override { return item(); }
    bool EditandoLotes() override { return emEdicao(); }
    bool& AdicionouLote() override { return clickAdiciona_; }
    void GravaAntesDoLote() override;
};

extern TF_Nota_Entrada_Detalhe_Item_Novo* F_Nota_Entrada_Detalhe_Item_Novo;

// The item form's factory, for the header's seam.
std::unique_ptr<FormularioItemEntrada> CriaFormularioItemNovo(CabecalhoItemEntrada& cabecalho);

}  // namespace invoices
