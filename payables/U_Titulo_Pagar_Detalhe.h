#pragma once
// The payable-title detail form: edits the browse's current title in place (through DS_TituloPagar),
// with its header fields, twelve tabs, the editing-state rules applied at every show, and the
// operations the sub-table forms call (Gravar, RecarregaTitulo, ValorPagoSemModalidade).
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "payables/DialogosTitulo.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"

namespace payables {

class TF_Titulo_Pagar;

class TF_Titulo_Pagar_Detalhe : public shell::forms::TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe(ui::Component* owner, TF_Titulo_Pagar& browse);
    ~TF_Titulo_Pagar_Detalhe() override;

    void FormCreate(ui::Component* sender);
    void FormShow(ui::Component* sender);
    void FormClose(ui::Component* sender, ui::CloseAction& action);
    void FormDestroy(ui::Component* sender);
    void B_NovoClick(ui::Component* sender);
    void B_GravaClick(ui::Component* sender);
    void PageControl1Change(ui::Component* sender);

    // A title the opener has just inserted and filled, shown modally with the user's rights; a title
    // still inserted or edited afterwards is cancelled.
    void ExibeNovo();

    // Operations the sub-table forms call.
    void Gravar(data::Query& MainTable);
    void RecarregaTitulo();
    double ValorPagoSemModalidade();
    // Editing-state rules (R4, R13, R9, R17) the browse and other handlers run again.
    void AtivaDesativaControle();
    void habilita_origem_previsao();
    void AjustaLocalCobranca();
    void AjustaDataEmissao();
    // The origin choices after a post or when an edit begins: conversion titles keep their origin,
    // the academic setting decides between its two choices, advances are never chosen by hand.
    void OrigensAposGravar(const std::string& origem);
    // Costs of the title and the origin choices of loose titles: filled by their own units.
    std::function<void()> GeraCustoTituloPagar;
    std::function<void()> Verifica_Rateio;
    std::function<void()> desabilita_origem_avulso;

    // The show steps call these after their own work, 1 to 20 (index 0 unused): the place of the
    // parts of the form built elsewhere (values, payment history, origins, conversions...).
    std::array<std::function<void(TF_Titulo_Pagar_Detalhe&)>, 21> PassoExibicao;

    // Header fields (look-ups, exits, F3).
    void b_EmpresaClick(ui::Component* sender);
    void DBEdit20Exit(ui::Component* sender);
    void B_EspecieClick(ui::Component* sender);
    void DBEdit15Exit(ui::Component* sender);
    void DBEdit1Exit(ui::Component* sender);
    void b_FornecedorClick(ui::Component* sender);
    void DBEdit2Exit(ui::Component* sender);
    void B_LocalClick(ui::Component* sender);
    void DBEdit13Exit(ui::Component* sender);
    void b_indiceClick(ui::Component* sender);
    void b_BancoClick(ui::Component* sender);
    void DBEdit10Exit(ui::Component* sender);
    void btnFavorecidoClick(ui::Component* sender);
    void edtFavorecidoExit(ui::Component* sender);
    // Payment modalities and the apportionment table.
    void SpeedButton1Click(ui::Component* sender);
    void SpeedButton2Click(ui::Component* sender);
    void SpeedButton3Click(ui::Component* sender);
    void SpeedButton4Click(ui::Component* sender);
    void Edit2Exit(ui::Component* sender);
    void SpeedButton5Click(ui::Component* sender);

    // Public fields.
    int gerou_parcela = 0;
    std::string numero;
    bool v_nota_entrada_fechado = false;
    bool altera_distribuicao = false;
    int plano_contas_unificado = 0;
    bool nao_gravou = false;
    bool AtivaOuDesativa = false;
    bool AdiantamentoFornecedorDetalhe = false;

    TF_Titulo_Pagar& Browse() const { return browse_; }
    DialogoTituloPagar* Dialogo(DialogoTitulo d) const { return dialogos_[size_t(d)].get(); }

