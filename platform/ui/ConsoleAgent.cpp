#include "platform/ui/ConsoleAgent.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <set>

#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Captions.h"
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

using user::reachable;

// A control as the console offers it: its caption, with the name the commands take beside it.
struct Named {
    std::string name, caption;
    std::string shown() const { return caption.empty() || caption == name ? name : caption + " [" + name + "]"; }
};
using NamedList = std::vector<Named>;

// The screen's own components (not those of other forms it owns) that `keep` takes, each once.
template <class Keep>
NamedList namesOn(Form& form, Keep keep) {
    std::vector<Component*> all;
    user::screenComponents(form, all);
    const CaptionIndex captions(form);
    NamedList names;
    std::set<std::string> seen;
    for (Component* c : all) {
        if (c->Name().empty() || !keep(c) || !seen.insert(c->Name()).second) continue;
        std::string caption;
        if (auto* ctl = dynamic_cast<Control*>(c)) {
            caption = captions.of(*ctl);
            if (caption.empty() && !ctl->Editable() && !dynamic_cast<RowView*>(ctl)) caption = ctl->PlainCaption();
        } else if (auto* m = dynamic_cast<MenuItem*>(c)) {
            for (char ch : m->Caption)
                if (ch != '&') caption += ch;
        }
        names.push_back({c->Name(), caption});
    }
    return names;
}

std::string listed(const std::string& what, const NamedList& names) {
    if (names.empty()) return "  (nenhum(a) " + what + " nesta tela)\n";
    std::string out = "  " + what + ":";
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : " ") + names[i].shown();
    return out + "\n";
}

std::string listed(const std::string& what, const std::vector<std::string>& names) {
    NamedList n;
    for (const std::string& s : names) n.push_back({s, ""});
    return listed(what, n);
}

std::string folded(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '&') out += char(std::tolower((unsigned char)c));
    return out;
}

// Edits (insert, delete, replace a byte) that turn a into b.
std::size_t distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// The control of the list nearest to what was typed, by its name or its caption.
std::string nearest(const std::string& typed, const NamedList& names) {
    const Named* best = nullptr;
    std::size_t bestDistance = 0;
    const std::string t = folded(typed);
    for (const Named& n : names) {
        // A person types a caption's first word as often as the whole caption.
        std::vector<std::string> words{n.name, n.caption};
        for (std::size_t at = 0; at < n.caption.size();) {
            const std::size_t blank = std::min(n.caption.find(' ', at), n.caption.size());
            if (blank > at) words.push_back(n.caption.substr(at, blank - at));
            at = blank + 1;
        }
        for (const std::string& word : words) {
            if (word.empty()) continue;
            const std::size_t d = distance(t, folded(word));
            if (!best || d < bestDistance) best = &n, bestDistance = d;
        }
    }
    return best ? "  quis dizer " + best->shown() + "?\n" : "";
}

NamedList pressable(Form& form) {
    return namesOn(form, [](Component* c) {
        if (auto* m = dynamic_cast<MenuItem*>(c)) return reachable(m) && m->Caption != "-" && !m->Caption.empty();
        auto* ctl = dynamic_cast<Control*>(c);
        if (!ctl || !reachable(ctl)) return false;
        const std::string k = ctl->Kind();
        return k == "botão" || k == "caixa" || k == "opção";
    });
}

NamedList editable(Form& form) {
    return namesOn(form, [](Component* c) {
        auto* ctl = dynamic_cast<Control*>(c);
        return ctl && ctl->Editable() && reachable(ctl);
    });
}

NamedList grids(Form& form) {
    return namesOn(form, [](Component* c) {
        auto* ctl = dynamic_cast<Control*>(c);
        return ctl && dynamic_cast<RowView*>(c) && reachable(ctl);
    });
}

