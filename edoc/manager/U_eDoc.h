#pragma once
// TF_eDoc, the electronic fiscal document manager ("Gerenciador e-Doc"): one screen with a tab per
// document kind. The caller creates it, calls one entry point, which shows only the tab it needs and
// then the form modally, and frees it. While it runs, F_eDoc is that form: the neighbouring dialogs,
// the bank slips and the outside services read its components and write into its log through it.
//
//   ui::Freed<edoc::manager::TF_eDoc> f(ui::createForm<edoc::manager::TF_eDoc>(owner));
//   edoc::TNFe nfe = f->gerenciarNFe(id_nota_fiscal);   // modal; the state as the form closed
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "edoc/Registros.h"
#include "edoc/cte/AverbacaoSeguro.h"
#include "edoc/dialogs/ConsultasGerenciador.h"
#include "edoc/manager/TabKind.h"
#include "edoc/server/DocServerClient.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/Timer.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Wiring.h"
#include "platform/ui/Menus.h"
#include "platform/print/Pipelines.h"
#include "platform/print/Report.h"
#include "platform/print/TemplateStorage.h"
#include "shell/Rotinas.h"
#include "shell/forms/C_Form5.h"

namespace edoc::cancel {
class DialogoCancelamento;
class ArquivoBaixado;
}
namespace edoc::shipment {
class TelaBoletos;
}
namespace integrations::monitoring {
class GerenciadorDocumentos;
}

namespace edoc::manager {

// The mark a clerk ticks on a row of the manager's grids: SEL holds 1 or 0.
ui::GridColumn colunaMarcacao();

// Log colours: black progress, green success, red errors and refusals.
inline constexpr ui::Color corLogPreto = ui::clBlack;
inline constexpr ui::Color corLogVerde = ui::clGreen;
inline constexpr ui::Color corLogVermelho = ui::clRed;

class TF_eDoc : public shell::forms::TF_Single_Form5, public ui::wiring::DeclaresHooks, public print::HoldsReports {
public:
    explicit TF_eDoc(ui::Component* owner);
    ~TF_eDoc() override;
    // The manager's hooks (ganchos()).
    std::vector<ui::wiring::Hook> Hooks() const override;
    // The conference, freight, receipt and document reports the manager builds with itself.
    std::vector<const print::Report*> Reports() const override;

    // Entry points.
    TNFe gerenciarNFe(int id_nota_fiscal);
    // The notes of one cattle purchase order, through its settlements, returns and complements.
    void gerenciarOrdemCompra(int id_ordem_compra);
    // The notes of the shipments the caller listed in KORVA.CLAUSULA_IN key 14; the key is emptied
    // when the form closes, also after a refusal or an error.
    void gerenciarRomaneio();

    // The query of the visible page (NF-e, Romaneio, Ordem de Compra, CT-e, Viagem, NFS-e, MDF-e);
    // `padrao` when none of them shows.
    data::Query* queryAtiva(data::Query* padrao = nullptr);
    // The kind of the visible tab, in the order MDF-e, CT-e or trip, NFS-e, notes.
    TipoAba abaAtiva() const;
    TabKind& kindAtiva() { return tabKind(abaAtiva()); }
    bool abaCTeAtiva() const;
    bool abaMDFeAtiva() const;
    bool abaNFSeAtiva() const;
    // The grid view of the visible Ordem de Compra or Romaneio tab; none on the others.
    ui::DBGrid* gridAtiva() const;

    void exibirLog(const std::string& texto, ui::Color cor);
    void habilitaBotoes(bool habilitar, bool manterDocumentos = false);

    // Selection commands of the visible grid (Ordem de Compra, Romaneio, Viagem, CT-e).
    void b_SelecionarTodosClick(ui::Component* sender);
    void b_DesmarcarTodosClick(ui::Component* sender);
    void b_InverterSelecaoClick(ui::Component* sender);

    // Selection staging and the checks.
    data::Query& selecionarNFe();
    void selecionarNotasRomaneio();
    void selecionarNotasOrdemCompra();
    void selecionarCTeAvulso();
    void selecionarCTeViagem();
    bool verificarSelecaoNFe(const std::string& operacao);
    void verificaSelecaoExportaXml(data::DataSet& q);
    void verificaSelecaoReenviarEmail(data::DataSet& q);
    void verificaSelecaoExportaXMLCTe(data::DataSet& q);
    void verificaSelecaoReenviarEmailCTe(data::DataSet& q);
    void verificaSelecaoAutorizada(data::DataSet& q);
    void verificaSelecaoObservacoes(data::DataSet& q);
    void verificaSelecaoCancelamento(data::DataSet& q);
    void verificaSelecaoCancelamentoCTe(data::DataSet& q);
    void verificarSelecaoObservacoesCTe(data::DataSet& q);
    // Undoing the invoicing: every selected note (or CT-e, MDF-e by the visible tab) in typing, or
    // invoiced by an order, imported from a third party or a redelivery.
    void verificaSelecaoFaturamento(data::DataSet& q);

    // Small routines of the document flows.
    std::string motivoContingencia() const;
    // The mode chosen in the combo: "Normal" 1, "FS-DA" 5, "EPEC" 4, SVC-AN 6, SVC-RS 7 (never SCAN).
    TFormaEmissao formaEmissaoSelecionada() const;
    void consultarXMLCancelamentoNFe(const std::string& chave, std::string& xml);
    void Q_RomaneioAfterOpen(data::DataSet& ds);
    void Q_NFeAfterOpen(data::DataSet& ds);
    void Q_CteAfterOpen(data::DataSet& ds);
    void Q_ViagemAfterOpen(data::DataSet& ds);
    // The coupon's fiscal model code, on the point-of-sale connection; empty when it has none.
    std::string modeloDocumentoCupom(double id_cupom);
    // The combo's mode on the record and, with the contingency reason, on the note.
    void gravarFormaEmissaoNFe(TNFe& NFe);
    // The reasons of a ";"-separated text, trimmed, blanks dropped; none chosen.
    void carregarMotivosContingencia(const std::string& motivos);
    // The EPEC alert: in Normal mode, with the company's EPEC control on, the count of its NF-e sent
    // in EPEC and still in processing.
    void TrataIndicadoresContingencia(const TFormaEmissao& Forma_Emissao);
    // The CT-e mode of the server's configuration: "NORMAL", or "CONTINGENCIA" (FS-DA) with the
    // environment label, the combo on FS-DA and the reason group shown.
    std::string retornaModoCTe();
    // The document server's printers of the company (";"-separated) in the printer list, the stored
    // one selected (else the first).
    void carregarImpressorasEDoc(const std::string& lista, const std::string& impressora);

