// The manager's other entry points and tabs over the real schema: the notes of shipments (with their
// redeliveries and the trip of the first shipment), of a cattle purchase order, the CT-e, trip,
// NFS-e and MDF-e grids, the tab connections, the undo-invoicing check, the EPEC alert, the CT-e
// mode of the server, the printer list and the stores of a note's mode and a coupon's model.
#include <algorithm>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "database/Fixture.h"
#include "platform/sys/Clock.h"
#include "edoc/manager/Ganchos.h"
#include "edoc/nfe/PassosNFe.h"
#include "edoc/print/MontagemImpressao.h"
#include "edoc/tx2/ServicosTX2.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "shell/ConexaoFireDAC.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/edoc/cte_Cenario.h"
#include "tests/edoc/nfe_Cenario.h"

using namespace edoctest;
using edoc::manager::TF_eDoc;

namespace {

// Shared ground of the tests below: the database scenario, a scripted server acting as company 1's
// manager, and one form at a time in `f`. A test writes its rows, fills a selection key with
// `chave`, queues the boxes and forms it expects on the agent, and only then calls the form's
// entry point, because the form is modal and the queued steps run inside that call.
struct Abas : ::testing::Test {
    CenarioEdoc c;
    FakeDocServer manager;
    database::Fixture dados{c.s()};

    void SetUp() override {
        net::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.timeoutMs = 5000;
        // The options belong to the form's class, not to one form, so they must be set before a
        // form is used and would carry over to later tests if TearDown did not take them back.
        TF_eDoc::defineOpcoesHttp(o);
        c.empresa(1, manager);
        dados.row("KORVA_VEN.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"UTILIZA_NFE", 1}});
        // Taken 400 days ahead of the database's own clock, so the certificate is unexpired
        // whatever the day the tests run.
        const std::string validade =
            c.s().scalar("SELECT TO_CHAR(SYSDATE + 400, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL").asString();
        // One path answers two questions: a query naming GETVENCIMENTOCERTIFICADO gets the expiry
        // date, the rest get the mode. `validade` is captured by value because the handler is
        // called long after SetUp has returned.
        for (const char* tipo : {"nfe", "mdfe", "cte", "nfse"})
            manager.handle("GET", std::string("/ManagerAPIWeb/") + tipo + "/modo", [validade](const RequisicaoDoc& r) {
                zvtest::Reply rep;
                rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? validade : "NORMAL";
                return rep;
            });
    }
    void TearDown() override {
        TF_eDoc::defineOpcoesHttp(std::nullopt);
        // The hooks are reached through a reference that outlives the test; resetting them keeps
        // what one test installed from answering in the next.
        edoc::manager::ganchos() = {};
    }

    // The new form is built before the old one in `f` is let go, as the argument is evaluated
    // ahead of the reset. A reference returned earlier is dead after the next call, so a test that
    // needs the same form twice keeps the reference and does not call this again.
    TF_eDoc& form() {
        f.reset(ui::createForm<TF_eDoc>(nullptr));
        return *f;
    }
    // Writes a note of company 1, series 1, worth 1500.25. `situacao` is the stored letter, which
    // the grids turn into a tick: the tests below expect "D" and "P" ticked and "A" not. A
    // `sequencial` of 0 is stored as NULL, so 0 can't be used as a real sequence.
    void nota(int id, const std::string& situacao, int numero, const std::string& origem = "F", int sequencial = 0) {
        dados.row("KORVA_NFE.NOTA_FISCAL", {{"ID_NOTA_FISCAL", id},
                                            {"CODIGO_EMPRESA", 1},
                                            {"EMITENTE", 0},
                                            {"SITUACAO", situacao},
                                            {"FORMA_EMISSAO", 1},
                                            {"NUMERO_DOCUMENTO", numero},
                                            {"SERIE", 1},
                                            {"TIPO_DOCUMENTO", 1},
                                            {"VALOR_TOTAL", 1500.25},
                                            {"ORIGEM", origem},
                                            {"SEQUENCIAL_NOTA", sequencial ? db::Value(sequencial) : db::Value()}});
    }
    // An order of a shipment and the exit note that invoiced it.
    void pedido(int pedido, int romaneio, int idNota, int saida) {
        // The order's number repeats its sequence. The order names its shipment and the exit note
        // names both the order and the electronic note, so a shipment reaches its notes in two
        // steps: shipment, order, exit note.
        dados.row("KORVA_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", pedido},
                                       {"NUMERO_PEDIDO", pedido},
                                       {"CODIGO_EMPRESA", 1},
                                       {"SEQUENCIAL_ROMANEIO", romaneio}});
        dados.row("KORVA_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", saida},
                                           {"ID_NOTA_FISCAL", idNota},
                                           {"SEQUENCIAL_PEDIDO", pedido},
                                           {"PESO_BRUTO", 1234.5}});
    }
    // The return's state sits in the delivery control, while the second row ties order and control
    // to the shipment that carries the goods again. "F" is a closed return and "A" an open one.
    // The order keeps its first shipment in its own row.
    void reentrega(int romaneio, int pedido, int controle, const std::string& situacao) {
        dados.row("KORVA_VEN.CONTROLE_ENTREGA",
                  {{"SEQUENCIAL_CONTROLE_ENTREGA", controle}, {"SEQUENCIAL_PEDIDO", pedido}, {"SITUACAO", situacao}});
        dados.row("KORVA_VEN.ROMANEIO_REENTREGA", {{"SEQUENCIAL_ROMANEIO", romaneio},
                                                   {"SEQUENCIAL_PEDIDO", pedido},
                                                   {"SEQUENCIAL_CONTROLE_ENTREGA", controle}});
    }
    // The CNPJ is stored as given, punctuation included, which lets the tests check that the form
    // strips it before use.
    void entidade(int id, const std::string& cnpj) {
        dados.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", id}, {"CPF_CNPJ", cnpj}, {"NOME", "EMITENTE " + cnpj}});
    }
    // By default the CT-e is closed and has neither category nor trip order: a `categoria` of 0
    // and an empty `viagemPedido` are stored as NULL. TIPO_CTE is fixed at 1, which the grid test
    // reads back as "Complemento de Valores".
    void cte(int id, int numero, const std::string& situacao, int emitente, std::optional<int> viagemPedido = {},
             int fechado = 1, int categoria = 0) {
        dados.row("KORVA_FIS.CTE", {{"ID_CTE", id},
                                    {"CODIGO_EMPRESA", 1},
                                    {"NUMERO_DOCUMENTO", numero},
                                    {"SERIE", "1"},
                                    {"ESPECIE", "CTe"},
                                    {"SITUACAO", situacao},
                                    {"FORMA_EMISSAO", 1},
                                    {"FECHADO", fechado},
                                    {"EMITENTE_ID_ENTIDADE", emitente},
                                    {"TIPO_CTE", 1},
                                    {"ID_CATEGORIA_CTE", categoria ? db::Value(categoria) : db::Value()},
                                    {"ID_CTE_VIAGEM_PEDIDO", viagemPedido ? db::Value(*viagemPedido) : db::Value()}});
    }
    // Replaces the key's contents, since the old ids are cleared first. An empty list therefore
    // just empties the key, as the MDF-e undo test does with key 1.
    void chave(int chave, const std::vector<int>& ids) {
        shell::LimpaClausulaIn(chave);
        for (int id : ids) shell::InsereClausulaIn(chave, data::Variant(double(id)));
    }
    // Counts what is left under a key, to tell whether an entry point emptied it.
    long long linhasDaChave(int chave) {
        return c.s().scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = :C", {{"C", chave}}).asInt();
    }
    // Rewinds before and after the walk, so a FieldByName that follows a call to this reads the
    // first row, wherever the cursor was. A test that wants another row has to move there after
    // its last call.
    std::vector<std::string> coluna(data::Query& q, const char* campo) {
        std::vector<std::string> out;
        for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName(campo).AsString());
        q.First();
        return out;
    }
    // The clerk's ticks in the shipment grid's "Sel" boxes leave marked only the notes of those numbers.
    void marcaRomaneio(TF_eDoc& m, const std::vector<int>& numeros) {
        // The rows to click are gathered in a first pass and clicked in a second, so the clicks
        // can't disturb the cursor that is walking the grid. Row numbers start at 1.
        std::vector<int> linhas;
        int linha = 1;
        for (m.Q_Romaneio.First(); !m.Q_Romaneio.Eof(); m.Q_Romaneio.Next(), ++linha) {
            const int n = int(m.Q_Romaneio.FieldByName("NUMERO_DOCUMENTO").AsInteger());
            const bool quer = std::find(numeros.begin(), numeros.end(), n) != numeros.end();
            // A click flips a tick, so only rows whose tick differs from the wanted one are taken.
            // With 1, 3 and 4 ticked, asking for {1, 2} clicks the rows of 2, 3 and 4 and leaves 1
            // alone.
            if (quer != (m.Q_Romaneio.FieldByName("SEL").AsInteger() == 1)) linhas.push_back(linha);
        }
        for (int l : linhas) ui::user::check(m, "DBTVRomaneio", l, "Sel");
    }
    // The Cookie of every request to the server under `prefixo` since the last clearing.
    std::vector<std::string> cookies(const std::string& prefixo) {
        std::vector<std::string> r;
        // A backward search limited to position 0 is a test for a prefix; a path holding the text
        // further on does not count.
        for (const RequisicaoDoc& q : manager.requests())
            if (q.path.rfind(prefixo, 0) == 0) r.push_back(q.header("Cookie"));
        return r;
    }
    // Queues the answer to a warning box, so it has to come before the action that raises the box.
    void espera(const std::string& texto) { c.agente.expectMessage(ui::mtWarning, texto, {ui::mrOk}, ui::mrOk); }
    // Checks that the script queued so far was played out, and prints the agent's failures if not.
    // Called in the middle of a turn, it separates one step's boxes from the next one's.
    void confere() { EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()); }

    // Declared last and so destroyed first: the form goes while the database, the server and the
    // agent it was built on are still there.
    ui::Freed<TF_eDoc> f;
};

