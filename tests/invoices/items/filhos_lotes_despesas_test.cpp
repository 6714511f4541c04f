// The item's batches (the proposal of the first opening, the row checks, the total against the item's
// quantity, the origin "R" statement) and the trip-expense import (the list, marks and total, the
// search, the save in one transaction), as the clerk meets them: the invoice opened in the header, the
// item opened with "Modifica" from the items tab, its batch tab or its distribution tab's "Despesa".
#include <gtest/gtest.h>

#include "database/Fixture.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/DBGrid.h"
#include "shell/U_KORVA_Consultas.h"
#include "tests/invoices/CenarioItensCabecalho.h"
#include "tests/invoices/DigitacaoAbas.h"

using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;
using Item = invoices::TF_Nota_Entrada_Detalhe_Item_Novo;
using Lista = invoices::TF_Nota_Entrada_Detalhe_Item_Despesa_Novo;

namespace {

const char* const kFormItem = "TF_Nota_Entrada_Detalhe_Item_Novo";
const char* const kDespesas = "TF_Nota_Entrada_Detalhe_Item_Despesa_Novo";
constexpr double kItem = 901;

// Invoice 1 of the demo company and its item 901; the turn works in the item form opened with
// "Modifica" from the items tab, and one left open is left with "Sair", its changes dropped (`avisos`:
// the boxes that leaving brings first).
struct CenarioFilhos : invoices_teste::CenarioItensReais {
    CenarioFilhos() {
        s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        cadastrosFiscais();
    }
    // An item of the invoice whose codes pass the header's checks, with the columns given.
    void item(const std::map<std::string, db::Value>& colunas) {
        auto c = tributacaoQuePassa();
        c["CODIGO_NATUREZA_OPERACAO"] = 2102;
        for (const auto& [k, v] : colunas) c[k] = v;
        insereItem(kItem, 1, c);
    }
    void noItem(const std::function<void(Item&, TF_Nota_Entrada_Detalhe_Novo&)>& turno,
                const std::vector<std::pair<ui::DialogKind, std::string>>& avisos = {}) {
        bool aberto = false;
        altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            c.agente.expectForm(kFormItem, [&](ui::Form& d) {
                aberto = true;
                turno(static_cast<Item&>(d), f);
                if (!d.Visible() || d.ModalResult() != ui::mrNone) return;
                c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                       mrNo);
                for (const auto& [tipo, texto] : avisos) c.agente.expectMessage(tipo, texto, {mrOk}, mrOk);
                ui::user::press(d, "B_Sair");
            });
            ui::user::tab(f, "TabSheetItens");
            ui::user::pick(f, "grdItens", 1);
            ui::user::press(f, "b_modifica_item");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
        });
        EXPECT_TRUE(aberto);
    }
    database::Fixture fx{s()};
};

// Material 1 kept by batch and validity, its product 1000 in the material's unit, and the item of 10.
struct CenarioLote : CenarioFilhos {
    explicit CenarioLote(bool estoque = true) {
        fx.row("KORVA_VEN.PRODUTO", {{"CODIGO_PRODUTO", 1000}, {"SEQUENCIAL_PRODUTO", 5000}, {"DESCRICAO", "PRODUTO UN"},
                                     {"CODIGO_MATERIAL", 1}, {"CODIGO_UNIDADE_MEDIDA", "KG"}});
        s().execute("UPDATE KORVA_MAT.MATERIAL SET UTILIZA_LOTE_VALIDADE = 'S' WHERE CODIGO_MATERIAL = 1");
        // A category that moves stock keeps the item's quantities (the batches then add up to them).
        if (estoque) s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        item({{"UTILIZA_LOTE_VALIDADE", "S"}, {"QUANTIDADE_UND", 10}, {"QUANTIDADE_CONVERSAO", 10}, {"VALOR_TOTAL", 10},
              {"VALOR_MERCADORIA", 10}, {"BASE_CALCULO_ICMS", 10}, {"VALOR_ICMS_NFE", 1.2}, {"QUANTIDADE", 10}, {"CODIGO_EMPRESA", 1},
              {"CODIGO_UNIDADE_MEDIDA", "KG"}});
    }
    double gravado(const char* coluna) {
        return s().scalar(std::string("SELECT ") + coluna + " FROM KORVA_MAT.LOTE_VALIDADE").asDouble();
    }
    void lote(double quantidade, const db::Params& mais = {}) {
        std::map<std::string, db::Value> c{{"ID_LOTE_VALIDADE", 700}, {"SEQUENCIAL_ITEM_ENTRADA", kItem},
                                           {"SEQUENCIAL_PRODUTO", 5000}, {"QUANTIDADE", quantidade}};
        for (const auto& m : mais) c[m.name] = m.value;
        db::Params p;
        for (const auto& [k, v] : c) p.push_back({k, v});
        fx.row("KORVA_MAT.LOTE_VALIDADE", p);
    }
};



