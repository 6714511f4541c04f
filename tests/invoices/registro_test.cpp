// The invoice record: defaults of a new invoice, save checks, delete guard and the complement chain.
#include <gtest/gtest.h>

#include "CenarioNotaEntrada.h"
#include "platform/ui/Abort.h"

using namespace invoices_teste;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

TEST(InvoicesRegistro, NewInvoiceDefaults) {
    Cenario c;
    auto* f = c.abre();
    const double seq = c.s().scalar("SELECT LAST_NUMBER FROM SEQUENCES WHERE SEQUENCE_NAME = 'KORVA_MAT.SQ_NOTA_ENTRADA'").asDouble();
    f->B_Novo->Click();
    auto& q = f->Q_Nota_Entrada;
    ASSERT_EQ(q.State(), data::DataSetState::Insert);
    EXPECT_EQ(q.FieldByName("TIPO_FRETE").AsString(), "C");
    EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), seq + 1);
    EXPECT_GT(q.FieldByName("SENHA").AsFloat(), 0);
    EXPECT_EQ(q.FieldByName("SITUACAO").AsString(), "A");
    EXPECT_EQ(q.FieldByName("ORIGEM").AsString(), "M");
    EXPECT_EQ(q.FieldByName("CODIGO_INDICE").AsFloat(), 1);
    EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA").AsFloat(), 1);
    q.Cancel();
}

TEST(InvoicesRegistro, RuralProducerSeries) {
    struct Caso {
        const char* serie;
        bool recusa;
    };
    for (const Caso& k : {Caso{"919", true}, Caso{"970", true}, Caso{"920", false}, Caso{"969", false}}) {
        Cenario c;
        auto* f = c.abre();
        c.cabecalho->produtorRural = 1;
        auto& q = f->Q_Nota_Entrada;
        ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1)));
        f->B_Altera->Click();
        q.FieldByName("SERIE").SetAsString(k.serie);
        if (k.recusa)
            c.agente.expectMessage(ui::mtError,
                                   "Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, verifique "
                                   "configuração nos Parametros Comerciais, aba Faturamento!",
                                   {mrOk}, mrOk);
        if (k.recusa) {
            EXPECT_THROW(q.Post(), ui::EAbort) << k.serie;
            EXPECT_EQ(q.State(), data::DataSetState::Edit);
        } else {
            q.Post();
            EXPECT_EQ(q.State(), data::DataSetState::Browse) << k.serie;
        }
        EXPECT_TRUE(c.agente.done()) << k.serie;
    }
}

TEST(InvoicesRegistro, SpeciesCaseAsksTheDuplicateQuestion) {
    for (int resposta : {mrNo, mrYes}) {
        Cenario c;
        auto* f = c.abre();
        auto& q = f->Q_Nota_Entrada;
        ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1)));
        const auto n = q.FieldByName("NOTA_ENTRADA").Value();
        const auto forn = q.FieldByName("CODIGO_FORNECEDOR").Value();
        const auto orig = q.FieldByName("ORIGEM").Value();
        f->B_Novo->Click();
        q.FieldByName("CODIGO_FORNECEDOR").SetValue(forn);
        q.FieldByName("NOTA_ENTRADA").SetValue(n);
        q.FieldByName("SERIE").SetAsString("1");
        q.FieldByName("ESPECIE").SetAsString("nfe");
        q.FieldByName("ORIGEM").SetValue(orig);
        q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsFloat(4);
        q.FieldByName("CODIGO_MODELO_DOCUMENTO").SetAsString("01");
        q.FieldByName("ID_MODELO_DOCUMENTO_EFD").SetAsFloat(1);
        c.agente.expectMessage(ui::mtConfirmation,
                               "Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas caracteres em "
                               "maiúsculo ou minúsculo no campo \"Espécie\".\r\nDeseja realmente gravar essa Nota Fiscal?",
                               {mrYes, mrNo}, resposta);
        if (resposta == mrNo) {
            EXPECT_THROW(q.Post(), ui::EAbort);
        } else {
            q.Post();
            q.ApplyUpdates();
            q.CommitUpdates();
            EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = :N", {{"N", db::Value(n.AsFloat())}})
                          .asInt(),
                      2);
        }
        EXPECT_TRUE(c.agente.done());
    }
}

TEST(InvoicesRegistro, DeleteGuardKeepsTheNote) {
    Cenario c;
    auto* f = c.abre();
    c.s().execute("INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 1)");
    ASSERT_TRUE(f->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1)));
    c.agente.expectMessage(ui::mtError,
                           "NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE POSSUI ORDEM DE COMPRA. EXCLUA A ORDEM DE COMPRA ANTES DE "
                           "EXCLUIR A NOTA",
                           {mrOk}, mrOk);
    EXPECT_THROW(f->B_Exclui->Click(), ui::EAbort);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt(), 1);
    EXPECT_TRUE(c.agente.done());
}

TEST(InvoicesRegistro, ComplementChainEndsOnACycle) {
    Cenario c;
    auto* f = c.abre();
    // Notes 1 and 2 complement each other.
    const auto a = c.s().query("SELECT NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA IN (1, 6)"
                               " ORDER BY SEQUENCIAL_NOTA_ENTRADA");
    ASSERT_EQ(a.rows[0][2], a.rows[1][2]);  // same supplier
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = :N, SERIE_COMPLEMENTO = '1' WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                  {{"N", a.rows[1][0]}});
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = :N, SERIE_COMPLEMENTO = '1' WHERE SEQUENCIAL_NOTA_ENTRADA = 6",
                  {{"N", a.rows[0][0]}});
    invoices::TRetornoNFOrigem o;
    o.codigo_empresa = 1;
    o.sequencial_nota_entrada = 1;
    o.cod_cli_for = a.rows[0][2].asDouble();
    o.Nota_Entrada = a.rows[0][0].asDouble();
    o.Serie = "1";
    o.Nota_Complemento = a.rows[1][0].asDouble();
    o.Serie_Complemento = "1";
    const auto fim = f->BuscaNFOrigem(o);
    EXPECT_EQ(fim.sequencial_nota_entrada, 6);
}

TEST(InvoicesRegistro, WithoutTheHeaderUnitNovoReportsIt) {
    Cenario c(false);
    auto* f = c.abre();
    EXPECT_THROW(f->B_NovoClick(nullptr), std::runtime_error);
}
