#include "platform/ui/ConsoleAgent.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "platform/ui/Actions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"

namespace ui {

namespace {

// A line that does not fit the screen: why, and what the screen offers instead.
class Misfit : public AgentFailure {
public:
    Misfit(const std::string& why, std::string offers) : AgentFailure(why), offers(std::move(offers)) {}
    std::string offers;
};

// Failures this console has already put in the words of the script: they end the run as they are.
class LineFailure : public AgentFailure {
public:
    using AgentFailure::AgentFailure;
};
class InputEnded : public AgentFailure {
public:
    using AgentFailure::AgentFailure;
};

using user::reachable;

template <class Keep>
std::vector<std::string> namesOn(Form& form, Keep keep) {
    std::vector<Component*> all;
    user::allComponents(form, all);
    std::vector<std::string> names;
    for (Component* c : all)
        if (!c->Name().empty() && keep(c)) names.push_back(c->Name());
    return names;
}

std::string listed(const std::string& what, const std::vector<std::string>& names) {
    if (names.empty()) return "  (nenhum(a) " + what + " nesta tela)\n";
    std::string out = "  " + what + ":";
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : " ") + names[i];
    return out + "\n";
}

std::vector<std::string> pressable(Form& form) {
    return namesOn(form, [](Component* c) {
        if (auto* m = dynamic_cast<MenuItem*>(c)) return m->Enabled && m->Visible && m->Caption != "-" && !m->Caption.empty();
        auto* ctl = dynamic_cast<Control*>(c);
        if (!ctl || !reachable(ctl)) return false;
        const std::string k = ctl->Kind();
        return k == "botão" || k == "caixa" || k == "opção";
    });
}

std::vector<std::string> editable(Form& form) {
    return namesOn(form, [](Component* c) {
        auto* ctl = dynamic_cast<Control*>(c);
        return ctl && ctl->Editable() && reachable(ctl);
    });
}

std::vector<std::string> grids(Form& form) {
    return namesOn(form, [](Component* c) {
        auto* ctl = dynamic_cast<Control*>(c);
        return ctl && dynamic_cast<RowView*>(c) && reachable(ctl);
    });
}

std::vector<std::string> tabs(Form& form) {
    return namesOn(form, [](Component* c) {
        auto* t = dynamic_cast<TabSheet*>(c);
        return t && t->TabVisible && t->Enabled() && t->PageControl_() && reachable(t->PageControl_());
    });
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? " | " : "") + items[i];
    return out;
}

// A row as a person types it: a plain number from 1 on (no sign, no letters, nothing past int).
int rowNumber(const std::string& text) {
    const bool plain = !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
    const int row = plain ? std::stoi(text) : 0;
    if (row < 1) throw Misfit("'" + text + "' não é um número de linha (1 é a primeira linha da grade)", "");
    return row;
}

// The grid a cell or row command names, and its rows as the console numbers them.
std::size_t rowsOf(Form& form, const std::string& name) {
    auto* view = dynamic_cast<RowView*>(user::find(form, name));
    if (!view) throw Misfit("não há grade '" + name + "' na tela " + form.ClassName(), listed("grades", grids(form)));
    if (auto* grid = dynamic_cast<DBGrid*>(view)) return grid->ViewRows().size();
    return view->VisibleRows().size();
}

void needRow(Form& form, const std::string& grid, int row) {
    const std::size_t rows = rowsOf(form, grid);
    if (std::size_t(row) > rows)
        throw Misfit("a grade '" + grid + "' não tem a linha " + std::to_string(row) + " (tem " + std::to_string(rows) +
                         ")",
                     "");
}

std::string columnsOf(Form& form, const std::string& name) {
    auto* grid = dynamic_cast<DBGrid*>(user::find(form, name));
    if (!grid) return "";
    std::vector<std::string> cols;
    for (const GridColumn& c : grid->Columns)
        if (c.Visible) cols.push_back(c.Caption.empty() ? c.FieldName : c.Caption);
    return listed("colunas de " + name, cols);
}

}  // namespace

ConsoleTerminal ConsoleTerminal::detect(const std::istream& in, const std::ostream& out) {
    ConsoleTerminal t;
    t.interactive = &in == &std::cin && ::isatty(STDIN_FILENO);
    winsize ws{};
    if (&out == &std::cout && ::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0)
        t.width = ws.ws_col;
    return t;
}

ConsoleAgent::ConsoleAgent(std::istream& in, std::ostream& out)
    : ConsoleAgent(in, out, ConsoleTerminal::detect(in, out)) {}

