// What the saves do around the screens, each document taken through an acquisition dialog and the
// forms the areas register (the current NF-e 3.10 screen's through the current dialog, which no list
// opens): the first-generation NF-e 4.00 screen's direct application and
// stock-room permission, the average-cost refresh through the first-generation list, header and item
// form, the current NF-e 3.10 screen's completion and refresh, the current NF-e 4.00 screen's refusal
// of an inactive issuer and its CT-e taken from a folder, and the first-generation NF-e 4.00 screen's
// folder CT-e with a billing title still without a value.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CenarioGravacao.h"
#include "CenarioItens.h"
#include "CenarioPastaCTe.h"
#include "DocumentosTeste.h"
#include "invoices/first_generation/CabecalhoNotaEntradaDetalhe.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/RegistroArea.h"
#include "invoices/header/SubformulariosCabecalho.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Actions.h"
#include "shell/RegistroTelas.h"
#include "shell/ValorBanco.h"
#include "tests/invoices/AreaNotasRetirada.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/material/Material.h"

using namespace xmlimport_teste;
namespace save = xmlimport::save;
namespace material = xmlimport::material;

namespace {

// The supplier's NF-e `xml` taken as the clerk takes it on the first generation's list (`lista`, else
// one opened for this import): "Importa XML" for the list's company, the key typed in the acquisition
// dialog (the document server answers with the document), "Importar"; on the screen of class `classe`
// the dialog shows he types the entry date and category 3 and leaves it, and `turno` is the rest of
// his turn there.
void ImportaPelaLista(CenarioItens& c, invoices::TF_Nota_Entrada* lista, const std::string& xml, const std::string& classe,
                      const std::function<void(TF_Mapeamento&)>& turno) {
    if (!c.documentos) c.documentos = std::make_unique<ServidorDocumentos>(c.s());
    c.documentos->servidor.reply("GET", "/ManagerAPIWeb/nfe/xml", {200, xml});
    bool mostrou = false;
    c.agente.expectForm("TF_Dados_XML", [&](ui::Form& d) {
        ui::user::type(d, "edt_ChaveAcesso", xml.substr(xml.find("Id=\"NFe") + 7, 44));
        c.agente.expectMessage(ui::mtInformation,
                               "Por favor, informe a data de entrada e a categoria de entrada da nota para que os "
                               "itens sejam exibidos!",
                               {ui::mrOk}, ui::mrOk);
        c.agente.expectForm(classe, [&](ui::Form& form) {
            mostrou = true;
            auto& t = dynamic_cast<TF_Mapeamento&>(form);
            CenarioPedidos::cabecalho(t);
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            turno(t);
            if (form.Visible()) form.Close();
        });
        ui::user::press(d, "B_Importa");
        if (d.Visible()) d.Close();
    });
    if (lista) {
        ui::user::press(*lista, "btnImportaXML");
    } else {
        c.s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = NULL");
        ui::Freed<invoices::TF_Nota_Entrada> aberta(invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr));
        aberta->Show();
        ui::user::press(*aberta, "btnImportaXML");
        aberta.reset();
        invoices::F_Nota_Entrada = nullptr;
    }
    EXPECT_TRUE(mostrou) << classe << " " << testing::PrintToString(c.erros) << " " << testing::PrintToString(c.agente.failures());
}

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
    }
    void abreV3(bool comOrdem, const std::function<void(TF_Mapeamento&)>& turno) {
        ItemTeste i = xmlimport_teste::item(99, "100.00");
        if (comOrdem) i.xPed = "2025/17";
        ImportaPelaLista(*this, nullptr, xmlimport_teste::nfe({i}, kCnpjFornecedor, {{"001", "2025-12-20", "100.00"}}),
                         "TF_Nota_Entrada_DE_PARA_Produtos_V3", [&](TF_Mapeamento& t) {
                             EXPECT_EQ(coluna(t, "ProdutoPara"), std::vector<std::string>{""});
                             turno(t);
                         });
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
        c.abreV3(false, [&](TF_Mapeamento& t) {
            data::MemTable& d = *t.RxMemoryData;
            {
                SCOPED_TRACE("validated: the register's flag and the distribution box");
                CenarioItens::mapeia(t, 1, {{"ProdutoPara", "50"}});
                EXPECT_EQ(d.FieldByName("AplicacaoDireta").AsInteger(), 1);
                ASSERT_NE(t.GBDistribuicao, nullptr);
                EXPECT_TRUE(t.GBDistribuicao->Visible());
                CenarioItens::mapeia(t, 1, {{"ProdutoPara", "60"}});
                EXPECT_EQ(d.FieldByName("AplicacaoDireta").AsInteger(), 0);
                EXPECT_FALSE(t.GBDistribuicao->Visible());
            }
            SCOPED_TRACE("looked up without listed orders: the register's 0 stays");
            c.escolhe60(t);
            EXPECT_EQ(d.FieldByName("AplicacaoDireta").AsInteger(), 0);
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        });
    }
    {
        SCOPED_TRACE("looked up with the order listed: requested for direct application, so direct");
        CenarioAplicacao c;
        c.abreV3(true, [&](TF_Mapeamento& t) {
            ASSERT_EQ(t.RxMemoryOrdemCompra->RecordCount(), 1) << "the item's order";
            c.escolhe60(t);
            data::MemTable& d = *t.RxMemoryData;
            EXPECT_EQ(d.FieldByName("ProdutoPara").AsString(), "60");
            EXPECT_EQ(d.FieldByName("AplicacaoDireta").AsInteger(), 1);
            EXPECT_TRUE(t.GBDistribuicao->Visible());
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        });
    }
}

