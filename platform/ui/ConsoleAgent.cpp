#include "platform/ui/ConsoleAgent.h"

#include <cstdlib>

#include "platform/ui/Actions.h"
#include "platform/ui/ConsoleGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScreenText.h"

namespace ui {

ConsoleAgent::ConsoleAgent(std::istream& in, std::ostream& out) : in_(in), out_(out), previous_(installedAgent()) {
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

void ConsoleAgent::bad(const std::string& why) const {
    throw AgentFailure("linha " + std::to_string(line_) + ": " + why);
}

std::vector<std::string> ConsoleAgent::next(const std::string& waiting) {
    std::string line;
    while (std::getline(in_, line)) {
        ++line_;
        auto words = split(line);
        if (words.empty() || words[0][0] == '#') continue;
        out_ << "> " << line << "\n";
        return words;
    }
    throw AgentFailure("o roteiro terminou com " + waiting + " à espera de resposta");
}

int ConsoleAgent::message(const MessageRequest& r) {
    out_ << "--- [" << kindName(r.kind) << "] " << r.caption << " ---\n" << r.text << "\n";
    std::string buttons;
    for (int b : r.buttons) buttons += "[" + buttonName(b) + "] ";
    out_ << buttons << "\n";
    auto w = next("a caixa \"" + r.text + "\"");
    if (w[0] != "answer" || w.size() < 2) bad("a caixa \"" + r.text + "\" espera: answer <botão>");
    int b = buttonFromName(w[1]);
    for (int offered : r.buttons)
        if (offered == b) return b;
    bad("a caixa \"" + r.text + "\" não tem o botão '" + w[1] + "'");
}

std::optional<std::string> ConsoleAgent::input(const InputRequest& r) {
    out_ << "--- " << r.caption << " ---\n" << r.prompt << " [" << (r.password ? "" : r.value) << "]\n";
    auto w = next("a entrada \"" + r.prompt + "\"");
    if (w[0] == "cancel") return std::nullopt;
    if (w[0] != "answer") bad("a entrada \"" + r.prompt + "\" espera: answer <texto> ou cancel");
    return w.size() > 1 ? w[1] : "";
}

std::optional<FileAnswer> ConsoleAgent::file(const FileRequest& r) {
    const char* kind = r.kind == FileDialogKind::Open ? "abrir" : r.kind == FileDialogKind::Save ? "salvar" : "pasta";
    out_ << "--- " << kind << ": " << r.title << " ---\n";
    if (!r.filter.empty()) out_ << "filtro: " << r.filter << "\n";
    if (!r.fileName.empty()) out_ << "arquivo: " << r.fileName << "\n";
    auto w = next("o diálogo \"" + r.title + "\"");
    if (w[0] == "cancel") return std::nullopt;
    if (w[0] != "answer" || w.size() < 2) bad("o diálogo \"" + r.title + "\" espera: answer <caminho> ou cancel");
    return FileAnswer{{w[1]}, r.filterIndex};
}

std::optional<std::string> ConsoleAgent::printer(const PrinterRequest& r) {
    out_ << "--- impressora ---\n";
    for (auto& p : r.printers) out_ << (p == r.current ? "* " : "  ") << p << "\n";
    auto w = next("a escolha de impressora");
    if (w[0] == "cancel") return std::nullopt;
    if (w[0] != "answer" || w.size() < 2) bad("a escolha de impressora espera: answer <impressora> ou cancel");
    return w[1];
}

void ConsoleAgent::formShown(Form& form) {
    out_ << describeForm(form);
    printed_ = &form;
}

bool ConsoleAgent::modalTurn(Form& form) {
    if (printed_ != &form) {
        out_ << describeForm(form);
        printed_ = &form;
    }
    auto w = next("a tela " + form.ClassName());
    const std::string& cmd = w[0];
    auto need = [&](size_t n, const char* usage) {
        if (w.size() < n) bad(std::string("uso: ") + usage);
    };
    try {
        if (cmd == "press") {
            need(2, "press <controle>");
            user::press(form, w[1]);
        } else if (cmd == "type") {
            need(2, "type <controle> <texto>");
            user::type(form, w[1], w.size() > 2 ? w[2] : "");
        } else if (cmd == "pick") {
            need(3, "pick <grade> <linha>");
            user::pick(form, w[1], std::atoi(w[2].c_str()));
        } else if (cmd == "check") {
            need(4, "check <grade> <linha> <coluna>");
            user::check(form, w[1], std::atoi(w[2].c_str()), w[3]);
        } else if (cmd == "button") {
            need(4, "button <grade> <linha> <coluna>");
            user::cellButton(form, w[1], std::atoi(w[2].c_str()), w[3]);
        } else if (cmd == "tab") {
            need(2, "tab <aba>");
            user::tab(form, w[1]);
        } else if (cmd == "key") {
            need(2, "key <tecla>");
            user::key(form, w[1]);
        } else if (cmd == "show") {
            out_ << describeForm(form);
        } else if (cmd == "close") {
            form.Close();
        } else if (consoleGridCommand(form, w)) {
        } else {
            bad("comando desconhecido '" + cmd + "' na tela " + form.ClassName());
        }
    } catch (const AgentFailure& e) {
        const std::string what = e.what();
        if (what.rfind("linha ", 0) == 0) throw;
        bad(what);
    }
    printed_ = nullptr;  // print the form again on its next turn: the step may have changed it
    return true;
}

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
