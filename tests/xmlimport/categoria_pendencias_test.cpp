// What every mapping screen says when the category cannot build or map its rows, and the refusal of a
// save that would store an invoice without a single item.
#include <gtest/gtest.h>

#include "CenarioCategoria.h"
#include "CenarioGravacao.h"
#include "xmlimport/category/Pendencias.h"

using namespace xmlimport_teste;
namespace category = xmlimport::category;

namespace {

// The category's world, its documents taken through the acquisition dialog; on the screen it shows
// the clerk types the scenario's day as the entry date.
struct CenarioPendencias : CenarioCategoria {
    void importa(Perfil p, const std::string& xml, const std::function<void(TF_Mapeamento&)>& turno, bool cte = false) {
        ImportaDocumento(*this, documentos, p, xml, [&](TF_Mapeamento& f) {
            ui::user::type(f, "edt_Data", "09/12/2025");
            turno(f);
        }, cte);
    }
    std::unique_ptr<ServidorDocumentos> documentos;
};

// A CT-e of those components whose freight the company pays as its sender, which the first
// generation's dialog asks of a CT-e.
std::string conhecimentoPagoPelaEmpresa(const std::vector<Componente>& comps) {
    std::string x = cteCom(comps);
    const std::string rem = "<rem><CNPJ>10000000000101</CNPJ></rem>";
    x.replace(x.find(rem), rem.size(), std::string("<rem><CNPJ>") + kCnpjEmpresa + "</CNPJ></rem>");
    return x;
}

TEST(XmlImportCategoriaPendencias, EveryProfileNamesTheRowItCouldNotMapAndWhy) {
    for (Perfil p : kPerfis) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioPendencias c;
        // P1 was never taught for supplier 7 and category 3 has no pair for its CFOP.
        c.importa(p, nfeComItens({ItemTeste{}}), [&](TF_Mapeamento& f) {
            c.categoria(f, "3");
            ASSERT_EQ(f.RxMemoryData->RecordCount(), 1);
            const std::string texto = f.lblPendencias->Caption();
            EXPECT_TRUE(f.lblPendencias->Visible()) << texto;
            EXPECT_EQ(texto.rfind(category::kTituloPendencias, 0), 0u) << texto;
            for (const char* parte :
                 {"(P1 - PRODUTO): material não informado (o produto não tem material aprendido para este fornecedor)",
                  "CFOP de entrada não informado (a categoria 3 não tem par para o código 6102 do documento)"})
                EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
        });
    }
}

// A pair the category has, whose own CFOP the operation does not take, is named as such: the clerk is
// not sent to teach a pair that exists.
TEST(XmlImportCategoriaPendencias, APairWhoseCfopTheOperationRefusesIsNamedAsSuch) {
    CenarioPendencias c;
    c.produto("P1", 10);
    c.parCfop(6102, 9999);
    c.importa(Perfil::V2N, nfeComItens({ItemTeste{}}), [&](TF_Mapeamento& f) {
        c.categoria(f, "3");
        ASSERT_EQ(c.coluna(f, "CfopPara"), std::vector<std::string>{""});
        const std::string texto = f.lblPendencias->Caption();
        EXPECT_NE(texto.find("CFOP de entrada não informado (o par 9999 da categoria 3 para o código 6102 do documento não é"
                             " aceito nesta operação)"),
                  std::string::npos)
            << texto;
        EXPECT_EQ(texto.find("CFOP de entrada não informado (a categoria"), std::string::npos) << texto;
    });
}

// A CT-e's rows are its components, named by their place as the grid shows them.
TEST(XmlImportCategoriaPendencias, ACteNamesItsComponentsFromOne) {
    for (Perfil p : {Perfil::V3, Perfil::V2N, Perfil::V2}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioPendencias c;
        c.importa(p, conhecimentoPagoPelaEmpresa({{"FRETE PESO", "60.00"}, {"PEDAGIO", "40.00"}}), [&](TF_Mapeamento& f) {
            c.categoria(f, "3");
            ASSERT_EQ(f.RxMemoryData->RecordCount(), 2);
            const std::string texto = f.lblPendencias->Caption();
            EXPECT_NE(texto.find("\nItem 1 (FRETE PESO): material não informado"), std::string::npos) << texto;
            EXPECT_NE(texto.find("\nItem 2 (PEDAGIO): material não informado"), std::string::npos) << texto;
        }, true);
    }
}