// The supplier's NF-e read into the first-generation NF-e 4.00 screen; the clerk maps its row to
// material 1250 and puts it in stock room 3, which does not hold it.
TEST(XmlImportSaveV1Telas, AStockRoomTheMaterialMayNotBeKeptInStopsTheSaveWithNothingStored) {
    CenarioItens c;
    database::FixtureImportacao(c.fx).material(1250, "BROCA", "UN");
    c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 1250}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
    c.fx.row("KORVA_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", 3}, {"NOME", "LATERAL"}, {"CODIGO_EMPRESA", 1}});
    const std::string xml =
        xmlimport_teste::nfe({xmlimport_teste::item(10, "200.00")}, kCnpjFornecedor, {{"001", "2025-12-20", "200.00"}});
    ImportaPelaLista(c, nullptr, xml, "TF_Nota_Entrada_DE_PARA_Produtos_V3", [&](TF_Mapeamento& f) {
        CenarioItens::mapeia(f, 1, {{"ProdutoPara", "1250"}, {"CodigoAlmoxarifado", "3"}});
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        c.agente.expectMessage(ui::mtInformation,
                               "ATENÇÃO: O almoxarifado 3 não está permitido para o material/produto 1250!\r\n"
                               "Verifique no Cadastro de Materiais, aba Estoque, os almoxarifados permitidos.",
                               {ui::mrOk}, ui::mrOk);
        EXPECT_EQ(CenarioGravacao::grava(f), std::string("abort"));
    });
    EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());
    EXPECT_EQ(c.notas(), 0);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA").asInt(), 0);
    EXPECT_FALSE(c.s().inTransaction());
}

// ---- average cost through the first-generation forms --------------------------------------------

// The invoices area registered as the module's load registers it (both generations' lists, headers,
// item forms and sub-forms), taken back when it goes, for the next scene.
struct AreaDasNotas {
    AreaDasNotas() { invoices::RegistraArea(); }
    ~AreaDasNotas() {
        invoices_teste::RetiraAreaNotas();
    }
    AreaDasNotas(const AreaDasNotas&) = delete;
    AreaDasNotas& operator=(const AreaDasNotas&) = delete;
};