    // Sub-tables and helpers of the form.
    data::Query Q_Custo_Titulo_Pagar{"Q_Custo_Titulo_Pagar"};
    data::DataSource DS_Custo_Titulo_Pagar{"DS_Custo_Titulo_Pagar"};
    data::Query Q_Titulo_Modalidade{"Q_Titulo_Modalidade"};
    data::DataSource DS_Titulo_Modalidade{"DS_Titulo_Modalidade"};
    data::Query Q_Total_Modalidade{"Q_Total_Modalidade"};
    data::Query Q_Baixa{"Q_Baixa"};
    data::DataSource DS_Baixa{"DS_Baixa"};
    data::Query Q_Total{"Q_Total"};
    data::Query Q_Aux{"Q_Aux"};
    data::Query Q_Conversao{"Q_Conversao"};

    // Header.
    ui::Panel* Panel1;
    ui::DBEdit *DBEdit20, *DBEdit15, *DBEdit1, *DBEdit2, *DBEdit13, *DBEdit18, *dbdtDocumento;
    ui::SpeedButton *b_Empresa, *B_Especie, *b_Fornecedor, *B_Local, *B_Contrato, *b_Matricula;
    ui::DBRadioGroup* RG_Origem;
    ui::Label* Label32;
    // Tabs.
    ui::PageControl* PageControl1;
    ui::TabSheet *TabSheet1, *TabSheet2, *tbFavorecido, *TabSheet4, *TabSheet3, *TabSheet5, *tabAnexos, *TabSheet6,
        *TabSheet7, *tbs_Conversao, *tabTitulosAdiantamento, *tbHistoricoCancelamentoBaixa;
    // "Documento".
    ui::Label *lblEmissao, *LbNacional, *LbEstrangeira1, *lbMoedaNacional;
    ui::DBDateEdit *DBDateEdit1, *DBDateEdit2, *DBDateEdit3, *DBDateEdit4;
    ui::DBEdit *DBEdit4, *DBEdit7, *AdrockDBCalcEdit4, *DBEdit8, *dbMultaPerc, *DBEdit9, *dbMoraPerc, *DBEdit12, *DBEdit16,
        *DBEdit14, *DBEdit11, *DBEdit10, *dbEdtTaxaBoleto;
    ui::SpeedButton *b_indice, *b_Banco;
    ui::DBComboBox* DBComboBox1;
    ui::PageControl* pgcObservacao;
    ui::TabSheet *tsObservacao, *tsObservacaoPagEletronico;
    ui::DBMemo *edmObservacao, *edmObservacaoPagEletronico;
    // "Distribuição Financeira".
    ui::DBGrid* DBGrid2;
    ui::SpeedButton *b_adiciona, *b_modifica, *b_exclui;
    ui::Panel* Panel12;
    ui::Edit* Edit2;
    ui::SpeedButton *SpeedButton4, *SpeedButton5;
    ui::Label* Label44;
    // "Favorecido".
    ui::DBEdit* edtFavorecido;
    ui::SpeedButton* btnFavorecido;
    ui::Label* lblCNPJ;
    ui::DBEdit *dbRazaoFavorecido, *dbCgcFavorecido, *dbBancoFav, *dbAgenciaFav, *dbContaFav;
    // "Modalidade Pagamento".
    ui::DBGrid* DBGrid3;
    ui::DBText* DBTextValorCarteira;  // the title's portfolio value, beside the modality rows
    ui::SpeedButton *SpeedButton1, *SpeedButton2, *SpeedButton3;
    // "Histórico Pagamento", "Ocorrências", "Anexos".
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* b_imprimir;
    ui::SpeedButton *b_add_ocorrencia, *b_del_ocorrencia;
    ui::DBGrid* cxGridAnexos;
    // Tool bar.
    ui::Panel* ToolButton1;
    ui::SpeedButton* b_parcela;

