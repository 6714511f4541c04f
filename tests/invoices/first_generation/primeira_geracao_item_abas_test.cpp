// The lower tabs of the first-generation item form on the real header and list: the social-security
// withholding (tax type and its rates, the proposed base, released retentions, totals, the processes
// dialog after an in-place save) and the asset fields (category and depreciation, CIAP base, brand and
// model, the apportionment table, the remittance note).
#include <gtest/gtest.h>

#include <cmath>

#include <map>
#include <string>

#include "tests/invoices/CenarioNotaEntrada.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "tests/invoices/FechamentoItemBens.h"
#include "invoices/RegistroArea.h"
#include "invoices/rules/ReclassificacaoWebhook.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal2.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada;
using invoices::TF_Nota_Entrada_Detalhe;
using invoices::TF_Nota_Entrada_Detalhe_Item;

namespace {

// The note that altera locates and the item that editaItem picks. Much of the SQL below writes 1
// and 8801 as literals, gravado among it, so a change here has to be carried into those strings as
// well.
constexpr double kNota = 1;
constexpr double kItem = 8801;

using Turno = std::function<void(TF_Nota_Entrada_Detalhe&)>;
using TurnoItem = std::function<void(TF_Nota_Entrada_Detalhe_Item&)>;

// One scenario per test, used in a fixed order: the constructor prepares the rows, the test adds
// its own rows and category flags, altera opens the note with a turn, editaItem opens the item
// inside that turn, and limpo closes the test. Rows go in before altera because the forms read
// them as they open.
struct CenarioAbas {
    Cenario c;
    // Null until the first altera calls abre. The scenario owns the form and frees it in its
    // destructor; invoices::F_Nota_Entrada points at the same object meanwhile.
    TF_Nota_Entrada* lista = nullptr;
    // Code of the supplier on note 1, kept so that a test can update that supplier's own row
    // instead of assuming a code.
    double fornecedor = 0;
    CenarioAbas() {
        // The statements run one by one in the order listed. The three principal and CPRB style
        // rates of type 8801 (11, 3.5, 4) differ from one another, so an assertion can tell which
        // column a rate was taken from.
        for (const char* sql : {
                 "UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0",
                 // The note moves stock: the show keeps the item's quantities and unit value.
                 "UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
                 "UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'A', IMPORTADA = 0, SEQUENCIAL_CATEGORIA_ENTRADA = 1,"
                 " TOTAL_PRODUTOS = 1000, DESCONTOS = 0, FRETE = 0, DESPESAS_ACESSORIAS = 0, VALOR_IPI = 0,"
                 " SUBSTITUICAO_ICMS = 0, VALOR_SERVICO = 0, VALOR_TOTAL = 1000 WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                 "INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO) VALUES"
                 " (8801, 'SERVICO DE MONTAGEM', 'UN', 'A')",
                 "INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (8801, 'CENTRAL', NULL)",
                 "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO,"
                 " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('003', 'OUTRAS', 'E', 2, 0), ('49', 'OUTRAS', 'E', 2, 0)",
                 "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
                 " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) VALUES ('70', 'SEM CREDITO', 'E', 2, 0, 1)",
                 "INSERT INTO KORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (8801, 8801, '1')",
                 "INSERT INTO KORVA_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, ENTRADA, REINF_RETENCAO_PREVIDENCIARIA,"
                 " PERMITIR_TODAS_CATEGORIAS, REINF_ALIQUOTA_PRINCIPAL, REINF_ALIQUOTA_CPRB, REINF_ALIQUOTA_15_ANOS,"
                 " REINF_ALIQUOTA_20_ANOS, REINF_ALIQUOTA_25_ANOS, PERMITIR_ALIQUOTAS_DIVERSAS) VALUES"
                 " (8801, 'INSS RETIDO', 1, 1, 1, 11, 3.5, 4, 3, 2, 0)",
                 // Allowed only for another category.
                 "INSERT INTO KORVA_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, ENTRADA, REINF_RETENCAO_PREVIDENCIARIA,"
                 " PERMITIR_TODAS_CATEGORIAS) VALUES (8802, 'OUTRA CATEGORIA', 1, 1, 0)",
                 "INSERT INTO KORVA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA (CODIGO_TIPO_IMPOSTO, SEQUENCIAL_CATEGORIA_ENTRADA)"
                 " VALUES (8802, 2)",
             })
            c.s().execute(sql);
        // Read from the stored note, so the supplier the tests change is the one the item form
        // will meet.
        fornecedor = c.s().scalar("SELECT CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble();
    }
    // The body runs before the member c is destroyed, so the list form is freed while the session
    // is still there. The three installers then receive an empty value, which keeps what one
    // scenario installed from reaching the next test.
    ~CenarioAbas() {
        if (lista) lista->Free();
        invoices::InstalaFabricaCabecalhoDetalhe({});
        invoices::InstalaPostReclassificacao({});
        invoices::InstalaFabricaItemPrimeiraGeracao({});
    }
    db::Session& s() { return c.s(); }
    // The company in Brazil (55): the item form shows its tax group, the withholding tab among its tabs.
    void noBrasil() { s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55 WHERE ID_PAIS = 1"); }
    // The note's category shows the lower tab: "Patrimônio" (asset control) or "Importação".
    void categoria(const std::string& coluna) {
        // The column name is joined into the SQL text, so it must be a literal column of the
        // category table. Calls add up: each sets one more flag to 1 and clears none, which the
        // apportionment test uses to turn two on.
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET " + coluna + " = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    }
    // Builds the list form once and leaves it filtered widely enough to hold note 1. altera calls
    // it when lista is still null, so a test does not need to.
    void abre() {
        invoices::RegistraArea();
        lista = invoices::F_Nota_Entrada = ui::createForm<TF_Nota_Entrada>(nullptr);
        lista->Show();
        // A press toggles a check box, so the ones already ticked are skipped; pressing them would
        // take their notes out of the list.
        for (ui::CheckBox* b : {lista->CkbAbertas, lista->CkbAdvertencia, lista->CkbDivergentes, lista->CkbCanceladas,
                                lista->CkbDenegadas, lista->CkbFechadas})
            if (!b->Checked()) ui::user::press(*lista, b->Name());
        // The clerk types a start date far back.
        ui::user::type(*lista, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(c.s().now() - 400)}));
        // Runs the query with the filters just entered. The start date above was floored to a
        // whole day: a clock of 45000.6 less 400 gives 44600.6, typed as day 44600.
        ui::user::press(*lista, "b_executa");
    }
    // Shorthand for the list's query; it dereferences lista, so abre must have run.
    data::Query& r() { return lista->Q_Nota_Entrada; }
    // Opens note 1 in the detail form, runs the turn inside it and leaves the form. The turn
    // executes while B_Altera is still being pressed, so whatever it asserts happens before altera
    // returns.
    void altera(const Turno& turno) {
        if (!lista) abre();
        ui::user::press(*lista, "b_executa");
        // A failed ASSERT returns from altera alone, not from the test: the turn is then skipped
        // and the test goes on to its next statement.
        ASSERT_TRUE(lista->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(kNota)));
        // Registered ahead of the press on B_Altera, because the form opens within that press and
        // needs its handler waiting.
        c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
            TF_Nota_Entrada_Detalhe& f = *invoices::F_Nota_Entrada_Detalhe;
            turno(f);
            // A turn may have closed the form itself; pressing B_Sair again would then act on a
            // form that is already leaving.
            if (!f.Visible() || f.ModalResult() != ui::mrNone) return;
            // Drops what the turn left on the header before leaving. The order matters: Cancel
            // first ends an open edit, then CancelUpdates discards changes already posted to the
            // cache but not applied.
            if (r().State() != data::DataSetState::Browse) r().Cancel();
            if (r().UpdatesPending()) r().CancelUpdates();
            ui::user::press(f, "B_Sair");
        });
        ui::user::press(*lista, "B_Altera");
    }
    // Stores item 8801 straight in the table, with defaults of 10 units at 10 for goods of 100.
    // Call it before altera. A column passed in replaces its default or joins the row:
    // QUANTIDADE_UND 2 overrides the 10, VALOR_TOTAL is added.
    void insereItem(const std::map<std::string, db::Value>& colunas = {}) {
        std::map<std::string, db::Value> v{{"SEQUENCIAL_ITEM_ENTRADA", kItem}, {"SEQUENCIAL_NOTA_ENTRADA", kNota},
                                           {"CODIGO_MATERIAL", 8801},        {"CODIGO_ALMOXARIFADO", 8801},
                                           {"QUANTIDADE_CONVERSAO", 10},     {"QUANTIDADE_UND", 10},
                                           {"VALOR_UNITARIO_ITEM", 10},      {"VALOR_MERCADORIA", 100}};
        // The map holds one entry per column, so an override cannot make a column appear twice in
        // the INSERT.
        for (const auto& [k, x] : colunas) v[k] = x;
        std::string nomes, valores;
        db::Params p;
        for (const auto& [k, x] : v) {
            // The names, the placeholders and the parameters come from the same pass over the map,
            // which keeps them in step: columns A and B give "A, B" and ":A, :B". The first one
            // takes no separator.
            nomes += (nomes.empty() ? "" : ", ") + k;
            valores += (valores.empty() ? ":" : ", :") + k;
            p.push_back({k, x});
        }
        s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (" + nomes + ") VALUES (" + valores + ")", p);
    }
    // Opens the stored item in the item form, runs the turn and leaves the form without saving.
    void editaItem(TF_Nota_Entrada_Detalhe& f, const TurnoItem& turno) {
        // The items tab shown afresh reads the items again.
        ui::user::tab(f, "TabSheetDados");
        // The clerk picks the item's row in the items grid and presses "Modifica".
        ASSERT_NO_FATAL_FAILURE(teste_digitacao::escolheItem(f, f.Q_Item_Entrada, kItem));
        // The handler has to be waiting before "b_modifica_item" is pressed below, since the item
        // form opens, runs the turn and closes inside that press.
        c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& form) {
            auto& it = dynamic_cast<TF_Nota_Entrada_Detalhe_Item&>(form);
            // Only a changed item asks before it is left.
            invoices::RegistroExibido exibido;
            // The copy is taken before the turn, so that Inalterado can later compare the record
            // with what the form showed on opening.
            exibido.Guarda(f.Q_Item_Entrada);
            turno(it);
            // The turn may have asked to leave by itself, as the CIAP mode A test does; the usual
            // exit below would then press B_Sair a second time.
            if (!it.Visible() || it.ModalResult() != ui::mrNone) return;
            esperaSomaLocalizacao(c.agente, it, f.Q_Item_Entrada);
            const auto st = f.Q_Item_Entrada.State();
            // The question is expected for a changed record in Edit, for an insert, or for cached
            // updates. A record in Edit with no change gets no expectation, as limpo would report
            // one that was never met as pending.
            if ((st == data::DataSetState::Edit && !exibido.Inalterado(f.Q_Item_Entrada)) ||
                st == data::DataSetState::Insert || f.Q_Item_Entrada.UpdatesPending())
                c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                       {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            // The question is answered No, so what a test finds in the database afterwards was
            // written during its turn, not by this exit.
            ui::user::press(it, "B_Sair");
        });
        ui::user::press(f, "b_modifica_item");
    }
    // Reads the table and not the form's dataset, so it tells whether a value was really stored.
    // Null comes back as -1, which keeps it apart from a stored 0.
    double gravado(const std::string& coluna) {
        const db::Value v =
            s().scalar("SELECT " + coluna + " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8801");
        return v.isNull() ? -1 : v.asDouble();
    }
    // The last step of each test, after altera has returned. It wants no gathered errors and no
    // dialog still awaited, so a message that was expected but never appeared fails here even when
    // the turn's own assertions passed.
    void limpo() {
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()) << testing::PrintToString(c.agente.pending());
    }
};

}  // namespace

