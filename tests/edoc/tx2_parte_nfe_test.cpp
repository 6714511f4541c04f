// The NF-e parts written apart: the authorised XML readers, the series of a natural-person issuer, the
// item's export detail (order rows, indirect-export containers, drawback) and what the registration
// installs into the NF-e text.
#include <gtest/gtest.h>

#include <algorithm>

#include "edoc/server/VigenciaNotaTecnica.h"
#include "edoc/tx2/PartesNFe.h"
#include "edoc/tx2/TextoNFe.h"
#include "platform/db/Session.h"
#include "platform/ui/Types.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/CenarioEdoc.h"

using namespace edoctest;
using namespace edoc::tx2;

namespace {

// Tests pieces that append TX2 lines for one note or item, by seeding rows, calling the piece and
// comparing the resulting list. The export tests share one set of rows and switch a single branch
// at a time with an UPDATE before generating again. The comparisons are mostly of whole lists, so
// the order of keys and the nesting of parts are checked along with the values. The last test
// reaches the same kind of pieces through the hooks that the composed area fills in.
constexpr const char* kChaveEntrada = "35240311222333000144550010000001231000001230";
constexpr const char* kChaveContainer = "35240399888777000166550010000007771000007776";

// Company 1 (XML 4.00), exit note 11 of an export category (indirect) made from an order, item 21 of
// product 500 (quantity 10) from order item 81 of order 70.
struct PartesNFe : ::testing::Test {
    CenarioEdoc c;

    void SetUp() override {
        db::Session& s = c.s();
        s.execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA, VERSAO_XML) VALUES (1, '4.00')");
        s.execute("INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, SUB_OPERACAO,"
                  " VENDA_EXPORTACAO_INDIRETA) VALUES (3, 'EXP', 1)");
        s.execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, CATEGORIA, ORIGEM,"
                  " FINALIDADE_EMISSAO) VALUES (11, 1, 1, 3, 'F', 1)");
        s.execute("INSERT INTO KORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, QUANTIDADE, CODIGO_PRODUTO,"
                  " SEQUENCIAL_ITEM_PEDIDO) VALUES (21, 11, 10, 500, 81)");
        // Ties note 11 to order 70, the order number that the container rows carry.
        s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO)"
                  " VALUES (50, 11, 70)");
        s.execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO)"
                  " VALUES (81, 70, 500)");
    }
    // Takes the RE as a db::Value so that a test can pass null. All containers share order 70 and
    // one key, so only the RE tells their output apart.
    void container(int id, const db::Value& re) {
        c.s().execute("INSERT INTO KORVA_VEN.CONTAINER (ID_CONTAINER, SEQUENCIAL_PEDIDO, EXPORTACAO_INDIRETA,"
                      " CONTAINER_EXPORT_INDIRETA, NUMERO_RE, CHAVE_NFE) VALUES (:I, 70, 1, 1, :R, :K)",
                      {{"I", id}, {"R", re}, {"K", kChaveContainer}});
    }
    // Starts from an empty list, so the result holds just what the call for item 21 wrote, and an
    // empty result means that no part was opened.
    LinhasTX2 exportacao() {
        LinhasTX2 l;
        incluirExportacaoItemNFe(l, 21);
        return l;
    }
};

}  // namespace

TEST_F(PartesNFe, LeitoresAutorizadosPorCNPJOuCPF) {
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (7, 'CONTADOR LTDA', '12345678000190')");
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (8, 'CONTADOR', '12345678909')");
    // Row 2 goes in before row 1, yet the expected text has row 1's CNPJ first: the output must
    // not follow the order of insertion.
    c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL_AUTORIZA_XML (ID_NOTA_FISCAL_AUTORIZA_XML, ID_NOTA_FISCAL,"
                  " ID_ENTIDADE) VALUES (2, 11, 8)");
    c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL_AUTORIZA_XML (ID_NOTA_FISCAL_AUTORIZA_XML, ID_NOTA_FISCAL,"
                  " ID_ENTIDADE) VALUES (1, 11, 7)");
    LinhasTX2 l{"INCLUIR"};
    incluirAutXMLNFe(l, 11);
    // The length of the document picks the key: 14 digits give CNPJ_GA02, 11 digits CPF_GA03. Each
    // reader gets a part of its own, appended after the line already in the list.
    EXPECT_EQ(l, (LinhasTX2{"INCLUIR", "INCLUIRPARTE=AUTXML", "CNPJ_GA02=12345678000190", "SALVARPARTE=AUTXML",
                            "INCLUIRPARTE=AUTXML", "CPF_GA03=12345678909", "SALVARPARTE=AUTXML"}));
    // The layout of version 3 reads the same keys.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET VERSAO_XML = '3.10'");
    LinhasTX2 v3;
    incluirAutXMLNFe(v3, 11);
    // Two readers at three lines each: open, document, close.
    EXPECT_EQ(v3.size(), 6u);
    LinhasTX2 nenhum;
    // Note 12 has no reader rows, and then not even an empty part may appear.
    incluirAutXMLNFe(nenhum, 12);
    EXPECT_TRUE(nenhum.empty());
}