std::string dia(double serial) { return data::FormatDateTime("dd/mm/yyyy", data::DateTime{serial}); }

data::DataSet& lotes(Item& f) { return f.Q_LoteValidade; }

}  // namespace





TEST(ItensLote, TheGridsMenuAddsAndDeletesOnlyWhileItsButtonIsEnabled) {
    // No stock moved, so that the item with no batch left can be left.
    CenarioLote c(false);
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
        ui::user::tab(f, "TabLoteValidade");
        ASSERT_NE(f.PopupMenu3, nullptr);
        EXPECT_EQ(f.DBGrid2->PopupMenu, f.PopupMenu3);
        EXPECT_EQ(f.Adiciona2->ShortCut_, ui::TextToShortCut("Ins"));
        EXPECT_EQ(f.Exclui2->ShortCut_, ui::TextToShortCut("Ctrl+Del"));
        // A disabled button: the menu does nothing. No screen disables it with its grid open, so the entry is
        // pressed directly.
        f.b_ExcluiLote->SetEnabled(false);
        f.Exclui2->Click();
        EXPECT_TRUE(c.c.agente.done());
        f.b_ExcluiLote->SetEnabled(true);
        c.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, ui::mrYes);
        ui::user::popup(f, "DBGrid2");
        ui::user::press(f, "Exclui2");
        EXPECT_TRUE(c.c.agente.done());
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.LOTE_VALIDADE").asInt(), 0);
    });
}

