// The contract instalment and the commission closings an invoice is tied to: the look-up of the
// supplier's contracts, the exit checks of the contract, the instalment and its due date, and the
// purchase closing's check.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/invoices/CenarioFinanceiro.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBText.h"
#include "shell/forms/C_PesquisaGlobal.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrOk;

namespace {

// Contract 1 of the supplier with one open instalment of 1,234.50 and one paid; contract 2 of the
// supplier, paid off; contract 3 of another supplier.
void contratos(CenarioFinanceiro& k) {
    k.s().execute("INSERT INTO KORVA_FIN.TIPO_CONTRATO (ID_TIPO_CONTRATO, TIPO, DESCRICAO) VALUES (1, 'SE', 'SERVICOS')");
    k.s().execute("INSERT INTO KORVA_FIN.CONTRATO (ID_CONTRATO, DESCRICAO, CODIGO_FORNECEDOR, ID_TIPO_CONTRATO) VALUES"
                  " (1, ' manutenção ', 102, 1), (2, 'quitado', 102, 1), (3, 'de outro', 101, 1)");
    const auto parcela = [&](double contrato, const char* numero, double valor, bool paga, double dias) {
        return k.titulo({{"SEQUENCIAL_NOTA_ENTRADA", db::Value()}, {"ORIGEM", "T"}, {"ID_CONTRATO", contrato}, {"NUMERO_TITULO", numero},
                         {"VALOR", valor}, {"DATA_BAIXA", paga ? db::Value::dateTime(k.s().now() - 1) : db::Value()},
                         {"DATA_VENCIMENTO", db::Value::dateTime(std::floor(k.s().now()) + dias)}});
    };
    parcela(1, "C1-1", 1234.5, false, 10);
    parcela(1, "C1-2", 80, true, 20);
    parcela(2, "C2-1", 90, true, 10);
    parcela(3, "C3-1", 500, false, 10);
}

}  // namespace

TEST(InvoicesCabecalhoFinanceiroContrato, TheLookUpListsTheSuppliersContractsWithAPendingValue) {
    CenarioFinanceiro k;
    contratos(k);
    const auto r = k.s().query(TF_Nota_Entrada_Detalhe_Novo::SqlPesquisaContrato(),
                               {{"CODIGO_FORNECEDOR", 102}, {"SEQUENCIAL_NOTA_ENTRADA", 1}});
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asInt(), 1);
    EXPECT_EQ(r.rows[0][1].asString(), "MANUTENÇÃO");
    EXPECT_EQ(r.rows[0][3].asString(), "SERVICOS");
    EXPECT_EQ(r.rows[0][4].asString(), "1.234,50");
}

