// The item's assets and CIAP as the clerk meets them: the invoice opened in the header, the item opened
// with "Modifica" from the items tab and its asset tab worked: the credit held below the unit value,
// the box of "Gerar CIAP", the instalments and their check, the initial asset code and its clash,
// depreciation, and the instalments' delete inside the caller's transaction.
#include <gtest/gtest.h>

#include "database/Fixture.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/items/engine/FilhosItem.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBText.h"
#include "platform/ui/StdControls.h"
#include "tests/invoices/CenarioItensCabecalho.h"
#include "tests/invoices/DigitacaoAbas.h"

using invoices::TF_Nota_Entrada_Detalhe_Novo;
using teste_digitacao::digita;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;
using Item = invoices::TF_Nota_Entrada_Detalhe_Item_Novo;

namespace {

const char* const kFormItem = "TF_Nota_Entrada_Detalhe_Item_Novo";
constexpr double kItem = 901;
const char* const kLocalizacao =
    "A soma das quantidades informada na aba Patrimônio->Localização->Objeto Custo deverá ser igual a quantidade Compra do "
    "Item da Nota! Deseja continuar?";

// Invoice 1 of the demo company, its category controlling assets by the operation given, with its item
// 901: one chair of unit value 100.
struct CenarioBem : invoices_teste::CenarioItensReais {
    explicit CenarioBem(const char* operacao = "A") : operacao_(operacao) {
        s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        cadastrosFiscais();
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = :O,"
                    " ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
                    {{"O", std::string(operacao)}});
        auto c = tributacaoQuePassa();
        for (const auto& [k, v] : std::map<std::string, db::Value>{
                 {"VALOR_UNITARIO_ITEM", 100}, {"VALOR_UNITARIO", 100}, {"VALOR_TOTAL", 100}, {"VALOR_MERCADORIA", 100},
                 {"QUANTIDADE_UND", 1}, {"QUANTIDADE_CONVERSAO", 1}, {"BASE_CALCULO_ICMS", 100}, {"VALOR_ICMS_NFE", 12},
                 {"QUANTIDADE", 1}, {"CODIGO_NATUREZA_OPERACAO", 2102}, {"CODIGO_UNIDADE_MEDIDA", "KG"},
                 {"UNIDADE_ENTRADA", "KG"}, {"DESCRICAO_BEM", "CADEIRA"}, {"CODIGO_EMPRESA", 1}})
            c[k] = v;
        insereItem(kItem, 1, c);
    }
    double parcelas() {
        return s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = :I", {{"I", kItem}})
            .asDouble();
    }
    void parcela(int n, double valor) {
        fx.row("KORVA_MAT.ITEM_ENTRADA_BEM_CIAP", {{"ID_ITEM_ENTRADA_BEM_CIAP", 9000 + n}, {"SEQUENCIAL_ITEM_ENTRADA", kItem},
                                                   {"NUMERO_PARCELA", n}, {"VALOR", valor}});
    }
    double item(const char* coluna) {
        return s().scalar(std::string("SELECT ") + coluna + " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 901").asDouble();
    }
    // The invoice opened with "Altera", its items tab, the item's row picked and "Modifica": the turn
    // works in the item form; one left open is left with "Sair", its changes dropped.
    void noItem(const std::function<void(Item&, TF_Nota_Entrada_Detalhe_Novo&)>& turno) {
        bool aberto = false;
        altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            c.agente.expectForm(kFormItem, [&](ui::Form& d) {
                aberto = true;
                turno(static_cast<Item&>(d), f);
                if (d.Visible() && d.ModalResult() == ui::mrNone) sai(d);
            });
            ui::user::tab(f, "TabSheetItens");
            ui::user::pick(f, "grdItens", 1);
            ui::user::press(f, "b_modifica_item");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
        });
        EXPECT_TRUE(aberto);
        EXPECT_TRUE(c.erros.empty()) << c.erros.front();
    }
    // "Sair": an acquisition or a transfer asks first about the units placed by cost object.
    void sai(ui::Form& d) {
        if (operacao_ != "R") c.agente.expectMessage(ui::mtConfirmation, kLocalizacao, {mrYes, mrNo}, mrYes);
        c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel}, mrNo);
        ui::user::press(d, "B_Sair");
    }
    std::string operacao_;
    database::Fixture fx{s()};
};

