// What the saves do around the screens: the first-generation NF-e 4.00 screen's direct application and
// stock-room permission, the average-cost refresh through the first-generation list, header and item
// form, the current NF-e 3.10 screen's completion and refresh, the current NF-e 4.00 screen's refusal
// of an inactive issuer and its CT-e taken from a folder, and the first-generation NF-e 4.00 screen's
// folder CT-e with a billing title still without a value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CenarioGravacao.h"
#include "CenarioItens.h"
#include "CenarioPastaCTe.h"
#include "DocumentosTeste.h"
#include "invoices/U_Nota_Entrada.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "platform/ui/Actions.h"
#include "shell/ValorBanco.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/material/Material.h"

using namespace xmlimport_teste;
namespace save = xmlimport::save;
namespace material = xmlimport::material;

namespace {

// ---- direct application and stock room (first-generation NF-e 4.00 screen) ---------------------

// Material 50 is of direct application, 60 is not but is requested for it (type 2) in the purchase
// process 3 of order 2025/17 of the issuer. The supplier's NF-e of product P99, which the company
// has not learned, is read into the first-generation NF-e 4.00 screen; its item names order 2025/17
// when `comOrdem`.
struct CenarioAplicacao : CenarioItens {
    CenarioAplicacao() {
        s().execute("UPDATE KORVA_MAT.MATERIAL SET APLICACAO_DIRETA = 1 WHERE CODIGO_MATERIAL = 50");
        s().execute("UPDATE KORVA_MAT.MATERIAL SET APLICACAO_DIRETA = 0 WHERE CODIGO_MATERIAL = 60");
        fx.row("KORVA_MAT.ORDEM_COMPRA", {{"ANO_ORDEM_COMPRA", 2025}, {"NUMERO_ORDEM_COMPRA", 17}, {"NUMERO_ORDEM", "OC-17"},
                                          {"CODIGO_FORNECEDOR", 7}, {"ANO_PROCESSO", 2025}, {"NUMERO_PROCESSO", 3}, {"DIRETA", 0}});
        fx.row("KORVA_MAT.SOLICITACAO_COMPRA", {{"ID_SOLICITACAO_COMPRA", 1}, {"ID_ITEM_COMPRA", 99}, {"CODIGO_MATERIAL", 60},
                                               {"TIPO", 2}, {"ANO_PROCESSO", 2025}, {"NUMERO_PROCESSO", 3}});
        esperaSucesso = false;  // nothing is saved
    }
    ui::Freed<TF_Mapeamento> abreV3(bool comOrdem) {
        ItemTeste i = xmlimport_teste::item(99, "100.00");
        if (comOrdem) i.xPed = "2025/17";
        auto t = abre(Perfil::V3, xmlimport_teste::nfe({i}, kCnpjFornecedor, {{"001", "2025-12-20", "100.00"}}));
        EXPECT_EQ(coluna(*t, "ProdutoPara"), std::vector<std::string>{""});
        return t;
    }
    // The clerk picks material 60 in the grid's look-up the cell's button opens.
    void escolhe60(TF_Mapeamento& t) {
        agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& p) {
            auto& q = static_cast<shell::forms::TF_PesquisaGlobal5&>(p).Query;
            for (q.First(); !q.Eof(); q.Next())
                if (q.Fields(0).AsString() == "60") break;
            ASSERT_FALSE(q.Eof());
            ui::user::press(p, "B_OK");
        });
        ui::user::cellButton(t, "cxGrid1", 1, "ProdutoPara");
        EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.pending());
    }
};

