// The first-generation item's assets beyond their data: the location rows by cost object and the walk
// at closing, the series grid, the aggregate asset, the asset look-ups, the package calls of the
// assets and the CIAP (with their call log), and the import declaration's additions.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/invoices/CenarioNotaEntrada.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "tests/invoices/FechamentoItemBens.h"
#include "invoices/RegistroArea.h"
#include "invoices/rules/ReclassificacaoWebhook.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_NotaEntradaDetalheItemAdicao.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "platform/db/Routines.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "shell/forms/C_PesquisaGlobal2.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada;
using invoices::TF_Nota_Entrada_Detalhe;
using invoices::TF_Nota_Entrada_Detalhe_Item;
using ui::mrOk;

namespace {

constexpr double kItem = 8801;

using Turno = std::function<void(TF_Nota_Entrada_Detalhe&)>;
using TurnoItem = std::function<void(TF_Nota_Entrada_Detalhe_Item&)>;

// The real header and list over the demo invoice 1, whose stored item 8801 the item form edits.
struct CenarioBens {
    Cenario c;
    TF_Nota_Entrada* lista = nullptr;
    explicit CenarioBens(const char* operacao = "A") {
        for (const char* sql : {
                 "UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0",
                 "UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'A', IMPORTADA = 0, SEQUENCIAL_CATEGORIA_ENTRADA = 1,"
                 " TOTAL_PRODUTOS = 1000, DESCONTOS = 0, FRETE = 0, DESPESAS_ACESSORIAS = 0, VALOR_IPI = 0,"
                 " SUBSTITUICAO_ICMS = 0, VALOR_SERVICO = 0, VALOR_TOTAL = 1000 WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                 "INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO) VALUES"
                 " (8801, 'TORNO MECANICO', 'UN', 'A')",
                 "INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (8801, 'CENTRAL', NULL)",
                 "INSERT INTO KORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (8801, 8801, '1')",
                 "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO,"
                 " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('003', 'OUTRAS', 'E', 2, 0), ('49', 'OUTRAS', 'E', 2, 0)",
                 "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
                 " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) VALUES ('70', 'SEM CREDITO', 'E', 2, 0, 1)",
                 "INSERT INTO KORVA_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES"
                 " (8851, 'OBRA NORTE', 1), (8852, 'OBRA SUL', 1), (8853, 'OBRA ENCERRADA', 0)",
             })
            s().execute(sql);
        // The category enters the stock rooms.
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        if (operacao)
            s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1,"
                        " OPERACAO_CONTROLE_PATRIMONIAL = :O WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
                        {{"O", operacao}});
        shell::forms::F_PesquisaGlobal2 = ui::createForm<shell::forms::TF_PesquisaGlobal2>(nullptr);
    }
    ~CenarioBens() {
        if (lista) lista->Free();
        shell::forms::F_PesquisaGlobal2->Free();
        shell::forms::F_PesquisaGlobal2 = nullptr;
        invoices::InstalaFabricaCabecalhoDetalhe({});
        invoices::InstalaPostReclassificacao({});
        invoices::InstalaFabricaItemPrimeiraGeracao({});
    }
    db::Session& s() { return c.s(); }
    double numero(const std::string& sql) {
        const db::Value v = s().scalar(sql);
        return v.isNull() ? -1 : v.asDouble();
    }
    void insereItem(const std::map<std::string, db::Value>& colunas = {}) {
        std::map<std::string, db::Value> v{{"SEQUENCIAL_ITEM_ENTRADA", kItem}, {"SEQUENCIAL_NOTA_ENTRADA", 1},
                                           {"CODIGO_MATERIAL", 8801},        {"CODIGO_ALMOXARIFADO", 8801},
                                           {"QUANTIDADE_CONVERSAO", 3},      {"QUANTIDADE_UND", 3},
                                           {"VALOR_UNITARIO_ITEM", 10},      {"VALOR_MERCADORIA", 30},
                                           {"DESCRICAO_BEM", "TORNO"},       {"GERAR_CIAP_BEM", 0}};
        for (const auto& [k, x] : colunas) v[k] = x;
        std::string nomes, valores;
        db::Params p;
        for (const auto& [k, x] : v) {
            nomes += (nomes.empty() ? "" : ", ") + k;
            valores += (valores.empty() ? ":" : ", :") + k;
            p.push_back({k, x});
        }
        s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (" + nomes + ") VALUES (" + valores + ")", p);
    }
    // Opens the header on invoice 1 and, in it, the stored item in the item form; the turn runs there
    // and the form is left without saving when the turn leaves it open.
    void editaItem(const TurnoItem& turno) { editaItem(std::vector<TurnoItem>{turno}); }
    // Each turn on its own showing of the one item form; `depois` works the header afterwards.
    void editaItem(const std::vector<TurnoItem>& turnos, const Turno& depois = {}) {
        invoices::RegistraArea();
        lista = invoices::F_Nota_Entrada = ui::createForm<TF_Nota_Entrada>(nullptr);
        lista->Show();
        for (ui::CheckBox* b : {lista->CkbAbertas, lista->CkbAdvertencia, lista->CkbDivergentes, lista->CkbCanceladas,
                                lista->CkbDenegadas, lista->CkbFechadas})
            if (!b->Checked()) ui::user::press(*lista, b->Name());
        // The clerk types a start date far back.
        ui::user::type(*lista, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(s().now() - 400)}));
        ui::user::press(*lista, "b_executa");
        ASSERT_TRUE(lista->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1.0)));
        c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
            TF_Nota_Entrada_Detalhe& f = *invoices::F_Nota_Entrada_Detalhe;
            data::Query& r = lista->Q_Nota_Entrada;
            ASSERT_EQ(f.Estoque, 1);
            // The items tab shown afresh reads the items again.
            ui::user::tab(f, "TabSheetDados");
            for (const TurnoItem& turno : turnos) {
            // The clerk picks the item's row in the items grid and presses "Modifica".
            ASSERT_NO_FATAL_FAILURE(teste_digitacao::escolheItem(f, f.Q_Item_Entrada, kItem));
            c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& form) {
                auto& it = dynamic_cast<TF_Nota_Entrada_Detalhe_Item&>(form);
                turno(it);
                if (!it.Visible() || it.ModalResult() != ui::mrNone) return;
                esperaSomaLocalizacao(c.agente, it, f.Q_Item_Entrada);
                const auto st = f.Q_Item_Entrada.State();
                if (st == data::DataSetState::Edit || st == data::DataSetState::Insert || f.Q_Item_Entrada.UpdatesPending())
                    c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                           {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
                ui::user::press(it, "B_Sair");
            });
            ui::user::press(f, "b_modifica_item");
            }
            if (depois) depois(f);
            if (r.State() != data::DataSetState::Browse) r.Cancel();
            if (r.UpdatesPending()) r.CancelUpdates();
            f.Close();
        });
        ui::user::press(*lista, "B_Altera");
    }
    // The next look-up lists its rows' first column into `linhas` and answers the row whose first column
    // is `escolha` (cancels when none is).
    void escolhe(const std::string& escolha, std::vector<std::string>* linhas = nullptr) {
        c.agente.expectForm("TF_PesquisaGlobal2", [escolha, linhas](ui::Form&) {
            auto* p = shell::forms::F_PesquisaGlobal2;
            data::Query& q = p->Query;
            bool achou = false;
            for (q.First(); !q.Eof(); q.Next()) {
                if (linhas) linhas->push_back(q.Fields(0).AsString());
                achou = achou || q.Fields(0).AsString() == escolha;
            }
            if (!achou) {
                ui::user::press(*p, "B_Cancela");
                return;
            }
            for (q.First(); q.Fields(0).AsString() != escolha; q.Next()) {
            }
            ui::user::press(*p, "B_OK");
        });
    }
    void limpo() {
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()) << testing::PrintToString(c.agente.pending());
    }
};