// Shipments 10 and 11 are asked for. Notes 1 to 3 are theirs by order, note 4 comes in by a closed
// redelivery, and notes 5 and 6 must stay out, the one for an open return and the other for its
// unlisted shipment. The same opening also has to find the trip of shipment 10 and empty key 14 at
// the end.
TEST_F(Abas, ShipmentsListTheirNotesAndClosedRedeliveriesThenEmptyTheirKey) {
    // The arguments are order, shipment, note id and exit note: order 100 of shipment 10 was
    // invoiced by exit note 1001, whose electronic note is 1. The note's printed number, 5 here,
    // is a separate value, and it is the one the grid assertions compare.
    pedido(100, 10, 1, 1001);
    nota(1, "D", 5);
    pedido(101, 10, 2, 1011);
    nota(2, "A", 3);
    pedido(110, 11, 3, 1101);
    nota(3, "P", 9);
    pedido(200, 5, 4, 2001);  // shipped before, carried again by shipment 11 after a closed return
    nota(4, "A", 7);
    reentrega(11, 200, 1, "F");
    pedido(201, 6, 5, 2011);  // its return is still open: not listed
    nota(5, "A", 8);
    reentrega(10, 201, 2, "A");
    pedido(120, 12, 6, 1201);  // a shipment the caller did not list
    nota(6, "D", 1);
    // The first shipment's notes travel on trip 77 with a CT-e of their own.
    entidade(1, "98.765.432/0001-10");
    // Exit note 1011 belongs to order 101 of shipment 10, so this row is what leads from the
    // shipment to trip 77. CT-e 900 then points at row 50, not at the trip itself.
    dados.row("KORVA_FIS.CTE_VIAGEM_PEDIDO", {{"ID_CTE_VIAGEM_PEDIDO", 50}, {"ID_CTE_VIAGEM", 77}, {"SEQUENCIAL_NOTA_SAIDA", 1011}});
    cte(900, 44, "D", 1, 50);
    chave(14, {10, 11});

    // Queued before gerenciarRomaneio is called below; the body runs while that call is still on
    // the stack, with the form open, and the call returns only after Close.
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        auto& m = dynamic_cast<TF_eDoc&>(tela);
        EXPECT_EQ(m.PageControl1->ActivePage(), m.TabSheetRomaneio);
        EXPECT_FALSE(m.TabSheetNFe->TabVisible);
        EXPECT_FALSE(m.TabSheetOrdemCompra->TabVisible);
        EXPECT_EQ(m.Height, 600);
        EXPECT_TRUE(m.Panel4->Visible());
        EXPECT_TRUE(m.btnExportaRomaneioExcel->Visible());
        // Shipment 10 gives 3 and 5, shipment 11 gives 7 and 9. Number 7 was first shipped with
        // shipment 5 and is listed here under 11, the one that carries it again. Numbers 8 and 1
        // are absent.
        EXPECT_EQ(coluna(m.Q_Romaneio, "NUMERO_DOCUMENTO"), (std::vector<std::string>{"3", "5", "7", "9"}));
        // The opening ticks follow the notes' states in the same order: 3 is "A", 5 is "D", 7 is
        // "A" and 9 is "P", which gives 0, 1, 0, 1.
        EXPECT_EQ(coluna(m.Q_Romaneio, "SEL"), (std::vector<std::string>{"0", "1", "0", "1"}));
        EXPECT_EQ(coluna(m.Q_Romaneio, "REENTREGA"), (std::vector<std::string>{"Não", "Não", "Sim", "Não"}));
        EXPECT_EQ(coluna(m.Q_Romaneio, "SEQUENCIAL_ROMANEIO"), (std::vector<std::string>{"10", "10", "11", "11"}));
        // Read on the first row, to which `coluna` has returned, and that row is itself no
        // redelivery.
        EXPECT_EQ(m.Q_Romaneio.FieldByName("QTDE_REENTREGA").AsInteger(), 1);
        // The 1234.5 written by `pedido`, shown with a point for thousands, a comma for decimals
        // and three places.
        EXPECT_EQ(m.Q_Romaneio.FieldByName("PESO_BRUTO").DisplayText(), "1.234,500");
        // The trip of the first shipment.
        EXPECT_TRUE(m.TabSheetViagem->TabVisible);
        EXPECT_EQ(m.v_id_viagem_romaneio, 77);
        EXPECT_EQ(m.v_sequencial_romaneio_viagem, 10);
        EXPECT_EQ(coluna(m.Q_Viagem, "ID_CTE"), (std::vector<std::string>{"900"}));
        EXPECT_EQ(m.Q_Viagem.FieldByName("SITUACAO").AsString(), "DIGITAÇÃO");
        EXPECT_EQ(m.Q_Viagem.FieldByName("CNPJ").AsString(), "98765432000110");
        // The key still holds its two shipments while the form is open; it reads 0 only after the
        // entry point returns.
        EXPECT_EQ(linhasDaChave(14), 2);
        // Going to the trip tab reads the shipment's CT-e again and connects as their issuer.
        m.Q_Viagem.Close();
        ui::user::tab(m, "TabSheetViagem");
        EXPECT_EQ(coluna(m.Q_Viagem, "ID_CTE"), (std::vector<std::string>{"900"}));
        EXPECT_EQ(m.LblDanfeDacte->Caption(), "DACTE");
        tela.Close();
    });
    form().gerenciarRomaneio();
    confere();
    EXPECT_EQ(linhasDaChave(14), 0);

    // No note to manage: the warning, and the key is emptied all the same.
    chave(14, {99});
    // Shipment 99 has no orders. Only a warning is queued, no form, so this path has to end
    // without showing the manager.
    espera("Nenhum documento eletrônico (Próprio) a ser gerenciado");
    form().gerenciarRomaneio();
    confere();
    EXPECT_EQ(linhasDaChave(14), 0);
}