using teste_digitacao::clica;
using teste_digitacao::escreve;
using teste_digitacao::passa;

// The same tax type gives a different principal rate depending on the supplier: 11 in the first
// pass, 3.5 when the supplier contributes on gross revenue. The refusals of unknown codes are
// checked in the first pass.
TEST(PrimeiraGeracaoItemAbas, WithholdingTaxTypeRatesByGrossRevenueAndTheUnknownCodes) {
    for (const double receitaBruta : {0.0, 1.0}) {
        // Declared inside the loop, so each pass has its own list form and its own item 8801, and
        // the previous scenario is destroyed before the next begins.
        CenarioAbas v;
        v.noBrasil();
        v.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET PREVIDENCIA_SOBRE_RECEITA_BRU = :R WHERE CODIGO_FORNECEDOR = :F",
                      {{"R", receitaBruta}, {"F", v.fornecedor}});
        // Two bases of different size, 1000 for the principal and 100 for the 15-year one, so each
        // retention shows which base it used.
        v.insereItem({{"PREV_POSSUI_CONTRIBUICAO", 1}, {"PREV_BASE_CALCULO", 1000}, {"PREV_BASE_15_ANOS", 100}});
        v.altera([&](TF_Nota_Entrada_Detalhe& f) {
            v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
                data::Query& q = f.Q_Item_Entrada;
                EXPECT_TRUE(escreve(it, "edtTipoImposto", "8801"));
                // Picks between REINF_ALIQUOTA_CPRB (3.5) and REINF_ALIQUOTA_PRINCIPAL (11) as the
                // scenario stored them.
                const double aliquota = receitaBruta == 1 ? 3.5 : 11;
                EXPECT_EQ(q.FieldByName("DESCRICAO_TIPO_IMPOSTO").AsString(), "INSS RETIDO");
                EXPECT_DOUBLE_EQ(q.FieldByName("PREV_ALIQUOTA").AsFloat(), aliquota);
                EXPECT_DOUBLE_EQ(q.FieldByName("PREV_ALIQUOTA_15_ANOS").AsFloat(), 4);
                // The rate on a base of 1000 is the rate times 10: 110 at 11 percent, 35 at 3.5.
                EXPECT_DOUBLE_EQ(q.FieldByName("PREV_RETENCAO_PRINCIPAL").AsFloat(), aliquota * 10);
                // The 15-year base of 100 at 4 percent; the supplier's flag does not change it.
                EXPECT_DOUBLE_EQ(q.FieldByName("PREV_RETENCAO_ADICIONAL").AsFloat(), 4);
                EXPECT_FALSE(q.FieldByName("PREV_RETENCAO_SUBCONTRATADO").IsNull());
                // Nothing is subcontracted and no process is stored, so the total is the two
                // retentions together: 114 in the first pass, 39 in the second.
                EXPECT_DOUBLE_EQ(q.FieldByName("PREV_TOTAL_GERAL").AsFloat(), aliquota * 10 + 4);
                // The type does not allow diverse rates: the four rate edits are read-only.
                EXPECT_TRUE(it.edtPrincipalAliq->ReadOnly);
                EXPECT_TRUE(it.edtAliq25Anos->ReadOnly);
                // Leaves the turn alone; editaItem still closes the form, and limpo still runs for
                // this pass.
                if (receitaBruta == 1) return;
                // A type of another category and an unknown one are not found; the code stays.
                for (const double tipo : {8802.0, 99.0}) {
                    // The expectation goes in before the code is typed, because the warning opens
                    // while the edit is being left.
                    v.c.agente.expectMessage(ui::mtWarning,
                                             "Código tipo imposto informado não foi encontrado.\r Verifique o cadastro de "
                                             "Tipo Imposto!",
                                             {ui::mrOk}, ui::mrOk);
                    // The cast to int gives "8802", where to_string on the double would give
                    // "8802.000000".
                    escreve(it, "edtTipoImposto", std::to_string(int(tipo)));
                    // The description is cleared while the code stays as typed, so the clerk can
                    // still see what was refused.
                    EXPECT_TRUE(q.FieldByName("DESCRICAO_TIPO_IMPOSTO").IsNull());
                    EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_TIPO_IMPOSTO").AsFloat(), tipo);
                }
                // Leaving the type asks it again while it is unknown: a known one first.
                EXPECT_TRUE(escreve(it, "edtTipoImposto", "8801"));
                v.c.agente.expectMessage(ui::mtWarning, "Código tipo serviço informado não foi encontrado.", {ui::mrOk},
                                         ui::mrOk);
                // As with the tax type, an unknown service code is kept in its field and loses its
                // description; the warning is the one queued just above.
                escreve(it, "edtTipoServico", "99999");
                EXPECT_TRUE(q.FieldByName("DESCRICAO_TIPO_SERVICO").IsNull());
                EXPECT_EQ(q.FieldByName("CODIGO_TIPO_SERVICO").AsString(), "99999");
            });
        });
        v.limpo();
    }
}

