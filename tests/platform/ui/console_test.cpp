/*
 * Plays console scripts against the test form and checks the exit code together with the printed
 * text. The job handed to runConsole opens the form modally, and the script's lines then drive
 * that form and any box its handlers open. A run ends with 0 once its screens are answered, and
 * with 2 when a line is refused or the script runs out while a form still waits.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestForm.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConsoleAgent.h"
#include "platform/ui/Dialogs.h"

namespace {

namespace fs = std::filesystem;

// The job a host would run: open the test form modally; its OK button greets whoever was typed.
void openTestForm(bool panelLocked = false) {
    auto* f = ui::createForm<uitest::TestForm>(&ui::application());
    // As a screen locks a whole group of fields: the panel, not each edit in it.
    if (panelLocked) f->panel->SetEnabled(false);
    f->ok->OnClick = [f](ui::Component*) {
        ui::MessageDlg("Olá, " + f->nome->Text() + "!", ui::mtInformation, {ui::mbOK});
    };
    // Frees the form however ShowModal is left, including by the exception that a refused line
    // raises through it.
    struct FreeOnExit {
        ui::Form* form;
        ~FreeOnExit() { form->Free(); }
    } guard{f};
    f->ShowModal();
}

int runScript(const std::string& script, std::string& printed, bool panelLocked = false) {
    // The running test's name is part of the file name, so different tests do not write over each
    // other's script.
    fs::path file = fs::temp_directory_path() /
                    ("zv-console-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".txt");
    // The unnamed stream is closed at the end of this statement, so the whole script is on disk
    // before the next line opens it for reading.
    std::ofstream(file) << script;
    std::ifstream in(file);
    std::ostringstream out;
    int rc = ui::runConsole(in, out, [panelLocked] { openTestForm(panelLocked); });
    printed = out.str();
    fs::remove(file);
    return rc;
}

// The "#" line is skipped as a remark. The press runs OnClick, which opens the greeting box while
// the form is still modal, so the answer line goes to the box. Captions are written with "&",
// which neither the printed button nor the press line carries.
TEST(UiConsole, AScriptFileTypesPressesAndAnswersTheResultingDialog) {
    std::string out;
    int rc = runScript(
        "# saudação\n"
        "type E_Nome \"Ana Paula\"\n"
        "press OK\n"
        "answer OK\n",
        out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("=== TF_Teste \"Cadastro de teste\" ==="), std::string::npos) << out;
    EXPECT_NE(out.find("campo E_Nome: \"\""), std::string::npos) << out;
    EXPECT_NE(out.find("--- [Informação] Informação ---\nOlá, Ana Paula!\n[OK]"), std::string::npos) << out;
    EXPECT_NE(out.find("botão B_OK \"OK\""), std::string::npos) << out;
}

TEST(UiConsole, ScriptStepsThatDoNotFitTheScreenEndTheRunWithAClearError) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"press Gravar\n", "roteiro: linha 1: não há controle 'Gravar' na tela TF_Teste"},
        {"type B_OK x\n", "roteiro: linha 1: não se digita em 'B_OK'"},
        {"type E_Obs x\n", "roteiro: linha 1: o controle 'E_Obs' está desabilitado ou invisível"},
        {"\n\npular\n", "roteiro: linha 3: comando desconhecido 'pular'"},
        {"press OK\nanswer Sim\n", "roteiro: linha 2: a caixa \"Olá, !\" não tem o botão 'Sim'"},
        {"type E_Nome x\n", "roteiro: o roteiro terminou com a tela TF_Teste à espera de resposta"},
    };
    for (auto& c : cases) {
        std::string out;
        EXPECT_EQ(runScript(c.script, out), 2) << c.script;
        EXPECT_NE(out.find(c.error), std::string::npos) << c.script << "\n" << out;
    }
}

// A screen opened from a handler whose own error handling catches what goes wrong and shows it, or
// goes on without a word: a script line refused there still ends the run on that line, whatever
// the screens do with its failure.
TEST(UiConsole, ARefusedLineEndsTheRunThoughTheScreenThatOpenedItsFormCatchesItsFailure) {
    struct Case {
        const char* name;
        bool tells;  // the opener shows the failure in a box of its own, else it closes silently
    } cases[] = {{"box", true}, {"silent", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in("press OK\ntype E_Cidade Pelotas\nanswer OK\nclose\n");
        std::ostringstream out;
        const int rc = ui::runConsole(in, out, [&c] {
            auto* f = ui::createForm<uitest::TestForm>(&ui::application());
            f->ok->OnClick = [f, &c](ui::Component*) {
                auto* inner = ui::createForm<uitest::TestForm>(f);
                inner->panel->SetEnabled(false);
                try {
                    inner->ShowModal();
                } catch (const std::exception& e) {
                    // This call still happens after the refusal, but the run is already over: its
                    // text must not appear in the output.
                    if (c.tells) ui::MessageDlg("Erro ao gravar - " + std::string(e.what()), ui::mtError, {ui::mbOK});
                    else f->Close();
                }
            };
            struct FreeOnExit {
                ui::Form* form;
                ~FreeOnExit() { form->Free(); }
            } guard{f};
            f->ShowModal();
        });
        const std::string printed = out.str();
        EXPECT_EQ(rc, 2) << printed;
        EXPECT_NE(printed.find("roteiro: linha 2: o controle 'E_Cidade' está desabilitado ou invisível"), std::string::npos)
            << printed;
        EXPECT_EQ(printed.find("Erro ao gravar"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("> answer OK"), std::string::npos) << "no line runs after the refused one\n" << printed;
    }
}

TEST(UiConsole, AFieldInADisabledPanelIsMarkedDisabledAndRefusesTyping) {
    std::string out;
    EXPECT_EQ(runScript("type E_Cidade Pelotas\n", out, true), 2) << out;
    EXPECT_NE(out.find("campo E_Cidade: \"\" (desabilitado)"), std::string::npos) << out;
    EXPECT_NE(out.find("roteiro: linha 1: o controle 'E_Cidade' está desabilitado ou invisível"), std::string::npos) << out;
    // What lies outside the panel is not locked with it.
    EXPECT_NE(out.find("  botão B_OK \"OK\"\n"), std::string::npos) << out;
}

TEST(UiConsole, ABareAnswerPressesTheDefaultButtonOfABoxThatHasOne) {
    // Returns the button chosen, or the negated exit code when the run failed, so a failure shows
    // up as -2 and not as an answer.
    const auto run = [](const std::string& script, std::string& printed) {
        std::istringstream in(script);
        std::ostringstream out;
        int answer = ui::mrNone;
        const int rc = ui::runConsole(in, out, [&] {
            answer = ui::MessageDlgCaption("Atenção", "Aplicar a todas?", ui::mtWarning, {ui::mbYes, ui::mbNo}, ui::mbNo);
        });
        printed = out.str();
        return rc == 0 ? answer : -rc;
    };
    std::string out;
    // Yes is listed first but mbNo is passed as the default, so a bare answer gives mrNo; the star
    // in the printed box marks that button.
    EXPECT_EQ(run("answer\n", out), ui::mrNo) << out;
    EXPECT_NE(out.find("[Sim] [Não*]"), std::string::npos) << out;
    EXPECT_EQ(run("answer Sim\n", out), ui::mrYes) << out;
}

TEST(UiConsole, TabsAndKeysAreCommandsToo) {
    std::string out;
    // E_Obs can be typed into only because the line before it opened its tab; the same line
    // without the tab is refused in the test of script errors.
    int rc = runScript("tab Observações\ntype E_Obs nota\nshow\nkey Esc\nclose\n", out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("campo E_Obs: \"nota\""), std::string::npos) << out;
    // Quotes keep blanks inside one argument, an escaped quote becomes part of it, and a run of
    // blanks separates only once, giving four pieces.
    EXPECT_EQ(ui::ConsoleAgent::split("type E_Nome \"Ana \\\"P\\\"\"  x"),
              (std::vector<std::string>{"type", "E_Nome", "Ana \"P\"", "x"}));
}

}  // namespace