TEST_F(Abas, ACattleOrderListsItsSettlementReturnAndComplementNotes) {
    // Order 40 reaches its notes in three ways. The settlement names an entry note, 500, matched
    // to a note by sequence and origin "FE"; the return and the complement name the note id
    // directly.
    dados.row("KORVA_PEC.ACERTO", {{"ID_ACERTO", 1}, {"ID_ORDEM_COMPRA_GADO", 40}});
    dados.row("KORVA_PEC.ACERTO_NOTA_FISCAL", {{"ID_ACERTO", 1}, {"SEQUENCIAL_NOTA_ENTRADA", 500}});
    nota(21, "A", 30, "FE", 500);
    nota(24, "A", 31, "F", 500);  // the same key of another origin is no settlement note
    dados.row("KORVA_PEC.DEVOLUCAO_ORDEM_COMPRA_GADO", {{"ID_ORDEM_COMPRA_GADO", 40}, {"ID_NOTA_FISCAL", 22}});
    nota(22, "D", 20);
    dados.row("KORVA_PEC.COMPLEMENTO_ACERTO", {{"ID_ACERTO", 1}, {"ID_NOTA_FISCAL", 23}});
    nota(23, "P", 25);
    // The area's own rules answer: the order's slaughter settlement is closed in SIGSIF and the company
    // takes ICMS collection guides, of which the order has one.
    AreaEdoc area;
    // The slaughter lot is dated day 46000 and the SIGSIF record 46000.4, which is 09:36 of the
    // same day: the two dates differ in time of day only, and the check is still expected to come
    // out true.
    dados.row("KORVA_PEC.LOTE_ABATE", {{"ID_LOTE_ABATE", 7}, {"DATA", db::Value::dateTime(46000)}});
    dados.row("KORVA_PEC.ACERTO_LOTE", {{"ID_ACERTO", 1}, {"ID_LOTE_ABATE", 7}});
    dados.row("KORVA_PCP.SIGSIF_APURACAO_ABATE",
              {{"ID_SIGSIF_APURACAO_ABATE", 3}, {"DATA_ABATE", db::Value::dateTime(46000.4)},
               {"DATA_FECHAMENTO", db::Value::dateTime(46001)}, {"SITUACAO", "F"}});
    dados.row("KORVA_PCP.SIGSIF_APURACAO_ABATE_LOTE",
              {{"ID_SIGSIF_APURACAO_ABATE_LOTE", 1}, {"ID_SIGSIF_APURACAO_ABATE", 3}, {"ID_LOTE_ABATE", 7}});
    dados.row("KORVA_PEC.PARAMETRO_ORDEM_COMPRA_GADO", {{"CODIGO_EMPRESA", 1}, {"INFORMAR_GUIA_RECOLHIMENTO", 1}});
    dados.row("KORVA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS", {{"ID_ORDEM_COMPRA_GADO", 40}, {"NUMERO_GUIA", "G-1"}});

    // Kept in a reference, as the same form is read again after its modal turn; it stays alive in
    // `f` though it has been closed.
    TF_eDoc& m = form();
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        EXPECT_EQ(m.PageControl1->ActivePage(), m.TabSheetOrdemCompra);
        EXPECT_FALSE(m.TabSheetRomaneio->TabVisible);
        EXPECT_FALSE(m.btnComprovante->Visible());
        EXPECT_FALSE(m.DBTVOrdemCompra->Columns[1].Visible);
        // Sorted by number, not by kind of link: 20 is the return, 25 the complement and 30 the
        // settlement. Number 31, which has sequence 500 but origin "F", is not listed.
        EXPECT_EQ(coluna(m.Q_OrdemCompra, "NUMERO_DOCUMENTO"), (std::vector<std::string>{"20", "25", "30"}));
        EXPECT_EQ(coluna(m.Q_OrdemCompra, "VINCULO"),
                  (std::vector<std::string>{"Devolução", "Complemento", "Acerto"}));
        // In that order the states are "D", "P" and "A", hence two ticks and a blank.
        EXPECT_EQ(coluna(m.Q_OrdemCompra, "SEL"), (std::vector<std::string>{"1", "1", "0"}));
        EXPECT_EQ(m.Q_OrdemCompra.FieldByName("VALOR_TOTAL").DisplayText(), "1.500,25");
        EXPECT_TRUE(m.V_ValidaSigSifApuracaoFechamentoAbate);
        EXPECT_TRUE(m.V_ExistGuiaRecolhimento);
        tela.Close();
    });
    m.gerenciarOrdemCompra(40);
    confere();
    // Both flags were true inside the form and are false once the call returns, so they hold for
    // one opening only and can't be read afterwards.
    EXPECT_FALSE(m.V_ValidaSigSifApuracaoFechamentoAbate);
    EXPECT_FALSE(m.V_ExistGuiaRecolhimento);
    // Looks through the whole record of requests, as the position of the certificate question
    // among them is not what is being checked.
    bool pediuCertificado = false;
    for (const RequisicaoDoc& r : manager.requests())
        pediuCertificado |= r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos;
    EXPECT_TRUE(pediuCertificado);

    // No row links order 41 to a note, so the entry point warns and opens nothing.
    espera("Nenhum documento eletrônico (Próprio) a ser gerenciado");
    form().gerenciarOrdemCompra(41);
    confere();
}

