#include "bankslips/files/Registro.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <stdexcept>

#include "bankslips/engine/Formatacao.h"
#include "shell/ErroConversao.h"
#include "shell/Rotinas.h"

namespace bankslips::arquivos {

namespace {

bool continuacao(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset of character n (from 0) of a UTF-8 line, or its size.
std::size_t offset(const std::string& s, int n) {
    std::size_t i = 0;
    for (int k = 0; k < n && i < s.size(); ++k) {
        ++i;
        while (i < s.size() && continuacao(s[i])) ++i;
    }
    return i;
}

// Two digits of v (mod 100), written in place.
void doisDigitos(std::string& linha, int v) {
    v %= 100;
    linha += static_cast<char>('0' + v / 10);
    linha += static_cast<char>('0' + v % 10);
}

// Gives the characters written.
int acrescentaData(std::string& linha, TDateTime d, Tipo tipo) {
    shell::PartesDataHora p{};
    shell::DecodificaDataHora(p, d);
    switch (tipo) {
    case Tipo::DDMMAA: case Tipo::DDMMAAOuZeros:
        doisDigitos(linha, p[2]);
        doisDigitos(linha, p[1]);
        doisDigitos(linha, p[0]);
        return 6;
    case Tipo::DDMMAAAA: case Tipo::DDMMAAAAOuZeros: {
        doisDigitos(linha, p[2]);
        doisDigitos(linha, p[1]);
        const std::string ano = bankslips::Campo(std::to_string(p[0]), 4);
        linha += ano;
        return 4 + static_cast<int>(ano.size());
    }
    default:
        doisDigitos(linha, p[3]);
        doisDigitos(linha, p[4]);
        doisDigitos(linha, p[5]);
        return 6;
    }
}

bool letraOuDigito(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// Most values are plain letters, digits and blanks: fitted here without the general routine's
// copies, with the same result (blanks trimmed, capitals, cut and padded to the field), which is
// then exactly the field's length. Anything else (accents, signs, control bytes) goes through
// FormatarCampo.
bool ajustaSimples(std::string& linha, std::string_view texto, int tamanho, bool esquerda, char preenchimento) {
    std::size_t inicio = 0, fim = texto.size();
    while (inicio < fim && texto[inicio] == ' ') ++inicio;
    while (fim > inicio && texto[fim - 1] == ' ') --fim;
    for (std::size_t i = inicio; i < fim; ++i)
        if (texto[i] != ' ' && !letraOuDigito(texto[i])) return false;
    const char pad = letraOuDigito(preenchimento) ? preenchimento : ' ';
    const char padMaiusculo = pad >= 'a' && pad <= 'z' ? static_cast<char>(pad - 32) : pad;
    const std::size_t tam = static_cast<std::size_t>(tamanho), n = fim - inicio;
    const std::size_t vazio = n < tam ? tam - n : 0;
    if (!esquerda) linha.append(vazio, padMaiusculo);
    // Capitals on the way in: the line's bytes just written are not read back. Character by
    // character: a field's text is a few characters, for which the copy routine's call and its
    // branches on a length that changes from field to field cost more.
    const std::size_t de = esquerda || n <= tam ? inicio : fim - tam, ate = std::min(fim, de + tam);
    for (std::size_t i = de; i < ate; ++i)
        linha.push_back(texto[i] >= 'a' && texto[i] <= 'z' ? static_cast<char>(texto[i] - 32) : texto[i]);
    if (esquerda) linha.append(vazio, padMaiusculo);
    return true;
}

// Characters (not bytes) of a text in UTF-8.
int caracteres(std::string_view texto) {
    int n = 0;
    for (const char ch : texto)
        if (!continuacao(ch)) ++n;
    return n;
}

// Whether a text is plain ASCII, where characters are bytes, told eight bytes at a time.
bool ascii(std::string_view texto) {
    std::size_t i = 0;
    for (; i + 8 <= texto.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, texto.data() + i, sizeof w);
        if (w & 0x8080808080808080ull) return false;
    }
    for (; i < texto.size(); ++i)
        if (static_cast<unsigned char>(texto[i]) & 0x80) return false;
    return true;
}

int caracteresDe(std::string_view texto) {
    return ascii(texto) ? static_cast<int>(texto.size()) : caracteres(texto);
}

// The field's value as the Valor a Fonte gives.
int acrescentaValor(std::string& linha, const Valor& v, const Campo& c) {
    if (const auto* visto = std::get_if<std::string_view>(&v))
        return AcrescentaComoTexto(linha, *visto, nullptr, c.Formato, c.Tamanho, c.Posicao);
    if (const auto* s = std::get_if<std::string>(&v))
        return AcrescentaComoTexto(linha, *s, s, c.Formato, c.Tamanho, c.Posicao);
    if (const auto* d = std::get_if<TDateTime>(&v)) return AcrescentaComoData(linha, *d, c.Formato, c.Tamanho, c.Posicao);
    return AcrescentaComoCentavos(linha, std::get<Currency>(v), c.Formato, c.Tamanho, c.Posicao);
}

}  // namespace

// The characters written, for the check of the field's length. A viewed text is copied only for
// the general routine.
int AcrescentaTexto(std::string& linha, std::string_view texto, const std::string* inteiro, int Tamanho, bool esquerda,
                    char preenchimento) {
    if (ajustaSimples(linha, texto, Tamanho, esquerda, preenchimento)) return Tamanho;
    const std::string campo =
        inteiro ? FormatarCampo(*inteiro, Tamanho, esquerda, preenchimento)
                : FormatarCampo(std::string(texto), Tamanho, esquerda, preenchimento);
    linha += campo;
    return caracteresDe(campo);
}

// Zeros for a date not set, where the kind says so.
int AcrescentaData(std::string& linha, TDateTime d, Tipo Formato, int Tamanho) {
    if (d == 0 && (Formato == Tipo::DDMMAAOuZeros || Formato == Tipo::DDMMAAAAOuZeros)) {
        linha.append(std::size_t(Tamanho), '0');
        return Tamanho;
    }
    return acrescentaData(linha, d, Formato);
}

// An amount not below zero, as nearly all are, is written digit by digit as N writes its text:
// zeros on the left, the rightmost digits kept. A negative one goes through the text's routine.
int AcrescentaCentavos(std::string& linha, const Currency& v, int Tamanho) {
    const std::int64_t valor = v.Centavos();
    if (valor >= 0 && Tamanho > 0) {
        char digitos[20];
        char* const fim = digitos + sizeof digitos;
        char* inicio = fim;
        for (auto resto = static_cast<std::uint64_t>(valor);; resto /= 10) {
            *--inicio = static_cast<char>('0' + resto % 10);
            if (resto < 10) break;
        }
        const std::size_t tamanho = std::size_t(Tamanho), n = std::size_t(fim - inicio);
        if (n < tamanho)
            linha.append(tamanho - n, '0');
        else
            inicio = fim - tamanho;
        linha.append(inicio, std::size_t(fim - inicio));
        return Tamanho;
    }
    const std::string centavos = std::to_string(valor);
    return AcrescentaTexto(linha, centavos, &centavos, Tamanho, false, '0');
}

// Writes the field's text at the end of the line and gives its characters, counted from what it
// wrote rather than read back from the line (reading bytes just written stalls the processor).
int Acrescenta(std::string& linha, const Campo& c, const Contexto& ctx) {
    if (c.Formato == Tipo::Fixo) {
        linha += c.Texto;
        return caracteresDe(c.Texto);
    }
    if (!c.De) throw std::logic_error("campo " + std::to_string(c.Posicao) + " sem origem");
    return acrescentaValor(linha, c.De(ctx), c);
}

void CampoSemLugar(int Posicao, int esperada) {
    throw std::logic_error("registro: campo na posição " + std::to_string(Posicao) + ", esperada " +
                           std::to_string(esperada));
}

void CampoDeOutroTamanho(int Posicao, int escrito, int Tamanho) {
    throw std::logic_error("registro: campo na posição " + std::to_string(Posicao) + " com " +
                           std::to_string(escrito) + " caracteres em vez de " + std::to_string(Tamanho));
}

void CampoDeOutroTipo(int Posicao) {
    throw std::logic_error("campo " + std::to_string(Posicao) + ": valor de outro tipo");
}

void RegistroDeOutraLargura(int escrito, int Largura) {
    throw std::logic_error("registro de " + std::to_string(escrito) + " caracteres em vez de " +
                           std::to_string(Largura));
}

Campo Fixo(int pos, int tam, std::string texto) {
    Campo c;
    c.Posicao = pos;
    c.Tamanho = tam;
    c.Texto = std::move(texto);
    return c;
}

Campo Brancos(int pos, int tam) { return Fixo(pos, tam, std::string(std::size_t(tam), ' ')); }
Campo Zeros(int pos, int tam) { return Fixo(pos, tam, std::string(std::size_t(tam), '0')); }

Campo De(int pos, int tam, Tipo tipo, Fonte fonte) {
    Campo c;
    c.Posicao = pos;
    c.Tamanho = tam;
    c.Formato = tipo;
    c.De = std::move(fonte);
    return c;
}

Campo Le(int pos, int tam, Tipo tipo, Destino destino, bool aparar) {
    Campo c;
    c.Posicao = pos;
    c.Tamanho = tam;
    c.Formato = tipo;
    c.Para = std::move(destino);
    c.Aparar = aparar;
    return c;
}

std::string Escreve(const Registro& r, const Contexto& c, int Largura) {
    std::string linha;
    Escreve(r, c, Largura, linha);
    return linha;
}

void Escreve(const Registro& r, const Contexto& c, int Largura, std::string& linha) {
    linha.clear();
    linha.reserve(std::size_t(Largura));
    int proxima = 1;
    for (const Campo& campo : r) {
        if (campo.Posicao != proxima || campo.Tamanho <= 0) CampoSemLugar(campo.Posicao, proxima);
        if (const int escrito = Acrescenta(linha, campo, c); escrito != campo.Tamanho)
            CampoDeOutroTamanho(campo.Posicao, escrito, campo.Tamanho);
        proxima += campo.Tamanho;
    }
    if (proxima != Largura + 1) RegistroDeOutraLargura(proxima - 1, Largura);
}

void Le(const Registro& r, Contexto& c, const std::string& Linha) {
    for (const Campo& campo : r) {
        if (!campo.Para) continue;
        std::string texto = Trecho(Linha, campo.Posicao, campo.Tamanho);
        if (campo.Aparar) texto = shell::TrimTexto(texto);
        switch (campo.Formato) {
        case Tipo::DDMMAA: case Tipo::DDMMAAAA: case Tipo::DDMMAAOuZeros: case Tipo::DDMMAAAAOuZeros:
            campo.Para(c, DeData(texto));
            break;
        case Tipo::Centavos:
            campo.Para(c, DeCentavos(texto));
            break;
        default:
            campo.Para(c, texto);
        }
    }
}

int Comprimento(const std::string& Linha) { return caracteres(Linha); }

std::string Trecho(const std::string& Linha, int de, int tam) {
    if (de < 1 || tam <= 0) return {};
    const std::size_t inicio = offset(Linha, de - 1);
    const std::size_t fim = inicio + offset(Linha.substr(inicio), tam);
    return Linha.substr(inicio, fim - inicio);
}

Currency DeCentavos(const std::string& Texto) {
    for (const char ch : Texto)
        if (ch < '0' || ch > '9') shell::erroInteiroInvalido(Texto);
    return Currency::DezMilesimos(shell::textoParaInteiro(Texto) * 100);
}

TDateTime DeData(const std::string& Texto) {
    if (Texto.size() != 6 && Texto.size() != 8) shell::erroInteiroInvalido(Texto);
    for (const char ch : Texto)
        if (ch < '0' || ch > '9') shell::erroInteiroInvalido(Texto);
    if (Texto.find_first_not_of('0') == std::string::npos) return 0;
    const int dia = int(shell::textoParaInteiro(Texto.substr(0, 2)));
    const int mes = int(shell::textoParaInteiro(Texto.substr(2, 2)));
    int ano = int(shell::textoParaInteiro(Texto.substr(4)));
    if (Texto.size() == 6) ano += ano > 69 ? 1900 : 2000;
    return shell::CodificaDataHora(ano, mes, dia);
}

}  // namespace bankslips::arquivos