// Every call of the named stored routines, in order, with its arguments; the routines themselves still
// run. The registry gets the originals back at the end.
struct EscutaRotinas {
    struct Chamada {
        std::string rotina;
        std::vector<db::Value> argumentos;
    };
    std::vector<Chamada> chamadas;
    std::vector<db::Routine> originais;
    explicit EscutaRotinas(std::initializer_list<const char*> nomes) {
        for (const char* nome : nomes) {
            const db::Routine* r = db::Routines::global().find(nome);
            if (!r) throw std::logic_error(std::string("sem a rotina ") + nome);
            originais.push_back(*r);
            const db::Routine copia = *r;
            const std::string curto = std::string(nome).substr(std::string(nome).rfind('.') + 1);
            db::Routines::global().addProcedure(nome, copia.params, [this, copia, curto](db::Session& s, std::vector<db::Value>& a) {
                chamadas.push_back({curto, a});
                return copia.body(s, a);
            });
        }
    }
    ~EscutaRotinas() {
        for (const db::Routine& r : originais) db::Routines::global().addProcedure(r.name, r.params, r.body);
    }
    std::vector<std::string> nomes() const {
        std::vector<std::string> n;
        for (const Chamada& c : chamadas) n.push_back(c.rotina);
        return n;
    }
};

}  // namespace

using teste_digitacao::clica;
using teste_digitacao::escreve;

