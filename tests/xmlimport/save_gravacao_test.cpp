// What the mapping save writes: the header row, the current NF-e 4.00 screen's links, the document's
// text and the CT-e parameters, in one transaction; the step list and its slots. Each scene reads a
// supplier document (one item of material 10 worth 200.00, mapped from what earlier saves taught), the
// clerk types the entry date and the category, fills the header's boxes through their buttons and
// presses the save button.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "CenarioItens.h"
#include "xmlimport/category/Pares.h"

using namespace xmlimport_teste;
namespace save = xmlimport::save;

namespace {

// Other scenes of this program have builders of the same names.
using xmlimport_teste::item;
using xmlimport_teste::nfe;

// The NF-e number 123 of supplier 7 with one item of material 10 worth 200.00, each text of `trocas`
// replaced in it (a header element written otherwise).
std::string documento(const std::vector<std::pair<std::string, std::string>>& trocas = {},
                      const std::string& cnpj = kCnpjFornecedor, const std::vector<Dup>& dups = {}) {
    // Its totals agree with the item, so that the note has no divergence to close with.
    std::string x = nfe({item(10, "200.00")}, cnpj, dups);
    for (const auto& [de, para] : trocas) {
        const auto i = x.find(de);
        EXPECT_NE(i, std::string::npos) << de;
        if (i != std::string::npos) x.replace(i, de.size(), para);
    }
    return x;
}

// A CT-e of supplier 7 worth 200.00 with those components.
std::string conhecimento(const std::vector<Componente>& comps = {{"FRETE", "200.00"}}) { return cteCom(comps, "200.00"); }
// The carrier's next CT-e: the same services under an access key of its own (one invoice per key).
std::string proximoConhecimento(std::string xml) {
    const std::string chave = "51240344555666000172570010000007891000007895";
    for (std::size_t i; (i = xml.find(chave)) != std::string::npos;)
        xml.replace(i, chave.size(), "51240344555666000172570010000007921000007920");
    return xml;
}

// The import's look-up turn that picks the row whose first column is `codigo`.
auto escolhe(const std::string& codigo) {
    return [codigo](ui::Form& d) {
        auto& q = static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query;
        for (q.First(); !q.Eof(); q.Next())
            if (q.Fields(0).AsString() == codigo) break;
        ASSERT_FALSE(q.Eof()) << codigo;
        ui::user::press(d, "B_OK");
    };
}

struct CenarioDocumento : CenarioItens {
    CenarioDocumento() {
        for (int m : {123, 124, 125})
            fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", m}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
    }
    // A CT-e taken through the acquisition dialog whose rows the clerk maps where the category knows
    // nothing; `turno` is his once he completed them.
    void abreCteNoDialogo(Perfil p, const std::string& xml, const std::function<void(TF_Mapeamento&)>& turno,
                          double categoria = 3) {
        abreNoDialogo(
            p, xml,
            [&](TF_Mapeamento& f) {
                completa(f);
                turno(f);
            },
            categoria, true);
    }
    // The clerk types each code the screen left empty: the freight material 123, or `material` for
    // the rows given, with the codes of an interstate freight.
    static void completa(TF_Mapeamento& f, const std::vector<std::pair<int, std::string>>& materiais = {}) {
        for (auto [linha, material] : materiais) mapeia(f, linha, {{"ProdutoPara", material}});
        for (auto [campo, texto] : std::vector<std::pair<const char*, const char*>>{
                 {"ProdutoPara", "123"}, {"CfopPara", "2353"}, {"IcmsPara", "000"}, {"IpiPara", "050"}, {"CofinsPara", "50"}}) {
            const std::vector<std::string> v = coluna(f, campo);
            for (std::size_t n = 0; n < v.size(); ++n)
                if (v[n].empty()) mapeia(f, int(n + 1), {{campo, texto}});
        }
    }
};

TEST(XmlImportSaveGravacao, TheHeaderRowTakesItsColumnsFromTheDocument) {
    struct Caso {
        const char* modelo;
        const char* esperada;
        bool cte;
    };
    for (const Caso& k : std::vector<Caso>{{"55", "NFe", false}, {"57", "CTe", true}, {"65", "NF", false}}) {
        SCOPED_TRACE(k.modelo);
        CenarioDocumento c;
        // The NF-e without a discount, with other expenses and paid by its issuer (modality 1).
        const auto grava = [](TF_Mapeamento& f) { EXPECT_EQ(CenarioGravacao::grava(f), std::nullopt); };
        if (k.cte)
            c.abreCteNoDialogo(Perfil::V3N, conhecimento(), grava);
        else
            c.abreNoDialogo(Perfil::V3N,
                            documento({{"<mod>55</mod>", std::string("<mod>") + k.modelo + "</mod>"},
                                       {"<vDesc>0.00</vDesc>", ""},
                                       {"<vOutro>0.00</vOutro>", "<vOutro>1234.56</vOutro>"},
                                       {"<vNF>200.00</vNF>", "<vNF>1434.56</vNF>"},
                                       {"<modFrete>0</modFrete>", "<modFrete>1</modFrete>"}}),
                            grava);
        EXPECT_EQ(c.coluna("ESPECIE").asString(), k.esperada);
        EXPECT_EQ(c.coluna("CHAVE_ACESSO_NFE").asString(), k.cte ? "51240344555666000172570010000007891000007895"
                                                                 : "51240344555666000172550010000012341000012343");
        // A CT-e always "C".
        EXPECT_EQ(c.coluna("TIPO_FRETE").asString(), k.cte ? "C" : "F");
        EXPECT_EQ(c.coluna("DESCONTOS").asDouble(), 0);
        EXPECT_DOUBLE_EQ(c.coluna("DESPESAS_ACESSORIAS").asDouble(), k.cte ? 0 : 1234.56);
        // The CT-e's route: its start city is known, its end city is not.
        if (k.cte) EXPECT_EQ(c.coluna("ORIGEM_FRETE").asDouble(), 900);
        else EXPECT_TRUE(c.coluna("ORIGEM_FRETE").isNull());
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
    CenarioDocumento c;
    c.abreNoDialogo(Perfil::V3N, documento({{"<mod>55</mod>", "<mod>06</mod>"}}), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        EXPECT_EQ(c.coluna("TIPO_FRETE").asString(), "C");
        EXPECT_EQ(c.coluna("ID_MODELO_DOCUMENTO_EFD").asDouble(), 6);
        EXPECT_EQ(c.coluna("CODIGO_TIPO_LIGACAO").asDouble(), 4);
        EXPECT_EQ(c.coluna("CODIGO_GRUPO_TENSAO").asDouble(), 2);
    });
}

TEST(XmlImportSaveGravacao, TheCurrentHeaderFormIsToldTheNewNote) {
    CenarioDocumento c;
    c.abreLista();
    c.abreNoDialogo(Perfil::V3N, documento(), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        ASSERT_NE(c.ctx.CabecalhoNovo(), nullptr);
        EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        const double nota = c.coluna("SEQUENCIAL_NOTA_ENTRADA").asDouble();
        EXPECT_EQ(c.ctx.CabecalhoNovo()->SequenceNotaEntradaImportacao, nota);
        EXPECT_EQ(f->SequencialNotaEntrada, nota);
        // Closed through the header while the import drove it.
        EXPECT_NE(c.coluna("SITUACAO").asString(), "A");
        EXPECT_FALSE(c.ctx.NotaComInconsistencia);
    });
}

