// Document models: the model code and its access rule, the parameter controls and their geometry,
// look-ups that bind what the user typed, typed command parameters, list staging, report models
// previewed and printed, office models filled in Word or OpenOffice, their print and the caller's
// entry point without the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "edoc/dialogs/ModeloOffice.h"
#include "edoc/dialogs/U_ImprimeDocumento.h"
#include "edoc/shipment/Expedicao.h"
#include "platform/db/Session.h"
#include "platform/print/PrinterChoice.h"
#include "platform/print/PrinterDevice.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Screen.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "shell/forms/U_Preview.h"
#include "platform/sys/TempFolder.h"
#include "platform/xml/Document.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/support/AutomacaoGravada.h"
#include "tests/support/Files.h"
#include "tests/support/ZipFiles.h"

using namespace edoctest;
using edoc::dialogs::TF_ImprimeDocumento;

namespace {

std::string le(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The programs present for the test's life.
struct Programas {
    Programas(bool word, bool openOffice) {
        ::setenv("ZARVENTO_OFFICE_WORD", word ? "1" : "0", 1);
        ::setenv("ZARVENTO_OFFICE_OPENOFFICE", openOffice ? "1" : "0", 1);
    }
    ~Programas() {
        ::unsetenv("ZARVENTO_OFFICE_WORD");
        ::unsetenv("ZARVENTO_OFFICE_OPENOFFICE");
    }
};

struct Modelo : ::testing::Test {
    CenarioEdoc c;
    // The area as the host composes it: the office programs and the document models among it.
    AreaEdoc area;
    sys::ManualClock relogio;
    sys::ClockScope escopoRelogio{relogio};
    sys::RecordingShell shell;
    ui::Freed<TF_ImprimeDocumento> f{mostrada()};

    static TF_ImprimeDocumento* mostrada() {
        auto* t = ui::createForm<TF_ImprimeDocumento>(nullptr);
        t->Show();
        return t;
    }

    Modelo() {
        print::PrintJobLog::Instance().Clear();
        print::PrinterCatalog::Instance().Set({"Padrão", "Laser Sala 2", "Jato"}, "Padrão");
        sys::setShell(&shell);
        // Folder 1 belongs to group 1, which lists the database user; folder 2 to group 2, which does not.
        c.s().execute("INSERT INTO KORVA.GRUPO_DOCUMENTO_PASTA (ID_GRUPO_DOCUMENTO_PASTA, ID_GRUPO_DOCUMENTO) VALUES (1, 1)");
        c.s().execute("INSERT INTO KORVA.GRUPO_DOCUMENTO_PASTA (ID_GRUPO_DOCUMENTO_PASTA, ID_GRUPO_DOCUMENTO) VALUES (2, 2)");
        c.s().execute("INSERT INTO KORVA.GRUPO_DOCUMENTO_USUARIO (ID_GRUPO_DOCUMENTO, USUARIO) VALUES (1, :U)",
                      {{"U", shell::UsuarioBanco()}});
        c.s().execute("INSERT INTO KORVA.GRUPO_DOCUMENTO_USUARIO (ID_GRUPO_DOCUMENTO, USUARIO) VALUES (2, 'OUTRO')");
    }
    ~Modelo() override {
        sys::setShell(nullptr);
        print::PrinterCatalog::Instance().SetDialog(nullptr);
        print::PrinterCatalog::Instance().Set({"Padrão"}, "Padrão");
    }

    void modelo(int id, const std::string& descricao, const std::string& tipo, const std::string& arquivo,
                const std::string& conteudo, int pasta = 1) {
        c.s().execute(
            "INSERT INTO KORVA.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, DESCRICAO, TIPO, NOME_ARQUIVO, MODELO,"
            " ID_GRUPO_DOCUMENTO_PASTA) VALUES (:I, :D, :T, :A, :M, :P)",
            {{"I", id}, {"D", descricao}, {"T", tipo}, {"A", arquivo}, {"M", conteudo}, {"P", pasta}});
    }
    void comando(int id, int modelo, const std::string& nome, const std::string& sql, int master = 0, int pesquisa = 0) {
        c.s().execute(
            "INSERT INTO KORVA.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME, COMANDO_SQL,"
            " ID_QUERY_MASTER, PESQUISA) VALUES (:I, :M, :N, :S, :Q, :P)",
            {{"I", id}, {"M", modelo}, {"N", nome}, {"S", sql}, {"Q", master}, {"P", pesquisa}});
    }
    struct Param {
        std::string nome{}, label{}, tipo{};
        int tamanho = 80, ordem = 1;
        std::string padrao{};
        int pesquisa = 0, interno = 0, comando = 0;
    };
    void parametro(int modelo, const Param& p) {
        c.s().execute(
            "INSERT INTO KORVA.MODELO_DOCUMENTO_PARAMETRO (ID_MODELO_DOCUMENTO, NOME, LABEL, TIPO, TAMANHO, ORDEM,"
            " VALOR_DEFAULT, PESQUISA_DESCRICAO, PARAMETRO_INTERNO, ID_MODELO_DOCUMENTO_QUERY)"
            " VALUES (:M, :N, :L, :T, :TA, :O, :V, :P, :I, :Q)",
            {{"M", modelo}, {"N", p.nome}, {"L", p.label}, {"T", p.tipo}, {"TA", p.tamanho}, {"O", p.ordem},
             {"V", p.padrao.empty() ? db::Value() : db::Value(p.padrao)}, {"P", p.pesquisa}, {"I", p.interno},
             {"Q", p.comando}});
    }
    void escolhe(const std::string& codigo) {
        // Enter in the code's edit takes the model, as leaving it does.
        ui::user::type(*f, "edtDocumento", codigo);
        ui::user::key(*f, "Enter");
    }
    // The user types into a parameter's edit and leaves it with Tab.
    void sai(const std::string& edit, const std::string& texto) {
        ui::user::type(*f, edit, texto);
        ui::user::key(*f, "Tab");
    }
    template <class T = ui::Control>
    T* controle(const std::string& nome) {
        return dynamic_cast<T*>(f->FindComponent(nome));
    }
    // The print dialog: cancelled (nullopt) or confirmed with the printer and copies.
    void dialogo(std::optional<std::pair<std::string, int>> escolha) {
        print::PrinterCatalog::Instance().SetDialog([escolha](print::PrinterSettings& s) {
            if (!escolha) return false;
            s.printer = escolha->first;
            s.copies = escolha->second;
            return true;
        });
    }
    void confere() { EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()); }
    // The box of a model OpenOffice cannot open.
    void esperaModeloOpenOffice() {
        c.agente.expectMessage(ui::mtWarning,
                               "Não foi possível acessar o modelo do OpenOffice.\r\n"
                               "Verifique se existe layout do modelo cadastrado ou se o mesmo não está sendo visualizado!",
                               {ui::mrOk}, ui::mrOk, ".:: Advertência ::.");
    }
};

const char* const kAdv = ".:: Advertência ::.";

}  // namespace

