// What the mapping save writes: the header row, the current NF-e 4.00 screen's links, the document's
// text and the CT-e parameters, in one transaction; the step list and its slots.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "CenarioGravacao.h"
#include "invoices/CriaControle.h"
#include "xmlimport/category/Pares.h"

using namespace xmlimport_teste;
namespace save = xmlimport::save;
using xmlimport::engine::EventoMapeamento;

namespace {

TEST(XmlImportSaveGravacao, TheHeaderRowTakesItsColumnsFromTheDocument) {
    struct Caso {
        const char* especie;
        const char* esperada;
        bool cte;
    };
    for (const Caso& k : std::vector<Caso>{{"55", "NFe", false}, {"57", "CTe", true}, {"65", "NF", false}}) {
        SCOPED_TRACE(k.especie);
        CenarioGravacao c;
        auto f = c.pronta(Perfil::V3N, k.cte);
        f->Especie = k.especie;
        f->Descontos = "";
        f->DespesasAcessorias = "1234.56";
        f->cMunicipioOrigem = "5103403";
        f->cMunicipioDestino = "9999999";
        EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        EXPECT_EQ(c.coluna("ESPECIE").asString(), k.esperada);
        EXPECT_EQ(c.coluna("CHAVE_ACESSO_NFE").asString(), "51251244555666000172550010000001231000001230");
        // No transport block in an NF-e: not "0", so the issuer pays; a CT-e always "C".
        EXPECT_EQ(c.coluna("TIPO_FRETE").asString(), k.cte ? "C" : "F");
        EXPECT_EQ(c.coluna("DESCONTOS").asDouble(), 0);
        EXPECT_DOUBLE_EQ(c.coluna("DESPESAS_ACESSORIAS").asDouble(), 1234.56);
        EXPECT_EQ(c.coluna("ORIGEM_FRETE").asDouble(), 900);
        EXPECT_TRUE(c.coluna("DESTINO_FRETE").isNull());
        EXPECT_EQ(c.coluna("SITUACAO").asString(), "A");
        EXPECT_EQ(c.coluna("ORIGEM").asString(), "M");
        EXPECT_EQ(c.coluna("IMPORTADA").asDouble(), 1);
        EXPECT_EQ(c.coluna("CONFERIDA").asString(), "N");
        EXPECT_EQ(c.coluna("CODIGO_FORNECEDOR").asDouble(), 7);
        EXPECT_EQ(c.coluna("SEQUENCIAL_CATEGORIA_ENTRADA").asDouble(), 3);
        EXPECT_TRUE(c.coluna("CODIGO_TIPO_LIGACAO").isNull());
        EXPECT_TRUE(c.coluna("ID_MODALIDADE_TRANSPORTE").isNull());
    }
}

TEST(XmlImportSaveGravacao, AnNfeOfFreightModalityZeroIsPaidByTheRecipientAndABillStoresItsConnection) {
    CenarioGravacao c;
    auto f = c.pronta(Perfil::V3N);
    f->CarregaXml(fixtureXml("nfe400_goods.xml"));
    f->ExecutaWS("NFE");
    f->Especie = "06";
    EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
    EXPECT_EQ(c.coluna("TIPO_FRETE").asString(), "C");
    EXPECT_EQ(c.coluna("ID_MODELO_DOCUMENTO_EFD").asDouble(), 6);
    EXPECT_EQ(c.coluna("CODIGO_TIPO_LIGACAO").asDouble(), 4);
    EXPECT_EQ(c.coluna("CODIGO_GRUPO_TENSAO").asDouble(), 2);
}

TEST(XmlImportSaveGravacao, TheCurrentHeaderFormIsToldTheNewNote) {
    CenarioGravacao c;
    c.abreLista();
    auto f = c.pronta(Perfil::V3N);
    ASSERT_NE(c.ctx.CabecalhoNovo(), nullptr);
    EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
    const double nota = c.coluna("SEQUENCIAL_NOTA_ENTRADA").asDouble();
    EXPECT_EQ(c.ctx.CabecalhoNovo()->SequenceNotaEntradaImportacao, nota);
    EXPECT_EQ(f->SequencialNotaEntrada, nota);
    // Closed through the header while the import drove it.
    EXPECT_NE(c.coluna("SITUACAO").asString(), "A");
    EXPECT_FALSE(c.ctx.NotaComInconsistencia);
}

struct CenarioBoletim : CenarioGravacao {
    CenarioBoletim() {
        fx.row("KORVA_FIN.ESPECIE_COBRANCA", {{"ID_ESPECIE_COBRANCA", 3}, {"TIPO", "CT"}});
        fx.row("KORVA_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 40}, {"ID_ESPECIE_COBRANCA", 3}});
        fx.row("KORVA_VEN.BOLETIM_OCORRENCIA_DEV",
               {{"ID_BOLETIM_OCORRENCIA_DEV", 11}, {"SEQUENCIAL_PEDIDO", 40}, {"OPERACAO", "D"}, {"NOTA_ENTRADA", 0}});
    }
    ui::Freed<TF_Mapeamento> comBoletim() {
        auto f = pronta(Perfil::V3N);
        f->IdEntidade = 100009;
        categoria(*f, 8);
        f->solicita_boletim_ocorrencia = 1;
        data::MemTable& b = *f->RxMemoryBO;
        b.Append();
        b.FieldByName("ID_BOLETIM_OCORRENCIA_DEV").SetAsFloat(11);
        b.Post();
        return f;
    }
};

TEST(XmlImportSaveGravacao, ACardPaidReturnIsRefundedAndAFailingReportUpdateIsRevertedAndReported) {
    {
        CenarioBoletim c;
        auto f = c.comBoletim();
        if (!f->GRB_RegraFinanceira) f->GRB_RegraFinanceira = invoices::cria<ui::GroupBox>(f.get(), "GRB_RegraFinanceira", f.get());
        if (!f->cxDB_RegraFinanceira)
            f->cxDB_RegraFinanceira = invoices::cria<ui::RadioGroup>(f.get(), "cxDB_RegraFinanceira", f->GRB_RegraFinanceira);
        f->cxDB_RegraFinanceira->Items = {"Reembolso", "Compensação"};
        f->GRB_RegraFinanceira->SetVisible(true);
        EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        const double nota = c.coluna("SEQUENCIAL_NOTA_ENTRADA").asDouble();
        EXPECT_EQ(c.coluna("REGRA_FINANCEIRA_DEVOLUCAO").asString(), "R");
        EXPECT_EQ(c.s().scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV").asDouble(), nota);
        EXPECT_EQ(c.s().scalar("SELECT NOTA_ENTRADA FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV").asDouble(), 1);
        EXPECT_EQ(f->cxDB_RegraFinanceira->ItemIndex(), 0);
        EXPECT_FALSE(f->cxDB_RegraFinanceira->Enabled());
    }
    {
        CenarioBoletim c;
        auto f = c.comBoletim();
        // The report's table refuses to be tied to a note.
        ASSERT_EQ(sqlite3_exec(c.s().handle(),
                               "CREATE TRIGGER BO_FALHA BEFORE UPDATE ON \"KORVA_VEN.BOLETIM_OCORRENCIA_DEV\" "
                               "WHEN NEW.SEQUENCIAL_NOTA_ENTRADA IS NOT NULL BEGIN SELECT RAISE(ABORT, 'sem vinculo'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(c.s().handle());
        const auto r = CenarioGravacao::grava(*f);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->rfind("Erro ao importar nota 123 -  - Operação não realizada! Problemas ao adicionar o B.O.!", 0), 0u) << *r;
        EXPECT_NE(r->find("sem vinculo"), std::string::npos);
        EXPECT_EQ(c.notas(), 0);
        EXPECT_TRUE(c.s().scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV").isNull());
    }
}

TEST(XmlImportSaveGravacao, TheCattleOrdersOfTheNoteAreLinked) {
    CenarioGravacao c;
    auto f = c.pronta(Perfil::V3N);
    f->ordem_compra_animais = 1;
    for (double id : {31, 32}) {
        f->RxMemoryOcAnimais->Append();
        f->RxMemoryOcAnimais->FieldByName("ID_ORDEM_COMPRA_GADO").SetAsFloat(id);
        f->RxMemoryOcAnimais->Post();
    }
    EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
    EXPECT_EQ(c.s().scalar("SELECT SUM(ID_ORDEM_COMPRA_GADO) FROM KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO WHERE "
                           "SEQUENCIAL_NOTA_ENTRADA = :N",
                           {{"N", f->SequencialNotaEntrada}})
                  .asDouble(),
              63);
}

TEST(XmlImportSaveGravacao, TheDocumentTextIsStoredWholeInTheTransactionWhateverIsOpen) {
    const std::string texto = "<nfeProc>" + std::string(20000 - 19, 'x') + "</nfeProc>";
    ASSERT_EQ(texto.size(), 20000u);
    for (Perfil p : {Perfil::V3N, Perfil::V3}) {
        SCOPED_TRACE(xmlimport::engine::DadosPerfil(p).sigla);
        CenarioGravacao c;
        auto f = c.pronta(p);
        f->CarregaXml(texto);
        if (p == Perfil::V3) c.agente.expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk);
        EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        EXPECT_EQ(c.coluna("ARQUIVO_XML").asString(), texto);
    }
    {
        SCOPED_TRACE("a rollback stores nothing");
        CenarioGravacao c;
        auto f = c.pronta(Perfil::V3N);
        f->CarregaXml(texto);
        c.falhaEm("FALHA_XML", "BEFORE UPDATE OF ARQUIVO_XML ON \"KORVA_MAT.NOTA_ENTRADA\"", "falha do texto");
        const std::optional<std::string> r = CenarioGravacao::grava(*f);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->rfind("Erro ao importar nota 123 - ", 0), 0u) << *r;
        EXPECT_NE(r->find("falha do texto"), std::string::npos) << *r;
        EXPECT_EQ(c.notas(), 0);
    }
}

// The agent that notes whether the transaction was still open when the message came.
struct AgenteTransacao : ui::ScriptedAgent {
    db::Session* s = nullptr;
    std::vector<bool> abertas;
    int message(const ui::MessageRequest& r) override {
        abertas.push_back(s->inTransaction());
        return ui::ScriptedAgent::message(r);
    }
};

TEST(XmlImportSaveGravacao, TheFirstGenerationTellsTheUserAfterItsCommitAndCloses) {
    for (Perfil p : {Perfil::V3, Perfil::V2}) {
        CenarioGravacao c;
        AgenteTransacao agente;
        agente.s = &c.s();
        auto f = c.pronta(p);
        agente.expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk, "Informação");
        EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        EXPECT_EQ(agente.abertas, std::vector<bool>{false});
        EXPECT_TRUE(agente.done());
    }
}

double parametros(CenarioGravacao& c) {
    return c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.PARAMETRO_IMPORT_XML_CTE").asDouble();
}

TEST(XmlImportSaveGravacao, ACteTeachesOneParameterPerCategoryAndComponentInsideTheSave) {
    CenarioGravacao c;
    {
        auto f = c.pronta(Perfil::V3N, true);
        f->RxMemoryData->First();
        f->RxMemoryData->Edit();
        f->RxMemoryData->FieldByName("ProdutoPara").SetAsString("123");
        f->RxMemoryData->Post();
        EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
    }
    const auto p = xmlimport::category::BuscaParametroCte(3, "FRETE");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->codigoMaterial, "123");
    // Copied from the item row just written.
    EXPECT_EQ(p->unidade, "LT");
    EXPECT_EQ(p->cstIcms, "000");
    EXPECT_EQ(parametros(c), 1);
    {
        SCOPED_TRACE("the next CT-e of the category learns nothing more; two new components learn two rows");
        // Each component of its own material, so that each is an item of its own; the two rows of
        // the insurance make one item.
        database::FixtureImportacao(c.fx).material(124, "SEGURO", "UN");
        c.fx.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_MATERIAL", 124}});
        auto f = c.pronta(Perfil::V3N, true);
        CenarioGravacao::mapeada(*f, "123", 0, {{"ProdutoDescricao", "Pedagio"}});
        CenarioGravacao::mapeada(*f, "124", 0, {{"ProdutoDescricao", "Seguro"}});
        CenarioGravacao::mapeada(*f, "124", 0, {{"ProdutoDescricao", "SEGURO"}});
        EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        EXPECT_EQ(parametros(c), 3);
        EXPECT_TRUE(xmlimport::category::BuscaParametroCte(3, "PEDAGIO").has_value());
    }
    {
        SCOPED_TRACE("another category in the same process still learns");
        c.fx.row("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", {{"SEQUENCIAL_CATEGORIA_ENTRADA", 12}, {"DESCRICAO", "FRETES"}});
        auto f = c.pronta(Perfil::V3N, true);
        c.categoria(*f, 12);
        EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        EXPECT_TRUE(xmlimport::category::BuscaParametroCte(12, "FRETE").has_value());
        EXPECT_EQ(parametros(c), 4);
    }
}

TEST(XmlImportSaveGravacao, ARolledBackSaveLeavesNoParameterAndACallersTransactionIsCommittedNotNested) {
    {
        // The document's text, stored after the items learned their parameters, is refused.
        CenarioGravacao c;
        c.falhaEm("FALHA_XML", "BEFORE UPDATE OF ARQUIVO_XML ON \"KORVA_MAT.NOTA_ENTRADA\"", "x");
        auto f = c.pronta(Perfil::V3N, true);
        const std::optional<std::string> r = CenarioGravacao::grava(*f);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->rfind("Erro ao importar nota 123 - ", 0), 0u) << *r;
        EXPECT_EQ(parametros(c), 0);
        EXPECT_EQ(c.notas(), 0);
    }
    CenarioGravacao c;
    c.s().startTransaction();
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET DESCRICAO = 'DO CHAMADOR' WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    auto f = c.pronta(Perfil::V3N, true);
    EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
    EXPECT_FALSE(c.s().inTransaction());
    c.s().rollback();  // nothing is left to undo
    EXPECT_EQ(parametros(c), 1);
    EXPECT_EQ(c.s().scalar("SELECT DESCRICAO FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3")
                  .asString(),
              "DO CHAMADOR");
}

