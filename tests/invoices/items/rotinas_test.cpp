// The item tax validators as the clerk meets them on the item form the header opens: the CST, credit and
// CFOP edits left, "Grava" with the header's checks, the ISS release box; a table of codes, flags and
// what each leaves on the edits.
#include <gtest/gtest.h>

#include <functional>

#include "ItemNoCabecalho.h"
#include "database/Fixture.h"
#include "invoices/items/engine/AparenciaImposto.h"
#include "platform/ui/Actions.h"
#include "tests/invoices/DigitacaoAbas.h"

using ui::mrOk;
using itens_no_cabecalho::Item;
using teste_digitacao::escreve;

namespace {

// Invoice 1 of the demo company in Brazil from supplier 102, in category 1, which moves stock; the codes
// the table types: ICMS CSTs exempt (040) and other (090), IPI of outgoing (99) and untaxed (02) entries,
// PIS/COFINS taxed (50), untaxed (70), of outgoing (01) and of no kind (98), the credit kind 2 only of CFOP 2102, the
// outgoing CFOP 5102.
struct CenarioRotinas : invoices_teste::CenarioItensReais {
    // The steps build on each other: the general tax records come first, then the codes the table
    // relies on are deleted and inserted again with known types. Deleting first keeps the inserts
    // from meeting a row that is already there.
    CenarioRotinas() {
        s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        // A null start date switches the automatic entry-tax rules off, so the values in a case
        // come from its item and from what the clerk types.
        s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL");
        cadastrosFiscais();
        s().execute("DELETE FROM KORVA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA IN ('040', '090')");
        s().execute("DELETE FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI IN ('99', '02', '50')");
        s().execute("DELETE FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE CODIGO_SITUACAO_PIS_COFINS IN ('01', '98', '50')");
        s().execute("DELETE FROM KORVA_MAT.NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO = 5102");
        database::Fixture f{s()};
        // Tax type 2 is what lets a transfer category close the ICMS edits. Code 090 below has
        // type 3 and keeps them open.
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"DESCRICAO", "ISENTA"},
                                                {"CODIGO_TIPO_TRIBUTACAO", 2}, {"DIFERIMENTO", 0}});
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "090"}, {"DESCRICAO", "OUTRAS"},
                                                {"CODIGO_TIPO_TRIBUTACAO", 3}, {"DIFERIMENTO", 0}});
        // The operation S makes this code an outgoing one, which the validator must refuse on an
        // entry item. The two IPI codes after it are entries and differ in their tax type: 2
        // closes the edits, 1 asks for a rate above zero.
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", {{"CODIGO_SITUACAO_IPI", "99"}, {"OPERACAO", "S"}, {"CODIGO_TIPO_TRIBUTACAO", 1}});
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", {{"CODIGO_SITUACAO_IPI", "02"}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 2}});
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", {{"CODIGO_SITUACAO_IPI", "50"}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 1}});
        // Refused for its operation S, but its type is 2, so the release boxes are closed by it
        // all the same.
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
              {{"CODIGO_SITUACAO_PIS_COFINS", "01"}, {"OPERACAO", "S"}, {"CODIGO_TIPO_TRIBUTACAO", 2}});
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
              {{"CODIGO_SITUACAO_PIS_COFINS", "50"}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 1}, {"PERMITE_PESSOA_FISICA", 1}});
        // An entry code with a tax type that is neither taxed nor untaxed: the validator has to
        // refuse it without a box.
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
              {{"CODIGO_SITUACAO_PIS_COFINS", "98"}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 9}});
        f.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", 5102}, {"OPERACAO", "S"}, {"TIPO_NATUREZA", "DS"}});
        s().execute("INSERT INTO KORVA_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (2, 'DIFERENCIADA')");
        // The link to CFOP 2102 is the only one made here for kind 2. An item under CFOP 1102 is
        // therefore refused with that kind.
        s().execute("INSERT INTO KORVA_FIS.TIPO_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_CREDITO) VALUES (2102, 2)");
    }
};

// One row of the table: the item as stored, the clerk's action, the box it should raise and the
// state it should leave. Acceptance and message are separate, since a warning may come with a
// successful save and a refusal may come without any box.
struct Caso {
    const char* nome;
    // These columns replace or extend those of the passing item, so a case lists just what matters
    // to it.
    std::map<std::string, db::Value> item;  // over an item that passes every check
    bool transferencia;                     // the category is an ICMS transfer one
    // What the clerk does; true when the form let go (the edit left, the item saved).
    std::function<bool(Item&, data::DataSet&)> faz;
    const char* mensagem;  // an error box, or nullptr
    bool aceito;
    // Runs after the action while the form is still open; nullptr when the box and the acceptance
    // say enough.
    std::function<void(Item&, data::DataSet&)> confere;
    // How often the box comes: a changed code takes its release box back, whose own check tells it too.
    int vezes = 1;
};

