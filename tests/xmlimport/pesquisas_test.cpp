// The look-up catalogue of the mapping grids and the item grid's buttons: what each list holds, how
// the listed purchase orders reach it, F3, the automatic entry-tax mode, a cancelled look-up, and the
// own-material button's direct application.
#include <gtest/gtest.h>

#include "CenarioRegras.h"
#include "platform/ui/Actions.h"
#include "xmlimport/rules/Pesquisas.h"

using namespace xmlimport_teste;
using xmlimport::rules::pesquisaGrid;

namespace {

constexpr int kF3 = ui::VK_F1 + 2;

shell::forms::TF_PesquisaGlobal5& dialogo(ui::Form& d) { return static_cast<shell::forms::TF_PesquisaGlobal5&>(d); }

// A turn of the dialog that checks its rows and cancels, or picks the row whose first column is `codigo`.
auto lista(std::vector<std::string>* linhas, const std::string& codigo = "") {
    return [linhas, codigo](ui::Form& d) {
        if (linhas) *linhas = primeiraColuna(d);
        auto& q = dialogo(d).Query;
        if (codigo.empty()) {
            ui::user::press(d, "B_Cancela");
            return;
        }
        for (q.First(); !q.Eof(); q.Next())
            if (q.Fields(0).AsString() == codigo) break;
        ASSERT_FALSE(q.Eof()) << codigo;
        ui::user::press(d, "B_OK");
    };
}

// Materials 500 to 503 (503 blocked), purchase orders 2024/15 (500, 501) and 2024/16 (501).
void materiais(db::Session& s) {
    database::Fixture f(s);
    database::FixtureImportacao(f)
        .material(500, "SAL GROSSO", "KG", {{"CODIGO_PRODUTO_IMPORTACAO", "S-1"}, {"APLICACAO_DIRETA", 0}})
        .material(501, "EMBALAGEM", "UN", {{"APLICACAO_DIRETA", 1}})
        .material(502, "BARBANTE", "UN")
        .material(503, "BLOQUEADO", "UN");
    s.execute("UPDATE KORVA_MAT.MATERIAL SET SITUACAO = 'B' WHERE CODIGO_MATERIAL = 503");
    for (auto [numero, material] : {std::pair{15, 500}, std::pair{15, 501}, std::pair{16, 501}})
        f.row("KORVA_MAT.ITEM_COMPRA", {{"NUMERO_ORDEM_COMPRA", numero}, {"ANO_ORDEM_COMPRA", 2024},
                                        {"CODIGO_MATERIAL", material}});
}

TEST(XmlImportPesquisas, WithOrdersListedTheMaterialsOfTheirItemsComeFirstAndAMemoLineIsNeverSql) {
    // The rules alone over a row put in by hand: the order memo is read-only (its lines come from
    // the order search), and the scene writes its lines and the order table as the search leaves them.
    CenarioRegrasParcial c(Perfil::V2N);
    Pesquisa5 p5;
    materiais(c.s());
    c.linha("5102");
    c.confere();
    c.tela->Memo_OrdemCompra->SetLines({"2024/15", "2024/16", "2014/37' OR '1'='1", "2024/99"});
    std::vector<std::string> codigos, ordens;
    c.agente.expectForm("TF_PesquisaGlobal5", [&](ui::Form& d) {
        auto& q = dialogo(d).Query;
        for (q.First(); !q.Eof(); q.Next()) {
            codigos.push_back(q.FieldByName("Código").AsString());
            ordens.push_back(q.FieldByName("Ordem Compra").AsString());
        }
        EXPECT_EQ(dialogo(d).ComboBox1->Text(), "Ordem Compra");
        ui::user::press(d, "B_Cancela");
    });
    EXPECT_EQ(pesquisaGrid(*c.tela, 0), "");
    EXPECT_EQ(codigos, (std::vector<std::string>{"500", "501", "501", "500", "501", "502"}));
    EXPECT_EQ(ordens, (std::vector<std::string>{"2024/15", "2024/15", "2024/16", "", "", ""}));
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN").asInt(), 0) << "the staged orders are cleared";
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_COMPRA").asInt(), 3);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());

    // Without orders every usable material once, by code; V3N shows its import code and searches the name.
    c.tela->Memo_OrdemCompra->SetLines({});
    c.agente.expectForm("TF_PesquisaGlobal5", lista(&codigos));
    pesquisaGrid(*c.tela, 0);
    EXPECT_EQ(codigos, (std::vector<std::string>{"500", "501", "502"}));
    CenarioRegrasParcial v3n(Perfil::V3N);
    v3n.agente.expectForm("TF_PesquisaGlobal5", [&](ui::Form& d) {
        auto& q = dialogo(d).Query;
        EXPECT_EQ(q.FieldByName("Código Produto").AsString(), "S-1");
        EXPECT_EQ(dialogo(d).ComboBox1->Text(), "Descrição");
        ui::user::press(d, "B_Cancela");
    });
    materiais(v3n.s());
    pesquisaGrid(*v3n.tela, 0);
    // Its listed orders are its order table's rows.
    data::MemTable& o = *v3n.tela->RxMemoryOrdemCompra;
    if (!o.Active()) o.Open();
    o.Append();
    o.FieldByName("ANO_ORDEM_COMPRA").SetAsFloat(2024);
    o.FieldByName("NUMERO_ORDEM_COMPRA").SetAsString("16");
    o.Post();
    v3n.agente.expectForm("TF_PesquisaGlobal5", lista(&codigos));
    pesquisaGrid(*v3n.tela, 0);
    EXPECT_EQ(codigos, (std::vector<std::string>{"501", "500", "501", "502"}));
    EXPECT_TRUE(v3n.agente.done()) << testing::PrintToString(v3n.agente.pending());
}

// Automatic entry tax from the scene's day on, with category 3's rules for the supplier's state and
// material 10 (fiscal class 1), which the supplier's product P1 is.
void automatico(db::Session& s) {
    database::Fixture f(s);
    f.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value::dateTime(46000)}});
    database::FixtureImportacao(f).material(10, "PARAFUSO", "UN", {{"ID_CLASSIFICACAO_FISCAL", 1}});
    f.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 10}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
    f.row("KORVA_MAT.MATERIAL_FORNECEDOR", {{"CODIGO_MATERIAL", 10}, {"CODIGO_FORNECEDOR", 7}, {"CODIGO_MATERIAL_FORNECEDOR", "P1"}});
    f.row("KORVA_FIS.PARAMETRO_IMP_ENT_ICMS",
          {{"ID_PARAMETRO_IMP_ENT_ICMS", 1}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}, {"UF_ORIGEM", "GO"}, {"UF_DESTINO", "MT"},
           {"ID_CLASSIFICACAO_FISCAL", 1}, {"CODIGO_NATUREZA_OPERACAO", 2102}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"},
           {"ALIQUOTA", 12}});
    f.row("KORVA_FIS.PARAMETRO_IMP_ENT_IPI", {{"ID_PARAMETRO_IMP_ENT_IPI", 1}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3},
                                               {"CODIGO_SITUACAO_TRIBUTARIA", "00"}, {"ALIQUOTA", 0}});
    f.row("KORVA_FIS.PARAMETRO_IMP_ENT_PISCOFINS",
          {{"ID_PARAMETRO_IMP_ENT_PISCOFINS", 1}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}, {"CODIGO_SITUACAO_TRIBUTARIA", "50"},
           {"ALIQUOTA_PIS", 1.65}, {"ALIQUOTA_COFINS", 7.6}});
}

