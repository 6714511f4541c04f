/*
 * Answers the questions of the item ICMS computation from the current database session and the
 * configuration. The short CalculaIcmsItem passes a reader to the full one, which calls back for
 * the country, the currency and the apportionment remainder. The remainder is settled before the
 * base is worked out, since the base is built from the two shares that step may change. The reader
 * keeps nothing between calls, so each answer is read anew.
 */
#include "shell/U_KORVA_IcmsBanco.h"

#include "platform/data/Rounding.h"
#include "platform/db/Session.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/ValorBanco.h"

namespace shell {

namespace {
constexpr double kParaguai = 5860;  // country code in the central bank's table
}

bool LeiturasCalculoIcmsBanco::empresaNoParaguai() {
    return LerConfiguracao("codigo_pais_empresa") == data::Variant(kParaguai);
}

bool LeiturasCalculoIcmsBanco::notaEmMoedaNacional(double SequencialNotaEntrada) {
    const auto r = BancoDados().query(
        "select n.codigo_indice\n"
        "  from korva_mat.nota_entrada n\n"
        " where n.sequencial_nota_entrada = :p_sequencial_nota_entrada",
        {{"p_sequencial_nota_entrada", db::Value(SequencialNotaEntrada)}});
    // An unknown invoice, or a Null on either side below, counts as foreign currency, and the
    // computation then rounds to 2 decimals instead of whole units.
    if (r.empty()) return false;
    const auto indice = paraVariant(r.rows[0][0]);
    const auto moeda = LerConfiguracao("moeda_nacional");
    return !indice.IsNull() && !moeda.IsNull() && indice == moeda;
}

// The remainder is the invoice amount less the stored shares of the other items and the share just
// computed. With a discount of 10.00 over three equal items, each share is 3.33, the difference is
// 10.00 - (6.66 + 3.33) = 0.01, and the chosen item ends with 3.34.
void LeiturasCalculoIcmsBanco::DiferencaRateioNotaEntrada(double& DescontoNotaItem, double& DespesasAcessoriasItem,
                                                         double, double DescontosNota,
                                                         double DespesasAcessoriasNota,
                                                         double SequencialItemEntrada,
                                                         double SequencialNotaEntrada) {
    auto& banco = BancoDados();
    const auto r = banco.query(
        "select count(*) itens,\n"
        "       :p_desconto_nota - (nvl(sum(ie.desconto_nota), 0) + :p_valor_desconto) diferenca_desconto,\n"
        "       :p_acrescimo_nota - (nvl(sum(ie.despesas_acessorias), 0) + :p_valor_acrescimo)"
        " diferenca_despesas_acessorias\n"
        "  from korva_mat.item_entrada ie, korva_mat.nota_entrada ne\n"
        " where ie.sequencial_nota_entrada = ne.sequencial_nota_entrada\n"
        "   and ne.sequencial_nota_entrada = :p_sequencial_nota_entrada\n"
        "   and ie.sequencial_item_entrada <> :p_sequencial_item_entrada\n"
        "   and (:p_desconto_nota > 0 or :p_acrescimo_nota > 0)",
        {{"p_desconto_nota", db::Value(DescontosNota)},
         {"p_acrescimo_nota", db::Value(DespesasAcessoriasNota)},
         {"p_valor_desconto", db::Value(DescontoNotaItem)},
         {"p_valor_acrescimo", db::Value(DespesasAcessoriasItem)},
         {"p_sequencial_nota_entrada", db::Value(SequencialNotaEntrada)},
         {"p_sequencial_item_entrada", db::Value(SequencialItemEntrada)}});
    // The item being computed is left out of the count, so 0 means it stands alone or the invoice
    // has neither discount nor expenses; the shares then stay as they came.
    if (r.empty() || r.at(0, "ITENS").asInt() == 0) return;
    // The database subtracts in decimal; the sum of binary doubles is brought back to the cent.
    const double difDesconto = data::RoundDecimal(r.at(0, "DIFERENCA_DESCONTO").asDouble(), 2);
    const double difDespesas = data::RoundDecimal(r.at(0, "DIFERENCA_DESPESAS_ACESSORIAS").asDouble(), 2);
    if (difDesconto == 0 && difDespesas == 0) return;

    // Equal totals are settled by the lower item number, so the same single item takes the
    // remainder whichever one is being computed.
    const auto maior = banco.query(
        "select ie.sequencial_item_entrada\n"
        "  from korva_mat.item_entrada ie\n"
        " where ie.sequencial_nota_entrada = :p_sequencial_nota_entrada\n"
        " order by ie.valor_total desc, ie.sequencial_item_entrada",
        {{"p_sequencial_nota_entrada", db::Value(SequencialNotaEntrada)}});
    if (maior.empty() || maior.rows[0][0].asDouble() != SequencialItemEntrada) return;
    // The difference can be negative: 10.00 over six equal items gives 1.67 each, 10.02 in all, so
    // -0.02 brings this share down to 1.65.
    DescontoNotaItem = ArredondaIcms(static_cast<long double>(DescontoNotaItem) + difDesconto);
    DespesasAcessoriasItem = ArredondaIcms(static_cast<long double>(DespesasAcessoriasItem) + difDespesas);
}

void CalculaIcmsItem(double& Aliquota, double& Reducao, double& Base, TDadosCalculoIcms& Dados) {
    LeiturasCalculoIcmsBanco leituras;
    CalculaIcmsItem(Aliquota, Reducao, Base, Dados, leituras);
}

}  // namespace shell
