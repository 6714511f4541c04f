// The observations dialog: one text written alike to every selected document by the row's kind, in
// one transaction, with the several-documents question (only Yes writes); read-only for a cancelled NF-e.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <tuple>

#include "edoc/dialogs/U_eDocObservacao.h"
#include "platform/db/Error.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"
#include "tests/edoc/dialogos_porta.h"

using namespace edoctest;
using edoc::dialogs::TF_eDocObservacao;

namespace {

struct Observacao : ::testing::Test {
    CenarioEdoc c;
    ui::Freed<edoc::manager::TF_eDoc> gerenciador{ui::createForm<edoc::manager::TF_eDoc>(nullptr)};
    PortaTeste porta{*gerenciador};

    void SetUp() override {
        c.empresa(1, ParametrosEmpresa{});
        for (int id : {11, 12, 13}) {
            c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, NUMERO_DOCUMENTO,"
                          " SERIE, DATA_CRIACAO) VALUES (:I, 1, :S, :I, 1, SYSDATE)",
                          {{"I", id}, {"S", id == 13 ? "C" : "D"}});
            c.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, ID_NOTA_FISCAL,"
                          " OBSERVACOES_ADICIONAIS) VALUES (:I, 1, :I, 'antes')",
                          {{"I", id}});
        }
        for (int id : {5, 6})
            c.s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO,"
                          " OBSERVACOES_GERAIS) VALUES (:I, 1, :I, 'D', 'antes')",
                          {{"I", id}});
        c.s().execute("INSERT INTO KORVA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, INFORMACAO_COMPLEMENTAR) VALUES (7, 1, 'mdfe')");
    }

    // The manager's observation row of the document, as it opens it before the dialog.
    void abre(const char* param, int id) {
        data::Query& q = gerenciador->Q_Observacoes;
        q.Close();
        for (const char* p : {"ID_NOTA_FISCAL", "ID_CTE", "ID_MDFE"}) q.ParamByName(p).Clear();
        q.ParamByName(param).SetAsFloat(id);
        q.Open();
    }
    // Shows the dialog; the user types the text and saves.
    // The dialogs the save causes, scripted after the dialog's turn.
    std::vector<std::tuple<ui::DialogKind, std::string, ui::DialogButtons, int, std::string>> respostas;
    void grava(const std::string& texto, bool* somenteLeitura = nullptr) {
        c.agente.expectForm("TF_eDocObservacao", [&](ui::Form& f) {
            auto& d = static_cast<TF_eDocObservacao&>(f);
            if (somenteLeitura) *somenteLeitura = d.DBMemo1->ReadOnly;
            if (!d.DBMemo1->ReadOnly) ui::user::type(f, "DBMemo1", texto);
            ui::user::press(f, "B_Grava");
        });
        for (auto& [k, t, b, a, cap] : respostas) c.agente.expectMessage(k, t, b, a, cap);
        respostas.clear();
        ui::Freed<TF_eDocObservacao> d(ui::createForm<TF_eDocObservacao>(nullptr, porta));
        d->ShowModal();
    }
    std::string obs(const char* sql, int id) { return c.s().scalar(sql, {{"I", id}}).asString(); }
    std::string entrada(int id) {
        return obs("SELECT OBSERVACOES_ADICIONAIS FROM KORVA_MAT.NOTA_ENTRADA WHERE ID_NOTA_FISCAL = :I", id);
    }
    std::string cte(int id) { return obs("SELECT OBSERVACOES_GERAIS FROM KORVA_FIS.CTE WHERE ID_CTE = :I", id); }
    void confere() { EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()); }
    const std::string pergunta =
        "Atenção! Existe mais de uma NFe selecionada. Esta observação será aplicada em todas NFe´s "
        "selecionadas.\rCofirma a operação?";
};

}  // namespace

TEST_F(Observacao, OneDocumentWritesWithoutAQuestionSeveralAskAndOnlyYesWrites) {
    abre("ID_NOTA_FISCAL", 11);
    porta.nfe = {11};
    grava("uma nota");
    confere();
    EXPECT_EQ(entrada(11), "uma nota");
    EXPECT_EQ(entrada(12), "antes");

    porta.nfe = {11, 12};
    respostas.push_back({ui::mtWarning, pergunta, {ui::mrYes, ui::mrNo}, ui::mrNo, "Atenção"});
    grava("nao grava");
    confere();
    EXPECT_EQ(c.agente.shown().back().defaultButton, ui::mrNo);  // Enter does not apply it to all
    EXPECT_EQ(entrada(11), "uma nota");  // No writes nothing
    EXPECT_EQ(entrada(12), "antes");

    respostas.push_back({ui::mtWarning, pergunta, {ui::mrYes, ui::mrNo}, ui::mrYes, "Atenção"});
    grava("as duas");
    confere();
    EXPECT_EQ(entrada(11), "as duas");
    EXPECT_EQ(entrada(12), "as duas");
    EXPECT_FALSE(c.s().inTransaction());
}

TEST_F(Observacao, CteKindWritesEveryCteInOneTransaction) {
    abre("ID_CTE", 5);
    porta.cte = {5, 6};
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
    respostas.push_back({ui::mtWarning, perguntaCTe, {ui::mrYes, ui::mrNo}, ui::mrYes, "Atenção"});
    respostas.push_back({ui::mtError, "Problemas ao gravar Observações!\r" + erro, {ui::mrOk}, ui::mrOk, ""});
    grava("frete");
    confere();
    EXPECT_EQ(cte(5), "antes");
    EXPECT_EQ(cte(6), "antes");
    EXPECT_FALSE(c.s().inTransaction());

    ASSERT_EQ(sqlite3_exec(c.s().handle(), "DROP TRIGGER falha_cte", nullptr, nullptr, nullptr), SQLITE_OK);
    respostas.push_back({ui::mtWarning, perguntaCTe, {ui::mrYes, ui::mrNo}, ui::mrYes, "Atenção"});
    grava("frete");
    confere();
    EXPECT_EQ(cte(5), "frete");
    EXPECT_EQ(cte(6), "frete");
}

TEST_F(Observacao, CancelledNFeOpensReadOnlyAndMdfeStoresNothing) {
    abre("ID_NOTA_FISCAL", 13);
    porta.nfe = {13};
    porta.selecionarNFe();
    bool somenteLeitura = false;
    grava("", &somenteLeitura);
    confere();
    EXPECT_TRUE(somenteLeitura);

    porta.nfe = {11};
    porta.selecionarNFe();
    grava("editavel", &somenteLeitura);
    EXPECT_FALSE(somenteLeitura);

    // On the MDF-e page the NF-e selection is empty: the text is shown and nothing is stored.
    abre("ID_MDFE", 7);
    EXPECT_EQ(gerenciador->Q_Observacoes.FieldByName("TIPO").AsString(), "mdf");
    porta.nfe = {};
    grava("mdfe novo");
    confere();
    EXPECT_EQ(c.s().scalar("SELECT INFORMACAO_COMPLEMENTAR FROM KORVA_FIS.MDFE WHERE ID_MDFE = 7").asString(), "mdfe");
}
