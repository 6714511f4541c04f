#pragma once
// The agent of tests. A test states, in order, the dialogs and modal forms it expects and the answer to
// each; anything else fails at once with its full text (and is kept in failures(), in case a guarded
// block of the screen swallowed the exception). What was shown can be read afterwards.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UserAgent.h"

namespace ui {

struct ShownDialog {
    std::string what;  // "mensagem", "entrada", "arquivo", "pasta", "impressora", "tela"
    DialogKind kind = mtInformation;
    std::string caption;
    std::string text;
    DialogButtons buttons;
    std::string answer;
    int defaultButton = mrNone;  // as the box asked for it
    // "[Confirmação] Título: texto (Sim/Não)"
    std::string describe() const;
};

class ScriptedAgent : public UserAgent {
public:
    // Installs itself; the previous agent comes back when it goes.
    ScriptedAgent();
    ~ScriptedAgent() override;

    // A message box of that kind, exact text and buttons, answered with `answer`; an empty caption
    // matches any caption.
    ScriptedAgent& expectMessage(DialogKind kind, const std::string& text, DialogButtons buttons, int answer,
                                 const std::string& caption = "");
    // An input box answered with a text, or cancelled (std::nullopt).
    ScriptedAgent& expectInput(const std::string& prompt, std::optional<std::string> answer);
    // A file or folder dialog of that kind answered with a path, or cancelled.
    ScriptedAgent& expectFile(FileDialogKind kind, std::optional<std::string> path, int filterIndex = 0);
    ScriptedAgent& expectPrinter(std::optional<std::string> printer);
    // A modal form (matched by class name or component name) and what the user does in one turn. An
    // exception out of the turn fails the run (an abort excepted), whatever the screen does with it.
    ScriptedAgent& expectForm(const std::string& form, std::function<void(Form&)> turn);

    const std::vector<ShownDialog>& shown() const { return shown_; }
    // Failures raised so far (also the swallowed ones).
    const std::vector<std::string>& failures() const { return failures_; }
    // Descriptions of expectations not met yet.
    std::vector<std::string> pending() const;
    // Every expectation met and nothing failed.
    bool done() const { return steps_.empty() && failures_.empty(); }
    // The last file or printer request, for checking titles, filters and extensions.
    const FileRequest& lastFileRequest() const { return lastFile_; }

    int message(const MessageRequest& r) override;
    std::optional<std::string> input(const InputRequest& r) override;
    std::optional<FileAnswer> file(const FileRequest& r) override;
    std::optional<std::string> printer(const PrinterRequest& r) override;
    bool modalTurn(Form& form) override;

private:
    struct Step {
        std::string what;
        DialogKind kind = mtInformation;
        std::string caption, text;
        DialogButtons buttons;
        int answer = mrNone;
        std::optional<std::string> value;
        FileDialogKind fileKind = FileDialogKind::Open;
        int filterIndex = 0;
        std::function<void(Form&)> turn;
        std::string describe() const;
    };
    Step next(const std::string& what, const ShownDialog& seen);
    [[noreturn]] void fail(const std::string& why);

    std::deque<Step> steps_;
    std::vector<ShownDialog> shown_;
    std::vector<std::string> failures_;
    FileRequest lastFile_;
    UserAgent* previous_;
};

}  // namespace ui
