// The load runs every area's registration entry: the screens the entry points open and the outside
// services' SOAP interfaces are there before the start-up block, and a module loaded again in the same
// process (as the tests do) registers nothing twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bankslips/engine/RegistroBancos.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "module/Exports.h"
#include "module/RegistroAreas.h"
#include "platform/net/soap/Registry.h"
#include "platform/ui/ScriptedAgent.h"
#include "shell/RegistroTelas.h"
#include "tests/module/ModuloTeste.h"

namespace module::teste {
namespace {

std::vector<std::string> interfaces() {
    std::vector<std::string> v;
    for (const auto& r : soap::InvRegistry().records())
        if (r.operation == "RegisterInterface") v.push_back(r.fields.at(0));
    return v;
}

TEST(ModuleAreas, TheLoadRegistersEveryAreaOnceHoweverOftenItRuns) {
    std::size_t soapRegistros = 0;
    for (int carga = 0; carga < 3; ++carga) {
        SCOPED_TRACE(carga);
        ModuloCarregado m;
        if (carga == 2) RegistraAreas();  // and once more inside a load
        // In the order of their names: a test that ran before may have registered one of them first.
        std::vector<std::string> telas = shell::TelasRegistradas();
        std::sort(telas.begin(), telas.end());
        EXPECT_EQ(telas, (std::vector<std::string>{"TF_IntegracaoMonitoramentoViagens", "TF_Nota_Entrada", "TF_Nota_Entrada_Novo"}));
        EXPECT_EQ(bankslips::ClassesBancoRegistradas(), 28);
        EXPECT_EQ(interfaces(), (std::vector<std::string>{"IPXN", "ATMWebSvrPortType", "ICargas", "INFe", "ICTe", "IMDFe", "WSTransacional",
                                                        "IPXNCep", "SiviraFullWebServiceSoap", "SiviraFullWebServiceHttpGet",
                                                        "SiviraFullWebServiceHttpPost", "LeitorCarnesWS"}));
        if (carga == 0) soapRegistros = soap::InvRegistry().records().size() + soap::RemClassRegistry().records().size();
        EXPECT_EQ(soap::InvRegistry().records().size() + soap::RemClassRegistry().records().size(), soapRegistros);
    }
}

TEST(ModuleAreas, TheCurrentListEntryPointOpensTheAreasScreen) {
    ModuloCarregado m;
    m.sincroniza();
    ui::ScriptedAgent agente;
    invoices::TF_Nota_Entrada_Novo* aberta = nullptr;
    agente.expectForm("TF_Nota_Entrada_Novo", [&](ui::Form& f) {
        aberta = dynamic_cast<invoices::TF_Nota_Entrada_Novo*>(&f);
        EXPECT_EQ(invoices::F_Nota_Entrada_Novo, aberta);
        f.SetModalResult(ui::mrCancel);
    });
    Ex_F_Nota_Entrada_Novo(nullptr, true);
    EXPECT_NE(aberta, nullptr) << "the invoices area's own list";
    EXPECT_EQ(invoices::F_Nota_Entrada_Novo, nullptr) << "cleared when the modal opening freed it";
}

}  // namespace
}  // namespace module::teste
