// Paper invoices through the layout of each note's category: the selection checks, the printer's paper
// form before the first note, the number confirmation, one job per note with its own data, the stop at
// a category without layout or at a template that is not plain data, printing to a file the user chose;
// the cancellation of printed notes and the panel's buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/dialogs/U_LayoutNotaFiscalDetalhe.h"
#include "edoc/layoutprint/RegistroLayout.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/db/Session.h"
#include "platform/print/PrinterChoice.h"
#include "platform/print/PrinterDevice.h"
#include "platform/print/PrinterSpooler.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "invoices/list/ServicosVizinhos.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/CenarioEdoc.h"

using namespace edoctest;
using edoc::manager::TF_eDoc;

namespace {

const char* const kModelo =
    "ZVREPORT 1\n"
    "report name=\"NF\" pipeline=\"RBpp_ItemNota\" printer=\"Epson LX-300\"\n"
    "page width=680 height=680 left=20 top=20 right=20 bottom=20\n"
    "band kind=title height=80\n"
    "element kind=datatext pipeline=\"RBpp_NotaFiscal\" field=\"RODAPE\" left=0 top=60 width=600\n"
    "element kind=datatext pipeline=\"RBpp_NotaFiscal\" field=\"NUMERO_DOCUMENTO\" left=0 top=0 width=80\n"
    "element kind=datatext pipeline=\"RBpp_NotaFiscal\" field=\"TOTAL_EXTENSO_ESPANHOL\" left=100 top=0 width=500\n"
    "element kind=datatext pipeline=\"RBpp_NotaFiscal\" field=\"TOTAL_EXTENSO_INGLES\" left=100 top=20 width=500\n"
    "element kind=datatext pipeline=\"RBpp_NotaFiscal\" field=\"NOME_MOTORISTA\" left=0 top=40 width=90\n"
    "element kind=datatext pipeline=\"RBpp_NotaFiscal\" field=\"VALOR_IVA_10\" format=\"#,##0.00\" left=100 top=40"
    " width=90\n"
    "band kind=detail height=18\n"
    "element kind=datatext pipeline=\"RBpp_ItemNota\" field=\"DESCRICAO_ITEM\" left=0 top=0 width=200\n"
    "element kind=datatext pipeline=\"RBpp_ItemNota\" field=\"QUANTIDADE\" format=\"#,##0.000\" left=220 top=0"
    " width=90\n";

struct Base : ::testing::Test {
    CenarioEdoc c;
    print::Spooler& spooler = print::Spooler::Instance();
    ui::Freed<TF_eDoc> f;

