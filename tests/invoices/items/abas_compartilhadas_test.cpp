// The tabs both item forms share, run under each generation's profile from one table: the batch list
// and its total over the item's own and transferred batches, and the withholding tab's controls and
// its unknown-tax-type warning.
#include <gtest/gtest.h>

#include <string>

#include "BaseItens.h"
#include "invoices/items/AbasItem.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

using namespace itens_teste;

namespace {

// A screen with nothing but the shared tab, over one stored item row of its own.
struct TelaItem {
    explicit TelaItem(double sequencial) : form(ui::createForm<ui::Form>(nullptr, "TelaItem")) {
        paginas = ui::make<ui::PageControl>(form, "paginas", form);
        aba = ui::make<ui::TabSheet>(form, "aba", paginas);
        item.SQL().SetText("SELECT * FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = " +
                           std::to_string(int(sequencial)));
        item.CachedUpdates = true;
        item.Open();
        nota.SQL().SetText("SELECT * FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        nota.Open();
        ds.SetDataSet(&item);
    }
    ~TelaItem() { form->Free(); }
    ui::Form* form;
    ui::PageControl* paginas;
    ui::TabSheet* aba;
    data::Query item{"item"}, nota{"nota"};
    data::DataSource ds{"ds"};
};

class TelaLotes : public TelaItem, public invoices::AbaLotes {
public:
    TelaLotes(const invoices::PerfilLotes& perfil, double sequencial) : TelaItem(sequencial), AbaLotes(perfil) {
        grade = ui::make<ui::DBGrid>(form, "grade", aba);
        for (const char* nome : {"adiciona", "modifica", "exclui"}) botoes.push_back(ui::make<ui::Button>(form, nome, aba));
        PreparaLotes(*form, aba, grade, botoes[0], botoes[1], botoes[2]);
    }
    ui::DBGrid* grade;
    std::vector<ui::Control*> botoes;
    bool adicionou = false;

private:
    data::DataSet& LinhaLotes() override { return item; }
    bool EditandoLotes() override { return true; }
    bool& AdicionouLote() override { return adicionou; }
    void GravaAntesDoLote() override {}
};

class TelaPrevidencia : public TelaItem, public invoices::AbaPrevidencia {
public:
    TelaPrevidencia(const invoices::PerfilPrevidencia& perfil, double sequencial)
        : TelaItem(sequencial), AbaPrevidencia(perfil) {
        chkPossuiContribuicao = ui::make<ui::DBCheckBox>(form, "chkPossuiContribuicao", aba);
        chkPossuiContribuicao->SetDataSource(&ds);
        chkPossuiContribuicao->SetDataField("PREV_POSSUI_CONTRIBUICAO");
        chkPossuiContribuicao->ValueChecked = "1";
        chkPossuiContribuicao->ValueUnchecked = "0";
        CriaAbaPrevidencia(*form, aba, &ds);
        item.Edit();
    }

private:
    data::DataSet* LinhaPrevidencia() override { return &item; }
    data::DataSet& NotaPrevidencia() override { return nota; }
    bool EditandoPrevidencia() override { return item.State() == data::DataSetState::Edit; }
    std::string SituacaoPrevidencia() override { return "A"; }
    bool SemDescontoPrevidencia() override { return false; }
    void GravaAntesDosProcessos() override {}
};

struct CenarioAbas : BaseItens {
    CenarioAbas() {
        fixture.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 1}, {"CODIGO_EMPRESA", 1},
                                                {"SEQUENCIAL_CATEGORIA_ENTRADA", 1}, {"CODIGO_FORNECEDOR", 1}});
        for (double sequencial : {7, 8})
            fixture.row("KORVA_MAT.ITEM_ENTRADA", {{"SEQUENCIAL_ITEM_ENTRADA", sequencial}, {"SEQUENCIAL_NOTA_ENTRADA", 1},
                                                   {"CODIGO_MATERIAL", 100}, {"QUANTIDADE_UND", 20}});
    }
};

}  // namespace

