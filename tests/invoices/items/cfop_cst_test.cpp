// The CFOP and ICMS CST of the item, the tax recomputation's summary table, direct application and
// the tax tabs.
#include <gtest/gtest.h>

#include <functional>

#include "CenarioItem.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"

using namespace itens_teste;
using ui::mrOk;

namespace {

void codigos(CenarioItem& c) {
    auto& f = c.fixture;
    f.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    const struct {
        double cfop;
        const char* tipo;
        bool credito;
    } cfops[] = {{1102, "DE", true}, {1103, "DE", false}, {2102, "FE", true}, {3102, "EI", true}};
    f.row("KORVA_FIS.BASE_CREDITO_PIS_COFINS", {{"CODIGO_CREDITO", 1}, {"DESCRICAO", "BASE UM"}});
    f.row("KORVA_FIS.BASE_CREDITO_PIS_COFINS", {{"CODIGO_CREDITO", 2}, {"DESCRICAO", "BASE DOIS"}});
    f.row("KORVA_FIS.TIPO_CREDITO_PIS_COFINS", {{"CODIGO_CREDITO", 3}, {"DESCRICAO", "TIPO TRES"}});
    f.row("KORVA_FIS.TIPO_CREDITO_PIS_COFINS", {{"CODIGO_CREDITO", 4}, {"DESCRICAO", "TIPO QUATRO"}});
    for (const auto& k : cfops) {
        f.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", k.cfop}, {"OPERACAO", "E"},
                                              {"TIPO_NATUREZA", k.tipo}, {"NOME", std::string("COMPRA ") + k.tipo}});
        if (!k.credito) continue;
        for (double b : {2, 1}) f.row("KORVA_FIS.BASE_CREDITO_CFOP", {{"CODIGO_NATUREZA_OPERACAO", k.cfop}, {"CODIGO_BASE_CREDITO", b}});
        for (double t : {4, 3}) f.row("KORVA_FIS.TIPO_CREDITO_CFOP", {{"CODIGO_NATUREZA_OPERACAO", k.cfop}, {"CODIGO_TIPO_CREDITO", t}});
    }
    const struct {
        const char* cst;
        int tipo, st, reducao, diferimento;
    } csts[] = {{"020", 1, 0, 1, 0}, {"040", 2, 0, 0, 0}, {"010", 1, 1, 0, 0}, {"051", 1, 0, 0, 1}};
    for (const auto& k : csts)
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", k.cst}, {"DESCRICAO", std::string("CST ") + k.cst},
                                                {"CODIGO_TIPO_TRIBUTACAO", k.tipo}, {"SUBSTITUICAO_TRIBUTARIA", k.st},
                                                {"CODIGO_TIPO_REDUCAO", k.reducao}, {"DIFERIMENTO", k.diferimento}});
    f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", {{"CODIGO_SITUACAO_IPI", "02"}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 2}});
    f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
          {{"CODIGO_SITUACAO_PIS_COFINS", "70"}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 2}});
}

db::Params itemTributado(db::Params extra = {}) {
    db::Params p = {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"SITUACAO_TRIBUTARIA_IPI", "50"},
                    {"SITUACAO_TRIBUTARIA_PIS", "50"},      {"CODIGO_NATUREZA_OPERACAO", 1102},
                    {"VALOR_MERCADORIA", 1000},             {"ICMS", 12}};
    return junta(p, extra);
}

}  // namespace