    void SetUp() override {
        print::SpoolPrinter epson;
        epson.name = "Epson LX-300";
        epson.forms = {{print::FORM_BUILTIN, "A4", 210000, 297000, 0, 0, 210000, 297000}};
        epson.defaults.fields = print::DM_PAPERSIZE;
        epson.defaults.paperSize = 1;
        spooler.Install({epson}, "Epson LX-300");
        print::PrintJobLog::Instance().Clear();
        c.empresa(1, ParametrosEmpresa{});
        c.s().execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE) VALUES (1, 0)");
        layout(1, "NF 18X18", kModelo);
        categoria(10, "EXPORTACAO", 1);
        categoria(11, "VENDA", 0);
        c.s().execute("INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME) VALUES (9, 'JOAO MOTORISTA')");
        c.s().execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_MOTORISTA,"
                      " PLACA_VEICULO) VALUES (55, 1, 9, 'ABC1D23')");
        f.reset(ui::createForm<TF_eDoc>(nullptr));
    }
    void TearDown() override {
        f.reset();
        spooler.Install({});
        print::PrinterCatalog::Instance().Set({"Padrão"}, "Padrão");
        print::PrinterCatalog::Instance().SetDialog(nullptr);
        print::PrintJobLog::Instance().Clear();
        edoc::cancel::passosCancelamento() = {};
    }

    void layout(int id, const std::string& nome, const std::string& modelo) {
        c.s().execute("INSERT INTO KORVA_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT)"
                      " VALUES (:I, :D, :L)",
                      {{"I", id}, {"D", nome}, {"L", modelo}});
    }
    void categoria(int id, const std::string& nome, int idLayout) {
        c.s().execute("INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO,"
                      " ID_LAYOUT_NOTA_FISCAL) VALUES (:I, :D, :L)",
                      {{"I", id}, {"D", nome}, {"L", idLayout ? db::Value(idLayout) : db::Value()}});
    }
    // A note of the company with one item sold by the kilo, its order in shipment 55.
    void nota(int id, const char* situacao, int categoria = 10) {
        c.s().execute(
            "INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, NUMERO_DOCUMENTO, SERIE,"
            " TIPO_DOCUMENTO, VALOR_TOTAL, DATA_CRIACAO) VALUES (:I, 1, :S, 1000 + :I, 1, 1, 1250.5, SYSDATE + :I / 1000)",
            {{"I", id}, {"S", std::string(situacao)}});
        c.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA,"
                      " SEQUENCIAL_ROMANEIO) VALUES (:P, 4300 + :I, 1, 55)",
                      {{"P", 700 + id}, {"I", id}});
        c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL,"
                      " SEQUENCIAL_CATEGORIA_PEDIDO, SEQUENCIAL_PEDIDO) VALUES (:I, :I, :C, :P)",
                      {{"I", id}, {"C", categoria}, {"P", 700 + id}});
        c.s().execute("INSERT INTO KORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, DESCRICAO_ITEM, UNIDADE,"
                      " QUANTIDADE, PESO, VALOR_TOTAL, ALIQUOTA_IVA) VALUES (:T, :I, 'NOVILLO', 'KG', 3, 12.5, 1250.5, 10)",
                      {{"T", id * 10}, {"I", id}});
    }
    std::string situacao(int id) {
        return c.s().scalar("SELECT SITUACAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :I", {{"I", id}}).asString();
    }
    void confirmaNumero(const std::string& numero, std::function<void()> antes = {}) {
        c.agente.expectForm("TF_eDocValidaNumeroNota", [=](ui::Form& fm) {
            if (antes) antes();
            ui::user::type(fm, "Edit1", numero);
            ui::user::press(fm, "SpeedButton2");
        });
    }
    // The manager opened on a note as an invoice list's "e&Doc" opens it: the clerk's turn, then the
    // window's close box.
    void gerencia(int id, const std::function<void(TF_eDoc&)>& turno) {
        c.s().execute("INSERT INTO KORVA_NFE.VW_NFE2 (ID_NOTA_FISCAL, EMITENTE_CNPJ, VISUALIZAR) VALUES (:I, 'X', 1)",
                      {{"I", id}});
        c.agente.expectForm("TF_eDoc", [turno](ui::Form& tela) {
            turno(static_cast<TF_eDoc&>(tela));
            tela.Close();
        });
        invoices::gerenciarNFe(nullptr, id);
    }
    // The manager opened on shipment 55 as a shipment screen opens it (key 14): the clerk's turn on the
    // print panel, then the window's close box. The notes in typing come ticked.
    void gerenciaCarga(const std::function<void(TF_eDoc&)>& turno) {
        shell::LimpaClausulaIn(14);
        shell::InsereClausulaIn(14, data::Variant(55.0));
        bool aberto = false;
        c.agente.expectForm("TF_eDoc", [turno, &aberto](ui::Form& tela) {
            aberto = true;
            turno(static_cast<TF_eDoc&>(tela));
            tela.Close();
        });
        f->gerenciarRomaneio();
        EXPECT_TRUE(aberto) << "the manager did not open";
    }
    // The clerk presses the print panel's "Imprime" on the shipment's ticked notes; `espera` queues
    // what the press brings up.
    void imprimeCarga(const std::function<void()>& espera) {
        gerenciaCarga([espera](TF_eDoc& m) {
            espera();
            ui::user::press(m, "btnImprimeNota");
        });
    }
    // The notes leave shipment 55 (the next scene's shipment lists only its own).
    void esvaziaCarga() { c.s().execute("UPDATE KORVA_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 56"); }
    // A person's tick in the Sel cell of the shipment rows of the notes `ids`.
    static void marca(TF_eDoc& m, const std::vector<int>& ids) {
        std::vector<int> linhas;
        int linha = 1;
        for (m.Q_Romaneio.First(); !m.Q_Romaneio.Eof(); m.Q_Romaneio.Next(), ++linha)
            for (int id : ids)
                if (m.Q_Romaneio.FieldByName("ID_NOTA_FISCAL").AsInteger() == id) linhas.push_back(linha);
        for (int l : linhas) ui::user::check(m, "DBTVRomaneio", l, "Sel");
    }
    std::vector<print::PrintJob> trabalhos() { return print::PrintJobLog::Instance().Jobs(); }
    bool temFormaCustom() {
        const std::optional<print::SpoolPrinter> epson = spooler.Printer("Epson LX-300");
        for (const print::PaperForm& p : epson->forms)
            if (p.name == "Custom") return p.width == 180000 && p.height == 180000;
        return false;
    }
    void confere() { EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()); }
};

