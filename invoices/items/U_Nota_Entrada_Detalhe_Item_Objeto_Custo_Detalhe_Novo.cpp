/*
 * Opens the shared cost-line dialog over the newer item form by wrapping that form and its header
 * in an adapter. The base dialog asks the adapter for its queries, data sources and flags, and
 * each request goes on to the live form, so both work on the same datasets. A global pointer
 * follows the dialog built last.
 */
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"

#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"

namespace invoices {

TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo* F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo = nullptr;

namespace {

// Holds references, not copies: the item form and the header must outlive the dialog that owns
// this adapter. Flags such as the direct-application box are read at each call, so a change on the
// form is seen at once.
class ItemNovoDaLinha : public ItemLinhaCusto {
public:
    ItemNovoDaLinha(TF_Nota_Entrada_Detalhe_Item_Novo& item, CabecalhoItemEntrada& cabecalho) : i_(item), c_(cabecalho) {}
    data::Query& LinhasCusto() override { return i_.Q_Objeto_Custo_Empenho; }
    data::DataSource& FonteLinhasCusto() override { return i_.DS_Objeto_Custo_Empenho; }
    data::Query& TotaisCusto() override { return i_.Q_Total_Custo; }
    data::DataSource& FonteTotaisCusto() override { return i_.DS_Total_Custo; }
    data::Query& DespesasDaLinha() override { return i_.Q_Viagem_Despesa; }
    data::Query& OrdensServicoDaNota() override { return i_.Q_VerificaOrdemServicoIndustrial; }
    data::DataSet& ItemDaLinha() override { return *i_.MainTable(); }
    data::DataSet& NotaDaLinha() override { return c_.MainTable(); }
    bool AplicacaoDireta() override { return i_.DBCheckBoxAplicacaoDireta->Checked(); }
    int NotasReferenciadas() override { return i_.referenciada(); }
    bool MaterialCombustivel() override { return i_.MaterialFamiliaCombustivel(); }

private:
    TF_Nota_Entrada_Detalhe_Item_Novo& i_;
    CabecalhoItemEntrada& c_;
};

}  // namespace

TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo(
    ui::Component* owner, TF_Nota_Entrada_Detalhe_Item_Novo& item, CabecalhoItemEntrada& cabecalho)
    : DialogoLinhaCusto(owner, "TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo",
                        std::make_unique<ItemNovoDaLinha>(item, cabecalho)) {
    SetName("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo");
    F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo = this;
}

TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::~TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo() {
    // The test matters when a second dialog was built before this one is destroyed: the global
    // then points to the newer one and must stay.
    if (F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo == this) F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo = nullptr;
}

}  // namespace invoices
