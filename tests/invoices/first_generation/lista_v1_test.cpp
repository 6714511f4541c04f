// The first-generation list: the switch to the unified screens, the search by company, entry period
// and status, the row colours and the neighbours it hands the record to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tests/invoices/CenarioNotaEntrada.h"
#include "tests/invoices/ImportacaoRegistrada.h"
#include "database/routines/PkgNotaEntrada.h"
#include "database/demo/DemoData.h"
#include "edoc/manager/U_eDoc.h"
#include "invoices/list/ServicosVizinhos.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Menus.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/FakeDocServer.h"
#include "xmlimport/acquisition/TF_DadosXml.h"

using namespace invoices_teste;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

// The demo invoices on the first-generation list with every status ticked: codes O and L are not
// statuses of these screens, 26 is a customer return and 29 has an origin the list never shows.
const std::vector<std::string> kTodas = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "14", "15", "16", "17",
                                         "18", "19", "20", "21", "22", "23", "24", "25", "27", "28", "30"};

// Ticks or unticks a box as a person does: a click where it is not as wanted.
void caixaListaV1(ui::Form& f, ui::CheckBox* b, bool marcada) {
    if (b->Checked() != marcada) ui::user::press(f, b->Name());
}

std::vector<std::string> ordenados(std::vector<std::string> v) {
    std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
    return v;
}

std::vector<std::string> notas(invoices::TF_Nota_Entrada& f) {
    std::vector<std::string> v;
    auto& q = f.Q_Nota_Entrada;
    for (q.First(); !q.Eof(); q.Next()) v.push_back(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsString());
    return ordenados(v);
}

// The list on the demo data with the unified screens switched off (the demo switches them on).
struct CenarioV1 {
    Cenario c;
    invoices::TF_Nota_Entrada* f = nullptr;
    explicit CenarioV1(const char* unificada = "NULL", ModoCabecalho cabecalho = ModoCabecalho::DoModulo) : c(cabecalho) {
        c.s().execute(std::string("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = ") + unificada);
    }
    ~CenarioV1() {
        if (f) f->Free();
    }
    invoices::TF_Nota_Entrada& abre() {
        f = invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr);
        f->Show();
        return *f;
    }
};

}  // namespace

TEST(InvoicesListaV1, UnifiedScreensSwitchedOnRefuseTheList) {
    CenarioV1 v("1");
    v.c.agente.expectMessage(ui::mtError,
                             "É necessário configurar o sistema para ativar a utilização da tela! Desative o parâmetro \"Ativa "
                             "Nota de Entrada Unificada\" nas Configurações do Sistema!\" ",
                             {mrOk}, mrOk);
    auto& f = v.abre();
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    EXPECT_FALSE(f.vAtivaCadNotaEntrada);
    EXPECT_FALSE(f.Q_Nota_Entrada.Active());
    EXPECT_EQ(f.F_Nota_Entrada_Detalhe, nullptr);
    EXPECT_EQ(database::notaSuprimento(v.c.s()), 0);
    // Its buttons, pressed before it is gone, find neither the import dialog nor the header: nothing happens.
    for (const char* botao : {"btnImportaXML", "B_Novo", "B_Altera", "B_Exclui"}) ui::user::press(f, botao);
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    v.f->Free();
    v.f = nullptr;
    EXPECT_EQ(invoices::F_Nota_Entrada, nullptr);
}

