/*
 * Splits an item's interstate ICMS difference between the destination and origin states and works
 * out the poverty-fund value, writing the results to the item row. CalculaPartilhaDifal fills in
 * default percentages, stops early on missing rates or goods value, and otherwise follows the
 * single-base or the double-base path. Redonda rounds through a database query, RV and T in
 * memory.
 */
#include "invoices/items/engine/DifalItem.h"

#include "invoices/items/U_NotaEntradaRotinas.h"
#include "platform/data/Query.h"
#include "platform/data/Rounding.h"

namespace invoices::motor {

double Redonda(double valor, int casas) {
    data::Query q("Q_Redonda");
    q.SQL().SetText("select /*PRG #1757*/ round(:valor,:casas_decimais) valor from dual");
    q.ParamByName("valor").SetAsFloat(valor);
    q.ParamByName("casas_decimais").SetAsFloat(casas);
    q.Open();
    return q.FieldByName("valor").IsNull() ? 0 : q.FieldByName("valor").AsFloat();
}

namespace {

// Both roundings of the split go to the even neighbour on a tie.
double RV(double x) { return data::RedondaValores(x, 2); }
double T(double x) { return data::ArredondaValor(2, x); }

}  // namespace

bool CalculaPartilhaDifal(Linha& item, const std::string& forma) {
    if (item.Numero("DIFAL_PERCENTUAL_PARTILHA") == 0) item.Grava("DIFAL_PERCENTUAL_PARTILHA", 100);
    if (item.Numero("DIFAL_PERCENTUAL_POBREZA") <= 0) item.Grava("DIFAL_PERCENTUAL_POBREZA", 0);
    const double destino = item.Numero("DIFAL_ALIQUOTA_ICMS_DESTINO");
    const double inter = item.Numero("DIFAL_ALIQUOTA_INTERESTADUAL");
    const double partilha = item.Numero("DIFAL_PERCENTUAL_PARTILHA");
    const double pobreza = item.Numero("DIFAL_PERCENTUAL_POBREZA");
    const double reducao = item.Numero("DIFAL_ALIQUOTA_REDUCAO_DESTINO");
    if (!(destino > 0 && inter > 0 && partilha > 0)) {
        for (const char* c : {"DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO",
                              "DIFAL_VALOR_COMBATE_POBREZA"})
            item.Grava(c, 0);
        // A missing interstate rate also zeroes the split but still returns true, so no warning
        // about the destination rate follows.
        return destino > 0;
    }
    if (item.Numero("VALOR_MERCADORIA") <= 0) return true;
    const double baseIcms = item.Numero("BASE_CALCULO_ICMS");
    const double d = diferencialAliquota(destino, inter);
    const double b = calculaBaseDifAliquota(forma, baseIcms, d, inter, destino, 0, 0);
    const double t = calculaValorDifAliquota(forma, baseIcms, d, inter, destino, b);
    const double w = T(inter * baseIcms / 100);
    if (forma == "U") {
        item.Grava("DIFAL_BASE_ICMS_DESTINO", b);
        double r = b, total = t;
        if (reducao > 0) {
            // Rounded by the database, unlike the other steps of this branch, which use T. A base
            // of 1000 reduced by 10 gives 900.
            r = Redonda(b - reducao * b / 100, 2);
            total = T(destino / 100 * r) - w;
        }
        item.Grava("DIFAL_VALOR_ICMS_DESTINO", T(partilha / 100 * total));
        item.Grava("DIFAL_VALOR_ICMS_INICIO", T(total * (100 - partilha) / 100));
        item.Grava("DIFAL_VALOR_COMBATE_POBREZA", pobreza > 0 ? T(pobreza / 100 * r) : 0);
        return true;
    }
    double total;
    if (reducao <= 0 && pobreza <= 0) {
        item.Grava("DIFAL_BASE_ICMS_DESTINO", b);
        total = t;
    } else {
        // With a base of 1000, rates 18 and 12, a poverty rate of 2 and no reduction: w is 120, g
        // 880, j 0.2, L 880 / 0.8 = 1100 and total 220 - 120 = 100.
        double g = RV(baseIcms - w);
        if (reducao > 0) g = RV(g - reducao * g / 100);
        double j = (pobreza + destino) / 100;
        // If the poverty rate lifts the sum to 100 % or more, it is dropped so that the divisor
        // stays positive: 99 + 2 falls back to 0.99.
        if (j >= 1 && destino < 100) j = destino / 100;
        // A rate of exactly 100 % would divide by zero: that base is left as it is, not grossed up.
        const double L = j != 1 ? RV(g / (1 - j)) : g;
        item.Grava("DIFAL_BASE_ICMS_DESTINO", L);
        total = RV(j * L) - w;
    }
    const double fcp = pobreza > 0 ? RV(pobreza / 100 * baseIcms) : 0;
    item.Grava("DIFAL_VALOR_COMBATE_POBREZA", fcp);
    const double valorDestino = RV((total - fcp) * partilha / 100);
    item.Grava("DIFAL_VALOR_ICMS_DESTINO", valorDestino);
    // The origin state gets the remainder, so the two shares add up to the total less the fund
    // despite the rounding.
    item.Grava("DIFAL_VALOR_ICMS_INICIO", RV(total - fcp - valorDestino));
    return true;
}

}  // namespace invoices::motor
