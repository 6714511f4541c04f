#pragma once
// The current incoming-invoice list: invoices of the company, the inbox of documents addressed to it
// and the Multi CTe documents, with one search area for the three tabs. The list's dataset is also
// the invoice record the header form edits, so the record's defaults and save checks live here.
#include <memory>
#include <string>

#include "invoices/list/BlocoDataLista.h"
#include "invoices/header/CabecalhoNotaEntrada.h"
#include "invoices/rules/RegrasRegistroNota.h"
#include "invoices/rules/TelaMapeamentoXml.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "platform/xml/bind/BoundDocument.h"
#include "platform/xml/bind/BoundNode.h"
#include "platform/print/DotMatrixPrinter.h"
#include "shell/ContextoImpressaoLista.h"
#include "shell/forms/C_EntryGrid2.h"

namespace invoices {

class TF_Nota_Entrada_Novo : public shell::forms::TF_EntryGrid2, public shell::ContextoImpressaoLista {
public:
    explicit TF_Nota_Entrada_Novo(ui::Component* owner);
    ~TF_Nota_Entrada_Novo() override;

    void FormCreate(ui::Component* sender);
    void FormShow(ui::Component* sender);
    void FormDestroy(ui::Component* sender);
    void btnLocalizaClick(ui::Component* sender);
    void ComboCampoCloseUp(ui::Component* sender);
    void Word_SearchChange(ui::Component* sender);
    void Word_SearchExit(ui::Component* sender);
    void btnPesquisaEmitenteClick(ui::Component* sender);
    void pgPrincipalChange(ui::Component* sender);
    void BtneDocClick(ui::Component* sender);
    void B_NovoClick(ui::Component* sender);
    void B_AlteraClick(ui::Component* sender);
    void B_ExcluiClick(ui::Component* sender);
    void view_NotasEntradaCustomDrawCell(ui::DBGrid& grid, ui::CellDraw& cell);

    // The invoice record.
    void Q_Nota_EntradaBeforeOpen(data::DataSet& ds);
    void Q_Nota_EntradaAfterOpen(data::DataSet& ds);
    void Q_Nota_EntradaAfterScroll(data::DataSet& ds);
    void Q_Nota_EntradaAfterInsert(data::DataSet& ds);
    void Q_Nota_EntradaBeforePost(data::DataSet& ds);
    void Q_Nota_EntradaAfterPost(data::DataSet& ds);
    void Q_Nota_EntradaBeforeDelete(data::DataSet& ds);
    TRetornoNFOrigem BuscaNFOrigem(TRetornoNFOrigem NF);

    // The inbox.
    void Q_ImportaXMLBeforeOpen(data::DataSet& ds);
    void Q_ImportaXMLAfterOpen(data::DataSet& ds);
    void cbExibiDocumentosImportacaoXmllgnoradaClick(ui::Component* sender);
    void btnIgnorarImportacaoClick(ui::Component* sender);
    void btnDesfazerIgnorarImportacaoClick(ui::Component* sender);
    void b_SelecionarTodosClick(ui::Component* sender);
    void b_DesmarcarTodosClick(ui::Component* sender);
    void b_InverterSelecaoClick(ui::Component* sender);
    void view_ImportacaoXmlCheckPropertiesEditValueChanged(ui::Component* sender);
    void view_ImportacaoXmlCustomDrawCell(ui::DBGrid& grid, ui::CellDraw& cell);
    void b_downloadClick(ui::Component* sender);
    void conectaEdoc();
    void Log(const std::string& texto, ui::Color cor, bool negrito = false);
    int QuantidadeSelecionados();
    int QuantidadeAutorizados();

    // Exports of the list and the inbox.
    void btn_ExportaExcelNotaEntradaClick(ui::Component* sender);
    void btnExportaExcelClick(ui::Component* sender);
    void cxButton2Click(ui::Component* sender);
    // Recipient manifest events and their history.
    void cxEditRepository1ButtonItem1PropertiesButtonClick(ui::Component* sender);
    void b_mdeClick(ui::Component* sender);
    // The two flags are the caller's and do not change what is sent.
    void enviaManifestoMde(const std::string& especie, bool arquivoInvalido, bool ciencia);

    CabecalhoNotaEntrada& Cabecalho() { return *F_Nota_Entrada_Detalhe_Novo; }
    // The list on the invoice an import just stored, whatever the last search held: without the
    // search's condition, every status and no date; true when the list stands on that invoice.
    bool PosicionaNotaImportada(double empresa, double nota);

