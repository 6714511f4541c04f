// The checks an item passes before it is stored through the header, and the Multi CT-e rule that makes
// them raise instead of asking.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/ui/Actions.h"
#include "CenarioItensCabecalho.h"
#include "invoices/TelaMapeamentoXml.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrOk;

namespace {

// The tests here open this tab before they take Q_Item_Entrada() and work on its row.
void abreItens(TF_Nota_Entrada_Detalhe_Novo& f) {
    ui::user::tab(f, "TabSheetItens");
}

// A stored item of a Brazilian invoice that passes every check; each case changes it and posts.
struct Checagem {
    CenarioItens k;
    // Sets code 55 on all rows of the country table, then stores item 901 on invoice 1. Its typed
    // and converted quantities agree (2 and 2), its totals are zero, and CST 000 asks for neither
    // reduction nor ST base, so a refusal comes from what the case changes.
    Checagem() {
        k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        k.insereItem(901, 1,
                     {{"QUANTIDADE_UND", 2}, {"QUANTIDADE_CONVERSAO", 2}, {"VALOR_TOTAL", 0}, {"VALOR_MERCADORIA", 0},
                      {"VALOR_UNITARIO", 1}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"CODIGO_NATUREZA_OPERACAO", 1102}});
    }
};

// prepara gets the item query already in edit state, plus the fake item form for values that are
// not fields of the query. It must not post; the loop does that. tipo is read only together with a
// message, so the cases that are stored carry mtCustom as a filler.
struct Caso {
    const char* nome;
    std::function<void(data::Query&, ItemFalso&)> prepara;
    ui::DialogKind tipo;
    const char* mensagem;  // nullptr: the item is stored
};