// The supplier's NF-e 3.10 number 123 of one unit of product P10 (learned as material 10) worth
// 200.00, its ICMS at 12 % (24.00), no instalments; the note's totals are the item's.
std::string nfe310DeUmItem() {
    ItemTeste i = xmlimport_teste::item(10, "200.00");
    i.icms = icms00("200.00", "12.00", "24.00");
    std::string xml = xmlimport_teste::nfe({i});
    const std::size_t a = xml.find("<ICMSTot>"), b = xml.find("</ICMSTot>");
    xml.replace(a, b - a, "<ICMSTot><vProd>200.00</vProd><vNF>200.00</vNF>");
    for (std::size_t k; (k = xml.find("versao=\"4.00\"")) != std::string::npos;) xml.replace(k + 8, 4, "3.10");
    return xml;
}

// The first-generation list open on the company, the area registered as the module's load registers
// it (the list's real header and item form), taken back when the scene goes.
struct CenarioCustoMedio : CenarioItens {
    CenarioCustoMedio() {
        s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
        fx.row("KORVA.EMPRESA_USUARIO", {{"USUARIO", s().user()}, {"CODIGO_EMPRESA", 1}});
        primeira = invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr);
        primeira->Show();
    }
    ~CenarioCustoMedio() {
        if (primeira) primeira->Free();
        invoices::F_Nota_Entrada = nullptr;
    }
    // The document taken as the clerk takes it: the list's "Importa XML", the key typed in the
    // acquisition dialog (the document server answers), "Importar"; on the first-generation NF-e 3.10
    // screen he types the entry date and category 3, which maps the row, types the ICMS code `icms`,
    // IPI 049 and PIS/COFINS 70 over the learned ones, and saves.
    void importaESalva(const std::string& icms) {
        ImportaPelaLista(*this, primeira, nfe310DeUmItem(), "TF_Nota_Entrada_DE_PARA_Produtos_V2", [&](TF_Mapeamento& t) {
            EXPECT_EQ(coluna(t, "ProdutoPara"), std::vector<std::string>{"10"});
            mapeia(t, 1, {{"IcmsPara", icms}, {"IpiPara", "049"}, {"CofinsPara", "70"}});
            EXPECT_TRUE(erros.empty()) << testing::PrintToString(erros);
            agente.expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk, "Informação");
            EXPECT_EQ(CenarioGravacao::grava(t), std::nullopt);
            custoMedio = t.geraCustoMedio;
        });
    }
    db::Value parametro(const char* nome) { return shell::paraValor(primeira->Q_Nota_Entrada.ParamByName(nome).Value()); }
    AreaDasNotas area;
    invoices::TF_Nota_Entrada* primeira = nullptr;
    bool custoMedio = false;
};

TEST(XmlImportSaveV1Telas, WithACreditTheFirstGenerationFormsRecomputeEachItemOnTheSavedInvoice) {
    CenarioCustoMedio c;
    const db::Value chaveAntes = c.parametro("CHAVE"), empresaAntes = c.parametro("CODIGO_EMPRESA");
    // The unit value the save wrote (200.00) is replaced by the one the item form computes: the item's
    // cost without the credited ICMS of 24.00.
    c.importaESalva("000");
    EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());
    ASSERT_TRUE(c.custoMedio);
    EXPECT_DOUBLE_EQ(c.s().scalar("SELECT VALOR_UNITARIO FROM KORVA_MAT.ITEM_ENTRADA").asDouble(), 176);
    // The list is back on its own selection, standing on the saved invoice when it shows it.
    EXPECT_EQ(c.parametro("CHAVE").asDouble(), chaveAntes.asDouble());
    EXPECT_EQ(c.parametro("CODIGO_EMPRESA").asDouble(), empresaAntes.asDouble());
    EXPECT_FALSE(c.s().inTransaction());
}