using ImpressaoLayout = Base;

// The error box of a layout that cannot be read.
std::string erroLayout(const std::string& erro) {
    return "O layout \"SUSPEITO\" não pôde ser lido: Modelo de relatório, linha 3: " + erro;
}

}  // namespace

TEST_F(ImpressaoLayout, SelectionChecksRefuseBeforeAnythingChanges) {
    // Over 50 notes: the count alone refuses.
    for (int i = 101; i <= 151; ++i) nota(i, "D");
    gerenciaCarga([&](TF_eDoc& m) {
        c.agente.expectMessage(ui::mtWarning, "Atenção! Envio não permitido, selecione no máximo 50 Notas", {ui::mrOk},
                               ui::mrOk);
        ui::user::press(m, "btnImprimeNota");
    });
    confere();
    EXPECT_FALSE(temFormaCustom());  // the printer is untouched
    EXPECT_TRUE(trabalhos().empty());
    esvaziaCarga();

    // One note already printed among three: none prints.
    nota(1, "D");
    nota(2, "A");
    nota(3, "D");
    gerenciaCarga([&](TF_eDoc& m) {
        marca(m, {2});
        c.agente.expectMessage(ui::mtWarning, "Atenção! Somente é permitido imprimir Notas em Digitação!", {ui::mrOk},
                               ui::mrOk);
        ui::user::press(m, "btnImprimeNota");
        confere();

        // Nothing selected.
        marca(m, {1, 2, 3});
        c.agente.expectMessage(ui::mtWarning, "Atenção! Selecione uma nota para prosseguir! ", {ui::mrOk}, ui::mrOk);
        ui::user::press(m, "btnImprimeNota");
    });
    confere();
    EXPECT_TRUE(trabalhos().empty());
    EXPECT_EQ(situacao(1), "D");
    EXPECT_EQ(situacao(3), "D");
}

