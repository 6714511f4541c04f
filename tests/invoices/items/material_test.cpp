// Entering the material of an item: the material step's refusals, the rules written in their order
// with each filled field locked, the rule-not-found box, the switch, and the two windows of the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "CenarioItem.h"
#include "invoices/items/U_MsgRegraNaoLocalizada.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_PesquisaGlobal2.h"

using namespace itens_teste;
using ui::mrOk;

namespace {

// The handler slots the rule writing runs, in the order they ran.
std::vector<std::string> slotsDeRegra(const std::vector<std::string>& chamadas) {
    static const std::set<std::string> nomes = {
        "DBEdit18Enter", "DBEdit18Exit", "DBEdit20Enter", "DBEdit20Exit", "DBEdit4Enter", "DBEdit4Exit",
        "DBEdit16Enter", "DBEdit16Exit", "edtIcmsDiferidoExit", "DBEdit45Exit", "Valor_Unitario",
        "DBLCBFormatoICMSSTCloseUp", "DBEdit38Enter", "DBEdit38Exit", "DBEdit5Enter", "DBEdit5Exit", "DBEdit49Exit",
        "DBEdit50Exit", "DBEdit51Enter", "DBEdit51Exit", "DBEdit53Enter", "DBEdit53Exit", "DBEdit54Enter",
        "DBEdit54Exit"};
    std::vector<std::string> r;
    for (const auto& c : chamadas)
        if (nomes.count(c)) r.push_back(c);
    return r;
}

void entraMaterial(CenarioItem& c, double material) {
    c.abreNovo();
    ui::user::type(c.tela(), "DBEdit1", std::to_string(int(material)));
    c.tela().Chamadas.clear();
    sai(c.tela());
}

}  // namespace

TEST(ItensMaterial, MaterialStepRefusesAndWarns) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.abreNovo();
    c.agente.expectMessage(ui::mtError, "Código Informado não é um material cadastrado!", {mrOk}, mrOk);
    EXPECT_FALSE(digita(c.tela(), "DBEdit1", "999"));
    EXPECT_EQ(c.tela().ActiveControl(), c.tela().DBEdit1);
    EXPECT_EQ(c.campo("CODIGO_MATERIAL").AsFloat(), 999);

    c.material(101, {{"SITUACAO", "B"}, {"CODIGO_ALMOXARIFADO", 5}});
    c.almoxarifado(5, 1, 101);
    c.agente.expectMessage(ui::mtInformation, "Código informado pertence a um material Bloqueado, verifique!", {mrOk}, mrOk);
    EXPECT_TRUE(digita(c.tela(), "DBEdit1", "101"));
    EXPECT_EQ(c.campo("NOME_MATERIAL").AsString(), "MATERIAL 101");
    EXPECT_EQ(c.campo("CODIGO_ALMOXARIFADO").AsFloat(), 5);
    EXPECT_EQ(c.campo("NOME_ALMOXARIFADO").AsString(), "ALMOX 5");
    EXPECT_EQ(c.campo("UNIDADE_ENTRADA").AsString(), "UN");
    EXPECT_EQ(c.campo("DESC_UNIDADE_ENTRADA").AsString(), "UNIDADE");
    EXPECT_EQ(c.campo("CODIGO_UNIDADE_MEDIDA").AsString(), "UN");

    c.material(102);
    c.agente.expectMessage(ui::mtError, "Este material não possui almoxarifado !", {mrOk}, mrOk);
    EXPECT_FALSE(digita(c.tela(), "DBEdit1", "102"));
    EXPECT_EQ(c.tela().ActiveControl(), c.tela().DBEdit1);
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensMaterial, MaterialFillsTheItemFromItsClassification) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    entraMaterial(c, 100);
    EXPECT_EQ(c.campo("ID_CLASSIFICACAO_FISCAL").AsFloat(), 10);
    EXPECT_EQ(c.campo("CODIGO_NCM").AsString(), "0201.30.00");
    EXPECT_EQ(c.campo("NCM").AsString(), "02013000");
    EXPECT_EQ(c.campo("POSSUI_COMPOSICAO").AsFloat(), 0);
    EXPECT_FALSE(c.tela().btnVisualizaRegrasImpostos->Visible());
    EXPECT_TRUE(c.erros.empty());
}

