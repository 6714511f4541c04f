#pragma once
// A stored document of the inbox read for its row: a CT-e gives its issuer and service total, and a
// document the reader refuses gives the reason, in Portuguese, instead of stopping the list.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace invoices {

// Starts the "XML" column of a row whose document could not be read; the reason follows it.
inline constexpr const char* kXmlIlegivel = "Ilegível: ";
// The longest stored document the inbox reads.
inline constexpr std::size_t kMaximoBytesDocumentoFiscal = 10u * 1024 * 1024;

struct LeituraXmlCaixa {
    std::string motivo;  // empty when the document was read
    std::optional<std::string> cnpj, nome;
    std::optional<double> valor;
};

LeituraXmlCaixa LeXmlCaixa(std::string_view texto, const std::string& especie);

}  // namespace invoices