TEST(XmlImportSaveGravacao, TheStepListsRunTheSlotsInOrderAndTheCurrentNfe310ScreenNeedsTheList) {
    const std::vector<std::string> v3n = save::PassosGravacao(Perfil::V3N);
    auto pos = [&](const std::string& n) { return std::find(v3n.begin(), v3n.end(), n) - v3n.begin(); };
    EXPECT_LT(pos("ChecaNotasReferenciadas"), pos("IniciaTransacao"));
    EXPECT_LT(pos("GravaCabecalho"), pos(save::kPassoItens));
    EXPECT_LT(pos(save::kPassoItens), pos(save::kPassoCustos));
    EXPECT_LT(pos(save::kPassoTitulos), pos("GravaDocumentosReferenciados"));
    EXPECT_LT(pos("GravaArquivoXML"), pos("Commit"));
    EXPECT_LT(pos("Commit"), pos(save::kPassoConclusao));

    // What the steps write, in the order written: kept only when the save's transaction commits.
    CenarioGravacao c;
    c.sqlite("CREATE TABLE PASSOS (N INTEGER PRIMARY KEY AUTOINCREMENT, PASSO TEXT)");
    c.sqlite("CREATE TRIGGER P_CABECALHO AFTER INSERT ON \"KORVA_MAT.NOTA_ENTRADA\" BEGIN "
             "INSERT INTO PASSOS (PASSO) VALUES ('cabecalho'); END;");
    c.sqlite("CREATE TRIGGER P_ITENS AFTER INSERT ON \"KORVA_MAT.ITEM_ENTRADA\" BEGIN "
             "INSERT INTO PASSOS (PASSO) VALUES ('itens'); END;");
    c.sqlite("CREATE TRIGGER P_TITULOS AFTER INSERT ON \"KORVA_FIN.TITULO_PAGAR\" BEGIN "
             "INSERT INTO PASSOS (PASSO) VALUES ('titulos'); END;");
    c.sqlite("CREATE TRIGGER P_XML AFTER UPDATE OF ARQUIVO_XML ON \"KORVA_MAT.NOTA_ENTRADA\" BEGIN "
             "INSERT INTO PASSOS (PASSO) VALUES ('xml'); END;");
    auto passos = [&c] {
        std::vector<std::string> v;
        for (const auto& linha : c.s().query("SELECT PASSO FROM PASSOS ORDER BY N").rows) v.push_back(linha[0].asString());
        return v;
    };
    {
        SCOPED_TRACE("a failure of the last write undoes every step's");
        auto f = c.pronta(Perfil::V3N);
        CenarioGravacao::titulo(*f, 200);
        c.falhaEm("FALHA_XML", "BEFORE UPDATE OF ARQUIVO_XML ON \"KORVA_MAT.NOTA_ENTRADA\"");
        EXPECT_NE(CenarioGravacao::grava(*f), std::nullopt);
        EXPECT_EQ(passos(), std::vector<std::string>{});
        c.solta("FALHA_XML");
    }
    auto f = c.pronta(Perfil::V3N);
    CenarioGravacao::titulo(*f, 200);
    EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
    EXPECT_EQ(passos(), (std::vector<std::string>{"cabecalho", "itens", "titulos", "xml"}));
    EXPECT_FALSE(c.s().inTransaction());

    auto g = c.pronta(Perfil::V2N);
    EXPECT_EQ(CenarioGravacao::grava(*g), "Importação não realizada! A lista de Notas de Entrada deve estar aberta.");
}

}  // namespace
