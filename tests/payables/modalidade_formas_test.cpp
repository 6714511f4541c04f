// The payment-form selectors, the listed-modality banks, tax payments and the supplier write-back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sqlite3.h>

#include "CenarioModalidade.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Actions.h"
#include "shell/DigitosVerificadores.h"
#include "shell/forms/C_PesquisaGlobal.h"

using namespace payables_teste;

namespace {

// The clerk picks the selector's item by its text.
void escolhe(CenarioModalidade& c, const std::string& seletor, int item) {
    ui::user::type(c.f(), seletor, c.f().C<ui::DBComboBox>(seletor)->Items.at(size_t(item)));
}

// A slip of bank 341 whose general digit is right: 100,00 on factor 1234.
std::string barraItau() {
    const std::string semDv = std::string("3419") + "1234" + "0000010000" + "1234567890123456789012345";
    int soma = 0, peso = 2;
    for (auto i = semDv.size(); i-- > 0;) {
        soma += (semDv[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return semDv.substr(0, 4) + std::to_string((r == 0 || r == 1 || r == 10) ? 1 : 11 - r) + semDv.substr(4);
}

}  // namespace

TEST(PayablesModalidadeFormas, EachSelectorItemStoresItsCodeAndText) {
    struct Caso {
        int banco;
        const char* leiaute;
        const char* seletor;
        int item;
        const char* codigo;
        const char* descricao;
    };
    const Caso casos[] = {
        {237, "CNAB 240", "DBCBFormaLancamentoBradesco", 3, "01", "Crédito em Conta Corrente\t"},
        {237, "CNAB 240", "DBCBFormaLancamentoBradesco", 0, "99", "Cadastro de favorecidos \t"},
        {237, "CNAB 240", "DBCBFormaLancamentoBradesco", 31, "25", "Tributo - IPVA\t"},
        {237, "CNAB 240", "DBCBFormaLancamentoBradesco", 12, "30", "Liquidação de Títulos do Próprio Banco"},
        {341, "CNAB 240", "dbFormaLancamentoItau", 2, "03", "DOC \"C\""},
        {341, "CNAB 240", "dbFormaLancamentoItau", 22, "47", "PIX QR-CODE"},
        {1, "CNAB 240", "dbFormaLancamento", 11, "18", "Tributo - DARF Simples"},
        {356, "CNAB 240", "dbFormaLancamentoReal", 14, "27", "Tributo - DPVAT SP"},
        {409, "CNAB 240", "dbFormaLancamentoUnb", 6, "05", "Tributo - DARF Simples"},
        {745, "CNAB 240", "dbFormaLancamentoCtb", 4, "083", "TED (novo)"},
        {33, "CNAB 240", "dbFormaLancamentoSantander", 12, "25", "Tributo - IPVA SP, RS e MG"},
        {237, "PAGFOR", "DBComboBox1", 4, "07", "TED CIP"},
        {399, "CNAB 240", "DBComboBox2", 5, "34", "Arrecadação de Tributos Federais"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.seletor) + " " + std::to_string(k.item));
        CenarioModalidade c;
        if (std::string(k.leiaute) != "CNAB 240") c.modalidades.banco(k.banco, k.leiaute);
        c.adiciona(k.banco, [&] {
            escolhe(c, k.seletor, k.item);
            EXPECT_EQ(c.campo("MODALIDADE_PAGAMENTO"), k.codigo);
            EXPECT_EQ(c.campo("DESCRICAO_MODALIDADE"), k.descricao);
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

TEST(PayablesModalidadeFormas, SideEffectsOfTheChoices) {
    {
        // Banco do Brasil "DARF Simples" on insert; the INSS parameter goes.
        CenarioModalidade c;
        c.adiciona(1, [&] {
            // No sheet of this bank types a payment code, so a new row gets its INSS parameter by hand.
            c.m().FieldByName("ID_PARAMETRO_PAGAMENTO_INSS").SetAsFloat(7);
            escolhe(c, "dbFormaLancamento", 11);
            EXPECT_EQ(c.campo("FINALIDADE_DOC"), "98");
            EXPECT_EQ(c.campo("CODIGO_RECEITA_TRIBUTO"), "6106");
            EXPECT_EQ(c.campo("ID_PARAMETRO_PAGAMENTO_INSS"), "");
            EXPECT_TRUE(c.ativa("TabTributoBB"));
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // Banco Real: "DARF Normal" empties favoured name and person type, "TED - Outra Titularidade" keeps them.
        CenarioModalidade c;
        c.adiciona(356, [&] {
            c.preenche("RAZAO_SOCIAL_FAVORECIDO", "X");
            escolhe(c, "dbFormaLancamentoReal", 17);
            EXPECT_EQ(c.campo("RAZAO_SOCIAL_FAVORECIDO"), "X");
            escolhe(c, "dbFormaLancamentoReal", 5);
            EXPECT_EQ(c.campo("RAZAO_SOCIAL_FAVORECIDO"), "");
            EXPECT_EQ(c.campo("TIPO_PESSOA_FAVORECIDO"), "");
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // Santander credit in account with a supplier bank other than 33.
        CenarioModalidade c;
        c.adiciona(33, [&] {
            ASSERT_EQ(c.campo("CODIGO_BANCO_FORNECEDOR"), "341");  // the supplier's, filled by the new row
            c.agente.expectMessage(
                ui::mtInformation,
                "Atenção !\r\n\r\nÉ necessário que o fornecedor, possua uma conta no Banco Santander para efetuar o pagamento!!",
                {ui::mrOk}, ui::mrOk, ".:: Somente Transferência Bancária ::.");
            escolhe(c, "dbFormaLancamentoSantander", 0);
            EXPECT_EQ(c.campo("CODIGO_BANCO_FORNECEDOR"), "33");
            EXPECT_EQ(c.campo("CODIGO_COMPENSACAO"), "000");
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // A title with an electronic-payment observation: an item that cannot carry it warns and stays.
        CenarioModalidade c(db::Params{{"OBSERVACAO_PAGFOR", "pagar antes das 10h"}});
        c.adiciona(33, [&] {
            c.agente.expectMessage(ui::mtWarning,
                                   "Atenção! O Título possui observação Pagamento Eletrônico e a Modalidade selecionada não permite o "
                                   "envio.\r\nPor Favor verificar.",
                                   {ui::mrOk}, ui::mrOk);
            escolhe(c, "dbFormaLancamentoSantander", 5);
            EXPECT_EQ(c.campo("MODALIDADE_PAGAMENTO"), "16");
            escolhe(c, "dbFormaLancamentoSantander", 2);  // credit in savings may carry it: no warning
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // Itaú PIX transfer: an empty key takes the supplier's; the account goes.
        CenarioModalidade c;
        c.adiciona(341, [&] {
            c.preenche("CONTA_CORRENTE_FORNECEDOR", "1");
            ASSERT_EQ(c.campo("CHAVE_PIX"), "");
            escolhe(c, "dbFormaLancamentoItau", 21);
            EXPECT_EQ(c.campo("CHAVE_PIX"), "11222333000181");
            EXPECT_EQ(c.campo("TIPO_CHAVE"), "03");
            EXPECT_EQ(c.campo("CONTA_CORRENTE_FORNECEDOR"), "");
            EXPECT_EQ(c.campo("FINALIDADE_DOC"), "20");
            EXPECT_TRUE(c.ativa("tbPIX"));
            c.preenche("CHAVE_PIX", "99888777000166");
            escolhe(c, "dbFormaLancamentoItau", 21);
            EXPECT_EQ(c.campo("CHAVE_PIX"), "99888777000166");
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // HSBC federal taxes on a row without supplier bank: 399, the INSS code shown; another choice hides it.
        CenarioModalidade c;
        c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET CODIGO_BANCO = NULL WHERE CODIGO_FORNECEDOR = 100");
        c.adiciona(399, [&] {
            c.preenche("CODIGO_BANCO_FORNECEDOR", "");
            escolhe(c, "DBComboBox2", 5);
            EXPECT_EQ(c.campo("CODIGO_BANCO_FORNECEDOR"), "399");
            EXPECT_EQ(c.campo("FINALIDADE_DOC"), "95");
            EXPECT_TRUE(c.visivel("DBEdit11"));
            c.modalidades.codigoPagamento(3, 2100, "Empresas em Geral CNPJ");
            c.digita("DBEdit11", "2100");
            ASSERT_EQ(c.campo("ID_PARAMETRO_PAGAMENTO_INSS"), "3");
            escolhe(c, "DBComboBox2", 0);
            EXPECT_FALSE(c.visivel("DBEdit11"));
            EXPECT_EQ(c.campo("ID_PARAMETRO_PAGAMENTO_INSS"), "");
            // Settlement at other banks empties a supplier bank 399.
            escolhe(c, "DBComboBox2", 7);
            EXPECT_EQ(c.campo("CODIGO_BANCO_FORNECEDOR"), "");
            EXPECT_TRUE(c.ativa("TabSheet2"));
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

TEST(PayablesModalidadeFormas, WriteBackToTheSupplier) {
    const char* const pergunta = "Confirma a atualização dos dados referente \r a banco, agência e conta-corrente no cadastro do fornecedor?";
    {
        // Bank 341 with "45": only the key type and key, the key upper-cased by its exit check.
        CenarioModalidade c;
        c.adiciona(341, [&] {
            escolhe(c, "dbFormaLancamentoItau", 21);
            ASSERT_EQ(c.campo("MODALIDADE_PAGAMENTO"), "45");
            ui::user::type(c.f(), "cxTipoChave", "E-mail");
            c.preenche("CHAVE_PIX", "pix@boigordo.com.br");
            ASSERT_EQ(c.campo("CONTA_CORRENTE_FORNECEDOR"), "");  // the PIX form keeps no account
            c.agente.expectMessage(ui::mtInformation, pergunta, {ui::mrYes, ui::mrNo}, ui::mrYes);
            ui::user::press(c.f(), "B_AtualizaCadForn");
        });
        EXPECT_EQ(c.fornecedor("CHAVE_PIX"), "PIX@BOIGORDO.COM.BR");
        EXPECT_EQ(c.fornecedor("TIPO_CHAVE"), "02");
        EXPECT_EQ(c.fornecedor("CONTA_CORRENTE_FORNECEDOR"), "98765");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // Bank 1 with "01": bank, agency and account, then "Dados atualizados!"; an empty field keeps the supplier's.
        CenarioModalidade c;
        c.adiciona(1, [&] {
            c.preenche("CODIGO_BANCO_FORNECEDOR", "1");
            c.preenche("CODIGO_AGENCIA_FORNECEDOR", "4321");
            c.preenche("CONTA_CORRENTE_FORNECEDOR", "5555");
            c.preenche("DIGITO_CONTA_FORNECEDOR", "");
            c.agente.expectMessage(ui::mtInformation, pergunta, {ui::mrYes, ui::mrNo}, ui::mrYes)
                .expectMessage(ui::mtInformation, "Dados atualizados!", {ui::mrOk}, ui::mrOk);
            ui::user::press(c.f(), "B_AtualizaCadForn");
        });
        EXPECT_EQ(c.fornecedor("CODIGO_BANCO"), "1");
        EXPECT_EQ(c.fornecedor("CODIGO_AGENCIA"), "4321");
        EXPECT_EQ(c.fornecedor("CONTA_CORRENTE_FORNECEDOR"), "5555");
        EXPECT_EQ(c.fornecedor("DIGITO_CONTA_CORRENTE"), "0");
        EXPECT_TRUE(c.agente.done());
    }
    {
        // A "45" row at another bank: the account the form cleared does not erase the stored one.
        CenarioModalidade c;
        c.modifica({{"CODIGO_BANCO_MODALIDADE", 1}, {"MODALIDADE_PAGAMENTO", "45"}}, [&] {
            c.agente.expectMessage(ui::mtInformation, pergunta, {ui::mrYes, ui::mrNo}, ui::mrYes)
                .expectMessage(ui::mtInformation, "Dados atualizados!", {ui::mrOk}, ui::mrOk);
            ui::user::press(c.f(), "B_AtualizaCadForn");
            c.descarta();  // the PIX opening cleared the row's account
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
        EXPECT_EQ(c.fornecedor("CONTA_CORRENTE_FORNECEDOR"), "98765");
        EXPECT_EQ(c.fornecedor("CODIGO_BANCO"), "341");
    }
    {
        // A database error: the warning, the supplier unchanged; No does nothing.
        CenarioModalidade c;
        c.adiciona(1, [&] {
            c.preenche("CONTA_CORRENTE_FORNECEDOR", "5555");
            ASSERT_EQ(sqlite3_exec(c.s().handle(),
                                   "CREATE TRIGGER FALHA_FORNECEDOR BEFORE UPDATE ON \"KORVA_MAT.FORNECEDOR\" "
                                   "BEGIN SELECT RAISE(ABORT, 'falha simulada'); END;",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            c.agente.expectMessage(ui::mtInformation, pergunta, {ui::mrYes, ui::mrNo}, ui::mrNo)
                .expectMessage(ui::mtInformation, pergunta, {ui::mrYes, ui::mrNo}, ui::mrYes)
                .expectMessage(ui::mtWarning, "Não foi possível atualizar os dados no cad. do forncedor!", {ui::mrOk}, ui::mrOk);
            ui::user::press(c.f(), "B_AtualizaCadForn");
            ui::user::press(c.f(), "B_AtualizaCadForn");  // the refusal aborts silently
        });
        EXPECT_EQ(c.fornecedor("CONTA_CORRENTE_FORNECEDOR"), "98765");
        EXPECT_TRUE(c.agente.done());
    }
}

TEST(PayablesModalidadeFormas, ListedBanksTreatTheirCodesByGroup) {
    {
        // Banrisul: "41" sets TED and locks the chamber; "01" then clears and frees it.
        CenarioModalidade c;
        c.adiciona(41, [&] {
            c.listada("cmbBanrisulModalidade", "41");
            EXPECT_EQ(c.campo("CODIGO_COMPENSACAO"), "018");
            EXPECT_FALSE(c.habilitado("rgpBanrisulCamaraCompensacao"));
            EXPECT_EQ(c.campo("DESCRICAO_MODALIDADE"), "TED Outra Titularidade");
            EXPECT_EQ(c.f().V_ModalidadePagamento, "41");
            c.listada("cmbBanrisulModalidade", "01");
            EXPECT_EQ(c.campo("CODIGO_COMPENSACAO"), "");
            EXPECT_TRUE(c.habilitado("rgpBanrisulCamaraCompensacao"));
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // Banrisul "45" with "Dados Bancários": the account stays and an empty key comes from the supplier.
        CenarioModalidade c;
        c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET TIPO_CHAVE = '05', CHAVE_PIX = NULL WHERE CODIGO_FORNECEDOR = 100");
        c.adiciona(41, [&] {
            c.preenche("CONTA_CORRENTE_FORNECEDOR", "777");
            c.listada("cmbBanrisulModalidade", "45");
            EXPECT_EQ(c.campo("CONTA_CORRENTE_FORNECEDOR"), "777");
            EXPECT_EQ(c.campo("TIPO_CHAVE"), "05");
            EXPECT_EQ(c.campo("CODIGO_COMPENSACAO"), "009");
            EXPECT_TRUE(c.habilitado("edt_Banrisul_chave_pix"));
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // Safra "CHQ": no chamber, the cheque caption.
        CenarioModalidade c;
        c.adiciona(422, [&] {
            c.listada("cmbSafraModalidade", "CHQ");
            EXPECT_FALSE(c.visivel("pnlSafraCamara"));
            EXPECT_EQ(c.f().Aba("tabSafraContaCorrente")->Caption(), "Cheque Administrativo");
            EXPECT_EQ(c.campo("TIPO_DOCUMENTO"), "OUT");
            c.listada("cmbSafraModalidade", "TED");
            EXPECT_TRUE(c.visivel("pnlSafraCamara"));
            EXPECT_EQ(c.campo("CODIGO_COMPENSACAO"), "02");
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // "20" is a tax at Sofisa and a collection at Banrisul.
        CenarioModalidade c;
        c.adiciona(637, [&] {
            c.listada("cmbSofisaModalidade", "20");
            EXPECT_TRUE(c.ativa("tabSofisaTributo"));
            EXPECT_FALSE(c.visivel("edtSofisaTributoCodPagamento"));
            c.listada("cmbSofisaModalidade", "16");
            EXPECT_TRUE(c.visivel("edtSofisaTributoCodPagamento"));
        });
        c.adiciona(41, [&] {
            c.listada("cmbBanrisulModalidade", "20");
            EXPECT_TRUE(c.ativa("tabBanrisulTT"));
            EXPECT_EQ(c.campo("FINALIDADE_DOC"), "3");
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // Editing a stored Banrisul row from "30" to "01" shows the account sheet and leaves the collection
        // fields (the adjusting of a new row does not run on a row being edited); the slip's bar code and
        // due date go with the slip's form, as every pick of another form clears what the one before put
        // into the row.
        CenarioModalidade c;
        c.modifica({{"CODIGO_BANCO_MODALIDADE", 41}, {"MODALIDADE_PAGAMENTO", "30"}, {"CODIGO_BARRA_BOLETO", "23790000000000"},
                    {"DATA_VENCIMENTO_BOLETO", db::Value::dateTime(hoje())}, {"FINALIDADE_TED", "7"}, {"COMP_TIPO_SERVICO", "05"},
                    {"TIPO_CONTRIBUINTE", 1}, {"CODIGO_RECEITA_TRIBUTO", "1234"}},
                   [&] {
                       ASSERT_TRUE(c.ativa("tabBanrisulTT"));
                       c.listada("cmbBanrisulModalidade", "01");
                       EXPECT_TRUE(c.ativa("tabBanrisulContaCorrente"));
                       EXPECT_EQ(c.campo("FINALIDADE_TED"), "7");
                       EXPECT_EQ(c.campo("COMP_TIPO_SERVICO"), "05");
                       EXPECT_EQ(c.campo("TIPO_CONTRIBUINTE"), "1");
                       EXPECT_EQ(c.campo("CODIGO_RECEITA_TRIBUTO"), "1234");
                       EXPECT_EQ(c.campo("CODIGO_BARRA_BOLETO"), "");
                       EXPECT_EQ(c.campo("DATA_VENCIMENTO_BOLETO"), "");
                       c.descarta();
                   });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // An empty code is in no group, the sheet control stays hidden. No clerk gives a row an empty code
        // here (a new row starts at "01", the lists hold no empty entry and the look-up list has no key
        // that empties it): a row stored so elsewhere is opened.
        CenarioModalidade c;
        c.modifica({{"CODIGO_BANCO_MODALIDADE", 756}}, [&] {
            EXPECT_TRUE(c.aba("TbSSicoob"));
            EXPECT_FALSE(c.visivel("pgSicoob"));
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // A code of the bank's list belongs to a group by containment, as the groups are written: "1"
        // stands in "01, 03, 05, 41, 43".
        CenarioModalidade c;
        c.fixture.row("KORVA_FIN.V_DESCRICAO_MODALIDADE_PAGTO", {{"MODALIDADE_PAGAMENTO", "1"}, {"DESCRICAO_MODALIDADE", "Crédito"},
                                                                 {"CODIGO_BANCO", 756}, {"TIPO", "P"}, {"EVIAR_OBSERVACAO", 0}});
        c.adiciona(756, [&] {
            c.listada("DBLkC_ModalidadeSicoob", "41");
            c.listada("DBLkC_ModalidadeSicoob", "1");
            EXPECT_TRUE(c.ativa("TbSCreditoCCSicoob"));
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

TEST(PayablesModalidadeFormas, TaxPaymentCodes) {
    {
        CenarioModalidade c;
        c.modalidades.codigoPagamento(31, 2100, "Empresas em Geral CNPJ");
        c.adiciona(341, [&] {
            const auto digita = [&c](const char* campo, const char* codigo) {
                ui::user::type(c.f(), campo, codigo);
                ui::user::key(c.f(), "Tab");
            };
            ui::user::type(c.f(), "dbFormaLancamentoItau", "DARF NORMAL");
            ASSERT_EQ(c.campo("MODALIDADE_PAGAMENTO"), "16");
            // Found: identifier and description.
            digita("dbtCodigoPagamentoItau", "2100");
            EXPECT_EQ(c.campo("ID_PARAMETRO_PAGAMENTO_INSS"), "31");
            EXPECT_EQ(c.campo("DESCRICAO_PARAMETRO_PAG_INSS"), "Empresas em Geral CNPJ");
            // 0 does nothing.
            digita("dbtCodigoPagamentoItau", "0");
            EXPECT_EQ(c.campo("ID_PARAMETRO_PAGAMENTO_INSS"), "31");
            // Unknown: the message, identifier and description cleared, the code kept.
            c.agente.expectMessage(ui::mtError, "Atenção! \rCódigo de Pagamento não localizado!", {ui::mrOk}, ui::mrOk);
            digita("dbtCodigoPagamentoItau", "9999");
            EXPECT_EQ(c.campo("ID_PARAMETRO_PAGAMENTO_INSS"), "");
            EXPECT_EQ(c.campo("DESCRICAO_PARAMETRO_PAG_INSS"), "");
            EXPECT_EQ(c.campo("CODIGO_PARAMETRO_PAG_INSS"), "9999");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
            // An Itaú payment code survives a change of the payment form only to "DARF NORMAL".
            digita("dbtCodigoPagamentoItau", "2100");
            ui::user::type(c.f(), "dbFormaLancamentoItau", "DARF NORMAL");
            EXPECT_EQ(c.campo("ID_PARAMETRO_PAGAMENTO_INSS"), "31");
            ui::user::type(c.f(), "dbFormaLancamentoItau", "GPS - GUIA DA PREVIDÊNCIA SOCIAL");
            EXPECT_EQ(c.campo("ID_PARAMETRO_PAGAMENTO_INSS"), "");
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    // HSBC: no message, and the identifier goes with the description.
    CenarioModalidade h;
    h.modalidades.codigoPagamento(31, 2100, "Empresas em Geral CNPJ");
    h.adiciona(399, [&] {
        escolhe(h, "DBComboBox2", 5);
        ASSERT_EQ(h.campo("MODALIDADE_PAGAMENTO"), "34");
        ui::user::type(h.f(), "DBEdit11", "2100");
        ui::user::key(h.f(), "Tab");
        EXPECT_EQ(h.campo("ID_PARAMETRO_PAGAMENTO_INSS"), "31");
        ui::user::type(h.f(), "DBEdit11", "9999");
        ui::user::key(h.f(), "Tab");
        EXPECT_EQ(h.campo("ID_PARAMETRO_PAGAMENTO_INSS"), "");
        EXPECT_EQ(h.campo("DESCRICAO_PARAMETRO_PAG_INSS"), "");
    });
    EXPECT_TRUE(h.agente.done()) << testing::PrintToString(h.agente.failures());
}

TEST(PayablesModalidadeFormas, TheFgtsBoxesSetTheContributorTypeOfANewRowOnly) {
    CenarioModalidade c;
    // FGTS ticked on a new row sets the contributor type 2: on Banco do Brasil the clerk chose "CNPJ" on
    // the tax sheet before taking the bills' form. The box posts the row, so that giving it up asks.
    c.adiciona(1, [&] {
        ui::user::type(c.f(), "dbFormaLancamento", "Tributo - DARF Normal");
        ui::user::type(c.f(), "rgTipoContribuinteBB", "CNPJ");
        ui::user::type(c.f(), "dbFormaLancamento", "Pagamento de Contas e Tributos com Código de Barras");
        ASSERT_EQ(c.campo("TIPO_CONTRIBUINTE"), "1");
        ui::user::press(c.f(), "ckPagFGTSBB");
        EXPECT_EQ(c.campo("PAGAMENTO_FGTS"), "1");
        EXPECT_EQ(c.campo("TIPO_CONTRIBUINTE"), "2");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    // On a stored row being edited the contributor stays; the Sicoob box is on the bills-and-taxes sheet
    // (code "11") and posts the row, which a bill takes only with its bar code and payment date.
    const std::string semDv = "818" + std::string("00000010000") + "0001" + "20300520" + "12345678901234567";
    const std::string barra = semDv.substr(0, 3) + std::to_string(shell::Modulo10(semDv, 11)) + semDv.substr(3);
    c.modifica({{"CODIGO_BANCO_MODALIDADE", 756}, {"MODALIDADE_PAGAMENTO", "11"}, {"TIPO_CONTRIBUINTE", "1"}, {"PAGAMENTO_FGTS", 0},
                {"CODIGO_BARRA_BOLETO", barra}, {"DATA_PAGAMENTO_BOLETO", db::Value::dateTime(payables_teste::hoje() + 30)},
                {"DATA_VENCIMENTO_BOLETO", db::Value::dateTime(payables_teste::hoje() + 30)}},
               [&] {
                   ui::user::press(c.f(), "CkBPgtoFGTSSicoob");
                   EXPECT_EQ(c.campo("PAGAMENTO_FGTS"), "1");
                   EXPECT_EQ(c.campo("TIPO_CONTRIBUINTE"), "1");
                   // Unticked, the Sicoob box writes 0.
                   ui::user::press(c.f(), "CkBPgtoFGTSSicoob");
                   EXPECT_EQ(c.campo("PAGAMENTO_FGTS"), "0");
                   c.descarta();
               });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesModalidadeFormas, TheBancoDoBrasilAndRealFgtsBoxesWriteNoValueWhenUnticked) {
    for (auto [banco, caixa] : {std::pair{1, "ckPagFGTSBB"}, std::pair{356, "ckPagFGTSReal"}}) {
        SCOPED_TRACE(caixa);
        CenarioModalidade c;
        c.modifica({{"CODIGO_BANCO_MODALIDADE", banco}, {"MODALIDADE_PAGAMENTO", "11"}, {"PAGAMENTO_FGTS", 0}}, [&] {
            ui::user::press(c.f(), caixa);
            EXPECT_EQ(c.campo("PAGAMENTO_FGTS"), "1");
            ui::user::press(c.f(), caixa);
            EXPECT_EQ(c.campo("PAGAMENTO_FGTS"), "");
            c.descarta();
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

TEST(PayablesModalidadeFormas, ADisabledServiceTypeCannotBePicked) {
    CenarioModalidade c;
    c.adiciona(341, [&] {
        escolhe(c, "dbFormaLancamentoItau", 0);  // a credit, on a new row of purpose "20"
        ASSERT_EQ(c.campo("FINALIDADE_DOC"), "20");
        EXPECT_THROW(ui::user::type(c.f(), "rgTipoServicoItau", "Tributos"), ui::AgentFailure);
        EXPECT_EQ(c.campo("FINALIDADE_DOC"), "20");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesModalidadeFormas, TheBalanceCheckTimeReadsBack) {
    CenarioModalidade b;
    b.modalidades.banco(237, "PAGFOR");
    b.adiciona(237, [&] {
        ui::user::type(b.f(), "DBComboBox1", "Crédito Conta Corrente Real Time");
        ASSERT_EQ(b.campo("MODALIDADE_PAGAMENTO"), "05");
        ui::user::type(b.f(), "AdrockDBDateTimeEdit1", "14:30");
        ui::user::key(b.f(), "Tab");
        EXPECT_EQ(b.f().C<ui::DBDateEdit>("AdrockDBDateTimeEdit1")->Text(), "14:30");
        EXPECT_NEAR(b.m().FieldByName("HORA_CONSULTA_SALDO").AsDateTime().serial, 14.5 / 24, 1e-9);
    });
    EXPECT_TRUE(b.agente.done()) << testing::PrintToString(b.agente.failures());
}

namespace {

struct DialogoPesquisa {
    DialogoPesquisa() { shell::forms::F_PesquisaGlobal = ui::createForm<shell::forms::TF_PesquisaGlobal>(nullptr); }
    ~DialogoPesquisa() {
        shell::forms::F_PesquisaGlobal->Free();
        shell::forms::F_PesquisaGlobal = nullptr;
    }
};

}  // namespace

TEST(PayablesModalidadeFormas, TheGpsLookUpWritesTheCodeOrItsDocumentType) {
    CenarioModalidade c;
    DialogoPesquisa dialogo;
    int linhas = 0;
    c.adiciona(409, [&] {
        ui::user::type(c.f(), "dbFormaLancamentoUnb", "Tributo - GPS (Guia da Previdência Social)");
        ASSERT_TRUE(c.visivel("psqCodPagGPSUnb"));
        auto escolhe1007 = [&linhas](ui::Form& f) {
            auto& p = dynamic_cast<shell::forms::TF_PesquisaGlobal&>(f);
            linhas = p.Query.RecordCount();
            ASSERT_TRUE(p.Query.Locate("Código", data::Variant(1007)));
            ui::user::press(f, "B_OK");
        };
        c.agente.expectForm("TF_PesquisaGlobal", escolhe1007).expectForm("TF_PesquisaGlobal", escolhe1007);
        ui::user::press(c.f(), "psqCodPagGPSUnb");
        EXPECT_EQ(linhas, 76);
        EXPECT_EQ(c.campo("CODIGO_RECEITA_TRIBUTO"), "1007");
        ui::user::press(c.f(), "psqTipoDocUnb");
        EXPECT_EQ(c.campo("TIPO_DOCUMENTO"), "7");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// The GPS look-up of the Unibanco tax sheet lists the 76 codes, each with its published description
// where one was found and a neutral text naming the code otherwise.
TEST(PayablesModalidadeFormas, TheGpsLookUpListsEveryCodeWithItsPublishedDescription) {
    const std::map<int, std::string> publicadas = {
        {1007, "Contribuinte Individual - Recolhimento Mensal - NIT/PIS/PASEP"},
        {1104, "Contribuinte Individual – Recolhimento Trimestral – NIT/PIS/PASEP"},
        {1120, "Contribuinte Individual – Recolhimento Mensal – Com dedução de 45% (Lei nº 9.876/1999 ) – NIT/PIS/PASEP"},
        {1147, "Contribuinte Individual – Recolhimento Trimestral – Com dedução de 45% (Lei nº 9.876/1999 ) – NIT/PIS/PASEP"},
        {1201, "GRC Contribuinte Individual - DEBCAD (Preenchimento exclusivo pelo INSS)"},
        {1406, "Segurado Facultativo - Recolhimento Mensal - NIT/PIS/PASEP"},
        {1457, "Segurado Facultativo - Recolhimento Trimestral - NIT/PIS/PASEP"},
        {1503, "Segurado Especial Recolhimento Mensal NIT/PIS/PASEP"},
        {1554, "Segurado Especial Recolhimento Trimestral - NIT/PIS/PASEP"},
        {1600, "Empregado Doméstico - Recolhimento Mensal - NIT/PIS/PASEP"},
        {1651, "Empregado Doméstico - Recolhimento Trimestral - NIT/PIS/PASEP"},
        {1708, "Ação Trabalhista - NIT/PIS/PASEP"},
        {2003, "Simples - CNPJ"},
        {2100, "Empresas em Geral CNPJ"},
        {2119, "Empresas em Geral - CNPJ - Pagamento exclusivo para Outras Entidades (SESC, SESI, SENAI, etc.)"},
        {2208, "Empresas em Geral CEI"},
        {2607, "Recolhimento sobre a Comercialização de Produto Rural CNPJ"},
        {2615, "Comercialização da Produção Rural - CNPJ- Pagamento exclusivo para Outras Entidades (SENAR)"},
        {2631, "Contribuição retida sobre a NF/Fatura da Empresa Prestadora de Serviço CNPJ"},
        {2712, "Comercialização da Produção Rural - CEI - Pagamento exclusivo para Outras Entidades (SENAR)"},
        {4006, "Pagamento de Débito DEBCAD (Preenchimento exclusivo pelo INSS)"},
        {6106, "Pagamento de Dívida Ativa Parcelamento - Referência (Preenchimento exclusivo pelo INSS)"},
    };
    CenarioModalidade c;
    DialogoPesquisa dialogo;
    std::map<int, std::string> lista;
    c.adiciona(409, [&] {
        ui::user::type(c.f(), "dbFormaLancamentoUnb", "Tributo - GPS (Guia da Previdência Social)");
        c.agente.expectForm("TF_PesquisaGlobal", [&lista](ui::Form& f) {
            auto& p = dynamic_cast<shell::forms::TF_PesquisaGlobal&>(f);
            for (p.Query.First(); !p.Query.Eof(); p.Query.Next())
                lista[int(p.Query.FieldByName("Código").AsFloat())] = p.Query.FieldByName("Descrição").AsString();
            ui::user::press(f, "B_Cancela");
        });
        ui::user::press(c.f(), "psqCodPagGPSUnb");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(lista.size(), 76u);
    for (const auto& [codigo, descricao] : lista) {
        const auto p = publicadas.find(codigo);
        EXPECT_EQ(descricao, p != publicadas.end() ? p->second : "Código de pagamento GPS " + std::to_string(codigo)) << codigo;
    }
    for (const auto& [codigo, descricao] : publicadas) EXPECT_TRUE(lista.count(codigo)) << codigo;
}

TEST(PayablesModalidadeFormas, ANewRowEnteredOnTheFormIsSavedThroughTheDetailQuery) {
    CenarioModalidade c;
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Modalidade", [](ui::Form& f) {
        ui::user::type(f, "DBEdit2", "756");
        ui::user::press(f, "B_Grava");
    });
    c.q().Edit();  // the title open for editing, as the list's "Altera" gives it
    ui::user::tab(c.detalhe(), "TabSheet4");
    ui::user::press(c.detalhe(), "SpeedButton1");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(c.s().scalar("SELECT CODIGO_BANCO_MODALIDADE || '/' || MODALIDADE_PAGAMENTO || '/' || RAZAO_SOCIAL_FAVORECIDO"
                           " FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                           {{"T", c.chave}})
                  .asString(),
              "756/01/FRIGORIFICO BOI GORDO");
    EXPECT_TRUE(c.aba("TbSSicoob"));
    EXPECT_EQ(c.f().leiaute_pagfor, "CNAB 240");
}

// A payment form picked by the clerk clears what the form before it put into the row (a bill's bar
// code, line and dates, a slip's pieces), on a fixed list and on a listed bank's list alike; picking
// the form the row already has keeps them.
TEST(PayablesModalidadeFormas, PickingAnotherPaymentFormClearsWhatThePreviousOnePutIntoTheRow) {
    struct Caso {
        int banco;
        const char* codigo;
        const char* seletor;
        bool listada;
        int item;             // fixed list: the item picked
        const char* novo;     // listed list: the code picked
        bool limpa;
    };
    const Caso casos[] = {{341, "13", "dbFormaLancamentoItau", false, 17, "", true},
                          {341, "31", "dbFormaLancamentoItau", false, 17, "", false},
                          {756, "11", "DBLkC_ModalidadeSicoob", true, 0, "31", true}};
    const char* const colunas[] = {"CODIGO_BARRA_BOLETO", "LINHA_DIGITAVEL_BOLETO", "DATA_VENCIMENTO_BOLETO", "FATOR_VENCIMENTO",
                                   "VALOR_DOCUMENTO"};
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::to_string(k.banco) + "/" + k.codigo);
        CenarioModalidade c;
        c.modifica({{"CODIGO_BANCO_MODALIDADE", k.banco}, {"MODALIDADE_PAGAMENTO", k.codigo},
                    {"CODIGO_BARRA_BOLETO", "83630000002345600012027011712345678901234567"},
                    {"LINHA_DIGITAVEL_BOLETO", "836300000020345600012024701171234563789012345672"},
                    {"DATA_VENCIMENTO_BOLETO", db::Value::dateTime(hoje() + 30)}, {"FATOR_VENCIMENTO", "1694"},
                    {"VALOR_DOCUMENTO", 100.0}, {"CODIGO_BANCO_FORNECEDOR", 341}},
                   [&] {
                       // On the Itaú slip sheet the clerk types a slip into the entry and leaves it (the
                       // Sicoob bill sheet's entry is not among the slip entries).
                       const char* entrada = k.banco == 341 ? "edtCodBarItau" : nullptr;
                       if (entrada) c.digita(entrada, barraItau());
                       if (k.listada) c.listada(k.seletor, k.novo);
                       else escolhe(c, k.seletor, k.item);
                       for (const char* coluna : colunas) EXPECT_EQ(c.campo(coluna).empty(), k.limpa) << coluna;
                       if (entrada) {
                           EXPECT_EQ(c.f().Controle(entrada)->Text().empty(), k.limpa) << "the slip's entry";
                       }
                       EXPECT_EQ(c.campo("VALOR"), "100") << "no bill was read: the row's value stands";
                       c.descarta();
                   });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

// The description a payment code brings is cut at 250 letters, as the row's own query cuts it: an
// accented letter at the edge stays whole.
TEST(PayablesModalidadeFormas, ALongPaymentCodeDescriptionIsCutAtALetter) {
    CenarioModalidade c;
    const std::string longa = std::string(249, 'a') + "ção de contribuintes";
    c.modalidades.codigoPagamento(31, 2100, longa);
    c.adiciona(341, [&] {
        ui::user::type(c.f(), "dbFormaLancamentoItau", "DARF NORMAL");
        ui::user::type(c.f(), "dbtCodigoPagamentoItau", "2100");
        ui::user::key(c.f(), "Tab");
        EXPECT_EQ(c.campo("ID_PARAMETRO_PAGAMENTO_INSS"), "31");
        EXPECT_EQ(c.campo("DESCRICAO_PARAMETRO_PAG_INSS"), std::string(249, 'a') + "ç");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// The clerk picks the payment form, types into a field of its sheet and tabs on: leaving the field
// fills what the bank's file cannot go without and leads on to the field that follows it.
TEST(PayablesModalidadeFormas, LeavingTheBradescoPagforAndHsbcFieldsFillTheirDefaultsAndLeadOn) {
    struct Caso {
        int banco;
        const char* forma;
        const char* campo;
        const char* antes;  // nullptr: empty
        const char* controle;
        const char* digitado;
        const char* depois;
        const char* foco;  // nullptr: not looked at
    };
    const Caso casos[] = {
        {237, "TED STR", "CAMPO_LIVRE", "D", "AdrockDBDateTimeEdit4", "10:00", "D", "AdrockRadioGroup2"},
        {237, "TED STR", "CAMPO_LIVRE", "C", "AdrockDBDateTimeEdit4", "10:00", "C", "AdrockRadioGroup2"},
        {237, "TED STR", "CAMPO_LIVRE", nullptr, "AdrockDBDateTimeEdit4", "10:00", "C", "AdrockRadioGroup2"},
        {237, "TED STR", "CAMPO_LIVRE", "X", "AdrockDBDateTimeEdit4", "10:00", "C", "AdrockRadioGroup2"},
        {237, "DOC - Documento Ordem de Crédito", "FINALIDADE_DOC", nullptr, "AdrockRadioGroup2", "C (Outra Titularidade)", "1",
         "AdrockRadioGroup3"},
        {237, "DOC - Documento Ordem de Crédito", "FINALIDADE_DOC", "12", "AdrockRadioGroup2", "D (Mesma Titularidade)", "12",
         "AdrockRadioGroup4"},
        {237, "DOC - Documento Ordem de Crédito", "TIPO_CONTA", "2", "AdrockRadioGroup3", "Pagamento a Fornecedores", "01",
         "rgTipoContaBradescoDoc"},
        {237, "DOC - Documento Ordem de Crédito", "TIPO_CONTA", "1", "AdrockRadioGroup3", "Pagamento a Fornecedores", "01",
         "rgTipoContaBradescoDoc"},
        {237, "DOC - Documento Ordem de Crédito", "TIPO_CONTA", nullptr, "AdrockRadioGroup3", "Outros", "01",
         "rgTipoContaBradescoDoc"},
        {237, "DOC - Documento Ordem de Crédito", "TIPO_CONTA", "11", "AdrockRadioGroup3", "Outros", "11", nullptr},
        {237, "DOC - Documento Ordem de Crédito", "TIPO_CONTA", "02", "rgTipoContaBradescoDoc", "Conta Corrente Conjunta", "11",
         nullptr},
        {237, "Rastreamento de Titulo (DDA)", "TIPO_DOCUMENTO", nullptr, "rgTipoContaBradescoDDA", "Poupança", "01",
         "rgTipoDocumentoBradescoDDA"},
        {237, "Rastreamento de Titulo (DDA)", "TIPO_DOCUMENTO", "04", "rgTipoContaBradescoDDA", "Poupança", "04",
         "rgTipoDocumentoBradescoDDA"},
        {237, "Rastreamento de Titulo (DDA)", "TIPO_CONTA", nullptr, "rgTipoContaBradescoDDA", "Poupança", "2", nullptr},
        {399, "Crédito Conta Corrente", "FINALIDADE_DOC", nullptr, "dbeCnpjFavHSBC", "11222333000181", "20", nullptr},
        {399, "Crédito Conta Corrente", "FINALIDADE_DOC", "30", "dbeCnpjFavHSBC", "11222333000181", "30", nullptr},
        {399, "Crédito Conta Corrente", "FINALIDADE_DOC", nullptr, "rgTipoContaHSBC", "Poupança", "20", nullptr},
        {399, "Crédito Conta Corrente", "FINALIDADE_DOC", "95", "rgTipoContaHSBC", "Poupança", "95", nullptr},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.controle) + " " + k.campo + "=" + (k.antes ? k.antes : "(vazio)"));
        CenarioModalidade c;
        if (k.banco == 237) c.modalidades.banco(237, "PAGFOR", "BRADESCO");
        c.adiciona(k.banco, [&] {
            ui::user::type(c.f(), k.banco == 237 ? "DBComboBox1" : "DBComboBox2", k.forma);
            // The value the field held before, set by hand: several are none any control of the sheet
            // gives (an unknown "X", another layout's purpose or account type).
            if (k.antes) c.m().FieldByName(k.campo).SetAsString(k.antes);
            else c.m().FieldByName(k.campo).Clear();
            ui::user::type(c.f(), k.controle, k.digitado);
            ui::user::key(c.f(), "Tab");
            EXPECT_EQ(c.campo(k.campo), k.depois);
            if (k.foco) {
                ASSERT_NE(c.f().ActiveControl(), nullptr);
                EXPECT_EQ(c.f().ActiveControl()->Name(), k.foco);
            }
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

// The supplier's bank of the Bradesco PAGFOR credit, DOC and tracking sheets and of both HSBC sheets:
// F3 in the edit lists every bank of the register, the pick goes into the row and the sheet names the
// bank (the DOC sheet through the credit sheet's edit, which shows the same field).
TEST(PayablesModalidadeFormas, TheBradescoPagforAndHsbcBankEditsLookUpEveryBank) {
    struct Caso {
        int banco;
        const char* forma;
        const char* edit;
        const char* rotulo;  // the liquidation sheet's bank label; else the bank credited
    };
    const Caso casos[] = {
        {237, "Crédito Conta Corrente", "DBEdit19", nullptr},
        {237, "DOC - Documento Ordem de Crédito", "dbeCodBancoFornBradescoDoc", nullptr},
        {237, "Rastreamento de Titulo (DDA)", "dbeCodBancoFornBradescoDDA", nullptr},
        {399, "Crédito Conta Corrente", "DBEdit6", nullptr},
        {399, "Liquidação de Títulos em Carteira de Cobrança no HSBC", "DBEdit13", "Label21"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.edit);
        CenarioModalidade c;
        DialogoPesquisa pesquisa;
        if (k.banco == 237) c.modalidades.banco(237, "PAGFOR", "BRADESCO");
        c.adiciona(k.banco, [&] {
            ui::user::type(c.f(), k.banco == 237 ? "DBComboBox1" : "DBComboBox2", k.forma);
            int linhas = 0;
            c.agente.expectForm("TF_PesquisaGlobal", [&linhas](ui::Form& f) {
                auto& p = dynamic_cast<shell::forms::TF_PesquisaGlobal&>(f);
                linhas = p.Query.RecordCount();
                ASSERT_TRUE(p.Query.Locate("Código", data::Variant(33)));
                ui::user::press(f, "B_OK");
            });
            ui::user::press(c.f(), k.edit);
            ui::user::key(c.f(), "F3");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
            EXPECT_EQ(linhas, 12) << "every bank of the register";
            EXPECT_EQ(c.campo("CODIGO_BANCO_FORNECEDOR"), "33");
            if (k.rotulo) EXPECT_EQ(c.f().Controle(k.rotulo)->Caption(), "SANTANDER");
            else EXPECT_EQ(c.campo("BANCO_CREDITO"), "SANTANDER");
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

// Leaving the tracking sheet's bank names it and shows the slip's data only for a slip of another bank.
TEST(PayablesModalidadeFormas, TheTrackingSheetShowsTheSlipsDataForAnotherBanksSlip) {
    struct Caso {
        const char* banco;
        const char* nome;
        bool dados;
    };
    for (const Caso& k : {Caso{"341", "ITAU", true}, Caso{"237", "BRADESCO", false}, Caso{"", "", false}}) {
        SCOPED_TRACE(k.banco);
        CenarioModalidade c;
        c.modalidades.banco(237, "PAGFOR", "BRADESCO");
        c.adiciona(237, [&] {
            ui::user::type(c.f(), "DBComboBox1", "Rastreamento de Titulo (DDA)");
            ui::user::type(c.f(), "dbeCodBancoFornBradescoDDA", k.banco);
            ui::user::key(c.f(), "Tab");
            EXPECT_EQ(c.campo("BANCO_CREDITO"), k.nome);
            EXPECT_EQ(c.visivel("Panel14"), k.dados);
            if (k.dados) {
                ui::user::type(c.f(), "Motivo Alegação", "03");
                ui::user::key(c.f(), "Tab");
                EXPECT_EQ(c.campo("CODIGO_MOTIVO_ALEGACAO"), "03");
            }
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

// HSBC "Liquidação de Títulos em Carteira em outros Bancos" shows its sheet without running the
// sheet's bank exit: a bank of the row keeps the bar-code type the row has.
TEST(PayablesModalidadeFormas, TheHsbcOtherBanksLiquidationRunsNoBankExit) {
    for (const bool hsbc : {true, false}) {
        SCOPED_TRACE(hsbc ? "HSBC" : "outros bancos");
        CenarioModalidade c;
        c.fixture.row("KORVA_FIN.TIPO_CODBAR",
                      {{"ID_TIPO_CODBAR", 7}, {"CODIGO_BANCO", 341}, {"DESCRICAO", "Itaú padrão"}, {"CODIGO_BARRA_PADRAO", 1}});
        c.adiciona(399, [&] {
            c.preenche("CODIGO_BANCO_FORNECEDOR", "341");
            ui::user::type(c.f(), "DBComboBox2",
                           hsbc ? "Liquidação de Títulos em Carteira de Cobrança no HSBC" : "Liquidação de Títulos em Carteira em outros Bancos");
            EXPECT_EQ(c.campo("CODIGO_BANCO_FORNECEDOR"), "341");
            EXPECT_EQ(c.campo("ID_TIPO_CODBAR"), hsbc ? "7" : "");
            EXPECT_EQ(c.f().Controle("Label21")->Caption(), hsbc ? "ITAU" : "");
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

// The bill sheets' buttons beside a typed line empty its four blocks and the row's line; the focus
// stays where it was.
TEST(PayablesModalidadeFormas, TheBillSheetsLineButtonsEmptyItsFourBlocks) {
    struct Caso {
        int banco;
        const char* seletor;
        const char* botao;
        const char* blocos[4];
    };
    const Caso casos[] = {
        {33, "rgTipoLayoutSantanderCtaTriComCodigoBarra", "SpeedButton28",
         {"edtLinDig1SantanderCtaTriComCodigoBarra", "edtLinDig2SantanderCtaTriComCodigoBarra",
          "edtLinDig3SantanderCtaTriComCodigoBarra", "edtLinDig4SantanderCtaTriComCodigoBarra"}},
        {756, "RdGTipoLayoutTributosSicoob", "SpeedButton32",
         {"EdtLinDig1SicoobCtaTriComCodigoBarra", "EdtLinDig2SicoobCtaTriComCodigoBarra", "EdtLinDig3SicoobCtaTriComCodigoBarra",
          "EdtLinDig4SicoobCtaTriComCodigoBarra"}},
        {237, "rgTipoLayoutBradescoCtaTriComCodigoBarra", "SpeedButton13",
         {"edtLinDig1BradescoCtaTriComCodigoBarra", "edtLinDig2BradescoCtaTriComCodigoBarra",
          "edtLinDig3BradescoCtaTriComCodigoBarra", "edtLinDig4BradescoCtaTriComCodigoBarra"}},
        {41, "RdGTipoLayoutTributosBanrisul", "btnBanrisulCodBrrasLimpaLinhaDigitavel",
         {"EdtLinDig1BanrisulCtaTriComCodigoBarra", "edtLinDig2BanrisulCtaTriComCodigoBarra",
          "edtLinDig3BanrisulCtaTriComCodigoBarra", "edtLinDig4BanrisulCtaTriComCodigoBarra"}},
        {637, "RdGTipoLayoutTributosSofisa", "btnSofisaCodBrrasLimpaLinhaDigitavel",
         {"EdtLinDig1SofisaCtaTriComCodigoBarra", "EdtLinDig2SofisaCtaTriComCodigoBarra", "EdtLinDig3SofisaCtaTriComCodigoBarra",
          "EdtLinDig4SofisaCtaTriComCodigoBarra"}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.botao);
        CenarioModalidade c;
        c.modifica({{"CODIGO_BANCO_MODALIDADE", k.banco}, {"MODALIDADE_PAGAMENTO", "11"},
                    {"LINHA_DIGITAVEL_BOLETO", "836300000020345600012024701171234563789012345672"}},
                   [&] {
                       ui::user::type(c.f(), k.seletor, "Linha Digitável");
                       EXPECT_EQ(c.f().Controle(k.blocos[1])->Text(), "345600012024");
                       ui::user::press(c.f(), k.botao);
                       for (const char* b : k.blocos) EXPECT_EQ(c.f().Controle(b)->Text(), "") << b;
                       EXPECT_EQ(c.campo("LINHA_DIGITAVEL_BOLETO"), "");
                       c.descarta();
                       ASSERT_NE(c.f().ActiveControl(), nullptr);
                       EXPECT_EQ(c.f().ActiveControl()->Name(), k.seletor);
                   });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

// A credit in an account typed on the Bradesco (CNAB 240) tab, then a slip of another bank picked: the
// slip is paid to the account its bar code names, so the account typed for the credit leaves the row,
// which keeps the supplier's registered account as a slip picked first does, and is stored so.
TEST(PayablesModalidadeFormas, PickingASlipAfterACreditDropsTheAccountTypedForIt) {
    CenarioModalidade c;
    c.adiciona(237, [&] {
        c.forma("Crédito em Conta Corrente");
        c.digita("dbeCodBancoFornBradesco", "1");
        c.digita("dbAgFornBradesco", "4321");
        c.digita("dbDigAgFornBradesco", "7");
        c.digita("dbCcFornBradesco", "55555");
        c.digita("dbDigCcFornBradesco", "4");
        EXPECT_EQ(c.campo("CONTA_CORRENTE_FORNECEDOR"), "55555");
        c.forma("Pagamento de Títulos de Outros Bancos");
        EXPECT_EQ(c.campo("CODIGO_AGENCIA_FORNECEDOR") + "-" + c.campo("DIGITO_AGENCIA_FORNECEDOR") + "/" +
                      c.campo("CONTA_CORRENTE_FORNECEDOR") + "-" + c.campo("DIGITO_CONTA_FORNECEDOR"),
                  "1234-5/98765-0");
        c.digita("dbtCodBancoFornBradesco", "341");
        ui::user::press(c.f(), "B_Grava");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(c.s().scalar("SELECT MODALIDADE_PAGAMENTO || '/' || CODIGO_BANCO_FORNECEDOR || '/' || CODIGO_AGENCIA_FORNECEDOR"
                           " || '-' || DIGITO_AGENCIA_FORNECEDOR || '/' || CONTA_CORRENTE_FORNECEDOR || '-' ||"
                           " DIGITO_CONTA_FORNECEDOR FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                           {{"T", c.chave}})
                  .asString(),
              "31/341/1234-5/98765-0");
}

// A Bradesco slip row carrying an account keeps the agency digit the clerk typed, where the rule of
// Bradesco's own agencies would give another.
TEST(PayablesModalidadeFormas, ASlipRowKeepsTheAgencyDigitTyped) {
    ASSERT_NE(shell::DigitoContaBancaria("4321"), "7");
    CenarioModalidade c;
    c.modifica({{"CODIGO_BANCO_MODALIDADE", 237}, {"MODALIDADE_PAGAMENTO", "31"},
                {"DESCRICAO_MODALIDADE", "Pagamento de Títulos de Outros Bancos"}, {"CODIGO_BANCO_FORNECEDOR", 1},
                {"CODIGO_AGENCIA_FORNECEDOR", "4321"}, {"DIGITO_AGENCIA_FORNECEDOR", "7"}},
               [&] {
                   c.preenche("VALOR", "90");
                   ui::user::press(c.f(), "B_Grava");
               });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(c.s().scalar("SELECT CODIGO_AGENCIA_FORNECEDOR || '-' || DIGITO_AGENCIA_FORNECEDOR FROM"
                           " KORVA_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                           {{"T", c.chave}})
                  .asString(),
              "4321-7");
}
