/*
 * Encodes digits with libzint and reads the first row back as runs of equal modules, one letter
 * per run.
 */
#include "tests/support/Interleaved25.h"

#include <zint.h>

#include <stdexcept>

namespace testsupport {

std::string ReferenceInterleavedPattern(const std::string& digits) {
    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_C25INTER;
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(digits.data()), int(digits.size())) >= ZINT_ERROR) {
        ZBarcode_Delete(s);
        throw std::invalid_argument("libzint refused " + digits);
    }
    std::string pattern;
    int run = 0;
    bool last = true;
    for (int col = 0; col < s->width; ++col) {
        // Modules are packed eight to a byte, lowest bit first: column 10 is bit 2 of byte 1.
        bool set = (s->encoded_data[0][col >> 3] >> (col & 7)) & 1;
        if (col > 0 && set != last) {
            pattern += run > 1 ? 'w' : 'n';
            run = 0;
        }
        last = set;
        ++run;
    }
    // The loop writes a run only when the colour changes, so the last one is written here.
    pattern += run > 1 ? 'w' : 'n';
    ZBarcode_Delete(s);
    return pattern;
}

}  // namespace testsupport
