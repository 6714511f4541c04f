#include "bankslips/files/Registro.h"

#include <cstdio>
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

std::string doisDigitos(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return b;
}

std::string formataData(TDateTime d, Tipo tipo) {
    shell::PartesDataHora p{};
    shell::DecodificaDataHora(p, d);
    switch (tipo) {
    case Tipo::DDMMAA: case Tipo::DDMMAAOuZeros:
        return doisDigitos(p[2]) + doisDigitos(p[1]) + doisDigitos(p[0]);
    case Tipo::DDMMAAAA: case Tipo::DDMMAAAAOuZeros:
        return doisDigitos(p[2]) + doisDigitos(p[1]) + bankslips::Campo(std::to_string(p[0]), 4);
    default:
        return doisDigitos(p[3]) + doisDigitos(p[4]) + doisDigitos(p[5]);
    }
}

template <class T>
const T& comoTipo(const Valor& v, const Campo& c) {
    if (const T* p = std::get_if<T>(&v)) return *p;
    throw std::logic_error("campo " + std::to_string(c.Posicao) + ": valor de outro tipo");
}

std::string formata(const Campo& c, const Contexto& ctx) {
    if (c.Formato == Tipo::Fixo) return c.Texto;
    if (!c.De) throw std::logic_error("campo " + std::to_string(c.Posicao) + " sem origem");
    const Valor v = c.De(ctx);
    switch (c.Formato) {
    case Tipo::N: return FormatarCampo(comoTipo<std::string>(v, c), c.Tamanho, false, '0');
    case Tipo::A: return FormatarCampo(comoTipo<std::string>(v, c), c.Tamanho, true, ' ');
    case Tipo::ADireita: return FormatarCampo(comoTipo<std::string>(v, c), c.Tamanho, false, ' ');
    case Tipo::NEsquerda: return FormatarCampo(comoTipo<std::string>(v, c), c.Tamanho, true, '0');
    case Tipo::DDMMAAOuZeros: case Tipo::DDMMAAAAOuZeros: {
        const TDateTime d = comoTipo<TDateTime>(v, c);
        if (d == 0) return std::string(std::size_t(c.Tamanho), '0');
        return formataData(d, c.Formato);
    }
    case Tipo::DDMMAA: case Tipo::DDMMAAAA: case Tipo::HHMMSS:
        return formataData(comoTipo<TDateTime>(v, c), c.Formato);
    case Tipo::Centavos:
        return FormatarCampo(std::to_string(comoTipo<Currency>(v, c).Centavos()), c.Tamanho, false, '0');
    case Tipo::Fixo: break;
    }
    return c.Texto;
}

}  // namespace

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
    linha.reserve(std::size_t(Largura));
    int proxima = 1;
    for (const Campo& campo : r) {
        if (campo.Posicao != proxima || campo.Tamanho <= 0)
            throw std::logic_error("registro: campo na posição " + std::to_string(campo.Posicao) + ", esperada " +
                                   std::to_string(proxima));
        const std::string texto = formata(campo, c);
        if (Comprimento(texto) != campo.Tamanho)
            throw std::logic_error("registro: campo na posição " + std::to_string(campo.Posicao) + " com " +
                                   std::to_string(Comprimento(texto)) + " caracteres em vez de " +
                                   std::to_string(campo.Tamanho));
        linha += texto;
        proxima += campo.Tamanho;
    }
    if (proxima != Largura + 1)
        throw std::logic_error("registro de " + std::to_string(proxima - 1) + " caracteres em vez de " +
                               std::to_string(Largura));
    return linha;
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

int Comprimento(const std::string& Linha) {
    int n = 0;
    for (const char ch : Linha)
        if (!continuacao(ch)) ++n;
    return n;
}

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