// "Grava": true when the item was stored.
bool grava(Item& f, data::DataSet& i) {
    // A refused save raises its box during this press, so the expected message must be queued
    // beforehand.
    ui::user::press(f, "B_Grava");
    // Browse alone would also fit a record posted locally but not yet written, so no update may be
    // pending either. A refused save leaves the item in edit or insert state.
    return i.State() == data::DataSetState::Browse && !i.UpdatesPending();
}

}  // namespace

// Each case opens the form on a freshly stored item, performs one action and compares acceptance,
// boxes and the fields and edits left behind.
TEST(ItensRotinas, ValidatorsAsATable) {
    const Caso casos[] = {
        {"unknown ICMS CST changes nothing",
         {{"ICMS", 12}, {"VALOR_ICMS_NFE", 120}, {"LIBERADO_VALOR_ICMS_NFE", 1}}, true,
         [](Item& f, data::DataSet&) { return escreve(f, "DBEdit20", "999"); },
         "Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!", false,
         [](Item& f, data::DataSet& i) {
             // The category is a transfer one, where an exempt code would zero these values. An
             // unknown code must stop before that step, so the rate, the value and the open edit
             // survive.
             EXPECT_EQ(i.FieldByName("ICMS").AsFloat(), 12);
             EXPECT_EQ(i.FieldByName("VALOR_ICMS_NFE").AsFloat(), 120);
             EXPECT_TRUE(f.DBEdit4->Enabled());
         }},
        {"taxed ICMS with rate 0 warns once on saving and stores",
         {{"ICMS", 0}, {"VALOR_ICMS_NFE", 0}}, false, grava,
         "A alíquota de ICMS deve ser maior que zero. Por favor verifique!", true, nullptr},
        {"a transfer category closes and zeroes an exempt CST",
         {{"ICMS", 12}, {"VALOR_ICMS_NFE", 120}, {"LIBERADO_VALOR_ICMS_NFE", 1}}, true,
         [](Item& f, data::DataSet&) { return escreve(f, "DBEdit20", "040"); }, nullptr, true,
         [](Item& f, data::DataSet& i) {
             // Closing means more than disabling the rate: the item came with 12 percent, a value
             // of 120 and a ticked release, and all three have to go, or the saved item would keep
             // a tax its code does not allow.
             EXPECT_FALSE(f.DBEdit4->Enabled());
             EXPECT_EQ(f.DBEdit4->Color_, ui::clMenu);
             EXPECT_EQ(i.FieldByName("ICMS").AsFloat(), 0);
             EXPECT_EQ(i.FieldByName("VALOR_ICMS_NFE").AsFloat(), 0);
             // The box is both unticked and disabled, so the clerk cannot release the value again
             // under this code.
             EXPECT_FALSE(f.cbLiberaIcms->Enabled());
             EXPECT_FALSE(f.cbLiberaIcms->Checked());
             // The release is read here as text from the field ending in 1, whereas the case sets
             // the column without that ending.
             EXPECT_EQ(i.FieldByName("LIBERADO_VALOR_ICMS_NFE1").AsString(), "0");
             // The value edit is made read-only with the button-face colour, while the rate edit
             // above is disabled with the menu colour. The two looks are separate and need
             // separate checks.
             EXPECT_TRUE(f.DBEdit44->ReadOnly);
             EXPECT_EQ(f.DBEdit44->Color_, ui::clBtnFace);
         }},
        {"a transfer category keeps 090 open with its release box",
         {{"ICMS", 12}, {"VALOR_ICMS_NFE", 120}, {"LIBERADO_VALOR_ICMS_NFE", 1}}, true,
         [](Item& f, data::DataSet&) { return escreve(f, "DBEdit20", "090"); }, nullptr, true,
         [](Item& f, data::DataSet& i) {
             // Same item and same category as the case before, only the code's tax type differs: 3
             // instead of 2. The rate stays at 12 and the release remains available.
             EXPECT_TRUE(f.DBEdit4->Enabled());
             EXPECT_EQ(i.FieldByName("ICMS").AsFloat(), 12);
             EXPECT_TRUE(f.cbLiberaIcms->Enabled());
         }},
        {"an exempt CST of an ordinary category closes the rate when left",
         {{"ICMS", 12}}, false, [](Item& f, data::DataSet&) { return escreve(f, "DBEdit20", "040"); }, nullptr, true,
         [](Item& f, data::DataSet&) { EXPECT_FALSE(f.DBEdit4->Enabled()); }},
        {"an IPI CST of outgoing operations is refused",
         {{"SITUACAO_TRIBUTARIA_IPI", "50"}, {"IPI", 5}}, false,
         [](Item& f, data::DataSet&) { return escreve(f, "DBEdit38", "99"); },
         "Código Situação Tributária de IPI informado não é de operações de entrada. Por Favor verifique!", false,
         [](Item&, data::DataSet& i) { EXPECT_EQ(i.FieldByName("IPI").AsFloat(), 5); }, 2},
        {"a taxed IPI CST with rate 0 is refused on saving",
         {{"SITUACAO_TRIBUTARIA_IPI", "50"}, {"IPI", 0}}, false, grava,
         "A alíquota de IPI deve ser maior que zero. Por favor verifique!", false, nullptr},
        {"an untaxed IPI CST closes and zeroes its edits",
         {{"SITUACAO_TRIBUTARIA_IPI", "50"}, {"IPI", 5}, {"VALOR_IPI_NFE", 50}}, false,
         [](Item& f, data::DataSet&) { return escreve(f, "DBEdit38", "02"); }, nullptr, true,
         [](Item& f, data::DataSet& i) {
             // Both the rate of 5 and the value of 50 must fall to zero; a value left behind would
             // still count as tax on an untaxed item.
             EXPECT_EQ(i.FieldByName("IPI").AsFloat(), 0);
             EXPECT_EQ(i.FieldByName("VALOR_IPI_NFE").AsFloat(), 0);
             EXPECT_FALSE(f.cbLiberaIpi->Enabled());
         }},
        {"PIS/COFINS type 2 closes and zeroes the four edits",
         {{"SITUACAO_TRIBUTARIA_PIS", "50"}, {"SITUACAO_TRIBUTARIA_COFINS", "50"}, {"ALIQUOTA_PERCENTUAL_PIS", 1.65},
          {"VALOR_PIS_NFE", 16.5}, {"ALIQUOTA_PERCENTUAL_COFINS", 7.6}, {"VALOR_COFINS_NFE", 76}},
         false, [](Item& f, data::DataSet&) { return escreve(f, "DBEdit51", "70"); }, nullptr, true,
         [](Item& f, data::DataSet& i) {
             // Only the PIS code is typed, yet the COFINS rate and value are zeroed with it: the
             // one edit governs both taxes.
             for (const char* col : {"ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE"})
                 EXPECT_EQ(i.FieldByName(col).AsFloat(), 0) << col;
             // The rates and the values of both taxes are closed, so the zeros cannot be typed
             // over while the code stands.
             for (ui::Control* e : {f.DBEdit53, f.DBEdit56, f.DBEdit54, f.DBEdit57}) EXPECT_FALSE(e->Enabled());
         }},
        {"a non-entry PIS/COFINS CST is refused and still sets the release boxes",
         {{"LIBERADO_VALOR_PIS_NFE", 1}, {"LIBERADO_VALOR_COFINS_NFE", 1}}, false,
         [](Item& f, data::DataSet&) { return escreve(f, "DBEdit51", "01"); },
         "Código Situação Tributária de PIS/Cofins informado não é de operações de entrada. Por Favor verifique!", false,
         [](Item& f, data::DataSet&) {
             // The refusal does not undo this part: the item came with both releases ticked, and
             // the refused code has already taken them back and locked the value edit.
             EXPECT_FALSE(f.cbLiberaPis->Enabled());
             EXPECT_FALSE(f.cbLiberaPis->Checked());
             EXPECT_FALSE(f.cbLiberaCofins->Checked());
             EXPECT_TRUE(f.DBEdit56->ReadOnly);
         }},
        {"a PIS/COFINS tax type of no kind refuses silently", {}, false,
         [](Item& f, data::DataSet&) { return escreve(f, "DBEdit51", "98"); }, nullptr, false, nullptr},
        {"a credit kind of another CFOP is refused and empties the description",
         {{"DESCRICAO_TIPO_CREDITO", "ANTIGA"}}, false,
         [](Item& f, data::DataSet&) { return escreve(f, "DBEdit50", "2"); },
         "Tipo de Crédito não permitido para o CFOP 1102! ", false,
         [](Item&, data::DataSet& i) { EXPECT_TRUE(i.FieldByName("DESCRICAO_TIPO_CREDITO").AsString().empty()); }},
        {"a credit base of the CFOP writes its description",
         {{"CODIGO_BASE_CREDITO", db::Value()}}, false,
         [](Item& f, data::DataSet&) { return escreve(f, "DBEdit49", "1"); }, nullptr, true,
         [](Item&, data::DataSet& i) { EXPECT_EQ(i.FieldByName("DESCRICAO_BASE_CREDITO").AsString(), "REVENDA"); }},
        {"an unknown CFOP", {}, false, [](Item& f, data::DataSet&) { return escreve(f, "DBEdit18", "9999"); },
         "É necessário informar um CFOP válido! Por favor verifique!", false, nullptr},
        {"an outgoing CFOP", {}, false, [](Item& f, data::DataSet&) { return escreve(f, "DBEdit18", "5102"); },
         "O CFOP informado não é de Entrada! Por favor, verifique! ", false, nullptr},
        {"an entry CFOP stores", {}, false, grava, nullptr, true, nullptr},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // A new scenario per case, since the cases change the category and the item and would
        // otherwise affect one another.
        CenarioRotinas c;
        // Set before the form opens, and written in both directions so that each case states its
        // own kind of category.
        c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_TRANSFERENCIA_ICMS = :T WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
                      {{"T", k.transferencia ? 1 : 0}});
        auto item = invoices_teste::DadosItens::tributacaoQuePassa();
        // Assignment replaces a column the passing item already has and adds one it lacks. A null
        // value, as for the credit base, empties it.
        for (const auto& [col, v] : k.item) item[col] = v;
        c.insereItem(901, 1, item);
        itens_no_cabecalho::modifica(c, [&](Item& f, data::DataSet& i) {
            // The boxes are queued before the action because they come up while it runs. Without a
            // message the loop does nothing. The refused IPI code queues the same box twice: once
            // for the code, once for its release box.
            for (int n = 0; k.mensagem && n < k.vezes; ++n) c.c.agente.expectMessage(ui::mtError, k.mensagem, {mrOk}, mrOk);
            // Compared apart from the box: the taxed ICMS code with rate 0 raises its warning and
            // is still stored.
            EXPECT_EQ(k.faz(f, i), k.aceito);
            // Catches a box that was expected but never came, which the acceptance alone would not
            // show.
            EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.failures());
            if (k.confere) k.confere(f, i);
        });
    }
}

