#include "shell/U_KORVA_Arquivos.h"

#include <filesystem>
#include <stdexcept>

#include "platform/print/PdfMerge.h"
#include "platform/sys/Shell.h"
#include "platform/sys/TempFolder.h"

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

void MesclaPDFs(const std::vector<std::string>& Arquivos, const std::string& Nome, std::string& Caminho,
                bool NomeUnico) {
    // The name is joined to the user's folder, so it may not lead out of it.
    if (Nome.empty() || Nome == "." || Nome == ".." || Nome.find('/') != std::string::npos)
        throw std::invalid_argument("Nome de arquivo inválido para a mescla de PDFs: " + Nome);
    // A merge holds what the merged documents hold (customers, amounts): it goes into the user's own
    // folder (0700), written under a partial name of its own and renamed into place, so that no
    // planted link is followed; with NomeUnico as a new file that no earlier run touches.
    const std::string pasta = sys::privateTempFolder();
    if (NomeUnico) {
        Caminho = print::MergePdfsIntoNewFile(Arquivos, pasta, Nome);
        return;
    }
    print::MergePdfs(Arquivos, pasta + Nome);
    Caminho = pasta + Nome;
}

}  // namespace shell
