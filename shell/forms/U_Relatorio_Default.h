#pragma once
// The report bases of the run-time listings: A4 portrait, page header with the company logo and the
// title, page footer with the system name, print date and page number.
#include <string>

#include "platform/print/Report.h"
#include "platform/ui/Component.h"

namespace shell::forms {

class TF_Relatorio_Default : public ui::Component, public print::HoldsReports {
public:
    explicit TF_Relatorio_Default(ui::Component* owner, bool versao5 = false);
    std::vector<const print::Report*> Reports() const override { return {&Relatorio}; }
    print::Report Relatorio;
    print::Band* QRBand2;  // page header
    print::Band* QRBand4;  // page footer
    void SetTitulo(const std::string& titulo);
    std::string Titulo() const;
    // The logo is fetched once per report instance.
    bool QRImage1Enabled = true;
    int QRImage1Tag = 0;
};

class TF_Relatorio_Default5 : public TF_Relatorio_Default {
public:
    explicit TF_Relatorio_Default5(ui::Component* owner) : TF_Relatorio_Default(owner, true) {}
};

}  // namespace shell::forms