TEST(InvoicesListaV1, AnyOtherValueOpensWithCaptionsPeriodAndParameters) {
    for (const char* valor : {"NULL", "0", "2"}) {
        CenarioV1 v(valor);
        auto& f = v.abre();
        ASSERT_TRUE(f.vAtivaCadNotaEntrada) << valor;
        EXPECT_TRUE(v.c.agente.shown().empty()) << valor;
        EXPECT_EQ(database::notaSuprimento(v.c.s()), 1);
        const double hoje = std::floor(v.c.s().now());
        EXPECT_EQ(*f.DataInicialEd->Date(), hoje - 60);
        EXPECT_EQ(*f.DataFinalEd->Date(), hoje);
        // The database's texts for the codes D, V, I, C, R and F.
        EXPECT_EQ(f.CkbAbertas->Caption(), "Abertas");
        EXPECT_EQ(f.CkbDivergentes->Caption(), "Divergentes");
        EXPECT_EQ(f.CkbDivergentes->Font_.color, ui::clRed);
        EXPECT_EQ(f.CkbFechadas->Font_.color, ui::clBlue);
        EXPECT_EQ(f.vCalculoFaturamento, "1");
        EXPECT_EQ(f.vFluxoEntrada, "NO");
        EXPECT_EQ(f.utiliza_nfe, 1);
        EXPECT_EQ(f.tipo_ambiente, 2);
        EXPECT_EQ(f.tipo_emissor, 1);
        EXPECT_EQ(notas(f), kTodas);
        EXPECT_EQ(f.Q_Nota_Entrada.FieldByName("WP_CHAVE").AsInteger(), 0);
        EXPECT_EQ(f.Q_Nota_Entrada.FieldByName("VALOR_TOTAL").DisplayFormat, "###,###,##0.00");
        ASSERT_GE(f.Combo_Empresa->ItemIndex(), 0);
        f.Q_Empresa.SetRecNo(f.Combo_Empresa->ItemIndex() + 1);
        EXPECT_EQ(f.Q_Empresa.FieldByName("CODIGO_EMPRESA").AsInteger(), database::kDemoCompany);
        EXPECT_FALSE(f.B_Print->Visible());
        EXPECT_FALSE(f.Imprime1->Visible);
        EXPECT_FALSE(f.Permisses1->Visible);
        v.f->Free();
        v.f = nullptr;
        EXPECT_EQ(database::notaSuprimento(v.c.s()), 0);
    }
}