// One item is taken through the proposal of the base, the hand-typed retention and the totals. The
// steps build on one another: the base, the rate and the state of each box left by one block are
// the starting point of the next.
TEST(PrimeiraGeracaoItemAbas, WithholdingBoxProposesTheBaseAndReleasedRetentionsSurviveRecomputation) {
    CenarioAbas v;
    v.noBrasil();
    // A type that lets the rates be typed.
    v.s().execute("UPDATE KORVA_FIS.TIPO_IMPOSTO SET PERMITIR_ALIQUOTAS_DIVERSAS = 1 WHERE CODIGO_TIPO_IMPOSTO = 8801");
    // The box starts unticked with base 0, so the first tick is the one that proposes a base. The
    // goods keep the default of 100.
    v.insereItem({{"PREV_POSSUI_CONTRIBUICAO", 0}, {"PREV_BASE_CALCULO", 0}, {"DESPESAS_ACESSORIAS", 5},
                  {"DESCONTO_NOTA", 10}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            EXPECT_FALSE(it.chkLiberaRetencaoPrincipal->Enabled());
            // Set again on the open record, so that the proposal works from 5 and 10 whatever the
            // opening of the form left in these two fields.
            q.FieldByName("DESPESAS_ACESSORIAS").SetAsFloat(5);
            q.FieldByName("DESCONTO_NOTA").SetAsFloat(10);
            // Ticked with base 0: goods + expenses - the discount share; ignoring discounts no deduction.
            clica(it, "chkPossuiContribuicao");
            EXPECT_TRUE(it.chkPossuiContribuicao->Checked());
            // 100 of goods + 5 of expenses - 10 of discount = 95.
            EXPECT_DOUBLE_EQ(q.FieldByName("PREV_BASE_CALCULO").AsFloat(), 95);
            EXPECT_TRUE(it.chkLiberaRetencaoPrincipal->Enabled());
            EXPECT_TRUE(it.btnTipoImposto->Enabled());
            EXPECT_FALSE(it.edtPrevBaseCalculo->ReadOnly);
            // The base goes back to 0 before the box is unticked, because a base that is not zero
            // is kept at the next tick and would hide the second proposal.
            EXPECT_TRUE(escreve(it, "edtPrevBaseCalculo", "0"));
            clica(it, "chkPossuiContribuicao");
            EXPECT_TRUE(it.edtPrevBaseCalculo->ReadOnly);
            clica(it, "cbNaoConsideraDesconto");
            EXPECT_TRUE(teste_digitacao::sai(it));
            // An ASSERT, since the 105 expected below makes sense only if the flag has reached the
            // record.
            ASSERT_DOUBLE_EQ(q.FieldByName("NAO_CONSIDERA_DESCONTO").AsFloat(), 1);
            // The box computes the taxes over, the item's share of the note's expenses with them.
            q.FieldByName("DESPESAS_ACESSORIAS").SetAsFloat(5);
            clica(it, "chkPossuiContribuicao");
            // The same sum without the discount: 100 + 5 = 105.
            EXPECT_DOUBLE_EQ(q.FieldByName("PREV_BASE_CALCULO").AsFloat(), 105);
            // A base already set is kept.
            EXPECT_TRUE(escreve(it, "edtPrevBaseCalculo", "1000"));
            // Two clicks, off and on again: the second would propose 105 if the base were 0, but
            // it finds 1000 and leaves it.
            clica(it, "chkPossuiContribuicao");
            clica(it, "chkPossuiContribuicao");
            EXPECT_DOUBLE_EQ(q.FieldByName("PREV_BASE_CALCULO").AsFloat(), 1000);

            EXPECT_TRUE(escreve(it, "edtTipoImposto", "8801"));
            // 1000 at the type's 11 percent.
            EXPECT_DOUBLE_EQ(q.FieldByName("PREV_RETENCAO_PRINCIPAL").AsFloat(), 110);
            // Released: typed value survives base and rate changes; unticking recomputes.
            clica(it, "chkLiberaRetencaoPrincipal");
            EXPECT_FALSE(it.edtPrincipalRetApurada->ReadOnly);
            // 77 matches none of the computed results around it (110 before, 220 at the new base,
            // 200 at the new rate), so a recomputation that overwrote it would show.
            EXPECT_TRUE(escreve(it, "edtPrincipalRetApurada", "77"));
            EXPECT_TRUE(escreve(it, "edtPrevBaseCalculo", "2000"));
            EXPECT_TRUE(escreve(it, "edtPrincipalAliq", "10"));
            EXPECT_DOUBLE_EQ(q.FieldByName("PREV_ALIQUOTA").AsFloat(), 10);
            // Base and rate have both changed by now and the typed retention still stands; the
            // rate itself was accepted, as the line above checks.
            EXPECT_DOUBLE_EQ(q.FieldByName("PREV_RETENCAO_PRINCIPAL").AsFloat(), 77);
            clica(it, "chkLiberaRetencaoPrincipal");
            EXPECT_TRUE(it.edtPrincipalRetApurada->ReadOnly);
            // Unticking takes the retention back from the user: base 2000 at the typed rate of 10
            // percent gives 200, and the edit is locked again.
            EXPECT_DOUBLE_EQ(q.FieldByName("PREV_RETENCAO_PRINCIPAL").AsFloat(), 200);
            // Totals = retention - subcontracted - processes; the general total adds the additional one. The
            // processes' value comes from their dialog.
            q.FieldByName("PREV_VALOR_PROCESSO_PRINCIPAL").SetAsFloat(30);
            EXPECT_TRUE(escreve(it, "edtPrincipalSub", "20"));
            // Sets the base of the additional retention: 100 at the 4 percent brought by type 8801
            // gives 4.
            EXPECT_TRUE(escreve(it, "edt15Anos", "100"));
            // 200 of retention - 20 subcontracted - 30 of processes = 150.
            EXPECT_DOUBLE_EQ(q.FieldByName("PREV_TOTAL_PRINCIPAL").AsFloat(), 150);
            EXPECT_DOUBLE_EQ(q.FieldByName("PREV_TOTAL_ADICIONAL").AsFloat(), 4);
            // 150 of the principal total + 4 of the additional one.
            EXPECT_DOUBLE_EQ(q.FieldByName("PREV_TOTAL_GERAL").AsFloat(), 154);
        });
    });
    v.limpo();
}

// Opening the processes dialog from the item form stores the pending item first, then the form
// goes on editing it. The test follows a typed base from the edit to the table and on to the
// recomputed totals.
TEST(PrimeiraGeracaoItemAbas, ProcessesDialogSavesTheItemFirstAndBringsItsTotal) {
    CenarioAbas v;
    v.noBrasil();
    // The stored retention of 110 agrees with the stored base and rate (1000 at 11 percent), so
    // the total on opening can be checked before anything is typed.
    v.insereItem({{"PREV_POSSUI_CONTRIBUICAO", 1}, {"PREV_BASE_CALCULO", 1000}, {"CODIGO_TIPO_IMPOSTO", 8801},
                  {"CODIGO_TIPO_SERVICO", 100000001}, {"PREV_ALIQUOTA", 11}, {"PREV_RETENCAO_PRINCIPAL", 110}});
    // Taken from the note, so that the process belongs to the same company as the item's note.
    const db::Value empresa = v.s().scalar("SELECT CODIGO_EMPRESA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    v.s().execute("INSERT INTO KORVA_FIS.REINF_PROCESSO (ID_REINF_PROCESSO, NUMERO_PROCESSO, CODIGO_TIPO_PROCESSO, CODIGO_EMPRESA)"
                  " VALUES (8801, '00000010120258801000', 2, :E)",
                  {{"E", empresa}});
    // The suspension links the two ends: it points at the process above, and the item's process
    // rows below point at it.
    v.s().execute("INSERT INTO KORVA_FIS.REINF_PROCESSO_SUSPENSAO (ID_REINF_PROCESSO_SUSPENSAO, ID_REINF_PROCESSO,"
                  " CODIGO_SUSPENSAO, CODIGO_INDICATIVO_SUSPENSAO, DATA_DECISAO) VALUES (88010, 8801, 1, '01', :D)",
                  {{"D", db::Value::dateTime(v.s().now() - 30)}});
    // Two rows on the same suspension, differing in TIPO. The 99 of the 'A' row must stay out of
    // the principal total; counted there, it would turn 97.5 into -1.5.
    v.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA_PROCESSO (ID_ITEM_ENTRADA_PROCESSO, SEQUENCIAL_ITEM_ENTRADA, TIPO, VALOR,"
                  " ID_REINF_PROCESSO_SUSPENSAO) VALUES (8801, 8801, 'P', 12.5, 88010), (8802, 8801, 'A', 99, 88010)");
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            // The show totals what the query brought.
            EXPECT_DOUBLE_EQ(q.FieldByName("PREV_VALOR_PROCESSO_PRINCIPAL").AsFloat(), 12.5);
            // 110 of retention - 12.5 of the 'P' process.
            EXPECT_DOUBLE_EQ(q.FieldByName("PREV_TOTAL_PRINCIPAL").AsFloat(), 97.5);
            // Leaves an unsaved change on the record, so the dialog's handler can find out whether
            // it was stored before the dialog opened.
            EXPECT_TRUE(escreve(it, "edtPrevBaseCalculo", "2000"));
            // Set by the handler, so the check right after the click shows that the dialog really
            // opened, without waiting for limpo.
            bool viu = false;
            v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Processos", [&](ui::Form& d) {
                viu = true;
                // The item was stored before the dialog opened.
                EXPECT_DOUBLE_EQ(v.gravado("PREV_BASE_CALCULO"), 2000);
                ui::user::press(d, "B_Sair");
            });
            // The dialog opens from a label, not from a button; the handler above runs within this
            // click.
            clica(it, "lblPrevProcessoPrincipal");
            EXPECT_TRUE(viu);
            // After the save in the middle of the work the record must be in Edit again, or the
            // clerk's next change would have no open record to go to.
            EXPECT_EQ(q.State(), data::DataSetState::Edit);
            // BeforePost must still hold a handler after the in-place save; with an empty one,
            // later posts would go through without it.
            EXPECT_TRUE(static_cast<bool>(q.BeforePost));
            EXPECT_DOUBLE_EQ(q.FieldByName("PREV_VALOR_PROCESSO_PRINCIPAL").AsFloat(), 12.5);
            // Recomputed from the new base: 2000 at 11 percent.
            EXPECT_DOUBLE_EQ(q.FieldByName("PREV_RETENCAO_PRINCIPAL").AsFloat(), 220);
            // 220 - 12.5; the process value came back unchanged from a dialog that was closed
            // without edits.
            EXPECT_DOUBLE_EQ(q.FieldByName("PREV_TOTAL_PRINCIPAL").AsFloat(), 207.5);
        });
    });
    v.limpo();
}