TEST(XmlImportSaveV1Telas, TheFirstGenerationNfe400ScreenSetsDirectApplicationOnValidateAndAfterTheLookUp) {
    {
        CenarioAplicacao c;
        auto t = c.abreV3(false);
        data::MemTable& d = *t->RxMemoryData;
        {
            SCOPED_TRACE("validated: the register's flag and the distribution box");
            CenarioItens::mapeia(*t, 1, {{"ProdutoPara", "50"}});
            EXPECT_EQ(d.FieldByName("AplicacaoDireta").AsInteger(), 1);
            ASSERT_NE(t->GBDistribuicao, nullptr);
            EXPECT_TRUE(t->GBDistribuicao->Visible());
            CenarioItens::mapeia(*t, 1, {{"ProdutoPara", "60"}});
            EXPECT_EQ(d.FieldByName("AplicacaoDireta").AsInteger(), 0);
            EXPECT_FALSE(t->GBDistribuicao->Visible());
        }
        SCOPED_TRACE("looked up without listed orders: the register's 0 stays");
        c.escolhe60(*t);
        EXPECT_EQ(d.FieldByName("AplicacaoDireta").AsInteger(), 0);
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    }
    {
        SCOPED_TRACE("looked up with the order listed: requested for direct application, so direct");
        CenarioAplicacao c;
        auto t = c.abreV3(true);
        ASSERT_EQ(t->RxMemoryOrdemCompra->RecordCount(), 1) << "the item's order";
        c.escolhe60(*t);
        data::MemTable& d = *t->RxMemoryData;
        EXPECT_EQ(d.FieldByName("ProdutoPara").AsString(), "60");
        EXPECT_EQ(d.FieldByName("AplicacaoDireta").AsInteger(), 1);
        EXPECT_TRUE(t->GBDistribuicao->Visible());
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    }
}

// The supplier's NF-e read into the first-generation NF-e 4.00 screen; the clerk maps its row to
// material 1250 and puts it in stock room 3, which does not hold it.
TEST(XmlImportSaveV1Telas, AStockRoomTheMaterialMayNotBeKeptInStopsTheSaveWithNothingStored) {
    CenarioItens c;
    database::FixtureImportacao(c.fx).material(1250, "BROCA", "UN");
    c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 1250}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
    c.fx.row("KORVA_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", 3}, {"NOME", "LATERAL"}, {"CODIGO_EMPRESA", 1}});
    c.esperaSucesso = false;
    auto f = c.abre(Perfil::V3, xmlimport_teste::nfe({xmlimport_teste::item(10, "200.00")}, kCnpjFornecedor,
                                                    {{"001", "2025-12-20", "200.00"}}));
    CenarioItens::mapeia(*f, 1, {{"ProdutoPara", "1250"}, {"CodigoAlmoxarifado", "3"}});
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    c.agente.expectMessage(ui::mtInformation,
                           "ATENÇÃO: O almoxarifado 3 não está permitido para o material/produto 1250!\r\n"
                           "Verifique no Cadastro de Materiais, aba Estoque, os almoxarifados permitidos.",
                           {ui::mrOk}, ui::mrOk);
    EXPECT_EQ(CenarioGravacao::grava(*f), std::string("abort"));
    EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());
    EXPECT_EQ(c.notas(), 0);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA").asInt(), 0);
    EXPECT_FALSE(c.s().inTransaction());
}

// ---- average cost through the first-generation forms --------------------------------------------

