// The save's last steps: cost objects and delivered orders, payable titles with their costs and
// approval, the transfer orders' box quantities, the commit and what the current screens do after it.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "../invoices/CenarioNotaEntrada.h"
#include "CenarioGravacao.h"
#include "CenarioItens.h"
#include "CenarioPastaCTe.h"
#include "database/FixtureImportacao.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/RegistroArea.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/db/Routines.h"
#include "shell/U_KORVA_Consultas.h"
#include "xmlimport/RegistroArea.h"

using namespace xmlimport_teste;

namespace {
// Other scenes of these programs have builders of the same names.
using xmlimport_teste::item;
using xmlimport_teste::nfe;
}  // namespace

namespace {

// What the cost and replication routines were called with, in order, across the whole run.
std::vector<std::string>& chamadas() {
    static std::vector<std::string> v;
    return v;
}

// Wraps the built routines so that each call is noted: the title's cost call, and the replication
// switches with the title's approval state at that moment (the approval runs between them).
void anotaRotinas() {
    static std::once_flag uma;
    std::call_once(uma, [] {
        auto& r = db::Routines::global();
        const db::Routine* custo = r.find("KORVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR");
        ASSERT_NE(custo, nullptr);
        auto corpo = custo->body;
        r.addProcedure(custo->name, custo->params, [corpo](db::Session& s, std::vector<db::Value>& a) {
            chamadas().push_back("custo " + std::to_string(a[1].asInt()));
            return corpo(s, a);
        });
        for (const char* nome : {"KORVA.PKG_RPL.ENABLE_REPLICATION_MODE", "KORVA.PKG_RPL.DISABLE_REPLICATION_MODE"}) {
            const db::Routine* rpl = r.find(nome);
            ASSERT_NE(rpl, nullptr);
            auto c = rpl->body;
            const std::string curto = std::string(nome).find("ENABLE") != std::string::npos ? "enable" : "disable";
            r.addProcedure(nome, rpl->params, [c, curto](db::Session& s, std::vector<db::Value>& a) {
                const db::Value situacao = s.scalar("SELECT MAX(SITUACAO_APROVACAO) FROM KORVA_FIN.TITULO_PAGAR");
                chamadas().push_back(curto + " " + (situacao.isNull() ? "-" : situacao.asString()));
                return c(s, a);
            });
        }
    });
    chamadas().clear();
}

// The helpers of these scenes, over the whole area on a supplier's document.
template <class Base>
struct Conclusao : Base {
    Conclusao() { anotaRotinas(); }

    std::vector<std::string> titulos() {
        std::vector<std::string> r;
        for (const auto& l : this->s().query("SELECT NUMERO_TITULO, DATA_VENCIMENTO, CODIGO_EMPRESA_LOCAL, SITUACAO_APROVACAO"
                                             " FROM KORVA_FIN.TITULO_PAGAR ORDER BY NUMERO_TITULO")
                                 .rows)
            r.push_back(l[0].asString() + " " + std::to_string(int(l[1].asDouble() - kHoje)) + " " +
                        std::to_string(l[2].asInt()) + " " + (l[3].isNull() ? "-" : l[3].asString()));
        return r;
    }
    double conta(const std::string& tabela) { return this->s().scalar("SELECT COUNT(*) FROM " + tabela).asDouble(); }
    double chamadasRotina(const std::string& rotina) {
        return this->s()
            .scalar("SELECT COUNT(*) FROM KORVA_MAT.ROTINA_NOTA_CHAMADA WHERE ROTINA = :R", {{"R", rotina}})
            .asDouble();
    }
};

// The scenes on a supplier's document read into the screen, the whole area composed.
struct CenarioLido : Conclusao<CenarioItens> {
    CenarioLido() {
        fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 123}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
        s().execute("UPDATE KORVA_MAT.MATERIAL SET CODIGO_ALMOXARIFADO = 1 WHERE CODIGO_MATERIAL = 10");
    }
    // The carrier of supplier 7's entity with its instalment rules (number, share in %, days after the
    // issue) and category 3 a freight category whose titles come from them: the first of several
    // enters approved.
    void regras(const std::vector<std::tuple<int, double, int>>& rs) {
        fx.config({{"UTILIZA_FECHAMENTO_FIN_FRETE", 1}});
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
        fx.row("KORVA_VEN.TRANSPORTADORA", {{"SEQUENCIAL_TRANSPORTADORA", 1}, {"RAZAO_SOCIAL", "TRANSPORTES GOIANOS"},
                                            {"ID_ENTIDADE", 7}, {"ID_TRANSP_PARAMETROS_REGRAS", 5}});
        int id = 0;
        for (auto [numero, percentual, dias] : rs)
            fx.row("KORVA_VEN.TRANSP_PARAMETROS_PARCELAS",
                   {{"ID_TRANSP_PARAMETROS_PARCELAS", ++id}, {"ID_TRANSP_PARAMETROS_REGRAS", 5}, {"NUMERO", numero},
                    {"PERCENTUAL", percentual}, {"DIAS_VENCIMENTO", dias}});
    }
    // The supplier's CT-e number 789 worth 200.00, issued today, taken through the acquisition dialog
    // into the screen of the profile; the clerk maps its freight row to material 123 with the codes of
    // an interstate freight, and `turno` is his turn from there.
    void abreCte(Perfil p, const std::function<void(TF_Mapeamento&)>& turno) {
        std::string x = cteCom({{"FRETE", "200.00"}}, "200.00");
        const std::string emissao = "2024-03-05T14:30:00-04:00";
        x.replace(x.find(emissao), emissao.size(), "2025-12-09T10:00:00-04:00");
        abreNoDialogo(p, x, [&](TF_Mapeamento& f) {
            mapeia(f, 1, {{"ProdutoPara", "123"}, {"CfopPara", "2353"}, {"IcmsPara", "000"}, {"IpiPara", "050"},
                          {"CofinsPara", "50"}});
            EXPECT_TRUE(erros.empty()) << testing::PrintToString(erros);
            turno(f);
        }, 3, true);
    }
    // The order the clerk lists: with the current NF-e 4.00 screen's order box, else with the order search.
    void listaOrdem(TF_Mapeamento& f, const std::string& ordem) {
        agente.expectForm("TF_PesquisaGlobal", [ordem](ui::Form& d) {
            auto& q = static_cast<shell::forms::TF_PesquisaGlobal&>(d).Query;
            ASSERT_TRUE(q.Locate("Ordem Compra", data::Variant(ordem))) << ordem;
            ui::user::press(d, "B_OK");
        });
        ui::user::press(f, f.perfil().perfil == Perfil::V3N ? "b_add_ordem" : "B_OrdemCompra");
        EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.pending());
    }
};