TEST(InvoicesListaV1, SearchByStatusPeriodAndCompany) {
    CenarioV1 v;
    auto& f = v.abre();
    const std::vector<ui::CheckBox*> caixas = {f.CkbAbertas, f.CkbAdvertencia, f.CkbDivergentes, f.CkbCanceladas, f.CkbDenegadas, f.CkbFechadas};
    struct Caso {
        ui::CheckBox* marcada;
        std::vector<std::string> esperadas;
    };
    // A written-off invoice (7, code D) is listed under its own code and under "Fechadas".
    const Caso casos[] = {{f.CkbAbertas, {"1", "2", "3", "4", "23"}},
                          {f.CkbDivergentes, {"5", "6", "7", "28"}},
                          {f.CkbAdvertencia, {"8", "9", "24"}},
                          {f.CkbCanceladas, {"14", "15"}},
                          {f.CkbDenegadas, {"16"}},
                          {f.CkbFechadas, {"7", "17", "18", "19", "20", "21", "22", "25", "27", "30"}}};
    for (const Caso& caso : casos) {
        for (auto* b : caixas) caixaListaV1(f, b, b == caso.marcada);
        ui::user::press(f, "b_executa");
        EXPECT_EQ(notas(f), caso.esperadas) << caso.marcada->Name();
    }
    for (auto* b : caixas) caixaListaV1(f, b, true);

    // The entry period: 1 to 5 days back holds invoices 1 to 5; one moved out of the default range
    // comes back when "Entrada" is unticked, which clears and locks the dates.
    const double hoje = std::floor(v.c.s().now());
    ui::user::type(f, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(hoje - 5)}));
    ui::user::type(f, "DataFinalEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(hoje - 1)}));
    ui::user::press(f, "b_executa");
    EXPECT_EQ(notas(f), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    v.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_ENTRADA = DATA_ENTRADA - 100 WHERE SEQUENCIAL_NOTA_ENTRADA = 3");
    ui::user::press(f, "CheckBox6");  // "Entrada" unticked
    EXPECT_FALSE(f.DataInicialEd->Date().has_value());
    EXPECT_FALSE(f.DataFinalEd->Enabled());
    ASSERT_EQ(f.PopupMenu1->FindShortCut(ui::TextToShortCut("F9")), f.ExecutaConsulta1);
    ui::user::pick(f, "DBGrid1", 1);
    ui::user::key(f, "F9");
    EXPECT_EQ(notas(f), kTodas);
    ui::user::press(f, "CheckBox6");
    EXPECT_EQ(*f.DataInicialEd->Date(), hoje - 60);
    EXPECT_TRUE(f.DataFinalEd->Enabled());
    ui::user::press(f, "b_executa");
    const auto semAntiga = notas(f);
    EXPECT_EQ(std::count(semAntiga.begin(), semAntiga.end(), "3"), 0);
    // One invoice asked by its key shows whatever the dates.
    f.Q_Nota_Entrada.Close();
    f.Q_Nota_Entrada.ParamByName("CHAVE").SetAsFloat(3);
    f.Q_Nota_Entrada.Open();
    EXPECT_EQ(notas(f), std::vector<std::string>{"3"});

    // The company: "<Todas>" lists every allowed company; another company's list is empty; a
    // company the user may not see never shows.
    v.c.s().execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (77, 'OUTRA')");
    v.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_EMPRESA = 77 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    // The list shown again.
    f.Hide();
    f.Show();
    const auto& itens = f.Combo_Empresa->Items;
    const int todas = int(std::find(itens.begin(), itens.end(), "<Todas>") - itens.begin());
    ASSERT_LT(todas, int(itens.size()));
    ui::user::type(f, "Combo_Empresa", "<Todas>");
    std::vector<std::string> esperadas;
    for (const auto& n : kTodas)
        if (n != "1" && n != "3") esperadas.push_back(n);
    EXPECT_EQ(notas(f), esperadas) << "company 77 is not among the user's companies; 3 is out of the period again";
    for (auto& e : v.c.erros) ADD_FAILURE() << e;
}

TEST(InvoicesListaV1, RowColoursFollowTheCode) {
    CenarioV1 v;
    auto& f = v.abre();
    auto& g = *f.DBGrid1;
    ASSERT_EQ(g.Columns.size(), 14u);
    EXPECT_EQ(g.Columns[4].Caption, "Documento");
    EXPECT_EQ(g.Columns[4].Width, 95);
    EXPECT_EQ(g.Columns[13].FieldName, "CRIACAO");
    auto linha = [&](int seq) {
        EXPECT_TRUE(f.Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(seq)));
        return f.Q_Nota_Entrada.RecNo();
    };
    const int divergente = linha(5), baixada = linha(7), aberta = linha(1), fechada = linha(17);
    f.Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(8));
    const int focada = f.Q_Nota_Entrada.RecNo();
    g.Paint();
    EXPECT_EQ(g.CellStyle(divergente, 0).Font.color, ui::clRed);
    EXPECT_EQ(g.CellStyle(baixada, 0).Font.color, ui::clRed) << "a written-off invoice keeps its code's colour";
    EXPECT_EQ(g.CellStyle(aberta, 3).Font.color, ui::clWindowText);
    EXPECT_EQ(g.CellStyle(fechada, 0).Font.color, ui::clBlue);
    EXPECT_EQ(g.CellStyle(focada, 0).Font.color, ui::clOlive) << "without the focus the selected row keeps its colour";
    g.SetFocus();
    g.Paint();
    EXPECT_EQ(g.CellStyle(focada, 0).Font.color, ui::clWhite);
    EXPECT_EQ(g.CellStyle(divergente, 0).Font.color, ui::clRed);
}

