#pragma once
// The constant of the text scrambler: the setting "constante_embaralhamento" (environment
// ZARVENTO_CONSTANTE_EMBARALHAMENTO, else the settings file), whose default is the module's own
// 47-character value. Stored scrambled texts depend on it, so every build and every workstation
// that reads them must use the same value: the default never changes.
#include <filesystem>
#include <string>

namespace shell {

inline constexpr std::size_t kTamanhoConstanteEmbaralhamento = 47;

// The settings file is configFolder() + "settings.conf".
std::string ConstanteEmbaralhamento();
std::string ConstanteEmbaralhamento(const std::filesystem::path& arquivoConfiguracao);

}  // namespace shell