TEST_F(Modelo, CodeOutsideTheUsersGroupsIsRefusedAndTheParametersFollowTheCode) {
    modelo(10, "CONTRATO", "D", "contrato.txt", "x");
    modelo(11, "DECLARACAO", "D", "declaracao.txt", "y");
    modelo(12, "SIGILOSO", "D", "s.txt", "z", 2);
    parametro(10, {.nome = "CLIENTE", .label = "Cliente", .tipo = "Caracter"});
    parametro(11, {.nome = "DATA_REF", .label = "Data", .tipo = "Data"});

    escolhe("10");
    EXPECT_EQ(f->lblDocumento->Caption(), "CONTRATO");
    ASSERT_NE(controle<ui::Edit>("CLIENTE"), nullptr);
    ui::user::type(*f, "CLIENTE", "digitado");
    escolhe("10");  // the same code again keeps what was typed
    EXPECT_EQ(controle<ui::Edit>("CLIENTE")->Text(), "digitado");
    escolhe("11");  // another code rebuilds
    EXPECT_EQ(controle("CLIENTE"), nullptr);
    EXPECT_NE(controle<ui::DateEdit>("DATA_REF"), nullptr);
    escolhe("");  // an empty one clears
    EXPECT_EQ(controle("DATA_REF"), nullptr);
    EXPECT_EQ(f->gbParametros->Height, 25);

    escolhe("11");
    c.agente.expectMessage(ui::mtWarning, "Atenção! Documento não localizado. Por favor verifique.", {ui::mrOk}, ui::mrOk);
    escolhe("12");
    EXPECT_EQ(controle("DATA_REF"), nullptr);
    EXPECT_EQ(f->gbParametros->ControlCount(), 0);

    escolhe("");
    c.agente.expectMessage(ui::mtWarning, "Informe um modelo antes !!!", {ui::mrOk}, ui::mrOk, kAdv);
    ui::user::press(*f, "B_Visualiza");
    confere();
}