// The first-generation list open on the company with its real header and item form; the ICMS codes
// of the item scenes, 000 taxed (a save grants a credit) and 040 exempt.
struct CenarioCustoMedio : CenarioItens {
    CenarioCustoMedio() {
        s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
        fx.row("KORVA.EMPRESA_USUARIO", {{"USUARIO", s().user()}, {"CODIGO_EMPRESA", 1}});
    }
    ~CenarioCustoMedio() {
        if (primeira) primeira->Free();
        invoices::F_Nota_Entrada = nullptr;
        invoices::InstalaFabricaCabecalhoDetalhe({});
        invoices::InstalaFabricaItemPrimeiraGeracao({});
    }
    void abrePrimeiraGeracao() {
        invoices::InstalaFabricaCabecalhoDetalhe(invoices::CriaCabecalhoNotaEntradaDetalhe);
        invoices::InstalaItemPrimeiraGeracao();
        primeira = invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr);
        primeira->Show();
    }
    // The supplier's NF-e of one item of material 10 worth 200.00 with ICMS of 24.00 at 12 %, no
    // instalment, taken through the first generation's acquisition dialog onto the NF-e 3.10 screen;
    // the clerk types the row's ICMS code `icms`, the IPI code 049 and the PIS/COFINS code 70 (neither
    // grants a credit), and `turno` is his.
    void v2(const std::string& icms, const std::function<void(TF_Mapeamento&)>& turno) {
        ItemTeste i = xmlimport_teste::item(10, "200.00");
        i.icms = icms00("200.00", "12.00", "24.00");
        // The document's totals are its item's: no freight, discount, IPI, ST or other expenses to share.
        std::string x = nfe({i});
        for (const auto& [de, para] : std::vector<std::pair<std::string, std::string>>{
                 {"<vST>1.00</vST>", "<vST>0.00</vST>"}, {"<vProd>180.00</vProd>", "<vProd>200.00</vProd>"},
                 {"<vFrete>10.00</vFrete>", "<vFrete>0.00</vFrete>"}, {"<vDesc>2.00</vDesc>", "<vDesc>0.00</vDesc>"},
                 {"<vIPI>5.00</vIPI>", "<vIPI>0.00</vIPI>"}, {"<vOutro>3.00</vOutro>", "<vOutro>0.00</vOutro>"}})
            if (const std::size_t n = x.find(de); n != std::string::npos) x.replace(n, de.size(), para);
        abreNoDialogo(Perfil::V2, x, [&](TF_Mapeamento& f) {
            mapeia(f, 1, {{"IcmsPara", icms}, {"IpiPara", "049"}, {"CofinsPara", "70"}});
            turno(f);
        });
    }
    db::Value parametro(const char* nome) { return shell::paraValor(primeira->Q_Nota_Entrada.ParamByName(nome).Value()); }
    invoices::TF_Nota_Entrada* primeira = nullptr;
};

TEST(XmlImportSaveV1Telas, WithACreditTheFirstGenerationFormsRecomputeEachItemOnTheSavedInvoice) {
    CenarioCustoMedio c;
    c.abrePrimeiraGeracao();
    const db::Value chaveAntes = c.parametro("CHAVE"), empresaAntes = c.parametro("CODIGO_EMPRESA");
    c.v2("000", [&](TF_Mapeamento& f) {
        // The unit value the save wrote (200.00) is replaced by the one the item form computes: the
        // item's cost without the credited ICMS of 24.00.
        ASSERT_EQ(CenarioGravacao::grava(f), std::nullopt);
        EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());
        EXPECT_TRUE(f.geraCustoMedio);
    });
    EXPECT_DOUBLE_EQ(c.s().scalar("SELECT VALOR_UNITARIO FROM KORVA_MAT.ITEM_ENTRADA").asDouble(), 176);
    // The list is back on its own selection, standing on the saved invoice when it shows it.
    EXPECT_EQ(c.parametro("CHAVE").asDouble(), chaveAntes.asDouble());
    EXPECT_EQ(c.parametro("CODIGO_EMPRESA").asDouble(), empresaAntes.asDouble());
    EXPECT_FALSE(c.s().inTransaction());
}

