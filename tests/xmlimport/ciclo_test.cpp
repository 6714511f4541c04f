// The screen's life cycle on each profile: creation, captions, the opening frame, closing and
// destruction, the retained-ST formats, the message sink and the divergence report's preview.
#include <gtest/gtest.h>

#include "CenarioCategoria.h"
#include "CenarioMapeamento.h"
#include "CenarioPastaCTe.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/LoopbackServer.h"

using namespace xmlimport_teste;

namespace {

// The tax-rule viewers alive: the forms of the item area's viewer class among the application's forms.
std::vector<ui::Form*> visualizadoresVivos() {
    std::vector<ui::Form*> v;
    for (ui::Form* f : ui::application().Forms())
        if (f->ClassName() == "TF_Nota_Entrada_Detalhe_Item_RegrasImposto") v.push_back(f);
    return v;
}

TEST(XmlImportCiclo, CreationSetsTheChecksOffAndOnlyTheCurrentNfe400ScreenLowersTheBatchFlag) {
    // The area registered as the module's load registers it: the screens' viewer is the item area's.
    CenarioCategoria c;
    const auto visualizadores = [] { return visualizadoresVivos().size(); };
    std::vector<ui::Component*> donos;
    struct Caso {
        Perfil perfil;
        const char* classe;
        const char* caption;
        bool baixaLote, visualizador;
    };
    for (const Caso& k :
         {Caso{Perfil::V3N, "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", "Importação de XML CTe 3.00 e NFe 4.00", true, true},
          Caso{Perfil::V3, "TF_Nota_Entrada_DE_PARA_Produtos_V3", "Importação de XML CTe 3.00 e NFe 4.00", false, false},
          Caso{Perfil::V2N, "TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo", "Importação de XML CTe 2.00 e NFe 3.10", false, true},
          Caso{Perfil::V2, "TF_Nota_Entrada_DE_PARA_Produtos_V2", "Importação de XML CTe 2.00 e NFe 3.10", false, false},
          Caso{Perfil::V1, "TF_Nota_Entrada_DE_PARA_Produtos", "Importação de XML", false, false}}) {
        SCOPED_TRACE(k.classe);
        LiberaVisualizadorRegras();
        invoices::ModoImportacaoMultiCTe() = true;
        auto f = c.cria(k.perfil);
        EXPECT_EQ(f->ClassName(), k.classe);
        EXPECT_EQ(f->Caption(), k.caption);
        EXPECT_FALSE(f->Confere);
        EXPECT_FALSE(f->ExisteRegraNFE);
        EXPECT_EQ(invoices::ModoImportacaoMultiCTe(), !k.baixaLote);
        EXPECT_EQ(visualizadores(), k.visualizador ? 1u : 0u);
        EXPECT_EQ(VisualizadorRegras() != nullptr, k.visualizador);
        if (ui::Form* v = VisualizadorRegras()) {
            EXPECT_NE(dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item_RegrasImposto*>(v), nullptr) << "the item area's viewer";
            donos.push_back(v->Owner());
        }
        EXPECT_EQ(c.ctx.Instancia(k.perfil), f.get()) << "created into its global instance";
        EXPECT_FALSE(f->B_Novo->Visible());
        EXPECT_EQ(f->B_Novo->Caption(), "&Imprimir Divergencias");
        EXPECT_EQ(f->B_Grava->Caption(), DadosPerfil(k.perfil).geracaoAtual ? "&Importar" : "&Grava");
        // The right-hand header boxes are the current NF-e 4.00 screen's, hidden until a category asks.
        EXPECT_EQ(f->gbBoletimOcorrencia != nullptr, k.perfil == Perfil::V3N);
        if (f->gbBoletimOcorrencia) {
            for (ui::GroupBox* g : {f->gbBoletimOcorrencia, f->gbOrdemCompra, f->gbOrdemCompraAnimais, f->gbContratoDespesas}) {
                EXPECT_FALSE(g->Visible());
            }
        }
        // Every screen of the module has the order memo: the NF-e 3.10 screens their own, the others the
        // order area's, hidden on the current NF-e 4.00 screen, where it mirrors the order box.
        ASSERT_NE(f->Memo_OrdemCompra, nullptr);
        EXPECT_EQ(f->Memo_OrdemCompra->Visible(), k.perfil != Perfil::V3N);
    }
    // A second current screen replaces the viewer: one exists at a time, none owned by anybody.
    auto a = c.cria(Perfil::V3N);
    ASSERT_NE(VisualizadorRegras(), nullptr);
    donos.push_back(VisualizadorRegras()->Owner());
    auto b = c.cria(Perfil::V2N);
    ASSERT_EQ(visualizadores(), 1u);
    EXPECT_EQ(visualizadoresVivos().front(), VisualizadorRegras());
    donos.push_back(VisualizadorRegras()->Owner());
    for (ui::Component* dono : donos) EXPECT_EQ(dono, nullptr);
    LiberaVisualizadorRegras();
    EXPECT_EQ(visualizadores(), 0u);
}

TEST(XmlImportCiclo, TheCurrentNfe400ScreenFreesItselfOnCloseTheNfe310OneKeepsTheDefault) {
    Cenario c;
    // The NF-e 3.10 screen closed by the user is only hidden.
    auto v2n = c.cria(Perfil::V2N);
    v2n->Show();
    v2n->Close();
    ui::application().ProcessMessages();
    EXPECT_EQ(c.ctx.Instancia(Perfil::V2N), v2n.get());
    EXPECT_FALSE(v2n->Visible());

    // A shown V3N screen closed by the user is gone once the messages are processed.
    ui::Form* solta = CriaMapeamento(Perfil::V3N, nullptr, c.ctx);
    solta->Show();
    solta->Close();
    EXPECT_EQ(c.ctx.Instancia(Perfil::V3N), solta);
    ui::application().ProcessMessages();
    EXPECT_EQ(c.ctx.Instancia(Perfil::V3N), nullptr);
}

TEST(XmlImportCiclo, TheNfe200ScreensDestroyClearsItsGlobalInstance) {
    Cenario c;
    TF_Mapeamento* f = CriaMapeamento(Perfil::V1, nullptr, c.ctx);
    ASSERT_EQ(c.ctx.Instancia(Perfil::V1), f);
    f->Free();
    EXPECT_EQ(c.ctx.Instancia(Perfil::V1), nullptr);
}

TEST(XmlImportCiclo, TheRetainedStFormatsAreNullOneAndTwoInThatOrder) {
    Cenario c;
    auto f = c.cria(Perfil::V3);
    ASSERT_NE(f->Q_FormatoST, nullptr);
    EXPECT_EQ(c.cria(Perfil::V2)->Q_FormatoST, nullptr);
    data::Query& q = *f->Q_FormatoST;
    q.Open();
    ASSERT_EQ(q.RecordCount(), 3);
    EXPECT_TRUE(q.FieldByName("ID").IsNull());
    EXPECT_EQ(q.FieldByName("DESCRICAO").AsString(), "");
    q.Next();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("DESCRICAO").AsString(), "ICMS Retido por ST");
    q.Next();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("DESCRICAO").AsString(), "ICMS/ST Apurado no Momento da Entrada no Estabelecimento");
}