ConsoleAgent::ConsoleAgent(std::istream& in, std::ostream& out, ConsoleTerminal terminal)
    : in_(in), out_(out), terminal_(terminal), previous_(installedAgent()) {
    setAgent(this);
}

ConsoleAgent::~ConsoleAgent() { setAgent(previous_); }

std::vector<std::string> ConsoleAgent::split(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                w += line[i++];
            }
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
        }
        words.push_back(w);
    }
    return words;
}

ConsoleAgent::Words ConsoleAgent::next(const std::string& waiting, const std::string& prompt) {
    std::string line;
    while (true) {
        if (terminal_.interactive) out_ << prompt << "> " << std::flush;
        if (!std::getline(in_, line)) break;
        ++line_;
        auto words = split(line);
        if (words.empty() || words[0][0] == '#') continue;
        // A terminal shows what the person typed already.
        if (!terminal_.interactive) out_ << "> " << line << "\n";
        return words;
    }
    if (terminal_.interactive) out_ << "\n";
    throw InputEnded("o roteiro terminou com " + waiting + " à espera de resposta");
}

template <class Answer>
auto ConsoleAgent::ask(const std::string& waiting, const std::string& prompt, const std::string& commands,
                       Answer answer) {
    while (true) {
        Words w = next(waiting, prompt);
        if (!commands.empty() && w[0] == "help") {
            out_ << commands;
            continue;
        }
        try {
            return answer(w);
        } catch (const Misfit& m) {
            if (!terminal_.interactive) throw LineFailure("linha " + std::to_string(line_) + ": " + m.what());
            const std::size_t width = terminal_.width > 0 ? std::size_t(terminal_.width) : 0;
            out_ << console::wrappedText("? " + std::string(m.what()) + "\n", width) << console::wrappedText(m.offers, width)
                 << std::flush;
        }
    }
}

int ConsoleAgent::message(const MessageRequest& r) {
    const std::size_t width = terminal_.width > 0 ? std::size_t(terminal_.width) : 0;
    out_ << console::wrappedText("--- [" + kindName(r.kind) + "] " + r.caption + " ---\n" + r.text + "\n", width);
    std::string buttons, names;
    for (int b : r.buttons) {
        buttons += "[" + buttonName(b) + (b == r.defaultButton ? "*" : "") + "] ";
        names += (names.empty() ? "" : " | ") + buttonName(b);
    }
    out_ << console::wrappedText(buttons + "\n", width);
    std::string usage = "  answer <botão>: " + names + "\n";
    if (r.defaultButton != mrNone) usage += "  answer: " + buttonName(r.defaultButton) + " (o botão padrão, *)\n";
    return ask("a caixa \"" + r.text + "\"", "caixa", "comandos:\n" + usage, [&](const Words& w) {
        if (w[0] == "answer" && w.size() == 1 && r.defaultButton != mrNone) return r.defaultButton;
        if (w[0] != "answer" || w.size() < 2) throw Misfit("a caixa \"" + r.text + "\" espera: answer <botão>", usage);
        const int b = buttonFromName(w[1]);
        for (int offered : r.buttons)
            if (offered == b) return b;
        throw Misfit("a caixa \"" + r.text + "\" não tem o botão '" + w[1] + "'", usage);
    });
}

std::optional<std::string> ConsoleAgent::input(const InputRequest& r) {
    out_ << console::wrappedText("--- " + r.caption + " ---\n" + r.prompt + " [" + (r.password ? "" : r.value) + "]\n",
                                 terminal_.width > 0 ? std::size_t(terminal_.width) : 0);
    const std::string usage = "  answer <texto>\n  cancel\n";
    return ask("a entrada \"" + r.prompt + "\"", "entrada", "comandos:\n" + usage,
               [&](const Words& w) -> std::optional<std::string> {
                   if (w[0] == "cancel") return std::nullopt;
                   if (w[0] != "answer")
                       throw Misfit("a entrada \"" + r.prompt + "\" espera: answer <texto> ou cancel", usage);
                   return w.size() > 1 ? w[1] : "";
               });
}

std::optional<FileAnswer> ConsoleAgent::file(const FileRequest& r) {
    const char* kind = r.kind == FileDialogKind::Open ? "abrir" : r.kind == FileDialogKind::Save ? "salvar" : "pasta";
    out_ << "--- " << kind << ": " << r.title << " ---\n";
    if (!r.filter.empty()) out_ << "filtro: " << r.filter << "\n";
    if (!r.fileName.empty()) out_ << "arquivo: " << r.fileName << "\n";
    const std::string usage = "  answer <caminho>\n  cancel\n";
    return ask("o diálogo \"" + r.title + "\"", kind, "comandos:\n" + usage,
               [&](const Words& w) -> std::optional<FileAnswer> {
                   if (w[0] == "cancel") return std::nullopt;
                   if (w[0] != "answer" || w.size() < 2)
                       throw Misfit("o diálogo \"" + r.title + "\" espera: answer <caminho> ou cancel", usage);
                   return FileAnswer{{w[1]}, r.filterIndex};
               });
}

