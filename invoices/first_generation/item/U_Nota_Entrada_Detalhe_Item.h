#pragma once
// The item of a first-generation incoming invoice, TF_Nota_Entrada_Detalhe_Item ("Detalhes Item
// Entrada"): the record form the first-generation header creates once and opens for each item it adds
// or changes. It edits the header's own Q_Item_Entrada in place (every data control is bound to the
// header's DS_Item_Entrada) and reads the invoice through the list's Q_Nota_Entrada.
//
// The form core (screen state on show, save, new, exit, close, tab change, the intermediate save) is in
// U_Nota_Entrada_Detalhe_Item.cpp; material, quantities, values and average cost in _Valores; CFOP,
// tax codes and verifica_situacao in _Tributos; the release boxes, tax edits, stock credits, retained
// ST, book observation and PIS/COFINS credit in _Liberacoes; DIFAL, IVA, rubric and remittance in
// _Difal; the look-ups in _Pesquisas. The lower tabs (withholding, cost objects, assets, batches,
// import) hang from PageControl1 and the "Previdência" tax tab; their own handlers come with their own
// units, wired from LigaEventosAbas and the Ganchos below.
#include <functional>
#include <memory>
#include <string>

#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "invoices/first_generation/RegistroExibido.h"
#include "invoices/items/AbasItem.h"
#include "invoices/items/MembrosItem.h"
#include "invoices/items/PassosItem.h"
#include "invoices/items/engine/PoliticaGeracao.h"
#include "invoices/items/engine/SituacaoItem.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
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

class TF_Nota_Entrada;
class TF_Nota_Entrada_Detalhe_Item;
extern TF_Nota_Entrada_Detalhe_Item* F_Nota_Entrada_Detalhe_Item;

// The first generation's cost rule: the item's share of the note's products is taken on the goods
// value plus the item discount, cut to hundredths, and the row's gross is that sum.
class PoliticaPrimeiraGeracao : public motor::PoliticaGeracao {
public:
    double ParcelaCusto(double valorMercadoria, double totalProdutos) const override;
    double BrutoCusto(double valorMercadoria, double descontoItem) const override;
    bool SituacaoComDesoneracao() const override { return false; }
    bool RegrasAutomaticas() const override { return false; }
};
const motor::PoliticaGeracao& PoliticaItemPrimeiraGeracao();

// Int(x) + Trunc(Frac(x) x 100 + 0.0001) / 100.
double TruncaDuasCasas(double x);
// x formatted "0.00" and read back: halves away from zero on the decimal digits.
double r2(double x);