void ciap(Item& f) {
    ui::user::tab(f, "TS_Patrimonio");
    ui::user::tab(f, "TS_CIAP");
}

}  // namespace

TEST(ItensPatrimonio, ACreditNotBelowTheUnitValueIsRefusedAndWritesNothing) {
    CenarioBem c;
    // An item without its CFOP: the header's full item check would refuse its save.
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET CODIGO_NATUREZA_OPERACAO = NULL");
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo& cab) {
        ciap(f);
        ui::user::press(f, "cbGerarCIAP");
        digita(f, "DBValorCredito", "100");
        c.c.agente.expectMessage(ui::mtError,
                                 "ATENÇÃO! O valor ICMS unitário do CIAP 100,00 (Aba Patrimônio) deve ser menor que o valor "
                                 "unitário do item 100,00",
                                 {mrOk}, mrOk);
        ui::user::press(f, "bGerarParcelas");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
        EXPECT_TRUE(c.s().scalar("SELECT VALOR_BASE_CIAP_BEM FROM KORVA_MAT.ITEM_ENTRADA").isNull());
        // Below it the item is written without the header's full item check.
        digita(f, "DBValorCredito", "99,99");
        ui::user::press(f, "bGerarParcelas");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.failures());
        EXPECT_DOUBLE_EQ(c.item("VALOR_BASE_CIAP_BEM"), 99.99);
        EXPECT_EQ(cab.Q_Item_Entrada().State(), data::DataSetState::Edit);
    });
}

TEST(ItensPatrimonio, GerarCiapSets48InstalmentsOnAnAcquisitionAndAnEmptyCountOnATransfer) {
    for (const char* op : {"A", "T"}) {
        CenarioBem c(op);
        c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo& cab) {
            teste_digitacao::clica(f, "cbGerarCIAP");
            EXPECT_TRUE(f.cbGerarCIAP->Checked()) << op;
            data::Field& parcelas = cab.Q_Item_Entrada().FieldByName("NUMERO_PARCELA_CIAP_BEM");
            if (*op == 'A') {
                EXPECT_EQ(parcelas.AsFloat(), 48);
                EXPECT_FALSE(f.cbNumeroParcela->Visible());
            } else {
                EXPECT_TRUE(parcelas.IsNull());
                EXPECT_TRUE(f.cbNumeroParcela->Visible());
            }
        });
    }
}




// The instalments' delete is the database block the header may run inside its own transaction (no
// control of the item form runs it there): it joins that transaction, and alone it commits.
TEST(ItensPatrimonio, TheInstalmentsDeletedInsideTheHeadersTransactionStayWhenItFails) {
    CenarioBem c;
    c.parcela(1, 5);
    c.s().startTransaction();
    invoices::motor::ExcluiCiapItem(c.s(), kItem);
    EXPECT_TRUE(c.s().inTransaction());
    EXPECT_EQ(c.parcelas(), 0);
    c.s().rollback();
    EXPECT_EQ(c.parcelas(), 1);
    invoices::motor::ExcluiCiapItem(c.s(), kItem);
    EXPECT_FALSE(c.s().inTransaction());
    EXPECT_EQ(c.parcelas(), 0);
}


// Creating the assets with a code another item took meanwhile: the next code is used and written back.
// The header creates them as it posts a new item; the clerk's new item is posted at its first change of
// tab, before its asset tab can be typed, so the creation is run directly on the code typed.
TEST(ItensPatrimonio, AClashOfTheInitialCodeAtTheAssetsCreationGivesTheNextCode) {
    CenarioBem c;
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo& cab) {
        ui::user::tab(f, "TS_Patrimonio");
        ui::user::tab(f, "TS_BemGeral");
        EXPECT_TRUE(digita(f, "DBEdit34", "5"));
        c.fx.row("KORVA_FIS.BEM", {{"ID_BEM", 9001}, {"CODIGO_BEM", "5"}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ITEM_ENTRADA", 777}});
        EXPECT_TRUE(f.GerarBem());
        EXPECT_EQ(cab.Q_Item_Entrada().FieldByName("CODIGO_BEM_INICIAL").AsFloat(), 6);
        EXPECT_EQ(c.s().scalar("SELECT CODIGO_BEM FROM KORVA_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 901").asString(), "6");
    });
}