// Covers the asset fields in one turn: what a category does to life, rate and tab, how the CIAP
// base drives the instalment count, and how the model depends on the brand.
TEST(PrimeiraGeracaoItemAbas, AssetCategoryDepreciationCiapBaseBrandAndModel) {
    CenarioAbas v;
    v.categoria("CONTROLE_PATRIMONIAL");
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OPERACAO_CONTROLE_PATRIMONIAL = 'A' WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // The three categories each cover one case: a rate with depreciation, rate 0 with
    // depreciation, and a rate of 10 with depreciation switched off. The two models belong to
    // different brands.
    for (const char* sql : {
             "INSERT INTO KORVA_FIS.CATEGORIA (ID_CATEGORIA, TAXA_DEPRECIACAO, CALCULAR_DEPRECIACAO, DESCRICAO) VALUES"
             " (8801, 4, 1, 'MAQUINAS'), (8802, 0, 1, 'FERRAMENTAS'), (8803, 10, 0, 'SEM DEPRECIACAO')",
             "INSERT INTO KORVA_FIS.MARCA_BEM (ID_MARCA_BEM, CODIGO_MARCA_BEM, DESCRICAO) VALUES (8801, 11, 'ACME'),"
             " (8802, 12, 'OUTRA')",
             "INSERT INTO KORVA_FIS.MODELO_BEM (ID_MODELO_BEM, CODIGO_MODELO_BEM, ID_MARCA_BEM, DESCRICAO) VALUES"
             " (8801, 21, 8801, 'TORNO'), (8802, 22, 8802, 'PRENSA')",
         })
        v.s().execute(sql);
    v.insereItem();
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            // Rate 4: a useful life of 25 years and both edits locked; rate 0 opens them; no depreciation hides the tab.
            EXPECT_TRUE(escreve(it, "DBEdit22", "8801"));
            EXPECT_EQ(q.FieldByName("DESC_CATEGORIA").AsString(), "MAQUINAS");
            // 100 percent at 4 a year takes 25 years.
            EXPECT_DOUBLE_EQ(q.FieldByName("VIDA_UTIL_BEM").AsFloat(), 25);
            EXPECT_DOUBLE_EQ(q.FieldByName("TAXA_DEPRECIACAO_BEM").AsFloat(), 4);
            EXPECT_TRUE(it.TabSheet4->TabVisible);
            EXPECT_FALSE(it.DBEdit27->Enabled());
            EXPECT_FALSE(it.DBEdit31->Enabled());
            EXPECT_TRUE(escreve(it, "DBEdit22", "8802"));
            // With rate 0 the category gives no life to derive, so both edits open for typing.
            EXPECT_TRUE(it.DBEdit27->Enabled());
            EXPECT_TRUE(it.DBEdit31->Enabled());
            EXPECT_TRUE(escreve(it, "DBEdit31", "20"));
            // The typed rate drives the life as the category's did: 100 / 20 = 5.
            EXPECT_DOUBLE_EQ(q.FieldByName("VIDA_UTIL_BEM").AsFloat(), 5);
            EXPECT_TRUE(escreve(it, "DBEdit22", "8803"));
            // This category has a rate of 10, so it is the depreciation flag at 0, not the rate,
            // that hides the tab.
            EXPECT_FALSE(it.TabSheet4->TabVisible);

            // The CIAP base (its edit shows once "Gerar CIAP" is ticked): a typed base keeps the 48 instalments
            // and is the original value; clearing clears the count, and a base typed again sets 48 anew.
            clica(it, "cbGerarCIAP");
            EXPECT_TRUE(escreve(it, "DBValorCredito", "3"));
            EXPECT_DOUBLE_EQ(q.FieldByName("NUMERO_PARCELA_CIAP_BEM").AsFloat(), 48);
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_ORIGINAL_CIAP_BEM").AsFloat(), 3);
            // A base of 0 counts as no base: the instalment count becomes null, not 0.
            EXPECT_TRUE(escreve(it, "DBValorCredito", "0"));
            EXPECT_TRUE(q.FieldByName("NUMERO_PARCELA_CIAP_BEM").IsNull());
            EXPECT_TRUE(escreve(it, "DBValorCredito", "4"));
            // The count comes back by itself with the new base, and the original value follows it
            // from 3 to 4.
            EXPECT_DOUBLE_EQ(q.FieldByName("NUMERO_PARCELA_CIAP_BEM").AsFloat(), 48);
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_ORIGINAL_CIAP_BEM").AsFloat(), 4);
            // No instalments generated: unticked, the form may be left.
            clica(it, "cbGerarCIAP");

            // Brand and model: without a brand the model exit does nothing; a model of another brand is not found.
            EXPECT_TRUE(escreve(it, "DBEdit24", "21"));
            // Code 21 exists, but no brand is set yet, so nothing is looked up and the code just
            // stays in its edit.
            EXPECT_TRUE(q.FieldByName("ID_MODELO_BEM").IsNull());
            EXPECT_TRUE(escreve(it, "DBEdit25", "11"));
            EXPECT_DOUBLE_EQ(q.FieldByName("ID_MARCA_BEM").AsFloat(), 8801);
            EXPECT_EQ(q.FieldByName("DESC_MARCA_BEM").AsString(), "ACME");
            // Passes through the model edit without retyping: the 21 left there is looked up now
            // that brand 8801 is known.
            EXPECT_TRUE(passa(it, "DBEdit24"));
            EXPECT_DOUBLE_EQ(q.FieldByName("ID_MODELO_BEM").AsFloat(), 8801);
            EXPECT_EQ(q.FieldByName("DESC_MODELO_BEM").AsString(), "TORNO");
            // 22 is a real model, but of brand 8802; with ACME on the item it counts as not found
            // and clears both the id and the description.
            EXPECT_TRUE(escreve(it, "DBEdit24", "22"));
            EXPECT_TRUE(q.FieldByName("ID_MODELO_BEM").IsNull());
            EXPECT_TRUE(q.FieldByName("DESC_MODELO_BEM").IsNull());
            // A quote in the model code changes no SQL: it is simply not found.
            q.FieldByName("CODIGO_MODELO_BEM").Clear();
        });
    });
    v.limpo();
}