TEST(XmlImportSaveV1Telas, WithoutACreditOrWithoutTheFormsTheAverageCostIsLeftAlone) {
    {
        SCOPED_TRACE("no credit");
        CenarioCustoMedio c;
        c.abrePrimeiraGeracao();
        c.v2("040", [&](TF_Mapeamento& f) {
            ASSERT_EQ(CenarioGravacao::grava(f), std::nullopt);
            EXPECT_FALSE(f.geraCustoMedio);
        });
        EXPECT_DOUBLE_EQ(c.s().scalar("SELECT VALOR_UNITARIO FROM KORVA_MAT.ITEM_ENTRADA").asDouble(), 200);
    }
    {
        SCOPED_TRACE("no first-generation list");
        CenarioCustoMedio c;
        c.v2("000", [&](TF_Mapeamento& f) {
            ASSERT_EQ(CenarioGravacao::grava(f), std::nullopt);
            EXPECT_TRUE(f.geraCustoMedio);
        });
        EXPECT_DOUBLE_EQ(c.s().scalar("SELECT VALOR_UNITARIO FROM KORVA_MAT.ITEM_ENTRADA").asDouble(), 200);
    }
}

// ---- the current screens ---------------------------------------------------------------------

// The current list's header, whose party switch is noted with the import flag at that moment.
struct CabecalhoV2N : invoices::TF_Nota_Entrada_Detalhe_Novo {
    using invoices::TF_Nota_Entrada_Detalhe_Novo::TF_Nota_Entrada_Detalhe_Novo;
    static inline std::vector<std::string> chamadas;
    void HabilitaFornecedorOuCliente(int Tipo) override {
        chamadas.push_back("HabilitaFornecedorOuCliente " + std::to_string(Tipo) +
                           (invoices::ModoImportacaoXML() ? " xml" : ""));
        invoices::TF_Nota_Entrada_Detalhe_Novo::HabilitaFornecedorOuCliente(Tipo);
    }
};

struct CenarioAtual : CenarioGravacao {
    CenarioAtual() {
        CabecalhoV2N::chamadas.clear();
        conclusao();
        invoices::InstalaFabricaCabecalho([](ui::Component* owner) {
            return std::unique_ptr<invoices::CabecalhoNotaEntrada>(ui::createForm<CabecalhoV2N>(owner));
        });
        lista = ui::createForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
        invoices::F_Nota_Entrada_Novo = lista;
        fx.row("KORVA.EMPRESA_USUARIO", {{"USUARIO", s().user()}, {"CODIGO_EMPRESA", 1}});
        fx.row("KORVA_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", 1}, {"NOME", "CENTRAL"}, {"CODIGO_EMPRESA", 1}});
        s().execute("UPDATE KORVA_MAT.ESTOQUE SET ATIVO = '1'");
        lista->Show();
    }
};

TEST(XmlImportSaveV1Telas, TheCurrentNfe310ScreenReopensTheListAndHeaderOnTheNoteThenTellsTheUserAndOpensIt) {
    CenarioAtual c;
    auto f = c.pronta(Perfil::V2N);
    f->CodigoEmpresa = 1;
    CenarioGravacao::titulo(*f, 200);
    c.agente.expectMessage(ui::mtInformation, "Documento 123 - Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk,
                           "Informação");
    double aberta = 0;
    c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [&](ui::Form& form) {
        aberta = c.lista->Q_Nota_Entrada.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
        auto& cab = dynamic_cast<CabecalhoV2N&>(form);
        if (cab.Registro().State() != data::DataSetState::Browse) cab.Registro().Cancel();
        if (cab.Registro().UpdatesPending()) cab.Registro().CancelUpdates();
        form.Close();
    });
    const std::optional<std::string> r = CenarioGravacao::grava(*f);
    EXPECT_TRUE(!r || *r == "abort") << *r;
    EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());
    const double nota = c.coluna("SEQUENCIAL_NOTA_ENTRADA").asDouble();
    // The header: its items on the note, no occurrence report asked, told of the note, the party
    // switched by the category's DEVOLUCAO while the import flag was up; then opened by the list.
    auto& cab = dynamic_cast<CabecalhoV2N&>(c.lista->Cabecalho());
    EXPECT_EQ(cab.SequenceNotaEntradaImportacao, nota);
    EXPECT_EQ(cab.solicita_boletim_ocorrencia(), 0);
    ASSERT_FALSE(CabecalhoV2N::chamadas.empty());
    EXPECT_EQ(CabecalhoV2N::chamadas.front(), "HabilitaFornecedorOuCliente 0 xml");
    EXPECT_EQ(cab.Q_Item_Entrada().ParamByName("SEQUENCIAL_NOTA_ENTRADA").Value().AsFloat(), nota);
    EXPECT_EQ(aberta, nota);
    EXPECT_FALSE(invoices::ModoImportacaoXML()) << "the list's Altera lowers it";
    EXPECT_FALSE(c.s().inTransaction());
}