    // Tab set-up and the small services shared by the kinds.
    void configurarAbaAtiva();
    void habilitaEdoc_Nfe_Cte(int sequencial_romaneio);
    void verificarViagemRomaneio(int sequencial_romaneio);
    void Q_RomaneioAfterScroll(data::DataSet& ds);
    void Q_VerificaControleBeforeOpen(data::DataSet& ds);
    void verificarComunicacaoManager();
    void exibirFalhaComunicacao(bool mostrar, const std::string& texto);
    bool verificarCertificadoVencido(const std::string& retorno);
    void gravarTX2NFe(const TNFe& NFe);
    // The note's TX2 text (NFe.NFe, NFe.chave_acesso) with the environment and printer of the
    // screen, stored on the note.
    void gerarTX2NFe(TNFe& NFe);
    // The printer the text names: none when the user has no preference or prints through the
    // first entry of the printer list.
    std::string impressoraEdoc() const;
    void gravarTX2CTe(const TCTe& CTe);
    void atualizarNumeracaoNFe(data::DataSet& q);
    // The CT-e text (CTe.CTe, CTe.chave_acesso), stored on the CT-e only when it was built whole.
    void gerarTX2CTe(TCTe& CTe);
    // The batch number of a CT-e send, with the batch header unless the company's CT-e layout version
    // (Q_Parametros, opened when closed) is "4.00".
    double gerarLoteCTe(TStringList& Lote);
    // The CT-e checks before sending, reported in the log.
    bool validarTagsCTe(const std::string& Identificacao, double IdCTe);
    bool verificarSefazParalisada(const std::string& Retorno);
    // SEL of the trip grid and of the loose CT-e grid: the action buttons follow the last selected CT-e.
    void cxGridDBTViagemSelPropertiesEditValueChanged(ui::Component* Sender);
    void cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(ui::Component* Sender);
    // After the CT-e documents dialog: the entry notes of the freight letters the print left in
    // Q_CartaFrete (first prints) and Q_CartaFreteImpressa (reprints without an entry note yet).
    void geraNotaEntradaCartaFrete();
    void btnContingenciaClick(ui::Component* sender);
    void btnObservacoesViagemClick(ui::Component* sender);
    void VerificaVencimentoCertificado(const std::string& tipo);

    void FormCreate(ui::Component* sender);
    void FormShow(ui::Component* sender);

    server::DocServerClient& cliente() { return *cliente_; }
    // The HTTP options of the clients the next forms create (tests shorten the time-outs).
    static void defineOpcoesHttp(std::optional<net::HttpOptions> opcoes);

    // Shared state of the flows.
    bool FSemControle = false;
    bool utilizaSistemaMonitoramento = false;
    bool utilizaIntegracaoSafeTrace = false;
    bool vPermiteContigenciaFSDA = false;
    bool V_ValidaSigSifApuracaoFechamentoAbate = false;
    bool V_ExistGuiaRecolhimento = false;
    int vParametroDataFaturamento = 0;
    int vCodigoEmpresa = 0;
    std::string vDataFaturamento;
    int V_QtdeReentradaSelecionado = 0;
    int v_id_viagem_romaneio = 0;
    int v_sequencial_romaneio_viagem = 0;
    int v_sequencial_romaneio_selecionado = 0;
    std::string FSQLPlugBoleto;

    // Queries.
    data::Query Q_NFe{"Q_NFe"};
    data::Query Q_Parametros{"Q_Parametros"};
    data::Query Q_ParametrosVendas{"Q_ParametrosVendas"};
    data::Query Q_NFeSelecionada{"Q_NFeSelecionada"};
    data::UpdateSQL UPDNFeSelecionada{"UPDNFeSelecionada"};
    data::Query Q_Romaneio{"Q_Romaneio"};
    data::Query Q_OrdemCompra{"Q_OrdemCompra"};
    data::Query Q_Cte{"Q_Cte"};
    data::Query Q_Viagem{"Q_Viagem"};
    data::Query Q_ViagemCteNfe{"Q_ViagemCteNfe"};
    data::Query Q_VerificaFat_NFe_CTe{"Q_VerificaFat_NFe_CTe"};
    data::Query Q_NFSe{"Q_NFSe"};
    data::Query Q_MDFe{"Q_MDFe"};
    data::Query Q_CTeSelecionado{"Q_CTeSelecionado"};
    data::Query Q_ParametrosPlugBoleto{"Q_ParametrosPlugBoleto"};
    // The retained ICMS-ST control rows of the exit note of the shipment grid's current row.
    data::Query Q_VerificaControle{"Q_VerificaControle"};
    // The freight letters of the selected CT-e the freight-letter print leaves open: printed for the
    // first time (KORVA.CLAUSULA_IN key 6) and printed again (key 5).
    data::Query Q_CartaFrete{"Q_CartaFrete"};
    data::Query Q_CartaFreteImpressa{"Q_CartaFreteImpressa"};
    data::DataSource DS_NFe{"DS_NFe", &Q_NFe};
    data::DataSource DS_Romaneio{"DS_Romaneio", &Q_Romaneio};
    data::DataSource DS_OrdemCompra{"DS_OrdemCompra", &Q_OrdemCompra};
    data::DataSource DS_Cte{"DS_Cte", &Q_Cte};
    data::DataSource DS_Viagem{"DS_Viagem", &Q_Viagem};
    data::DataSource DS_NFSe{"DS_NFSe", &Q_NFSe};
    data::DataSource DS_MDFe{"DS_MDFe", &Q_MDFe};

    // Components.
    ui::PageControl* PageControl1;
    ui::TabSheet *TabSheetNFe, *TabSheetCTe, *TabSheetNFSe, *TabSheetRomaneio, *TabSheetOrdemCompra, *TabSheetViagem,
        *TabSheetMDFe;
    ui::GroupBox* GroupCancelamento;
    ui::DBGrid *DBTVRomaneio, *DBTVOrdemCompra, *cxGridDBTCTeAvulso, *cxGridDBTViagem, *cxGridNFSe, *cxGridMDFe;
    ui::Panel *Panel1, *Panel4, *Pnl_Impressao, *pnlVerificaCertificado, *pnlAlerta, *pnlStatusComunicacaoManager;
    ui::Button *btnEnvia, *btnResolve, *btnCancela, *btnImprime, *btnPreview, *btnReenvia, *btnExporta,
        *btnInutiliza, *btnDocumentos, *BtnCertificados, *btnComprovante, *btnEncerra, *BtnMonitoramento,
        *btnTermoCompromisso, *btnAtualizaStatus, *btnObservacoesRomaneio, *btnObservacoesCompraGado,
        *btnObservacoesViagem, *btnInserirCondutor, *btnExportaRomaneioExcel, *BtnCancelaFormulario,
        *btnImprimeNota, *btnContingencia, *b_SelecionarTodos, *b_DesmarcarTodos, *b_InverterSelecao;
    ui::GroupBox *pnlGerenciador, *GroupBoxProgresso, *GroupBoxEdoc, *GroupBoxMotivoContingencia;
    ui::RichLog* RichProgresso;
    ui::Label *lblAmbiente, *lblSefaz, *lblScan, *lblInfoCertificado, *lblInfoDataCertificado,
        *lblTextoDocumentosPendentes, *LblDanfeDacte;
    ui::ComboBox *comboModo, *ComboBoxMotivoContingencia, *ComboBoxImpressoras;
    ui::Memo* MemoMensagemFalhaComunicacao;
    ui::Timer *TimerAtualizaStatus, *TimerStandBy;