TEST(PrimeiraGeracaoItemBens, LocationRowsAreWrittenAtOnceTheirSumIsHeldToThePurchaseQuantityAndEachAssetTakesItsRowsCostObject) {
    CenarioBens v;
    v.insereItem();
    v.s().execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, SEQUENCIAL_ITEM_ENTRADA, CODIGO_BEM, DESCRICAO) VALUES"
                  " (8811, 8801, '9001', 'TORNO'), (8812, 8801, '9002', 'TORNO'), (8813, 8801, '9003', 'TORNO')");
    auto linhas = [&] { return v.numero("SELECT COUNT(*) FROM KORVA_FIS.LOCALIZACAO_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 8801"); };
    v.editaItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
        data::Query& l = it.Q_Localizacao_Bem;
        EXPECT_TRUE(it.TabSheet9->TabVisible);
        EXPECT_TRUE(it.tsSeriePlaca->TabVisible);
        EXPECT_FALSE(it.TabSheet7->TabVisible);  // three units: nothing to aggregate
        EXPECT_FALSE(it.DBEdit23->Visible());    // the cost objects come per row
        for (const char* aba : {"TabSheet1", "TabSheet5", "TabSheet9"}) ui::user::tab(it, aba);
        // "Adiciona" saves the item first, then appends a row of the item.
        it.MainTable()->FieldByName("DETALHES").SetAsString("GRAVADO ANTES");
        clica(it, "b_AdicionaHistorico");
        EXPECT_EQ(v.s().scalar("SELECT DETALHES FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8801").asString(),
                  "GRAVADO ANTES");
        ASSERT_EQ(l.State(), data::DataSetState::Insert);
        EXPECT_DOUBLE_EQ(l.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat(), kItem);
        // The cost-object look-up offers the active ones only.
        std::vector<std::string> oferecidos;
        v.escolhe("OBRA NORTE", &oferecidos);
        ui::user::cellButton(it, "cxGrid1", l.RecNo(), "Objeto Custo");
        EXPECT_EQ(std::count(oferecidos.begin(), oferecidos.end(), "OBRA NORTE"), 1);
        EXPECT_EQ(std::count(oferecidos.begin(), oferecidos.end(), "OBRA ENCERRADA"), 0);
        EXPECT_DOUBLE_EQ(l.FieldByName("CODIGO_OBJETO_CUSTO").AsFloat(), 8851);
        EXPECT_EQ(l.FieldByName("DESCRICAO").AsString(), "OBRA NORTE");
        l.FieldByName("QUANTIDADE").SetAsFloat(2);
        l.Post();
        EXPECT_EQ(linhas(), 1);
        // A typed code: an inactive cost object has no description; an active one has.
        clica(it, "b_AdicionaHistorico");
        ui::user::editCell(it, "cxGrid1", l.RecNo(), "Objeto Custo", "8853");
        EXPECT_EQ(l.FieldByName("DESCRICAO").AsString(), "");
        ui::user::editCell(it, "cxGrid1", l.RecNo(), "Objeto Custo", "8852");
        EXPECT_EQ(l.FieldByName("DESCRICAO").AsString(), "OBRA SUL");
        l.FieldByName("QUANTIDADE").SetAsFloat(2);
        l.Post();
        EXPECT_EQ(linhas(), 2);
        // Four units on an item of three: the footer warns.
        v.c.agente.expectMessage(ui::mtError, "A soma das quantidades não poderá ultrapassar a quantidade Compra do Item da Nota! ",
                                 {mrOk}, mrOk);
        EXPECT_EQ(it.cxGrid1->FooterText(0), "4");
        EXPECT_DOUBLE_EQ(it.qtde_objeto.AsFloat(), 4);
        // Closing with a sum other than the purchase quantity asks; No keeps the form open.
        v.c.agente.expectMessage(ui::mtConfirmation,
                                 "A soma das quantidades informada na aba Patrimônio->Localização->Objeto Custo deverá ser "
                                 "igual a quantidade Compra do Item da Nota! Deseja continuar?",
                                 {ui::mrYes, ui::mrNo}, ui::mrNo);
        // Run as the close runs it: a modal form's Sair closes it only once this turn has returned.
        ui::CloseAction fecha = ui::caHide;
        it.FormClose(&it, fecha);
        EXPECT_EQ(fecha, ui::caNone);
        // The second row goes after the user's Yes, and at once.
        l.Last();
        v.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, ui::mrYes);
        clica(it, "b_ExcluiHistorico");
        EXPECT_EQ(linhas(), 1);
        clica(it, "b_AdicionaHistorico");
        ui::user::editCell(it, "cxGrid1", l.RecNo(), "Objeto Custo", "8852");
        l.FieldByName("QUANTIDADE").SetAsFloat(1);
        l.Post();
    });
    // The sum matched: no question, and the assets took the rows' cost objects in order.
    const auto r = v.s().query("SELECT CODIGO_OBJETO_CUSTO FROM KORVA_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 8801 ORDER BY ID_BEM");
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0][0].asDouble(), 8851);
    EXPECT_EQ(r.rows[1][0].asDouble(), 8851);
    EXPECT_EQ(r.rows[2][0].asDouble(), 8852);
    v.limpo();
}

TEST(PrimeiraGeracaoItemBens, SeriesTabWritesAFreshItemKeepsItsUnitsFixedAndTheCiapValuesOpenOnlyForATransfer) {
    for (const char* modo : {"A", "T"}) {
        SCOPED_TRACE(modo);
        CenarioBens v(modo);
        v.insereItem({{"QUANTIDADE_UND", 2}, {"QUANTIDADE_CONVERSAO", 2}});
        v.editaItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
            data::Query& q = it.Q_SeriePlaca;
            // No unit rows yet: showing the tab writes the item, whose units the database then creates.
            it.MainTable()->FieldByName("DETALHES").SetAsString("ANTES DAS SERIES");
            v.s().execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM(8801, 2); END;");
            v.s().execute("DELETE FROM KORVA_MAT.ITEM_ENTRADA_BEM");
            ui::user::tab(it, "TabSheet1");
            ui::user::tab(it, "tsSeriePlaca");
            EXPECT_EQ(v.s().scalar("SELECT DETALHES FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8801").asString(),
                      "ANTES DAS SERIES");
            EXPECT_EQ(q.RecordCount(), 0);
            v.s().execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM(8801, 2); END;");
            // Away and back (the item's category does not depreciate: "Depreciação" is not offered).
            ui::user::tab(it, "TabSheet5");
            ui::user::tab(it, "tsSeriePlaca");
            ASSERT_EQ(q.RecordCount(), 2);
            EXPECT_FALSE(it.dbgSeriePlaca->ReadOnly);
            EXPECT_TRUE(it.dbgSeriePlaca->Columns[0].ReadOnly);
            // Units are neither added nor removed here; a typed series is written at once.
            EXPECT_THROW(q.Append(), ui::EAbort);
            EXPECT_THROW(q.Delete(), ui::EAbort);
            EXPECT_EQ(q.RecordCount(), 2);
            q.First();
            q.Edit();
            q.FieldByName("NUMERO_SERIE").SetAsString("SN-77");
            q.Post();
            EXPECT_EQ(v.numero("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_BEM WHERE NUMERO_SERIE = 'SN-77'"), 1);
            ui::user::tab(it, "tsCiap");
            EXPECT_EQ(it.cxgCiap->Columns[3].ReadOnly, std::string(modo) != "T");
        });
        v.limpo();
    }
}

