// The CFOP and ICMS CST of the item, the tax recomputation's summary table, direct application and
// the tax tabs, as the clerk meets them: the invoice opened in the header, the item opened with
// "Modifica" and worked in the header's own item form.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "ItemNoCabecalho.h"
#include "platform/ui/Actions.h"
#include "tests/invoices/DigitacaoAbas.h"

namespace {

using invoices::TF_Nota_Entrada_Detalhe_Item_Novo;
using ui::mrOk;
using Colunas = std::map<std::string, db::Value>;
using teste_digitacao::escreve;
using teste_digitacao::sai;

// Invoice 1 of the demo company (SP) from supplier 102 (PR), in category 1, which moves stock; the codes
// the items carry: the CFOPs with their credits (1103 has none), the ICMS CSTs by their kinds, taxed and
// untaxed IPI and PIS/COFINS.
struct CenarioCfop : invoices_teste::CenarioItensReais {
    CenarioCfop() {
        s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        s().execute("INSERT INTO KORVA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO)"
                    " VALUES (1103, 'X', 'DE', 'E')");
        s().execute("UPDATE KORVA_MAT.NATUREZA_OPERACAO SET NOME = 'COMPRA ' || TIPO_NATUREZA"
                    " WHERE CODIGO_NATUREZA_OPERACAO IN (1102, 1103, 2102, 3102)");
        s().execute("INSERT INTO KORVA_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'BASE UM'),"
                    " (2, 'BASE DOIS')");
        s().execute("INSERT INTO KORVA_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (3, 'TIPO TRES'),"
                    " (4, 'TIPO QUATRO')");
        for (double cfop : {1102, 2102, 3102}) {
            for (double b : {2, 1})
                s().execute("INSERT INTO KORVA_FIS.BASE_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_BASE_CREDITO) VALUES (:C, :B)",
                            {{"C", cfop}, {"B", b}});
            for (double t : {4, 3})
                s().execute("INSERT INTO KORVA_FIS.TIPO_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_CREDITO) VALUES (:C, :T)",
                            {{"C", cfop}, {"T", t}});
        }
        s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO,"
                    " SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('040', 2, 0, 0, 0), ('051', 1, 0, 0, 1)");
        s().execute("UPDATE KORVA_FIS.SITUACAO_TRIBUTARIA SET DESCRICAO = 'CST ' || CODIGO_SITUACAO_TRIBUTARIA,"
                    " DIFERIMENTO = NVL(DIFERIMENTO, 0)");
        s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO,"
                    " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('50', 'SAIDA TRIBUTADA', 'E', 1, 0),"
                    " ('02', 'ISENTA', 'E', 2, 0)");
        s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
                    " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA, INCIDE_CUSTO_MEDIO) VALUES"
                    " ('50', 'CREDITO VINCULADO', 'E', 1, 0, 1, 1), ('70', 'SEM CREDITO', 'E', 2, 0, 1, 0)");
        s().execute("INSERT INTO KORVA_FIS.VW_FORMATO_ICMS_ST_RETIDO (CODIGO, DESCRICAO) VALUES (1, 'COM APROVEITAMENTO'),"
                    " (2, 'APURADO NA ENTRADA')");
    }

    // The supplier's state, which the header reads for the invoice's partner.
    void fornecedorEm(const std::string& uf) {
        s().execute("UPDATE KORVA_MAT.FORNECEDOR SET UF = :U WHERE CODIGO_FORNECEDOR = 102", {{"U", uf}});
    }

    // Item 901 of invoice 1 as stored: taxed ICMS 12 % on CST 000, IPI and PIS/COFINS 50, CFOP 1102, goods
    // of 1000 in 10 units; the columns given over them.
    void guarda(const Colunas& colunas = {}) {
        Colunas c = {{"CODIGO_SITUACAO_TRIBUTARIA", "000"},
                     {"SITUACAO_TRIBUTARIA_IPI", "50"},
                     {"SITUACAO_TRIBUTARIA_PIS", "50"},
                     {"SITUACAO_TRIBUTARIA_COFINS", "50"},
                     {"CODIGO_NATUREZA_OPERACAO", 1102},
                     {"VALOR_MERCADORIA", 1000},
                     {"ICMS", 12},
                     {"QUANTIDADE_UND", 10},
                     {"QUANTIDADE_CONVERSAO", 10}};
        for (const auto& [k, v] : colunas) c[k] = v;
        insereItem(901, 1, c);
    }

    // The stored item opened with "Modifica" and left without saving after the turn.
    void trabalha(const itens_no_cabecalho::Turno& turno) { itens_no_cabecalho::modifica(*this, turno); }

};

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
        SCOPED_TRACE(k.nome);
        CenarioCfop c;
        c.fornecedorEm("SP");
        c.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = :P", {{"P", k.pais}});
        c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = :F WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
                      {{"F", k.frete}});
        // Abroad the CFOP is the material's IVA one: leaving the material sets it and closes the CFOP edit.
        const bool exterior = k.pais != 1058;
        if (exterior)
            c.s().execute("UPDATE KORVA_MAT.MATERIAL SET IVA_CODIGO_CFOP = :C, IVA_RUBRO = '000', IVA_INCISO = 1,"
                          " IVA_CAIXA = 1, IVA_ALIQUOTA = 10 WHERE CODIGO_MATERIAL = 1",
                          {{"C", k.cfop}});
        c.guarda();
        c.trabalha([&](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& item) {
            if (exterior) {
                ASSERT_EQ(f.ActiveControl(), f.DBEdit1);
                EXPECT_TRUE(sai(f));
                EXPECT_FALSE(f.DBEdit18->Enabled());
                EXPECT_EQ(item.FieldByName("CODIGO_NATUREZA_OPERACAO").AsFloat(), k.cfop);
            } else {
                teste_digitacao::vaiPara(f, "DBEdit18");
                ui::user::type(f, "DBEdit18", std::to_string(int(k.cfop)));
            }
            if (k.mensagem) {
                c.c.agente.expectMessage(ui::mtError, k.mensagem, {mrOk}, mrOk);
                EXPECT_FALSE(sai(f));
                EXPECT_EQ(f.ActiveControl(), f.DBEdit18);
            } else {
                EXPECT_TRUE(sai(f));
                // A freight invoice's CFOP leaves the name of the stored one (1102's).
                const bool frete = k.frete == 1;
                EXPECT_EQ(item.FieldByName("DESCRICAO_NATUREZA_OPERACAO").AsString(),
                          frete || k.cfop == 1102 ? "COMPRA DE" : "COMPRA FE");
            }
            EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.failures());
        });
    }
}