NamedList tabs(Form& form) {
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

namespace {

volatile std::sig_atomic_t interruptPending = 0;
struct sigaction previousInterrupt {};

void onInterrupt(int) { interruptPending = 1; }

// Datasets of the screens up now that hold changes not yet saved.
bool unsavedChanges(Form* turn) {
    std::vector<Form*> forms = application().VisibleForms();
    if (turn) forms.push_back(turn);
    for (Form* f : forms) {
        std::vector<Component*> all;
        user::screenComponents(*f, all);
        for (Component* c : all) {
            data::DataSet* ds = nullptr;
            if (auto* grid = dynamic_cast<DBGrid*>(c)) ds = grid->DataSet();
            else if (auto* aware = dynamic_cast<DataAware*>(c); aware && aware->DataSource())
                ds = aware->DataSource()->GetDataSet();
            if (ds && (ds->State() == data::DataSetState::Edit || ds->State() == data::DataSetState::Insert)) return true;
        }
    }
    return false;
}

}  // namespace

ConsoleAgent::ConsoleAgent(std::istream& in, std::ostream& out, ConsoleTerminal terminal)
    : in_(in), visible_(out), out_(visible_), terminal_(terminal), previous_(installedAgent()) {
    setAgent(this);
    if (terminal_.interactive) {
        // No restart of the read: Ctrl-C must end the wait for a line, where the console asks.
        struct sigaction sa {};
        sa.sa_handler = onInterrupt;
        sigemptyset(&sa.sa_mask);
        interruptPending = 0;
        handlesInterrupt_ = ::sigaction(SIGINT, &sa, &previousInterrupt) == 0;
    }
}

ConsoleAgent::~ConsoleAgent() {
    if (handlesInterrupt_) ::sigaction(SIGINT, &previousInterrupt, nullptr);
    setAgent(previous_);
}

void ConsoleAgent::interrupted() {
    interruptPending = 0;
    if (&in_ == &std::cin) std::clearerr(stdin);
    in_.clear();
    if (unsavedChanges(turn_) && !askedToLeave_) {
        askedToLeave_ = true;
        out_ << "\nDeseja sair sem gravar as alterações? Ctrl-C de novo sai; qualquer outro comando volta à tela.\n"
             << std::flush;
        return;
    }
    out_ << (askedToLeave_ ? "\nSaindo sem gravar as alterações.\n" : "\nSaindo.\n") << std::flush;
    throw UserLeft("sessão encerrada pelo usuário (Ctrl-C)");
}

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
        if (handlesInterrupt_ && interruptPending) {
            interrupted();
            continue;
        }
        if (terminal_.interactive) out_ << prompt << "> " << std::flush;
        if (!std::getline(in_, line)) {
            if (handlesInterrupt_ && interruptPending) {
                interrupted();
                continue;
            }
            break;
        }
        askedToLeave_ = false;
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

void ConsoleAgent::stillFailing() const {
    if (failed_) throw LineFailure(*failed_);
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
            if (!terminal_.interactive) {
                failed_ = "linha " + std::to_string(line_) + ": " + m.what();
                throw LineFailure(*failed_);
            }
            const std::size_t width = terminal_.width > 0 ? std::size_t(terminal_.width) : 0;
            out_ << console::wrappedText("? " + std::string(m.what()) + "\n", width) << console::wrappedText(m.offers, width)
                 << std::flush;
        }
    }
}