TEST_F(ImpressaoLayout, EachNoteIsOneJobOnTheCustomFormWithItsOwnDataAndBecomesPrinted) {
    nota(1, "D");
    nota(2, "D");
    imprimeCarga([this] {
        confirmaNumero("1001", [this] {
            // The paper form is in the printer's settings before the first note prints.
            EXPECT_TRUE(temFormaCustom());
            EXPECT_EQ(print::ApplicationPrinter::Instance().CurrentDeviceMode().formName, "Custom");
            EXPECT_TRUE(trabalhos().empty());
        });
    });
    confere();
    const std::vector<print::PrintJob> jobs = trabalhos();
    ASSERT_EQ(jobs.size(), 2u);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const print::PrintJob& j = jobs[i];
        EXPECT_EQ(j.printer, "Epson LX-300");
        EXPECT_EQ(j.paperForm, "Custom");
        EXPECT_EQ(j.title, "NF 18X18");
        ASSERT_EQ(j.pages, 1);
        const std::string numero = std::to_string(1001 + i);
        for (const std::string& t :
             {numero, std::string("mil doscientos cincuenta con 50/100"),
              std::string("one thousand two hundred fifty and 50/100"), std::string("JOAO MOTORISTA"),
              std::string("113,68"),  // the 10% VAT the price holds
              std::string("NOVILLO"), std::string("12,500"),  // a kilo item prints its weight
              "EMBARQUE No.: 55 Pedido: " + std::to_string(4301 + i) + " NF: " + numero})
            EXPECT_NE(j.pageTexts[0].find(t), std::string::npos) << t << " in\n" << j.pageTexts[0];
    }
    EXPECT_EQ(situacao(1), "A");
    EXPECT_EQ(situacao(2), "A");
    // The last note's run-time sources stay until the next print; one of each.
    int pipelines = 0;
    for (ui::Component* comp : f->Components())
        if (comp->Name() == "RBpp_NotaFiscal" || comp->Name() == "RBpp_ItemNota" || comp->Name() == "DS_NotaFiscal" ||
            comp->Name() == "DS_ItemNota")
            ++pipelines;
    EXPECT_EQ(pipelines, 4);
    auto& p = f->Find<edoc::dialogs::TppDBPipeline>("RBpp_ItemNota");
    EXPECT_EQ(p.UserName, "RBpp_ItemNota");
    EXPECT_TRUE(p.Visible);
    EXPECT_EQ(p.DataSource()->GetDataSet(), &f->Q_ItemNota);
}

TEST_F(ImpressaoLayout, TheNumberDialogClosedWithoutOkPrintsNothing) {
    nota(1, "D");
    imprimeCarga([this] {
        c.agente.expectForm("TF_eDocValidaNumeroNota", [](ui::Form& fm) {
            ui::user::type(fm, "Edit1", "999");
            ui::user::press(fm, "SpeedButton2");
            fm.Close();
        });
        c.agente.expectMessage(ui::mtError,
                               "O Número de Documento informado (999) não corresponde com a Sequencia correta de "
                               "Numeração das Notas (1001). Por favor, verifique!",
                               {ui::mrOk}, ui::mrOk);
    });
    confere();
    EXPECT_TRUE(trabalhos().empty());
    EXPECT_EQ(situacao(1), "D");
}

// The confirmation stays up while its number is empty or another than the first note's, and prints on
// the exact one.
TEST_F(ImpressaoLayout, TheNumberDialogRefusesAnEmptyOrAnotherNumberAndPrintsOnTheFirstNotesOwn) {
    nota(1, "D");
    imprimeCarga([this] {
        c.agente.expectForm("TF_eDocValidaNumeroNota", [](ui::Form& fm) {
            EXPECT_EQ(fm.Caption(), "Formulário de Confirmação");
            ui::user::press(fm, "SpeedButton2");
        });
        c.agente.expectMessage(ui::mtError, "É necessário informar o número da Nota!", {ui::mrOk}, ui::mrOk);
        confirmaNumero("1000");
        c.agente.expectMessage(ui::mtError,
                               "O Número de Documento informado (1000) não corresponde com a Sequencia correta de "
                               "Numeração das Notas (1001). Por favor, verifique!",
                               {ui::mrOk}, ui::mrOk);
        confirmaNumero("1001", [this] { EXPECT_TRUE(trabalhos().empty()); });
    });
    confere();
    EXPECT_EQ(trabalhos().size(), 1u);
    EXPECT_EQ(situacao(1), "A");
}

TEST_F(ImpressaoLayout, ACategoryWithoutLayoutStopsTheRunAndTheNotesBeforeStayPrinted) {
    nota(1, "D");
    nota(2, "D", 11);
    nota(3, "D");
    imprimeCarga([this] {
        confirmaNumero("1001");
        c.agente.expectMessage(ui::mtError, "Layout não cadastrado na Categoria VENDA! Por favor, verifique!",
                               {ui::mrOk}, ui::mrOk);
    });
    confere();
    EXPECT_EQ(trabalhos().size(), 1u);
    EXPECT_EQ(situacao(1), "A");
    EXPECT_EQ(situacao(2), "D");
    EXPECT_EQ(situacao(3), "D");
}