// The clerk first types the CFOP the item has (intrastate), then, with the supplier in another state,
// another one, then one without credits.
TEST(ItensCfop, CreditCodesFollowTheCfop) {
    CenarioCfop c;
    c.guarda({{"CODIGO_BASE_CREDITO", 2}, {"CODIGO_TIPO_CREDITO", 4}});
    c.fornecedorEm("SP");
    c.trabalha([&](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& item) {
        // Unchanged: the user's codes stay.
        EXPECT_TRUE(escreve(f, "DBEdit18", "1102"));
        EXPECT_EQ(item.FieldByName("CODIGO_BASE_CREDITO").AsFloat(), 2);
        EXPECT_EQ(item.FieldByName("CODIGO_TIPO_CREDITO").AsFloat(), 4);
    });
    c.fornecedorEm("PR");
    c.trabalha([&](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& item) {
        // Changed: the smallest codes of the new CFOP, with their descriptions.
        EXPECT_TRUE(escreve(f, "DBEdit18", "2102"));
        EXPECT_EQ(item.FieldByName("CODIGO_BASE_CREDITO").AsFloat(), 1);
        EXPECT_EQ(item.FieldByName("DESCRICAO_BASE_CREDITO").AsString(), "BASE UM");
        EXPECT_EQ(item.FieldByName("CODIGO_TIPO_CREDITO").AsFloat(), 3);
        EXPECT_EQ(item.FieldByName("DESCRICAO_TIPO_CREDITO").AsString(), "TIPO TRES");
        EXPECT_TRUE(f.TS_DIFAL->TabVisible);
        // A CFOP without credits clears the four columns and refuses.
        ui::user::type(f, "DBEdit18", "1103");
        c.c.agente.expectMessage(ui::mtError,
                                 "É necessário parametrizar a Base de Crédito e o Tipo de Crédito no cadastro de Natureza de "
                                 "Operação, para o CFOP 1103! Por favor, verifique!",
                                 {mrOk}, mrOk);
        EXPECT_FALSE(sai(f));
        for (const char* col : {"CODIGO_BASE_CREDITO", "DESCRICAO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "DESCRICAO_TIPO_CREDITO"})
            EXPECT_TRUE(item.FieldByName(col).IsNull()) << col;
        EXPECT_FALSE(f.TS_DIFAL->TabVisible);
        EXPECT_TRUE(c.c.agente.done());
    });
}

// A freight invoice takes every entry CFOP, so each typed one stands and the tab follows its first digit.
TEST(ItensCfop, TheDifalTabFollowsTheFirstDigit) {
    CenarioCfop c;
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    c.guarda();
    c.trabalha([&](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet&) {
        for (const auto& [cfop, mostra] : {std::pair{2102, true}, std::pair{1102, false}, std::pair{3102, true}}) {
            EXPECT_TRUE(escreve(f, "DBEdit18", std::to_string(cfop))) << cfop;
            EXPECT_EQ(f.TS_DIFAL->TabVisible, mostra) << cfop;
            EXPECT_EQ(f.TS_DIFAL->Enabled(), mostra) << cfop;
        }
    });
}

TEST(ItensCst, AChangeHandsTheIcmsBackAndZeroesTheHighlightedIcms) {
    CenarioCfop c;
    c.guarda({{"LIBERADO_VALOR_ICMS_NFE", 1}, {"VALOR_ICMS_DESTACADO_NFE", 33}, {"VALOR_ICMS_NFE", 999}});
    c.trabalha([&](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& item) {
        ASSERT_TRUE(f.cbLiberaIcms->Checked());
        escreve(f, "DBEdit20", "020");
        EXPECT_FALSE(f.cbLiberaIcms->Checked());
        EXPECT_EQ(item.FieldByName("LIBERADO_VALOR_ICMS_NFE1").AsString(), "0");
        EXPECT_EQ(item.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").AsString(), "CST 020");
        EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_ICMS_NFE").AsFloat(), 120);  // computed again
        // The stale stated ICMS goes; a taxed CST's stated ICMS is the value computed again.
        EXPECT_EQ(item.FieldByName("VALOR_ICMS_DESTACADO_NFE").AsFloat(), 120);
        EXPECT_EQ(f.sit_trib_Old, "020");
        escreve(f, "DBEdit20", "040");
        EXPECT_EQ(item.FieldByName("VALOR_ICMS_DESTACADO_NFE").AsFloat(), 0);
        escreve(f, "DBEdit20", "020");
        // Letters never reach the edit.
        for (const auto& [letra, fica] : {std::pair{'a', false}, std::pair{'5', true}, std::pair{'\b', true}}) {
            const std::string antes = f.DBEdit20->Text();
            EXPECT_TRUE(teste_digitacao::entra(f, "DBEdit20"));
            ui::user::key(f, std::string(1, letra));
            EXPECT_EQ(f.DBEdit20->Text() != antes, fica) << letra;
        }
    });
}

TEST(ItensCst, Cst090OnATransferCategoryOpensRateAndBaseWithoutTheCheck) {
    CenarioCfop c;
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_TRANSFERENCIA_ICMS = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    c.guarda();
    c.trabalha([&](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet&) {
        teste_digitacao::vaiPara(f, "DBEdit20");
        ui::user::type(f, "DBEdit20", "090");  // not even registered
        // Only the release box, taken back by the change, reports the code: the exit itself does not check it.
        c.c.agente.expectMessage(ui::mtError, "Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!",
                                 {mrOk}, mrOk);
        EXPECT_TRUE(sai(f));
        EXPECT_TRUE(c.c.agente.done());
        EXPECT_TRUE(f.DBEdit4->Enabled());
        EXPECT_TRUE(f.DBEdit43->Enabled());
        EXPECT_TRUE(f.vHabilitaCheck);
        // An exempt code closes the rate (and its release box); 090 opens it again, with nothing to report.
        EXPECT_TRUE(escreve(f, "DBEdit20", "040"));
        ASSERT_FALSE(f.DBEdit4->Enabled());
        EXPECT_TRUE(escreve(f, "DBEdit20", "090"));
        EXPECT_TRUE(c.c.agente.done());
        EXPECT_TRUE(f.DBEdit4->Enabled());
        EXPECT_EQ(f.DBEdit4->Color_, ui::clWindow);
        EXPECT_TRUE(f.DBEdit43->Enabled());
        EXPECT_TRUE(f.vHabilitaCheck);
    });
    // An unknown CST elsewhere is refused on its tab.
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_TRANSFERENCIA_ICMS = 0 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    c.trabalha([&](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet&) {
        teste_digitacao::vaiPara(f, "DBEdit20");
        ui::user::type(f, "DBEdit20", "091");
        // Told once, by the exit's own check (the release box the change takes back stays silent).
        c.c.agente.expectMessage(ui::mtError, "Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!",
                                 {mrOk}, mrOk);
        // The IPI tab clicked while the code is in edit runs the code's exit, which keeps the clerk there.
        ui::user::tab(f, "TS_IPI");
        EXPECT_TRUE(c.c.agente.done());
        EXPECT_EQ(f.PageControl2->ActivePage(), f.TS_ICMS);
        EXPECT_EQ(f.ActiveControl(), f.DBEdit20);
        EXPECT_FALSE(f.vHabilitaCheck);
    });
}

// Tab out of the ICMS CST: a code whose exit closes the rate and the reduction sends the clerk past them,
// to the next edit still open.
TEST(ItensCst, TabFromACstThatClosesTheRateGoesPastIt) {
    CenarioCfop c;
    c.guarda();
    c.trabalha([&](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet&) {
        teste_digitacao::vaiPara(f, "DBEdit20");
        ASSERT_TRUE(f.DBEdit4->CanFocus());
        ui::user::type(f, "DBEdit20", "040");
        ui::user::key(f, "Tab");
        EXPECT_FALSE(f.DBEdit4->Enabled());
        EXPECT_FALSE(f.DBEdit16->Enabled());
        ASSERT_NE(f.ActiveControl(), nullptr);
        EXPECT_EQ(f.ActiveControl(), f.DBEdit43);
    });
    EXPECT_TRUE(c.c.erros.empty()) << testing::PrintToString(c.c.erros);
}

// The whole recomputation runs when the clerk changes the goods value: every box is handed back and
// every base and value worked out again over the codes the item carries.
TEST(ItensSituacao, TheSummaryTable) {
    struct Caso {
        const char* nome;
        Colunas item;
        std::function<void(TF_Nota_Entrada_Detalhe_Item_Novo&, data::DataSet&)> confere;
    };
    const Caso casos[] = {
        {"ICMS type 1 with a reduction type opens the reduction",
         {{"CODIGO_SITUACAO_TRIBUTARIA", "020"}, {"REDUCAO_ICMS", 30}},
         [](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& i) {
             EXPECT_TRUE(f.DBEdit16->Enabled());
             EXPECT_EQ(i.FieldByName("REDUCAO_ICMS").AsFloat(), 30);
         }},
        {"ICMS type 1 without a reduction type closes and zeroes it",
         {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"REDUCAO_ICMS", 30}},
         [](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& i) {
             EXPECT_FALSE(f.DBEdit16->Enabled());
             EXPECT_EQ(i.FieldByName("REDUCAO_ICMS").AsFloat(), 0);
             EXPECT_EQ(i.FieldByName("ICMS").AsFloat(), 12);
         }},
        {"ICMS type other than 1 zeroes the rate and the reduction",
         {{"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"REDUCAO_ICMS", 30}},
         [](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& i) {
             EXPECT_FALSE(f.DBEdit16->Enabled());
             EXPECT_EQ(i.FieldByName("REDUCAO_ICMS").AsFloat(), 0);
             EXPECT_EQ(i.FieldByName("ICMS").AsFloat(), 0);
         }},
        {"substitution with credit opens its group and clears the withheld ST",
         {{"CODIGO_SITUACAO_TRIBUTARIA", "010"}, {"FORMATO_ICMS_ST_RETIDO", 1}, {"BASE_CALCULO_ICMS_ST_RETIDO", 100},
          {"ALIQUOTA_ICMS_ST_RETIDO", 18}, {"ALIQUOTA_RED_ICMS_ST_RETIDO", 10}},
         [](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& i) {
             for (ui::Control* e : {f.DbEdtBaseAproveitamentoICMSST, f.DbEdtAliquotaAproveitamentoICMSST,
                                    f.DbEdtAliquotaRedAproveitamentoICMSST, f.DbEdtValorAproveitamentoICMSST})
                 EXPECT_TRUE(e->Enabled()) << e->Name();
             EXPECT_FALSE(f.DBLCBFormatoICMSST->Enabled());
             EXPECT_TRUE(i.FieldByName("FORMATO_ICMS_ST_RETIDO").IsNull());
             for (const char* col : {"BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO"})
                 EXPECT_EQ(i.FieldByName(col).AsFloat(), 0) << col;
         }},
        {"no substitution with a withheld format opens the withheld edits",
         {{"FORMATO_ICMS_ST_RETIDO", 1}, {"BASE_CALCULO_ICMS_ST", 100}, {"ALIQUOTA_ICMS_ST", 18},
          {"ALIQUOTA_REDUCAO_ICMS_ST", 5}, {"VALOR_ICMS_ST", 9}},
         [](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& i) {
             for (ui::Control* e : std::initializer_list<ui::Control*>{f.DbEdtBaseICMSSTRetido, f.DbEdtAliquotaICMSSTRetido,
                                                                       f.DbEdtAliquotaRedICMSSTRetido, f.DbEdtValorSAproveitamentoICMSST,
                                                                       f.DBLCBFormatoICMSST})
                 EXPECT_TRUE(e->Enabled()) << e->Name();
             EXPECT_EQ(f.DbEdtValorSAproveitamentoICMSST->DataField(), "VALOR_ICMS_ST_RETIDO");
             EXPECT_FALSE(f.DbEdtBaseAproveitamentoICMSST->Enabled());
             for (const char* col : {"BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST", "VALOR_ICMS_ST"})
                 EXPECT_EQ(i.FieldByName(col).AsFloat(), 0) << col;
         }},
        {"no substitution and no format opens the combo only",
         {{"BASE_CALCULO_ICMS_ST_RETIDO", 100}},
         [](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& i) {
             EXPECT_TRUE(f.DBLCBFormatoICMSST->Enabled());
             for (ui::Control* e : {f.DbEdtBaseICMSSTRetido, f.DbEdtAliquotaICMSSTRetido, f.DbEdtAliquotaRedICMSSTRetido,
                                    f.DbEdtValorSAproveitamentoICMSST})
                 EXPECT_FALSE(e->Enabled()) << e->Name();
             EXPECT_EQ(i.FieldByName("BASE_CALCULO_ICMS_ST_RETIDO").AsFloat(), 100);
         }},
        {"deferral opens the deferred ICMS",
         {{"CODIGO_SITUACAO_TRIBUTARIA", "051"}, {"ICMS_DIFERIDO", 33}},
         [](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& i) {
             EXPECT_TRUE(f.edtIcmsDiferido->Enabled());
             EXPECT_EQ(i.FieldByName("ICMS_DIFERIDO").AsFloat(), 33);
         }},
        {"no deferral zeroes the deferred ICMS",
         {{"ICMS_DIFERIDO", 33}},
         [](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& i) {
             EXPECT_FALSE(f.edtIcmsDiferido->Enabled());
             EXPECT_EQ(i.FieldByName("ICMS_DIFERIDO").AsFloat(), 0);
         }},
        {"an interstate CFOP opens the DIFAL edits but the computed difference",
         {{"CODIGO_NATUREZA_OPERACAO", 2102}},
         [](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet&) {
             for (ui::Control* e : {static_cast<ui::Control*>(f.DBEditBASEDIFERENCIAL), static_cast<ui::Control*>(f.CKLIBERABASEDIF),
                                    static_cast<ui::Control*>(f.DBEdit37), static_cast<ui::Control*>(f.Edt_AliquotaEstadoOrigem)})
                 EXPECT_TRUE(e->Enabled()) << e->Name();
             EXPECT_FALSE(f.DBEdit45->Enabled());
         }},
        {"another CFOP closes them all",
         {},
         [](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet&) {
             for (ui::Control* e : {static_cast<ui::Control*>(f.DBEditBASEDIFERENCIAL), static_cast<ui::Control*>(f.CKLIBERABASEDIF),
                                    static_cast<ui::Control*>(f.DBEdit37), static_cast<ui::Control*>(f.Edt_AliquotaEstadoOrigem),
                                    static_cast<ui::Control*>(f.DBEdit45)})
                 EXPECT_FALSE(e->Enabled()) << e->Name();
             EXPECT_EQ(f.DBEdit37->Color_, ui::clInactiveBorder);
         }},
        {"an untaxed IPI zeroes its rate and value",
         {{"SITUACAO_TRIBUTARIA_IPI", "02"}, {"IPI", 5}, {"VALOR_IPI_NFE", 50}},
         [](TF_Nota_Entrada_Detalhe_Item_Novo&, data::DataSet& i) {
             EXPECT_EQ(i.FieldByName("IPI").AsFloat(), 0);
             EXPECT_EQ(i.FieldByName("VALOR_IPI_NFE").AsFloat(), 0);
         }},
        {"taxed IPI, PIS and COFINS are computed on the goods value",
         {{"IPI", 5}, {"ALIQUOTA_PERCENTUAL_PIS", 1.65}, {"ALIQUOTA_PERCENTUAL_COFINS", 7.6}},
         [](TF_Nota_Entrada_Detalhe_Item_Novo&, data::DataSet& i) {
             EXPECT_DOUBLE_EQ(i.FieldByName("BASE_CALCULO_IPI").AsFloat(), 1000);
             EXPECT_DOUBLE_EQ(i.FieldByName("VALOR_IPI_NFE").AsFloat(), 50);
             EXPECT_DOUBLE_EQ(i.FieldByName("VALOR_PIS_NFE").AsFloat(), 16.5);
             EXPECT_DOUBLE_EQ(i.FieldByName("VALOR_COFINS_NFE").AsFloat(), 76);
             EXPECT_DOUBLE_EQ(i.FieldByName("VALOR_ICMS_NFE").AsFloat(), 120);
         }},
        {"an untaxed PIS/COFINS zeroes both rates and values",
         {{"SITUACAO_TRIBUTARIA_PIS", "70"}, {"SITUACAO_TRIBUTARIA_COFINS", "70"}, {"ALIQUOTA_PERCENTUAL_PIS", 1.65},
          {"VALOR_PIS_NFE", 16.5}, {"ALIQUOTA_PERCENTUAL_COFINS", 7.6}, {"VALOR_COFINS_NFE", 76}},
         [](TF_Nota_Entrada_Detalhe_Item_Novo&, data::DataSet& i) {
             for (const char* col : {"ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE"})
                 EXPECT_EQ(i.FieldByName(col).AsFloat(), 0) << col;
         }},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        CenarioCfop c;
        // Stored at 900, typed at 1000: a changed goods value.
        Colunas item = k.item;
        item["VALOR_MERCADORIA"] = 900;
        c.guarda(item);
        c.trabalha([&](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& i) {
            EXPECT_TRUE(escreve(f, "DBEdit14", "1000"));
            k.confere(f, i);
            EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.failures());
        });
    }
}

// A category that credits the fixed asset's ICMS leaves the ICMS value and base as they are when the whole
// recomputation runs (a changed goods value), and takes no expense share into the IPI base; an item of a
// closed invoice is only shown, and its opening recomputes nothing.
TEST(ItensSituacao, CiapLeavesTheIcmsAndAClosedNoteEverything) {
    {
        CenarioCfop c;
        c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 2000, DESPESAS_ACESSORIAS = 100"
                      " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CREDITO_CIAP = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        c.guarda({{"VALOR_ICMS_NFE", 999}, {"BASE_CALCULO_ICMS", 777}, {"IPI", 5}, {"DESPESAS_ACESSORIAS", 0}});
        c.trabalha([&](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& i) {
            EXPECT_EQ(i.FieldByName("VALOR_ICMS_NFE").AsFloat(), 999);
            EXPECT_EQ(i.FieldByName("BASE_CALCULO_ICMS").AsFloat(), 777);
            EXPECT_TRUE(escreve(f, "DBEdit14", "1001"));
            EXPECT_TRUE(escreve(f, "DBEdit14", "1000"));
            EXPECT_EQ(i.FieldByName("VALOR_ICMS_NFE").AsFloat(), 999);
            EXPECT_EQ(i.FieldByName("BASE_CALCULO_ICMS").AsFloat(), 777);
            EXPECT_EQ(i.FieldByName("ICMS").AsFloat(), 12);
            EXPECT_EQ(i.FieldByName("BASE_CALCULO_IPI").AsFloat(), 1000);
        });
    }
    {
        CenarioCfop c;
        c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        c.guarda({{"VALOR_ICMS_NFE", 999}, {"BASE_CALCULO_ICMS", 777}, {"IPI", 5}, {"BASE_CALCULO_IPI", 0}});
        // The items grid of a closed invoice takes no click: "Modifica" opens its first item.
        itens_no_cabecalho::modifica(c, [&](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& i) {
            EXPECT_FALSE(f.B_Grava->Enabled());
            EXPECT_EQ(i.FieldByName("VALOR_ICMS_NFE").AsFloat(), 999);
            EXPECT_EQ(i.FieldByName("BASE_CALCULO_ICMS").AsFloat(), 777);
            EXPECT_EQ(i.FieldByName("ICMS").AsFloat(), 12);
            EXPECT_EQ(i.FieldByName("BASE_CALCULO_IPI").AsFloat(), 0);
        }, 0);
    }
}

TEST(ItensSituacao, ACstChangeSetsTheStockCreditsOnce) {
    CenarioCfop c;
    c.guarda({{"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"ICMS", 0}, {"CREDITA_ICMS", 0}, {"CREDITA_IPI", 0},
              {"CREDITA_PIS", 0}, {"CREDITA_COFINS", 0}});
    c.trabalha([&](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& i) {
        EXPECT_TRUE(escreve(f, "DBEdit20", "000"));
        EXPECT_EQ(i.FieldByName("CREDITA_ICMS").AsFloat(), 1);
        EXPECT_EQ(i.FieldByName("CREDITA_IPI").AsFloat(), 1);
        EXPECT_EQ(i.FieldByName("CREDITA_PIS").AsFloat(), 1);
        EXPECT_EQ(i.FieldByName("CREDITA_COFINS").AsFloat(), 1);
        EXPECT_EQ(i.FieldByName("CREDITA_ICMS_ST").AsFloat(), 0);
        EXPECT_TRUE(f.cbIcms->Checked());
        EXPECT_EQ(f.sit_trib_Old, "000");
        // The same codes again leave the user's choice.
        teste_digitacao::clica(f, "cbIpi");
        ASSERT_EQ(i.FieldByName("CREDITA_IPI").AsFloat(), 0);
        EXPECT_TRUE(escreve(f, "DBEdit20", "000"));
        EXPECT_EQ(i.FieldByName("CREDITA_IPI").AsFloat(), 0);
    });
}

TEST(ItensAplicacao, DistributionRowsKeepDirectApplicationOn) {
    CenarioCfop c;
    c.guarda({{"APLICACAO_DIRETA", 1}, {"VALOR_TOTAL", 1000}});
    c.insereObjetoCusto(1, 1, 1000);
    c.trabalha([&](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& i) {
        ASSERT_TRUE(f.DBCheckBoxAplicacaoDireta->Checked());
        c.c.agente.expectMessage(ui::mtWarning,
                                 "Não é possível desabilitar esta opção, pois existe uma ou mais distribuições financeiras "
                                 "relacionadas !",
                                 {mrOk}, mrOk);
        teste_digitacao::clica(f, "cbTipoAplicacao");
        EXPECT_TRUE(c.c.agente.done());
        EXPECT_TRUE(f.DBCheckBoxAplicacaoDireta->Checked());
        EXPECT_EQ(i.FieldByName("APLICACAO_DIRETA").AsFloat(), 1);
    });
    // An item of direct application without distribution rows: unticking the box clears it and hides the tab,
    // and leaves the other item's rows alone.
    c.insereItem(902, 1, {{"CODIGO_MATERIAL", 2}, {"APLICACAO_DIRETA", 1}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"},
                          {"CODIGO_NATUREZA_OPERACAO", 1102}, {"VALOR_MERCADORIA", 500}, {"VALOR_TOTAL", 500}, {"QUANTIDADE_UND", 5},
                          {"QUANTIDADE_CONVERSAO", 5}});
    itens_no_cabecalho::modifica(c, [&](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& i) {
        ASSERT_EQ(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat(), 902);
        ASSERT_TRUE(f.TabSheet2->TabVisible);
        teste_digitacao::clica(f, "cbTipoAplicacao");
        EXPECT_FALSE(f.DBCheckBoxAplicacaoDireta->Checked());
        // The box writes its column as the clerk leaves it.
        EXPECT_TRUE(sai(f));
        EXPECT_EQ(i.FieldByName("APLICACAO_DIRETA").AsFloat(), 0);
        EXPECT_FALSE(f.TabSheet2->TabVisible);
        EXPECT_EQ(c.conta("SELECT COUNT(*) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"), 1);
    }, 2);
}

TEST(ItensAbas, EachTaxTabFocusesItsMainEdit) {
    CenarioCfop c;
    c.guarda();
    c.trabalha([&](TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet&) {
        const std::pair<ui::TabSheet*, ui::Control*> abas[] = {
            {f.TS_IPI, f.DBEdit38}, {f.TS_PISCOFINS, f.DBEdit51}, {f.TS_ISS, f.DBEdit58}, {f.TS_ICMS, f.DBEdit20}};
        for (const auto& [aba, edit] : abas) {
            ui::user::tab(f, aba->Name());
            EXPECT_EQ(f.ActiveControl(), edit) << aba->Name();
        }
        // The ST rate of an item without substitution is closed and takes no focus.
        ui::user::tab(f, "TSICMSST");
        EXPECT_NE(f.ActiveControl(), f.DbEdtAliquotaAproveitamentoICMSST);
    });
}
