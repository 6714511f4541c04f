/*
 * Keeps one extra database session, built from the settings of a principal session and published
 * under a registered name; opening replaces the previous one.
 */
#include "module/ConexaoFireDAC.h"

#include <memory>

#include "platform/db/Session.h"
#include "platform/sys/Clock.h"
#include "shell/ConexaoFireDAC.h"

namespace module {

namespace {
std::unique_ptr<db::Session>& conexao() {
    static std::unique_ptr<db::Session> s;
    return s;
}
}  // namespace

void AbreConexaoFireDAC(const db::Session& principal) {
    FechaConexaoFireDAC();
    db::SessionOptions o;
    o.user = principal.user();
    o.create = false;
    auto s = std::make_unique<db::Session>(principal.path(), o);
    s->setLocalClock([] { return sys::clock().now(); });
    s->setClockOffset(principal.clockOffset());
    s->setCompany(principal.company());
    s->setNls(principal.nls());
    s->setLockTimeout(principal.lockTimeout());
    // Moving the pointer leaves the session where it is; the registry gets the object that
    // conexao() owns.
    conexao() = std::move(s);
    db::registerDatabase(shell::kNomeConexaoFireDAC, *conexao());
}

void FechaConexaoFireDAC() {
    auto& s = conexao();
    if (!s) return;
    // The name may meanwhile belong to another session, which must stay registered.
    if (db::findDatabase(shell::kNomeConexaoFireDAC) == s.get()) db::unregisterDatabase(shell::kNomeConexaoFireDAC);
    s.reset();
}

}  // namespace module