TEST_F(ImpressaoLayout, ATemplateThatIsNotPlainDataIsRefusedAndNothingPrints) {
    struct Caso {
        const char* modelo;
        const char* erro;
    };
    const Caso casos[] = {
        {"ZVREPORT 1\nreport name=\"NF\"\nscript text=\"procedure ReportBeforePrint; begin Shell('x'); end;\"\n",
         "linha desconhecida \"script\""},
        {"ZVREPORT 1\nband kind=title height=20\nelement kind=picture left=0 top=0 file=\"/tmp/x.png\"\n",
         "tipo de elemento desconhecido \"picture\""},
        {"ZVREPORT 1\nband kind=title height=20\nelement kind=label text=\"x\" onprint=\"Exec\"\n",
         "atributo desconhecido \"onprint\""},
        {"ZVREPORT 1\nband kind=title height=20\nelement kind=datatext pipeline=\"RBpp_Usuarios\" field=\"SENHA\"\n",
         "lê a fonte de dados \"RBpp_Usuarios\""},
    };
    int id = 1;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.erro);
        c.s().execute("DELETE FROM KORVA_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = 2");
        layout(2, "SUSPEITO", caso.modelo);
        categoria(20 + id, "CAT" + std::to_string(id), 2);
        esvaziaCarga();
        nota(id, "D", 20 + id);
        // The refusal reaches the clerk in the application's error box.
        const std::string caixa =
            id == 4 ? "O layout \"SUSPEITO\" lê a fonte de dados \"RBpp_Usuarios\", que a impressão da nota não "
                      "oferece! Por favor, verifique!"
                    : erroLayout(caso.erro);
        imprimeCarga([&] {
            confirmaNumero(std::to_string(1000 + id));
            c.agente.expectMessage(ui::mtError, caixa, {ui::mrOk}, ui::mrOk);
        });
        confere();
        EXPECT_NE(caixa.find(caso.erro), std::string::npos) << caixa;
        EXPECT_TRUE(trabalhos().empty());
        EXPECT_EQ(situacao(id), "D");
        ++id;
    }
}

TEST_F(ImpressaoLayout, PrintingToAFileWritesOnlyWhereTheUserChose) {
    nota(1, "D");
    const std::string arquivo = (std::filesystem::path(sys::processTempFolder()) / "nota-layout.pdf").string();
    std::filesystem::remove(arquivo);
    bool ofereceu = false;
    print::PrinterCatalog::Instance().SetDialog([&](print::PrinterSettings& s) {
        ofereceu = s.allowPrintToFile && s.fileName.empty();  // nothing but the user names the file
        s.fileName = arquivo;
        return true;
    });
    imprimeCarga([this] { confirmaNumero("1001"); });
    confere();
    EXPECT_TRUE(ofereceu);
    EXPECT_TRUE(trabalhos().empty());
    std::ifstream pdf(arquivo, std::ios::binary);
    std::string inicio(4, '\0');
    pdf.read(inicio.data(), 4);
    EXPECT_EQ(inicio, "%PDF");
    EXPECT_EQ(situacao(1), "A");
    std::filesystem::remove(arquivo);

    // A print dialog left with Cancel prints nothing and leaves the note in typing (the printed note
    // comes unticked).
    nota(2, "D");
    print::PrinterCatalog::Instance().SetDialog([](print::PrinterSettings&) { return false; });
    imprimeCarga([this] { confirmaNumero("1002"); });
    confere();
    EXPECT_EQ(situacao(2), "D");
}

TEST_F(ImpressaoLayout, TheButtonPrintsTheNFeTabsNoteOnTheUsersPreferredPrinter) {
    c.s().execute("INSERT INTO KORVA.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC,"
                  " IMPRESSORA, ID_ENTIDADE) VALUES (1, 0, 'HP Laser Balcão', 0)");
    AreaEdoc area;
    nota(1, "D");
    gerencia(1, [&](TF_eDoc& m) {
        confirmaNumero("1001");
        ui::user::press(m, "btnImprimeNota");
    });
    confere();
    ASSERT_EQ(trabalhos().size(), 1u);
    EXPECT_EQ(trabalhos()[0].printer, "HP Laser Balcão");
    EXPECT_EQ(situacao(1), "A");
}

