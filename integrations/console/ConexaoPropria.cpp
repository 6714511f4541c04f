/*
 * Opens the separate database session an integration client works on and keeps the process-wide
 * parameter source and settings it is built from. AbreConexaoPropria takes the parameters from the
 * installed source or else from the module's session, connects, copies the module's company and
 * clock offset, and then enables the role. The source and settings are plain shared state without
 * a lock, so install them before the first connection is opened.
 */
#include "integrations/console/ConexaoPropria.h"

#include <cctype>
#include <stdexcept>

#include "platform/sys/Clock.h"

namespace integrations::console {

namespace {

FonteParametros& fonte() {
    static FonteParametros f;
    return f;
}

std::unique_ptr<sys::Settings>& configuracoes() {
    static std::unique_ptr<sys::Settings> c = std::make_unique<sys::Settings>();
    return c;
}

// The role password goes into the statement text (a role takes no bind); only a plain word may.
bool palavraSimples(const std::string& s) {
    // Letters, digits and underscore pass, so "ab_1" is accepted while "a b", a quote or an empty
    // text is not.
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

[[noreturn]] void falha(const std::string& texto) {
    throw db::Error(20000, db::Error::format(20000, texto));
}

std::optional<ParametrosConexao> parametros() {
    // An installed source decides alone: when it gives nothing, the module's session is not tried.
    if (fonte()) return fonte()();
    db::Session* modulo = db::findDatabase("Data_Base");
    if (!modulo) return std::nullopt;
    return ParametrosConexao{modulo->path(), modulo->user(), std::nullopt};
}

}  // namespace

void DefineFonteParametros(FonteParametros f) { fonte() = std::move(f); }

sys::Settings& Configuracoes() { return *configuracoes(); }
// The old settings object is destroyed here, so a reference obtained earlier from Configuracoes()
// must not be kept across this call.
void DefineConfiguracoes(sys::Settings c) { configuracoes() = std::make_unique<sys::Settings>(std::move(c)); }

std::string ArquivoCertificadosIntegracao() { return Configuracoes().get("integration_ca_file"); }

std::unique_ptr<db::Session> AbreConexaoPropria(bool nls) {
    const auto p = parametros();
    if (!p || p->servidor.empty()) falha("Não foi possível conectar ao banco de dados.");
    db::SessionOptions o;
    if (!p->usuario.empty()) o.user = p->usuario;
    o.password = p->senha;
    // A wrong path has to fail here instead of leaving a new empty database behind.
    o.create = false;
    auto sessao = std::make_unique<db::Session>(p->servidor, o);
    sessao->setLocalClock([] { return sys::clock().now(); });
    if (db::Session* modulo = db::findDatabase("Data_Base")) {
        sessao->setCompany(modulo->company());
        sessao->setClockOffset(modulo->clockOffset());
    }
    const sys::Secret senha = Configuracoes().secret("role_password");
    if (!palavraSimples(senha.reveal()))
        falha("A senha do papel KORVA_USER não está configurada (role_password) ou não é uma palavra simples.");
    try {
        sessao->execute("SET ROLE KORVA_USER IDENTIFIED BY " + senha.reveal());
    } catch (const db::Error& e) {
        // The statement holds the password: the error goes on without it.
        throw db::Error(e.oracleCode(), e.oracleText());
    }
    if (nls) sessao->execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    return sessao;
}

db::Session& SessaoDoModulo() { return db::database("Data_Base"); }

}  // namespace integrations::console
