// The save's last steps: cost objects and delivered orders, payable titles with their costs and
// approval, the transfer orders' box quantities, the commit and what the current screens do after it.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "CenarioGravacao.h"
#include "CenarioPastaCTe.h"
#include "platform/db/Routines.h"
#include "shell/U_KORVA_Consultas.h"
#include "xmlimport/save/Conclusao.h"

using namespace xmlimport_teste;
namespace save = xmlimport::save;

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

struct CenarioConclusao : CenarioGravacao {
    CenarioConclusao() { anotaRotinas(); }

    static void titulo(TF_Mapeamento& f, double valor, double vencimento, int aprovado = 0, double fornecedor = 7) {
        data::MemTable& t = *f.RxMTitulos;
        t.Append();
        t.FieldByName("Fornecedor").SetAsFloat(fornecedor);
        t.FieldByName("Valor").SetAsFloat(valor);
        t.FieldByName("DataVencimento").SetAsDateTime({vencimento});
        t.FieldByName("Aprovado").SetAsInteger(aprovado);
        t.Post();
    }
    std::vector<std::string> titulos() {
        std::vector<std::string> r;
        for (const auto& l : s().query("SELECT NUMERO_TITULO, DATA_VENCIMENTO, CODIGO_EMPRESA_LOCAL, SITUACAO_APROVACAO"
                                       " FROM KORVA_FIN.TITULO_PAGAR ORDER BY NUMERO_TITULO")
                                 .rows)
            r.push_back(l[0].asString() + " " + std::to_string(int(l[1].asDouble() - kHoje)) + " " +
                        std::to_string(l[2].asInt()) + " " + (l[3].isNull() ? "-" : l[3].asString()));
        return r;
    }
    double conta(const std::string& tabela) { return s().scalar("SELECT COUNT(*) FROM " + tabela).asDouble(); }
    double chamadasRotina(const std::string& rotina) {
        return s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ROTINA_NOTA_CHAMADA WHERE ROTINA = :R", {{"R", rotina}})
            .asDouble();
    }
};

constexpr const char* kAtualizaOrdem = "KORVA_MAT.PKG_NOTA_ENTRADA.ATUALIZAORDEMCOMPRA";
constexpr const char* kCaixas = "KORVA_PCP.PKG_ORDEM_TRANSFERENCIA.ATUALIZA_QTDE_CX_NOTA_ENTRADA";

TEST(XmlImportSaveConclusao, TitlesAreNumberedByDueDateAndApprovedOnlyWhenMarked) {
    CenarioConclusao c;
    auto f = c.pronta(Perfil::V3N);
    // Entered due 10/03, 10/01 and 10/02; the last one approved.
    CenarioConclusao::titulo(*f, 50, kHoje + 3);
    CenarioConclusao::titulo(*f, 100, kHoje + 1);
    CenarioConclusao::titulo(*f, 50, kHoje + 2, 1);
    ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
    // No local-collection row for the user: the company itself.
    EXPECT_EQ(c.titulos(), (std::vector<std::string>{"123-1 1 1 -", "123-2 2 1 A", "123-3 3 1 -"}));
    const auto seq = [&](const std::string& numero) {
        return std::to_string(c.s().scalar("SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = :N",
                                           {{"N", numero}})
                                  .asInt());
    };
    // The approved title: the cost call, replication on, the approval, replication off.
    EXPECT_EQ(chamadas(), (std::vector<std::string>{"custo " + seq("123-1"), "custo " + seq("123-2"), "enable -",
                                                     "disable A", "custo " + seq("123-3")}));
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND ORIGEM = 'M'"
                           " AND CODIGO_FORNECEDOR = 7 AND NUMERO_TITULO_BANCO = '.'",
                           {{"N", f->SequencialNotaEntrada}})
                  .asInt(),
              3);
    EXPECT_EQ(c.chamadasRotina(kCaixas), 1);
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
        CenarioConclusao c;
        if (k.linhaUsuario)
            c.fx.row("KORVA_FIN.PARAMETRO_LOCAL_COBRANCA",
                     {{"CODIGO_EMPRESA", 1}, {"CODIGO_EMPRESA_LOCAL", 5}, {"USUARIO", shell::UsuarioBanco()}});
        c.s().execute("DELETE FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        c.fx.row("KORVA_FIN.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"CODIGO_EMPRESA_LOCAL_TIT_PAGAR", 4}});
        auto f = c.pronta(k.perfil);
        f->CodigoEmpresa = 1;
        EXPECT_EQ(save::EmpresaLocalTitulos(*f), k.esperada);
    }
}

