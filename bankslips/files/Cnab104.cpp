// The collection files of bank 104: CNAB240 and CNAB400 remittances, and both returns.
#include <cmath>
#include <stdexcept>

#include "bankslips/engine/Digitos.h"
#include "bankslips/engine/Formatacao.h"
#include "bankslips/files/Codigos.h"
#include "bankslips/files/Fontes.h"
#include "bankslips/files/Layouts.h"
#include "shell/ErroConversao.h"

namespace bankslips::arquivos {

namespace {

using T = Tipo;
using Titulo = const TgbTitulo&;
using S = const std::string&;

// Used for the bank checks and for the code set on titles read back. The record tables spell "104"
// out themselves.
const std::string kCodigo = "104";
const std::string kNome = "Caixa Econ. Federal";

const TgbContaBancaria& conta(Titulo t) { return t.Cedente.ContaBancaria; }

// Agency:5 + account:12 under modulo 11.
std::string dv(Titulo t) {
    // Both parts are fitted before they are joined, to the same widths their own fields have in
    // the CNAB240 records. The file header, the lot header and segment P all take their digit from
    // here, so the three agree for the same account.
    return DigitoModulo11(bankslips::Campo(conta(t).CodigoAgencia, 5) + bankslips::Campo(conta(t).NumeroConta, 12), 9,
                          false);
}

std::string movimento(Titulo t) {
    // An occurrence without an entry in the table has no code to send, so the remittance stops
    // with the title's two numbers in the message. Segments P and Q both call this, which keeps
    // the movement code equal in the two records of a title.
    const auto codigo = CodigoDe(Movimentos104(), t.TipoOcorrencia);
    if (!codigo)
        throw std::runtime_error(Mensagem("Ocorrência inválida em remessa - Nosso número: %s / Seu número: %s",
                                          {t.NossoNumero, t.SeuNumero}));
    return *codigo;
}

// Whole days between the two dates, whichever comes first.
long long dias(TDateTime a, TDateTime b) { return static_cast<long long>(std::trunc(std::fabs(b - a))); }

// This and the helpers below build field sources, not values. The lambda receives the title only
// when a record is written, which lets one static table serve every title, and lets the 240 and
// 400 layouts use the same source at different widths.
Fonte agencia() { return DoTitulo([](Titulo t) { return conta(t).CodigoAgencia; }); }
Fonte digitoAgencia() { return DoTitulo([](Titulo t) { return conta(t).DigitoAgencia; }); }
Fonte numeroConta() { return DoTitulo([](Titulo t) { return conta(t).NumeroConta; }); }
Fonte digitoConta() { return DoTitulo([](Titulo t) { return conta(t).DigitoConta; }); }
Fonte nomeCedente() { return DoTitulo([](Titulo t) { return t.Cedente.Nome; }); }
Fonte numeroArquivo() { return DaCobranca([](const TgbCobranca& c) { return std::to_string(c.NumeroArquivo); }); }
Fonte dataArquivo() { return DaCobranca([](const TgbCobranca& c) { return c.DataArquivo; }); }
Fonte inscricaoCedente() { return DoTitulo([](Titulo t) { return *CodigoDe(Inscricoes240(), t.Cedente.TipoInscricao); }); }

// Each entry gives a start position counted from 1, a width and what goes there. The fields follow
// each other without a gap: 18 has width 1, so the next starts at 19, has width 14 and is followed
// by 33, up to 212 + 29 - 1 = 240. A changed width therefore moves every later start. The table is
// built on the first call and reused.
const Registro& headerArquivo240() {
    static const Registro r = {
        Fixo(1, 3, "104"), Fixo(4, 4, "0000"), Fixo(8, 1, "0"), Brancos(9, 9),
        De(18, 1, T::N, inscricaoCedente()),
        De(19, 14, T::N, DoTitulo([](Titulo t) { return t.Cedente.NumeroCPFCGC; })),
        De(33, 16, T::N, DoTitulo([](Titulo t) { return t.Cedente.CodigoCedente; })),
        Brancos(49, 4),
        De(53, 5, T::N, agencia()), De(58, 1, T::N, digitoAgencia()),
        De(59, 12, T::N, numeroConta()), De(71, 1, T::N, digitoConta()),
        De(72, 1, T::N, DoTitulo(dv)),
        De(73, 30, T::A, nomeCedente()),
        De(103, 30, T::A, Constante("CAIXA ECONOMICA FEDERAL")),
        Brancos(133, 10), Fixo(143, 1, "1"),
        De(144, 8, T::DDMMAAAA, dataArquivo()), De(152, 6, T::HHMMSS, dataArquivo()),
        De(158, 6, T::N, numeroArquivo()),
        Fixo(164, 3, "030"), Zeros(167, 5), Brancos(172, 20),
        De(192, 20, T::A, DaCobranca([](const TgbCobranca& c) {
               // A test remittance is marked here; any other movement type passes an empty text.
               return std::string(c.TipoMovimento == TTipoMovimento::tmRemessaTeste ? "REMESSA-TESTE" : "");
           })),
        Brancos(212, 29),
    };
    return r;
}

// Close to the file header but not interchangeable with it: the payee's document number takes 15
// positions here instead of 14, so the agency starts at 54 instead of 53, and the file number has
// 8 positions instead of 6. The lot number "0001" is repeated in the segments and in the lot
// trailer, as the file holds a single lot.
const Registro& headerLote240() {
    static const Registro r = {
        Fixo(1, 3, "104"), Fixo(4, 4, "0001"), Fixo(8, 1, "1"), Fixo(9, 1, "R"), Fixo(10, 2, "01"), Fixo(12, 2, "00"),
        Fixo(14, 3, "020"), Brancos(17, 1),
        De(18, 1, T::N, inscricaoCedente()),
        De(19, 15, T::N, DoTitulo([](Titulo t) { return t.Cedente.NumeroCPFCGC; })),
        De(34, 16, T::N, DoTitulo([](Titulo t) { return t.Cedente.CodigoCedente; })),
        Brancos(50, 4),
        De(54, 5, T::N, agencia()), De(59, 1, T::N, digitoAgencia()),
        De(60, 12, T::N, numeroConta()), De(72, 1, T::N, digitoConta()),
        De(73, 1, T::N, DoTitulo(dv)),
        De(74, 30, T::A, nomeCedente()),
        Brancos(104, 80),
        De(184, 8, T::N, numeroArquivo()),
        De(192, 8, T::DDMMAAAA, dataArquivo()),
        Brancos(200, 41),
    };
    return r;
}

Fonte sequencia(int deslocamento) {
    // Each title takes two consecutive numbers, P with offset 1 and Q with offset 2. The title at
    // index 0 gets 1 and 2, the one at index 1 gets 2 * 1 + 1 = 3 and 4. A third segment per title
    // would need a new factor as well as a new offset.
    return [deslocamento](const Contexto& c) -> Valor { return std::to_string(2 * c.Indice + deslocamento); };
}

// First of the two records of a title. Interest, discount, protest and write-off are each a group
// of neighbouring fields that repeat one condition, so that the code agrees with the date, amount
// or days after it; a change to a condition must be made in its whole group. SeuNumero is sent
// twice, in 11 positions at 63 and in 25 at 196. A document kind missing from the table goes out
// as "99".
const Registro& segmentoP() {
    static const Registro r = {
        Fixo(1, 3, "104"), Fixo(4, 4, "0001"), Fixo(8, 1, "3"),
        De(9, 5, T::N, sequencia(1)),
        Fixo(14, 1, "P"), Brancos(15, 1),
        De(16, 2, T::N, DoTitulo(movimento)),
        De(18, 5, T::N, agencia()), De(23, 1, T::N, digitoAgencia()),
        De(24, 12, T::N, numeroConta()), De(36, 1, T::N, digitoConta()),
        De(37, 1, T::N, DoTitulo(dv)),
        Brancos(38, 9),
        De(47, 11, T::N, DoTitulo([](Titulo t) { return t.NossoNumero; })),
        Fixo(58, 3, "111"),
        De(61, 2, T::N, DoTitulo([](Titulo t) { return *CodigoDe(EmissaoEntrega104(), t.EmissaoBoleto); })),
        De(63, 11, T::N, DoTitulo([](Titulo t) { return t.SeuNumero; })),
        Brancos(74, 4),
        De(78, 8, T::DDMMAAAA, DoTitulo([](Titulo t) { return t.DataVencimento; })),
        De(86, 15, T::Centavos, DoTitulo([](Titulo t) { return t.ValorDocumento; })),
        Zeros(101, 5), Brancos(106, 1),
        De(107, 2, T::N, DoTitulo([](Titulo t) { return CodigoDe(Especies104(), t.EspecieDocumento).value_or("99"); })),
        De(109, 1, T::A, DoTitulo([](Titulo t) {
               return std::string(t.AceiteDocumento == TAceiteDocumento::adSim ? "A" : "N");
           })),
        De(110, 8, T::DDMMAAAA, DoTitulo([](Titulo t) { return t.DataDocumento; })),
        De(118, 1, T::N, DoTitulo([](Titulo t) { return std::string(t.ValorMoraJuros > Currency() ? "1" : "4"); })),
        De(119, 8, T::DDMMAAAAOuZeros, DoTitulo([](Titulo t) {
               // Without interest the unset date 0 is passed even if the title holds a
               // DataMoraJuros, so a leftover date cannot accompany code "4".
               return t.ValorMoraJuros > Currency() ? t.DataMoraJuros : TDateTime(0);
           })),
        De(127, 15, T::Centavos, DoTitulo([](Titulo t) { return t.ValorMoraJuros > Currency() ? t.ValorMoraJuros : Currency(); })),
        De(142, 1, T::N, DoTitulo([](Titulo t) { return std::string(t.ValorDesconto > Currency() ? "1" : "0"); })),
        De(143, 8, T::DDMMAAAAOuZeros, DoTitulo([](Titulo t) {
               // Same pattern as interest: a discount of 12.50 sends "1", its date and its amount,
               // while zero or a negative value sends "0", an unset date and a zero amount.
               return t.ValorDesconto > Currency() ? t.DataDesconto : TDateTime(0);
           })),
        De(151, 15, T::Centavos, DoTitulo([](Titulo t) { return t.ValorDesconto > Currency() ? t.ValorDesconto : Currency(); })),
        De(166, 15, T::Centavos, DoTitulo([](Titulo t) { return t.ValorIOF; })),
        De(181, 15, T::Centavos, DoTitulo([](Titulo t) { return t.ValorAbatimento; })),
        De(196, 25, T::A, DoTitulo([](Titulo t) { return t.SeuNumero; })),
        De(221, 1, T::N, DoTitulo([](Titulo t) { return std::string(t.DataProtesto > t.DataVencimento ? "1" : "3"); })),
        De(222, 2, T::N, DoTitulo([](Titulo t) {
               // Days counted from the due date. Due on day 45000 with protest on day 45005 gives
               // code "1" and 5 days; a protest date equal to the due date or before it gives "3"
               // and "00". An unset protest date is 0, so with a due date filled in it takes the
               // second path.
               return t.DataProtesto > t.DataVencimento ? std::to_string(dias(t.DataVencimento, t.DataProtesto))
                                                        : std::string("00");
           })),
        De(224, 1, T::N, DoTitulo([](Titulo t) { return std::string(t.DataBaixa > t.DataVencimento ? "1" : "2"); })),
        De(225, 3, T::N, DoTitulo([](Titulo t) {
               // The write-off works the same way with three positions: due on 45000 and DataBaixa
               // on 45030 gives "1" and 30, otherwise "2" and "000".
               return t.DataBaixa > t.DataVencimento ? std::to_string(dias(t.DataVencimento, t.DataBaixa))
                                                     : std::string("000");
           })),
        Fixo(228, 2, "09"), Brancos(230, 11),
    };
    return r;
}

// Second record of a title, carrying the payer. It repeats the movement code of segment P and
// takes the sequence number right after it, so remessa240 must write the two back to back. The
// payer's registration type goes through a table of its own, separate from the payee's.
const Registro& segmentoQ() {
    static const Registro r = {
        Fixo(1, 3, "104"), Fixo(4, 4, "0001"), Fixo(8, 1, "3"),
        De(9, 5, T::N, sequencia(2)),
        Fixo(14, 1, "Q"), Brancos(15, 1),
        De(16, 2, T::N, DoTitulo(movimento)),
        De(18, 1, T::N, DoTitulo([](Titulo t) { return *CodigoDe(InscricoesSacado240(), t.Sacado.TipoInscricao); })),
        De(19, 15, T::N, DoTitulo([](Titulo t) { return t.Sacado.NumeroCPFCGC; })),
        De(34, 40, T::A, DoTitulo([](Titulo t) { return t.Sacado.Nome; })),
        De(74, 40, T::A, DoTitulo([](Titulo t) { return EnderecoCompleto(t.Sacado.Endereco); })),
        De(114, 15, T::A, DoTitulo([](Titulo t) { return t.Sacado.Endereco.Bairro; })),
        De(129, 8, T::NEsquerda, DoTitulo([](Titulo t) { return t.Sacado.Endereco.CEP.str(); })),
        De(137, 15, T::A, DoTitulo([](Titulo t) { return t.Sacado.Endereco.Cidade; })),
        De(152, 2, T::ADireita, DoTitulo([](Titulo t) { return t.Sacado.Endereco.Estado.str(); })),
        Fixo(154, 1, "0"), Zeros(155, 15), Brancos(170, 71),
    };
    return r;
}

const Registro& trailerLote240() {
    static const Registro r = {
        Fixo(1, 3, "104"), Fixo(4, 4, "0001"), Fixo(8, 1, "5"), Brancos(9, 9),
        De(18, 6, T::N, [](const Contexto& c) -> Valor { return std::to_string(c.Linha - 1); }),
        Zeros(24, 6), Zeros(30, 17), Brancos(47, 23), Zeros(70, 6), Zeros(76, 17), Brancos(93, 148),
    };
    return r;
}

const Registro& trailerArquivo240() {
    // Also written without a title. As this is the last line, its own number doubles as the count
    // of records in the file: 6 with one title. The "000001" before it is the single lot.
    static const Registro r = {
        Fixo(1, 3, "104"), Fixo(4, 4, "9999"), Fixo(8, 1, "9"), Brancos(9, 9), Fixo(18, 6, "000001"),
        De(24, 6, T::N, NumeroLinha()), Brancos(30, 211),
    };
    return r;
}

// Payee data comes from the first title of the collection. Agency and account use the same sources
// as in CNAB240 but have 4 and 11 positions here instead of 5 and 12. The record numbers itself
// with a fixed "000001", being always the first line.
const Registro& header400() {
    static const Registro r = {
        Fixo(1, 11, "01REMESSA01"),
        De(12, 15, T::A, Constante("COBRANCA")),
        De(27, 4, T::N, agencia()),
        De(31, 11, T::N, numeroConta()),
        De(42, 1, T::A, digitoConta()),
        Brancos(43, 4),
        De(47, 30, T::A, nomeCedente()),
        De(77, 3, T::N, DoTitulo([](Titulo t) { return conta(t).Banco.Codigo(); })),
        De(80, 15, T::A, Constante("C ECON FEDERAL")),
        De(95, 6, T::DDMMAA, dataArquivo()),
        Brancos(101, 289),
        De(390, 5, T::N, numeroArquivo()),
        Fixo(395, 6, "000001"),
    };
    return r;
}

std::string instrucoes(Titulo t) {
    std::string s;
    // The separator goes before every instruction but the first, so no blank is left at either end
    // by the joining.
    for (std::size_t i = 0; i < t.Instrucoes.size(); ++i) s += (i ? " " : "") + t.Instrucoes[i];
    // A line break inside an instruction would cut the record in two once the file is written.
    // Each CR or LF becomes one blank, so the length is unchanged: "A" and "B\nC" end up as "A B
    // C".
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// One record holds the whole title, payee and payer included, where CNAB240 needs two segments.
// SeuNumero appears at 38 with 25 positions and again at 111 with 10. The digit of NossoNumero
// needs the const_cast because DigitoNossoNumero is not a const method while sources receive a
// const title; the titles come from a list that remessa400 holds as non-const, so the call is
// legal.
const Registro& detalhe400() {
    static const Registro r = {
        Fixo(1, 1, "1"),
        De(2, 2, T::N, DoTitulo([](Titulo t) { return *CodigoDe(Inscricoes400(), t.Cedente.TipoInscricao); })),
        De(4, 14, T::N, DoTitulo([](Titulo t) { return t.Cedente.NumeroCPFCGC; })),
        De(18, 4, T::N, agencia()),
        De(22, 11, T::N, numeroConta()),
        De(33, 1, T::A, digitoConta()),
        Brancos(34, 2), Fixo(36, 2, "00"),
        De(38, 25, T::A, DoTitulo([](Titulo t) { return t.SeuNumero; })),
        De(63, 10, T::N, DoTitulo([](Titulo t) { return t.NossoNumero; })),
        De(73, 1, T::N, DoTitulo([](Titulo t) { return const_cast<TgbTitulo&>(t).DigitoNossoNumero(); })),
        Brancos(74, 3),
        De(77, 30, T::A, DoTitulo(instrucoes)),
        De(107, 2, T::N, DoTitulo([](Titulo t) { return t.Carteira; })),
        Fixo(109, 2, "01"),
        De(111, 10, T::A, DoTitulo([](Titulo t) { return t.SeuNumero; })),
        De(121, 6, T::DDMMAA, DoTitulo([](Titulo t) { return t.DataVencimento; })),
        De(127, 13, T::Centavos, DoTitulo([](Titulo t) { return t.ValorDocumento; })),
        De(140, 3, T::N, DoTitulo([](Titulo t) { return conta(t).Banco.Codigo(); })),
        Zeros(143, 5), Fixo(148, 2, "09"), Fixo(150, 1, "N"),
        De(151, 6, T::DDMMAA, DoTitulo([](Titulo t) { return t.DataDocumento; })),
        Brancos(157, 4), Zeros(161, 58),
        De(219, 2, T::N, DoTitulo([](Titulo t) { return *CodigoDe(Inscricoes400(), t.Sacado.TipoInscricao); })),
        De(221, 14, T::N, DoTitulo([](Titulo t) { return t.Sacado.NumeroCPFCGC; })),
        De(235, 40, T::A, DoTitulo([](Titulo t) { return t.Sacado.Nome; })),
        De(275, 40, T::A, DoTitulo([](Titulo t) { return EnderecoCompleto(t.Sacado.Endereco); })),
        De(315, 12, T::A, DoTitulo([](Titulo t) { return t.Sacado.Endereco.Bairro; })),
        De(327, 8, T::NEsquerda, DoTitulo([](Titulo t) { return t.Sacado.Endereco.CEP.str(); })),
        De(335, 15, T::A, DoTitulo([](Titulo t) { return t.Sacado.Endereco.Cidade; })),
        De(350, 2, T::ADireita, DoTitulo([](Titulo t) { return t.Sacado.Endereco.Estado.str(); })),
        Zeros(352, 16), Brancos(368, 22), Fixo(390, 4, "0000"), Fixo(394, 1, "1"),
        De(395, 6, T::N, NumeroLinha()),
    };
    return r;
}

const Registro& trailer400() {
    // Filled without a title, from the line number alone.
    static const Registro r = {Fixo(1, 1, "9"), Brancos(2, 393), De(395, 6, T::N, NumeroLinha())};
    return r;
}

// ---- returns ----

long long inteiro(S s) { return shell::textoParaInteiro(s); }


// The file header's payee goes to a scratch title whose payee every title then takes.
const Registro& retornoHeader240() {
    // Reading tables list just the fields that are kept, so unlike the writing ones they may have
    // gaps. Each entry pairs a position and a kind with a setter that stores the value. The bank
    // code is not among them; comCabecalho supplies it.
    static const Registro r = {
        Le(18, 1, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.TipoInscricao = InscricaoLida(v, "1", "2"); })),
        Le(19, 14, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.NumeroCPFCGC = v; })),
        Le(33, 16, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.CodigoCedente = v; })),
        Le(53, 5, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.ContaBancaria.CodigoAgencia = v; })),
        Le(58, 1, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.ContaBancaria.DigitoAgencia = v; })),
        Le(59, 12, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.ContaBancaria.NumeroConta = v; })),
        Le(71, 1, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.ContaBancaria.DigitoConta = v; })),
        Le(73, 30, T::A, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.Nome = v; }), true),
    };
    return r;
}