TEST_F(Modelo, GeometryOfTheParameterGroupAndTheScreenRule) {
    modelo(20, "SEM PARAMETROS", "D", "a.txt", "x");
    modelo(21, "DOIS", "D", "b.txt", "x");
    comando(1, 21, "PSQ_CLIENTE", "SELECT 1 CODIGO, 'A' NOME FROM DUAL", 0, 1);
    parametro(21, {.nome = "CLIENTE", .label = "Cliente", .tipo = "Numérico", .tamanho = 60, .ordem = 1,
                   .padrao = "7", .pesquisa = 1, .comando = 1});
    parametro(21, {.nome = "NOTAS", .label = "Notas", .tipo = "Lista de Valores", .tamanho = 120, .ordem = 2,
                   .pesquisa = 1, .comando = 1});
    parametro(21, {.nome = "OCULTO", .label = "Oculto", .tipo = "Caracter", .ordem = 3, .interno = 1});

    escolhe("20");
    EXPECT_EQ(f->gbParametros->Height, 25);
    EXPECT_EQ(f->Height, 145);

    escolhe("21");
    EXPECT_EQ(f->gbParametros->Height, 25 + 25 + 25 + 28);
    EXPECT_EQ(f->Height, 145 + 25 + 25 + 28);
    auto* cliente = controle<ui::Edit>("CLIENTE");
    ASSERT_NE(cliente, nullptr);
    EXPECT_EQ(cliente->Text(), "7");
    EXPECT_EQ(cliente->Left, 104);
    EXPECT_EQ(cliente->Top, 25);
    EXPECT_EQ(cliente->Tag, 1);
    EXPECT_EQ(controle<ui::Label>("lblCLIENTE")->Caption(), "Cliente");
    EXPECT_EQ(controle<ui::Label>("lblPsqCLIENTE")->Left, 60 + 104 + 27);
    EXPECT_EQ(controle<ui::SpeedButton>("psqCLIENTE")->Left, 60 + 104 + 2);
    auto* notas = controle<ui::Memo>("NOTAS");
    ASSERT_NE(notas, nullptr);
    EXPECT_EQ(notas->Top, 50);
    EXPECT_EQ(notas->Height, 50);
    EXPECT_EQ(notas->Tag, 2);
    EXPECT_NE(controle<ui::SpeedButton>("psqNOTAS"), nullptr);
    EXPECT_EQ(controle("lblPsqNOTAS"), nullptr);  // a list shows no description
    EXPECT_EQ(controle("OCULTO"), nullptr);       // internal parameters get no control

    // A low screen: the form grows only while screen height - 70 holds it.
    const int antes = ui::screen().Height;
    ui::screen().Height = 145 + 25 + 70;
    escolhe("20");
    escolhe("21");
    EXPECT_EQ(f->gbParametros->Height, 103);
    EXPECT_EQ(f->Height, 145 + 25);
    ui::screen().Height = antes;
}

// The typed values feed the commands' parameters, read on the document the clerk's "Visualiza" fills.
TEST_F(Modelo, ListLinesAreStagedUnderTheirOrderAndCommandParametersAreTyped) {
    Programas word(true, false);
    modelo(30, "LISTA", "D", "l.txt", "<<CARACTER>> em <<DATA>>");
    // Each row only while the number is a number (a text compares above every number) and the date a
    // date; the internal parameter takes no value from its model row, its default included.
    comando(1, 30, "DADOS",
            "SELECT CARACTER, TO_CHAR(:DATA_REF + 1, 'DD/MM/YYYY') DATA FROM KORVA.CLAUSULA_IN WHERE CHAVE = 5"
            " AND :VALOR BETWEEN 2.4 AND 2.6 AND :INTERNO IS NULL ORDER BY CARACTER");
    parametro(30, {.nome = "NOTAS", .label = "Notas", .tipo = "Lista de Valores", .ordem = 5});
    parametro(30, {.nome = "VALOR", .label = "Valor", .tipo = "Numérico", .ordem = 6, .padrao = "1"});
    parametro(30, {.nome = "DATA_REF", .label = "Data", .tipo = "Data", .ordem = 7});
    parametro(30, {.nome = "INTERNO", .label = "Interno", .tipo = "Caracter", .ordem = 8, .padrao = "SEGREDO",
                   .interno = 1});
    escolhe("30");
    ui::user::type(*f, "NOTAS", "10\r\n20");  // one value a line, as the clerk types them
    ui::user::type(*f, "VALOR", "2,5");
    ui::user::type(*f, "DATA_REF", "14/12/2025");
    c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk, ".:: Aviso ::.");
    ui::user::press(*f, "B_Visualiza");
    confere();
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 5").asInt(), 2);
    ASSERT_EQ(f->DocWord.size(), 2u);
    const std::string caminho = sys::automationText(f->DocWord[1]->get("FullName"));
    EXPECT_EQ(le(caminho + "0.doc"), "10 em 15/12/2025");
    EXPECT_EQ(sys::automationText(f->DocWord[1]->get("Content.Text")), "20 em 15/12/2025");
    // The run's data components are discarded after it.
    EXPECT_EQ(f->FindComponent("RBqry_DADOS"), nullptr);
    EXPECT_EQ(f->FindComponent("RBds_DADOS"), nullptr);

    // A "Numérico" value that is no number is refused before anything runs.
    const std::size_t mostrados = shell.requests().size();
    ui::user::type(*f, "VALOR", "abc");
    c.agente.expectMessage(ui::mtWarning, "O valor \"abc\" informado em Valor não é um número válido!", {ui::mrOk},
                           ui::mrOk, kAdv);
    ui::user::press(*f, "B_Visualiza");
    confere();
    EXPECT_EQ(shell.requests().size(), mostrados);
}