TEST(InvoicesCabecalhoItensChecagem, ChecksTable) {
    // Limits are tested from both sides: a deferral of 100 is stored and 100.01 refused, and 47
    // CIAP instalments are refused where 48 are stored.
    const Caso casos[] = {
        {"deferral 100", [](data::Query& q, ItemFalso&) { q.FieldByName("ICMS_DIFERIDO").SetAsFloat(100); }, ui::mtCustom,
         nullptr},
        {"deferral over 100", [](data::Query& q, ItemFalso&) { q.FieldByName("ICMS_DIFERIDO").SetAsFloat(100.01); },
         ui::mtError, "Atenção! O Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"},
        {"deferral below 0", [](data::Query& q, ItemFalso&) { q.FieldByName("ICMS_DIFERIDO").SetAsFloat(-0.01); },
         ui::mtError, "Atenção! O Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor verifique!"},
        {"CIAP 47 instalments",
         [](data::Query& q, ItemFalso& i) {
             // These two values belong to the item form and not to the query, so they are set on
             // the fake.
             i.controlePatrimonial = 1;
             i.operacao = 'T';
             q.FieldByName("GERAR_CIAP_BEM").SetAsFloat(1);
             // 47 is below 48, so the original value must exceed the base value. Both are 500, and
             // equal is not enough.
             q.FieldByName("NUMERO_PARCELA_CIAP_BEM").SetAsFloat(47);
             q.FieldByName("VALOR_BASE_CIAP_BEM").SetAsFloat(500);
             q.FieldByName("VALOR_ORIGINAL_CIAP_BEM").SetAsFloat(500);
         },
         ui::mtError,
         "O Valor Original do CIAP tem que ser maior que o Valor Base do Ciap, pois a Quantidade de Parcelas é menor que 48. "
         "Por Favor Verifique!"},
        {"CIAP 48 instalments",
         [](data::Query& q, ItemFalso& i) {
             i.controlePatrimonial = 1;
             i.operacao = 'T';
             q.FieldByName("GERAR_CIAP_BEM").SetAsFloat(1);
             // The same equal values as in the case above, but 48 is not less than 48, so the rule
             // doesn't apply and the item is stored.
             q.FieldByName("NUMERO_PARCELA_CIAP_BEM").SetAsFloat(48);
             q.FieldByName("VALOR_BASE_CIAP_BEM").SetAsFloat(500);
             q.FieldByName("VALOR_ORIGINAL_CIAP_BEM").SetAsFloat(500);
         },
         ui::mtCustom, nullptr},
        {"clearance abroad", [](data::Query& q, ItemFalso&) { q.FieldByName("UF_DESEMBARACO").SetAsString("EX"); },
         ui::mtWarning, "UF do desembaraço deve ser diferente de EX!"},
        {"inactive stock room", [](data::Query& q, ItemFalso&) { q.FieldByName("CODIGO_ALMOXARIFADO").SetAsFloat(2); },
         ui::mtError, "Operação não permitida! Almoxarifado 2 desativado para o Material 1! Verifique o cadastro de Materiais!"},
        {"stock room of no material", [](data::Query& q, ItemFalso&) { q.FieldByName("CODIGO_ALMOXARIFADO").SetAsFloat(7); },
         ui::mtError,
         "ATENÇÃO: O almoxarifado 7 não pertence a empresa 1, ou não pertence ao material 1! Por favor, verifique! "},
        {"CST with reduction and none typed",
         [](data::Query& q, ItemFalso&) { q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("020"); }, ui::mtError,
         "Atenção! Para CST de ICMS que utilize Redução da Base de Cálculo, é necessário informar a Aliquota de Redução."},
        {"unknown CST", [](data::Query& q, ItemFalso&) { q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("999"); },
         ui::mtError, "Código Situação Tributária ICMS inválido!"},
        {"ST CST without base", [](data::Query& q, ItemFalso&) { q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("010"); },
         ui::mtError, "Informe Base Calculo ICMS ST "},
        {"retained ST format 2 without its base",
         [](data::Query& q, ItemFalso&) {
             // Format 2 with a value of 9, while this case sets neither base nor rate; the rule
             // wants all three.
             q.FieldByName("FORMATO_ICMS_ST_RETIDO").SetAsFloat(2);
             q.FieldByName("VALOR_ICMS_ST").SetAsFloat(9);
         },
         ui::mtError,
         "Quando ICMS ST Sem Aproveitamento de Crédito e Formato ICMS/ST Apurado no Momento da Entrada no Estabecimento, é "
         "Obrigatório Informar Base de Calculo, Aliquota e Valor!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Built again for each case, so what one case stored or left on the fake item form doesn't
        // reach the next.
        Checagem h;
        h.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            abreItens(f);
            data::Query& q = f.Q_Item_Entrada();
            ASSERT_EQ(q.RecordCount(), 1);
            // The row has to be in edit state before prepara sets its fields.
            q.Edit();
            c.prepara(q, h.k.item());
            if (c.mensagem) {
                // Queued before Post, because the message appears while Post is running.
                h.k.c.agente.expectMessage(c.tipo, c.mensagem, {mrOk}, mrOk);
                // The refusal shows its message first and then aborts Post, which leaves the row
                // in edit with the user's values. Cancel then drops them, so the header doesn't
                // close on a pending item.
                EXPECT_THROW(q.Post(), ui::EAbort);
                EXPECT_EQ(q.State(), data::DataSetState::Edit) << "the item stays in the item form";
                q.Cancel();
            } else {
                q.Post();
                EXPECT_EQ(q.State(), data::DataSetState::Browse);
            }
        });
        EXPECT_TRUE(h.k.c.agente.done()) << h.k.c.agente.pending().size();
        // The streamed front() is evaluated only when the check fails, that is, when the list has
        // an entry.
        EXPECT_TRUE(h.k.c.erros.empty()) << h.k.c.erros.front();
    }
}

