// The checks an item passes before it is stored through the header, and the Multi CT-e rule that makes
// them raise instead of asking.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>

#include "platform/ui/Actions.h"
#include "tests/invoices/CenarioItensCabecalho.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "invoices/rules/TelaMapeamentoXml.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrNo;
using ui::mrOk;

namespace {

using teste_digitacao::escreve;

void abreItens(TF_Nota_Entrada_Detalhe_Novo& f) {
    ui::user::tab(f, "TabSheetItens");
}

// What a clerk does on the item form.
using Digitacao = std::function<void(ui::Form&)>;

// A stored item 901 of Brazilian invoice 1, of a category that moves stock, that passes every check of
// its form and of the header: its CFOP's credit base and kind, ICMS 12 % on CST 000, IPI and PIS/COFINS
// codes that levy nothing. Each case opens it from the header, changes it and presses "Grava".
struct Checagem {
    CenarioItensReais k;
    Checagem() {
        k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        k.cadastrosFiscais();
        k.insereItem(901, 1, DadosItens::tributacaoQuePassa());
    }
    // On the shown header: "Modifica" on the item; in the item form the clerk passes through the
    // material, types quantity 2 at 5, does what the case says, presses "Grava" and leaves with "Sair".
    void modifica(TF_Nota_Entrada_Detalhe_Novo& f, const Digitacao& digita, const std::function<void()>& aposGravar = {}) {
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
            teste_digitacao::entra(d, "DBEdit1");
            ui::user::key(d, "Tab");
            escreve(d, "DBEdit13", "2");
            escreve(d, "DBEdit3", "5");
            digita(d);
            ui::user::press(d, "B_Grava");
            if (aposGravar) aposGravar();
            ui::user::press(d, "B_Sair");
        });
        abreItens(f);
        ui::user::pick(f, "grdItens", 1);
        ui::user::press(f, "b_modifica_item");
    }
    std::string gravado(const char* coluna) {
        return k.s().scalar(std::string("SELECT ") + coluna + " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 901")
            .asString();
    }
};

// An asset's item form, closed with no units spread over cost objects: the clerk goes on.
void somaDosObjetos(DadosItens& k) {
    k.c.agente.expectMessage(ui::mtConfirmation,
                             "A soma das quantidades informada na aba Patrimônio->Localização->Objeto Custo deverá ser igual a "
                             "quantidade Compra do Item da Nota! Deseja continuar?",
                             {ui::mrYes, mrNo}, ui::mrYes);
}

// A stored item of the same invoice for the unattended import's posts, over the item form the module
// registers (never shown: no clerk types an imported item), with the codes that pass its checks.
struct ChecagemDaImportacao {
    CenarioItensReais k;
    ChecagemDaImportacao() {
        k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        k.cadastrosFiscais();
        std::map<std::string, db::Value> item = DadosItens::tributacaoQuePassa();
        for (const auto& [coluna, valor] : std::map<std::string, db::Value>{{"QUANTIDADE_UND", 2},
                                                                           {"QUANTIDADE_CONVERSAO", 2},
                                                                           {"VALOR_TOTAL", 0},
                                                                           {"VALOR_MERCADORIA", 0},
                                                                           {"VALOR_UNITARIO", 1},
                                                                           {"CODIGO_SITUACAO_TRIBUTARIA", "000"},
                                                                           {"CODIGO_NATUREZA_OPERACAO", 1102}})
            item[coluna] = valor;
        k.insereItem(901, 1, item);
    }
};

struct Caso {
    const char* nome;
    Digitacao digita;
    const char* mensagem;  // nullptr: the item is stored
    ui::DialogKind tipo;
    // What the item holds in the database afterwards: the column and its value.
    const char* coluna;
    const char* valor;
    // The category's set-up the case needs, as SQL; nullptr: none.
    const char* categoria = nullptr;
};

