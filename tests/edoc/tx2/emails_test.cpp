// The e-mail keys of NF-e and NFS-e texts.
#include <gtest/gtest.h>

#include "edoc/tx2/EmailsTX2.h"
#include "tests/edoc/tx2/NotaTX2.h"

using namespace edoctest;
using namespace edoc::tx2;

namespace {

// Checks the recipient, copy, subject, text and attachment lines that incluirEmailNFe and
// incluirEmailNFSe add to a note. Each test writes addresses to the scenario's tables through
// nota, then nfe() or nfse() runs the function on a fresh TNFe for note 11 and hands back its
// lines, so one call cannot leave lines for the next. c has to be declared before nota, which
// keeps a reference to it.
struct Emails : ::testing::Test {
    CenarioEdoc c;
    NotaTX2 nota{c};

    // Entity 8 reaches the note through carrier row 3, so an address of entity 8 counts only after
    // this link is set.
    void transportadora() {
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (8, 'TRANSPORTES OITO')");
        c.s().execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE) VALUES (3, 8)");
        nota.set("KORVA_NFE.NOTA_FISCAL", "SEQUENCIAL_TRANSPORTADORA = 3");
    }
    edoc::TStringList nfe() {
        edoc::TNFe n;
        n.id_nota = 11;
        incluirEmailNFe(n);
        return n.NFe;
    }
    edoc::TStringList nfse() {
        edoc::TNFe n;
        n.id_nota = 11;
        incluirEmailNFSe(n);
        return n.NFe;
    }
};

const char* kTexto = "Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica ";

}  // namespace

TEST_F(Emails, DestinatarioETransportadora) {
    transportadora();
    nota.email(1, 7, "a@x.com");
    nota.email(2, 7, "b@y.com");
    // An address of type FI is left out of both texts; the others take the default type FA.
    nota.email(3, 7, "fiscal@x.com", "FI");
    nota.email(4, 8, "c@z.com");
    EXPECT_EQ(nfe(), (edoc::TStringList{"EmailDestinatario=a@x.com,b@y.com", "EmailCCo=c@z.com",
                                        "Assunto=NOTA FISCAL ELETRÔNICA : 123", kTexto, "AnexaPDF=1"}));
    // The NFS-e text joins addresses with a semicolon where the NF-e uses a comma, and it has no
    // AnexaPDF line.
    EXPECT_EQ(nfse(), (edoc::TStringList{"EmailDestinatario=a@x.com;b@y.com", "EmailCCo=c@z.com",
                                         "Assunto=NOTA FISCAL DE SERVICO ELETRONICA : 123",
                                         "Texto=Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica "}));
}

// Without a recipient address, the carrier's moves from EmailCCo to EmailDestinatario and the copy
// line disappears.
TEST_F(Emails, SoTransportadoraViraDestinatario) {
    transportadora();
    nota.email(4, 8, "c@z.com");
    EXPECT_EQ(nfe(), (edoc::TStringList{"EmailDestinatario=c@z.com", "Assunto=NOTA FISCAL ELETRÔNICA : 123", kTexto,
                                        "AnexaPDF=1"}));
}

// The FI address does not count, so even the subject and text lines are dropped.
TEST_F(Emails, SemEnderecoNenhumaChave) {
    transportadora();
    nota.email(3, 7, "fiscal@x.com", "FI");
    EXPECT_TRUE(nfe().empty());
    EXPECT_TRUE(nfse().empty());
}

TEST_F(Emails, EnderecoComQuebraNaoAcrescentaLinha) {
    nota.email(1, 7, "a@x.com\r\nSALVAR");
    const edoc::TStringList l = nfe();
    ASSERT_FALSE(l.empty());
    // The CR LF becomes one space, so SALVAR stays inside the value instead of standing as a
    // marker line of its own.
    EXPECT_EQ(l[0], "EmailDestinatario=a@x.com SALVAR");
    EXPECT_EQ(l.size(), 4u);
}
