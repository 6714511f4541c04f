// The Multi CTe import through the real mapping screens of the XML import area: the screen is driven
// without being shown and its refusals land in the row's error text, never in a box.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/invoices/CenarioNotaEntrada.h"
#include "tests/invoices/ImportacaoRegistrada.h"
#include "database/FixtureImportacao.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/engine/TF_Mapeamento.h"

using namespace invoices_teste;

TEST(CaixaEntradaTelas, TheMultiCteImportDrivesTheRealV3ScreenAndItsRefusalsLandInTheRow) {
    ImportacaoRegistrada importacao;
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    f->pgPrincipal->SelectTab(f->tsMultiCte);
    auto& q = f->Q_MultiCTE;
    ASSERT_FALSE(q.IsEmpty());
    const double id = q.FieldByName("ID_ITEM_MULTICTE").AsFloat();
    const std::string chave = q.FieldByName("CTE_CHAVE_ACESSO").AsString();
    c.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = :D",
                  {{"D", db::Value::dateTime(std::floor(q.FieldByName("CTE_DATA_EMISSAO").AsFloat()))}});
    c.s().execute("UPDATE KORVA_VEN.ITEM_MULTICTE SET CTE_XML = :X WHERE ID_ITEM_MULTICTE = :I",
                  {{"X", fixtureXml("cte300_normal.xml")}, {"I", id}});
    auto erro = [&] {
        const db::Value v = c.s().scalar("SELECT CTE_LOG_ERROS FROM KORVA_VEN.ITEM_MULTICTE WHERE ID_ITEM_MULTICTE = :I", {{"I", id}});
        return v.isNull() ? std::string() : v.asString();
    };
    // What the screen's own save (the import area's) would leave: an invoice of the key.
    auto gravadas = [&] {
        return c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K", {{"K", chave}}).asInt();
    };
    auto importa = [&] {
        ASSERT_TRUE(q.Locate("ID_ITEM_MULTICTE", {data::Variant(id)}));
        ui::user::press(*f, "btnImportarMultiCTE");
    };

    // The issuer is nobody the company knows: the screen's box becomes the row's text.
    importa();
    EXPECT_EQ(erro(), "Entidade não cadastrada");
    EXPECT_EQ(gravadas(), 0);
    EXPECT_TRUE(c.agente.shown().empty()) << "no box, no screen shown";
    EXPECT_FALSE(invoices::ModoImportacaoMultiCTe());

    // Once the carrier is a supplier the screen reads on, still unattended.
    database::Fixture fx(c.s());
    database::FixtureImportacao(fx).fornecedor(2796, "ABATEDOURO GOIANO LTDA", "44555666000172", "MT");
    importa();
    // The driven screen now gets past the issuer and stops at the automatic ICMS rule the demo lacks for
    // freight: that text too lands in the row, and nothing is saved.
    EXPECT_EQ(gravadas(), 0);
    EXPECT_EQ(erro().rfind("Ocorreu um erro ao buscar as Regras de Impostos de ICMS", 0), 0u) << erro();
    EXPECT_TRUE(c.agente.shown().empty());
    EXPECT_EQ(xmlimport::engine::ContextoAtual().Instancia(xmlimport::engine::Perfil::V3N), nullptr) << "released";
    for (auto& e : c.erros) ADD_FAILURE() << e;
}