// "Grava" on an item whose PIS/COFINS code forbids natural persons: refused with the code's warning for a
// supplier that is a natural person, stored for a company or under a code that allows them.
TEST(ItensRotinas, NaturalPersonsAreRefusedOnlyWhenTheCstForbidsThem) {
    // The two accepted cases each differ from the refused one in a single point, the person or the
    // code, so neither of them may cause the refusal alone.
    const struct {
        const char* nome;
        const char* pessoa;
        const char* cst;
        bool recusa;
    } casos[] = {{"a company", "J", "73", false}, {"a natural person under a code that allows it", "F", "70", false},
                 {"a natural person under 73", "F", "73", true}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        invoices_teste::CenarioItensReais c;
        c.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        c.cadastrosFiscais();
        // Code 73 is an entry code of type 2, so it asks for no rate. That leaves the zero in
        // PERMITE_PESSOA_FISICA as the reason for the refusal.
        c.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
                      " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) VALUES"
                      " ('73', 'ALIQUOTA ZERO', 'E', 2, 0, 0)");
        // The person type belongs to the entity behind the supplier, so it is reached through the
        // supplier's code. It has to be set before the form opens.
        c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET TIPO_ENTIDADE = :T WHERE ID_ENTIDADE ="
                      " (SELECT ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 102)",
                      {{"T", k.pessoa}});
        auto item = invoices_teste::DadosItens::tributacaoQuePassa();
        item["CODIGO_NATUREZA_OPERACAO"] = 2102;
        // Both taxes get the same code, so the item does not differ between PIS and COFINS.
        item["SITUACAO_TRIBUTARIA_PIS"] = k.cst;
        item["SITUACAO_TRIBUTARIA_COFINS"] = k.cst;
        c.insereItem(901, 1, item);
        itens_no_cabecalho::modifica(c, [&](itens_no_cabecalho::Item& f, data::DataSet& i) {
            // Only the refused case queues a box; the other two must be saved with an empty queue.
            if (k.recusa)
                c.c.agente.expectMessage(
                    ui::mtWarning,
                    "Situação Tributária 73 de Pis/Cofins não permitida para pessoa física!\rVerifique o parâmetro "
                    "\"Permite Lançamento para Pessoa Fisica\" no cadastro de Situação Tributária de Pis/Cofins.",
                    {mrOk}, mrOk, "..:: Atenção ::..");
            ui::user::press(f, "B_Grava");
            EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.failures());
            // A stored item is back in Browse. A refused one stays open for the clerk to correct,
            // so the two sides must agree.
            EXPECT_EQ(i.State() != data::DataSetState::Browse, k.recusa);
        });
    }
}

