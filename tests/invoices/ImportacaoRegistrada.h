#pragma once
// The XML import area registered as the module's load registers it (its mapping screens, its
// acquisition dialogs and their hooks), taken back when the object goes; the current list opened as the
// module's entry opens it; and the sample documents.
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "CenarioNotaEntrada.h"
#include "invoices/header/CabecalhoNotaEntrada.h"
#include "invoices/first_generation/ImportacaoXml.h"
#include "invoices/list/ServicosVizinhos.h"
#include "invoices/rules/TelaMapeamentoXml.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "shell/RegistroTelas.h"
#include "tests/support/Files.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/engine/Ganchos.h"

namespace invoices_teste {

using testsupport::fixtureXml;

// The current list as the module's entry opens it, into its global instance (an import closes its
// invoice through it); the scene frees it.
inline invoices::TF_Nota_Entrada_Novo* abreDoModulo(Cenario& c) {
    const shell::TelaModulo* tela = shell::TelaRegistrada("TF_Nota_Entrada_Novo");
    if (!tela) throw std::runtime_error("TF_Nota_Entrada_Novo not registered");
    c.lista = dynamic_cast<invoices::TF_Nota_Entrada_Novo*>(tela->cria(nullptr));
    c.lista->Show();
    return c.lista;
}

struct ImportacaoRegistrada {
    ImportacaoRegistrada() { xmlimport::RegistraArea(); }
    ~ImportacaoRegistrada() {
        xmlimport::engine::RemoveGanchos();
        invoices::InstalaFabricaTelaMapeamentoXml({});
        invoices::InstalaFabricaImportacaoXml({});
        invoices::InstalaFabricaDadosXml({});
        invoices::ModoImportacaoXML() = false;
        invoices::ModoImportacaoMultiCTe() = false;
    }
    ImportacaoRegistrada(const ImportacaoRegistrada&) = delete;
    ImportacaoRegistrada& operator=(const ImportacaoRegistrada&) = delete;
};

}  // namespace invoices_teste