    // -- document dialogs: observations, EPEC resolution, layout prints --
    // The observations of the current document (params ID_NOTA_FISCAL, ID_CTE, ID_MDFE; edited in
    // memory, written by the observations dialog), the invoice and its items of a layout print
    // (param id_nota_fiscal); the dialogs resolve NF-e through `resolverNFeFacade` (edoc/nfe/).
    data::Query Q_Observacoes{"Q_Observacoes"};
    data::UpdateSQL UPDObservacoes{"UPDObservacoes"};
    data::DataSource DS_Observacoes{"DS_Observacoes", &Q_Observacoes};
    data::Query Q_NotaFiscal{"Q_NotaFiscal"};
    data::Query Q_ItemNota{"Q_ItemNota"};
    dialogs::ConsultasDialogos consultasDialogos_{*this};
    // -- NF-e send, resolve, emission modes and contingency (edoc/nfe/) --
    // The NF-e tab's events: Envia, Resolve, Atualiza, the mode combo and the two timers.
    void LigaEventosNFe();
    void btnEnviaClick(ui::Component* sender);
    void btnResolveClick(ui::Component* sender);
    void btnAtualizaStatusClick(ui::Component* sender);
    void enviarNFeFacade(data::Query& Q_Notas);
    TRetornoManager enviarLoteNFe(data::Query& Q_Notas);
    TRetornoManager enviarNFe(const std::string& id_nota, const std::string& chave_acesso);
    // Resolves the given notes; also the EPEC contingency dialog's resolve action.
    void resolverNFeFacade(data::Query& Q_Notas);
    TRetornoManager resolverNFe(double id_nota, const std::string& chave_acesso);
    TRetornoManager consultarNFe(const std::string& chave_acesso, double id_nota);
    void descartarNFe(const std::string& chave_acesso);
    TRetornoManager interpretarRetornoEnvio(double id_nota, const std::string& chave_acesso, bool consultarPorChave,
                                            const std::string& descricaoFormaEmissao, const std::string& linhaRetorno);
    void tratarRetornoNFe(TRetornoManager& Retorno, bool reenviarEPEC);
    void exibirRetornoDocumento(const TRetornoManager& Retorno, const std::string& tipo);
    void setarSituacaoNFeProcessamento(double id_nota);
    // With `xml`, the authorised XML is written in the same statement as the status.
    void setarSituacaoNFeAutorizada(const TRetornoManager& Retorno, const std::optional<std::string>& xml = std::nullopt);
    void setarSituacaoNFeDigitacao(double id_nota);
    void setarSituacaoNFeDenegada(double id_nota);
    void validarRegraTransportadora(double id_nota);
    void validarCategoriaNotaEntrada(int tpNF, double id_nota);
    void remarcarSelecao(data::Query& Q_Notas);
    void consultarStatusServico();
    std::string validarStatus(const std::string& retorno);
    void alterarModoNFe(const std::string& modo);
    void validarModo(const std::string& retorno);
    void setarFormaEmissaoNFe(double id_nota, int forma_emissao);
    void carregarModosNFe();
    void comboModoChange(ui::Component* sender);
    void comboModoCloseUp(ui::Component* sender);
    ui::ComboBox::ItemDrawing comboModoDrawItem(int index, bool selected) const;
    void TimerAtualizaStatusTimer(ui::Component* sender);
    void TimerStandByTimer(ui::Component* sender);
    void HabilitarControleContingenciaEPEC(bool Habilitar);
    bool permiteContingenciaFSDA(double CodigoEmpresa);
    void desabilitarItemModo(ui::ComboBox* Combo, int Indice, bool Desabilitar);
    void consultarVendasCartao();
    void capturarVendasCartao();
    void revalidarPreAutorizacoesSupplierPay();
    void enviarFaturamentoSupplierPay();
    void solicitarBoletosSupplierPay();
    void cancelarFaturamentoSupplierPay(double IdNotaFiscal);
    bool modoRecusado = false;  // the last pick of the mode combo was a disabled item, put back
    // -- CT-e and trip tabs: entry points, states, sending, resolving, status, modes and insurance (edoc/cte/) --
    // The CT-e and trip tabs' own controls and events.
    void LigaEventosCTe();
    // The CT-e listed by the caller in KORVA.CLAUSULA_IN key 15, and the CT-e of the trips of key 14.
    void gerenciarCTe();
    void gerenciarViagem();
    // The CT-e modes of the combo (Normal, FS-DA, SVC-RS, SVC-SP) and the mode the combo holds.
    void carregarModosCTe();
    void formaEmissaoCTe(TFormaEmissao& FormaEmissao) const;
    // The actions that serve every tab, in the order MDF-e, CT-e or trip, NFS-e, notes.
    void enviarFacade();
    void resolverFacade();
    TRetornoManager consultarDocumento(const std::string& chave, double id);
    void atualizarStatusFacade();
    void alterarModoFacade();
    // The state writers of KORVA_FIS.CTE and the check of a cancellation reply.
    void setarSituacaoCTeProcessamento(double id_cte);
    void setarSituacaoCTeAutorizada(const TRetornoManager& Retorno);
    void setarSituacaoCTeDigitacao(double id_cte);
    void setarSituacaoCTeDenegado(double id_cte);
    void setarSituacaoCTeCancelado(double id_cte, const std::string& chave_acesso, const std::string& tipo);
    std::string validaRetornoCancelamentoCTe(const std::string& retorno, double id_cte);
    std::string justificativaCancelamentoCTe;  // the justification of the cancellation run
    std::string retornoCancelamentoCTe;         // the message of the last cancellation reply
    // Sending, consulting and resolving.
    data::Query& selecionarCTe();
    void enviarCTe(data::Query& Q_CTes);
    bool verificarSelecaoCTe(const std::string& operacao);
    void enviarLoteCTe(data::Query& Q_CTes, TRetornoManager& Retorno);
    void setarFormaEmissaoCTe(TCTe& CTe);
    TRetornoManager consultarCTe(const std::string& chave, double id_cte);
    void processarRetornoCTe(const TRetornoManager& Retorno, bool descartar);
    void setarXMLCTe(const TRetornoManager& Retorno);
    void exibirRetornoCTe(const TRetornoManager& Retorno);
    void resolverCTes(data::Query& Q_CTes);
    void resolverCTe(int id_cte, const std::string& chave, TRetornoManager& Retorno);
    void descartarCTe(const std::string& chave);
    void reselecionarCTe(data::Query& Q_CTes);
    void consultarXMLCancelamentoCTe(const std::string& chave, std::string& xml);
    data::Query Q_buscaNotaporCte{"Q_buscaNotaporCte"};
    // Service status and emission mode of the CT-e tabs.
    void validarStatusCTe();
    void exibirStatusCTe(const std::string& retorno);
    void alterarModoCTe(const std::string& modo);
    // Cargo insurance registration. The pending cancellations are staged under a key and a query of
    // their own, so the user's selection (key 1, Q_CTeSelecionado) stays as it was.
    ui::Button *btnAverbarSeguro = nullptr, *btnAverbarSeguroManual = nullptr;
    void btnAverbarSeguroClick(ui::Component* Sender);
    void averbarSeguroCTe(data::Query& Q_CTes);
    void processarAverbacaoCTe(data::Query& Q_CTes);
    void gravarRetornoAverbacao(const TXMLAverbacao& Retorno, bool Cancelamento, double IdCTe);
    data::Query& selecionarCTeAverbacaoPendente();
    data::Query Q_CtePendenteAverbacaoSeguro{"Q_CtePendenteAverbacaoSeguro"};
    data::Query Q_CTeAverbacaoPendente{"Q_CTeAverbacaoPendente"};