TEST(PartesNFeSerie, PessoaFisicaSoNasSeries920A969) {
    try {
        validarSeriePessoaFisica(1, true);
        FAIL() << "série 1 aceita";
    } catch (const ui::Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string("Atenção! Série ") + "1" +
                      " não permitida para emitente Pessoa Física. Para este tipo de emitente utilize série entre 920 e 969");
    }
    // The nearest values outside the range; the next line takes both ends, which are themselves
    // accepted.
    for (int s : {919, 970}) EXPECT_THROW(validarSeriePessoaFisica(s, true), ui::Error) << s;
    for (int s : {920, 945, 969}) EXPECT_NO_THROW(validarSeriePessoaFisica(s, true)) << s;
    // With the flag false the range is not applied, so series 1 passes.
    EXPECT_NO_THROW(validarSeriePessoaFisica(1, false));
}

TEST_F(PartesNFe, SoODrawbackDoItemDoPedido) {
    // Clearing SUB_OPERACAO turns the export rows off although the indirect flag stays 1. A
    // drawback number then opens detExport by itself, with no ExportInd inside.
    c.s().execute("UPDATE KORVA_VEN.CATEGORIA_PEDIDO SET SUB_OPERACAO = NULL");
    EXPECT_TRUE(exportacao().empty());
    c.s().execute("UPDATE KORVA_VEN.ITEM_PEDIDO SET NUMERO_DRAWBACK = '20240000001'");
    EXPECT_EQ(exportacao(), (LinhasTX2{"INCLUIRPARTE=detExport", "nDraw_I51=20240000001", "SALVARPARTE=detExport"}));
}

TEST_F(PartesNFe, ContaineresDaExportacaoIndiretaDividemAQuantidade) {
    // Three shapes of RE: longer than 12 characters, null and shorter than 12.
    container(1, "1234567890123456");
    container(2, db::Value());
    container(3, "555");
    const std::string k = std::string("CHNFE_I54=") + kChaveContainer;
    // The RE is written with exactly 12 digits: the long one keeps its first 12, "555" is padded
    // with zeros on the left and null becomes all zeros. The item's quantity 10 over 3 containers
    // is 3.3333 each, which adds up to 9.9999; the remaining 0.0001 goes to the first one, 3.3334,
    // so the parts sum to 10.0000 again.
    EXPECT_EQ(exportacao(),
              (LinhasTX2{"INCLUIRPARTE=detExport", "INCLUIRPARTE=ExportInd", "NRE_I53=123456789012", k,
                         "QEXPORT_I55=3.3334", "SALVARPARTE=ExportInd", "SALVARPARTE=detExport",
                         "INCLUIRPARTE=detExport", "INCLUIRPARTE=ExportInd", "NRE_I53=000000000000", k,
                         "QEXPORT_I55=3.3333", "SALVARPARTE=ExportInd", "SALVARPARTE=detExport",
                         "INCLUIRPARTE=detExport", "INCLUIRPARTE=ExportInd", "NRE_I53=000000000555", k,
                         "QEXPORT_I55=3.3333", "SALVARPARTE=ExportInd", "SALVARPARTE=detExport"}));
    // A batch-export category has no containers; an entry note no export detail at all.
    c.s().execute("UPDATE KORVA_VEN.CATEGORIA_PEDIDO SET VENDA_EXPORTACAO_INDIRETA = 0, VENDA_EXPORTACAO_LOTE = 1");
    EXPECT_TRUE(exportacao().empty());
    c.s().execute("UPDATE KORVA_VEN.CATEGORIA_PEDIDO SET VENDA_EXPORTACAO_INDIRETA = 1");
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET TIPO_DOCUMENTO = 0");
    EXPECT_TRUE(exportacao().empty());
}