TEST(XmlImportPesquisas, F3InTheCfopCellOpensTheRowsListUnlessTheEntryTaxIsAutomatic) {
    for (Perfil p : {Perfil::V3N, Perfil::V2N}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioRegras c(p);
        Pesquisa5 p5;
        c.linha("5102", {{"CfopPara", "1102"}});
        c.abre([&] {
            ui::DBGrid& g = *c.tela->cxGrid1;
            auto f3 = [&](const char* campo) {
                g.SetFocusedRow(1);
                g.SetFocusedColumn(coluna(g, campo));
                ASSERT_TRUE(g.ShowEditor());
                int tecla = kF3;
                g.KeyDownDefault(tecla, ui::ssNone);
                g.HideEditor(false);
            };
            std::vector<std::string> codigos;
            c.agente.expectForm("TF_PesquisaGlobal5", lista(&codigos, "1403"));
            f3("CfopPara");
            EXPECT_EQ(codigos, (std::vector<std::string>{"1102", "1202", "1352", "1353", "1403"}));
            EXPECT_EQ(c.f("CfopPara").AsString(), "1403");
            EXPECT_EQ(c.t().State(), data::DataSetState::Browse) << "the chosen code is posted";
            // A cancelled look-up changes nothing.
            c.agente.expectForm("TF_PesquisaGlobal5", lista(nullptr));
            f3("CfopPara");
            EXPECT_EQ(c.f("CfopPara").AsString(), "1403");
            // A chosen code the cell refuses leaves the old one: the ICMS list offers codes of any use.
            c.agente.expectForm("TF_PesquisaGlobal5", lista(&codigos, "020"));
            f3("IcmsPara");
            EXPECT_EQ(codigos, (std::vector<std::string>{"000", "020", "040", "070"}));
            EXPECT_EQ(c.f("IcmsPara").AsString(), "020");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        });

        // Automatic entry tax (from the entry date on, by the company's settings): F3 opens nothing
        // and the tax-code buttons abort without a word. The NF-e 3.10 screen decides the mode as it
        // shows, before the clerk has typed the entry date.
        if (p != Perfil::V3N) continue;
        CenarioRegras a(p);
        Pesquisa5 p5a;
        automatico(a.s());
        a.linha("6102");
        a.abre([&] {
            ASSERT_TRUE(a.tela->vImpostoEntradaAutomatico);
            ui::DBGrid& g = *a.tela->cxGrid1;
            const std::size_t vistos = a.agente.shown().size();
            // F3 is the CFOP button's key: the button itself refuses without a word.
            a.tela->SetActiveControl(&g);
            g.SetFocusedRow(1);
            g.SetFocusedColumn(coluna(g, "CfopPara"));
            ASSERT_TRUE(g.ShowEditor()) << "the cell stays editable";
            ui::user::key(*a.tela, "F3");
            g.HideEditor(false);
            for (const char* campo : {"CfopPara", "IcmsPara", "IpiPara", "CofinsPara"})
                ui::user::cellButton(*a.tela, g.Name(), 1, campo);
            EXPECT_EQ(a.agente.shown().size(), vistos) << "no dialog since";
            EXPECT_TRUE(a.agente.done()) << testing::PrintToString(a.agente.pending());
        });
    }
    // On a CT-e F3 is still the own CFOP button's key: its list opens; a column without a button
    // ignores it.
    CenarioRegras c(Perfil::V3N, "CTE");
    Pesquisa5 p5;
    c.linha("6353");
    c.abre([&] {
        ui::DBGrid& g = *c.tela->cxGrid1;
        c.tela->SetActiveControl(&g);
        int pesquisas = 0;
        c.agente.expectForm("TF_PesquisaGlobal5", [&pesquisas](ui::Form& d) {
            ++pesquisas;
            ui::user::press(d, "B_Cancela");
        });
        for (const char* campo : {"CfopPara", "UnidadeMedida"}) {
            g.SetFocusedRow(1);
            g.SetFocusedColumn(coluna(g, campo));
            ASSERT_TRUE(g.ShowEditor()) << campo;
            ui::user::key(*c.tela, "F3");
            g.HideEditor(false);
        }
        EXPECT_EQ(pesquisas, 1);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    });
}

