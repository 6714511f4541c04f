#include "shell/U_KORVA_Icms.h"

#include <cmath>
#include <stdexcept>

namespace shell {

double ArredondaIcms(long double Valor, int Casas) {
    long double escala = 1;
    for (int i = 0; i < Casas; ++i) escala *= 10;
    const long double inverso = Casas == 2 ? 0.01L : 1 / escala;
    return static_cast<double>(std::nearbyint(Valor * escala) * inverso);
}

namespace {

long double divide(long double a, long double b) {
    if (b == 0) throw std::domain_error("Floating point division by zero");
    return a / b;
}

}  // namespace

void CalculaIcmsItem(double& Aliquota, double& Reducao, double& Base, TDadosCalculoIcms& Dados,
                     LeiturasCalculoIcms& Leituras) {
    Dados.DescontoNotaItem = 0;
    Dados.DespesasAcessoriasItem = 0;
    const double v = Dados.ValorMercadoria + Dados.ValorDescontoItem;
    const long double V = v;

    if (Dados.DescontosNota > 0)
        Dados.DescontoNotaItem =
            ArredondaIcms(divide(V * 100, Dados.TotalProdutosNota) * Dados.DescontosNota / 100);
    if (Dados.DespesasAcessoriasNota > 0)
        Dados.DespesasAcessoriasItem = ArredondaIcms(
            Dados.DespesasAcessoriasNota * divide(V * 100, Dados.TotalProdutosNota) / 100);
    if (Dados.AjustaDiferencaRateio == 1)
        Leituras.DiferencaRateioNotaEntrada(Dados.DescontoNotaItem, Dados.DespesasAcessoriasItem, v,
                                            Dados.DescontosNota, Dados.DespesasAcessoriasNota,
                                            Dados.SequencialItemEntrada, Dados.SequencialNotaEntrada);

    auto formulaBase = [&](double reducao) {
        long double t = V + Dados.ValorIpiBase + Dados.DespesasAcessoriasItem + Dados.ValorFrete;
        if (Dados.NaoConsideraDesconto == 0) t -= Dados.DescontoNotaItem;
        Base = ArredondaIcms(t - ArredondaIcms(t * reducao / 100));
    };
    auto difere = [&] {
        Dados.ValorIcmsNfe = (1 - Dados.PercentualDiferimento / 100) * Dados.ValorIcmsNfe;
    };

    if (Dados.CodigoTipoTributacao != 1 && Dados.IcmsSomenteValor == 0) {
        Aliquota = 0;
        Reducao = 0;
        if (Base == 0 || Dados.RecalculaBase == 1) formulaBase(0);
        if (Dados.CalculaValorIcms == 1) Dados.ValorIcmsNfe = 0;
        return;
    }
    if (Dados.CodigoTipoTributacao != 1 && Dados.IcmsSomenteValor == 1) {
        Dados.ValorIcmsNfe = ArredondaIcms(static_cast<long double>(Base) * Aliquota / 100);
        difere();
        return;
    }

    const bool recalculada = (Base == 0 || Dados.RecalculaBase == 1) && v > 0;
    if (recalculada) formulaBase(Reducao);
    if (Dados.CalculaValorIcms != 1) return;
    if (!Leituras.empresaNoParaguai()) {
        Dados.ValorIcmsNfe = ArredondaIcms(static_cast<long double>(Base) * Aliquota / 100);
    } else {
        // The tax is included in the price there: it is taken out of the base, in whole units when
        // the invoice is in the national currency. A base already net of it keeps the tax the item
        // holds (deferred already): taking it out again would shrink the stored base at every
        // recomputation, and working it out of the net base would not give back the same rounding.
        if (!recalculada && Dados.BaseSemImpostoIncluido != 0) {
            if (Aliquota == 0) Dados.ValorIcmsNfe = 0;
            return;
        }
        const int casas = Leituras.notaEmMoedaNacional(Dados.SequencialNotaEntrada) ? 0 : 2;
        Base = ArredondaIcms(Base, casas);
        Dados.ValorIcmsNfe =
            Aliquota == 0 ? 0
                          : ArredondaIcms(Base / ((100 + static_cast<long double>(Aliquota)) / Aliquota), casas);
        Base = Base - Dados.ValorIcmsNfe;
    }
    difere();
}

}  // namespace shell