constexpr const char* kAtualizaOrdem = "KORVA_MAT.PKG_NOTA_ENTRADA.ATUALIZAORDEMCOMPRA";
constexpr const char* kCaixas = "KORVA_PCP.PKG_ORDEM_TRANSFERENCIA.ATUALIZA_QTDE_CX_NOTA_ENTRADA";

TEST(XmlImportSaveConclusao, TitlesAreNumberedByDueDateAndApprovedOnlyWhenMarked) {
    CenarioLido c;
    // The carrier's instalments of the freight, due in 2, 1 and 3 days: the first enters approved.
    c.regras({{1, 25, 2}, {2, 50, 1}, {3, 25, 3}});
    c.abreCte(Perfil::V3N, [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        ASSERT_EQ(f->RxMTitulos->RecordCount(), 3);
        ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        // No local-collection row for the user: the company itself.
        EXPECT_EQ(c.titulos(), (std::vector<std::string>{"789-1 1 1 -", "789-2 2 1 A", "789-3 3 1 -"}));
        const auto seq = [&](const std::string& numero) {
            return std::to_string(c.s().scalar("SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = :N",
                                               {{"N", numero}})
                                      .asInt());
        };
        // The approved title: the cost call, replication on, the approval, replication off.
        EXPECT_EQ(chamadas(), (std::vector<std::string>{"custo " + seq("789-1"), "custo " + seq("789-2"), "enable -",
                                                         "disable A", "custo " + seq("789-3")}));
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND ORIGEM = 'M'"
                               " AND CODIGO_FORNECEDOR = 7 AND NUMERO_TITULO_BANCO = '.'",
                               {{"N", f->SequencialNotaEntrada}})
                      .asInt(),
                  3);
        EXPECT_EQ(c.chamadasRotina(kCaixas), 1);
    });
}

TEST(XmlImportSaveConclusao, TheLocalCompanyComesFromTheUsersRowElseTheCompanyOnTheNfe400ScreensElseTheParameters) {
    struct Caso {
        Perfil perfil;
        bool linhaUsuario;
        int esperada;
    };
    for (const Caso& k : std::vector<Caso>{{Perfil::V3N, true, 5}, {Perfil::V3N, false, 1}, {Perfil::V2, false, 4},
                                           {Perfil::V3, true, 5}, {Perfil::V3, false, 1}}) {
        SCOPED_TRACE(int(k.perfil));
        CenarioLido c;
        if (k.linhaUsuario)
            c.fx.row("KORVA_FIN.PARAMETRO_LOCAL_COBRANCA",
                     {{"CODIGO_EMPRESA", 1}, {"CODIGO_EMPRESA_LOCAL", 5}, {"USUARIO", shell::UsuarioBanco()}});
        c.s().execute("DELETE FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        c.fx.row("KORVA_FIN.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"CODIGO_EMPRESA_LOCAL_TIT_PAGAR", 4}});
        // The document's one instalment is the title.
        c.abreNoDialogo(k.perfil, nfe({item(10, "200.00")}, kCnpjFornecedor, {{"001", "2025-12-20", "200.00"}}),
            [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
            EXPECT_EQ(c.s().scalar("SELECT CODIGO_EMPRESA_LOCAL FROM KORVA_FIN.TITULO_PAGAR").asInt(), k.esperada);
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        });
    }
}