int ConsoleAgent::message(const MessageRequest& r) {
    stillFailing();
    const std::size_t width = terminal_.width > 0 ? std::size_t(terminal_.width) : 0;
    // A carriage return of its own would print the next line over the first at a terminal.
    out_ << console::wrappedText("--- [" + kindName(r.kind) + "] " + r.caption + " ---\n" + plainLines(r.text) + "\n", width);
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
    stillFailing();
    out_ << console::wrappedText("--- " + r.caption + " ---\n" + plainLines(r.prompt) + " [" + (r.password ? "" : r.value) + "]\n",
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
    stillFailing();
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
    stillFailing();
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
    stillFailing();
    struct Turn {
        Form*& at;
        Form* before;
        ~Turn() { at = before; }
    } turn{turn_, turn_};
    turn_ = &form;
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
        {"dblclick", "dblclick <grade> <linha>", 3, &ConsoleAgent::dblclick},
        {"select", "select <grade> <linha> [Shift|Ctrl+Shift]", 3, &ConsoleAgent::select},
        {"check", "check <grade> <linha> <coluna>", 4, &ConsoleAgent::check},
        {"button", "button <grade> <linha> <coluna>", 4, &ConsoleAgent::cellButton},
        {"cell", "cell <grade> <linha> <coluna> <texto>", 5, &ConsoleAgent::cell},
        {"edit", "edit <grade> <linha> <coluna> <texto>", 5, &ConsoleAgent::editCell},
        {"click", "click <grade> <linha> <coluna>", 4, &ConsoleAgent::cellClick},
        {"title", "title <grade> <coluna>", 3, &ConsoleAgent::title},
        {"expand", "expand <grade> <linha>", 3, &ConsoleAgent::expand},
        {"collapse", "collapse <grade> <linha>", 3, &ConsoleAgent::expand},
        {"tab", "tab <aba>", 2, &ConsoleAgent::tab},
        {"menu", "menu <controle>", 2, &ConsoleAgent::menu},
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
        if ((name == "pick" || name == "dblclick" || name == "select" || name == "check" || name == "button" || name == "cell" || name == "edit" || name == "click" ||
             name == "title" || name == "expand" || name == "collapse") &&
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
    // What the command acts on here, the nearest to a name that names nothing on this screen first.
    auto offer = [&](const std::string& what, const NamedList& names) {
        const bool unknown = w.size() > 1 && !w[1].empty() && !user::find(form, w[1]);
        return (unknown ? nearest(w[1], names) : std::string()) + listed(what, names);
    };
    if (command == "press") return offer("botões e caixas", pressable(form));
    if (command == "type") return offer("campos", editable(form));
    if (command == "tab") return offer("abas", tabs(form));
    if (command == "menu")
        return offer("controles com menu próprio", namesOn(form, [](Component* c) {
                         auto* ctl = dynamic_cast<Control*>(c);
                         return ctl && ctl->PopupMenu && reachable(ctl);
                     }));
    if (command == "pick" || command == "dblclick" || command == "expand" || command == "collapse")
        return offer("grades", grids(form));
    if (command == "select")
        return offer("grades de várias linhas", namesOn(form, [](Component* c) {
                         auto* g = dynamic_cast<DBGrid*>(c);
                         return g && g->MultiSelect && reachable(g);
                     }));
    if (command == "check" || command == "button" || command == "cell" || command == "edit" || command == "click" ||
        command == "title")
        return user::find(form, w[1]) ? columnsOf(form, w[1]) : offer("grades", grids(form));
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
    } catch (const UserLeft&) {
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
        combo && combo->Style != csDropDown && combo->IndexOfText(text) < 0)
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

void ConsoleAgent::select(Form& form, const Words& w) {
    const int row = rowNumber(w[2]);
    needRow(form, w[1], row);
    unsigned shift = ssCtrl;
    if (w.size() > 3) {
        std::string how = w[3];
        std::transform(how.begin(), how.end(), how.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (how == "shift") shift = ssShift;
        else if (how == "ctrl+shift" || how == "shift+ctrl") shift = ssCtrl | ssShift;
        else if (how != "ctrl")
            throw Misfit("select: '" + w[3] + "' não é Shift nem Ctrl+Shift", "  uso: select <grade> <linha> [Shift|Ctrl+Shift]\n");
    }
    user::select(form, w[1], row, shift);
    stale_ = true;
}

void ConsoleAgent::dblclick(Form& form, const Words& w) {
    const int row = rowNumber(w[2]);
    needRow(form, w[1], row);
    user::doubleClick(form, w[1], row);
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

void ConsoleAgent::title(Form& form, const Words& w) {
    if (!user::clickTitle(form, w[1], w[2])) {
        out_ << "  (os títulos da grade " << w[1] << " não fazem nada)\n";
        return;
    }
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

void ConsoleAgent::menu(Form& form, const Words& w) {
    user::popup(form, w[1]);
    stale_ = true;
    // What opened, as a person sees it beside the control; the focus change prints at the next turn.
    const auto* ctl = dynamic_cast<const Control*>(user::find(form, w[1]));
    if (PopupMenu* m = ctl ? user::popupMenuAt(form, ctl) : nullptr)
        for (const std::string& line : console::menuLines(ctl->Name().empty() ? w[1] : ctl->Name(), *m, terminal_.width))
            out_ << line << "\n";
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

int runConsole(std::istream& in, std::ostream& target, const std::function<void()>& job) {
    ConsoleAgent agent(in, target);
    // An error's text may quote what a peer or the database sent.
    sys::VisibleStream out(target);
    try {
        job();
        agent.stillFailing();
        return 0;
    } catch (const UserLeft& e) {
        out << e.what() << "\n";
        return 0;
    } catch (const AgentFailure& e) {
        out << "roteiro: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        if (agent.failure()) {
            out << "roteiro: " << *agent.failure() << "\n";
            return 2;
        }
        out << "erro: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace ui