    // -- cancellation, undoing CT-e invoicing, e-mail, XML export, voiding and observations (edoc/cancel/) --
    // The bottom panel's Cancela, Reenvia Email, Exporta XML and Inutiliza, the notes' observation
    // buttons and the trip tab's "Desfazer Manifestação"; each facade picks the kind of the visible tab.
    void LigaEventosCancelamento();
    void btnCancelaClick(ui::Component* sender);
    void btnReenviaClick(ui::Component* sender);
    void btnExportaClick(ui::Component* sender);
    void btnInutilizaClick(ui::Component* sender);
    void btnObservacoesRomaneioClick(ui::Component* sender);
    void btnObservacoesCompraGadoClick(ui::Component* sender);
    void btnDesfazerFaturamentoCTeClick(ui::Component* sender);
    // The cancellation dialog's data (its callback); kept for the whole run, one copy per process.
    void dadosCancelamento(const std::string& justificativa, const std::string& motivo, int reimprime,
                           int id_recepcao_produto, int sequencial_pedido_destino, bool cancelamento_nota);
    void cancelarFacade();
    void gerenciaCancelamento(data::Query& Q_Notas);
    void gerenciaCancelamentoCTe(data::Query& Q_CTes);
    // One NF-e (or NFS-e while that tab shows) and one CT-e, each in one database transaction.
    void cancelarNFeManager(const std::string& chave_acesso, double id_nota);
    void cancelarCTeManager(double id_cte);
    TRetornoManager validaRetornoCancelamento(const std::string& retorno, double id_nota, const std::string& chave_acesso);
    // The cancelled state with the server's cancellation XML; also for a consult that finds C.
    void setarSituacaoNFeCancelada(double id_nota_fiscal, const std::string& chave_acesso,
                                   const std::string& numero_protocolo_cancelamento, const std::string& data_cancelamento);
    // The database packages' part: no commit, the caller's transaction decides.
    void cancelarNFeBanco(int id_nota_fiscal, shell::TDateTime data_cancelamento);
    void cancelarCTeBanco(int id_cte, const std::string& data_cancelamento);
    bool cteComTituloRecebido(double id_cte);
    bool VerificaBO(int AID_NFe);
    void desfaturarCTe(int id_viagem, int id_cte);
    // E-mail and XML export of one note.
    void enviarEmailNFe(const std::string& chave_acesso, const std::string& destinatario, const std::string& numero,
                        double id_entidade);
    void exportarXmlNFe(const std::string& chave_acesso, const std::string& caminho, double id_nota);
    void inutilizarFacade();
    void exportarXmlFacade();
    void gerenciaExportacao(data::Query& query, const std::string& caminho);
    void exportarXMLCTe(const std::string& chave, const std::string& caminho);
    void reenviarEmailFacade();
    void gerenciaReenvioemails(data::Query& query);
    void gerenciaReenvioEmailsCte(data::Query& query);
    void observacoes();
    data::Query Q_cancelamento{"Q_cancelamento"};
    data::Query Q_cancelamentoCTe{"Q_cancelamentoCTe"};
    data::Query Q_email{"Q_email"};
    data::Query Q_EmailCTe{"Q_EmailCTe"};
    // The cancellation dialog of the running cancellation; released when the run ends.
    std::shared_ptr<cancel::DialogoCancelamento> F_eDocCancelamento;
    std::string retornoCancelamentoNFe;  // the reply text of the last NF-e / NFS-e cancellation
    ui::Button* btnDesfazerFaturamentoCTe = nullptr;
    // The database cancellation with the justification worked out for this note.
    void cancelarNFeBancoCom(int id_nota_fiscal, shell::TDateTime data_cancelamento, const std::string& justificativa);
    void gravarCancelamentoNFe(double id_nota_fiscal, const std::string& chave_acesso, const std::string& protocolo,
                               const std::string& data_cancelamento, bool cancelarNoBanco);
    std::string justificativaDe(data::Query& q) const;

    // -- MDF-e tab: entry point, selection, sending, states and resolving (edoc/mdfe/) --
    void LigaEventosMDFe();
    // The closed manifests the caller listed in KORVA.CLAUSULA_IN key 16; only the MDF-e tab shows.
    void gerenciarMDFe();
    // The MDF-e modes of the combo ("Normal", "Contingência") and the mode the combo holds.
    void carregarModosMDFe();
    TFormaEmissao formaEmissaoMDFe() const;
    // The marked rows the grid shows (after its filter, in view order) into key 1, and their manifests.
    data::Query& selecionarMDFe();
    void marcarTodosMDFe(int valor);
    void inverterSelecaoMDFe();
    // Checks of a send ("E") or resolve ("R"); each refusal is a warning box.
    bool validarOperacaoMDFe(const std::string& operacao);
    void transmitirMDFe(data::Query& Q_MDFes);
    void consultarStatusMDFe();
    void tratarStatusMDFe(std::string retorno);
    void enviarLoteMDFe(data::Query& Q_MDFes, TRetornoManager& Retorno);
    double gerarNumeroLoteMDFe();
    void setarFormaEmissaoMDFe(TMDFe& MDFe);
    void setarSituacaoMDFeProcessamento(double id_mdfe);
    // The reply of one manifest applied: its XML kept, then its state (D only while resolving).
    void processarRetornoMDFe(const TRetornoManager& Retorno, bool Resolvendo);
    void gravarXMLMDFe(const TRetornoManager& Retorno);
    void logRetornoMDFe(const TRetornoManager& Retorno);
    void setarSituacaoMDFeAutorizado(const TRetornoManager& Retorno);
    void setarSituacaoMDFeCancelado(double id_mdfe, const std::string& chave_acesso);
    void setarSituacaoMDFeDenegado(double id_mdfe);
    void setarSituacaoMDFeDigitacao(double id_mdfe);
    void consultarMDFe(const std::string& Chave, TRetornoManager& Retorno, double IdMdfe);
    std::string buscarXMLCancelamentoMDFe(const std::string& Chave);
    void descartarMDFe(const std::string& Chave);
    void resolverMDFes(data::Query& Selecionados);
    void resolverMDFe(int IdMdfe, const std::string& Chave, TRetornoManager& Retorno);
    void reselecionarMDFe(data::Query& Selecionados);
    // Asks the server to change the MDF-e mode ("normal" or "contingencia").
    void alterarModoMDFe(const std::string& Modo);
    data::Query Q_MDFeSelecionado{"Q_MDFeSelecionado"};
    // Events of an authorised manifest, one request per selected manifest, each in a database
    // transaction (started unless one is open): cancellation (through the cancel facade and its
    // dialog), closing ("Encerra") and a new driver ("Inserir Condutor").
    void verificaSelecaoCancelamentoMDFe(data::DataSet& Selecionados);
    void gerenciaCancelamentoMDFe(data::Query& Selecionados);
    void cancelarMDFe(double IdMdfe);
    // The cancellation reply (protocol, code, description): 135 stores C in the caller's transaction and
    // answers the code; any other code raises the description.
    std::string validaRetornoCancelamentoMDFe(const std::string& retorno, double id_mdfe);
    std::string retornoCancelamentoMDFe;  // the description of the last cancellation reply
    void btnEncerraClick(ui::Component* sender);
    void encerrarFacade();
    void gerenciaEncerramentoMDFe(data::Query& Selecionados);
    void encerrarMDFe(double IdMdfe);
    void setarSituacaoMDFeEncerrado(const TRetornoManager& Retorno);
    void btnInserirCondutorClick(ui::Component* sender);
    void incluirCondutorMDFe();
    // The driver look-up: the chosen employee code, Null when none was chosen.
    void pesquisarCondutor(data::Variant& Codigo);
    void gravarCondutorMDFe(data::Query& Condutor, double IdMdfe);
    data::Query Q_CancelamentoMDFe{"Q_CancelamentoMDFe"};
    data::Query Q_EncerramentoMDFe{"Q_EncerramentoMDFe"};
    data::Query Q_DadosCondutorMDFe{"Q_DadosCondutorMDFe"};
    // Observations, e-mail, the manifests of a shipment or trip and the blocking of a carried document.
    ui::Button* btnObservacaoMDFe = nullptr;
    void btnObservacaoMDFeClick(ui::Component* sender);
    void verificaSelecaoObservacaoMDFe(data::DataSet& Selecionados);
    void gerenciaReenvioEmailsMDFe(data::Query& query);
    void enviarEmailMDFe(const std::string& Chave, int IdMdfe, const std::string& Numero);
    // The manifests of a shipment (its master shipment when it has one) and of a trip in the MDF-e
    // grid; the tab shows only when there are any.
    void habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem);
    void verificarMDFeViagem(int sequencial_romaneio, int id_cte_viagem);
    void Q_ViagemAfterScroll(data::DataSet& ds);
    void Q_MDFeAfterOpen(data::DataSet& ds);
    data::Query Q_MDFeRomaneioViagem{"Q_MDFeRomaneioViagem"};
    data::Query Q_VerificaFatVia_MDFe{"Q_VerificaFatVia_MDFe"};
    data::Query Q_MDFeEmail{"Q_MDFeEmail"};
    int v_sequencial_viagem_selecionada = 0;  // the trip whose manifests were looked up last