TEST(XmlImportSaveConclusao, TheFirstGenerationNfe400ScreenStoresATitleAsItsGridShowsIt) {
    CenarioLido c;
    // The supplier's instalments carry a third decimal.
    c.abreNoDialogo(Perfil::V3, nfe({item(10, "200.00")}, kCnpjFornecedor, {{"001", "2025-12-10", "100.005"}, {"002", "2025-12-11", "99.995"}}),
        [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        ASSERT_EQ(f->RxMTitulos->RecordCount(), 2);
        ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        const db::ResultSet r = c.s().query("SELECT VALOR FROM KORVA_FIN.TITULO_PAGAR ORDER BY NUMERO_TITULO");
        ASSERT_EQ(r.rows.size(), 2u);
        // The grid shows 100,01 and 100,00 (halves away from zero).
        EXPECT_DOUBLE_EQ(r.rows[0][0].asDouble(), 100.01);
        EXPECT_DOUBLE_EQ(r.rows[1][0].asDouble(), 100.00);
    });
}

TEST(XmlImportSaveConclusao, AnAdvanceTitleTakesTheNoteUnlessNothingIsOwedOrMoreIsPaid) {
    struct Caso {
        double totalNota;
        double pago;
        const char* erro;
    };
    for (const Caso& k : std::vector<Caso>{
             {200, 0, nullptr},
             {0, 0, "Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!"},
             {100, 150, "Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao valor total da nota!"}}) {
        SCOPED_TRACE(k.totalNota);
        CenarioLido c;
        // The supplier's open advance of 200.00.
        c.fx.row("KORVA_FIN.TITULO_PAGAR", {{"SEQUENCIAL_TITULO_PAGAR", 900}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 7},
                                            {"VALOR", 200}, {"ORIGEM", "A"}, {"NUMERO_TITULO", "ADT-1"},
                                            {"DATA_VENCIMENTO", db::Value::dateTime(kHoje + 1)}});
        if (k.pago > 0)
            // A payment already set against the note the save is making (its sequence comes next).
            c.fx.row("KORVA_MAT.VENCIMENTOS_NOTA",
                     {{"SEQUENCIAL_NOTA_ENTRADA", c.s().scalar("SELECT NVL(MAX(SEQUENCIAL_NOTA_ENTRADA), 0) + 1 FROM "
                                                                "KORVA_MAT.NOTA_ENTRADA").asInt()},
                      {"SEQUENCIAL_TITULO_PAGAR", 900}, {"VALOR_PAGO", k.pago}});
        // The note of that total, its one item worth as much; an instalment for what the advance leaves.
        const std::string total = k.totalNota == 0 ? "0.00" : k.totalNota == 100 ? "100.00" : "200.00";
        std::vector<Dup> dups;
        if (k.pago > 0) dups.push_back({"001", "2025-12-20", "100.00"});
        const std::string x = nfe({item(10, total)}, kCnpjFornecedor, dups);
        // The screen offers the advance as it shows; the clerk takes it.
        const auto adiantamento = [&] {
            c.agente.expectMessage(ui::mtConfirmation,
                                   "Foi localizado um título de adiantamento lançado para esse fornecedor. Deseja "
                                   "adicionar esse título na Nota Entrada?",
                                   {ui::mrYes, ui::mrNo}, ui::mrYes);
        };
        c.abreNoDialogo(Perfil::V3N, x, [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            EXPECT_EQ(f->nValotTotalNF, k.totalNota);
            const std::optional<std::string> r = CenarioGravacao::grava(*f);
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
            if (!k.erro) {
                ASSERT_EQ(r, std::nullopt);
                EXPECT_EQ(c.s().scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 900")
                              .asDouble(),
                          f->SequencialNotaEntrada);
                EXPECT_EQ(c.conta("KORVA_FIN.TITULO_PAGAR"), 1);  // no new title for the advance row
                EXPECT_EQ(chamadas(), std::vector<std::string>{"custo 900"});
            } else {
                EXPECT_EQ(r, std::string("Erro ao importar nota 123 - ") + k.erro);
                EXPECT_EQ(c.notas(), 0);
                EXPECT_TRUE(c.s().scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 900")
                                .isNull());
            }
        }, 3, false, false, nullptr, adiantamento);
    }
}