// Two routes that fill many fields from one code: an existing asset copied into the item, and an
// apportionment table that writes distribution rows. The second stores the item before it asks,
// whatever the answer turns out to be.
TEST(PrimeiraGeracaoItemAbas, AnExistingAssetIsCopiedAndTheApportionmentTableFillsTheRowsAfterSaving) {
    CenarioAbas v;
    v.categoria("CONTROLE_PATRIMONIAL");
    // The asset refers to the category, brand and model above it, and the table splits 60 and 40
    // percent, which makes the two rows add up to the item's whole value.
    for (const char* sql : {
             "INSERT INTO KORVA_FIS.CATEGORIA (ID_CATEGORIA, TAXA_DEPRECIACAO, CALCULAR_DEPRECIACAO, DESCRICAO) VALUES"
             " (8801, 4, 1, 'MAQUINAS')",
             "INSERT INTO KORVA_FIS.MARCA_BEM (ID_MARCA_BEM, CODIGO_MARCA_BEM, DESCRICAO) VALUES (8801, 11, 'ACME')",
             "INSERT INTO KORVA_FIS.MODELO_BEM (ID_MODELO_BEM, CODIGO_MODELO_BEM, ID_MARCA_BEM, DESCRICAO) VALUES"
             " (8801, 21, 8801, 'TORNO')",
             "INSERT INTO KORVA_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, ID_CATEGORIA, ID_MARCA_BEM, ID_MODELO_BEM, VIDA_UTIL)"
             " VALUES (8801, 880001, 'TORNO CNC', 8801, 8801, 8801, 25)",
             "INSERT INTO KORVA_GER.TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO) VALUES (8801, 'RATEIO ADM')",
             "INSERT INTO KORVA_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, PERCENTUAL)"
             " VALUES (8801, 1, NULL, 60), (8801, 2, NULL, 40)",
         })
        v.s().execute(sql);
    // Direct application on a category that distributes the item's cost: the distribution tab shows, and
    // under the unified chart of accounts it offers the apportionment table.
    v.categoria("OBJETO_CUSTO_ITEM_NOTA_ENTRADA");
    v.s().execute("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = 1");
    // VALOR_TOTAL of 100 is the amount to be distributed, so the sum checked at the end can be
    // read directly against it.
    v.insereItem({{"VALOR_TOTAL", 100}, {"APLICACAO_DIRETA", 1}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            // An unknown asset copies nothing; a known one brings its model id and its brand's description.
            EXPECT_TRUE(escreve(it, "DBEdit29", "999"));
            // The unknown code leaves the link to the asset null, so what the fields show next
            // comes from 880001.
            EXPECT_TRUE(q.FieldByName("ID_BEM").IsNull());
            EXPECT_TRUE(escreve(it, "DBEdit29", "880001"));
            EXPECT_DOUBLE_EQ(q.FieldByName("ID_BEM").AsFloat(), 8801);
            EXPECT_EQ(q.FieldByName("DESCRICAO_BEM").AsString(), "TORNO CNC");
            // The id is the asset's own model; the brand and category descriptions checked below
            // are read through the asset's other links.
            EXPECT_DOUBLE_EQ(q.FieldByName("ID_MODELO_BEM").AsFloat(), 8801);
            EXPECT_EQ(q.FieldByName("DESC_MARCA_BEM").AsString(), "ACME");
            EXPECT_EQ(q.FieldByName("DESC_CATEGORIA").AsString(), "MAQUINAS");
            EXPECT_DOUBLE_EQ(q.FieldByName("VIDA_UTIL_BEM").AsFloat(), 25);

            // The table: its description, the save before the question, then the rows of the routine.
            EXPECT_TRUE(escreve(it, "Edit2", "8801"));
            // The label holds the table's description, which the confirmation message then quotes.
            EXPECT_EQ(it.Label29->Caption(), "RATEIO ADM");
            // A marker set on the open record and not posted by the test; finding it in the table
            // shows that the click itself did the saving.
            q.FieldByName("DETALHES").SetAsString("GUARDADO ANTES");
            // First round, answered No: the item must be stored all the same, and no distribution
            // row may appear.
            v.c.agente.expectMessage(ui::mtConfirmation,
                                     "Deseja incluir a Distribuição Financeira com base na Tabela RATEIO ADM?",
                                     {ui::mrYes, ui::mrNo}, ui::mrNo);
            clica(it, "SpeedButton2");
            EXPECT_EQ(v.s().scalar("SELECT DETALHES FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8801").asString(),
                      "GUARDADO ANTES");
            EXPECT_EQ(q.State(), data::DataSetState::Edit);
            // Distribution rows are counted by note and material, without the item's number.
            EXPECT_EQ(v.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"
                                   " AND CODIGO_MATERIAL = 8801").asDouble(),
                      0);
            // The question comes again at the second click, and this time the answer is Yes.
            v.c.agente.expectMessage(ui::mtConfirmation,
                                     "Deseja incluir a Distribuição Financeira com base na Tabela RATEIO ADM?",
                                     {ui::mrYes, ui::mrNo}, ui::mrYes);
            clica(it, "SpeedButton2");
            // One row per line of the table, already visible in the form's query with no reopening
            // by the test.
            EXPECT_EQ(it.Q_Objeto_Custo_Empenho.RecordCount(), 2);
            // 60 percent and 40 percent of 100 add up to 100 again, so the split loses nothing.
            EXPECT_DOUBLE_EQ(v.s().scalar("SELECT SUM(VALOR) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
                                          " WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND CODIGO_MATERIAL = 8801"
                                          " AND CODIGO_ALMOXARIFADO = 8801").asDouble(),
                             100);
        });
    });
    v.limpo();
}

// A remittance number is accepted when several conditions hold together. Each refused number
// breaks one of them, apart from 999, which has no note at all.
TEST(PrimeiraGeracaoItemAbas, RemittanceNoteOfTheSupplierAndMaterialOnly) {
    CenarioAbas v;
    const double entidade = 88001;
    // Supplier and customer live in separate tables and meet through ID_ENTIDADE; this is what
    // makes customer 8801 the same party as the note's supplier.
    v.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET ID_ENTIDADE = :E WHERE CODIGO_FORNECEDOR = :F",
                  {{"E", entidade}, {"F", v.fornecedor}});
    // Customer 8802 gets entity 96801 (88001 + 8800), so it is someone other than the supplier.
    v.s().execute("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, ID_ENTIDADE) VALUES (8801, :E), (8802, :O)",
                  {{"E", entidade}, {"O", entidade + 8800}});
    // The material is reached through the product of the outgoing item: product 8801 leads to
    // material 8801, product 8802 to material 1.
    for (const char* sql : {
             "INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, REMESSA_ARMAZENAGEM) VALUES (8801, 1), (8802, 0)",
             "INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL) VALUES (8801, 8801), (8802, 1)",
             // 501 is a storage remittance of the supplier with the material; 502 another customer; 503 another
             // material; 504 not a storage category; 505 not issued.
             "INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO, CODIGO_CLIENTE,"
             " SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (88001, 501, 'I', 8801, 8801), (88002, 502, 'I', 8802, 8801),"
             " (88003, 503, 'I', 8801, 8801), (88004, 504, 'I', 8801, 8802), (88005, 505, 'C', 8801, 8801)",
             "INSERT INTO KORVA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, CODIGO_PRODUTO) VALUES (88001, 8801),"
             " (88002, 8801), (88003, 8802), (88004, 8801), (88005, 8801)",
         })
        v.s().execute(sql);
    // The remittance note shows only where the category points returns at remittances.
    v.categoria("REALIZAR_APONTAMENTO_RET_REM");
    v.insereItem();
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            EXPECT_TRUE(escreve(it, "edtNotaRemessa", "501"));
            // The clerk types the note's number, 501, and the item keeps its sequence number,
            // 88001.
            EXPECT_DOUBLE_EQ(q.FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat(), 88001);
            for (const double nota : {502.0, 503.0, 504.0, 505.0, 999.0}) {
                // One warning is queued per number, ahead of the typing that brings it up.
                v.c.agente.expectMessage(ui::mtInformation, "Atenção! Nota Remessa não localizada. Por favor verifique.",
                                         {ui::mrOk}, ui::mrOk);
                // Refused: the focus stays on the note.
                EXPECT_FALSE(escreve(it, "edtNotaRemessa", std::to_string(int(nota)))) << nota;
                // A refused number must hold the clerk in the edit; the number appended to the
                // check tells which pass failed.
                EXPECT_EQ(it.ActiveControl(), it.edtNotaRemessa) << nota;
                EXPECT_TRUE(q.FieldByName("SEQUENCIAL_NOTA_SAIDA").IsNull()) << nota;
            }
            // An empty number is no refusal: the focus may leave, and the link stays null.
            EXPECT_TRUE(escreve(it, "edtNotaRemessa", ""));
            EXPECT_TRUE(q.FieldByName("SEQUENCIAL_NOTA_SAIDA").IsNull());
        });
    });
    v.limpo();
}