TEST(InvoicesCabecalhoItensChecagem, ChecksTable) {
    const auto cst = [](const char* codigo) { return [codigo](ui::Form& d) { escreve(d, "DBEdit20", codigo); }; };
    const auto diferido = [](const char* percentual) {
        return [percentual](ui::Form& d) {
            escreve(d, "DBEdit20", "051");
            escreve(d, "edtIcmsDiferido", percentual);
        };
    };
    const Caso casos[] = {
        {"deferral 100", diferido("100"), nullptr, ui::mtCustom, "ICMS_DIFERIDO", "100"},
        {"deferral over 100", diferido("100,01"),
         "Atenção! O Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!", ui::mtError, "ICMS_DIFERIDO", ""},
        {"deferral below 0", diferido("-0,01"),
         "Atenção! O Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor verifique!", ui::mtError,
         "ICMS_DIFERIDO", ""},
        {"CST with reduction and none typed", cst("020"),
         "Atenção! Para CST de ICMS que utilize Redução da Base de Cálculo, é necessário informar a Aliquota de Redução.",
         ui::mtError, "CODIGO_SITUACAO_TRIBUTARIA", "000"},
        {"ST CST without base", cst("010"), "Informe Base Calculo ICMS ST ", ui::mtError, "CODIGO_SITUACAO_TRIBUTARIA", "000"},
        {"retained ST format 2 without its base",
         [](ui::Form& d) {
             escreve(d, "DBLCBFormatoICMSST", "APURADO NA ENTRADA");
             escreve(d, "DbEdtValorSAproveitamentoICMSST", "9");
         },
         "Quando ICMS ST Sem Aproveitamento de Crédito e Formato ICMS/ST Apurado no Momento da Entrada no Estabecimento, é "
         "Obrigatório Informar Base de Calculo, Aliquota e Valor!",
         ui::mtError, "FORMATO_ICMS_ST_RETIDO", ""},
        {"clearance abroad", [](ui::Form& d) { escreve(d, "DBEdit66", "EX"); }, "UF do desembaraço deve ser diferente de EX!",
         ui::mtWarning, "UF_DESEMBARACO", "",
         "UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Checagem h;
        if (c.categoria) h.k.s().execute(c.categoria);
        h.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            const Digitacao digita = [&](ui::Form& d) {
                c.digita(d);
                if (c.mensagem) h.k.c.agente.expectMessage(c.tipo, c.mensagem, {mrOk}, mrOk);
            };
            h.modifica(f, digita, [&] {
                EXPECT_TRUE(h.k.c.agente.done()) << testing::PrintToString(h.k.c.agente.pending());
                EXPECT_EQ(f.Q_Item_Entrada().State(), c.mensagem ? data::DataSetState::Edit : data::DataSetState::Browse)
                    << "a refused item stays in the item form";
                if (c.mensagem)
                    h.k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                               {ui::mrYes, mrNo, ui::mrCancel}, mrNo);
            });
        });
        EXPECT_TRUE(h.k.c.agente.done()) << testing::PrintToString(h.k.c.agente.pending())
                                         << testing::PrintToString(h.k.c.agente.failures());
        EXPECT_TRUE(h.k.c.erros.empty()) << h.k.c.erros.front();
        EXPECT_EQ(h.gravado(c.coluna), c.valor);
    }
}

// The stock room of a new item is typed only there: one where the material is deactivated, or one that
// holds no such material, is refused as the clerk leaves it.
TEST(InvoicesCabecalhoItensChecagem, TheStockRoomOfANewItemMustHoldItsMaterial) {
    const std::pair<const char*, const char*> casos[] = {
        {"2", "Operação não permitida! Almoxarifado 2 desativado para o Material 1! Verifique o cadastro de Materiais!"},
        {"7", "ATENÇÃO: O almoxarifado 7 não pertence a empresa 1, ou não pertence ao material 1! Por favor, verifique! "},
    };
    for (const auto& [almoxarifado, mensagem] : casos) {
        SCOPED_TRACE(almoxarifado);
        Checagem h;
        // Invoice 1 is an interstate purchase: its items carry an interstate CFOP.
        h.k.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET CODIGO_NATUREZA_OPERACAO = 2102");
        h.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            h.k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
                escreve(d, "DBEdit1", "1");
                h.k.c.agente.expectMessage(ui::mtError, mensagem, {mrOk}, mrOk);
                EXPECT_FALSE(escreve(d, "DBEdit11", almoxarifado)) << "the focus stays on the stock room";
                EXPECT_TRUE(h.k.c.agente.done()) << testing::PrintToString(h.k.c.agente.pending());
                EXPECT_TRUE(escreve(d, "DBEdit11", "1"));
                h.k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                           {ui::mrYes, mrNo, ui::mrCancel}, mrNo);
                ui::user::press(d, "B_Sair");
            });
            abreItens(f);
            ui::user::press(f, "b_add_item");
        });
        EXPECT_TRUE(h.k.c.agente.done()) << testing::PrintToString(h.k.c.agente.pending())
                                         << testing::PrintToString(h.k.c.agente.failures());
        EXPECT_TRUE(h.k.c.erros.empty()) << h.k.c.erros.front();
    }
}