TEST(InvoicesCabecalhoItensChecagem, TheCiapRefusalClearsTheOriginalValueAndTheValidatorsStopTheSave) {
    Checagem h;
    h.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        data::Query& q = f.Q_Item_Entrada();
        ItemFalso& item = h.k.item();
        q.Edit();
        item.controlePatrimonial = 1;
        item.operacao = 'T';
        q.FieldByName("GERAR_CIAP_BEM").SetAsFloat(1);
        q.FieldByName("NUMERO_PARCELA_CIAP_BEM").SetAsFloat(47);
        q.FieldByName("VALOR_BASE_CIAP_BEM").SetAsFloat(500);
        q.FieldByName("VALOR_ORIGINAL_CIAP_BEM").SetAsFloat(500);
        h.k.c.agente.expectMessage(ui::mtError,
                                   "O Valor Original do CIAP tem que ser maior que o Valor Base do Ciap, pois a Quantidade de "
                                   "Parcelas é menor que 48. Por Favor Verifique!",
                                   {mrOk}, mrOk);
        EXPECT_THROW(q.Post(), ui::EAbort);
        // Read before Cancel: the refusal zeroes the field in the row still being edited, and
        // cancelling would bring the stored value back.
        EXPECT_EQ(q.FieldByName("VALOR_ORIGINAL_CIAP_BEM").AsFloat(), 0);
        q.Cancel();
        // A validator answering False stops the save without a message of the header's.
        for (const char* v : {"validaCfopEntrada", "validaSituacaoTributariaIcms", "validaCstPessoaFisica"}) {
            SCOPED_TRACE(v);
            // Assigning replaces the whole set of answers, so on each pass a single validator says
            // False and the one from the pass before no longer does.
            item.respostas = {{v, false}};
            q.Edit();
            // A harmless change, so that the validator's answer is the one reason left to refuse
            // the post. No message is scripted for it.
            q.FieldByName("DETALHES").SetAsString("x");
            EXPECT_THROW(q.Post(), ui::EAbort);
            q.Cancel();
        }
    });
    EXPECT_TRUE(h.k.c.agente.done());
}

TEST(InvoicesCabecalhoItensChecagem, ANewCfopRecomputesTheDiefOperationUnlessTheUserChangedIt) {
    Checagem h;
    // The two columns get different codes so that the result tells which one was used: '57' on the
    // item can only come from OPERACAO_ST_DIEF_SEM.
    h.k.s().execute("UPDATE KORVA_MAT.NATUREZA_OPERACAO SET OPERACAO_ST_DIEF = '07', OPERACAO_ST_DIEF_SEM = '57'"
                    " WHERE CODIGO_NATUREZA_OPERACAO = 2102");
    h.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        data::Query& q = f.Q_Item_Entrada();
        q.Edit();
        q.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsFloat(2102);
        q.Post();
        EXPECT_EQ(q.FieldByName("OPERACAO_ST_DIEF").AsString(), "57");
        q.Edit();
        // CFOP and operation change in the same edit. The new CFOP alone would recompute the
        // operation, but a value typed along with it must win.
        q.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsFloat(1102);
        q.FieldByName("OPERACAO_ST_DIEF").SetAsString("99");
        q.Post();
        EXPECT_EQ(q.FieldByName("OPERACAO_ST_DIEF").AsString(), "99") << "the user's choice stays";
    });
    EXPECT_TRUE(h.k.c.erros.empty()) << h.k.c.erros.front();
}