TEST(XmlImportPesquisas, TheStockRoomUnitAndRemittanceListsNeedTheRowsMaterial) {
    CenarioRegras c(Perfil::V3N);
    Pesquisa5 p5;
    materiais(c.s());
    database::Fixture f(c.s());
    database::FixtureImportacao(f).empresa(2, "OUTRA", "22333444000155", "SP");
    for (auto [almox, empresa] : {std::pair{10, 1}, std::pair{11, 1}, std::pair{12, 2}, std::pair{13, 1}})
        f.row("KORVA_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", almox}, {"NOME", "ALMOX " + std::to_string(almox)},
                                         {"CODIGO_EMPRESA", empresa}});
    for (auto [almox, material] : {std::pair{11, 500}, std::pair{12, 500}, std::pair{13, 500}, std::pair{10, 501}})
        f.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", almox}, {"CODIGO_MATERIAL", material}});
    f.row("KORVA_MAT.UNIDADE_MEDIDA", {{"CODIGO_UNIDADE_MEDIDA", "CX"}, {"DESCRICAO", "CAIXA"}});
    for (const char* u : {"CX", "KG"})
        f.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 500}, {"UNIDADE_MEDIDA_CONVERSAO", u},
                                              {"FATOR_CONVERSAO", 1}});
    c.linha("5102", {{"UnidadeMedida", "KG"}});
    c.abre([&] {
        // No material in the row: nothing opens.
        const std::size_t vistos = c.agente.shown().size();
        for (int tipo : {5, 7, 8, 10}) EXPECT_EQ(pesquisaGrid(*c.tela, tipo), "") << tipo;
        EXPECT_EQ(c.agente.shown().size(), vistos);
        c.poe("ProdutoPara", "500");
        std::vector<std::string> codigos;
        c.agente.expectForm("TF_PesquisaGlobal5", lista(&codigos, "13"));
        ui::user::cellButton(*c.tela, "cxGrid1", 1, "CodigoAlmoxarifado");
        EXPECT_EQ(codigos, (std::vector<std::string>{"11", "13"})) << "the company's rooms with stock of it";
        EXPECT_EQ(c.f("CodigoAlmoxarifado").AsFloat(), 13);
        c.agente.expectForm("TF_PesquisaGlobal5", lista(&codigos));
        pesquisaGrid(*c.tela, 7);
        EXPECT_EQ(codigos, (std::vector<std::string>{"CX", "KG"}));
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    });
}

