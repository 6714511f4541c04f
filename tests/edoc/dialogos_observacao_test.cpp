// The observations dialog: one text written alike to every selected document by the row's kind, in
// one transaction, with the several-documents question (only Yes writes); read-only for a cancelled NF-e.
// The manager is opened as its callers open it and the clerk ticks rows and presses "Observações".
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <tuple>

#include "edoc/dialogs/PortaGerenciador.h"
#include "edoc/dialogs/U_eDocObservacao.h"
#include "platform/db/Error.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/nfe_Cenario.h"

using namespace edoctest;
using edoc::dialogs::TF_eDocObservacao;
using edoc::manager::TF_eDoc;

namespace {

struct Observacao : CenarioNFe {
    // The area as the host composes it: the dialog the buttons open among what it installs.
    AreaEdoc area;

    void SetUp() override {
        prepara();
        // Cattle order 40: its settlement carries the farm-entry notes 11, 12 and the cancelled 13.
        c.s().execute("INSERT INTO KORVA_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO) VALUES (40, 40)");
        for (int id : {11, 12, 13}) {
            nota(id, id == 13 ? "C" : "D");
            c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ORIGEM = 'FE', SEQUENCIAL_NOTA = :S WHERE ID_NOTA_FISCAL = :I",
                          {{"S", 9000 + id}, {"I", id}});
            c.s().execute("INSERT INTO KORVA_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (40, :S)",
                          {{"S", 9000 + id}});
            c.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, ID_NOTA_FISCAL,"
                          " OBSERVACOES_ADICIONAIS) VALUES (:S, 1, :I, 'antes')",
                          {{"S", 9000 + id}, {"I", id}});
        }
        // Trip 40 of issuer 30 carries the closed CT-e 5 and 6 through its order 50.
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (30, 'E30',"
                      " '12.345.678/0001-90')");
        c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, ID_EMITENTE) VALUES (40, 1, 30)");
        c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM) VALUES (50, 40)");
        for (int id : {5, 6})
            c.s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, FECHADO,"
                          " EMITENTE_ID_ENTIDADE, ID_CTE_VIAGEM_PEDIDO, OBSERVACOES_GERAIS)"
                          " VALUES (:I, 1, :I, 'D', 1, 30, 50, 'antes')",
                          {{"I", id}});
        c.s().execute("INSERT INTO KORVA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, INFORMACAO_COMPLEMENTAR) VALUES (7, 1, 'mdfe')");
    }

    // The manager opened on cattle order 40 as the order screen opens it, or on trip 40 as the trip
    // list opens it (the trips listed under key 14).
    void naOrdem(const std::function<void(TF_eDoc&)>& turno) {
        naTela(turno, [this] { f->gerenciarOrdemCompra(40); });
        confere();
    }
    void naViagem(const std::function<void(TF_eDoc&)>& turno) {
        manager.handle("GET", "/ManagerAPIWeb/cte/modo", [](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? "01/01/2099 00:00:00" : "NORMAL";
            return rep;
        });
        naTela(turno, [this] {
            shell::LimpaClausulaIn(14);
            shell::InsereClausulaIn(14, data::Variant(40.0));
            f->gerenciarViagem();
        });
        confere();
    }
    // The clerk leaves ticked, in the grid's "Sel", the rows whose `campo` is one of `ids`.
    static void marca(TF_eDoc& m, const std::string& grade, data::Query& q, const char* campo,
                      const std::vector<int>& ids) {
        std::vector<std::pair<int, bool>> linhas;
        int linha = 1;
        for (q.First(); !q.Eof(); q.Next(), ++linha)
            linhas.emplace_back(linha, std::find(ids.begin(), ids.end(), int(q.FieldByName(campo).AsInteger())) !=
                                           ids.end());
        for (auto [l, marcada] : linhas) ui::user::cell(m, grade, l, "Sel", marcada ? "1" : "0");
    }
    // The dialogs the save causes, scripted after the dialog's turn.
    std::vector<std::tuple<ui::DialogKind, std::string, ui::DialogButtons, int, std::string>> respostas;
    // The clerk presses `botao` on the manager; in the dialog it opens, types the text and saves.
    void grava(TF_eDoc& m, const char* botao, const std::string& texto, bool* somenteLeitura = nullptr,
               std::string* mostrado = nullptr) {
        c.agente.expectForm("TF_eDocObservacao", [&](ui::Form& fm) {
            auto& d = static_cast<TF_eDocObservacao&>(fm);
            if (somenteLeitura) *somenteLeitura = d.DBMemo1->ReadOnly;
            if (mostrado) *mostrado = d.DBMemo1->Text();
            if (!d.DBMemo1->ReadOnly) ui::user::type(fm, "DBMemo1", texto);
            ui::user::press(fm, "B_Grava");
        });
        for (auto& [k, t, b, a, cap] : respostas) c.agente.expectMessage(k, t, b, a, cap);
        respostas.clear();
        ui::user::press(m, botao);
    }
    std::string obs(const char* sql, int id) { return c.s().scalar(sql, {{"I", id}}).asString(); }
    std::string entrada(int id) {
        return obs("SELECT OBSERVACOES_ADICIONAIS FROM KORVA_MAT.NOTA_ENTRADA WHERE ID_NOTA_FISCAL = :I", id);
    }
    std::string cte(int id) { return obs("SELECT OBSERVACOES_GERAIS FROM KORVA_FIS.CTE WHERE ID_CTE = :I", id); }
    const std::string pergunta =
        "Atenção! Existe mais de uma NFe selecionada. Esta observação será aplicada em todas NFe´s "
        "selecionadas.\rCofirma a operação?";
};

}  // namespace

