// Document-model prints of the CT-e the clerk ticks on the manager's CT-e tab and opens with
// "Documentos": the kinds present, the authorisation check, a filled contract per CT-e staged alone
// under key 17, the manager's freight letters and fuelling sheet, and detail commands following their
// master's row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "edoc/dialogs/ModeloOffice.h"
#include "edoc/dialogs/U_eDocImpressaoDocumentos.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/db/Session.h"
#include "platform/print/PrinterChoice.h"
#include "platform/print/PrinterDevice.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/U_Preview.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/edoc/FakeDocServer.h"

using namespace edoctest;
using edoc::dialogs::TF_eDocImpressaoDocumentos;

namespace {

struct ModeloCte : ::testing::Test {
    CenarioEdoc c;
    FakeDocServer servidor;
    // The area as the host composes it: the office programs and the document models among it.
    AreaEdoc area;
    sys::RecordingShell shell;
    // The documents dialog while the clerk's turn in it runs.
    TF_eDocImpressaoDocumentos* f = nullptr;
    std::vector<int> listados;  // the CT-e handed over to the manager (key 15)

    ModeloCte() {
        ::setenv("ZARVENTO_OFFICE_WORD", "1", 1);
        print::PrintJobLog::Instance().Clear();
        net::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.timeoutMs = 5000;
        edoc::manager::TF_eDoc::defineOpcoesHttp(o);
        sys::setShell(&shell);
        auto& s = c.s();
        c.empresa(77, servidor);
        s.execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(77); END;");
        s.execute("INSERT INTO KORVA.GRUPO_DOCUMENTO_PASTA (ID_GRUPO_DOCUMENTO_PASTA, ID_GRUPO_DOCUMENTO) VALUES (1, 1)");
        s.execute("INSERT INTO KORVA.GRUPO_DOCUMENTO_USUARIO (ID_GRUPO_DOCUMENTO, USUARIO) VALUES (1, :U)",
                  {{"U", shell::UsuarioBanco()}});
        s.execute("INSERT INTO KORVA.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, DESCRICAO, TIPO, NOME_ARQUIVO, MODELO,"
                  " ID_GRUPO_DOCUMENTO_PASTA) VALUES (5, 'CONTRATO', 'D', 'contrato.txt', 'CT-e <<NUMERO>> item <<ITEM>>', 1)");
        s.execute("INSERT INTO KORVA.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME,"
                  " COMANDO_SQL) VALUES (1, 5, 'CTE', 'SELECT NUMERO_DOCUMENTO NUMERO, ID_CTE FROM KORVA_FIS.CTE WHERE"
                  " ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 17)')");
        s.execute("INSERT INTO KORVA.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME,"
                  " COMANDO_SQL, ID_QUERY_MASTER) VALUES (2, 5, 'ITENS', 'SELECT SEQUENCIAL_CARTA_FRETE ITEM FROM"
                  " KORVA_FIS.CTE_CARTA_FRETE WHERE ID_CTE = :ID_CTE', 1)");
        s.execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, ID_MODELO_DOCUMENTO_CONTRATO)"
                  " VALUES (77, 1, 5)");
        // The subcontracted carrier, which is none of the companies.
        s.execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, CPF_CNPJ) VALUES (900, 9000, '11111111000111')");
        s.execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE) VALUES (90, 900)");
        s.execute("INSERT INTO KORVA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, SUBCONTRATACAO) VALUES (1, 77, 1)");
    }
    ~ModeloCte() override {
        sys::setShell(nullptr);
        edoc::manager::TF_eDoc::defineOpcoesHttp(std::nullopt);
        ::unsetenv("ZARVENTO_OFFICE_WORD");
    }
    // A closed CT-e of company 77 on trip 1, handed over to the manager.
    void cte(int id, int numero, const std::string& situacao, int forma) {
        c.s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO,"
                      " TIPO_CTE, SUBCONTRATADO_ID_ENTIDADE, ID_CTE_VIAGEM_PEDIDO, FECHADO, ESPECIE)"
                      " VALUES (:I, 77, :N, :S, :F, 0, 9000, :I, 1, 'CTe')",
                      {{"I", id}, {"N", numero}, {"S", situacao}, {"F", forma}});
        c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE) VALUES (:I, 1, :I)",
                      {{"I", id}});
        listados.push_back(id);
    }
    // The clerk's road: the manager opened on the listed CT-e as the CT-e list opens it, every row
    // ticked, "Documentos" pressed; `turno` is the clerk's turn in the documents dialog, then its close
    // box and the manager's.
    void documentos(const std::function<void()>& turno) {
        servidor.abreManagerCTe();
        shell::LimpaClausulaIn(15);
        for (int id : listados) shell::InsereClausulaIn(15, data::Variant(double(id)));
        bool aberto = false;
        c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
            c.agente.expectForm("TF_eDocImpressaoDocumentos", [&](ui::Form& d) {
                aberto = true;
                f = &static_cast<TF_eDocImpressaoDocumentos&>(d);
                turno();
                f = nullptr;
                d.Close();
            });
            ui::user::press(tela, "b_SelecionarTodos");
            ui::user::press(tela, "btnDocumentos");
            tela.Close();
        });
        ui::Freed<edoc::manager::TF_eDoc> gerenciador(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
        gerenciador->gerenciarCTe();
        EXPECT_TRUE(aberto) << "the documents dialog did not open";
    }
    // The preview of the manager's report `nome`, closed by the clerk.
    void previa(const std::string& nome) {
        c.agente.expectForm("TF_Preview", [nome](ui::Form& d) {
            EXPECT_EQ(static_cast<shell::forms::TF_Preview&>(d).ppViewer1->Report->name, nome);
            d.Close();
        });
    }
    std::vector<std::string> impressos() const {
        std::vector<std::string> r;
        for (const print::PrintJob& j : print::PrintJobLog::Instance().Jobs()) r.push_back(j.title);
        return r;
    }
    void confere() { EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()); }
};

}  // namespace

