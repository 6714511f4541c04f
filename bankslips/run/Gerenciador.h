#pragma once
// What the slip run reads of the electronic document manager (TF_eDoc): whether its one instance
// exists, whether it is showing and which of its tabs are visible, and its progress log. The manager
// lends itself here for as long as a slip screen it made lives (edoc/shipment/Boletos.cpp), which is
// every run it drives, and puts back what was installed before; with none installed the run behaves
// as with the manager closed.
#include <string>

#include "platform/ui/Color.h"

namespace bankslips::run {

class GerenciadorDocumentos {
public:
    virtual ~GerenciadorDocumentos() = default;
    // The manager's form is showing.
    virtual bool Visivel() const = 0;
    // Its tab sheets TabSheetNFe (outgoing NF-e) and TabSheetNFSe are visible.
    virtual bool AbaNFeVisivel() const = 0;
    virtual bool AbaNFSeVisivel() const = 0;
    // A new line of its progress log in that colour (TF_eDoc.exibirLog).
    virtual void exibirLog(const std::string& texto, ui::Color cor) = 0;
};

// The manager's instance (F_eDoc); nullptr while none exists.
GerenciadorDocumentos* F_eDoc();
void DefineGerenciador(GerenciadorDocumentos* gerenciador);

}  // namespace bankslips::run
