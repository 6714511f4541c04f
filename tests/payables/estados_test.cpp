// The editing states of the detail form, rule by rule, as a header opens it.
#include <gtest/gtest.h>

#include <functional>

#include "CenarioTitulo.h"
#include "platform/ui/Actions.h"
#include "payables/TituloPagarNota.h"

using namespace payables_teste;
using payables::TF_Titulo_Pagar_Detalhe;
using ui::mrCancel;
using ui::mrNo;
using ui::mrYes;

namespace {

// The two locks are independent: a control can be enabled yet read-only, or disabled with its
// read-only flag clear. Either one counts as locked here, so a rule may use whichever it likes.
bool gravavel(const ui::Control* c) { return c->Enabled() && !c->ReadOnly; }

// One row of the table in RulesAtShow: how to bring the form up, what must hold while it is up,
// and whether closing it raises the save question.
struct Caso {
    const char* nome;
    // Prepares the database and opens the form (through the header calls).
    std::function<void(Cenario&)> abre;
    // Runs inside the agent's form callback, so it sees the controls while the form is still open,
    // before Close can restore anything.
    std::function<void(TF_Titulo_Pagar_Detalhe&)> confere;
    // Set for a title being added: closing it unsaved asks whether to save, and the loop must then
    // expect that message. It comes last with a default so that the other cases can leave it out.
    bool novo = false;
};

// The form opens and closes within the AlteraTituloNota call, so the caller must have registered
// its form expectation with the agent beforehand.
void existente(Cenario& c, const db::Params& colunas, bool fechado = false) {
    const double k = c.titulo(colunas);
    payables::AlteraTituloNota(k, fechado);
}

}  // namespace

