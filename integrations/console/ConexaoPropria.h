#pragma once
// The database connection of its own that each integration client opens, with the connection
// parameters of the module's database ("SERVER NAME", "USER NAME", "PASSWORD" of Database1's Params)
// and the module's database role enabled after it connects, as the data module does.
//
//   integrations::console::DefineFonteParametros([] { return ParametrosConexao{arquivo, usuario, {}}; });
//   auto sessao = integrations::console::AbreConexaoPropria(false);
//
// Without an installed source the parameters are those of the module's session ("Data_Base"): its
// file and its user; the host writes no password. The settings (role_password, integration_ca_file)
// come from Configuracoes(), which tests point at a file of their own.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/db/Session.h"
#include "platform/sys/Settings.h"

namespace integrations::console {

struct ParametrosConexao {
    std::string servidor;                 // the database file
    std::string usuario;
    std::optional<std::string> senha;     // none: the host wrote no password
};

using FonteParametros = std::function<std::optional<ParametrosConexao>()>;
void DefineFonteParametros(FonteParametros fonte);

sys::Settings& Configuracoes();
void DefineConfiguracoes(sys::Settings configuracoes);

// The PEM bundle of the certificate authorities the integration peers are trusted by, besides none:
// the setting "integration_ca_file" (empty: the system's store).
std::string ArquivoCertificadosIntegracao();

// Opens the connection, enables the role with the "role_password" secret and, with nls, runs the
// session's language parameters. Raises "Não foi possível conectar ao banco de dados." when there are
// no parameters, and the database's error (never carrying the password) when a step fails.
std::unique_ptr<db::Session> AbreConexaoPropria(bool nls);

// The module's session, on which the log writes go ("Data_Base"); raises when there is none.
db::Session& SessaoDoModulo();

}  // namespace integrations::console