TEST(XmlImportSaveV1Telas, TheCurrentNfe310ScreenRecomputesTheItemsOfTheSavedNoteForItsHeader) {
    invoices::InstalaFabricaFormularioItem(invoices::CriaFormularioItemNovo);
    struct Devolve {
        ~Devolve() { invoices::InstalaFabricaFormularioItem({}); }
    } devolve;
    CenarioAtual c;
    // The codes of the row as the header's item checks find them.
    c.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO,"
                  " SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('000', 1, 0, 0, 0)");
    c.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
                  " TRIBUTADO_ALIQUOTA_ZERO) VALUES ('049', 'E', 2, 0)");
    c.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO,"
                  " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) VALUES ('50', 'E', 1, 0, 1)");
    auto f = c.pronta(Perfil::V2N);
    f->CodigoEmpresa = 1;
    f->RxMemoryData->Edit();
    f->RxMemoryData->FieldByName("AliquotaIcms").SetAsFloat(12);
    f->RxMemoryData->FieldByName("ValorIcms").SetAsFloat(24);
    f->RxMemoryData->Post();
    CenarioGravacao::titulo(*f, 200);
    c.agente.expectMessage(ui::mtInformation, "Documento 123 - Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk,
                           "Informação");
    double unitario = -1;
    c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [&](ui::Form& form) {
        auto& cab = dynamic_cast<CabecalhoV2N&>(form);
        data::Query& itens = cab.Q_Item_Entrada();
        if (itens.Active() && !itens.IsEmpty()) unitario = itens.FieldByName("VALOR_UNITARIO").AsFloat();
        if (cab.Registro().State() != data::DataSetState::Browse) cab.Registro().Cancel();
        if (cab.Registro().UpdatesPending()) cab.Registro().CancelUpdates();
        if (itens.UpdatesPending()) itens.CancelUpdates();
        form.Close();
    });
    const std::optional<std::string> r = CenarioGravacao::grava(*f);
    EXPECT_TRUE(!r || *r == "abort") << *r;
    EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());
    ASSERT_TRUE(f->geraCustoMedio);
    // The header the list opens holds the item recomputed without the credited ICMS (cached until the
    // header's own save writes it).
    EXPECT_DOUBLE_EQ(unitario, 176);
}

// The refresh is a step of the save: a failure there stores nothing and says the invoice was not
// imported, never "Erro ao importar nota" after a stored invoice.
TEST(XmlImportSaveV1Telas, AFailedAverageCostRefreshOfTheCurrentNfe310ScreenStoresNothing) {
    struct ItemQueFalha : invoices::TF_Nota_Entrada_Detalhe_Item_Novo {
        using invoices::TF_Nota_Entrada_Detalhe_Item_Novo::TF_Nota_Entrada_Detalhe_Item_Novo;
        void Valor_Unitario() override { throw std::runtime_error("valor unitário recusado"); }
    };
    invoices::InstalaFabricaFormularioItem([](invoices::CabecalhoItemEntrada& cabecalho) {
        return std::unique_ptr<invoices::FormularioItemEntrada>(ui::createForm<ItemQueFalha>(nullptr, cabecalho));
    });
    struct Devolve {
        ~Devolve() { invoices::InstalaFabricaFormularioItem({}); }
    } devolve;
    CenarioAtual c;
    auto f = c.pronta(Perfil::V2N);
    f->CodigoEmpresa = 1;
    f->RxMemoryData->Edit();
    f->RxMemoryData->FieldByName("AliquotaIcms").SetAsFloat(12);
    f->RxMemoryData->FieldByName("ValorIcms").SetAsFloat(24);
    f->RxMemoryData->Post();
    CenarioGravacao::titulo(*f, 200);
    EXPECT_EQ(CenarioGravacao::grava(*f), "Importação não realizada!\r\rvalor unitário recusado");
    ASSERT_TRUE(f->geraCustoMedio);
    EXPECT_EQ(c.notas(), 0);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR").asInt(), 0);
    EXPECT_FALSE(c.s().inTransaction());
    EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());
}

