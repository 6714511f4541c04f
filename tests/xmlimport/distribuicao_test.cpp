// The financial distribution of directly applied items: the per-material view with adding and
// removing shares, the checks of account, cost object and value, the apportionment from the listed
// orders and the save-time fills of the current NF-e 4.00 screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "CenarioCategoria.h"
#include "CenarioGravacao.h"
#include "CenarioItens.h"
#include "CenarioPedidos.h"
#include "CenarioRegras.h"
#include "platform/ui/Actions.h"
#include "platform/ui/ConsoleGrid.h"
#include "platform/ui/Dialogs.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/distribution/Distribuicao.h"

using namespace xmlimport_teste;
namespace distribution = xmlimport::distribution;
using Parte = CenarioPedidos::Parte;

namespace {

std::vector<double> valores(TF_Mapeamento& f) {
    std::vector<double> v;
    for (const Parte& p : CenarioPedidos::partes(f)) v.push_back(p.valor);
    return v;
}

// The distribution's world with the whole area registered: materials 10 and 30 applied directly and
// 20 bought for stock, all kept in the company's stock room 1 and taught as the supplier's products
// P10, P20 and P30.
struct CenarioDistribuicao : CenarioPedidos {
    CenarioDistribuicao() {
        xmlimport::RegistraArea();
        database::FixtureImportacao(fx).material(30, "PORCA", "UN", {{"CODIGO_FAMILIA", 1}, {"CODIGO_GRUPO", 1}});
        fx.row("KORVA_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", 1}, {"NOME", "CENTRAL"}, {"CODIGO_EMPRESA", 1}});
        s().execute("UPDATE KORVA_MAT.MATERIAL SET CODIGO_ALMOXARIFADO = 1,"
                    " APLICACAO_DIRETA = CASE WHEN CODIGO_MATERIAL = 20 THEN 0 ELSE 1 END");
        for (int m : {10, 20, 30}) {
            fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", m}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
            fx.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_MATERIAL", m}});
            fx.row("KORVA_MAT.MATERIAL_FORNECEDOR",
                   {{"CODIGO_MATERIAL", m}, {"CODIGO_FORNECEDOR", 7}, {"CODIGO_MATERIAL_FORNECEDOR", "P" + std::to_string(m)}});
        }
    }
    // The supplier's NF-e with one unit of each (material, value), taken through the acquisition dialog
    // into the profile's screen, the entry date and category 3 typed: the rows come mapped. `turno` is
    // the clerk's from there.
    void comDocumento(Perfil p, const std::vector<std::pair<int, double>>& itens,
                      const std::function<void(TF_Mapeamento&)>& turno) {
        std::vector<ItemTeste> dets;
        for (const auto& [material, valor] : itens) {
            char v[32];
            std::snprintf(v, sizeof v, "%.2f", valor);
            ItemTeste i;
            i.nItem = std::to_string(dets.size() + 1);
            i.cProd = "P" + std::to_string(material);
            i.qCom = "1.0000";
            i.vUnCom = v;
            i.vProd = v;
            dets.push_back(i);
        }
        importa(p, nfeComItens(dets), [&](TF_Mapeamento& f) {
            cabecalho(f);
            EXPECT_EQ(f.RxMemoryData->RecordCount(), int(itens.size()));
            turno(f);
        });
    }
};

// The shares the save stored, in the order written, as (material, account, cost object, value).
std::vector<Parte> partesGravadas(Cenario& c) {
    std::vector<Parte> v;
    for (const auto& l : c.s().query("SELECT CODIGO_MATERIAL, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR"
                                     " FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA ORDER BY ID_OBJETO_CUSTO_ITEM_ENTRADA")
                             .rows)
        v.push_back({l[0].asString(), l[1].isNull() ? 0 : l[1].asDouble(), l[2].isNull() ? "" : l[2].asString(),
                     l[3].asDouble()});
    return v;
}

// The clerk picks material `codigo` with the first row's material look-up button; what the look-up
// offered (its first column) goes to `oferecidos` when given.
void escolheMaterial(ui::ScriptedAgent& agente, TF_Mapeamento& f, const std::string& codigo,
                     std::vector<std::string>* oferecidos = nullptr) {
    agente.expectForm("TF_PesquisaGlobal5", [codigo, oferecidos](ui::Form& d) {
        if (oferecidos) *oferecidos = primeiraColuna(d);
        auto& q = static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query;
        for (q.First(); !q.Eof(); q.Next())
            if (q.Fields(0).AsString() == codigo) break;
        ASSERT_FALSE(q.Eof());
        ui::user::press(d, "B_OK");
    });
    ui::user::cellButton(f, "cxGrid1", 1, "ProdutoPara");
}

}  // namespace

