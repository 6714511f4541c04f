#pragma once
// The XML import area registered as the module's load registers it (its mapping screens, its
// acquisition dialogs and their hooks), taken back when the object goes; and the sample documents.
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "invoices/CabecalhoNotaEntrada.h"
#include "invoices/ImportacaoXml.h"
#include "invoices/ServicosVizinhos.h"
#include "invoices/TelaMapeamentoXml.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/engine/Ganchos.h"

namespace invoices_teste {

inline std::string fixtureXml(const std::string& nome) {
    std::ifstream in(std::string(ZV_SOURCE_DIR) + "/tests/fixtures/xml/" + nome, std::ios::binary);
    if (!in) throw std::runtime_error("falta o arquivo " + nome);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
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