TEST_F(Abas, TheCTeGridListsClosedCTeWithTheirFirstInsurance) {
    entidade(1, "98.765.432/0001-10");
    dados.row("KORVA_FIS.CATEGORIA_CTE",
              {{"ID_CATEGORIA_CTE", 3}, {"DOCUMENTO_EMITIDO_FORA_SISTEMA", 1}, {"DOCUMENTO_MANUAL", 1}});
    // The last two arguments are closed and category: this CT-e is closed and of category 3, whose
    // two flags are set. Its state is "D", which would otherwise be ticked, so the category is
    // what leaves it blank.
    cte(1, 11, "D", 1, {}, 1, 3);  // a manual document: listed, not marked
    cte(2, 12, "P", 1);
    cte(3, 13, "D", 1, {}, 0);  // not closed
    c.s().execute("UPDATE KORVA_FIS.CTE SET VALOR_PRESTACAO_SERVICO_TOTAL = 10, NUMERO_PROTOCOLO = '135',"
                  " DATA_AUTORIZACAO = TO_DATE('02/03/2026 10:11:12', 'DD/MM/YYYY HH24:MI:SS') WHERE ID_CTE = 2");
    // The three insurances are inserted with the highest id first. The grid is expected to show
    // "AV7", the row of lowest id, so neither insertion order nor a repeated CT-e line may come
    // out of the join.
    for (auto [id, resp, numero, sit] : std::vector<std::tuple<int, int, const char*, const char*>>{
             {9, 1, "AV9", "A"}, {8, 4, "AV8", "P"}, {7, 4, "AV7", "A"}})
        dados.row("KORVA_FIS.CTE_SEGURO", {{"ID_CTE_SEGURO", id},
                                           {"ID_CTE", 2},
                                           {"RESPONSAVEL", resp},
                                           {"NUMERO_AVERBACAO", numero},
                                           {"SITUACAO_AVERBACAO", sit}});
    chave(15, {1, 2, 3});
    turnoNoGerenciador(
        c.agente,
        [&](TF_eDoc& m) {
            EXPECT_EQ(coluna(m.Q_Cte, "ID_CTE"), (std::vector<std::string>{"1", "2"}));
            EXPECT_EQ(coluna(m.Q_Cte, "SEL"), (std::vector<std::string>{"0", "1"}));
            // In this grid the column named after the fiscal note carries the CT-e's own id, 1 and
            // 2.
            EXPECT_EQ(coluna(m.Q_Cte, "ID_NOTA_FISCAL"), (std::vector<std::string>{"1", "2"}));
            EXPECT_EQ(coluna(m.Q_Cte, "NUMERO_AVERBACAO"), (std::vector<std::string>{"", "AV7"}));
            EXPECT_EQ(coluna(m.Q_Cte, "SITUACAO_AVERBACAO"), (std::vector<std::string>{"", "Aut"}));
            // The `coluna` calls left the cursor on CT-e 1; the values below were written for CT-e
            // 2, the last row.
            m.Q_Cte.Last();
            EXPECT_EQ(m.Q_Cte.FieldByName("SITUACAO").AsString(), "P");
            EXPECT_EQ(m.Q_Cte.FieldByName("SITUACAO_NOTA").AsString(), "EM PROCESSAMENTO");
            EXPECT_EQ(m.Q_Cte.FieldByName("DESCRICAO_TIPO_CTE").AsString(), "Complemento de Valores");
            // Protocol and authorisation time, written apart in the update above, come back as one
            // text joined by " - ".
            EXPECT_EQ(m.Q_Cte.FieldByName("PROTOCOLO").AsString(), "135 - 02/03/2026 10:11:12");
            // Two fields with nearly the same name: this one reads 0, while the 10 stored above
            // appears only in the one checked next. They can't be swapped for one another.
            EXPECT_EQ(m.Q_Cte.FieldByName("VALOR_PREST_SERVICO_TOTAL").AsFloat(), 0);
            EXPECT_EQ(m.Q_Cte.FieldByName("VALOR_PRESTACAO_SERVICO_TOTAL").DisplayText(), "10,00");
            EXPECT_EQ(m.Q_Cte.FieldByName("CTE_IMPORTADO_TERCEIRO").AsInteger(), 0);
        },
        [&] { form().gerenciarCTe(); });
    confere();
}

TEST_F(Abas, ATripListsTheCTeOfItsOrdersOrNamedByItFromItsOwnIssuer) {
    entidade(1, "98.765.432/0001-10");
    entidade(2, "11.111.111/0001-11");
    entidade(3, "98.765.432/0001-10");  // another entity with the trip issuer's CNPJ
    // Both trips have entity 1 as issuer. Entity 3 shares its CNPJ and entity 2 does not, so the
    // CT-e below show that issuers are compared by CNPJ: a match by entity id would lose CT-e 2.
    dados.row("KORVA_FIS.CTE_VIAGEM", {{"ID_CTE_VIAGEM", 77}, {"CODIGO_EMPRESA", 1}, {"ID_EMITENTE", 1}});
    dados.row("KORVA_FIS.CTE_VIAGEM", {{"ID_CTE_VIAGEM", 78}, {"CODIGO_EMPRESA", 1}, {"ID_EMITENTE", 1}});
    // Row 50 is an order of trip 77, row 52 one of trip 78, and rows 51 and 53 make trip 77 name
    // CT-e 2 and 3 directly.
    dados.row("KORVA_FIS.CTE_VIAGEM_PEDIDO", {{"ID_CTE_VIAGEM_PEDIDO", 50}, {"ID_CTE_VIAGEM", 77}});
    dados.row("KORVA_FIS.CTE_VIAGEM_PEDIDO", {{"ID_CTE_VIAGEM_PEDIDO", 51}, {"ID_CTE_VIAGEM", 77}, {"ID_CTE", 2}});
    dados.row("KORVA_FIS.CTE_VIAGEM_PEDIDO", {{"ID_CTE_VIAGEM_PEDIDO", 52}, {"ID_CTE_VIAGEM", 78}});
    dados.row("KORVA_FIS.CTE_VIAGEM_PEDIDO", {{"ID_CTE_VIAGEM_PEDIDO", 53}, {"ID_CTE_VIAGEM", 77}, {"ID_CTE", 3}});
    cte(1, 31, "D", 1, 50);  // through the trip's order
    cte(2, 32, "A", 3);      // named by the trip, no order of its own
    cte(3, 33, "D", 1, 52);  // named by the trip, but the order of another trip is its own
    cte(4, 34, "D", 2, 50);  // another issuer
    chave(14, {77});
    turnoNoGerenciador(
        c.agente,
        [&](TF_eDoc& m) {
            // CT-e 1 comes through row 50 and CT-e 2 by name. CT-e 3 is named as well but points
            // at row 52 of the other trip, and CT-e 4 has another issuer's CNPJ, so both are left
            // out.
            EXPECT_EQ(coluna(m.Q_Viagem, "ID_CTE"), (std::vector<std::string>{"1", "2"}));
            EXPECT_EQ(coluna(m.Q_Viagem, "SITUACAO"), (std::vector<std::string>{"DIGITAÇÃO", "AUTORIZADO"}));
            EXPECT_EQ(coluna(m.Q_Viagem, "ID_CTE_VIAGEM"), (std::vector<std::string>{"77", "77"}));
        },
        [&] { form().gerenciarViagem(); });
    confere();
}