const Registro& retornoLote240() {
    static const Registro r = {
        Le(184, 8, T::N,
           ParaCobranca<std::string>([](TgbCobranca& c, S v) { c.NumeroArquivo = int(inteiro(v)); }), true),
        Le(192, 8, T::DDMMAAAA, ParaCobranca<TDateTime>([](TgbCobranca& c, TDateTime v) { c.DataArquivo = v; })),
    };
    return r;
}

const Registro& segmentoT() {
    static const Registro r = {
        Le(16, 2, T::N, ParaTexto([](TgbTitulo& t, S v) {
               // The code is compared as a number, so leading zeros do not matter. One that the
               // table lacks becomes toRetornoOutrasOcorrencias and does not stop the reading.
               t.TipoOcorrencia = ValorDe(MovimentosRetorno240(), int(inteiro(v)),
                                          TTipoOcorrencia::toRetornoOutrasOcorrencias);
           })),
        Le(47, 10, T::N, ParaTexto([](TgbTitulo& t, S v) { t.NossoNumero = v; })),
        Le(59, 11, T::N, ParaTexto([](TgbTitulo& t, S v) { t.SeuNumero = v; })),
        Le(74, 8, T::DDMMAAAA, ParaData([](TgbTitulo& t, TDateTime v) { t.DataVencimento = v; })),
        Le(82, 15, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorDocumento = v; })),
        Le(133, 1, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Sacado.TipoInscricao = InscricaoLida(v, "1", "2"); })),
        Le(134, 15, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Sacado.NumeroCPFCGC = v; })),
        Le(149, 40, T::A, ParaTexto([](TgbTitulo& t, S v) { t.Sacado.Nome = v; }), true),
        Le(199, 15, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorDespesaCobranca = v; })),
        Le(214, 10, T::A, ParaTexto([](TgbTitulo& t, S v) { t.MotivoRejeicaoComando = v; })),
    };
    return r;
}

