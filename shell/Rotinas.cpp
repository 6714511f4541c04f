#include "shell/Rotinas.h"

#include <dlfcn.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/data/FormatSettings.h"
#include "platform/data/Rounding.h"
#include "shell/ErroConversao.h"
#include "shell/Utf16.h"

namespace shell {

std::string SoNumeros(const std::string& Texto) {
    std::string digitos;
    for (char c : Texto)
        if (c >= '0' && c <= '9') digitos += c;
    return digitos;
}

std::string SoNumeros15(const std::string& Texto) {
    std::string digitos = SoNumeros(Texto);
    // The original went through a number, so leading zeros of the text do not widen the result.
    const auto primeiro = digitos.find_first_not_of('0');
    digitos = primeiro == std::string::npos ? std::string() : digitos.substr(primeiro);
    if (digitos.size() < 15) digitos.insert(0, 15 - digitos.size(), '0');
    return digitos;
}

std::string TrocaCaractere(const std::string& Texto, char32_t De, char32_t Para) {
    std::u16string u = paraUtf16(Texto);
    for (auto& c : u)
        if (c == De) c = static_cast<char16_t>(Para);
    return deUtf16(u);
}

namespace {

// Replacement of each character the accent table names; 0 = unchanged.
char acentoTrocado(char16_t c) {
    switch (c) {
        case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC4: case 0xC5: case 0xC6: return 'A';
        case 0xC7: return 'C';
        case 0xC8: case 0xC9: case 0xCA: case 0xCB: return 'E';
        case 0xCC: case 0xCD: case 0xCE: case 0xCF: case 0xA1: return 'I';
        case 0xD0: return 'D';
        case 0xD1: return 'N';
        case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6: case 0xD8: return 'O';
        case 0xD9: case 0xDA: case 0xDB: return 'U';
        case 0xDD: case 0x178: return 'Y';
        case 0xDF: return 'b';
        case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE4: case 0xE5: case 0xE6: case 0xA6:
        case 0xAA: return 'a';
        case 0xE7: case 0xA2: return 'c';
        case 0xE8: case 0xE9: case 0xEA: case 0xEB: return 'e';
        case 0xEC: case 0xED: case 0xEE: case 0xEF: return 'i';
        case 0xF1: return 'n';
        case 0xF2: case 0xF3: case 0xF4: case 0xF5: case 0xF6: case 0xF8: case 0xA7: case 0xB0:
        case 0xBA: return 'o';
        case 0xF9: case 0xFA: case 0xFB: case 0xB5: return 'u';
        case 0xFD: case 0xFF: case 0xA5: return 'y';
        case 0xB2: return '2';
        case 0xB3: return '3';
        case 0x152: return 'R';
        case 0x153: case 0x160: return 'S';
        case 0x17D: return 'Z';
        case 0x17E: return 'z';
        case 0x192: return 'f';
        case u'"': case u'\'': case 0xA3: case 0xA4: case 0xA9: case 0xAC: case 0xB1: case 0xB6:
        case 0xBC: case 0xBD: case 0xBE: case 0xBF: case 0xDE: case 0xF7: case 0xFE: case 0x201D:
        case 0x2020: case 0x2021: return ' ';
        default: return 0;
    }
}

std::size_t blancosIniciais(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    return i;
}

std::string preenche(const std::string& Texto, int Largura, char32_t c) {
    const long falta = static_cast<long>(Largura) - static_cast<long>(comprimentoUtf16(Texto));
    return RepeteCaractere(c, falta > 0 ? static_cast<int>(falta) : 0) + TrimTexto(Texto);
}

}  // namespace

std::string RemoveAcentos(const std::string& Texto) {
    std::u16string u = paraUtf16(Texto);
    for (auto& c : u)
        if (char troca = acentoTrocado(c)) c = static_cast<char16_t>(troca);
    return deUtf16(u);
}

std::string TrimEsquerda(const std::string& Texto) {
    return Texto.substr(blancosIniciais(Texto));
}

std::string TrimDireita(const std::string& Texto) {
    const auto fim = Texto.find_last_not_of(' ');
    return fim == std::string::npos ? std::string() : Texto.substr(0, fim + 1);
}

std::string TrimTexto(const std::string& Texto) {
    return TrimEsquerda(TrimDireita(Texto));
}

std::string RepeteCaractere(char32_t Caractere, int Quantidade) {
    if (Quantidade <= 0) return {};
    return deUtf16(std::u16string(static_cast<std::size_t>(Quantidade), static_cast<char16_t>(Caractere)));
}

std::string AlinhaDireita(const std::string& Texto, int Largura) {
    return preenche(Texto, Largura, U' ');
}

std::string ZerosEsquerda(const std::string& Texto, int Largura) {
    return preenche(Texto, Largura, U'0');
}

std::string RemoveTrecho(const std::string& Texto, int Indice, int Quantidade) {
    std::u16string u = paraUtf16(Texto);
    if (Indice < 1 || static_cast<std::size_t>(Indice) > u.size() || Quantidade <= 0) return Texto;
    u.erase(static_cast<std::size_t>(Indice - 1), static_cast<std::size_t>(Quantidade));
    return deUtf16(u);
}

namespace {

constexpr long long kMsPorDia = 86'400'000;
constexpr long long kDiasAte1970 = 25'569;  // 1899-12-30 .. 1970-01-01
constexpr double kPrimeiroDia = -693'593;    // 0001-01-01
constexpr double kUltimoDia = 2'958'465;     // 9999-12-31

// Howard Hinnant's civil-calendar conversions, on days since 1970-01-01.
void civilDeDias(long long z, int& ano, int& mes, int& dia) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    ano = static_cast<int>(yoe + era * 400 + (mes <= 2 ? 1 : 0));
}

long long diasDeCivil(int ano, int mes, int dia) {
    ano -= mes <= 2 ? 1 : 0;
    const long long era = (ano >= 0 ? ano : ano - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(ano - era * 400);
    const unsigned doy = (153 * static_cast<unsigned>(mes > 2 ? mes - 3 : mes + 9) + 2) / 5 +
                         static_cast<unsigned>(dia) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

bool bissexto(int ano) { return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0; }

int diasNoMes(int ano, int mes) {
    static const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return mes == 2 && bissexto(ano) ? 29 : dias[mes - 1];
}

}  // namespace

void DecodificaDataHora(PartesDataHora& Partes, TDateTime Data) {
    // The calendar's years 1 to 9999; a serial beyond them (or NaN) is no date, as the run time says.
    if (!(Data > kPrimeiroDia - 1 && Data < kUltimoDia + 1))
        throw ErroConversao("'" + data::FloatToStr(Data) + "' is not a valid date");
    // Negative serials count days backwards but their time of day forwards, as the original's.
    long long dias = static_cast<long long>(std::trunc(Data));
    long long ms = std::llround(std::fabs(Data - std::trunc(Data)) * kMsPorDia);
    if (ms >= kMsPorDia) {  // a fraction that rounds to midnight belongs to the next day
        ms -= kMsPorDia;
        dias += Data < 0 ? -1 : 1;
    }
    int ano = 0, mes = 0, dia = 0;
    civilDeDias(dias - kDiasAte1970, ano, mes, dia);
    Partes = {static_cast<std::uint16_t>(ano), static_cast<std::uint16_t>(mes),
              static_cast<std::uint16_t>(dia), static_cast<std::uint16_t>(ms / 3'600'000),
              static_cast<std::uint16_t>(ms / 60'000 % 60), static_cast<std::uint16_t>(ms / 1000 % 60),
              static_cast<std::uint16_t>(ms % 1000)};
}

TDateTime CodificaDataHora(int Ano, int Mes, int Dia, int Hora, int Minuto, int Segundo,
                           int Milissegundo) {
    // The run time's checks and texts: a part out of its range encodes nothing.
    if (Ano < 1 || Ano > 9999 || Mes < 1 || Mes > 12 || Dia < 1 || Dia > diasNoMes(Ano, Mes))
        throw ErroConversao("Invalid argument to date encode");
    if (Hora < 0 || Hora > 23 || Minuto < 0 || Minuto > 59 || Segundo < 0 || Segundo > 59 ||
        Milissegundo < 0 || Milissegundo > 999)
        throw ErroConversao("Invalid argument to time encode");
    const double dias = static_cast<double>(diasDeCivil(Ano, Mes, Dia) + kDiasAte1970);
    const double fracao =
        ((Hora * 60.0 + Minuto) * 60.0 + Segundo + Milissegundo / 1000.0) / 86400.0;
    return dias >= 0 ? dias + fracao : dias - fracao;
}

namespace {

// How a number's text reads each character: as the character the conversion gets (digits, exponent,
// signs; the comma as the decimal point), left out (the thousands dots: kOmite), or ending the number
// (anything else: kFim; only blanks and dots may follow it, so from_chars never sees "inf", "nan" or a
// hexadecimal form, which are no numbers here).
constexpr unsigned char kFim = 0, kOmite = 1;
constexpr std::array<unsigned char, 256> kLeituraCaractere = [] {
    std::array<unsigned char, 256> a{};
    for (const char c : std::string_view("0123456789eE+-")) a[static_cast<unsigned char>(c)] = static_cast<unsigned char>(c);
    a[','] = '.';
    a['.'] = kOmite;
    return a;
}();

// The number of `Texto` rewritten into `t` (room for the whole text); blanks (and dots) are allowed only
// before and after it. Null when the text is no number.
const char* NumeroReescrito(std::string_view Texto, char* t) {
    const char* c = Texto.data();
    const char* const fimTexto = c + Texto.size();
    while (c != fimTexto && (*c == ' ' || *c == '.')) ++c;
    for (; c != fimTexto; ++c) {
        const unsigned char lido = kLeituraCaractere[static_cast<unsigned char>(*c)];
        if (lido > kOmite)
            *t++ = static_cast<char>(lido);
        else if (lido == kFim)
            break;
    }
    for (; c != fimTexto; ++c)
        if (*c != ' ' && *c != '.') return nullptr;
    return t;
}

// The powers of ten a double holds exactly.
constexpr double kPotenciasExatas[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The text of nearly every typed value (blanks, a minus, digits with their thousands dots and one
// comma, blanks) read as it is walked: its digits make a whole number and the comma says how many of
// them are decimals. A whole number up to 2^53 and a power of ten up to 10^22 are both exact as
// doubles, so their one division rounds as the full conversion rounds the text. False, with nothing
// said of the text, for anything else (an exponent, a plus, a second comma, more digits or decimals,
// no digit): the full reading decides.
bool NumeroSimples(std::string_view Texto, double& Valor) {
    const char* c = Texto.data();
    const char* const fim = c + Texto.size();
    while (c != fim && (*c == ' ' || *c == '.')) ++c;
    const bool negativo = c != fim && *c == '-';
    if (negativo) ++c;
    std::uint64_t inteiro = 0;
    int digitos = 0, decimais = 0;
    bool virgula = false;
    for (; c != fim; ++c) {
        const unsigned digito = static_cast<unsigned>(static_cast<unsigned char>(*c)) - '0';
        if (digito < 10) {
            if (++digitos > 19) return false;
            inteiro = inteiro * 10 + digito;
            decimais += virgula;
        } else if (*c == ',' && !virgula) {
            virgula = true;
        } else if (*c != '.') {
            break;
        }
    }
    for (; c != fim; ++c)
        if (*c != ' ' && *c != '.') return false;
    // At most 19 digits, so the decimals always have their power in the table.
    if (digitos == 0 || inteiro > (std::uint64_t{1} << 53)) return false;
    const double v = static_cast<double>(inteiro) / kPotenciasExatas[decimais];
    Valor = negativo ? -v : v;
    return true;
}

}  // namespace

double TextoParaFloat(std::string_view Texto, double Padrao) {
    double simples;
    if (NumeroSimples(Texto, simples)) return simples;
    // One pass rewrites the text into a buffer on the stack (a longer one into a string) and refuses what
    // is no number: the conversion runs on every typed value, and the rewriting should cost less than it.
    char local[64];
    std::unique_ptr<char[]> longo;
    char* const t = Texto.size() <= sizeof local ? local : (longo = std::make_unique<char[]>(Texto.size())).get();
    const char* const fim = NumeroReescrito(Texto, t);
    if (!fim) return Padrao;
    const char* p = t;
    if (p != fim && *p == '+') ++p;
    if (p == fim || *p == '+') return Padrao;
    double valor = 0;
    auto [parou, erro] = std::from_chars(p, fim, valor);
    if (erro != std::errc() || parou != fim) return Padrao;
    return valor;
}

double ArredondaValor(std::uint8_t Casas, double Valor) {
    return data::ArredondaValor(Casas, Valor);
}

data::Variant Nvl(const data::Variant& Valor, const data::Variant& Padrao) {
    return Valor.IsNull() ? Padrao : Valor;
}

std::string CaminhoModulo() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&CaminhoModulo), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return info.dli_fname;
}

}  // namespace shell