TEST_F(Modelo, LookupsBindWhatTheUserTyped) {
    modelo(40, "PESQUISAS", "D", "p.txt", "x");
    c.s().execute("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (90, 'O''Brien')");
    c.s().execute("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (90, 'Silva')");
    comando(1, 40, "PSQ_NOME", "SELECT CARACTER CODIGO, 'Nome ' || CARACTER DESCRICAO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 90",
            0, 1);
    comando(2, 40, "PSQ_LISTA",
            "SELECT CARACTER \"Valor\", CARACTER \"Texto\" FROM KORVA.CLAUSULA_IN WHERE CHAVE = 90 AND CARACTER = :NOME",
            0, 1);
    comando(3, 40, "PSQ_NUM", "SELECT CARACTER \"Valor\", CARACTER \"Texto\" FROM KORVA.CLAUSULA_IN WHERE :NUM > 0", 0, 1);
    parametro(40, {.nome = "NOME", .label = "Nome", .tipo = "Caracter", .ordem = 1, .pesquisa = 1, .comando = 1});
    parametro(40, {.nome = "NUM", .label = "Número", .tipo = "Numérico", .ordem = 2});
    parametro(40, {.nome = "LISTA", .label = "Lista", .tipo = "Lista de Valores", .ordem = 3, .pesquisa = 1, .comando = 2});
    parametro(40, {.nome = "LISTA2", .label = "Lista 2", .tipo = "Lista de Valores", .ordem = 4, .pesquisa = 1,
                   .comando = 3});
    escolhe("40");
    // The description of a typed value; an injection finds nothing.
    sai("NOME", "Silva");
    EXPECT_EQ(controle<ui::Label>("lblPsqNOME")->Caption(), "Nome Silva");
    sai("NOME", "x' OR '1'='1");
    EXPECT_EQ(controle<ui::Label>("lblPsqNOME")->Caption(), "");
    sai("NOME", "");
    EXPECT_EQ(controle<ui::Label>("lblPsqNOME")->Caption(), "");

    // A list look-up with a quote in the text parameter still finds its row; its choice is appended.
    ui::user::type(*f, "NOME", "O'Brien");
    c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d) {
        auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
        EXPECT_EQ(p.Query.RecordCount(), 1);
        ui::user::press(d, "B_OK");
    });
    ui::user::press(*f, "psqLISTA");
    EXPECT_EQ(controle<ui::Memo>("LISTA")->Lines(), std::vector<std::string>{"O'Brien"});

    // F3 in the list clicks its button; a "Numérico" text that is no number is refused.
    ui::user::type(*f, "NUM", "abc");
    c.agente.expectMessage(ui::mtWarning, "O valor \"abc\" informado em Número não é um número válido!", {ui::mrOk},
                           ui::mrOk, kAdv);
    ui::user::press(*f, "LISTA2");  // a click into the list
    ui::user::key(*f, "F3");
    confere();
}

namespace {
const char* const kTemplate =
    "ZVREPORT 1\n"
    "report name=\"TERMO\" pipeline=\"RBpp_ITENS\"\n"
    "page width=600 height=600 left=10 top=10 right=10 bottom=10\n"
    "band kind=detail height=18\n"
    "element kind=datatext pipeline=\"RBpp_ITENS\" field=\"DESCRICAO\" left=0 top=0 width=200\n"
    "element kind=datatext pipeline=\"RBpp_ITENS\" field=\"DOBRO\" left=220 top=0 width=90\n";
}

// A default that is no value of its parameter's type leaves only that parameter without one: the
// clerk's typed value runs; an internal parameter ignores its default; blank list lines are staged too.
TEST_F(Modelo, ADefaultThatDoesNotFitStopsOnlyItsOwnParameter) {
    modelo(55, "TERMO", "R", "", kTemplate);
    comando(1, 55, "ITENS",
            "SELECT 'Linha ' || :CLIENTE || ' ' || TO_CHAR(:DATA_REF, 'DD/MM/YYYY') || ' ' ||"
            " NVL(TO_CHAR(:INTERNO), 'sem interno') || ' linhas ' ||"
            " (SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 3) DESCRICAO, :VALOR * 2 DOBRO FROM DUAL");
    parametro(55, {.nome = "CLIENTE", .label = "Cliente", .tipo = "Caracter", .ordem = 1, .padrao = "ACME"});
    parametro(55, {.nome = "VALOR", .label = "Valor", .tipo = "Numérico", .ordem = 2, .padrao = "vinte"});
    parametro(55, {.nome = "NOTAS", .label = "Notas", .tipo = "Lista de Valores", .ordem = 3});
    parametro(55, {.nome = "DATA_REF", .label = "Data", .tipo = "Data", .ordem = 4, .padrao = "amanhã"});
    parametro(55, {.nome = "INTERNO", .label = "Interno", .tipo = "Numérico", .ordem = 5, .padrao = "99",
                   .interno = 1});
    escolhe("55");
    EXPECT_EQ(controle<ui::Edit>("VALOR")->Text(), "vinte");
    ui::user::type(*f, "VALOR", "21");
    ui::user::type(*f, "NOTAS", "10\r\n\r\n20");
    ui::user::type(*f, "DATA_REF", "14/12/2025");
    ui::user::press(*f, "B_Imprime");
    confere();
    const auto jobs = print::PrintJobLog::Instance().Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].pageTexts.size(), 1u);
    EXPECT_NE(jobs[0].pageTexts[0].find("Linha ACME 14/12/2025 sem interno linhas 3"), std::string::npos)
        << jobs[0].pageTexts[0];
    EXPECT_NE(jobs[0].pageTexts[0].find("42"), std::string::npos);
}

