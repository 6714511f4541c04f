// The item grid: a PARA cell edited runs its check (none during the opening), a column that takes no
// focus takes no editor, the console's edit line, F3 in a cell editor, and the distribution of a
// direct-application row.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

#include "CenarioCategoria.h"
#include "platform/ui/Actions.h"
#include "platform/ui/ConsoleAgent.h"
#include "xmlimport/acquisition/TF_DadosXml.h"

using namespace xmlimport_teste;

namespace {

constexpr int kF3 = ui::VK_F1 + 2;

// A first-generation NF-e 4.00 screen with the area's own load and category: its one item, of CFOP
// 6102, is mapped by the category's pair to "2102"; the CFOP check takes the interstate "2403" and
// refuses "2999", which is not registered.
struct GradeAberta : CenarioCategoria {
    explicit GradeAberta(int tipo = 0) : tipo(tipo) {
        produto("P1", 10);
        parCfop(6102, 2102);
    }
    // The document (the CT-e when `tipo`) taken through the first generation's acquisition dialog into
    // its NF-e 4.00 screen (`tela` while it shows), the category typed; `turno` is the clerk's turn
    // from there.
    void abre(const std::function<void()>& turno) {
        const ItemTeste item;
        const std::vector<ItemTeste> itens{item};
        const std::vector<Componente> semComponentes;
        const std::string xml = tipo ? cteCom(semComponentes) : nfeComItens(itens);
        naTela(Perfil::V3, xml, [&](TF_Mapeamento& f) {
            tela = &f;
            categoria(f, "3");
            EXPECT_TRUE(erros.empty()) << testing::PrintToString(erros);
            turno();
            tela = nullptr;
        }, tipo ? "CTE" : "NFE");
    }
    data::Field& cfop() { return tela->RxMemoryData->FieldByName("CfopPara"); }
    Pesquisa5 pesquisa;
    TF_Mapeamento* tela = nullptr;
    int tipo;
};

constexpr const char* kCfopInvalido = "CFOP Inválido, ou não cadastrado!";

TEST(XmlImportGrade, EditingAParaCellRunsItsCheckAndARefusalKeepsTheOldValueButNotDuringTheOpening) {
    GradeAberta g;
    g.abre([&] {
        ASSERT_TRUE(g.tela->Confere);
        EXPECT_EQ(g.cfop().AsString(), "2102") << "the category's pair";

        ui::user::editCell(*g.tela, "cxGrid1", 1, "CfopPara", "2403");
        EXPECT_EQ(g.cfop().AsString(), "2403");
        g.agente.expectMessage(ui::mtWarning, kCfopInvalido, {ui::mrOk}, ui::mrOk);
        ui::user::editCell(*g.tela, "cxGrid1", 1, "CfopPara", "2999");
        EXPECT_EQ(g.cfop().AsString(), "2403") << "the refused value is not kept";
        EXPECT_FALSE(g.tela->cxGrid1->IsEditing());
        EXPECT_TRUE(g.agente.done()) << testing::PrintToString(g.agente.pending()) << testing::PrintToString(g.agente.failures());
        EXPECT_TRUE(g.erros.empty()) << testing::PrintToString(g.erros);
    });
}

TEST(XmlImportGrade, AColumnThatTakesNoFocusTakesNoEditor) {
    GradeAberta g;
    g.abre([&] {
        ui::DBGrid& grade = *g.tela->cxGrid1;
        const int col = coluna(grade, "CfopPara");
        grade.Columns[size_t(col)].Options.Focusing = false;
        EXPECT_FALSE(grade.CellEditable(1, col));
        EXPECT_FALSE(grade.EditCell(1, col, "2403"));
        EXPECT_EQ(g.cfop().AsString(), "2102");
        EXPECT_TRUE(g.agente.done()) << "nothing checked";
        // Moving through the row passes it over.
        grade.SetFocusedColumn(coluna(grade, "CfopDe"));
        grade.FocusNextCell(true);
        EXPECT_NE(grade.FocusedColumn(), col);
    });
}

TEST(XmlImportGrade, TheConsolesEditLineEditsTheCellWithItsCheck) {
    // The clerk at the console takes the NF-e through the first generation's acquisition dialog, types
    // the entry date and the category on the screen it shows, edits the cell and prints the grid.
    for (const auto& [cfop, guarda] : {std::pair<std::string, std::string>{"2403", "2403"}, {"2999", "2102"}}) {
        SCOPED_TRACE(cfop);
        CenarioCategoria c;
        c.produto("P1", 10);
        c.parCfop(6102, 2102);
        Pesquisa5 pesquisa;
        c.documentos = std::make_unique<ServidorDocumentos>(c.s());
        const std::string xml = nfeComItens({ItemTeste{}});
        c.documentos->servidor.reply("GET", "/ManagerAPIWeb/nfe/xml", {200, xml});
        const std::string chave = xml.substr(xml.find("Id=\"NFe") + 7, 44);
        std::istringstream roteiro("type edt_ChaveAcesso " + chave + "\npress B_Importa\nanswer OK\n"
                                   "type edt_Data 09/12/2025\ntype edt_CategoriaEntrada 3\nkey Tab\n"
                                   "edit cxGrid1 1 CfopPara " + cfop + "\n" + (cfop == "2999" ? "answer OK\n" : "") +
                                   "show cxGrid1\nclose\nclose\n");
        std::ostringstream saida;
        ui::Freed<xmlimport::acquisition::TF_DadosXml> dialogo(ui::createForm<xmlimport::acquisition::TF_DadosXml>(
            nullptr, xmlimport::acquisition::GeracaoDialogo::PrimeiraGeracao, c.ctx));
        EXPECT_EQ(ui::runConsole(roteiro, saida, [&] { dialogo->ImportaXML(nullptr, data::Variant(1)); }), 0)
            << saida.str();
        // The grid's one row as the last "show" printed it holds the CFOP the cell kept.
        const std::string texto = saida.str();
        const std::size_t grade = texto.rfind("grade cxGrid1");
        ASSERT_NE(grade, std::string::npos) << texto;
        std::istringstream linhas(texto.substr(grade));
        std::string linha;
        while (std::getline(linhas, linha) && linha.find("1.* |") == std::string::npos) {
        }
        EXPECT_NE(linha.find("| " + guarda + " "), std::string::npos) << linha;
        EXPECT_EQ(linha.find("2999"), std::string::npos) << linha;
        if (cfop == "2999") {
            EXPECT_NE(texto.find(kCfopInvalido), std::string::npos) << texto;
        }
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    }
}

TEST(XmlImportGrade, F3InACellEditorRunsTheEditedColumnsButton) {
    // The own CFOP takes F3 as its button's key on either document; the stock room's button answers
    // F3 only on an NF-e; a column without a button never.
    for (int tipo : {0, 1}) {
        SCOPED_TRACE(tipo ? "CT-e" : "NF-e");
        GradeAberta g(tipo);
        g.abre([&] {
            // Each look-up opens the shared dialog; it is cancelled.
            int pesquisas = 0;
            const auto cancela = [&pesquisas](ui::Form& d) {
                ++pesquisas;
                ui::user::press(d, "B_Cancela");
            };
            g.agente.expectForm("TF_PesquisaGlobal5", cancela);
            if (tipo == 0) g.agente.expectForm("TF_PesquisaGlobal5", cancela);
            ui::DBGrid& grade = *g.tela->cxGrid1;
            for (const char* campo : {"CfopPara", "UnidadeMedida", "CodigoAlmoxarifado"}) {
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
            EXPECT_EQ(pesquisas, tipo == 0 ? 2 : 1) << "the CFOP's look-up, and on an NF-e the stock room's";
            EXPECT_TRUE(g.agente.done()) << testing::PrintToString(g.agente.pending()) << testing::PrintToString(g.agente.failures());
        });
    }
}

TEST(XmlImportGrade, ADirectApplicationRowShowsTheDistributionOfItsMaterialOnly) {
    // The screen's own filter, without the area's field handlers.
    Cenario g;
    auto tela = g.cria(Perfil::V3);
    tela->Show();
    data::MemTable& d = *tela->RxMDistribuicaoCusto;
    int id = 0;
    for (const char* material : {"10", "100", "010", "10 OR 1=1", "7"}) {
        d.Append();
        d.FieldByName("ProdutoPara").SetAsString(material);
        d.FieldByName("id_item").SetAsInteger(++id);
        d.Post();
    }
    data::MemTable& itens = *tela->RxMemoryData;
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
    itens.SetRecNo(1);  // "10", direct application
    EXPECT_TRUE(tela->GBDistribuicao->Visible());
    EXPECT_EQ(ids(), (std::vector<int>{1, 3})) << "the material 10, written either way";
    itens.SetRecNo(2);  // "7", no direct application
    EXPECT_FALSE(tela->GBDistribuicao->Visible());
    itens.SetRecNo(3);  // a code that would read as a condition in a filter text
    EXPECT_TRUE(tela->GBDistribuicao->Visible());
    EXPECT_EQ(ids(), std::vector<int>{4});
}

// The document's one item (no IPI group, no retained ICMS, its material learned) on each screen with
// a financial distribution; `turno` is the clerk's turn there.
void emCadaTelaComDistribuicao(const std::function<void(CenarioCategoria&, TF_Mapeamento&)>& turno) {
    for (Perfil p : {Perfil::V3N, Perfil::V3, Perfil::V2N, Perfil::V2}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioCategoria c;
        c.produto("P1", 10);
        c.naTela(p, nfeComItens({ItemTeste()}), [&](TF_Mapeamento& f) { turno(c, f); });
    }
}

TEST(XmlImportGrade, ARowTheCategoryBuildsStartsItsRatesAtZero) {
    // The rates the document does not give are the new row's zeros, shown so.
    emCadaTelaComDistribuicao([](CenarioCategoria& c, TF_Mapeamento& f) {
        c.categoria(f, "3");
        ASSERT_EQ(f.RxMemoryData->RecordCount(), 1);
        for (const char* campo : {"AliquotaIPI", "AliquotaIcmsST"}) {
            const data::Field& aliquota = f.RxMemoryData->FieldByName(campo);
            EXPECT_FALSE(aliquota.IsNull()) << campo;
            EXPECT_EQ(aliquota.AsFloat(), 0) << campo;
        }
        EXPECT_EQ(f.RxMemoryData->FieldByName("AliquotaIcms").AsFloat(), 18) << "the document's rate";
        EXPECT_EQ(f.cxGrid1->CellText(1, coluna(*f.cxGrid1, "AliquotaIPI")), "00,00");
    });
}

TEST(XmlImportGrade, TheDistributionBoxWaitsForAnItemOfDirectApplication) {
    emCadaTelaComDistribuicao([](CenarioCategoria& c, TF_Mapeamento& f) {
        ASSERT_NE(f.GBDistribuicao, nullptr);
        EXPECT_TRUE(f.RxMemoryData->IsEmpty());
        EXPECT_FALSE(f.GBDistribuicao->Visible()) << "no item, no material a share could belong to";
        c.categoria(f, "3");
        EXPECT_FALSE(f.GBDistribuicao->Visible()) << "the stocked material's row";
    });
}

}  // namespace