// The supplier-XML screens use the first generation's item form without showing it: the average cost
// its refresh writes is the one the form shows the clerk, who opens the saved invoice from the list, its
// item with "Modifica" and passes "Outras Despesas", whose exit works the average cost out again.
TEST(XmlImportSaveV1Telas, TheHiddenFirstGenerationItemFormWritesTheAverageCostItShows) {
    CenarioCustoMedio c;
    c.importaESalva("000");
    ASSERT_TRUE(c.custoMedio);
    const double nota = c.s().scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA").asDouble();
    const double gravado = c.s().scalar("SELECT VALOR_UNITARIO FROM KORVA_MAT.ITEM_ENTRADA").asDouble();
    EXPECT_DOUBLE_EQ(gravado, 176);
    // Every status on the list, from a start far back.
    invoices::TF_Nota_Entrada& lista = *c.primeira;
    for (ui::CheckBox* b : {lista.CkbAbertas, lista.CkbAdvertencia, lista.CkbDivergentes, lista.CkbCanceladas, lista.CkbDenegadas,
                            lista.CkbFechadas})
        if (!b->Checked()) ui::user::press(lista, b->Name());
    ui::user::type(lista, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{kHoje - 400}));
    ui::user::press(lista, "b_executa");
    ASSERT_TRUE(lista.Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(nota)));
    double mostrado = -1;
    c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form& tela) {
        auto& cab = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe&>(tela);
        ui::user::tab(cab, "TabSheetDados");
        ui::user::tab(cab, "TabSheetItens");
        ui::user::pick(cab, "DBGrid3", 1);
        c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& item) {
            EXPECT_TRUE(teste_digitacao::passa(item, "DBEdit9"));
            mostrado = cab.Q_Item_Entrada.FieldByName("VALOR_UNITARIO").AsFloat();
            c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                   {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(item, "B_Sair");
        });
        ui::user::press(cab, "b_modifica_item");
        ui::user::press(cab, "B_Sair");
    });
    ui::user::press(lista, "B_Altera");
    EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());
    EXPECT_DOUBLE_EQ(mostrado, gravado);
}

TEST(XmlImportSaveV1Telas, WithoutACreditOrWithoutTheFormsTheAverageCostIsLeftAlone) {
    {
        SCOPED_TRACE("no credit");
        CenarioCustoMedio c;
        c.importaESalva("040");
        EXPECT_FALSE(c.custoMedio);
        EXPECT_DOUBLE_EQ(c.s().scalar("SELECT VALOR_UNITARIO FROM KORVA_MAT.ITEM_ENTRADA").asDouble(), 200);
    }
    {
        // No road opens a first-generation screen without its list (its acquisition dialog is the
        // list's): the screen is prepared here as its list's dialog leaves it.
        SCOPED_TRACE("no first-generation list");
        CenarioGravacao c;
        c.fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"CODIGO_TIPO_TRIBUTACAO", 1},
                                                   {"SUBSTITUICAO_TRIBUTARIA", 0}});
        c.fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
                 {{"CODIGO_SITUACAO_PIS_COFINS", "70"}, {"CODIGO_TIPO_TRIBUTACAO", 2}, {"TRIBUTADO_ALIQUOTA_ZERO", 0}});
        auto f = c.pronta(Perfil::V2);
        f->RxMemoryData->Edit();
        f->RxMemoryData->FieldByName("CofinsPara").SetAsString("70");
        f->RxMemoryData->FieldByName("AliquotaIcms").SetAsFloat(12);
        f->RxMemoryData->FieldByName("ValorIcms").SetAsFloat(24);
        f->RxMemoryData->Post();
        c.agente.expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk, "Informação");
        ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        EXPECT_TRUE(f->geraCustoMedio);
        EXPECT_DOUBLE_EQ(c.s().scalar("SELECT VALOR_UNITARIO FROM KORVA_MAT.ITEM_ENTRADA").asDouble(), 200);
    }
}

// ---- the current screens ---------------------------------------------------------------------

