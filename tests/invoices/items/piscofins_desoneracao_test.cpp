// The item's PIS/COFINS tab (credit base, CST with the company's rates and the stock-credit boxes) and
// the ICMS relief by the installation's billing method, worked in the header's own item form.
#include <gtest/gtest.h>

#include "ImpostosReais.h"
#include "database/Fixture.h"
#include "invoices/items/engine/DesoneracaoIcms.h"
#include "platform/ui/Actions.h"

using namespace impostos_reais;
using ui::mrOk;

namespace {

// Gives CST 50 its default rates and adds CST 51 with the same four. The two then differ in what
// the tests look at: 51 has no average-cost incidence and has both base flags set. A test that
// needs 50 without default rates must not call this.
void codigosPis(ImpostosReais& k) {
    k.s().execute(
        "UPDATE KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SET ALIQ_PIS_NAO_CUMULATIVO = 1.65, ALIQ_COFINS_NAO_CUMULATIVO = 7.6,"
        " ALIQ_PIS_CUMULATIVO = 0.65, ALIQ_COFINS_CUMULATIVO = 3 WHERE CODIGO_SITUACAO_PIS_COFINS = '50'");
    database::Fixture(k.s()).row(
        "KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
        {{"CODIGO_SITUACAO_PIS_COFINS", "51"}, {"DESCRICAO", "CREDITO TRIBUTADO"}, {"OPERACAO", "E"},
         {"CODIGO_TIPO_TRIBUTACAO", 1}, {"TRIBUTADO_ALIQUOTA_ZERO", 0}, {"INCIDE_CUSTO_MEDIO", 0},
         {"ALIQ_PIS_NAO_CUMULATIVO", 1.65}, {"ALIQ_COFINS_NAO_CUMULATIVO", 7.6}, {"ALIQ_PIS_CUMULATIVO", 0.65},
         {"ALIQ_COFINS_CUMULATIVO", 3}, {"DEDUZ_ICMS_BASE_PIS", 1}, {"POSSUI_EXCECAO_BASE_PIS_COFINS", 1}});
}

// An item with the same CST for PIS and COFINS. Its rates, 2 and 9, match none of the rates in
// codigosPis, so a test can tell kept rates from replaced ones. With a base of 1000 each value is
// the rate times ten.
Colunas itemPis(const char* cst) {
    return {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ICMS", 12}, {"VALOR_MERCADORIA", 1000}, {"BASE_CALCULO_ICMS", 1000},
            {"SITUACAO_TRIBUTARIA_PIS", cst},     {"SITUACAO_TRIBUTARIA_COFINS", cst},
            {"ALIQUOTA_PERCENTUAL_PIS", 2},       {"ALIQUOTA_PERCENTUAL_COFINS", 9}, {"BASE_CALCULO_PIS", 1000},
            {"BASE_CALCULO_COFINS", 1000},        {"CODIGO_NATUREZA_OPERACAO", 1102}};
}

}  // namespace

