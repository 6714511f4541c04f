// The category engine on the module's header: a freight category typed into a new invoice lays out
// the transport tab and the destination state, gives the record its defaults and runs the modality's
// and the lower panel's themes; the same category typed again keeps what the clerk changed.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioCabecalho.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;

namespace {

TEST(InvoicesMotorCategoria, AFreightCategoryLaysOutTheHeaderAndKeepsWhatTheClerkChangedWhenTypedAgain) {
    CenarioCabecalho k;
    k.novo([&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) {
        auto& r = f.Registro();
        ASSERT_TRUE(digita(f, "DBEdit28", "6"));
        EXPECT_EQ(r.FieldByName("NOME_CATEGORIA").AsString(), "FRETE CT-E RODOVIARIO CIF");
        EXPECT_EQ(r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString(), "57");
        EXPECT_EQ(r.FieldByName("EH_FRETE").AsInteger(), 1);
        EXPECT_EQ(r.FieldByName("TIPO_FRETE").AsString(), "C");
        EXPECT_EQ(r.FieldByName("CODIGO_MODALIDADE_TRANSPORTE").AsString(), "01");
        // The modality's exit ran once: its description and the plate it asks for.
        EXPECT_EQ(r.FieldByName("DESCRICAO_MODALIDADE_TRANSP").AsString(), "RODOVIARIO");
        EXPECT_EQ(r.FieldByName("UTILIZA_PLACA").AsInteger(), 1);
        EXPECT_TRUE(f.edtPlaca->Visible());
        EXPECT_TRUE(f.tsTransporte->TabVisible);
        EXPECT_TRUE(f.pnlPageControl2->Visible()) << "the lower panel shows for the transport tab";
        EXPECT_TRUE(f.cbUFDestino->Visible());
        EXPECT_EQ(f.cbUFDestino->Items.size(), 28u);  // an empty entry and the 27 states
        // The party is the supplier.
        EXPECT_EQ(f.lblFornecedor->Caption(), "Fornecedor");
        EXPECT_EQ(f.edtCodigoFornecedor->DataField(), "CODIGO_FORNECEDOR");
        EXPECT_EQ(f.v_sequencial_categoria_entrada_old, 6);
        EXPECT_EQ(f.v_codigo_modelo_documento_old, "57");

        // The clerk clears the modality; the same category typed again leaves it so, and the freight mode.
        ASSERT_TRUE(digita(f, "edtModalidade", ""));
        EXPECT_TRUE(r.FieldByName("DESCRICAO_MODALIDADE_TRANSP").IsNull());
        ASSERT_TRUE(digita(f, "DBEdit28", "6"));
        EXPECT_EQ(r.FieldByName("CODIGO_MODALIDADE_TRANSPORTE").AsString(), "");
        EXPECT_TRUE(r.FieldByName("DESCRICAO_MODALIDADE_TRANSP").IsNull()) << "the modality's exit did not run again";
        EXPECT_EQ(r.FieldByName("TIPO_FRETE").AsString(), "C");
        EXPECT_TRUE(f.tsTransporte->TabVisible);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    for (auto& e : k.c.erros) ADD_FAILURE() << e;
}

}  // namespace
