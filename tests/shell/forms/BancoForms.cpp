/*
 * Builds the database that the form tests run on. The constructor resets the state that tests
 * share in one process, opens a session, creates the tables, and then publishes the session under
 * a name and hooks the application's error handler; the destructor undoes those last two steps.
 * The rights functions look up their shared answers at call time, so a test can change a right
 * halfway through.
 */
#include "BancoForms.h"

#include "database/Database.h"

#include "platform/db/Routines.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "shell/EstadoModulo.h"

namespace forms_teste {

DireitosTeste& direitos() {
    static DireitosTeste d;
    return d;
}

namespace {

// Run in order, so the INSERT has to follow the table it fills. NOME is NOT NULL because the
// failing save test counts on the database refusing a record without it.
const char* const kTabelas[] = {
    "CREATE TABLE SEQUENCES (SEQUENCE_NAME VARCHAR2(80) PRIMARY KEY, LAST_NUMBER NUMBER, INCREMENT_BY NUMBER)",
    "CREATE TABLE KORVA.BANCO (CODIGO NUMBER(5) PRIMARY KEY, NOME VARCHAR2(40) NOT NULL, DATA_CADASTRO DATE,"
    " SALDO NUMBER(15,2))",
    "CREATE TABLE KORVA.USUARIO_BANCO (USERNAME VARCHAR2(30) PRIMARY KEY, USER_ID NUMBER, SALT VARCHAR2(64),"
    " PASSWORD_HASH VARCHAR2(128))",
    "CREATE TABLE KORVA_RH.FUNCIONARIO (USERNAME VARCHAR2(30), ID_ENTIDADE NUMBER,"
    " PERMITE_CLIENTE_DEV_ROMANEIO NUMBER(1))",
    "CREATE TABLE KORVA_VEN.ENTIDADE (ID_ENTIDADE NUMBER PRIMARY KEY, CODIGO_CLIENTE NUMBER,"
    " RAZAO_SOCIAL VARCHAR2(100), ATIVA NUMBER(1))",
    "CREATE TABLE KORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL NUMBER PRIMARY KEY, ID_ENTIDADE NUMBER,"
    " EMAIL VARCHAR2(200), TIPO_MAIL VARCHAR2(2))",
    "INSERT INTO SEQUENCES VALUES ('KORVA_VEN.SQ_ENTIDADE_EMAIL', 100, 1)",
};

void registraDireitos() {
    auto& r = db::Routines::global();
    auto direito = [&r](const char* nome, int DireitosTeste::*membro) {
        // The registry outlives a single BancoForms, so from the second one on the functions are
        // already there.
        if (r.find(nome)) return;
        // Captures which member to read, not its value, so later changes to direitos() are seen.
        r.addFunction(nome, {}, [membro](db::Session&, std::vector<db::Value>&) {
            return db::Value(static_cast<std::int64_t>(direitos().*membro));
        });
    };
    direito("KORVA.PKG_KORVA.GET_NO_INSERT", &DireitosTeste::noInsert);
    direito("KORVA.PKG_KORVA.GET_NO_UPDATE", &DireitosTeste::noUpdate);
    direito("KORVA.PKG_KORVA.GET_NO_DELETE", &DireitosTeste::noDelete);
}

}  // namespace

BancoForms::BancoForms(const std::string& caminho, const std::string& usuario) {
    registraDireitos();
    // Drops rights left by an earlier test. A test must therefore set its own after building
    // BancoForms.
    direitos() = {};
    shell::ReiniciaListaNavegacaoCriada();
    db::SessionOptions opcoes;
    opcoes.user = usuario;
    sessao_ = std::make_unique<db::Session>(caminho, opcoes);
    for (const char* ddl : kTabelas) sessao_->execute(ddl);
    // the notification queue as the schema declares it
    database::applyTables(*sessao_, {"KORVA.NOTIFICACAO", "KORVA.SQ_NOTIFICACAO", "KORVA.NOTIFICACAO_ANEXO",
                                     "KORVA.SQ_NOTIFICACAO_ANEXO", "KORVA.PROCESSO_NOTIFICACAO", "KORVA.AUTO_TEXTO"});
    db::registerDatabase("Data_Base", *sessao_);
    // The handler captures this, so the destructor has to remove it before the object goes away.
    ui::application().SetOnException([this](ui::Component*, const std::exception& e) {
        if (!dynamic_cast<const ui::EAbort*>(&e)) erros.push_back(e.what());
    });
}

BancoForms::~BancoForms() {
    ui::application().SetOnException({});
    db::unregisterDatabase("Data_Base");
}

QueryBanco::QueryBanco() {
    q.SQL().Add("SELECT CODIGO, NOME, DATA_CADASTRO, SALDO FROM KORVA.BANCO /*PRG #1*/");
    q.CachedUpdates = true;
    q.UpdateObject = &upd;
    upd.InsertSQL.Add("INSERT INTO KORVA.BANCO (CODIGO, NOME, DATA_CADASTRO, SALDO) VALUES (:CODIGO, :NOME, :DATA_CADASTRO, :SALDO)");
    // The row is found by the code it had before the edit, and only NOME and SALDO are written
    // back.
    upd.ModifySQL.Add("UPDATE KORVA.BANCO SET NOME = :NOME, SALDO = :SALDO WHERE CODIGO = :OLD_CODIGO");
    upd.DeleteSQL.Add("DELETE FROM KORVA.BANCO WHERE CODIGO = :OLD_CODIGO");
}

}  // namespace forms_teste