TEST(PayablesEstados, RulesAtShow) {
    const std::vector<Caso> casos = {
        {"contrato",
         [](Cenario& c) { existente(c, {{"ORIGEM", "T"}}); },
         [](TF_Titulo_Pagar_Detalhe& d) {
             EXPECT_FALSE(d.B_Novo->Visible());
             EXPECT_FALSE(d.B_Novo->Enabled());
             // With B_Novo hidden the remaining buttons move one place of 76 to the left: B_Grava
             // from 76 to 0, B_Sair to 76, ToolButton1 to 152 and b_parcela to 160, right after
             // it.
             EXPECT_EQ(d.B_Grava->Left, 0);
             EXPECT_EQ(d.B_Sair->Left, 76);
             EXPECT_EQ(d.ToolButton1->Left, 152);
             EXPECT_EQ(d.b_parcela->Left, 160);
             EXPECT_FALSE(d.Novo1->Visible);
             // The key is checked apart from the visibility, as hiding the menu item and taking
             // away its shortcut are two separate settings.
             EXPECT_EQ(d.Novo1->ShortCut_, 0);
         }},
        {"outras despesas tem o Novo",
         [](Cenario& c) { existente(c, {}); },
         [](TF_Titulo_Pagar_Detalhe& d) {
             EXPECT_TRUE(d.B_Novo->Visible());
             EXPECT_EQ(d.B_Grava->Left, 76);
             EXPECT_NE(d.Novo1->ShortCut_, 0);
             // Editing from a header opens fine, interest, bank, bank number and fee; the currency
             // stays open while nothing was paid.
             for (ui::Control* e : {static_cast<ui::Control*>(d.DBEdit8), static_cast<ui::Control*>(d.DBEdit9), static_cast<ui::Control*>(d.DBEdit10),
                                    static_cast<ui::Control*>(d.DBEdit11), static_cast<ui::Control*>(d.dbEdtTaxaBoleto), static_cast<ui::Control*>(d.DBEdit4)})
                 EXPECT_TRUE(e->Enabled()) << e->Name();
         }},
        {"folha de pagamento",
         [](Cenario& c) { existente(c, {{"ORIGEM", "L"}}); },
         [](TF_Titulo_Pagar_Detalhe& d) {
             // The list type is spelled out because the controls are of different classes, and a
             // bare braced list of them would not deduce one common pointer type.
             for (ui::Control* e : std::initializer_list<ui::Control*>{
                      d.DBEdit1, d.DBEdit2, d.DBEdit13, d.DBEdit15, d.DBEdit18, d.DBEdit20, d.DBEdit4, d.DBEdit7, d.dbMultaPerc,
                      d.dbMoraPerc, d.DBEdit12, d.DBEdit8, d.DBEdit9, d.DBEdit14, d.DBEdit11, d.DBEdit16, d.DBEdit10,
                      d.dbEdtTaxaBoleto, d.dbdtDocumento, d.B_Local, d.b_Empresa, d.B_Especie, d.b_Fornecedor, d.B_Contrato,
                      d.b_Matricula, d.b_indice, d.b_Banco, d.DBDateEdit1, d.DBDateEdit2, d.DBDateEdit3, d.DBDateEdit4,
                      d.edmObservacao, d.DBComboBox1, d.AdrockDBCalcEdit4, d.RG_Origem})
                 EXPECT_FALSE(gravavel(e)) << e->Name();
             // The exception to the payroll lock: this memo must stay open while edmObservacao, in
             // the list above, is locked.
             EXPECT_TRUE(gravavel(d.edmObservacaoPagEletronico));
         }},
        {"nota fechada",
         [](Cenario& c) { existente(c, {{"ORIGEM", "M"}}, true); },
         [](TF_Titulo_Pagar_Detalhe& d) {
             // A closed invoice still lets an existing entry be modified, while the buttons in the
             // list below are off.
             EXPECT_TRUE(d.b_modifica->Enabled());
             EXPECT_TRUE(d.SpeedButton2->Enabled());
             for (ui::Control* b : std::initializer_list<ui::Control*>{d.b_adiciona, d.b_exclui, d.SpeedButton1, d.SpeedButton3, d.b_parcela})
                 EXPECT_FALSE(b->Enabled()) << b->Name();
             EXPECT_FALSE(d.AdrockDBCalcEdit4->Enabled());
             // The value is locked here through its read-only flag, unlike the read-only view
             // further down, where the same field is disabled.
             EXPECT_TRUE(d.DBEdit7->ReadOnly);
         }},
        {"com pagamentos a moeda fica travada",
         [](Cenario& c) {
             const double k = c.titulo();
             // The payment has to be stored before the form opens. It covers only 10 of the
             // title's value of 100: a partial payment is already enough to lock the currency.
             c.fx().row("KORVA_FIN.PAGAMENTO_TITULO", {{"ID_PAGAMENTO_TITULO", 1}, {"SEQUENCIAL_TITULO_PAGAR", k},
                                                       {"DATA_PAGAMENTO", db::Value::dateTime(hoje())}, {"VALOR_BRUTO", 10.0}});
             payables::AlteraTituloNota(k, false);
         },
         [](TF_Titulo_Pagar_Detalhe& d) {
             EXPECT_FALSE(d.DBEdit4->Enabled());
             EXPECT_FALSE(d.b_indice->Enabled());
             EXPECT_EQ(d.DBEdit4->Color_, ui::clBtnFace);
             EXPECT_TRUE(d.b_imprimir->Enabled());
         }},
        {"visualização mantém as parcelas",
         [](Cenario& c) {
             const double k = c.titulo({{"SITUACAO_APROVACAO", "A"}});
             c.fx().row("KORVA_FIN.TITULO_PAGAR_APROVACAO", {{"SEQUENCIAL_TITULO_PAGAR", k}, {"TIPO", "A"}, {"USUARIO", "MARIA"}});
             payables::AlteraTituloNota(k, false);
         },
         [](TF_Titulo_Pagar_Detalhe& d) {
             // The instalment button must survive the read-only view, although the value beside it
             // is locked; on a closed invoice the same button is off.
             EXPECT_TRUE(d.b_parcela->Enabled());
             EXPECT_FALSE(d.DBEdit7->Enabled());
             EXPECT_FALSE(d.DBEdit13->Enabled());
             EXPECT_TRUE(d.edmObservacao->ReadOnly);
         }},
        {"previsão vistada vista somente para leitura",
         [](Cenario& c) {
             // Endorsed, so the browse opens it read-only; in the national currency the exchange-closing
             // panel hides and leaves the title in edit state before the forecast rule.
             const double k = c.titulo({{"ORIGEM", "P"}, {"SITUACAO_APROVACAO", "V"}});
             c.fx().row("KORVA_FIN.TITULO_PAGAR_APROVACAO", {{"SEQUENCIAL_TITULO_PAGAR", k}, {"TIPO", "V"}, {"USUARIO", "JOAO"}});
             payables::AlteraTituloNota(k, false);
         },
         [](TF_Titulo_Pagar_Detalhe& d) {
             // The form still counts as read-only, yet the fields below must be open: the forecast
             // rule reopens them after the view has locked them.
             EXPECT_FALSE(d.AtivaOuDesativa);
             EXPECT_FALSE(d.pnlFechamentoCambio->Visible());
             for (ui::Control* e : std::initializer_list<ui::Control*>{d.DBDateEdit2, d.DBDateEdit3, d.DBEdit7, d.DBEdit1, d.DBEdit15}) {
                 EXPECT_TRUE(e->Enabled()) << e->Name();
                 EXPECT_EQ(e->Color_, ui::clWindow) << e->Name();
             }
             EXPECT_TRUE(d.B_Especie->Enabled());
             EXPECT_TRUE(d.RG_Origem->Enabled());
             // The expected value changes with the index: items 0 to 2 and 4 to 6 must be
             // disabled, and only item 3 enabled.
             for (int i = 0; i <= 6; ++i) EXPECT_EQ(d.RG_Origem->ItemEnabled(i), i == 3) << "origin item " << i;
         }},
        {"novo avulso com replicação",
         [](Cenario& c) {
             c.fx().config({{"UTILIZA_REPLICACAO_DADOS", 1}});
             payables::AdicionaTituloNota(false, {});
         },
         [](TF_Titulo_Pagar_Detalhe& d) {
             // The case passes no function to fill in the new title, so this origin is set by the
             // code under test.
             EXPECT_EQ(d.Browse().Q_TituloPagar.FieldByName("ORIGEM").AsString(), "D");
             EXPECT_TRUE(gravavel(d.DBEdit20));
             EXPECT_TRUE(d.b_Empresa->Enabled());
         },
         true},
    };
    // Each case gets its own Cenario, so the rows, settings and control states of one cannot
    // affect the next.
    for (const Caso& k : casos) {
        Cenario c;
        // Guards against a case passing without its checks: if the form never opens, confere never
        // runs and this stays false.
        bool visto = false;
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
            SCOPED_TRACE(k.nome);
            k.confere(dynamic_cast<TF_Titulo_Pagar_Detalhe&>(f));
            visto = true;
            f.Close();
        });
        // Queued after the form and before the opening, in the order in which they appear.
        // Answering No discards the new title. For the other cases no message is expected on
        // closing.
        if (k.novo) c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, mrCancel}, mrNo);
        k.abre(c);
        EXPECT_TRUE(visto) << k.nome;
        EXPECT_TRUE(c.agente.done()) << k.nome << ": " << (c.agente.failures().empty() ? "" : c.agente.failures()[0]);
    }
}

