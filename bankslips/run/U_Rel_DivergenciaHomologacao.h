#pragma once
// The report of the last homologation check's divergences: per divergence the changed field with its
// recorded and current value, headed by the company, bank, agency, account and collection kind.
#include <memory>

#include "platform/data/Query.h"
#include "platform/print/RecordSource.h"
#include "platform/print/Report.h"
#include "shell/forms/C_Filter.h"

namespace bankslips::screen {

class TF_Rel_DivergenciaHomologacao : public shell::forms::TFilter, public print::HoldsReports {
public:
    explicit TF_Rel_DivergenciaHomologacao(ui::Component* owner);
    ~TF_Rel_DivergenciaHomologacao() override;
    std::vector<const print::Report*> Reports() const override { return {&ppR_DivergenciaHomologacao}; }

    // Reopens the query and previews the report modally.
    void Pr_ImprimeDivergenciaHomologacao();
    // Loads the company logo on the first print.
    void ppR_DivergenciaHomologacaoBeforePrint(print::Report& Report);

    data::Query Q_DivergenciaHomologacaoBoleto{"Q_DivergenciaHomologacaoBoleto"};
    print::Report ppR_DivergenciaHomologacao;
    // Where the report prints; "Screen" for the preview.
    std::string DeviceType = "Screen";
    // The logo image's tag: 0 until the first print loads the logo.
    int TagLogotipo = 0;

private:
    std::unique_ptr<print::RecordSource> fonte_;
};

}  // namespace bankslips::screen
