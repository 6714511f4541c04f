// The callers' orders: the inbox's NF-e import through the list's seam, the NF-e 2.00 screen the
// current generation's dialog drives, which reads that dialog as the first generation's own, and the
// first generation's dialog.
#include <gtest/gtest.h>

#include "CenarioCategoria.h"
#include "CenarioGravacao.h"
#include "CenarioMapeamento.h"
#include "CenarioPastaCTe.h"
#include "CenarioRegras.h"
#include "../invoices/CenarioNotaEntrada.h"
#include "invoices/header/CabecalhoNotaEntrada.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/rules/TelaMapeamentoXml.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "xmlimport/RegistroArea.h"

using namespace xmlimport_teste;

namespace {

// "&Gerar Nota Entrada" on an NF-e of the demo inbox: the list creates the current NF-e 4.00 screen,
// holds it in its global instance while it shows, with every field the list set read by the screen's
// own load, and releases it when its showing ends. (Without the import area the list's log names the
// missing screen: CaixaEntradaGeraNota.DuplicateKeySupplierAndMissingScreenAreRefusedInTheLog.)
TEST(XmlImportChamadores, TheInboxNfeOrderHoldsTheScreenInItsGlobalInstanceWhileItShows) {
    // The import area is taken back after the scene, as the invoice area is by the scene itself.
    struct AreaImportacao {
        AreaImportacao() { xmlimport::RegistraArea(); }
        ~AreaImportacao() {
            invoices::F_Nota_Entrada_Novo = nullptr;
            xmlimport::engine::RemoveGanchos();
            invoices::InstalaFabricaTelaMapeamentoXml({});
            invoices::ModoImportacaoXML() = false;
        }
    };
    invoices_teste::Cenario c{invoices_teste::ModoCabecalho::DoModulo};
    AreaImportacao area;
    ContextoImportacao& ctx = ContextoAtual();
    auto* lista = c.abre();
    invoices::F_Nota_Entrada_Novo = lista;
    ui::user::tab(*lista, "tsImportacaoXML");
    const std::string chave =
        c.s().scalar("SELECT CHAVE FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE NNF = 50003").asString();
    ASSERT_FALSE(chave.empty());
    // The inbox row's company, which the list imports for.
    const double empresa = c.s().scalar("SELECT CODIGO_EMPRESA FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :K",
                                        {{"K", chave}})
                               .asDouble();
    const std::string uf =
        c.s().scalar("SELECT UF FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E", {{"E", empresa}}).asString();
    bool mostrando = false;
    std::string carregada;
    double fornecedor = 0;
    c.agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", [&](ui::Form& f) {
        mostrando = ctx.Instancia(Perfil::V3N) == &f;
        // The screen's own load found every field the list set.
        auto& t = static_cast<TF_Mapeamento&>(f);
        fornecedor = t.codigo_fornecedor;
        carregada = t.TipoDocumentoXML() + " " + std::to_string(int(t.CodigoEmpresa)) + " " + t.UfEmpresa + " " +
                    t.nChaveAcesso + " " + t.nEspecie + " " + t.NumeroNota + " " + t.L_Remetente->Caption() + " " +
                    (t.Confere ? "+" : "-");
        f.Close();
    });
    invoices_teste::marca(lista, {chave});
    ui::user::press(*lista, "b_importa_nota");
    EXPECT_TRUE(mostrando);
    EXPECT_EQ(carregada, "NFe " + std::to_string(int(empresa)) + " " + uf + " " + chave +
                             " NFE 50003 AGROPECUARIA VALE VERDE +");
    // The supplier whose entity has the issuer's tax id.
    EXPECT_EQ(fornecedor, c.s().scalar("SELECT F.CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR F"
                                       " JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE"
                                       " JOIN KORVA_FIS.MDE_CONSULTARETORNO M ON M.CNPJ_EMITENTE = E.CPF_CNPJ"
                                       " WHERE M.CHAVE = :K ORDER BY F.CODIGO_FORNECEDOR",
                                       {{"K", chave}})
                              .asDouble());
    ui::application().ProcessMessages();
    EXPECT_EQ(ctx.Instancia(Perfil::V3N), nullptr) << "released by the list once its showing ended";
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    for (const auto& e : c.erros) ADD_FAILURE() << e;

    // The batch's NF-e 3.10 path gets the current NF-e 3.10 screen, which leaves the batch flag up
    // (the batch itself: XmlImportCaixaEntrada's Multi CT-e tests).
    invoices::ModoImportacaoMultiCTe() = true;
    auto v2n = invoices::CriaTelaMapeamentoXml(invoices::GeracaoMapeamento::V2_Novo, nullptr);
    EXPECT_EQ(v2n->Tela()->ClassName(), "TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo");
    EXPECT_TRUE(invoices::ModoImportacaoMultiCTe());
    v2n.reset();
    invoices::ModoImportacaoMultiCTe() = false;
    LiberaVisualizadorRegras();
}

