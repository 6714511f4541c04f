#pragma once
// The first-generation incoming-invoice list: invoices by company, entry-date range and status.
// Its dataset is the invoice record the header form TF_Nota_Entrada_Detalhe edits. The screen
// gives way to the unified screens while ATIVA_NOTA_ENTRADA_UNIFICADA is 1.
#include <memory>
#include <string>

#include "invoices/list/BlocoDataLista.h"
#include "invoices/first_generation/CabecalhoNotaEntradaDetalhe.h"
#include "invoices/first_generation/ImportacaoXml.h"
#include "invoices/rules/RegrasRegistroNota.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/StdControls.h"
#include "platform/print/DotMatrixPrinter.h"
#include "shell/ContextoImpressaoLista.h"
#include "shell/forms/C_EntryGrid2.h"

namespace invoices {

class TF_Nota_Entrada : public shell::forms::TF_EntryGrid2, public shell::ContextoImpressaoLista {
public:
    explicit TF_Nota_Entrada(ui::Component* owner);
    ~TF_Nota_Entrada() override;

    void FormCreate(ui::Component* sender);
    // Also called by the supplier-XML screens to set the list up again before reopening it.
    void FormShow(ui::Component* sender);
    void FormDestroy(ui::Component* sender);
    void b_executaClick(ui::Component* sender);
    void Combo_EmpresaCloseUp(ui::Component* sender);
    void CheckBox6Click(ui::Component* sender);
    void BtneDocClick(ui::Component* sender);
    void btnImportaXMLClick(ui::Component* sender);
    void B_NovoClick(ui::Component* sender);
    void B_AlteraClick(ui::Component* sender);
    void B_ExcluiClick(ui::Component* sender);
    void DBGrid1DrawColumnCell(ui::DBGrid& grid, ui::CellDraw& cell);
    void Q_Nota_EntradaBeforeOpen(data::DataSet& ds);
    void Q_Nota_EntradaAfterOpen(data::DataSet& ds);

    // Datasets.
    data::Query Q_Nota_Entrada{"Q_Nota_Entrada"};
    data::DataSource DS_Nota_Entrada{"DS_Nota_Entrada"};
    data::Query Q_Empresa{"Q_Empresa"};
    data::DataSource DSEmpresa{"DSEmpresa"};
    data::Query Q_ConfigKorva{"Q_ConfigKorva"};
    data::Query Q_NotaEntradaParametro{"Q_NotaEntradaParametro"};
    data::Query qryFluxoEntrada{"qryFluxoEntrada"};
    // A sales order's occurrence-report total and open receivables; the header's return rules fill
    // and open them, the list only formats their amounts.
    data::Query Q_BoletimOcorrenciaDev{"Q_BoletimOcorrenciaDev"};
    data::Query Q_TitulosAbertos{"Q_TitulosAbertos"};

    // Controls.
    ui::ComboBox* Combo_Empresa;
    ui::CheckBox* CheckBox6;
    ui::DateEdit *DataInicialEd, *DataFinalEd;
    ui::CheckBox *CkbAbertas, *CkbAdvertencia, *CkbDivergentes, *CkbCanceladas, *CkbDenegadas, *CkbFechadas;
    ui::SpeedButton *b_executa, *BtneDoc, *btnImportaXML;
    ui::DBGrid* DBGrid1;
    ui::MenuItem *ExecutaConsulta1, *eDoc1, *ImportaXML1;

    // Form state.
    bool vAtivaCadNotaEntrada = true;
    bool telaChamadaNotaEntrada = false;
    std::string vFluxoEntrada;
    std::string vCalculoFaturamento;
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
    // Locks the payables actions of the header; cleared on every show.
    bool v_AprovacaoTituloPagar = false;

    std::unique_ptr<CabecalhoNotaEntradaDetalhe> F_Nota_Entrada_Detalhe;
    std::unique_ptr<ImportacaoXml> F_Dados_XML;

    // -- record rules: the invoice record on Q_Nota_Entrada, stored through Upd_Nota_Entrada --
    void LigaRegrasRegistro();
    void Q_Nota_EntradaAfterInsert(data::DataSet& ds);
    void Q_Nota_EntradaBeforePost(data::DataSet& ds);
    void Q_Nota_EntradaAfterPost(data::DataSet& ds);
    void Q_Nota_EntradaBeforeDelete(data::DataSet& ds);
    TRetornoNFOrigem BuscaNFOrigem(TRetornoNFOrigem NF);
    // The record's model is electronic and the header's access-key edit is enabled.
    bool ModeloExigeChaveAcesso();
    data::UpdateSQL Upd_Nota_Entrada{"Upd_Nota_Entrada"};
    // The complement chain's look-up.
    data::Query Q_BuscaNFOrigem{"Q_BuscaNFOrigem"};
    RegrasRegistroNota& Regras();
    std::unique_ptr<ContextoRegrasNota> contextoRegras_;
    std::unique_ptr<RegrasRegistroNota> regras_;

private:
    BlocoDataLista blocos_;
    void MontaControles();
    void MontaMenu();
    void MontaSql();
    void ReabreEmpresas();
    // The code of the company the combo shows (0 for "<Todas>"); the current company while none is chosen.
    double EmpresaCombo() const;
    void PeriodoPadrao();
    void ParametrosStatus();
    void ParametroDatas();
    void Reabre();
};

extern TF_Nota_Entrada* F_Nota_Entrada;

}  // namespace invoices