// A refused batch row puts the focus on the column of the field its check names, where the clerk
// types on; the cells are typed from there.
TEST(ItensLote, TheFirstOpeningProposesTheBatchesOnceAndTheChecksFollowModifica) {
    CenarioLote c;
    const double agora = shell::DataHoraServidor();
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
        ui::user::tab(f, "TabLoteValidade");
        ASSERT_EQ(lotes(f).RecordCount(), 1);
        EXPECT_DOUBLE_EQ(lotes(f).FieldByName("QUANTIDADE").AsFloat(), 10);
        EXPECT_EQ(lotes(f).FieldByName("DESCRICAO").AsString(), "PRODUTO UN");
        EXPECT_DOUBLE_EQ(f.Q_TotalLote.FieldByName("QUANTIDADE").AsFloat(), 10);
    });
    // While rows exist the database is not asked again: a row taken down to 4 stays alone.
    c.s().execute("UPDATE KORVA_MAT.LOTE_VALIDADE SET QUANTIDADE = 4");
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
        ui::user::tab(f, "TabLoteValidade");
        ASSERT_EQ(lotes(f).RecordCount(), 1);
        EXPECT_DOUBLE_EQ(lotes(f).FieldByName("QUANTIDADE").AsFloat(), 4);
        const auto coluna = [&] { return f.DBGrid2->Columns[size_t(f.DBGrid2->FocusedColumn())].Caption; };
        const auto recusa = [&](const char* mensagem, const char* foco) {
            EXPECT_TRUE(c.c.agente.done()) << mensagem << testing::PrintToString(c.c.agente.pending());
            EXPECT_EQ(coluna(), foco) << mensagem;
        };
        ui::user::press(f, "b_ModificaLote");
        c.c.agente.expectMessage(ui::mtError, "Quantidade do Lote não pode ser zero! ", {mrOk}, mrOk);
        ui::user::cell(f, "DBGrid2", 1, "Qtde", "0");
        ui::user::cell(f, "DBGrid2", 1, "Validade", dia(agora + 30));
        ui::user::cell(f, "DBGrid2", 1, "N° Lote Fábrica", "L1");
        ui::user::key(f, "Tab");
        recusa("zero", "Qtde");
        c.c.agente.expectMessage(ui::mtError, "Data de Validade não pode ser nula! ", {mrOk}, mrOk);
        ui::user::cell(f, "DBGrid2", 1, "Qtde", "4");
        ui::user::cell(f, "DBGrid2", 1, "Validade", "");
        ui::user::cell(f, "DBGrid2", 1, "N° Lote Fábrica", "L1");
        ui::user::key(f, "Tab");
        recusa("nula", "Validade");
        c.c.agente.expectMessage(ui::mtError, "Número do Lote não pode ser nulo! ", {mrOk}, mrOk);
        ui::user::cell(f, "DBGrid2", 1, "Validade", dia(agora + 30));
        ui::user::cell(f, "DBGrid2", 1, "N° Lote Fábrica", "");
        ui::user::key(f, "Tab");
        recusa("nulo", "N° Lote Fábrica");
        c.c.agente.expectMessage(ui::mtError, "Data de Validade tem que ser maior que a Data Atual !", {mrOk}, mrOk);
        ui::user::cell(f, "DBGrid2", 1, "N° Lote Fábrica", "L1");
        ui::user::cell(f, "DBGrid2", 1, "Validade", dia(double(std::int64_t(agora))));
        ui::user::key(f, "Tab");
        recusa("hoje", "Validade");
        EXPECT_DOUBLE_EQ(c.gravado("QUANTIDADE"), 4);
        // A total above the item's quantity is written, then reported.
        c.c.agente.expectMessage(ui::mtError, "Quantidade do Lote não pode ser maior que a Quantidade da Nota !", {mrOk}, mrOk);
        ui::user::cell(f, "DBGrid2", 1, "Validade", dia(agora + 30));
        ui::user::cell(f, "DBGrid2", 1, "Qtde", "12");
        ui::user::key(f, "Tab");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
        EXPECT_DOUBLE_EQ(c.gravado("QUANTIDADE"), 12);
        EXPECT_EQ(c.s().scalar("SELECT NUMERO_LOTE_FABRICA FROM KORVA_MAT.LOTE_VALIDADE").asString(), "L1");
        // The clerk brings the batch back to the item's quantity.
        ui::user::cell(f, "DBGrid2", 1, "Qtde", "10");
        ui::user::key(f, "Tab");
        EXPECT_DOUBLE_EQ(c.gravado("QUANTIDADE"), 10);
    });
}

// Leaving a column of the grid runs its exit: each case types the cell and leaves it with Tab (the
// validity and batch number already stored, or not, as the case has them). The item's quantity is the
// one the batches end with, so that the clerk can leave the item.
TEST(ItensLote, LeavingABatchGridColumnPostsACompleteRowAndKeepsTheFocusWhereNoRowIsLeft) {
    struct Caso {
        const char* nome;
        const char* coluna;
        bool semProduto;  // the row's product is unknown
        bool completa;    // validity and batch number stored
        bool sai;         // the focus moves on
        bool gravou;      // the row's quantity 7 is written
    };
    const Caso casos[] = {
        {"Qtde of a complete row in edit: posted", "Qtde", false, true, true, true},
        {"Qtde of an incomplete row: stays in edit", "Qtde", false, false, true, false},
        {"N\u00b0 Lote F\u00e1brica without a product: the row goes and the focus stays", "N\u00b0 Lote F\u00e1brica", true, true,
         false, false},
        {"Germina\u00e7\u00e3o of a complete row: posted", "Germina\u00e7\u00e3o", false, true, true, true},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        CenarioLote c;
        db::Params lote = {{"SEQUENCIAL_PRODUTO", k.semProduto ? 5999 : 5000}};
        if (k.completa)
            lote.insert(lote.end(), {{"NUMERO_LOTE_FABRICA", "L1"}, {"DATA_VALIDADE", db::Value::dateTime(c.s().now() + 30)}});
        c.lote(10, lote);
        c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET QUANTIDADE_UND = :Q, QUANTIDADE_CONVERSAO = :Q, QUANTIDADE = :Q",
                      {{"Q", k.semProduto ? 0 : 7}});
        c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
            ui::user::tab(f, "TabLoteValidade");
            ASSERT_EQ(lotes(f).RecordCount(), 1);
            ui::user::press(f, "b_ModificaLote");
            if (!k.semProduto) ui::user::cell(f, "DBGrid2", 1, "Qtde", "7");
            if (std::string(k.coluna) != "Qtde") ui::user::cell(f, "DBGrid2", 1, k.coluna, "L7");
            const int de = f.DBGrid2->FocusedColumn();
            // The last column is left backwards.
            ui::user::key(f, de + 1 == int(f.DBGrid2->Columns.size()) ? "Shift+Tab" : "Tab");
            EXPECT_EQ(f.DBGrid2->FocusedColumn() != de, k.sai) << de;
            EXPECT_EQ(lotes(f).State() == data::DataSetState::Edit, !k.gravou && !k.semProduto);
            if (k.semProduto) {
                EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.LOTE_VALIDADE").asInt(), 0);
            } else {
                EXPECT_DOUBLE_EQ(c.gravado("QUANTIDADE"), k.gravou ? 7 : 10);
            }
            EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
            if (!k.gravou && !k.semProduto) {
                // The clerk completes the row, which writes it.
                ui::user::cell(f, "DBGrid2", 1, "Validade", dia(shell::DataHoraServidor() + 30));
                ui::user::cell(f, "DBGrid2", 1, "N° Lote Fábrica", "L7");
                ui::user::key(f, "Tab");
                EXPECT_DOUBLE_EQ(c.gravado("QUANTIDADE"), 7);
            }
        });
    }
}


