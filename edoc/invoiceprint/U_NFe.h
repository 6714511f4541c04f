#pragma once
// TF_NFe (" Nota Fiscal Eletrônica"): the NF-e text export of a list of invoices. With the free issuer
// program (TIPO_EMISSOR 2) the invoices are written as one text file into the configured folder, each
// invoice's text is also stored in the database and the invoices left unwritten are listed; with the
// company's own web issuer (TIPO_EMISSOR 1) the invoices' NF-e records are gathered for a conference
// report and the operator may open the issuer's page to transmit them. The form itself is the small
// progress window of the run.
#include <array>
#include <string>

#include <memory>

#include "edoc/invoiceprint/U_NFe_Msg.h"
#include "platform/data/Query.h"
#include "platform/print/DataSetSource.h"
#include "platform/print/Report.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

namespace edoc::invoiceprint {

// The most invoices one run exports.
inline constexpr int kMaximoNotasNFe = 200;
// The invoice keys to export (SEQUENCIAL_NOTA_SAIDA or SEQUENCIAL_NOTA_ENTRADA by mode).
using TNronf = std::array<double, kMaximoNotasNFe>;

// The company's issuer settings (KORVA_VEN.PARAMETROS); a missing row gives empty texts and zeros.
struct ConfiguracaoEmissor {
    std::string PastaDestino;
    int Ambiente = 0;
    std::string Ip, Porta;
    int TipoEmissor = 0;
    int ImprimeDanfeConferencia = 0;
};

class TF_NFe : public ui::Form, public print::HoldsReports {
public:
    explicit TF_NFe(ui::Component* owner);
    ~TF_NFe() override;
    std::vector<const print::Report*> Reports() const override { return {&Relatorio}; }

    // Exports the first `count` keys of nronf in mode tpnf ("F", "A", "DE", "DS", "FE", "ES", "EC").
    // nfini numbers billing invoices in homologation (-1 keeps the stored numbers); funcaoEmissor 1
    // shows the progress and allows the conference report and the transmit question. The first error
    // ends the run and reaches the caller.
    void gerarNFe(const TNronf& nronf, int count, const std::string& tpnf, double nfini, int funcaoEmissor);

    // The conference report of the NF-e staged under key 2, previewed; the number of invoices it shows.
    int PreviewRelatorio();

    // The conference report (A4 portrait): one group per ID_NOTA_FISCAL of Q_Relatorio with its
    // "Fatura" sub-report in the group header and its "Dados do Produto/Serviço" in the detail.
    void RelatorioBeforePrint();
    bool ppGroupHeaderBand2BeforePrint();
    bool ppDetailBand2BeforePrint();
    data::Query Q_Relatorio{"Q_Relatorio"};
    data::Query Q_RelatorioItens{"Q_RelatorioItens"};
    data::Query Q_RelatorioFatura{"Q_RelatorioFatura"};
    print::Report Relatorio;

    ui::Label *lblBuscandoNFs, *lblMontandoNFe, *lblGravandoNFe;
    ui::ProgressBar* GaugeProgressao;

    // Run state, readable after a run.
    ConfiguracaoEmissor Configuracao;
    int QuantidadeNotas = 0;
    std::string NomeArquivo;

private:
    static ConfiguracaoEmissor LeConfiguracao();
    void MontaRelatorio();
    print::DataSetSource fonteRelatorio_{Q_Relatorio}, fonteItens_{Q_RelatorioItens}, fonteFatura_{Q_RelatorioFatura};
    void Negrito(ui::Label* l, bool negrito);
};

extern TF_NFe* F_NFe;

}  // namespace edoc::invoiceprint