TEST_F(Abas, NFSeAndMDFeGrids) {
    dados.row("KORVA_FIS.MODELO_DOCUMENTO_EFD", {{"ID_MODELO_DOCUMENTO_EFD", 1}, {"CODIGO", "99"}});
    // The model's code "99" hangs on the order category and not on the note; the grid gets it from
    // the exit note's category 4.
    dados.row("KORVA_VEN.CATEGORIA_PEDIDO",
              {{"SEQUENCIAL_CATEGORIA_PEDIDO", 4}, {"DESCRICAO", "SERVIÇOS"}, {"ID_MODELO_DOCUMENTO_EFD", 1}});
    entidade(5, "1");
    // Note 61 is in typing and 62 authorised, with exit notes 610 and 620. The recipient is set by
    // an update because `nota` does not write it.
    for (int id : {61, 62}) {
        nota(id, id == 61 ? "D" : "A", id);
        c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ID_ENTIDADE_DEST = 5 WHERE ID_NOTA_FISCAL = :I", {{"I", id}});
        dados.row("KORVA_MAT.NOTA_SAIDA",
                  {{"SEQUENCIAL_NOTA_SAIDA", id * 10}, {"ID_NOTA_FISCAL", id}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 4}});
    }
    // Exit note 610 gets two receivable titles, the higher one first. The grid must still show one
    // line for note 61, with the lower title, 701; note 62 has none and reads empty.
    for (int t : {702, 701})
        dados.row("KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER",
                  {{"SEQUENCIAL_TITULO_RECEBER", t}, {"SEQUENCIAL_NOTA_SAIDA", 610}});
    // The notes' screen lists its service notes under a key of its own and opens the manager on it.
    chave(3, {61, 62});
    turnoNoGerenciador(
        c.agente,
        [&](TF_eDoc& m) {
            EXPECT_EQ(coluna(m.Q_NFSe, "ID_NOTA_FISCAL"), (std::vector<std::string>{"61", "62"}));
            EXPECT_EQ(coluna(m.Q_NFSe, "SEL"), (std::vector<std::string>{"1", "0"}));
            EXPECT_EQ(coluna(m.Q_NFSe, "MODELO"), (std::vector<std::string>{"99", "99"}));
            EXPECT_EQ(coluna(m.Q_NFSe, "SEQUENCIAL_TITULO_RECEBER"), (std::vector<std::string>{"701", ""}));
            EXPECT_EQ(m.Q_NFSe.FieldByName("CATEGORIA").AsString(), "SERVIÇOS");
        },
        [&] { form().gerenciarNFSe(3); });

    // Ids and numbers run in opposite directions so the order can be told: number 10 is id 2 and
    // number 20 is id 1, giving 2 then 1. Manifest 3 has the lowest number, but its closing state
    // is "A" and it is not listed.
    for (auto [id, numero, fechamento] :
         std::vector<std::tuple<int, int, const char*>>{{1, 20, "F"}, {2, 10, "F"}, {3, 5, "A"}})
        dados.row("KORVA_FIS.MDFE", {{"ID_MDFE", id},
                                     {"CODIGO_EMPRESA", 1},
                                     {"NUMERO_MDFE", numero},
                                     {"SITUACAO_MDFE", "D"},
                                     {"SITUACAO_FECHAMENTO", fechamento}});
    chave(16, {1, 2, 3});
    turnoNoGerenciador(
        c.agente,
        [&](TF_eDoc& m) {
            EXPECT_EQ(coluna(m.Q_MDFe, "ID_MDFE"), (std::vector<std::string>{"2", "1"}));
            EXPECT_EQ(coluna(m.Q_MDFe, "ESPECIE"), (std::vector<std::string>{"MDF", "MDF"}));
            EXPECT_EQ(m.Q_MDFe.FieldByName("SEL").AsInteger(), 1);
        },
        [&] { form().gerenciarMDFe(); });
    confere();
}

TEST_F(Abas, TheTripAndMDFeTabsConnectAsTheirIssuer) {
    // Shipment 10's note travels on trip 77 (issuer entity 1) with a CT-e of its own, and manifest 1 of
    // another issuer carries the shipment: the shipment screen's opening shows both tabs. Each tab asks
    // the status as it shows once the refresh's timer has let the button go again.
    sys::ManualClock relogio;
    // The manual clock has to be in place before the form is made, so that the form's timers run
    // on it and move only with `advance`.
    sys::ClockScope escopo{relogio};
    AreaEdoc area;
    dados.row("KORVA_VEN.ROMANEIO", {{"SEQUENCIAL_ROMANEIO", 10}, {"CODIGO_EMPRESA", 1}});
    pedido(100, 10, 1, 1001);
    nota(1, "D", 5);
    entidade(1, "98.765.432/0001-10");
    dados.row("KORVA_FIS.CTE_VIAGEM", {{"ID_CTE_VIAGEM", 77}, {"CODIGO_EMPRESA", 1}, {"ID_EMITENTE", 1}});
    dados.row("KORVA_FIS.CTE_VIAGEM_PEDIDO", {{"ID_CTE_VIAGEM_PEDIDO", 50}, {"ID_CTE_VIAGEM", 77}, {"SEQUENCIAL_NOTA_SAIDA", 1001}});
    cte(1, 31, "D", 1, 50);
    dados.row("KORVA_FIS.MDFE", {{"ID_MDFE", 1},
                                 {"CODIGO_EMPRESA", 1},
                                 {"NUMERO_MDFE", 3},
                                 {"SITUACAO_FECHAMENTO", "F"},
                                 {"EMITENTE_CNPJ", "22333444000155"},
                                 {"SEQUENCIAL_ROMANEIO", 10}});
    // The list is split at each semicolon, trimmed, and its blank parts dropped: four separators'
    // worth of text leaves just "sem sinal" and "sefaz fora".
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_MOTIVOS_CONTINGENCIA = 'sem sinal;; sefaz fora ;'");
    for (const char* tipo : {"nfe", "cte", "mdfe"})
        manager.reply("GET", std::string("/ManagerAPIWeb/") + tipo + "/status",
                      FakeDocServer::status("Homologação", "Normal", "xxxx Ativo", "xxxx Em operação"));
    chave(14, {10});
    turnoNoGerenciador(
        c.agente,
        [&](TF_eDoc& m) {
            // A failed ASSERT returns from this lambda only; turnoNoGerenciador goes on to close
            // the form, so the modal call still ends.
            ASSERT_TRUE(m.TabSheetViagem->TabVisible);
            ASSERT_TRUE(m.TabSheetMDFe->TabVisible);
            relogio.advance(180000);
            // Cleared just before the tab is clicked, so the cookies gathered below belong to this
            // tab and not to the opening.
            manager.clearRequests();
            ui::user::tab(m, "TabSheetViagem");
            EXPECT_EQ(m.LblDanfeDacte->Caption(), "DACTE");
            EXPECT_EQ(m.btnImprime->Left, 274);
            EXPECT_FALSE(m.btnEncerra->Visible());
            EXPECT_TRUE(m.btnInutiliza->Visible());
            const std::vector<std::string> viagem = cookies("/ManagerAPIWeb/cte/");
            // Without this check an empty list would pass, as the loop below would have nothing to
            // compare.
            ASSERT_FALSE(viagem.empty());
            // The CNPJ is that of entity 1, stored as "98.765.432/0001-10" and sent with digits
            // only.
            for (const std::string& k : viagem)
                EXPECT_EQ(k, "ManagerAPIWeb=cnpj=98765432000110&grupo=G1&usuario=u&senha=s;");

            relogio.advance(180000);
            manager.clearRequests();
            ui::user::tab(m, "TabSheetMDFe");
            EXPECT_EQ(m.LblDanfeDacte->Left, 350);
            EXPECT_TRUE(m.btnEncerra->Visible());
            EXPECT_FALSE(m.btnInserirCondutor->Visible());
            EXPECT_EQ(m.ComboBoxMotivoContingencia->Items, (std::vector<std::string>{"sem sinal", "sefaz fora"}));
            // Here the issuer comes from the manifest's own EMITENTE_CNPJ, so moving between the
            // two tabs has to change the identity sent to the server.
            const std::vector<std::string> manifesto = cookies("/ManagerAPIWeb/mdfe/");
            ASSERT_FALSE(manifesto.empty());
            for (const std::string& k : manifesto)
                EXPECT_EQ(k, "ManagerAPIWeb=cnpj=22333444000155&grupo=G1&usuario=u&senha=s;");
        },
        [&] { form().gerenciarRomaneio(); });
    confere();
    f.reset();  // its timers go before the clock they run on
}

