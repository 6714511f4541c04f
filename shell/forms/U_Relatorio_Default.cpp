/*
 * Builds a report with a fixed header and footer, and fills in the company logo when it is first
 * printed. Elements are named as they are added, and the logo hook and the title accessors find
 * them again by those names.
 */
#include "shell/forms/U_Relatorio_Default.h"

#include "shell/U_KORVA_Consultas.h"

namespace shell::forms {

TF_Relatorio_Default::TF_Relatorio_Default(ui::Component* owner, bool versao5) : ui::Component(owner) {
    // Set first because the header box takes its width from the page.
    Relatorio.page = print::PageSetup::A4();
    QRBand2 = &Relatorio.AddBand(print::BandKind::PageHeader, 60, "QRBand2");
    QRBand2->Add(print::Element::Picture("", 0, 2, 100, 50).Named("QRImage1"));
    QRBand2->Add(print::Element::Label("Título do Relatório", 110, 15, 500, 22).Named("QRLabel1").Bold());
    QRBand2->Add(print::Element::Box(0, 0, Relatorio.page.PrintableWidth(), 56).Named("QRShape1"));
    QRBand4 = &Relatorio.AddBand(print::BandKind::PageFooter, 20, "QRBand4");
    QRBand4->Add(print::Element::Label(versao5 ? " KORVA - Sistemas Corporativos" : "KORVA - Sistemas Corporativos", 0,
                                       2, 250)
                     .Named("QRLabel4"));
    QRBand4->Add(print::Element::Label("Emissão:", 380, 2, 50).Named("QRLabel5"));
    QRBand4->Add(print::Element::System(print::SystemVariable::DateTime, "", 430, 2, 120).Named("QRSysData1"));
    QRBand4->Add(print::Element::Label("Página:", 590, 2, 50).Named("QRLabel6"));
    QRBand4->Add(print::Element::System(print::SystemVariable::PageNumber, "", 640, 2, 60).Named("QRSysData2"));
    Relatorio.beforePrint = [this](print::Report& r) {
        if (!QRImage1Enabled || QRImage1Tag != 0) return;
        // Marked before the fetch, so an empty or failed one is not repeated; the report then goes
        // on without a logo.
        QRImage1Tag = 1;
        try {
            if (auto logo = LogotipoEmpresa())
                if (print::Element* e = r.Find("QRImage1")) e->picture.assign(logo->begin(), logo->end());
        } catch (const std::exception&) {
        }
    };
}

// Relies on the constructor having added an element named QRLabel1; renaming it there means
// renaming it here and in Titulo.
void TF_Relatorio_Default::SetTitulo(const std::string& titulo) { Relatorio.Find("QRLabel1")->text = titulo; }
std::string TF_Relatorio_Default::Titulo() const {
    return const_cast<print::Report&>(Relatorio).Find("QRLabel1")->text;
}

}  // namespace shell::forms
