/*
 * Runs the shell's database helpers against a BancoTeste: look-ups, sequences, session parameters,
 * the IN-clause table, the audit log and permissions. The helpers take no connection argument, yet
 * they see the rows put in through the local banco, so each test creates it before calling them.
 * Rows are inserted first, then the helper is called, and its effect is read back with SQL or from
 * its return value. Where a helper talks to the user, a ScriptedAgent holds the expected messages
 * and done() tells whether they were all shown.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "BancoTeste.h"
#include "database/Fixture.h"
#include "platform/data/Errors.h"
#include "platform/ui/ScriptedAgent.h"
#include "shell/EstadoModulo.h"
#include "shell/U_KORVA_Auditoria.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Permissoes.h"

namespace shell {
namespace {

using data::Variant;
using teste::BancoTeste;

TEST(ShellConsultas, LookUpsAndConfiguration) {
    BancoTeste banco;
    // No configuration row at all and a row with an empty column both read as null, so callers
    // cannot tell the two apart.
    EXPECT_TRUE(LerConfiguracao("codigo_pais_empresa").IsNull()) << "empty configuration";
    banco->execute("INSERT INTO KORVA.CONFIG_KORVA (ATIVA_LOG_AUDITORIA, CODIGO_PAIS_EMPRESA) VALUES (0, 1058)");
    EXPECT_EQ(LerConfiguracao("codigo_pais_empresa"), Variant(1058));
    EXPECT_TRUE(LerConfiguracao("moeda_nacional").IsNull());
    // The column name arrives as text, so one that carries SQL is refused with an exception before
    // it can act as a query.
    EXPECT_THROW(LerConfiguracao("1 FROM DUAL; --"), std::invalid_argument);

    banco->execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE, LOGOTIPO) VALUES (1, 'Frigorífico Serra Azul Ltda', 'FR', NULL)");
    banco->execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE, LOGOTIPO) VALUES (2, 'Outra', 'CO', NULL)");
    EXPECT_EQ(BuscaValorTabela("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 2), Variant("Outra"));
    EXPECT_TRUE(BuscaValorTabela("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 3).IsNull());
    // The optional last argument narrows the search further: company 2 exists, but its branch is
    // CO, so no row is left.
    EXPECT_TRUE(BuscaValorTabela("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 2, "RAMO_ATIVIDADE = 'FR'")
                    .IsNull());
    // A key typed by a user is a bound value, never SQL.
    EXPECT_TRUE(BuscaValorTabela("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "1 OR 1=1").IsNull());

    // Zero and negative codes stand for all companies and need no row, while an unknown positive
    // code such as 9 gives an empty name.
    EXPECT_EQ(NomeEmpresa(0), "<Todas>");
    EXPECT_EQ(NomeEmpresa(-1), "<Todas>");
    // The stored name comes back in upper case, accented letters included: í becomes Í.
    EXPECT_EQ(NomeEmpresa(1), "FRIGORÍFICO SERRA AZUL LTDA");
    EXPECT_EQ(NomeEmpresa(9), "");
    EXPECT_EQ(RamoAtividadeEmpresa(2), "CO");
    EXPECT_EQ(RamoAtividadeEmpresa(9), "");

    banco->setCompany(2);
    EXPECT_EQ(EmpresaAtual(), Variant(2));
    // The row exists but its logo is NULL, which must read as no logo rather than as an empty one.
    EXPECT_FALSE(LogotipoEmpresa().has_value());
    banco->execute("UPDATE KORVA_FIS.EMPRESA SET LOGOTIPO = :L WHERE CODIGO_EMPRESA = 2",
                   {{"L", db::Value::blob({0x89, 'P', 'N', 'G'})}});
    ASSERT_TRUE(LogotipoEmpresa().has_value());
    EXPECT_EQ(LogotipoEmpresa()->size(), 4u);
    // This has to stay after the other uses of EMPRESA in this test, since the table is gone from
    // here on.
    banco->execute("DROP TABLE KORVA_FIS.EMPRESA");
    EXPECT_FALSE(LogotipoEmpresa().has_value()) << "errors are swallowed";

    EXPECT_EQ(UsuarioBanco(), "JOAO");
    EXPECT_EQ(CodigoUsuarioBanco(), static_cast<int>(banco->uid()));
    // The server time is the local clock plus the offset: 46000.25 + 0.125 = 46000.375, that is
    // 06:00 plus three hours.
    banco->setLocalClock([] { return 46000.25; });
    banco->setClockOffset(0.125);
    EXPECT_DOUBLE_EQ(DataHoraServidor(), 46000.375);

    // Of the two rows the second one is answered, in upper case, although 'zarvento' was stored
    // first.
    banco->execute("INSERT INTO KORVA.PARAMETERS VALUES ('zarvento')");
    banco->execute("INSERT INTO KORVA.PARAMETERS VALUES ('korva')");
    EXPECT_EQ(LerNomeParametros(), "KORVA");
}

TEST(ShellConsultas, SequencesAndTheirMissingName) {
    BancoTeste banco;
    // The fixture sets the last value used, so the first call gives 42 and the next 43. Spaces
    // around the name are trimmed, and both spellings advance the same sequence.
    database::Fixture(*banco).sequence("KORVA_MAT.SEQ_NOTA_ENTRADA", 41);
    // Counted before the bad names are tried, to prove at the end that the DELETE inside one of
    // them did not run.
    const auto sequencias = banco->scalar("SELECT COUNT(*) FROM SEQUENCES").asInt();
    EXPECT_DOUBLE_EQ(ProximoSequencial("  KORVA_MAT.SEQ_NOTA_ENTRADA "), 42);
    EXPECT_DOUBLE_EQ(ProximoSequencial("KORVA_MAT.SEQ_NOTA_ENTRADA"), 43);
    for (const char* nome : {" X ", "KORVA.NAO_HA", "X FROM DUAL; DELETE SEQUENCES", ""}) {
        try {
            ProximoSequencial(nome);
            // Reached only when the call returned, which means that a bad name was accepted.
            ADD_FAILURE() << nome;
        } catch (const std::runtime_error& e) {
            // The message quotes the trimmed name. For the empty name both searches return npos,
            // the erases do nothing, and the text keeps two spaces in a row: "Sequence  não
            // existe!".
            std::string n = nome;
            n.erase(0, n.find_first_not_of(' '));
            n.erase(n.find_last_not_of(' ') + 1);
            EXPECT_EQ(std::string(e.what()), "Sequence " + n + " não existe!");
        }
    }
    EXPECT_EQ(banco->scalar("SELECT COUNT(*) FROM SEQUENCES").asInt(), sequencias);
}

TEST(ShellConsultas, ChecksOtherAreasAsk) {
    BancoTeste banco;
    banco->execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (10, 1)");
    banco->execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (11, 0)");
    EXPECT_EQ(EntidadeAtiva(10), 1);
    EXPECT_EQ(EntidadeAtiva(11), 0);
    // An entity without a row counts as inactive, the same answer as a stored 0.
    EXPECT_EQ(EntidadeAtiva(12), 0);

    banco->execute("INSERT INTO KORVA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, TIPO_NATUREZA,"
                   " OPERACAO_ST_DIEF, OPERACAO_ST_DIEF_SEM) VALUES (5102, 'DE', '01', '51')");
    banco->execute("INSERT INTO KORVA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, TIPO_NATUREZA,"
                   " OPERACAO_ST_DIEF, OPERACAO_ST_DIEF_SEM) VALUES (5405, 'SA', '02', '52')");
    // The second argument picks the column: 10 reads OPERACAO_ST_DIEF, 0 reads
    // OPERACAO_ST_DIEF_SEM. The quoted list filters on TIPO_NATUREZA, so 5405, of type SA, is not
    // found under DE and FE.
    EXPECT_EQ(OperacaoStDief("'DE','FE'", 10, 5102), Variant("01"));
    EXPECT_EQ(OperacaoStDief("'DE', 'FE'", 0, 5102), Variant("51"));
    EXPECT_TRUE(OperacaoStDief("'DE','FE'", 10, 5405).IsNull());
    EXPECT_EQ(OperacaoStDief("'SA'", 0, 5405), Variant("52"));
    // The list is passed as quoted SQL text, so its form is checked: one that closes the
    // parenthesis early is refused, and so is an empty one.
    EXPECT_THROW(OperacaoStDief("'DE') OR (1=1", 0, 5405), std::invalid_argument);
    EXPECT_THROW(OperacaoStDief("", 0, 5405), std::invalid_argument);

    // Two integrations with one resource each; the second has no URL, which alone makes its own
    // resource count as absent.
    database::Fixture(*banco)
        .row("KORVA_MAT.INTEGRACAO_API", {{"ID_INTEGRACAO_API", 1}, {"NOME", "Webhook Zarvento"}, {"URL", "https://h.example/"}})
        .row("KORVA_MAT.INTEGRACAO_API", {{"ID_INTEGRACAO_API", 2}, {"NOME", "Cielo Checkout"}})
        .row("KORVA_MAT.INTEGRACAO_RECURSO", {{"ID_INTEGRACAO_RECURSO", 1}, {"ID_INTEGRACAO_API", 1}, {"NOME_RECURSO", "NotaEntrada"}})
        .row("KORVA_MAT.INTEGRACAO_RECURSO", {{"ID_INTEGRACAO_RECURSO", 2}, {"ID_INTEGRACAO_API", 2}, {"NOME_RECURSO", "Pagamento"}});
    // Upper and lower case do not matter, and part of the integration's name is enough: "webhook"
    // finds "Webhook Zarvento". The resource must belong to that same integration.
    EXPECT_TRUE(ExisteIntegracaoAPI("webhook", "NOTAENTRADA"));
    EXPECT_FALSE(ExisteIntegracaoAPI("webhook", "Pagamento"));
    EXPECT_FALSE(ExisteIntegracaoAPI("cielo", "Pagamento")) << "no URL";
    EXPECT_FALSE(ExisteIntegracaoAPI("outra", "NotaEntrada"));

    // The Oracle code in front is cut off; a text without one passes unchanged.
    EXPECT_EQ(TraduzMensagemErro("ORA-20001: Nota já fechada"), "Nota já fechada");
    EXPECT_EQ(TraduzMensagemErro("erro sem tradução"), "erro sem tradução");

    // The short due term of title 123 released for the supervisor on one due date.
    database::Fixture(*banco).row("KORVA_FIN.LIBERACAO_VENCIMENTO_PAGAR", {{"CODIGO_EMPRESA", 1},
                                                                           {"CODIGO_FORNECEDOR", 2},
                                                                           {"NUMERO_TITULO", "123"},
                                                                           {"USUARIO_LIBERADO", "SUPERVISOR"},
                                                                           {"DATA_VENCIMENTO", db::Value::dateTime(45700)}});
    // The release holds only for the exact combination. Each of the next three calls changes a
    // single part of it and must find nothing.
    EXPECT_EQ(VerificaLiberacaoVencimento(1, 2, "123", "SUPERVISOR", 45700), 1);
    EXPECT_EQ(VerificaLiberacaoVencimento(1, 2, "123", "SUPERVISOR", 45000), 0) << "another due date";
    EXPECT_EQ(VerificaLiberacaoVencimento(1, 2, "123", "JOAO", 45700), 0) << "another user";
    EXPECT_EQ(VerificaLiberacaoVencimento(1, 3, "123", "SUPERVISOR", 45700), 0) << "another supplier";
}

TEST(ShellConsultas, SessionParametersAreReadInOrderAndDeleted) {
    BancoTeste banco;
    // Inserted out of order on purpose: the expected text follows N_VALUE 1, 2, 3, neither the
    // insertion nor the alphabet.
    banco->execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', '2', 2)");
    banco->execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*SERVER NAME', 'ORCL', 1)");
    banco->execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*DEFAULT COMPANY', '3', 3)");
    banco->execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('OUTRA', 'x', 4)");
    std::string p;
    LerParametrosSessao(p);
    // The *BDE* prefix is dropped, and line breaks stand only between the entries, not after the
    // last.
    EXPECT_EQ(p, "SERVER NAME=ORCL\r\nLANGUAGE=2\r\nDEFAULT COMPANY=3");
    // Only the rows with the prefix are consumed by the reading; OUTRA stays.
    EXPECT_EQ(banco->scalar("SELECT COUNT(*) FROM KORVA.KORVA_SESSION").asInt(), 1);
}

TEST(ShellClausulaIn, EachTypeFillsItsColumn) {
    BancoTeste banco;
    InsereClausulaIn(16, 5);
    InsereClausulaIn(16, 2.5);
    // 45658 is 01/01/2025, the date that the TO_DATE query below looks for.
    InsereClausulaIn(16, data::DateTime{45658.0});
    InsereClausulaIn(16, "ABC'D");
    InsereClausulaIn(80, 7);
    // Booleans and nulls have no column to go to. They must leave no row either, which the count
    // of four below confirms.
    EXPECT_THROW(InsereClausulaIn(16, true), std::invalid_argument);
    EXPECT_THROW(InsereClausulaIn(16, Variant()), std::invalid_argument);
    try {
        InsereClausulaIn(16, false);
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
    }
    // Ordering by ROWID lines the rows up with the inserts above: 5, 2.5, the date, the text.
    const auto r = banco->query("SELECT NUMERO, DATA, CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 16 ORDER BY ROWID");
    ASSERT_EQ(r.rows.size(), 4u);
    EXPECT_DOUBLE_EQ(r.rows[0][0].asDouble(), 5);
    EXPECT_DOUBLE_EQ(r.rows[1][0].asDouble(), 2.5);
    EXPECT_TRUE(r.rows[2][0].isNull());
    EXPECT_DOUBLE_EQ(r.rows[2][1].asDateTime(), 45658.0);
    EXPECT_EQ(r.rows[3][2].asString(), "ABC'D");
    // The outer query has no CHAVE filter, so the 7 under key 80 could be counted too, but it is
    // not in the inner list. The null numbers of the date and text rows match nothing, which
    // leaves 5 and 2.5.
    EXPECT_EQ(banco->scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE NUMERO IN (SELECT NUMERO FROM "
                            "KORVA.CLAUSULA_IN WHERE CHAVE = 16)").asInt(), 2);
    // The date compares as a date, whatever the session's date format.
    EXPECT_EQ(banco->scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE DATA = TO_DATE('01/01/2025', 'DD/MM/YYYY')")
                  .asInt(), 1);

    // Clearing is by key: the row under 80 belongs to another list and must survive.
    LimpaClausulaIn(16);
    EXPECT_EQ(banco->scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 16").asInt(), 0);
    EXPECT_EQ(banco->scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 80").asInt(), 1);
}

TEST(ShellAuditoria, GateAndSurvivingRow) {
    // A row is written only when the flag is 0, the user is not KORVA and the navigation list was
    // registered. The cases after the first break one condition each; a null flag or a missing
    // configuration row counts as not 0.
    const struct { const char* nome; const char* usuario; const char* ativa; bool lista; int linhas; } casos[] = {
        {"escreve com 0", "JOAO", "0", true, 1},
        {"1 nao escreve", "JOAO", "1", true, 0},
        {"nulo nao escreve", "JOAO", "NULL", true, 0},
        {"sem configuracao", "JOAO", nullptr, true, 0},
        {"usuario KORVA", "KORVA", "0", true, 0},
        {"sem lista criada", "JOAO", "0", false, 0},
    };
    for (const auto& c : casos) {
        BancoTeste banco(c.usuario);
        if (c.ativa) banco->execute(std::string("INSERT INTO KORVA.CONFIG_KORVA (ATIVA_LOG_AUDITORIA) VALUES (") + c.ativa + ")");
        // The registration outlives the database object, so each case resets it or it would
        // inherit the state of the one before.
        ReiniciaListaNavegacaoCriada();
        if (c.lista) RegistraListaNavegacaoCriada();
        GravaLogAuditoria("nota 10", "Alterar", "TF_Nota_Entrada_Novo");
        EXPECT_EQ(banco->scalar("SELECT COUNT(*) FROM KORVA.LOG_KORVA").asInt(), c.linhas) << c.nome;
    }

    // Inside a transaction the row is read back at once and survives a rollback without committing the
    // caller's work.
    BancoTeste banco;
    banco->execute("INSERT INTO KORVA.CONFIG_KORVA (ATIVA_LOG_AUDITORIA) VALUES (0)");
    RegistraListaNavegacaoCriada();
    banco->startTransaction();
    // Stands for the caller's own work, still uncommitted when the log is written; the rollback
    // below must undo it and spare the log row.
    banco->execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (1, 1)");
    GravaLogAuditoria("obs", "Excluir", "TF_Banco");
    EXPECT_EQ(banco->scalar("SELECT COUNT(*) FROM KORVA.LOG_KORVA").asInt(), 1);
    banco->rollback();
    EXPECT_EQ(banco->scalar("SELECT COUNT(*) FROM KORVA_VEN.ENTIDADE").asInt(), 0);
    const auto r = banco->query("SELECT USUARIO, FORM, ACTION, OBSERVACAO FROM KORVA.LOG_KORVA");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asString(), "JOAO");
    EXPECT_EQ(r.rows[0][1].asString(), "TF_Banco");
    EXPECT_EQ(r.rows[0][2].asString(), "Excluir");
    EXPECT_EQ(r.rows[0][3].asString(), "obs");
    // Leaves the shared registration as later tests expect to find it.
    ReiniciaListaNavegacaoCriada();
}

TEST(ShellPermissoes, HomologationOfBoletos) {
    BancoTeste banco;
    ui::ScriptedAgent agente;
    // A single message is scripted although two calls are refused: the true argument shows the
    // warning and false refuses in silence.
    agente.expectMessage(ui::mtWarning,
                         "ATENÇÃO: Não está homologada a impressão de boleto para a conta 1234-5, espécie de "
                         "cobrança 00007  e não será possível a emissão do boleto, por favor, contacte o "
                         "administrador do sistema!",
                         {ui::mrOk}, ui::mrOk, ".:: Advertência ::.");
    EXPECT_FALSE(VerificaHomologacaoBoleto("1234-5", true, 9, 7));
    EXPECT_FALSE(VerificaHomologacaoBoleto("1234-5", false, 9, 7));
    // Account 9 and kind 7 differ, so swapped arguments would not find this row. The kind is what
    // the warning prints padded to five digits, 00007.
    banco->execute("INSERT INTO KORVA_FIN.HOMOLOGACAO_BOLETO (ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE) VALUES (7, 9)");
    EXPECT_TRUE(VerificaHomologacaoBoleto("1234-5", true, 9, 7));
    EXPECT_TRUE(agente.done()) << agente.pending().size();
    EXPECT_TRUE(VerificaPermissao("print", "TF_Print_Form"));
}

TEST(ShellPermissoes, ManifestingACte) {
    const std::string aviso =
        "O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário aba \"Permissões\" "
        "sub-aba \"CTe\". Por Favor Verifique!";
    // Only a row of the current user, JOAO, counts. A stored 0 or no row at all refuses, while
    // NULL permits just as 1 does.
    const struct { const char* linha; bool permitido; } casos[] = {
        {nullptr, false}, {"('JOAO', 0)", false}, {"('JOAO', NULL)", true}, {"('JOAO', 1)", true},
        {"('MARIA', 1)", false},
    };
    for (const auto& c : casos) {
        BancoTeste banco;
        if (c.linha) banco->execute(std::string("INSERT INTO KORVA_RH.FUNCIONARIO (USERNAME, CTE_PERMITIR_FATURAR) VALUES ") + c.linha);
        ui::ScriptedAgent agente;
        // Nothing is scripted for the permitted cases, as they must pass without a message.
        if (c.permitido) {
            EXPECT_NO_THROW(VerificaPermissaoManifestoCTe()) << (c.linha ? c.linha : "sem linha");
        } else {
            agente.expectMessage(ui::mtWarning, aviso, {ui::mrOk}, ui::mrOk);
            // The warning comes first and the abort then stops the caller's operation, so both are
            // expected.
            EXPECT_THROW(VerificaPermissaoManifestoCTe(), data::EAbort) << (c.linha ? c.linha : "sem linha");
        }
        EXPECT_TRUE(agente.done());
    }
}

}  // namespace
}  // namespace shell
