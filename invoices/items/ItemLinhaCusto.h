#pragma once
// What the cost-line dialog and the checks of a posted cost line use of the item form they serve, so
// that both generations of the item form share one dialog and one set of line rules.
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

namespace invoices {

class ItemLinhaCusto {
public:
    virtual ~ItemLinhaCusto() = default;
    // Q_Objeto_Custo_Empenho and its source: the item's cost lines.
    virtual data::Query& LinhasCusto() = 0;
    virtual data::DataSource& FonteLinhasCusto() = 0;
    // Q_Total_Custo and its source: VALOR_DISTRIBUIDO and A_DISTRIBUIR of the item.
    virtual data::Query& TotaisCusto() = 0;
    virtual data::DataSource& FonteTotaisCusto() = 0;
    // Q_Viagem_Despesa: the trip expenses the current line distributes.
    virtual data::Query& DespesasDaLinha() = 0;
    // Q_VerificaOrdemServicoIndustrial: the service orders of the invoice's purchase orders.
    virtual data::Query& OrdensServicoDaNota() = 0;
    // The item row and the invoice row.
    virtual data::DataSet& ItemDaLinha() = 0;
    virtual data::DataSet& NotaDaLinha() = 0;
    // The item's "Aplicação Direta" box.
    virtual bool AplicacaoDireta() = 0;
    // The header's referenciada (0 when it has none).
    virtual int NotasReferenciadas() = 0;
    // The item's material belongs to the company's fuel family and group.
    virtual bool MaterialCombustivel() = 0;
    // The line's value as the dialog opens (0 for an empty value), for the forms that keep it.
    virtual void ValorAoAbrir(double /*valor*/) {}
    // The first generation's layout: the asset line between the account and the cost object (also in
    // the tab order), and the dialog growing by the service-order group it shows.
    virtual bool BemEntreContaEObjeto() { return false; }
};

}  // namespace invoices
