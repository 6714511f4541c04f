// CNAB400 remittance and return of banks 341 and 653.
#include <algorithm>
#include <stdexcept>

#include "bankslips/engine/Formatacao.h"
#include "bankslips/files/Codigos.h"
#include "bankslips/files/Fontes.h"
#include "bankslips/files/Layouts.h"
#include "shell/ErroConversao.h"

namespace bankslips::arquivos {

namespace {

using T = Tipo;
using Titulo = const TgbTitulo&;

// The optional from CodigoDe is dereferenced unchecked, so Inscricoes400 must keep a row for
// whatever registration type a title can carry; a new TTipoInscricao value needs its row there
// first.
std::string inscricao(TTipoInscricao t) { return *CodigoDe(Inscricoes400(), t); }

// An occurrence with no row in the remittance table stops the whole file, because no code can
// stand in for an unknown instruction. The message carries both numbers so the user can find the
// title.
std::string ocorrencia(Titulo t) {
    const auto codigo = CodigoDe(OcorrenciasRemessa341(), t.TipoOcorrencia);
    if (!codigo)
        throw std::runtime_error(Mensagem("Ocorrência inválida em remessa - Nosso número: %s / Seu número: %s",
                                          {t.NossoNumero, t.SeuNumero}));
    return *codigo;
}

// Built once, on the first call. Columns count from 1, and each field starts where the one before
// it ends: 1 + 11 = 12, 12 + 15 = 27, and so on to 395 + 6 = 401, which fills 400 columns.
// Changing a width means moving what follows. The assignor's data come from the title in the
// context, which is the first of the collection.
const Registro& header() {
    static const Registro r = {
        Fixo(1, 11, "01REMESSA01"),
        De(12, 15, T::A, Constante("COBRANCA")),
        De(27, 4, T::N, DoTitulo([](Titulo t) -> const std::string& { return t.Cedente.ContaBancaria.CodigoAgencia; })),
        Fixo(31, 2, "00"),
        De(33, 5, T::N, DoTitulo([](Titulo t) -> const std::string& { return t.Cedente.ContaBancaria.NumeroConta; })),
        De(38, 1, T::A, DoTitulo([](Titulo t) -> const std::string& { return t.Cedente.ContaBancaria.DigitoConta; })),
        Brancos(39, 8),
        De(47, 30, T::A, DoTitulo([](Titulo t) -> const std::string& { return t.Cedente.Nome; })),
        De(77, 3, T::N, DoTitulo([](Titulo t) -> const std::string& { return t.Cedente.ContaBancaria.Banco.Codigo(); })),
        De(80, 15, T::A, DoTitulo([](Titulo t) { return t.Cedente.ContaBancaria.Banco.Nome(); })),
        De(95, 6, T::DDMMAA, DaCobranca([](const TgbCobranca& c) { return c.DataArquivo; })),
        Brancos(101, 294),
        Fixo(395, 6, "000001"),
    };
    return r;
}

// The line of every title, written directly.
const auto& detalhe() {
    // These fields also cover columns 1 to 400 without gap or overlap; for instance the due date
    // takes 121 to 126 and the amount starts at 127. When a filler is replaced by a real field,
    // the rest of the filler must be resized so that the sum stays the same.
    static const RegistroDireto r{
        Fixo(1, 1, "1"),
        De(2, 2, T::N, DoTitulo([](Titulo t) { return inscricao(t.Cedente.TipoInscricao); })),
        De(4, 14, T::N, DoTitulo([](Titulo t) -> const std::string& { return t.Cedente.NumeroCPFCGC; })),
        De(18, 4, T::N, DoTitulo([](Titulo t) -> const std::string& { return t.Cedente.ContaBancaria.CodigoAgencia; })),
        Fixo(22, 2, "00"),
        De(24, 5, T::N, DoTitulo([](Titulo t) -> const std::string& { return t.Cedente.ContaBancaria.NumeroConta; })),
        De(29, 1, T::A, DoTitulo([](Titulo t) -> const std::string& { return t.Cedente.ContaBancaria.DigitoConta; })),
        Brancos(30, 8),
        De(38, 25, T::A, DoTitulo([](Titulo t) -> const std::string& { return t.SeuNumero; })),
        De(63, 8, T::N, DoTitulo([](Titulo t) -> const std::string& { return t.NossoNumero; })),
        Zeros(71, 13),
        De(84, 3, T::N, DoTitulo([](Titulo t) -> const std::string& { return t.Carteira; })),
        Brancos(87, 21),
        Fixo(108, 1, "I"),
        De(109, 2, T::N, DoTitulo(ocorrencia)),
        De(111, 10, T::A, DoTitulo([](Titulo t) -> const std::string& { return t.NumeroDocumento; })),
        De(121, 6, T::DDMMAA, DoTitulo([](Titulo t) { return t.DataVencimento; })),
        De(127, 13, T::Centavos, DoTitulo([](Titulo t) { return t.ValorDocumento; })),
        De(140, 3, T::N, DoTitulo([](Titulo t) -> const std::string& { return t.Cedente.ContaBancaria.Banco.Codigo(); })),
        Zeros(143, 5),
        De(148, 2, T::N, DoTitulo([](Titulo t) {
               // A kind without a row does not stop the file, unlike an occurrence: edCheque, for
               // one, is not in the table and goes out as "99".
               return CodigoDe(EspeciesRemessa341(), t.EspecieDocumento).value_or("99");
           })),
        De(150, 1, T::A, DoTitulo([](Titulo t) {
               // Only adSim gives "A"; whatever other value the title holds is written as "N".
               return std::string(t.AceiteDocumento == TAceiteDocumento::adSim ? "A" : "N");
           })),
        De(151, 6, T::DDMMAA, DoTitulo([](Titulo t) { return t.DataDocumento; })),
        Brancos(157, 4),
        De(161, 13, T::Centavos, DoTitulo([](Titulo t) { return t.ValorMoraJuros; })),
        De(174, 6, T::DDMMAAOuZeros, DoTitulo([](Titulo t) { return t.DataDesconto; })),
        De(180, 13, T::Centavos, DoTitulo([](Titulo t) { return t.ValorDesconto; })),
        De(193, 13, T::Centavos, DoTitulo([](Titulo t) { return t.ValorIOF; })),
        De(206, 13, T::Centavos, DoTitulo([](Titulo t) { return t.ValorAbatimento; })),
        De(219, 2, T::N, DoTitulo([](Titulo t) { return inscricao(t.Sacado.TipoInscricao); })),
        De(221, 14, T::N, DoTitulo([](Titulo t) -> const std::string& { return t.Sacado.NumeroCPFCGC; })),
        De(235, 30, T::A, DoTitulo([](Titulo t) -> const std::string& { return t.Sacado.Nome; })),
        Brancos(265, 10),
        De(275, 40, T::A, DoTitulo([](Titulo t) { return EnderecoCompleto(t.Sacado.Endereco); })),
        De(315, 12, T::A, DoTitulo([](Titulo t) -> const std::string& { return t.Sacado.Endereco.Bairro; })),
        De(327, 8, T::NEsquerda, DoTitulo([](Titulo t) { return t.Sacado.Endereco.CEP.str(); })),
        De(335, 15, T::A, DoTitulo([](Titulo t) -> const std::string& { return t.Sacado.Endereco.Cidade; })),
        De(350, 2, T::ADireita, DoTitulo([](Titulo t) { return t.Sacado.Endereco.Estado.str(); })),
        Brancos(352, 43),
        De(395, 6, T::N, NumeroLinha()),
    };
    return r;
}

// The trailer is written with no title in its context, so its fields may use only constants and
// the line number. A DoTitulo field here would have no title to read.
const Registro& trailer() {
    static const Registro r = {Fixo(1, 1, "9"), Brancos(2, 393), De(395, 6, T::N, NumeroLinha())};
    return r;
}

// The callers narrow the result to int, which is enough because the fields they convert are two or
// five columns wide, 99999 at most.
long long inteiro(const std::string& s) { return shell::textoParaInteiro(s); }

// The assignor's name goes to the title in the context, while the file's date and number go
// straight to the collection. LerRetornoCnab400Itau therefore supplies a scratch title here and
// copies the name on from it.
const Registro& retornoHeader() {
    static const Registro r = {
        Le(47, 30, T::A, ParaTitulo<std::string>([](TgbTitulo& t, const std::string& v) { t.Cedente.Nome = v; }), true),
        Le(95, 6, T::DDMMAA, ParaCobranca<TDateTime>([](TgbCobranca& c, TDateTime v) { c.DataArquivo = v; })),
        Le(109, 5, T::N,
           ParaCobranca<std::string>([](TgbCobranca& c, const std::string& v) { c.NumeroArquivo = int(inteiro(v)); }),
           true),
    };
    return r;
}


// The return line has its own columns and must not be aligned with detalhe(): the document value
// is read from 153 but written at 127, the portfolio from 83 but written at 84. Columns that no
// field names are simply not read, so gaps are allowed here.
const Registro& retornoDetalhe() {
    using S = const std::string&;
    static const Registro r = {
        Le(2, 2, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.TipoInscricao = InscricaoLida(v, "01", "02"); })),
        Le(4, 14, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.NumeroCPFCGC = v; })),
        Le(18, 4, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.ContaBancaria.CodigoAgencia = v; })),
        Le(24, 5, T::N, ParaTexto([](TgbTitulo& t, S v) {
               t.Cedente.ContaBancaria.NumeroConta = v;
               // The return layout reads no separate assignor code, so the account number fills
               // both fields; the check digit below is doubled in the same way.
               t.Cedente.CodigoCedente = v;
           })),
        Le(29, 1, T::A, ParaTexto([](TgbTitulo& t, S v) {
               t.Cedente.ContaBancaria.DigitoConta = v;
               t.Cedente.DigitoCodigoCedente = v;
           })),
        Le(38, 25, T::A, ParaTexto([](TgbTitulo& t, S v) { t.SeuNumero = v; })),
        Le(63, 8, T::N, ParaTexto([](TgbTitulo& t, S v) { t.NossoNumero = v; })),
        Le(83, 3, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Carteira = v; })),
        Le(109, 2, T::N, ParaTexto([](TgbTitulo& t, S v) {
               // The code is looked up as a number, so "06" becomes 6 and gives
               // toRetornoLiquidado. A code without a row, such as "99", becomes
               // toRetornoOutrasOcorrencias instead of stopping the read.
               t.TipoOcorrencia = ValorDe(OcorrenciasRetorno341(), int(inteiro(v)),
                                          TTipoOcorrencia::toRetornoOutrasOcorrencias);
           })),
        Le(153, 13, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorDocumento = v; })),
        Le(174, 2, T::N, ParaTexto([](TgbTitulo& t, S v) {
               // A blank kind, or one that is no number, is a kind the table does not name.
               const bool numero = !v.empty() && v.find_first_not_of("0123456789") == std::string::npos;
               // The digit test has to come before inteiro, so that only digits reach the
               // conversion. "01" becomes 1 and gives edDuplicataMercantil; "99" is a number
               // without a row and gives edOutros, as a blank does.
               t.EspecieDocumento =
                   numero ? ValorDe(EspeciesRetorno341(), int(inteiro(v)), TEspecieDocumento::edOutros)
                          : TEspecieDocumento::edOutros;
           }),
           true),
        Le(176, 13, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorDespesaCobranca = v; })),
        Le(215, 13, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorIOF = v; })),
        Le(228, 13, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorAbatimento = v; })),
        Le(241, 13, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorDesconto = v; })),
        Le(267, 13, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorMoraJuros = v; })),
        Le(280, 13, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorOutrosCreditos = v; }), true),
        Le(296, 6, T::DDMMAA, ParaData([](TgbTitulo& t, TDateTime v) { t.DataCredito = v; })),
        Le(325, 30, T::A, ParaTexto([](TgbTitulo& t, S v) { t.Sacado.Nome = v; })),
    };
    return r;
}