// The header's CIAP check on an asset of a category that transfers them: the refusal clears the original
// value typed; 48 instalments take any.
TEST(InvoicesCabecalhoItensChecagem, TheCiapRefusalClearsTheOriginalValue) {
    for (const char* parcelas : {"47", "48"}) {
        SCOPED_TRACE(parcelas);
        Checagem h;
        h.k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'T'"
                        " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        const bool recusa = std::string(parcelas) == "47";
        h.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            h.modifica(
                f,
                [&](ui::Form& d) {
                    teste_digitacao::clica(d, "cbGerarCIAP");
                    escreve(d, "cbNumeroParcela", parcelas);
                    escreve(d, "DBValorCredito", "1");
                    // 48 instalments take the credit as the original value, its edit closed.
                    if (recusa) escreve(d, "DBValorOriginal", "1");
                    teste_digitacao::clica(d, "bGerarParcelas");
                    if (recusa)
                        h.k.c.agente.expectMessage(ui::mtError,
                                                   "O Valor Original do CIAP tem que ser maior que o Valor Base do Ciap, pois a "
                                                   "Quantidade de Parcelas é menor que 48. Por Favor Verifique!",
                                                   {mrOk}, mrOk);
                },
                [&] {
                    EXPECT_TRUE(h.k.c.agente.done()) << testing::PrintToString(h.k.c.agente.pending());
                    EXPECT_EQ(f.Q_Item_Entrada().FieldByName("VALOR_ORIGINAL_CIAP_BEM").AsFloat(), recusa ? 0 : 1);
                    EXPECT_EQ(f.Q_Item_Entrada().State(), recusa ? data::DataSetState::Edit : data::DataSetState::Browse);
                    somaDosObjetos(h.k);
                    if (recusa)
                        h.k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                                   {ui::mrYes, mrNo, ui::mrCancel}, mrNo);
                });
        });
        EXPECT_TRUE(h.k.c.agente.done()) << testing::PrintToString(h.k.c.agente.pending())
                                         << testing::PrintToString(h.k.c.agente.failures());
        EXPECT_TRUE(h.k.c.erros.empty()) << h.k.c.erros.front();
        if (!recusa) {
            EXPECT_EQ(h.gravado("VALOR_ORIGINAL_CIAP_BEM"), "1");
        }
    }
}