// A list made outside the module's load, with no header registered: Novo, Altera and Exclui say so.
TEST(InvoicesListaV1, WithoutTheAreaRegisteredTheButtonsReportTheMissingHeader) {
    CenarioV1 v("NULL", ModoCabecalho::Nenhum);
    auto& f = v.abre();
    for (const char* botao : {"B_Novo", "B_Altera", "B_Exclui"}) {
        v.c.erros.clear();
        ui::user::press(f, botao);
        EXPECT_EQ(v.c.erros, std::vector<std::string>{invoices::kCabecalhoDetalheIndisponivel}) << botao;
    }
    EXPECT_STREQ(invoices::kCabecalhoDetalheIndisponivel,
                 "A tela de cabeçalho da Nota de Entrada (TF_Nota_Entrada_Detalhe) não faz parte desta versão do módulo.");
    EXPECT_EQ(f.Q_Nota_Entrada.State(), data::DataSetState::Browse);
}

TEST(InvoicesListaV1, HeaderEDocAndXmlImport) {
    CenarioV1 v;
    auto& f = v.abre();
    // Novo, Altera and the grid's double click hand the row to the header, which the clerk leaves
    // unchanged; Exclui asks first.
    auto& q = f.Q_Nota_Entrada;
    ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1)));
    struct Abertura {
        const char* botao;
        data::DataSetState estado;
    };
    for (const Abertura& a : {Abertura{"B_Novo", data::DataSetState::Insert}, Abertura{"B_Altera", data::DataSetState::Edit},
                              Abertura{"DBGrid1", data::DataSetState::Edit}}) {
        SCOPED_TRACE(a.botao);
        int aberto = 0;
        v.c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form& h) {
            ++aberto;
            EXPECT_EQ(q.State(), a.estado);
            if (a.estado == data::DataSetState::Edit) {
                EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), 1);
            }
            q.Cancel();
            h.Close();
        });
        if (std::string(a.botao) == "DBGrid1")
            ui::user::doubleClick(f, "DBGrid1", q.RecNo());
        else
            ui::user::press(f, a.botao);
        EXPECT_EQ(aberto, 1);
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
        ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1)));
    }
    v.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, mrNo);
    ui::user::press(f, "B_Exclui");
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    EXPECT_EQ(v.c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt(), 1);
    EXPECT_EQ(f.Q_Nota_Entrada.State(), data::DataSetState::Browse);

    // e-Doc: an invoice without its NF-e is refused; one with it opens the manager for that NF-e.
    ASSERT_TRUE(f.Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(2)));
    for (auto* item : {static_cast<ui::Component*>(f.BtneDoc), static_cast<ui::Component*>(f.eDoc1)}) {
        v.c.agente.expectMessage(ui::mtInformation, "Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!",
                                 {mrOk}, mrOk);
        if (item == f.BtneDoc) {
            ui::user::press(f, "BtneDoc");
        } else {
            ui::user::popup(f, "DBGrid1");
            ui::user::press(f, "eDoc1");
        }
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    }
    v.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_NOTA_FISCAL = 4321 WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
    ui::user::press(f, "b_executa");
    ASSERT_TRUE(f.Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(2)));
    // The document manager is the fiscal-document area's screen, registered as the module registers it;
    // its document server is a loopback peer that answers the manager's opening.
    edoctest::FakeDocServer servidor;
    servidor.handle("GET", "/ManagerAPIWeb/nfe/modo", [](const edoctest::RequisicaoDoc& r) {
        return zvtest::Reply{200, r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? "01/01/2099 00:00:00" : "NORMAL"};
    });
    servidor.reply("GET", "/ManagerAPIWeb/nfe/status", edoctest::FakeDocServer::status("Homologação", "Normal", "xxxx Ativo",
                                                                                        "xxxx Em operação"));
    v.c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_HOST = '127.0.0.1', EDOC_PORTA = :P", {{"P", servidor.port()}});
    v.c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, EMITENTE, SITUACAO, FORMA_EMISSAO,"
                    " TIPO_DOCUMENTO, NUMERO_DOCUMENTO, SERIE, ESPECIE) VALUES (4321, 1, 1, 'A', 1, 0, 1017, 1, 'NFe')");
    v.c.s().execute("INSERT INTO KORVA_NFE.VW_NFE2 (ID_NOTA_FISCAL, VISUALIZAR, CODIGO_EMPRESA, NUMERO_DOCUMENTO)"
                    " VALUES (4321, 1, 1, 1017)");
    edoctest::AreaEdoc areaEdoc;
    int aberto = 0;
    bool abaNFe = false;
    v.c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        auto& m = static_cast<edoc::manager::TF_eDoc&>(tela);
        aberto = int(m.Q_NFe.FieldByName("ID_NOTA_FISCAL").AsInteger());
        abaNFe = m.PageControl1->ActivePage() == m.TabSheetNFe && !m.TabSheetCTe->TabVisible;
        tela.Close();
    });
    ui::user::press(f, "BtneDoc");
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    EXPECT_EQ(aberto, 4321);
    EXPECT_TRUE(abaNFe) << "the manager shows the NF-e tab alone";
    EXPECT_TRUE(servidor.requestCount() > 0) << "the manager's opening asks its server";
    EXPECT_TRUE(f.Q_Nota_Entrada.Active());

    // XML import: "<Todas>" is refused; a company goes to the acquisition dialog.
    const auto& itens = f.Combo_Empresa->Items;
    const int atual = f.Combo_Empresa->ItemIndex();
    ui::user::type(f, "Combo_Empresa", "<Todas>");
    v.c.agente.expectMessage(ui::mtInformation, "Empresa não foi selecionada.", {mrOk}, mrOk);
    ui::user::popup(f, "DBGrid1");
    ui::user::press(f, "ImportaXML1");
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    EXPECT_EQ(v.c.agente.shown().back().caption, "Informação");
    ui::user::type(f, "Combo_Empresa", itens[std::size_t(atual)]);
    v.c.erros.clear();
    ui::user::press(f, "btnImportaXML");
    EXPECT_EQ(v.c.erros, std::vector<std::string>{invoices::kImportacaoXmlIndisponivel});
}