// Whether a title's bank code is the file's, fitted to its three digits; the code as the file's
// own, as nearly every title has it, without fitting it.
bool DoBanco(const std::string& codigoTitulo, const std::string& Codigo) {
    // The shortcut below holds only when the file's code is exactly three digits, a text that is
    // already at the field's width. With another code the result rests on the fitted comparison
    // alone.
    const bool tresDigitos = Codigo.size() == 3 && std::all_of(Codigo.begin(), Codigo.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    // With "341" on both sides the plain comparison answers and Campo is not called; a title's
    // code in another form is fitted first and then compared.
    return (tresDigitos && codigoTitulo == Codigo) || bankslips::Campo(codigoTitulo, 3) == Codigo;
}

}  // namespace

// Needs at least one title, since the header reads Titulos[0]; TgbCobranca::GerarRemessa refuses
// an empty collection before it gets here. The layout is shared, and Codigo and Nome serve only to
// check the titles and word the refusal. It returns true or throws.
bool GerarRemessaCnab400Itau(TgbCobranca& ACobranca, std::vector<std::string>& Remessa, const std::string& Codigo,
                             const std::string& Nome) {
    // The lines a file written before left are written over, keeping their room.
    const int titulos = ACobranca.Titulos.Count();
    // One line for the header, one for each title and one for the trailer: 3 titles make 5 lines,
    // at indexes 0 to 4. The resize also drops surplus lines when the vector held a longer file.
    Remessa.resize(std::size_t(titulos) + 2);
    Escreve(header(), Contexto{ACobranca, &ACobranca.Titulos[0], 1, 0}, 400, Remessa[0]);
    for (int i = 0; i < titulos; ++i) {
        TgbTitulo& t = ACobranca.Titulos[i];
        // The check runs for each title, the first included, just before its line is written. A
        // foreign title thus throws with Remessa partly filled, and the caller must not use the
        // lines after an exception.
        if (!DoBanco(t.Cedente.ContaBancaria.Banco.Codigo(), Codigo))
            throw std::runtime_error(Mensagem("Titulo não pertence ao banco %s - %s", {Codigo, Nome}));
        Escreve(detalhe(), Contexto{ACobranca, &t, i + 2, i}, 400, Remessa[std::size_t(i) + 1]);
    }
    Escreve(trailer(), Contexto{ACobranca, nullptr, titulos + 2, 0}, 400, Remessa[std::size_t(titulos) + 1]);
    return true;
}

