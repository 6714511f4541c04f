#pragma once
// The console agent of zarvento-host: prints each dialog and form as text and reads the answers from a
// terminal or a script file, one command per line. Blank lines and lines starting with "#" are skipped;
// words are separated by blanks and a word with blanks goes in double quotes.
//
// On a form (modal turn):
//   press <name-or-caption>          click a button, a menu item, a check box
//   type <name-or-caption> <text>    focus a control and type its new text
//   pick <grid> <row>                select a grid row (rows as printed: 1 = the first, group and
//                                    detail rows counted)
//   dblclick <grid> <row>            pick a row and double-click it (a list opens the row)
//   select <grid> <row> [Shift|Ctrl+Shift]  in a grid that selects several rows: Ctrl+click a row (it
//                                    joins the selection, or leaves it); with Shift, the rows from the
//                                    one last clicked to it are selected (Ctrl+Shift: added). `pick`
//                                    is the plain click: that row alone is selected.
//   check <grid> <row> <column>      tick or untick a check-box cell (column by caption or field)
//   button <grid> <row> <column>     click the ellipsis button of a cell
//   cell <grid> <row> <column> <text>  type into a cell and leave it
//   edit <grid> <row> <column> <text>  edit the row and type into the cell's field (its checks run)
//   click <grid> <row> <column>      click a cell (a hyperlink cell opens its file)
//   title <grid> <column>            click a column's title (most grids sort by it)
//   expand <grid> <row>, collapse <grid> <row>   open or close a group row or a row's detail rows
//   tab <name-or-caption>            choose a tab
//   menu <control>                   right-click a control: it takes the focus, its pop-up menu's
//                                    entries are printed and can be pressed
//   key <key>                        press Enter, Esc, Tab, Ctrl+S, F3, ... on the form
//   show [<grid>]                    print the form again (a grid: whole, however wide)
//   close                            close the form (as its window's close box)
//   help                             list the commands of the screen
// On a message box:    answer <button>       (OK, Sim, Não, Cancelar; Yes/No/Cancel also do)
// On an input box:     answer <text> | cancel
// On a file dialog:    answer <path> | cancel
// On a printer choice: answer <printer> | cancel
//
// A form is printed in full when it comes up or another tab shows; after a command only the controls
// that changed are printed again. At a terminal lines are cut to its width.
//
// At a terminal Ctrl-C leaves the session (a UserLeft): at once, with a word, when nothing is pending;
// when a screen has changes not yet saved (a dataset in edit or insert) it asks first, and a second
// Ctrl-C leaves while any other line goes on with the screen.
//
// A line that does not fit what is on the screen, or naming nothing there: from a script it ends the
// run with an AgentFailure that names the line; at a terminal the console says why, lists what the
// screen offers and reads the next line. The end of the input while a screen waits ends the run too.
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/ConsoleScreen.h"
#include "platform/sys/VisibleText.h"
#include "platform/ui/UserAgent.h"

namespace ui {

// Where the console talks: a person at a terminal, or a script.
struct ConsoleTerminal {
    bool interactive = false;  // a person types the lines: prompt, no echo, a misfit line is asked again
    int width = 0;             // columns of the screen; 0 = lines are not cut
    // Standard input and output as they are: interactive when `in` is std::cin on a terminal, the
    // width of the terminal `out` is (when it is std::cout).
    static ConsoleTerminal detect(const std::istream& in, const std::ostream& out);
};

class ConsoleAgent : public UserAgent {
public:
    // Installs itself as the current agent; the previous one comes back when it goes.
    ConsoleAgent(std::istream& in, std::ostream& out);
    ConsoleAgent(std::istream& in, std::ostream& out, ConsoleTerminal terminal);
    ~ConsoleAgent() override;

    int message(const MessageRequest& r) override;
    std::optional<std::string> input(const InputRequest& r) override;
    std::optional<FileAnswer> file(const FileRequest& r) override;
    std::optional<std::string> printer(const PrinterRequest& r) override;
    bool modalTurn(Form& form) override;
    void formShown(Form& form) override;

    // The words of a script line ("type Nome \"Ana Paula\"" -> type, Nome, Ana Paula).
    static std::vector<std::string> split(const std::string& line);

    using Words = std::vector<std::string>;
    // A command of a form's turn: its word, how it is written, the words it needs at least, and what
    // it does. A command that finds the line does not fit raises Misfit (ConsoleAgent.cpp).
    struct Command {
        const char* name;
        const char* usage;
        std::size_t words;
        void (ConsoleAgent::*run)(Form& form, const Words& w);
    };
    static const std::vector<Command>& formCommands();

    // The script line that did not fit, once one did not: the screens' own error handling may catch
    // its failure and show it in a box of theirs, but the run is over all the same.
    const std::optional<std::string>& failure() const { return failed_; }
    // Raises that line's failure again, so that whatever caught it the run still ends on it.
    void stillFailing() const;

private:
    // Asks until a line fits: `answer` returns the reply or raises Misfit; a person is told why and
    // asked again, a script ends with the line's number.
    template <class Answer>
    auto ask(const std::string& waiting, const std::string& prompt, const std::string& commands, Answer answer);
    // The next command line as words; AgentFailure at the end of the input, naming what waits.
    Words next(const std::string& waiting, const std::string& prompt);
    void runCommand(Form& form, const Words& w);
    // Ctrl-C while a line was awaited: asks or leaves (UserLeft).
    void interrupted();

    void press(Form& form, const Words& w);
    void type(Form& form, const Words& w);
    void pick(Form& form, const Words& w);
    void dblclick(Form& form, const Words& w);
    void select(Form& form, const Words& w);
    void check(Form& form, const Words& w);
    void cellButton(Form& form, const Words& w);
    void cell(Form& form, const Words& w);
    void editCell(Form& form, const Words& w);
    void cellClick(Form& form, const Words& w);
    void title(Form& form, const Words& w);
    void expand(Form& form, const Words& w);  // expand and collapse
    void tab(Form& form, const Words& w);
    void menu(Form& form, const Words& w);
    void key(Form& form, const Words& w);
    void show(Form& form, const Words& w);
    void close(Form& form, const Words& w);
    void help(Form& form, const Words& w);

    // The form as it is now, printed in full or as what changed since it was last printed.
    void print(Form& form, bool full, const Control* wholeGrid = nullptr);

    std::istream& in_;
    // Everything the console prints goes through here: control characters in what it shows reach the
    // terminal visible, never obeyed.
    sys::VisibleStream visible_;
    std::ostream& out_;
    ConsoleTerminal terminal_;
    int line_ = 0;
    UserAgent* previous_;
    const Form* printed_ = nullptr;  // the form last printed, and how it looked
    console::Screen screen_;
    bool stale_ = true;              // a command ran since: the next turn prints what changed
    Form* turn_ = nullptr;           // the form whose turn it is
    bool askedToLeave_ = false;      // Ctrl-C was pressed on unsaved changes and asked about
    bool handlesInterrupt_ = false;  // this agent took SIGINT over (a terminal)
    std::optional<std::string> failed_;  // a script line that did not fit: every later turn ends on it
};

// Runs a job under a console agent: 0 when it ran, 1 when it raised an error (printed as "erro: ..."),
// 2 when the script failed (printed as "roteiro: ...").
int runConsole(std::istream& in, std::ostream& out, const std::function<void()>& job);

}  // namespace ui