TEST(XmlImportCiclo, TheFirstGenerationOpeningLaysTheScreenOutByTheDocumentKind) {
    struct Caso {
        Perfil perfil;
        int tipo;  // 0 NF-e, 1 CT-e
        int altura;
        bool painelTitulos;
    };
    for (const Caso& k : {Caso{Perfil::V3, 0, 262, false}, Caso{Perfil::V3, 1, 210, true},
                          Caso{Perfil::V1, 0, 347, false}, Caso{Perfil::V1, 1, 135, true}}) {
        SCOPED_TRACE(std::string(DadosPerfil(k.perfil).sigla) + (k.tipo ? " CT-e" : " NF-e"));
        // The area's own load, of a document of the supplier; the kind and the company are the
        // context's, as a first-generation screen reads them without its acquisition dialog.
        CenarioCategoria c;
        c.ctx.especieDocumento = k.tipo ? "CTE" : "NFE";
        c.ctx.codEmpresa = data::Variant(1.0);
        auto f = c.cria(k.perfil);
        f->CarregaXml(k.tipo ? CTeTeste().xml() : nfeComItens({ItemTeste{}}));
        f->ExecutaWS();
        f->edt_CategoriaEntrada->SetText("12");
        f->Show();
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_EQ(f->L_Remetente->Caption(), "ABATEDOURO GOIANO LTDA") << "loaded";
        EXPECT_TRUE(f->Confere);
        EXPECT_EQ(f->TipoDocumentoXML(), k.tipo ? "CTe" : "NFe");
        EXPECT_EQ(c.ctx.TipoDocumentoXML, f->TipoDocumentoXML());
        EXPECT_EQ(f->pTituloPagar->Visible(), k.painelTitulos);
        EXPECT_EQ(f->edt_CategoriaEntrada->Text(), "");
        EXPECT_TRUE(f->RxMemoryData->Active());
        EXPECT_TRUE(f->RxMemoryData->IsEmpty());
        EXPECT_TRUE(f->Q_ParametrosMateriais->Active());
        EXPECT_EQ(f->Q_ParametrosMateriais->RecordCount(), 1) << "the dialog's company";
        if (k.perfil == Perfil::V3) {
            EXPECT_EQ(f->cxGrid1->Height, k.altura);
            EXPECT_TRUE(f->Q_FormatoST->Active());
            EXPECT_TRUE(f->RxMDistribuicaoCusto->Active());
            EXPECT_TRUE(f->RxMemoryOrdemCompra->Active());
        } else {
            EXPECT_EQ(f->pgcItens->Height, k.altura);
            EXPECT_EQ(f->tsItensCompra->TabVisible, k.tipo == 0) << "\"Itens Compra\" for an NF-e only";
            EXPECT_EQ(f->pgcItens->ActivePage(), f->tsItensNota);
        }
    }
}

