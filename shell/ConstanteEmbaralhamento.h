#pragma once
// The installation's constant of the text scrambler: the setting "constante_embaralhamento"
// (environment ZARVENTO_CONSTANTE_EMBARALHAMENTO, else the settings file). Stored scrambled texts
// depend on it, so an installation that has none gets one drawn once and written to its settings
// file; every later run reads the same value.
#include <filesystem>
#include <string>

namespace shell {

inline constexpr std::size_t kTamanhoConstanteEmbaralhamento = 47;

// The settings file is configFolder() + "settings.conf".
std::string ConstanteEmbaralhamento();
std::string ConstanteEmbaralhamento(const std::filesystem::path& arquivoConfiguracao);

}  // namespace shell