// The batch's driven screens (the CT-e 3.00 load, the CT-e 4.00 showing run as a method) are pressed
// through the list's "Importar Multi CTe": XmlImportCaixaEntrada.AMultiCteOfAnUnknownIssuerStopsEitherDrivenScreenWithItsTextInTheRow.

// The current generation's acquisition dialog hands an NF-e 2.00 (and a CT-e 1.04) to the first
// generation's NF-e 2.00 screen: the screen reads the kind and the company of that dialog and hands
// it the recipient, as it does the first generation's own, and maps and saves.
TEST(XmlImportChamadores, AnNfe200ScreenOfTheCurrentDialogOpensMapsAndSavesThroughThatDialog) {
    CenarioGravacao c;
    xmlimport::RegistraArea();  // the area whole, as the module composes it
    // The issuer is supplier 50, whose product 000123 the company learned as material 1001; category 3
    // pairs the document's codes with the company's.
    catalogoFiscal(c.s());
    database::FixtureImportacao(c.fx).fornecedor(50, "FRIGORIFICO PAULISTA S.A.", "12345678000199", "SP");
    c.fx.row("KORVA_MAT.MATERIAL_FORNECEDOR",
             {{"CODIGO_MATERIAL", 1001}, {"CODIGO_FORNECEDOR", 50}, {"CODIGO_MATERIAL_FORNECEDOR", "000123"}});
    c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 1001}, {"UNIDADE_MEDIDA_CONVERSAO", "KG"}, {"FATOR_CONVERSAO", 1}});
    c.fx.row("KORVA_MAT.DEPARA_NATUREZA_OPERACAO", {{"ID_DEPARA_NATUREZA_OPERACAO", 1}, {"CODIGO_NATUREZA_OPERACAO_DE", 5101},
                                                   {"CODIGO_NATUREZA_OPERACAO_PARA", 2403}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}});
    c.fx.row("KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA", {{"ID_DEPARA_SITUACAO_TRIBUTARIA", 1}, {"CODIGO_ST_DE", "020"},
                                                     {"CODIGO_ST_PARA", "020"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}});
    c.fx.row("KORVA_MAT.DEPARA_ST_PIS_COFINS", {{"ID_DEPARA_ST_PIS_COFINS", 1}, {"CODIGO_ST_PIS_COFINS_DE", "01"},
                                               {"CODIGO_ST_PIS_COFINS_PARA", "50"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}});
    c.importa(Perfil::V1, fixtureXml("nfe200_goods.xml"), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        auto& dialogo = dynamic_cast<TF_DadosXml&>(*f->Owner());
        EXPECT_EQ(dialogo.ClassName(), "TF_Dados_XML_Novo");
        ASSERT_NE(f->DocXML, nullptr) << "bound as the NF-e the dialog names";
        EXPECT_EQ(dialogo.CNPJDestinatario(), "98765432000155") << "the recipient handed to the dialog";
        EXPECT_TRUE(c.ctx.CNPJDestinatario.empty()) << "not to the context while the dialog exists";
        EXPECT_TRUE(f->Confere);
        EXPECT_EQ(f->pgcItens->Height, 347);
        EXPECT_EQ(f->Q_ParametrosMateriais->RecordCount(), 1) << "the dialog's company";
        ui::user::type(*f, "edt_DataEmi", "20/03/2012");
        ui::user::type(*f, "edt_Data", "09/12/2025");
        ui::user::type(*f, "edt_CategoriaEntrada", "3");
        ui::user::key(*f, "Tab");
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        data::MemTable& t = *f->RxMemoryData;
        ASSERT_EQ(t.RecordCount(), 1);
        t.First();
        EXPECT_EQ(t.FieldByName("ProdutoDe").AsString(), "000123");
        EXPECT_EQ(t.FieldByName("ProdutoPara").AsString(), "1001");
        // The document carries no IPI and the material no stock room: the clerk gives both in the grid.
        ui::user::editCell(*f, "cxGrid1", 1, "IpiPara", "03");
        ui::user::editCell(*f, "cxGrid1", 1, "CodigoAlmoxarifado", "1");
        c.agente.expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk);
        EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt) << testing::PrintToString(c.agente.failures());
        auto r = c.s().query("SELECT CODIGO_EMPRESA, CHAVE_ACESSO_NFE FROM KORVA_MAT.NOTA_ENTRADA");
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0][0].asInt(), 1);
        EXPECT_EQ(r.rows[0][1].asString(), "35120312345678000199550010000009871000009870") << "the document's own key";
        // The save clears the dialog's key.
        EXPECT_EQ(dialogo.edt_ChaveAcesso->Text(), "");
    });

    // A CT-e the same way binds the CT-e 1.04 model; its issuer, a carrier, is an entity of the company's.
    database::FixtureImportacao(c.fx).fornecedor(60, "TRANSPORTADORA DO CERRADO", "98765432000155", "SP");
    c.importa(Perfil::V1, fixtureXml("cte104_normal.xml"), [&](TF_Mapeamento& cte) {
        EXPECT_NE(cte.DocXMLCTe, nullptr);
        EXPECT_EQ(cte.CNPJEmitente, "98765432000155");
        EXPECT_EQ(dynamic_cast<TF_DadosXml&>(*cte.Owner()).CNPJDestinatario(), "11222333000144");
    }, true);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