TEST(XmlImportDistribuicao, SharesBelongToTheMaterialAndTheViewFollowsTheItem) {
    CenarioDistribuicao c;
    c.comDocumento(Perfil::V2N, {{10, 100}, {20, 50}, {10, 30}, {30, 30}}, [&](TF_Mapeamento& tela) {
        TF_Mapeamento* f = &tela;
        data::MemTable& d = *f->RxMDistribuicaoCusto;
        ASSERT_NE(f->BIncluirDistribuicao, nullptr);
        EXPECT_EQ(f->BIncluirDistribuicao->Hint, "Inclui Distribuição Financeira");
        EXPECT_EQ(f->BExcluirDistribuicao->Hint, "Exclui Distribuição Financeira");
        ui::user::pick(*f, "cxGrid1", 1);
        EXPECT_TRUE(f->GBDistribuicao->Visible());
        ui::user::press(*f, "BIncluirDistribuicao");  // a fresh share: no account, no value, posted at once
        EXPECT_EQ(d.State(), data::DataSetState::Browse);
        EXPECT_EQ(d.RecordCount(), 1);
        EXPECT_EQ(d.FieldByName("ProdutoPara").AsString(), "10");
        EXPECT_EQ(d.FieldByName("id_item").AsInteger(), 1);
        EXPECT_EQ(d.FieldByName("Valor").DisplayText(), "0,00");
        EXPECT_EQ(f->cxGridDBDistribuicaoFinanceira->FocusedColumn(), 0) << "the account column takes the focus";
        ui::user::pick(*f, "cxGrid1", 2);
        EXPECT_FALSE(f->GBDistribuicao->Visible());
        EXPECT_FALSE(ui::user::reachable(f->BIncluirDistribuicao)) << "no share for an item bought for stock";
        ui::user::pick(*f, "cxGrid1", 3);  // the same material: the same shares
        EXPECT_TRUE(f->GBDistribuicao->Visible());
        EXPECT_EQ(d.RecordCount(), 1);
        ui::user::press(*f, "BIncluirDistribuicao");
        EXPECT_EQ(d.RecordCount(), 2);
        ui::user::pick(*f, "cxGrid1", 1);
        EXPECT_EQ(d.RecordCount(), 2) << "a share added on one item shows on the other";
        ui::user::pick(*f, "cxGrid1", 4);  // a material without shares: removing does nothing to the others
        EXPECT_EQ(d.RecordCount(), 0);
        ui::user::press(*f, "BExcluirDistribuicao");
        ui::user::pick(*f, "cxGrid1", 1);
        EXPECT_EQ(d.RecordCount(), 2);
        ui::user::press(*f, "BExcluirDistribuicao");
        EXPECT_EQ(d.RecordCount(), 1);
        std::vector<std::string> titulos;
        for (const ui::GridColumn& col : f->cxGridDBDistribuicaoFinanceira->Columns) titulos.push_back(col.Caption);
        EXPECT_EQ(titulos, (std::vector<std::string>{"Código", "Conta Contábil", "Código", "Objeto Custo", "Valor"}));
    });
}

TEST(XmlImportDistribuicao, AnAccountOrCostObjectTheCompanyLacksIsRefusedInEachScreensWay) {
    struct Caso {
        Perfil perfil;
        bool levanta;
        const char* conta;
        const char* objeto;
    };
    for (const Caso& k : {Caso{Perfil::V2N, false, " - Conta Contábil não existe!", " - Objeto de Custo não existe!"},
                          Caso{Perfil::V2, false, "Conta Contábil não existe!", "Objeto de Custo não existe!"},
                          Caso{Perfil::V3, false, "Conta Contábil não existe!", "Objeto de Custo não existe!"},
                          Caso{Perfil::V3N, true, "Conta Contábil não existe!", "Objeto de Custo não existe!"}}) {
        SCOPED_TRACE(DadosPerfil(k.perfil).sigla);
        CenarioDistribuicao c;
        c.conta(4010, "MATERIAL DE USO", 1);
        c.conta(4020, "CONTA DA MATRIZ", 5);  // company 1 is a branch of company 5
        c.fx.row("KORVA_FIS.FILIAL", {{"CODIGO_EMPRESA", 5}, {"CODIGO_EMPRESA_FILIAL", 1}});
        c.conta(4030, "CONTA DE OUTRA EMPRESA", 6);
        c.objetoCusto(77, "MANUTENCAO");
        // The direct row of material 10 the clerk's share is for, a row of 20 for stock below it.
        c.comDocumento(k.perfil, {{10, 100}, {20, 10}}, [&](TF_Mapeamento& f) {
            ui::user::pick(f, "cxGrid1", 1);
            ui::user::press(f, "BIncluirDistribuicao");
            data::MemTable& d = *f.RxMDistribuicaoCusto;
            ui::DBGrid& partes = *f.cxGridDBDistribuicaoFinanceira;
            // The clerk types the code into the share's cell.
            auto poe = [&](const char* campo, const std::string& valor) { partes.EditCell(1, coluna(partes, campo), valor); };
            // Accepted: the company's own account and one of the company it is a branch of.
            poe("CodigoContaContabil", "4010");
            EXPECT_EQ(d.FieldByName("ContaContabil").AsString(), "MATERIAL DE USO");
            poe("CodigoContaContabil", "4020");
            EXPECT_EQ(d.FieldByName("ContaContabil").AsString(), "CONTA DA MATRIZ");
            auto refusa = [&](const char* campo, const char* valor, const char* texto) {
                if (k.levanta) {
                    try {
                        poe(campo, valor);
                        ADD_FAILURE() << "no refusal";
                    } catch (const ui::EAbort&) {
                        ADD_FAILURE() << "a silent abort";
                    } catch (const std::exception& e) {
                        EXPECT_EQ(std::string(e.what()), texto);
                    }
                } else {
                    c.agente.expectMessage(ui::mtInformation, texto, {ui::mrOk}, ui::mrOk, "Distribuição de Custo");
                    EXPECT_THROW(poe(campo, valor), ui::EAbort);
                    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
                }
            };
            refusa("CodigoContaContabil", "4030", k.conta);
            EXPECT_EQ(d.FieldByName("CodigoContaContabil").AsFloat(), 4020) << "the share keeps the account it had";
            EXPECT_EQ(d.FieldByName("ContaContabil").AsString(), "CONTA DA MATRIZ") << "the description does not follow";
            poe("CodigoObjetoCusto", "77");
            EXPECT_EQ(d.FieldByName("ObjetoCusto").AsString(), "MANUTENCAO");
            refusa("CodigoObjetoCusto", "78", k.objeto);
            refusa("CodigoObjetoCusto", "7 OR 1=1", k.objeto);
            EXPECT_EQ(d.FieldByName("CodigoObjetoCusto").AsString(), "77") << "the share keeps the cost object it had";
            EXPECT_EQ(d.FieldByName("ObjetoCusto").AsString(), "MANUTENCAO");
            poe("CodigoObjetoCusto", "");  // cleared: no look-up, the old description stays
            EXPECT_EQ(d.FieldByName("ObjetoCusto").AsString(), "MANUTENCAO");
            // A value, so that the share may be left.
            poe("Valor", "100");
        });
    }
}

