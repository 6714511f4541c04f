// Counts a PDF's pages by having qpdf load the file and sizing its page list; qpdf's exceptions
// reach the caller.
#define POINTERHOLDER_TRANSITION 4  // qpdf 11: std::shared_ptr, no deprecated holder
#include "PdfPaginas.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace shell_teste {

std::size_t paginasPdf(const std::string& arquivo) {
    QPDF lido;
    lido.processFile(arquivo.c_str());
    return QPDFPageDocumentHelper(lido).getAllPages().size();
}

}  // namespace shell_teste