TEST(XmlImportSaveConclusao, TheFirstGenerationNfe400ScreenStoresATitleAsItsGridShowsIt) {
    CenarioConclusao c;
    auto f = c.pronta(Perfil::V3);
    CenarioConclusao::titulo(*f, 100.005, kHoje + 1);
    CenarioConclusao::titulo(*f, 99.995, kHoje + 2);
    c.agente.expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk);
    ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
    const db::ResultSet r = c.s().query("SELECT VALOR FROM KORVA_FIN.TITULO_PAGAR ORDER BY NUMERO_TITULO");
    ASSERT_EQ(r.rows.size(), 2u);
    // The grid shows 100,01 and 100,00 (halves away from zero).
    EXPECT_DOUBLE_EQ(r.rows[0][0].asDouble(), 100.01);
    EXPECT_DOUBLE_EQ(r.rows[1][0].asDouble(), 100.00);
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
        CenarioConclusao c;
        c.fx.row("KORVA_FIN.TITULO_PAGAR", {{"SEQUENCIAL_TITULO_PAGAR", 900}, {"CODIGO_FORNECEDOR", 7}, {"VALOR", 200},
                                            {"ORIGEM", "X"}, {"NUMERO_TITULO", "ADT-1"}});
        auto f = c.pronta(Perfil::V3N);
        f->nValotTotalNF = k.totalNota;
        if (k.pago > 0)
            // A payment already set against the note the save is making (its sequence comes next).
            c.fx.row("KORVA_MAT.VENCIMENTOS_NOTA",
                     {{"SEQUENCIAL_NOTA_ENTRADA", c.s().scalar("SELECT NVL(MAX(SEQUENCIAL_NOTA_ENTRADA), 0) + 1 FROM "
                                                                "KORVA_MAT.NOTA_ENTRADA").asInt()},
                      {"SEQUENCIAL_TITULO_PAGAR", 900}, {"VALOR_PAGO", k.pago}});
        data::MemTable& t = *f->RxMTitulos;
        t.Append();
        t.FieldByName("Fornecedor").SetAsFloat(7);
        t.FieldByName("Valor").SetAsFloat(200);
        t.FieldByName("DataVencimento").SetAsDateTime({kHoje + 1});
        t.FieldByName("Adiantamento").SetAsInteger(1);
        t.FieldByName("SequencialTitulo").SetAsFloat(900);
        t.FieldByName("Aprovado").SetAsInteger(0);
        t.Post();
        const std::optional<std::string> r = CenarioGravacao::grava(*f);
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
    }
}