// Under the grid, "Total do Lote" is followed by the total and the item's unit.
TEST(ItensLote, TheTabShowsTheTotalInTheItemsUnit) {
    CenarioLote c;
    c.lote(1234.5);
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET QUANTIDADE_UND = 1234.5, QUANTIDADE_CONVERSAO = 1234.5");
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
        ui::user::tab(f, "TabLoteValidade");
        EXPECT_EQ(f.Find<ui::Control>("DBTextTotalLote").Text(), "1.234,500");
        EXPECT_EQ(f.Find<ui::Control>("DBTextUnidadeLote").Text(), "KG");
    });
}

// The clerk types the batch's cells and leaves the last with Tab: the batch is written.
TEST(ItensLote, TabFromTheBatchNumberWritesTheBatch) {
    CenarioLote c;
    c.lote(10);
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
        ui::user::tab(f, "TabLoteValidade");
        ui::user::press(f, "b_ModificaLote");
        ui::user::cell(f, "DBGrid2", 1, "Validade", dia(shell::DataHoraServidor() + 60));
        ui::user::cell(f, "DBGrid2", 1, "N° Lote Fábrica", "L7");
        ui::user::key(f, "Tab");
        EXPECT_EQ(c.s().scalar("SELECT NUMERO_LOTE_FABRICA FROM KORVA_MAT.LOTE_VALIDADE").asString(), "L7");
        EXPECT_FALSE(c.s().scalar("SELECT DATA_VALIDADE FROM KORVA_MAT.LOTE_VALIDADE").isNull());
        EXPECT_TRUE(c.c.agente.done());
    });
}


TEST(ItensLote, AnInvoiceOfOriginRChangesOnlyTheValidity) {
    CenarioLote c;
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ORIGEM = 'R' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    c.lote(10, {{"NUMERO_LOTE_FABRICA", "A"}, {"DATA_VALIDADE", db::Value::dateTime(c.s().now() + 10)}});
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
        EXPECT_FALSE(f.b_AdicionaLote->Enabled());
        EXPECT_FALSE(f.b_ExcluiLote->Enabled());
        EXPECT_TRUE(f.b_ModificaLote->Enabled());
        ui::user::tab(f, "TabLoteValidade");
        ui::user::press(f, "b_ModificaLote");
        // Only the validity is open; it is written and the stored quantity and number stay.
        ui::user::cell(f, "DBGrid2", 1, "Validade", dia(shell::DataHoraServidor() + 90));
        ui::user::cell(f, "DBGrid2", 1, "N° Lote Fábrica", "A");
        ui::user::key(f, "Tab");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.failures());
        EXPECT_DOUBLE_EQ(c.gravado("QUANTIDADE"), 10);
        EXPECT_EQ(c.s().scalar("SELECT NUMERO_LOTE_FABRICA FROM KORVA_MAT.LOTE_VALIDADE").asString(), "A");
        EXPECT_GT(c.gravado("DATA_VALIDADE"), shell::DataHoraServidor() + 80);
    });
}

