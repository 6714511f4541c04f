#pragma once
// The readings of the item ICMS computation from the "Data_Base" session: the company's country and
// national currency from the configuration, the invoice's currency index, and the other items' stored
// shares for the apportionment remainder.
#include "shell/U_KORVA_Icms.h"

namespace shell {

class LeiturasCalculoIcmsBanco : public LeiturasCalculoIcms {
public:
    bool empresaNoParaguai() override;
    bool notaEmMoedaNacional(double SequencialNotaEntrada) override;
    void DiferencaRateioNotaEntrada(double& DescontoNotaItem, double& DespesasAcessoriasItem, double ValorProduto,
                                    double DescontosNota, double DespesasAcessoriasNota,
                                    double SequencialItemEntrada, double SequencialNotaEntrada) override;
};

// CalculaIcmsItem with the readings of the database. The other items of the invoice must be stored
// with their shares for the remainder to be right.
void CalculaIcmsItem(double& Aliquota, double& Reducao, double& Base, TDadosCalculoIcms& Dados);

}  // namespace shell
