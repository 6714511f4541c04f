// The entry-tax rule look-ups over one fixture: priorities, validity days, state pairs, supplier
// entities, the shapes of the result and the switch in the configuration.
#include <gtest/gtest.h>

#include "BaseItens.h"
#include "invoices/items/U_RegraImpostoEntrada.h"

using namespace itens_teste;
using invoices::TRetornaRegra;

namespace {

// A found rule carries its id in element 0. A miss has an element 0 too, holding zero, so
// comparing with an inserted id also fails on a miss.
double id(const TRetornaRegra& r) { return r.at(0).AsFloat(); }

}  // namespace

// Eight rules fit the same call. Each round checks that the best one left is found and deletes it,
// so the next priority has to come up in the following round.
TEST(ItensRegraImposto, IcmsPrioritiesGiveWayInTurn) {
    BaseItens b;
    // nature 1, framing 2, classification 10 as arguments; per priority which of them the rule fills
    struct Bloco {
        // False leaves the column at 0, or at null for the framing: the rule then does not ask for
        // that value.
        bool natureza, enquadramento, classificacao;
    };
    // The order is the expected ranking: all three, then the pairs, then the single fields, then
    // none. Among the single fields the classification beats the framing.
    const Bloco blocos[8] = {{true, true, true},  {true, true, false},  {true, false, true},  {false, true, true},
                             {true, false, false}, {false, false, true}, {false, true, false}, {false, false, false}};
    double ids[8];
    // Inserted from the worst to the best, so that neither insertion order nor id decides.
    for (int p = 7; p >= 0; --p)
        ids[p] = b.regraIcms({{"NATUREZA_ESTABELECIMENTO", blocos[p].natureza ? 1 : 0},
                              {"ENQUADRAMENTO_ESTABELECIMENTO", blocos[p].enquadramento ? db::Value(2) : db::Value()},
                              {"ID_CLASSIFICACAO_FISCAL", blocos[p].classificacao ? 10 : 0},
                              {"CODIGO_NATUREZA_OPERACAO", 1102 + p}});
    // Rules of another state pair or category, which must never be found.
    b.regraIcms({{"UF_ORIGEM", "PR"}});
    // Both decoys stay in the table through all the rounds, so the last look-up meets them alone
    // and must still find nothing.
    b.regraIcms({{"SEQUENCIAL_CATEGORIA_ENTRADA", 2}});
    for (int p = 0; p < 8; ++p) {
        const TRetornaRegra r = invoices::buscaRegraImpostoIcms(1, "SP", "SP", 1, 2, 10, data::DateTime{kDia});
        // Must stop the test here: a miss has one element, and r[8] below would read past it.
        ASSERT_EQ(r.size(), 28u) << "priority " << p + 1;
        EXPECT_EQ(id(r), ids[p]) << "priority " << p + 1;
        // Element 8 is the rule's CFOP, 1102 for the first priority up to 1109 for the eighth.
        EXPECT_EQ(r[8].AsFloat(), 1102 + p);
        b.s().execute("DELETE FROM KORVA_FIS.PARAMETRO_IMP_ENT_ICMS WHERE ID_PARAMETRO_IMP_ENT_ICMS = :I", {{"I", ids[p]}});
    }
    const TRetornaRegra nada = invoices::buscaRegraImpostoIcms(1, "SP", "SP", 1, 2, 10, data::DateTime{kDia});
    // A miss is one zero element, not an empty result.
    ASSERT_EQ(nada.size(), 1u);
    EXPECT_EQ(nada[0].AsInteger(), 0);
    EXPECT_FALSE(invoices::RegraEncontrada(nada));
}

TEST(ItensRegraImposto, ValidityCountsWholeDaysBothBoundsIncluded) {
    struct Caso {
        db::Value inicial, final;
        bool acha;
    };
    // A null bound is open on its side, so the last case, with both null, holds on any day.
    const Caso casos[] = {
        {db::Value::dateTime(kDia), db::Value(), true},                 // starts that day
        {db::Value(), db::Value::dateTime(kDia + 0.25), true},          // ends that day, at six
        {db::Value::dateTime(kDia - 10), db::Value::dateTime(kDia), true},
        {db::Value(), db::Value::dateTime(kDia - 1), false},            // ended the day before
        {db::Value::dateTime(kDia + 1), db::Value(), false},            // starts the day after
        {db::Value(), db::Value(), true},
    };
    for (const Caso& c : casos) {
        // A fresh base per case, or a valid rule of an earlier case would answer for an expired
        // one.
        BaseItens b;
        b.regraIcms({{"DATA_INICIAL", c.inicial}, {"DATA_FINAL", c.final}});
        b.regraIpi({{"DATA_INICIAL", c.inicial}, {"DATA_FINAL", c.final}});
        b.regraPisCofins({{"DATA_INICIAL", c.inicial}, {"DATA_FINAL", c.final}});
        // The entry is at 18:00. The second case ends at 06:00 of the same day, so comparing the
        // full times would wrongly call it expired.
        const data::DateTime entrada{kDia + 0.75};  // times of day never matter
        // The arguments stay the same in each case, so the dates alone decide.
        EXPECT_EQ(invoices::RegraEncontrada(invoices::buscaRegraImpostoIcms(1, "SP", "SP", 0, 0, 0, entrada)), c.acha);
        EXPECT_EQ(invoices::RegraEncontrada(invoices::buscaRegraImpostoIpi(1, 0, 0, entrada)), c.acha);
        EXPECT_EQ(invoices::RegraEncontrada(invoices::buscaRegraImpostoPisCofins(1, 0, 0, 0, entrada)), c.acha);
    }
}

