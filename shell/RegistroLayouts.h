#pragma once
// The customer layouts of an incoming invoice that the module's print entry points run, registered by
// name by the registration entry of the area that holds them:
//
//   shell::RegistraLayout("imprime_nota_entrada_quelmar", imprime_nota_entrada_quelmar);
//
// Below the areas for the same reason as the screen registry: the area offers, the module runs.
#include <functional>
#include <string>
#include <vector>

#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/Component.h"
#include "platform/ui/Form.h"

namespace shell {

using LayoutImpressao = std::function<void(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota)>;

// A name registered again keeps its place and takes the new layout.
void RegistraLayout(const std::string& nome, LayoutImpressao layout);
void RemoveLayout(const std::string& nome);
// The layout of a name, or nullptr when no area of this build holds it. Valid until the next
// registration or removal.
const LayoutImpressao* LayoutRegistrado(const std::string& nome);
// The registered names, in the order they were first registered.
std::vector<std::string> LayoutsRegistrados();

// The module's print export a configured layout name stands for, as the lists' print action calls it.
// The module installs the look-up at load (the exports are its own); without it nothing resolves.
using ExportacaoImpressao = void (*)(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);
void InstalaBuscaExportacao(std::function<ExportacaoImpressao(const std::string& nome)> busca);
// nullptr for an empty name, a name the module does not export, or before the module installed it.
ExportacaoImpressao BuscaExportacao(const std::string& nome);

// Routines the module exports that take a calling form (by reference) and read what they print from
// it, such as the customer duplicate layouts the document manager names in its configuration
// ("imprime_duplicata"). Registered by the area that holds them; the module holds none of its own.
using RotinaFormulario = std::function<void(ui::Form*& Form)>;
void RegistraRotinaFormulario(const std::string& nome, RotinaFormulario rotina);
void RemoveRotinaFormulario(const std::string& nome);
// nullptr when no routine of that name is registered (the name compared as given).
const RotinaFormulario* RotinaFormularioRegistrada(const std::string& nome);

}  // namespace shell