// Unlike RulesAtShow, this test opens three titles on one and the same form, so a lock left over
// from an earlier opening would show up in a later one.
TEST(PayablesEstados, ClosingGivesEveryControlBack) {
    Cenario c;
    const double folha = c.titulo({{"ORIGEM", "L"}});
    const double contrato = c.titulo({{"ORIGEM", "T"}});
    const double avulso = c.titulo();
    c.abre(folha);
    auto& d = c.detalhe();
    // A payroll title, then a contract title of a closed invoice, then a loose title: each opening
    // starts from the same base.
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [](ui::Form& f) { f.Close(); });
    ui::user::press(*c.browse, "B_Altera");
    // The browse must stand on the wanted title before B_Altera is pressed, since the button opens
    // the current one.
    c.browse->AbreNaChave(contrato);
    // Set straight on the form, because this path goes through the browse and not through
    // AlteraTituloNota, which takes it as an argument.
    d.v_nota_entrada_fechado = true;
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
        EXPECT_FALSE(d.SpeedButton1->Enabled());
        EXPECT_FALSE(d.B_Novo->Visible());
        f.Close();
    });
    ui::user::press(*c.browse, "B_Altera");
    // The test clears the flag itself; the last opening stands for an invoice that is not closed.
    d.v_nota_entrada_fechado = false;
    c.browse->AbreNaChave(avulso);
    bool aberto = false;
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
        // Each check undoes an earlier lock: DBEdit7 and DBEdit2 were locked by the payroll title,
        // SpeedButton1 and SpeedButton3 by the closed invoice, and B_Novo, its shortcut and the
        // place of B_Grava were changed by the contract.
        EXPECT_TRUE(gravavel(d.DBEdit7));
        EXPECT_TRUE(gravavel(d.DBEdit2));
        EXPECT_TRUE(d.SpeedButton1->Enabled());
        EXPECT_TRUE(d.SpeedButton3->Enabled());
        EXPECT_TRUE(d.B_Novo->Visible());
        EXPECT_EQ(d.B_Grava->Left, 76);
        EXPECT_NE(d.Novo1->ShortCut_, 0);
        // Giving back means returning to the base state, not opening everything: this field is
        // read-only even for a loose title.
        EXPECT_TRUE(d.dbRazaoFavorecido->ReadOnly);
        aberto = true;
        f.Close();
    });
    ui::user::press(*c.browse, "B_Altera");
    EXPECT_TRUE(aberto);
    EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures()[0]);
}