// The clerk types a code the company lacks into a share's cell: the share keeps the code it had (a
// refused account is not saved with the invoice), the cell shows it again, and the next cell is typed
// at once instead of the refused text being tried again first.
TEST(XmlImportDistribuicao, ARefusedCodeTypedInTheGridLeavesTheShareAsItWasAndTheNextCellIsTypedAtOnce) {
    for (Perfil p : {Perfil::V2N, Perfil::V2, Perfil::V3, Perfil::V3N}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioDistribuicao c;
        c.conta(4010, "MATERIAL DE USO");
        c.objetoCusto(77, "MANUTENCAO");
        // The direct row of material 10, a row of 20 for stock below it.
        c.comDocumento(p, {{10, 100}, {20, 10}}, [&](TF_Mapeamento& tela) {
            TF_Mapeamento* f = &tela;
            ui::user::pick(*f, "cxGrid1", 1);
            ui::user::press(*f, "BIncluirDistribuicao");
            ui::DBGrid& partes = *f->cxGridDBDistribuicaoFinanceira;
            data::MemTable& d = *f->RxMDistribuicaoCusto;
            const int conta = coluna(partes, "CodigoContaContabil"), objeto = coluna(partes, "CodigoObjetoCusto");
            const int valor = coluna(partes, "Valor");
            ASSERT_TRUE(partes.EditCell(1, valor, "100"));
            ASSERT_TRUE(partes.EditCell(1, conta, "4010"));
            ASSERT_TRUE(partes.EditCell(1, objeto, "77"));
            const std::string traco = p == Perfil::V2N ? " - " : "";
            auto recusa = [&](int coluna, const char* codigo, const std::string& texto) {
                const bool levanta = p == Perfil::V3N;
                if (!levanta) c.agente.expectMessage(ui::mtInformation, texto, {ui::mrOk}, ui::mrOk, "Distribuição de Custo");
                try {
                    partes.EditCell(1, coluna, codigo);
                    ADD_FAILURE() << "no refusal";
                } catch (const ui::EAbort&) {
                    EXPECT_FALSE(levanta) << "a silent abort";
                } catch (const std::exception& e) {
                    EXPECT_TRUE(levanta);
                    EXPECT_EQ(e.what(), texto);
                }
                EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
                EXPECT_FALSE(partes.IsEditing()) << "the refused text does not stay in the cell";
            };
            recusa(conta, "9999", traco + "Conta Contábil não existe!");
            EXPECT_EQ(partes.CellText(1, conta), "4010");
            EXPECT_EQ(d.FieldByName("ContaContabil").AsString(), "MATERIAL DE USO");
            ASSERT_TRUE(partes.EditCell(1, valor, "120"));  // no second box
            recusa(objeto, "78", traco + "Objeto de Custo não existe!");
            EXPECT_EQ(partes.CellText(1, objeto), "77");
            ASSERT_TRUE(partes.EditCell(1, valor, "130"));
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
            d.CheckBrowseMode();
            EXPECT_EQ(CenarioPedidos::partes(*f), (std::vector<Parte>{{"10", 4010, "77", 130}}));
        });
    }
}

// A share the clerk typed an account into is refused without a value, and stays in edit for it.
TEST(XmlImportDistribuicao, AShareWithAnAccountNeedsAValue) {
    for (Perfil p : {Perfil::V2N, Perfil::V3N}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioDistribuicao c;
        c.conta(4010, "MATERIAL DE USO");
        c.comDocumento(p, {{10, 100}, {20, 10}}, [&](TF_Mapeamento& f) {
            ui::user::pick(f, "cxGrid1", 1);
            ui::user::press(f, "BIncluirDistribuicao");
            data::MemTable& d = *f.RxMDistribuicaoCusto;
            ui::DBGrid& partes = *f.cxGridDBDistribuicaoFinanceira;
            ASSERT_TRUE(partes.EditCell(1, coluna(partes, "CodigoContaContabil"), "4010"));
            // No grid of the platform posts its row when the clerk moves off it: the share is posted
            // by hand, as the form's save posts it.
            if (p == Perfil::V3N) {
                EXPECT_THROW(
                    {
                        try {
                            d.Post();
                        } catch (const std::runtime_error& e) {
                            EXPECT_EQ(std::string(e.what()), "É necessário informar o Valor! ");
                            throw;
                        }
                    },
                    std::runtime_error);
            } else {
                c.agente.expectMessage(ui::mtError, "É necessário informar o Valor! ", {ui::mrOk}, ui::mrOk);
                EXPECT_THROW(d.Post(), ui::EAbort);
                EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
            }
            EXPECT_EQ(d.State(), data::DataSetState::Edit) << "the share stays in edit";
            ASSERT_TRUE(partes.EditCell(1, coluna(partes, "Valor"), "12,5"));
            d.Post();
            EXPECT_EQ(d.FieldByName("Valor").AsFloat(), 12.5);
        });
    }
}