TEST(InvoicesCabecalhoItensChecagem, DuringTheMultiCteImportEachMarkedCheckRaisesTheImportsText) {
    Checagem h;
    h.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        data::Query& q = f.Q_Item_Entrada();
        // The function returns a reference to a flag shared by the whole process. It is set after
        // the header is open, so the opening itself runs in normal mode.
        invoices::ModoImportacaoMultiCTe() = true;
        // Clears the flag when the lambda is left, by an exception too. Left on, it would make the
        // checks of later tests raise instead of asking.
        struct Baixa {
            ~Baixa() { invoices::ModoImportacaoMultiCTe() = false; }
        } baixa;
        // Each entry breaks one check on an otherwise valid item. The last two, zero quantity and
        // negative unit price, have no row in ChecksTable.
        const std::function<void(data::Query&)> marcadas[] = {
            [](data::Query& d) { d.FieldByName("ICMS_DIFERIDO").SetAsFloat(101); },
            [](data::Query& d) { d.FieldByName("UF_DESEMBARACO").SetAsString("EX"); },
            [](data::Query& d) { d.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("999"); },
            [](data::Query& d) { d.FieldByName("QUANTIDADE_UND").SetAsFloat(0); },
            [](data::Query& d) { d.FieldByName("VALOR_UNITARIO").SetAsFloat(-1); },
        };
        h.k.item().respostas = {{"validaCfopEntrada", false}};  // skipped during the import
        for (const auto& marca : marcadas) {
            q.Edit();
            marca(q);
            try {
                // No message is scripted here: in this mode the refusal arrives as a runtime_error
                // carrying the import's text, not as a dialog followed by EAbort.
                q.Post();
                ADD_FAILURE() << "posted";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Multi CTe importado com inconsistências.");
            }
            // Restores the stored values, so that the next entry is the only thing wrong with the
            // item.
            q.Cancel();
        }
    });
    EXPECT_TRUE(h.k.c.agente.done());
}

}  // namespace

namespace {

// The model is looked up under the item's brand, bound: an item without a brand finds no model.
TEST(InvoicesCabecalhoItensChecagem, TheAssetModelIsLookedUpUnderTheItemsBrand) {
    Checagem h;
    h.k.s().execute("INSERT INTO KORVA_FIS.MARCA_BEM (ID_MARCA_BEM, CODIGO_MARCA_BEM, DESCRICAO) VALUES (5, 50, 'MARCA')");
    // Two models share code 70, one under brand 5 and one under brand 6. A lookup by code alone
    // could return 8; with brand code 50, which is ID 5, it must return 7.
    h.k.s().execute("INSERT INTO KORVA_FIS.MODELO_BEM (ID_MODELO_BEM, ID_MARCA_BEM, CODIGO_MODELO_BEM, DESCRICAO) VALUES"
                    " (7, 5, 70, 'MODELO'), (8, 6, 70, 'OUTRA MARCA')");
    h.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        data::Query& q = f.Q_Item_Entrada();
        q.Edit();
        q.FieldByName("CODIGO_MARCA_BEM").SetAsFloat(50);
        q.FieldByName("CODIGO_MODELO_BEM").SetAsFloat(70);
        q.Post();
        EXPECT_EQ(q.FieldByName("ID_MARCA_BEM").AsFloat(), 5);
        EXPECT_EQ(q.FieldByName("ID_MODELO_BEM").AsFloat(), 7);
        q.Edit();
        // Brand code and brand ID are both cleared while model code 70 stays on the item. The
        // model ID found earlier must not survive, so it has to end as null and not as 7.
        q.FieldByName("CODIGO_MARCA_BEM").Clear();
        q.FieldByName("ID_MARCA_BEM").Clear();
        q.Post();
        EXPECT_TRUE(q.FieldByName("ID_MODELO_BEM").IsNull());
    });
    EXPECT_TRUE(h.k.c.erros.empty()) << h.k.c.erros.front();
}

}  // namespace