TEST(ItensPatrimonio, TheRateGivesTheUsefulLifeAndTheBrandLimitsTheModels) {
    CenarioBem c;
    // An asset whose category depreciates it without a rate of its own: the clerk gives the rate.
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET CALCULAR_DEPRECIACAO = 1");
    c.fx.row("KORVA_FIS.MARCA_BEM", {{"ID_MARCA_BEM", 1}, {"CODIGO_MARCA_BEM", 10}, {"DESCRICAO", "MARCA A"}});
    c.fx.row("KORVA_FIS.MODELO_BEM", {{"ID_MODELO_BEM", 1}, {"ID_MARCA_BEM", 1}, {"CODIGO_MODELO_BEM", 3}, {"DESCRICAO", "M1"}});
    c.fx.row("KORVA_FIS.MODELO_BEM", {{"ID_MODELO_BEM", 2}, {"ID_MARCA_BEM", 2}, {"CODIGO_MODELO_BEM", 4}, {"DESCRICAO", "M2"}});
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo& cab) {
        auto campo = [&](const char* n) -> data::Field& { return cab.Q_Item_Entrada().FieldByName(n); };
        ui::user::tab(f, "TS_Patrimonio");
        ui::user::tab(f, "TS_Depreciacao");
        for (const auto& [taxa, vida] : {std::pair{4.0, 25.0}, std::pair{0.0, 0.0}, std::pair{20.0, 5.0}}) {
            digita(f, "DBEdit31", std::to_string(int(taxa)));
            EXPECT_EQ(campo("VIDA_UTIL_BEM").AsFloat(), vida) << taxa;
        }
        ui::user::tab(f, "TS_BemGeral");
        digita(f, "DBEdit25", "10");
        EXPECT_EQ(campo("ID_MARCA_BEM").AsFloat(), 1);
        digita(f, "DBEdit24", "4");
        EXPECT_TRUE(campo("ID_MODELO_BEM").IsNull());
        digita(f, "DBEdit24", "3");
        EXPECT_EQ(campo("ID_MODELO_BEM").AsFloat(), 1);
    });
}

// The user gives the asset's description (in capitals), complement, location notes and, on a transfer,
// accumulated depreciation on the tab's sheets; the codes show what they name; the tab's save writes them.
TEST(ItensPatrimonio, TheAssetsTextsAndAccumulatedDepreciationAreTypedOnTheTabAndWritten) {
    // A transfer: the asset comes with the depreciation it has accumulated.
    CenarioBem c("T");
    c.fx.row("KORVA_FIS.CATEGORIA", {{"ID_CATEGORIA", 7}, {"DESCRICAO", "MOVEIS"}, {"CALCULAR_DEPRECIACAO", 1},
                                     {"TAXA_DEPRECIACAO", 0}});
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
        ui::user::tab(f, "Patrimônio");
        ui::user::tab(f, "Complemento");
        ui::user::type(f, "edtComplementoBem", "tampo de vidro");
        ui::user::tab(f, "Geral");
        ui::user::type(f, "DBEdit22", "7");
        ui::user::type(f, "edtDescricaoBem", "mesa redonda");
        EXPECT_EQ(f.txtDescCategoria->Text(), "MOVEIS");
        ui::user::type(f, "edtObservacaoLocalBem", "sala 2");
        ui::user::tab(f, "Depreciação");
        ui::user::type(f, "edtDepreciacaoAcumulada", "150");
        for (auto [campo, caption] : {std::pair<ui::Control*, const char*>{f.edtDescricaoBem, "Descrição"},
                                      {f.edtObservacaoLocalBem, "Observação"},
                                      {f.edtDepreciacaoAcumulada, "Acumulada"},
                                      {f.edtComplementoBem, "Complemento"}}) {
            auto* rotulo = dynamic_cast<ui::Label*>(ui::user::find(f, "lbl" + campo->Name()));
            ASSERT_NE(rotulo, nullptr) << caption;
            EXPECT_EQ(rotulo->Caption(), caption);
            EXPECT_EQ(rotulo->FocusControl, campo);
        }
        // The series sheet of an item without units writes the item.
        ui::user::tab(f, "TS_SeriePlaca");
    });
    auto r = c.s().query(
        "SELECT DESCRICAO_BEM, COMPLEMENTO_BEM, OBSERVACAO_LOCAL_BEM, VALOR_DEPRECIACAO_ACUMULADA, ID_CATEGORIA_BEM "
        "FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 901");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asString(), "MESA REDONDA");
    EXPECT_EQ(r.rows[0][1].asString(), "tampo de vidro");
    EXPECT_EQ(r.rows[0][2].asString(), "sala 2");
    EXPECT_DOUBLE_EQ(r.rows[0][3].asDouble(), 150);
    EXPECT_DOUBLE_EQ(r.rows[0][4].asDouble(), 7);
}