std::optional<std::string> ConsoleAgent::printer(const PrinterRequest& r) {
    out_ << "--- impressora ---\n";
    for (auto& p : r.printers) out_ << (p == r.current ? "* " : "  ") << p << "\n";
    const std::string usage = "  answer <impressora>: " + joined(r.printers) + "\n  cancel\n";
    return ask("a escolha de impressora", "impressora", "comandos:\n" + usage,
               [&](const Words& w) -> std::optional<std::string> {
                   if (w[0] == "cancel") return std::nullopt;
                   if (w[0] != "answer" || w.size() < 2)
                       throw Misfit("a escolha de impressora espera: answer <impressora> ou cancel", usage);
                   return w[1];
               });
}

void ConsoleAgent::print(Form& form, bool full, const Control* wholeGrid) {
    console::Screen now = console::screenOf(form, terminal_.width);
    if (wholeGrid) {
        out_ << console::screenText(console::screenOf(form, terminal_.width, wholeGrid));
    } else if (full || printed_ != &form || now.pages != screen_.pages) {
        out_ << console::screenText(now);
    } else {
        const std::string changed = console::changedText(screen_, now);
        out_ << now.title << "\n" << (changed.empty() ? "  (a tela não mudou)\n" : changed);
    }
    printed_ = &form;
    screen_ = std::move(now);
}

void ConsoleAgent::formShown(Form& form) {
    print(form, true);
    stale_ = false;
}

bool ConsoleAgent::modalTurn(Form& form) {
    if (printed_ != &form) print(form, true);
    else if (stale_) print(form, false);
    stale_ = false;
    ask("a tela " + form.ClassName(), form.ClassName(), "", [&](const Words& w) {
        runCommand(form, w);
        return true;
    });
    return true;
}

const std::vector<ConsoleAgent::Command>& ConsoleAgent::formCommands() {
    static const std::vector<Command> commands = {
        {"press", "press <controle>", 2, &ConsoleAgent::press},
        {"type", "type <controle> <texto>", 2, &ConsoleAgent::type},
        {"pick", "pick <grade> <linha>", 3, &ConsoleAgent::pick},
        {"check", "check <grade> <linha> <coluna>", 4, &ConsoleAgent::check},
        {"button", "button <grade> <linha> <coluna>", 4, &ConsoleAgent::cellButton},
        {"cell", "cell <grade> <linha> <coluna> <texto>", 5, &ConsoleAgent::cell},
        {"edit", "edit <grade> <linha> <coluna> <texto>", 5, &ConsoleAgent::editCell},
        {"click", "click <grade> <linha> <coluna>", 4, &ConsoleAgent::cellClick},
        {"expand", "expand <grade> <linha>", 3, &ConsoleAgent::expand},
        {"collapse", "collapse <grade> <linha>", 3, &ConsoleAgent::expand},
        {"tab", "tab <aba>", 2, &ConsoleAgent::tab},
        {"key", "key <tecla>", 2, &ConsoleAgent::key},
        {"show", "show [<grade>]", 1, &ConsoleAgent::show},
        {"close", "close", 1, &ConsoleAgent::close},
        {"help", "help", 1, &ConsoleAgent::help},
    };
    return commands;
}

namespace {

// The commands that have something to act on here: no row commands without a grid, no tab without tabs.
std::string commandsText(Form& form) {
    const bool hasGrids = !grids(form).empty(), hasTabs = !tabs(form).empty(), hasEdits = !editable(form).empty();
    std::string out = "comandos da tela " + form.ClassName() + ":\n";
    for (const auto& c : ConsoleAgent::formCommands()) {
        const std::string name = c.name;
        if ((name == "pick" || name == "check" || name == "button" || name == "cell" || name == "edit" || name == "click" ||
             name == "expand" || name == "collapse") &&
            !hasGrids)
            continue;
        if (name == "tab" && !hasTabs) continue;
        if (name == "type" && !hasEdits) continue;
        out += "  " + std::string(c.usage) + "\n";
    }
    return out;
}

// What the screen offers for a command whose target was not there.
std::string offersFor(Form& form, const std::string& command, const ConsoleAgent::Words& w) {
    if (command == "press") return listed("botões e caixas", pressable(form));
    if (command == "type") return listed("campos", editable(form));
    if (command == "tab") return listed("abas", tabs(form));
    if (command == "pick") return listed("grades", grids(form));
    if (command == "expand" || command == "collapse") return listed("grades", grids(form));
    if (command == "check" || command == "button" || command == "cell" || command == "edit" || command == "click")
        return user::find(form, w[1]) ? columnsOf(form, w[1]) : listed("grades", grids(form));
    if (command == "key") return "  teclas: Enter, Esc, Tab, F1 a F12, Ctrl+<letra>, Shift+<tecla>, um caractere\n";
    return commandsText(form);
}

}  // namespace

