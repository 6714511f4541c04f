// Entering the material of an item: the material step's refusals, the rules written in their order
// with each filled field locked, the rule-not-found box, the switch, and the two windows of the rules;
// each on the header's own item form, reached with "Adiciona" or "Modifica" on invoice 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ItemNoCabecalho.h"
#include "database/Fixture.h"
#include "database/demo/DemoData.h"
#include "invoices/items/U_MsgRegraNaoLocalizada.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "tests/invoices/DigitacaoAbas.h"

namespace {

using itens_no_cabecalho::Item;
using teste_digitacao::escreve;
using ui::mrOk;

// The handler slots the rule writing runs, in the order they ran.
std::vector<std::string> slotsDeRegra(const std::vector<std::string>& chamadas) {
    // Names outside this set are dropped from the trace, so a handler that should count in the
    // order check must be listed here. Valor_Unitario is in it although it is no enter or exit
    // slot: it shows when the unit cost is recomputed between the edits.
    static const std::set<std::string> nomes = {
        "DBEdit18Enter", "DBEdit18Exit", "DBEdit20Enter", "DBEdit20Exit", "DBEdit4Enter", "DBEdit4Exit",
        "DBEdit16Enter", "DBEdit16Exit", "edtIcmsDiferidoExit", "DBEdit45Exit", "Valor_Unitario",
        "DBLCBFormatoICMSSTCloseUp", "DBEdit38Enter", "DBEdit38Exit", "DBEdit5Enter", "DBEdit5Exit", "DBEdit49Exit",
        "DBEdit50Exit", "DBEdit51Enter", "DBEdit51Exit", "DBEdit53Enter", "DBEdit53Exit", "DBEdit54Enter",
        "DBEdit54Exit"};
    std::vector<std::string> r;
    // Order and repeats are both kept, because the callers compare the whole sequence: two
    // recomputations in a row stay two entries.
    for (const auto& c : chamadas)
        if (nomes.count(c)) r.push_back(c);
    return r;
}

// Lays `valores` over `padrao`, matched by exact column name: a column already there takes the new
// value in its place, another is appended. With SITUACAO "B" and CODIGO_ALMOXARIFADO 5 over the
// material defaults, "D" becomes "B" and the stock room is added at the end. An empty `valores`
// returns the defaults as they are.
db::Params junta(db::Params padrao, const db::Params& valores) {
    for (const auto& v : valores) {
        auto it = std::find_if(padrao.begin(), padrao.end(), [&](const db::Param& p) { return p.name == v.name; });
        if (it != padrao.end())
            it->value = v.value;
        else
            padrao.push_back(v);
    }
    return padrao;
}

// Invoice 1 (supplier 102 in PR, the company in SP, category 1 moving stock); material 100 of
// classification 10 in stock room 5, and the taxed IPI and PIS/COFINS codes the rules give.
struct CenarioMaterial : invoices_teste::CenarioItensReais {
    CenarioMaterial() {
        // There is no WHERE, so all the countries of the demo data take code 55 and the supplier's
        // and the company's countries cannot differ by it.
        s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        // Classification 10 goes in before material 100, which refers to it; its dotted NCM is
        // what the tests later compare with the undotted one.
        fx.row("KORVA_FIS.CLASSIFICACAO_FISCAL", {{"ID_CLASSIFICACAO_FISCAL", 10}, {"CODIGO_NCM", "0201.30.00"}});
        // The demo data may already hold the unit, so the row is added only when the count is 0; a
        // second UN would make the unit look-up ambiguous or be refused.
        if (s().scalar("SELECT COUNT(*) FROM KORVA_MAT.UNIDADE_MEDIDA WHERE CODIGO_UNIDADE_MEDIDA = 'UN'").asInt() == 0)
            fx.row("KORVA_MAT.UNIDADE_MEDIDA", {{"CODIGO_UNIDADE_MEDIDA", "UN"}, {"DESCRICAO", "UNIDADE"}});
        // Material 100 is the one that passes the material step: it has a classification, a stock
        // room of its own and, through the next line, a stock row there.
        material(100, {{"ID_CLASSIFICACAO_FISCAL", 10}, {"CODIGO_ALMOXARIFADO", 5}});
        almoxarifado(5, 100);
        // The tests' IPI rules give code 50, and writing it runs a check that reads this table,
        // TRIBUTADO_ALIQUOTA_ZERO included; without the row the code would have nothing to be
        // found in.
        fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", {{"CODIGO_SITUACAO_IPI", "50"}, {"DESCRICAO", "SAIDA TRIBUTADA"},
                                                    {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 1},
                                                    {"TRIBUTADO_ALIQUOTA_ZERO", 0}});
        fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
              {{"CODIGO_SITUACAO_PIS_COFINS", "50"}, {"DESCRICAO", "CREDITO VINCULADO"}, {"OPERACAO", "E"},
               {"CODIGO_TIPO_TRIBUTACAO", 1}, {"TRIBUTADO_ALIQUOTA_ZERO", 0}, {"PERMITE_PESSOA_FISICA", 1},
               {"INCIDE_CUSTO_MEDIO", 1}});
        // The code a new item's PIS and COFINS start from.
        fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
               {{"CODIGO_SITUACAO_PIS_COFINS", "70"}, {"DESCRICAO", "SEM CREDITO"}, {"OPERACAO", "E"},
                {"CODIGO_TIPO_TRIBUTACAO", 2}, {"TRIBUTADO_ALIQUOTA_ZERO", 0}, {"PERMITE_PESSOA_FISICA", 1}});
    }
    // Defaults describe an unblocked material with no stock room and no classification; a test
    // adds what it needs through `valores`. The code goes through int so the name reads "MATERIAL
    // 101" and not "MATERIAL 101.000000".
    void material(double codigo, const db::Params& valores = {}) {
        fx.row("KORVA_MAT.MATERIAL", junta({{"CODIGO_MATERIAL", codigo},
                                           {"NOME", "MATERIAL " + std::to_string(int(codigo))},
                                           {"CODIGO_UNIDADE_MEDIDA", "UN"},
                                           {"SITUACAO", "D"},
                                           {"TIPO_MATERIAL", "M"},
                                           {"UTILIZA_LOTE_VALIDADE", "N"}},
                                          valores));
    }
    // Can be called again with the same room for another material: the room is inserted once, the
    // stock row each time. The constructor uses room 5 for material 100, and a later call with 5
    // and 101 adds just the stock row. Repeating the same pair would insert that stock row twice.
    void almoxarifado(double codigo, double material) {
        if (s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :C", {{"C", codigo}}).asInt() == 0)
            fx.row("KORVA_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", codigo},
                                             {"NOME", "ALMOX " + std::to_string(int(codigo))},
                                             {"CODIGO_EMPRESA", database::kDemoCompany}});
        fx.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", codigo}, {"CODIGO_MATERIAL", material}, {"ATIVO", "1"}});
    }
    // A rule row of category 1 for the invoice's states; `valores` override or add columns.
    double regra(const std::string& tabela, const std::string& id, db::Params padrao, const db::Params& valores) {
        // One counter serves the three rule tables, so ids do not repeat between taxes within a
        // scenario: ICMS, IPI and PIS/COFINS rules created in that order get 1, 2 and 3. An id
        // written to another tax's column is therefore noticed.
        const double n = proxima++;
        // The id is put among the defaults before the merge, so a caller naming the id column in
        // `valores` would override it and the returned number would no longer be the row's.
        padrao.insert(padrao.begin(), db::Param{id, n});
        fx.row(tabela, junta(std::move(padrao), valores));
        return n;
    }
    // The default states are those of invoice 1, from PR to SP. A rule for an invoice between
    // other states has to override them or it will not fit, as the return case further down shows.
    double regraIcms(const db::Params& v) {
        return regra("KORVA_FIS.PARAMETRO_IMP_ENT_ICMS", "ID_PARAMETRO_IMP_ENT_ICMS",
                     {{"SEQUENCIAL_CATEGORIA_ENTRADA", 1}, {"UF_ORIGEM", "PR"}, {"UF_DESTINO", "SP"}}, v);
    }
    double regraIpi(const db::Params& v) {
        return regra("KORVA_FIS.PARAMETRO_IMP_ENT_IPI", "ID_PARAMETRO_IMP_ENT_IPI", {{"SEQUENCIAL_CATEGORIA_ENTRADA", 1}}, v);
    }
    // PIS/COFINS rules, like the IPI ones, carry no states by default; only the category ties them
    // to the invoice until a test adds a classification or an entity.
    double regraPisCofins(const db::Params& v) {
        return regra("KORVA_FIS.PARAMETRO_IMP_ENT_PISCOFINS", "ID_PARAMETRO_IMP_ENT_PISCOFINS",
                     {{"SEQUENCIAL_CATEGORIA_ENTRADA", 1}}, v);
    }
    // The entry date comes back as a number of days, so a caller can add 1 for the next day or 0.5
    // for half a day and turn the sum back into a date.
    double entrada(double nota) {
        return s().scalar("SELECT DATA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", nota}})
            .asDouble();
    }
    // "Adiciona", the material typed and left, the turn on what it wrote (the handlers' trace starts at the
    // material's exit).
    // `antes` scripts what the material's exit shows.
    void entraMaterial(double codigo, const itens_no_cabecalho::Turno& turno, const std::function<void()>& antes = {}) {
        itens_no_cabecalho::adiciona(*this, [&](Item& f, data::DataSet& i) {
            // Runs with the form already open but before the material is left: the boxes open
            // during that exit, so their expectations must be queued by then.
            if (antes) antes();
            teste_digitacao::vaiPara(f, "DBEdit1");
            ui::user::type(f, "DBEdit1", std::to_string(int(codigo)));
            // Cleared after the typing and just before the exit; earlier, the trace would also
            // hold what entering and typing ran, and later it would lose the rule writing.
            f.Chamadas.clear();
            teste_digitacao::sai(f);
            turno(f, i);
        });
    }

    // Built from the base scenario's session as a member initializer, so it is ready when the
    // constructor body starts adding rows.
    database::Fixture fx{s()};
    double proxima = 1;
};

}  // namespace