TEST_F(ModeloCte, KindsPresentAreTickedAndTheAuthorisationIsChecked) {
    cte(101, 123, "P", 1);  // normal emission, not authorised
    cte(102, 124, "P", 5);  // contingency: passes
    documentos([&] {
        EXPECT_TRUE(f->chkContrato->Enabled() && f->chkContrato->Checked());
        EXPECT_FALSE(f->chkDeclaracao->Enabled());
        EXPECT_FALSE(f->chkCartaFrete->Enabled());
        EXPECT_FALSE(f->chkAbastecimento->Enabled());
        EXPECT_EQ(f->Software, "WORD");

        c.agente.expectMessage(ui::mtWarning, "O CT-e 123 Não esta com situação Autorizada! Por favor Verifique.",
                               {ui::mrOk}, ui::mrOk);
        ui::user::press(*f, "B_Imprime");
        EXPECT_TRUE(print::PrintJobLog::Instance().Jobs().empty());

        ui::user::press(*f, "chkContrato");  // the clerk unticks the contract
        c.agente.expectMessage(ui::mtWarning, "É Necessário Informar um Tipo de Documento!", {ui::mrOk}, ui::mrOk);
        ui::user::press(*f, "B_Imprime");
    });
    confere();
}

TEST_F(ModeloCte, TwoContractsGiveTwoFilledDocumentsEachCteStagedAlone) {
    cte(201, 11, "A", 1);
    cte(202, 12, "A", 1);
    c.s().execute("INSERT INTO KORVA_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE) VALUES (71, 202)");
    documentos([&] {
        EXPECT_TRUE(f->chkCartaFrete->Checked());  // CT-e 202 has a freight letter
        previa("ppCartaFrete");                     // previewed, not printed
        c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk, ".:: Aviso ::.");
        ui::user::press(*f, "B_Visualiza");
        ASSERT_EQ(f->DocWord.size(), 2u);
        std::vector<std::string> nomes, textos;
        for (auto& d : f->DocWord) {
            nomes.push_back(std::filesystem::path(sys::automationText(d->get("FullName"))).filename().string());
            textos.push_back(sys::automationText(d->get("Content.Text")));
        }
        EXPECT_EQ(nomes, (std::vector<std::string>{"contrato.txt-201", "contrato.txt-202"}));
        // Each CT-e was alone under key 17 while its document was filled; only top-level commands fill.
        EXPECT_EQ(textos, (std::vector<std::string>{"CT-e 11 item <<ITEM>>", "CT-e 12 item <<ITEM>>"}));
        EXPECT_EQ(c.s().scalar("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 17").asInt(), 202);
        EXPECT_EQ(shell.requests().size(), 3u);  // the preview shows Word with both documents, and its PDF
    });
    confere();
    EXPECT_TRUE(impressos().empty());
}