TEST(InvoicesListaV1, RowCarriesTheDocumentTextsAndTitlesSort) {
    CenarioV1 v;
    // Invoice 2 issued by the company itself (EMITENTE 0): the NF-e's status, form and creation;
    // invoice 8 keeps the texts of the invoice's own code.
    v.c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, EMITENTE, SITUACAO, FORMA_EMISSAO,"
                    " USUARIO_CRIACAO, DATA_CRIACAO) VALUES (4321, 1, 0, 'A', 2, 'SCOTT', :D)",
                    {{"D", db::Value::dateTime(46000.6041666667)}});
    v.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_NOTA_FISCAL = 4321 WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
    auto& f = v.abre();
    auto& q = f.Q_Nota_Entrada;
    ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(2)));
    EXPECT_EQ(q.FieldByName("DESC_SITUACAO").AsString(), "AUTORIZADA");
    EXPECT_EQ(q.FieldByName("DESC_FORMA_EMISSAO").AsString(), "CONTINGÊNCIA FS");
    EXPECT_EQ(q.FieldByName("CRIACAO").AsString(), "SCOTT 09/12/2025 14:30");
    EXPECT_EQ(q.FieldByName("DESCRICAO_SITUACAO").AsString(), "ABERTA");
    EXPECT_EQ(q.FieldByName("NOME_CATEGORIA").AsString(), "FRETE SOBRE COMPRAS");
    EXPECT_EQ(q.FieldByName("DESCRICAO_INDICE").AsString(), "REAL");
    ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(8)));
    EXPECT_EQ(q.FieldByName("DESC_SITUACAO").AsString(), "ADVERTÊNCIAS");
    EXPECT_TRUE(q.FieldByName("DESC_FORMA_EMISSAO").IsNull());
    EXPECT_TRUE(q.FieldByName("CRIACAO").IsNull());
    ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(7)));
    EXPECT_EQ(q.FieldByName("DESCRICAO_SITUACAO").AsString(), "FECHADA");
    // A customer's invoice names the customer as sender.
    ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(19)));
    EXPECT_EQ(q.FieldByName("CODIGO_CLIENTE_FORNECEDOR").AsInteger(), 501);
    EXPECT_EQ(q.FieldByName("NOME_CLIENTE_FORNECEDOR").AsString(), "MERCADO BOM PRECO LTDA");

    // A click on a title sorts the list by that column.
    ASSERT_TRUE(ui::user::clickTitle(f, "DBGrid1", "Entrada"));
    std::vector<double> datas;
    for (q.First(); !q.Eof(); q.Next()) datas.push_back(q.FieldByName("DATA_ENTRADA").AsFloat());
    EXPECT_TRUE(std::is_sorted(datas.begin(), datas.end()));
    EXPECT_EQ(datas.size(), kTodas.size());
    for (auto& e : v.c.erros) ADD_FAILURE() << e;
}