// Completes the title that segment T began. The two tables set different members, so the second
// reading overwrites nothing from the first; a title with no segment U keeps these members as they
// were created.
const Registro& segmentoU() {
    static const Registro r = {
        Le(18, 15, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorMoraJuros = v; })),
        Le(33, 15, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorDesconto = v; })),
        Le(48, 15, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorAbatimento = v; })),
        Le(63, 15, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorIOF = v; })),
        Le(108, 15, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorOutrasDespesas = v; }), true),
        Le(123, 15, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorOutrosCreditos = v; }), true),
        Le(146, 8, T::DDMMAAAA, ParaData([](TgbTitulo& t, TDateTime v) { t.DataCredito = v; })),
    };
    return r;
}

const Registro& retornoHeader400() {
    // Number and date of the file are on the first line here, not on the second as in CNAB240. Of
    // the payee just the name is taken, since document, agency and account come with each detail
    // line.
    static const Registro r = {
        Le(47, 30, T::A, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.Nome = v; }), true),
        Le(95, 6, T::DDMMAA, ParaCobranca<TDateTime>([](TgbCobranca& c, TDateTime v) { c.DataArquivo = v; })),
        Le(390, 5, T::N,
           ParaCobranca<std::string>([](TgbCobranca& c, S v) { c.NumeroArquivo = int(inteiro(v)); }), true),
    };
    return r;
}