// The current invoice list open for a clerk who works at company 1, the area registered as the
// module's load registers it (the list opens its real header, which opens its real item form), taken
// back when the scene goes; the test scripts the save's completion itself.
struct CenarioAtual : CenarioItens {
    CenarioAtual() {
        conclusao();
        fx.row("KORVA.EMPRESA_USUARIO", {{"USUARIO", s().user()}, {"CODIGO_EMPRESA", 1}});
        s().execute("UPDATE KORVA_MAT.ESTOQUE SET ATIVO = '1'");
        lista = ui::createForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
        invoices::F_Nota_Entrada_Novo = lista;
        lista->Show();
    }
    ~CenarioAtual() {
        if (lista) lista->Free();
        lista = nullptr;
        invoices::F_Nota_Entrada_Novo = nullptr;
    }
    invoices::TF_Nota_Entrada_Detalhe_Novo& cabecalho() {
        return dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Novo&>(lista->Cabecalho());
    }
    // The supplier's NF-e 3.10 number 123 of one unit of product P10 (learned as material 10) worth
    // 200.00, its ICMS at 12 % (24.00, which credits it) and one instalment of 200.00, taken through
    // the current generation's acquisition dialog into the current NF-e 3.10 screen: the clerk types
    // the entry date and category 3, which maps the row, and `turno` is the rest of his turn there.
    // No routine of the current list opens that dialog: it is opened as the first generation's list
    // opens its own.
    void importa310(const std::function<void(TF_Mapeamento&)>& turno) {
        ItemTeste i = xmlimport_teste::item(10, "200.00");
        i.icms = icms00("200.00", "12.00", "24.00");
        // The note's totals are the item's: no freight, discount, other expenses, IPI or ST of its own.
        std::string xml = xmlimport_teste::nfe({i}, kCnpjFornecedor, {{"001", "2025-12-20", "200.00"}});
        const std::size_t a = xml.find("<ICMSTot>"), b = xml.find("</ICMSTot>");
        xml.replace(a, b - a, "<ICMSTot><vProd>200.00</vProd><vNF>200.00</vNF>");
        abreNoDialogo(Perfil::V2N, xml, [&](TF_Mapeamento& f) {
            EXPECT_EQ(coluna(f, "ProdutoPara"), std::vector<std::string>{"10"});
            EXPECT_EQ(f.RxMTitulos->RecordCount(), 1);
            turno(f);
        });
    }

    AreaDasNotas area;
};

// The clerk as the test scripts him, who also notes what he sees when a box of that text comes up.
class Observador : public ui::UserAgent {
public:
    Observador(std::string texto, std::function<void()> nota)
        : texto_(std::move(texto)), nota_(std::move(nota)), roteiro_(ui::installedAgent()) {
        ui::setAgent(this);
    }
    ~Observador() override { ui::setAgent(roteiro_); }
    Observador(const Observador&) = delete;
    Observador& operator=(const Observador&) = delete;

    int message(const ui::MessageRequest& r) override {
        if (r.text == texto_) nota_();
        return roteiro_->message(r);
    }
    std::optional<std::string> input(const ui::InputRequest& r) override { return roteiro_->input(r); }
    std::optional<ui::FileAnswer> file(const ui::FileRequest& r) override { return roteiro_->file(r); }
    std::optional<std::string> printer(const ui::PrinterRequest& r) override { return roteiro_->printer(r); }
    bool modalTurn(ui::Form& form) override { return roteiro_->modalTurn(form); }
    void formShown(ui::Form& form) override { roteiro_->formShown(form); }

private:
    std::string texto_;
    std::function<void()> nota_;
    ui::UserAgent* roteiro_;
};

