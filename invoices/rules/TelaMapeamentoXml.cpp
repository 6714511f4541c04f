/*
 * Holds the installed screen factory and the batch flag as function-local statics, built on first
 * use and shared by callers through references; creating a screen while the factory is empty
 * throws std::runtime_error.
 */
#include "invoices/rules/TelaMapeamentoXml.h"

#include <stdexcept>

namespace invoices {

namespace {
FabricaTelaMapeamentoXml& fabrica() {
    static FabricaTelaMapeamentoXml f;
    return f;
}
}  // namespace

void InstalaFabricaTelaMapeamentoXml(FabricaTelaMapeamentoXml f) { fabrica() = std::move(f); }

std::unique_ptr<TelaMapeamentoXml> CriaTelaMapeamentoXml(GeracaoMapeamento geracao, ui::Component* owner) {
    if (!fabrica()) throw std::runtime_error(kTelaMapeamentoIndisponivel);
    return fabrica()(geracao, owner);
}

bool& ModoImportacaoMultiCTe() {
    static bool modo = false;
    return modo;
}

}  // namespace invoices