TEST(ItensCfop, StateChecksAndTheCountryThatHasNone) {
    struct Caso {
        const char* nome;
        double pais;
        int frete;
        double cfop;
        const char* mensagem;
    };
    for (const Caso& k : {Caso{"intrastate refuses an interstate CFOP", 1058, 0, 2102,
                               "Não pode utilizar este CFOP, pois não é de Dentro do Estado!"},
                          Caso{"the Paraguayan company takes it", 5860, 0, 2102, nullptr},
                          Caso{"a freight invoice takes any entry CFOP", 1058, 1, 3102, nullptr},
                          Caso{"an intrastate CFOP", 1058, 0, 1102, nullptr}}) {
        CenarioItem c;
        codigos(c);
        c.fixture.config({{"CODIGO_PAIS_EMPRESA", k.pais}});
        c.nota({{"EH_FRETE", k.frete}});
        // Abroad the CFOP is the material's IVA one: leaving the material sets it and closes the CFOP edit.
        const bool exterior = k.pais != 1058;
        if (exterior)
            c.s().execute("UPDATE KORVA_MAT.MATERIAL SET IVA_CODIGO_CFOP = :C, IVA_RUBRO = '000', IVA_INCISO = 1,"
                          " IVA_CAIXA = 1, IVA_ALIQUOTA = 10 WHERE CODIGO_MATERIAL = 100",
                          {{"C", k.cfop}});
        c.abreItem(c.itemGravado(itemTributado({{"DESCRICAO_NATUREZA_OPERACAO", "ANTERIOR"}})));
        auto& f = c.tela();
        if (exterior) {
            EXPECT_TRUE(sai(f)) << k.nome;
            EXPECT_FALSE(f.DBEdit18->Enabled()) << k.nome;
            EXPECT_EQ(c.campo("CODIGO_NATUREZA_OPERACAO").AsFloat(), k.cfop) << k.nome;
        } else {
            ui::user::type(f, "DBEdit18", std::to_string(int(k.cfop)));
        }
        if (k.mensagem) {
            c.agente.expectMessage(ui::mtError, k.mensagem, {mrOk}, mrOk);
            EXPECT_FALSE(sai(f)) << k.nome;
            EXPECT_EQ(f.ActiveControl(), f.DBEdit18) << k.nome;
        } else {
            EXPECT_TRUE(sai(f)) << k.nome;
            const bool frete = k.frete == 1;
            EXPECT_EQ(c.campo("DESCRICAO_NATUREZA_OPERACAO").AsString(),
                      frete ? "ANTERIOR" : (k.cfop == 1102 ? "COMPRA DE" : "COMPRA FE")) << k.nome;
        }
        EXPECT_TRUE(c.agente.done()) << k.nome;
    }
}

