#pragma once
// The console agent of zarvento-host: prints each dialog and form as text and reads the answers from a
// terminal or a script file, one command per line. Blank lines and lines starting with "#" are skipped;
// words are separated by blanks and a word with blanks goes in double quotes.
//
// On a form (modal turn):
//   press <name-or-caption>          click a button, a menu item, a check box
//   type <name-or-caption> <text>    focus a control and type its new text
//   pick <grid> <row>                select a grid row (1 = first visible row)
//   check <grid> <row> <column>      tick or untick a check-box cell (column by caption or field)
//   button <grid> <row> <column>     click the ellipsis button of a cell
//   tab <name-or-caption>            choose a tab
//   key <key>                        press Enter, Esc, Tab, Ctrl+S, F3, ... on the form
//   show                             print the form again
//   close                            close the form (as its window's close box)
// On a message box:    answer <button>       (OK, Sim, Não, Cancelar; Yes/No/Cancel also do)
// On an input box:     answer <text> | cancel
// On a file dialog:    answer <path> | cancel
// On a printer choice: answer <printer> | cancel
// A line that does not fit what is on the screen, or naming nothing there, ends the run with an
// AgentFailure that names the line; so does the end of the script while a screen waits.
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/UserAgent.h"

namespace ui {

class ConsoleAgent : public UserAgent {
public:
    // Installs itself as the current agent; the previous one comes back when it goes.
    ConsoleAgent(std::istream& in, std::ostream& out);
    ~ConsoleAgent() override;

    int message(const MessageRequest& r) override;
    std::optional<std::string> input(const InputRequest& r) override;
    std::optional<FileAnswer> file(const FileRequest& r) override;
    std::optional<std::string> printer(const PrinterRequest& r) override;
    bool modalTurn(Form& form) override;
    void formShown(Form& form) override;

    // The words of a script line ("type Nome \"Ana Paula\"" -> type, Nome, Ana Paula).
    static std::vector<std::string> split(const std::string& line);

private:
    // The next command line as words; AgentFailure at the end of the input, naming what waits.
    std::vector<std::string> next(const std::string& waiting);
    [[noreturn]] void bad(const std::string& why) const;
    std::istream& in_;
    std::ostream& out_;
    int line_ = 0;
    UserAgent* previous_;
    const Form* printed_ = nullptr;
};

// Runs a job under a console agent: 0 when it ran, 1 when it raised an error (printed as "erro: ..."),
// 2 when the script failed (printed as "roteiro: ...").
int runConsole(std::istream& in, std::ostream& out, const std::function<void()>& job);

}  // namespace ui