// The supplier's NF-e in two instalments read into the current NF-e 4.00 screen; the clerk puts both
// titles on supplier 8, whose entity is inactive.
TEST(XmlImportSaveV1Telas, TheCurrentNfe400ScreenRaisesAnInactiveTitleSupplierAndStoresNothing) {
    CenarioItens c;
    database::FixtureImportacao(c.fx).fornecedor(8, "TRANSPORTES PARADOS", "12333444000155", "GO", false);
    auto f = c.abre(Perfil::V3N, xmlimport_teste::nfe({xmlimport_teste::item(10, "200.00")}, kCnpjFornecedor,
                                                     {{"001", "2025-12-20", "100.00"}, {"002", "2025-12-27", "100.00"}}));
    ASSERT_EQ(f->RxMTitulos->RecordCount(), 2);
    for (int n : {1, 2}) ui::user::editCell(*f, "cxGrid2", n, "Fornecedor", "8");
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    // Titles of another supplier than the note's are confirmed first.
    c.agente.expectMessage(ui::mtConfirmation,
                           "O Fornecedor informado no Título a Pagar é diferente do Fornecedor da Nota de Entrada.\r"
                           "Deseja realmente importar a nota, sendo o fornecedor do título diferente do fornecedor da nota?",
                           {ui::mrYes, ui::mrNo}, ui::mrYes);
    const std::optional<std::string> r = CenarioGravacao::grava(*f);
    EXPECT_EQ(r, std::string("Erro ao importar nota 123 -  - Atenção! Esse Fornecedor encontra-se inativado no Sistema. "
                             "Verificar o Cadastro de Entidades! "));
    EXPECT_EQ(c.notas(), 0);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR").asInt(), 0);
    EXPECT_TRUE(c.agente.done());
}

// No clerk brings a folder CT-e to the current screens (their list never opens its acquisition
// dialog); the dialog is opened here as the first generation's list opens its own.
TEST(XmlImportSaveV1Telas, TheCurrentNfe400ScreenLeavesACteTakenFromAFolderWhereItWas) {
    CenarioGravacao c;
    CenarioGravacao::conclusao();
    PastaCTe p(c, "3.00", PastaCTe::frete("3.00"));
    p.catalogo();
    const bool mostrou = p.importa(GeracaoDialogo::Novo, "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", [&](TF_Mapeamento& t) {
        PastaCTe::mapeiaFrete(t);
        c.agente.expectMessage(ui::mtInformation, "Documento 123 - Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk,
                               "Informação");
        const std::optional<std::string> r = CenarioGravacao::grava(t);
        EXPECT_TRUE(!r || *r == "abort") << *r;
    });
    EXPECT_TRUE(mostrou);
    EXPECT_EQ(c.notas(), 1);
    EXPECT_TRUE(p.naOrigem()) << "only the NF-e 3.10 screen's save of the current generation moves it";
    EXPECT_FALSE(p.naCopia());
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

}  // namespace

