/*
 * Writes a list of strings as one comma-separated line and reads such a line back into a list.
 */
#include "shell/forms/ComaTexto.h"

namespace shell::forms {

std::string ParaComaTexto(const std::vector<std::string>& itens) {
    std::string r;
    for (size_t i = 0; i < itens.size(); ++i) {
        if (i) r += ',';
        const std::string& s = itens[i];
        // An empty entry is quoted so that it isn't lost: a list of one empty string becomes "",
        // which reads as one entry, while an empty text reads as none.
        const bool aspas = s.empty() || s.find_first_of(" ,\"") != std::string::npos;
        if (!aspas) {
            r += s;
            continue;
        }
        r += '"';
        for (char c : s) {
            if (c == '"') r += '"';
            r += c;
        }
        r += '"';
    }
    return r;
}

std::vector<std::string> DeComaTexto(const std::string& texto) {
    std::vector<std::string> r;
    size_t i = 0;
    const size_t n = texto.size();
    auto pulaBrancos = [&] {
        while (i < n && static_cast<unsigned char>(texto[i]) <= ' ') ++i;
    };
    pulaBrancos();
    while (i < n) {
        std::string item;
        if (texto[i] == '"') {
            ++i;
            while (i < n) {
                if (texto[i] == '"') {
                    // A doubled quote stands for one, so "a""b" gives a"b. A quote left open takes
                    // the rest of the text.
                    if (i + 1 < n && texto[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += texto[i++];
            }
        } else {
            while (i < n && texto[i] != ',' && static_cast<unsigned char>(texto[i]) > ' ') item += texto[i++];
        }
        r.push_back(item);
        pulaBrancos();
        // At most one comma is consumed, and blanks alone also separate: a b gives two entries,
        // a,,b gives an empty one in the middle, and a, gives only a.
        if (i < n && texto[i] == ',') {
            ++i;
            pulaBrancos();
        }
    }
    return r;
}

}  // namespace shell::forms