TEST(XmlImportSaveV1Telas, TheCurrentNfe310ScreenReopensTheListAndHeaderOnTheNoteThenTellsTheUserAndOpensIt) {
    CenarioAtual c;
    auto& cab = c.cabecalho();
    const std::string sucesso = "Documento 123 - Dados Importados com sucesso.";
    // When he is told of the note, the header already shows its party: the supplier, as category 3 is
    // no return, switched while the import flag was up.
    std::vector<std::string> naCaixa;
    Observador observa(sucesso, [&] {
        naCaixa.push_back(cab.RotuloFornecedorCliente() + " " + cab.edtCodigoFornecedor->DataField() +
                          (invoices::ModoImportacaoXML() ? " xml" : ""));
    });
    double aberta = 0, sequencial = 0;
    c.importa310([&](TF_Mapeamento& f) {
        c.agente.expectMessage(ui::mtInformation, sucesso, {ui::mrOk}, ui::mrOk, "Informação");
        c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [&](ui::Form& form) {
            aberta = c.lista->Q_Nota_Entrada.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
            EXPECT_EQ(&form, &cab);
            if (cab.Registro().State() != data::DataSetState::Browse) cab.Registro().Cancel();
            if (cab.Registro().UpdatesPending()) cab.Registro().CancelUpdates();
            if (cab.Q_Item_Entrada().UpdatesPending()) cab.Q_Item_Entrada().CancelUpdates();
            form.Close();
        });
        const std::optional<std::string> r = CenarioGravacao::grava(f);
        EXPECT_TRUE(!r || *r == "abort") << *r;
        sequencial = f.SequencialNotaEntrada;
    });
    EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());
    const double nota = c.coluna("SEQUENCIAL_NOTA_ENTRADA").asDouble();
    EXPECT_EQ(sequencial, nota);
    // The header: its items on the note, no occurrence report asked, told of the note, the party
    // switched by the category's DEVOLUCAO while the import flag was up; then opened by the list.
    EXPECT_EQ(cab.SequenceNotaEntradaImportacao, nota);
    EXPECT_EQ(cab.solicita_boletim_ocorrencia(), 0);
    EXPECT_EQ(naCaixa, std::vector<std::string>{"Fornecedor CODIGO_FORNECEDOR xml"});
    EXPECT_EQ(cab.Q_Item_Entrada().ParamByName("SEQUENCIAL_NOTA_ENTRADA").Value().AsFloat(), nota);
    EXPECT_EQ(aberta, nota);
    EXPECT_FALSE(invoices::ModoImportacaoXML()) << "the list's Altera lowers it";
    EXPECT_FALSE(c.s().inTransaction());
}

TEST(XmlImportSaveV1Telas, TheCurrentNfe310ScreenRecomputesTheItemsOfTheSavedNoteForItsHeader) {
    CenarioAtual c;
    double unitario = -1;
    bool custoMedio = false;
    c.importa310([&](TF_Mapeamento& f) {
        c.agente.expectMessage(ui::mtInformation, "Documento 123 - Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk,
                               "Informação");
        c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [&](ui::Form& form) {
            auto& cab = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Novo&>(form);
            data::Query& itens = cab.Q_Item_Entrada();
            if (itens.Active() && !itens.IsEmpty()) unitario = itens.FieldByName("VALOR_UNITARIO").AsFloat();
            if (cab.Registro().State() != data::DataSetState::Browse) cab.Registro().Cancel();
            if (cab.Registro().UpdatesPending()) cab.Registro().CancelUpdates();
            if (itens.UpdatesPending()) itens.CancelUpdates();
            form.Close();
        });
        const std::optional<std::string> r = CenarioGravacao::grava(f);
        EXPECT_TRUE(!r || *r == "abort") << *r;
        custoMedio = f.geraCustoMedio;
    });
    EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures().front());
    ASSERT_TRUE(custoMedio);
    // The header the list opens holds the item recomputed without the credited ICMS (cached until the
    // header's own save writes it).
    EXPECT_DOUBLE_EQ(unitario, 176);
}