TEST(PrimeiraGeracaoItemBens, ASingleUnitAcquiredMayBeAddedToAnAssetNotWrittenOff) {
    CenarioBens v;
    v.insereItem();
    v.s().execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, DATA_BAIXA) VALUES"
                  " (8821, '7100', 'TRATOR', NULL), (8822, '7101', 'TRATOR BAIXADO', :D)",
                  {{"D", db::Value::dateTime(v.s().now() - 10)}});
    v.editaItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
        data::Query& q = *it.MainTable();
        EXPECT_FALSE(it.TabSheet7->TabVisible);
        ui::user::type(it, "DBEdit13", "1");
        ui::user::key(it, "Tab");
        EXPECT_TRUE(it.TabSheet7->TabVisible);
        // The look-up offers what is not written off; the choice fills the aggregate's id and name.
        std::vector<std::string> oferecidos;
        v.escolhe("TRATOR", &oferecidos);
        ui::user::tab(it, "TabSheet1");
        ui::user::tab(it, "TabSheet7");
        ASSERT_TRUE(teste_digitacao::entra(it, "DBEdit35"));
        ui::user::key(it, "F3");
        EXPECT_EQ(std::count(oferecidos.begin(), oferecidos.end(), "TRATOR BAIXADO"), 0);
        EXPECT_EQ(q.FieldByName("CODIGO_AGREGADO").AsString(), "7100");
        EXPECT_EQ(q.FieldByName("DESC_AGREGADO").AsString(), "TRATOR");
        EXPECT_DOUBLE_EQ(q.FieldByName("ID_AGREGADO").AsFloat(), 8821);
        ui::user::type(it, "DBEdit13", "2");
        ui::user::key(it, "Tab");
        EXPECT_FALSE(it.TabSheet7->TabVisible);
    });
    v.limpo();
}

TEST(PrimeiraGeracaoItemBens, AssetLookUpsBindTheirValuesAndAModelIsOfferedOnlyForTheItemsBrand) {
    CenarioBens v("R");
    for (const char* sql : {
             "INSERT INTO KORVA_FIS.CATEGORIA (ID_CATEGORIA, DESCRICAO, CALCULAR_DEPRECIACAO, TAXA_DEPRECIACAO) VALUES"
             " (8861, 'MAQUINAS', 1, 4)",
             "INSERT INTO KORVA_FIS.MARCA_BEM (ID_MARCA_BEM, CODIGO_MARCA_BEM, DESCRICAO) VALUES (8871, 71, 'ROMI'),"
             " (8872, 72, 'NARDINI')",
             "INSERT INTO KORVA_FIS.MODELO_BEM (ID_MODELO_BEM, ID_MARCA_BEM, CODIGO_MODELO_BEM, DESCRICAO) VALUES"
             " (8881, 8871, 81, 'CENTUR'), (8882, 8872, 82, 'MASCOTE')",
             "INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME) VALUES (8891, 'JOAO O''NEIL')",
             "INSERT INTO KORVA_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, ID_CATEGORIA, ID_MARCA_BEM, ID_MODELO_BEM) VALUES"
             " (8831, '7200', 'TORNO ANTIGO', 8861, 8871, 8881)",
             "INSERT INTO KORVA_MAT.ESTADO (UF, NOME) VALUES ('EX', 'EXTERIOR')",
             // An import: the item's clearance state is on its import page.
             "UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
         })
        v.s().execute(sql);
    v.insereItem({{"DESCRICAO_BEM", db::Value()}});
    v.editaItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
        data::Query& q = *it.MainTable();
        v.escolhe("8861");
        clica(it, "SpeedButton3");
        EXPECT_DOUBLE_EQ(q.FieldByName("ID_CATEGORIA_BEM").AsFloat(), 8861);
        EXPECT_EQ(q.FieldByName("DESC_CATEGORIA").AsString(), "MAQUINAS");
        EXPECT_DOUBLE_EQ(q.FieldByName("VIDA_UTIL_BEM").AsFloat(), 25);
        // Without a brand no model is offered, and the look-up raises nothing.
        std::vector<std::string> modelos;
        v.escolhe("", &modelos);
        clica(it, "SpeedButton4");
        EXPECT_TRUE(modelos.empty());
        v.escolhe("71");
        ASSERT_TRUE(teste_digitacao::entra(it, "DBEdit25"));
        ui::user::key(it, "F3");
        EXPECT_DOUBLE_EQ(q.FieldByName("ID_MARCA_BEM").AsFloat(), 8871);
        EXPECT_EQ(q.FieldByName("DESC_MARCA_BEM").AsString(), "ROMI");
        v.escolhe("81", &modelos);
        clica(it, "SpeedButton4");
        EXPECT_EQ(modelos, (std::vector<std::string>{"81"}));
        EXPECT_DOUBLE_EQ(q.FieldByName("ID_MODELO_BEM").AsFloat(), 8881);
        // The responsible person is the employee's name, quote and all.
        v.escolhe("8891");
        clica(it, "SpeedButton6");
        EXPECT_EQ(q.FieldByName("RESPONSAVEL_BEM").AsString(), "JOAO O'NEIL");
        // The clearance states leave out "EX".
        std::vector<std::string> ufs;
        v.escolhe("SP", &ufs);
        clica(it, "B_UF_Desembaracao");
        EXPECT_EQ(std::count(ufs.begin(), ufs.end(), "EX"), 0);
        EXPECT_EQ(q.FieldByName("UF_DESEMBARACO").AsString(), "SP");
        EXPECT_FALSE(q.FieldByName("UF_DESEMBARACO_DESCRICAO").AsString().empty());
        // On a return from repair the existing asset is chosen and copied.
        v.escolhe("TORNO ANTIGO");
        clica(it, "SpeedButton8");
        EXPECT_EQ(q.FieldByName("CODIGO_BEM").AsString(), "7200");
        EXPECT_DOUBLE_EQ(q.FieldByName("ID_BEM").AsFloat(), 8831);
        EXPECT_EQ(q.FieldByName("DESCRICAO_BEM").AsString(), "TORNO ANTIGO");
        EXPECT_EQ(q.FieldByName("DESC_MODELO_BEM").AsString(), "CENTUR");
    });
    v.limpo();
}