    // -- after invoicing: bank slips, expedition files, carrier e-mails and shipment integrations (edoc/shipment/) --
    void LigaEventosExpedicao();
    // Set to 1 when an expedition file was produced, back to 0 by every refusal of that file; and
    // whether the company's expedition e-mail text exists (the closing line of the e-mail loop).
    int FcontrolaExibicaoMSGExpedicao = 0;
    bool vExisteAutoTexto = false;
    // The slip-registration queries besides Q_ParametrosPlugBoleto: the exit notes of the loads in
    // key 13, the titles of the NF-e tab's current note, the titles of key 12 and the slip note.
    data::Query Q_NotasPlugBoleto{"Q_NotasPlugBoleto"};
    data::Query Q_NotaSaidaPlugBoleto{"Q_NotaSaidaPlugBoleto"};
    data::Query Q_SolicitaPlugBoleto{"Q_SolicitaPlugBoleto"};
    data::Query Q_Obs_Bancos{"Q_Obs_Bancos"};

    // -- point of sale: NFC-e connection, status, tape, coupon text, print, e-mail and emission modes (edoc/pos/) --
    // A point of sale creates the form without showing it and calls these; setarParametrosEDocNFCe
    // runs first. The tape (mmFita) may be nil; `cor` and `negrito` are the tape's attributes for the
    // line (red bold failures, green bold successes, black plain otherwise).
    void setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV,
                                 TOrigemEnvio_Log Origem_Envio_log);
    TStatusNFCe ConsultarStatusNFCe(ui::RichLog* mmFita);
    TStatusNFCe ConsultarStatusNFe(ui::RichLog* mmFita);
    TStatusNFCe ValidarStatusNFCe(const std::string& retorno);
    void RegistrarLogNFCe(const std::string& Ocorrencia, ui::RichLog* mmFita, double idCupom,
                          ui::Color cor = ui::clBlack, bool negrito = false);
    void CarregarMotivosContingenciaNFCe(ui::ComboBox* Combo);
    // The coupon's TX2 text (NFCe.NFCe) for its TipoEnvio; the store of the whole request text in TXT2.
    void gerarTX2NFCe(TNFCe& NFCe, ui::RichLog* mmFita = nullptr);
    void gravarTX2NFCe(double idCupom, const TStringList& texto, ui::RichLog* mmFita = nullptr);
    std::string ImprimirNFe_NFCeManagerEdoc(const std::string& ID_CUPOM, const std::string& chave_acesso,
                                            TTipoEnvioNFCe TipoEnvio, const std::string& TipoImpressao);
    void ImprimirNFCe(const std::string& chave_acesso, ui::RichLog* mmFita);
    void PreviewNFCe(const std::string& chave_acesso, ui::RichLog* mmFita);
    void EnviarEmailNFCe(double idCupom, const std::string& Emails, const std::string& Chave_Acesso,
                         ui::RichLog* mmFita, TTipoEnvioNFCe TipoEnvio);
    void enviarEmailManager(const std::string& Emails, const std::string& chave, std::string& retorno,
                            TTipoEnvioNFCe TipoEnvio);
    bool verificarManagerAtivoNFCe();
    std::string ConsultaFormaEmissaoNFCE();
    std::string ConsultaFormaEmissaoNFE();
    void SetarModoManagerNFCe(const std::string& modo);
    void AlterarModoNFeParametros(const std::string& modo);
    std::string ConsultarStatusNFeParametros();
    TStatusNFCe ValidarStatusNFeParametros(const std::string& retorno);
    void AtualizarTipoEmissaoPDVs(const std::string& TipoEmissao, TTipoConexao TipoConexao, double Codigo_Empresa,
                                  const std::string& Motivo_Contingencia, shell::TDateTime Data_Contingencia);
    void InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario, double CodigoEmpresa,
                               const std::string& Motivo, const std::string& Usuario,
                               const std::string& ContingenciaForma, TTipoConexao TipoConexao);
    // The point of sale's parameter row (on the point-of-sale session), open after a tcDBE set-up.
    data::Query Q_Parametros_NFCe_DBE{"Q_Parametros_NFCe_DBE"};
    TTipoConexao FtipoConexao = TTipoConexao::tcBDE;
    TOrigemEnvio_Log fOrigemEnvioNota = TOrigemEnvio_Log::oePDV;
    // The PDFs handed to the shell stay on the disk while the form lives.
    std::vector<std::shared_ptr<cancel::ArquivoBaixado>> pdfsNFCe;

    // -- NFS-e tab, print and preview, conference reports and the server printer (edoc/nfse/, edoc/print/) --
    void LigaEventosNFSeImpressao();
    // The NFS-e of the notes the caller listed under the KORVA.CLAUSULA_IN key id_nota_fiscal; only
    // the NFS-e tab shows; modal.
    void gerenciarNFSe(int id_nota_fiscal);
    // The RPS text of one note into rNFe.NFe, stored in the note's ARQUIVO_TX2.
    void gerarNFSe(TNFe& rNFe);
    void carregarModosNFSe();
    void exibirStatusNFSe();
    data::Query& selecionarNFSe();
    void enviarNFSeFacade(data::Query& Q);
    void enviarLoteNFSe(data::Query& Q);
    void resolverNFSeFacade(data::Query& Q);
    void resolverNFSe(data::Query& Q);
    void consultarNFSePorHandle(const std::string& handle, std::string& retorno);
    void consultarNFSePorIntegracao(const std::string& id, std::string& retorno);
    void consultarNFSePorRps(const std::string& cnpj, const std::string& nrps, std::string& retorno,
                             const std::string& serie);
    void consultarNFSeExistente(const std::string& linha, std::string& retorno);
    void buscarHandleNFSe(std::string& handle, double id);
    static bool nfseLocalizada(const std::string& retorno);
    void lerRetornoNFSe(const std::string& retorno, TRetornoManager& r);
    void tratarRetornoNFSe(const TRetornoManager& r);
    void descartarNFSe(double id);
    void enviarEmailNFSe(int id_nota_fiscal, const std::string& nome_dest, const std::string& numero_documento,
                         double id_entidade);
    void gerenciaReenvioemailsNFSe(data::Query& query);
    void gerenciaEnvioemailsNFSe(data::Query& query);
    void verificaSelecaoReenviarEmailNFSe(data::DataSet& query);
    data::Query Q_NFSeSelecionada{"Q_NFSeSelecionada"};
    data::Query Q_TagsNFSe{"Q_TagsNFSe"};
    data::Query Q_TagsNFSeBirigui{"Q_TagsNFSeBirigui"};
    data::Query Q_ItensNFSeBirigui{"Q_ItensNFSeBirigui"};
    data::Query Q_FaturaNFSe{"Q_FaturaNFSe"};
    data::Query Q_DadosImpressaoNFSe{"Q_DadosImpressaoNFSe"};
    // Print and preview of the active tab's selection.
    void imprimeFacade();
    void previewFacade();
    void previewNFe();
    void previewNFSe();
    void previewCTe();
    void previewMDFe();
    // The server's taxable-unit print switch for the selected notes (key 1).
    void configurarUnidadeTributadaImpressao();
    bool semTitulosReceberEmAberto();
    // The server printer the user chose; empty for the server's default printer.
    std::string impressoraEdocSelecionada();
    // The printer preference of the user (KORVA.USUARIO_PREFERENCIAS).
    void carregarPreferenciasImpressao();
    void CheckUtilizaImpressaoEdocClick(ui::Component* sender);
    void ComboBoxImpressorasCloseUp(ui::Component* sender);
    void FormClose(ui::Component* sender, ui::CloseAction& action);
    void salvarPreferenciasImpressao();
    void incluirImpressoraTX2(TNFe& NFe);
    // Conference reports and their events.
    void ppHeaderBand1BeforePrint(ui::Component* sender);
    void ppDetailBand6BeforePrint(ui::Component* sender);
    // The vehicles of the conference row's CT-e, reopened before its vehicles' band.
    void ppDetailBand4BeforePrint(ui::Component* sender);
    void Q_DacteConferenciaAfterOpen(data::DataSet& ds);
    void Q_DanfeConferenciaItemAfterOpen(data::DataSet& ds);
    void RelatorioNFSeBeforePrint(ui::Component* sender);
    void ppRCTBeforePrint(ui::Component* sender);
    // The logo of a voucher report the caller runs (its image ppImage7).
    void ppVoucherBeforePrint(print::Report& ppVoucher);
    // The logo of the freight-letter report (images ppLogoEmpresa, ppLogoEmpresa1, ppLogoEmpresa2).
    void ppDetailBand7BeforePrint(print::Report& ppCartaFrete);
    void ppGroupHeaderBand9BeforePrint(ui::Component* sender);
    void ppDetailBand19BeforePrint(ui::Component* sender);
    void CopiarChaveAcesso1Click(ui::Component* sender);
    void DBText4Click(ui::Component* sender);
    void excluirControleICMSSTRetido(double SequencialNotaSaida);
    bool existeApuracaoFechadaCompraGado(int IdOrdemCompraGado);
    void setarSituacaoNFCeNaoTransmitida(double IdCupom);
    ui::CheckBox* CheckUtilizaImpressaoEdoc = nullptr;
    ui::PopupMenu* ppChaveAcesso = nullptr;
    ui::MenuItem* CopiarChaveAcesso1 = nullptr;
    ui::DBText* DBText4 = nullptr;
    data::Query Q_UsuarioPreferencias{"Q_UsuarioPreferencias"};
    data::UpdateSQL UPD_UsuarioPreferencias{"UPD_UsuarioPreferencias"};
    data::Query Q_DanfeConferencia{"Q_DanfeConferencia"};
    data::Query Q_DanfeConferenciaItem{"Q_DanfeConferenciaItem"};
    data::Query Q_DanfeConferenciaNFSe{"Q_DanfeConferenciaNFSe"};
    data::Query Q_DanfeConferenciaFatura{"Q_DanfeConferenciaFatura"};
    data::Query Q_DacteConferencia{"Q_DacteConferencia"};
    data::Query Q_DocDacte{"Q_DocDacte"};
    data::Query Q_ServicoDacte{"Q_ServicoDacte"};
    data::Query Q_DacteTransportador{"Q_DacteTransportador"};
    std::unique_ptr<print::Report> Relatorio, RelatorioNFSe, DacteConferencia, ppRCT;
    std::vector<std::string> sDanfes;  // the PDFs of the running NF-e preview
    int contadorPaginaDacte = 0;       // pages of the DACTE conference report
    int idEntidadeUsuario = 0;         // the user's employee entity
    int tagImagemNFSe = 0, tagImagemRCT = 0, tagImagemVoucher = 0, tagLogoCartaFrete = 0, tagImagemDacte = 0;
    // What the reports read through (their data sources), kept with the form.
    std::vector<std::shared_ptr<void>> recursosImpressao;

    // -- point of sale: coupon send, consult, resolve, cancel, voiding, resend and CF-e SAT (edoc/pos/) --
    // True when the last send or resolve failed because the document server is in stand-by.
    bool exceptionStandBy = false;
    bool EnviarNFCe(double idCupom, ui::RichLog* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                    TTipoEnvioNFCe TipoEnvio);
    void transmitirNFCe(ui::RichLog* mmFita, const TFormaEmissao& FormaEmissao, TRetornoManager& Retorno,
                        TTipoEnvioNFCe TipoEnvio, double idCupom);
    double GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio);
    // operacao "E" (send) or "R" (resolve), over the open Q_NFCe.
    bool validarEnvioNFCe(data::Query& Q, const std::string& operacao, const TFormaEmissao& FormaEmissao);
    void tratarRetornoNFCe(const TRetornoManager& Retorno, ui::RichLog* mmFita, TTipoEnvioNFCe TipoEnvio);
    void setarSituacaoNFCeAutorizada(const TRetornoManager& Retorno);
    void setarSituacaoNFCeDenegada(double id);
    void setarSituacaoNFCeDigitacao(double id);
    void setarSituacaoNFCeProcessamento(double id);
    void consultarNFCePorChave(const std::string& chave, TTipoEnvioNFCe TipoEnvio, TRetornoManager& Retorno, double id);
    void interpretarRetornoConsulta(const std::string& retorno, TRetornoManager& Retorno, double id);
    // A consult reply read by the request's field names (the NF-e consult of a coupon has no cstat).
    void lerConsultaCupom(const std::string& retorno, const std::vector<std::string>& campos, TRetornoManager& Retorno,
                          double id);
    TRetornoManager ConsultarNFCe(double id_Cupom, const std::string& chave_Acesso, ui::RichLog* mmFita,
                                  TTipoEnvioNFCe TipoEnvio);
    std::string ResolverNFCe(double id_cupom, const std::string& chave_Acesso, ui::RichLog* mmFita,
                             TTipoEnvioNFCe TipoEnvio);
    void DescartarNFCe(double id_cupom, const std::string& chave_Acesso, ui::RichLog* mmFita, TTipoEnvioNFCe TipoEnvio);
    void RecuperarXMLNFCe(const std::string& chave_acesso, ui::RichLog* mmFita, double id_Cupom,
                          TTipoEnvioNFCe TipoEnvio);
    std::string resolverNFCeManager(const std::string& chave, TTipoEnvioNFCe TipoEnvio);
    std::string descartarNoManager(const std::string& chave, TTipoEnvioNFCe TipoEnvio);
    std::string buscarXmlDestinatario(const std::string& chave, TTipoEnvioNFCe TipoEnvio);
    static std::string limparXmlDestinatario(const std::string& texto);
    void CancelarNFCe(double id_Cupom, const std::string& chave_Acesso, const std::string& Justificativa,
                      ui::RichLog* mmFita, const std::string& UserName, TTipoEnvioNFCe TipoEnvio);
    bool existeFechamentoCaixa(double id_cupom);
    void solicitarCancelamentoNFCe(const std::string& chave, const std::string& Justificativa, TRetornoManager& Retorno,
                                   TTipoEnvioNFCe TipoEnvio, double id);
    void setarProtocoloCancelamentoNFCe(const std::string& chave, const std::string& protocolo, double id);
    TRetornoManager InutilizarNFCe(const std::string& Serie, const std::string& NotaIni, const std::string& NotaFin,
                                   const std::string& motivo, bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio);
    std::string solicitarInutilizacao(const std::string& Serie, const std::string& NotaIni, const std::string& NotaFin,
                                      const std::string& motivo, TTipoEnvioNFCe TipoEnvio);
    bool ReenviarNFCe(double idCupom, ui::RichLog* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                      const std::string& UserName, TTipoEnvioNFCe TipoEnvio, int docPendente);
    void enviarNFeDoCupom(ui::RichLog* mmFita, const TFormaEmissao& FormaEmissao, TRetornoManager& Retorno,
                          TTipoEnvioNFCe TipoEnvio, double idCupom);
    void tratarRetornoContingencia(const std::string& Chave, const std::string& Resposta, TRetornoManager& Retorno,
                                   const std::string& DescricaoModo, TTipoEnvioNFCe TipoEnvio, double idCupom);
    // The same with the reply read by these field names (null: the NFC-e consult's).
    void lerContingencia(const std::string& Chave, const std::string& Resposta, TRetornoManager& Retorno,
                         const std::string& DescricaoModo, TTipoEnvioNFCe TipoEnvio, double idCupom,
                         const std::vector<std::string>* campos);
    void TratarRejeicaoManagerNFCe(const std::string& retorno, double idCupom);
    // The cancellation date as the server's reply writes it ("DD/MM/YYYY HH24:MI:SS").
    void setarCupomCancelado(const std::string& DataCancelamento, const std::string& Motivo, const std::string& Usuario,
                             double idCupom);
    // The cancellation date as a date (the database server's clock), bound as such.
    void setarCupomCancelado(shell::TDateTime DataCancelamento, const std::string& Motivo, const std::string& Usuario,
                             double idCupom);
    void separarRetornoCancelamento(const std::string& Resposta, TRetornoManager& Retorno);
    void separarRetornoEnvio(const std::string& Resposta, TRetornoManager& Retorno);
    void validarRejeicao(const std::string& Resposta);
    shell::TDateTime fDataServidor();
    shell::TDateTime ServerDate();
    void atualizarDataEmissaoCupom(double idCupom);
    std::string GetNomeDiretorioTemp();
    void GravarXMLRetornoSefaz(const std::string& XMLEnvio_RetornadoSEFAZ, const std::string& RetornoSEFAZ,
                               double id_cupom);
    std::string descricaoSituacaoCupom(const std::string& Situacao);
    void escreverLinhaTX2FD(TStringList& Linhas, data::DataSet& Query);
    TRetornoManager EnviarCFeSAT(double id_Cupom, ui::RichLog* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                                 TTipoEnvioNFCe TipoEnvio);
    bool ReenviarCFe(double idCupom, ui::RichLog* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                     const std::string& UserName, TTipoEnvioNFCe TipoEnvio);
    void CancelarCFe(double id_Cupom, const std::string& chave_Acesso, const std::string& Justificativa,
                     ui::RichLog* mmFita, const std::string& UserName, TTipoEnvioNFCe TipoEnvio);
    // The coupon (P_ID_CUPOM) on the point-of-sale session.
    data::Query Q_NFCe{"Q_NFCe"};
    data::Query Q_Cancelamento_NFCe{"Q_Cancelamento_NFCe"};
    data::Query Q_existeCST900_NFCe{"Q_existeCST900_NFCe"};

    // -- invoice print through the users' own layouts and the cancellation of printed notes (edoc/layoutprint/) --
    // The print panel's "Imprime", "Integral" and "Formulário" and its twins of "Documentos" and
    // "Comprovantes"; the run-time data sources and pipelines of a layout live only for one note.
    void LigaEventosImpressaoLayout();
    void btnImprimeNotaClick(ui::Component* sender);
    void BtnCancelaIntegralClick(ui::Component* sender);
    void BtnCancelaFormularioClick(ui::Component* sender);
    void imprimirNotasLayout(data::Query& Selecionados);
    bool verificaSelecaoImpressao();
    void CriaNovoReport();
    void AtribuiPropriedadesImpressora();
    void setarSituacaoNotaImpressa(double IdNota);
    void cancelarImpressao(int pImprime);
    void habilitaControlesImpressao(bool habilitar, bool habilitarCasoException);
    void cancelarNotaImpressa(double IdNota);
    void Q_NotaFiscalAfterScroll(data::DataSet& ds);
    ui::Button *BtnCancelaIntegral = nullptr, *btnDocumentosImpressao = nullptr, *btnComprovanteImpressao = nullptr;
    // The layout of a category (param ID_LAYOUT_NOTA_FISCAL): DESCRICAO names the template, LAYOUT holds it.
    data::Query ppQ_Reports{"ppQ_Reports"};
    print::TemplateDatabase pp_Reports;
    std::unique_ptr<print::Report> CurrentReport;
    print::TemplateHeader CabecalhoLayout;
    print::Pipelines PipelinesLayout;
    std::string impressoraLayout;  // the user's preferred printer for layouts; empty: none
    // -- freight letters, delivery receipts, stub list and fuelling orders (edoc/freight/) --
    // Every print goes to the printer without a print dialog (true) or to the preview window (false).
    void LigaEventosFrete();
    // The freight letters of the selected CT-e: first prints logged and printed, reprints through
    // reimprimirCartaFrete; a normal-emission CT-e not authorised is named and left out.
    void imprimeCartaFrete(bool p_imprimir);
    void reimprimirCartaFrete(bool Imprimir);
    void registrarEmissaoCartaFrete(double SequencialCartaFrete);
    // The notices, title and header of the letter being printed (Q_CartaFrete's current row).
    void ppCartaFreteBeforePrint(data::DataSet& carta);
    void verificarCabecalhoCartaFrete(data::DataSet& carta);
    void exibirCabecalhoCartaFrete(data::DataSet& carta);
    void qryImpressaocartaFreteAfterInsert(data::DataSet& ds);
    void qryImpressaocartaFreteAfterPost(data::DataSet& ds);
    // The delivery receipts (linhas item lines a page) and the stub list of the selected notes.
    void btnComprovanteClick(ui::Component* Sender);
    void imprimeComprovante(int linhas, bool Visualiza);
    void imprimeRelacaoCanhotos(bool Visualiza);
    int geraDocSemValidadeFiscal(int id_nota_fiscal);
    // The open fuelling orders of the trips of the selected CT-e.
    void previewAbastecimentoViagem(bool p_imprimir);
    // Band events of the receipt (page, note totals, traceability) and of the fuelling orders.
    void ppDetailBand1BeforePrintComprovante();
    void ppGroupFooterBand1BeforePrintComprovante();
    // False (nothing to print) without traceability.
    bool ppSummaryBand1BeforePrintComprovante(print::Band& band);
    void ppDetailBandAbastecimentoBeforePrint();
    ui::Button* btnComprovantePy = nullptr;
    data::Query qryImpressaocartaFrete{"qryImpressaocartaFrete"};
    data::UpdateSQL updImpressaoCartaFrete{"updImpressaoCartaFrete"};
    data::Query Q_CartaFreteNotas{"Q_CartaFreteNotas"};
    data::Query Q_ComprovanteQuebra{"Q_ComprovanteQuebra"};
    data::Query Q_Comprovante{"Q_Comprovante"};
    data::Query Q_ComprovanteTitulos{"Q_ComprovanteTitulos"};
    data::Query Q_ComprovanteTotal{"Q_ComprovanteTotal"};
    data::Query Q_ComprovanteRastreabilidade{"Q_ComprovanteRastreabilidade"};
    data::Query Q_Canhotos{"Q_Canhotos"};
    data::Query Q_CTE_Viagem_Abastecimento{"Q_CTE_Viagem_Abastecimento"};
    std::unique_ptr<print::Report> ppCartaFrete, ppComprovante, ppCanhotos, ppRViagemAbastecimento;
    int contadorDetalheComprovante = 0;  // prints of the receipt's page band in the running print
    data::Variant idNotaComprovante;     // the note of the receipt page printed last
    data::Query* Q_CartaFreteAtual = nullptr;  // the letters the running freight-letter print reads
    int tagLogoComprovante = 0, tagLogoAbastecimento = 0;
    // -- documents, certificates and undoing a shipment's invoicing (edoc/documents/) --
    // "Documentos" (both buttons), "Certificados", Imprime and Preview, the DANFE conference report's
    // per-note data and the shipment tab's "Desfazer Faturamento".
    void LigaEventosDocumentos();
    void btnDocumentosClick(ui::Component* Sender);
    void BtnCertificadosClick(ui::Component* Sender);
    void btnImprimeClick(ui::Component* Sender);
    void btnPreviewClick(ui::Component* Sender);
    void RelatorioBeforePrint(print::Report& report);
    void ppDetailBand2BeforePrint(print::Band& band);
    void ppGroupHeaderBand2BeforePrint(print::Band& band);
    // One transaction per selected shipment note: the reclassification webhook, the package's undo
    // and the release of the note's retained ICMS-ST units.
    void btnDesfazerClick(ui::Component* Sender);
    // The available units of each entry note the exit note used, recounted from the other exit notes;
    // no commit of its own (the caller's transaction decides).
    void atualizarControleIcmsStRetido(const std::string& SequencialNotaSaida);
    // The duplicate query the run chose, for a customer duplicate layout to read.
    std::string sql_impressao_duplicata;
    ui::Button* btnDesfazer = nullptr;
    data::Query Q_Documentos_Financeiros{"Q_Documentos_Financeiros"};
    data::Query Q_Impressao_Duplicata{"Q_Impressao_Duplicata"};
    data::Query Q_Impressao_Duplicata_MetodoC{"Q_Impressao_Duplicata_MetodoC"};
    data::Query Q_Duplicata_Marchant{"Q_Duplicata_Marchant"};
    data::Query Q_DuplicataSemTitulo{"Q_DuplicataSemTitulo"};
    data::Query Q_VerificaMarchant{"Q_VerificaMarchant"};
    data::Query QVoucher{"QVoucher"};
    data::Query Q_Relatorio{"Q_Relatorio"};
    std::unique_ptr<print::Report> ppVoucher, ppRelatorio;
    int tagImagemDanfe = 0, tagImagemRelatorio = 0;
    // The logo of the stub list (its image ppImage3).
    void ppRelatorioBeforePrint(print::Report& ppRelatorio);
    // The notes' papers: keys 7, 8 and 9 staged and emptied on every path.
    void imprimirDocumentosNotas();
    void escolherConsultaDuplicata();
    // The configured duplicate layout; false when the configuration names one the manager does not know.
    bool imprimirDuplicatas(shipment::TelaBoletos& tela);