bool LerRetornoCnab400Itau(TgbCobranca& ACobranca, const std::vector<std::string>& Retorno, const std::string& Codigo,
                           const std::string& Nome) {
    // Emptying comes before the checks, so a refused file does not leave the titles of an earlier
    // one in the collection.
    Esvazia(ACobranca.Titulos);
    if (Retorno.empty()) throw std::runtime_error("O retorno está vazio. Não há dados para processar");
    const std::string& primeira = Retorno[0];
    // The 19 columns hold "02", "RETORNO", "01" and "COBRANCA" (2 + 7 + 2 + 8) and are compared as
    // a whole, so a remittance, which starts with "01REMESSA01", is refused here.
    if (Trecho(primeira, 1, 19) != "02RETORNO01COBRANCA")
        throw std::runtime_error(ACobranca.NomeArquivo + " não é um arquivo de retorno de cobrança");
    if (Trecho(primeira, 77, 3) != Codigo)
        throw std::runtime_error(Mensagem("Este não é um retorno de cobrança do banco %s - %s", {Codigo, Nome}));
    // A scratch title that never joins the collection; it only carries the assignor's name from
    // the header to the titles.
    TgbTitulo cabecalho;
    Contexto h{ACobranca, &cabecalho, 1, 0};
    Le(retornoHeader(), h, primeira);
    // The detail layout does not read the bank code, the assignor's name or the payer's
    // registration type, so this callback supplies them. It uses cabecalho by reference, so the
    // header must have been read first.
    LeDetalhes400(ACobranca, Retorno, retornoDetalhe(), [&](TgbTitulo& t) {
        t.Cedente.ContaBancaria.Banco.SetCodigo(Codigo);
        t.Cedente.Nome = cabecalho.Cedente.Nome;
        t.Sacado.TipoInscricao = TTipoInscricao::tiOutro;
    });
    return true;
}

}  // namespace bankslips::arquivos