// ---------------------------------------------------------------------------------------------------
// Cancelling printed notes

namespace {

// Each scene composes the area as the host does (its cancellation step of printed notes among it).
struct Cancelamento : Base {
    long long chamadas() { return c.s().scalar("SELECT COUNT(*) FROM KORVA_NFE.CHAMADA_CANCELAR_NFE").asInt(); }
    void pergunta(int resposta) {
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) Nota(s)?", {ui::mrYes, ui::mrNo},
                               resposta);
    }
    // The area's cancellation dialog, confirmed with a justification.
    void confirma(const std::string& justificativa = "Nota impressa com erro de digitação") {
        c.agente.expectForm("TF_eDocCancelamento", [justificativa](ui::Form& d) {
            ui::user::type(d, "MemoJustificativaCancelamento", justificativa);
            ui::user::press(d, "B_Sair");
        });
    }
    // The clerk ticks the shipment row of note `id`.
    static void marcaLinha(TF_eDoc& m, int id) {
        int linha = 1;
        for (m.Q_Romaneio.First(); !m.Q_Romaneio.Eof(); m.Q_Romaneio.Next(), ++linha)
            if (m.Q_Romaneio.FieldByName("ID_NOTA_FISCAL").AsInteger() == id) break;
        ui::user::check(m, "DBTVRomaneio", linha, "Sel");
    }
};

}  // namespace

TEST_F(Cancelamento, AConfirmedPrintedNoteIsCancelledInTheDatabaseAndCommitted) {
    // The area's own cancellation dialog, confirmed with a justification.
    AreaEdoc area;
    const auto confirma = [this] {
        c.agente.expectForm("TF_eDocCancelamento", [](ui::Form& d) {
            ui::user::type(d, "MemoJustificativaCancelamento", "Nota impressa com erro de digitação");
            ui::user::press(d, "B_Sair");
        });
    };
    const auto reimprime = [this](int id) {
        return c.s()
            .scalar("SELECT REIMPRIME_NOTA FROM KORVA_NFE.CHAMADA_CANCELAR_NFE WHERE ID_NOTA_FISCAL = :I", {{"I", id}})
            .asInt();
    };
    nota(5, "A");
    gerencia(5, [&](TF_eDoc& m) {
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) Nota(s)?", {ui::mrYes, ui::mrNo},
                               ui::mrYes);
        confirma();
        ui::user::press(m, "BtnCancelaIntegral");
        EXPECT_TRUE(m.GroupCancelamento->Visible());
        EXPECT_EQ(m.GroupCancelamento->Height, 50);
        EXPECT_FALSE(m.Find<ui::Control>("DBEditProtocolo").Visible());
        EXPECT_TRUE(m.BtnCancelaIntegral->Enabled());
    });
    confere();
    EXPECT_EQ(chamadas(), 1);
    EXPECT_EQ(c.s().scalar("SELECT JUSTIFICATIVA FROM KORVA_NFE.CHAMADA_CANCELAR_NFE").asString(),
              "Nota impressa com erro de digitação");
    EXPECT_EQ(reimprime(5), 0);
    EXPECT_FALSE(c.s().inTransaction());
    EXPECT_EQ(situacao(5), "C");

    // "Formulário" hands the dialog the form option; No to the question does nothing. Only a shipment's
    // note has a form of its own: the button is on the shipment tab, off as the manager opens for a
    // company without NF-e and on after a run of the print panel (here "Integral" left at the dialog).
    nota(6, "A");
    const auto pergunta = [this](int resposta) {
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) Nota(s)?", {ui::mrYes, ui::mrNo},
                               resposta);
    };
    shell::InsereClausulaIn(14, data::Variant(55.0));
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        auto& m = static_cast<TF_eDoc&>(tela);
        EXPECT_FALSE(m.BtnCancelaFormulario->Enabled());
        // The clerk marks note 6, the shipment's second row (note 5 is the first).
        ASSERT_EQ(m.Q_Romaneio.RecordCount(), 2);
        ui::user::cell(tela, "DBTVRomaneio", 2, "Sel", "1");
        pergunta(ui::mrYes);
        c.agente.expectForm("TF_eDocCancelamento", [](ui::Form& d) { ui::user::press(d, "SpeedButton3"); });
        ui::user::press(tela, "BtnCancelaIntegral");
        EXPECT_EQ(chamadas(), 1);
        EXPECT_TRUE(m.BtnCancelaFormulario->Enabled());
        pergunta(ui::mrNo);
        ui::user::press(tela, "BtnCancelaFormulario");
        EXPECT_EQ(chamadas(), 1);
        pergunta(ui::mrYes);
        confirma();
        ui::user::press(tela, "BtnCancelaFormulario");
        tela.Close();
    });
    f->gerenciarRomaneio();
    confere();
    EXPECT_EQ(chamadas(), 2);
    EXPECT_EQ(reimprime(6), 1);
    EXPECT_EQ(situacao(6), "C");
}