TEST(XmlImportSaveConclusao, CostRowsTakeTheLastStockRoomAndNullForNoCostObject) {
    CenarioLido c;
    c.fx.row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", 12}, {"DESCRICAO", "MANUTENCAO"}, {"ATIVO", 1}});
    c.fx.row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", 31}, {"DESCRICAO", "MANUTENCAO"}, {"ATIVO", 1}});
    c.fx.row("KORVA_FIS.CONTA_CONTABIL",
             {{"CODIGO_CONTA_CONTABIL", 1}, {"CODIGO_EMPRESA", 1}, {"CONTA", 31}, {"DESCRICAO", "MANUTENCAO"}});
    c.fx.row("KORVA_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", 2}, {"NOME", "LATERAL"}, {"CODIGO_EMPRESA", 1}});
    // Material 10 applied directly, worth 200.00, the document's instalment its title.
    c.s().execute("UPDATE KORVA_MAT.MATERIAL SET APLICACAO_DIRETA = 1 WHERE CODIGO_MATERIAL = 10");
    c.abreNoDialogo(Perfil::V3N, nfe({item(10, "200.00")}, kCnpjFornecedor, {{"001", "2025-12-20", "200.00"}}),
        [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        ui::user::pick(*f, "cxGrid1", 1);
        int partes = 0;
        const auto parte = [&](const char* objeto, const char* valor) {
            ui::user::press(*f, "BIncluirDistribuicao");
            ++partes;
            ui::user::editCell(*f, "cxGridDBDistribuicaoFinanceira", partes, "Valor", valor);
            ui::user::editCell(*f, "cxGridDBDistribuicaoFinanceira", partes, "CodigoContaContabil", "31");
            if (objeto) ui::user::editCell(*f, "cxGridDBDistribuicaoFinanceira", partes, "CodigoObjetoCusto", objeto);
        };
        // The clerk adds a share while the row has no stock room and one while it is in stock room 2, then
        // puts the row in stock room 1.
        CenarioItens::mapeia(*f, 1, {{"CodigoAlmoxarifado", ""}});
        parte("12", "150");
        CenarioItens::mapeia(*f, 1, {{"CodigoAlmoxarifado", "2"}});
        parte(nullptr, "50");
        CenarioItens::mapeia(*f, 1, {{"CodigoAlmoxarifado", "1"}});
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        const double nota = c.coluna("SEQUENCIAL_NOTA_ENTRADA").asDouble();
        const db::ResultSet r = c.s().query(
            "SELECT CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR, SEQUENCIAL_NOTA_ENTRADA"
            " FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA ORDER BY ID_OBJETO_CUSTO_ITEM_ENTRADA");
        ASSERT_EQ(r.rows.size(), 2u);
        EXPECT_EQ(r.rows[0][1].asInt(), 1) << "the stock room of the note's last item";
        EXPECT_EQ(r.rows[0][2].asInt(), 12);
        EXPECT_EQ(r.rows[1][1].asInt(), 2);
        EXPECT_TRUE(r.rows[1][2].isNull());
        for (const auto& l : r.rows) {
            EXPECT_EQ(l[0].asInt(), 10);
            EXPECT_EQ(l[3].asInt(), 31);
            EXPECT_EQ(l[5].asDouble(), nota);
        }
        EXPECT_DOUBLE_EQ(r.rows[0][4].asDouble(), 150);
    });
}

TEST(XmlImportSaveConclusao, DeliveredOrdersLowerTheOrdersOnlyBeforeTheConfiguredStart) {
    struct Caso {
        std::optional<double> inicio;
        int chamadas;
    };
    for (const Caso& k : std::vector<Caso>{{std::nullopt, 2}, {kHoje + 1, 2}, {kHoje, 0}, {kHoje - 5, 0}}) {
        SCOPED_TRACE(k.inicio ? k.inicio.value() - kHoje : -999);
        CenarioLido c;
        for (int numero : {5, 6}) {
            c.ordem(2026, numero, 100);
            c.item(2026, numero, 10, 100);
        }
        c.fx.config({{"INICIO_BAIXA_OC_FECHAMENTO", k.inicio ? db::Value::dateTime(*k.inicio) : db::Value()}});
        c.abreNoDialogo(Perfil::V3N, nfe({item(10, "200.00")}, kCnpjFornecedor, {{"001", "2025-12-20", "200.00"}}),
            [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            // The clerk lists both orders in the order box (its search offers only orders that exist).
            c.listaOrdem(*f, "2026/5");
            c.listaOrdem(*f, "2026/6");
            ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
            EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :N"
                                   " AND ANO_ORDEM_COMPRA = 2026 AND NUMERO_ORDEM_COMPRA IN (5, 6)",
                                   {{"N", c.coluna("SEQUENCIAL_NOTA_ENTRADA")}})
                          .asInt(),
                      2);
            EXPECT_EQ(c.conta("KORVA_MAT.ORDEM_COMPRA_ENTREGUE"), 2);
            EXPECT_EQ(c.chamadasRotina(kAtualizaOrdem), k.chamadas);
        });
    }
}