TEST_F(Modelo, ReportModelRendersThroughItsPipelinesPreviewedAndPrinted) {
    modelo(50, "TERMO", "R", "", kTemplate);
    comando(1, 50, "ITENS", "SELECT 'Linha ' || :CLIENTE DESCRICAO, :VALOR * 2 DOBRO FROM DUAL");
    parametro(50, {.nome = "CLIENTE", .label = "Cliente", .tipo = "Caracter", .ordem = 1});
    parametro(50, {.nome = "VALOR", .label = "Valor", .tipo = "Numérico", .ordem = 2});
    escolhe("50");
    ui::user::type(*f, "CLIENTE", "ACME");
    ui::user::type(*f, "VALOR", "21");
    c.agente.expectForm("TF_Preview", [](ui::Form& p) {
        auto& v = *static_cast<shell::forms::TF_Preview&>(p).ppViewer1;
        v.Generate();
        ASSERT_GE(v.PageCount(), 1);
        ui::user::press(p, "B_Sair");
    });
    ui::user::press(*f, "B_Visualiza");
    confere();
    EXPECT_EQ(f->FindComponent("RBpp_ITENS"), nullptr);  // discarded after the run

    ui::user::press(*f, "B_Imprime");
    const auto jobs = print::PrintJobLog::Instance().Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].pageTexts.size(), 1u);
    EXPECT_NE(jobs[0].pageTexts[0].find("Linha ACME"), std::string::npos);
    EXPECT_NE(jobs[0].pageTexts[0].find("42"), std::string::npos);
}

TEST_F(Modelo, OfficeModelFilledOnceARecordInWordWhenBothProgramsArePresent) {
    Programas ambos(true, true);
    modelo(60, "CONTRATO", "D", "../contrato.txt", "Total <<VALOR_TOTAL>> de <<NOME>>.");
    comando(1, 60, "LINHAS",
            "SELECT 10 + NUMERO VALOR_TOTAL, CASE WHEN NUMERO = 2 THEN 'quem <<NOME>>' ELSE 'N' || NUMERO END NOME"
            " FROM KORVA.CLAUSULA_IN WHERE CHAVE = 91 ORDER BY NUMERO");
    for (int n : {1, 2, 3})
        c.s().execute("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (91, :N)", {{"N", n}});
    escolhe("60");
    c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk, ".:: Aviso ::.");
    ui::user::press(*f, "B_Visualiza");
    confere();
    EXPECT_TRUE(f->DocOpenOffice.empty());  // Word, when both are present
    ASSERT_EQ(f->DocWord.size(), 3u);
    // The written file stays in the run's own folder, whatever the stored name says.
    const std::string caminho = sys::automationText(f->DocWord[2]->get("FullName"));
    EXPECT_EQ(std::filesystem::path(caminho).filename(), "contrato.txt");
    EXPECT_EQ(std::filesystem::path(caminho).parent_path().parent_path().string() + "/", sys::processTempFolder());
    EXPECT_EQ(le(caminho + "0.doc"), "Total 11 de N1.");
    // A value holding its own placeholder: one try more than the placeholder occurs, and the run ends.
    EXPECT_EQ(le(caminho + "1.doc"), "Total 12 de quem quem <<NOME>>.");
    EXPECT_EQ(sys::automationText(f->DocWord[2]->get("Content.Text")), "Total 13 de N3.");
    // Previewed: Word shown with the three filled files handed to the desktop.
    ASSERT_EQ(shell.requests().size(), 3u);
    EXPECT_EQ(shell.requests()[0].verb, "open");
    EXPECT_EQ(shell.requests()[0].file, caminho + "0.doc");
}