// A code that is no number is no material. The whole area's material check refuses it in any state,
// so the look-up's own guard is met on the rules alone with the checks off.
TEST(XmlImportPesquisas, AMaterialCodeThatIsNoNumberOpensNoStockRoomList) {
    CenarioRegrasParcial r(Perfil::V3N);
    Pesquisa5 p5;
    r.linha("5102");
    r.poe("ProdutoPara", "50 OR 1=1");
    EXPECT_THROW(pesquisaGrid(*r.tela, 5), std::exception);
}

TEST(XmlImportPesquisas, TheRemittanceButtonListsTheSuppliersNotesOfTheMaterialByExitDate) {
    CenarioRegras c(Perfil::V3N);
    Pesquisa5 p5;
    database::Fixture f(c.s());
    database::FixtureImportacao(f).cliente(70, "ABATEDOURO GOIANO LTDA", "55666777000188", "GO")
        .cliente(71, "OUTRO", "99888777000166", "SP").material(500, "SAL", "KG");
    c.s().execute("UPDATE KORVA_FIN.CLIENTE SET ID_ENTIDADE = 7 WHERE CODIGO_CLIENTE = 70");
    f.row("KORVA_VEN.CATEGORIA_PEDIDO", {{"SEQUENCIAL_CATEGORIA_PEDIDO", 1}, {"REMESSA_ARMAZENAGEM", 1}});
    f.row("KORVA_VEN.PRODUTO", {{"CODIGO_PRODUTO", 900}, {"DESCRICAO", "SAL"}, {"CODIGO_MATERIAL", 500}});
    struct Nota {
        int seq, numero;
        double data;
        int cliente, itens;
    };
    for (const Nota& n : {Nota{81, 1001, 45990, 70, 2}, Nota{82, 1002, 45980, 70, 1}, Nota{83, 1003, 45970, 71, 1}}) {
        f.row("KORVA_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", n.seq}, {"NOTA_SAIDA", n.numero},
                                      {"DATA_SAIDA", db::Value::dateTime(n.data)}, {"SITUACAO", "I"},
                                      {"CODIGO_CLIENTE", n.cliente}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 1}});
        for (int i = 1; i <= n.itens; ++i)
            f.row("KORVA_VEN.ITEM_SAIDA_PRODUTO", {{"SEQUENCIAL_NOTA_SAIDA", n.seq}, {"CODIGO_PRODUTO", 900}, {"SEQUENCIA", i}});
    }
    // The category points the remittance's return out, which shows the column.
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET REALIZAR_APONTAMENTO_RET_REM = 1"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    f.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 500}, {"UNIDADE_MEDIDA_CONVERSAO", "KG"}, {"FATOR_CONVERSAO", 1}});
    c.linha("5102", {{"UnidadeMedida", "KG"}, {"ProdutoPara", "500"}});
    c.abre([&] {
        std::vector<std::string> notas;
        c.agente.expectForm("TF_PesquisaGlobal5", lista(&notas, "1001"));
        ui::user::cellButton(*c.tela, "cxGrid1", 1, "NotaRemessa");
        EXPECT_EQ(notas, (std::vector<std::string>{"1002", "1001"})) << "one row a note, by exit date";
        EXPECT_EQ(c.f("NotaRemessa").AsInteger(), 1001);
        EXPECT_EQ(c.f("SequencialNotaSaida").AsInteger(), 81);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    });
}

