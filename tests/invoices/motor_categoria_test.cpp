// The category engine over a header that has only some of the controls: what it lacks is passed
// over, what it has is laid out, the record gets its defaults and the hooks run.
#include <gtest/gtest.h>

#include "CenarioNotaEntrada.h"
#include "invoices/MotorCategoria.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"

using namespace invoices_teste;

namespace {

// A header with the transport tab, the freight-mode combo and the destination state only.
struct CabecalhoMinimo : invoices::CabecalhoCategoria {
    // The combo for the freight mode sits on the tab sheet and the tab sheet on the page control,
    // while the destination state combo hangs directly on the form. The constructor assigns just
    // these three control pointers and leaves the rest as the base class sets them, which is what
    // makes the header partial.
    CabecalhoMinimo(data::Query& registro, ui::Form* tela) : registro_(registro) {
        auto* pc = ui::make<ui::PageControl>(tela, "pcMinimo", tela);
        tsTransporte = ui::make<ui::TabSheet>(tela, "tsMinimo", pc);
        cbTipoFrete = ui::make<ui::DBLookupComboBox>(tela, "cbMinimo", tsTransporte);
        cbUFDestino = ui::make<ui::DBComboBox>(tela, "cbUFMinimo", tela);
        // The five queries need their database before anything opens them, so they get it here and
        // ReabreDaNota has nothing left to set up but parameters.
        for (data::Query* q : {&parametros, &especie, &modalidade, &tipos, &estados}) q->DatabaseName = "Data_Base";
        parametros.SQL().SetText("SELECT * FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
        // SERIE_FORMATADA is selected as NULL so that the result has a field of that name with no
        // value in it.
        especie.SQL().SetText("SELECT ESPECIE_PADRAO, SERIE_PADRAO, FORMATO_SERIE, NULL SERIE_FORMATADA FROM"
                              " KORVA_FIS.MODELO_DOCUMENTO_EFD WHERE CODIGO = :CODIGO_MODELO_DOCUMENTO");
        // The left join keeps the category's row when it has no transport mode: TIPO_FRETE still
        // arrives and CODIGO_MODALIDADE_TRANSPORTE comes back null.
        modalidade.SQL().SetText("SELECT C.TIPO_FRETE, C.ID_MODALIDADE_TRANSPORTE, M.CODIGO_MODALIDADE_TRANSPORTE"
                                 " FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C LEFT JOIN KORVA_MAT.MODALIDADE_TRANSPORTE M"
                                 " ON M.ID_MODALIDADE_TRANSPORTE = C.ID_MODALIDADE_TRANSPORTE"
                                 " WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA");
        tipos.SQL().SetText("SELECT 'C' CODIGO FROM DUAL");
        estados.SQL().SetText("SELECT UF FROM KORVA_MAT.ESTADO ORDER BY UF");
    }
    data::Query& Registro() const override { return registro_; }
    invoices::FlagsCategoria& Flags() override { return flags; }
    data::Query& ParametrosEmpresa() override { return parametros; }
    data::Query& EspecieSerieModelo() override { return especie; }
    data::Query& ModalidadeDaCategoria() override { return modalidade; }
    data::Query& TiposDeFrete() override { return tipos; }
    data::Query& EstadosDestino() override { return estados; }
    // Works for each query with a different set of parameters: a name the statement lacks is
    // skipped, and the others take the record's current value. For modalidade that binds just
    // SEQUENCIAL_CATEGORIA_ENTRADA, 6 in the test. The query is closed first so that reopening
    // reads with the new values.
    void ReabreDaNota(data::Query& q) override {
        q.Close();
        for (const char* p : {"CODIGO_EMPRESA", "CODIGO_MODELO_DOCUMENTO", "SEQUENCIAL_CATEGORIA_ENTRADA"})
            if (data::Param* par = q.GetParams().FindParam(p)) par->SetValue(registro_.FieldByName(p).Value());
        q.Open();
    }
    std::string SituacaoGravada() const override { return ""; }
    int UtilizaNfe() const override { return 0; }
    // Keeps the argument of each call in order, so the test can compare both how many calls came
    // and what they carried.
    void HabilitaFornecedorOuCliente(int Tipo) override { partes.push_back(Tipo); }
    void SaidaModalidade() override { ++saidasModalidade; }
    void exibePageControlInferior() override { ++inferior; }

    data::Query& registro_;
    invoices::FlagsCategoria flags;
    data::Query parametros, especie, modalidade, tipos, estados;
    std::vector<int> partes;
    int saidasModalidade = 0, inferior = 0;
};

TEST(InvoicesMotorCategoria, DrivesAHeaderWithOnlySomeControls) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* lista = c.abre();
    ui::Form* tela = ui::createForm<ui::Form>(nullptr, "TF_Minimo");
    ui::Freed<ui::Form> libera(tela);
    // Declared after libera, so it is destroyed first, while the form that owns its controls still
    // exists.
    CabecalhoMinimo m(lista->Q_Nota_Entrada, tela);
    lista->Q_Nota_Entrada.Insert();
    // The category must be in the record before AplicaCategoria runs, because the queries above
    // take their parameter from it.
    lista->Q_Nota_Entrada.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsFloat(6);
    invoices::AplicaCategoria(m, nullptr);
    auto& r = lista->Q_Nota_Entrada;
    EXPECT_EQ(r.FieldByName("NOME_CATEGORIA").AsString(), "FRETE CT-E RODOVIARIO CIF");
    EXPECT_EQ(r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString(), "57");
    EXPECT_EQ(r.FieldByName("EH_FRETE").AsInteger(), 1);
    EXPECT_EQ(r.FieldByName("TIPO_FRETE").AsString(), "C");
    EXPECT_EQ(r.FieldByName("CODIGO_MODALIDADE_TRANSPORTE").AsString(), "01");
    EXPECT_TRUE(m.tsTransporte->TabVisible);
    EXPECT_TRUE(m.cbUFDestino->Visible());
    EXPECT_EQ(m.cbUFDestino->Items.size(), 28u);  // an empty entry and the 27 states
    EXPECT_EQ(m.partes, (std::vector<int>{0}));
    EXPECT_EQ(m.saidasModalidade, 1);
    EXPECT_EQ(m.inferior, 1);
    EXPECT_EQ(m.flags.v_sequencial_categoria_entrada_old, 6);
    EXPECT_EQ(m.flags.v_codigo_modelo_documento_old, "57");
    // The same category again: the freight mode the user typed stays.
    r.FieldByName("TIPO_FRETE").SetAsString("F");
    // The record still holds category 6, the value the first call left in the flags, so the typed
    // F survives and the modality hook stays at one call.
    invoices::AplicaCategoria(m, nullptr);
    EXPECT_EQ(r.FieldByName("TIPO_FRETE").AsString(), "F");
    EXPECT_EQ(m.saidasModalidade, 1);
    r.Cancel();
}

}  // namespace
