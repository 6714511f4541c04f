// The payee codes and names of the banks with rules of their own, and the billing methods H and E of
// the banks that change the document's kind.
#include <gtest/gtest.h>

#include <algorithm>

#include "CenarioTela.h"

using namespace bankslips;
using namespace bankslips::screen;
using bankslips::teste::CenarioTela;

namespace {

// Title 100 of the scenario moved to the bank (341 is the scenario's own), the account's columns changed.
TgbTitulo& Preenche(CenarioTela& c, int banco, const db::Params& conta = {}, int opcaoValor = 0) {
    // The scenario already holds bank 341, so only other banks get a row and the link to account
    // 20.
    if (banco != 341) c.boleto.banco(banco, 20);
    // Agency and title are both moved, without a WHERE, because each carries a bank code of its
    // own and the two must agree.
    c.Atualiza("UPDATE KORVA_FIN.AGENCIA SET CODIGO_BANCO = :B", {{"B", banco}});
    c.Atualiza("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = :B", {{"B", banco}});
    // A column name cannot be a bound parameter, so it is joined to the text; the value is bound.
    // These changes must come before AbreTitulo, which reads the account through the slip query.
    for (const auto& p : conta) c.Atualiza("UPDATE KORVA_FIN.CONTA_CORRENTE SET " + p.name + " = :V", {{"V", p.value}});
    auto& f = c.AbreTitulo(100, VarianteBoleto::Laser, opcaoValor);
    f.PreencheBoleto(opcaoValor);
    // The title belongs to the screen, so the reference is good only while the scenario `c` lives.
    return *f.gbBoleto;
}

// Each block has a fresh scenario, because the updates and the screen of one bank would otherwise
// carry over to the next.
TEST(BancosComRegraPropria, CodigoDoCedenteConvenioENome) {
    {
        CenarioTela c;
        TgbTitulo& b = Preenche(c, 707, {{"CODIGO_OPERACAO", "OP7"}, {"CODIGO_EMPRESA_BANCO", "EMP"}});
        // The payee code is fitted to nine positions with zeros on the left, and the agreement
        // comes from CODIGO_OPERACAO, although CODIGO_EMPRESA_BANCO is filled too.
        EXPECT_EQ(b.Cedente.CodigoCedente, "000123456");
        EXPECT_EQ(b.Cedente.DigitoCodigoCedente, "7");
        EXPECT_EQ(b.Cedente.CodigoConvenio, "OP7");
    }
    {
        CenarioTela c;
        TgbTitulo& b = Preenche(c, 224, {{"CODIGO_OPERACAO", "OP2"}, {"CODIGO_CEDENTE", "98765"}});
        // The account's CODIGO_CEDENTE is used here: 98765 becomes 000098765.
        EXPECT_EQ(b.Cedente.CodigoCedente, "000098765");
        EXPECT_EQ(b.Cedente.CodigoConvenio, "OP2");
    }
    {
        CenarioTela c;
        TgbTitulo& b = Preenche(c, 246, {{"CODIGO_CONVENIO_PAGAMENTO", "CONV246"}, {"CODIGO_EMPRESA_BANCO", "EMP"}});
        // CODIGO_CONVENIO_PAGAMENTO wins over the company code, which is filled to show that it is
        // not taken.
        EXPECT_EQ(b.Cedente.CodigoConvenio, "CONV246");
    }
    {
        CenarioTela c;
        TgbTitulo& b = Preenche(c, 237, {{"CODIGO_EMPRESA_BANCO", "EMP237"}});
        // One column feeds two members: the company code also serves as the agreement.
        EXPECT_EQ(b.Cedente.CodigoConvenio, "EMP237");
        EXPECT_EQ(b.Cedente.CodigoEmpresaBanco, "EMP237");
    }
    {
        CenarioTela c;
        TgbTitulo& b = Preenche(c, 604, {{"NOME_CEDENTE", "COBRANCA PROPRIA"}, {"NOME_BENEFICIARIO", "BENEFICIARIO 604"}});
        // With both names filled, 604 prints the beneficiary's, while 237 below prints
        // NOME_CEDENTE.
        EXPECT_EQ(b.Cedente.Nome, "BENEFICIARIO 604");
    }
    {
        CenarioTela c;
        TgbTitulo& b = Preenche(c, 237, {{"NOME_CEDENTE", "COBRANCA PROPRIA"}});
        EXPECT_EQ(b.Cedente.Nome, "COBRANCA PROPRIA");
    }
}

TEST(MetodosDeFaturamento, MetodoHDoBanco107) {
    CenarioTela c;
    // The method is set before Preenche, since the screen reads the configuration when it is
    // created.
    c.fx.config({{"CALCULO_FATURAMENTO", "METODO_H"}});
    TgbTitulo& b = Preenche(c, 107);
    EXPECT_EQ(b.EspecieDocumento, TEspecieDocumento::edFatura);
    EXPECT_EQ(b.Instrucoes, (std::vector<std::string>{
                                "Após o vencimento cobrar R$3.000,00 diários, referentes a mora.",
                                "Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto."}));
    // METODO_H takes the discount as an abatement.
    EXPECT_EQ(b.ValorDesconto, Currency());
}

// The same method makes both documents an invoice, but only 453 gets instruction lines; bank 1
// must end with none.
TEST(MetodosDeFaturamento, MetodoEDoBanco453EDoBanco1) {
    {
        CenarioTela c;
        c.fx.config({{"CALCULO_FATURAMENTO", "METODO_E"}});
        TgbTitulo& b = Preenche(c, 453);
        EXPECT_EQ(b.EspecieDocumento, TEspecieDocumento::edFatura);
        EXPECT_EQ(b.Instrucoes, (std::vector<std::string>{"Apos o vencimento cobrar 2%",
                                                          "Sujeito a protesto apos 05 dias do vencimento"}));
    }
    {
        CenarioTela c;
        c.fx.config({{"CALCULO_FATURAMENTO", "METODO_E"}});
        TgbTitulo& b = Preenche(c, 1);
        EXPECT_EQ(b.EspecieDocumento, TEspecieDocumento::edFatura);
        EXPECT_TRUE(b.Instrucoes.empty());
    }
}

// The same two columns are filled in both blocks, and the method alone decides whether they reach
// the title as a discount or as an abatement.
TEST(MetodosDeFaturamento, DescontoOuAbatimentoPeloMetodo) {
    {
        CenarioTela c;
        c.Atualiza("UPDATE KORVA_FIN.TITULO_RECEBER SET DESCONTO = 2, DATA_DESCONTO = DATA_EMISSAO + 5");
        TgbTitulo& b = Preenche(c, 341);
        // The column holds 2 and the title gets 30, so DESCONTO is a rate and not the amount.
        EXPECT_EQ(b.ValorDesconto, Currency::DeDouble(30));
        // Five days are added to the issue date, which puts that date at 10/04/2024.
        EXPECT_EQ(b.DataDesconto, shell::CodificaDataHora(2024, 4, 15));
        EXPECT_EQ(b.ValorAbatimento, Currency());
    }
    {
        CenarioTela c;
        c.fx.config({{"CALCULO_FATURAMENTO", "METODO_E"}});
        c.Atualiza("UPDATE KORVA_FIN.TITULO_RECEBER SET DESCONTO = 2, DATA_DESCONTO = DATA_EMISSAO + 5");
        TgbTitulo& b = Preenche(c, 341);
        EXPECT_EQ(b.ValorAbatimento, Currency::DeDouble(30));
        EXPECT_EQ(b.DataAbatimento, shell::CodificaDataHora(2024, 4, 15));
        // The other member must stay at zero, or the payer would be granted the same reduction
        // twice.
        EXPECT_EQ(b.ValorDesconto, Currency());
    }
}

}  // namespace
