// The collection-file component: the remittance and return drivers over real files on disk.
#include <gtest/gtest.h>

#include <fstream>

#include "ArquivosTeste.h"
#include "platform/sys/CodePage1252.h"

namespace bankslips {
namespace {

using namespace teste;
using namespace testsupport;
namespace fs = std::filesystem;

// Runs f and gives back the text of the exception it raised. When nothing is raised the result is
// "(nada)", so a missing error shows up as a plain text mismatch in EXPECT_EQ. Only exceptions
// derived from std::exception are turned into text.
std::string mensagem(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nada)";
}

// Binary mode keeps the CR and LF bytes exactly as given, which the line-break cases below depend
// on. The unnamed stream is closed at the end of the statement, so the file is complete before the
// driver opens it.
void grava(const std::string& nome, const std::string& bytes) {
    std::ofstream(nome, std::ios::binary) << bytes;
}

class BankslipsCobranca : public PastaArquivos {};

TEST_F(BankslipsCobranca, CreationDefaultsAndOwnedTitles) {
    // Vivos counts the live titles, so the test compares against the count at the start and not
    // against zero.
    const int antes = TgbTitulo::Vivos();
    {
        ui::Component dono;
        auto* c = new TgbCobranca(&dono);
        EXPECT_EQ(c->LayoutArquivo, TLayoutArquivo::laCNAB400);
        EXPECT_EQ(c->TipoMovimento, TTipoMovimento::tmRetorno);
        TgbTitulo t;
        c->Titulos.Add(t);
        c->Titulos.Add(t);
        // Three more than at the start: the local t and one separate title in the list for each
        // Add, even though the same t was passed twice.
        EXPECT_EQ(TgbTitulo::Vivos(), antes + 3);
    }
    // The owner released the component, and with it the titles.
    EXPECT_EQ(TgbTitulo::Vivos(), antes);
}

TEST_F(BankslipsCobranca, EmptyListRaisesBeforeAnyBankIsLookedUp) {
    TgbCobranca c;
    c.NomeArquivo = caminho("r.rem");
    EXPECT_EQ(mensagem([&] { c.GerarRemessa(); }),
              "Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
    EXPECT_EQ(c.TipoMovimento, TTipoMovimento::tmRetorno);  // raised before the movement is set
    EXPECT_TRUE(listing(pasta).empty());
}

TEST_F(BankslipsCobranca, MovementTypeBeforeTheBankIsCalled) {
    // Only tmRemessaTeste survives GerarRemessa; the other four starting values, the return types
    // among them, end as tmRemessa.
    const struct {
        TTipoMovimento antes, depois;
    } casos[] = {
        {TTipoMovimento::tmRetorno, TTipoMovimento::tmRemessa},
        {TTipoMovimento::tmRetornoTeste, TTipoMovimento::tmRemessa},
        {TTipoMovimento::tmOutro, TTipoMovimento::tmRemessa},
        {TTipoMovimento::tmRemessa, TTipoMovimento::tmRemessa},
        {TTipoMovimento::tmRemessaTeste, TTipoMovimento::tmRemessaTeste},
    };
    for (const auto& caso : casos) {
        TgbCobranca c;
        UmTitulo104(c);
        c.TipoMovimento = caso.antes;
        c.NomeArquivo = caminho("m.rem");
        ASSERT_TRUE(c.GerarRemessa());
        EXPECT_EQ(c.TipoMovimento, caso.depois);
        // The bank saw the movement already set: 104 marks a test file in its header.
        const auto linhas = LinhasCrLf(bytesOf(c.NomeArquivo));
        // Compares two booleans, so the marker must be there for the test movement and must be
        // missing for the other four rows. Columns 192 to 211 are twenty characters, which is why
        // the literal is padded with seven spaces.
        EXPECT_EQ(Pos(linhas[0], 192, 211) == "REMESSA-TESTE       ",
                  caso.depois == TTipoMovimento::tmRemessaTeste);
    }
}

TEST_F(BankslipsCobranca, ABankThatAnswersFalseLeavesNoFile) {
    TgbCobranca c;
    c.NomeArquivo = caminho("237.rem");
    auto t = Amostra("237");
    c.Titulos.Add(*t);
    // The refusal here is a false result and not an exception, so a caller has to look at the
    // return value as well as catch errors.
    EXPECT_FALSE(c.GerarRemessa());
    EXPECT_TRUE(listing(pasta).empty());
}

TEST_F(BankslipsCobranca, RefusalsLeaveNoFileNorTemporary) {
    {
        TgbCobranca c;
        TresTitulos(c, "341");
        // Only the middle title is moved to another bank. The message still names 341, the bank of
        // the titles around it.
        c.Titulos[1].Cedente.ContaBancaria.Banco.SetCodigo("237");
        c.NomeArquivo = caminho("a.rem");
        EXPECT_EQ(mensagem([&] { c.GerarRemessa(); }), "Titulo não pertence ao banco 341 - Banco Itaú S.A.");
    }
    {
        TgbCobranca c;
        TresTitulos(c, "653");
        // The bad occurrence sits on the last of the three titles, so the two before it are valid
        // when the refusal comes. The message identifies the title by both of its numbers.
        c.Titulos[2].TipoOcorrencia = TTipoOcorrencia::toRemessaConcederDesconto;
        c.NomeArquivo = caminho("b.rem");
        EXPECT_EQ(mensagem([&] { c.GerarRemessa(); }),
                  "Ocorrência inválida em remessa - Nosso número: 78 / Seu número: NF1003/2");
    }
    {
        TgbCobranca c;
        c.Titulos.Add(*Amostra("999"));
        c.NomeArquivo = caminho("c.rem");
        EXPECT_EQ(mensagem([&] { c.GerarRemessa(); }),
                  "Processamento de arquivos remessa / retorno para o banco 999 não está disponível");
    }
    // Checked once for all three blocks: a file left by any of them, under the target name or a
    // temporary one, would appear in this listing.
    EXPECT_TRUE(listing(pasta).empty());
}

TEST_F(BankslipsCobranca, AFileThatCannotBeWrittenIsReportedAndNothingIsLeft) {
    TgbCobranca c;
    TresTitulos(c, "341");
    c.NomeArquivo = caminho("sem-pasta/r.rem");
    // Looks for the sentence inside the message instead of comparing the whole text, so further
    // detail around it does not break the test.
    EXPECT_NE(mensagem([&] { c.GerarRemessa(); }).find("Erro ao gravar o arquivo " + c.NomeArquivo), std::string::npos);
    EXPECT_TRUE(listing(pasta).empty());
}

TEST_F(BankslipsCobranca, ARemittanceReplacesAnOlderFileWhole) {
    TgbCobranca c;
    TresTitulos(c, "341");
    c.NomeArquivo = caminho("r.rem");
    // The old content is 5000 bytes of x. If any of it survived the rewrite, the byte comparison
    // with the golden file would fail.
    grava(c.NomeArquivo, std::string(5000, 'x'));
    ASSERT_TRUE(c.GerarRemessa());
    EXPECT_EQ(bytesOf(c.NomeArquivo), bytesOf(Golden("remessa341.rem")));
    // The set must hold exactly this one name, so a temporary file left beside the finished one
    // fails here too.
    EXPECT_EQ(listing(pasta), std::set<std::string>{"r.rem"});
}

TEST_F(BankslipsCobranca, ReturnFailures) {
    TgbCobranca c;
    // The list starts with one title on purpose. The count of zero after the failed read shows
    // that LerRetorno empties the list even when the file does not exist.
    c.Titulos.Add(*Amostra("341"));
    c.NomeArquivo = caminho("nao-existe.ret");
    EXPECT_EQ(mensagem([&] { c.LerRetorno(); }), "O arquivo " + c.NomeArquivo + " não foi localizado");
    EXPECT_EQ(c.Titulos.Count(), 0);

    // 402 bytes are one record of 400 columns plus its CR and LF, so this is the first line of the
    // golden return. With the line of nines added, the file has two lines of the right width and
    // no line between them; that gives false, not an exception.
    const std::string cabecalho = bytesOf(Golden("retorno341.ret")).substr(0, 402);
    c.NomeArquivo = caminho("duas.ret");
    grava(c.NomeArquivo, cabecalho + std::string(400, '9') + "\r\n");
    EXPECT_FALSE(c.LerRetorno());
    EXPECT_EQ(c.Titulos.Count(), 0);

    c.NomeArquivo = caminho("399.ret");
    // One column short of 400, so the width fits neither layout. The message then names both
    // layouts and LayoutArquivo is left as laOutro.
    const std::string curta(399, ' ');
    grava(c.NomeArquivo, curta + "\r\n" + curta + "\r\n" + curta + "\r\n");
    EXPECT_EQ(mensagem([&] { c.LerRetorno(); }),
              c.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400");
    EXPECT_EQ(c.LayoutArquivo, TLayoutArquivo::laOutro);

    c.NomeArquivo = caminho("remessa.ret");
    // A remittance has the right width for the 400-column layout but is not a return, so the
    // refusal now names CNAB400 alone.
    fs::copy_file(Golden("remessa341.rem"), c.NomeArquivo);
    EXPECT_EQ(mensagem([&] { c.LerRetorno(); }),
              c.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");

    c.NomeArquivo = caminho("240.ret");
    std::string l240 = bytesOf(Golden("retorno104_240.ret"));
    // Offset 142 is column 143 of the first line. Changing this single byte is enough for the
    // 240-column file to be refused as a return.
    l240[142] = '1';
    grava(c.NomeArquivo, l240);
    EXPECT_EQ(mensagem([&] { c.LerRetorno(); }),
              c.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");

    c.NomeArquivo = caminho("banco.ret");
    std::string outro = bytesOf(Golden("retorno341.ret"));
    // Replaces columns 77 to 79 of the first line. The error names 997, which shows that the bank
    // is taken from the file's header.
    outro.replace(76, 3, "997");
    grava(c.NomeArquivo, outro);
    EXPECT_EQ(mensagem([&] { c.LerRetorno(); }),
              "Processamento de arquivos remessa / retorno para o banco 997 não está disponível");
    EXPECT_EQ(c.TipoMovimento, TTipoMovimento::tmRetorno);
}

TEST_F(BankslipsCobranca, ReturnLinesEndInCrLfLfOrCr) {
    std::string bytes = bytesOf(Golden("retorno341.ret"));
    std::string soLf, soCr;
    // Builds two variants from the CR LF original: soLf drops each CR, and soCr also turns each LF
    // into a CR.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') continue;
        soLf += bytes[i];
        soCr += bytes[i] == '\n' ? '\r' : bytes[i];
    }
    soLf.pop_back();  // no break after the last line
    for (const std::string& variante : {bytes, soLf, soCr}) {
        TgbCobranca c;
        c.NomeArquivo = caminho("v.ret");
        grava(c.NomeArquivo, variante);
        ASSERT_TRUE(c.LerRetorno());
        // The number of titles must not depend on the kind of line break, nor on a break after the
        // last line.
        EXPECT_EQ(c.Titulos.Count(), 4);
    }
}

}  // namespace
}  // namespace bankslips