// The item form's validators the header asks before the save: each refusal stops it with the
// validator's own message, shown at the field's exit and again at "Grava".
TEST(InvoicesCabecalhoItensChecagem, TheValidatorsStopTheSave) {
    struct CasoValidador {
        const char* nome;
        Digitacao digita;
        std::vector<std::string> naSaida, naGravacao;
    };
    const std::string pessoaFisica =
        "Situação Tributária 70 de Pis/Cofins não permitida para pessoa física!\r"
        "Verifique o parâmetro \"Permite Lançamento para Pessoa Fisica\" no cadastro de Situação Tributária de Pis/Cofins.";
    const CasoValidador casos[] = {
        {"a CFOP of exit", [](ui::Form& d) { escreve(d, "DBEdit18", "5102"); },
         {"O CFOP informado não é de Entrada! Por favor, verifique! "}, {"O CFOP informado não é de Entrada! Por favor, verifique! "}},
        {"an unknown ICMS code", [](ui::Form& d) { escreve(d, "DBEdit20", "999"); },
         {"Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!"},
         {"Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!",
          "Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!"}},
        {"a PIS/COFINS code a person may not take", [](ui::Form&) {}, {}, {pessoaFisica}},
    };
    for (const CasoValidador& c : casos) {
        SCOPED_TRACE(c.nome);
        Checagem h;
        if (c.naGravacao.front() == pessoaFisica) {
            h.k.s().execute("UPDATE KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SET PERMITE_PESSOA_FISICA = 0"
                            " WHERE CODIGO_SITUACAO_PIS_COFINS = '70'");
            h.k.s().execute("UPDATE KORVA_VEN.ENTIDADE SET TIPO_ENTIDADE = 'F' WHERE ID_ENTIDADE = (SELECT F.ID_ENTIDADE FROM"
                            " KORVA_MAT.FORNECEDOR F, KORVA_MAT.NOTA_ENTRADA N WHERE F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
                            " AND N.SEQUENCIAL_NOTA_ENTRADA = 1)");
        }
        h.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            h.modifica(
                f,
                [&](ui::Form& d) {
                    for (const std::string& m : c.naSaida) h.k.c.agente.expectMessage(ui::mtError, m, {mrOk}, mrOk);
                    c.digita(d);
                    EXPECT_TRUE(h.k.c.agente.done()) << testing::PrintToString(h.k.c.agente.pending());
                    for (const std::string& m : c.naGravacao)
                        if (m == pessoaFisica)
                            h.k.c.agente.expectMessage(ui::mtWarning, m, {mrOk}, mrOk, "..:: Atenção ::..");
                        else
                            h.k.c.agente.expectMessage(ui::mtError, m, {mrOk}, mrOk);
                },
                [&] {
                    EXPECT_TRUE(h.k.c.agente.done()) << testing::PrintToString(h.k.c.agente.pending());
                    EXPECT_EQ(f.Q_Item_Entrada().State(), data::DataSetState::Edit) << "the item stays in the item form";
                    h.k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                               {ui::mrYes, mrNo, ui::mrCancel}, mrNo);
                });
        });
        EXPECT_TRUE(h.k.c.agente.done()) << testing::PrintToString(h.k.c.agente.pending())
                                         << testing::PrintToString(h.k.c.agente.failures());
        EXPECT_EQ(h.gravado("QUANTIDADE_CONVERSAO"), "2") << "the stored item as it was";
        EXPECT_EQ(h.gravado("VALOR_UNITARIO"), "1");
    }
}

TEST(InvoicesCabecalhoItensChecagem, ANewCfopRecomputesTheDiefOperationUnlessTheUserChangedIt) {
    Checagem h;
    h.k.s().execute("UPDATE KORVA_MAT.NATUREZA_OPERACAO SET OPERACAO_ST_DIEF = '07', OPERACAO_ST_DIEF_SEM = '57'"
                    " WHERE CODIGO_NATUREZA_OPERACAO = 2102");
    h.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        h.modifica(f, [](ui::Form& d) { escreve(d, "DBEdit18", "2102"); });
        EXPECT_EQ(h.gravado("OPERACAO_ST_DIEF"), "57");
        // No control of the item form types the DIEF operation: the choice is written into the item
        // query and posted as the header's other writers of the item do.
        data::Query& q = f.Q_Item_Entrada();
        q.Edit();
        q.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsFloat(1102);
        q.FieldByName("OPERACAO_ST_DIEF").SetAsString("99");
        q.Post();
        EXPECT_EQ(q.FieldByName("OPERACAO_ST_DIEF").AsString(), "99") << "the user's choice stays";
    });
    EXPECT_TRUE(h.k.c.agente.done()) << testing::PrintToString(h.k.c.agente.failures());
    EXPECT_TRUE(h.k.c.erros.empty()) << h.k.c.erros.front();
}

