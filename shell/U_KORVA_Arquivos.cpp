#include "shell/U_KORVA_Arquivos.h"

#include <filesystem>

#include "platform/sys/Shell.h"

namespace shell {

namespace {

bool executa(const std::string& verbo, const std::string& arquivo, sys::ShowWindow janela) {
    std::error_code ec;
    if (arquivo.empty() || !std::filesystem::exists(arquivo, ec)) return false;
    sys::shell().execute({verbo, arquivo, "", janela});
    return true;
}

}  // namespace

bool AbreArquivo(const std::string& Arquivo) {
    return executa("open", Arquivo, sys::ShowWindow::Normal);
}

bool ImprimeArquivo(const std::string& Arquivo) {
    return executa("print", Arquivo, sys::ShowWindow::Hidden);
}

}  // namespace shell