// Material 500 of family 1 group 1 (its own account 9001), 501 of group 2 (no own account, 9002 and
// 9003 listed), 502 of group 3 (every account): accounts 9001 to 9004 active, 9005 inactive, 9004 of
// a group of another kind.
void contas(db::Session& s) {
    database::Fixture f(s);
    f.row("KORVA_GER.GRUPO_EMPENHO", {{"CODIGO_GRUPO_EMPENHO", 1}, {"DESCRICAO", "DESPESAS"}, {"TIPO", "D"}});
    f.row("KORVA_GER.GRUPO_EMPENHO", {{"CODIGO_GRUPO_EMPENHO", 2}, {"DESCRICAO", "RECEITAS"}, {"TIPO", "R"}});
    for (auto [conta, grupo, ativo] : {std::tuple{9001, 1, 1}, std::tuple{9002, 1, 1}, std::tuple{9003, 1, 1},
                                       std::tuple{9004, 2, 1}, std::tuple{9005, 1, 0}})
        f.row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", conta}, {"DESCRICAO", "CONTA " + std::to_string(conta)},
                                    {"ATIVO", ativo}, {"CODIGO_GRUPO_EMPENHO", grupo}});
    f.row("KORVA_MAT.GRUPO", {{"CODIGO_FAMILIA", 1}, {"CODIGO_GRUPO", 1}, {"CODIGO_EMPENHO", 9001},
                              {"PERMITE_TODAS_CONTAS_CONSUMO", 0}});
    f.row("KORVA_MAT.GRUPO", {{"CODIGO_FAMILIA", 1}, {"CODIGO_GRUPO", 2}, {"PERMITE_TODAS_CONTAS_CONSUMO", 0}});
    f.row("KORVA_MAT.GRUPO", {{"CODIGO_FAMILIA", 1}, {"CODIGO_GRUPO", 3}, {"PERMITE_TODAS_CONTAS_CONSUMO", 1}});
    for (int conta : {9002, 9003, 9003, 9005})
        f.row("KORVA_MAT.GRUPO_OBJETO_EMPENHO", {{"CODIGO_FAMILIA", 1}, {"CODIGO_GRUPO", 2}, {"CODIGO_EMPENHO", conta}});
    for (auto [material, grupo] : {std::pair{500, 1}, std::pair{501, 2}, std::pair{502, 3}})
        s.execute("UPDATE KORVA_MAT.MATERIAL SET CODIGO_FAMILIA = 1, CODIGO_GRUPO = :G WHERE CODIGO_MATERIAL = :M",
                  {{"G", grupo}, {"M", material}});
}