TEST(XmlImportSaveConclusao, CostRowsTakeTheLastStockRoomAndNullForNoCostObject) {
    CenarioConclusao c;
    auto f = c.pronta(Perfil::V3N);
    f->SequencialNotaEntrada = 77;
    f->ultimoAlmoxarifado = 4;
    c.fx.row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", 12}, {"DESCRICAO", "MANUTENCAO"}, {"ATIVO", 1}});
    c.fx.row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", 31}, {"DESCRICAO", "MANUTENCAO"}, {"ATIVO", 1}});
    c.fx.row("KORVA_FIS.CONTA_CONTABIL",
             {{"CODIGO_CONTA_CONTABIL", 1}, {"CODIGO_EMPRESA", 1}, {"CONTA", 31}, {"DESCRICAO", "MANUTENCAO"}});
    f->CodigoEmpresa = 1;
    data::MemTable& d = *f->RxMDistribuicaoCusto;
    if (!d.Active()) d.Open();
    const auto linha = [&](const char* almox, const char* objeto, double valor) {
        d.Append();
        d.FieldByName("ProdutoPara").SetAsString("1001");
        d.FieldByName("CodigoAlmoxarifado").SetAsString(almox);
        if (objeto) d.FieldByName("CodigoObjetoCusto").SetAsString(objeto);
        d.FieldByName("CodigoContaContabil").SetAsFloat(31);
        d.FieldByName("Valor").SetAsFloat(valor);
        d.Post();
    };
    linha("0", "12", 150);
    linha("2", nullptr, 50);
    save::GravaObjetosCusto(*f);
    const db::ResultSet r = c.s().query(
        "SELECT CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR, SEQUENCIAL_NOTA_ENTRADA"
        " FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA ORDER BY ID_OBJETO_CUSTO_ITEM_ENTRADA");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][1].asInt(), 4);
    EXPECT_EQ(r.rows[0][2].asInt(), 12);
    EXPECT_EQ(r.rows[1][1].asInt(), 2);
    EXPECT_TRUE(r.rows[1][2].isNull());
    for (const auto& l : r.rows) {
        EXPECT_EQ(l[0].asInt(), 1001);
        EXPECT_EQ(l[3].asInt(), 31);
        EXPECT_EQ(l[5].asInt(), 77);
    }
    EXPECT_DOUBLE_EQ(r.rows[0][4].asDouble(), 150);
}

TEST(XmlImportSaveConclusao, DeliveredOrdersLowerTheOrdersOnlyBeforeTheConfiguredStart) {
    struct Caso {
        std::optional<double> inicio;
        int chamadas;
    };
    for (const Caso& k : std::vector<Caso>{{std::nullopt, 2}, {kHoje + 1, 2}, {kHoje, 0}, {kHoje - 5, 0}}) {
        SCOPED_TRACE(k.inicio ? k.inicio.value() - kHoje : -999);
        CenarioConclusao c;
        c.ordem(2026, 5, 100);
        c.ordem(2026, 6, 100);
        c.fx.config({{"INICIO_BAIXA_OC_FECHAMENTO", k.inicio ? db::Value::dateTime(*k.inicio) : db::Value()}});
        auto f = c.pronta(Perfil::V3N);
        f->SequencialNotaEntrada = 88;
        // An order that does not exist delivers nothing.
        for (const char* l : {"2026/5", "2026/6", "2026/99"}) f->Memo_OrdemCompra->AddLine(l);
        save::GravaOrdensEntregues(*f);
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = 88"
                               " AND ANO_ORDEM_COMPRA = 2026 AND NUMERO_ORDEM_COMPRA IN (5, 6)")
                      .asInt(),
                  2);
        EXPECT_EQ(c.chamadasRotina(kAtualizaOrdem), k.chamadas);
    }
}

TEST(XmlImportSaveConclusao, AFailingBoxQuantityUpdateLeavesNothingAndShowsNoSuccess) {
    for (Perfil p : {Perfil::V3N, Perfil::V2}) {
        SCOPED_TRACE(int(p));
        CenarioConclusao c;
        c.fx.row("KORVA_MAT.ROTINA_NOTA_FALHA", {{"ROTINA", kCaixas}, {"MENSAGEM", "caixas indisponiveis"}});
        c.ordem(2026, 5, 100);
        auto f = c.pronta(p);
        CenarioConclusao::titulo(*f, 200, kHoje + 1, 1);
        if (f->Memo_OrdemCompra) f->Memo_OrdemCompra->AddLine("2026/5");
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
    }
}

}  // namespace

