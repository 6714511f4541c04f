#pragma once
// What the first-generation incoming-invoice list needs of its header form TF_Nota_Entrada_Detalhe:
// the record-form calls that open it on the list's row and the preparations of new and edit. The
// header's own unit implements it; until it is part of the build, the module's implementation
// refuses to open with a Portuguese error.
#include <functional>
#include <memory>

#include "platform/data/Query.h"
#include "platform/ui/Form.h"

namespace invoices {

class CabecalhoNotaEntradaDetalhe {
public:
    virtual ~CabecalhoNotaEntradaDetalhe() = default;

    // The form itself, owned by the list form.
    virtual ui::Form* Tela() = 0;

    // Record-form calls on the list's dataset.
    virtual void NovoRegistro(data::Query& MTable) = 0;
    virtual void AlteraRegistro(data::Query& MTable) = 0;
    virtual void ExcluiRegistro(data::Query& MTable) = 0;

    // New: the company (with its look-up), entry-date and emission-date edits open for typing.
    virtual void PreparaNovo() = 0;
    // Edit: the company (with its look-up) and the entry date of a stored invoice stay as they are.
    virtual void PreparaAltera() = 0;
    // The header's payable-title list read again (after advances were linked to the invoice).
    virtual void ReabreTitulosPagar() {}
};

// How the list gets its header; the header unit installs its own. The default builds the
// placeholder that refuses to open.
using FabricaCabecalhoDetalhe = std::function<std::unique_ptr<CabecalhoNotaEntradaDetalhe>(ui::Component* owner)>;
void InstalaFabricaCabecalhoDetalhe(FabricaCabecalhoDetalhe fabrica);
std::unique_ptr<CabecalhoNotaEntradaDetalhe> CriaCabecalhoDetalhe(ui::Component* owner);

inline constexpr const char* kCabecalhoDetalheIndisponivel =
    "A tela de cabeçalho da Nota de Entrada (TF_Nota_Entrada_Detalhe) não faz parte desta versão do módulo.";

}  // namespace invoices