// A return of customer 9 under a category that asks for the occurrence report, the new financial rule
// of returns in force; report 11 of the customer's order 40, paid by card.
struct CenarioBoletim : CenarioDocumento {
    CenarioBoletim() {
        clienteFornecedor();
        database::FixtureImportacao(fx).categoria(14, "DEVOLUCAO COM B.O.", {{"DEVOLUCAO", 1}, {"SOLICITAR_BOLETIM_OCORRENCIA", 1}});
        fx.config({{"INICIO_NOVA_DEV_FINANCEIRA", db::Value::dateTime(kHoje - 30)}});
        fx.row("KORVA_FIN.ESPECIE_COBRANCA", {{"ID_ESPECIE_COBRANCA", 3}, {"TIPO", "CT"}});
        fx.row("KORVA_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 40}, {"ID_ESPECIE_COBRANCA", 3}});
        fx.row("KORVA_VEN.BOLETIM_OCORRENCIA_DEV",
               {{"ID_BOLETIM_OCORRENCIA_DEV", 11}, {"SEQUENCIAL_PEDIDO", 40}, {"OPERACAO", "D"}, {"NOTA_ENTRADA", 0},
                {"CODIGO_CLIENTE", 9}, {"CODIGO_EMPRESA", 1}, {"DATA", db::Value::dateTime(kHoje)}});
        fx.row("KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM", {{"ID_BOLETIM_OCORRENCIA_DEV", 11}, {"QUANTIDADE", 1}});
    }
    // The customer's document under category 14, its report picked with the box's button; `turno` is
    // the clerk's from there.
    void comBoletim(const std::function<void(TF_Mapeamento&)>& turno) {
        abreNoDialogo(
            Perfil::V3N, documento({}, "99888777000166"),
            [&](TF_Mapeamento& f) {
                mapeiaTudo(f, 1, "10");
                agente.expectForm("TF_PesquisaGlobal5", escolhe("11"));
                ui::user::press(f, "btnAdicionaBO");
                EXPECT_TRUE(agente.done());
                EXPECT_TRUE(f.cxDB_RegraFinanceira->Visible());
                turno(f);
            },
            14);
    }
};

TEST(XmlImportSaveGravacao, ACardPaidReturnIsRefundedAndAFailingReportUpdateIsRevertedAndReported) {
    {
        CenarioBoletim c;
        c.comBoletim([&](TF_Mapeamento& f) {
            EXPECT_EQ(CenarioGravacao::grava(f), std::nullopt);
            const double nota = c.coluna("SEQUENCIAL_NOTA_ENTRADA").asDouble();
            EXPECT_EQ(c.coluna("REGRA_FINANCEIRA_DEVOLUCAO").asString(), "R");
            EXPECT_EQ(c.s().scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV").asDouble(), nota);
            EXPECT_EQ(c.s().scalar("SELECT NOTA_ENTRADA FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV").asDouble(), 1);
            EXPECT_EQ(f.cxDB_RegraFinanceira->ItemIndex(), 0);
            EXPECT_FALSE(f.cxDB_RegraFinanceira->Enabled());
        });
    }
    {
        CenarioBoletim c;
        c.comBoletim([&](TF_Mapeamento& tela) {
        TF_Mapeamento* f = &tela;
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
        });
    }
}

TEST(XmlImportSaveGravacao, TheCattleOrdersOfTheNoteAreLinked) {
    CenarioDocumento c;
    database::FixtureImportacao(c.fx).categoria(15, "COMPRA DE GADO", {{"EXIGE_ORDEM_COMPRA_ANIMAIS", 1}});
    c.fx.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 800}, {"NOME", "JOAO PECUARISTA"}, {"RAZAO_SOCIAL", "JOAO"}});
    c.fx.row("KORVA_PEC.PECUARISTA", {{"ID_PECUARISTA", 3}, {"ID_ENTIDADE", 800}});
    c.fx.row("KORVA_PEC.PROPRIEDADE_RURAL", {{"ID_PROPRIEDADE_RURAL", 1}, {"DESCRICAO", "FAZENDA BOA VISTA"}, {"ID_ENTIDADE", 800}});
    for (int id : {31, 32})
        c.fx.row("KORVA_PEC.ORDEM_COMPRA_GADO", {{"ID_ORDEM_COMPRA_GADO", id}, {"VALOR_TOTAL", 100},
                                                {"ID_PROPRIEDADE_RURAL", 1}, {"DATA_EMISSAO", db::Value::dateTime(kHoje)}});
    c.abreNoDialogo(Perfil::V3N, documento(), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        CenarioDocumento::mapeiaTudo(*f, 1, "10");
        for (const char* id : {"31", "32"}) {
            c.agente.expectForm("TF_PesquisaGlobal5", escolhe(id));
            ui::user::press(*f, "btnAdicionaOcAnimais");
        }
        EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        EXPECT_EQ(c.s().scalar("SELECT SUM(ID_ORDEM_COMPRA_GADO) FROM KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO WHERE "
                               "SEQUENCIAL_NOTA_ENTRADA = :N",
                               {{"N", f->SequencialNotaEntrada}})
                      .asDouble(),
                  63);
    }, 15);
}