TEST(InvoicesCabecalhoFinanceiroContrato, ContractAndInstalmentExits) {
    CenarioFinanceiro k;
    contratos(k);
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTRATO_DESPESA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    const double c11 = k.s().scalar("SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'C1-1'").asDouble();
    const double c31 = k.s().scalar("SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'C3-1'").asDouble();
    k.altera(CenarioFinanceiro::kNota, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        data::Query& r = f.Registro();
        // Another supplier's contract typed by hand is taken: its description shows, and its
        // instalment is the one the invoice settles.
        digita(f, "edtContrato", "3");
        EXPECT_EQ(r.FieldByName("DESCRICAO_CONTRATO").AsString(), "DE OUTRO");
        digita(f, "edtParcela", "C3-1");
        EXPECT_DOUBLE_EQ(r.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat(), c31);
        EXPECT_DOUBLE_EQ(r.FieldByName("VALOR_TITULO").AsFloat(), 500);
        digita(f, "edtParcela", "");
        EXPECT_TRUE(r.FieldByName("SEQUENCIAL_TITULO_PAGAR").IsNull());
        // A paid-off contract has nothing pending: no description, the number stays.
        digita(f, "edtContrato", "2");
        EXPECT_TRUE(r.FieldByName("DESCRICAO_CONTRATO").IsNull());
        EXPECT_DOUBLE_EQ(r.FieldByName("ID_CONTRATO").AsFloat(), 2);
        digita(f, "edtContrato", "1");
        EXPECT_EQ(r.FieldByName("DESCRICAO_CONTRATO").AsString(), "MANUTENÇÃO");
        // A typed instalment number shows the instalment and stores its key.
        digita(f, "edtParcela", "C1-1");
        EXPECT_DOUBLE_EQ(r.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat(), c11);
        EXPECT_DOUBLE_EQ(r.FieldByName("VALOR_TITULO").AsFloat(), 1234.5);
        EXPECT_FALSE(r.FieldByName("VENCIMENTO_PARCELA").IsNull());
        // An instalment due before the entry date is refused.
        k.c.agente.expectMessage(ui::mtError,
                                 "Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do "
                                 "contrato!",
                                 {mrOk}, mrOk);
        digita(f, "edtDataVencimento",
               data::FormatDateTime("dd/mm/yyyy", data::DateTime{r.FieldByName("DATA_ENTRADA").AsDateTime().serial - 1}));
        digita(f, "edtDataVencimento", data::FormatDateTime("dd/mm/yyyy", r.FieldByName("DATA_ENTRADA").AsDateTime()));
        // Without a supplier the look-up refuses and clears the contract.
        r.FieldByName("CODIGO_FORNECEDOR").Clear();
        k.c.agente.expectMessage(ui::mtWarning, "É necessário informar o fornecedor!", {mrOk}, mrOk);
        ui::user::press(f, "btnContrato");
        EXPECT_TRUE(r.FieldByName("ID_CONTRATO").IsNull());
        EXPECT_TRUE(r.FieldByName("VENCIMENTO_PARCELA").IsNull());
    });
    EXPECT_TRUE(k.c.agente.done());
    EXPECT_TRUE(k.c.erros.empty()) << (k.c.erros.empty() ? "" : k.c.erros.front());
}

TEST(InvoicesCabecalhoFinanceiroContrato, APurchaseClosingMustBeUsableAndOfTheInvoicesSupplier) {
    CenarioFinanceiro k;
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET VALIDA_COMISSAO_COMPRA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET INI_FECHAMENTO_COMISSAO_COMPRA = SYSDATE - 30");
    k.s().execute("INSERT INTO KORVA_FIN.ESPECIE_COMISSAO (ID_ESPECIE_COMISSAO, DESCRICAO, GERAR_TITULO) VALUES (1, 'COMISSAO', 0)");
    // 5: a freight closing; 6: a commission closing of supplier 101's entity (1).
    k.s().execute("INSERT INTO KORVA_VEN.CONTA_CORRENTE_ENTIDADE (ID_CONTA_CORRENTE_ENTIDADE, ID_ENTIDADE, ID_ESPECIE_COMISSAO, TIPO, ORIGEM,"
                  " VALOR, DATA_CRIACAO) VALUES (5, 2, 1, 'FG', 'E', 10, SYSDATE - 1), (6, 1, 1, 'CG', 'E', 20, SYSDATE - 1)");
    k.altera(CenarioFinanceiro::kNota, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_TRUE(f.valida_comissao_compra);
        data::Query& r = f.Registro();

        k.c.agente.expectMessage(ui::mtWarning,
                                 "Código de Fechamento não Localizado!\rVerifique se a Comissão Compra foi fechada ou \r"
                                 "Se este fechamento já foi relacionado a um outra Nota Entrada ou \r"
                                 "Se está setado a Data de Início do Processo de Fechamento de Comissão de Compra no Config do Sistema ou \r"
                                 "Se a Espécie de Comissão de Fechamento está configurada para gerar título a pagar!",
                                 {mrOk}, mrOk);
        digita(f, "DBE_ComissaoEntidade", "5");
        EXPECT_TRUE(r.FieldByName("ID_CONTA_CORRENTE_ENTIDADE").IsNull());
        k.c.agente.expectMessage(ui::mtWarning, "Fornecedor informado na nota diferente da entidade informada no fechamento da comissão!",
                                 {mrOk}, mrOk);
        digita(f, "DBE_ComissaoEntidade", "6");
        EXPECT_TRUE(r.FieldByName("ID_CONTA_CORRENTE_ENTIDADE").IsNull());
    });
    EXPECT_TRUE(k.c.agente.done());
    EXPECT_TRUE(k.c.erros.empty()) << (k.c.erros.empty() ? "" : k.c.erros.front());
}