TEST_F(PartesNFe, LinhasDeExportacaoDoItemDoPedidoComODrawback) {
    c.s().execute("UPDATE KORVA_VEN.ITEM_PEDIDO SET NUMERO_DRAWBACK = '20240000001'");
    // Both keys are filled with different values, so the output shows which one the category
    // selected.
    c.s().execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO_EXPORTACAO (ID_ITEM_PEDIDO_EXPORTACAO, SEQUENCIAL_ITEM_PEDIDO,"
                  " CODIGO_PRODUTO, NUMERO_RE, CHAVE_NFE_ENTRADA, CHAVE_NFE_SAIDA, QUANTIDADE)"
                  " VALUES (1, 81, 500, '240012345678999', :E, 'SAIDA', 4)",
                  {{"E", kChaveEntrada}});
    // The quantity is the row's own 4, not the item's 10, and the 15-digit RE is cut to 12.
    // Drawback and ExportInd share one detExport, the drawback first.
    EXPECT_EQ(exportacao(),
              (LinhasTX2{"INCLUIRPARTE=detExport", "nDraw_I51=20240000001", "INCLUIRPARTE=ExportInd",
                         "NRE_I53=240012345678", std::string("CHNFE_I54=") + kChaveEntrada, "QEXPORT_I55=4.0000",
                         "SALVARPARTE=ExportInd", "SALVARPARTE=detExport"}));
    // Batch export: the exit note's key.
    c.s().execute("UPDATE KORVA_VEN.CATEGORIA_PEDIDO SET VENDA_EXPORTACAO_INDIRETA = 0, VENDA_EXPORTACAO_LOTE = 1");
    const LinhasTX2 lote = exportacao();
    EXPECT_NE(std::find(lote.begin(), lote.end(), "CHNFE_I54=SAIDA"), lote.end());
    // A company of XML version 2 writes none.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET VERSAO_XML = '2.00'");
    // The drawback is cleared as well, so the empty result speaks for the order's export row alone
    // and says nothing about a drawback under version 2.
    c.s().execute("UPDATE KORVA_VEN.ITEM_PEDIDO SET NUMERO_DRAWBACK = NULL");
    EXPECT_TRUE(exportacao().empty());
}

TEST_F(PartesNFe, ORegistroInstalaAsPecasNoTextoDaNota) {
    // The module as the host composes it; the pieces it installs are the text's own writers and checks,
    // each called here as the NF-e text calls it (the whole text: TextoComPartes).
    AreaEdoc area;
    PecasNFe& p = pecasNFe();
    // An ASSERT, because the calls below need every one of these hooks to be set.
    ASSERT_TRUE(p.validarSerieEmitentePessoaFisica && p.incluirAutXMLNFe && p.incluirExportacaoDocumentosItem &&
                p.incluirPagamentoNFe);
    EXPECT_THROW(p.validarSerieEmitentePessoaFisica(11, "1"), ui::Error);
    // The hook receives the series as text; one that is not a number must end in the same
    // ui::Error as one out of range.
    EXPECT_THROW(p.validarSerieEmitentePessoaFisica(11, "A"), ui::Error);
    EXPECT_NO_THROW(p.validarSerieEmitentePessoaFisica(11, "920"));
    // Without the manager's screen the payment part reads the production dates.
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET VALOR_TOTAL = 200");
    LinhasTX2 l{"INCLUIR"};
    p.incluirPagamentoNFe(l, 11);
    // The exit note has no charge kind row, so the code falls to 99, with the note's total as the
    // amount.
    EXPECT_EQ(l, (LinhasTX2{"INCLUIR", "INCLUIRPARTE=YA", "TPAG_YA02=99", "VPAG_YA03=200.00", "SALVARPARTE=YA"}));
    // The MDF-e look-up reads the manifest's company and model.
    c.s().execute("INSERT INTO KORVA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA) VALUES (42, 3)");
    const auto m = edoc::server::buscarEmpresaModeloMDFe(42);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->empresa, 3);
    // The inserted row gives no model, yet the look-up must answer "58"; an unknown manifest gives
    // an empty optional.
    EXPECT_EQ(m->modelo, "58");
    EXPECT_FALSE(edoc::server::buscarEmpresaModeloMDFe(43).has_value());
}