const Registro& retornoDetalhe400() {
    // The registration codes are compared with two digits, "01" and "02", because this field is
    // two positions wide; the CNAB240 tables read one position and use "1" and "2".
    static const Registro r = {
        Le(2, 2, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.TipoInscricao = InscricaoLida(v, "01", "02"); })),
        Le(4, 14, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.NumeroCPFCGC = v; })),
        Le(18, 4, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.ContaBancaria.CodigoAgencia = v; })),
        Le(22, 11, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.ContaBancaria.NumeroConta = v; })),
        Le(33, 1, T::A, ParaTexto([](TgbTitulo& t, S v) { t.Cedente.ContaBancaria.DigitoConta = v; })),
        Le(38, 25, T::A, ParaTexto([](TgbTitulo& t, S v) { t.SeuNumero = v; })),
        Le(63, 10, T::N, ParaTexto([](TgbTitulo& t, S v) { t.NossoNumero = v; })),
        Le(80, 3, T::N, ParaTexto([](TgbTitulo& t, S v) {
               t.TipoOcorrencia = ValorDe(MovimentosRetorno400(), int(inteiro(v)),
                                          TTipoOcorrencia::toRetornoOutrasOcorrencias);
               // The same three positions serve twice. Keeping the raw code here means that an
               // occurrence grouped under toRetornoOutrasOcorrencias can still be told from the
               // others.
               t.MotivoRejeicaoComando = v;
           })),
        Le(107, 2, T::N, ParaTexto([](TgbTitulo& t, S v) { t.Carteira = v; })),
        Le(153, 13, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorDocumento = v; })),
        Le(176, 13, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorDespesaCobranca = v; })),
        Le(215, 13, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorIOF = v; })),
        Le(228, 13, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorAbatimento = v; })),
        Le(241, 13, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorDesconto = v; })),
        Le(267, 13, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorMoraJuros = v; })),
        Le(280, 13, T::Centavos, ParaValor([](TgbTitulo& t, Currency v) { t.ValorOutrosCreditos = v; }), true),
        Le(294, 6, T::DDMMAA, ParaData([](TgbTitulo& t, TDateTime v) { t.DataCredito = v; })),
        Le(325, 30, T::A, ParaTexto([](TgbTitulo& t, S v) { t.Sacado.Nome = v; })),
    };
    return r;
}