// Each case starts from a stored CST 50 and either types a code or picks it in the look-up.
// Incidence 1, or none at all, brings the non-cumulative pair 1.65 and 7.6; incidence 2 brings
// 0.65 and 3.
TEST(ItensPisCofins, TheCstBringsTheCompanysRatesOnlyWhenItChanges) {
    struct Caso {
        const char* nome;
        const char* cst;
        double incidencia;  // < 0: none (non-cumulative)
        bool pesquisa;
        double pis, cofins;
        const char* cstCofins;
    };
    // In the fourth case 50 is typed over 50 in a cumulative company: a reload would give 0.65 and
    // 3, so the 2 and 9 that remain show that nothing ran. Typing changes the PIS code alone and
    // leaves COFINS at 50, while the look-up writes both.
    for (const Caso& c : {Caso{"typed, non-cumulative company", "51", 1, false, 1.65, 7.6, "50"},
                          Caso{"typed, company without incidence", "51", -1, false, 1.65, 7.6, "50"},
                          Caso{"typed, cumulative company", "51", 2, false, 0.65, 3, "50"},
                          Caso{"the same CST keeps the typed rates", "50", 2, false, 2, 9, "50"},
                          Caso{"chosen in the look-up: both CST columns", "51", 1, true, 1.65, 7.6, "51"}}) {
        ImpostosReais k;
        codigosPis(k);
        // A negative incidence is never written; the company then stays as the scenario created
        // it.
        if (c.incidencia >= 0)
            k.s().execute("UPDATE KORVA_FIS.EMPRESA SET INCIDENCIA_TRIB_PIS_COFINS = :I", {{"I", c.incidencia}});
        k.item(itemPis("50"));
        k.modifica([&](FormItemImpostos& f) {
            if (c.pesquisa) {
                std::vector<std::string> oferecidos;
                // The choice is queued before the button is pressed, because the look-up opens
                // during the press; the same call collects the codes it offers.
                k.escolhe(c.cst, &oferecidos);
                teste_digitacao::entra(f, "DBEdit51");
                ui::user::press(f, "b_sit_pis_cofins");
                // Code 51 is on offer because codigosPis added it.
                EXPECT_EQ(oferecidos, (std::vector<std::string>{"50", "51", "53", "70"})) << c.nome;
            } else {
                teste_digitacao::escreve(f, "DBEdit51", c.cst);
            }
            EXPECT_TRUE(k.agente().done()) << c.nome << testing::PrintToString(k.agente().failures());
            EXPECT_DOUBLE_EQ(k.campo("ALIQUOTA_PERCENTUAL_PIS").AsFloat(), c.pis) << c.nome;
            EXPECT_DOUBLE_EQ(k.campo("ALIQUOTA_PERCENTUAL_COFINS").AsFloat(), c.cofins) << c.nome;
            // 1.65 % of the base of 1000 is 16.50; where the typed rate 2 was kept, the value is
            // 20.
            EXPECT_DOUBLE_EQ(k.campo("VALOR_PIS_NFE").AsFloat(), c.pis * 10) << c.nome;
            EXPECT_EQ(k.campo("SITUACAO_TRIBUTARIA_COFINS").AsString(), c.cstCofins) << c.nome;
            // The description goes with the PIS code, so it changes even where the COFINS code
            // stayed at 50.
            EXPECT_EQ(k.campo("DESCRICAO_SITUACAO_PIS_COFINS").AsString(),
                      std::string(c.cst) == "50" ? "CREDITO VINCULADO" : "CREDITO TRIBUTADO")
                << c.nome;
        });
        // Checked again after modifica returns, so that a failure met after the callback's own
        // check is not lost.
        EXPECT_TRUE(k.agente().done()) << c.nome << testing::PrintToString(k.agente().failures());
    }
}

// The CST alone decides the stock credits: 50 ticks both and 51 clears them, and the boxes stay
// locked either way, so the clerk cannot override the code.
TEST(ItensPisCofins, TheCstSetsAndLocksTheStockCreditsAndCopiesItsBaseFlags) {
    for (const auto& [cst, credita] : {std::pair{"50", 1.0}, std::pair{"51", 0.0}}) {
        ImpostosReais k;
        codigosPis(k);
        // The item is stored with the other code, since typing the code it already has would count
        // as no change and run nothing.
        k.item(itemPis(std::string(cst) == "50" ? "51" : "50"));
        k.modifica([&](FormItemImpostos& f) {
            teste_digitacao::escreve(f, "DBEdit51", cst);
            EXPECT_EQ(k.campo("CREDITA_PIS").AsFloat(), credita) << cst;
            EXPECT_EQ(k.campo("CREDITA_COFINS").AsFloat(), credita) << cst;
            EXPECT_EQ(f.cbPis->Checked(), credita == 1) << cst;
            // Locked for 51 too, where the box is clear: the lock does not depend on the credit
            // being granted.
            EXPECT_FALSE(f.cbPis->Enabled()) << cst;
            EXPECT_FALSE(f.cbCofins->Enabled()) << cst;
            // Code 51 was stored with both flags at 1, and the item takes them over; for 50 both
            // must go back to 0, although the item started with 51.
            EXPECT_EQ(k.campo("DEDUZ_ICMS_BASE_PIS").AsFloat(), std::string(cst) == "51" ? 1 : 0) << cst;
            EXPECT_EQ(k.campo("POSSUI_EXCECAO_BASE_PIS_COFINS").AsFloat(), std::string(cst) == "51" ? 1 : 0) << cst;
        });
        EXPECT_TRUE(k.agente().done()) << cst << testing::PrintToString(k.agente().failures());
    }
}