    // -- values, costs, origin and instalments --
    // Values, currency and quotation of the "Documento" tab.
    void Calcula_Valor_Liquido();
    double ValorAtualizadoTitulo();
    double CotacaoMoeda(const data::Variant& indice);
    std::string CifraMoeda(const data::Variant& indice);
    void AjustaFechamentoCambio();
    void OrigensConversaoFolha();
    void OrigemAdiantamento();
    // The index of the national currency (the configuration's, 1 without it).
    double MoedaNacional();
    void DBDateEdit2Exit(ui::Component* sender);
    void DBDateEdit3Exit(ui::Component* sender);
    void DBEdit7Exit(ui::Component* sender);
    void dbMultaPercExit(ui::Component* sender);
    void dbMoraPercExit(ui::Component* sender);
    void DBEdit8Exit(ui::Component* sender);
    void DBEdit9Exit(ui::Component* sender);
    void DBEdit12Exit(ui::Component* sender);
    void DBEdit16Exit(ui::Component* sender);
    void AdrockDBCalcEdit4Exit(ui::Component* sender);
    void DBComboBox1Exit(ui::Component* sender);
    void dbEdtTaxaBoletoExit(ui::Component* sender);
    void DBEdit4Exit(ui::Component* sender);
    void Q_CotacaoBeforeOpen(data::DataSet& ds);
    void Q_CotacaoAfterOpen(data::DataSet& ds);
    data::Query Q_ValorAtualizado{"Q_ValorAtualizado"};
    data::Query Q_Cotacao{"Q_Cotacao"};
    ui::Label* Label45;
    ui::DBText *DBText28, *DBText26, *DBText7, *DBText5;
    // Who created, endorsed, approved and redirected the title, with the times ("Documento").
    ui::DBText *DBTextUsuarioCriacao, *DBTextUsuarioVisto, *DBTextDataVisto, *DBTextUsuarioAprovacao, *DBTextDataAprovacao,
        *DBTextUsuarioRedirecionamento, *DBTextDataRedirecionamento;
    ui::Panel* pnlFechamentoCambio;
    ui::DBDateEdit* cxDBDateEdit1;
    ui::DBEdit* DBEdit3;
    // Costs of the title ("Distribuição Financeira").
    bool VerificaPermissaoDistribuicao(int operacao);
    void b_adicionaClick(ui::Component* sender);
    void b_modificaClick(ui::Component* sender);
    void b_excluiClick(ui::Component* sender);
    void GeraCustoTituloPagarNota();
    void VerificaRateioTitulo();
    void Q_Custo_Titulo_PagarAfterInsert(data::DataSet& ds);
    void Q_Custo_Titulo_PagarBeforePost(data::DataSet& ds);
    void Q_Custo_Titulo_PagarAfterPost(data::DataSet& ds);
    void Q_Custo_Titulo_PagarBeforeDelete(data::DataSet& ds);
    void Q_Custo_Titulo_PagarAfterScroll(data::DataSet& ds);
    void Q_Total_CustoAfterOpen(data::DataSet& ds);
    void ReabreTotalCusto();
    // The invoice's cost generation for the title inside the caller's transaction, and a title save
    // from a sub-table button that runs a generation its post asked for after the apply.
    void GeraBlocoCusto();
    void GravarComCusto();
    data::UpdateSQL Upd_Custo_Titulo_Pagar{"Upd_Custo_Titulo_Pagar"};
    data::Query Q_Total_Custo{"Q_Total_Custo"};
    data::DataSource DS_Total_Custo{"DS_Total_Custo"};
    ui::DBText *DBText10, *DBText11, *DBText12;
    // Origin, linked invoices and advances.
    void RG_OrigemEnter(ui::Component* sender);
    void RG_OrigemChange(ui::Component* sender);
    void RG_OrigemClick(ui::Component* sender);
    void RG_OrigemExit(ui::Component* sender);
    void B_ContratoClick(ui::Component* sender);
    void DBEdit18Exit(ui::Component* sender);
    void b_MatriculaClick(ui::Component* sender);
    void SpeedButton6Click(ui::Component* sender);
    void AbaNotaEntradaPorOrigem();
    void ReabreNotasEntrada();
    void Q_NotaEntradaBeforeOpen(data::DataSet& ds);
    void Q_NotaEntradaAfterOpen(data::DataSet& ds);
    void Q_TotalAfterOpen(data::DataSet& ds);
    void Q_TipoBaixaAfterOpen(data::DataSet& ds);
    void Q_TitulosAdiantamentoAfterOpen(data::DataSet& ds);
    // The index of an origin code in RG_Origem (-1 when the group lacks it).
    int IndiceOrigem(const std::string& codigo) const;
    data::Query Q_NotaEntrada{"Q_NotaEntrada"};
    data::DataSource DS_NotaEntrada{"DS_NotaEntrada"};
    data::Query Q_TipoBaixa{"Q_TipoBaixa"};
    data::DataSource DS_TipoBaixa{"DS_TipoBaixa"};
    data::Query Q_TitulosAdiantamento{"Q_TitulosAdiantamento"};
    data::DataSource DS_TitulosAdiantamento{"DS_TitulosAdiantamento"};
    data::DataSource DS_Total{"DS_Total"};
    int oldOrigem = -1;
    ui::Label *Label40, *lblDocumento;
    ui::GroupBox *gbNotaEntrada, *gbTipoBaixa;
    ui::Panel* p_Total;
    ui::DBGrid *cxGridNotaEntrada, *cxGridTipoBaixa, *cxGridTitulosAdiantamento;
    ui::DBText* DBTextTotalPago;  // what the advance titles paid
    ui::SpeedButton *SpeedButton6, *B_AnexosNotaEntrada;
    // Instalments.
    void b_parcelaClick(ui::Component* sender);
    // Wiring of these parts, run once by FormCreate; the cost generation's re-entry guard and the
    // generation a title save leaves for after its apply.
    void LigaValoresCustosOrigemParcelas();
    int geraCustoProfundidade = 0;
    bool geraCustoAposAplicar = false;
    // The form's own saves of the title (the framework's Grava and GravarComCusto) under way: only a
    // post inside one of them leaves the generation for after its apply.
    void Grava() override;
    int salvandoTitulo = 0;