// The grid appends no row of its own (a new batch comes from "Adiciona"), so its guard against a row
// before "Adiciona" is reached here by a direct append on the grid's query.
TEST(ItensLote, TheGridInsertsNoRowBeforeAdiciona) {
    CenarioLote c;
    c.noItem([&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
        ui::user::tab(f, "TabLoteValidade");
        EXPECT_THROW(lotes(f).Append(), ui::EAbort);
        EXPECT_EQ(lotes(f).State(), data::DataSetState::Browse);
    });
}



namespace {

// Invoice 1 (supplier 102) with its category distributing the cost by item, its item 901 of 100, and
// trip expenses: 70 and 74 of the supplier on a ledger account of company 1, 71 on an account of company
// 2, 72 of another supplier, 73 distributed already.
struct CenarioDespesa : CenarioFilhos {
    CenarioDespesa() {
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        fx.row("KORVA_FIS.CONTA_CONTABIL", {{"CODIGO_CONTA_CONTABIL", 50}, {"CODIGO_EMPRESA", 1}, {"CONTA", 500}, {"DESCRICAO", "COMBUSTIVEL"}});
        fx.row("KORVA_FIS.CONTA_CONTABIL", {{"CODIGO_CONTA_CONTABIL", 51}, {"CODIGO_EMPRESA", 2}, {"CONTA", 501}, {"DESCRICAO", "OUTRA"}});
        fx.row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", 500}, {"DESCRICAO", "COMBUSTIVEL"}, {"CODIGO_CONTA_CONTABIL", 50}});
        fx.row("KORVA_FIS.BEM", {{"ID_BEM", 40}, {"CODIGO_BEM", "40"}, {"DESCRICAO", "CAMINHAO"}});
        despesa(70, 102, 50, 25, db::Value(), db::Value(40.0));
        despesa(71, 102, 51, 5, db::Value(), db::Value());
        despesa(72, 101, 50, 6, db::Value(), db::Value());
        despesa(73, 102, 50, 7, db::Value(9.0), db::Value());
        despesa(74, 102, 50, 10.5, db::Value(), db::Value());
        item({{"VALOR_TOTAL", 100}, {"VALOR_MERCADORIA", 100}, {"QUANTIDADE_UND", 1}, {"QUANTIDADE_CONVERSAO", 1},
              {"VALOR_UNITARIO", 100}, {"BASE_CALCULO_ICMS", 100}, {"VALOR_ICMS_NFE", 12}, {"QUANTIDADE", 1}, {"CODIGO_EMPRESA", 1}});
    }
    void despesa(double id, double fornecedor, double conta, double valor, const db::Value& linha, const db::Value& bem) {
        fx.row("KORVA_FIS.CTE_VIAGEM_DESPESA", {{"ID_CTE_VIAGEM_DESPESA", id}, {"ID_CTE_VIAGEM", 3}, {"CODIGO_FORNECEDOR", fornecedor},
                                                {"CODIGO_CONTA_CONTABIL", conta}, {"CODIGO_OBJETO_CUSTO", 7}, {"DESPESA_VALOR", valor},
                                                {"QUANTIDADE", 2}, {"ID_BEM", bem}, {"ID_OBJETO_CUSTO_ITEM_ENTRADA", linha}});
    }
    // "Despesa" on the item's distribution tab: the turn works in the expense list.
    void naLista(const std::function<void(Lista&)>& turno, const std::string& aviso) {
        noItem([&](Item& d, TF_Nota_Entrada_Detalhe_Novo&) {
            c.agente.expectForm(kDespesas, [&](ui::Form& l) {
                turno(static_cast<Lista&>(l));
                if (l.Visible()) l.Close();
            });
            ui::user::tab(d, "TabSheet2");
            ui::user::press(d, "btnDespesa");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        }, {{ui::mtWarning, aviso}});
    }
};

// The clerk ticks the expense's box in the list's grid.
void marca(Lista& l, double id) {
    data::Query& q = l.Q_ViagemDespesa;
    int linha = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        ++linha;
        if (q.FieldByName("ID_CTE_VIAGEM_DESPESA").AsFloat() == id) break;
    }
    ASSERT_FALSE(q.Eof()) << id;
    ui::user::check(l, "grdClientes", linha, "SELECIONADO");
}