// The unattended Multi CT-e import posts the header's items with no clerk and no item form shown: the
// test posts them as the import does, over the item form the module registers. Each check the import
// marks raises the import's text instead of its message. An unregistered ICMS code never reaches the
// header's own code check: the item form's code check refuses it first with its own message. Nothing of
// a refused item is stored.
TEST(InvoicesCabecalhoItensChecagem, DuringTheMultiCteImportEachMarkedCheckRaisesTheImportsText) {
    struct Marca {
        const char* nome;
        std::function<void(data::Query&)> marca;
        // The item form's own message that stops the post; nullptr: the import's text is raised.
        const char* mensagem;
        // What the stored item still holds: the column and its value.
        const char* coluna;
        const char* valor;
        // The invoice as the import stored it, as SQL; nullptr: as the scene leaves it.
        const char* nota = nullptr;
    };
    const Marca marcas[] = {
        {"deferral over 100", [](data::Query& d) { d.FieldByName("ICMS_DIFERIDO").SetAsFloat(101); }, nullptr, "ICMS_DIFERIDO", ""},
        {"clearance abroad", [](data::Query& d) { d.FieldByName("UF_DESEMBARACO").SetAsString("EX"); }, nullptr, "UF_DESEMBARACO",
         ""},
        {"unregistered ICMS code", [](data::Query& d) { d.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("999"); },
         "Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!", "CODIGO_SITUACAO_TRIBUTARIA", "000"},
        {"ICMS code with reduction and none given",
         [](data::Query& d) { d.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("020"); }, nullptr,
         "CODIGO_SITUACAO_TRIBUTARIA", "000"},
        {"no stock quantity", [](data::Query& d) { d.FieldByName("QUANTIDADE_UND").SetAsFloat(0); }, nullptr, "QUANTIDADE_UND", "2"},
        // The invoice's discount is above its products: the item's share of it leaves its unit cost,
        // as the item form works it out, below zero.
        {"negative unit cost", [](data::Query& d) { d.FieldByName("VALOR_MERCADORIA").SetAsFloat(2); }, nullptr, "VALOR_MERCADORIA",
         "0", "UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 2, DESCONTOS = 5 WHERE SEQUENCIAL_NOTA_ENTRADA = 1"},
    };
    for (const Marca& m : marcas) {
        SCOPED_TRACE(m.nome);
        ChecagemDaImportacao h;
        if (m.nota) h.k.s().execute(m.nota);
        h.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            abreItens(f);
            data::Query& q = f.Q_Item_Entrada();
            invoices::ModoImportacaoMultiCTe() = true;
            struct Baixa {
                ~Baixa() { invoices::ModoImportacaoMultiCTe() = false; }
            } baixa;
            q.Edit();
            m.marca(q);
            if (m.mensagem) h.k.c.agente.expectMessage(ui::mtError, m.mensagem, {mrOk}, mrOk);
            try {
                q.Post();
                ADD_FAILURE() << "posted";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(m.mensagem, nullptr) << "raised " << e.what();
                EXPECT_STREQ(e.what(), "Multi CTe importado com inconsistências.");
            } catch (const ui::EAbort&) {
                EXPECT_NE(m.mensagem, nullptr) << "stopped without the import's text";
            }
            EXPECT_TRUE(h.k.c.agente.done()) << testing::PrintToString(h.k.c.agente.pending());
            q.Cancel();
        });
        EXPECT_TRUE(h.k.c.agente.done()) << testing::PrintToString(h.k.c.agente.failures());
        EXPECT_TRUE(h.k.c.erros.empty()) << h.k.c.erros.front();
        EXPECT_EQ(h.k.s().scalar(std::string("SELECT ") + m.coluna + " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 901")
                      .asString(),
                  m.valor)
            << "nothing of the refused item is stored";
    }
}

}  // namespace