// The clerk types a share's account and the screen is drawn (the console prints the item grid after
// each command): drawing reads the other item rows without moving to them, so the share being typed is
// not posted half done (no "É necessário informar o Valor!" before its value is typed) and the host
// does not fall over a box raised while a view is drawn.
TEST(XmlImportDistribuicao, DrawingTheItemGridLeavesAShareBeingTypedAlone) {
    for (Perfil p : {Perfil::V2, Perfil::V2N, Perfil::V3, Perfil::V3N}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioDistribuicao c;
        c.conta(4010, "MATERIAL DE USO");
        c.comDocumento(p, {{10, 100}, {30, 50}}, [&](TF_Mapeamento& tela) {
            TF_Mapeamento* f = &tela;
            ui::user::pick(*f, "cxGrid1", 1);
            ui::user::press(*f, "BIncluirDistribuicao");
            ui::DBGrid& partes = *f->cxGridDBDistribuicaoFinanceira;
            ASSERT_TRUE(partes.EditCell(1, coluna(partes, "CodigoContaContabil"), "4010"));
            const std::vector<std::string> linhas = ui::console::gridLines(*f->cxGrid1, 0, 0);
            // Both item rows drawn (the NF-e 4.00 screens add the ICMS ST format options their load opens).
            const auto linhasItem = std::count_if(linhas.begin(), linhas.end(), [](const std::string& l) {
                return l.rfind("1.", 0) == 0 || l.rfind("2.", 0) == 0;
            });
            EXPECT_EQ(linhasItem, 2) << testing::PrintToString(linhas);
            EXPECT_EQ(linhas.size(), p == Perfil::V3 || p == Perfil::V3N ? 7u : 6u) << testing::PrintToString(linhas);
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
            data::MemTable& d = *f->RxMDistribuicaoCusto;
            EXPECT_NE(d.State(), data::DataSetState::Browse) << "the share is still being typed";
            EXPECT_EQ(f->RxMemoryData->RecNo(), 1);
            ASSERT_TRUE(partes.EditCell(1, coluna(partes, "Valor"), "100"));
            d.CheckBrowseMode();
            EXPECT_EQ(CenarioPedidos::partes(*f), (std::vector<Parte>{{"10", 4010, "", 100}}));
        });
    }
}