// The same opening as the clerk has it: the first-generation list's dialog reads an NF-e 4.00 by its
// key from the document server, or a CT-e 3.00 file, and opens the NF-e 4.00 screen laid out for it.
TEST(XmlImportCiclo, TheFirstGenerationDialogOpensTheNfe400ScreenLaidOutByTheDocumentKind) {
    for (int tipo : {0, 1}) {
        SCOPED_TRACE(tipo ? "CT-e" : "NF-e");
        CenarioCategoria c;
        CTeTeste cte;
        cte.rem = kCnpjEmpresa;  // the company pays the freight, as this dialog asks
        PastaCTe pasta(c, "3.00", cte.xml());
        pasta.porPasta = false;
        zvtest::LoopbackServer servidor;
        if (tipo == 0) {
            servidor.reply("GET", "/ManagerAPIWeb/nfe/xml", {200, nfeComItens({ItemTeste{}})});
            pasta.nfe("51240344555666000172550010000012341000012343", servidor.port());
        }
        const bool mostrou = pasta.importa(GeracaoDialogo::PrimeiraGeracao, "TF_Nota_Entrada_DE_PARA_Produtos_V3",
                                           [&](TF_Mapeamento& f) {
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            EXPECT_EQ(f.L_Remetente->Caption(), "ABATEDOURO GOIANO LTDA") << "loaded";
            EXPECT_TRUE(f.Confere);
            EXPECT_EQ(f.TipoDocumentoXML(), tipo ? "CTe" : "NFe");
            EXPECT_EQ(f.pTituloPagar->Visible(), tipo == 1);
            EXPECT_EQ(f.cxGrid1->Height, tipo ? 210 : 262);
            EXPECT_TRUE(f.RxMemoryData->Active());
            EXPECT_TRUE(f.RxMemoryData->IsEmpty()) << "the rows come with the category";
            EXPECT_EQ(f.Q_ParametrosMateriais->RecordCount(), 1) << "the dialog's company";
        });
        EXPECT_TRUE(mostrou);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
    }
}