TEST(PrimeiraGeracaoItemBens, TheAssetsAndInstalmentsComeFromThePackageAndAnInstalmentSumOffTheCreditBlocksThePost) {
    CenarioBens v;
    const db::Value empresa = v.s().scalar("SELECT CODIGO_EMPRESA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    // Another company's asset: its code passes the item's exit, which looks only at the invoice's company.
    v.s().execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA, SEQUENCIAL_ITEM_ENTRADA, DESCRICAO) VALUES"
                  " (8841, '7301', :E, 9999, 'DE OUTRO ITEM')",
                  {{"E", empresa.asDouble() + 8800}});
    v.insereItem({{"CODIGO_EMPRESA", empresa}, {"QUANTIDADE_UND", 2}, {"QUANTIDADE_CONVERSAO", 2}, {"VALOR_BASE_CIAP_BEM", 4.8}});
    EscutaRotinas escuta{"KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM", "KORVA_MAT.PKG_ITEM_ENTRADA.EXCLUIR_BEM",
                         "KORVA_MAT.PKG_ITEM_ENTRADA.INCLUIR_BEM",
                         "KORVA_MAT.PKG_ITEM_ENTRADA_BEM_CIAP.GERAR_PARCELA_ITEM_ENTRADA"};
    v.editaItem({[&](TF_Nota_Entrada_Detalhe_Item& it) {
                    data::Query& q = *it.MainTable();
                    // "Gerar Parcelas" of mode A: 48 instalments of the credit.
                    clica(it, "cbGerarCIAP");
                    EXPECT_FALSE(it.edtValorParcela->Visible());
                    // The credit typed after the box: leaving it writes the box's tick, which the partial save's checks read.
                    ASSERT_TRUE(escreve(it, "DBValorCredito", "4,8"));
                    clica(it, "bGerarParcelas");
                    ASSERT_EQ(escuta.nomes(), (std::vector<std::string>{"GERAR_PARCELA_ITEM_ENTRADA"}));
                    EXPECT_DOUBLE_EQ(escuta.chamadas[0].argumentos[1].asDouble(), 48);
                    EXPECT_DOUBLE_EQ(escuta.chamadas[0].argumentos[2].asDouble(), 4.8);
                    EXPECT_NEAR(escuta.chamadas[0].argumentos[3].asDouble(), 0.1, 1e-9);
                    // An instalment off by a cent: the header's post of the item is refused and writes nothing.
                    v.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA_BEM_CIAP SET VALOR = 0.11 WHERE SEQUENCIAL_ITEM_ENTRADA = 8801"
                                  " AND NUMERO_PARCELA = 1");
                    q.FieldByName("DETALHES").SetAsString("NAO GRAVA");
                    v.c.agente.expectMessage(ui::mtInformation,
                                             "A Soma das parcelas do CIAP (R$ 4,81) não confere com o valor do Crédito (R$ 4,80). "
                                             "\rPor favor, verifique os valores na aba CIAP dentro da aba Patrimônio!",
                                             {mrOk}, mrOk);
                    EXPECT_THROW(q.Post(), ui::EAbort);
                    EXPECT_TRUE(
                        v.s().scalar("SELECT DETALHES FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8801").isNull());
                    v.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA_BEM_CIAP SET VALOR = 0.1 WHERE SEQUENCIAL_ITEM_ENTRADA = 8801");
                }},
                [&](TF_Nota_Entrada_Detalhe& f) {
                    // The assets of a new item are made by the header's save, from the initial code typed. A code
                    // another item's asset has: the assets are included under the next free one.
                    escuta.chamadas.clear();
                    const double tomado = gravaNovoItemDeBens(v.c.agente, f, 8801, "7301");
                    ASSERT_GT(tomado, 0);
                    EXPECT_EQ(escuta.nomes(), (std::vector<std::string>{"GERA_ITEM_ENTRADA_BEM", "EXCLUIR_BEM", "INCLUIR_BEM"}));
                    ASSERT_EQ(escuta.chamadas.size(), 3u);
                    EXPECT_DOUBLE_EQ(escuta.chamadas[0].argumentos[0].asDouble(), tomado);
                    EXPECT_DOUBLE_EQ(escuta.chamadas[0].argumentos[1].asDouble(), 2);
                    EXPECT_EQ(escuta.chamadas[2].argumentos.size(), 27u);
                    EXPECT_DOUBLE_EQ(escuta.chamadas[2].argumentos[2].asDouble(), tomado);
                    EXPECT_EQ(escuta.chamadas[2].argumentos[18].asString(), "7302");
                    // A free initial code: the package's own two calls.
                    escuta.chamadas.clear();
                    const double livre = gravaNovoItemDeBens(v.c.agente, f, 8801, "7500");
                    ASSERT_GT(livre, 0);
                    EXPECT_EQ(escuta.nomes(), (std::vector<std::string>{"GERA_ITEM_ENTRADA_BEM", "EXCLUIR_BEM"}));
                    ASSERT_FALSE(escuta.chamadas.empty());
                    EXPECT_DOUBLE_EQ(escuta.chamadas[0].argumentos[0].asDouble(), livre);
                    EXPECT_DOUBLE_EQ(escuta.chamadas[0].argumentos[1].asDouble(), 2);
                });
    v.limpo();
}