// A code the screen refuses, typed into a PARA cell the category left empty, leaves the cell empty (the
// refusal raised on the current NF-e 4.00 screen, boxed on the others); a code it accepts clears the
// row's pending line at once, while the row is still being edited.
TEST(XmlImportCategoriaPendencias, ARefusedParaCodeLeavesTheCellAsItWasAndAnAcceptedOneClearsItsPendingLine) {
    for (Perfil p : kPerfis) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioPendencias c;
        c.produto("P1", 10);
        c.importa(p, nfeComItens({ItemTeste{}}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.categoria(*f, "3");
            ASSERT_EQ(c.coluna(*f, "CfopPara"), std::vector<std::string>{""});
            const std::string semCfop = "CFOP de entrada não informado (a categoria 3 não tem par para o código 6102 do documento)";
            ASSERT_NE(f->lblPendencias->Caption().find(semCfop), std::string::npos) << f->lblPendencias->Caption();
            const bool levanta = p == Perfil::V3N;
            if (p == Perfil::V1) c.agente.expectMessage(ui::mtInformation, "CFOP inválido.", {ui::mrOk}, ui::mrOk, "CFOP");
            else if (!levanta) c.agente.expectMessage(ui::mtWarning, "CFOP Inválido, ou não cadastrado!", {ui::mrOk}, ui::mrOk);
            ui::DBGrid& grade = *f->cxGrid1;
            const int coluna = xmlimport_teste::coluna(grade, "CfopPara");
            try {
                grade.EditCell(1, coluna, "2999");
                ADD_FAILURE() << "the code was taken";
            } catch (const ui::EAbort&) {
                EXPECT_FALSE(levanta);
            } catch (const std::exception& e) {
                EXPECT_TRUE(levanta);
                EXPECT_STREQ(e.what(), "CFOP Inválido, ou não cadastrado!");
            }
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
            EXPECT_FALSE(f->cxGrid1->IsEditing()) << "the refused text does not stay in the cell";
            EXPECT_EQ(c.campo(*f, "CfopPara").AsString(), "");

            EXPECT_TRUE(grade.EditCell(1, coluna, "2102"));
            EXPECT_EQ(c.campo(*f, "CfopPara").AsString(), "2102");
            EXPECT_NE(f->RxMemoryData->State(), data::DataSetState::Browse) << "the row is still being edited";
            const std::string texto = f->lblPendencias->Caption();
            EXPECT_EQ(texto.find("CFOP de entrada"), std::string::npos) << texto;
            EXPECT_NE(texto.find("CST de ICMS de entrada não informado"), std::string::npos) << texto;
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
        });
    }
}

// A material the row cannot take is emptied by its own handler after the cell wrote it; the cell's
// text goes with it, so the clerk's next cell is typed at once and the material is not asked again.
TEST(XmlImportCategoriaPendencias, ARefusedMaterialLeavesItsCellEmptyAndTheNextCellIsTypedAtOnce) {
    for (Perfil p : kPerfis) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioPendencias c;
        c.importa(p, nfeComItens({ItemTeste{}}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.categoria(*f, "3");
            ui::DBGrid& grade = *f->cxGrid1;
            const bool levanta = p == Perfil::V3N;
            const std::string texto = std::string(p == Perfil::V2N ? " - " : "") + "Material não existe ou está bloqueado!";
            if (!levanta) c.agente.expectMessage(ui::mtInformation, texto, {ui::mrOk}, ui::mrOk, "Material");
            try {
                grade.EditCell(1, coluna(grade, "ProdutoPara"), "999");
                EXPECT_FALSE(levanta) << "no refusal";
            } catch (const std::exception& e) {
                EXPECT_TRUE(levanta);
                EXPECT_EQ(e.what(), texto);
            }
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
            EXPECT_FALSE(grade.IsEditing()) << "the refused text does not stay in the cell";
            EXPECT_EQ(grade.CellText(1, coluna(grade, "ProdutoPara")), "");

            // No second box and no second refusal: the CFOP goes in.
            EXPECT_TRUE(grade.EditCell(1, coluna(grade, "CfopPara"), "2102"));
            EXPECT_EQ(c.campo(*f, "CfopPara").AsString(), "2102");
            EXPECT_EQ(c.campo(*f, "ProdutoPara").AsString(), "");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
        });
    }
}

TEST(XmlImportCategoriaPendencias, EveryProfileRefusesToSaveAnInvoiceWithoutItemsAndStoresNothing) {
    for (Perfil p : kPerfis) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioPendencias c;
        c.importa(p, nfeComItens({}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.agente.expectMessage(ui::mtInformation, category::kSemItens, {ui::mrOk}, ui::mrOk, "Importação XML");
            c.categoria(*f, "3");
            EXPECT_TRUE(f->RxMemoryData->IsEmpty());
            EXPECT_EQ(f->lblPendencias->Caption(), category::kSemItens);

            const bool atual = p == Perfil::V3N || p == Perfil::V2N;
            const std::string recusa = std::string(atual ? " - " : "") + "Operação não realizada! A nota não tem itens: " +
                                       category::kSemItens + " Nada foi gravado.";
            const bool levanta = p == Perfil::V3N;
            if (!levanta) c.agente.expectMessage(ui::mtInformation, recusa, {ui::mrOk}, ui::mrOk, ".:: Informação ::.");
            EXPECT_EQ(CenarioGravacao::grava(*f), levanta ? std::optional<std::string>(recusa) : "abort");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
            EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA").asInt(), 0);
            EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR").asInt(), 0);
            EXPECT_FALSE(c.s().inTransaction());
        });
    }
}

}  // namespace
