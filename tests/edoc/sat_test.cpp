// CF-e SAT: the tag lines of a query row as the database names its columns, the accent replacement,
// and the reading of the point-of-sale server's replies with their exception and separator checks.
#include <gtest/gtest.h>

#include <string>

#include "edoc/sat/U_SAT.h"
#include "platform/data/Query.h"
#include "tests/edoc/CenarioEdoc.h"

using namespace edoc::sat;

namespace {

// Checks the CF-e SAT text handling with literal inputs and exact expected strings. The tag test
// runs a real query, while the reply tests hand one string and its separator to a reader and
// compare the fields it cut out. Failures are caught so that their message can be compared in
// full, misspelled words included.
const std::string kDelimitador =
    "O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do Delimitador "
    "configurado no VavorEvev, por favor verifique.";

TEST(SAT, ReplaceCaracteresTrocaAcentosEMantemOComprimento) {
    EXPECT_EQ(TF_SAT::ReplaceCaracteres("Conceição"), "Conceicao");
    // Each ordinal mark becomes a full stop, so the text keeps its number of characters.
    EXPECT_EQ(TF_SAT::ReplaceCaracteres("Nº 1ª"), "N. 1.");
    // "Ë" and "Ü" stand first among the small letters' partners: the first occurrence decides.
    EXPECT_EQ(TF_SAT::ReplaceCaracteres("ÁÇÉÍÓÚÀÈÌÒÙÂÊÎÔÛÃÕËÜ"), "ACEIOUAEIOUAEIOUAOeu");
    // Characters without a partner pass through unchanged: the separator and "ñ" both stay.
    EXPECT_EQ(TF_SAT::ReplaceCaracteres("açúcar | ñ"), "acucar | ñ");
    EXPECT_EQ(TF_SAT::ReplaceCaracteres(""), "");
}

TEST(SAT, GerarTagsVisitaAsColunasAteFim) {
    edoctest::CenarioEdoc c;
    data::Query q("Q_TagsSAT");
    q.SQL().Add(
        "SELECT 'a' versaoDadosEnt_A03, NULL xCpl_G04, ' ' IM_C13, 'Rua  da\r\nConceição ' xLgr_G02,"
        " '#FIM TAGS#' FIM, 'depois' XNOME_E04 FROM DUAL");
    q.Open();
    TStringList linhas = {"INCLUIR"};
    TF_SAT::GerarTags(linhas, q);
    // Names come out in upper case, after the line already in the list. The NULL column gives no
    // line, but the blank one gives a name with an empty value. CR LF turns into one space, the
    // inner double space stays and the trailing one goes. The '#FIM TAGS#' column and the one
    // after it add nothing.
    EXPECT_EQ(linhas, (TStringList{"INCLUIR", "VERSAODADOSENT_A03=a", "IM_C13=", "XLGR_G02=Rua  da Conceicao"}));
}

TEST(SAT, LeituraDasRespostas) {
    const RetornoEnvioSAT e = leRetornoEnvioSAT("P1|CFe3519|06000|Emitido com sucesso|extra", "|");
    EXPECT_EQ(e.protocolo, "P1");
    EXPECT_EQ(e.chave, "CFe3519");
    EXPECT_EQ(e.stat, "06000");
    // The fourth field takes the rest of the reply, separators included.
    EXPECT_EQ(e.descricao, "Emitido com sucesso|extra");

    for (const std::string data : {"2024-03-05", "20240305"}) {
        // Counting from zero, fields 0, 2, 4, 5, 6 and 9 are read; here the description ends at
        // its separator and "resto" is dropped. Both date forms give 05/03/2024.
        const RetornoConsultaSAT q =
            leRetornoConsultaSAT("CFe3519|x|06000|y|" + data + "|14:30:00|123|a|b|Autorizado|resto", "|");
        EXPECT_EQ(q.chave, "CFe3519");
        EXPECT_EQ(q.stat, "06000");
        EXPECT_EQ(q.dataEmissao, "05/03/2024");
        EXPECT_EQ(q.horaEmissao, "14:30:00");
        EXPECT_EQ(q.numeroCupom, "123");
        EXPECT_EQ(q.descricao, "Autorizado");
    }

    const RetornoCancelamentoSAT k = leRetornoCancelamentoSAT("P9|07000|Cancelado|ok", "|");
    EXPECT_EQ(k.protocolo, "P9");
    EXPECT_EQ(k.stat, "07000");
    EXPECT_EQ(k.descricao, "Cancelado|ok");

    try {
        // The reply is cut by ";" while "|" is expected, so the fields can't be told apart.
        leRetornoEnvioSAT("P1;CFe;06000", "|");
        FAIL();
    } catch (const std::runtime_error& x) {
        EXPECT_EQ(std::string(x.what()), kDelimitador);
    }
}

TEST(SAT, ExcecaoENaoEncontrado) {
    try {
        verificaExcecaoSAT("EXCEPTION|java.lang.RuntimeException|SAT sem papel", "|");
        FAIL();
    } catch (const std::runtime_error& x) {
        // The leading space is not in the reply; it belongs to the message as thrown.
        EXPECT_EQ(std::string(x.what()), " SAT sem papel");
    }
    EXPECT_NO_THROW(verificaExcecaoSAT("P1|k|06000|ok", "|"));
    // The capitals show that the match ignores case.
    EXPECT_THROW(verificaCupomEncontrado("nenhum REGISTRO foi encontrado"), TRegistroNaoEncontrado);
    try {
        verificaCupomEncontrado("Nenhum registro foi encontrado");
    } catch (const TRegistroNaoEncontrado& x) {
        EXPECT_EQ(std::string(x.what()), "O Cupom Consultado não foi encontrado no SAT.");
    }
    EXPECT_NO_THROW(verificaCupomEncontrado("CFe|x|06000"));
}

}  // namespace