TEST(XmlImportDistribuicao, TheOrdersSplitAnItemByTheirRequestsAndTheLastShareTakesTheRemainder) {
    struct Caso {
        const char* nome;
        Perfil perfil;
        std::vector<double> requisicoes;  // item values of the order items, one request each
        double valor;
        std::vector<std::pair<const char*, double>> mais;
        std::vector<double> esperado;
    };
    const Caso casos[] = {
        {"300 and 100", Perfil::V2N, {300, 100}, 1000, {}, {750, 250}},
        {"two thirds and one third", Perfil::V2, {200, 100}, 1000, {}, {666.67, 333.33}},
        {"three equal shares", Perfil::V3, {100, 100, 100}, 100, {}, {33.33, 33.33, 33.34}},
        {"60 % and 40 % with freight", Perfil::V2N, {60, 40}, 100, {{"ValorFrete", 0.05}}, {60.03, 40.02}},
        {"discount and expenses", Perfil::V2, {50, 50}, 100, {{"DescontoItem", 10}, {"DespesasAcessorias", 4}}, {47, 47}},
        {"IPI and retained ST on the NF-e 4.00 screens", Perfil::V3N, {50, 50}, 100,
         {{"ValorIPI", 10}, {"VALOR_ICMS_ST_RETIDO", 4}}, {57, 57}},
        {"the same on the first generation", Perfil::V3, {75, 25}, 100, {{"ValorIPI", 10}, {"VALOR_ICMS_ST_RETIDO", 4}},
         {85.5, 28.5}},
        {"no IPI on the NF-e 3.10 screen", Perfil::V2N, {50, 50}, 100, {{"ValorIPI", 10}}, {50, 50}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        CenarioDistribuicao c;
        c.ordem(2014, 37, 1000);
        c.objetoCusto(70, "OBRA");
        for (std::size_t i = 0; i < k.requisicoes.size(); ++i) {
            const int empenho = 4010 + int(i) * 10;
            c.conta(empenho, "CONTA " + std::to_string(empenho));
            c.item(2014, 37, 10, k.requisicoes[i]);
            c.requisicao(empenho, i == 0 ? 70 : 0);
        }
        c.item(2014, 37, 20, 999);  // another material on the order
        c.requisicao(4999, 0);
        // The supplier's item PX, which it never taught, of the case's value and extras; the first
        // generation's documents name the order in the item, which the category's commit lists.
        const bool primeira = k.perfil == Perfil::V2 || k.perfil == Perfil::V3;
        ItemTeste i;
        i.cProd = "PX";
        i.qCom = "1.0000";
        char v[32];
        std::snprintf(v, sizeof v, "%.2f", k.valor);
        i.vUnCom = i.vProd = v;
        if (primeira) i.xPed = "2014/37";
        for (const auto& [campo, valor] : k.mais) {
            std::snprintf(v, sizeof v, "%.2f", valor);
            const std::string campoTexto = campo;
            if (campoTexto == "ValorFrete") i.vFrete = v;
            else if (campoTexto == "DescontoItem") i.vDesc = v;
            else if (campoTexto == "DespesasAcessorias") i.vOutro = v;
            else if (campoTexto == "ValorIPI")
                i.ipi = std::string("<IPITrib><CST>50</CST><vBC>0.00</vBC><pIPI>0.00</pIPI><vIPI>") + v + "</vIPI></IPITrib>";
            else if (campoTexto == "VALOR_ICMS_ST_RETIDO")
                i.icms = std::string("<ICMS10><orig>0</orig><CST>10</CST><vBC>0.00</vBC><pICMS>0.00</pICMS><vICMS>0.00</vICMS>"
                                     "<vBCST>0.00</vBCST><pICMSST>0.00</pICMSST><vICMSST>") +
                         v + "</vICMSST></ICMS10>";
        }
        c.importa(k.perfil, nfeComItens({i}), [&](TF_Mapeamento& tela) {
            TF_Mapeamento* f = &tela;
            CenarioPedidos::cabecalho(*f);
            // The clerk lists the order: with the order box of the current NF-e 4.00 screen, with the
            // order search of the NF-e 3.10 one; then he picks the direct material 10 for the row.
            if (!primeira) {
                c.agente.expectForm("TF_PesquisaGlobal", [](ui::Form& d) {
                    auto& q = static_cast<shell::forms::TF_PesquisaGlobal&>(d).Query;
                    EXPECT_TRUE(q.Locate("Ordem Compra", data::Variant(std::string("2014/37"))));
                    ui::user::press(d, "B_OK");
                });
                ui::user::press(*f, k.perfil == Perfil::V3N ? "b_add_ordem" : "B_OrdemCompra");
            }
            ASSERT_EQ(CenarioPedidos::memo(*f), std::vector<std::string>{"2014/37"});
            const auto escolhe10 = [&] {
                escolheMaterial(c.agente, *f, "10");
                f->RxMemoryData->CheckBrowseMode();
                EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
                EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            };
            escolhe10();
            EXPECT_EQ(valores(*f), k.esperado);
            std::vector<Parte> partes = CenarioPedidos::partes(*f);
            ASSERT_FALSE(partes.empty());
            EXPECT_EQ(partes[0].material, "10");
            EXPECT_EQ(partes[0].conta, 4010);
            EXPECT_EQ(partes[0].objeto, "70");
            EXPECT_EQ(f->RxMDistribuicaoCusto->FieldByName("ObjetoCusto").AsString().empty(), partes.size() > 1)
                << "only the first request names a cost object";
            f->RxMDistribuicaoCusto->First();
            EXPECT_EQ(f->RxMDistribuicaoCusto->FieldByName("ContaContabil").AsString(), "CONTA 4010");
            EXPECT_EQ(f->RxMDistribuicaoCusto->FieldByName("ObjetoCusto").AsString(), "OBRA");
            // Picked again: the material has its shares and keeps them.
            escolhe10();
            EXPECT_EQ(valores(*f), k.esperado);
        });
    }
}

// The clerk splits a direct material by hand, then looks it up again with an order listed: the
// look-up's split by the orders leaves his share alone.
TEST(XmlImportDistribuicao, AMaterialTheUserSplitAlreadyIsLeftAlone) {
    CenarioDistribuicao c;
    c.ordem(2014, 37, 1000);
    c.conta(4010, "CONTA");
    c.item(2014, 37, 10, 100);
    c.requisicao(4010, 0);
    // The direct 10, and 20 for stock.
    c.comDocumento(Perfil::V2N, {{10, 100}, {20, 100}}, [&](TF_Mapeamento& f) {
        ui::user::pick(f, "cxGrid1", 1);
        ui::user::press(f, "BIncluirDistribuicao");
        ASSERT_EQ(valores(f), std::vector<double>{0});
        // The order listed with the order search.
        c.agente.expectForm("TF_PesquisaGlobal", [](ui::Form& d) {
            auto& q = static_cast<shell::forms::TF_PesquisaGlobal&>(d).Query;
            EXPECT_TRUE(q.Locate("Ordem Compra", data::Variant(std::string("2014/37"))));
            ui::user::press(d, "B_OK");
        });
        ui::user::press(f, "B_OrdemCompra");
        ASSERT_EQ(CenarioPedidos::memo(f), std::vector<std::string>{"2014/37"});
        EXPECT_EQ(valores(f), std::vector<double>{0});
        std::vector<std::string> materiais;
        escolheMaterial(c.agente, f, "10", &materiais);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
        EXPECT_FALSE(materiais.empty());
        f.RxMemoryData->CheckBrowseMode();
        EXPECT_EQ(valores(f), std::vector<double>{0});
    });
}

TEST(XmlImportDistribuicao, TheSaveSplitsEveryDirectItemByTheOrdersOnlyWhenNothingIsDistributed) {
    for (int direta : {0, 1}) {
        SCOPED_TRACE(direta ? "direct order: the items' cost lines" : "the items' requests");
        CenarioPedidos c;
        c.ordem(2014, 37, 1000, {{"DIRETA", direta}});
        c.conta(4010, "CONTA A");
        c.conta(4020, "CONTA B");
        c.item(2014, 37, 10, 100);
        c.requisicao(4010, 0);
        c.fx.row("KORVA_MAT.ITEM_COMPRA_CUSTO", {{"ID_ITEM_COMPRA_CUSTO", 1}, {"ID_ITEM_COMPRA", c.idItem}, {"CODIGO_EMPENHO", 4020}, {"VALOR", 30}});
        c.fx.row("KORVA_MAT.ITEM_COMPRA_CUSTO", {{"ID_ITEM_COMPRA_CUSTO", 2}, {"ID_ITEM_COMPRA", c.idItem}, {"CODIGO_EMPENHO", 4010}, {"VALOR", 10}});
        c.item(2014, 37, 20, 100);
        c.requisicao(4020, 0);
        auto f = c.tela(Perfil::V3N);
        f->Memo_OrdemCompra->SetLines({"2014/37"});
        // The save's own steps by name: every road of a clerk to a direct row with an order listed (the
        // material's look-up, the order box's refresh) splits the row at once, and the save asks the
        // order's kind only after its split, so no press reaches this split with the kind known.
        ASSERT_TRUE(f->Dispara("verificaOrdemCompraDireta"));
        EXPECT_EQ(f->ordemCompraDireta, direta);
        CenarioPedidos::linha(*f, "10", 1, 200);
        CenarioPedidos::linha(*f, "20", 0, 80);
        CenarioPedidos::linha(*f, "20", 1, 80);
        f->RxMemoryData->SetRecNo(2);
        ASSERT_TRUE(f->Dispara("geraDistribuicaoOrdemCompra"));
        EXPECT_FALSE(f->RxMDistribuicaoCusto->Filtered()) << "the save sees every share";
        EXPECT_EQ(f->RxMemoryData->RecNo(), 2) << "the grid stays on its row";
        const std::vector<Parte> esperado =
            direta ? std::vector<Parte>{{"10", 4010, "", 50}, {"10", 4020, "", 150}}
                   : std::vector<Parte>{{"10", 4010, "", 200}, {"20", 4020, "", 80}};
        EXPECT_EQ(CenarioPedidos::partes(*f), esperado);
        // Shares there already: the save adds none.
        ASSERT_TRUE(f->Dispara("geraDistribuicaoOrdemCompra"));
        EXPECT_EQ(CenarioPedidos::partes(*f), esperado);
    }
}

TEST(XmlImportDistribuicao, TheFreightFollowsTheReferencedNotesStockAccountsAndARetriedSaveAddsNoSecondSet) {
    struct Caso {
        double categoria;
        std::vector<Parte> esperado;
    };
    for (const Caso& k : {Caso{6, {{"10", 1130, "70", 300}, {"10", 1140, "70", 700}}},
                          Caso{7, {{"10", 3300, "", 1000}}},
                          Caso{9, {{"10", 0, "", 1000}}},
                          Caso{3, {}}}) {
        SCOPED_TRACE(k.categoria);
        CenarioItens c;
        c.conta(1130, "ESTOQUE INSUMOS");
        c.conta(1140, "ESTOQUE EMBALAGENS");
        c.conta(3300, "FRETES SOBRE COMPRAS");
        c.objetoCusto(70, "LOGISTICA");
        c.fx.row("KORVA_MAT.GRUPO", {{"CODIGO_FAMILIA", 2}, {"CODIGO_GRUPO", 5}, {"DESCRICAO", "EMBALAGEM"}});
        c.s().execute("UPDATE KORVA_MAT.MATERIAL SET NOME = 'CAIXA', CODIGO_FAMILIA = 2, CODIGO_GRUPO = 5 WHERE CODIGO_MATERIAL = 30");
        c.fx.row("KORVA_MAT.GRUPO_CONTA_CONTABIL", {{"CODIGO_EMPRESA", 1}, {"CODIGO_FAMILIA", 1}, {"CODIGO_GRUPO", 1}, {"CONTA_ESTOQUE", 11301}});
        c.fx.row("KORVA_MAT.GRUPO_CONTA_CONTABIL", {{"CODIGO_EMPRESA", 1}, {"CODIGO_FAMILIA", 2}, {"CODIGO_GRUPO", 5}, {"CONTA_ESTOQUE", 11401}});
        // The goods the CT-e carried: a closed entry note of materials 10 and 30.
        const std::string chave = "51251244555666000172550010000009001000009000";
        c.fx.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 900}, {"CODIGO_EMPRESA", 1}, {"VALOR_TOTAL", 2000},
                                           {"CHAVE_ACESSO_NFE", chave}, {"SITUACAO", "F"}});
        c.fx.row("KORVA_MAT.ITEM_ENTRADA", {{"SEQUENCIAL_ITEM_ENTRADA", 9001}, {"SEQUENCIAL_NOTA_ENTRADA", 900}, {"CODIGO_MATERIAL", 10}, {"VALOR_MERCADORIA", 600}});
        c.fx.row("KORVA_MAT.ITEM_ENTRADA", {{"SEQUENCIAL_ITEM_ENTRADA", 9002}, {"SEQUENCIAL_NOTA_ENTRADA", 900}, {"CODIGO_MATERIAL", 30}, {"VALOR_MERCADORIA", 1400}});
        database::FixtureImportacao(c.fx).categoria(6, "FRETE DE COMPRA",
                                                    {{"FRETE", 1}, {"OBTER_CONTA_DOC_REFERENCIADO", 1}, {"OBJETO_CUSTO_FRETE", 70}, {"EMPENHO_FRETE", 3300}});
        database::FixtureImportacao(c.fx).categoria(7, "FRETE SEM DOCUMENTO", {{"FRETE", 1}, {"EMPENHO_FRETE", 3300}});
        database::FixtureImportacao(c.fx).categoria(9, "FRETE SEM CONTA", {{"FRETE", 1}});

        // A CT-e of 1000.00 of the category carrying the note, taken through the acquisition dialog; the
        // current NF-e 4.00 screen makes it one freight row, which the clerk maps to material 10.
        std::string cte = cteCom({{"FRETE", "1000.00"}}, "1000.00");
        cte.insert(cte.find("<infDoc>") + 8, "<infNFe><chave>" + chave + "</chave></infNFe>");
        c.abreNoDialogo(
            Perfil::V3N, cte,
            [&](TF_Mapeamento& f) {
                ASSERT_EQ(f.RxMemoryData->RecordCount(), 1);
                ASSERT_EQ(f.RxMemoryDocRelacionados->RecordCount(), 1);
                CenarioItens::mapeia(f, 1, {{"ProdutoPara", "10"}, {"CfopPara", "2353"}, {"IcmsPara", "000"}, {"IpiPara", "050"},
                                            {"CofinsPara", "50"}});
                // The first "Importar" is refused by the database after the shares were made; the second goes through.
                c.falhaEm("recusa_nota", "BEFORE INSERT ON \"KORVA_MAT.NOTA_ENTRADA\"", "nota recusada");
                ASSERT_NE(CenarioGravacao::grava(f), std::nullopt);
                ASSERT_EQ(c.notas(), 1) << "the referenced note alone";
                c.solta("recusa_nota");
                ASSERT_EQ(CenarioGravacao::grava(f), std::nullopt) << testing::PrintToString(c.agente.failures());
                ASSERT_EQ(c.notas(), 2);
                EXPECT_EQ(partesGravadas(c), k.esperado);
                if (k.categoria == 6) {
                    f.RxMDistribuicaoCusto->First();
                    EXPECT_EQ(f.RxMDistribuicaoCusto->FieldByName("ContaContabil").AsString(), "ESTOQUE INSUMOS");
                    EXPECT_EQ(f.RxMDistribuicaoCusto->FieldByName("ObjetoCusto").AsString(), "LOGISTICA");
                }
            },
            k.categoria, true);
    }
}