TEST_F(Observacao, OneDocumentWritesWithoutAQuestionSeveralAskAndOnlyYesWrites) {
    naOrdem([this](TF_eDoc& m) {
        marca(m, "DBTVOrdemCompra", m.Q_OrdemCompra, "ID_NOTA_FISCAL", {11});
        grava(m, "btnObservacoesCompraGado", "uma nota");
        EXPECT_EQ(entrada(11), "uma nota");
        EXPECT_EQ(entrada(12), "antes");

        marca(m, "DBTVOrdemCompra", m.Q_OrdemCompra, "ID_NOTA_FISCAL", {11, 12});
        respostas.push_back({ui::mtWarning, pergunta, {ui::mrYes, ui::mrNo}, ui::mrNo, "Atenção"});
        grava(m, "btnObservacoesCompraGado", "nao grava");
        ASSERT_FALSE(c.agente.shown().empty());
        EXPECT_EQ(c.agente.shown().back().defaultButton, ui::mrNo);  // Enter does not apply it to all
        EXPECT_EQ(entrada(11), "uma nota");  // No writes nothing
        EXPECT_EQ(entrada(12), "antes");

        respostas.push_back({ui::mtWarning, pergunta, {ui::mrYes, ui::mrNo}, ui::mrYes, "Atenção"});
        grava(m, "btnObservacoesCompraGado", "as duas");
    });
    EXPECT_EQ(entrada(11), "as duas");
    EXPECT_EQ(entrada(12), "as duas");
    EXPECT_EQ(entrada(13), "antes");
    EXPECT_FALSE(c.s().inTransaction());
}