TEST(XmlImportCiclo, ANewFirstGenerationNfe400RowStartsWithItsRatesAtZeroAndTheOpenedTableFormatsThem) {
    Cenario c;
    auto f = c.cria(Perfil::V3);
    f->Show();
    data::MemTable& t = *f->RxMemoryData;
    EXPECT_EQ(t.FieldByName("AliquotaIcms").DisplayFormat, ",00.00");
    EXPECT_EQ(t.FieldByName("AliquotaIPI").DisplayFormat, ",00.00");
    EXPECT_EQ(t.FieldByName("AliquotaPis").DisplayFormat, ",00.0000");
    EXPECT_EQ(t.FieldByName("AliquotaCofins").DisplayFormat, ",00.0000");
    t.Append();
    for (const char* campo : {"AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms", "AliquotaIcmsST"}) {
        EXPECT_FALSE(t.FieldByName(campo).IsNull()) << campo;
        EXPECT_EQ(t.FieldByName(campo).AsFloat(), 0) << campo;
    }
    EXPECT_TRUE(t.FieldByName("ReducaoIcms").IsNull());
    t.FieldByName("AliquotaPis").SetAsFloat(1.65);
    EXPECT_EQ(t.FieldByName("AliquotaPis").DisplayText(), "01,6500") << "two whole digits at least";
    t.Cancel();

    // The NF-e 2.00 screen sets neither.
    auto v1 = c.cria(Perfil::V1);
    v1->Show();
    v1->RxMemoryData->Append();
    EXPECT_TRUE(v1->RxMemoryData->FieldByName("AliquotaIcms").IsNull());
    EXPECT_EQ(v1->RxMemoryData->FieldByName("AliquotaPis").DisplayFormat, "");
    v1->RxMemoryData->Cancel();
}

TEST(XmlImportCiclo, ALoadThatFailsEndsTheOpeningAndLeavesTheChecksOff) {
    // The issuer is no entity: the first-generation load boxes "Entidade não cadastrada" and stops;
    // a load that raises (a screen shown before its document was read) is told through the handler.
    for (bool silenciosa : {true, false}) {
        SCOPED_TRACE(silenciosa ? "silent abort" : "error");
        CenarioCategoria c;
        c.ctx.especieDocumento = "NFE";
        c.ctx.codEmpresa = data::Variant(1.0);
        auto f = c.cria(Perfil::V3);
        NFeTeste nfe;
        nfe.cnpj = "99999999000191";
        f->CarregaXml(nfe.xml());
        if (silenciosa) {
            f->ExecutaWS();
            c.agente.expectMessage(ui::mtInformation, "Entidade não cadastrada", {ui::mrOk}, ui::mrOk);
        }
        f->Show();
        EXPECT_FALSE(f->Confere);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
        if (silenciosa) EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        else EXPECT_EQ(c.erros, std::vector<std::string>{"O documento não foi lido (ExecutaWS) antes da carga."});
    }
}

// The same issuer on the clerk's road: a CT-e of a carrier that is no entity read through the
// first-generation list's dialog. The screen's load boxes "Entidade não cadastrada" as it shows, and
// the screen never comes up for him; nothing is told to the error handler.
TEST(XmlImportCiclo, AFolderCteOfAnUnknownCarrierIsBoxedByTheLoadAndNoScreenComesUp) {
    CenarioCategoria c;
    CTeTeste cte;
    cte.cnpj = "99999999000191";
    cte.rem = kCnpjEmpresa;  // the company pays the freight, as this dialog asks
    PastaCTe pasta(c, "3.00", cte.xml());
    pasta.porPasta = false;
    pasta.antesDaTela = [&] { c.agente.expectMessage(ui::mtInformation, "Entidade não cadastrada", {ui::mrOk}, ui::mrOk); };
    pasta.esperaTela = false;
    const bool mostrou =
        pasta.importa(GeracaoDialogo::PrimeiraGeracao, "TF_Nota_Entrada_DE_PARA_Produtos_V3", [](TF_Mapeamento&) {});
    EXPECT_FALSE(mostrou);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
    for (const ui::ShownDialog& v : c.agente.shown())
        EXPECT_NE(v.text.rfind("TF_Nota_Entrada_DE_PARA_Produtos", 0), 0u) << v.text;
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
}

TEST(XmlImportCiclo, InBatchModeABoxRaisesItsTextAndNoDialogIsShown) {
    Cenario c;
    invoices::ModoImportacaoMultiCTe() = true;
    try {
        c.ctx.Caixa("Material não existe ou está bloqueado!", "Material");
        FAIL() << "no exception";
    } catch (const ui::EAbort&) {
        FAIL() << "a silent abort would lose the text";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Material não existe ou está bloqueado!");
    }
    EXPECT_THROW(c.ctx.Recusa(DadosPerfil(Perfil::V2N), " - CFOP inválido"), std::runtime_error);
    EXPECT_TRUE(c.agente.shown().empty());
}