TEST(XmlImportSaveGravacao, TheDocumentTextIsStoredWholeInTheTransactionWhateverIsOpen) {
    // The document padded to 20,000 characters by a comment of its own, each node on its line as the
    // document writes its text.
    std::string texto = documento() + "\n";
    const std::string::size_type fimDeclaracao = texto.find("?>\n") + 3;
    texto.insert(fimDeclaracao, "<!--" + std::string(20000 - texto.size() - 8, 'x') + "-->\n");
    ASSERT_EQ(texto.size(), 20000u);
    for (Perfil p : {Perfil::V3N, Perfil::V3}) {
        SCOPED_TRACE(xmlimport::engine::DadosPerfil(p).sigla);
        CenarioDocumento c;
        c.abreNoDialogo(p, texto, [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
            EXPECT_EQ(c.coluna("ARQUIVO_XML").asString(), texto);
        });
    }
    {
        SCOPED_TRACE("a rollback stores nothing");
        CenarioDocumento c;
        c.abreNoDialogo(Perfil::V3N, texto, [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.falhaEm("FALHA_XML", "BEFORE UPDATE OF ARQUIVO_XML ON \"KORVA_MAT.NOTA_ENTRADA\"", "falha do texto");
            const std::optional<std::string> r = CenarioGravacao::grava(*f);
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->rfind("Erro ao importar nota 123 - ", 0), 0u) << *r;
            EXPECT_NE(r->find("falha do texto"), std::string::npos) << *r;
            EXPECT_EQ(c.notas(), 0);
        });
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
        SCOPED_TRACE(xmlimport::engine::DadosPerfil(p).sigla);
        CenarioDocumento c;
        AgenteTransacao agente;
        agente.s = &c.s();
        c.abreNoDialogo(
            p, documento(), [&](TF_Mapeamento& f) { EXPECT_EQ(CenarioGravacao::grava(f), std::nullopt); }, 3, false, false,
            &agente);
        // The dialog's notice before the screen, then the success box, after the commit.
        EXPECT_EQ(agente.abertas, (std::vector<bool>{false, false}));
        EXPECT_TRUE(agente.done());
    }
}