// The refresh is a step of the save: a failure there stores nothing and says the invoice was not
// imported, never "Erro ao importar nota" after a stored invoice. Here stock room 1 is switched off
// for material 10 in the materials' register: the header's item check refuses it as the refresh posts
// the item, its own box first, then the save's report of an aborted operation.
TEST(XmlImportSaveV1Telas, AFailedAverageCostRefreshOfTheCurrentNfe310ScreenStoresNothing) {
    CenarioAtual c;
    c.s().execute("UPDATE KORVA_MAT.ESTOQUE SET ATIVO = '0' WHERE CODIGO_MATERIAL = 10");
    bool custoMedio = false;
    c.importa310([&](TF_Mapeamento& f) {
        c.agente.expectMessage(ui::mtError,
                               "Operação não permitida! Almoxarifado 1 desativado para o Material 10! Verifique o cadastro "
                               "de Materiais!",
                               {ui::mrOk}, ui::mrOk);
        EXPECT_EQ(CenarioGravacao::grava(f), "Importação não realizada!\r\rOperation aborted");
        custoMedio = f.geraCustoMedio;
    });
    ASSERT_TRUE(custoMedio);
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
    // No routine of the current list opens the current acquisition dialog: it is opened as the first
    // generation's list opens its own.
    c.abreNoDialogo(Perfil::V3N, xmlimport_teste::nfe({xmlimport_teste::item(10, "200.00")}, kCnpjFornecedor,
                                                     {{"001", "2025-12-20", "100.00"}, {"002", "2025-12-27", "100.00"}}),
                    [&](TF_Mapeamento& f) {
                        ASSERT_EQ(f.RxMTitulos->RecordCount(), 2);
                        for (int n : {1, 2}) ui::user::editCell(f, "cxGrid2", n, "Fornecedor", "8");
                        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
                        // Titles of another supplier than the note's are confirmed first.
                        c.agente.expectMessage(ui::mtConfirmation,
                                               "O Fornecedor informado no Título a Pagar é diferente do Fornecedor da Nota "
                                               "de Entrada.\r"
                                               "Deseja realmente importar a nota, sendo o fornecedor do título diferente do "
                                               "fornecedor da nota?",
                                               {ui::mrYes, ui::mrNo}, ui::mrYes);
                        const std::optional<std::string> r = CenarioGravacao::grava(f);
                        EXPECT_EQ(r, std::string("Erro ao importar nota 123 -  - Atenção! Esse Fornecedor encontra-se "
                                                 "inativado no Sistema. Verificar o Cadastro de Entidades! "));
                    });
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

// The first-generation screens (NF-e 4.00 and NF-e 3.10) give a folder CT-e's billing group one title
// for the fat and one for each dup after it, the dup ones without a value for the clerk to type; a
// save with one of them still empty converts the grid's text, stops on the conversion error and
// stores nothing, the file staying where it was. Once the clerk deletes it the save goes through with
// the fat's title and moves the file.
TEST(XmlImportSaveV1Telas, AFolderCteTitleLeftWithoutAValueStopsTheFirstGenerationSaveUntilTheClerkDeletesIt) {
    for (const auto& [versao, classe] : {std::pair<const char*, const char*>{"3.00", "TF_Nota_Entrada_DE_PARA_Produtos_V3"},
                                         {"2.00", "TF_Nota_Entrada_DE_PARA_Produtos_V2"}}) {
        SCOPED_TRACE(classe);
        CenarioGravacao c;
        // The freight's states, by which the NF-e 3.10 screen checks a CT-e's CFOP: from MT to GO.
        c.fx.row("KORVA_FIN.CIDADE", {{"ID_CIDADE", 901}, {"UF", "MT"}, {"CODIGO", 5103403}});
        c.fx.row("KORVA_FIN.CIDADE", {{"ID_CIDADE", 902}, {"UF", "GO"}, {"CODIGO", 5208707}});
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
        std::string x = d.xml();
        // The document at the layout of the screen.
        for (std::size_t i = 0; (i = x.find("versao=\"3.00\"", i)) != std::string::npos; i += 14) x.replace(i + 8, 4, versao);
        PastaCTe p(c, versao, x);
        const bool mostrou = p.importa(GeracaoDialogo::PrimeiraGeracao, classe, [&](TF_Mapeamento& t) {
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
            EXPECT_NE(r->find("'' não é um valor numérico válido para o campo 'Valor'"), std::string::npos) << *r;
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
}

}  // namespace