class TF_Nota_Entrada_Detalhe_Item : public shell::forms::TF_DetailGrid2,
                                     public FormularioItemPrimeiraGeracao,
                                     public AbaPrevidencia,
                                     public AbaLotes,
                                     public ValoresItem,
                                     public MembrosItem,
                                     public ui::wiring::DeclaresHooks {
public:
    TF_Nota_Entrada_Detalhe_Item(ui::Component* owner, TF_Nota_Entrada_Detalhe& cabecalho);
    ~TF_Nota_Entrada_Detalhe_Item() override;
    std::vector<ui::wiring::Hook> Hooks() const override { return Ganchos.Membros(); }

    // What the header uses.
    ui::Form* Tela() override { return this; }
    void NovoRegistro(data::Query& MTable) override { TF_DetailGrid2::NovoRegistro(MTable); }
    void AlteraRegistro(data::Query& MTable) override { TF_DetailGrid2::AlteraRegistro(MTable); }
    void ExcluiRegistro(data::Query& MTable) override { TF_DetailGrid2::ExcluiRegistro(MTable); }
    data::Query* MainTable() override { return DetailGridBase::MainTable; }
    bool& ClickAdiciona() override { return ClickAdiciona_; }
    int& controle_patrimonial() override { return controle_patrimonial_; }
    char& vOperacaoControlePatrimonial() override { return vOperacaoControlePatrimonial_; }
    data::Query& Consulta(const std::string& nome) override;
    bool configurarCampoDesconto(double sequencial_item_entrada, double desconto_item,
                                 const std::string& gravar_valor) override;
    void Valor_Unitario() override;
    void verifica_situacao(const std::string& cst_icms, const std::string& cst_ipi, const std::string& cst_pis_cofins,
                           int pergunta, int atualiza) override;
    bool GerarBem() override { return Ganchos.GerarBem ? Ganchos.GerarBem(*this) : true; }
    void atualizaDadosBemPatrimonio() override {
        if (Ganchos.atualizaDadosBemPatrimonio) Ganchos.atualizaDadosBemPatrimonio(*this);
    }
    bool validaSomaParcelaCIAPBem() override {
        return Ganchos.validaSomaParcelaCIAPBem ? Ganchos.validaSomaParcelaCIAPBem(*this) : true;
    }
    void excluirCiapItem(double sequencialItemEntrada) override {
        if (Ganchos.excluirCiapItem) Ganchos.excluirCiapItem(*this, sequencialItemEntrada);
    }
    // With the update flags of each tax one by one.
    void verifica_situacao(const std::string& cst_icms, const std::string& cst_ipi, const std::string& cst_pis_cofins,
                           const motor::FlagsSituacao& flags);
    void DBEdit18Exit() override;
    // The ICMS, IPI and PIS/COFINS situation-code exits.
    void DBEdit18Enter();
    void DBEdit20Enter();
    void DBEdit38Enter();
    void DBEdit51Enter();
    void DBEdit20KeyPress(char& key);
    void DBEdit20Exit();
    void DBEdit38Exit();
    void DBEdit51Exit();
    void BuscaAliquotaPisCofins(int imposto) override;
    bool validaCfopEntrada(double cfop) override;
    bool validaBaseCreditoPisCofins(double cfop, const data::Variant& baseCredito) override;
    bool validaTipoCreditoPisCofins(double cfop, const data::Variant& tipoCredito) override;
    bool validaSituacaoTributariaIcms(const std::string& cst, bool obrigatorio, double categoria,
                                      double transferenciaIcms) override;
    bool validaSituacaoTributariaIpi(const std::string& cst, bool obrigatorio) override;
    bool validaSituacaoTributariaPisCofins(const std::string& cst, bool obrigatorio) override;
    bool validaCstPessoaFisica(const std::string& cst, double fornecedor) override;

    // Life.
    void FormCreate(ui::Component* Sender);
    void RotulaCampos();
    void FormShow(ui::Component* Sender);
    void FormClose(ui::Component* Sender, ui::CloseAction& Action);
    void B_GravaClick(ui::Component* Sender);
    void B_NovoClick(ui::Component* Sender);
    void B_SairClick(ui::Component* Sender);
    void PageControl1Change(ui::Component* Sender);
    void AjustaForm();
    void WMMove();
    void GravaItemParcial();

    // Direct application.
    void VerificaAplicacaoDireta();
    void PosicionaPaineis();
    bool ExisteOrdemCompraAprovada(double material, double nota);
    void cbTipoAplicacaoClick(ui::Component* Sender);
    void TabSheet2Show();

    // Values, rounding, cost.
    double Redonda(double VR, int casasDecimais);
    double RedondaValores(double Vr, int Casas);
    void Valor_Total_Item();
    void Valor_Total();
    void Valor_Unitario_Item();
    void DBEdit1Exit(ui::Component* Sender);
    void DBEdit11Exit(ui::Component* Sender);
    void DBEdit3Exit(ui::Component* Sender);
    void DBEdit12Exit(ui::Component* Sender);
    void DBEdit14Exit(ui::Component* Sender);
    void DBEdit17Exit(ui::Component* Sender);
    void DBEdit9Exit(ui::Component* Sender);

    // Small routines.
    void verificaBoletimNotaEntrada();
    void HabilitaIcmsDestacado(int codigo);
    void MarcaDiferencialAliquota();
    bool MarcarDifalAutomatico(double empresa);
    int CategoriaCreditaIcms(double categoria);
    double BuscaAliquotaPisCofins(data::DataSet& QueryItem, int Imposto);
    double AliquotaObservacaoImposto(double imposto, double cfop, double empresa);
    bool BuscaBaseICMS();
    std::string SituacaoMaterial(double material);

    // Where the units of the lower tabs (withholding, cost objects, assets and CIAP, batches, import) hook
    // in; each does nothing until its unit fills it.
    struct GanchosItem {
        using Acao = std::function<void(TF_Nota_Entrada_Detalhe_Item&)>;
        // Steps of the show that belong to the tabs: withholding totals and box, assets and CIAP,
        // batches, import data.
        Acao AoMostrar;
        // The asset depreciation base after a positive average cost.
        Acao Base_Depreciacao_Bem;
        std::function<bool(TF_Nota_Entrada_Detalhe_Item&)> GerarBem, validaSomaParcelaCIAPBem;
        Acao atualizaDadosBemPatrimonio;
        std::function<void(TF_Nota_Entrada_Detalhe_Item&, double)> excluirCiapItem;
        // Each member by name and whether installed.
        std::vector<ui::wiring::Hook> Membros() const {
            return {
                {"AoMostrar", bool(AoMostrar), false},
                {"Base_Depreciacao_Bem", bool(Base_Depreciacao_Bem), false},
                {"GerarBem", bool(GerarBem), false},
                {"validaSomaParcelaCIAPBem", bool(validaSomaParcelaCIAPBem), false},
                {"atualizaDadosBemPatrimonio", bool(atualizaDadosBemPatrimonio), false},
                {"excluirCiapItem", bool(excluirCiapItem), false},
            };
        }
    };
    GanchosItem Ganchos;

    // Public state.
    data::Variant qtde_objeto;
    bool Novo = false, validaBaseCiap = false;
    int V_CodigoTipoTributacao = -1;

    // -- financial distribution: the cost lines, their dialog, the totals and the trip-expense import --
    void LigaEventosObjetoCusto();
    void b_add_obj_custo_empenhoClick();
    void b_modify_obj_custo_empenhoClick();
    void b_exc_obj_custo_empenhoClick();
    void btnDespesaClick();
    void Q_Objeto_Custo_EmpenhoBeforeOpen();
    void Q_Objeto_Custo_EmpenhoAfterOpen();
    void Q_Objeto_Custo_EmpenhoAfterInsert();
    void Q_Objeto_Custo_EmpenhoBeforePost();
    void Q_Objeto_Custo_EmpenhoBeforeDelete();
    void Q_Total_CustoBeforeOpen();
    void Q_Total_CustoAfterOpen();
    // Saves the item in place, lets the database rebuild its distribution and rereads the lines.
    void AtualizarDistribuicaoFinanceira();
    bool MaterialFamiliaCombustivel();
    // The header's referenciada of the invoice (0 when it has none).
    int referenciada();
    // The material can change only while the item has no cost line.
    void HabilitaMaterialPorCusto();
    // The asset tab's cost-object look-up.
    void SpeedButton7Click();
    data::Query& ItemCorrente() { return item(); }
    data::Query& NotaCorrente() { return nota(); }
    double ValorUnitarioAntigo = 0;
    class TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe* ObjetoCustoDetalhe = nullptr;

    // Controls.
    ui::Panel* pnlCodigoProduto;
    ui::DBEdit* DBEdit9;
    ui::SpeedButton* SpeedButton8;
    ui::DBCheckBox* cbTipoAplicacao;
    ui::DBText* DBTxtDescUnidadeEntrada;
    ui::Label *Label23, *LabelCustoMedio, *LabelOutrasDespesas, *L_ObservacoesModuloCusto;
    ui::GroupBox *GroupBox1, *GroupBox2;
    ui::PageControl* PageControl4;
    ui::TabSheet *TabIVA, *tbDifal, *tbPrevidencia;
    ui::TabSheet *TabLoteValidade, *TabSheet1;
    ui::DBGrid* DBGrid1;
    ui::Button *b_AdicionaLote, *b_ModificaLote, *b_ExcluiLote;

    // -- tax tabs: manual values, stock credits, PIS/COFINS credit, DIFAL, IVA, rubric, look-ups --
    // The release boxes' shared click handler and the reset of one box, or of all six, after a driver
    // value changed.
    void chkLiberadoICMSClick(ui::Component* Sender);
    void Libera(ui::DBCheckBox& caixa);
    void LiberaSeis();
    void DBEdit43Enter();
    void DBEdit43Exit();
    void DBEdit16Enter();
    void DBEdit16Exit();
    void DBEdit4Enter();
    void DBEdit4Exit();
    void DBEdit5Enter();
    void DBEdit5Exit();
    void DBEdit15Enter();
    void DBEdit15Exit();
    void DBEdit44Enter();
    void DBEdit44Exit();
    void AtualizaIcmsDestacado();
    void Edt_ValorIcmsDestacadoNfeEnter();
    void Edt_ValorIcmsDestacadoNfeExit();
    void edtIcmsDiferidoExit();
    void DBLCBFormatoICMSSTCloseUp();
    void DbEdtValorSAproveitamentoICMSSTExit();
    void DBEdit47Enter();
    void DBEdit47Exit();
    void DBEdit52Enter();
    void DBEdit52Exit();
    void Edt_BaseCalculoCofinsEnter();
    void Edt_BaseCalculoCofinsExit();
    void DBEdit53Enter();
    void DBEdit53Exit();
    void DBEdit54Enter();
    void DBEdit54Exit();
    void DBEdit58Enter();
    void DBEdit58Exit();
    void DBEdit59Enter();
    void DBEdit59Exit();
    void DBEdit46Enter();
    void DBEdit46Exit();
    void DBEdit13Enter();
    void DBEdit13Exit();
    void cbNaoConsideraDescontoClick();
    void dbCheckImprimeObsLivrosClick();
    void HabilitaObservacaoIcms(bool habilita);
    // The box after a code change, open as `habilita` (see ObservacaoLivrosAposCst).
    ObservacaoLivrosItem observacaoLivros(bool habilita);
    void b_cst_obsicmsClick();
    void DBEditCSTOBSExit();
    // PIS/COFINS credit base and type; the injunction's exclusion of the highlighted ICMS.
    void b_base_creditoClick();
    void DBEdit49Exit();
    void b_tipo_creditoClick();
    void DBEdit50Exit();
    int LiminarExcluirIcmsBasePis(double codigo_fornecedor);
    void CalculaBasePisCofinsSemIcms(double valor_mercadoria, double despesas, double desconto, double frete);
    // DIFAL.
    void HabilitaAbaDifal();
    void AtualizaDiferencialAliquota();
    void VerificaDiferencialAliquota();
    void CalculaDiferencialAliquotaItem();
    void calculaDifalItem();
    void Edt_AliquotaEstadoOrigemEnter();
    void Edt_AliquotaEstadoOrigemExit();
    void DBEditBASEDIFERENCIALExit();
    void CKLIBERABASEDIFClick();
    void DBEdit45Exit();
    void tbDifalShow();
    void btnCalculoDifalClick();
    void edtDifaValorCombatePobrezaExit();
    // IVA and the rubric; the remittance note; the internal rate; the tax tabs' focus.
    void DBEditBaseIVAEnter();
    void DBEditBaseIVAExit();
    void DBEditAliquotaIVAEnter();
    void DBEditAliquotaIVAExit();
    void DBEditImpostoIVAEnter();
    void DBEditImpostoIVAExit();
    void B_RubroClick();
    void DBEditRubroEnter();
    void DBEditRubroExit();
    void btnNotaRemessaClick();
    void DBEdit37Enter();
    void DBEdit37Exit();
    void PageControl4Change();
    // Look-ups of the codes and of the material, stock room and supplier's code.
    void b_cfopClick();
    void b_STributariaClick();
    void SpeedButton11Click();
    void b_sit_pis_cofinsClick();
    void b_fornecedorClick();
    void CorGridPesquisa(ui::DBGrid& grid, ui::CellDraw& cell);
    void Edit1Exit();
    void b_almoxarifadoClick();
    bool ValidaNotaAlmoxarifado();

    ui::DBCheckBox *chkLiberadaBaseICMS, *chkLiberadoICMS, *chkLiberadoIPI, *chkLiberadoPIS, *chkLiberadoCOFINS,
        *chkLiberadoISS, *dbCheckImprimeObsLivros;
    ui::DBEdit *DbEdtReducaoAproveitamentoICMSST, *DbEdtReducaoICMSSTRetido, *DBEditCSTOBS, *DBEditObsBase,
        *DBEditObsValor, *DBEditObsAliquota, *DBEditObsReducao, *Edt_ValorDiferencialAliquota;
    ui::Button* btnCalculoDifal;
    ui::GroupBox *GBAproveitamentoCreditoICMSST, *GBSemAproveitamentoCreditoICMSST, *GPObsIcms;
    ui::DBText* DBTextCSTOBS;

    // -- lower tabs: withholding, asset fields, batches, import data --
    // Social-security withholding ("Previdência"): the shared tab under this screen's names.
    ui::PageControl*& pgctrlPrevidRetencoes{paginasRetencao_};
    ui::TabSheet*& tbPrincipal{retencaoPrincipal_};
    ui::TabSheet*& tbAdicional{retencaoAdicional_};
    ui::DBCheckBox*& chkLiberaRetencaoPrincipal{liberaPrincipal_};
    ui::DBCheckBox*& chkLiberaRetencaoAdicional{liberaAdicional_};
    // Asset fields, CIAP base, apportionment table, clearance state and remittance note.
    void DBEdit29Exit();
    void DBEdit22Exit();
    void DBEdit31Exit();
    void DBEdit25Exit();
    void DBEdit24Exit();
    void DBEdit23Exit();
    void DBEdit28Exit();
    void DBValorCreditoEnter();
    void DBValorCreditoExit();
    void Edit2Exit();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void DBEdit66Exit();
    void edtNotaRemessaExit();
    // F3 looks the remittance up; the look-up itself asks whether its button is enabled.
    void edtNotaRemessaKeyDown(int& key);
    void cbNumeroParcelaChange();
    void SalvaItemAntesDeDetalhe();
    ui::DBEdit *DBEdit33 = nullptr, *DBEdit27 = nullptr, *dbeValorOriginalCiap = nullptr, *DBEdit32 = nullptr, *DBEdit21 = nullptr;
    ui::GroupBox* gbDiferencialAliquota = nullptr;
    ui::SpeedButton *SpeedButton3 = nullptr, *B_Marca = nullptr, *SpeedButton4 = nullptr, *SpeedButton7 = nullptr,
                    *SpeedButton5 = nullptr, *SpeedButton6 = nullptr;
    ui::TabSheet* TabSheet4 = nullptr;
    // Batches and validity ("Lote Validade"): the shared tab; leaving a grid column by its index.
    bool DBGrid2ColExit(int coluna);
    // Assets and CIAP: creation at the item's post, instalments and their check, the initial code, series.
    bool GerarBemPatrimonio();
    bool ValidaParcelasCiap();
    void AtualizaBemPatrimonio();
    void ExcluiCiapDoItem(double sequencialItemEntrada);
    double BuscaIdBem(double CodigoBem, double CodigoEmpresa);
    void cbGerarCIAPClick();
    void bGerarParcelasClick();
    void cbNumeroParcelaExit();
    void DBEdit34Enter();
    void DBEdit34Exit();
    void DBEdit35Exit();
    void AbreCiapBem();
    ui::SpeedButton* bGerarParcelas = nullptr;
    std::string codBemOld, codBemNew;
    // -- assets by cost object, aggregate, series and CIAP grids, import additions, asset look-ups --
    // Sub-tabs of "Patrimônio"; the location grid ("Objeto Custo"), whose rows are written at once.
    void TabSheet1Enter();
    void pcPatrimonioChange();
    void b_AdicionaHistoricoClick();
    void b_ExcluiHistoricoClick();
    void LocalizacaoRodape(double soma);
    // The aggregate asset's look-up; the quantity exit shows "Agregado" for a single unit acquired.
    void SpeedButton9Click();
    void MostraAbaAgregado();
    // The close's location step: false keeps the form open; otherwise the assets take their cost objects.
    bool FechaLocalizacao();
    // The import tab's exporter and intermediary look-ups.
    void B_exportadorClick();
    void b_IntermediadorClick();
    // Additions of the import declaration.
    void AbreAdicao();
    void SpeedButton12Click();
    void SpeedButton13Click();
    void SpeedButton14Click();
    // Look-ups of the asset data and of the clearance state.
    void SpeedButton3Click();
    void B_MarcaClick();
    void SpeedButton6Click();
    void SpeedButton8Click();
    void B_UF_DesembaracaoClick();
    ui::PageControl *pcPatrimonio = nullptr, *PageControl3 = nullptr;
    ui::TabSheet *tsSeriePlaca = nullptr, *TabSheet5 = nullptr, *TabSheet9 = nullptr, *TabSheet8 = nullptr,
                 *tsCiap = nullptr, *TabSheet6 = nullptr, *TabSheet7 = nullptr;
    ui::DBGrid *cxGrid1 = nullptr, *dbgSeriePlaca = nullptr, *cxgCiap = nullptr, *cxGrid2 = nullptr;
    ui::SpeedButton* SpeedButton9 = nullptr;
    ui::MenuItem *Adiciona3 = nullptr, *Exclui3 = nullptr;

private:
    TF_Nota_Entrada_Detalhe& cabecalho_;
    RegistroExibido registroExibido_;
    bool ClickAdiciona_ = false;
    int controle_patrimonial_ = 0;
    char vOperacaoControlePatrimonial_ = ' ';

    data::Query& item();
    data::Query& nota();
    TF_Nota_Entrada& lista();
    std::string situacao();
    bool emEdicao();
    double paisEmpresa();
    double categoria(const char* coluna);
    void LigaEventos();
    void LigaEventosValores();
    // The lower tabs' and the other tax tabs' own events (the item-tab units).
    void LigaEventosAbas();
    // The tax tabs' controls and events (manual values, credit, DIFAL, IVA, look-ups).
    void LigaEventosImpostos();
    void LigaEventosDifal();
    void LigaEventosPesquisas();
    void ExitValor(double& antigo, double& novo, const char* coluna);
    // The release boxes with the edits they open; a tax edit's exit over them.
    CaixasLiberacaoItem caixasLiberacao();
    bool SaiImposto(EdicaoImposto edicao, double antes, double& depois);
    // The IPI and PIS/COFINS code exits on this form, a refusal going to `aba` and `edit`.
    SaidaCstItem saidaCst(ui::TabSheet& aba, ui::Control* edit);
    // The recomputation on the item's own three codes.
    void Recalcula(const motor::FlagsSituacao& flags);

    data::DataSet* LinhaPrevidencia() override { return DetailGridBase::MainTable ? &item() : nullptr; }
    data::DataSet& NotaPrevidencia() override { return nota(); }
    bool EditandoPrevidencia() override { return emEdicao(); }
    std::string SituacaoPrevidencia() override { return situacao(); }
    bool SemDescontoPrevidencia() override;
    void GravaAntesDosProcessos() override { SalvaItemAntesDeDetalhe(); }
    data::DataSet& LinhaLotes() override { return item(); }
    bool EditandoLotes() override { return emEdicao(); }
    bool& AdicionouLote() override { return ClickAdiciona_; }
    void GravaAntesDoLote() override;
};

// The factory the header's item buttons use, installed by the area's registration.
void InstalaItemPrimeiraGeracao();

}  // namespace invoices