TEST(ItensMaterial, RulesAreWrittenInOrderAndLockWhatTheyFill) {
    CenarioItem c;
    const double icms = c.regraIcms({{"CODIGO_NATUREZA_OPERACAO", 0},
                                     {"CODIGO_SITUACAO_TRIBUTARIA", "000"},
                                     {"ALIQUOTA", 12},
                                     {"CREDITA_ICMS", 1}});
    const double ipi = c.regraIpi({{"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA", 5}});
    const double pis = c.regraPisCofins({{"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA_PIS", 1.65},
                                         {"ALIQUOTA_COFINS", 7.6}, {"CREDITA_PIS", 1}});
    entraMaterial(c, 100);
    auto& f = c.tela();
    EXPECT_TRUE(c.agente.done());
    EXPECT_TRUE(f.vImpostoEntradaAutomatico);
    EXPECT_TRUE(f.btnVisualizaRegrasImpostos->Visible());
    EXPECT_EQ(c.campo("ID_PARAMETRO_IMP_ENT_ICMS").AsFloat(), icms);
    EXPECT_EQ(c.campo("ID_PARAMETRO_IMP_ENT_IPI").AsFloat(), ipi);
    EXPECT_EQ(c.campo("ID_PARAMETRO_IMP_ENT_PISCOFINS").AsFloat(), pis);
    // CFOP 0: left for manual entry; the CST written and locked.
    EXPECT_TRUE(f.DBEdit18->Enabled());
    EXPECT_TRUE(c.campo("CODIGO_NATUREZA_OPERACAO").IsNull());
    EXPECT_EQ(c.campo("CODIGO_SITUACAO_TRIBUTARIA").AsString(), "000");
    EXPECT_FALSE(f.DBEdit20->Enabled());
    EXPECT_FALSE(f.b_STributaria->Enabled());
    EXPECT_EQ(c.campo("ICMS").AsFloat(), 12);
    EXPECT_FALSE(f.DBEdit4->Enabled());
    EXPECT_TRUE(f.DBEdit16->Enabled());  // no reduction in the rule
    EXPECT_EQ(c.campo("CREDITA_ICMS").AsFloat(), 1);
    EXPECT_FALSE(f.cbIcms->Enabled());
    // credita_ipi Null: written as 0, the box stays locked by the switch.
    EXPECT_EQ(c.campo("CREDITA_IPI").AsFloat(), 0);
    EXPECT_FALSE(c.campo("CREDITA_IPI").IsNull());
    EXPECT_FALSE(f.cbIpi->Enabled());
    EXPECT_EQ(c.campo("ALIQUOTA_PERCENTUAL_COFINS").AsFloat(), 7.6);
    // The CST and rate exits recompute the unit cost themselves (the PIS and COFINS rates too); the credit
    // flags once more each.
    EXPECT_EQ(slotsDeRegra(f.Chamadas),
              (std::vector<std::string>{"DBEdit20Enter", "DBEdit20Exit", "Valor_Unitario", "DBEdit4Enter", "DBEdit4Exit",
                                        "Valor_Unitario", "Valor_Unitario", "DBEdit38Enter", "DBEdit38Exit", "DBEdit5Enter",
                                        "DBEdit5Exit", "Valor_Unitario", "DBEdit51Enter", "DBEdit51Exit", "DBEdit53Enter",
                                        "DBEdit53Exit", "Valor_Unitario", "DBEdit54Enter", "DBEdit54Exit",
                                        "Valor_Unitario", "Valor_Unitario"}));
}