// The shipments' "Desfazer Faturamento" takes back notes in typing, notes invoiced by an order and
// redeliveries; anything else, or nothing ticked, is refused before the question. (The CT-e's refusals:
// DesfazerFaturamento.TheButtonRefusesACTeOutOfTypingAndAnEmptySelection.)
TEST_F(Abas, UndoingTheInvoicingNeedsNotesInTypingOrInvoicedByAnOrder) {
    // Shipment 10: note 1 in typing, 2 authorised, 3 authorised and invoiced by an order; shipment 11
    // carries note 4 again after a closed return.
    pedido(100, 10, 1, 1001);
    nota(1, "D", 1);
    pedido(101, 10, 2, 1011);
    nota(2, "A", 2);
    pedido(102, 10, 3, 30);
    nota(3, "A", 3);
    // What sets note 3 apart from note 2: both are authorised, but this exit note names an order
    // it was invoiced by, and that makes it acceptable.
    c.s().execute("UPDATE KORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_PEDIDO_FATURADO = 9 WHERE SEQUENCIAL_NOTA_SAIDA = 30");
    pedido(400, 5, 4, 40);
    nota(4, "A", 4);
    reentrega(11, 400, 1, "F");
    chave(14, {10, 11});
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        auto& m = dynamic_cast<TF_eDoc&>(tela);
        const auto marca = [&](const std::vector<int>& numeros) { marcaRomaneio(m, numeros); };
        // One note of each accepted kind: 1 in typing, 3 invoiced by an order, 4 a redelivery.
        // Reaching the question is the proof that they passed; it is answered No so the rows stay
        // for the next steps.
        marca({1, 3, 4});
        c.agente.expectMessage(ui::mtConfirmation, "Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?",
                               {ui::mrYes, ui::mrNo}, ui::mrNo);
        ui::user::press(m, "Desfazer Faturamento");
        confere();
        // Note 2 is authorised with no such order. One unacceptable note is enough to refuse the
        // selection, though note 1 beside it would pass alone.
        marca({1, 2});
        espera("Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!");
        ui::user::press(m, "Desfazer Faturamento");
        marca({});
        espera("Selecione uma nota para prosseguir!");
        ui::user::press(m, "Desfazer Faturamento");
        confere();
        tela.Close();
    });
    form().gerenciarRomaneio();
    confere();
}

// No button of the MDF-e tab undoes an invoicing; the check's MDF-e wording is read by calling it on
// that tab.
TEST_F(Abas, TheUndoCheckNamesTheMDFeOnItsTab) {
    TF_eDoc& m = form();
    // Shown without an entry point and not modally, so the test can change tabs and call the
    // routine itself.
    m.Show();
    ui::user::tab(m, "TabSheetMDFe");
    // Key 1 is emptied first and the query then closed and reopened, so that it reads again with
    // nothing selected.
    chave(1, {});
    m.Q_NFeSelecionada.Close();
    m.Q_NFeSelecionada.Open();
    espera("Selecione um MDFe para processeguir!");
    // The warning is followed by EAbort, which is what stops the caller from going on with the
    // undo.
    EXPECT_THROW(m.verificaSelecaoFaturamento(m.Q_NFeSelecionada), ui::EAbort);
    confere();
}

TEST_F(Abas, TheEpecAlertCountsTheCompanysNotesAwaitingAuthorisation) {
    sys::ManualClock relogio;
    sys::ClockScope escopo{relogio};
    AreaEdoc area;
    manager.reply("GET", "/ManagerAPIWeb/nfe/status",
                  FakeDocServer::status("Homologação", "Normal", "xxxx Ativo", "xxxx Em operação"));
    // The interval is in minutes: 5 matches the 300000 ms by which the clock is advanced below.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 1, CONTROLE_EPEC_INTERVALO = 5");
    // An access key has 44 digits with the document model in the 21st and 22nd: 20 + 2 + 22. The
    // two keys differ only there, 55 for NF-e and 65 for NFC-e.
    const std::string chave55 = std::string(20, '3') + "55" + std::string(22, '1');
    const std::string chave65 = std::string(20, '3') + "65" + std::string(22, '1');
    // Notes 1 to 5 are all of emission form 4. Number 4 has the model 65 key and 5 is already
    // authorised, so the alert should count 1, 2 and 3.
    for (int id = 1; id <= 5; ++id) {
        nota(id, id == 5 ? "A" : "P", id);
        c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET FORMA_EMISSAO = 4, CHAVE_ACESSO = :K WHERE ID_NOTA_FISCAL = :I",
                      {{"K", id == 4 ? chave65 : chave55}, {"I", id}});
    }
    // The note the clerk opens the manager on.
    nota(9, "D", 9);
    dados.row("KORVA_NFE.VW_NFE2", {{"ID_NOTA_FISCAL", 9}, {"VISUALIZAR", 1}});
    // The clerk picks a mode, confirms it, and reads the server's change.
    const auto modo = [&](TF_eDoc& m, const std::string& nome, const std::string& caixa) {
        // The boxes are queued in the order they appear, question first, and both before the mode
        // is picked, since picking it is what raises them.
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente mudar o Modo de Transmissão?",
                               {ui::mrYes, ui::mrNo}, ui::mrYes);
        c.agente.expectMessage(ui::mtInformation, caixa, {ui::mrOk}, ui::mrOk);
        ui::user::type(m, "comboModo", nome);
    };
    turnoNoGerenciador(
        c.agente,
        [&](TF_eDoc& m) {
            EXPECT_EQ(m.lblTextoDocumentosPendentes->Caption(),
                      "Documentos em Contingência não Autorizados: 3 (Transmitir)");
            EXPECT_TRUE(m.pnlAlerta->Visible());
            // In EPEC the stand-by turns leave the alert as it is.
            modo(m, "EPEC", "Modo de Emissão alterado com sucesso para Contingência EPEC\rInforme o Motivo da Contingência.");
            // The pending notes are authorised behind the form's back. A recount would now give 0,
            // so an alert still saying 3 after the interval shows that no count was made in EPEC.
            c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL <> 9");
            relogio.advance(300000);
            EXPECT_TRUE(m.pnlAlerta->Visible());
            EXPECT_EQ(m.lblTextoDocumentosPendentes->Caption(),
                      "Documentos em Contingência não Autorizados: 3 (Transmitir)");
            // Back in Normal the next turn counts again.
            modo(m, "Normal", "Modo de Emissão alterado com sucesso para Normal");
            relogio.advance(300000);
            EXPECT_EQ(m.lblTextoDocumentosPendentes->Caption(),
                      "Documentos em Contingência não Autorizados: 0 (Transmitir)");
            // A count of zero also hides the panel; the caption is still updated.
            EXPECT_FALSE(m.pnlAlerta->Visible());
        },
        [&] { form().gerenciarNFe(9); });
    confere();

    // The next opening recounts it as the form shows.
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = 1");
    turnoNoGerenciador(
        c.agente,
        [&](TF_eDoc& m) {
            EXPECT_TRUE(m.pnlAlerta->Visible());
            EXPECT_EQ(m.lblTextoDocumentosPendentes->Caption(),
                      "Documentos em Contingência não Autorizados: 1 (Transmitir)");
        },
        [&] { form().gerenciarNFe(9); });
    confere();
    f.reset();  // its timers go before the clock they run on
}

