/*
 * Checks that dialogs are answered by a scripted agent instead of a person. A test queues the
 * boxes it expects with their answers; each dialog call is compared with the head of that queue,
 * and a mismatch raises AgentFailure with the box's full text. The application tests cover how
 * exceptions thrown inside dispatched actions are handled, including the ones that must not be
 * swallowed. Several tests finish with done() to prove that no expected dialog was left unasked.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ScriptedAgent.h"

namespace {

TEST(UiDialogs, AYesNoCancelBoxIsRecordedAndGetsTheScriptedAnswer) {
    ui::ScriptedAgent agent;
    // The expectation lists results (mrYes) where the call lists buttons (mbYes). The call passes
    // no caption, so "Confirmação" has to come from the box's kind.
    agent.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                        {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrCancel, "Confirmação");
    int r = ui::MessageDlg("Dados alterados. Deseja gravar o registro?", ui::mtConfirmation,
                           {ui::mbYes, ui::mbNo, ui::mbCancel});
    EXPECT_EQ(r, ui::mrCancel);
    ASSERT_EQ(agent.shown().size(), 1u);
    const auto& s = agent.shown()[0];
    EXPECT_EQ(s.kind, ui::mtConfirmation);
    EXPECT_EQ(s.caption, "Confirmação");
    EXPECT_EQ(s.text, "Dados alterados. Deseja gravar o registro?");
    EXPECT_EQ(s.buttons, (ui::DialogButtons{ui::mrYes, ui::mrNo, ui::mrCancel}));
    EXPECT_EQ(s.answer, "Cancelar");
    EXPECT_TRUE(agent.done());
}

TEST(UiDialogs, ABoxCanNameItsDefaultButtonButOnlyOneItOffers) {
    ui::ScriptedAgent agent;
    agent.expectMessage(ui::mtWarning, "Aplicar a todas?", {ui::mrYes, ui::mrNo}, ui::mrYes, "Atenção");
    // The default button is recorded but does not decide the outcome: No is the default and the
    // scripted Yes is returned.
    EXPECT_EQ(ui::MessageDlgCaption("Atenção", "Aplicar a todas?", ui::mtWarning, {ui::mbYes, ui::mbNo}, ui::mbNo),
              ui::mrYes);
    ASSERT_EQ(agent.shown().size(), 1u);
    EXPECT_EQ(agent.shown()[0].defaultButton, ui::mrNo);
    EXPECT_THROW(ui::MessageDlgCaption("Atenção", "Aplicar?", ui::mtWarning, {ui::mbYes, ui::mbNo}, ui::mbCancel),
                 std::logic_error);
    EXPECT_TRUE(agent.done());  // the refused box never reached the agent
}

// The same warning box is shown against scripts that are empty or differ in one respect: text,
// buttons, kind, or the sort of dialog expected.
TEST(UiDialogs, AnUnscriptedOrDifferentBoxFailsWithItsFullText) {
    struct Case {
        const char* name;
        std::function<void(ui::ScriptedAgent&)> script;
    } cases[] = {
        {"unscripted", [](ui::ScriptedAgent&) {}},
        {"other text", [](ui::ScriptedAgent& a) { a.expectMessage(ui::mtWarning, "Outro texto", {ui::mrOk}, ui::mrOk); }},
        {"other buttons", [](ui::ScriptedAgent& a) {
             a.expectMessage(ui::mtWarning, "Data/hora do servidor é muito diferente do computador local.",
                             {ui::mrYes, ui::mrNo}, ui::mrYes);
         }},
        {"other kind", [](ui::ScriptedAgent& a) {
             a.expectMessage(ui::mtError, "Data/hora do servidor é muito diferente do computador local.", {ui::mrOk},
                             ui::mrOk);
         }},
        {"an input instead", [](ui::ScriptedAgent& a) { a.expectInput("Valor", "1"); }},
    };
    for (auto& c : cases) {
        ui::ScriptedAgent agent;
        c.script(agent);
        try {
            ui::MessageDlg("Data/hora do servidor é muito diferente do computador local.", ui::mtWarning, {ui::mbOK});
            // Reached when the box was accepted although the script does not match it.
            ADD_FAILURE() << c.name;
        } catch (const ui::AgentFailure& e) {
            // The message describes the box that was really shown, with kind, caption, text and
            // buttons, so a failing test can be corrected from its output alone.
            EXPECT_NE(std::string(e.what()).find("[Aviso] Aviso: \"Data/hora do servidor é muito diferente do computador local.\" (OK)"),
                      std::string::npos)
                << c.name << ": " << e.what();
        }
        // The failure is also kept by the agent, once, besides being thrown.
        EXPECT_EQ(agent.failures().size(), 1u) << c.name;
    }
}

TEST(UiDialogs, MessageBoxFlagsInputBoxAndFileDialogs) {
    ui::ScriptedAgent agent;
    // The queue must follow the order of the calls below. An input or printer expectation of
    // nullopt plays a user who cancels.
    agent.expectMessage(ui::mtConfirmation, "Excluir?", {ui::mrYes, ui::mrNo}, ui::mrNo, "Atenção")
        .expectInput("Número da nota", std::nullopt)
        .expectInput("Número da nota", "123")
        .expectFile(ui::FileDialogKind::Save, "/tmp/lista", 2)
        .expectFile(ui::FileDialogKind::Folder, "/srv/xml")
        .expectPrinter(std::nullopt);
    // MB_YESNO becomes the Yes and No buttons, MB_ICONQUESTION the confirmation kind, and the
    // scripted mrNo comes back as IDNO.
    EXPECT_EQ(ui::MessageBox("Excluir?", "Atenção", ui::MB_YESNO | ui::MB_ICONQUESTION), ui::IDNO);
    // A cancelled input returns the default passed in, here "0"; the second call gets the scripted
    // text.
    EXPECT_EQ(ui::InputBox("Nota", "Número da nota", "0"), "0");
    EXPECT_EQ(ui::InputBox("Nota", "Número da nota", "0"), "123");
    ui::SaveDialog save;
    save.Title = "Exportar dados do grid";
    // The filter alternates descriptions and patterns. The agent chose filter 2, counted from 1,
    // so AutoFilterExt adds .XLS to a name that has no extension.
    save.Filter = "Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS";
    save.AutoFilterExt = true;
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, "/tmp/lista.XLS");
    EXPECT_EQ(agent.lastFileRequest().title, "Exportar dados do grid");
    std::string folder;
    ASSERT_TRUE(ui::SelectDirectory("Pasta dos XML", "/", folder));
    EXPECT_EQ(folder, "/srv/xml");
    std::string printer = "PDF";
    // On refusal the variable passed in keeps its previous value.
    EXPECT_FALSE(ui::ChoosePrinter(printer));
    EXPECT_EQ(printer, "PDF");
    EXPECT_TRUE(agent.done());
}

TEST(UiApplication, TheExceptionHandlerIsReplaceableAndRestorableAndAbortIsSilent) {
    ui::ScriptedAgent agent;
    std::vector<std::string> handled;
    // SetOnException hands back the handler it replaces, which is kept so that it can be restored
    // further down.
    auto previous = ui::application().SetOnException(
        [&](ui::Component*, const std::exception& e) { handled.push_back(e.what()); });
    ui::application().Dispatch(nullptr, [] { throw std::runtime_error("ORA-20001: falhou"); });
    // Abort ends the action without a report, so the handler's list still holds just the database
    // error.
    ui::application().Dispatch(nullptr, [] { ui::Abort(); });
    EXPECT_EQ(handled, (std::vector<std::string>{"ORA-20001: falhou"}));
    // An AgentFailure passes through Dispatch; if the handler took it, an unexpected dialog inside
    // an action would go unnoticed by the test.
    EXPECT_THROW(ui::application().Dispatch(nullptr, [] { throw ui::AgentFailure("x"); }), ui::AgentFailure);
    ui::application().SetOnException(previous);
    // Without a handler the text goes to an error box.
    agent.expectMessage(ui::mtError, "sem tratador", {ui::mrOk}, ui::mrOk);
    ui::application().Dispatch(nullptr, [] { throw std::runtime_error("sem tratador"); });
    EXPECT_TRUE(agent.done());
    {
        // The scope object sets the cursor and puts the former one back when the block ends, hence
        // the inner braces.
        ui::CursorScope busy(ui::crHourGlass);
        EXPECT_EQ(ui::application().ScreenCursor(), ui::crHourGlass);
    }
    EXPECT_EQ(ui::application().ScreenCursor(), ui::crDefault);
}

TEST(UiDialogs, NoAgentMeansNoWaiting) {
    // With no agent to reply, the call fails at once instead of blocking the run.
    EXPECT_THROW(ui::ShowMessage("ninguém responde"), ui::AgentFailure);
}

}  // namespace
