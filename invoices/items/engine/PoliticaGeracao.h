#pragma once
// What differs between the two generations of the item form in the computations they share: how the
// item's share of the note's discount and expenses is taken in the unit cost, whether the tax
// recomputation knows the ICMS relief, and whether entry-tax rules can fill the item's taxes.
namespace invoices::motor {

class PoliticaGeracao {
public:
    virtual ~PoliticaGeracao() = default;
    // The item's share of the note's products total, in percent; 0 for a note without products.
    virtual double ParcelaCusto(double valorMercadoria, double totalProdutos) const;
    // The gross the cost of a row starts from (and its share is taken on): the goods value alone.
    virtual double BrutoCusto(double valorMercadoria, double /*descontoItem*/) const { return valorMercadoria; }
    // The recomputation takes the relief flag and recomputes the relieved ICMS.
    virtual bool SituacaoComDesoneracao() const { return true; }
    // Entry-tax rules exist; without them no item counts as automatic.
    virtual bool RegrasAutomaticas() const { return true; }
};

// The current item form's.
const PoliticaGeracao& PoliticaAtual();

}  // namespace invoices::motor