TEST_F(Observacao, CteKindWritesEveryCteInOneTransaction) {
    const std::string perguntaCTe =
        "Atenção! Existe mais de uma CTe selecionada. Esta observação será aplicada em todas CTe´s "
        "selecionadas.\rCofirma a operação?";
    // A failing row rolls the whole save back and shows the database's text.
    ASSERT_EQ(sqlite3_exec(c.s().handle(),
                           "CREATE TRIGGER falha_cte BEFORE UPDATE ON \"KORVA_FIS.CTE\" WHEN NEW.ID_CTE = 6"
                           " BEGIN SELECT RAISE(ABORT, 'CT-e bloqueado'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::string erro;
    try {
        c.s().startTransaction();
        c.s().execute("BEGIN UPDATE KORVA_FIS.CTE SET OBSERVACOES_GERAIS = :OBSERVACOES WHERE ID_CTE = :CHAVE; END;",
                      {{"OBSERVACOES", "x"}, {"CHAVE", 6.0}});
    } catch (const std::exception& e) {
        erro = e.what();
    }
    if (c.s().inTransaction()) c.s().rollback();
    ASSERT_FALSE(erro.empty());
    naViagem([&](TF_eDoc& m) {
        marca(m, "cxGridDBTViagem", m.Q_Viagem, "ID_CTE", {5, 6});
        respostas.push_back({ui::mtWarning, perguntaCTe, {ui::mrYes, ui::mrNo}, ui::mrYes, "Atenção"});
        respostas.push_back({ui::mtError, "Problemas ao gravar Observações!\r" + erro, {ui::mrOk}, ui::mrOk, ""});
        grava(m, "btnObservacoesViagem", "frete");
        EXPECT_EQ(cte(5), "antes");
        EXPECT_EQ(cte(6), "antes");
        EXPECT_FALSE(c.s().inTransaction());

        ASSERT_EQ(sqlite3_exec(c.s().handle(), "DROP TRIGGER falha_cte", nullptr, nullptr, nullptr), SQLITE_OK);
        respostas.push_back({ui::mtWarning, perguntaCTe, {ui::mrYes, ui::mrNo}, ui::mrYes, "Atenção"});
        grava(m, "btnObservacoesViagem", "frete");
    });
    EXPECT_EQ(cte(5), "frete");
    EXPECT_EQ(cte(6), "frete");
}

TEST_F(Observacao, EachTripOpeningShowsTheTextOfItsFirstTickedCte) {
    c.s().execute("UPDATE KORVA_FIS.CTE SET OBSERVACOES_GERAIS = 'seis antes' WHERE ID_CTE = 6");
    std::string primeiro, segundo;
    naViagem([&](TF_eDoc& m) {
        marca(m, "cxGridDBTViagem", m.Q_Viagem, "ID_CTE", {5});
        grava(m, "btnObservacoesViagem", "cinco", nullptr, &primeiro);
        marca(m, "cxGridDBTViagem", m.Q_Viagem, "ID_CTE", {6});
        grava(m, "btnObservacoesViagem", "seis", nullptr, &segundo);
    });
    EXPECT_EQ(primeiro, "antes");
    EXPECT_EQ(segundo, "seis antes");  // not the row of the first opening
    EXPECT_EQ(cte(5), "cinco");
    EXPECT_EQ(cte(6), "seis");
}

TEST_F(Observacao, CancelledNFeOpensReadOnly) {
    bool cancelada = false, digitacao = true;
    naOrdem([&](TF_eDoc& m) {
        marca(m, "DBTVOrdemCompra", m.Q_OrdemCompra, "ID_NOTA_FISCAL", {13});
        grava(m, "btnObservacoesCompraGado", "", &cancelada);
        marca(m, "DBTVOrdemCompra", m.Q_OrdemCompra, "ID_NOTA_FISCAL", {11});
        grava(m, "btnObservacoesCompraGado", "editavel", &digitacao);
    });
    EXPECT_TRUE(cancelada);
    EXPECT_FALSE(digitacao);
    EXPECT_EQ(entrada(13), "antes");
    EXPECT_EQ(entrada(11), "editavel");
}

TEST_F(Observacao, MdfeRowShowsItsTextAndStoresNothing) {
    // No control of the manager opens the observation row of an MDF-e: the row is opened here as the
    // manager's query would hold it and the dialog shown over the manager's own port.
    data::Query& q = f->Q_Observacoes;
    for (const char* p : {"ID_NOTA_FISCAL", "ID_CTE"}) q.ParamByName(p).Clear();
    q.ParamByName("ID_MDFE").SetAsFloat(7);
    q.Open();
    ASSERT_EQ(q.FieldByName("TIPO").AsString(), "mdf");
    std::unique_ptr<edoc::dialogs::PortaGerenciador> porta = edoc::dialogs::portaDe(*f);
    c.agente.expectForm("TF_eDocObservacao", [](ui::Form& fm) {
        ui::user::type(fm, "DBMemo1", "mdfe novo");
        ui::user::press(fm, "B_Grava");
    });
    ui::Freed<TF_eDocObservacao> d(ui::createForm<TF_eDocObservacao>(f.get(), *porta));
    d->ShowModal();
    confere();
    EXPECT_EQ(c.s().scalar("SELECT INFORMACAO_COMPLEMENTAR FROM KORVA_FIS.MDFE WHERE ID_MDFE = 7").asString(), "mdfe");
}
