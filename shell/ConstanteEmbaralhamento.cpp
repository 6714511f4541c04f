#include "shell/ConstanteEmbaralhamento.h"

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <stdexcept>

#include "platform/sys/Preferences.h"
#include "platform/sys/Settings.h"

namespace shell {

namespace {

constexpr const char* kNome = "constante_embaralhamento";

std::string sorteiaConstante() {
    static constexpr char caracteres[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!$%&*+-/:;<>?@^_~";
    std::random_device fonte;
    std::uniform_int_distribution<std::size_t> escolha(0, sizeof caracteres - 2);
    std::string c;
    for (std::size_t i = 0; i < kTamanhoConstanteEmbaralhamento; ++i) c += caracteres[escolha(fonte)];
    return c;
}

// Appends the line to the settings file, creating it readable by its owner only.
void grava(const std::filesystem::path& arquivo, const std::string& valor) {
    std::error_code ec;
    std::filesystem::create_directories(arquivo.parent_path(), ec);
    const int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("Não foi possível gravar " + arquivo.string());
    const std::string linha = "\n" + std::string(kNome) + "=" + valor + "\n";
    const bool ok = ::write(fd, linha.data(), linha.size()) == static_cast<ssize_t>(linha.size());
    ::close(fd);
    if (!ok) throw std::runtime_error("Não foi possível gravar " + arquivo.string());
}

}  // namespace

std::string ConstanteEmbaralhamento() {
    return ConstanteEmbaralhamento(std::filesystem::path(sys::configFolder()) / "settings.conf");
}

std::string ConstanteEmbaralhamento(const std::filesystem::path& arquivoConfiguracao) {
    const sys::Settings configuracao(arquivoConfiguracao);
    std::string valor = configuracao.secret(kNome).reveal();
    if (valor.empty()) {
        valor = sorteiaConstante();
        grava(arquivoConfiguracao, valor);
    }
    return valor;
}

}  // namespace shell
