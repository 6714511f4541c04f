// qpdf 11 asks its users to say they use its shared pointers the new way.
#define POINTERHOLDER_TRANSITION 4

#include "platform/print/PdfMerge.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace print {

namespace {

// The inputs read and their pages gathered; the sources stay alive while the merged document is
// written, as its pages refer to them.
struct Mescla {
    QPDF merged;
    std::vector<std::unique_ptr<QPDF>> sources;
};

std::unique_ptr<Mescla> Junta(const std::vector<std::string>& inputs) {
    if (inputs.empty()) throw std::invalid_argument("Nenhum arquivo PDF para mesclar");
    for (auto& in : inputs)
        if (!std::filesystem::is_regular_file(in)) throw std::runtime_error("Arquivo PDF não encontrado: " + in);
    auto m = std::make_unique<Mescla>();
    m->merged.emptyPDF();
    QPDFPageDocumentHelper target(m->merged);
    for (auto& in : inputs) {
        auto pdf = std::make_unique<QPDF>();
        pdf->setSuppressWarnings(true);
        try {
            pdf->processFile(in.c_str());
        } catch (const std::exception& e) {
            throw std::runtime_error("Arquivo PDF inválido: " + in + " (" + e.what() + ")");
        }
        for (auto& page : QPDFPageDocumentHelper(*pdf).getAllPages()) target.addPage(page, false);
        m->sources.push_back(std::move(pdf));
    }
    return m;
}

std::string Erro(const std::string& texto) { return texto + ": " + std::strerror(errno); }

// Writes the merged document into a partial file of its own beside `output` (mkstemps: a new name,
// O_EXCL, mode 0600) and renames it onto `output`. rename replaces a link there, never follows it.
void Grava(Mescla& m, const std::string& output) {
    std::string partial = output + ".XXXXXX.parcial";
    const int fd = ::mkstemps(partial.data(), int(std::strlen(".parcial")));
    if (fd < 0) throw std::runtime_error(Erro("Erro ao gravar o arquivo " + output));
    try {
        FILE* file = ::fdopen(fd, "wb");
        if (!file) {
            ::close(fd);
            throw std::runtime_error(Erro("Erro ao gravar o arquivo " + output));
        }
        {
            QPDFWriter writer(m.merged, partial.c_str(), file, true);
            writer.write();
        }
        std::filesystem::rename(partial, output);
    } catch (const std::exception& e) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw std::runtime_error("Erro ao gravar o arquivo " + output + ": " + e.what());
    }
}

std::string ComNumero(const std::string& name, int n) {
    if (n == 1) return name;
    const auto ponto = name.rfind('.');
    const std::string sufixo = "-" + std::to_string(n);
    if (ponto == std::string::npos || ponto == 0) return name + sufixo;
    return name.substr(0, ponto) + sufixo + name.substr(ponto);
}

}  // namespace

void MergePdfs(const std::vector<std::string>& inputs, const std::string& output) {
    auto m = Junta(inputs);
    Grava(*m, output);
}

std::string MergePdfsIntoNewFile(const std::vector<std::string>& inputs, const std::string& folder,
                                 const std::string& name) {
    auto m = Junta(inputs);
    const std::string pasta = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    // The name is reserved first: an empty file of our own, made where nothing was, that the
    // finished merge then replaces.
    for (int n = 1; n <= 10000; ++n) {
        const std::string caminho = pasta + ComNumero(name, n);
        const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw std::runtime_error(Erro("Erro ao criar o arquivo " + caminho));
        }
        ::close(fd);
        try {
            Grava(*m, caminho);
        } catch (...) {
            ::unlink(caminho.c_str());
            throw;
        }
        return caminho;
    }
    throw std::runtime_error("Erro ao criar o arquivo " + pasta + name + ": nomes esgotados");
}

}  // namespace print
