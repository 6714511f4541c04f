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

using namespace xmlimport_teste;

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
        CenarioGravacao::titulo(*f, 200);
        if (k.perfil == Perfil::V3 || k.perfil == Perfil::V2)
            c.agente.expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk);
        ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        EXPECT_EQ(c.s().scalar("SELECT CODIGO_EMPRESA_LOCAL FROM KORVA_FIN.TITULO_PAGAR").asInt(), k.esperada);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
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
    CenarioGravacao::titulo(*f, 200);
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
        EXPECT_EQ(l[0].asInt(), 1001);
        EXPECT_EQ(l[3].asInt(), 31);
        EXPECT_EQ(l[5].asDouble(), nota);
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
        CenarioGravacao::titulo(*f, 200);
        // An order that does not exist delivers nothing.
        for (const char* l : {"2026/5", "2026/6", "2026/99"}) f->Memo_OrdemCompra->AddLine(l);
        ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :N"
                               " AND ANO_ORDEM_COMPRA = 2026 AND NUMERO_ORDEM_COMPRA IN (5, 6)",
                               {{"N", c.coluna("SEQUENCIAL_NOTA_ENTRADA")}})
                      .asInt(),
                  2);
        EXPECT_EQ(c.conta("KORVA_MAT.ORDEM_COMPRA_ENTREGUE"), 2);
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

// The current list open with the module's own header form; the test scripts the save's completion
// (its boxes and the header it opens) itself.
struct CenarioTelas : CenarioConclusao {
    CenarioTelas() {
        conclusao();
        // The header's closing checks the items' stock room against the company.
        fx.row("KORVA_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", 1}, {"NOME", "ALMOX 1"}, {"CODIGO_EMPRESA", 1}});
        s().execute("UPDATE KORVA_MAT.ESTOQUE SET ATIVO = 1");
        // The item's codes as the header's item check reads them.
        fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"DESCRICAO", "TRIBUTADA"}});
        fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI",
               {{"CODIGO_SITUACAO_IPI", "049"}, {"DESCRICAO", "OUTRAS"}, {"OPERACAO", "E"}});
        fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS", {{"CODIGO_SITUACAO_PIS_COFINS", "50"}, {"DESCRICAO", "PIS 50"},
                                                           {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 1}});
        abreLista();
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
        auto f = c.pronta(Perfil::V3N);
        f->CodigoEmpresa = 1;
        CenarioConclusao::titulo(*f, 200, kHoje + 1);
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