// Batches follow their own path: a Post on their grid writes straight to the table, without
// waiting for the item to be saved. The test goes through the checks made before the write, the
// one made after it, and the total in the material's unit.
TEST(PrimeiraGeracaoItemAbas, BatchesAreCheckedWrittenAtOnceAndCountedInTheMaterialsUnit) {
    CenarioAbas v;
    // The material is sold as two products, one in UN and one in CX, with a factor of 12 from CX;
    // this lets one batch count by unit and another by box.
    for (const char* sql : {
             "INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA)"
             " VALUES (8801, 8801, 'MONTAGEM UN', 8801, 'UN'), (8802, 8802, 'MONTAGEM CX', 8801, 'CX')",
             "INSERT INTO KORVA_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO) VALUES"
             " (8801, 'CX', 12)",
             "UPDATE KORVA_MAT.MATERIAL SET UTILIZA_LOTE_VALIDADE = 'S' WHERE CODIGO_MATERIAL = 8801",
         })
        v.s().execute(sql);
    const double agora = v.s().now();
    // The batch names item 8801 before insereItem creates it just below; both rows are there when
    // the form opens.
    v.s().execute("INSERT INTO KORVA_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_PRODUTO,"
                  " QUANTIDADE, DATA_VALIDADE, NUMERO_LOTE_FABRICA) VALUES (88001, 8801, 8801, 4, :D, 'A1')",
                  {{"D", db::Value::dateTime(agora + 30)}});
    // 10 units is the ceiling that the batch quantities below are measured against.
    v.insereItem({{"UTILIZA_LOTE_VALIDADE", "S"}, {"QUANTIDADE_UND", 10}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& l = it.Q_LoteValidade;
            // An ASSERT, because the limit and the totals that follow rest on these 10 units still
            // being there after the form opened.
            ASSERT_DOUBLE_EQ(f.Q_Item_Entrada.FieldByName("QUANTIDADE_UND").AsFloat(), 10);
            ASSERT_EQ(l.RecordCount(), 1);
            EXPECT_EQ(l.FieldByName("DESCRICAO").AsString(), "MONTAGEM UN");
            // No row is typed into the grid before "Adiciona".
            EXPECT_THROW(l.Append(), ui::EAbort);
            // The cast drops the time of day, so a server clock of 45000.7 becomes 45000, the
            // start of today.
            const double hoje = double(std::int64_t(shell::DataHoraServidor()));
            // Each case breaks one rule and respects the other: quantity 0 with a date 30 days
            // ahead, then quantity 5 with today's date.
            struct Caso {
                double quantidade, validade;
                const char* mensagem;
            } casos[] = {
                {0, agora + 30, "Quantidade do Lote não pode ser zero! "},
                {5, hoje, "Data de Validade tem que ser maior que a Data Atual !"},
            };
            for (const Caso& k : casos) {
                clica(it, "b_ModificaLote");
                ASSERT_EQ(l.State(), data::DataSetState::Edit);
                l.FieldByName("QUANTIDADE").SetAsFloat(k.quantidade);
                l.FieldByName("DATA_VALIDADE").SetAsDateTime(data::DateTime{k.validade});
                // Queued before Post, since the message opens inside it and the EAbort follows.
                v.c.agente.expectMessage(ui::mtError, k.mensagem, {ui::mrOk}, ui::mrOk);
                EXPECT_THROW(l.Post(), ui::EAbort) << k.mensagem;
                // A refused Post leaves the row in edit. Cancelling restores it, so the next pass
                // can enter through "b_ModificaLote" again.
                l.Cancel();
            }
            // Neither refused Post reached the table: the batch still has its first 4.
            EXPECT_DOUBLE_EQ(v.s().scalar("SELECT QUANTIDADE FROM KORVA_MAT.LOTE_VALIDADE WHERE ID_LOTE_VALIDADE = 88001").asDouble(), 4);
            // Tomorrow passes and is written at once.
            clica(it, "b_ModificaLote");
            l.FieldByName("QUANTIDADE").SetAsFloat(5);
            // The day after today is the earliest date that passes, the other side of the limit
            // tried in the cases above.
            l.FieldByName("DATA_VALIDADE").SetAsDateTime(data::DateTime{hoje + 1});
            l.Post();
            EXPECT_DOUBLE_EQ(v.s().scalar("SELECT QUANTIDADE FROM KORVA_MAT.LOTE_VALIDADE WHERE ID_LOTE_VALIDADE = 88001").asDouble(), 5);
            // The total follows the Post without being reopened here, unlike after the direct SQL
            // further down.
            EXPECT_DOUBLE_EQ(it.Q_TotalLote.FieldByName("QUANTIDADE").AsFloat(), 5);
            // Above the units: written, then reported.
            clica(it, "b_ModificaLote");
            // 12 is above the item's 10 units. Unlike zero or the date, this is checked after the
            // write, so the abort does not undo it.
            l.FieldByName("QUANTIDADE").SetAsFloat(12);
            v.c.agente.expectMessage(ui::mtError, "Quantidade do Lote não pode ser maior que a Quantidade da Nota !",
                                     {ui::mrOk}, ui::mrOk);
            EXPECT_THROW(l.Post(), ui::EAbort);
            // Post threw, yet the table holds 12. Code that catches the EAbort must not take it to
            // mean that nothing was stored.
            EXPECT_DOUBLE_EQ(v.s().scalar("SELECT QUANTIDADE FROM KORVA_MAT.LOTE_VALIDADE WHERE ID_LOTE_VALIDADE = 88001").asDouble(), 12);
            // A batch in boxes counts converted to the material's unit: 4 units + half a box of 12.
            v.s().execute("UPDATE KORVA_MAT.LOTE_VALIDADE SET QUANTIDADE = 4 WHERE ID_LOTE_VALIDADE = 88001");
            v.s().execute("INSERT INTO KORVA_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_PRODUTO,"
                          " QUANTIDADE, DATA_VALIDADE, NUMERO_LOTE_FABRICA) VALUES (88002, 8801, 8802, 0.5, :D, 'B1')",
                          {{"D", db::Value::dateTime(agora + 30)}});
            // The rows were changed by SQL behind the form's back, so the total has to be read
            // again.
            it.Q_TotalLote.Close();
            it.Q_TotalLote.Open();
            // 4 units + 0.5 of a box at 12 units each = 4 + 6 = 10.
            EXPECT_DOUBLE_EQ(it.Q_TotalLote.FieldByName("QUANTIDADE").AsFloat(), 10);
            // Deleting asks and writes at once.
            l.Close();
            // The batch list must also be read again, or Locate would not find 88002, inserted by
            // SQL.
            l.Open();
            ASSERT_TRUE(l.Locate("ID_LOTE_VALIDADE", data::Variant(88002.0)));
            v.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, ui::mrYes);
            clica(it, "b_ExcluiLote");
            // The deletion is in the table right after the click, with no save in between.
            EXPECT_DOUBLE_EQ(v.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.LOTE_VALIDADE WHERE SEQUENCIAL_ITEM_ENTRADA = 8801").asDouble(), 1);
            // The 6 units of the half box are gone from the total as well.
            EXPECT_DOUBLE_EQ(it.Q_TotalLote.FieldByName("QUANTIDADE").AsFloat(), 4);
            // The form closes with a batch total off the units: put it back in line first.
            v.s().execute("UPDATE KORVA_MAT.LOTE_VALIDADE SET QUANTIDADE = 10 WHERE ID_LOTE_VALIDADE = 88001");
            // Reopened so that the closing check sees the 10 just written, equal to the item's
            // units.
            it.Q_TotalLote.Close();
            it.Q_TotalLote.Open();
        });
    });
    v.limpo();
}