// The asset controls by the category's operation: an acquisition or a transfer numbers its assets from
// an initial code (open only while none is given) and places them by cost object on their own sheet,
// an acquisition has no accumulated depreciation, and a return from repair names one existing asset,
// whose description it shows and whose cost object it takes; the depreciation sheet follows the asset's
// category.
TEST(ItensPatrimonio, TheAssetControlsFollowTheOperation) {
    struct Caso {
        const char* operacao;
        db::Params item;
        bool codigoInicial, codigoInicialAberto, bem, geral, descricaoEscrita, acumulada, objetoCusto, depreciacao,
            taxaAberta;
    };
    const Caso casos[] = {
        {"A", {}, true, true, false, true, true, false, false, false, false},
        {"A", {{"CODIGO_BEM_INICIAL", 5}}, true, false, false, true, true, false, false, false, false},
        {"T", {{"CALCULAR_DEPRECIACAO", 1}, {"ID_CATEGORIA_BEM", 7}}, true, true, false, true, true, true, false, true, false},
        {"T", {{"CALCULAR_DEPRECIACAO", 1}, {"ID_CATEGORIA_BEM", 8}}, true, true, false, true, true, true, false, true, true},
        {"R", {}, false, false, true, false, false, true, true, false, false},
    };
    for (const Caso& k : casos) {
        CenarioBem c(k.operacao);
        c.fx.row("KORVA_FIS.CATEGORIA", {{"ID_CATEGORIA", 7}, {"DESCRICAO", "MAQUINAS"}, {"CALCULAR_DEPRECIACAO", 1},
                                         {"TAXA_DEPRECIACAO", 10}});
        c.fx.row("KORVA_FIS.CATEGORIA", {{"ID_CATEGORIA", 8}, {"DESCRICAO", "MOVEIS"}, {"CALCULAR_DEPRECIACAO", 1},
                                         {"TAXA_DEPRECIACAO", 0}});
        for (const auto& [coluna, valor] : k.item)
            c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET " + coluna + " = :V", {{"V", valor}});
        const std::string caso = std::string(k.operacao) + " " + std::to_string(k.item.size());
        c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
            ui::user::tab(f, "TS_Patrimonio");
            ui::user::tab(f, "TS_BemGeral");
            EXPECT_EQ(f.DBEdit34->Visible(), k.codigoInicial) << caso;
            if (k.codigoInicial) {
                EXPECT_EQ(f.DBEdit34->Enabled(), k.codigoInicialAberto) << caso;
            }
            EXPECT_EQ(f.DBEdit29->Visible(), k.bem) << caso;
            EXPECT_EQ(f.b_bem->Visible(), k.bem) << caso;
            for (ui::Control* geral : {static_cast<ui::Control*>(f.DBEdit22), static_cast<ui::Control*>(f.DBEdit25),
                                       static_cast<ui::Control*>(f.DBEdit24)})
                EXPECT_EQ(geral->Visible(), k.geral) << caso << " " << geral->Name();
            EXPECT_EQ(f.edtDescricaoBem->ReadOnly, !k.descricaoEscrita) << caso;
            EXPECT_EQ(f.DBEdit23->Visible(), k.objetoCusto) << caso;
            EXPECT_EQ(f.DBEdit23->Enabled(), k.objetoCusto) << caso;
            EXPECT_EQ(f.b_objetoCustoBem->Enabled(), k.objetoCusto) << caso;
            EXPECT_EQ(f.edtDepreciacaoAcumulada->Visible(), k.acumulada) << caso;
            EXPECT_EQ(f.TS_Depreciacao->TabVisible, k.depreciacao) << caso;
            if (k.depreciacao) {
                EXPECT_EQ(f.DBEdit31->Enabled(), k.taxaAberta) << caso;
                EXPECT_EQ(f.DBEdit32->Enabled(), k.taxaAberta) << caso;
            }
            EXPECT_TRUE(c.c.agente.done()) << caso;
        });
    }
}

