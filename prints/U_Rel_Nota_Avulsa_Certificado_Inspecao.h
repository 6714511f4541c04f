#pragma once
// "Parâmetros de Impressão do Certificado / Guia": the print options of the transit guide or the
// sanitary certificate of one outgoing invoice (the document manager's selected NF-e). The form sets
// the page geometry of the customer layout that the configuration names and hands the printing to
// that layout routine, which fills the page body through RDprint1 and calls the totals blocks below.
#include <functional>
#include <string>

#include "edoc/dialogs/PortaGerenciador.h"
#include "platform/data/Query.h"
#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Print_Form.h"
#include "shell/forms/NumEdit.h"

namespace prints {

class TF_Rel_Nota_Avulsa_Certificado_Inspecao;

// The form while it is shown; the layout routines receive its address.
extern TF_Rel_Nota_Avulsa_Certificado_Inspecao* F_Rel_Nota_Avulsa_Certificado_Inspecao;

// A guide or certificate layout routine: prints the page body of one customer's form and calls the
// form's totals blocks. It receives the address of F_Rel_Nota_Avulsa_Certificado_Inspecao.
using RotinaGuiaCertificado = std::function<void(TF_Rel_Nota_Avulsa_Certificado_Inspecao** Form)>;

// The routines by the names the configuration columns imprime_guia_transito and
// imprime_certificado_inspecao hold (blanks around a name never count). The module registers none
// of its own: until a routine is registered under the configured name, a print ends in the routine
// message.
void RegistraRotinaGuiaCertificado(const std::string& nome, RotinaGuiaCertificado rotina);
void RemoveRotinaGuiaCertificado(const std::string& nome);
// nullptr for an empty or unknown name.
const RotinaGuiaCertificado* RotinaGuiaCertificadoPorNome(const std::string& nome);

class TF_Rel_Nota_Avulsa_Certificado_Inspecao : public shell::forms::TF_Print_Form {
public:
    // The invoice and its company come from the manager's current selected NF-e
    // (SEQUENCIAL_NOTA, NUMERO_DOCUMENTO, CODIGO_EMPRESA, CIDADE, NOME_EMPRESA).
    TF_Rel_Nota_Avulsa_Certificado_Inspecao(ui::Component* owner, edoc::dialogs::PortaGerenciador& gerenciador);
    ~TF_Rel_Nota_Avulsa_Certificado_Inspecao() override;

    void FormShow(ui::Component* Sender);
    // Print and preview: preview when the sender is the preview button.
    void B_VisualizaClick(ui::Component* Sender);

    // The totals block of a page, one per customer form.
    void ImprimeTotaisCertificadoSanitario();
    void ImprimeTotaisCertificadoSanitarioParvino();
    void ImprimeTotaisGuiaTransitoTiravel();
    void ImprimeTotaisGuiaTransitoTiravelDravena();
    void ImprimeTotaisGuiaTransitoParvino();
    void ImprimeTotaisGuiaTransitoLusmera();
    // Consignee and destination of the current report row; whether "DIVERSOS" prints is decided
    // once per form.
    void VerificaDiversos();
    // Whether the invoice's products are edible ("/*PRG#8939*/"): the first value found, 0 when empty.
    int VerificaProdutoComestivelNaoComestivel();
    // Carriage returns and line feeds within the trimmed length become blanks; the length stays.
    static std::string RemoveChar(const std::string& Line);

    ui::RadioGroup* rgTipoDocumento;
    ui::Edit *edSerie, *edGrau1, *edGrau2;
    shell::forms::TNumEdit* edVias;
    ui::DateEdit* AdrockDateTimeEdit3;
    ui::Edit *edNumeroLacre, *edtEstabelecimentoOrigem, *edMeioTransporte, *edPlaca;
    ui::Memo* Memo1;
    ui::Edit* EdtSif;
    ui::Label* LblSIF;

    data::Query Q_Parametro_Impressao{"Q_Parametro_Impressao"};
    data::Query Q_Verifica_Imprime_Dados{"Q_Verifica_Imprime_Dados"};
    data::Query Q_Relatorio{"Q_Relatorio"};
    data::Query Q_RelatorioTiravel{"Q_RelatorioTiravel"};
    // 44 lines of 142 columns, 6 lines per inch, 17 cpi, accents removed, Epson on LPT1 through the
    // print manager, no preview unless asked.
    print::TRDprint RDprint1;

    // Shared with the layout routines: Col is added to every column a totals block prints at.
    int LinIni = 0, Lin = 0, Col = 0;
    double Total_Quantidade = 0, Total_Peso = 0, Total_Formulario_Qtde = 0, Total_Formulario_Peso = 0;
    std::string Consignatario_Ini, Consignatario_Fim, Destino_Ini, Destino_Fim;
    bool ImprimeDiversos = false, ChecouDiversos = false;
    int layout_comestivel = 0;

    // The selected invoice: its key, number and company.
    double SequencialNotaSaida() const;
    double NumeroNotaSaida() const;
    double CodigoEmpresa() const;

private:
    edoc::dialogs::PortaGerenciador& gerenciador_;
    bool tiravel_ = false;
    // The company-data switch (IMPRIME_DADOS_CERTIFICADO = 1) and the "METODO_C" switch.
    bool dadosEmpresa() const;
    bool metodoC() const;
    // Sets the geometry of the configured routine, opens, runs and closes the job.
    void imprimeGuia(const std::string& rotina);
    void imprimeCertificado(const std::string& rotina);
    void executa(const std::string& rotina, const std::string& mensagem);
    friend struct TotaisGuia;
};

// What the manager's "Certificados" button does for its current selected NF-e: the form, shown
// modally and released.
void ImprimeCertificadoGuiaNFeSelecionada(edoc::dialogs::PortaGerenciador& gerenciador);

}  // namespace prints