    // Datasets.
    data::Query Q_Nota_Entrada{"Q_Nota_Entrada"};
    data::UpdateSQL Upd_Nota_Entrada{"Upd_Nota_Entrada"};
    data::DataSource DS_Nota_Entrada{"DS_Nota_Entrada"};
    data::Query Q_ImportaXML{"Q_ImportaXML"};
    data::DataSource DS_ImportaXML{"DS_ImportaXML"};
    data::UpdateSQL UpImportaXML{"UpImportaXML"};
    data::Query Q_MultiCTE{"Q_MultiCTE"};
    data::UpdateSQL UpMultiCTE{"UpMultiCTE"};
    data::DataSource DS_MultiCTE{"DS_MultiCTE"};
    data::Query Q_Empresa{"Q_Empresa"};

    // Controls.
    ui::PageControl* pgPrincipal;
    ui::TabSheet *tsNotasEntrada, *tsImportacaoXML, *tsMultiCte;
    ui::ComboBox *Combo_Empresa, *ComboCampo, *ComboOperador;
    ui::Edit* Word_Search;
    ui::SpeedButton *btnPesquisaEmitente, *btnLocaliza, *BtneDoc;
    // Says, when the active tab's grid shows no row, that the search text filters it.
    ui::Label* lbFiltroPesquisa;
    ui::Label *lbEmitente, *lbPeriodoEmissao, *lbPeriodoEmissaoMultiCte, *lbSituacao, *lbPeriodoEntrada;
    ui::CheckBox *CkbAbertas, *CkbAdvertencia, *CkbDivergentes, *CkbCanceladas, *CkbDenegadas, *CkbFechadas,
        *ChkAgAnalise, *ChkAnalisado;
    ui::DateEdit *DataInicialEd, *DataFinalEd, *cxDataInicial, *cxDataFinal, *cxDataInicialMultiCTE,
        *cxDataFinalMultiCTE;
    ui::DBGrid *grd_NotasEntrada, *grd_ImportacaoXml, *grd_MultiCTE;
    ui::CheckBox* cbExibiDocumentosImportacaoXmllgnorada;
    ui::Button *btnIgnorarImportacao, *btnDesfazerIgnorarImportacao, *b_SelecionarTodos, *b_DesmarcarTodos,
        *b_InverterSelecao, *b_download;
    ui::Label *lblPendente, *lblManifestado, *lblManifestadoConfirmado, *lblManifestadoDesconhecimento, *lblXmlBaixado;
    ui::RichLog* redtResultado;
    ui::MenuItem *ExecutaConsulta1, *eDoc1, *ImportaXML1;
    ui::ProgressBar* ProgressBar1;
    ui::Button *btn_ExportaExcelNotaEntrada, *btnExportaExcel, *cxButton2;
    ui::Button* b_mde;

    // Form state.
    bool vAtivaCadNotaEntrada = true;
    bool telaChamadaNotaEntrada = false;
    std::string SQLNotaEntrada, SQLImportaXML, SQLMultiCTE;
    bool vAtivaModoDesenvolvedor = false;
    // The installation's billing method ("METODO_M", "METODO_E", ...).
    std::string vCalculoFaturamento;
    std::string vFluxoEntrada;
    bool v_ExibeMensagem = false;
    int utiliza_nfe = 0, tipo_ambiente = 0, tipo_emissor = 0;

    // What the customer layouts read of the list that calls them.
    data::Query& QueryNotaEntrada() override { return Q_Nota_Entrada; }
    data::DataSource& DataSourceNotaEntrada() override { return DS_Nota_Entrada; }
    print::TRDprint& ImpressoraLista() override { return RDprint; }
    int UtilizaNfe() const override { return utiliza_nfe; }
    int TipoAmbiente() const override { return tipo_ambiente; }
    double& IdPropriedade() override { return id_propriedade; }
    std::string& SituacaoImpressao() override { return situacao_impressao; }
    // The dot-matrix component every customer layout receives from this list; its Tag keeps the
    // layouts' set-up flag for the life of the form.
    print::TRDprint RDprint;
    double id_propriedade = 0;
    std::string situacao_impressao;
    bool encontrouDivergencia = false, geraCustoMedio = false;
    std::string ServerURL, e_delimitador;
    std::string mascara_numero_documento;
    double codigo_pais_empresa = 0;