TEST(InvoicesListaV1, FormatsMasksAndTheXmlImportOfACompany) {
    CenarioV1 v;
    // An installation abroad numbers its documents with the company's mask.
    v.c.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
    v.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA_PARAMETROS SET MASCARA_NUMERO_DOCUMENTO = '000-000-0000000'");
    auto& f = v.abre();
    auto& q = f.Q_Nota_Entrada;
    EXPECT_EQ(q.FieldByName("NOTA_ENTRADA").DisplayFormat, "000-000-0000000");
    EXPECT_EQ(q.FieldByName("NOTA_ENTRADA").EditMask, "000-000-0000000");
    EXPECT_EQ(q.FieldByName("PESO_BRUTO").DisplayFormat, ",0.00");
    EXPECT_EQ(q.FieldByName("CHAVE_ACESSO_NFE").EditMask, "99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_");
    for (auto [consulta, campo] : {std::pair{&f.Q_BoletimOcorrenciaDev, "VALOR_TOTAL_BO"}, {&f.Q_TitulosAbertos, "VALOR_TOTAL_ABERTO"}}) {
        consulta->SQL().SetText(std::string("SELECT 1234567.5 ") + campo + " FROM DUAL");
        consulta->Open();
        EXPECT_EQ(consulta->FieldByName(campo).DisplayText(), "1.234.567,50") << campo;
    }

    // The import runs on the acquisition dialog the list owns (the XML import area's, registered as the
    // module registers it), for the company of the combo, and the list reopens.
    ImportacaoRegistrada importacao;
    f.Free();
    v.f = nullptr;
    auto& g = v.abre();
    v.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    ASSERT_NE(g.F_Dados_XML, nullptr);
    int mostrado = 0;
    v.c.agente.expectForm("TF_Dados_XML", [&](ui::Form& form) {
        ++mostrado;
        auto& d = dynamic_cast<xmlimport::acquisition::TF_DadosXml&>(form);
        EXPECT_EQ(&form, g.F_Dados_XML->Tela()) << "the list's own dialog";
        EXPECT_EQ(form.Owner(), &g);
        EXPECT_EQ(d.codEmpresa.AsInteger(), database::kDemoCompany);
        EXPECT_EQ(d.RGPTIPO->ItemIndex(), 0) << "it opens on NF-e";
        form.Close();
    });
    ui::user::popup(g, "DBGrid1");
    ui::user::press(g, "ImportaXML1");
    EXPECT_EQ(mostrado, 1);
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    ASSERT_TRUE(g.Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1)));
    EXPECT_EQ(g.Q_Nota_Entrada.FieldByName("SITUACAO").AsString(), "C") << "reopened after the import";
    for (auto& e : v.c.erros) ADD_FAILURE() << e;
}