void confereBanco240(Titulo t) {
    // The title's code is fitted to three positions before it is compared, the same form the class
    // registry uses.
    if (bankslips::Campo(conta(t).Banco.Codigo(), 3) != kCodigo)
        throw std::runtime_error(
            Mensagem("O título (Nosso Número: %s) não pertence ao banco %s (%s)", {t.NossoNumero, kCodigo, kNome}));
}

void remessa240(TgbCobranca& c, std::vector<std::string>& linhas) {
    TgbTituloList& titulos = c.Titulos;
    // The loop checks every title, this one included, but both headers are filled from the first
    // title before the loop starts. Checking here refuses a foreign title before anything is
    // written from it.
    confereBanco240(titulos[0]);
    linhas.push_back(Escreve(headerArquivo240(), Contexto{c, &titulos[0], 1, 0}, 240));
    linhas.push_back(Escreve(headerLote240(), Contexto{c, &titulos[0], 2, 0}, 240));
    for (int i = 0; i < titulos.Count(); ++i) {
        TgbTitulo& t = titulos[i];
        confereBanco240(t);
        linhas.push_back(Escreve(segmentoP(), Contexto{c, &t, int(linhas.size()) + 1, i}, 240));
        linhas.push_back(Escreve(segmentoQ(), Contexto{c, &t, int(linhas.size()) + 1, i}, 240));
    }
    // The lot trailer has to precede the file trailer: the first derives its count from its own
    // line number, the second expects to be the last line.
    linhas.push_back(Escreve(trailerLote240(), Contexto{c, nullptr, int(linhas.size()) + 1, 0}, 240));
    linhas.push_back(Escreve(trailerArquivo240(), Contexto{c, nullptr, int(linhas.size()) + 1, 0}, 240));
}