TEST(XmlImportSaveConclusao, AFailingBoxQuantityUpdateLeavesNothingAndShowsNoSuccess) {
    for (Perfil p : {Perfil::V3N, Perfil::V2}) {
        SCOPED_TRACE(int(p));
        CenarioLido c;
        c.esperaSucesso = false;
        c.fx.row("KORVA_MAT.ROTINA_NOTA_FALHA", {{"ROTINA", kCaixas}, {"MENSAGEM", "caixas indisponiveis"}});
        c.ordem(2026, 5, 100);
        c.item(2026, 5, 10, 100);
        // The document's instalment is the title; the clerk lists the order (a CT-e lists none).
        c.abreNoDialogo(p, nfe({item(10, "200.00")}, kCnpjFornecedor, {{"001", "2025-12-20", "200.00"}}),
            [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.listaOrdem(*f, "2026/5");
            const std::vector<const char*> tabelas = {
                "KORVA_MAT.NOTA_ENTRADA", "KORVA_MAT.ITEM_ENTRADA", "KORVA_FIN.TITULO_PAGAR",
                "KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA", "KORVA_MAT.ORDEM_COMPRA_ENTREGUE", "KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS",
                "KORVA_MAT.MATERIAL_FORNECEDOR", "KORVA_MAT.PARAMETRO_IMPORT_XML_CTE"};
            std::vector<double> antes;
            for (const char* t : tabelas) antes.push_back(c.conta(t));
            const std::optional<std::string> r = CenarioGravacao::grava(*f);
            ASSERT_TRUE(r.has_value());
            EXPECT_NE(r->find("caixas indisponiveis"), std::string::npos) << *r;
            for (std::size_t i = 0; i < tabelas.size(); ++i) EXPECT_EQ(c.conta(tabelas[i]), antes[i]) << tabelas[i];
            EXPECT_EQ(c.chamadasRotina(kAtualizaOrdem), 0);
            EXPECT_TRUE(c.agente.done());  // no success box
            EXPECT_FALSE(c.s().inTransaction());
        });
    }
}

}  // namespace

namespace {

// The current list open with the module's own header form; the test scripts the save's completion
// (its boxes and the header it opens) itself.
struct CenarioTelas : CenarioLido {
    CenarioTelas() {
        conclusao();
        s().execute("UPDATE KORVA_MAT.ESTOQUE SET ATIVO = 1");
        // The item's codes as the header's item check reads them.
        s().execute("UPDATE KORVA_FIS.SITUACAO_TRIBUTARIA SET DESCRICAO = 'TRIBUTADA' WHERE CODIGO_SITUACAO_TRIBUTARIA = '000'");
        s().execute("UPDATE KORVA_FIS.SITUACAO_TRIBUTARIA_IPI SET DESCRICAO = 'TRIBUTADO' WHERE CODIGO_SITUACAO_IPI = '050'");
        s().execute("UPDATE KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SET DESCRICAO = 'PIS 50' WHERE CODIGO_SITUACAO_PIS_COFINS = '50'");
        abreLista();
    }
    // The supplier's NF-e number 123 of one item of material 10 worth 200.00, its totals agreeing
    // with the item and its one instalment the title.
    std::string documento() {
        return nfe({xmlimport_teste::item(10, "200.00")}, kCnpjFornecedor, {{"001", "2025-12-10", "200.00"}});
    }
    // The header form opened modally on the saved note: notes the note it stands on and its state.
    void esperaCabecalho(double* nota, std::string* situacao) {
        agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [this, nota, situacao](ui::Form& form) {
            *nota = lista->Q_Nota_Entrada.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
            auto& cab = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Novo&>(form);
            *situacao = cab.Registro().FieldByName("SITUACAO").AsString();
            if (cab.Registro().State() != data::DataSetState::Browse) cab.Registro().Cancel();
            if (cab.Registro().UpdatesPending()) cab.Registro().CancelUpdates();
            form.Close();
        });
    }
};

