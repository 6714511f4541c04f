/*
 * Assembles the bar code of a slip and turns it into the typeable line and the picture.
 * MontaCodigoBarra joins the parts and puts the general digit in fifth place; the text then goes
 * into Codigo, which the methods of TgbCobCodBar read without changing it. Imagem draws what
 * GerarPadraoBarras returns, and a code with a non-digit becomes the word "Erro" there, whereas
 * LinhaDigitavel raises if the non-digit falls in a group with a check digit.
 */
#include "bankslips/engine/CodigoBarras.h"

#include <cmath>
#include <stdexcept>

#include "bankslips/engine/Digitos.h"
#include "bankslips/engine/Formatacao.h"
#include "platform/print/BarCode.h"
#include "platform/print/Page.h"
#include "platform/print/PngDevice.h"
#include "shell/Rotinas.h"

namespace bankslips {

namespace {

constexpr const char* kPadroesDigitos[10] = {"00110", "10001", "01001", "11000", "00101",
                                             "10100", "01100", "00011", "10010", "01010"};
constexpr int kAlturaImagem = 50;
// What a full 44-digit code takes, kept for the "Erro" picture so that a layout's box stays filled.
constexpr int kLarguraErro = 405;

bool soDigitos(const std::string& texto) {
    for (char c : texto)
        if (c < '0' || c > '9') return false;
    return true;
}

// The grouping the slips print values with: "100.000.000,00".
std::string valorEmTexto(Currency valor) {
    const std::int64_t centavos = valor.Centavos();
    std::int64_t inteiros = centavos / 100;
    const int fracao = int(std::llabs(centavos % 100));
    std::string digitos = std::to_string(std::llabs(inteiros));
    std::string agrupado;
    // A point goes in where the digits left are a multiple of three: "1234567" becomes
    // "1.234.567".
    for (std::size_t i = 0; i < digitos.size(); ++i) {
        if (i > 0 && (digitos.size() - i) % 3 == 0) agrupado += '.';
        agrupado += digitos[i];
    }
    // The sign comes from the cents, because -50 cents has a whole part of 0 and would lose it.
    return (centavos < 0 ? "-" : "") + agrupado + "," + (fracao < 10 ? "0" : "") + std::to_string(fracao);
}

}  // namespace

std::string TgbCobCodBar::LinhaDigitavel() const {
    auto parte = [this](std::size_t inicio, std::size_t tamanho) {
        // substr raises when it starts past the end, so a short code gets an empty part instead.
        return inicio < Codigo.size() ? Codigo.substr(inicio, tamanho) : std::string();
    };
    auto grupo = [&](const std::string& digitos, std::size_t antesDoPonto) {
        const std::string comDigito = digitos + DigitoModulo10(digitos);
        return comDigito.substr(0, std::min(antesDoPonto, comDigito.size())) + "." +
               (comDigito.size() > antesDoPonto ? comDigito.substr(antesDoPonto) : std::string());
    };
    // The first group joins the bank and "9" with the first five positions of the free field; the
    // next two take its other twenty. The general digit and the 14 positions of factor and value
    // follow without a check digit.
    return grupo(parte(0, 4) + parte(19, 5), 5) + " " + grupo(parte(24, 10), 5) + " " + grupo(parte(34, 10), 5) +
           " " + parte(4, 1) + " " + parte(5, 14);
}

std::string TgbCobCodBar::GerarPadraoBarras() const {
    if (!soDigitos(Codigo)) return "Erro";
    // Digits are encoded in pairs, so an odd count gets a leading zero.
    const std::string digitos = Codigo.size() % 2 ? "0" + Codigo : Codigo;
    std::string padrao = "0000";
    padrao.reserve(4 + digitos.size() * 5 + 3);
    for (std::size_t i = 0; i + 1 < digitos.size(); i += 2) {
        // The first digit of a pair gives the bars and the second the spaces between them: "01"
        // mixes 00110 and 10001 into 0100101001.
        const char* barras = kPadroesDigitos[digitos[i] - '0'];
        const char* espacos = kPadroesDigitos[digitos[i + 1] - '0'];
        for (int k = 0; k < 5; ++k) {
            padrao += barras[k];
            padrao += espacos[k];
        }
    }
    return padrao + "100";
}

std::string TgbCobCodBar::Imagem() const {
    const std::string padrao = GerarPadraoBarras();
    print::Page pagina;
    pagina.height = kAlturaImagem;
    if (padrao == "Erro") {
        pagina.width = kLarguraErro;
        print::TextItem texto;
        texto.width = kLarguraErro;
        texto.height = kAlturaImagem;
        texto.text = "Erro";
        pagina.items.push_back(texto);
    } else {
        print::BarsItem barras;
        barras.height = kAlturaImagem;
        // A digit has two wide and three narrow elements, 9 px. 44 digits take 396, the start 4
        // and the stop 5: 405 px.
        barras.widths = print::BarsFromNarrowWide(padrao, 1, 3);
        pagina.width = print::TotalWidth(barras.widths);
        pagina.items.push_back(barras);
    }
    return print::RenderPng(pagina, 96);
}

std::string FatorVencimento(TDateTime Data) {
    static const TDateTime base = shell::CodificaDataHora(1997, 10, 7);
    long long dias = static_cast<long long>(std::trunc(Data - base));
    // Day 9999 stays 9999, day 10000 gives 1000, day 18999 gives 9999 and day 19000 gives 1000
    // again.
    if (dias >= 10000) dias = (dias - 10000) % 9000 + 1000;
    return std::to_string(dias);
}

std::string CampoValor(Currency Valor) {
    const std::int64_t centavos = Valor.Centavos();
    if (centavos >= 10000000000LL)
        throw std::runtime_error("O valor " + valorEmTexto(Valor) +
                                 " não cabe no código de barras do boleto (máximo 99.999.999,99)");
    std::string digitos = std::to_string(std::llabs(centavos));
    digitos = std::string(digitos.size() < 10 ? 10 - digitos.size() : 0, '0') + digitos;
    // A negative value keeps its sign, which the check digit then refuses as a non-digit.
    return centavos < 0 ? "-" + digitos : digitos;
}

std::string MontaCodigoBarra(const std::string& Banco, TDateTime Vencimento, Currency Valor,
                             const std::string& CampoLivre) {
    const std::string juntado =
        Campo(Banco, 3) + "9" + Campo(FatorVencimento(Vencimento), 4) + CampoValor(Valor) + CampoLivre;
    // Remainders 0 and 1 both give 1: the general digit is never 0.
    std::string digito = DigitoModulo11(juntado, 9, false);
    if (digito == "0") digito = "1";
    // With a free field of 25 positions, 43 digits become 44.
    return juntado.substr(0, 4) + digito + juntado.substr(4);
}

}  // namespace bankslips