TEST(ItensCfop, CreditCodesFollowTheCfop) {
    CenarioItem c;
    codigos(c);
    c.abreItem(c.itemGravado(itemTributado({{"CODIGO_BASE_CREDITO", 2}, {"CODIGO_TIPO_CREDITO", 4}})));
    auto& f = c.tela();
    // Unchanged: the user's codes stay.
    digita(f, "DBEdit18", "1102");
    EXPECT_EQ(c.campo("CODIGO_BASE_CREDITO").AsFloat(), 2);
    EXPECT_EQ(c.campo("CODIGO_TIPO_CREDITO").AsFloat(), 4);
    // Changed: the smallest codes of the new CFOP, with their descriptions.
    c.nota({{"UF_CLIENTE_FORNECEDOR", "PR"}});
    digita(f, "DBEdit18", "2102");
    EXPECT_EQ(c.campo("CODIGO_BASE_CREDITO").AsFloat(), 1);
    EXPECT_EQ(c.campo("DESCRICAO_BASE_CREDITO").AsString(), "BASE UM");
    EXPECT_EQ(c.campo("CODIGO_TIPO_CREDITO").AsFloat(), 3);
    EXPECT_EQ(c.campo("DESCRICAO_TIPO_CREDITO").AsString(), "TIPO TRES");
    EXPECT_TRUE(f.TS_DIFAL->TabVisible);
    // A CFOP without credits clears the four columns and refuses.
    c.nota({{"UF_CLIENTE_FORNECEDOR", "SP"}});
    ui::user::type(f, "DBEdit18", "1103");
    c.agente.expectMessage(ui::mtError,
                           "É necessário parametrizar a Base de Crédito e o Tipo de Crédito no cadastro de Natureza de "
                           "Operação, para o CFOP 1103! Por favor, verifique!",
                           {mrOk}, mrOk);
    EXPECT_FALSE(sai(f));
    for (const char* col : {"CODIGO_BASE_CREDITO", "DESCRICAO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "DESCRICAO_TIPO_CREDITO"})
        EXPECT_TRUE(c.campo(col).IsNull()) << col;
    EXPECT_FALSE(f.TS_DIFAL->TabVisible);
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensCfop, TheDifalTabFollowsTheFirstDigit) {
    CenarioItem c;
    codigos(c);
    c.abreItem(c.itemGravado(itemTributado()));
    auto& f = c.tela();
    for (const auto& [cfop, mostra] : {std::pair{1102.0, false}, std::pair{2102.0, true}, std::pair{3102.0, true}}) {
        c.campo("CODIGO_NATUREZA_OPERACAO").SetAsFloat(cfop);
        f.configuraAbaDifal();
        EXPECT_EQ(f.TS_DIFAL->TabVisible, mostra) << cfop;
        EXPECT_EQ(f.TS_DIFAL->Enabled(), mostra) << cfop;
    }
}

TEST(ItensCst, AChangeHandsTheIcmsBackAndZeroesTheHighlightedIcms) {
    CenarioItem c;
    codigos(c);
    c.abreItem(c.itemGravado(
        itemTributado({{"LIBERADO_VALOR_ICMS_NFE", 1}, {"VALOR_ICMS_DESTACADO_NFE", 33}, {"VALOR_ICMS_NFE", 999}})));
    auto& f = c.tela();
    ASSERT_TRUE(f.cbLiberaIcms->Checked());
    digita(f, "DBEdit20", "020");
    EXPECT_FALSE(f.cbLiberaIcms->Checked());
    EXPECT_EQ(c.campo("LIBERADO_VALOR_ICMS_NFE1").AsString(), "0");
    EXPECT_EQ(c.campo("DESCRICAO_SITUACAO_TRIBUTARIA").AsString(), "CST 020");
    EXPECT_DOUBLE_EQ(c.campo("VALOR_ICMS_NFE").AsFloat(), 120);  // computed again
    // The stale stated ICMS goes; a taxed CST's stated ICMS is the value computed again.
    EXPECT_EQ(c.campo("VALOR_ICMS_DESTACADO_NFE").AsFloat(), 120);
    EXPECT_EQ(f.sit_trib_Old, "020");
    digita(f, "DBEdit20", "040");
    EXPECT_EQ(c.campo("VALOR_ICMS_DESTACADO_NFE").AsFloat(), 0);
    digita(f, "DBEdit20", "020");
    // Letters never reach the edit.
    for (const auto& [letra, fica] : {std::pair{'a', false}, std::pair{'5', true}, std::pair{'\b', true}}) {
        const std::string antes = f.DBEdit20->Text();
        tecla(f, "DBEdit20", std::string(1, letra));
        EXPECT_EQ(f.DBEdit20->Text() != antes, fica) << letra;
    }
}

TEST(ItensCst, Cst090OnATransferCategoryOpensRateAndBaseWithoutTheCheck) {
    CenarioItem c;
    codigos(c);
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_TRANSFERENCIA_ICMS = 1");
    c.abreItem(c.itemGravado(itemTributado()));
    auto& f = c.tela();
    f.DBEdit4->SetEnabled(false);
    f.DBEdit43->SetEnabled(false);
    ui::user::type(f, "DBEdit20", "090");  // not even registered
    // Only the release box, taken back by the change, reports the code: the exit itself does not check it.
    c.agente.expectMessage(ui::mtError, "Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!", {mrOk},
                           mrOk);
    sai(f);
    EXPECT_TRUE(c.agente.done());
    EXPECT_TRUE(f.DBEdit4->Enabled());
    EXPECT_EQ(f.DBEdit4->Color_, ui::clWindow);
    EXPECT_TRUE(f.DBEdit43->Enabled());
    EXPECT_TRUE(f.vHabilitaCheck);
    // An unknown CST elsewhere is refused on its tab.
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_TRANSFERENCIA_ICMS = 0");
    f.Consulta("Q_Categoria").Close();
    ui::user::type(f, "DBEdit20", "091");
    // Told once, by the exit's own check (the release box the change takes back stays silent).
    c.agente.expectMessage(ui::mtError, "Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!", {mrOk},
                           mrOk);
    // The IPI tab clicked while the code is in edit runs the code's exit, which keeps the clerk there.
    ui::user::tab(f, "TS_IPI");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(f.PageControl2->ActivePage(), f.TS_ICMS);
    EXPECT_EQ(f.ActiveControl(), f.DBEdit20);
    EXPECT_FALSE(f.vHabilitaCheck);
}

// Tab out of the ICMS CST: a code whose exit closes the rate and the reduction sends the clerk past them,
// to the next edit still open.
TEST(ItensCst, TabFromACstThatClosesTheRateGoesPastIt) {
    CenarioItem c;
    codigos(c);
    c.abreItem(c.itemGravado(itemTributado()));
    auto& f = c.tela();
    ASSERT_TRUE(f.DBEdit4->CanFocus());
    ui::user::type(f, "DBEdit20", "040");
    ui::user::key(f, "Tab");
    EXPECT_FALSE(f.DBEdit4->Enabled());
    EXPECT_FALSE(f.DBEdit16->Enabled());
    ASSERT_NE(f.ActiveControl(), nullptr);
    EXPECT_EQ(f.ActiveControl(), f.DBEdit43);
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
}

TEST(ItensSituacao, TheSummaryTable) {
    using F = invoices::TF_Nota_Entrada_Detalhe_Item_Novo;
    struct Caso {
        const char* nome;
        db::Params item;
        std::function<void(CenarioItem&)> confere;
    };
    const Caso casos[] = {
        {"ICMS type 1 with a reduction type opens the reduction",
         {{"CODIGO_SITUACAO_TRIBUTARIA", "020"}, {"REDUCAO_ICMS", 30}},
         [](CenarioItem& c) {
             EXPECT_TRUE(c.tela().DBEdit16->Enabled());
             EXPECT_EQ(c.campo("REDUCAO_ICMS").AsFloat(), 30);
         }},
        {"ICMS type 1 without a reduction type closes and zeroes it",
         {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"REDUCAO_ICMS", 30}},
         [](CenarioItem& c) {
             EXPECT_FALSE(c.tela().DBEdit16->Enabled());
             EXPECT_EQ(c.campo("REDUCAO_ICMS").AsFloat(), 0);
             EXPECT_EQ(c.campo("ICMS").AsFloat(), 12);
         }},
        {"ICMS type other than 1 zeroes the rate and the reduction",
         {{"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"REDUCAO_ICMS", 30}},
         [](CenarioItem& c) {
             EXPECT_FALSE(c.tela().DBEdit16->Enabled());
             EXPECT_EQ(c.campo("REDUCAO_ICMS").AsFloat(), 0);
             EXPECT_EQ(c.campo("ICMS").AsFloat(), 0);
         }},
        {"substitution with credit opens its group and clears the withheld ST",
         {{"CODIGO_SITUACAO_TRIBUTARIA", "010"}, {"FORMATO_ICMS_ST_RETIDO", 1}, {"BASE_CALCULO_ICMS_ST_RETIDO", 100},
          {"ALIQUOTA_ICMS_ST_RETIDO", 18}, {"ALIQUOTA_RED_ICMS_ST_RETIDO", 10}},
         [](CenarioItem& c) {
             auto& f = c.tela();
             for (ui::Control* e : {f.DbEdtBaseAproveitamentoICMSST, f.DbEdtAliquotaAproveitamentoICMSST,
                                    f.DbEdtAliquotaRedAproveitamentoICMSST, f.DbEdtValorAproveitamentoICMSST})
                 EXPECT_TRUE(e->Enabled()) << e->Name();
             EXPECT_FALSE(f.DBLCBFormatoICMSST->Enabled());
             EXPECT_TRUE(c.campo("FORMATO_ICMS_ST_RETIDO").IsNull());
             for (const char* col : {"BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO"})
                 EXPECT_EQ(c.campo(col).AsFloat(), 0) << col;
         }},
        {"no substitution with a withheld format opens the withheld edits",
         {{"FORMATO_ICMS_ST_RETIDO", 1}, {"BASE_CALCULO_ICMS_ST", 100}, {"ALIQUOTA_ICMS_ST", 18},
          {"ALIQUOTA_REDUCAO_ICMS_ST", 5}, {"VALOR_ICMS_ST", 9}},
         [](CenarioItem& c) {
             auto& f = c.tela();
             for (ui::Control* e : std::initializer_list<ui::Control*>{f.DbEdtBaseICMSSTRetido, f.DbEdtAliquotaICMSSTRetido,
                                                                       f.DbEdtAliquotaRedICMSSTRetido, f.DbEdtValorSAproveitamentoICMSST,
                                                                       f.DBLCBFormatoICMSST})
                 EXPECT_TRUE(e->Enabled()) << e->Name();
             EXPECT_EQ(f.DbEdtValorSAproveitamentoICMSST->DataField(), "VALOR_ICMS_ST_RETIDO");
             EXPECT_FALSE(f.DbEdtBaseAproveitamentoICMSST->Enabled());
             for (const char* col : {"BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST", "VALOR_ICMS_ST"})
                 EXPECT_EQ(c.campo(col).AsFloat(), 0) << col;
         }},
        {"no substitution and no format opens the combo only",
         {{"BASE_CALCULO_ICMS_ST_RETIDO", 100}},
         [](CenarioItem& c) {
             auto& f = c.tela();
             EXPECT_TRUE(f.DBLCBFormatoICMSST->Enabled());
             for (ui::Control* e : {f.DbEdtBaseICMSSTRetido, f.DbEdtAliquotaICMSSTRetido, f.DbEdtAliquotaRedICMSSTRetido,
                                    f.DbEdtValorSAproveitamentoICMSST})
                 EXPECT_FALSE(e->Enabled()) << e->Name();
             EXPECT_EQ(c.campo("BASE_CALCULO_ICMS_ST_RETIDO").AsFloat(), 100);
         }},
        {"deferral opens the deferred ICMS",
         {{"CODIGO_SITUACAO_TRIBUTARIA", "051"}, {"ICMS_DIFERIDO", 33}},
         [](CenarioItem& c) {
             EXPECT_TRUE(c.tela().edtIcmsDiferido->Enabled());
             EXPECT_EQ(c.campo("ICMS_DIFERIDO").AsFloat(), 33);
         }},
        {"no deferral zeroes the deferred ICMS",
         {{"ICMS_DIFERIDO", 33}},
         [](CenarioItem& c) {
             EXPECT_FALSE(c.tela().edtIcmsDiferido->Enabled());
             EXPECT_EQ(c.campo("ICMS_DIFERIDO").AsFloat(), 0);
         }},
        {"an interstate CFOP opens the DIFAL edits but the computed difference",
         {{"CODIGO_NATUREZA_OPERACAO", 2102}},
         [](CenarioItem& c) {
             auto& f = c.tela();
             for (ui::Control* e : {static_cast<ui::Control*>(f.DBEditBASEDIFERENCIAL), static_cast<ui::Control*>(f.CKLIBERABASEDIF),
                                    static_cast<ui::Control*>(f.DBEdit37), static_cast<ui::Control*>(f.Edt_AliquotaEstadoOrigem)})
                 EXPECT_TRUE(e->Enabled()) << e->Name();
             EXPECT_FALSE(f.DBEdit45->Enabled());
         }},
        {"another CFOP closes them all",
         {},
         [](CenarioItem& c) {
             auto& f = c.tela();
             for (ui::Control* e : {static_cast<ui::Control*>(f.DBEditBASEDIFERENCIAL), static_cast<ui::Control*>(f.CKLIBERABASEDIF),
                                    static_cast<ui::Control*>(f.DBEdit37), static_cast<ui::Control*>(f.Edt_AliquotaEstadoOrigem),
                                    static_cast<ui::Control*>(f.DBEdit45)})
                 EXPECT_FALSE(e->Enabled()) << e->Name();
             EXPECT_EQ(f.DBEdit37->Color_, ui::clInactiveBorder);
         }},
        {"an untaxed IPI zeroes its rate and value",
         {{"SITUACAO_TRIBUTARIA_IPI", "02"}, {"IPI", 5}, {"VALOR_IPI_NFE", 50}},
         [](CenarioItem& c) {
             EXPECT_EQ(c.campo("IPI").AsFloat(), 0);
             EXPECT_EQ(c.campo("VALOR_IPI_NFE").AsFloat(), 0);
         }},
        {"taxed IPI, PIS and COFINS are computed on the goods value",
         {{"IPI", 5}, {"ALIQUOTA_PERCENTUAL_PIS", 1.65}, {"ALIQUOTA_PERCENTUAL_COFINS", 7.6}},
         [](CenarioItem& c) {
             EXPECT_DOUBLE_EQ(c.campo("BASE_CALCULO_IPI").AsFloat(), 1000);
             EXPECT_DOUBLE_EQ(c.campo("VALOR_IPI_NFE").AsFloat(), 50);
             EXPECT_DOUBLE_EQ(c.campo("VALOR_PIS_NFE").AsFloat(), 16.5);
             EXPECT_DOUBLE_EQ(c.campo("VALOR_COFINS_NFE").AsFloat(), 76);
             EXPECT_DOUBLE_EQ(c.campo("VALOR_ICMS_NFE").AsFloat(), 120);
         }},
        {"an untaxed PIS/COFINS zeroes both rates and values",
         {{"SITUACAO_TRIBUTARIA_PIS", "70"}, {"ALIQUOTA_PERCENTUAL_PIS", 1.65}, {"VALOR_PIS_NFE", 16.5},
          {"ALIQUOTA_PERCENTUAL_COFINS", 7.6}, {"VALOR_COFINS_NFE", 76}},
         [](CenarioItem& c) {
             for (const char* col : {"ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE"})
                 EXPECT_EQ(c.campo(col).AsFloat(), 0) << col;
         }},
    };
    for (const Caso& k : casos) {
        CenarioItem c;
        codigos(c);
        c.abreItem(c.itemGravado(itemTributado()));
        for (const auto& v : k.item) {
            if (v.value.type() == db::ValueType::Text)
                c.campo(v.name.c_str()).SetAsString(v.value.asString());
            else
                c.campo(v.name.c_str()).SetAsFloat(v.value.asDouble());
        }
        F& f = c.tela();
        invoices::motor::FlagsSituacao todas;
        todas.atualiza_base = todas.atualiza_valor_imposto = todas.atualiza_base_ipi = todas.atualiza_valor_ipi =
            todas.atualiza_base_pis_cofins = todas.atualiza_base_iss = todas.atualiza_valor_pis = todas.atualiza_valor_cofins =
                todas.atualiza_valor_iss = true;
        f.verifica_situacao(c.campo("CODIGO_SITUACAO_TRIBUTARIA").AsString(), c.campo("SITUACAO_TRIBUTARIA_IPI").AsString(),
                            c.campo("SITUACAO_TRIBUTARIA_PIS").AsString(), todas);
        SCOPED_TRACE(k.nome);
        k.confere(c);
        EXPECT_TRUE(c.agente.done());
    }
}

TEST(ItensSituacao, CiapLeavesTheIcmsAndAClosedNoteEverything) {
    for (const bool fechada : {false, true}) {
        CenarioItem c;
        codigos(c);
        c.nota({{"TOTAL_PRODUTOS", 2000}, {"DESPESAS_ACESSORIAS", 100}});
        c.abreItem(c.itemGravado(itemTributado({{"VALOR_ICMS_NFE", 999}, {"BASE_CALCULO_ICMS", 777}, {"IPI", 5},
                                                {"DESPESAS_ACESSORIAS", 0}})));
        c.nota(fechada ? db::Params{{"SITUACAO", "F"}} : db::Params{{"CREDITO_CIAP", 1}});
        auto& f = c.tela();
        const double valor = c.campo("VALOR_ICMS_NFE").AsFloat();
        c.campo("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("040");
        invoices::motor::FlagsSituacao todas;
        todas.atualiza_base = todas.atualiza_valor_imposto = todas.atualiza_base_ipi = todas.atualiza_valor_ipi = true;
        f.verifica_situacao("040", "50", "50", todas);
        EXPECT_EQ(c.campo("VALOR_ICMS_NFE").AsFloat(), valor) << fechada;
        EXPECT_EQ(c.campo("BASE_CALCULO_ICMS").AsFloat(), 777) << fechada;
        // With CIAP the rate still follows the CST and the IPI base takes no expense share.
        EXPECT_EQ(c.campo("ICMS").AsFloat(), fechada ? 12 : 0);
        EXPECT_EQ(c.campo("BASE_CALCULO_IPI").AsFloat(), fechada ? 0 : 1000) << fechada;
    }
}

TEST(ItensSituacao, ACstChangeSetsTheStockCreditsOnce) {
    CenarioItem c;
    codigos(c);
    c.abreItem(c.itemGravado(itemTributado({{"CREDITA_ICMS", 0}, {"CREDITA_IPI", 0}, {"CREDITA_PIS", 0}, {"CREDITA_COFINS", 0}})));
    auto& f = c.tela();
    f.sit_trib_Old = "040";
    invoices::motor::FlagsSituacao nenhuma;
    f.verifica_situacao("000", "50", "50", nenhuma);
    EXPECT_EQ(c.campo("CREDITA_ICMS").AsFloat(), 1);
    EXPECT_EQ(c.campo("CREDITA_IPI").AsFloat(), 1);
    EXPECT_EQ(c.campo("CREDITA_PIS").AsFloat(), 1);
    EXPECT_EQ(c.campo("CREDITA_COFINS").AsFloat(), 1);
    EXPECT_EQ(c.campo("CREDITA_ICMS_ST").AsFloat(), 0);
    EXPECT_TRUE(f.cbIcms->Checked());
    EXPECT_EQ(f.sit_trib_Old, "000");
    // The same codes again leave the user's choice.
    c.campo("CREDITA_IPI").SetAsFloat(0);
    f.verifica_situacao("000", "50", "50", nenhuma);
    EXPECT_EQ(c.campo("CREDITA_IPI").AsFloat(), 0);
}

TEST(ItensAplicacao, DistributionRowsKeepDirectApplicationOn) {
    CenarioItem c;
    codigos(c);
    const double chave = c.itemGravado(itemTributado({{"APLICACAO_DIRETA", 1}}));
    c.fixture.row("KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA", {{"ID_OBJETO_CUSTO_ITEM_ENTRADA", 1}, {"SEQUENCIAL_NOTA_ENTRADA", 1},
                                                          {"SEQUENCIAL_ITEM_ENTRADA", chave}, {"CODIGO_MATERIAL", 100},
                                                          {"CODIGO_ALMOXARIFADO", 5}, {"VALOR", 1000}});
    c.abreItem(chave);
    auto& f = c.tela();
    auto& q = f.Consulta("Q_Objeto_Custo_Empenho");
    q.SQL().SetText("SELECT * FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = " +
                    std::to_string(int(chave)));
    q.Open();
    ASSERT_TRUE(f.DBCheckBoxAplicacaoDireta->Checked());
    c.agente.expectMessage(ui::mtWarning,
                           "Não é possível desabilitar esta opção, pois existe uma ou mais distribuições financeiras "
                           "relacionadas !",
                           {mrOk}, mrOk);
    teste_digitacao::clica(f, "cbTipoAplicacao");
    EXPECT_TRUE(c.agente.done());
    EXPECT_TRUE(f.DBCheckBoxAplicacaoDireta->Checked());
    EXPECT_EQ(c.campo("APLICACAO_DIRETA").AsFloat(), 1);
    // Without the rows listed the distribution is cleared with the box.
    q.Close();
    q.SQL().Clear();
    teste_digitacao::clica(f, "cbTipoAplicacao");
    EXPECT_FALSE(f.DBCheckBoxAplicacaoDireta->Checked());
    EXPECT_FALSE(f.TabSheet2->TabVisible);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA").asInt(), 0);
}

TEST(ItensAbas, EachTaxTabFocusesItsMainEdit) {
    CenarioItem c;
    codigos(c);
    c.abreItem(c.itemGravado(itemTributado()));
    auto& f = c.tela();
    const std::pair<ui::TabSheet*, ui::Control*> abas[] = {
        {f.TS_IPI, f.DBEdit38}, {f.TS_PISCOFINS, f.DBEdit51}, {f.TS_ISS, f.DBEdit58}, {f.TS_ICMS, f.DBEdit20}};
    for (const auto& [aba, edit] : abas) {
        ui::user::tab(f, aba->Name());
        EXPECT_EQ(f.ActiveControl(), edit) << aba->Name();
    }
    // The ST rate of an item without substitution is closed and takes no focus.
    ui::user::tab(f, "TSICMSST");
    EXPECT_NE(f.ActiveControl(), f.DbEdtAliquotaAproveitamentoICMSST);
}