namespace {

// Return invoice 23 of a category that asks for occurrence bulletins, with two bulletins linked to it
// as the header links them (9100 returning material 2, 9101 returning material 1 in a loose shipment)
// and one of another invoice (9102, material 3).
void boletinsDaDevolucao(CenarioItens& k) {
    k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITAR_BOLETIM_OCORRENCIA = 1, IMPRIME_NOTA_DEVOLUCAO = 0"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CHAVE_ACESSO_NFE = NULL, ID_MODELO_DOCUMENTO_EFD = 1"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = 23");
    // Bulletins list products while the item holds a material, so the two meet through this table:
    // product 901 is material 1, 902 is material 2 and 903 is material 3.
    k.s().execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO) VALUES (901, 1, 'SAL'),"
                  " (902, 2, 'EMBALAGEM'), (903, 3, 'CORDA')");
    k.s().execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, OPERACAO,"
                  " CODIGO_CLIENTE, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA) VALUES (9100, 9100, 'P', 501, 1, 23),"
                  " (9101, 9101, 'P', 501, 1, 23), (9102, 9102, 'P', 501, 1, 5)");
    k.s().execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_PRODUTO, QUANTIDADE)"
                  " VALUES (9100, 902, 1), (9101, 901, 1), (9102, 903, 1)");
    // Bulletin 9102 also has a loose order item ('L'), but it belongs to invoice 5. It would show
    // up in the box rule if the orders were not limited to the invoice's own bulletins.
    k.s().execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO, MODO_EMBARQUE)"
                  " VALUES (1, 9100, 902, 'C'), (2, 9101, 901, 'L'), (3, 9102, 903, 'L')");
    // The zero in QUANTIDADE_CAIXA is what the box rule refuses; the test on materials posts the
    // same item with that rule out of play.
    k.insereItem(901, 23,
                 {{"QUANTIDADE_UND", 2}, {"QUANTIDADE_CONVERSAO", 2}, {"VALOR_TOTAL", 0}, {"VALOR_MERCADORIA", 0},
                  {"VALOR_UNITARIO", 1}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"CODIGO_NATUREZA_OPERACAO", 1102},
                  {"QUANTIDADE_CAIXA", 0}});
}