double parametros(CenarioGravacao& c) {
    return c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.PARAMETRO_IMPORT_XML_CTE").asDouble();
}

TEST(XmlImportSaveGravacao, ACteTeachesOneParameterPerCategoryAndComponentInsideTheSave) {
    CenarioDocumento c;
    {
        c.abreCteNoDialogo(Perfil::V3N, conhecimento(), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        });
    }
    const auto p = xmlimport::category::BuscaParametroCte(3, "FRETE");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->codigoMaterial, "123");
    // Copied from the item row just written.
    EXPECT_EQ(p->unidade, "UN");
    EXPECT_EQ(p->cstIcms, "000");
    EXPECT_EQ(parametros(c), 1);
    {
        SCOPED_TRACE("the next CT-e of the category learns nothing more; two new components learn two rows");
        // The first generation reads each component as a row: the freight comes mapped from what
        // the category learned; each other component of its own material, so that each is an item
        // of its own; the two rows of the insurance make one item.
        database::FixtureImportacao(c.fx).material(124, "SEGURO", "UN").material(125, "PEDAGIO", "UN");
        for (int m : {124, 125}) c.fx.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_MATERIAL", m}});
        c.abreNoDialogo(Perfil::V3, pagoPelaEmpresa(conhecimento({{"FRETE", "100.00"}, {"Pedagio", "50.00"}, {"Seguro", "25.00"}, {"SEGURO", "25.00"}})), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            ASSERT_EQ(f->RxMemoryData->RecordCount(), 4);
            CenarioDocumento::completa(*f, {{2, "125"}, {3, "124"}, {4, "124"}});
            EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
            EXPECT_EQ(parametros(c), 3);
            EXPECT_TRUE(xmlimport::category::BuscaParametroCte(3, "PEDAGIO").has_value());
        }, 3, true);
    }
    {
        SCOPED_TRACE("another category in the same process still learns");
        c.fx.row("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", {{"SEQUENCIAL_CATEGORIA_ENTRADA", 12}, {"DESCRICAO", "FRETES"}});
        c.abreCteNoDialogo(Perfil::V3N, proximoConhecimento(conhecimento()), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
            EXPECT_TRUE(xmlimport::category::BuscaParametroCte(12, "FRETE").has_value());
            EXPECT_EQ(parametros(c), 4);
        }, 12);
    }
}