// In mode 'A' the count is not the user's choice. The test generates the instalments, moves their
// sum off the credit by a little and by a cent, has the close refused, and clears the CIAP before
// leaving.
TEST(PrimeiraGeracaoItemAbas, CiapModeAFixes48InstalmentsAndTheSumCheckToTheFourthDecimal) {
    CenarioAbas v;
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A'"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // A credit of 4.8 gives 48 instalments of exactly 0.1, and GERAR_CIAP_BEM 0 makes the first
    // click a tick.
    v.insereItem({{"VALOR_BASE_CIAP_BEM", 4.8}, {"GERAR_CIAP_BEM", 0}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            ASSERT_EQ(it.controle_patrimonial(), 1);
            clica(it, "cbGerarCIAP");
            EXPECT_DOUBLE_EQ(q.FieldByName("NUMERO_PARCELA_CIAP_BEM").AsFloat(), 48);
            // The count is fixed, so its combo stays hidden while the generate button shows.
            EXPECT_FALSE(it.cbNumeroParcela->Visible());
            EXPECT_TRUE(it.bGerarParcelas->Visible());
            EXPECT_TRUE(teste_digitacao::sai(it));
            // "Gerar Parcelas" without an instalment value of the user's (its edit hidden) divides the credit by 48.
            EXPECT_FALSE(it.edtValorParcela->Visible());
            clica(it, "bGerarParcelas");
            EXPECT_DOUBLE_EQ(v.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = 8801").asDouble(), 48);
            // 4.8 / 48 = 0.1, compared with a tolerance because the division is in floating point.
            EXPECT_NEAR(v.s().scalar("SELECT MAX(VALOR) FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = 8801").asDouble(), 0.1, 1e-9);
            // The sum check as the header's save and the form's close ask it (a passing sum lets either go on).
            EXPECT_TRUE(it.validaSomaParcelaCIAPBem());
            // A difference beyond the fourth decimal passes; a cent does not, and the post is refused.
            v.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA_BEM_CIAP SET VALOR = 0.100004 WHERE SEQUENCIAL_ITEM_ENTRADA = 8801"
                          " AND NUMERO_PARCELA = 1");
            // The sum is now 4.800004, which equals 4.8 to four decimals.
            EXPECT_TRUE(it.validaSomaParcelaCIAPBem());
            // 47 instalments of 0.1 and one of 0.11 make 4.81, the sum quoted in the message
            // below.
            v.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA_BEM_CIAP SET VALOR = 0.11 WHERE SEQUENCIAL_ITEM_ENTRADA = 8801"
                          " AND NUMERO_PARCELA = 1");
            // Leaving the form is refused on the sum: a modal form's close runs its checks once the turn is over.
            v.c.agente.expectMessage(ui::mtInformation,
                                     "A Soma das parcelas do CIAP (R$ 4,81) não confere com o valor do Crédito (R$ 4,80). "
                                     "\rPor favor, verifique os valores na aba CIAP dentro da aba Patrimônio!",
                                     {ui::mrOk}, ui::mrOk);
            // A second handler for the same form: after the refused close the form goes on, and
            // this one takes over. The outer turn has ended by then; it and q refer to the form
            // and its query, not to anything of that turn's own.
            v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& form) {
                EXPECT_TRUE(form.Visible());
                // The refusal leaves the clerk where he was, with the form visible and the record
                // still being edited.
                EXPECT_EQ(q.State(), data::DataSetState::Edit);
                // Unticking by hand deletes the instalments and zeroes the CIAP fields.
                clica(it, "cbGerarCIAP");
                // The rows leave the table at the click itself, not at a later save.
                EXPECT_DOUBLE_EQ(v.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = 8801").asDouble(), 0);
                // The fields go to 0 and not to null, unlike the count after a typed base of 0.
                EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_BASE_CIAP_BEM").AsFloat(), 0);
                EXPECT_DOUBLE_EQ(q.FieldByName("NUMERO_PARCELA_CIAP_BEM").AsFloat(), 0);
                // Series rows are neither inserted nor deleted from their grid.
                it.Q_SeriePlaca.Close();
                // The query is opened on this item first, so that Append is tried on an open
                // dataset.
                it.Q_SeriePlaca.ParamByName("SEQUENCIAL_ITEM_ENTRADA").SetAsFloat(8801);
                it.Q_SeriePlaca.Open();
                EXPECT_THROW(it.Q_SeriePlaca.Append(), ui::EAbort);
                esperaSomaLocalizacao(v.c.agente, it, q);
                // The untick changed the record, so leaving now asks; No drops the field changes.
                v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                         {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
                ui::user::press(it, "B_Sair");
            });
            // The first attempt to leave, made once both the message and the second handler are in
            // place. Its checks run after this turn ends, and editaItem then sees the close
            // already requested and does not press again.
            ui::user::press(it, "B_Sair");
        });
    });
    v.limpo();
}

// In mode 'T' the user chooses the count. The test covers both refusals of generation, a missing
// count and a zero credit, and what the choice of 12 or 48 does to the original value.
TEST(PrimeiraGeracaoItemAbas, CiapModeTChoosesTheCountAndTheRefusalsOfGeneration) {
    CenarioAbas v;
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'T'"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // A credit of 6 divides evenly by 12, which gives an instalment easy to check as text.
    v.insereItem({{"VALOR_BASE_CIAP_BEM", 6}, {"GERAR_CIAP_BEM", 0}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            clica(it, "cbGerarCIAP");
            EXPECT_TRUE(it.cbNumeroParcela->Visible());
            // Ticking proposes no count in this mode, so the generation below meets its first
            // refusal.
            EXPECT_TRUE(q.FieldByName("NUMERO_PARCELA_CIAP_BEM").IsNull());
            v.c.agente.expectMessage(ui::mtError, "O número de parcelas do CIAP deve ser informado. Por favor verifique!",
                                     {ui::mrOk}, ui::mrOk);
            clica(it, "bGerarParcelas");
            EXPECT_EQ(v.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = 8801").asInt(), 0);
            // 12 opens "Valor Original CIAP" for typing; 48 copies the credit into it and locks it.
            ui::user::type(it, "cbNumeroParcela", "12");
            EXPECT_DOUBLE_EQ(q.FieldByName("NUMERO_PARCELA_CIAP_BEM").AsFloat(), 12);
            // 6 / 12 = 0.5, shown with a decimal comma.
            EXPECT_EQ(it.edtValorParcela->Text(), "0,5");
            EXPECT_TRUE(teste_digitacao::sai(it));
            // The edit's state is read after the focus has left the count.
            EXPECT_TRUE(it.dbeValorOriginalCiap->Enabled());
            EXPECT_TRUE(escreve(it, "cbNumeroParcela", "48"));
            EXPECT_FALSE(it.dbeValorOriginalCiap->Enabled());
            // The copy of the credit, made when 48 was chosen.
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_ORIGINAL_CIAP_BEM").AsFloat(), 6);
            // The count is already 48, so the zero credit is the one thing left for generation to
            // refuse.
            q.FieldByName("VALOR_BASE_CIAP_BEM").SetAsFloat(0);
            v.c.agente.expectMessage(ui::mtError, "O Valor Crédito do CIAP deve ser maior que zero. Por favor verifique!",
                                     {ui::mrOk}, ui::mrOk);
            clica(it, "bGerarParcelas");
            EXPECT_EQ(v.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = 8801").asInt(), 0);
            // Unticked so that the form can be left with no instalments generated.
            clica(it, "cbGerarCIAP");
        });
    });
    v.limpo();
}

// The initial asset code is checked twice, with different reach: the edit's exit refuses a code
// used within the company, while the save of a new item also deals with codes taken by other
// companies.
TEST(PrimeiraGeracaoItemAbas, InitialAssetCodeOfAnotherItemOfTheCompanyAndTheAssetsCreatedAtThePost) {
    CenarioAbas v;
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A'"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    const db::Value empresa = v.s().scalar("SELECT CODIGO_EMPRESA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    // 7001 is in the note's own company, 7002 and 7600 in another one (its code + 8800). All three
    // are tied to items other than 8801.
    v.s().execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA, SEQUENCIAL_ITEM_ENTRADA, DESCRICAO) VALUES"
                  " (8801, 7001, :E, 9999, 'DE OUTRO ITEM'), (8802, 7002, :O, 9999, 'DE OUTRA EMPRESA'),"
                  " (8803, 7600, :O, 9998, 'DE OUTRA EMPRESA')",
                  {{"E", empresa}, {"O", empresa.asDouble() + 8800}});
    v.insereItem({{"CODIGO_EMPRESA", empresa}, {"QUANTIDADE_UND", 2}, {"DESCRICAO_BEM", "TORNO"}});
    // Reads the stored initial code of a given item; the items made during the turn have numbers
    // known only at run time.
    const auto inicial = [&](double item) {
        return v.s().scalar("SELECT CODIGO_BEM_INICIAL FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :I", {{"I", item}})
            .asDouble();
    };
    // The aggregate is joined into the SQL as text, so one helper serves both the count and the
    // lowest code.
    const auto bens = [&](const char* agregado, double item) {
        return v.s().scalar(std::string("SELECT ") + agregado + " FROM KORVA_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :I", {{"I", item}})
            .asDouble();
    };
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            v.c.agente.expectMessage(ui::mtInformation, "O Código do Bem informado já existe! Por favor verifique",
                                     {ui::mrOk}, ui::mrOk);
            // False means that the exit was refused, so the edit keeps the focus.
            EXPECT_FALSE(escreve(it, "DBEdit34", "7001"));
            EXPECT_EQ(it.ActiveControl(), it.DBEdit34);
            EXPECT_TRUE(escreve(it, "DBEdit34", "7002"));
            // The code is in the table as soon as the edit is left, before any save of the item.
            EXPECT_DOUBLE_EQ(v.gravado("CODIGO_BEM_INICIAL"), 7002);
        });
        // The assets are made by the header's save of a new item, on the code its exit kept. A free code:
        // the package's own calls only; the initial code stays.
        const double livre = gravaNovoItemDeBens(v.c.agente, f, 8801, "7500");
        // The helper's result is used as the new item's number below, so the test stops here if it
        // got none.
        ASSERT_GT(livre, 0);
        EXPECT_DOUBLE_EQ(inicial(livre), 7500);
        // A code another company's asset has passes the exit; at the save the assets are included under
        // the next free code.
        const double proximo = v.s().scalar("SELECT MAX(TO_NUMBER(CODIGO_BEM)) + 1 FROM KORVA_FIS.BEM").asDouble();
        // The next free code was worked out just above, before this save, because the assets it
        // creates raise the highest code themselves.
        const double tomado = gravaNovoItemDeBens(v.c.agente, f, 8801, "7600");
        ASSERT_GT(tomado, 0);
        // The item's own initial code moves with its assets: 7600 is replaced by the code they
        // really start from.
        EXPECT_DOUBLE_EQ(inicial(tomado), proximo);
        EXPECT_DOUBLE_EQ(bens("COUNT(*)", tomado), 2);
        // The lowest code of the two is the next free one, so the numbering starts there and not
        // at 7600.
        EXPECT_DOUBLE_EQ(bens("MIN(CODIGO_BEM)", tomado), proximo);
    });
    v.limpo();
}