TEST(ItensRegraImposto, IpiRuleOfAnotherSupplierIsTheSecondChoice) {
    BaseItens b;
    const double semClassificacao = b.regraIpi({{"ID_CLASSIFICACAO_FISCAL", db::Value()}, {"ALIQUOTA", 1}});
    const double deA = b.regraIpi({{"ID_CLASSIFICACAO_FISCAL", 10}, {"ID_ENTIDADE", 100}, {"ALIQUOTA", 5}});
    const data::DateTime d{kDia};
    // Supplier 200 has no rule yet. The one of supplier 100 for classification 10 still beats the
    // rule without classification.
    EXPECT_EQ(id(invoices::buscaRegraImpostoIpi(1, 10, 200, d)), deA);
    const double deB = b.regraIpi({{"ID_CLASSIFICACAO_FISCAL", 10}, {"ID_ENTIDADE", 200}});
    // Once supplier 200 has its own rule, that one goes first.
    EXPECT_EQ(id(invoices::buscaRegraImpostoIpi(1, 10, 200, d)), deB);
    // No rule names classification 11, so the one with a null classification answers.
    EXPECT_EQ(id(invoices::buscaRegraImpostoIpi(1, 11, 200, d)), semClassificacao);
    TRetornaRegra r;
    // This overload fills the caller's result, and its date comes last.
    invoices::buscaRegraImpostoIpi(1, 10, 100, r, d);
    ASSERT_EQ(r.size(), 14u);
    EXPECT_EQ(id(r), deA);
    EXPECT_EQ(r[6].AsFloat(), 5);
}

TEST(ItensRegraImposto, PisCofinsWithoutEntityFindsTheRulesWithoutEntity) {
    BaseItens b;
    const double geral = b.regraPisCofins({{"ID_CLASSIFICACAO_FISCAL", 10}, {"ENQUADRAMENTO_ESTABELECIMENTO", 1}});
    const double doFornecedor =
        b.regraPisCofins({{"ID_CLASSIFICACAO_FISCAL", 10}, {"ENQUADRAMENTO_ESTABELECIMENTO", 1}, {"ID_ENTIDADE", 300}});
    const double semEnquadramento = b.regraPisCofins({{"ID_CLASSIFICACAO_FISCAL", 10}, {"ID_ENTIDADE", 400}});
    const data::DateTime d{kDia};
    // Entity 0 must not pick up the rule of supplier 300, though classification and framing fit it
    // as well.
    EXPECT_EQ(id(invoices::buscaRegraImpostoPisCofins(1, 10, 1, 0, d)), geral);
    EXPECT_EQ(id(invoices::buscaRegraImpostoPisCofins(1, 10, 1, 300, d)), doFornecedor);
    // Framing 2 rules out both rules of framing 1, which leaves the one without framing.
    EXPECT_EQ(id(invoices::buscaRegraImpostoPisCofins(1, 10, 2, 400, d)), semEnquadramento);
    TRetornaRegra r;
    // Here the entity comes after the date, unlike in the returning form.
    invoices::buscaRegraImpostoPisCofins(1, 10, 1, r, d, 0);
    ASSERT_EQ(r.size(), 19u);
    EXPECT_GT(id(r), 0);
}

TEST(ItensRegraImposto, AnEmptyConfigurationIsOff) {
    BaseItens b;
    // Without a configuration row the switch must read as off and the start date as null.
    b.s().execute("DELETE FROM KORVA.CONFIG_KORVA");
    EXPECT_FALSE(invoices::impostoEntradaAutomatico());
    EXPECT_TRUE(invoices::inicioImpostoEntradaAuto().IsNull());
    // A null start date also means off; only a date turns the automatic tax on.
    b.f().config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    EXPECT_FALSE(invoices::impostoEntradaAutomatico());
    b.f().config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value::dateTime(kDia)}});
    EXPECT_TRUE(invoices::impostoEntradaAutomatico());
    EXPECT_EQ(invoices::inicioImpostoEntradaAuto().AsDateTime().serial, kDia);
}

TEST(ItensRegraImposto, ADatabaseErrorIsReportedAndGivesNoRule) {
    BaseItens b;
    // With the table gone the query itself fails.
    b.s().execute("DROP TABLE KORVA_FIS.PARAMETRO_IMP_ENT_IPI");
    const TRetornaRegra r = invoices::buscaRegraImpostoIpi(1, 10, 0, data::DateTime{kDia});
    // The caller gets the same shape as for a plain miss; only the reported error tells the two
    // apart.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].AsInteger(), 0);
    ASSERT_EQ(b.erros.size(), 1u);
}
