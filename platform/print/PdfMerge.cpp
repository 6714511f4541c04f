// qpdf 11 asks its users to say they use its shared pointers the new way.
#define POINTERHOLDER_TRANSITION 4

#include "platform/print/PdfMerge.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace print {

void MergePdfs(const std::vector<std::string>& inputs, const std::string& output) {
    if (inputs.empty()) throw std::invalid_argument("Nenhum arquivo PDF para mesclar");
    for (auto& in : inputs)
        if (!std::filesystem::is_regular_file(in)) throw std::runtime_error("Arquivo PDF não encontrado: " + in);

    QPDF merged;
    merged.emptyPDF();
    QPDFPageDocumentHelper target(merged);
    std::vector<std::unique_ptr<QPDF>> sources;  // pages refer to their documents until the write
    for (auto& in : inputs) {
        auto pdf = std::make_unique<QPDF>();
        pdf->setSuppressWarnings(true);
        try {
            pdf->processFile(in.c_str());
        } catch (const std::exception& e) {
            throw std::runtime_error("Arquivo PDF inválido: " + in + " (" + e.what() + ")");
        }
        for (auto& page : QPDFPageDocumentHelper(*pdf).getAllPages()) target.addPage(page, false);
        sources.push_back(std::move(pdf));
    }
    std::string partial = output + ".parcial";
    try {
        QPDFWriter writer(merged, partial.c_str());
        writer.write();
        std::filesystem::rename(partial, output);
    } catch (const std::exception& e) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw std::runtime_error("Erro ao gravar o arquivo " + output + ": " + e.what());
    }
}

}  // namespace print
