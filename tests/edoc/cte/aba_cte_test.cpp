// The manager's CT-e tab routines: the action buttons after a selection change in the trip and loose
// CT-e grids, and the entry notes of the freight letters after the documents dialog.
#include <gtest/gtest.h>

#include "edoc/manager/U_eDoc.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/CenarioEdoc.h"

using namespace edoctest;
using edoc::manager::TF_eDoc;

namespace {

struct AbaCTe : ::testing::Test {
    CenarioEdoc c;
    ui::Freed<TF_eDoc> f{ui::createForm<TF_eDoc>(nullptr)};

    void SetUp() override {
        c.empresa(1, ParametrosEmpresa{});
        c.s().execute("INSERT INTO KORVA_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DOCUMENTO_EMITIDO_FORA_SISTEMA)"
                      " VALUES (1, 0), (2, 1)");
        c.s().execute("CREATE TABLE GRADE_CTE (ID_CTE NUMBER, NUMERO_DOCUMENTO NUMBER, SITUACAO VARCHAR2(1), SEL NUMBER)");
        for (data::Query* q : {&f->Q_Cte, &f->Q_Viagem}) q->SQL().SetText("SELECT * FROM GRADE_CTE ORDER BY NUMERO_DOCUMENTO");
    }
    void cte(int id, const std::string& especie, int categoria = 1, int sel = 1) {
        c.s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, ESPECIE,"
                      " ID_CATEGORIA_CTE) VALUES (:I, 1, :I, 'D', :E, :C)",
                      {{"I", id}, {"E", especie}, {"C", categoria}});
        c.s().execute("INSERT INTO GRADE_CTE (ID_CTE, NUMERO_DOCUMENTO, SITUACAO, SEL) VALUES (:I, :I, 'D', :S)",
                      {{"I", id}, {"S", sel}});
    }
    std::vector<bool> habilitados() {
        std::vector<bool> r;
        for (ui::Button* b : {f->btnEnvia, f->btnResolve, f->btnCancela, f->btnImprime, f->btnPreview, f->btnReenvia,
                              f->btnExporta, f->btnInutiliza, f->btnEncerra, f->btnDocumentos, f->BtnCertificados})
            r.push_back(b->Enabled());
        return r;
    }
    void abre(data::Query& q) {
        q.Close();
        q.Open();
    }
};

TEST_F(AbaCTe, OsBotoesSeguemOUltimoCTeSelecionado) {
    cte(1, "CT");
    cte(2, "CTe");
    abre(f->Q_Cte);
    // Envia Resolve Cancela Imprime Preview Reenvia Exporta Inutiliza Encerra Documentos Certificados
    f->cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(nullptr);
    EXPECT_EQ(habilitados(), (std::vector<bool>{true, true, true, true, true, true, true, true, true, true, true}));

    // The paper CT-e is the last selected one now: it is only printed.
    c.s().execute("UPDATE GRADE_CTE SET SEL = 0 WHERE ID_CTE = 2");
    abre(f->Q_Cte);
    f->btnTermoCompromisso->SetVisible(true);
    f->cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(nullptr);
    EXPECT_EQ(habilitados(), (std::vector<bool>{false, false, false, true, true, false, false, false, false, false, false}));
    EXPECT_FALSE(f->btnTermoCompromisso->Visible());

    // Issued outside the system: Cancela comes back.
    c.s().execute("UPDATE KORVA_FIS.CTE SET ID_CATEGORIA_CTE = 2 WHERE ID_CTE = 1");
    f->cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(nullptr);
    EXPECT_TRUE(f->btnCancela->Enabled());
    EXPECT_FALSE(f->btnEnvia->Enabled());

    // Nothing selected, or an unknown kind: every action button is off.
    c.s().execute("UPDATE GRADE_CTE SET SEL = 0");
    abre(f->Q_Cte);
    f->cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(nullptr);
    EXPECT_EQ(habilitados(), std::vector<bool>(11, false));
}

TEST_F(AbaCTe, AGradeDaViagemLeSuasMarcasAoDigitar) {
    cte(3, "CTe", 1, 0);
    abre(f->Q_Viagem);
    f->PageControl1->SetActivePage(f->TabSheetViagem);
    f->habilitaBotoes(false);
    ui::DBGrid& g = *f->cxGridDBTViagem;
    ASSERT_TRUE(g.TypeCell(1, 0, "1"));
    EXPECT_TRUE(f->btnEnvia->Enabled());
    const db::ResultSet chave = c.s().query("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1");
    ASSERT_EQ(chave.rows.size(), 1u);
    EXPECT_EQ(chave.at(0, "NUMERO").asInt(), 3);
}

struct CartaFrete : AbaCTe {
    void carta(int sequencial, int idCte) {
        c.s().execute("INSERT INTO KORVA_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE) VALUES (:S, :C)",
                      {{"S", sequencial}, {"C", idCte}});
        shell::InsereClausulaIn(1, data::Variant(double(idCte)));
    }
    std::vector<long long> chamadas() {
        std::vector<long long> r;
        for (const auto& linha : c.s().query("SELECT ID_CTE FROM KORVA_FIS.CTE_NOTA_ENTRADA_CARTA_FRETE").rows)
            r.push_back(linha[0].asInt());
        return r;
    }
    void imprime() {
        abre(f->Q_CartaFrete);
        abre(f->Q_CartaFreteImpressa);
        f->geraNotaEntradaCartaFrete();
    }
};

TEST_F(CartaFrete, PrimeiraImpressaoChamaOPacoteReimpressaoSoSemNota) {
    cte(21, "CTe");
    cte(22, "CTe");
    cte(23, "CTe");
    carta(501, 21);
    carta(502, 22);
    carta(503, 23);
    shell::InsereClausulaIn(6, data::Variant(501.0));
    shell::InsereClausulaIn(6, data::Variant(502.0));
    shell::InsereClausulaIn(5, data::Variant(503.0));
    // Letter 503 was printed before and already has its entry note.
    c.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, SEQUENCIAL_CARTA_FRETE)"
                  " VALUES (900, 1, 503)");
    imprime();
    EXPECT_EQ(chamadas(), (std::vector<long long>{21, 22}));

    // Without its note the reprinted letter gets one.
    c.s().execute("DELETE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 900");
    c.s().execute("DELETE FROM KORVA_FIS.CTE_NOTA_ENTRADA_CARTA_FRETE");
    imprime();
    EXPECT_EQ(chamadas(), (std::vector<long long>{21, 22, 23}));
}

TEST_F(CartaFrete, UmErroDoPacoteParaAsCartasSeguintes) {
    cte(22, "CTe");
    carta(501, 99);  // a CT-e the package does not find
    carta(502, 22);
    shell::InsereClausulaIn(6, data::Variant(501.0));
    shell::InsereClausulaIn(6, data::Variant(502.0));
    abre(f->Q_CartaFrete);
    abre(f->Q_CartaFreteImpressa);
    EXPECT_ANY_THROW(f->geraNotaEntradaCartaFrete());
    EXPECT_TRUE(chamadas().empty());
}

}  // namespace
