// The record engine under the layouts: a table that does not tile its line is refused, the kinds
// fit their values, and the reader takes characters, not bytes.
#include <gtest/gtest.h>

#include "ArquivosTeste.h"
#include "bankslips/engine/Formatacao.h"
#include "bankslips/files/ArquivoTexto.h"
#include "bankslips/files/Fontes.h"
#include "bankslips/files/Registro.h"
#include "shell/ErroConversao.h"

namespace bankslips {
namespace {

using namespace arquivos;
using namespace teste;
using namespace testsupport;
namespace fs = std::filesystem;

// The folder of PastaArquivos serves the last test, which writes a file. The other tests work in
// memory and take from it only the common suite name.
class BankslipsRegistro : public PastaArquivos {};

TEST_F(BankslipsRegistro, ATableThatDoesNotTileItsLineIsRefused) {
    TgbCobranca c;
    const Contexto ctx{c};
    // The accepted case comes first: columns 1-2, 3-4 and 5 cover a line of 5 with no gap or
    // overlap. Each refused table below breaks this in one way.
    EXPECT_EQ(Escreve({Fixo(1, 2, "AB"), Brancos(3, 2), Zeros(5, 1)}, ctx, 5), "AB  0");
    const Registro casos[] = {
        {Fixo(1, 2, "AB"), Zeros(4, 2)},                   // a gap
        {Fixo(1, 2, "AB"), Zeros(2, 4)},                   // an overlap
        {Fixo(1, 2, "AB"), Zeros(3, 4)},                   // past the width
        {Fixo(1, 2, "AB"), Zeros(3, 2)},                   // short of it
        {Fixo(1, 3, "AB"), Zeros(4, 2)},                   // a fixed text of another length
        {Fixo(1, 2, "AB"), De(3, 3, Tipo::N, nullptr)},    // a field with no source
    };
    // The refusal is a logic_error because the fault lies in the table itself, whatever data the
    // line would carry.
    for (const Registro& r : casos) EXPECT_THROW(Escreve(r, ctx, 5), std::logic_error);
}

TEST_F(BankslipsRegistro, KindsFitTheirValues) {
    TgbCobranca c;
    const Contexto ctx{c};
    // Writes a line made of a single field as wide as the line. The columns therefore always tile,
    // and what a check sees is only how the kind fits its value.
    const auto um = [&](Tipo tipo, int tam, Valor v) {
        return Escreve({De(1, tam, tipo, [v](const Contexto&) { return v; })}, ctx, tam);
    };
    // A number too long loses its left digits, 1234567 in five columns giving 34567, whereas a
    // text too long loses its right end, as ACA shows below.
    EXPECT_EQ(um(Tipo::N, 5, std::string("1234567")), "34567");
    EXPECT_EQ(um(Tipo::N, 5, std::string("12")), "00012");
    // Text loses its accents and goes to upper case before it is filled, so one character takes
    // one column.
    EXPECT_EQ(um(Tipo::A, 6, std::string("ação")), "ACAO  ");
    EXPECT_EQ(um(Tipo::A, 3, std::string("ação")), "ACA");
    EXPECT_EQ(um(Tipo::ADireita, 3, std::string("sp")), " SP");
    EXPECT_EQ(um(Tipo::NEsquerda, 8, std::string("1310100")), "13101000");
    EXPECT_EQ(um(Tipo::DDMMAA, 6, Data(2024, 5, 2)), "020524");
    EXPECT_EQ(um(Tipo::DDMMAAAA, 8, Data(2024, 5, 2)), "02052024");
    // A zero date is the absence of a date, and the OuZeros kinds write it as zeros. With a real
    // date they write the same as the plain kinds.
    EXPECT_EQ(um(Tipo::DDMMAAOuZeros, 6, TDateTime(0)), "000000");
    EXPECT_EQ(um(Tipo::DDMMAAAAOuZeros, 8, Data(1999, 12, 31)), "31121999");
    EXPECT_EQ(um(Tipo::HHMMSS, 6, shell::CodificaDataHora(2024, 5, 2, 9, 5, 7)), "090507");
    EXPECT_EQ(um(Tipo::Centavos, 13, Reais(1234.5)), "0000000123450");
    EXPECT_EQ(um(Tipo::Centavos, 15, Currency::DezMilesimos(12345)), "000000000000123");  // 1,2345 rounds
    EXPECT_THROW(um(Tipo::Centavos, 13, std::string("1")), std::logic_error);  // a value of another kind
    // Money as the text of its cents: zeros on the left, the rightmost digits kept, a sign as the
    // bank routine writes it.
    const Currency valores[] = {Reais(0), Reais(0.07), Reais(1234.5), Currency::DezMilesimos(123456789012345LL * 100),
                                Reais(-1234.5), Reais(-0.01)};
    // Widths 1 and 2 force a cut and 13 and 15 mostly fill. The largest value is 123456789012345
    // cents, which fits 15 columns exactly and loses its two leading digits in 13.
    for (const Currency& v : valores)
        for (int tam : {1, 2, 13, 15})
            EXPECT_EQ(um(Tipo::Centavos, tam, v), FormatarCampo(std::to_string(v.Centavos()), tam, false, '0'))
                << v.Centavos() << " " << tam;
}

// The engine fits plain texts itself; every kind must give what the bank routine gives.
TEST_F(BankslipsRegistro, TextKindsFitAsTheBankRoutine) {
    TgbCobranca c;
    const Contexto ctx{c};
    // Each kind is paired with the arguments that make FormatarCampo do the same: whether the
    // value stands on the left, and the character that fills the rest. A change to the fitting of
    // one kind must keep its pair true.
    const struct {
        Tipo tipo;
        bool esquerda;
        char preenchimento;
    } tipos[] = {{Tipo::N, false, '0'}, {Tipo::A, true, ' '}, {Tipo::ADireita, false, ' '}, {Tipo::NEsquerda, true, '0'}};
    const char* textos[] = {"", "   ", "  Rua das Flores  ", "abc12", "1234567890123", "a\tb", " x\r",
                            "ação", "José da Silva", "R$ 10,00", "-15", "Frigorífico Boa Carne Ltda"};
    for (const auto& t : tipos)
        for (const char* texto : textos)
            for (int tam : {1, 5, 12}) {
                const std::string v = texto;
                // A text of the source's own and one it hands by reference.
                for (const bool visto : {false, true}) {
                    // The source keeps its own copy of the text, and the view it may return points
                    // into that copy. The view therefore holds as long as the source does, which
                    // covers the whole call to Escreve.
                    const Fonte fonte = [v, visto](const Contexto&) {
                        // Naming the alternative makes the Valor hold a string_view. The other
                        // branch hands over a string of its own, so both ways through the engine
                        // meet the same expected text.
                        return visto ? Valor(std::in_place_type<std::string_view>, v) : Valor(v);
                    };
                    EXPECT_EQ(Escreve({De(1, tam, t.tipo, fonte)}, ctx, tam),
                              FormatarCampo(v, tam, t.esquerda, t.preenchimento))
                        << "'" << texto << "' " << tam << " " << int(t.tipo) << " " << visto;
                }
            }
}

// The same fields written directly and through a table: the same line, or the same refusal.
template <class Campos>
std::string escreveComoATabela(const Campos& campos, const Contexto& ctx, int largura) {
    // The caller gives one list of fields as a generic lambda, which is run twice with different
    // builders. The first keeps each field's own type in a RegistroDireto, the second turns each
    // into a Campo inside a Registro, so the two forms cannot drift apart.
    const auto direto = campos([](auto... c) { return RegistroDireto(c...); });
    const Registro tabela = campos([](auto... c) { return Registro{arquivos::Campo(c)...}; });
    std::string daTabela, diretamente, recusaDaTabela, recusaDireta;
    try {
        daTabela = Escreve(tabela, ctx, largura);
    } catch (const std::logic_error& e) {
        recusaDaTabela = e.what();
    }
    try {
        diretamente = "linha de antes";  // a line written again starts empty
        Escreve(direto, ctx, largura, diretamente);
    } catch (const std::logic_error& e) {
        recusaDireta = e.what();
        // A refused direct write may leave part of a line behind, while daTabela is still empty
        // because its assignment never took place. Clearing it lets the comparison below hold for
        // refusals as well.
        diretamente.clear();
    }
    EXPECT_EQ(diretamente, daTabela);
    // Compares the messages too, so the direct form must find the same fault as the table and not
    // merely fail. The prefix on the returned text lets the caller tell a refusal from a line.
    EXPECT_EQ(recusaDireta, recusaDaTabela);
    return recusaDaTabela.empty() ? daTabela : "recusa: " + recusaDaTabela;
}

TEST_F(BankslipsRegistro, ARecordWrittenDirectlyWritesAsItsTable) {
    TgbCobranca c;
    c.DataArquivo = Data(2024, 5, 2);
    TgbTitulo t;
    t.SeuNumero = "  nf 12 ";
    t.Sacado.Nome = "José da Silva";
    t.DataVencimento = Data(2024, 5, 10);
    t.ValorDocumento = Reais(1234.5);
    // The 7 is the line number: NumeroLinha gives 000007, and the source that multiplies by three
    // gives 021.
    const Contexto ctx{c, &t, 7, 0};
    using Titulo = const TgbTitulo&;
    // Returns a reference to the title's own text, while nomeProprio builds a new one. Both are
    // needed because the engine takes texts by view and by value.
    const auto seu = DoTitulo([](Titulo x) -> const std::string& { return x.SeuNumero; });
    const auto nome = DoTitulo([](Titulo x) -> const std::string& { return x.Sacado.Nome; });
    const auto nomeProprio = DoTitulo([](Titulo x) { return x.Sacado.Nome + " - 10%"; });
    const auto vencimento = DoTitulo([](Titulo x) { return x.DataVencimento; });
    const auto desconto = DoTitulo([](Titulo x) { return x.DataDesconto; });  // not set
    const auto valor = DoTitulo([](Titulo x) { return x.ValorDocumento; });
    const auto arquivo = DaCobranca([](const TgbCobranca& x) { return x.DataArquivo; });
    const Fonte pelaFonte = [](const Contexto& x) { return Valor(std::to_string(x.Linha * 3)); };

    // After the names the expected line reads 100524 for the due date, eight zeros for the unset
    // discount date, 0000000123450 for the money and 02052024 for the file date. Then follow
    // 00012, 3000, three blanks, 021, 00 and 000007. The blanks around "nf 12" are trimmed before
    // the field is filled.
    EXPECT_EQ(escreveComoATabela(
                  [&](auto montar) {
                      return montar(Fixo(1, 2, "AB"), De(3, 10, Tipo::A, seu), De(13, 16, Tipo::ADireita, nome),
                                    De(29, 20, Tipo::A, nomeProprio), De(49, 6, Tipo::DDMMAA, vencimento),
                                    De(55, 8, Tipo::DDMMAAAAOuZeros, desconto), De(63, 13, Tipo::Centavos, valor),
                                    De(76, 8, Tipo::DDMMAAAA, arquivo), De(84, 5, Tipo::N, Constante("12")),
                                    De(89, 4, Tipo::NEsquerda, Constante("3")), Brancos(93, 3),
                                    De(96, 3, Tipo::N, pelaFonte), Zeros(99, 2), De(101, 6, Tipo::N, NumeroLinha()));
                  },
                  ctx, 106),
              "ABNF 12        JOSE DA SILVA" + FormatarCampo("José da Silva - 10%", 20, true, ' ') +
                  "10052400000000000000012345002052024000123000   02100000007");

    // The first four break the layout: column 3 left out, column 2 taken twice, a fixed text
    // shorter than its field, and a line ending at 4 of 5. The others give a kind a value it does
    // not take, such as a text for money or a date for a number.
    const std::string recusas[] = {
        escreveComoATabela([&](auto montar) { return montar(Fixo(1, 2, "AB"), De(4, 2, Tipo::N, seu)); }, ctx, 5),
        escreveComoATabela([&](auto montar) { return montar(Fixo(1, 2, "AB"), De(2, 4, Tipo::A, seu)); }, ctx, 5),
        escreveComoATabela([&](auto montar) { return montar(Fixo(1, 3, "AB"), De(4, 2, Tipo::N, seu)); }, ctx, 5),
        escreveComoATabela([&](auto montar) { return montar(Fixo(1, 2, "AB"), De(3, 2, Tipo::N, seu)); }, ctx, 5),
        escreveComoATabela([&](auto montar) { return montar(De(1, 13, Tipo::Centavos, seu)); }, ctx, 13),
        escreveComoATabela([&](auto montar) { return montar(De(1, 6, Tipo::DDMMAA, valor)); }, ctx, 6),
        escreveComoATabela([&](auto montar) { return montar(De(1, 6, Tipo::N, vencimento)); }, ctx, 6),
        escreveComoATabela([&](auto montar) { return montar(De(1, 6, Tipo::Fixo, seu)); }, ctx, 6),
    };
    for (const std::string& recusa : recusas) EXPECT_EQ(recusa.rfind("recusa: ", 0), 0u) << recusa;
}

TEST_F(BankslipsRegistro, TheReaderCountsCharacters) {
    std::string nome, depois;
    // The line has 8 characters but 9 bytes. Counted in bytes, the second field would start too
    // early and read only the 4 of 42. The last argument of the second field trims its blank,
    // while the first field keeps the one after JOSÉ.
    const Registro r = {
        Le(1, 5, Tipo::A, [&](Contexto&, const Valor& v) { nome = std::get<std::string>(v); }),
        Le(6, 3, Tipo::N, [&](Contexto&, const Valor& v) { depois = std::get<std::string>(v); }, true),
    };
    TgbCobranca c;
    Contexto ctx{c};
    Le(r, ctx, "JOSÉ  42");
    EXPECT_EQ(nome, "JOSÉ ");
    EXPECT_EQ(depois, "42");
    EXPECT_EQ(Comprimento("JOSÉ  42"), 8);
    EXPECT_EQ(Trecho("ÇÃO", 2, 5), "ÃO");  // a line shorter than the field reads what is there
}

TEST_F(BankslipsRegistro, DatesAndMoneyOfAReturnFile) {
    // A two-digit year up to 69 belongs to 2000 and one from 70 on to 1900. Zeros in either length
    // mean no date and give 0 instead of an error.
    EXPECT_EQ(DeData("311269"), Data(2069, 12, 31));
    EXPECT_EQ(DeData("010170"), Data(1970, 1, 1));
    EXPECT_EQ(DeData("29022024"), Data(2024, 2, 29));
    EXPECT_EQ(DeData("000000"), 0);
    EXPECT_EQ(DeData("00000000"), 0);
    // Refused for a blank inside, only blanks, a letter at the end, a missing digit, day 32 and 30
    // February. Only zeros stand for a missing date; blanks do not.
    for (const char* ruim : {"31 269", "      ", "310224x", "12345", "320124", "300224"})
        EXPECT_THROW(DeData(ruim), shell::ErroConversao) << ruim;
    EXPECT_EQ(DeCentavos("0000000123450"), Reais(1234.5));
    // Only digits are taken as cents. Blanks and signs are refused, not skipped, so a field read
    // from the wrong columns raises an error instead of giving a wrong amount.
    for (const char* ruim : {"", " 123", "12 3", "-100", "+100"}) EXPECT_THROW(DeCentavos(ruim), shell::ErroConversao) << ruim;
}

TEST_F(BankslipsRegistro, ALineWithoutAWindows1252FormIsNotWritten) {
    const std::string nome = caminho("x.rem");
    try {
        GravaLinhas(nome, {"ok", "cafe\u0142"});
        // Reached only if the write did not throw, which would otherwise let the test pass without
        // checking the message.
        FAIL() << "gravou";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Erro ao gravar o arquivo " + nome + ": caractere sem forma em Windows-1252 (U+0142)");
    }
    // The first line could have been written, yet no file is left: one bad character refuses the
    // whole file, not just its own line.
    EXPECT_TRUE(listing(pasta).empty());
    GravaLinhas(nome, {"AÇÃO", ""});
    // Ç and Ã take one byte each, C7 and C3, and every line ends in CR LF, the empty one included.
    // Reading the file back gives the same two lines, so the final line end does not count as a
    // third.
    EXPECT_EQ(bytesOf(nome), "A\xC7\xC3O\r\n\r\n");
    EXPECT_EQ(LeLinhas(nome), (std::vector<std::string>{"AÇÃO", ""}));
    EXPECT_EQ(fs::status(nome).permissions() & fs::perms::owner_write, fs::perms::owner_write);
}

}  // namespace
}  // namespace bankslips
