#pragma once
// ICMS of one incoming-invoice item: its share of the invoice discount and accessory expenses, the
// calculation base and the value, with deferral and the tax-inclusive form used in Paraguay.
namespace shell {

// Null values of the item's fields are passed as 0.
struct TDadosCalculoIcms {
    double ValorDescontoItem = 0;
    double PercentualDiferimento = 0;
    double IcmsSomenteValor = 0;
    double NaoConsideraDesconto = 0;
    double SequencialItemEntrada = 0;
    double SequencialNotaEntrada = 0;
    double CalculaValorIcms = 0;
    double RecalculaBase = 0;
    double ValorIcmsNfe = 0;            // out
    double DespesasAcessoriasItem = 0;  // out
    double DescontoNotaItem = 0;        // out
    double AjustaDiferencaRateio = 0;
    double CodigoTipoTributacao = 0;
    double ValorIpiBase = 0;
    double ValorFrete = 0;
    double DespesasAcessoriasNota = 0;
    double TotalProdutosNota = 0;
    double ValorMercadoria = 0;
    double DescontosNota = 0;
    // Abroad only: non-zero when the base passed in is already net of the tax included in it (the
    // stored base, worked out before): it is not taken out a second time, and ValorIcmsNfe, passed in
    // as the item holds it, stays. A base worked out here from the item's values, or typed by the
    // clerk, still carries the tax and is taken net once.
    double BaseSemImpostoIncluido = 0;
};

// What the computation reads of the database; LeiturasCalculoIcmsBanco reads it from a session.
class LeiturasCalculoIcms {
public:
    virtual ~LeiturasCalculoIcms() = default;
    // Configuration column codigo_pais_empresa is 5860.
    virtual bool empresaNoParaguai() = 0;
    // The invoice's CODIGO_INDICE equals the configuration column moeda_nacional.
    virtual bool notaEmMoedaNacional(double SequencialNotaEntrada) = 0;
    // Gives the rounding remainder of both apportionments to the invoice's largest item, when it is
    // the item being computed.
    virtual void DiferencaRateioNotaEntrada(double& DescontoNotaItem, double& DespesasAcessoriasItem,
                                            double ValorProduto, double DescontosNota,
                                            double DespesasAcessoriasNota, double SequencialItemEntrada,
                                            double SequencialNotaEntrada) = 0;
};

// Writes Base, possibly Aliquota and Reducao (set to 0 when the item carries no ICMS), and the out
// fields of Dados. A products total of 0 with a discount or expenses raises std::domain_error.
void CalculaIcmsItem(double& Aliquota, double& Reducao, double& Base, TDadosCalculoIcms& Dados,
                     LeiturasCalculoIcms& Leituras);

// Rounding to Casas decimals as the computation does it: scaled in extended precision, ties to even.
double ArredondaIcms(long double Valor, int Casas = 2);

}  // namespace shell