TEST_F(Modelo, OfficeWithoutProgramsOrCommandsOrAReadableModel) {
    modelo(70, "SEM COMANDOS", "D", "m.txt", "Fica <<NOME>>.");
    modelo(71, "FORMATO", "D", "m.pdf", "%PDF");
    {
        Programas nenhum(false, false);
        escolhe("70");
        c.agente.expectMessage(ui::mtError,
                               "Não existe nenhum Software necessário para visualizar o documento!\r\n"
                               "Verifique a instalação do Microsoft Office ou OpenOffice",
                               {ui::mrOk}, ui::mrOk, kAdv);
        ui::user::press(*f, "B_Visualiza");
        confere();
    }
    Programas soOpenOffice(false, true);
    c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk);
    ui::user::press(*f, "B_Visualiza");
    confere();
    EXPECT_TRUE(f->DocWord.empty());
    ASSERT_EQ(f->DocOpenOffice.size(), 1u);
    EXPECT_EQ(sys::automationText(f->DocOpenOffice[0]->get("Text.String")), "Fica <<NOME>>.");
    EXPECT_EQ(sys::automationText(f->DocOpenOffice[0]->get("Hidden")), "False");

    // A format the program cannot open: the model box, and no final message.
    escolhe("71");
    esperaModeloOpenOffice();
    ui::user::press(*f, "B_Visualiza");
    confere();

    // The chosen model's row removed meanwhile by another user: the run stops after its message.
    c.s().execute("DELETE FROM KORVA.MODELO_DOCUMENTO WHERE ID_MODELO_DOCUMENTO = 71");
    c.agente.expectMessage(ui::mtError, "Problemas ao buscar o modelo. Verifique o cadastro de modelos!", {ui::mrOk},
                           ui::mrOk, kAdv);
    ui::user::press(*f, "B_Imprime");
    confere();
}

TEST_F(Modelo, WordPrintsThroughTheDialogPerDocumentWithCopiesFailuresAndTheQueueLimit) {
    Programas word(true, false);
    modelo(80, "DECLARACAO", "D", "d.txt", "Nota <<N>>");
    comando(1, 80, "LINHAS", "SELECT NUMERO N FROM KORVA.CLAUSULA_IN WHERE CHAVE = 92 ORDER BY NUMERO");
    for (int n : {1, 2}) c.s().execute("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (92, :N)", {{"N", n}});
    escolhe("80");

    dialogo(std::nullopt);  // cancelled: nothing printed, no final message
    ui::user::press(*f, "B_Imprime");
    EXPECT_TRUE(print::PrintJobLog::Instance().Jobs().empty());
    EXPECT_EQ(f->MSWord, nullptr);  // closed at the end of the print
    confere();

    dialogo(std::make_pair(std::string("Laser Sala 2"), 3));
    c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk);
    ui::user::press(*f, "B_Imprime");
    confere();
    auto jobs = print::PrintJobLog::Instance().Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].printer, "Laser Sala 2");
    EXPECT_EQ(jobs[0].copies, 3);
    EXPECT_EQ(jobs[0].pageTexts[0], "Nota 1");
    EXPECT_EQ(jobs[1].pageTexts[0], "Nota 2");
    EXPECT_TRUE(shell.requests().empty());  // printed with Word hidden

    // A printer the program refuses: each document is reported and no final message follows.
    print::PrintJobLog::Instance().Clear();
    dialogo(std::make_pair(std::string("Desligada"), 1));
    for (int i : {1, 2})
        c.agente.expectMessage(ui::mtWarning,
                               "Não foi possível imprimir o documento " + std::to_string(i) +
                                   ": A impressora \"Desligada\" não está disponível.",
                               {ui::mrOk}, ui::mrOk, kAdv);
    ui::user::press(*f, "B_Imprime");
    confere();
    EXPECT_TRUE(print::PrintJobLog::Instance().Jobs().empty());
    dialogo(std::make_pair(std::string("Laser Sala 2"), 3));

    // A queue that never empties ends the wait at the limit, once per document, and no final message.
    print::PrintJobLog::Instance().Clear();
    f->TrabalhosNaFila = [](const std::string&) { return 1; };
    const std::string fila =
        "A fila de impressão da impressora Laser Sala 2 não esvaziou em 120 segundos. Verifique a impressora; os "
        "documentos seguintes serão enviados assim mesmo.";
    c.agente.expectMessage(ui::mtWarning, fila, {ui::mrOk}, ui::mrOk, kAdv);
    c.agente.expectMessage(ui::mtWarning, fila, {ui::mrOk}, ui::mrOk, kAdv);
    const auto inicio = relogio.millis();
    ui::user::press(*f, "B_Imprime");
    confere();
    EXPECT_GE(relogio.millis() - inicio, 2 * edoc::dialogs::kEsperaFilaImpressaoMs);
    EXPECT_EQ(print::PrintJobLog::Instance().Jobs().size(), 2u);
}

