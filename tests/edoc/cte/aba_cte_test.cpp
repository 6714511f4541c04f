// The manager's CT-e tab: the action buttons after a tick in the loose CT-e grid and in the trip grid.
#include <gtest/gtest.h>

#include "edoc/manager/U_eDoc.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/cte_Cenario.h"

using namespace edoctest;
using edoc::manager::TF_eDoc;

namespace {

// The manager opened on CT-e by the CT-e list (key 15) or on a trip (key 14), the clerk ticking rows.
struct BotoesCTe : CenarioCTe {
    void SetUp() override {
        CenarioCTe::SetUp();
        c.s().execute("INSERT INTO KORVA_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DOCUMENTO_EMITIDO_FORA_SISTEMA)"
                      " VALUES (1, 0), (2, 1)");
    }
    static std::vector<bool> habilitados(TF_eDoc& m) {
        std::vector<bool> r;
        for (ui::Button* b : {m.btnEnvia, m.btnResolve, m.btnCancela, m.btnImprime, m.btnPreview, m.btnReenvia,
                              m.btnExporta, m.btnInutiliza, m.btnEncerra, m.btnDocumentos, m.BtnCertificados})
            r.push_back(b->Enabled());
        return r;
    }
};

TEST_F(BotoesCTe, OsBotoesSeguemOUltimoCTeSelecionado) {
    ctes({1, 2});
    c.s().execute("UPDATE KORVA_FIS.CTE SET ID_CATEGORIA_CTE = 1, ESPECIE = CASE WHEN ID_CTE = 1 THEN 'CT' ELSE 'CTe' END");
    gerencia({1, 2}, [&](TF_eDoc& m) {
        // Envia Resolve Cancela Imprime Preview Reenvia Exporta Inutiliza Encerra Documentos Certificados
        marca(m, {1, 2});
        EXPECT_EQ(habilitados(m), std::vector<bool>(11, true));

        // The paper CT-e is the last selected one now: it is only printed.
        ui::user::check(m, "cxGridDBTCTeAvulso", 2, "Sel");
        EXPECT_EQ(habilitados(m), (std::vector<bool>{false, false, false, true, true, false, false, false, false, false, false}));

        // Issued outside the system: Cancela comes back at the next tick.
        c.s().execute("UPDATE KORVA_FIS.CTE SET ID_CATEGORIA_CTE = 2 WHERE ID_CTE = 1");
        ui::user::check(m, "cxGridDBTCTeAvulso", 2, "Sel");
        ui::user::check(m, "cxGridDBTCTeAvulso", 2, "Sel");
        EXPECT_TRUE(m.btnCancela->Enabled());
        EXPECT_FALSE(m.btnEnvia->Enabled());

        // Nothing selected: every action button is off.
        ui::user::check(m, "cxGridDBTCTeAvulso", 1, "Sel");
        EXPECT_EQ(habilitados(m), std::vector<bool>(11, false));
    });
    confere();
}

TEST_F(BotoesCTe, AGradeDaViagemLeSuasMarcasAoDigitar) {
    ctes({3});
    c.s().execute("UPDATE KORVA_FIS.CTE SET ID_CATEGORIA_CTE = 1");
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (30, 'E30', '12.345.678/0001-90')");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, ID_EMITENTE) VALUES (77, 1, 30)");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM) VALUES (50, 77)");
    c.s().execute("UPDATE KORVA_FIS.CTE SET ID_CTE_VIAGEM_PEDIDO = 50, EMITENTE_ID_ENTIDADE = 30 WHERE ID_CTE = 3");
    shell::LimpaClausulaIn(14);
    shell::InsereClausulaIn(14, data::Variant(77.0));
    manager.reply("GET", "/ManagerAPIWeb/nfe/modo", "NORMAL");
    turnoNoGerenciador(c.agente, [&](TF_eDoc& m) {
        ASSERT_EQ(m.PageControl1->ActivePage(), m.TabSheetViagem);
        // A mark typed away leaves nothing selected and the actions off; typed back, the CT-e is selected.
        ui::user::cell(m, "cxGridDBTViagem", 1, "Sel", "0");
        EXPECT_FALSE(m.btnEnvia->Enabled());
        EXPECT_TRUE(c.s().query("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1").rows.empty());
        ui::user::cell(m, "cxGridDBTViagem", 1, "Sel", "1");
        EXPECT_TRUE(m.btnEnvia->Enabled());
        const db::ResultSet chave = c.s().query("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1");
        ASSERT_EQ(chave.rows.size(), 1u);
        EXPECT_EQ(chave.at(0, "NUMERO").asInt(), 3);
    }, [this] { f->gerenciarViagem(); });
    confere();
}

}  // namespace