TEST(XmlImportDistribuicao, TheBatchAddsOneShareForTheFirstItemOncePerSave) {
    for (bool lote : {false, true}) {
        SCOPED_TRACE(lote ? "the batch" : "one CT-e at a time");
        CenarioGravacao c;
        c.conta(3300, "FRETES");
        c.objetoCusto(70, "LOGISTICA");
        for (int m : {10, 20}) c.fx.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", 4}, {"CODIGO_MATERIAL", m}});
        auto f = c.pronta(Perfil::V3N, true);
        f->RxMemoryData->First();
        f->RxMemoryData->Delete();
        CenarioGravacao::mapeada(*f, "10", 123.456, {{"UnidadeMaterial", "UN"}, {"CodigoAlmoxarifado", "4"}, {"id_item", "1"}});
        CenarioGravacao::mapeada(*f, "20", 50, {{"UnidadeMaterial", "UN"}, {"CodigoAlmoxarifado", "4"}, {"id_item", "2"}});
        f->ValorTotal = "173.46";
        f->TotalProdutos = "173.46";
        // The batch's own account and cost object, as the inbox's batch import hands them to each screen.
        f->MultiCte_CONTA = 3300;
        f->MultiCte_DESCR_CONTA_CONTABIL_MC = "FRETES (LOTE)";
        f->MultiCte_OBJETO_CUSTO = 70;
        f->MultiCte_DESCR_OBJETO_CUSTO_MC = "LOGISTICA (LOTE)";
        invoices::ModoImportacaoMultiCTe() = lote;
        // The first "Importar" is refused by the database after the share was made; the second goes through.
        c.falhaEm("recusa_nota", "BEFORE INSERT ON \"KORVA_MAT.NOTA_ENTRADA\"", "nota recusada");
        ASSERT_NE(CenarioGravacao::grava(*f), std::nullopt);
        c.solta("recusa_nota");
        ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt) << testing::PrintToString(c.agente.failures());
        ASSERT_EQ(c.notas(), 1);
        if (!lote) {
            EXPECT_TRUE(partesGravadas(c).empty()) << "only the batch";
            continue;
        }
        EXPECT_EQ(partesGravadas(c), (std::vector<Parte>{{"10", 3300, "70", 123.46}}));
        EXPECT_EQ(c.s().scalar("SELECT CODIGO_ALMOXARIFADO FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA").asInt(), 4);
        data::MemTable& d = *f->RxMDistribuicaoCusto;
        d.First();
        EXPECT_EQ(d.FieldByName("ContaContabil").AsString(), "FRETES (LOTE)");
        // The save's check of the cost object names it from the register.
        EXPECT_EQ(d.FieldByName("ObjetoCusto").AsString(), "LOGISTICA");
        EXPECT_EQ(d.FieldByName("id_item").AsInteger(), 1);
    }
}