TEST(XmlImportPesquisas, TheAccountsOfAMaterialAreTheUnionOfItsGroupsThreeCases) {
    CenarioRegras c(Perfil::V3N);
    Pesquisa5 p5;
    materiais(c.s());
    contas(c.s());
    // The row's unit converts into each material's.
    for (int m : {500, 501, 502})
        database::Fixture(c.s()).row("KORVA_MAT.CONVERSAO_UNIDADE",
                                     {{"CODIGO_MATERIAL", m}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
    c.linha("5102");
    c.abre([&] {
        for (auto [material, esperadas] :
             {std::pair{"500", std::vector<std::string>{"9001"}}, std::pair{"501", std::vector<std::string>{"9002", "9003"}},
              std::pair{"502", std::vector<std::string>{"9001", "9002", "9003"}}}) {
            SCOPED_TRACE(material);
            c.poe("ProdutoPara", material);
            std::vector<std::string> codigos;
            c.agente.expectForm("TF_PesquisaGlobal5", lista(&codigos));
            pesquisaGrid(*c.tela, 8);
            std::sort(codigos.begin(), codigos.end());
            EXPECT_EQ(codigos, esperadas);
        }
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    });
}

TEST(XmlImportPesquisas, TheCostObjectsAreTheUsersAndTheAccountsWhenItHasMoreThanOne) {
    // The rules alone over distribution shares put in by hand (the whole area's shares need their
    // values and checks).
    CenarioRegrasParcial c(Perfil::V3N);
    Pesquisa5 p5;
    database::Fixture f(c.s());
    const std::string usuario = c.s().scalar("SELECT USER FROM DUAL").asString();
    f.row("KORVA_RH.FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 1}, {"NOME", "COMPRADOR"}, {"USERNAME", usuario}});
    f.row("KORVA_RH.FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 2}, {"NOME", "OUTRO"}, {"USERNAME", "OUTRO"}});
    for (auto [objeto, ativo] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 1}, std::pair{4, 0}, std::pair{5, 1}})
        f.row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", objeto}, {"DESCRICAO", "OBJ " + std::to_string(objeto)},
                                         {"ATIVO", ativo}});
    for (auto [func, objeto] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{1, 3}, std::pair{1, 4}, std::pair{2, 5}})
        f.row("KORVA_GER.OBJETO_CUSTO_FUNCIONARIO", {{"CODIGO_FUNCIONARIO", func}, {"CODIGO_OBJETO_CUSTO", objeto}});
    // Account 700 (number 9001) with two cost objects, 701 (number 9002) with one.
    f.row("KORVA_FIS.CONTA_CONTABIL", {{"CODIGO_CONTA_CONTABIL", 700}, {"CODIGO_EMPRESA", 1}, {"CONTA", 9001}});
    f.row("KORVA_FIS.CONTA_CONTABIL", {{"CODIGO_CONTA_CONTABIL", 701}, {"CODIGO_EMPRESA", 1}, {"CONTA", 9002}});
    for (auto [conta, objeto] : {std::pair{700, 2}, std::pair{700, 3}, std::pair{701, 2}})
        f.row("KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO", {{"CODIGO_CONTA_CONTABIL", conta}, {"CODIGO_OBJETO_CUSTO", objeto}});
    data::MemTable& d = *c.tela->RxMDistribuicaoCusto;
    if (!d.Active()) d.Open();
    EXPECT_EQ(pesquisaGrid(*c.tela, 9), "") << "no distribution row, nothing opens";
    // A share without its account: the user's objects, unnarrowed.
    for (auto [conta, esperados] :
         {std::pair{0.0, std::vector<std::string>{"1", "2", "3"}}, std::pair{9001.0, std::vector<std::string>{"2", "3"}},
          std::pair{9002.0, std::vector<std::string>{"1", "2", "3"}}}) {
        d.Append();
        if (conta != 0) d.FieldByName("CodigoContaContabil").SetAsFloat(conta);
        d.Post();
        std::vector<std::string> codigos;
        c.agente.expectForm("TF_PesquisaGlobal5", lista(&codigos, esperados.back()));
        EXPECT_EQ(pesquisaGrid(*c.tela, 9), esperados.back());
        EXPECT_EQ(codigos, esperados) << conta;
    }
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