namespace {

// The first-generation NF-e 4.00 screen gives a folder CT-e's billing group one title for the fat
// and one for each dup after it, the dup ones without a value for the clerk to type; a save with
// one of them still empty converts its value, stops on the conversion error and stores nothing,
// the file staying where it was. Once the clerk deletes it the save goes through with the fat's
// title and moves the file.
TEST(XmlImportSaveV1Telas, AFolderCteTitleLeftWithoutAValueStopsTheFirstNfe400SaveUntilTheClerkDeletesIt) {
    CenarioGravacao c;
    xmlimport::RegistraArea();  // the area whole, its document load with it, as the module composes it
    c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 123}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
    c.fx.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", 2353}, {"NOME", "FRETE DE FORA"},
                                             {"TIPO_NATUREZA", "FE"}, {"OPERACAO", "E"}});
    c.fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "090"}, {"CODIGO_TIPO_TRIBUTACAO", 3}});
    c.fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", {{"CODIGO_SITUACAO_IPI", "03"}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 2}});
    c.fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS", {{"CODIGO_SITUACAO_PIS_COFINS", "98"}, {"OPERACAO", "E"},
                                                         {"CODIGO_TIPO_TRIBUTACAO", 2}});
    CTeTeste d;
    d.rem = kCnpjEmpresa;  // the company pays the freight
    d.nCT = "123";
    d.vTPrest = "200.00";
    d.fat = true;
    d.vOrig = "200.00";
    d.dups = {{"001", "2024-04-04", "200.00"}};
    const std::string x = d.xml();
    PastaCTe p(c, "3.00", x);
    const bool mostrou = p.importa(GeracaoDialogo::PrimeiraGeracao, "TF_Nota_Entrada_DE_PARA_Produtos_V3", [&](TF_Mapeamento& t) {
        ui::user::type(t, "edt_Data", "05/03/2024");
        ui::user::type(t, "edt_CategoriaEntrada", "3");
        ui::user::key(t, "Tab");
        ui::user::editCell(t, "cxGrid1", 1, "ProdutoPara", "123");
        ui::user::editCell(t, "cxGrid1", 1, "CfopPara", "2353");
        ui::user::editCell(t, "cxGrid1", 1, "IcmsPara", "090");
        ui::user::editCell(t, "cxGrid1", 1, "IpiPara", "03");
        ui::user::editCell(t, "cxGrid1", 1, "CofinsPara", "98");
        ui::user::editCell(t, "cxGrid1", 1, "CodigoAlmoxarifado", "1");
        data::MemTable& titulos = *t.RxMTitulos;
        ASSERT_EQ(titulos.RecordCount(), 2);
        titulos.First();
        EXPECT_DOUBLE_EQ(titulos.FieldByName("Valor").AsFloat(), 200);
        titulos.Next();
        EXPECT_TRUE(titulos.FieldByName("Valor").IsNull());

        const std::optional<std::string> r = CenarioGravacao::grava(t);
        ASSERT_TRUE(r.has_value());
        EXPECT_NE(r->find("'' não é um valor numérico válido"), std::string::npos) << *r;
        EXPECT_EQ(c.notas(), 0);
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR").asInt(), 0);
        EXPECT_FALSE(c.s().inTransaction());
        EXPECT_TRUE(p.naOrigem());

        ui::user::pick(t, "cxGrid2", 2);
        ui::user::press(t, "sbExcluirTitulo");
        ASSERT_EQ(titulos.RecordCount(), 1);
        c.agente.expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk, "Informação");
        EXPECT_EQ(CenarioGravacao::grava(t), std::nullopt);
    });
    EXPECT_TRUE(mostrou);
    EXPECT_EQ(c.notas(), 1);
    EXPECT_DOUBLE_EQ(c.s().scalar("SELECT SUM(VALOR) FROM KORVA_FIN.TITULO_PAGAR").asDouble(), 200);
    EXPECT_FALSE(p.naOrigem());
    EXPECT_TRUE(p.naCopia());
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

}  // namespace