TEST(XmlImportDistribuicao, TheSavesCopyLetsOnlyTheMaterialInHand) {
    CenarioPedidos c;
    auto f = c.tela(Perfil::V2N);
    data::MemTable& aux = *f->RxMDistribuicaoCustoAux;
    for (const char* material : {"10", "010", "20", "X"}) {
        aux.Append();
        aux.FieldByName("ProdutoPara").SetAsString(material);
        aux.Post();
    }
    f->CodigoProdutoAux = 10;
    aux.SetFiltered(true);
    EXPECT_EQ(aux.RecordCount(), 2);
    f->CodigoProdutoAux = 0;
    aux.SetFiltered(false);
    aux.SetFiltered(true);
    EXPECT_EQ(aux.RecordCount(), 1) << "a code that is no number reads as 0";
}

TEST(XmlImportDistribuicao, TheCodeColumnsLookUpAccountsAndCostObjectsAndACancelledLookUpChangesNothing) {
    CenarioDistribuicao c;
    c.conta(4010, "MATERIAL DE USO");
    c.objetoCusto(77, "MANUTENCAO");
    // The material's group lets every consumption account; the clerk may use cost object 77.
    database::Fixture& fx = c.fx;
    fx.row("KORVA_GER.GRUPO_EMPENHO", {{"CODIGO_GRUPO_EMPENHO", 1}, {"DESCRICAO", "DESPESAS"}, {"TIPO", "D"}});
    c.s().execute("UPDATE KORVA_GER.EMPENHO SET ATIVO = 1, CODIGO_GRUPO_EMPENHO = 1");
    c.s().execute("UPDATE KORVA_MAT.GRUPO SET PERMITE_TODAS_CONTAS_CONSUMO = 1");
    c.s().execute("UPDATE KORVA_GER.OBJETO_CUSTO SET ATIVO = 1");
    fx.row("KORVA_RH.FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 1}, {"NOME", "COMPRADOR"},
                                    {"USERNAME", c.s().scalar("SELECT USER FROM DUAL").asString()}});
    fx.row("KORVA_GER.OBJETO_CUSTO_FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 1}, {"CODIGO_OBJETO_CUSTO", 77}});
    // A turn of the shared look-up: its first column kept, the row of `codigo` chosen (none: cancelled).
    std::vector<std::vector<std::string>> listas;
    auto escolhe = [&](const std::string& codigo) {
        c.agente.expectForm("TF_PesquisaGlobal5", [&listas, codigo](ui::Form& d) {
            listas.push_back(primeiraColuna(d));
            if (codigo.empty()) {
                ui::user::press(d, "B_Cancela");
                return;
            }
            auto& q = static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query;
            for (q.First(); !q.Eof(); q.Next())
                if (q.Fields(0).AsString() == codigo) break;
            ASSERT_FALSE(q.Eof()) << codigo;
            ui::user::press(d, "B_OK");
        });
    };
    // Two items of the direct material 10.
    c.comDocumento(Perfil::V3N, {{10, 100}, {10, 100}}, [&](TF_Mapeamento& tela) {
        TF_Mapeamento* f = &tela;
        ui::user::pick(*f, "cxGrid1", 1);  // the direct row shows its distribution
        ui::user::press(*f, "BIncluirDistribuicao");
        ui::DBGrid& g = *f->cxGridDBDistribuicaoFinanceira;
        data::MemTable& d = *f->RxMDistribuicaoCusto;
        // F3 in the cell's editor, opened with F2 as a person does.
        auto f3 = [&](int coluna) {
            ui::user::cellClick(*f, g.Name(), 1, g.Columns[std::size_t(coluna)].FieldName);
            ui::user::key(*f, "F2");
            ui::user::key(*f, "F3");
        };
        escolhe("");
        f3(0);
        EXPECT_EQ(d.State(), data::DataSetState::Browse) << "cancelled: the share is not even edited";
        EXPECT_TRUE(d.FieldByName("CodigoContaContabil").IsNull());
        escolhe("4010");
        f3(0);
        EXPECT_EQ(d.FieldByName("CodigoContaContabil").AsFloat(), 4010);
        EXPECT_EQ(d.FieldByName("ContaContabil").AsString(), "MATERIAL DE USO");
        escolhe("77");
        ui::user::cellButton(*f, g.Name(), 1, g.Columns[2].FieldName);
        EXPECT_EQ(d.FieldByName("CodigoObjetoCusto").AsString(), "77");
        EXPECT_EQ(d.FieldByName("ObjetoCusto").AsString(), "MANUTENCAO");
        const std::vector<std::string> contas{"4010"}, objetos{"77"};
        EXPECT_EQ(listas, (std::vector<std::vector<std::string>>{contas, contas, objetos}));
        f3(1);
        EXPECT_EQ(listas.size(), 3u) << "the description columns have no look-up";
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    });
}
