#include "shell/U_KORVA_Embaralha.h"

#include <random>

#include "shell/ConstanteEmbaralhamento.h"
#include "shell/ErroConversao.h"
#include "shell/Utf16.h"

namespace shell {

namespace {

void hex2(unsigned v, std::string& saida) {
    static constexpr char hex[] = "0123456789ABCDEF";
    saida += hex[(v >> 4) & 0x0F];
    saida += hex[v & 0x0F];
}

unsigned leHex2(const std::string& t, std::size_t pos) {
    unsigned v = 0;
    for (std::size_t i = pos; i < pos + 2; ++i) {
        const char c = t[i];
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else erroInteiroInvalido("$" + t.substr(pos, 2));
        v = v * 16 + d;
    }
    return v;
}

int sorteiaInicio() {
    static std::mt19937 gerador{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 255)(gerador);
}

}  // namespace

void EmbaralhaTexto(const std::string& Modo, const std::string& Texto, const std::string& Chave,
                    const std::string& Constante, std::string& Resultado, int Inicio) {
    Resultado.clear();
    const std::string k = Chave + Constante;
    if (k.empty() || (Modo != "E" && Modo != "D")) return;
    std::size_t p = 0;  // index of the next key character, wrapping around
    auto proximaChave = [&] {
        const auto c = static_cast<unsigned char>(k[p]);
        p = (p + 1) % k.size();
        return static_cast<unsigned>(c);
    };

    if (Modo == "E") {
        const std::u16string claro = paraUtf16(Texto);
        // A code 255 met while the running value is 255 comes back as 0: with a drawn start value,
        // another one is drawn so that the stored text reads back; a given start value is kept.
        const bool sorteado = !(Inicio >= 0 && Inicio <= 255);
        for (int tentativa = 0;; ++tentativa) {
            Resultado.clear();
            p = 0;
            unsigned s = static_cast<unsigned>(sorteado ? sorteiaInicio() : Inicio);
            bool legivel = true;
            hex2(s, Resultado);
            for (char16_t c : claro) {
                if (s == 255 && c == 255) legivel = false;
                s = ((s + c) % 255) ^ proximaChave();
                hex2(s, Resultado);
            }
            if (legivel || !sorteado || tentativa == 255) return;
        }
    }

    // A text shorter than its start value is not a scrambled text; a final odd character is ignored.
    if (Texto.size() < 2) erroInteiroInvalido("$" + Texto);
    unsigned s = leHex2(Texto, 0);
    std::u16string claro;
    for (std::size_t pos = 2; pos + 1 < Texto.size(); pos += 2) {
        const unsigned c = leHex2(Texto, pos);
        const int d = static_cast<int>(c ^ proximaChave());
        const int codigo = static_cast<int>(s) < d ? d - static_cast<int>(s) : d - static_cast<int>(s) + 255;
        claro += static_cast<char16_t>(codigo);
        s = c;
    }
    Resultado = deUtf16(claro);
}

void EmbaralhaTexto(const std::string& Modo, const std::string& Texto, const std::string& Chave,
                    std::string& Resultado) {
    EmbaralhaTexto(Modo, Texto, Chave, ConstanteEmbaralhamento(), Resultado);
}

}  // namespace shell
