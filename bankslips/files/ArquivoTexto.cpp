/*
 * Moves lines of text between UTF-8 in memory and Windows-1252 on disk. Writing encodes every line
 * into one buffer before touching the disk, then fills a temporary file and renames it over the
 * target; a failed write or rename removes the temporary file and throws. Reading loads the whole
 * file and cuts it at the line breaks, decoding one line at a time.
 */
#include "bankslips/files/ArquivoTexto.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/sys/CodePage1252.h"

namespace bankslips::arquivos {

namespace {

[[noreturn]] void erroGravacao(const std::string& nome, const std::string& motivo) {
    throw std::runtime_error("Erro ao gravar o arquivo " + nome + ": " + motivo);
}

std::string hexa(char32_t c) {
    char b[16];
    std::snprintf(b, sizeof b, "U+%04X", unsigned(c));
    return b;
}

}  // namespace

void GravaLinhas(const std::string& NomeArquivo, const std::vector<std::string>& Linhas) {
    std::string texto;
    for (const std::string& linha : Linhas) {
        sys::Windows1252 cp = sys::EncodeWindows1252(linha);
        if (!cp.unmapped.empty()) erroGravacao(NomeArquivo, "caractere sem forma em Windows-1252 (" + hexa(cp.unmapped[0]) + ")");
        texto += cp.bytes;
        texto += "\r\n";
    }
    const std::filesystem::path destino(NomeArquivo);
    std::filesystem::path pasta = destino.parent_path();
    // A bare file name has no parent folder; "." keeps the temporary file beside the target, since
    // a rename cannot cross file systems.
    if (pasta.empty()) pasta = ".";
    std::string modelo = (pasta / ("." + destino.filename().string() + ".XXXXXX")).string();
    // mkstemp replaces the X's inside modelo, so from here on modelo holds the real temporary name
    // that the rename and the removal need.
    const int fd = ::mkstemp(modelo.data());
    if (fd < 0) erroGravacao(NomeArquivo, std::strerror(errno));
    // mkstemp keeps the file to its owner; the file takes the rights any new file would.
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    ::fchmod(fd, 0666 & ~mascara);
    bool gravado = true;
    // write may accept fewer bytes than asked, so the loop advances by what was taken; an
    // interrupted call is simply repeated.
    for (std::size_t feito = 0; feito < texto.size();) {
        const ssize_t n = ::write(fd, texto.data() + feito, texto.size() - feito);
        if (n < 0) {
            if (errno == EINTR) continue;
            gravado = false;
            break;
        }
        feito += std::size_t(n);
    }
    // Taken before close and remove, which may change errno.
    const std::string motivo = gravado ? std::string() : std::strerror(errno);
    if (::close(fd) != 0 && gravado) gravado = false;
    std::error_code ec;
    if (gravado) std::filesystem::rename(modelo, destino, ec);
    if (!gravado || ec) {
        std::error_code ignorado;
        std::filesystem::remove(modelo, ignorado);
        erroGravacao(NomeArquivo, ec ? ec.message() : motivo);
    }
}

std::vector<std::string> LeLinhas(const std::string& NomeArquivo) {
    std::ifstream f(NomeArquivo, std::ios::binary);
    if (!f) throw std::runtime_error("O arquivo " + NomeArquivo + " não foi localizado");
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        linhas.push_back(sys::DecodeWindows1252(std::string_view(bytes).substr(inicio, i - inicio)));
        // Skipping the LF of a pair makes "A\r\nB" two lines, not three.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        inicio = i + 1;
    }
    if (inicio < bytes.size()) linhas.push_back(sys::DecodeWindows1252(std::string_view(bytes).substr(inicio)));
    return linhas;
}

bool ArquivoExiste(const std::string& NomeArquivo) {
    // With an error code the test gives false for a path that cannot be examined, instead of
    // throwing; a folder also gives false.
    std::error_code ec;
    return std::filesystem::is_regular_file(NomeArquivo, ec);
}

}  // namespace bankslips::arquivos