TEST(XmlImportCiclo, InteractivelyTheBoxIsShownWithItsCaptionAndTheHandlerEndsSilently) {
    Cenario c;
    c.agente.expectMessage(ui::mtInformation, "Entidade não cadastrada", {ui::mrOk}, ui::mrOk, "Importação XML");
    EXPECT_THROW(c.ctx.Caixa("Entidade não cadastrada", "Importação XML"), ui::EAbort);
    ASSERT_EQ(c.agente.shown().size(), 1u);
    EXPECT_EQ(c.agente.shown()[0].caption, "Importação XML");
    // A refusal of the current NF-e 4.00 screen is raised for the error dialog; the NF-e 3.10 one boxes it.
    try {
        c.ctx.Recusa(DadosPerfil(Perfil::V3N), " - CFOP inválido");
        FAIL();
    } catch (const ui::EAbort&) {
        FAIL() << "raised, not boxed";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), " - CFOP inválido");
    }
    c.agente.expectMessage(ui::mtInformation, "CFOP inválido", {ui::mrOk}, ui::mrOk, "Atenção");
    EXPECT_THROW(c.ctx.Recusa(DadosPerfil(Perfil::V2N), "CFOP inválido"), ui::EAbort);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

// The previews a screen owns at the moment.
int previews(ui::Form& f) {
    int n = 0;
    for (ui::Component* comp : f.Components())
        if (auto* form = dynamic_cast<ui::Form*>(comp); form && form->ClassName() == "TF_Preview") ++n;
    return n;
}

TEST(XmlImportCiclo, TheDivergenceReportOpensTodaysRowsOfTheCompanyAndReleasesThePreviewAlsoWhenItFails) {
    Cenario c;
    database::Fixture f(c.s());
    f.row("KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", 2}, {"RAZAO_SOCIAL", "OUTRA"}});
    f.row("KORVA_MAT.DIVERGENCIAS_SEFAZ", {{"CODIGO_RETORNO_SEFAZ", 539}, {"DESCRICAO_SEFAZ", "Duplicidade de NF-e"}});
    auto divergencia = [&](int id, int empresa, double dia) {
        f.row("KORVA_MAT.DIVERGENCIA_XML", {{"ID_DIVERGENCIA_XML", id},
                                           {"DATA_IMPORTACAO", db::Value::dateTime(dia)},
                                           {"USUARIO_IMPORTACAO", "ANA"},
                                           {"CHAVE_NFE", "5225"},
                                           {"CODIGO_EMPRESA", empresa},
                                           {"CODIGO_RETORNO_SEFAZ", 539}});
    };
    divergencia(1, 1, 46000);  // today, on the test clock
    divergencia(2, 1, 45999);  // yesterday
    divergencia(3, 2, 46000);  // another company
    // The clerk has a CT-e of company 1 on the screen the first-generation dialog opened and presses
    // Ins, the shortcut of the hidden "Imprimir Divergencias".
    PastaCTe pasta(c, "3.00");
    const bool mostrou = pasta.importa(GeracaoDialogo::PrimeiraGeracao, "TF_Nota_Entrada_DE_PARA_Produtos_V3", [&](TF_Mapeamento& tela) {
        int linhas = -1;
        c.agente.expectForm("TF_Preview", [&](ui::Form& p) {
            linhas = tela.Q_Divergencia->RecordCount();
            EXPECT_EQ(p.Owner(), &tela);
            p.Close();
        });
        ui::user::key(tela, "Ins");
        ASSERT_EQ(linhas, 1) << testing::PrintToString(c.agente.pending());
        EXPECT_EQ(tela.Q_Divergencia->FieldByName("DESCRICAO_SEFAZ").AsString(), "Duplicidade de NF-e");
        EXPECT_EQ(tela.Q_Divergencia->FieldByName("RAZAO_SOCIAL").AsString(), "FRIGORIFICO PANTANAL");
        EXPECT_EQ(previews(tela), 0);
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);

        // A preview that stops short is released all the same.
        bool parou = false;
        c.agente.expectForm("TF_Preview", [&](ui::Form&) {
            parou = true;
            ui::Abort();
        });
        ui::user::key(tela, "Ins");
        EXPECT_TRUE(parou);
        EXPECT_EQ(previews(tela), 0) << "released also when the preview fails";
    });
    EXPECT_TRUE(mostrou);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
}

}  // namespace