TEST_F(Cancelamento, OnlyAPrintedNoteIsCancelledAndNothingWithoutConfirmation) {
    AreaEdoc area;
    // Another clerk cancels note 7 while this one fills the justification: the run finds it no longer
    // printed and leaves it.
    nota(7, "A");
    gerencia(7, [&](TF_eDoc& m) {
        pergunta(ui::mrYes);
        c.agente.expectForm("TF_eDocCancelamento", [this](ui::Form& d) {
            c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'C' WHERE ID_NOTA_FISCAL = 7");
            ui::user::type(d, "MemoJustificativaCancelamento", "Nota impressa com erro de digitação");
            ui::user::press(d, "B_Sair");
        });
        c.agente.expectMessage(
            ui::mtWarning, "Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Impressa\"!",
            {ui::mrOk}, ui::mrOk);
        ui::user::press(m, "BtnCancelaIntegral");
    });
    confere();
    EXPECT_EQ(chamadas(), 0);
    // The dialog left without confirming: nothing.
    nota(8, "A");
    gerencia(8, [&](TF_eDoc& m) {
        pergunta(ui::mrYes);
        c.agente.expectForm("TF_eDocCancelamento", [](ui::Form& d) { ui::user::press(d, "SpeedButton3"); });
        ui::user::press(m, "BtnCancelaIntegral");
    });
    confere();
    EXPECT_EQ(chamadas(), 0);
    EXPECT_EQ(situacao(8), "A");
}

TEST_F(Cancelamento, AFailureRollsBackAndRaisesWithTheBoxUnlessTheCountryIs5860) {
    AreaEdoc area;
    for (int pais : {1058, 5860}) {
        SCOPED_TRACE(pais);
        c.s().execute("DELETE FROM KORVA.CONFIG_KORVA");
        c.s().execute("INSERT INTO KORVA.CONFIG_KORVA (CODIGO_PAIS_EMPRESA) VALUES (:P)", {{"P", pais}});
        const int id = pais == 5860 ? 11 : 10;
        nota(id, "A");
        c.s().execute("INSERT INTO KORVA_NFE.FALHA_PKG_NOTA_FISCAL (ROTINA, ID_NOTA_FISCAL, MENSAGEM)"
                      " VALUES ('cancelar_nfe', :I, 'ORA-20001: Título já recebido')",
                      {{"I", id}});
        std::size_t caixas = 0;
        bool logada = false, transacao = true;
        gerencia(id, [&](TF_eDoc& m) {
            pergunta(ui::mrYes);
            confirma("Cancelada por teste de falha");
            // Country 5860 gets no error box: its companies see every log line in a box instead.
            if (pais != 5860)
                c.agente.expectMessage(ui::mtError,
                                       "Ocorreu um erro durante o cancelamento da Nota.\rVerifique a mensagem destacada "
                                       "em vermelho no campo \"\"Progresso\"\" !",
                                       {ui::mrOk}, ui::mrOk);
            else
                c.agente.expectMessage(ui::mtWarning,
                                       "Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro "
                                       "retornado.\rORA-20001: ORA-20001: Título já recebido",
                                       {ui::mrOk}, ui::mrOk);
            caixas = c.agente.shown().size();
            ui::user::press(m, "BtnCancelaIntegral");
            caixas = c.agente.shown().size() - caixas;
            transacao = c.s().inTransaction();
            // The error reaches the clerk in the log, in red.
            for (const auto& l : m.RichProgresso->Lines())
                logada |= l.color == ui::clRed && l.text.find("ORA-20001: Título já recebido") != std::string::npos;
            // After the error the panel's buttons are on again.
            EXPECT_TRUE(m.BtnCancelaIntegral->Enabled());
            EXPECT_TRUE(m.btnDocumentosImpressao->Enabled());
        });
        confere();
        EXPECT_EQ(caixas, 3u);  // the question, the dialog and the one box of the error
        EXPECT_TRUE(logada);
        EXPECT_FALSE(transacao);
        EXPECT_EQ(situacao(id), "A");
    }
}