TEST(XmlImportSaveConclusao, TheCurrentNfe400ScreenClosesTheNoteTellsTheUserAndOpensItsHeader) {
    for (bool falha : {false, true}) {
        SCOPED_TRACE(falha);
        CenarioTelas c;
        // The database refuses the closing of the note, as the server's own checks would.
        if (falha)
            c.falhaEm("recusa_fechamento",
                      "BEFORE UPDATE ON \"KORVA_MAT.NOTA_ENTRADA\" WHEN NEW.SITUACAO = 'F'",
                      "divergência no fechamento");
        c.abreNoDialogo(Perfil::V3N, c.documento(), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            if (falha)
                c.agente.expectMessage(ui::mtWarning,
                                       "Documento 123 - Importado com inconsistências!\n"
                                       "ORA-00604: error occurred at recursive SQL level 1: divergência no fechamento\n"
                                       "A nota foi gravada e está aberta (situação A).",
                                       {ui::mrOk}, ui::mrOk, "Atenção");
            else
                c.agente.expectMessage(ui::mtInformation, "Documento 123 - Dados Importados com sucesso.", {ui::mrOk},
                                       ui::mrOk, "Informação");
            double aberta = 0;
            std::string situacao;
            c.esperaCabecalho(&aberta, &situacao);
            const std::optional<std::string> r = CenarioGravacao::grava(*f);
            EXPECT_TRUE(!r || *r == "abort") << *r;
            const double nota = c.coluna("SEQUENCIAL_NOTA_ENTRADA").asDouble();
            EXPECT_EQ(c.coluna("SITUACAO").asString(), falha ? "A" : "F") << "the header's closing ran on the new note";
            EXPECT_EQ(aberta, nota);
            EXPECT_EQ(situacao, falha ? "A" : "F");
            EXPECT_EQ(c.ctx.NotaComInconsistencia, falha);
            EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front())
                                         << testing::PrintToString(c.agente.pending());
            EXPECT_EQ(c.notas(), 1);
        });
    }
}

// With the key's status checked at closing, a key the authority cancelled stops the import's own closing
// of the current NF-e 4.00 screen: the note stays stored and open, and the user reads the closing's
// refusal in the import's box before its header opens.
TEST(XmlImportSaveConclusao, TheCurrentNfe400ScreensClosingRefusesAKeyTheAuthorityCancelled) {
    CenarioTelas c;
    const std::string xml = c.documento();
    const std::string chave = xml.substr(xml.find("Id=\"NFe") + 7, 44);
    c.fx.config({{"VALIDA_SITUACAO_NE_FECHAMENTO", 1}});
    c.s().execute("INSERT INTO KORVA_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, CHAVE, SITUACAO_NFE)"
                  " VALUES (9100, 1, :K, 'x|CANCELADA')",
                  {{"K", chave}});
    c.abreNoDialogo(Perfil::V3N, xml, [&](TF_Mapeamento& f) {
        c.agente.expectMessage(ui::mtWarning,
                               "Documento 123 - Importado com inconsistências!\n"
                               "Nota de Entrada 123, Chave de Acesso " + chave +
                                   " não pode ser fechada, pois encontra-se com a situação na sefaz de: CANCELADA!\n"
                                   "A nota foi gravada e está aberta (situação A).",
                               {ui::mrOk}, ui::mrOk, "Atenção");
        // The header opens on the stored note, and its showing, the user's, ends the import's mode.
        bool modoAoAbrir = true;
        c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [&](ui::Form& form) {
            modoAoAbrir = invoices::ModoImportacaoXML();
            auto& cab = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Novo&>(form);
            EXPECT_EQ(cab.Registro().FieldByName("SITUACAO").AsString(), "A");
            if (cab.Registro().State() != data::DataSetState::Browse) cab.Registro().Cancel();
            form.Close();
        });
        const std::optional<std::string> r = CenarioGravacao::grava(f);
        EXPECT_TRUE(!r || *r == "abort") << *r;
        EXPECT_EQ(c.coluna("SITUACAO").asString(), "A");
        EXPECT_FALSE(modoAoAbrir);
        EXPECT_TRUE(c.ctx.NotaComInconsistencia);
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_NFE.HISTORICO_MANIFESTO WHERE EVENTO = '1' AND CHAVE_ACESSO = :K",
                               {{"K", chave}}).asInt(),
                  0);
        EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front())
                                     << testing::PrintToString(c.agente.pending());
        EXPECT_EQ(c.notas(), 1);
    });
}