// Three materials reach three outcomes of the same exit: 999 does not exist and is refused, 101 is
// blocked but only warned about, 102 has no stock room and is refused. They run in one open form,
// so each entry also follows on what the one before left.
TEST(ItensMaterial, MaterialStepRefusesAndWarns) {
    CenarioMaterial c;
    // 101 gets a stock room as well as the blocked status, so the blocked message is the only one
    // it can bring up; 102 below gets neither room nor stock.
    c.material(101, {{"SITUACAO", "B"}, {"CODIGO_ALMOXARIFADO", 5}});
    c.almoxarifado(5, 101);
    c.material(102);
    itens_no_cabecalho::adiciona(c, [&](Item& f, data::DataSet& i) {
        c.c.agente.expectMessage(ui::mtError, "Código Informado não é um material cadastrado!", {mrOk}, mrOk);
        // The refusal holds the focus on the edit but does not undo the typing: 999 stays in the
        // record, as the two checks after it show.
        EXPECT_FALSE(escreve(f, "DBEdit1", "999"));
        EXPECT_EQ(f.ActiveControl(), f.DBEdit1);
        EXPECT_EQ(i.FieldByName("CODIGO_MATERIAL").AsFloat(), 999);

        c.c.agente.expectMessage(ui::mtInformation, "Código informado pertence a um material Bloqueado, verifique!", {mrOk},
                                 mrOk);
        // A blocked material is only a notice: the exit goes through, and the name, stock room and
        // units are filled as for another material.
        EXPECT_TRUE(escreve(f, "DBEdit1", "101"));
        EXPECT_EQ(i.FieldByName("NOME_MATERIAL").AsString(), "MATERIAL 101");
        EXPECT_EQ(i.FieldByName("CODIGO_ALMOXARIFADO").AsFloat(), 5);
        EXPECT_EQ(i.FieldByName("NOME_ALMOXARIFADO").AsString(), "ALMOX 5");
        EXPECT_EQ(i.FieldByName("UNIDADE_ENTRADA").AsString(), "UN");
        EXPECT_EQ(i.FieldByName("DESC_UNIDADE_ENTRADA").AsString(), "UNIDADE");
        EXPECT_EQ(i.FieldByName("CODIGO_UNIDADE_MEDIDA").AsString(), "UN");

        c.c.agente.expectMessage(ui::mtError, "Este material não possui almoxarifado !", {mrOk}, mrOk);
        // 102 exists, so it passes the first check and stops at the stock room; the focus must
        // stay for the clerk to type another code.
        EXPECT_FALSE(escreve(f, "DBEdit1", "102"));
        EXPECT_EQ(f.ActiveControl(), f.DBEdit1);
        EXPECT_TRUE(c.c.agente.done());
    });
}