TEST(XmlImportSaveGravacao, ARolledBackSaveLeavesNoParameterAndACallersTransactionIsCommittedNotNested) {
    {
        // The document's text, stored after the items learned their parameters, is refused.
        CenarioDocumento c;
        c.falhaEm("FALHA_XML", "BEFORE UPDATE OF ARQUIVO_XML ON \"KORVA_MAT.NOTA_ENTRADA\"", "x");
        c.abreCteNoDialogo(Perfil::V3N, conhecimento(), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            const std::optional<std::string> r = CenarioGravacao::grava(*f);
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->rfind("Erro ao importar nota 789 - ", 0), 0u) << *r;
            EXPECT_EQ(parametros(c), 0);
            EXPECT_EQ(c.notas(), 0);
        });
    }
    CenarioDocumento c;
    c.s().startTransaction();
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET DESCRICAO = 'DO CHAMADOR' WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    c.abreCteNoDialogo(Perfil::V3N, conhecimento(), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        EXPECT_FALSE(c.s().inTransaction());
        c.s().rollback();  // nothing is left to undo
        EXPECT_EQ(parametros(c), 1);
        EXPECT_EQ(c.s().scalar("SELECT DESCRICAO FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3")
                      .asString(),
                  "DO CHAMADOR");
    });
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
    // One invoice per document: looked for before the transaction and again, under the invoice
    // table's lock, before the header row; the entry-tax rows are the transaction's last write.
    EXPECT_LT(pos("ChecaNotasReferenciadas"), pos("ChecaNotaExistente"));
    EXPECT_EQ(pos("ChecaNotaExistente") + 1, pos("IniciaTransacao"));
    EXPECT_EQ(pos("TravaNotaExistente") + 1, pos("GravaCabecalho"));
    EXPECT_EQ(pos("GeraTributacao") + 1, pos("Commit"));

    // What the steps write, in the order written: kept only when the save's transaction commits.
    CenarioDocumento c;
    // The document's one instalment is the title.
    const std::string comTitulo = documento({}, kCnpjFornecedor, {{"001", "2025-12-20", "200.00"}});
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
        c.abreNoDialogo(Perfil::V3N, comTitulo, [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.falhaEm("FALHA_XML", "BEFORE UPDATE OF ARQUIVO_XML ON \"KORVA_MAT.NOTA_ENTRADA\"");
            EXPECT_NE(CenarioGravacao::grava(*f), std::nullopt);
            EXPECT_EQ(passos(), std::vector<std::string>{});
            c.solta("FALHA_XML");
        });
    }
    c.abreNoDialogo(Perfil::V3N, comTitulo, [&](TF_Mapeamento& f) { EXPECT_EQ(CenarioGravacao::grava(f), std::nullopt); });
    EXPECT_EQ(passos(), (std::vector<std::string>{"cabecalho", "itens", "titulos", "xml"}));
    EXPECT_FALSE(c.s().inTransaction());

    c.abreNoDialogo(
        Perfil::V2N, proximoDocumento(documento()),
        [&](TF_Mapeamento& g) {
            EXPECT_EQ(CenarioGravacao::grava(g), "Importação não realizada! A lista de Notas de Entrada deve estar aberta.");
        },
        3, false, true);
}

}  // namespace