TEST(InvoicesCabecalhoItensChecagem, AReturnItemMustBeAMaterialOfTheInvoicesBulletins) {
    CenarioItens k;
    boletinsDaDevolucao(k);
    k.altera(23, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        ASSERT_EQ(f.solicita_boletim_ocorrencia(), 1);
        data::Query& q = f.Q_Item_Entrada();
        ASSERT_EQ(q.RecordCount(), 1);
        // Material 1 comes from bulletin 9101 and material 2 from 9100, so both bulletins of the
        // invoice must count and not just the first one found.
        for (double material : {1.0, 2.0}) {
            q.Edit();
            q.FieldByName("CODIGO_MATERIAL").SetAsFloat(material);
            q.Post();
            EXPECT_EQ(q.State(), data::DataSetState::Browse) << material;
        }
        q.Edit();
        q.FieldByName("CODIGO_MATERIAL").SetAsFloat(3);
        k.c.agente.expectMessage(ui::mtError, "O Material deverá pertencer ao Boletim de Ocorrência selecionado! ", {mrOk}, mrOk);
        EXPECT_THROW(q.Post(), ui::EAbort) << "material 3 is returned by another invoice's bulletin";
        EXPECT_EQ(q.State(), data::DataSetState::Edit);
        q.Cancel();
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// With the auxiliary quantity asked, the box rule holds only when one of the invoice's bulletins
// returns items of a loose shipment.
TEST(InvoicesCabecalhoItensChecagem, TheBoxRuleReadsTheOrderItemsOfTheInvoicesBulletins) {
    for (bool solta : {true, false}) {
        SCOPED_TRACE(solta);
        CenarioItens k;
        boletinsDaDevolucao(k);
        // Takes away the invoice's only loose order item. Bulletin 9102 keeps its own, and the
        // item must still be stored.
        if (!solta) k.s().execute("UPDATE KORVA_VEN.ITEM_PEDIDO SET MODO_EMBARQUE = 'C' WHERE SEQUENCIAL_PEDIDO = 9101");
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_QUANTIDADE_CAIXA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
        k.altera(23, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            abreItens(f);
            ASSERT_EQ(f.utilizaQuantidadeCaixa, 1);
            // Set through the returned reference once the header is open; the box rule needs it
            // along with the category's UTILIZA_QUANTIDADE_CAIXA.
            f.vInformarQtdeAuxMovEstoque() = 1;
            data::Query& q = f.Q_Item_Entrada();
            q.Edit();
            q.FieldByName("DETALHES").SetAsString("x");
            if (solta) {
                k.c.agente.expectMessage(ui::mtError,
                                         "Não é permitido informar \"Quantidade Caixas / Peças\" igual a zero se o Motivo da "
                                         "Devolução informado neste Item do B.O. não estiver configurado como Quebra de Peso! ",
                                         {mrOk}, mrOk);
                EXPECT_THROW(q.Post(), ui::EAbort);
                q.Cancel();
            } else {
                q.Post();
                EXPECT_EQ(q.State(), data::DataSetState::Browse);
            }
            // Two in both passes: the query selects by the invoice's bulletins and not by shipment
            // mode, and the order item of 9102 stays out.
            EXPECT_EQ(f.Q_ItemPedidoBO.RecordCount(), 2) << "the order items of bulletins 9100 and 9101";
        });
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}

}  // namespace

namespace {

// During the unattended Multi CT-e import a batch item whose quantity differs from its batches is
// stored, and the divergence is written into the freight document the list stands on.
TEST(InvoicesCabecalhoItensChecagem, TheMultiCteImportLogsABatchDivergenceAndStoresTheItem) {
    Checagem h;
    auto& lista = *h.k.lista;
    // Selecting this tab gives an active Multi CT-e query standing on a document. Its protocol is
    // copied now, to find the log afterwards, and the list goes back to the invoices tab before
    // the header is opened.
    lista.pgPrincipal->SelectTab(lista.tsMultiCte);
    ASSERT_TRUE(lista.Q_MultiCTE.Active());
    ASSERT_FALSE(lista.Q_MultiCTE.IsEmpty());
    const std::string protocolo = lista.Q_MultiCTE.FieldByName("PROTOCOLO_INTEGRACAO").AsString();
    lista.pgPrincipal->SelectTab(lista.tsNotasEntrada);
    // Makes material 1 one that is kept in batches, so that the item's quantity is compared with
    // its batch total.
    h.k.s().execute("UPDATE KORVA_MAT.MATERIAL SET UTILIZA_LOTE_VALIDADE = 'S' WHERE CODIGO_MATERIAL = 1");
    h.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        data::Query& lote = h.k.item().Consulta("Q_TotalLote");
        lote.DatabaseName = "Data_Base";
        // Stands in for the batch total: 5 against the item's quantity of 2, so the two diverge.
        // The parameter stays in the text so that it can still be bound, and a null item key would
        // give no row.
        lote.SQL().SetText("SELECT 5 QUANTIDADE FROM DUAL WHERE :SEQUENCIAL_ITEM_ENTRADA IS NOT NULL");
        data::Query& q = f.Q_Item_Entrada();
        invoices::ModoImportacaoMultiCTe() = true;
        struct Baixa {
            ~Baixa() { invoices::ModoImportacaoMultiCTe() = false; }
        } baixa;
        q.Edit();
        q.FieldByName("DETALHES").SetAsString("x");
        // Unlike the marked checks, which raise in this mode, a batch divergence must let Post
        // finish.
        q.Post();
        EXPECT_EQ(q.State(), data::DataSetState::Browse);
    });
    // The log is looked up by the protocol of the document the list stood on, which shows that the
    // text went to that one.
    EXPECT_EQ(h.k.s().scalar("SELECT CTE_LOG_ERROS FROM KORVA_VEN.ITEM_MULTICTE WHERE PROTOCOLO_INTEGRACAO = :P", {{"P", protocolo}})
                  .asString(),
              "Multi CTe importado com inconsistências.");
    EXPECT_TRUE(h.k.c.erros.empty()) << h.k.c.erros.front();
}

}  // namespace