TEST(XmlImportPesquisas, TheOwnMaterialButtonSettlesTheRowsDirectApplicationAndItsDistribution) {
    // The rules and the orders over a row and order tables put in by hand.
    for (Perfil p : {Perfil::V3N, Perfil::V2N}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioRegrasParcial c(p, "NFE", true);
        Pesquisa5 p5;
        materiais(c.s());
        database::Fixture f(c.s());
        // Order 2024/15 of the supplier, of process 2024/3, whose request asked material 500 for direct
        // use.
        f.row("KORVA_MAT.ORDEM_COMPRA", {{"ANO_ORDEM_COMPRA", 2024}, {"NUMERO_ORDEM_COMPRA", 15}, {"ANO_PROCESSO", 2024},
                                         {"NUMERO_PROCESSO", 3}, {"CODIGO_FORNECEDOR", 7}});
        // The request is for the order's item of material 500, on account 4010.
        c.s().execute("UPDATE KORVA_MAT.ITEM_COMPRA SET ID_ITEM_COMPRA = 77, VALOR_TOTAL = 100 "
                      "WHERE NUMERO_ORDEM_COMPRA = 15 AND CODIGO_MATERIAL = 500");
        f.row("KORVA_MAT.SOLICITACAO_COMPRA", {{"ID_SOLICITACAO_COMPRA", 1}, {"TIPO", 2}, {"CODIGO_MATERIAL", 500},
                                               {"ANO_PROCESSO", 2024}, {"NUMERO_PROCESSO", 3}, {"ID_ITEM_COMPRA", 77},
                                               {"CODIGO_EMPENHO", 4010}});
        f.row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", 4010}, {"DESCRICAO", "MATERIAL DE USO"}});
        f.row("KORVA_FIS.CONTA_CONTABIL", {{"CODIGO_CONTA_CONTABIL", 40101}, {"CODIGO_EMPRESA", 1}, {"CONTA", 4010},
                                           {"DESCRICAO", "MATERIAL DE USO"}});
        // The orders' cost split as the area registers it, on the screen the user has up.
        c.tela->Show();
        c.linha("5102", {{"ProdutoValor", 100}});
        c.confere();
        auto botao = [&c] { ui::user::cellButton(*c.tela, "cxGrid1", 1, "ProdutoPara"); };
        // Cancelled: nothing changes.
        c.agente.expectForm("TF_PesquisaGlobal5", lista(nullptr));
        botao();
        EXPECT_TRUE(c.f("ProdutoPara").IsNull());
        EXPECT_FALSE(c.tela->GBDistribuicao->Visible());
        // Without orders the register decides.
        c.agente.expectForm("TF_PesquisaGlobal5", lista(nullptr, "500"));
        botao();
        EXPECT_EQ(c.f("ProdutoPara").AsString(), "500");
        EXPECT_EQ(c.f("AplicacaoDireta").AsInteger(), 0);
        EXPECT_FALSE(c.tela->GBDistribuicao->Visible());
        EXPECT_EQ(c.t().State(), data::DataSetState::Edit) << "the row stays in edit";
        // With the order listed, the request of type 2 makes it direct, and the orders split its cost;
        // "2023/15", of the same number but another year, is not that order.
        data::MemTable& o = *c.tela->RxMemoryOrdemCompra;
        if (!o.Active()) o.Open();
        if (!c.tela->RxMDistribuicaoCusto->Active()) c.tela->RxMDistribuicaoCusto->Open();
        ASSERT_NE(c.tela->Memo_OrdemCompra, nullptr);
        for (const char* ano : {"2023", "2024"}) {
            o.First();
            while (!o.IsEmpty()) o.Delete();
            o.Append();
            if (p == Perfil::V3N) {
                o.FieldByName("ANO_ORDEM_COMPRA").SetAsString(ano);
                o.FieldByName("NUMERO_ORDEM_COMPRA").SetAsString("15");
            } else {
                o.FieldByName("NUMERO_ORDEM_COMPRA").SetAsString(std::string(ano) + "/15");
            }
            o.Post();
            c.tela->Memo_OrdemCompra->SetLines({std::string(ano) + "/15"});
            c.agente.expectForm("TF_PesquisaGlobal5", lista(nullptr, "500"));
            botao();
            if (std::string(ano) == "2023") {
                EXPECT_EQ(c.f("AplicacaoDireta").AsInteger(), 0) << "2023/15 is not order 2024/15";
                EXPECT_FALSE(c.tela->GBDistribuicao->Visible());
            }
        }
        EXPECT_EQ(c.f("AplicacaoDireta").AsInteger(), 1);
        EXPECT_TRUE(c.tela->GBDistribuicao->Visible());
        data::MemTable& d = *c.tela->RxMDistribuicaoCusto;
        d.SetFiltered(false);
        ASSERT_EQ(d.RecordCount(), 1) << "the orders' split of the material";
        d.First();
        EXPECT_EQ(d.FieldByName("ProdutoPara").AsString(), "500");
        EXPECT_EQ(d.FieldByName("CodigoContaContabil").AsInteger(), 4010);
        EXPECT_EQ(d.FieldByName("ContaContabil").AsString(), "MATERIAL DE USO");
        EXPECT_EQ(d.FieldByName("Valor").AsFloat(), 100);
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    }
}

}  // namespace