// The automatic rules are not switched on here, so the step fills the item from the material and
// its classification alone, no rule box is expected and the button for the rules stays hidden.
TEST(ItensMaterial, MaterialFillsTheItemFromItsClassification) {
    CenarioMaterial c;
    c.entraMaterial(100, [&](Item& f, data::DataSet& i) {
        EXPECT_EQ(i.FieldByName("ID_CLASSIFICACAO_FISCAL").AsFloat(), 10);
        EXPECT_EQ(i.FieldByName("CODIGO_NCM").AsString(), "0201.30.00");
        // NCM is the classification's code with its dots removed: "0201.30.00" becomes "02013000",
        // while CODIGO_NCM keeps them.
        EXPECT_EQ(i.FieldByName("NCM").AsString(), "02013000");
        EXPECT_EQ(i.FieldByName("POSSUI_COMPOSICAO").AsFloat(), 0);
        EXPECT_FALSE(f.btnVisualizaRegrasImpostos->Visible());
    });
    // Checked after the form is gone, so errors logged while opening, filling or leaving it count
    // as well.
    EXPECT_TRUE(c.c.erros.empty()) << testing::PrintToString(c.c.erros);
}

TEST(ItensMaterial, RulesAreWrittenInOrderAndLockWhatTheyFill) {
    CenarioMaterial c;
    // The switch is set before the form opens; without it the rules below would exist but the
    // material's exit would not apply them.
    itens_no_cabecalho::impostosAutomaticos(c);
    const double icms = c.regraIcms({{"CODIGO_NATUREZA_OPERACAO", 0},
                                     {"CODIGO_SITUACAO_TRIBUTARIA", "000"},
                                     {"ALIQUOTA", 12},
                                     {"CREDITA_ICMS", 1}});
    // This rule leaves out the IPI credit column on purpose of the check further down: a null
    // credit has to reach the item as 0, not as null.
    const double ipi = c.regraIpi({{"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA", 5}});
    const double pis = c.regraPisCofins({{"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA_PIS", 1.65},
                                         {"ALIQUOTA_COFINS", 7.6}, {"CREDITA_PIS", 1}});
    c.entraMaterial(100, [&](Item& f, data::DataSet& i) {
        EXPECT_TRUE(c.c.agente.done());
        EXPECT_TRUE(f.vImpostoEntradaAutomatico);
        EXPECT_TRUE(f.btnVisualizaRegrasImpostos->Visible());
        // The three ids are 1, 2 and 3 here, so these checks also prove that each tax stored its
        // own rule and not a neighbour's.
        EXPECT_EQ(i.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").AsFloat(), icms);
        EXPECT_EQ(i.FieldByName("ID_PARAMETRO_IMP_ENT_IPI").AsFloat(), ipi);
        EXPECT_EQ(i.FieldByName("ID_PARAMETRO_IMP_ENT_PISCOFINS").AsFloat(), pis);
        // CFOP 0: left for manual entry; the CST written and locked.
        EXPECT_TRUE(f.DBEdit18->Enabled());
        EXPECT_TRUE(i.FieldByName("CODIGO_NATUREZA_OPERACAO").IsNull());
        EXPECT_EQ(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), "000");
        EXPECT_FALSE(f.DBEdit20->Enabled());
        EXPECT_FALSE(f.b_STributaria->Enabled());
        EXPECT_EQ(i.FieldByName("ICMS").AsFloat(), 12);
        EXPECT_FALSE(f.DBEdit4->Enabled());
        EXPECT_TRUE(f.DBEdit16->Enabled());  // no reduction in the rule
        EXPECT_EQ(i.FieldByName("CREDITA_ICMS").AsFloat(), 1);
        EXPECT_FALSE(f.cbIcms->Enabled());
        // credita_ipi Null: written as 0, the box stays locked by the switch.
        EXPECT_EQ(i.FieldByName("CREDITA_IPI").AsFloat(), 0);
        EXPECT_FALSE(i.FieldByName("CREDITA_IPI").IsNull());
        EXPECT_FALSE(f.cbIpi->Enabled());
        EXPECT_EQ(i.FieldByName("ALIQUOTA_PERCENTUAL_COFINS").AsFloat(), 7.6);
        // The CST and rate exits recompute the unit cost themselves (the PIS and COFINS rates too); the credit
        // flags once more each, and the PIS/COFINS code's twice more (the new item started from the category's
        // credits, which that code changes).
        EXPECT_EQ(slotsDeRegra(f.Chamadas),
                  (std::vector<std::string>{"DBEdit20Enter", "DBEdit20Exit", "Valor_Unitario", "DBEdit4Enter", "DBEdit4Exit",
                                            "Valor_Unitario", "Valor_Unitario", "DBEdit38Enter", "DBEdit38Exit", "DBEdit5Enter",
                                            "DBEdit5Exit", "Valor_Unitario", "DBEdit51Enter", "DBEdit51Exit", "Valor_Unitario",
                                            "Valor_Unitario", "DBEdit53Enter", "DBEdit53Exit", "Valor_Unitario",
                                            "DBEdit54Enter", "DBEdit54Exit", "Valor_Unitario", "Valor_Unitario"}));
    });
}