// The initial code given and the item not yet written: showing the series sheet writes it, and the
// units the database makes for it appear.
TEST(ItensPatrimonio, TheSeriesSheetWritesAnItemWithoutUnitsAndShowsThem) {
    CenarioBem c;
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
        ui::user::tab(f, "TS_Patrimonio");
        ui::user::tab(f, "TS_BemGeral");
        digita(f, "DBEdit34", "7");
        ui::user::tab(f, "TS_SeriePlaca");
        ASSERT_EQ(f.GridSeriePlaca->RowCount(), 1);
        EXPECT_EQ(f.GridSeriePlaca->CellText(1, 1), "7");
        EXPECT_EQ(c.item("CODIGO_BEM_INICIAL"), 7);
    });
}

TEST(ItensPatrimonio, GeneratedInstalmentsAddUpToTheCreditAndUncheckingRemovesThem) {
    CenarioBem c;
    // Entered on 09/12/2025.
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_ENTRADA = :D WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                  {{"D", db::Value::dateTime(46000)}});
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
        ciap(f);
        ui::user::press(f, "cbGerarCIAP");
        digita(f, "DBValorCredito", "10");
        ui::user::press(f, "bGerarParcelas");
        EXPECT_EQ(c.parcelas(), 48);
        EXPECT_NEAR(c.s().scalar("SELECT SUM(VALOR) FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP").asDouble(), 10, 1e-9);
        ASSERT_EQ(f.GridCiap->RowCount(), 48);
        EXPECT_EQ(f.GridCiap->CellText(48, 1), "2029");  // 47 months after the entry in 12/2025
        EXPECT_EQ(f.GridCiap->CellText(48, 2), "11");
        // The instalments agree with the credit: leaving asks nothing of them (Cancel stays).
        c.c.agente.expectMessage(ui::mtConfirmation, kLocalizacao, {mrYes, mrNo}, mrYes);
        c.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                 ui::mrCancel);
        // The user unchecks the box: credit, count and original value cleared, the item written, the
        // instalments gone.
        c.c.agente.expectForm(kFormItem, [&](ui::Form& d) {
            auto& g = static_cast<Item&>(d);
            ui::user::press(g, "cbGerarCIAP");
            EXPECT_EQ(c.parcelas(), 0);
            EXPECT_EQ(c.item("VALOR_BASE_CIAP_BEM"), 0);
            EXPECT_EQ(c.item("GERAR_CIAP_BEM"), 0);
            c.sai(g);
        });
        ui::user::press(f, "B_Sair");
    });
}

TEST(ItensPatrimonio, InstalmentsUnlikeTheCreditBlockThePostAndTheClosing) {
    CenarioBem c;
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET GERAR_CIAP_BEM = 1, VALOR_BASE_CIAP_BEM = 10, NUMERO_PARCELA_CIAP_BEM = 2");
    c.parcela(1, 5);
    c.parcela(2, 4);
    const char* soma =
        "A Soma das parcelas do CIAP (R$ 9,00) não confere com o valor do Crédito (R$ 10,00). \rPor favor, verifique os "
        "valores na aba CIAP dentro da aba Patrimônio!";
    const char* quantidade =
        "A quantidade de parcelas do CIAP não confere com o número de parcelas informado. \rPor favor, verifique na aba CIAP "
        "dentro da aba Patrimônio!";
    int turnos = 0;
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
        c.c.agente.expectMessage(ui::mtInformation, soma, {mrOk}, mrOk);
        ui::user::press(f, "B_Grava");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
        // The closing is refused and the item form stays.
        c.c.agente.expectMessage(ui::mtInformation, soma, {mrOk}, mrOk);
        c.c.agente.expectForm(kFormItem, [&](ui::Form& d) {
            ++turnos;
            c.s().execute("DELETE FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP WHERE NUMERO_PARCELA = 2");
            c.c.agente.expectMessage(ui::mtInformation, quantidade, {mrOk}, mrOk);
            c.c.agente.expectForm(kFormItem, [&](ui::Form& e) {
                ++turnos;
                // Back in agreement, the clerk can leave.
                c.parcela(2, 5);
                c.sai(e);
            });
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "B_Sair");
    });
    EXPECT_EQ(turnos, 2);
}