TEST_F(Modelo, OpenOfficeLoadsHiddenOnlyForThePrintButton) {
    Programas oo(false, true);
    modelo(85, "TERMO", "D", "t.txt", "T <<N>>");
    comando(1, 85, "LINHAS", "SELECT NUMERO N FROM KORVA.CLAUSULA_IN WHERE CHAVE = 93 ORDER BY NUMERO");
    c.s().execute("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (93, 7)");
    escolhe("85");
    dialogo(std::make_pair(std::string("Jato"), 0));
    c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk);
    ui::user::press(*f, "B_Imprime");
    confere();
    auto jobs = print::PrintJobLog::Instance().Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].copies, 1);  // 0 copies in the dialog print one
    EXPECT_EQ(jobs[0].printer, "Jato");
    EXPECT_EQ(jobs[0].pageTexts[0], "T 7");

    // How each button loads the document, read on a recording OpenOffice: hidden for the print
    // button; started by the preview button (as the manager does), the documents stay visible.
    for (const char* botao : {"B_Imprime", "B_Visualiza"}) {
        teste::ClasseAutomacaoGravada gravada(edoc::dialogs::kProgIdOpenOffice);
        c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk);
        ui::user::press(*f, botao);
        confere();
        // Hidden: the load is handed the property made just before it, "Hidden" set to True.
        const std::vector<std::string> l = gravada.chamadas();
        bool oculto = false;
        for (std::size_t i = 2; i < l.size(); ++i)
            if (l[i].find(" invoke LoadComponentFromURL=") != std::string::npos)
                oculto = l[i - 2] == "Bridge_GetStruct put Name=Hidden" && l[i - 1] == "Bridge_GetStruct put Value=True" &&
                         l[i].ends_with(",<Bridge_GetStruct>");
        EXPECT_EQ(oculto, std::string(botao) == "B_Imprime") << botao << testing::PrintToString(l);
    }
}

TEST_F(Modelo, CallerPrintsAnOfficeModelWithWordShownAsTheManagersTermDoes) {
    Programas word(true, false);
    modelo(90, "TERMO COMPROMISSO", "D", "termo.txt", "Cargas: <<CARACTER>>");
    comando(1, 90, "CARGAS", "SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 3 ORDER BY CARACTER");
    parametro(90, {.nome = "SEQUENCIAL_ROMANEIO", .label = "Cargas", .tipo = "Lista de Valores", .ordem = 3});
    data::Params ps;
    ps.CreateParam(data::FieldType::String, "SEQUENCIAL_ROMANEIO", data::ParamType::Input).SetAsString("501\r\n502");
    ps.CreateParam(data::FieldType::String, "SEM_CONTROLE", data::ParamType::Input).SetAsString("x");
    dialogo(std::make_pair(std::string("Padrão"), 1));
    c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk);
    edoc::shipment::clientesExpedicao().imprimeDocumentoSemTela(90, ps);
    confere();
    const auto jobs = print::PrintJobLog::Instance().Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].pageTexts[0], "Cargas: 501");
    EXPECT_EQ(jobs[1].pageTexts[0], "Cargas: 502");
    // Word was shown while printing: its documents went to the desktop.
    EXPECT_FALSE(shell.requests().empty());
    edoc::shipment::clientesExpedicao().imprimeDocumentoSemTela = nullptr;
}

TEST_F(Modelo, WordCallSequenceOfACallersPrintWithWordShown) {
    Programas word(true, false);
    teste::ClasseAutomacaoGravada gravada(edoc::dialogs::kProgIdWord);
    gravada.respostas["Content.Find.Execute"] = true;  // a Word that always finds again
    modelo(95, "TERMO", "D", "termo.txt", "Ola <<NOME>>");
    comando(1, 95, "DADOS", "SELECT 'Ana' NOME FROM DUAL");
    dialogo(std::make_pair(std::string("Jato"), 2));
    c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk);
    // Through the entry the area installs for the shipment's term button, as the other test's print.
    edoc::shipment::clientesExpedicao().imprimeDocumentoSemTela(95, data::Params());
    confere();
    std::vector<std::string> linhas = gravada.chamadas();
    // The file lies in the run's own folder; compare without it.
    for (std::string& l : linhas)
        if (auto p = l.find(sys::processTempFolder()); p != std::string::npos) {
            const auto fim = l.find('/', p + sys::processTempFolder().size());
            l.replace(p, fim + 1 - p, "<pasta>/");
        }
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          "conta call Quit=False",  // the detection
                          "conta put Visible=False",
                          "conta get Documents",
                          "Documents call Open=<pasta>/termo.txt",
                          "Open get Content.Text",
                          // Once: the document's text (empty here) holds the placeholder no time, so
                          // a Word that always finds again is not asked forever.
                          "Open invoke Content.Find.Execute=FindText:=<<NOME>>,ReplaceWith:=Ana",
                          "conta put Visible=True",  // the manager's Sender is the preview button
                          "conta put ActivePrinter=Jato",
                          "Open invoke PrintOut=True,Copies:=2",
                          "Open call Close=True",
                          "conta call Quit=False",
                      }));
}