    std::unique_ptr<CabecalhoNotaEntrada> F_Nota_Entrada_Detalhe_Novo;
    ui::Form* F_Dados_XML_Novo = nullptr;

    // -- document server client of the DANFE --
    // The list's client of the document server, which the mapping screens ask for the printed NF-e;
    // conectaEdoc prepares it (HTTP 1.0, exactly the headers encode, cnpj and grupo, basic
    // authentication with the company's user).
    net::HttpClient IdHTTP1;

    // -- expense-contract instalment of an import --
    // The title number of the instalment the mapping screen's contract box chose, for the header to read.
    std::string v_numero_titulo;

    // -- inbox invoice generation and Multi CTe import --
    // Turns up to ten marked authorised documents of the inbox into invoices through the mapping screen.
    void b_importa_notaClick(ui::Component* sender);
    // One stored document of species "NFE" or "CTE" into the mapping screen; a refusal is logged and
    // ends the run with a silent abort.
    void importaXmlNFe(const data::Variant& empresa, const std::string& chave, const std::string& especie,
                       const std::string& numero);
    // A document whose import stopped before its invoice was closed: the log says so and the header
    // opens on that invoice, which the clerk closes there.
    void AbreNotaImportada(const data::Variant& empresa, const std::string& chave);
    // Checks the CT-e version and prepares the mapping screen with the document read.
    void CarregaXmlCTe(const std::string& texto, const std::string& especie);
    // The layout version of a document text (CT-e through the binding into XMLDocument1, NF-e by text).
    std::string VersaoXml(const std::string& texto, const std::string& especie);
    // The Multi CTe tab: the unattended import of the current row, the jump to its document, the
    // row's error text and the handler that writes unexpected errors there.
    void btnImportarMultiCTEClick(ui::Component* sender);
    void btnPosicinarInconcistenciaClick(ui::Component* sender);
    void view_MultiCTEDblClick(ui::Component* sender);
    bool PesquisaPorChave() const;
    void GravaLogErroMultiCTE(const std::string& FProtocoloIntegracao, const std::string& FMessage);
    void NotificarErroMultiCTE(ui::Component* Sender, const std::exception& E);
    void importaXmlCTe(const data::Variant& empresa, const std::string& chave, const std::string& numero);
    void MostraErroMultiCTE();
    void LigaEventosGeraNota();
    void LigaEventosMultiCte();

    data::Query Q_ParametrosEdoc{"Q_ParametrosEdoc"};
    data::Query Q_ConsultaNota{"Q_ConsultaNota"};
    data::Query Q_ParametroMultiCte{"Q_ParametroMultiCte"};
    data::Variant codEmpresa;
    xml::bind::BoundDocument XMLDocument1;
    xml::bind::BoundNode* DocXMLCTe = nullptr;
    double id_categoria_MultiCTe = 0;
    ui::Button *b_importa_nota = nullptr, *btnImportarMultiCTE = nullptr, *btnPosicinarInconcistencia = nullptr;
    ui::Panel* pnAguardeMultiCTe = nullptr;
    // The mapping screen the list drives (its global instance while it lives).
    std::unique_ptr<TelaMapeamentoXml> F_Nota_Entrada_DE_PARA_Produtos_V3_Novo;
    std::unique_ptr<TelaMapeamentoXml> F_Nota_Entrada_DE_PARA_Produtos_V2_Novo;

private:
    BlocoDataLista blocos_;
    TextoPesquisa pesquisas_[3];  // one per tab: list, inbox, Multi CTe
    void MontaControles();
    void MontaMenu();
    void MontaSql();
    double EmpresaCombo() const;
    void EmpresaComboAtual();
    bool RecusaTodas();
    bool LocalizaNotas();
    bool LocalizaImportaXml(bool comSender);
    bool LocalizaMultiCte();
    bool AplicaPesquisa(data::Query& q, const std::string& sqlBase, int aba);
    void MostraFiltroPesquisa();
    std::string SituacoesQueOcultam();
    void LeCoresSituacao();
    void ReabreEmpresas();
    // The record's rules, shared with the first-generation list, on what this list and its header hold.
    RegrasRegistroNota& Regras();
    std::unique_ptr<ContextoRegrasNota> contextoRegras_;
    std::unique_ptr<RegrasRegistroNota> regras_;
    friend class ContextoRegrasListaNovo;
    void MarcaTodos(int modo);
};

extern TF_Nota_Entrada_Novo* F_Nota_Entrada_Novo;

}  // namespace invoices