// The demo company's list with every area registered as the module composes them, on the "Multi CTe"
// tab: the batch's category 4 with its automatic entry-tax rules for freight from the carrier's state
// (RS) to the company's (SP), CFOP 2102, and its freight material 2010 kept in stock room 9; the
// demo's batch account 2701001 and cost object 2701.
struct CenarioLoteCte {
    CenarioLoteCte() {
        invoices::RegistraArea();
        xmlimport::RegistraArea();
        db::Session& s = c.s();
        const double hoje = std::floor(s.now());
        s.execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = :D", {{"D", db::Value::dateTime(hoje - 30)}});
        s.execute("UPDATE KORVA_VEN.PARAMETROS SET MULTICTE_CATEGORIA = 4, MULTICTE_COMP_CATEGORIA = 4");
        database::Fixture fx(s);
        fx.row("KORVA_FIS.PARAMETRO_IMP_ENT_ICMS", {{"ID_PARAMETRO_IMP_ENT_ICMS", 901}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 4},
                                                   {"UF_ORIGEM", "RS"}, {"UF_DESTINO", "SP"},
                                                   {"CODIGO_NATUREZA_OPERACAO", 2102}, {"CODIGO_SITUACAO_TRIBUTARIA", "00"},
                                                   {"ALIQUOTA", 12}, {"ALIQUOTA_REDUCAO", 0}});
        fx.row("KORVA_FIS.PARAMETRO_IMP_ENT_IPI", {{"ID_PARAMETRO_IMP_ENT_IPI", 902}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 4},
                                                  {"CODIGO_SITUACAO_TRIBUTARIA", "03"}, {"ALIQUOTA", 0}});
        fx.row("KORVA_FIS.PARAMETRO_IMP_ENT_PISCOFINS",
               {{"ID_PARAMETRO_IMP_ENT_PISCOFINS", 903}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 4},
                {"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA_PIS", 1.65}, {"ALIQUOTA_COFINS", 7.6}});
        fx.row("KORVA_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", 9}, {"NOME", "ALMOXARIFADO DE FRETES"}, {"CODIGO_EMPRESA", 1}});
        database::FixtureImportacao(fx).material(2010, "FRETE SOBRE COMPRAS", "UN",
                                                 {{"APLICACAO_DIRETA", 1}, {"CODIGO_ALMOXARIFADO", 9}});
        fx.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", 9}, {"CODIGO_MATERIAL", 2010}, {"ATIVO", "1"}});
        fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 2010}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
        fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS", {{"CODIGO_SITUACAO_PIS_COFINS", "50"}, {"DESCRICAO", "PIS 50"},
                                                           {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 1}});
        fx.row("KORVA_MAT.PARAMETRO_IMPORT_XML_CTE", {{"ID_PARAMETRO_IMPORT_XML_CTE", 904}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 4},
                                                     {"MATERIAL_DESCRICAO_DE", "FRETE"}, {"CODIGO_MATERIAL", 2010},
                                                     {"UNIDADE_MEDIDA", "UN"}});
    }
    ~CenarioLoteCte() {
        invoices::F_Nota_Entrada_Novo = nullptr;
        c.fecha();
        xmlimport::engine::RemoveGanchos();
        invoices::InstalaFabricaTelaMapeamentoXml({});
        invoices::InstalaFabricaCabecalho({});
        invoices::InstalaFabricaFormularioItem({});
        invoices::ModoImportacaoXML() = false;
    }
    db::Session& s() { return c.s(); }

    invoices_teste::Cenario c;
};