TEST(ItensMaterial, AFailingHandlerNamesTheTaxAndClearsTheRuleFields) {
    CenarioItem c;
    c.regraIcms({{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ALIQUOTA", 12}});
    c.regraIpi({{"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA", 5}});
    c.abreNovo();
    // The IPI codes' table lacks a column the check of the code reads: writing the rule's code fails there.
    c.s().execute("ALTER TABLE KORVA_FIS.SITUACAO_TRIBUTARIA_IPI RENAME COLUMN TRIBUTADO_ALIQUOTA_ZERO TO ALIQUOTA_ZERO");
    c.agente.expectMessage(ui::mtError,
                           "Ocorreu um erro ao buscar as Regras de impostos de IPI para entrada desse produto: \rORA-00904: "
                           "\"S.TRIBUTADO_ALIQUOTA_ZERO\": invalid identifier",
                           {mrOk}, mrOk);
    EXPECT_FALSE(digita(c.tela(), "DBEdit1", "100"));
    EXPECT_TRUE(c.campo("ICMS").IsNull());
    EXPECT_TRUE(c.campo("IPI").IsNull());
    EXPECT_FALSE(c.tela().DBEdit4->Enabled());
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensMaterial, MissingIpiRuleShowsOnlyItsGroupThenClearsEverything) {
    CenarioItem c;
    const double icms = c.regraIcms({{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ALIQUOTA", 12}, {"ALIQUOTA_REDUCAO", 10}});
    const double pis = c.regraPisCofins({{"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA_PIS", 1.65}});
    bool viu = false;
    c.agente.expectForm("TF_MsgRegraNaoLocalizada", [&](ui::Form& form) {
        auto& box = static_cast<invoices::TF_MsgRegraNaoLocalizada&>(form);
        EXPECT_EQ(box.Caption(), "ATENÇÃO");
        EXPECT_EQ(box.LabelMensagem->Caption(),
                  "Não foram localizadas todas as Regras de Impostos necessárias para realizar a entrada desse produto.");
        EXPECT_FALSE(box.GroupBoxICMS->Visible());
        EXPECT_TRUE(box.GroupBoxIPI->Visible());
        EXPECT_FALSE(box.GroupBoxPISCOFINS->Visible());
        EXPECT_EQ(box.GroupBoxIPI->Caption(), " Regra de IPI não localizada ");
        EXPECT_EQ(box.IpiFornecedor->Text(), "1");
        EXPECT_EQ(box.IpiNcm->Text(), "0201.30.00");
        EXPECT_EQ(box.Height, 420 - 65 + 20 + 57 + 41);
        // Each field of the groups says what the look-up used.
        std::vector<ui::Component*> todos;
        ui::user::allComponents(box, todos);
        const std::pair<ui::Control*, const char*> campos[] = {
            {box.IcmsUfOrigem, "UF Origem"}, {box.IcmsUfDestino, "UF Destino"}, {box.IcmsNatureza, "Natureza"},
            {box.IcmsEnquadramento, "Enquadramento"}, {box.IcmsNcm, "NCM"}, {box.IpiFornecedor, "Fornecedor"},
            {box.IpiNcm, "NCM"}, {box.PisNcm, "NCM"}, {box.PisFornecedor, "Fornecedor"},
            {box.PisEnquadramento, "Enquadramento"}};
        for (auto [campo, caption] : campos) {
            const ui::Label* rotulo = nullptr;
            for (ui::Component* k : todos)
                if (auto* l = dynamic_cast<ui::Label*>(k); l && l->FocusControl == campo) rotulo = l;
            ASSERT_NE(rotulo, nullptr) << caption;
            EXPECT_EQ(rotulo->Caption(), caption);
        }
        viu = true;
        aperta(box, "cxButton1");
    });
    entraMaterial(c, 100);
    EXPECT_TRUE(viu);
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(invoices::F_MsgRegraNaoLocalizada, nullptr);
    for (const char* col : {"CODIGO_SITUACAO_TRIBUTARIA", "ICMS", "REDUCAO_ICMS", "SITUACAO_TRIBUTARIA_PIS",
                            "ALIQUOTA_PERCENTUAL_PIS"})
        EXPECT_TRUE(c.campo(col).IsNull()) << col;
    EXPECT_EQ(c.campo("ID_PARAMETRO_IMP_ENT_ICMS").AsFloat(), icms);
    EXPECT_EQ(c.campo("ID_PARAMETRO_IMP_ENT_PISCOFINS").AsFloat(), pis);
    EXPECT_EQ(c.tela().ActiveControl(), c.tela().DBEdit1);
    EXPECT_FALSE(c.tela().DBEdit20->Enabled());
}

TEST(ItensMaterial, RulesStayOffBeforeTheStartAndForReturns) {
    struct Caso {
        const char* nome;
        db::Value inicio;
        int devolucao;
        bool liga;
    };
    const Caso casos[] = {{"start the day after entry", db::Value::dateTime(kDia + 1), 0, false},
                          {"start at noon of the entry day", db::Value::dateTime(kDia + 0.5), 0, true},
                          {"return category", db::Value::dateTime(kDia - 10), 1, false}};
    for (const Caso& k : casos) {
        CenarioItem c;
        c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", k.inicio}});
        c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET DEVOLUCAO = :D", {{"D", k.devolucao}});
        // A taxed CST keeps the rule's rate through the recomputation.
        c.regraIcms({{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ALIQUOTA", 12}});
        c.regraIpi({{"ALIQUOTA", 5}});
        c.regraPisCofins({{"ALIQUOTA_PIS", 1}});
        c.abreNovo();
        c.campo("ICMS").SetAsFloat(7);
        digita(c.tela(), "DBEdit1", "100");
        EXPECT_EQ(c.tela().btnVisualizaRegrasImpostos->Visible(), k.liga) << k.nome;
        EXPECT_EQ(c.campo("ICMS").AsFloat(), k.liga ? 12 : 7) << k.nome;
        EXPECT_EQ(c.tela().DBEdit4->Enabled(), !k.liga) << k.nome;
        EXPECT_TRUE(c.agente.done()) << k.nome;
    }
}

TEST(ItensMaterial, AnUnchangedMaterialStillFindsTheSuppliersOwnRule) {
    CenarioItem c;
    c.regraIcms({{"ALIQUOTA", 12}});
    c.regraIpi({{"ALIQUOTA", 5}});
    // A taxed CST keeps the rule's rate through the recomputation.
    c.regraPisCofins({{"ID_CLASSIFICACAO_FISCAL", 10}, {"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA_PIS", 1}});
    const double doFornecedor = c.regraPisCofins(
        {{"ID_CLASSIFICACAO_FISCAL", 10}, {"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA_PIS", 2}, {"ID_ENTIDADE", 10}});
    const double chave = c.itemGravado({{"ID_CLASSIFICACAO_FISCAL", 10}});
    c.abreItem(chave);
    digita(c.tela(), "DBEdit1", "100");  // the material step does not run: nothing changed
    EXPECT_EQ(c.campo("ID_PARAMETRO_IMP_ENT_PISCOFINS").AsFloat(), doFornecedor);
    EXPECT_EQ(c.campo("ALIQUOTA_PERCENTUAL_PIS").AsFloat(), 2);
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensMaterial, ABrokenRuleTableShowsTheErrorThenTheBox) {
    CenarioItem c;
    c.regraIcms({{"ALIQUOTA", 12}});
    c.regraPisCofins({{"ALIQUOTA_PIS", 1}});
    c.s().execute("DROP TABLE KORVA_FIS.PARAMETRO_IMP_ENT_IPI");
    std::size_t errosAntesDaCaixa = 99;
    c.agente.expectForm("TF_MsgRegraNaoLocalizada", [&](ui::Form& form) {
        auto& box = static_cast<invoices::TF_MsgRegraNaoLocalizada&>(form);
        errosAntesDaCaixa = c.erros.size();
        EXPECT_TRUE(box.GroupBoxIPI->Visible());
        EXPECT_FALSE(box.GroupBoxICMS->Visible());
        aperta(box, "cxButton1");
    });
    entraMaterial(c, 100);
    EXPECT_EQ(errosAntesDaCaixa, 1u);
    EXPECT_TRUE(c.agente.done());
}

// The item's button shows the rules the material step found, side by side: the ICMS rule found, no IPI
// and no PIS/COFINS rule.
TEST(ItensMaterial, TheViewerShowsTheRulesSideBySide) {
    CenarioItem c;
    auto* v = invoices::F_Nota_Entrada_Detalhe_Item_RegrasImposto;
    ASSERT_NE(v, nullptr);
    v->Width = 1000;
    c.regraIcms({{"ALIQUOTA", 12}, {"DIFAL_FORMA_CALCULO", "D"}});
    c.agente.expectForm("TF_MsgRegraNaoLocalizada", [&](ui::Form& box) { aperta(box, "cxButton1"); });
    entraMaterial(c, 100);
    ASSERT_TRUE(c.agente.done());
    int linhas[3] = {-1, -1, -1};
    std::string forma, aliquota;
    c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_RegrasImposto", [&](ui::Form& tela) {
        linhas[0] = v->GridICMS->RowCount();
        linhas[1] = v->GridIPI->RowCount();
        linhas[2] = v->GridPISCOFINS->RowCount();
        for (ui::GroupBox* g : {v->GroupBoxICMS, v->GroupBoxIPI, v->GroupBoxPISCOFINS}) EXPECT_EQ(g->Width, (1000 - 100) / 3);
        forma = v->Q_ICMS.FieldByName("DESCRICAO_DIFAL_FORMA_CALCULO").AsString();
        aliquota = v->Q_ICMS.FieldByName("ALIQUOTA").DisplayText();
        aperta(tela, "B_Sair");
    });
    aperta(c.tela(), "btnVisualizaRegrasImpostos");
    EXPECT_EQ(linhas[0], 1);
    EXPECT_EQ(linhas[1], 0);
    EXPECT_EQ(linhas[2], 0);
    EXPECT_EQ(forma, "Base Dupla (Por Dentro)");
    EXPECT_EQ(aliquota, "12,00");
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensMaterial, BlockedMaterialsAreRedInTheLookUp) {
    CenarioItem c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.material(101, {{"SITUACAO", "B"}});
    shell::forms::F_PesquisaGlobal2 = ui::createForm<shell::forms::TF_PesquisaGlobal2>(nullptr);
    c.abreNovo();
    std::vector<std::pair<std::string, ui::Color>> cores;
    ui::Color selecionada = ui::clNone;
    c.agente.expectForm("TF_PesquisaGlobal2", [&](ui::Form& pesquisa) {
        auto* g = shell::forms::F_PesquisaGlobal2->DBGrid1;
        g->SetFocus();
        g->Paint();
        int situacao = -1;
        for (std::size_t i = 0; i < g->Columns.size(); ++i)
            if (g->Columns[i].FieldName == "Situação") situacao = int(i);
        ASSERT_GE(situacao, 0);
        for (int r = 1; r <= g->RowCount(); ++r) {
            if (r == g->DataSet()->RecNo()) {
                selecionada = g->CellStyle(r, 0).Font.color;
                continue;
            }
            cores.emplace_back(g->CellText(r, situacao), g->CellStyle(r, 0).Font.color);
        }
        aperta(pesquisa, "B_Cancela");
    });
    aperta(c.tela(), "b_fornecedor");
    EXPECT_EQ(selecionada, ui::clWhite);
    ASSERT_FALSE(cores.empty());
    for (const auto& [s, cor] : cores) EXPECT_EQ(cor == ui::clRed, s == "Bloqueado") << s;
    EXPECT_FALSE(shell::forms::F_PesquisaGlobal2->DBGrid1->OnCustomDrawCell);
    shell::forms::F_PesquisaGlobal2->Free();
    shell::forms::F_PesquisaGlobal2 = nullptr;
}
