/*
 * Builds a test database for one user and publishes its session under the name "Data_Base" for as
 * long as the object lives. The constructor first fills the global routine registry, then opens
 * the database, adds the tables it lacks and registers the session last, so lookups by name find a
 * complete schema.
 */
#include "BancoTeste.h"

#include <sqlite3.h>

#include "database/Database.h"
#include "platform/db/Routines.h"

namespace shell::teste {

namespace {

// Each entry must start with exactly "CREATE TABLE " and have a space after the table name,
// because nomeDaTabela cuts the name out by position.
const char* const kTabelas[] = {
    "CREATE TABLE KORVA.CONFIG_KORVA (ATIVA_LOG_AUDITORIA NUMBER(1), CODIGO_PAIS_EMPRESA NUMBER(5),"
    " MOEDA_NACIONAL NUMBER(5))",
    "CREATE TABLE KORVA.CLAUSULA_IN (CHAVE NUMBER(10), NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(200))",
    "CREATE TABLE KORVA.LOG_KORVA (USUARIO VARCHAR2(30), DATA DATE, FORM VARCHAR2(100), ACTION VARCHAR2(100),"
    " OBSERVACAO VARCHAR2(4000))",
    "CREATE TABLE KORVA.KORVA_SESSION (NAME VARCHAR2(100), C_VALUE VARCHAR2(200), N_VALUE NUMBER)",
    "CREATE TABLE KORVA.PARAMETERS (NAME VARCHAR2(100))",
    "CREATE TABLE KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API NUMBER PRIMARY KEY, NOME VARCHAR2(100),"
    " URL VARCHAR2(400))",
    "CREATE TABLE KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO NUMBER PRIMARY KEY,"
    " ID_INTEGRACAO_API NUMBER, NOME_RECURSO VARCHAR2(100))",
    "CREATE TABLE KORVA_RH.FUNCIONARIO (USERNAME VARCHAR2(30), CTE_PERMITIR_FATURAR NUMBER(1))",
};

// Compares the whole dotted name, such as "KORVA.LOG_KORVA", with SQLite's own catalogue; the
// match is case-sensitive.
bool existe(db::Session& s, const std::string& tabela) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s.handle(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, tabela.c_str(), -1, SQLITE_TRANSIENT);
    const bool achou = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return achou;
}

// "CREATE TABLE KORVA.X (" -> "KORVA.X"
std::string nomeDaTabela(const std::string& ddl) {
    const auto inicio = std::string("CREATE TABLE ").size();
    return ddl.substr(inicio, ddl.find(' ', inicio) - inicio);
}

// Stand-ins of the stored routines the common unit calls that the database stand-in does not have yet.
void registraRotinas() {
    database::registerRoutines();
    auto& r = db::Routines::global();
    // The registry is global and outlives each database, so a routine already there is kept,
    // including one that registerRoutines has just added.
    if (!r.find("KORVA.PKG_KORVA.GET_EMPRESA"))
        r.addFunction("KORVA.PKG_KORVA.GET_EMPRESA", {},
                      [](db::Session& s, std::vector<db::Value>&) { return db::Value(s.company()); });
    if (!r.find("KORVA.PKG_ERRO.MENSAGEM_PKG"))
        r.addFunction("KORVA.PKG_ERRO.MENSAGEM_PKG", {db::in("P_MENSAGEM")},
                      [](db::Session&, std::vector<db::Value>& a) {
                          const std::string m = a[0].asString();
                          const auto p = m.find("ORA-20");
                          // Skips the 11 characters of code, colon and space: "ORA-20001: Saldo"
                          // gives "Saldo". A message without "ORA-20" gives an empty Value.
                          return p == std::string::npos ? db::Value() : db::Value(m.substr(p + 11));
                      });
}

}  // namespace

BancoTeste::BancoTeste(const std::string& usuario) {
    registraRotinas();
    db::SessionOptions opcoes;
    opcoes.user = usuario;
    banco_ = std::make_unique<database::TestDatabase>(opcoes);
    for (const char* ddl : kTabelas)
        if (!existe(**this, nomeDaTabela(ddl))) (**this).execute(ddl);
    db::registerDatabase("Data_Base", **this);
}

BancoTeste::~BancoTeste() {
    // Runs before banco_ is destroyed, so the name is withdrawn while its session still exists.
    db::unregisterDatabase("Data_Base");
}

}  // namespace shell::teste