namespace {

// The model is looked up under the item's brand, bound: an item without a brand finds no model.
TEST(InvoicesCabecalhoItensChecagem, TheAssetModelIsLookedUpUnderTheItemsBrand) {
    Checagem h;
    h.k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A'"
                    " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    h.k.s().execute("INSERT INTO KORVA_FIS.MARCA_BEM (ID_MARCA_BEM, CODIGO_MARCA_BEM, DESCRICAO) VALUES (5, 50, 'MARCA')");
    h.k.s().execute("INSERT INTO KORVA_FIS.MODELO_BEM (ID_MODELO_BEM, ID_MARCA_BEM, CODIGO_MODELO_BEM, DESCRICAO) VALUES"
                    " (7, 5, 70, 'MODELO'), (8, 6, 70, 'OUTRA MARCA')");
    h.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        h.modifica(
            f,
            [](ui::Form& d) {
                escreve(d, "DBEdit25", "50");
                escreve(d, "DBEdit24", "70");
            },
            [&] { somaDosObjetos(h.k); });
        EXPECT_EQ(h.gravado("ID_MARCA_BEM"), "5");
        EXPECT_EQ(h.gravado("ID_MODELO_BEM"), "7");
        h.modifica(f, [](ui::Form& d) { escreve(d, "DBEdit25", ""); }, [&] { somaDosObjetos(h.k); });
        EXPECT_EQ(h.gravado("ID_MARCA_BEM"), "");
        EXPECT_EQ(h.gravado("ID_MODELO_BEM"), "") << "no model without a brand";
    });
    EXPECT_TRUE(h.k.c.agente.done()) << testing::PrintToString(h.k.c.agente.failures());
    EXPECT_TRUE(h.k.c.erros.empty()) << h.k.c.erros.front();
}

}  // namespace

namespace {

// Return invoice 23 of a category that asks for occurrence bulletins, with two bulletins linked to it
// as the header links them (9100 returning material 2, 9101 returning material 1 in a loose shipment)
// and one of another invoice (9102, material 3).
void boletinsDaDevolucao(DadosItens& k) {
    k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
    k.cadastrosFiscais();
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITAR_BOLETIM_OCORRENCIA = 1, IMPRIME_NOTA_DEVOLUCAO = 0, ESTOQUE = 1"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CHAVE_ACESSO_NFE = NULL, ID_MODELO_DOCUMENTO_EFD = 1"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = 23");
    k.s().execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO) VALUES (901, 1, 'SAL'),"
                  " (902, 2, 'EMBALAGEM'), (903, 3, 'CORDA')");
    k.s().execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, OPERACAO,"
                  " CODIGO_CLIENTE, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA) VALUES (9100, 9100, 'P', 501, 1, 23),"
                  " (9101, 9101, 'P', 501, 1, 23), (9102, 9102, 'P', 501, 1, 5)");
    k.s().execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_PRODUTO, QUANTIDADE)"
                  " VALUES (9100, 902, 1), (9101, 901, 1), (9102, 903, 1)");
    k.s().execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO, MODO_EMBARQUE)"
                  " VALUES (1, 9100, 902, 'C'), (2, 9101, 901, 'L'), (3, 9102, 903, 'L')");
    k.insereItem(901, 23,
                 {{"QUANTIDADE_UND", 2}, {"QUANTIDADE_CONVERSAO", 2}, {"VALOR_TOTAL", 0}, {"VALOR_MERCADORIA", 0},
                  {"VALOR_UNITARIO", 1}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"CODIGO_NATUREZA_OPERACAO", 1102},
                  {"QUANTIDADE_CAIXA", 0}});
}

// The clerk adds an item of the material to return invoice 23: "Adiciona" on the header, the material,
// quantity 1 at 1 and its taxes typed (CFOP 1102, deferred ICMS, IPI and PIS/COFINS levying nothing),
// "Grava", "Sair".
void adicionaDevolvido(DadosItens& k, TF_Nota_Entrada_Detalhe_Novo& f, const char* material, const std::string& recusa) {
    k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
        escreve(d, "DBEdit1", material);
        escreve(d, "DBEdit13", "1");
        escreve(d, "DBEdit3", "1");
        for (const auto& [controle, texto] : {std::pair{"DBEdit18", "1102"}, {"DBEdit20", "051"}, {"DBEdit38", "03"},
                                               {"DBEdit49", "1"}, {"DBEdit50", "101"}, {"DBEdit51", "70"}})
            escreve(d, controle, texto);
        if (!recusa.empty()) k.c.agente.expectMessage(ui::mtError, recusa, {mrOk}, mrOk);
        ui::user::press(d, "B_Grava");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        if (!recusa.empty())
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, mrNo, ui::mrCancel}, mrNo);
        ui::user::press(d, "B_Sair");
    });
    abreItens(f);
    ui::user::press(f, "b_add_item");
}