std::string rateio(double distribuido) {
    return "O total do rateio custo ( " + data::FormatFloat("##,###,###,##0.00", distribuido) +
           " ) não confere com o \r\nvalor da nota ( 100,00 ) !";
}

}  // namespace

TEST(ItensDespesa, OnlyTheSuppliersUndistributedExpensesOfTheCompanyAreListedAndTheTotalFollowsTheMarks) {
    CenarioDespesa c;
    c.naLista([&](Lista& l) {
        EXPECT_EQ(l.Q_ViagemDespesa.RecordCount(), 2);
        EXPECT_EQ(l.ComboCampo->Text(), "Cód. Veiculo");
        EXPECT_EQ(l.ComboBox2->Text(), "Contendo");
        marca(l, 70);
        EXPECT_EQ(l.lblTotal->Caption(), data::FormatFloat(",00000000.00", 25));
        marca(l, 74);
        EXPECT_EQ(l.lblTotal->Caption(), data::FormatFloat(",00000000.00", 35.5));
        ui::user::press(l, "btnInverterTodosImportar");
        EXPECT_EQ(l.lblTotal->Caption(), data::FormatFloat(",00000000.00", 0));
        ui::user::press(l, "btnMarcarTodosImportar");
        EXPECT_EQ(l.lblTotal->Caption(), data::FormatFloat(",00000000.00", 35.5));
        marca(l, 70);
        ui::user::press(l, "btnInverterTodosImportar");
        EXPECT_EQ(l.lblTotal->Caption(), data::FormatFloat(",00000000.00", 25));
        ui::user::press(l, "btnDesmarcarTodosImportar");
        EXPECT_EQ(l.lblTotal->Caption(), data::FormatFloat(",00000000.00", 0));
    }, rateio(0));
}

TEST(ItensDespesa, TheSearchBindsItsValueAndRefusesLettersOnANumber) {
    CenarioDespesa c;
    c.naLista([&](Lista& l) {
        ui::user::type(l, "edPesquisa", "abc");
        c.c.agente.expectMessage(ui::mtError, "Valor Inválido!", {mrOk}, mrOk);
        ui::user::press(l, "btnLocalizar");
        EXPECT_TRUE(c.c.agente.done());
        EXPECT_EQ(l.Q_ViagemDespesa.RecordCount(), 2);
        ui::user::type(l, "edPesquisa", "40");
        ui::user::type(l, "ComboBox2", l.ComboBox2->Items[3]);  // "="
        ui::user::press(l, "btnLocalizar");
        ASSERT_EQ(l.Q_ViagemDespesa.RecordCount(), 1);
        EXPECT_DOUBLE_EQ(l.Q_ViagemDespesa.FieldByName("ID_CTE_VIAGEM_DESPESA").AsFloat(), 70);
        // A quote in a text search is a value, not SQL.
        ui::user::type(l, "ComboCampo", l.ComboCampo->Items[5]);  // "Descrição Conta"
        ui::user::type(l, "ComboBox2", l.ComboBox2->Items[0]);
        ui::user::type(l, "edPesquisa", "comb' OR '1'='1");
        ui::user::press(l, "btnLocalizar");
        EXPECT_EQ(l.Q_ViagemDespesa.RecordCount(), 0);
        ui::user::type(l, "edPesquisa", "comb");
        ui::user::press(l, "btnLocalizar");
        EXPECT_EQ(l.Q_ViagemDespesa.RecordCount(), 2);
    }, rateio(0));
}