namespace {

// An import item with its exporters: an active supplier (trade name "EXPORTA") and an inactive one.
void itemDeImportacao(CenarioAbas& v) {
    // Call this before altera: it shows the import tab through the category and stores the item
    // the turn will open.
    v.categoria("IMPORTACAO");
    v.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (88001, 'EXPORTADORA SA'), (88002, 'TRADING LTDA')");
    // Each supplier has its own entity. 88002 is inactive as a supplier, yet its entity still
    // exists and serves as an intermediary.
    v.s().execute("INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, NOME_FANTASIA, ID_ENTIDADE, SITUACAO) VALUES"
                  " (88001, 'EXPORTADORA SA', 'EXPORTA', 88001, 'A'), (88002, 'INATIVA SA', NULL, 88002, 'I')");
    v.insereItem();
}

}  // namespace

// Three choices that govern dependent fields: the exporter brings a name and an entity, the type
// of import opens or clears the intermediary, and the transport route opens or zeroes the
// surcharge.
TEST(PrimeiraGeracaoItemAbas, ImportExporterIntermediaryAndTransportRoute) {
    CenarioAbas v;
    itemDeImportacao(v);
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            // A radio group is clicked on the caption of its option.
            const auto escolhe = [&](const char* grupo, int opcao) {
                // The option is given by its position and turned into its caption, so reordering
                // the group's items changes what these calls choose.
                auto& g = it.Find<ui::DBRadioGroup>(grupo);
                teste_digitacao::vaiPara(it, grupo);
                ui::user::type(it, grupo, g.Items.at(size_t(opcao)));
            };
            // The typed value is a supplier code; the name and the entity number come from that
            // supplier's row.
            EXPECT_TRUE(escreve(it, "DBEdtExportador", "88001"));
            EXPECT_EQ(q.FieldByName("RAZAO_FORNECEDOR_EXPORTADOR").AsString(), "EXPORTADORA SA");
            EXPECT_DOUBLE_EQ(q.FieldByName("ID_ENTIDADE_EXPORTADOR").AsFloat(), 88001);
            // An inactive supplier clears both, without a message.
            EXPECT_TRUE(escreve(it, "DBEdtExportador", "88002"));
            EXPECT_TRUE(q.FieldByName("RAZAO_FORNECEDOR_EXPORTADOR").IsNull());
            EXPECT_TRUE(q.FieldByName("ID_ENTIDADE_EXPORTADOR").IsNull());
            // The intermediary of an import on another's account; own account hides and clears it.
            escolhe("rgTipoIntermediador", 1);
            EXPECT_TRUE(it.DBIntermediador->Visible());
            // Here 88002 is an entity number, not a supplier code, which is why it is found
            // although the supplier of that code was just refused.
            EXPECT_TRUE(escreve(it, "DBIntermediador", "88002"));
            EXPECT_EQ(q.FieldByName("NOME_INTERMEDIADOR").AsString(), "TRADING LTDA");
            escolhe("rgTipoIntermediador", 0);
            EXPECT_FALSE(it.DBIntermediador->Visible());
            EXPECT_TRUE(q.FieldByName("IMPORT_ID_ENTIDADE_INTER").IsNull());
            EXPECT_TRUE(q.FieldByName("NOME_INTERMEDIADOR").IsNull());
            // "Aérea" after a maritime surcharge zeroes it and hides the field.
            escolhe("rgViaTransporteIntermediador", 0);
            // A value other than 0, so that the zeroing by the next choice can be seen.
            EXPECT_TRUE(escreve(it, "DBEditValorAdicionalRenov", "55"));
            escolhe("rgViaTransporteIntermediador", 3);
            // The surcharge becomes 0 and not null, whereas the intermediary's fields above are
            // cleared to null.
            EXPECT_DOUBLE_EQ(q.FieldByName("IMPORT_VALOR_ADICIONAL_RENOV").AsFloat(), 0);
            EXPECT_FALSE(it.Find<ui::Control>("DBEditValorAdicionalRenov").Visible());
        });
    });
    v.limpo();
}

// The exporter's look-up button opens the active suppliers' look-up (code, name, CNPJ and trade name);
// the row chosen is the item's exporter, its name and entity read by the edit's exit.
TEST(PrimeiraGeracaoItemAbas, TheExportersLookUpListsTheActiveSuppliersWithTheirTradeName) {
    CenarioAbas v;
    itemDeImportacao(v);
    // The button uses this global form, so the test creates it before the item form opens and
    // frees it at the end.
    shell::forms::F_PesquisaGlobal2 = ui::createForm<shell::forms::TF_PesquisaGlobal2>(nullptr);
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = f.Q_Item_Entrada;
            std::string fantasia;
            v.c.agente.expectForm("TF_PesquisaGlobal2", [&](ui::Form&) {
                auto* p = shell::forms::F_PesquisaGlobal2;
                // The rows are found by the caption-like column names of the look-up's query,
                // accents included. A failed ASSERT here leaves the handler alone, and the empty
                // trade name then fails the check after the click.
                ASSERT_TRUE(p->Query.Locate("Código", data::Variant(88001.0)));
                // Copied out while the look-up is open, as the comparison is made after it has
                // closed.
                fantasia = p->Query.FieldByName("Fantasia").AsString();
                ui::user::press(*p, "B_OK");
            });
            teste_digitacao::clica(it, "B_exportador");
            EXPECT_EQ(fantasia, "EXPORTA");
            // The code comes from the chosen row, and the name and entity arrive with it, with
            // nothing typed by the test.
            EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_FORNECEDOR_EXPORTADOR").AsFloat(), 88001);
            EXPECT_EQ(q.FieldByName("RAZAO_FORNECEDOR_EXPORTADOR").AsString(), "EXPORTADORA SA");
            EXPECT_DOUBLE_EQ(q.FieldByName("ID_ENTIDADE_EXPORTADOR").AsFloat(), 88001);
        });
    });
    shell::forms::F_PesquisaGlobal2->Free();
    // Reset after Free so that the global does not go on pointing at a destroyed form.
    shell::forms::F_PesquisaGlobal2 = nullptr;
    v.limpo();
}

// Opening an item must not treat the ticked CIAP box as a fresh click, which in mode 'T' leaves
// the count empty: the stored 12 has to survive.
TEST(PrimeiraGeracaoItemAbas, ShowKeepsTheStoredInstalmentCountOfAChosenCountItem) {
    CenarioAbas v;
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'T'"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // 12 instalments of 0.5 make the credit of 6, so the rows inserted below satisfy the sum check
    // when the form is left.
    v.insereItem({{"VALOR_BASE_CIAP_BEM", 6}, {"GERAR_CIAP_BEM", 1}, {"NUMERO_PARCELA_CIAP_BEM", 12}});
    // Its 12 instalments were generated: the close's check passes.
    for (int n = 1; n <= 12; ++n)
        v.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA_BEM_CIAP (ID_ITEM_ENTRADA_BEM_CIAP, SEQUENCIAL_ITEM_ENTRADA,"
                      " NUMERO_PARCELA, VALOR) VALUES (:I, 8801, :N, 0.5)",
                      {{"I", 88100.0 + n}, {"N", double(n)}});
    v.altera([&](TF_Nota_Entrada_Detalhe& f) {
        v.editaItem(f, [&](TF_Nota_Entrada_Detalhe_Item& it) {
            EXPECT_DOUBLE_EQ(f.Q_Item_Entrada.FieldByName("NUMERO_PARCELA_CIAP_BEM").AsFloat(), 12);
            // The position in the combo equals the count it stands for, so 12 instalments are at
            // index 12.
            EXPECT_EQ(it.cbNumeroParcela->ItemIndex(), 12);
            EXPECT_TRUE(it.cbNumeroParcela->Visible());
            EXPECT_EQ(it.cbGerarCIAP->Tag, 1);
        });
    });
    v.limpo();
}