void remessa400(TgbCobranca& c, std::vector<std::string>& linhas) {
    TgbTituloList& titulos = c.Titulos;
    linhas.push_back(Escreve(header400(), Contexto{c, &titulos[0], 1, 0}, 400));
    for (int i = 0; i < titulos.Count(); ++i) {
        TgbTitulo& t = titulos[i];
        if (bankslips::Campo(conta(t).Banco.Codigo(), 3) != kCodigo)
            throw std::runtime_error(Mensagem("Titulo não pertence ao banco %s - %s", {kCodigo, kNome}));
        linhas.push_back(Escreve(detalhe400(), Contexto{c, &t, i + 2, i}, 400));
    }
    linhas.push_back(Escreve(trailer400(), Contexto{c, nullptr, titulos.Count() + 2, 0}, 400));
}

// Every title of a CNAB240 return carries the file header's payee and the bank.
void comCabecalho(TgbTitulo& t, const TgbTitulo& cabecalho) {
    t.Cedente.Assign(cabecalho.Cedente);
    // Set apart from the copy because the header table does not read the bank code, so the scratch
    // payee has none to pass on.
    t.Cedente.ContaBancaria.Banco.SetCodigo(kCodigo);
}

// Refuses the file step by step before storing any title: record length, return marker, bank,
// record type and, on the second line, the kind of lot. Then the header payee is read once, the
// lot header gives the file's number and date, and the segments are gathered into titles that are
// added in file order.
void retorno240(TgbCobranca& c, const std::vector<std::string>& linhas) {
    const std::string& primeira = linhas[0];
    if (Comprimento(primeira) != 240) {
        c.LayoutArquivo = TLayoutArquivo::laOutro;
        throw std::runtime_error("Tamanho de registro diferente de 240 bytes. Tamanho = " +
                                 std::to_string(Comprimento(primeira)) + " bytes");
    }
    // headerArquivo240 writes "1" at this position, so a remittance given back by mistake is
    // refused here.
    if (Trecho(primeira, 143, 1) != "2")
        throw std::runtime_error(c.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
    if (Trecho(primeira, 1, 3) != kCodigo)
        throw std::runtime_error(Mensagem("Este não é um retorno de cobrança do banco %s - %s", {kCodigo, kNome}));
    if (Trecho(primeira, 8, 1) != "0")
        throw std::runtime_error(
            "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240");
    // Holds the header's payee for the length of this call and is never added to the collection.
    TgbTitulo cabecalho;
    Contexto h{c, &cabecalho, 1, 0};
    Le(retornoHeader240(), h, primeira);
    // The remittance's lot header has "R01" in these positions; a return must have "T01".
    if (linhas.size() < 2 || Trecho(linhas[1], 9, 3) != "T01")
        throw std::runtime_error("Este não é um lote de retorno de cobrança");
    Contexto l{c, nullptr, 2, 0};
    Le(retornoLote240(), l, linhas[1]);
    // The last two lines are the trailers. A line there that is neither segment T nor segment U is
    // passed over: it belongs to no title.
    const std::size_t fim = linhas.size() >= 2 ? linhas.size() - 2 : 0;
    // No step in the loop header, as a title uses up one or two lines. With 8 lines fim is 6, so
    // indexes 2 to 5 are read. Segments T, U, T, T, U make three titles: the second has no U and
    // stands alone. A U with no T before it also makes a title, with the header's payee and the
    // amounts of that segment.
    for (std::size_t i = 2; i < fim;) {
        const std::string segmento = Trecho(linhas[i], 14, 1);
        if (segmento != "T" && segmento != "U") {
            ++i;
            continue;
        }
        // A fresh title for each pass, so a value missing from one title's segments cannot come
        // from the title before it.
        TgbTitulo t;
        comCabecalho(t, cabecalho);
        // The index is the place the title will take once added. The context is built once, so
        // segment U is read under the line number of the title's first segment.
        Contexto ct{c, &t, int(i) + 1, c.Titulos.Count()};
        if (segmento == "T") {
            Le(segmentoT(), ct, linhas[i]);
            ++i;
        }
        // The limit is tested again because reading a T may have moved i up to the trailers. When
        // the pass began on a U, i has not moved yet and this branch reads it, so each pass
        // advances by at least one line.
        if (i < fim && Trecho(linhas[i], 14, 1) == "U") {
            Le(segmentoU(), ct, linhas[i]);
            ++i;
        }
        c.Titulos.Add(t);
    }
}

void retorno400(TgbCobranca& c, const std::vector<std::string>& linhas) {
    const std::string& primeira = linhas[0];
    if (Comprimento(primeira) != 400) {
        c.LayoutArquivo = TLayoutArquivo::laOutro;
        throw std::runtime_error("Tamanho de registro diferente de 400 bytes. Tamanho = " +
                                 std::to_string(Comprimento(primeira)) + " bytes");
    }
    // The remittance header begins "01REMESSA01COBRANCA", so this one test tells a return from a
    // remittance and confirms the collection service.
    if (Trecho(primeira, 1, 19) != "02RETORNO01COBRANCA")
        throw std::runtime_error(c.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
    if (Trecho(primeira, 77, 3) != kCodigo)
        throw std::runtime_error(Mensagem("Este não é um retorno de cobrança do banco %s - %s", {kCodigo, kNome}));
    TgbTitulo cabecalho;
    Contexto h{c, &cabecalho, 1, 0};
    Le(retornoHeader400(), h, primeira);
    // The detail lines hold neither the bank code nor the payee's name, so the callback adds them:
    // the code from the constant, the name from the header read above. It captures the scratch
    // title by reference and must not be kept beyond this call.
    LeDetalhes400(c, linhas, retornoDetalhe400(), [&](TgbTitulo& t) {
        t.Cedente.ContaBancaria.Banco.SetCodigo(kCodigo);
        t.Cedente.Nome = cabecalho.Cedente.Nome;
    });
}

}  // namespace

// False means just that the layout is not one of the two supported, and Remessa is then left as it
// came. With a supported layout its old content is dropped first, and a title that cannot be sent
// ends in an exception, not in false.
bool GerarRemessa104(TgbCobranca& ACobranca, std::vector<std::string>& Remessa) {
    switch (ACobranca.LayoutArquivo) {
    case TLayoutArquivo::laCNAB240:
        Remessa.clear();
        remessa240(ACobranca, Remessa);
        return true;
    case TLayoutArquivo::laCNAB400:
        Remessa.clear();
        remessa400(ACobranca, Remessa);
        return true;
    case TLayoutArquivo::laOutro:
        break;
    }
    return false;
}

bool LerRetorno104(TgbCobranca& ACobranca, const std::vector<std::string>& Retorno) {
    // The titles go before any check, so a file that is refused does not leave those of an earlier
    // reading behind.
    Esvazia(ACobranca.Titulos);
    if (Retorno.empty()) throw std::runtime_error("O retorno está vazio. Não há dados para processar");
    // The first line decides the layout; whatever the collection held is overwritten. Lines arrive
    // in UTF-8, where one accented letter takes two bytes, so size() would give 241 for a
    // 240-position record with such a letter.
    const int tamanho = Comprimento(Retorno[0]);
    if (tamanho == 240) {
        ACobranca.LayoutArquivo = TLayoutArquivo::laCNAB240;
        retorno240(ACobranca, Retorno);
    } else if (tamanho == 400) {
        ACobranca.LayoutArquivo = TLayoutArquivo::laCNAB400;
        retorno400(ACobranca, Retorno);
    } else {
        // Stored before the throw, so the caller that catches the error does not find the layout
        // of an earlier file.
        ACobranca.LayoutArquivo = TLayoutArquivo::laOutro;
        throw std::runtime_error("Tamanho de registro inválido: " + std::to_string(tamanho));
    }
    // The only value returned; every refusal leaves as an exception.
    return true;
}

}  // namespace bankslips::arquivos