TEST_F(Abas, ThePrinterListFollowsTheUsersPreference) {
    // The blank entry between two semicolons is dropped, so three printers are expected, with
    // LASER-02 at index 1.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET IMPRESSORAS_EDOC = 'LASER-01; ;LASER-02;LASER-03'");
    // Ties the database user of this session to an employee, with the name trimmed and in upper
    // case.
    c.s().execute("INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, USERNAME, ID_ENTIDADE)"
                  " SELECT 1, UPPER(TRIM(USER)), 33 FROM DUAL");
    AreaEdoc area;
    manager.reply("GET", "/ManagerAPIWeb/nfe/status",
                  FakeDocServer::status("Homologação", "Normal", "xxxx Ativo", "xxxx Em operação"));
    manager.reply("GET", "/ManagerAPIWeb/nfe/imprime", "OK");
    nota(7, "A", 7);
    dados.row("KORVA_NFE.VW_NFE2", {{"ID_NOTA_FISCAL", 7}, {"VISUALIZAR", 1}});
    // The printer each "Imprime" names to the server.
    const auto imprime = [&](TF_eDoc& m) {
        // Cleared so that the loop below sees only the request of this press.
        manager.clearRequests();
        c.agente.expectMessage(ui::mtInformation, "Documentos impressos na impressora padrão!", {ui::mrOk}, ui::mrOk);
        ui::user::press(m, "btnImprime");
        // A marker for no request made. The empty string can't serve, because `consulta` gives ""
        // for an absent parameter and that is an expected result here.
        std::string impressora = "(nenhum pedido)";
        for (const RequisicaoDoc& r : manager.requests())
            if (r.path == "/ManagerAPIWeb/nfe/imprime") impressora = r.consulta("Impressora");
        return impressora;
    };

    // No preference yet: no list; the clerk ticks "Utilizar Gerenciador eDoc" and picks LASER-02.
    turnoNoGerenciador(
        c.agente,
        [&](TF_eDoc& m) {
            // With no stored preference the list is hidden and the print request names no printer.
            EXPECT_FALSE(m.ComboBoxImpressoras->Visible());
            EXPECT_EQ(imprime(m), "");
            ui::user::press(m, "CheckUtilizaImpressaoEdoc");
            EXPECT_TRUE(m.ComboBoxImpressoras->Visible());
            EXPECT_EQ(m.ComboBoxImpressoras->Items, (std::vector<std::string>{"LASER-01", "LASER-02", "LASER-03"}));
            EXPECT_EQ(m.ComboBoxImpressoras->ItemIndex(), 0);
            ui::user::type(m, "ComboBoxImpressoras", "LASER-02");
        },
        [&] { form().gerenciarNFe(7); });
    confere();

    // Stored as the manager closed: the next opening offers it and prints on it.
    turnoNoGerenciador(
        c.agente,
        [&](TF_eDoc& m) {
            EXPECT_TRUE(m.ComboBoxImpressoras->Visible());
            // The choice survived the first form: LASER-02 is second in the list, and the print
            // request now carries its name.
            EXPECT_EQ(m.ComboBoxImpressoras->ItemIndex(), 1);
            EXPECT_EQ(imprime(m), "LASER-02");
        },
        [&] { form().gerenciarNFe(7); });
    confere();

    // A stored printer the server no longer offers: the first, the server's default.
    c.s().execute("UPDATE KORVA.USUARIO_PREFERENCIAS SET IMPRESSORA = 'Z'");
    turnoNoGerenciador(
        c.agente,
        [&](TF_eDoc& m) {
            // "Z" is not in the list, so the selection falls back to index 0. The request then
            // names no printer: the first entry is sent as an empty name and not as "LASER-01".
            EXPECT_EQ(m.ComboBoxImpressoras->ItemIndex(), 0);
            EXPECT_EQ(imprime(m), "");
        },
        [&] { form().gerenciarNFe(7); });
    confere();
}

// The coupon's model only feeds a parameter of the coupon text's queries (no screen shows it): read on
// the routine, over the point-of-sale connection the area composes.
TEST_F(Abas, ACouponsModelIsReadOnThePointOfSaleConnection) {
    // A second database stands for the point of sale. Coupon 8 exists in both, with model 59 here
    // and 65 in the main one, so the code returned tells which connection was read.
    database::TestDatabase pdv;
    database::Fixture(pdv.session()).row("KORVA_PDV.MODELO_DOCUMENTO_EFD", {{"ID_MODELO_DOCUMENTO_EFD", 2}, {"CODIGO", "59"}});
    database::Fixture(pdv.session()).row("KORVA_PDV.CUPOM", {{"ID_CUPOM", 8}, {"ID_MODELO_DOCUMENTO_EFD", 2}});
    database::Fixture(pdv.session()).row("KORVA_PDV.CUPOM", {{"ID_CUPOM", 9}});
    // The same coupon in the main database is not the one read.
    dados.row("KORVA_PDV.MODELO_DOCUMENTO_EFD", {{"ID_MODELO_DOCUMENTO_EFD", 2}, {"CODIGO", "65"}});
    dados.row("KORVA_PDV.CUPOM", {{"ID_CUPOM", 8}, {"ID_MODELO_DOCUMENTO_EFD", 2}});
    db::registerDatabase(shell::kNomeConexaoFireDAC, pdv.session());
    {
        // The area lives in a block of its own so that it is gone before the connection is
        // unregistered.
        AreaEdoc area;
        TF_eDoc& m = form();
        EXPECT_EQ(m.modeloDocumentoCupom(8), "59");
        // Coupon 9 exists without a model and coupon 10 does not exist; both give an empty text
        // and no error.
        EXPECT_EQ(m.modeloDocumentoCupom(9), "");
        EXPECT_EQ(m.modeloDocumentoCupom(10), "");
    }
    // Unregistered while `pdv` is still alive, so the name is not left pointing at a session that
    // has ended.
    db::unregisterDatabase(shell::kNomeConexaoFireDAC);
}

// Every composition of the module installs the NF-e tab's rule, so no person meets a send without it:
// the refusal is read on the routine.
TEST_F(Abas, WithoutTheNFeTabsRuleANotesModeHasNowhereToBeWritten) {
    // No AreaEdoc is declared here, so the rule that writes the mode is not installed and the
    // routine must raise an error instead of returning as if it had written.
    TF_eDoc& m = form();
    edoc::TNFe n;
    n.id_nota = 5;
    EXPECT_THROW(m.gravarFormaEmissaoNFe(n), ui::Error);
}

}  // namespace