TEST(ItensDespesa, SavingMakesOneLinkedLinePerMarkAndAFailureLeavesNeitherLinesNorLinks) {
    {
        CenarioDespesa c;
        c.naLista([&](Lista& l) { ui::user::press(l, "btnGravar"); }, rateio(0));
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA").asDouble(), 0);
    }
    {
        CenarioDespesa c;
        c.naLista([&](Lista& l) {
            marca(l, 70);
            marca(l, 74);
            ui::user::press(l, "btnGravar");
        }, rateio(35.5));
        const auto r = c.s().query(
            "SELECT O.ID_OBJETO_CUSTO_ITEM_ENTRADA, O.CODIGO_EMPENHO, O.VALOR, O.ID_BEM, O.CODIGO_MATERIAL, O.CODIGO_ALMOXARIFADO,"
            " O.QUANTIDADE_COMBUSTIVEL, D.ID_CTE_VIAGEM_DESPESA FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
            " JOIN KORVA_FIS.CTE_VIAGEM_DESPESA D ON D.ID_OBJETO_CUSTO_ITEM_ENTRADA = O.ID_OBJETO_CUSTO_ITEM_ENTRADA"
            " ORDER BY D.ID_CTE_VIAGEM_DESPESA");
        ASSERT_EQ(r.rows.size(), 2u);
        EXPECT_EQ(r.rows[0][1].asDouble(), 500);
        EXPECT_EQ(r.rows[0][2].asDouble(), 25);
        EXPECT_EQ(r.rows[0][3].asDouble(), 40);
        EXPECT_EQ(r.rows[0][4].asDouble(), 1);
        EXPECT_EQ(r.rows[0][5].asDouble(), 1);
        EXPECT_EQ(r.rows[0][6].asDouble(), 2);
        EXPECT_EQ(r.rows[1][2].asDouble(), 10.5);
    }
    {
        CenarioDespesa c;
        // The second line's key is taken already.
        const double proxima = c.s().scalar("SELECT KORVA_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA.NEXTVAL FROM DUAL").asDouble();
        c.fx.row("KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA", {{"ID_OBJETO_CUSTO_ITEM_ENTRADA", proxima + 2}, {"SEQUENCIAL_NOTA_ENTRADA", 99}});
        c.naLista([&](Lista& l) {
            marca(l, 70);
            marca(l, 74);
            ui::user::press(l, "btnGravar");
        }, rateio(0));
        ASSERT_EQ(c.c.erros.size(), 1u);
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble(), 0);
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIS.CTE_VIAGEM_DESPESA WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA IS NOT NULL").asDouble(), 1);
        EXPECT_FALSE(c.s().inTransaction());
    }
}

TEST(ItensDespesa, TheLinksWaitInTheListsCacheAndItsUpdateObjectWritesThemAtTheEnd) {
    CenarioDespesa c;
    c.naLista([&](Lista& l) {
        marca(l, 70);
        marca(l, 74);
        // A value changed on the list's row becomes the line's value; the expense keeps its own. The grid
        // keeps its value column read-only (no clerk types it), so the row is changed directly.
        data::Query& q = l.Q_ViagemDespesa;
        ASSERT_TRUE(q.Locate("ID_CTE_VIAGEM_DESPESA", data::Variant(74.0)));
        q.Edit();
        q.FieldByName("DESPESA_VALOR").SetAsFloat(9.5);
        q.Post();
        ui::user::press(l, "btnGravar");
        EXPECT_FALSE(q.UpdatesPending());
        for (double despesa : {70.0, 74.0}) {
            ASSERT_TRUE(q.Locate("ID_CTE_VIAGEM_DESPESA", data::Variant(despesa))) << despesa;
            const double id = q.FieldByName("ID_OBJETO_CUSTO_ITEM_ENTRADA").AsFloat();
            EXPECT_GT(id, 0) << despesa;
            EXPECT_DOUBLE_EQ(c.s().scalar("SELECT ID_OBJETO_CUSTO_ITEM_ENTRADA FROM KORVA_FIS.CTE_VIAGEM_DESPESA"
                                          " WHERE ID_CTE_VIAGEM_DESPESA = :D",
                                          {{"D", despesa}})
                                 .asDouble(),
                             id)
                << despesa;
        }
    }, rateio(34.5));
    EXPECT_DOUBLE_EQ(c.s().scalar("SELECT DESPESA_VALOR FROM KORVA_FIS.CTE_VIAGEM_DESPESA WHERE ID_CTE_VIAGEM_DESPESA = 74")
                         .asDouble(),
                     10.5);
    EXPECT_DOUBLE_EQ(c.s().scalar("SELECT O.VALOR FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O JOIN KORVA_FIS.CTE_VIAGEM_DESPESA D"
                                  " ON D.ID_OBJETO_CUSTO_ITEM_ENTRADA = O.ID_OBJETO_CUSTO_ITEM_ENTRADA"
                                  " WHERE D.ID_CTE_VIAGEM_DESPESA = 74")
                         .asDouble(),
                     9.5);
}