// A code of no default rates (as code 50 here): its rate edits open only when the CST edit is left, and
// until rates are typed "Grava" refuses; a not-taxed code keeps them closed and the item is saved.
TEST(ItensPisCofins, ATaxedCstOpensTheRatesWhenItsEditIsLeftAndTheSaveWantsThemTyped) {
    struct Caso {
        const char* cst;
        // The first tells whether the rate edits open once the CST edit is left, the second
        // whether "Grava" accepts the item with both rates at 0.
        bool abertas, gravaSemAliquotas;
    };
    // codigosPis is not called here on purpose: with its default rates, code 50 would fill the
    // rates and the refusal would not come.
    for (const Caso& c : {Caso{"50", true, false}, Caso{"70", false, true}}) {
        ImpostosReais k;
        // The category moves stock, so that the item keeps the quantity its save wants.
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        Colunas colunas = ImpostosReais::tributacaoQuePassa();
        // The PIS columns go over the set that lets an item be saved, and the zero rates go in
        // last, because itemPis brings 2 and 9.
        for (const auto& [n, v] : itemPis("70")) colunas[n] = v;
        colunas["ALIQUOTA_PERCENTUAL_PIS"] = 0;
        colunas["ALIQUOTA_PERCENTUAL_COFINS"] = 0;
        k.item(colunas);
        k.modifica([&](FormItemImpostos& f) {
            // The stored code 70 is not taxed, so the rates start closed and any opening comes
            // from the typed code.
            ASSERT_FALSE(f.DBEdit53->Enabled()) << c.cst;
            teste_digitacao::vaiPara(f, "DBEdit51");
            ui::user::type(f, "DBEdit51", c.cst);
            // Typed, not yet left: nothing has run.
            EXPECT_FALSE(f.DBEdit53->Enabled()) << c.cst;
            // Leaving the edit runs the CST's exit step, which opens both rates for 50 and leaves
            // them closed for 70.
            sai(f);
            EXPECT_EQ(f.DBEdit53->Enabled(), c.abertas) << c.cst;
            EXPECT_EQ(f.DBEdit54->Enabled(), c.abertas) << c.cst;
            // The refusal is announced before the press, since the message comes up while "Grava"
            // is running.
            if (!c.gravaSemAliquotas)
                k.agente().expectMessage(ui::mtError, "A alíquota de PIS/Cofins deve ser maior que zero. Por favor verifique!",
                                         {mrOk}, mrOk);
            ui::user::press(f, "B_Grava");
            EXPECT_TRUE(k.agente().done()) << c.cst << testing::PrintToString(k.agente().failures());
        });
        // A refused save writes nothing: after 50 was typed, the row still has the stored 70.
        EXPECT_EQ(k.s().scalar("SELECT SITUACAO_TRIBUTARIA_PIS FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 901")
                      .asString(),
                  c.gravaSemAliquotas ? c.cst : "70");
        EXPECT_TRUE(k.agente().done()) << c.cst << testing::PrintToString(k.agente().failures());
    }
}