namespace {

// The retained ICMS-ST rows the undo releases are those of each ticked row's own exit note.
TEST_F(Abas, TheIcmsStControlFollowsTheShipmentRow) {
    pedido(100, 10, 1, 1001);
    nota(1, "D", 5);
    pedido(101, 10, 2, 1011);
    nota(2, "D", 6);
    pedido(102, 10, 3, 1021);
    nota(3, "D", 7);
    // Exit note 1011 has two control rows and 1021 has one; 1001, the first note's, has none.
    for (auto [saida, entrada] : std::vector<std::pair<int, int>>{{1011, 8}, {1011, 9}, {1021, 10}})
        dados.row("KORVA_VEN.CONTROLE_ICMSST_RETIDO",
                  {{"SEQUENCIAL_NOTA_SAIDA", saida}, {"SEQUENCIAL_NOTA_ENTRADA", entrada}});
    chave(14, {10});
    turnoNoGerenciador(
        c.agente,
        [&](TF_eDoc& m) {
            // The three notes are in typing and open ticked, so this only clears number 7. The
            // ticked rows are then one without control rows and one with two.
            marcaRomaneio(m, {5, 6});
            c.agente.expectMessage(ui::mtConfirmation, "Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?",
                                   {ui::mrYes, ui::mrNo}, ui::mrYes);
            c.agente.expectMessage(ui::mtInformation, "Processamento Concluído!", {ui::mrOk}, ui::mrOk);
            ui::user::press(m, "Desfazer Faturamento");
        },
        [&] { form().gerenciarRomaneio(); });
    confere();
    const auto controles = [&](int saida) {
        return c.s()
            .scalar("SELECT COUNT(*) FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = :S", {{"S", saida}})
            .asInt();
    };
    // Both rows of the ticked note are gone and the one of the unticked note remains, so the
    // release went by exit note and not by shipment, which the three share.
    EXPECT_EQ(controles(1011), 0);
    EXPECT_EQ(controles(1021), 1);
}

TEST_F(Abas, ACertificateReplyThatIsNoDateStillOpensTheForm) {
    // A second server takes over company 1, so the date SetUp scripted on `manager` is not the one
    // read.
    FakeDocServer outro;
    c.empresa(1, outro);
    outro.handle("GET", "/ManagerAPIWeb/nfe/modo", [](const RequisicaoDoc& r) {
        zvtest::Reply rep;
        rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? "sem data" : "NORMAL";
        return rep;
    });
    nota(7, "A", 7);
    dados.row("KORVA_NFE.VW_NFE2", {{"ID_NOTA_FISCAL", 7}, {"VISUALIZAR", 1}});
    // The text after the "\r" is the database's own conversion error: the reply "sem data" is
    // turned into a date there. The box has to be queued ahead of the form, as it comes up while
    // the manager opens.
    c.agente.expectMessage(ui::mtError,
                           "Não foi possível localizar o certificado digital. Favor verifique o cadastro no Manager "
                           "eDoc!\rORA-01858: a non-numeric character was found where a numeric was expected",
                           {ui::mrOk}, ui::mrOk);
    bool aberto = false;
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        aberto = true;
        tela.Close();
    });
    // The entry point's result is checked too: it names the note it was called for, in spite of
    // the certificate error.
    EXPECT_EQ(form().gerenciarNFe(7).id_nota, 7);
    EXPECT_TRUE(aberto);
    confere();
}

}  // namespace

namespace {

// The CT-e list opens the manager on CT-e 5; the server's configuration, read as the form shows, gives
// its mode.
struct ModoCTeDoServidor : CenarioCTe {
    // Read through `this` at each request, so a test sets it before `abre` to choose what the next
    // opening finds.
    std::string configuracao;
    void abre(const std::function<void(TF_eDoc&)>& turno) {
        manager.handle("GET", "/ManagerAPIWeb/cte/modo", [this](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            if (r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos)
                rep.body = "01/01/2099 00:00:00";
            else
                rep.body = r.query == "getconfig" ? configuracao : "NORMAL";
            return rep;
        });
        f.reset(ui::createForm<TF_eDoc>(nullptr));
        // Cleared after the form is built and before it is opened, so what `pedidos` returns after
        // `abre` concerns the latest opening alone.
        manager.clearRequests();
        gerencia({5}, turno);
    }
};

TEST_F(ModoCTeDoServidor, TheCTeModeOfTheServerConfiguration) {
    ctes({5});
    // Parts are separated by bars and names and values by "=". "Normal" selects index 0 and leaves
    // the contingency reason hidden.
    configuracao = "[Config]|ModoOperacao=Normal|Ambiente=2";
    abre([](TF_eDoc& m) {
        EXPECT_FALSE(m.FSemControle);
        EXPECT_EQ(m.comboModo->ItemIndex(), 0);
        EXPECT_FALSE(m.GroupBoxMotivoContingencia->Visible());
    });
    bool pediu = false;
    for (const RequisicaoDoc& r : pedidos("GET", "/ManagerAPIWeb/cte/modo")) pediu |= r.query == "getconfig";
    EXPECT_TRUE(pediu);

    // The same settings in lower case, with "#$" before a name and a bar at the end, must still be
    // understood: mode index 1, and environment 2 shown as "Homologação".
    configuracao = "[config]|modooperacao=fsda|#$ambiente=2|";
    abre([](TF_eDoc& m) {
        EXPECT_EQ(m.comboModo->ItemIndex(), 1);
        EXPECT_EQ(m.lblAmbiente->Caption(), "Homologação");
        EXPECT_TRUE(m.GroupBoxMotivoContingencia->Visible());
    });
    // No section heading this time, and upper case; environment 1 is "Produção".
    configuracao = "MODOOPERACAO=FSDA|AMBIENTE=1";
    abre([](TF_eDoc& m) {
        EXPECT_EQ(m.comboModo->ItemIndex(), 1);
        EXPECT_EQ(m.lblAmbiente->Caption(), "Produção");
    });
    // The check as the form shows: the bare mode request, then the configuration; a contingency mode
    // read there is kept, with no status asked, which Normal asks.
    std::vector<std::string> consultas;
    // Covers the last opening, the FSDA one. The certificate question shares the path and is left
    // out, so that the order of the other two can be compared.
    for (const RequisicaoDoc& q : pedidos("GET", "/ManagerAPIWeb/cte/modo"))
        if (q.query.find("GETVENCIMENTOCERTIFICADO") == std::string::npos) consultas.push_back(q.query);
    EXPECT_EQ(consultas, (std::vector<std::string>{"", "getconfig"}));
    EXPECT_TRUE(pedidos("GET", "/ManagerAPIWeb/cte/status").empty());
    configuracao = "MODOOPERACAO=NORMAL";
    abre([](TF_eDoc& m) { EXPECT_EQ(m.comboModo->ItemIndex(), 0); });
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/cte/status").size(), 1u);
    // The server's exception: no mode, the manager left browse-only.
    configuracao = FakeDocServer::excecao("EspdManager", "falhou");
    // The configuration now reads "EXCEPTION|EspdManager|falhou". The form still opens, but with
    // FSemControle set and the communication panel showing.
    abre([](TF_eDoc& m) {
        EXPECT_TRUE(m.FSemControle);
        EXPECT_TRUE(m.pnlStatusComunicacaoManager->Visible());
    });
    confere();
}

}  // namespace

namespace {

// A note sent in the server's contingency carries the mode and the reason the clerk chose.
struct FormaDaNota : CenarioNFe {};

TEST_F(FormaDaNota, TheSendWritesTheModeAndTheReasonIntoTheNote) {
    nota(5, "D");
    modoDoServidor("FSDA");
    motivos("sem sinal");
    // The server's line for the batch: note 5 registered, not authorised, which is how a note
    // issued in FS-DA comes back here.
    lote = {linhaLote({{"chave", chaveNFe(5)}, {"cstat", "999"}, {"xmotivo", "Nota registrada"},
                       {"situacao", "REGISTRADA"}, {"nnf", "5"}})};
    // The reason is chosen before the send, because the send is what writes it into the note.
    gerenciaNota(5, [](TF_eDoc& m) {
        EXPECT_EQ(m.comboModo->Text(), "FS-DA");
        ui::user::type(m, "ComboBoxMotivoContingencia", "sem sinal");
        ui::user::press(m, "btnEnvia");
    });
    EXPECT_TRUE(viu("NFe: 5 : NFe emitida em Contingência FS-DA", ui::clGreen)) << textoVisto();
    // The 5 in the expected text is the emission form for FS-DA, not the note's id, which happens
    // to be 5 as well.
    EXPECT_EQ(c.s()
                  .scalar("SELECT FORMA_EMISSAO || '/' || MOTIVO_CONTINGENCIA FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 5")
                  .asString(),
              "5/sem sinal");
    confere();
}

}  // namespace