TEST(ItensPatrimonio, TheCiapCheckRunsOnTheFirstSaveOfTheItem) {
    CenarioBem c;
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET GERAR_CIAP_BEM = 1, VALOR_BASE_CIAP_BEM = 10, NUMERO_PARCELA_CIAP_BEM = 48");
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
        c.c.agente.expectMessage(ui::mtInformation,
                                 "As parcelas do CIAP não foram geradas. \rPor favor, verifique na aba CIAP dentro da aba Patrimônio!",
                                 {mrOk}, mrOk);
        ui::user::press(f, "B_Grava");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
        ASSERT_TRUE(f.Visible());
        // The clerk gives up the CIAP to leave.
        ciap(f);
        ui::user::press(f, "cbGerarCIAP");
        EXPECT_EQ(c.item("GERAR_CIAP_BEM"), 0);
    });
}

TEST(ItensPatrimonio, AnInitialCodeOfAnotherItemIsRefusedAndTheItemsOwnCodePasses) {
    CenarioBem c;
    c.fx.row("KORVA_FIS.BEM", {{"ID_BEM", 9001}, {"CODIGO_BEM", "5"}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ITEM_ENTRADA", 777}});
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
        ui::user::tab(f, "TS_Patrimonio");
        ui::user::tab(f, "TS_BemGeral");
        c.c.agente.expectMessage(ui::mtInformation, "O Código do Bem informado já existe! Por favor verifique", {mrOk}, mrOk);
        EXPECT_FALSE(digita(f, "DBEdit34", "5"));
        EXPECT_TRUE(c.c.agente.done());
        EXPECT_TRUE(digita(f, "DBEdit34", ""));
    });
    // The same code on the item's own asset passes.
    c.s().execute("UPDATE KORVA_FIS.BEM SET SEQUENCIAL_ITEM_ENTRADA = :I", {{"I", kItem}});
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
        ui::user::tab(f, "TS_Patrimonio");
        ui::user::tab(f, "TS_BemGeral");
        EXPECT_TRUE(digita(f, "DBEdit34", "5"));
        EXPECT_TRUE(c.c.agente.done());
    });
}

// An item that generates CIAP, looked at without editing: the box shows it checked, but its controls
// and the instalment grid stay hidden and closed, and nothing of the item's CIAP is cleared. The form
// always shows its item in editing (also on a closed invoice), so the row is taken out of editing and the
// box's controls shown by hand before the box's click, as the row raises it.
TEST(ItensPatrimonio, ACheckedCiapBoxOnAnItemNotBeingEditedHidesTheCiapControlsAndClearsNothing) {
    CenarioBem c;
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET GERAR_CIAP_BEM = 1, VALOR_BASE_CIAP_BEM = 10, NUMERO_PARCELA_CIAP_BEM = 2");
    c.parcela(1, 5);
    c.parcela(2, 5);
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo& cab) {
        ASSERT_TRUE(f.cbGerarCIAP->Checked());
        cab.Q_Item_Entrada().Cancel();
        f.DBValorCredito->SetVisible(true);
        f.bGerarParcelas->SetVisible(true);
        f.GridCiap->SetEnabled(true);
        ui::application().Dispatch(f.cbGerarCIAP, [&f] { f.cbGerarCIAP->Control::Click(); });
        EXPECT_FALSE(f.DBValorCredito->Visible());
        EXPECT_FALSE(f.bGerarParcelas->Visible());
        EXPECT_FALSE(f.GridCiap->Enabled());
        EXPECT_FALSE(f.Q_CiapBem.Active());
        c.c.agente.expectMessage(ui::mtConfirmation, kLocalizacao, {mrYes, mrNo}, mrYes);
        ui::user::press(f, "B_Sair");
    });
    EXPECT_EQ(c.item("GERAR_CIAP_BEM"), 1);
    EXPECT_EQ(c.item("VALOR_BASE_CIAP_BEM"), 10);
}