// The header keeps one item form for every item: a new item whose initial asset code the clerk leaves
// alone has its assets made from its own (empty) code at the save, not from the code the item saved
// before it was given.
TEST(PrimeiraGeracaoItemBens, ANewItemsAssetsComeFromItsOwnInitialCodeNotTheOneTheItemBeforeWasGiven) {
    CenarioBens v;
    EscutaRotinas escuta{"KORVA_MAT.PKG_ITEM_ENTRADA.INCLUIR_BEM"};
    const auto inicial = [&](double item) {
        return v.s().scalar("SELECT CODIGO_BEM_INICIAL FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :I", {{"I", item}});
    };
    v.editaItem(std::vector<TurnoItem>{}, [&](TF_Nota_Entrada_Detalhe& f) {
        const double primeiro = gravaNovoItemDeBens(v.c.agente, f, 8801, "7500");
        ASSERT_GT(primeiro, 0);
        EXPECT_DOUBLE_EQ(inicial(primeiro).asDouble(), 7500);
        const double segundo = gravaNovoItemDeBens(v.c.agente, f, 8801, "");
        ASSERT_GT(segundo, 0);
        EXPECT_TRUE(escuta.chamadas.empty()) << "no assets included under another item's code";
        EXPECT_TRUE(inicial(segundo).isNull());
        EXPECT_EQ(v.numero("SELECT COUNT(*) FROM KORVA_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = " + std::to_string(long(segundo))), 0);
    });
    v.limpo();
}

TEST(PrimeiraGeracaoItemBens, AnAdditionNeedsANumberAndAnActiveManufacturerAndTheItemIsSavedFirst) {
    CenarioBens v(nullptr);
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (88901, 'FABRICA SA'), (88902, 'PARADA LTDA')");
    v.s().execute("INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE, SITUACAO) VALUES"
                  " (88911, 'FABRICA SA', 88901, 'A'), (88912, 'PARADA LTDA', 88902, 'I')");
    v.insereItem({{"DESCRICAO_BEM", db::Value()}, {"TIPO_DI", 0}, {"NUMERO_DI", "DI-0"},
                  {"DATA_REGISTRO_DI", db::Value::dateTime(v.s().now() - 5)}, {"DATA_DESEMBARACO", db::Value::dateTime(v.s().now() - 4)},
                  {"UF_DESEMBARACO", "SP"}, {"LOCAL_DESEMBARACO", "SANTOS"}, {"ID_ENTIDADE_EXPORTADOR", 88901},
                  {"BASE_CALCULO_IMPORTACAO", 100}, {"DESPESAS_ADUANEIRAS", 0}, {"IOF", 0}, {"IMPORT_TIPO_INTERMEDIADOR", 1}, {"TPVIA_TRANSPORTE_INTERMEDIARIO", 4}});
    v.editaItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
        ASSERT_TRUE(it.TS_Importacao->TabVisible);
        auto* dialogo = invoices::F_NotaEntradaDetalheItemAdicao;
        ASSERT_NE(dialogo, nullptr);
        data::Query& a = it.Q_Adicao;
        EXPECT_TRUE(escreve(it, "DBEdit62", "DI-1"));
        v.c.agente.expectForm("TF_NotaEntradaDetalheItemAdicao", [&](ui::Form& d) {
            EXPECT_EQ(v.s().scalar("SELECT NUMERO_DI FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8801").asString(),
                      "DI-1");
            EXPECT_EQ(a.State(), data::DataSetState::Insert);
            EXPECT_DOUBLE_EQ(a.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat(), kItem);
            EXPECT_EQ(dialogo->DBEdit1->MaxLength, 3);
            // An inactive supplier as manufacturer clears name and entity without a word.
            ui::user::type(d, "DBEdtCodFabricante", "88912");
            ui::user::key(d, "Tab");
            EXPECT_TRUE(a.FieldByName("CODIGO_FABRICANTE").IsNull());
            EXPECT_TRUE(a.FieldByName("RAZAO_SOCIAL_FABRICANTE").IsNull());
            v.c.agente.expectMessage(ui::mtWarning, "O campo número adição deve ser informado!", {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
            EXPECT_EQ(d.ModalResult(), ui::mrNone);
            EXPECT_TRUE(teste_digitacao::digita(d, "DBEdit1", "1"));
            v.c.agente.expectMessage(ui::mtWarning, "Código do Fabricante inválido ou não informado!", {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
            EXPECT_EQ(d.ModalResult(), ui::mrNone);
            // The supplier look-up fills the active one.
            v.escolhe("88911");
            ui::user::press(d, "B_CodFabricante");
            EXPECT_EQ(a.FieldByName("RAZAO_SOCIAL_FABRICANTE").AsString(), "FABRICA SA");
            EXPECT_TRUE(teste_digitacao::digita(d, "DBEdit3", data::FloatToStr(7.5)));
            ui::user::press(d, "B_Grava");
        });
        clica(it, "SpeedButton12");
        const auto r = v.s().query("SELECT NUMERO_ADICAO, CODIGO_FABRICANTE, DESCONTO FROM KORVA_MAT.ITEM_ENTRADA_ADICAO"
                                   " WHERE SEQUENCIAL_ITEM_ENTRADA = 8801");
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0][1].asDouble(), 88901);  // the manufacturer's entity
        EXPECT_EQ(r.rows[0][2].asDouble(), 7.5);
        // The list shows the entity; the record form the supplier code.
        EXPECT_EQ(it.cxGrid2->CellText(1, 1), "88901");
        EXPECT_DOUBLE_EQ(a.FieldByName("CODIGO_FORNECEDOR").AsFloat(), 88911);
        // Deleting asks and writes at once.
        v.c.agente.expectMessage(ui::mtConfirmation, dialogo->siLang_F_DetailGrid5().Get("IDS_0"), {ui::mrYes, ui::mrNo},
                                 ui::mrYes);
        clica(it, "SpeedButton14");
        EXPECT_EQ(v.numero("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_ADICAO WHERE SEQUENCIAL_ITEM_ENTRADA = 8801"), 0);
    });
    v.limpo();
}

