/*
 * Computes an item's percentage share of the note's products, 50 of 200 giving 25, and hands out
 * one shared policy instance.
 */
#include "invoices/items/engine/PoliticaGeracao.h"

namespace invoices::motor {

double PoliticaGeracao::ParcelaCusto(double valorMercadoria, double totalProdutos) const {
    return totalProdutos != 0 ? valorMercadoria * 100 / totalProdutos : 0;
}

const PoliticaGeracao& PoliticaAtual() {
    static const PoliticaGeracao politica;
    return politica;
}

}  // namespace invoices::motor