// The reduced-base split of a typed relief rate; the ISS release box, open only while base and rate are
// both above zero: ticked, it opens the ISS value with the released look; with a base of zero it is taken
// back and the value closes.
TEST(ItensRotinas, ReducedBaseAndReleaseLooks) {
    {
        // A relief rate typed on an item of a special-regime category splits the ICMS of its base into the
        // reduced value and the relieved one.
        invoices_teste::CenarioItensReais c;
        c.cadastrosFiscais();
        c.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        // Automatic rules are off here, so the rate of 12 and its value stay those of the item
        // until the relief is typed.
        c.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL");
        // The company's flag and the category's flags below are set before the form opens; the
        // relief edit is expected to be enabled under them.
        c.s().execute("UPDATE KORVA_FIS.EMPRESA SET EXIGE_BENEFICIO_FISCAL_ICMS = 1 WHERE CODIGO_EMPRESA = 1");
        c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITAR_BOLETIM_OCORRENCIA = 1, POSSUI_REGIME_ESPECIAL = 1"
                      " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        auto item = invoices_teste::DadosItens::tributacaoQuePassa();
        // The figures agree with each other: 12 percent of 1000 is the 120 that the relief will
        // split.
        item["BASE_CALCULO_ICMS"] = 1000;
        item["VALOR_MERCADORIA"] = 1000;
        item["ICMS"] = 12;
        item["VALOR_ICMS_NFE"] = 120;
        c.insereItem(901, 1, item);
        itens_no_cabecalho::modifica(c, [&](Item& f, data::DataSet& i) {
            // Stops here if the edit is closed, as typing into it would then prove nothing about
            // the split.
            ASSERT_TRUE(f.edtAliquotaDesoneracao->Enabled());
            // Typed with a decimal comma. 41.67 percent of 120 is 50.004, rounded to 50.00 of
            // relief, and the remaining 70.00 is the reduced ICMS. The two parts still add up to
            // 120.
            EXPECT_TRUE(escreve(f, "Edt_AliquotaDesoneracao", "41,67"));
            EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.failures());
            EXPECT_DOUBLE_EQ(i.FieldByName("VALOR_ICMS_NFE").AsFloat(), 70.00);
            EXPECT_DOUBLE_EQ(i.FieldByName("VALOR_DESONERACAO").AsFloat(), 50.00);
        });
    }

    // A second scenario with its own item, so nothing of the special regime reaches the ISS
    // checks.
    invoices_teste::CenarioItensReais c;
    c.cadastrosFiscais();
    auto item = invoices_teste::DadosItens::tributacaoQuePassa();
    // Base 1000 and rate 5 are both above zero, which is what allows the release box to be ticked.
    item["BASE_CALCULO_ISS"] = 1000;
    item["ALIQUOTA_ISS"] = 5;
    c.insereItem(901, 1, item);
    itens_no_cabecalho::modifica(c, [&](Item& f, data::DataSet& i) {
        teste_digitacao::clica(f, "chkLiberadoISS");
        EXPECT_TRUE(f.cbLiberaIss->Checked());
        // The tick must reach the item as well as the screen, as the release is stored with it.
        EXPECT_EQ(i.FieldByName("LIBERADO_VALOR_ISS1").AsString(), "1");
        EXPECT_FALSE(f.DBEdit60->ReadOnly);
        EXPECT_EQ(f.DBEdit60->Color_, invoices::motor::kCorLiberado);
        EXPECT_EQ(f.DBEdit60->Font_.color, ui::clBlack);
        // Zeroing the base removes the condition for the release while the rate is still 5.
        EXPECT_TRUE(escreve(f, "DBEdit58", "0"));
        // Two clicks, because a box that merely toggled would end where it began. Whichever state
        // it is in after the zero base, one of the clicks tries to tick it, and that attempt has
        // to be taken back.
        teste_digitacao::clica(f, "chkLiberadoISS");
        teste_digitacao::clica(f, "chkLiberadoISS");
        EXPECT_FALSE(f.cbLiberaIss->Checked());
        // The value edit follows the box: read-only again, and the button-face colour replaces the
        // released one.
        EXPECT_TRUE(f.DBEdit60->ReadOnly);
        EXPECT_EQ(f.DBEdit60->Color_, ui::clBtnFace);
    });
}