TEST(InvoicesCabecalhoItensChecagem, AReturnItemMustBeAMaterialOfTheInvoicesBulletins) {
    CenarioItensReais k;
    boletinsDaDevolucao(k);
    const auto materiais = [&] {
        return k.s().query("SELECT CODIGO_MATERIAL FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 23"
                           " ORDER BY SEQUENCIAL_ITEM_ENTRADA").rows.size();
    };
    k.altera(23, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        adicionaDevolvido(k, f, "2", "");
        // Material 3 is returned by another invoice's bulletin.
        adicionaDevolvido(k, f, "3", "O Material deverá pertencer ao Boletim de Ocorrência selecionado! ");
    });
    EXPECT_EQ(materiais(), 2u) << "the stored item and material 2's";
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending()) << testing::PrintToString(k.c.agente.failures());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// Under the billing method that asks for the auxiliary stock quantity, the box rule holds only when
// one of the invoice's bulletins returns items of a loose shipment.
TEST(InvoicesCabecalhoItensChecagem, TheBoxRuleReadsTheOrderItemsOfTheInvoicesBulletins) {
    for (bool solta : {true, false}) {
        SCOPED_TRACE(solta);
        CenarioItensReais k;
        boletinsDaDevolucao(k);
        if (!solta) k.s().execute("UPDATE KORVA_VEN.ITEM_PEDIDO SET MODO_EMBARQUE = 'C' WHERE SEQUENCIAL_PEDIDO = 9101");
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_QUANTIDADE_CAIXA = 1, INFORMAR_QTDE_AUX_MOV_ESTOQUE = 1"
                      " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
        // The installation's billing method, read as the list shows.
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_M'");
        k.c.fecha();
        k.lista = k.c.abre();
        k.altera(23, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            adicionaDevolvido(k, f, "2",
                              solta ? "Não é permitido informar \"Quantidade Caixas / Peças\" igual a zero se o Motivo da "
                                      "Devolução informado neste Item do B.O. não estiver configurado como Quebra de Peso! "
                                    : "");
            EXPECT_EQ(f.Q_ItemPedidoBO.RecordCount(), 2) << "the order items of bulletins 9100 and 9101";
        });
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending())
                                       << testing::PrintToString(k.c.agente.failures());
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}

}  // namespace

namespace {

// During the unattended Multi CT-e import a batch item whose quantity differs from its batches is
// stored, and the divergence is written into the freight document the list stands on.
TEST(InvoicesCabecalhoItensChecagem, TheMultiCteImportLogsABatchDivergenceAndStoresTheItem) {
    ChecagemDaImportacao h;
    auto& lista = *h.k.lista;
    ui::user::tab(lista, "tsMultiCte");
    ASSERT_TRUE(lista.Q_MultiCTE.Active());
    ASSERT_FALSE(lista.Q_MultiCTE.IsEmpty());
    const std::string protocolo = lista.Q_MultiCTE.FieldByName("PROTOCOLO_INTEGRACAO").AsString();
    ui::user::tab(lista, "tsNotasEntrada");
    h.k.s().execute("UPDATE KORVA_MAT.MATERIAL SET UTILIZA_LOTE_VALIDADE = 'S' WHERE CODIGO_MATERIAL = 1");
    // Its batches hold 5 units against the item's 2.
    h.k.s().execute("INSERT INTO KORVA_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, QUANTIDADE) VALUES (9011, 901, 5)");
    h.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        data::Query& q = f.Q_Item_Entrada();
        invoices::ModoImportacaoMultiCTe() = true;
        struct Baixa {
            ~Baixa() { invoices::ModoImportacaoMultiCTe() = false; }
        } baixa;
        q.Edit();
        q.FieldByName("DETALHES").SetAsString("x");
        q.Post();
        EXPECT_EQ(q.State(), data::DataSetState::Browse);
    });
    EXPECT_EQ(h.k.s().scalar("SELECT CTE_LOG_ERROS FROM KORVA_VEN.ITEM_MULTICTE WHERE PROTOCOLO_INTEGRACAO = :P", {{"P", protocolo}})
                  .asString(),
              "Multi CTe importado com inconsistências.");
    EXPECT_TRUE(h.k.c.erros.empty()) << h.k.c.erros.front();
}

}  // namespace

