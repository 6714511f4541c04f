/*
 * Adapts the first-generation item form to the shared cost-line dialog. The constructor wraps the
 * form in an adapter and hands it to the base class, which reaches the cost lines, totals,
 * expenses, item and note through its virtual calls. The adapter copies nothing and answers from
 * the live form, so the form must outlive the dialog. A global pointer follows the dialog from
 * construction to destruction.
 */
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe.h"

#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"

namespace invoices {

TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe* F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe = nullptr;

namespace {

class ItemPrimeiraGeracaoDaLinha : public ItemLinhaCusto {
public:
    explicit ItemPrimeiraGeracaoDaLinha(TF_Nota_Entrada_Detalhe_Item& item) : i_(item) {}
    data::Query& LinhasCusto() override { return i_.Q_Objeto_Custo_Empenho; }
    data::DataSource& FonteLinhasCusto() override { return i_.DS_Objeto_Custo_Empenho; }
    data::Query& TotaisCusto() override { return i_.Q_Total_Custo; }
    data::DataSource& FonteTotaisCusto() override { return i_.DS_Total_Custo; }
    data::Query& DespesasDaLinha() override { return i_.Q_Viagem_Despesa; }
    data::Query& OrdensServicoDaNota() override { return i_.Q_VerificaOrdemServicoIndustrial; }
    data::DataSet& ItemDaLinha() override { return i_.ItemCorrente(); }
    data::DataSet& NotaDaLinha() override { return i_.NotaCorrente(); }
    bool AplicacaoDireta() override { return i_.cbTipoAplicacao->Checked(); }
    int NotasReferenciadas() override { return i_.referenciada(); }
    bool MaterialCombustivel() override { return i_.MaterialFamiliaCombustivel(); }
    void ValorAoAbrir(double valor) override { i_.ValorAntigo = valor; }
    bool BemEntreContaEObjeto() override { return true; }

private:
    TF_Nota_Entrada_Detalhe_Item& i_;
};

}  // namespace

TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe::TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe(
    ui::Component* owner, TF_Nota_Entrada_Detalhe_Item& item)
    : DialogoLinhaCusto(owner, "TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe",
                        std::make_unique<ItemPrimeiraGeracaoDaLinha>(item)) {
    SetName("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe");
    // The global is set as soon as the object exists; a second instance would take it over from
    // the first.
    F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe = this;
}

TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe::~TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe() {
    // Clears the global only while it still points here, so destroying an older instance does not
    // wipe the pointer of a newer one.
    if (F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe == this) F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe = nullptr;
}

}  // namespace invoices