TEST(PrimeiraGeracaoItemBens, GerarCiapOpensTheInstalmentGridWithItsValueColumnEditableOnlyForAChosenCount) {
    for (const auto& [modo, editavel] : {std::pair<const char*, bool>{"A", false}, {"T", true}}) {
        SCOPED_TRACE(modo);
        CenarioBens v(modo);
        v.insereItem({{"QUANTIDADE_UND", 2}, {"QUANTIDADE_CONVERSAO", 2}});
        v.editaItem([&, editavel = editavel](TF_Nota_Entrada_Detalhe_Item& it) {
            ASSERT_FALSE(it.cbGerarCIAP->Checked());
            // The opposite of what the click must leave, so that each is seen set by it.
            it.cxgCiap->SetEnabled(false);
            it.cxgCiap->Columns[3].ReadOnly = editavel;
            clica(it, "cbGerarCIAP");
            EXPECT_TRUE(it.cxgCiap->Enabled());
            EXPECT_EQ(it.cxgCiap->Columns[3].Caption, "Valor");
            EXPECT_EQ(it.cxgCiap->Columns[3].ReadOnly, !editavel);
            clica(it, "cbGerarCIAP");
            EXPECT_FALSE(it.cxgCiap->Enabled());
        });
        v.limpo();
    }
}

// The CIAP fields, the accumulated depreciation and the aggregate asset are named on the screen by their
// captions; a CIAP field the switch hides takes its caption with it.
TEST(PrimeiraGeracaoItemBens, TheAssetFieldsCarryTheirCaptions) {
    {
        CenarioBens v("T");
        v.insereItem({{"QUANTIDADE_UND", 2}, {"QUANTIDADE_CONVERSAO", 2}});
        v.editaItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
            const auto rotulo = [&it](ui::Control* campo) -> ui::Label* {
                for (ui::Component* k : it.Components())
                    if (auto* l = dynamic_cast<ui::Label*>(k); l && l->FocusControl == campo) return l;
                return nullptr;
            };
            const std::pair<const char*, ui::Control*> ciap[] = {{"Valor ICMS Unitário", it.DBValorCredito},
                                                                  {"Número Parcela(s)", it.cbNumeroParcela},
                                                                  {"Valor Parcela", it.edtValorParcela},
                                                                  {"Valor Original CIAP", it.dbeValorOriginalCiap}};
            ui::user::tab(it, "TabSheet1");
            // A transfer shows the depreciation its asset already carries.
            EXPECT_EQ(ui::user::find(it, "Acumulada"), it.DBEdit32);
            ui::user::press(it, "cbGerarCIAP");
            ASSERT_TRUE(it.cbGerarCIAP->Checked());
            for (const auto& [caption, campo] : ciap) {
                SCOPED_TRACE(caption);
                EXPECT_EQ(ui::user::find(it, caption), campo);
                ASSERT_NE(rotulo(campo), nullptr);
                EXPECT_TRUE(rotulo(campo)->Visible());
            }
            ui::user::press(it, "cbGerarCIAP");
            for (const auto& [caption, campo] : ciap) {
                SCOPED_TRACE(caption);
                EXPECT_FALSE(campo->Visible());
                EXPECT_FALSE(rotulo(campo)->Visible());
            }
        });
        v.limpo();
    }
    // The aggregate asset's sub-tab belongs to one unit bought in the mode "A".
    CenarioBens a("A");
    a.insereItem({{"QUANTIDADE_UND", 1}, {"QUANTIDADE_CONVERSAO", 1}});
    a.editaItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
        ui::user::tab(it, "TabSheet1");
        EXPECT_FALSE(it.DBEdit32->Visible());
        ui::user::tab(it, "TabSheet7");
        EXPECT_EQ(ui::user::find(it, "Bem a ser Agregado"), it.DBEdit35);
        ui::user::type(it, "Bem a ser Agregado", "77");
        EXPECT_EQ(it.DBEdit35->Text(), "77");
    });
    a.limpo();
}