// The Multi CT-e batch takes a CT-e 4.00 to the current NF-e 3.10 screen and saves it with nobody at
// it: the invoice is stored and the list refreshed on it, no box is shown and no header opened. The
// demo row's CT-e is the carrier's 3.00 one; the carrier sends it in layout 4.00 here.
TEST(XmlImportSaveConclusao, TheCurrentNfe310ScreenInTheBatchShowsNoBoxAndOpensNoHeader) {
    CenarioLoteCte l;
    invoices::TF_Nota_Entrada_Novo* lista = l.c.abre();
    invoices::F_Nota_Entrada_Novo = lista;  // the list as the module opens it, in its global instance
    ui::user::tab(*lista, "tsMultiCte");
    data::Query& q = lista->Q_MultiCTE;
    ASSERT_TRUE(q.Locate("CTE_NUMERO", {data::Variant(50006.0)}));
    const double id = q.FieldByName("ID_ITEM_MULTICTE").AsFloat();
    const std::string chave = q.FieldByName("CTE_CHAVE_ACESSO").AsString();
    std::string x = l.s().scalar("SELECT CTE_XML FROM KORVA_VEN.ITEM_MULTICTE WHERE ID_ITEM_MULTICTE = :I", {{"I", id}}).asString();
    const std::string de = "versao=\"3.00\"", para = "versao=\"4.00\"";
    ASSERT_NE(x.find(de), std::string::npos);
    for (std::size_t i; (i = x.find(de)) != std::string::npos;) x.replace(i, de.size(), para);
    l.s().execute("UPDATE KORVA_VEN.ITEM_MULTICTE SET CTE_XML = :X WHERE ID_ITEM_MULTICTE = :I", {{"X", x}, {"I", id}});
    // This screen makes a row of each of the CT-e's components (the NF-e 4.00 one makes one "FRETE"
    // row), and it decides the automatic entry tax when it is shown, before the batch gives it the
    // entry date: its rows take the category's pairs and the CT-e parameters. The company's CT-e
    // parameters of category 4 name both components as the freight material with its codes, and the
    // category pairs the carrier's CFOP as its automatic rule would. Nor has this screen the batch's
    // account and cost object to split a directly applied freight (it would refuse the item's cost
    // split): the freight material is a stock one here.
    l.s().execute("UPDATE KORVA_MAT.MATERIAL SET APLICACAO_DIRETA = 0 WHERE CODIGO_MATERIAL = 2010");
    database::Fixture fx(l.s());
    int parametro = 904;
    for (const char* componente : {"FRETE PESO", "PEDAGIO"})
        fx.row("KORVA_MAT.PARAMETRO_IMPORT_XML_CTE",
               {{"ID_PARAMETRO_IMPORT_XML_CTE", ++parametro}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 4},
                {"MATERIAL_DESCRICAO_DE", componente}, {"CODIGO_MATERIAL", 2010}, {"UNIDADE_MEDIDA", "UN"},
                {"CST_ICMS", "00"}, {"ALIQUOTA_ICMS", 12}, {"CST_IPI", "03"}, {"CST_PIS_COFINS", "50"},
                {"ALIQUOTA_PIS", 1.65}, {"ALIQUOTA_COFINS", 7.6}});
    l.s().execute("DELETE FROM KORVA_MAT.DEPARA_NATUREZA_OPERACAO WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4"
                  " AND CODIGO_NATUREZA_OPERACAO_DE = 6353");
    fx.row("KORVA_MAT.DEPARA_NATUREZA_OPERACAO", {{"ID_DEPARA_NATUREZA_OPERACAO", 990}, {"CODIGO_NATUREZA_OPERACAO_DE", 6353},
                                                 {"CODIGO_NATUREZA_OPERACAO_PARA", 2102}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 4}});
    const auto notas = [&] {
        return l.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K", {{"K", chave}}).asInt();
    };
    ASSERT_EQ(notas(), 0);
    ui::user::press(*lista, "btnImportarMultiCTE");
    const db::Value erro =
        l.s().scalar("SELECT CTE_LOG_ERROS FROM KORVA_VEN.ITEM_MULTICTE WHERE ID_ITEM_MULTICTE = :I", {{"I", id}});
    EXPECT_TRUE(erro.isNull() || erro.asString().empty()) << erro.asString();
    EXPECT_EQ(notas(), 1);
    for (const auto& m : l.c.agente.shown()) ADD_FAILURE() << m.what << ": " << m.text;
    EXPECT_TRUE(l.c.agente.done()) << (l.c.agente.failures().empty() ? "" : l.c.agente.failures().front());
    EXPECT_FALSE(invoices::ModoImportacaoMultiCTe());
    EXPECT_EQ(lista->F_Nota_Entrada_DE_PARA_Produtos_V2_Novo, nullptr) << "the screen released";
    EXPECT_EQ(xmlimport::engine::ContextoAtual().Instancia(Perfil::V2N), nullptr);
    for (auto& e : l.c.erros) ADD_FAILURE() << e;
}

// The current list imports the inbox's documents itself and never opens its acquisition dialog, so
// no clerk brings a folder CT-e to this screen; the dialog is opened here as the first generation's
// list opens its own, and the rest is the clerk's: the CT-e 2.00 the dialog read is on the NF-e 3.10
// screen, the clerk types the entry date and the category and maps the freight row, and saves.
TEST(XmlImportSaveConclusao, TheCurrentNfe310ScreensSaveHasTheImportedFileMoved) {
    CenarioLido c;
    // The CT-e's end city, which the header asks of a transport document as the save posts it.
    c.fx.row("KORVA_FIN.CIDADE", {{"ID_CIDADE", 901}, {"CODIGO_MUNICIPIO_IBGE", 5208707}});
    c.abreLista();
    PastaCTe p(c, "2.00", PastaCTe::frete("2.00"));
    p.catalogo();
    const bool mostrou = p.importa(GeracaoDialogo::Novo, "TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo", [&](TF_Mapeamento& t) {
        EXPECT_EQ(t.TipoDocumentoXML(), "CTe");
        PastaCTe::mapeiaFrete(t);
        ASSERT_EQ(t.RxMTitulos->RecordCount(), 1) << "the CT-e's fat";
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_EQ(CenarioGravacao::grava(t), std::nullopt);
    });
    EXPECT_TRUE(mostrou);
    EXPECT_EQ(c.notas(), 1);
    EXPECT_FALSE(p.naOrigem());
    EXPECT_TRUE(p.naCopia()) << "the NF-e 3.10 screen's save moves it once the note is stored";
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

}  // namespace
