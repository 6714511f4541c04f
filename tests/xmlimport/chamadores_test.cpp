// The callers' orders: the inbox's NF-e import through the list's seam (and the seam's refusal while
// no screen is installed), and the NF-e 2.00 screen driven by the current generation with no
// first-generation dialog in existence, which reads and writes the import context instead.
#include <gtest/gtest.h>

#include "CenarioGravacao.h"
#include "CenarioMapeamento.h"
#include "CenarioPastaCTe.h"
#include "CenarioRegras.h"
#include "invoices/TelaMapeamentoXml.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "xmlimport/RegistroArea.h"

using namespace xmlimport_teste;

namespace {

TEST(XmlImportChamadores, TheInboxNfeOrderHoldsTheScreenInItsGlobalInstanceWhileItShows) {
    Cenario c;
    xmlimport::RegistraArea();
    // The NF-e's issuer, as the list found it.
    database::Fixture fx(c.s());
    database::FixtureImportacao(fx).fornecedor(70, "DISTRIBUIDORA PAULISTA", "12345678000199", "SP");
    ContextoImportacao& ctx = ContextoAtual();
    const std::string chave = "35240112345678000199550010000012341000012345";

    auto tela = invoices::CriaTelaMapeamentoXml(invoices::GeracaoMapeamento::V3_Novo, nullptr);
    ui::Form* form = tela->Tela();
    EXPECT_EQ(form->ClassName(), "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo");
    EXPECT_EQ(ctx.Instancia(Perfil::V3N), form);
    tela->SetCodigoEmpresa(1);
    tela->SetUfEmpresa("MT");
    tela->SetnChaveAcesso(chave);
    tela->CarregaXml(fixtureXml("nfe400_goods.xml"));
    tela->ExecutaWS("NFE");
    EXPECT_EQ(tela->CNPJEmitente(), "12345678000199");
    tela->Setcodigo_fornecedor(70);
    tela->SetCodigoEmpresa(1);
    tela->SetnChaveAcesso(chave);
    tela->SetnEspecie("NFE");
    bool mostrando = false;
    std::string carregada;
    c.agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", [&](ui::Form& f) {
        mostrando = ctx.Instancia(Perfil::V3N) == &f;
        // The screen's own load found every field the list set.
        auto& t = static_cast<TF_Mapeamento&>(f);
        carregada = t.TipoDocumentoXML() + " " + std::to_string(int(t.CodigoEmpresa)) + " " + t.UfEmpresa + " " +
                    std::to_string(int(t.codigo_fornecedor)) + " " + t.nChaveAcesso + " " +
                    t.NumeroNota + " " + t.L_Remetente->Caption() + " " + (t.Confere ? "+" : "-");
        f.Close();
    });
    tela->ShowModal();
    EXPECT_TRUE(mostrando);
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    EXPECT_EQ(carregada, "NFe 1 MT 70 " + chave + " 1234 DISTRIBUIDORA PAULISTA +");
    EXPECT_EQ(ctx.Instancia(Perfil::V3N), form) << "closing alone leaves it to the caller's release";
    tela.reset();
    ui::application().ProcessMessages();
    EXPECT_EQ(ctx.Instancia(Perfil::V3N), nullptr);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());

    // The batch's NF-e 3.10 path gets the current NF-e 3.10 screen, which leaves the batch flag up.
    invoices::ModoImportacaoMultiCTe() = true;
    auto v2n = invoices::CriaTelaMapeamentoXml(invoices::GeracaoMapeamento::V2_Novo, nullptr);
    EXPECT_EQ(v2n->Tela()->ClassName(), "TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo");
    EXPECT_TRUE(invoices::ModoImportacaoMultiCTe());
    v2n.reset();
    LiberaVisualizadorRegras();

    // Without the import area the seam refuses.
    invoices::InstalaFabricaTelaMapeamentoXml({});
    try {
        invoices::CriaTelaMapeamentoXml(invoices::GeracaoMapeamento::V3_Novo, nullptr);
        FAIL() << "created without a screen";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), invoices::kTelaMapeamentoIndisponivel);
    }
}

// The batch's driven screens (the CT-e 3.00 load, the CT-e 4.00 showing run as a method) are pressed
// through the list's "Importar Multi CTe": XmlImportCaixaEntrada.AMultiCteOfAnUnknownIssuerStopsEitherDrivenScreenWithItsTextInTheRow.

TEST(XmlImportChamadores, AnNfe200ScreenWithoutTheFirstGenerationDialogOpensMapsAndSavesThroughTheContext) {
    CenarioGravacao c;
    xmlimport::RegistraArea();
    ASSERT_EQ(c.ctx.dialogo, nullptr);
    c.ctx.especieDocumento = "NFE";
    c.ctx.codEmpresa = data::Variant(1.0);
    c.ctx.chaveAcesso = "35240112345678000199550010000012341000012345";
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
    auto f = c.cria(Perfil::V1);
    f->CarregaXml(fixtureXml("nfe200_goods.xml"));
    f->ExecutaWS();
    ASSERT_NE(f->DocXML, nullptr) << "bound as the NF-e the context names";
    EXPECT_EQ(c.ctx.CNPJDestinatario, "98765432000155") << "the recipient handed to the context";
    f->Show();
    EXPECT_TRUE(f->Confere);
    EXPECT_EQ(f->pgcItens->Height, 347);
    EXPECT_EQ(f->Q_ParametrosMateriais->RecordCount(), 1) << "the context's company";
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
    // With no acquisition dialog there is no folder file to move; the key is the context's.
    EXPECT_EQ(c.ctx.chaveAcesso, "");

    // A CT-e the same way binds the CT-e 1.04 model.
    c.ctx.especieDocumento = "CTE";
    auto cte = c.cria(Perfil::V1);
    cte->CarregaXml(fixtureXml("cte104_normal.xml"));
    cte->ExecutaWS();
    EXPECT_NE(cte->DocXMLCTe, nullptr);
    EXPECT_EQ(cte->CNPJEmitente, "98765432000155");
    EXPECT_EQ(c.ctx.CNPJDestinatario, "11222333000144");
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

TEST(XmlImportChamadores, TheGridLookUpOpensTheSharedDialogAndGivesAnEmptyTextOnCancel) {
    Cenario c;
    ui::Freed<shell::forms::TF_PesquisaGlobal5> pesquisa(ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr));
    shell::forms::F_PesquisaGlobal5 = pesquisa.get();
    auto f = c.cria(Perfil::V3);
    const std::string sql =
        "SELECT SEQUENCIAL_CATEGORIA_ENTRADA \"Código\", DESCRICAO \"Descrição\" FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA";
    c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d) { ui::user::press(d, "B_OK"); });
    EXPECT_EQ(f->abrePesquisa(sql).AsInteger(), 3);
    c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d) { ui::user::press(d, "B_Cancela"); });
    const data::Variant cancelado = f->abrePesquisa(sql);
    EXPECT_FALSE(cancelado.IsNull());
    EXPECT_EQ(cancelado.AsString(), "");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    shell::forms::F_PesquisaGlobal5 = nullptr;
}

}  // namespace