// Walks the credit base through three states on one open form: chosen from the look-up, typed with
// a base the CFOP lacks, and emptied. The order matters, as the first step fills the description
// that the refusal must then clear.
TEST(ItensPisCofins, ACreditBaseTheCfopDoesNotAllowIsRefused) {
    ImpostosReais k;
    codigosPis(k);
    // Base 2 exists but is not tied to CFOP 1102, so the refusal is about the CFOP and not about
    // an unknown code.
    database::Fixture(k.s()).row("KORVA_FIS.BASE_CREDITO_PIS_COFINS", {{"CODIGO_CREDITO", 2}, {"DESCRICAO", "BASE DOIS"}});
    k.item(itemPis("50"));
    k.modifica([&](FormItemImpostos& f) {
        // The look-up offers only the CFOP's bases.
        std::vector<std::string> oferecidos;
        k.escolhe("1", &oferecidos);
        teste_digitacao::clica(f, "b_base_credito");
        EXPECT_EQ(oferecidos, std::vector<std::string>{"1"});
        EXPECT_EQ(k.campo("DESCRICAO_BASE_CREDITO").AsString(), "REVENDA");
        k.agente().expectMessage(ui::mtError, "Base de Crédito não permitido para o CFOP 1102! ", {mrOk}, mrOk);
        // False means that the edit was not left: the refusal keeps the clerk in it.
        EXPECT_FALSE(teste_digitacao::escreve(f, "DBEdit49", "2"));
        // The "REVENDA" written by the look-up must be gone; null and empty text are both
        // accepted.
        EXPECT_TRUE(k.campo("DESCRICAO_BASE_CREDITO").IsNull() || k.campo("DESCRICAO_BASE_CREDITO").AsString().empty());
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
        // Emptied: the description goes, nothing is said.
        EXPECT_TRUE(digita(f, "DBEdit49", ""));
        EXPECT_TRUE(k.campo("DESCRICAO_BASE_CREDITO").IsNull());
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

TEST(ItensDesoneracao, TheThreeFormulasUnrounded) {
    using namespace invoices::motor;
    // The relief with the tax inside its own base: 1000 / 0.88 is 1136.36..., and 12 % of that is
    // 136.3636...
    EXPECT_DOUBLE_EQ(DesoneracaoPorDentro(1000, 12), 1000 / 0.88 * 0.12);
    // A 50 % reduction halves the 12 % to 6 %, hence the 0.94: 940 / 0.88 is 1068.18..., which is
    // 68.18... above the 1000.
    EXPECT_DOUBLE_EQ(DesoneracaoPelaReducao(1000, 12, 50), 1000 * 0.94 / 0.88 - 1000);
    // Here the rate comes first and the base second, the reverse of the other two: 12 % of 800 is
    // 96.
    EXPECT_DOUBLE_EQ(DesoneracaoPelaBase(12, 800), 96);
    // Fails if the formula starts to round to cents, as the exact result goes on past 136.36.
    EXPECT_NE(DesoneracaoPorDentro(1000, 12), 136.36);
}

// The relief is computed when the clerk changes the item's ICMS CST: typed here from 000 to 040.
TEST(ItensDesoneracao, ByMethodCustomerAndBenefit) {
    // One installation, customer and stored item for each case, followed by what the item must
    // hold after the CST is typed. Motive and adjustment keep "empty" apart from a value, since
    // clearing the relief must leave them null.
    struct Caso {
        const char* nome;
        const char* metodo;
        const char* suframa;
        // Only the cases with a SUFRAMA number depend on it: 5 is still valid at entry, -5 has
        // expired.
        double validade;  // day offset from the entry date
        int orgaoPublico;
        bool beneficio;
        int resolucao;
        double valor;
        double motivo;  // < 0: empty
        // The code the item has before the CST is typed; when it is empty, the engine looks for
        // one.
        const char* ajusteGravado;
        const char* ajuste;  // nullptr: empty
        // The category that the stored adjustment row belongs to. The invoice is of category 1, so
        // 2 makes the search find nothing.
        int categoriaDoAjuste;
    };
    const double porDentro = 1000 / 0.88 * 0.12;
    // The expected value tells which path ran: 5 is the stored relief left alone, 96 is 12 % of
    // the base of 800, porDentro is the gross-up of the 1000 of goods, and 0 is a cleared relief.
    // Motive 9 is likewise the stored one, while 7 and 8 are set by the customer's SUFRAMA or
    // public-body mark.
    const Caso casos[] = {
        {"METODO_M with a valid SUFRAMA: the base formula, motive 7", "METODO_M", "123", 5, 0, false, 0, 96, 7, "ANTERIOR",
         "ANTERIOR", 1},
        {"METODO_H public body without SUFRAMA: motive 8", "METODO_H", "", 0, 1, false, 0, 96, 8, "ANTERIOR", "ANTERIOR", 1},
        {"METODO_H expired SUFRAMA of a public body: motive 7", "METODO_H", "123", -5, 1, false, 0, 96, 7, "ANTERIOR",
         "ANTERIOR", 1},
        {"METODO_O with any SUFRAMA changes nothing", "METODO_O", "123", -5, 0, true, 1, 5, 9, "ANTERIOR", "ANTERIOR", 1},
        {"METODO_E without the benefit row clears the relief", "METODO_E", "", 0, 0, false, 1, 0, -1, "ANTERIOR", nullptr, 1},
        {"METODO_E with the benefit and the resolution: gross-up of an exempt CST", "METODO_E", "", 0, 0, true, 1, porDentro,
         9, "ANTERIOR", "ANTERIOR", 1},
        {"METODO_E without the resolution keeps the relief", "METODO_E", "", 0, 0, true, 0, 5, 9, "ANTERIOR", "ANTERIOR", 1},
        {"METODO_M without the resolution: the base formula", "METODO_M", "", 0, 0, true, 0, 96, 9, "ANTERIOR", "ANTERIOR", 1},
        {"an empty method never computes", "", "123", 5, 1, true, 1, 5, 9, "ANTERIOR", "ANTERIOR", 1},
        {"no adjustment code: the one of the company's state and the invoice's category", "METODO_E", "", 0, 0, true, 1,
         porDentro, 9, "", "SP10090718", 1},
        {"no adjustment code and none of the invoice's category", "METODO_E", "", 0, 0, true, 1, porDentro, 9, "", "", 2},
    };
    for (const Caso& c : casos) {
        ImpostosReais k;
        database::Fixture d(k.s());
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = :M", {{"M", c.metodo}});
        // The company demands the benefit in every case, so the presence of the benefit row below
        // is what varies.
        k.s().execute("UPDATE KORVA_FIS.EMPRESA SET EXIGE_BENEFICIO_FISCAL_ICMS = 1");
        // The row is for 040, the CST typed later, and not for the 000 the item is stored with.
        if (c.beneficio)
            d.row("KORVA_FIS.EMPRESA_BENEFICIO_ICMS",
                  {{"CODIGO_EMPRESA", 1}, {"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"CODIGO_BENEFICIO", "SP000001"}});
        d.row("KORVA_MAT.CATEGORIA_AJUSTES_EFD", {{"UF", "SP"},
                                                  {"FINALIDADE", "ID"},
                                                  {"SEQUENCIAL_CATEGORIA_ENTRADA", c.categoriaDoAjuste},
                                                  {"CODIGO_AJUSTE", "SP10090718"}});
        // The invoice's customer, with its SUFRAMA registration and public-body mark.
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_CLIENTE = 501 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        // The expiry is counted from the invoice's own entry date, so the cases do not depend on
        // the day the test runs.
        k.s().execute("UPDATE KORVA_FIN.CLIENTE SET SUFRAMA = :S, ORGAO_PUBLICO = :O, VALIDADE_SUFRAMA ="
                      " (SELECT DATA_ENTRADA + :V FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)"
                      " WHERE CODIGO_CLIENTE = 501",
                      {{"S", c.suframa}, {"V", c.validade}, {"O", c.orgaoPublico}});
        // Goods of 1000 and a base of 800 are kept different so that the base formula and the
        // gross-up cannot give the same result.
        k.item({{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"VALOR_MERCADORIA", 1000}, {"BASE_CALCULO_ICMS", 800},
                {"TRIBUTACAO_ALTERADA_MANUAL", 1}, {"ALIQUOTA_DESONERACAO", 12}, {"VALOR_DESONERACAO", 5},
                {"MOTIVO_DESONERACAO_ICMS", 9}, {"COD_AJUSTE_ICMS_DESONERADO", c.ajusteGravado},
                {"POSSUI_RESOLUCAO_ICMS_SEFAZ", c.resolucao}});
        k.modifica([&](FormItemImpostos& f) {
            teste_digitacao::escreve(f, "DBEdit20", "040");
            // The field holds the gross-up unrounded: it is compared with 136.3636... and not with
            // 136.36.
            EXPECT_DOUBLE_EQ(k.campo("VALOR_DESONERACAO").AsFloat(), c.valor) << c.nome;
            if (c.motivo < 0)
                EXPECT_TRUE(k.campo("MOTIVO_DESONERACAO_ICMS").IsNull()) << c.nome;
            else
                EXPECT_EQ(k.campo("MOTIVO_DESONERACAO_ICMS").AsFloat(), c.motivo) << c.nome;
            // An expected "" is compared as text, while nullptr asks for a true null, which only
            // the case that clears the relief has.
            if (c.ajuste)
                EXPECT_EQ(k.campo("COD_AJUSTE_ICMS_DESONERADO").AsString(), c.ajuste) << c.nome;
            else
                EXPECT_TRUE(k.campo("COD_AJUSTE_ICMS_DESONERADO").IsNull()) << c.nome;
        });
        EXPECT_TRUE(k.agente().done()) << c.nome << testing::PrintToString(k.agente().failures());
    }
}

// What the relief reads of a company and a code no row names: no demand, no benefit (no invoice reaches
// a company other than its own, so the engine's reads are asked directly).
TEST(ItensDesoneracao, ACompanyOrCodeWithoutItsRowsDemandsAndHasNoBenefit) {
    ImpostosReais k;
    // Company 99 has no row, which must read as 0, the same as a company that does not demand the
    // benefit.
    EXPECT_EQ(invoices::motor::ExigeBeneficioFiscalIcms(99), 0);
    // Here the company is the usual one and it is the benefit row for "000" that does not exist.
    EXPECT_EQ(invoices::motor::PossuiBeneficioIcms("000", 1), 0);
}

// With the occurrence bulletin asked by the invoice's category, a company that demands the ICMS tax
// benefit opens the relief rate even for an item without a relief reason and without the special regime.
TEST(ItensDesoneracao, TheRateOpensForACompanyThatDemandsTheBenefit) {
    struct Caso {
        int boletim, exige;
        bool aberta;
    };
    // Both conditions are needed: the second case takes away the company's demand and the third
    // the bulletin, and either one alone leaves the rate closed.
    for (const Caso& c : {Caso{1, 1, true}, Caso{1, 0, false}, Caso{0, 1, false}}) {
        ImpostosReais k;
        k.s().execute("UPDATE KORVA_FIS.EMPRESA SET EXIGE_BENEFICIO_FISCAL_ICMS = :E WHERE CODIGO_EMPRESA = 1", {{"E", c.exige}});
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITAR_BOLETIM_OCORRENCIA = :B"
                      " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
                      {{"B", c.boletim}});
        k.item({{"CODIGO_SITUACAO_TRIBUTARIA", "000"}});
        k.modifica([&](FormItemImpostos& f) {
            // Nothing is typed: the state is the one the form works out while it opens on the
            // stored item.
            EXPECT_EQ(f.edtAliquotaDesoneracao->Enabled(), c.aberta) << c.boletim << c.exige;
            EXPECT_EQ(f.cbLiberaDesoneracao->Enabled(), c.aberta) << c.boletim << c.exige;
            // The colour must follow the enabled state, so that a closed rate also looks closed.
            EXPECT_EQ(f.edtAliquotaDesoneracao->Color_, c.aberta ? ui::clWindow : ui::clMenu);
        });
        EXPECT_TRUE(k.agente().done()) << c.boletim << c.exige << testing::PrintToString(k.agente().failures());
    }
}
