// The further parts inside the whole NF-e text, as the area's registration installs them: the readers
// after the header's parts, the payment part after the items and before the e-mail keys, and the
// natural-person series check stopping the note.
#include <gtest/gtest.h>

#include <algorithm>

#include "edoc/tx2/TextoNFe.h"
#include "platform/ui/Types.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/tx2/NotaTX2.h"

using namespace edoctest;
using namespace edoc::tx2;

namespace {

// Generates the complete text of note 11 and checks where the installed pieces land in it, by
// comparing line positions instead of the whole list. The area is composed as a member, so its
// pieces are in place before a test body runs. Each generation uses a new generator and a new note
// object, so a test can change rows and generate again.
struct TextoComPartes : ::testing::Test {
    CenarioEdoc c;
    // Built from the scenario, which therefore has to be declared before it.
    NotaTX2 nota{c};
    AreaEdoc area;
    LinhasTX2 gerar() {
        ContextoTX2NFe ctx;
        ctx.codigoCSRT = [](double) { return sys::Secret(); };
        GeradorTX2NFe g(std::move(ctx));
        edoc::TNFe n;
        n.id_nota = 11;
        g.gerarTX2NFe(n);
        return n.NFe;
    }
    // Gives the list's size when the line is missing, so callers check the result before indexing
    // with it.
    std::ptrdiff_t onde(const LinhasTX2& l, const std::string& linha) {
        return std::find(l.begin(), l.end(), linha) - l.begin();
    }
};

}  // namespace

TEST_F(TextoComPartes, LeitoresDepoisDoCabecalhoEPagamentoDepoisDosItens) {
    nota.item(21, 1, "000");
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (8, 'CONTADOR', '12345678909')");
    c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL_AUTORIZA_XML (ID_NOTA_FISCAL_AUTORIZA_XML, ID_NOTA_FISCAL,"
                  " ID_ENTIDADE) VALUES (1, 11, 8)");
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET VALOR_TOTAL = 1500, FINALIDADE_EMISSAO = 1 WHERE ID_NOTA_FISCAL = 11");
    const LinhasTX2 l = gerar();
    const auto autxml = onde(l, "INCLUIRPARTE=AUTXML");
    const auto item = onde(l, "INCLUIRITEM");
    const auto ya = onde(l, "INCLUIRPARTE=YA");
    // base() points one past the element found from the back, hence the -1: a last SALVARITEM at
    // index 7 gives base 8 and result 7.
    const auto ultimoItem = std::find(l.rbegin(), l.rend(), "SALVARITEM").base() - l.begin() - 1;
    ASSERT_LT(autxml, static_cast<std::ptrdiff_t>(l.size()));
    ASSERT_LT(ya, static_cast<std::ptrdiff_t>(l.size()));
    EXPECT_EQ(l[autxml + 1], "CPF_GA03=12345678909");
    EXPECT_LT(autxml, item);
    EXPECT_GT(ya, ultimoItem);
    EXPECT_EQ(l[ya + 1], "TPAG_YA02=99");
    EXPECT_EQ(l.back(), "SALVAR");
}

TEST_F(TextoComPartes, EmitentePessoaFisicaComSerie1ParaONota) {
    c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET TIPO_PESSOA = 'F'");
    try {
        gerar();
        FAIL() << "série 1 aceita";
    } catch (const ui::Error& e) {
        // rfind from position 0 compared with 0 tests that the message starts with this text.
        EXPECT_EQ(std::string(e.what()).rfind("Atenção! Série 1 não permitida para emitente Pessoa Física.", 0), 0u);
    }
    // 920 is the lowest series accepted, so the same note now runs through to its closing line.
    c.s().execute("UPDATE KORVA_NFE.VW_NFE2 SET SERIE = 920 WHERE ID_NOTA_FISCAL = 11");
    EXPECT_EQ(gerar().back(), "SALVAR");
}
