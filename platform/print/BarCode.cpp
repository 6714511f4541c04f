/*
 * Turns bar code content into widths that alternate between bar and space, starting with a bar.
 * Narrow/wide patterns become widths in one step, while Code 128 data first becomes whole module
 * counts, which ScaleRuns then multiplies by the module width. The total of either list is the
 * printed length.
 */
#include "platform/print/BarCode.h"

#include <zint.h>

#include <memory>
#include <numeric>
#include <stdexcept>

namespace print {

std::vector<double> BarsFromNarrowWide(const std::string& pattern, double narrow, double wide) {
    std::vector<double> widths;
    for (char c : pattern) {
        switch (c) {
            case 'n': case 'N': case '0': widths.push_back(narrow); break;
            case 'w': case 'W': case '1': widths.push_back(wide); break;
            case ' ': break;
            default: throw std::invalid_argument(std::string("Padrão de barras inválido: ") + c);
        }
    }
    return widths;
}

std::vector<int> Code128Runs(const std::string& data) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) throw std::runtime_error("libzint sem memória");
    symbol->symbology = BARCODE_CODE128;
    int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                             static_cast<int>(data.size()));
    // Return codes below ZINT_ERROR, which are warnings, are accepted and the symbol is still
    // used.
    if (rc >= ZINT_ERROR) throw std::invalid_argument("Código de barras inválido: " + std::string(symbol->errtxt));
    std::vector<int> runs;
    bool last = false;
    for (int col = 0; col < symbol->width; ++col) {
        // Modules are packed eight to a byte, lowest bit first: column 10 is bit 2 of byte 1.
        bool set = (symbol->encoded_data[0][col >> 3] >> (col & 7)) & 1;
        // A colour change opens a new run, so modules 11011 give 2, 1, 2.
        if (runs.empty() || set != last) {
            if (runs.empty() && !set) continue;  // a symbol never starts with a space
            runs.push_back(0);
            last = set;
        }
        ++runs.back();
    }
    return runs;
}

std::vector<double> ScaleRuns(const std::vector<int>& runs, double moduleWidth) {
    std::vector<double> widths;
    widths.reserve(runs.size());
    for (int r : runs) widths.push_back(r * moduleWidth);
    return widths;
}

double TotalWidth(const std::vector<double>& widths) {
    return std::accumulate(widths.begin(), widths.end(), 0.0);
}

}  // namespace print