// Item 7 has batch 1 (3 units) and batch 2 (5 units, of which 2 also stand as transferred to the item),
// and 1 unit of item 8's batch 3 came to it. Both lists leave the transferred own batch to its transfer
// row; the first generation's total does so too, the current one counts the batch whole as well, and
// only the current list names batch 3 by the item it belongs to.
TEST(ItensAbasCompartilhadas, BatchListAndTotalOfEachGeneration) {
    CenarioAbas c;
    c.f().row("KORVA_MAT.LOTE_VALIDADE", {{"ID_LOTE_VALIDADE", 1}, {"SEQUENCIAL_ITEM_ENTRADA", 7}, {"QUANTIDADE", 3}});
    c.f().row("KORVA_MAT.LOTE_VALIDADE", {{"ID_LOTE_VALIDADE", 2}, {"SEQUENCIAL_ITEM_ENTRADA", 7}, {"QUANTIDADE", 5}});
    c.f().row("KORVA_MAT.LOTE_VALIDADE", {{"ID_LOTE_VALIDADE", 3}, {"SEQUENCIAL_ITEM_ENTRADA", 8}, {"QUANTIDADE", 4}});
    c.f().row("KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA", {{"ID_LOTE_VALIDADE", 2}, {"SEQUENCIAL_ITEM_ENTRADA", 7}, {"QUANTIDADE", 2}});
    c.f().row("KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA", {{"ID_LOTE_VALIDADE", 3}, {"SEQUENCIAL_ITEM_ENTRADA", 7}, {"QUANTIDADE", 1}});
    const struct {
        const char* geracao;
        const invoices::PerfilLotes& perfil;
        double total, itemDoLote3;
    } casos[] = {{"primeira", invoices::kLotesPrimeiraGeracao, 6, 7}, {"atual", invoices::kLotesAtual, 11, 8}};
    for (const auto& k : casos) {
        TelaLotes t(k.perfil, 7);
        EXPECT_FALSE(t.AbreLotesDoItem()) << k.geracao;
        data::Query& l = t.Q_LoteValidade;
        ASSERT_EQ(l.RecordCount(), 3) << k.geracao;
        double quantidade = 0;
        for (l.First(); !l.Eof(); l.Next()) {
            quantidade += l.FieldByName("QUANTIDADE").AsFloat();
            if (l.FieldByName("ID_LOTE_VALIDADE").AsFloat() == 3) {
                EXPECT_DOUBLE_EQ(l.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat(), k.itemDoLote3) << k.geracao;
            }
        }
        EXPECT_DOUBLE_EQ(quantidade, 6) << k.geracao;
        t.ReabreTotalLote();
        EXPECT_DOUBLE_EQ(t.Q_TotalLote.FieldByName("QUANTIDADE").AsFloat(), k.total) << k.geracao;
    }
}

// Both generations name the retentions' pages and release boxes alike; each has its own line break
// inside the unknown-tax-type warning; the description is cleared and the code kept.
TEST(ItensAbasCompartilhadas, WithholdingTabNamesAndTheUnknownTaxTypeOfEachGeneration) {
    CenarioAbas c;
    const struct {
        const invoices::PerfilPrevidencia& perfil;
        const char *principal, *libera, *quebra;
    } casos[] = {{invoices::kPrevidenciaPrimeiraGeracao, "tbPrincipal", "chkLiberaRetencaoPrincipal", "\r"},
                 {invoices::kPrevidenciaAtual, "tbPrincipal", "chkLiberaRetencaoPrincipal", "\r\n"}};
    for (const auto& k : casos) {
        TelaPrevidencia t(k.perfil, 7);
        auto* principal = dynamic_cast<ui::TabSheet*>(t.form->FindComponent(k.principal));
        ASSERT_NE(principal, nullptr) << k.principal;
        EXPECT_EQ(t.edtPrevBaseCalculo->Parent(), principal);
        ASSERT_NE(t.form->FindComponent(k.libera), nullptr) << k.libera;
        t.form->Show();
        aperta(*t.form, "chkPossuiContribuicao");
        c.agente.expectMessage(ui::mtWarning,
                               std::string("Código tipo imposto informado não foi encontrado.") + k.quebra +
                                   " Verifique o cadastro de Tipo Imposto!",
                               {ui::mrOk}, ui::mrOk);
        digita(*t.form, "edtTipoImposto", "999");
        EXPECT_TRUE(c.agente.done()) << k.principal;
        EXPECT_DOUBLE_EQ(t.item.FieldByName("CODIGO_TIPO_IMPOSTO").AsFloat(), 999);
        t.item.Cancel();
    }
}
