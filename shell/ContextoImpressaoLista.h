#pragma once
// What a customer layout may read of the incoming-invoice list that called it: the list form is the
// layout's Owner, and the layout finds this by casting it (nothing when the Owner is null, as when the
// host prints). The invoice query stays on the printed note's row during the call; its edit, post,
// cached updates and its session's transaction are the query's own.
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/Component.h"

namespace shell {

class ContextoImpressaoLista {
public:
    virtual data::Query& QueryNotaEntrada() = 0;             // Q_Nota_Entrada
    virtual data::DataSource& DataSourceNotaEntrada() = 0;   // DS_Nota_Entrada
    virtual print::TRDprint& ImpressoraLista() = 0;          // RDprint
    virtual int UtilizaNfe() const = 0;                      // utiliza_nfe
    virtual int TipoAmbiente() const = 0;                    // tipo_ambiente
    virtual double& IdPropriedade() = 0;                     // id_propriedade, 0 at creation
    virtual std::string& SituacaoImpressao() = 0;            // situacao_impressao

protected:
    ~ContextoImpressaoLista() = default;
};

// The list behind a layout's Owner, or nullptr.
ContextoImpressaoLista* ContextoDaLista(ui::Component* Owner);

}  // namespace shell