// The modality picked in the look-up is the one the modality edit's exit then fills in.
TEST(InvoicesCabecalhoFinanceiroContrato, TheModalityPickedInTheLookUpFillsTheInvoicesModality) {
    CenarioFinanceiro k;
    k.s().execute("INSERT INTO KORVA_MAT.MODALIDADE_TRANSPORTE (ID_MODALIDADE_TRANSPORTE, CODIGO_MODALIDADE_TRANSPORTE,"
                  " DESCRICAO, UTILIZA_PLACA) VALUES (61, 'ROD', 'RODOVIARIO', 1), (62, 'AER', 'AEREO', 0)");
    auto* pesquisa = ui::createForm<shell::forms::TF_PesquisaGlobal>(nullptr);
    shell::forms::F_PesquisaGlobal = pesquisa;
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        k.c.agente.expectForm("TF_PesquisaGlobal", [](ui::Form& d) {
            auto& p = static_cast<shell::forms::TF_PesquisaGlobal&>(d);
            ASSERT_TRUE(p.Query.Locate("Código", data::Variant(std::string("ROD"))));
            ui::user::press(d, "B_OK");
        });
        // Left direct: on this invoice's category the modality edit opens but its look-up button stays disabled.
        f.btnModalidade->SetEnabled(true);
        f.btnModalidade->Click();
        EXPECT_EQ(f.Registro().FieldByName("CODIGO_MODALIDADE_TRANSPORTE").AsString(), "ROD");
        EXPECT_EQ(f.Registro().FieldByName("ID_MODALIDADE_TRANSPORTE").AsFloat(), 61);
        EXPECT_EQ(f.Registro().FieldByName("DESCRICAO_MODALIDADE_TRANSP").AsString(), "RODOVIARIO");
        // Cancelled: nothing changes.
        k.c.agente.expectForm("TF_PesquisaGlobal", [](ui::Form& d) { ui::user::press(d, "B_Cancela"); });
        f.btnModalidade->Click();
        EXPECT_EQ(f.Registro().FieldByName("CODIGO_MODALIDADE_TRANSPORTE").AsString(), "ROD");
    });
    shell::forms::F_PesquisaGlobal = nullptr;
    pesquisa->Free();
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// The clerk types the contract and the instalment into the group and sees what they name: the
// contract's description and the instalment's value.
TEST(InvoicesCabecalhoFinanceiroContrato, TypingTheContractAndTheInstalmentShowsTheirDescriptionAndValue) {
    CenarioFinanceiro k;
    contratos(k);
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTRATO_DESPESA = 1, VALIDA_COMISSAO = 1"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    k.altera(CenarioFinanceiro::kNota, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_TRUE(ui::user::reachable(f.gbContrato));
        EXPECT_EQ(f.gbContrato->Caption(), "Contrato Despesas");
        auto* descricao = dynamic_cast<ui::DBText*>(f.FindComponent("txtDescricaoContrato"));
        ASSERT_NE(descricao, nullptr);
        ui::user::type(f, "edtContrato", "1");
        ui::user::key(f, "Tab");
        EXPECT_TRUE(ui::user::reachable(descricao));
        EXPECT_EQ(descricao->Text(), "MANUTENÇÃO");
        ui::user::type(f, "edtParcela", "C1-1");
        ui::user::key(f, "Tab");
        ASSERT_NE(f.txtValor, nullptr);
        EXPECT_TRUE(ui::user::reachable(f.txtValor));
        EXPECT_EQ(f.txtValor->Caption(), "1.234,50");
        // The sales-closing panel names its edit.
        EXPECT_EQ(ui::user::find(f, "Fechamento Comissão Venda"), f.DBContaCorrente);
    });
    EXPECT_TRUE(k.c.agente.done());
    EXPECT_TRUE(k.c.erros.empty()) << (k.c.erros.empty() ? "" : k.c.erros.front());
}