// The asset area by mode: a purchase or a transfer types the first code of its new assets and their
// description, a return picks the existing asset and keeps its description; each code only while none
// is given.
TEST(PrimeiraGeracaoItemBens, TheAssetAreaFollowsTheModeAndTheDescriptionIsTypedOnAPurchase) {
    for (const char* modo : {"T", "R"}) {
        SCOPED_TRACE(modo);
        const bool cria = std::string(modo) != "R";
        CenarioBens v(modo);
        v.insereItem({{"DESCRICAO_BEM", db::Value()}});
        v.editaItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
            ui::user::tab(it, "TabSheet1");
            // A return hides the series and the CIAP and opens on the location.
            EXPECT_EQ(it.pcPatrimonio->ActivePage(), cria ? it.tsSeriePlaca : it.TabSheet5);
            EXPECT_TRUE(it.pcPatrimonio->ActivePage()->TabVisible);
            EXPECT_EQ(it.DBEdit34->Visible(), cria);
            EXPECT_EQ(it.DBEdit34->Enabled(), cria);
            EXPECT_EQ(it.DBEdit29->Visible(), !cria);
            EXPECT_EQ(it.SpeedButton8->Visible(), !cria);
            EXPECT_EQ(it.DBEdit29->Enabled(), !cria);
            EXPECT_EQ(it.DBEdit21->ReadOnly, !cria);
            if (cria) {
                ui::user::type(it, "DBEdit21", "TORNO CNC");
                ui::user::key(it, "Tab");
                EXPECT_EQ(it.MainTable()->FieldByName("DESCRICAO_BEM").AsString(), "TORNO CNC");
            } else {
                ui::user::type(it, "Acumulada", "150");
                ui::user::key(it, "Tab");
            }
        });
        v.limpo();
    }
    // A code already given is not typed again; each showing opens on the series, whatever tab the clerk
    // left it on.
    CenarioBens a("A");
    a.insereItem({{"CODIGO_BEM_INICIAL", 9001}});
    a.editaItem({[&](TF_Nota_Entrada_Detalhe_Item& it) {
                     EXPECT_TRUE(it.DBEdit34->Visible());
                     EXPECT_FALSE(it.DBEdit34->Enabled());
                     ui::user::tab(it, "TabSheet1");
                     ui::user::type(it, "DBEdit21", "TORNO CNC");
                     ui::user::key(it, "Tab");
                     ui::user::tab(it, "TabSheet5");
                 },
                 [&](TF_Nota_Entrada_Detalhe_Item& it) {
                     EXPECT_EQ(it.pcPatrimonio->ActivePage(), it.tsSeriePlaca);
                     ui::user::tab(it, "TabSheet1");
                     ui::user::type(it, "DBEdit21", "TORNO CNC 2");
                     ui::user::key(it, "Tab");
                 }});
    a.limpo();
}

// The depreciation tab is shown for the assets a purchase creates when their category depreciates them,
// with the rate and useful life locked when the category gives the rate; never for a return.
TEST(PrimeiraGeracaoItemBens, TheDepreciationTabFollowsTheCategoryOfTheAsset) {
    struct Caso {
        const char* modo;
        int calcula;
        double taxa;
        bool aba, travada;
    };
    for (const Caso& k : {Caso{"A", 1, 10, true, true}, Caso{"T", 1, 0, true, false}, Caso{"A", 0, 10, false, false},
                          Caso{"R", 1, 10, false, false}}) {
        SCOPED_TRACE(std::string(k.modo) + " " + std::to_string(k.calcula) + " " + std::to_string(k.taxa));
        CenarioBens v(k.modo);
        v.s().execute("INSERT INTO KORVA_FIS.CATEGORIA (ID_CATEGORIA, TAXA_DEPRECIACAO, CALCULAR_DEPRECIACAO, DESCRICAO, VIDA_UTIL)"
                      " VALUES (8861, :T, :C, 'MAQUINAS', 10)",
                      {{"T", k.taxa}, {"C", k.calcula}});
        v.insereItem({{"ID_CATEGORIA_BEM", 8861}, {"CALCULAR_DEPRECIACAO", k.calcula}});
        v.editaItem([&](TF_Nota_Entrada_Detalhe_Item& it) {
            EXPECT_EQ(it.TabSheet4->TabVisible, k.aba);
            if (k.aba) {
                ui::user::tab(it, "TabSheet1");
                ui::user::tab(it, "TabSheet4");
                EXPECT_EQ(it.DBEdit27->Enabled(), !k.travada);
                EXPECT_EQ(it.DBEdit31->Enabled(), !k.travada);
            }
            // A change the closing of the form gives up.
            ui::user::tab(it, "TabSheet1");
            ui::user::type(it, std::string(k.modo) == "A" ? "DBEdit21" : "Acumulada", "1");
            ui::user::key(it, "Tab");
        });
        v.limpo();
    }
}
