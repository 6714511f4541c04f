/*
 * Turns small pieces into the texts, digits and free fields that the bank rows describe. Each
 * factory returns a closure that remembers its widths and literals and reads the title only when
 * it is run, so one recipe serves any number of titles. Monta runs the pieces in order and joins
 * their results. The digit pieces hold a recipe of their own, which they assemble first and then
 * reduce to a check digit.
 */
#include "bankslips/engine/Receitas.h"

#include "bankslips/engine/Digitos.h"
#include "bankslips/engine/Formatacao.h"
#include "platform/sys/Clock.h"
#include "shell/Rotinas.h"

namespace bankslips::receitas {

namespace {

// Meant for 0 to 99, which its callers ensure: 7 gives "07" and 25 gives "25".
std::string doisDigitos(int v) { return (v < 10 ? "0" : "") + std::to_string(v % 100); }

}  // namespace

std::string Ler(const TgbTitulo& t, Membro m) {
    const TgbContaBancaria& conta = t.Cedente.ContaBancaria;
    switch (m) {
        case Membro::NossoNumero: return t.NossoNumero;
        case Membro::Carteira: return t.Carteira;
        case Membro::Parcela: return t.Parcela;
        case Membro::DataJuliana: return t.DataJuliana;
        case Membro::CodigoCedente: return t.Cedente.CodigoCedente;
        case Membro::DigitoCodigoCedente: return t.Cedente.DigitoCodigoCedente;
        case Membro::CodigoConvenio: return t.Cedente.CodigoConvenio;
        case Membro::CodigoEmpresaBanco: return t.Cedente.CodigoEmpresaBanco;
        case Membro::CodigoAgencia: return conta.CodigoAgencia;
        case Membro::DigitoAgencia: return conta.DigitoAgencia;
        case Membro::PostoAgencia: return conta.PostoAgencia;
        case Membro::NumeroConta: return conta.NumeroConta;
        case Membro::DigitoConta: return conta.DigitoConta;
        case Membro::TipoConta: return conta.TipoConta;
        case Membro::CodigoAgenciaCorrespondente: return conta.CodigoAgenciaCorrespondente;
        case Membro::TipoContrato: return conta.TipoContrato;
        case Membro::NumeroContrato: return conta.NumeroContrato;
        case Membro::DigitoContrato: return conta.DigitoContrato;
        case Membro::UsoBanco: return conta.UsoBanco;
    }
    // Reached only by a value outside the cases above. A new Membro needs its own case, or it
    // reads as empty.
    return {};
}

std::string Monta(const Receita& r, const Contexto& c) {
    std::string saida;
    for (const Peca& p : r) saida += p(c);
    return saida;
}

// For calculations that have no incoming texts. Pieces that fall back on c.Entrada then find an
// unfilled TextosBoleto.
std::string Monta(const Receita& r, TgbTitulo& t) {
    static const TextosBoleto vazio;
    return Monta(r, Contexto{t, vazio});
}

std::string Aparado(const std::string& texto) {
    // Bytes are compared as unsigned in the loops below, because accented letters have bytes above
    // 127 that could count as negative and be trimmed as blanks. A text of blanks alone ends with
    // both positions equal and gives an empty result.
    std::size_t inicio = 0, fim = texto.size();
    while (inicio < fim && static_cast<unsigned char>(texto[inicio]) <= ' ') ++inicio;
    while (fim > inicio && static_cast<unsigned char>(texto[fim - 1]) <= ' ') --fim;
    return texto.substr(inicio, fim - inicio);
}

// A negative n means the raw member. With n = 4, "12" gives "0012" and "12345" gives "2345".
Peca M(Membro m, int n) {
    return [m, n](const Contexto& c) { return n < 0 ? Ler(c.Titulo, m) : Campo(Ler(c.Titulo, m), n); };
}

Peca Esquerda(Membro m, int n, char preenchimento) {
    // Left alignment also decides what is cut: with a width of 2, "175" keeps "17", where M would
    // keep "75".
    return [=](const Contexto& c) { return FormatarCampo(Ler(c.Titulo, m), n, true, preenchimento); };
}

Peca Brancos(Membro m, int n) {
    return [=](const Contexto& c) { return FormatarCampo(Ler(c.Titulo, m), n, false, ' '); };
}

// Positions count from 1 and both ends are included. Trecho(m, 3, 8, 6) takes "345678" from
// "12345678"; from "12345" it takes "345" and fills it to "000345". A text that ends before the
// start gives all zeros.
Peca Trecho(Membro m, int de, int ate, int n) {
    return [=](const Contexto& c) {
        const std::string v = Ler(c.Titulo, m);
        const std::size_t inicio = std::size_t(de - 1);
        return Campo(inicio < v.size() ? v.substr(inicio, std::size_t(ate - de + 1)) : std::string(), n);
    };
}

// The literal is not fitted or upper-cased, so it appears exactly as written in the row.
Peca T(std::string texto) {
    return [texto = std::move(texto)](const Contexto&) { return texto; };
}

// Goes back through the title to the bank's class. A recipe that computes this very digit must not
// contain DV, or it would call itself without end.
Peca DV(int n) {
    return [n](const Contexto& c) {
        const std::string dv = c.Titulo.DigitoNossoNumero();
        return n < 0 ? dv : Campo(dv, n);
    };
}

// The width applies to the joined text, so an excess is cut from the front of the whole and not
// from each piece.
Peca Junta(Receita r, int n) {
    return [r = std::move(r), n](const Contexto& c) { return Campo(Monta(r, c), n); };
}

Peca Mod10(Receita r) {
    return [r = std::move(r)](const Contexto& c) { return DigitoModulo10(Monta(r, c)); };
}

Peca Mod11(int base, Receita r) {
    return [base, r = std::move(r)](const Contexto& c) { return DigitoModulo11(Monta(r, c), base, false); };
}

Peca Mod11Base9(Receita r) {
    return [r = std::move(r)](const Contexto& c) { return DigitoModulo11Base9(Monta(r, c)); };
}

Peca Safra(int base, Receita r) {
    return [base, r = std::move(r)](const Contexto& c) { return DigitoModulo11Safra(Monta(r, c), base, false); };
}

Peca RegraP(Receita r) {
    return [r = std::move(r)](const Contexto& c) {
        // The last argument asks for the remainder instead of the finished digit. Remainder 4
        // gives 11 - 4 = 7; remainder 1 would give 10, which does not fit one position and becomes
        // "P"; remainder 0 would give 11 and becomes "0".
        const int resto = std::stoi(DigitoModulo11(Monta(r, c), 7, true));
        if (resto == 0) return std::string("0");
        if (resto == 1) return std::string("P");
        return std::to_string(11 - resto);
    };
}

Peca Rural(Receita r) {
    return [r = std::move(r)](const Contexto& c) {
        const int soma = std::stoi(DigitoModulo10Rural(Monta(r, c)));
        // A result of 3 gives 7; zero is kept apart because 10 - 0 would take two positions.
        return std::to_string(soma == 0 ? 0 : 10 - soma);
    };
}

Peca CedenteW() {
    return [](const Contexto& c) {
        const std::string& cedente = c.Titulo.Cedente.CodigoCedente;
        // At least seven characters, never shortened: "42" gives "0000042", and a nine-character
        // code keeps all nine. The length is measured before Campo trims, so blanks in the member
        // count towards it.
        return Campo(cedente, cedente.size() >= 8 ? int(cedente.size()) : 7);
    };
}

Peca VencimentoAAMMDD() {
    return [](const Contexto& c) {
        shell::PartesDataHora p{};
        shell::DecodificaDataHora(p, c.Titulo.DataVencimento);
        // Year, month, day: 7 March 2025 gives "250307".
        return doisDigitos(p[0] % 100) + doisDigitos(p[1]) + doisDigitos(p[2]);
    };
}

Peca AnoAtual() {
    return [](const Contexto&) {
        shell::PartesDataHora p{};
        // Reads the clock each time the piece runs, so the same title can give another text after
        // the turn of the year.
        shell::DecodificaDataHora(p, sys::clock().now());
        return doisDigitos(p[0] % 100);
    };
}

Peca DVSeImprime() {
    return [](const Contexto& c) {
        // The hyphen belongs to this piece, so it disappears together with the digit. Only the
        // value 1 prints them.
        return c.Titulo.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1 ? "-" + c.Titulo.DigitoNossoNumero()
                                                                         : std::string();
    };
}

Peca UsoAparado() {
    return [](const Contexto& c) { return Aparado(c.Titulo.Cedente.ContaBancaria.UsoBanco); };
}

Peca UsoInalterado() {
    return [](const Contexto& c) { return c.Titulo.Cedente.ContaBancaria.UsoBanco; };
}

Peca UsoSeDado(int n) {
    return [n](const Contexto& c) {
        const std::string& uso = c.Titulo.Cedente.ContaBancaria.UsoBanco;
        // Blanks alone count as not given, and the incoming text is then passed on without
        // fitting. Otherwise the member is zero-filled: "12" with n = 7 gives "0000012".
        return Aparado(uso).empty() ? c.Entrada.UsoBanco : Campo(uso, n);
    };
}

Peca Especie(std::map<TEspecieDocumento, std::string> tabela, bool manterOutros) {
    return [tabela = std::move(tabela), manterOutros](const Contexto& c) {
        const auto it = tabela.find(c.Titulo.EspecieDocumento);
        if (it != tabela.end()) return it->second;
        // A kind missing from the table either keeps the incoming text or gives an empty one, as
        // the row chose.
        return manterOutros ? c.Entrada.EspecieDocumento : std::string();
    };
}

}  // namespace bankslips::receitas