TEST_F(Cancelamento, FormularioFollowsOnlyOnTheShipmentTab) {
    AreaEdoc area;
    struct Estado {
        bool integral, formulario, documentos;
        bool operator==(const Estado&) const = default;
    };
    const auto estado = [](TF_eDoc& m) {
        EXPECT_EQ(m.btnComprovanteImpressao->Enabled(), m.btnDocumentosImpressao->Enabled());
        return Estado{m.BtnCancelaIntegral->Enabled(), m.BtnCancelaFormulario->Enabled(),
                      m.btnDocumentosImpressao->Enabled()};
    };
    std::vector<Estado> vistos;
    // The panel run on the NF-e tab, left at the dialog: Formulário stays off.
    nota(5, "A");
    gerencia(5, [&](TF_eDoc& m) {
        EXPECT_EQ(m.btnImprimeNota->Caption(), "Imprime");
        EXPECT_EQ(m.BtnCancelaIntegral->Caption(), "Integral");
        EXPECT_EQ(m.BtnCancelaFormulario->Caption(), "Formulário");
        pergunta(ui::mrYes);
        c.agente.expectForm("TF_eDocCancelamento", [](ui::Form& d) { ui::user::press(d, "SpeedButton3"); });
        ui::user::press(m, "BtnCancelaIntegral");
        vistos.push_back(estado(m));
    });
    confere();
    // On the shipment tab: every button off while the dialog shows, Formulário on after it.
    shell::InsereClausulaIn(14, data::Variant(55.0));
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        auto& m = static_cast<TF_eDoc&>(tela);
        marcaLinha(m, 5);
        pergunta(ui::mrYes);
        c.agente.expectForm("TF_eDocCancelamento", [&](ui::Form& d) {
            vistos.push_back(estado(m));
            ui::user::press(d, "SpeedButton3");
        });
        ui::user::press(tela, "BtnCancelaIntegral");
        vistos.push_back(estado(m));
        tela.Close();
    });
    f->gerenciarRomaneio();
    confere();
    EXPECT_EQ(vistos, (std::vector<Estado>{{true, false, true}, {false, false, false}, {true, true, true}}));
}

// The panel's "Documentos" runs whatever the main "Documentos" runs: on the manager opened on a note,
// the note's financial documents.
TEST_F(Cancelamento, ThePanelsDocumentosButtonRunsTheMainOne) {
    AreaEdoc area;
    nota(5, "A");
    gerencia(5, [&](TF_eDoc& m) {
        // The note has no open receivable: the main button's own answer.
        c.agente.expectMessage(ui::mtWarning,
                               "Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser feito direto no "
                               "programa de Títulos a Receber.",
                               {ui::mrOk}, ui::mrOk);
        ui::user::press(m, "btnDocumentosImpressao");
    });
    confere();
}
