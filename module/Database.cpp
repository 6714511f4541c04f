/*
 * Owns the module's database session and keeps it registered under DatabaseName. Open and
 * SetHandle each build a session from Params and pass it to bind, which replaces the old one;
 * Close takes the registration back before destroying the session. DatabaseName must therefore not
 * change while connected.
 */
#include "module/Database.h"

#include <sqlite3.h>

#include "database/Database.h"
#include "database/LockTimeout.h"
#include "platform/sys/Clock.h"

namespace module {

namespace {

[[noreturn]] void falha(const std::string& texto) {
    throw db::Error(20000, db::Error::format(20000, texto));
}

}  // namespace

Database::Database(ui::Component* owner) : ui::Component(owner) {}

Database::~Database() {
    Close();
}

void Database::bind(std::unique_ptr<db::Session> session) {
    Close();
    // The stored routines of the stand-in run on this side's sessions; the server clock is the
    // installed clock plus the session's offset, so the clock check can be driven.
    session->setLocalClock([] { return sys::clock().now(); });
    // Set here for both paths, whatever the session was built with.
    session->setLockTimeout(database::lockTimeoutSetting());
    session_ = std::move(session);
    db::registerDatabase(DatabaseName, *session_);
}

void Database::Open() {
    if (Connected()) return;
    auto arquivo = Params.Value("SERVER NAME");
    if (!arquivo || arquivo->empty()) falha("Parâmetro SERVER NAME não informado para " + DatabaseName + ".");
    database::registerRoutines();
    db::SessionOptions o;
    // An absent or empty name leaves the option's own default.
    if (auto u = Params.Value("USER NAME"); u && !u->empty()) o.user = *u;
    if (auto p = Params.Value("PASSWORD")) o.password = *p;
    o.create = false;
    o.lockTimeoutSeconds = database::lockTimeoutSetting();
    bind(std::make_unique<db::Session>(*arquivo, o));
    if (!AfterConnect) return;
    try {
        // The session is already registered, so the handler can query it by name.
        AfterConnect(this);
    } catch (...) {
        Close();
        throw;
    }
}

void Database::Close() {
    if (!session_) return;
    // Unregister first, or the registry would point at a destroyed session; a name since taken by
    // another session is left alone.
    if (db::findDatabase(DatabaseName) == session_.get()) db::unregisterDatabase(DatabaseName);
    session_.reset();
}

void Database::SetHandle(sqlite3* handle) {
    if (!handle) {
        handle_ = nullptr;
        Close();
        return;
    }
    // SQLite gives no file name for an in-memory or temporary database, and a second session could
    // not reach its data.
    const char* arquivo = sqlite3_db_filename(handle, "main");
    if (!arquivo || !*arquivo)
        falha("O banco de dados do host não está em um arquivo: a sessão não pode ser compartilhada.");
    database::registerRoutines();
    db::SessionOptions o;
    if (auto u = Params.Value("USER NAME"); u && !u->empty()) o.user = *u;
    o.create = false;
    o.lockTimeoutSeconds = database::lockTimeoutSetting();
    auto session = std::make_unique<db::Session>(arquivo, o);
    session->setCompany(Params.Number("DEFAULT COMPANY", 1));
    bind(std::move(session));
    // Stored only once bind succeeded, so a failed hand-over does not record the new handle.
    handle_ = handle;
}

db::Session& Database::Session() const {
    if (!session_) falha("O banco de dados " + DatabaseName + " não está conectado.");
    return *session_;
}

}  // namespace module