    // -- modality rows, occurrences, attachments, payment history --
    // Payment modalities: the rows' events, the favoured party's tax number, cents rounding.
    void Q_Titulo_ModalidadeAfterOpen(data::DataSet& ds);
    void Q_Titulo_ModalidadeAfterInsert(data::DataSet& ds);
    void Q_Titulo_ModalidadeBeforePost(data::DataSet& ds);
    void ValidaDocumentoFavorecido();
    static double Arredonda(int Casas, double Valor);
    data::UpdateSQL Upd_Titulo_Modalidade{"Upd_Titulo_Modalidade"};
    // Reopening the rows may store the title, whose save reopens them: once is enough.
    bool modalidadeReabrindo = false;
    // Occurrences and the cancelled settlements.
    void b_add_ocorrenciaClick(ui::Component* sender);
    void b_del_ocorrenciaClick(ui::Component* sender);
    void Adiciona2Click(ui::Component* sender);
    void Exclui2Click(ui::Component* sender);
    void DBGrid4CellClick(int Column);
    void Q_HistoricoOcorrenciaAfterInsert(data::DataSet& ds);
    void Q_HistoricoOcorrenciaBeforePost(data::DataSet& ds);
    void Q_HistoricoOcorrenciaBeforeDelete(data::DataSet& ds);
    void Q_HistoricoCancelamentoAfterOpen(data::DataSet& ds);
    void ReabreOcorrencias();
    data::Query Q_HistoricoOcorrencia{"Q_HistoricoOcorrencia"};
    data::DataSource DS_HistoricoOcorrencia{"DS_HistoricoOcorrencia"};
    data::UpdateSQL Upd_HistoricoOcorrencia{"Upd_HistoricoOcorrencia"};
    data::Query Q_HistoricoCancelamento{"Q_HistoricoCancelamento"};
    data::DataSource DS_HistoricoCancelamento{"DS_HistoricoCancelamento"};
    ui::DBGrid *DBGrid4, *grdHistorico;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem *Adiciona3, *Modifica3, *Exclui3;
    ui::PopupMenu* PopupMenu5;
    ui::MenuItem* Vencimentos1;
    ui::PopupMenu* PopupMenu4;
    ui::MenuItem *Adiciona2, *Exclui2;
    // Attachments.
    void B_AdicionaAnexosClick(ui::Component* sender);
    void B_ModificaAnexosClick(ui::Component* sender);
    void B_ExcluiAnexosClick(ui::Component* sender);
    void cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(ui::Component* sender);
    void tabAnexosShow(ui::Component* sender);
    void B_AnexosNotaEntradaClick(ui::Component* sender);
    void Q_TituloPagarAnexosAfterOpen(data::DataSet& ds);
    void Q_TituloPagarAnexosAfterInsert(data::DataSet& ds);
    void Q_TituloPagarAnexosBeforePost(data::DataSet& ds);
    void Q_TituloPagarAnexosAfterPost(data::DataSet& ds);
    void ReabreAnexos();
    data::Query Q_TituloPagarAnexos{"Q_TituloPagarAnexos"};
    data::DataSource DS_TituloPagarAnexos{"DS_TituloPagarAnexos"};
    data::UpdateSQL UPD_TituloPagarAnexos{"UPD_TituloPagarAnexos"};
    ui::SpeedButton *B_AdicionaAnexos, *B_ModificaAnexos, *B_ExcluiAnexos;
    ui::PopupMenu* PopupMenu7;
    // Payment history, its totals and print, conversions and cancelled electronic payments.
    void AjustaPainelMoedas(bool Estrangeira);
    void PaineisMoedaTitulo();
    // The payment history from its base statement, for the title's key and the server's day.
    void ReabreHistoricoPagamento();
    void LegendasMoedas();
    void ReabreResumo();
    void ReabreConversoes();
    void ReabreCancelamentosPagFor();
    void Q_BaixaAfterOpen(data::DataSet& ds);
    void Q_ResumoAfterOpen(data::DataSet& ds);
    void b_imprimirClick(ui::Component* sender);
    void MenuItem6Click(ui::Component* sender);
    data::Query Q_ConfigKorva{"Q_ConfigKorva"};
    data::Query Q_Resumo{"Q_Resumo"};
    data::DataSource DS_Resumo{"DS_Resumo"};
    data::Query Q_ConversaoOrigem{"Q_ConversaoOrigem"};
    data::DataSource DS_ConversaoOrigem{"DS_ConversaoOrigem"};
    data::Query Q_ConversaoDestino{"Q_ConversaoDestino"};
    data::DataSource DS_ConversaoDestino{"DS_ConversaoDestino"};
    data::Query Q_HistoricoCancelamentoPagFor{"Q_HistoricoCancelamentoPagFor"};
    data::DataSource DS_HistoricoCancelamentoPagFor{"DS_HistoricoCancelamentoPagFor"};
    ui::Panel *Panel3, *pLegenda, *pMoedaNacional, *pCotacao, *pMoedaEstrangeira;
    ui::Label *LbEstrangeira2, *lbMoedaEstrangeira, *Label42;
    ui::DBText *DBTextAberto, *DBText27, *DBText41, *DBText15, *DBText43, *DBText35, *DBText42;
    ui::DBGrid *dbg_Origem, *dbg_Destino, *grdCancelamentoPagFor;
    ui::Label *lblConversao, *lblDataConversao, *lblValorConversao;
    ui::PopupMenu* PopupMenu6;
    ui::MenuItem* MenuItem6;
    // Wiring of these tabs, run once by FormCreate.
    void LigaAbasHistorico();

private:
    void MontaControles();
    void MontaDocumento();
    void MontaAbas();
    void MontaSql();
    void Gancho(int passo);
    void ReabreSubTabelas();
    void EntregaDoCabecalho();
    // The rules of the editing states, in their show order.
    void R1();
    void R2();
    void R3();
    void R5();
    void R6();
    void R7();
    void R8();
    void R10();
    void R11();
    void R12();
    void R14();
    void R15();
    void R16();
    void EmpresaPorReplicacao();
    void AbaNotaPorOrigem();
    void OrigemHabilitada(bool v);
    void ReabreModalidades();
    // Return mode (the list's utiliza_devolucao): the buttons work on the row themselves.
    void ExcluiDireto(data::Query& q);
    void MostraCustoDevolucao();
    // False when the close must stop for the minimum term.
    bool PrazoMinimo();
    void ReabilitaTudo();
    void AplicaPessoaFavorecido(const std::string& tipo);
    bool EmEdicao() const;
    std::string Origem() const;

    TF_Titulo_Pagar& browse_;
    std::array<std::unique_ptr<DialogoTituloPagar>, 5> dialogos_;
    std::string sql_baixa;
};

extern TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe;

// The typed title number as the title keeps it (the exit of the number edit).
std::string NormalizaNumeroTitulo(const std::string& texto);

}  // namespace payables
