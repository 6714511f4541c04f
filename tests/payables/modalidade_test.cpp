// The payment modality form: bank tabs, opening, saving with the Banrisul PIX checks and in return
// mode, the per-bank sheets, the payment-form selectors, the listed banks, tax payments and the
// write-back to the supplier.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "CenarioModalidade.h"
#include "payables/U_Titulo_Pagar.h"
#include "shell/U_KORVA_Queries.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Actions.h"

using namespace payables_teste;

namespace {

const char* const kTabs[] = {"TabBrasil",   "TabSantander", "tabBanrisul", "TabBradesco", "TabBradescoCNAB240",
                             "TabItau",     "TabReal",      "TabHSBC",     "TabUnibanco", "tabSafra",
                             "tabSofisa",   "TabCitibank",  "TbSSicoob"};

std::vector<std::string> abasVisiveis(CenarioModalidade& c) {
    std::vector<std::string> v;
    for (const char* t : kTabs)
        if (c.aba(t)) v.push_back(t);
    return v;
}

long long linhas(CenarioModalidade& c) {
    return c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE").asInt();
}

}  // namespace

TEST(PayablesModalidade, TheBankTabFollowsThePayingBankAndItsLayout) {
    CenarioModalidade c;
    c.adiciona(0, [&] {
        EXPECT_TRUE(abasVisiveis(c).empty());
        c.digita("DBEdit2", "237");  // on "CNAB 240"
        EXPECT_EQ(abasVisiveis(c), std::vector<std::string>{"TabBradescoCNAB240"});
        EXPECT_EQ(c.campo("BANCO_MODALIDADE"), "BRADESCO");
        c.modalidades.banco(237, "PAGFOR");
        c.digita("DBEdit2", "237");
        EXPECT_EQ(abasVisiveis(c), std::vector<std::string>{"TabBradesco"});
        // A paying bank without a layout: the message, the eleven tabs hidden, the code kept, the clerk
        // still on it.
        c.modalidades.banco(341, "");
        c.agente.expectMessage(ui::mtError, "Banco não Localizado! Por favor, verifique!", {ui::mrOk}, ui::mrOk);
        c.digita("DBEdit2", "341");
        EXPECT_TRUE(abasVisiveis(c).empty());
        EXPECT_EQ(c.campo("CODIGO_BANCO_MODALIDADE"), "341");
        ASSERT_NE(c.f().ActiveControl(), nullptr);
        EXPECT_EQ(c.f().ActiveControl()->Name(), "DBEdit2");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesModalidade, BanrisulPixChecksStopTheSaveOutsideReturnMode) {
    struct Caso {
        const char* codigo;
        const char* camara;
        const char* tipo;
        const char* chave;
        const char* recusa;  // nullptr: saved
    };
    const Caso casos[] = {
        {"01", "PIX", nullptr, nullptr, "Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\""},
        {"45", nullptr, nullptr, nullptr,
         "Atenção: para Forma de Lançamento = \"Transferências via PIX\" é obrigatório o campo \"Tipo PIX\" prenchido! Por favor verifique"},
        {"45", nullptr, "Dados Bancários", nullptr, nullptr},
        {"45", nullptr, "E-mail", "   ",
         "Atenção: para Forma de Lançamento = \"Transferências via PIX\" é obrigatório o campo \"CHAVE PIX\" prenchido! Por favor verifique"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.codigo) + " " + (k.tipo ? k.tipo : "-"));
        CenarioModalidade c;
        // A supplier without a key: a PIX row takes no key type from it.
        c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET TIPO_CHAVE = NULL, CHAVE_PIX = NULL WHERE CODIGO_FORNECEDOR = 100");
        c.adiciona(41, [&] {
            c.listada("cmbBanrisulModalidade", k.codigo);
            if (k.camara) {
                // The chamber's own click refuses PIX on another form at once; the choice stays.
                c.agente.expectMessage(ui::mtInformation, k.recusa, {ui::mrOk}, ui::mrOk, ".:: Opção Não Disponível ::.");
                ui::user::type(c.f(), "rgpBanrisulCamaraCompensacao", k.camara);
            }
            if (k.tipo) ui::user::type(c.f(), "ckb_Banrisul_tipo_chave_pix", k.tipo);
            if (k.chave) c.digita("edt_Banrisul_chave_pix", k.chave);
            if (k.recusa) {
                c.agente.expectMessage(ui::mtInformation, k.recusa, {ui::mrOk}, ui::mrOk, ".:: Opção Não Disponível ::.");
                ui::user::press(c.f(), "B_Grava");
                EXPECT_EQ(c.m().State(), data::DataSetState::Insert);
                EXPECT_EQ(linhas(c), 0);
                // In return mode (set by the title list's caller, outside this module) the same row is
                // posted without these checks.
                c.browse->utiliza_devolucao = 1;
            }
            ui::user::press(c.f(), "B_Grava");
        });
        EXPECT_EQ(linhas(c), 1);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

TEST(PayablesModalidade, OpeningClearsPixAccountsAndSetsTheOlderSheets) {
    {
        // "45": the favoured account and the QR code go on every showing.
        CenarioModalidade c;
        c.modifica({{"CODIGO_BANCO_MODALIDADE", 341}, {"MODALIDADE_PAGAMENTO", "45"}, {"CODIGO_BANCO_FORNECEDOR", 237},
                    {"CODIGO_AGENCIA_FORNECEDOR", 10}, {"CONTA_CORRENTE_FORNECEDOR", 20}, {"PIX_QRCODE", "qr"}},
                   [&] {
                       for (const char* k :
                            {"CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "PIX_QRCODE"})
                           EXPECT_EQ(c.campo(k), "") << k;
                       c.descarta();  // what the opening cleared is a change: leaving asks
                   });
        // A new row comes to the showing with "01" (the detail form's insert sets it), so no clerk shows a
        // new "45" or "47" row: those showings keep the direct form.
        c.nova(341, "45");
        c.mostra();
        EXPECT_EQ(c.campo("CONTA_CORRENTE_FORNECEDOR"), "");
        c.m().Cancel();
        c.f().Close();
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // "47": only a row opened for editing loses account, key type and key.
        CenarioModalidade c;
        c.nova(341, "47");  // unreachable by a clerk, as above
        c.m().FieldByName("CHAVE_PIX").SetAsString("k");
        c.mostra();
        EXPECT_EQ(c.campo("CONTA_CORRENTE_FORNECEDOR"), "98765");  // filled from the supplier and kept
        EXPECT_EQ(c.campo("CHAVE_PIX"), "k");
        c.m().Cancel();
        c.f().Close();
        c.modifica({{"CODIGO_BANCO_MODALIDADE", 341}, {"MODALIDADE_PAGAMENTO", "47"}, {"CONTA_CORRENTE_FORNECEDOR", 20},
                    {"TIPO_CHAVE", "02"}, {"CHAVE_PIX", "a@b"}},
                   [&] {
                       for (const char* k : {"CONTA_CORRENTE_FORNECEDOR", "TIPO_CHAVE", "CHAVE_PIX"}) EXPECT_EQ(c.campo(k), "") << k;
                       c.descarta();
                   });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // The older Bradesco layout: "07" TED CIP leaves the value read-only, "08" TED STR editable.
        CenarioModalidade c;
        c.modalidades.banco(237, "PAGFOR");
        c.modifica({{"CODIGO_BANCO_MODALIDADE", 237}, {"MODALIDADE_PAGAMENTO", "07"}}, [&] {
            EXPECT_TRUE(c.ativa("TabSheet_doc"));
            EXPECT_EQ(c.f().Aba("TabSheet_doc")->Caption(), "TED CIP");
            EXPECT_TRUE(c.f().Controle("edValorBradesco")->ReadOnly);
        });
        c.modifica({{"CODIGO_BANCO_MODALIDADE", 237}, {"MODALIDADE_PAGAMENTO", "08"}}, [&] {
            EXPECT_FALSE(c.f().Controle("edValorBradesco")->ReadOnly);
            EXPECT_EQ(c.f().Aba("TabSheet_doc")->Caption(), "TED STR");
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // HSBC "34": the INSS code shown, the account fields read-only.
        CenarioModalidade c;
        c.modifica({{"CODIGO_BANCO_MODALIDADE", 399}, {"MODALIDADE_PAGAMENTO", "34"}}, [&] {
            EXPECT_TRUE(c.visivel("DBEdit11"));
            EXPECT_EQ(c.f().Aba("TabSheet1")->Caption(), "Arrecadação de Tributos Federeais");
            for (const char* e : {"DBEdit7", "DBEdit8", "DBEdit9", "DBEdit10"}) {
                EXPECT_TRUE(c.f().Controle(e)->ReadOnly) << e;
                EXPECT_EQ(c.f().Controle(e)->Color_, ui::clMenu) << e;
            }
        });
        c.modifica({{"CODIGO_BANCO_MODALIDADE", 399}, {"MODALIDADE_PAGAMENTO", "05"}}, [&] {
            EXPECT_FALSE(c.visivel("DBEdit11"));
            EXPECT_TRUE(c.f().Controle("DBEdit7")->ReadOnly);
            EXPECT_FALSE(c.f().Controle("DBEdit8")->ReadOnly);
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

TEST(PayablesModalidade, AFavouredPartyLocksTheFavouredAccountAndAnInsertFillsFromTheSupplier) {
    {
        CenarioModalidade c;
        c.adiciona(1, [&] {
            EXPECT_EQ(c.campo("CONTA_CORRENTE_FORNECEDOR"), "98765");
            EXPECT_EQ(c.campo("CODIGO_AGENCIA_FORNECEDOR"), "1234");
            EXPECT_EQ(c.campo("DIGITO_CONTA_FORNECEDOR"), "0");
            EXPECT_FALSE(c.f().Controle("dbCcFornBB")->ReadOnly);
            EXPECT_TRUE(c.f().B_AtualizaCadForn->Enabled());
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
        // A new row comes to the showing with its account empty, so the filled field the fill keeps is
        // set here.
        c.nova(1, "01");
        c.m().FieldByName("CONTA_CORRENTE_FORNECEDOR").SetAsString("555");
        c.mostra();
        EXPECT_EQ(c.campo("CONTA_CORRENTE_FORNECEDOR"), "555");  // a filled field keeps its value
        EXPECT_EQ(c.campo("CODIGO_AGENCIA_FORNECEDOR"), "1234");
        c.m().Cancel();
        c.f().Close();
    }
    CenarioModalidade c(db::Params{{"CODIGO_FAVORECIDO", 100}});
    c.adiciona(1, [&] {
        for (const char* e : {"dbAgFornBB", "dbCcFornBB", "dbeCodBancoForn", "DBEdit19", "DBEdit8", "dbeRazaoFavItau", "edtSicoobCnpjFav"}) {
            EXPECT_TRUE(c.f().Controle(e)->ReadOnly) << e;
            EXPECT_EQ(c.f().Controle(e)->Color_, ui::clBtnFace) << e;
        }
        EXPECT_FALSE(c.f().Controle("edtBanrisulValor")->ReadOnly);
        EXPECT_TRUE(c.f().Controle("rgTipoPessoaBB")->ReadOnly);
        EXPECT_FALSE(c.habilitado("psqBancoBB1"));
        EXPECT_FALSE(c.f().B_AtualizaCadForn->Enabled());
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// Every (bank, code) row of the enabling tables, each a stored row the clerk opens with "Modifica": the
// sheet left active and the favoured panels.
TEST(PayablesModalidade, EachBankAndCodeShowsItsSheetAndPanels) {
    struct Caso {
        int banco;
        const char* leiaute;
        const char* codigos;
        const char* aba;
        const char* favorecido;  // "" none
        int fav, dados;          // 1 shown, 0 hidden, -1 not checked
    };
    const Caso casos[] = {
        {1, "CNAB 240", "01,02,03,04,05,10", "TabCreditoCCBB", "pnlFavorecidoBB", 1, 1},
        {1, "CNAB 240", "30,31,11", "TabDupBancariaBB", "pnlFavorecidoBB", 1, -1},
        {1, "CNAB 240", "16,17,18,21,22,23,24", "TabTributoBB", "pnlFavorecidoBB", 0, 0},
        {33, "CNAB 240", "01,03,05,10,20,35", "TabCreditoCCSantander", "pnlFavorecidoSantander", 1, 1},
        {33, "CNAB 240", "11", "TabContasTributosComCodigoBarrasSantander", "pnlFavorecidoSantander", 1, 1},
        {33, "CNAB 240", "16,17,18,22,23,24", "TabTributoSantander", "pnlFavorecidoSantander", 0, 0},
        {33, "CNAB 240", "25,26,27", "TabIpvaSantander", "pnlFavorecidoSantander", 0, 0},
        {33, "CNAB 240", "30,31", "TabDupBancariaSantander", "pnlFavorecidoSantander", 1, 1},
        {341, "CNAB 240", "01,02,03,05,06,07,10,41,43,60", "TabCreditoCCItau", "pnlFavorecidoItau", 1, 1},
        {341, "CNAB 240", "13,19,28,30,31", "TabDupBancariaItau", "pnlFavorecidoItau", 1, 1},
        {341, "CNAB 240", "16,17,18,22", "TabTributoItau", "pnlFavorecidoItau", 1, 0},
        {341, "CNAB 240", "25,27", "TabIpvaItau", "pnlFavorecidoItau", 1, 0},
        {356, "CNAB 240", "01,02,03,10,20,41,43", "TabCreditoCCReal", "pnlFavorecidoReal", 1, 1},
        {356, "CNAB 240", "11", "TabDupBancariaReal", "pnlFavorecidoReal", 1, 0},
        {356, "CNAB 240", "16,17,18,19,22,23,24", "TabTributoReal", "pnlFavorecidoReal", 0, 0},
        {356, "CNAB 240", "25,26,27", "TabIpvaReal", "pnlFavorecidoReal", 0, 0},
        {356, "CNAB 240", "30,31", "TabDupBancariaReal", "pnlFavorecidoReal", 1, 1},
        {409, "CNAB 240", "01,02,03,04", "TabCreditoCCUnb", "pnlFavorecidoUnb", 1, 1},
        {409, "CNAB 240", "30,31", "TabDupBancariaUnb", "pnlFavorecidoUnb", 1, 1},
        {409, "CNAB 240", "05,06,07", "TabTributoUnb", "pnlFavorecidoUnb", 1, 0},
        {237, "PAGFOR", "01,05", "TabSheet_cc", "", -1, -1},
        {237, "PAGFOR", "02", "TabSheet_ChequeOp", "", -1, -1},
        {237, "PAGFOR", "03,07,08", "TabSheet_doc", "", -1, -1},
        {237, "PAGFOR", "30", "TabDDA", "", -1, -1},
        {237, "CNAB 240", "01,02,03,04,05,10,41,43", "TabCreditoCCBradesco", "pnlFavorecidoBradesco", 1, 1},
        {237, "CNAB 240", "11", "TabContasTributosComCodigoBarras", "pnlFavorecidoBradesco", 1, 1},
        {237, "CNAB 240", "19,30,31", "TabDupBancariaBradesco", "pnlFavorecidoBradesco", 1, 1},
        {237, "CNAB 240", "16,17,18,22", "TabTributoBradesco", "pnlFavorecidoBradesco", 1, 0},
        {237, "CNAB 240", "25,27", "TabIpvaBradeco", "pnlFavorecidoBradesco", 1, 0},
        {745, "CNAB 240", "071,072,073,083", "TabCreditoCCCtb", "pnlFavorecidoCtb", 1, 1},
        {745, "CNAB 240", "081", "TabDupBancariaCtb", "pnlFavorecidoCtb", 1, 1},
        {41, "CNAB 240", "01,03,05,10,41,43,45", "tabBanrisulContaCorrente", "PnlBanrisulFavorecido", 1, -1},
        {41, "CNAB 240", "20,30,31", "tabBanrisulTT", "PnlBanrisulFavorecido", 1, -1},
        {41, "CNAB 240", "11", "tabBanrisulContasTributosComCodigoBarras", "PnlBanrisulFavorecido", 1, -1},
        {41, "CNAB 240", "16,17,18", "tabBanrisulTributo", "PnlBanrisulFavorecido", 0, -1},
        {422, "CNAB 240", "CC,DOC,TED,CHQ", "tabSafraContaCorrente", "PnlSafraFavorecido", 1, -1},
        {422, "CNAB 240", "CAB,COB", "tabSafraTitulo", "PnlSafraFavorecido", 1, -1},
        {637, "CNAB 240", "01,03,04,05,41,43,44,50,70", "tabSofisaContaCorrente", "pnlSofisaFavorecido", 1, -1},
        {637, "CNAB 240", "30,31", "tabSofisaTT", "pnlSofisaFavorecido", 1, -1},
        {637, "CNAB 240", "16,17,18,19,20,21,22,23,24,25,26,27", "tabSofisaTributo", "pnlSofisaFavorecido", 0, -1},
        {637, "CNAB 240", "45,47", "tabSofisaPIX", "pnlSofisaFavorecido", 1, -1},
        {637, "CNAB 240", "11", "tabSofisaContasTributosComCodigoBarras", "pnlSofisaFavorecido", 1, -1},
        {756, "CNAB 240", "01,03,05,41,43", "TbSCreditoCCSicoob", "PnlFavorecidoSicoob", 1, -1},
        {756, "CNAB 240", "30,31", "TbSDupBancariaSicoob", "PnlFavorecidoSicoob", 1, -1},
        {756, "CNAB 240", "16,17,18", "TbSTributoSicoob", "PnlFavorecidoSicoob", 0, -1},
        {756, "CNAB 240", "11", "TbSContasTributosComCodigoBarrasSicoob", "PnlFavorecidoSicoob", 1, -1},
    };
    CenarioModalidade c;
    std::string leiaute = "CNAB 240";
    for (const Caso& k : casos) {
        if (k.banco == 237 && leiaute != k.leiaute) c.modalidades.banco(237, leiaute = k.leiaute, "BRADESCO");
        std::stringstream ss(k.codigos);
        std::string codigo;
        while (std::getline(ss, codigo, ',')) {
            SCOPED_TRACE(std::to_string(k.banco) + " " + codigo);
            c.modifica({{"CODIGO_BANCO_MODALIDADE", k.banco}, {"MODALIDADE_PAGAMENTO", codigo}}, [&] {
                EXPECT_TRUE(c.ativa(k.aba));
                EXPECT_TRUE(c.f().Aba(k.aba)->Parent()->Visible());
                if (k.fav >= 0) {
                    EXPECT_EQ(c.visivel(k.favorecido), k.fav == 1);
                }
                if (k.dados >= 0) {
                    std::string dados = k.favorecido;
                    dados.replace(0, 3, "pnlDados");
                    EXPECT_EQ(c.visivel(dados), k.dados == 1);
                }
                // Some openings fill the code's defaults into a stored row that has none (the
                // compensation code, the purpose, Safra's indicators) or clear a PIX row's account:
                // then leaving asks, and the clerk gives the change up.
                if (shell::DataSetModificado(&c.m())) c.descarta();
            });
        }
    }
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesModalidade, SpotCasesOfTheEnablingTables) {
    {
        // Banco do Brasil "11" with FGTS shows both sheets and the FGTS panel; the box unticked, only the
        // settlement sheet and the purpose "98". The box posts the row: giving it up asks.
        CenarioModalidade c;
        c.modifica({{"CODIGO_BANCO_MODALIDADE", 1}, {"MODALIDADE_PAGAMENTO", "11"}, {"PAGAMENTO_FGTS", 1}, {"FINALIDADE_DOC", "22"}},
                   [&] {
                       EXPECT_TRUE(c.ativa("TabDupBancariaBB"));
                       EXPECT_TRUE(c.aba("TabTributoBB"));
                       EXPECT_TRUE(c.visivel("pnlFGTSBB"));
                       EXPECT_EQ(c.campo("FINALIDADE_DOC"), "22");
                       ui::user::press(c.f(), "ckPagFGTSBB");
                       EXPECT_FALSE(c.aba("TabTributoBB"));
                       EXPECT_EQ(c.campo("FINALIDADE_DOC"), "98");
                       c.descarta();
                   });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // Santander "16" captions its tax sheet; "17" disables the reference number, "18" leaves it so.
        CenarioModalidade c;
        c.adiciona(33, [&] {
            ui::user::type(c.f(), "dbFormaLancamentoSantander", "Tributo - DARF Normal");
            EXPECT_EQ(c.f().Aba("TabTributoSantander")->Caption(), "Tributos e Impostos SEM código de barras - Tributo - DARF Normal");
            EXPECT_TRUE(c.habilitado("dbeReferenciaTributoSantander"));
            ui::user::type(c.f(), "dbFormaLancamentoSantander", "Tributo - GPS (Guia da Previdência Social)");
            EXPECT_FALSE(c.habilitado("dbeReferenciaTributoSantander"));
            ui::user::type(c.f(), "dbFormaLancamentoSantander", "Tributo - DARF Simples");
            EXPECT_FALSE(c.habilitado("dbeReferenciaTributoSantander"));
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // Itaú: "22" Tributos is enabled for "19", not for "01"; "20" Fornecedores for "30", not for "16".
        CenarioModalidade c;
        c.adiciona(341, [&] {
            auto* itau = c.f().C<ui::RadioGroup>("rgTipoServicoItau");
            const auto forma = [&c](const char* texto) { ui::user::type(c.f(), "dbFormaLancamentoItau", texto); };
            forma("IPTU");
            EXPECT_TRUE(itau->ItemEnabled(3));
            forma("CRÉDITO EM CONTA CORRENTE NO ITAÚ");
            EXPECT_FALSE(itau->ItemEnabled(3));
            forma("PAGAMENTO DE TÍTULOS EM COBRANÇA NO ITAÚ");
            EXPECT_TRUE(itau->ItemEnabled(2));
            forma("DARF NORMAL");
            EXPECT_FALSE(itau->ItemEnabled(2));
            EXPECT_TRUE(c.visivel("pnlCodigoPagamento"));
            EXPECT_FALSE(itau->ItemEnabled(8));
            // "45": the PIX sheet, the QR code disabled, the purpose "20"; the list's pick hides the credit
            // sheet, which the enabling leaves as it finds it.
            forma("CRÉDITO EM CONTA CORRENTE NO ITAÚ");
            forma("PIX TRANSFERÊNCIA");
            EXPECT_TRUE(c.aba("tbPIX"));
            EXPECT_FALSE(c.aba("TabCreditoCCItau"));
            EXPECT_FALSE(c.habilitado("memoQRCode"));
            EXPECT_EQ(c.campo("FINALIDADE_DOC"), "20");
        });
        // A stored "45" row opened after a credit row: the credit sheet, visible before, stays.
        c.modifica({{"CODIGO_BANCO_MODALIDADE", 341}, {"MODALIDADE_PAGAMENTO", "01"}}, [&] { ASSERT_TRUE(c.aba("TabCreditoCCItau")); });
        c.modifica({{"CODIGO_BANCO_MODALIDADE", 341}, {"MODALIDADE_PAGAMENTO", "45"}}, [&] {
            EXPECT_TRUE(c.aba("tbPIX"));
            EXPECT_TRUE(c.aba("TabCreditoCCItau"));
            c.descarta();  // the PIX opening cleared the account
        });
        // The ninth choice keeps the second of its enabling sets, the tenth its design state: "07" is no
        // item of the list, so a stored row brings it.
        c.modifica({{"CODIGO_BANCO_MODALIDADE", 341}, {"MODALIDADE_PAGAMENTO", "07"}}, [&] {
            auto* itau = c.f().C<ui::RadioGroup>("rgTipoServicoItau");
            EXPECT_TRUE(itau->ItemEnabled(8));
            EXPECT_TRUE(itau->ItemEnabled(9));
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // Unibanco with no code (a stored row without a payment form): "7" and "8" enabled, "1" to "4"
        // disabled.
        CenarioModalidade c;
        c.modifica({{"CODIGO_BANCO_MODALIDADE", 409}}, [&] {
            auto* unb = c.f().C<ui::RadioGroup>("rgTipoServicoUnb");
            EXPECT_TRUE(unb->ItemEnabled(4));
            EXPECT_TRUE(unb->ItemEnabled(5));
            EXPECT_FALSE(unb->ItemEnabled(0));
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        // A new bank-1 "16" row blanks the favoured name, person type and CNPJ/CPF; "01" brings the supplier's.
        CenarioModalidade c;
        c.adiciona(1, [&] {
            ui::user::type(c.f(), "dbFormaLancamento", "Tributo - DARF Normal");
            EXPECT_EQ(c.campo("RAZAO_SOCIAL_FAVORECIDO"), "");
            EXPECT_EQ(c.campo("TIPO_PESSOA_FAVORECIDO"), "");
            EXPECT_EQ(c.campo("CNPJ_CPF_FAVORECIDO"), "");
            ui::user::type(c.f(), "dbFormaLancamento", "Crédito em Conta Corrente");
            EXPECT_EQ(c.campo("RAZAO_SOCIAL_FAVORECIDO"), "FRIGORIFICO BOI GORDO");
            EXPECT_EQ(c.campo("CNPJ_CPF_FAVORECIDO"), "11222333000181");
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

TEST(PayablesModalidade, AFavouredPartyOfTheTitleReplacesTheSupplier) {
    CenarioModalidade c;
    c.fixture.row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 200}, {"RAZAO_SOCIAL", "JOAO CRIADOR"}, {"CGC", "12345678909"},
                                           {"TIPO_PESSOA", "F"}, {"SITUACAO", "A"}, {"ID_ENTIDADE", 20}});
    c.fixture.row("KORVA_FIN.CONTA_CORRENTE_ENTIDADE", {{"ID_CONTA_CORRENTE_ENTIDADE", 8}, {"ID_ENTIDADE", 10}, {"ID_ENTIDADE_FAVORECIDO", 20},
                                                        {"CODIGO_BANCO", 1}, {"AGENCIA", "77"}, {"DIGITO_AGENCIA", "5"},
                                                        {"CONTA", "998877"}, {"DIGITO_CONTA", "1"}, {"TIPO_PESSOA_FAVORECIDO", "F"}});
    // The clerk names the favoured party on the title's own sheet, the title's detail form on the
    // screen, then adds the modality row.
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        ui::user::tab(d, "tbFavorecido");
        c.Cenario::digita("edtFavorecido", "200");
        ASSERT_EQ(c.q().FieldByName("RAZAO_FAVORECIDO").AsString(), "JOAO CRIADOR");
        c.adiciona(1, [&] {
            EXPECT_EQ(c.campo("TIPO_PESSOA_FAVORECIDO"), "F");
            EXPECT_EQ(c.campo("CNPJ_CPF_FAVORECIDO"), "12345678909");
            EXPECT_EQ(c.campo("RAZAO_SOCIAL_FAVORECIDO"), "JOAO CRIADOR");
            EXPECT_EQ(c.campo("CODIGO_AGENCIA_FORNECEDOR"), "77");
        });
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// The return mode is set on the title list by its caller, the ERP's return screen, outside this module.
TEST(PayablesModalidade, InReturnModeTheListButtonsStoreTheRowAtOnce) {
    CenarioModalidade c;
    c.browse->utiliza_devolucao = 1;
    auto& d = c.detalhe();
    // The title is left as it is, not opened for editing: the row needs no save of it first.
    ASSERT_EQ(c.q().State(), data::DataSetState::Browse);
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Modalidade", [&](ui::Form& f) {
        EXPECT_EQ(c.m().State(), data::DataSetState::Insert);
        EXPECT_FALSE(c.f().B_Novo->Enabled());
        ui::user::type(f, "DBEdit2", "341");
        ui::user::key(f, "Tab");
        ui::user::press(f, "B_Grava");
    });
    ui::user::tab(d, "TabSheet4");
    ui::user::press(d, "SpeedButton1");
    ASSERT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(linhas(c), 1);
    EXPECT_EQ(c.m().RecordCount(), 1);

    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Modalidade", [&](ui::Form& f) {
        EXPECT_EQ(c.m().State(), data::DataSetState::Edit);
        ui::user::type(f, "dbeValorItau", "40,00");
        ui::user::key(f, "Tab");
        ui::user::press(f, "B_Grava");
    });
    ui::user::press(d, "SpeedButton2");
    ASSERT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_DOUBLE_EQ(c.s().scalar("SELECT VALOR FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE").asDouble(), 40);
    EXPECT_DOUBLE_EQ(d.Q_Total_Modalidade.FieldByName("VALOR_TOTAL").AsFloat(), 40);

    // A user without the update right is only shown the row, as on the normal road.
    c.s().execute("INSERT INTO KORVA.DIREITO_USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES (USER, 0, 1, 0)");
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Modalidade", [&](ui::Form& f) {
        EXPECT_FALSE(c.f().B_Grava->Enabled());
        ui::user::press(f, "B_Sair");
    });
    ui::user::press(d, "SpeedButton2");
    ASSERT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_DOUBLE_EQ(c.s().scalar("SELECT VALOR FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE").asDouble(), 40);
    c.s().execute("DELETE FROM KORVA.DIREITO_USUARIO WHERE USUARIO = USER");

    // No question before the delete: the scripted agent fails on any box.
    ui::user::press(d, "SpeedButton3");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(linhas(c), 0);
    EXPECT_TRUE(c.m().IsEmpty());
}