TEST(XmlImportChamadores, TheFirstGenerationDialogsOrderReadsItsKindAndTakesTheRecipient) {
    Cenario c;
    xmlimport::RegistraArea();
    database::Fixture fx(c.s());
    database::FixtureImportacao(fx).fornecedor(70, "TRANSPORTADORA GELADA LTDA", "44444444000144", "SP");
    // The company pays the CT-e's freight, as the first generation's dialog asks.
    c.s().execute("UPDATE KORVA_FIS.EMPRESA SET CGC = '12345678000199' WHERE CODIGO_EMPRESA = 1");
    // The clerk reads a CT-e 2.00 file through the first-generation list's dialog.
    PastaCTe p(c, "2.00", fixtureXml("cte200_normal.xml"));
    p.porPasta = false;
    const bool mostrou = p.importa(GeracaoDialogo::PrimeiraGeracao, "TF_Nota_Entrada_DE_PARA_Produtos_V2", [&](TF_Mapeamento& f) {
        EXPECT_NE(f.DocXMLCTe, nullptr);
        EXPECT_EQ(f.DocXML, nullptr);
        EXPECT_FALSE(f.CNPJEmitente.empty());
        EXPECT_FALSE(dynamic_cast<TF_DadosXml&>(*f.Owner()).CNPJDestinatario().empty()) << "handed to the dialog";
        EXPECT_TRUE(f.contexto().CNPJDestinatario.empty()) << "not to the context while the dialog exists";
        for (auto& e : c.erros) ADD_FAILURE() << e;
        EXPECT_EQ(f.L_Remetente->Caption(), "TRANSPORTADORA GELADA LTDA") << "the area's load ran";
        EXPECT_EQ(f.contexto().TipoDocumento, "CTe");
        EXPECT_TRUE(f.Confere);
        // The stored strings of this screen are kept as given.
        f.SetUrlWebService("https://invoice.example/ws");
        f.SetSenhaInvoice("s3gr3d0");
        EXPECT_EQ(f.UrlWebService(), "https://invoice.example/ws");
        EXPECT_EQ(f.SenhaInvoice(), "s3gr3d0");
    });
    EXPECT_TRUE(mostrou);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());

    // A document of the other kind is refused by the binding core. No clerk gets there (the dialog
    // picks the screen by the kind it reads), so the kind is the context's, as without the dialog.
    ASSERT_EQ(c.ctx.dialogo, nullptr);
    c.ctx.especieDocumento = "NFE";
    auto outra = c.cria(Perfil::V2);
    outra->CarregaXml(fixtureXml("cte200_normal.xml"));
    EXPECT_THROW(outra->ExecutaWS(), std::exception);
}

// The look-up of a screen the acquisition dialog shows, opened from its category button: the shared
// dialog lists the categories; a cancel gives an empty text, which leaves the category as it was, and
// the row the clerk takes is typed in and committed.
TEST(XmlImportChamadores, TheGridLookUpOpensTheSharedDialogAndGivesAnEmptyTextOnCancel) {
    CenarioCategoria c;
    Pesquisa5 pesquisa;
    c.naTela(Perfil::V3, nfeComItens({ItemTeste{}}), [&](TF_Mapeamento& f) {
        c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d) { ui::user::press(d, "B_Cancela"); });
        ui::user::press(f, "b_Pesquisa");
        EXPECT_EQ(f.edt_CategoriaEntrada->Text(), "");
        EXPECT_TRUE(f.RxMemoryData->IsEmpty());
        c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d) {
            ASSERT_TRUE(static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query.Locate("Código", data::Variant(3.0)));
            ui::user::press(d, "B_OK");
        });
        ui::user::press(f, "b_Pesquisa");
        EXPECT_EQ(f.edt_CategoriaEntrada->Text(), "3");
        EXPECT_EQ(f.RxMemoryData->RecordCount(), 1);
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    });
}

}  // namespace