// ICMS is written before IPI, so the failure comes with one tax already in the item. The message
// must name IPI, and the ICMS values written before it must go too, leaving no half-applied set of
// rules.
TEST(ItensMaterial, AFailingHandlerNamesTheTaxAndClearsTheRuleFields) {
    CenarioMaterial c;
    itens_no_cabecalho::impostosAutomaticos(c);
    c.regraIcms({{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ALIQUOTA", 12}});
    c.regraIpi({{"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA", 5}});
    itens_no_cabecalho::adiciona(c, [&](Item& f, data::DataSet& i) {
        // The IPI codes' table lacks a column the check of the code reads: writing the rule's code fails there.
        c.s().execute("ALTER TABLE KORVA_FIS.SITUACAO_TRIBUTARIA_IPI RENAME COLUMN TRIBUTADO_ALIQUOTA_ZERO TO ALIQUOTA_ZERO");
        c.c.agente.expectMessage(ui::mtError,
                                 "Ocorreu um erro ao buscar as Regras de impostos de IPI para entrada desse produto: \rORA-00904: "
                                 "\"S.TRIBUTADO_ALIQUOTA_ZERO\": invalid identifier",
                                 {mrOk}, mrOk);
        // No PIS/COFINS rule exists either, yet just the error is scripted: the failure ends the
        // step without the rule-not-found box following it.
        EXPECT_FALSE(escreve(f, "DBEdit1", "100"));
        // The rule's 12 had been written by then; null shows it was taken back. The rate edit
        // stays locked all the same, since clearing values does not reopen the fields.
        EXPECT_TRUE(i.FieldByName("ICMS").IsNull());
        EXPECT_TRUE(i.FieldByName("IPI").IsNull());
        EXPECT_FALSE(f.DBEdit4->Enabled());
        EXPECT_TRUE(c.c.agente.done());
    });
}

// ICMS and PIS/COFINS rules exist and only IPI lacks one, so the box must show a single group.
// Once it closes, the values of the two rules that were found are cleared too, while their ids
// stay on the item.
TEST(ItensMaterial, MissingIpiRuleShowsOnlyItsGroupThenClearsEverything) {
    CenarioMaterial c;
    itens_no_cabecalho::impostosAutomaticos(c);
    const double icms = c.regraIcms({{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ALIQUOTA", 12}, {"ALIQUOTA_REDUCAO", 10}});
    const double pis = c.regraPisCofins({{"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA_PIS", 1.65}});
    // Set at the end of the box's script and checked after the exit; without it, the checks inside
    // the script would pass unnoticed if they never ran.
    bool viu = false;
    const auto caixa = [&](ui::Form& form) {
        auto& box = static_cast<invoices::TF_MsgRegraNaoLocalizada&>(form);
        EXPECT_EQ(box.Caption(), "ATENÇÃO");
        EXPECT_EQ(box.LabelMensagem->Caption(),
                  "Não foram localizadas todas as Regras de Impostos necessárias para realizar a entrada desse produto.");
        EXPECT_FALSE(box.GroupBoxICMS->Visible());
        EXPECT_TRUE(box.GroupBoxIPI->Visible());
        EXPECT_FALSE(box.GroupBoxPISCOFINS->Visible());
        EXPECT_EQ(box.GroupBoxIPI->Caption(), " Regra de IPI não localizada ");
        // The box repeats the keys of the failed look-up: supplier 102 of invoice 1 and the NCM of
        // classification 10, with its dots.
        EXPECT_EQ(box.IpiFornecedor->Text(), "102");
        EXPECT_EQ(box.IpiNcm->Text(), "0201.30.00");
        EXPECT_EQ(box.Height, 420 - 65 + 20 + 57 + 41);
        // Each field of the groups says what the look-up used.
        std::vector<ui::Component*> todos;
        // Walks the whole window, hidden groups included, so the labels of the ICMS and PIS/COFINS
        // fields are checked although only the IPI group is visible.
        ui::user::allComponents(box, todos);
        const std::pair<ui::Control*, const char*> campos[] = {
            {box.IcmsUfOrigem, "UF Origem"}, {box.IcmsUfDestino, "UF Destino"}, {box.IcmsNatureza, "Natureza"},
            {box.IcmsEnquadramento, "Enquadramento"}, {box.IcmsNcm, "NCM"}, {box.IpiFornecedor, "Fornecedor"},
            {box.IpiNcm, "NCM"}, {box.PisNcm, "NCM"}, {box.PisFornecedor, "Fornecedor"},
            {box.PisEnquadramento, "Enquadramento"}};
        for (auto [campo, caption] : campos) {
            const ui::Label* rotulo = nullptr;
            // A label is tied to its field by FocusControl and not by position or name, so moving
            // the controls does not break the check, but dropping that link does.
            for (ui::Component* k : todos)
                if (auto* l = dynamic_cast<ui::Label*>(k); l && l->FocusControl == campo) rotulo = l;
            // A failed ASSERT leaves only this lambda, before the button is pressed and before
            // `viu` is set, so the outer test reports it too.
            ASSERT_NE(rotulo, nullptr) << caption;
            EXPECT_EQ(rotulo->Caption(), caption);
        }
        viu = true;
        ui::user::press(box, "cxButton1");
    };
    c.entraMaterial(
        100, [&](Item& f, data::DataSet& i) {
        EXPECT_TRUE(viu);
        // The box's global pointer must be null again when the exit is over, so nothing can reach
        // a window that has closed.
        EXPECT_EQ(invoices::F_MsgRegraNaoLocalizada, nullptr);
        for (const char* col : {"CODIGO_SITUACAO_TRIBUTARIA", "ICMS", "REDUCAO_ICMS", "SITUACAO_TRIBUTARIA_PIS",
                                "ALIQUOTA_PERCENTUAL_PIS"})
            EXPECT_TRUE(i.FieldByName(col).IsNull()) << col;
        // The ids survive the clearing: ICMS 1 and PIS/COFINS 2 here, as no IPI rule took a
        // number. They tell which rules were found even though their values are gone.
        EXPECT_EQ(i.FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").AsFloat(), icms);
        EXPECT_EQ(i.FieldByName("ID_PARAMETRO_IMP_ENT_PISCOFINS").AsFloat(), pis);
        EXPECT_EQ(f.ActiveControl(), f.DBEdit1);
        EXPECT_FALSE(f.DBEdit20->Enabled());
    }, [&] { c.c.agente.expectForm("TF_MsgRegraNaoLocalizada", caixa); });
}

TEST(ItensMaterial, RulesStayOffBeforeTheStartAndForReturns) {
    struct Caso {
        const char* nome;
        // Added to the entry date to give the configured start; a negative number puts the start
        // before the entry.
        double inicio;  // days after the entry
        int devolucao;
        // Whether the rules must apply; the expectations below are derived from it.
        bool liga;
    };
    // The start is compared by day: entry + 1 is off, entry + 0.5 is later than midnight of the
    // entry but the same day, so on. In the third case the start is 10 days past, so only the
    // return category can keep the rules off.
    const Caso casos[] = {{"start the day after entry", 1, 0, false},
                          {"start at noon of the entry day", 0.5, 0, true},
                          {"return category", -10, 1, false}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        CenarioMaterial c;
        const double nota = k.devolucao ? 23 : 1;
        // Written before the form opens, with a fresh scenario per case, so a start date or rule
        // from one case cannot reach the next.
        c.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = :D",
                      {{"D", db::Value::dateTime(c.entrada(nota) + k.inicio)}});
        // A taxed CST keeps the rule's rate through the recomputation.
        c.regraIcms({{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ALIQUOTA", 12}});
        c.regraIpi({{"ALIQUOTA", 5}});
        c.regraPisCofins({{"ALIQUOTA_PIS", 1}});
        // The customer's return (invoice 23, customer 501 in SP, category 3 of returns) with rules that fit it.
        if (k.devolucao) {
            // The rules were created for category 1; they are moved to 3, and the ICMS origin
            // below to SP, so that they match invoice 23. Otherwise they would stay off merely for
            // not fitting, and the case would prove nothing.
            for (const char* t : {"ICMS", "IPI", "PISCOFINS"})
                c.s().execute(std::string("UPDATE KORVA_FIS.PARAMETRO_IMP_ENT_") + t + " SET SEQUENCIAL_CATEGORIA_ENTRADA = 3");
            c.s().execute("UPDATE KORVA_FIS.PARAMETRO_IMP_ENT_ICMS SET UF_ORIGEM = 'SP'");
        }
        itens_no_cabecalho::adiciona(c, [&](Item& f, data::DataSet& i) {
            // With the rules off the clerk types the codes and rates (a taxed CST keeps the rate); with them on,
            // the new item's tax edits wait for the rules.
            EXPECT_EQ(ui::user::reachable(f.DBEdit20), !k.liga);
            if (!k.liga && k.devolucao == 0) {
                // The CST goes first, then the rate, since a taxed code is what lets the 7 survive
                // the recomputation. The 7 differs from the rule's 12, which tells a kept value
                // from an applied rule.
                escreve(f, "DBEdit20", "000");
                escreve(f, "DBEdit4", "7");
            }
            escreve(f, "DBEdit1", "100");
            EXPECT_EQ(f.btnVisualizaRegrasImpostos->Visible(), k.liga);
            if (k.devolucao == 0) {
                // On: the rule's 12, locked. Off: the clerk's 7 is still there after the
                // material's exit, and the edit stays open.
                EXPECT_EQ(i.FieldByName("ICMS").AsFloat(), k.liga ? 12 : 7);
                EXPECT_EQ(f.DBEdit4->Enabled(), !k.liga);
            } else {
                // Nothing was typed for the return, so no exact rate is expected, only that it is
                // not the rule's 12.
                EXPECT_NE(i.FieldByName("ICMS").AsFloat(), 12);
            }
            // All three taxes have a rule and nothing was scripted, so no box may have appeared in
            // any of the cases.
            EXPECT_TRUE(c.c.agente.done());
        }, nota);
    }
}

// Two PIS/COFINS rules fit the item, one general at 1 and one for the supplier at 2, and the more
// specific one must win. The look-up must also run when the clerk leaves the material with the
// code it already had.
TEST(ItensMaterial, AnUnchangedMaterialStillFindsTheSuppliersOwnRule) {
    CenarioMaterial c;
    itens_no_cabecalho::impostosAutomaticos(c);
    c.regraIcms({{"ALIQUOTA", 12}});
    c.regraIpi({{"ALIQUOTA", 5}});
    // A taxed CST keeps the rule's rate through the recomputation.
    c.regraPisCofins({{"ID_CLASSIFICACAO_FISCAL", 10}, {"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA_PIS", 1}});
    // Rules refer to the supplier by its entity and not by its code 102, so the entity is read
    // from the supplier's row.
    const double entidade =
        c.s().scalar("SELECT ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 102").asDouble();
    const double doFornecedor = c.regraPisCofins(
        {{"ID_CLASSIFICACAO_FISCAL", 10}, {"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA_PIS", 2}, {"ID_ENTIDADE", entidade}});
    // The item already holds material 100, which makes typing 100 again no change.
    c.insereItem(901, 1, {{"CODIGO_MATERIAL", 100}, {"CODIGO_ALMOXARIFADO", 5}, {"ID_CLASSIFICACAO_FISCAL", 10},
                          {"QUANTIDADE_UND", 10}, {"QUANTIDADE_CONVERSAO", 10}});
    itens_no_cabecalho::modifica(c, [&](Item& f, data::DataSet& i) {
        escreve(f, "DBEdit1", "100");  // the material step does not run: nothing changed
        // The supplier's rule was created last and has id 4, the general one 3, so the id shows
        // which was chosen even apart from the rate.
        EXPECT_EQ(i.FieldByName("ID_PARAMETRO_IMP_ENT_PISCOFINS").AsFloat(), doFornecedor);
        EXPECT_EQ(i.FieldByName("ALIQUOTA_PERCENTUAL_PIS").AsFloat(), 2);
        EXPECT_TRUE(c.c.agente.done());
    });
}

// A look-up that fails is treated like one that finds nothing: the error is logged first, then the
// box opens with the IPI group.
TEST(ItensMaterial, ABrokenRuleTableShowsTheErrorThenTheBox) {
    CenarioMaterial c;
    itens_no_cabecalho::impostosAutomaticos(c);
    c.regraIcms({{"ALIQUOTA", 12}});
    c.regraPisCofins({{"ALIQUOTA_PIS", 1}});
    c.s().execute("DROP TABLE KORVA_FIS.PARAMETRO_IMP_ENT_IPI");
    // 99 is a count the test would not reach, so it cannot be taken for a reading made inside the
    // box.
    std::size_t errosAntesDaCaixa = 99;
    c.entraMaterial(
        100, [&](Item&, data::DataSet&) { EXPECT_TRUE(c.c.agente.done()); },
        [&] {
            c.c.agente.expectForm("TF_MsgRegraNaoLocalizada", [&](ui::Form& form) {
                auto& box = static_cast<invoices::TF_MsgRegraNaoLocalizada&>(form);
                // Read while the box is open: a 1 here proves the error came before the box, which
                // a count taken after the exit could not tell.
                errosAntesDaCaixa = c.c.erros.size();
                EXPECT_TRUE(box.GroupBoxIPI->Visible());
                EXPECT_FALSE(box.GroupBoxICMS->Visible());
                ui::user::press(box, "cxButton1");
            });
        });
    EXPECT_EQ(errosAntesDaCaixa, 1u);
}

// The item's button shows the rules the material step found, side by side: the ICMS rule found, no IPI
// and no PIS/COFINS rule.
TEST(ItensMaterial, TheViewerShowsTheRulesSideBySide) {
    CenarioMaterial c;
    itens_no_cabecalho::impostosAutomaticos(c);
    // Only ICMS gets a rule, so the other two grids must be empty, and the rule-not-found box
    // opens first; the script at the end of the call closes it.
    c.regraIcms({{"ALIQUOTA", 12}, {"DIFAL_FORMA_CALCULO", "D"}});
    c.entraMaterial(
        100, [&](Item& f, data::DataSet&) {
        ASSERT_TRUE(c.c.agente.done());
        // The viewer already exists after the material step, before its button is pressed, which
        // is why it can be resized and read through the global pointer.
        auto* v = invoices::F_Nota_Entrada_Detalhe_Item_RegrasImposto;
        ASSERT_NE(v, nullptr);
        // The window as wide as the clerk drew it.
        v->Width = 1000;
        // -1 stands for never read, so the zeros expected for IPI and PIS/COFINS cannot pass
        // unless the window really opened.
        int linhas[3] = {-1, -1, -1};
        std::string forma, aliquota;
        c.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_RegrasImposto", [&](ui::Form& tela) {
            linhas[0] = v->GridICMS->RowCount();
            linhas[1] = v->GridIPI->RowCount();
            linhas[2] = v->GridPISCOFINS->RowCount();
            // The three groups share the width equally after 100 is taken off: (1000 - 100) / 3 =
            // 300 each.
            for (ui::GroupBox* g : {v->GroupBoxICMS, v->GroupBoxIPI, v->GroupBoxPISCOFINS}) EXPECT_EQ(g->Width, (1000 - 100) / 3);
            // The rule stores the letter D; the viewer's query turns it into the text checked
            // below.
            forma = v->Q_ICMS.FieldByName("DESCRICAO_DIFAL_FORMA_CALCULO").AsString();
            // DisplayText is taken for the format the clerk sees, 12,00 with a decimal comma,
            // where AsFloat would give a plain 12.
            aliquota = v->Q_ICMS.FieldByName("ALIQUOTA").DisplayText();
            ui::user::press(tela, "B_Sair");
        });
        ui::user::press(f, "btnVisualizaRegrasImpostos");
        EXPECT_EQ(linhas[0], 1);
        EXPECT_EQ(linhas[1], 0);
        EXPECT_EQ(linhas[2], 0);
        EXPECT_EQ(forma, "Base Dupla (Por Dentro)");
        EXPECT_EQ(aliquota, "12,00");
        EXPECT_TRUE(c.c.agente.done());
    }, [&] { c.c.agente.expectForm("TF_MsgRegraNaoLocalizada", [&](ui::Form& box) { ui::user::press(box, "cxButton1"); }); });
}

TEST(ItensMaterial, BlockedMaterialsAreRedInTheLookUp) {
    CenarioMaterial c;
    c.material(101, {{"SITUACAO", "B"}});
    // The shell's global search, which the host creates at its start.
    shell::forms::F_PesquisaGlobal2 = ui::createForm<shell::forms::TF_PesquisaGlobal2>(nullptr);
    std::vector<std::pair<std::string, ui::Color>> cores;
    // Starts as a colour other than the expected white, so a selected row that was never met fails
    // the check.
    ui::Color selecionada = ui::clNone;
    itens_no_cabecalho::adiciona(c, [&](Item& f, data::DataSet&) {
        c.c.agente.expectForm("TF_PesquisaGlobal2", [&](ui::Form& pesquisa) {
            auto* g = shell::forms::F_PesquisaGlobal2->DBGrid1;
            g->SetFocus();
            g->Paint();
            int situacao = -1;
            // The column is found by its field name, so the test does not depend on the order of
            // the columns; -1 remains when there is none, and the assert stops before it is used
            // as an index.
            for (std::size_t i = 0; i < g->Columns.size(); ++i)
                if (g->Columns[i].FieldName == "Situação") situacao = int(i);
            ASSERT_GE(situacao, 0);
            for (int r = 1; r <= g->RowCount(); ++r) {
                // Rows count from 1, columns from 0. The current row is kept apart because it is
                // drawn in the selection's white, which would hide the red of a blocked material.
                if (r == g->DataSet()->RecNo()) {
                    selecionada = g->CellStyle(r, 0).Font.color;
                    continue;
                }
                cores.emplace_back(g->CellText(r, situacao), g->CellStyle(r, 0).Font.color);
            }
            ui::user::press(pesquisa, "B_Cancela");
        });
        ui::user::press(f, "b_fornecedor");
    });
    EXPECT_EQ(selecionada, ui::clWhite);
    // With no row besides the selected one, the loop below would pass without comparing anything.
    ASSERT_FALSE(cores.empty());
    // Holds in both directions: a blocked material must be red, and a material that is not blocked
    // must not be.
    for (const auto& [s, cor] : cores) EXPECT_EQ(cor == ui::clRed, s == "Bloqueado") << s;
    // The search form is shared, so the colouring handler must be gone after the look-up, or it
    // would go on painting the rows of the next search.
    EXPECT_FALSE(shell::forms::F_PesquisaGlobal2->DBGrid1->OnCustomDrawCell);
    shell::forms::F_PesquisaGlobal2->Free();
    // Set to null after the release so that a later test does not find a pointer to a freed form.
    shell::forms::F_PesquisaGlobal2 = nullptr;
}
