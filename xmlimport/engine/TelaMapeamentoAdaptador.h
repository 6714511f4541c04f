#pragma once
// The current-generation screens as the incoming-invoice list drives them (invoices/rules/TelaMapeamentoXml.h).
#include <memory>

#include "invoices/rules/TelaMapeamentoXml.h"
#include "xmlimport/engine/ContextoImportacao.h"

namespace xmlimport::engine {

// Creates the screen of the generation into its global instance; releasing the object frees it.
std::unique_ptr<invoices::TelaMapeamentoXml> CriaTelaMapeamentoXml(invoices::GeracaoMapeamento geracao,
                                                                   ui::Component* owner,
                                                                   ContextoImportacao& contexto = ContextoAtual());

}  // namespace xmlimport::engine