TEST_F(ModeloCte, FreightLetterAndFuellingOnlyStartNoOfficeProgram) {
    cte(301, 31, "A", 1);
    c.s().execute("INSERT INTO KORVA_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE) VALUES (81, 301)");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM) VALUES (1, 1)");
    documentos([&] {
        ui::user::press(*f, "chkContrato");  // the clerk unticks the contract
        c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk, ".:: Aviso ::.");
        ui::user::press(*f, "B_Imprime");
        // "Imprime" prints the letter, then the fuelling order; "Visualiza" previews them in that order.
        EXPECT_EQ(impressos(), (std::vector<std::string>{"Carta Frete", "Ordem de Abastecimento"}));
        previa("ppCartaFrete");
        previa("ppRViagemAbastecimento");
        c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk, ".:: Aviso ::.");
        ui::user::press(*f, "B_Visualiza");
        EXPECT_EQ(impressos().size(), 2u);
        EXPECT_EQ(f->MSWord, nullptr);
        // No office program: only the two previews' own PDFs are opened.
        ASSERT_EQ(shell.requests().size(), 2u);
        for (const auto& r : shell.requests()) EXPECT_EQ(std::filesystem::path(r.file).extension(), ".pdf") << r.file;
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 17").asInt(), 0);
    });
    confere();
}

// A contract drawn as a report: its detail command follows the row of its master that prints, read on
// the pages "Imprime" prints.
TEST_F(ModeloCte, DetailCommandFollowsItsMastersCurrentRow) {
    auto& s = c.s();
    s.execute("INSERT INTO KORVA.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, DESCRICAO, TIPO, MODELO, ID_GRUPO_DOCUMENTO_PASTA)"
              " VALUES (6, 'CONTRATO', 'R', :M, 1)",
              {{"M", std::string("ZVREPORT 1\n"
                                 "report name=\"CONTRATO\" pipeline=\"RBpp_CTE\"\n"
                                 "page width=600 height=600 left=10 top=10 right=10 bottom=10\n"
                                 "band kind=detail height=18\n"
                                 "element kind=datatext pipeline=\"RBpp_CTE\" field=\"NUMERO\" left=0 top=0 width=90\n"
                                 "element kind=datatext pipeline=\"RBpp_ITENS\" field=\"ITEM\" left=100 top=0"
                                 " width=90\n")}});
    // The master lists every selected CT-e, so that each page walks both rows.
    s.execute("INSERT INTO KORVA.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME,"
              " COMANDO_SQL) VALUES (11, 6, 'CTE', 'SELECT NUMERO_DOCUMENTO NUMERO, ID_CTE FROM KORVA_FIS.CTE WHERE"
              " ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 16) ORDER BY ID_CTE')");
    s.execute("INSERT INTO KORVA.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME,"
              " COMANDO_SQL, ID_QUERY_MASTER) VALUES (12, 6, 'ITENS', 'SELECT SEQUENCIAL_CARTA_FRETE ITEM FROM"
              " KORVA_FIS.CTE_CARTA_FRETE WHERE ID_CTE = :ID_CTE', 11)");
    s.execute("UPDATE KORVA_VEN.PARAMETROS SET ID_MODELO_DOCUMENTO_CONTRATO = 6");
    cte(401, 41, "A", 1);
    cte(402, 42, "A", 1);
    s.execute("INSERT INTO KORVA_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE) VALUES (91, 402)");
    documentos([&] {
        ui::user::press(*f, "chkCartaFrete");  // the contracts alone: the clerk unticks CT-e 42's letter
        c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk, ".:: Aviso ::.");
        ui::user::press(*f, "B_Imprime");
        EXPECT_EQ(f->FindComponent("RBspd_CTE"), nullptr);  // discarded after the run
    });
    confere();
    // A contract a CT-e, each walking both rows: the letter only on CT-e 42's.
    const auto jobs = print::PrintJobLog::Instance().Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    for (const print::PrintJob& j : jobs) {
        ASSERT_EQ(j.pageTexts.size(), 1u);
        const std::string& t = j.pageTexts[0];
        const auto l41 = t.find("41"), l42 = t.find("42"), l91 = t.find("91");
        ASSERT_NE(l42, std::string::npos) << t;
        ASSERT_NE(l91, std::string::npos) << t;
        EXPECT_LT(l41, l42) << t;
        EXPECT_GT(l91, l42) << t;
        EXPECT_EQ(t.find("91", l91 + 1), std::string::npos) << t;
    }
}