namespace {

// The header form of the list, whose closing button is noted and fails on demand.
struct CabecalhoTeste : invoices::TF_Nota_Entrada_Detalhe_Novo {
    using invoices::TF_Nota_Entrada_Detalhe_Novo::TF_Nota_Entrada_Detalhe_Novo;
    static inline int fechamentos = 0;
    static inline double notaFechada = 0;
    static inline bool falha = false;
    void b_conferir_notaClick(ui::Component*) override {
        ++fechamentos;
        notaFechada = Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
        if (falha) throw std::runtime_error("divergência no fechamento");
    }
};

struct CenarioTelas : CenarioConclusao {
    CenarioTelas() {
        CabecalhoTeste::fechamentos = 0;
        CabecalhoTeste::notaFechada = 0;
        CabecalhoTeste::falha = false;
        conclusao();
        invoices::InstalaFabricaCabecalho([](ui::Component* owner) {
            return std::unique_ptr<invoices::CabecalhoNotaEntrada>(ui::createForm<CabecalhoTeste>(owner));
        });
        lista = ui::createForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
        invoices::F_Nota_Entrada_Novo = lista;
        fx.row("KORVA.EMPRESA_USUARIO", {{"USUARIO", s().user()}, {"CODIGO_EMPRESA", 1}});
        lista->Show();
    }
    // The header form opened modally on the saved note: notes the note it stands on.
    void esperaCabecalho(double* nota) {
        agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [this, nota](ui::Form& form) {
            *nota = lista->Q_Nota_Entrada.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
            auto& cab = dynamic_cast<CabecalhoTeste&>(form);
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
        CabecalhoTeste::falha = falha;
        auto f = c.pronta(Perfil::V3N);
        f->CodigoEmpresa = 1;
        CenarioConclusao::titulo(*f, 200, kHoje + 1);
        if (falha)
            c.agente.expectMessage(ui::mtWarning,
                                   "Documento 123 - Importado com inconsistências!\ndivergência no fechamento\n"
                                   "A nota foi gravada e está aberta (situação A).",
                                   {ui::mrOk}, ui::mrOk, "Atenção");
        else
            c.agente.expectMessage(ui::mtInformation, "Documento 123 - Dados Importados com sucesso.", {ui::mrOk},
                                   ui::mrOk, "Informação");
        double aberta = 0;
        c.esperaCabecalho(&aberta);
        const std::optional<std::string> r = CenarioGravacao::grava(*f);
        EXPECT_TRUE(!r || *r == "abort") << *r;
        const double nota = c.coluna("SEQUENCIAL_NOTA_ENTRADA").asDouble();
        EXPECT_EQ(CabecalhoTeste::fechamentos, 1);
        EXPECT_EQ(CabecalhoTeste::notaFechada, nota);
        EXPECT_EQ(aberta, nota);
        EXPECT_EQ(c.ctx.NotaComInconsistencia, falha);
        EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());
        EXPECT_EQ(c.notas(), 1);
    }
}

// The Multi CT-e batch saves a CT-e 4.00 through the current NF-e 3.10 screen with nobody at it: the
// invoice is stored and the list refreshed on it, no box is shown and no header opened.
TEST(XmlImportSaveConclusao, TheCurrentNfe310ScreenInTheBatchShowsNoBoxAndOpensNoHeader) {
    CenarioGravacao c;
    c.abreLista();
    auto f = c.pronta(Perfil::V2N, true);
    CenarioGravacao::titulo(*f, 200);
    invoices::ModoImportacaoMultiCTe() = true;
    const std::optional<std::string> r = CenarioGravacao::grava(*f);
    invoices::ModoImportacaoMultiCTe() = false;
    EXPECT_EQ(r, std::nullopt);
    EXPECT_EQ(c.notas(), 1);
    EXPECT_TRUE(c.agente.shown().empty()) << c.agente.shown().front().what << ": " << c.agente.shown().front().text;
    EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());
    EXPECT_FALSE(f->Visible());
}

// The current list imports the inbox's documents itself and never opens its acquisition dialog, so
// no clerk brings a folder CT-e to this screen; the dialog is opened here as the first generation's
// list opens its own, and the rest is the clerk's.
TEST(XmlImportSaveConclusao, TheCurrentNfe310ScreensSaveHasTheImportedFileMoved) {
    CenarioGravacao c;
    c.abreLista();
    PastaCTe p(c, "2.00");
    const bool mostrou = p.importa(GeracaoDialogo::Novo, "TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo", [&](TF_Mapeamento& t) {
        c.prepara(t, true);
        CenarioGravacao::mapeada(t, "1001", 200);
        CenarioGravacao::titulo(t, 200);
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
