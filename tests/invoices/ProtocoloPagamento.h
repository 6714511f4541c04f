#pragma once
// The payment protocol as a clerk prints it from an invoice header: he presses the protocol button, the
// preview opens, he prints from it once and leaves it. What the preview and the paper showed is kept for
// the test's checks; both headers' tests stand on it.
//
//   const ProtocoloVisto visto = imprimeProtocolo(k.c.agente, f);
//   EXPECT_EQ(visto.relatorio, "ppProtocolo");
#include <string>
#include <vector>

#include "platform/print/PrinterDevice.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedAgent.h"
#include "shell/forms/U_Preview.h"

namespace invoices_teste {

struct ProtocoloVisto {
    std::string relatorio, titulo;
    // The preview's first page, and the pages the print from it sent to the printer.
    std::string pagina;
    std::vector<std::string> impressas;
    // The cut line as the report's last band left it, after the preview and after the print from it.
    std::vector<bool> ultimoCorte;
};

inline ProtocoloVisto imprimeProtocolo(ui::ScriptedAgent& agente, ui::Form& cabecalho) {
    ProtocoloVisto visto;
    agente.expectForm("TF_Preview", [&](ui::Form& d) {
        auto& p = static_cast<shell::forms::TF_Preview&>(d);
        print::Report& rep = *p.ppViewer1->Report;
        visto.relatorio = rep.name;
        visto.titulo = rep.title;
        if (p.ppViewer1->PageCount() > 0) visto.pagina = p.ppViewer1->Device.PageAt(1).text;
        const print::Element& corte = *rep.FindBand("ppDetailBand1")->Find("ppLine1");
        visto.ultimoCorte.push_back(corte.visible);
        print::PrintJobLog::Instance().Clear();
        ui::user::press(d, "B_Imprime");
        visto.ultimoCorte.push_back(corte.visible);
        for (const print::PrintJob& j : print::PrintJobLog::Instance().Jobs())
            for (const std::string& t : j.pageTexts) visto.impressas.push_back(t);
        print::PrintJobLog::Instance().Clear();
        ui::user::press(d, "B_Sair");
    });
    ui::user::press(cabecalho, "btnProtocolo");
    return visto;
}

}  // namespace invoices_teste
