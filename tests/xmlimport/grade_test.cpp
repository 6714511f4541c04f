// The item grid: a PARA cell edited runs its check (none during the opening), a column that takes no
// focus takes no editor, the console's edit line, F3 in a cell editor, and the distribution of a
// direct-application row.
#include <gtest/gtest.h>

#include <sstream>

#include "CenarioMapeamento.h"
#include "platform/ui/ConsoleAgent.h"

using namespace xmlimport_teste;

namespace {

constexpr int kF3 = ui::VK_F1 + 2;

// A first-generation NF-e 4.00 screen whose load puts one item in, with CFOP "1102", editing the
// PARA cell while the opening runs; its CFOP check refuses "5102".
struct GradeAberta : Cenario {
    GradeAberta(int tipo = 0) {
        dialogo.tipo = tipo;
        ctx.dialogo = &dialogo;
        RegistraGancho(Perfil::V3, kCarregaDocumento, [](const EventoMapeamento& e) {
            data::MemTable& t = *e.tela.RxMemoryData;
            t.Append();
            t.FieldByName("ProdutoDe").SetAsString("A-1");
            t.FieldByName("CfopDe").SetAsString("5102");
            t.FieldByName("CfopPara").SetAsString("1102");
            t.Post();
            // During the opening the cell takes what is typed, unchecked.
            e.tela.cxGrid1->EditCell(1, coluna(*e.tela.cxGrid1, "CfopPara"), "5949");
            e.tela.RxMemoryData->Post();
        });
        RegistraGancho(Perfil::V3, "RxMemoryDataCfopParaValidate", [this](const EventoMapeamento& e) {
            verificados.push_back(e.campo->AsString());
            if (e.campo->AsString().rfind("5", 0) == 0)
                e.tela.contexto().Recusa(e.tela.perfil(), "CFOP de entrada deve começar com 1, 2 ou 3!");
        });
        tela = cria(Perfil::V3);
        tela->FormShow(tela.get());
    }
    data::Field& cfop() { return tela->RxMemoryData->FieldByName("CfopPara"); }
    DialogoFalso dialogo;
    std::vector<std::string> verificados;
    ui::Freed<TF_Mapeamento> tela;
};

TEST(XmlImportGrade, EditingAParaCellRunsItsCheckAndARefusalKeepsTheOldValueButNotDuringTheOpening) {
    GradeAberta g;
    ASSERT_TRUE(g.tela->Confere);
    EXPECT_TRUE(g.verificados.empty()) << "no check while the opening ran";
    EXPECT_EQ(g.cfop().AsString(), "5949");

    ui::DBGrid& grade = *g.tela->cxGrid1;
    const int col = coluna(grade, "CfopPara");
    EXPECT_TRUE(grade.EditCell(1, col, "1403"));
    EXPECT_EQ(g.cfop().AsString(), "1403");
    g.agente.expectMessage(ui::mtInformation, "CFOP de entrada deve começar com 1, 2 ou 3!", {ui::mrOk}, ui::mrOk,
                           "Atenção");
    EXPECT_THROW(grade.EditCell(1, col, "5405"), ui::EAbort);
    EXPECT_EQ(g.cfop().AsString(), "1403") << "the refused value is not kept";
    grade.HideEditor(false);
    EXPECT_EQ(g.verificados, (std::vector<std::string>{"1403", "5405"}));
    EXPECT_TRUE(g.agente.done()) << testing::PrintToString(g.agente.pending());
}

TEST(XmlImportGrade, AColumnThatTakesNoFocusTakesNoEditor) {
    GradeAberta g;
    ui::DBGrid& grade = *g.tela->cxGrid1;
    const int col = coluna(grade, "CfopPara");
    grade.Columns[size_t(col)].Options.Focusing = false;
    EXPECT_FALSE(grade.CellEditable(1, col));
    EXPECT_FALSE(grade.EditCell(1, col, "1403"));
    EXPECT_EQ(g.cfop().AsString(), "5949");
    EXPECT_TRUE(g.verificados.empty());
    // Moving through the row passes it over.
    grade.SetFocusedColumn(coluna(grade, "CfopDe"));
    grade.FocusNextCell(true);
    EXPECT_NE(grade.FocusedColumn(), col);
}

TEST(XmlImportGrade, TheConsolesEditLineEditsTheCellWithItsCheck) {
    GradeAberta g;
    std::istringstream roteiro("edit cxGrid1 1 CfopPara 2102\nclose\n");
    std::ostringstream saida;
    ASSERT_EQ(ui::runConsole(roteiro, saida, [&] { g.tela->ShowModal(); }), 0) << saida.str();
    EXPECT_EQ(g.cfop().AsString(), "2102");
    EXPECT_EQ(g.verificados, std::vector<std::string>{"2102"});

    // A cell that takes no editor is a line that does not fit the screen.
    g.tela->cxGrid1->Columns[size_t(coluna(*g.tela->cxGrid1, "CfopPara"))].Options.Focusing = false;
    std::istringstream recusado("edit cxGrid1 1 CfopPara 1403\nclose\n");
    std::ostringstream saida2;
    EXPECT_EQ(ui::runConsole(recusado, saida2, [&] { g.tela->ShowModal(); }), 2) << saida2.str();
    EXPECT_NE(saida2.str().find("não se edita"), std::string::npos) << saida2.str();
    EXPECT_EQ(g.cfop().AsString(), "1102") << "the second opening's row, which the cell could not edit either";
}

TEST(XmlImportGrade, F3InACellEditorOfAnNfeRunsTheEditedColumnsButton) {
    for (int tipo : {0, 1}) {
        SCOPED_TRACE(tipo ? "CT-e" : "NF-e");
        GradeAberta g(tipo);
        std::vector<std::string> botoes;
        for (const char* campo : {"ProdutoPara", "CfopPara"})
            RegistraGancho(Perfil::V3, std::string("cxGrid1DBBandedTableView1") + campo + "PropertiesButtonClick",
                           [&botoes](const EventoMapeamento& e) { botoes.push_back(e.coluna->FieldName); });
        ui::DBGrid& grade = *g.tela->cxGrid1;
        for (const char* campo : {"CfopPara", "UnidadeMedida"}) {
            grade.SetFocusedRow(1);
            grade.SetFocusedColumn(coluna(grade, campo));
            ASSERT_TRUE(grade.ShowEditor()) << campo;
            int tecla = kF3;
            grade.KeyDownDefault(tecla, ui::ssNone);
            grade.HideEditor(false);
        }
        // Without an editor F3 is not the grid's.
        grade.SetFocusedColumn(coluna(grade, "ProdutoPara"));
        int tecla = kF3;
        grade.KeyDownDefault(tecla, ui::ssNone);
        EXPECT_EQ(botoes, tipo == 0 ? std::vector<std::string>{"CfopPara"} : std::vector<std::string>{});
    }
}

TEST(XmlImportGrade, ADirectApplicationRowShowsTheDistributionOfItsMaterialOnly) {
    GradeAberta g;
    data::MemTable& d = *g.tela->RxMDistribuicaoCusto;
    int id = 0;
    for (const char* material : {"10", "100", "010", "10 OR 1=1", "7"}) {
        d.Append();
        d.FieldByName("ProdutoPara").SetAsString(material);
        d.FieldByName("id_item").SetAsInteger(++id);
        d.Post();
    }
    data::MemTable& itens = *g.tela->RxMemoryData;
    auto item = [&](const char* material, int aplicacaoDireta) {
        itens.Append();
        itens.FieldByName("ProdutoPara").SetAsString(material);
        itens.FieldByName("AplicacaoDireta").SetAsInteger(aplicacaoDireta);
        itens.Post();
    };
    item("10", 1);
    item("7", 0);
    item("10 OR 1=1", 1);
    auto ids = [&] {
        std::vector<int> v;
        for (d.First(); !d.Eof(); d.Next()) v.push_back(int(d.FieldByName("id_item").AsInteger()));
        return v;
    };
    itens.SetRecNo(2);  // "10", direct application
    EXPECT_TRUE(g.tela->GBDistribuicao->Visible());
    EXPECT_EQ(ids(), (std::vector<int>{1, 3})) << "the material 10, written either way";
    itens.SetRecNo(3);  // "7", no direct application
    EXPECT_FALSE(g.tela->GBDistribuicao->Visible());
    itens.SetRecNo(4);  // a code that would read as a condition in a filter text
    EXPECT_TRUE(g.tela->GBDistribuicao->Visible());
    EXPECT_EQ(ids(), std::vector<int>{4});
}

}  // namespace