void ConsoleAgent::runCommand(Form& form, const Words& w) {
    const auto& table = formCommands();
    auto cmd = std::find_if(table.begin(), table.end(), [&](const Command& c) { return w[0] == c.name; });
    if (cmd == table.end())
        throw Misfit("comando desconhecido '" + w[0] + "' na tela " + form.ClassName(), commandsText(form));
    if (w.size() < cmd->words) throw Misfit(std::string("uso: ") + cmd->usage, offersFor(form, cmd->name, {w[0], ""}));
    try {
        (this->*cmd->run)(form, w);
    } catch (const Misfit&) {
        throw;
    } catch (const LineFailure&) {
        throw;
    } catch (const InputEnded&) {
        throw;
    } catch (const AgentFailure& e) {
        // The step named what is not there or out of reach, before anything ran.
        throw Misfit(e.what(), offersFor(form, cmd->name, w));
    }
}

void ConsoleAgent::press(Form& form, const Words& w) {
    user::press(form, w[1]);
    stale_ = true;
}

void ConsoleAgent::type(Form& form, const Words& w) {
    const std::string text = w.size() > 2 ? w[2] : "";
    // A drop-down list takes only its own entries; offering them beats an error box.
    if (auto* combo = dynamic_cast<ComboBox*>(user::find(form, w[1]));
        combo && combo->Style != csDropDown && std::find(combo->Items.begin(), combo->Items.end(), text) ==
                                                        combo->Items.end())
        throw Misfit("a lista " + combo->Name() + " não tem a opção '" + text + "'",
                     "  opções de " + combo->Name() + ": " + joined(combo->Items) + "\n");
    user::type(form, w[1], text);
    stale_ = true;
}

void ConsoleAgent::pick(Form& form, const Words& w) {
    const int row = rowNumber(w[2]);
    needRow(form, w[1], row);
    user::pick(form, w[1], row);
    stale_ = true;
}

void ConsoleAgent::check(Form& form, const Words& w) {
    user::check(form, w[1], rowNumber(w[2]), w[3]);
    stale_ = true;
}

void ConsoleAgent::cellButton(Form& form, const Words& w) {
    user::cellButton(form, w[1], rowNumber(w[2]), w[3]);
    stale_ = true;
}

void ConsoleAgent::cell(Form& form, const Words& w) {
    user::cell(form, w[1], rowNumber(w[2]), w[3], w[4]);
    stale_ = true;
}

void ConsoleAgent::editCell(Form& form, const Words& w) {
    user::editCell(form, w[1], rowNumber(w[2]), w[3], w[4]);
    stale_ = true;
}

void ConsoleAgent::cellClick(Form& form, const Words& w) {
    user::cellClick(form, w[1], rowNumber(w[2]), w[3]);
    stale_ = true;
}

void ConsoleAgent::expand(Form& form, const Words& w) {
    user::expand(form, w[1], rowNumber(w[2]), w[0] == "expand");
    stale_ = true;
}

void ConsoleAgent::tab(Form& form, const Words& w) {
    user::tab(form, w[1]);
    stale_ = true;
}

void ConsoleAgent::key(Form& form, const Words& w) {
    user::key(form, w[1]);
    stale_ = true;
}

void ConsoleAgent::show(Form& form, const Words& w) {
    const Control* grid = nullptr;
    if (w.size() > 1) {
        grid = dynamic_cast<const Control*>(user::find(form, w[1]));
        if (!grid || !dynamic_cast<const RowView*>(grid))
            throw Misfit("não há grade '" + w[1] + "' na tela " + form.ClassName(), listed("grades", grids(form)));
    }
    print(form, true, grid);
}

void ConsoleAgent::close(Form& form, const Words&) {
    form.Close();
    stale_ = true;
}

void ConsoleAgent::help(Form& form, const Words&) { out_ << commandsText(form); }

int runConsole(std::istream& in, std::ostream& out, const std::function<void()>& job) {
    ConsoleAgent agent(in, out);
    try {
        job();
        return 0;
    } catch (const AgentFailure& e) {
        out << "roteiro: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        out << "erro: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace ui
