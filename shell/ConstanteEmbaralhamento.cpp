#include "shell/ConstanteEmbaralhamento.h"

#include "platform/sys/Preferences.h"
#include "platform/sys/Settings.h"

namespace shell {

namespace {

constexpr const char* kNome = "constante_embaralhamento";
// Chosen once for this module; results scrambled with it are stored, so it stays as it is.
constexpr const char kPadrao[] = "Zv7#kQ2m!Rt9$Lx4&Pw8*Hc3+Nd6-Fj1/Bs5:Gy0;Mu?Ea@";
static_assert(sizeof kPadrao - 1 == kTamanhoConstanteEmbaralhamento);

}  // namespace

std::string ConstanteEmbaralhamento() {
    return ConstanteEmbaralhamento(std::filesystem::path(sys::configFolder()) / "settings.conf");
}

std::string ConstanteEmbaralhamento(const std::filesystem::path& arquivoConfiguracao) {
    const sys::Settings configuracao(arquivoConfiguracao);
    return configuracao.secret(kNome, kPadrao).reveal();
}

}  // namespace shell