namespace {

TEST(XmlImportPesquisas, WithoutARuleTheCfopListIsTheNaturesOfTheSuppliersSideOfTheState) {
    struct Caso {
        Perfil perfil;
        const char* ufFornecedor;  // nullptr: the issuer is no supplier
        std::vector<std::string> codigos;
    };
    const std::vector<std::string> dentro{"1102", "1202", "1352", "1353", "1403"};
    const std::vector<std::string> fora{"2101", "2102", "2352", "2353", "2403", "3101", "3102"};
    // An issuer that is no supplier: the supplier's entity issues it (the dialog finds it) but the
    // supplier's register holds another tax id.
    for (const Caso& k : {Caso{Perfil::V2N, "MT", dentro}, Caso{Perfil::V2N, "GO", fora}, Caso{Perfil::V3, "MT", dentro},
                          Caso{Perfil::V3, nullptr, fora}, Caso{Perfil::V1, "MT", dentro}}) {
        SCOPED_TRACE(std::string(DadosPerfil(k.perfil).sigla) + " " + (k.ufFornecedor ? k.ufFornecedor : "-"));
        CenarioRegras c(k.perfil);
        Pesquisa5 p5;
        if (k.ufFornecedor)
            c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET UF = :UF", {{"UF", k.ufFornecedor}});
        else
            c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET CGC = '99888777000166'");
        c.linha("1202");
        c.abre([&] {
            std::vector<std::string> codigos;
            c.agente.expectForm("TF_PesquisaGlobal5", lista(&codigos));
            pesquisaGrid(*c.tela, 1);
            EXPECT_EQ(codigos, k.codigos);
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        });
    }
}

// The first-generation screens' cell check finds the supplier by its CGC, where the NF-e 4.00 screen's
// look-up goes through the issuer's entity: a supplier in the company's state whose CGC is not the
// issuer's is another state's to the cell and the company's own to the look-up.
TEST(XmlImportPesquisas, TheFirstGenerationCfopCellFindsTheSupplierByItsCgcAndTheNfe400LookUpByTheEntity) {
    for (Perfil p : {Perfil::V3, Perfil::V1}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioRegras c(p);
        Pesquisa5 p5;
        c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET UF = 'MT', CGC = '11222333000181'");
        c.linha("1202", {{"CfopPara", "2102"}});
        c.abre([&] {
            if (p == Perfil::V3)
                esperaRecusa(c, "CfopPara", "1102", "CFOP Inválido, ou não cadastrado!", ui::mtWarning);
            else
                esperaRecusa(c, "CfopPara", "1102", "CFOP inválido.", ui::mtInformation, "CFOP");
            c.t().Cancel();
            if (p != Perfil::V3) return;
            ui::DBGrid& g = *c.tela->cxGrid1;
            g.SetFocusedRow(1);
            g.SetFocusedColumn(coluna(g, "CfopPara"));
            std::vector<std::string> codigos;
            c.agente.expectForm("TF_PesquisaGlobal5", lista(&codigos));
            ASSERT_TRUE(g.ShowEditor());
            int tecla = kF3;
            g.KeyDownDefault(tecla, ui::ssNone);
            g.HideEditor(false);
            EXPECT_EQ(codigos, (std::vector<std::string>{"1102", "1202", "1352", "1353", "1403"}));
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        });
    }
}

}  // namespace