private:
    void configuracaoComum();
    void montarConsultasAbas();
    // The company of a tab query's current row; Null when it has none.
    static data::Variant parametroEmpresa(data::Query* q);
    // Q_Parametros and Q_ParametrosVendas for the company.
    void abreParametros(const data::Variant& empresa);
    // A step of the visible tab's kind that the form runs by itself (mode list, status refresh): a
    // kind not in the module says so in the log instead of stopping the tab's set-up.
    void passoDoKind(void (TabKind::*passo)(TF_eDoc&));
    ui::Button* botao(ui::Control* pai, const std::string& nome, const std::string& caption);
    ui::DBGrid* grade(ui::TabSheet* aba, const std::string& nome, data::DataSource* ds);
    void marcaTodos(int valor);
    void marcaLinhas(ui::DBGrid& grid, data::Query& q, int valor, bool inverte, int limite);
    void preencheChave1(ui::DBGrid& grid, bool romaneio);
    void selecaoCTeAlterada(bool viagem);
    std::unique_ptr<server::DocServerClient> cliente_;
    // What the trip-monitoring console saw as the manager before this form became F_eDoc; put back
    // when this form goes.
    integrations::monitoring::GerenciadorDocumentos* gerenciadorMonitoramentoAnterior_ = nullptr;
};

extern TF_eDoc* F_eDoc;

}  // namespace edoc::manager