namespace {

constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

std::string docxModelo(const std::string& pasta) {
    const std::string w = std::string("xmlns:w=\"") + kW + "\"";
    testsupport::writeZip(pasta + "modelo.docx",
                          {{"[Content_Types].xml", "<Types/>"},
                           {"word/document.xml",
                            "<w:document " + w + "><w:body><w:p>"
                            "<w:r><w:t>Total &lt;&lt;VALOR_</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>TOT</w:t></w:r>"
                            "<w:r><w:t>AL&gt;&gt;</w:t></w:r></w:p>"
                            "<w:p><w:r><w:t>de &lt;&lt;NOME&gt;&gt;.</w:t></w:r></w:p></w:body></w:document>"},
                           {"word/header1.xml", "<w:hdr " + w + "><w:p><w:r><w:t>&lt;&lt;NOME&gt;&gt;</w:t></w:r></w:p></w:hdr>"}});
    return testsupport::bytesOf(pasta + "modelo.docx");
}

// The paragraphs of a saved DOCX, as libxml2 reads them.
std::vector<std::string> paragrafos(const std::string& arquivo, const std::string& parte) {
    xml::Document doc(testsupport::zipMember(arquivo, parte));
    std::vector<std::string> out;
    for (xml::Node p = doc.documentElement().firstChild(); p; p = p.nextSibling()) {
        if (p.localName() == "body") p = p.firstChild();
        if (p && p.localName() == "p" && p.namespaceUri() == kW) out.push_back(p.text());
    }
    return out;
}

}  // namespace

TEST_F(Modelo, DocxAndOdtModelsAreFilledInTheirMainTextAndSavedAsPackages) {
    const std::string pasta = sys::processTempFolder();
    auto modeloArquivo = [&](int id, const std::string& arquivo, const std::string& bytes) {
        c.s().execute("INSERT INTO KORVA.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, DESCRICAO, TIPO, NOME_ARQUIVO, MODELO,"
                      " ID_GRUPO_DOCUMENTO_PASTA) VALUES (:I, 'CONTRATO', 'D', :A, :M, 1)",
                      {{"I", id}, {"A", arquivo}, {"M", db::Value::blob(db::Blob(bytes.begin(), bytes.end()))}});
        comando(id, id, "LINHAS",
                "SELECT 10 + NUMERO VALOR_TOTAL, 'Irmãos & <Cia> ' || NUMERO NOME FROM KORVA.CLAUSULA_IN WHERE CHAVE = 94"
                " ORDER BY NUMERO");
    };
    for (int n : {1, 2}) c.s().execute("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (94, :N)", {{"N", n}});
    const std::string docx = docxModelo(pasta);
    modeloArquivo(61, "contrato.docx", docx);

    // Word: the first document saved under the caller's ".doc" name is still a DOCX package.
    {
        Programas word(true, false);
        escolhe("61");
        c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk);
        ui::user::press(*f, "B_Visualiza");
        confere();
        ASSERT_EQ(f->DocWord.size(), 2u);
        const std::string caminho = sys::automationText(f->DocWord[1]->get("FullName"));
        EXPECT_EQ(paragrafos(caminho + "0.doc", "word/document.xml"),
                  (std::vector<std::string>{"Total 11", "de Irmãos & <Cia> 1."}));
        EXPECT_EQ(paragrafos(caminho + "0.doc", "word/header1.xml"), std::vector<std::string>{"<<NOME>>"});
        // Shown: the second document was written to its own file for the desktop.
        EXPECT_EQ(paragrafos(caminho, "word/document.xml"), (std::vector<std::string>{"Total 12", "de Irmãos & <Cia> 2."}));
        EXPECT_EQ(shell.requests().back().file, caminho);
    }

    // OpenOffice prints an ODT's filled text.
    testsupport::writeZip(pasta + "termo.odt",
                          {{"mimetype", "application/vnd.oasis.opendocument.text"},
                           {"content.xml",
                            "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                            " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>"
                            "<text:p>Total <text:span>&lt;&lt;VALOR</text:span>_TOTAL&gt;&gt; de &lt;&lt;NOME&gt;&gt;</text:p>"
                            "</office:text></office:body></office:document-content>"}});
    modeloArquivo(62, "termo.odt", testsupport::bytesOf(pasta + "termo.odt"));
    // A damaged package: the program cannot open the model.
    modeloArquivo(63, "quebrado.docx", docx.substr(0, docx.size() - 30));
    Programas oo(false, true);
    escolhe("62");
    dialogo(std::make_pair(std::string("Jato"), 1));
    c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk);
    ui::user::press(*f, "B_Imprime");
    confere();
    const auto jobs = print::PrintJobLog::Instance().Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].pageTexts[0], "Total 11 de Irmãos & <Cia> 1");
    EXPECT_EQ(jobs[1].pageTexts[0], "Total 12 de Irmãos & <Cia> 2");

    escolhe("63");
    esperaModeloOpenOffice();
    ui::user::press(*f, "B_Visualiza");
    confere();
}
