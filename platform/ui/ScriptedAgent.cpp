/*
 * Answers the dialogs and modal forms of a program from one queue of scripted steps. The expect
 * calls append steps and return the agent, so they can be chained; each request then takes the
 * front step through next() and compares it with what was asked. All kinds of request share the
 * queue, so the steps must be added in the order the program will raise them. A mismatch ends in
 * fail(), which records the reason and throws.
 */
#include "platform/ui/ScriptedAgent.h"

#include "platform/ui/Abort.h"
#include "platform/ui/Form.h"

namespace ui {

namespace {
std::string buttonsText(const DialogButtons& b) {
    std::string out;
    for (int r : b) out += (out.empty() ? "" : "/") + buttonName(r);
    return out;
}
std::string fileKindName(FileDialogKind k) {
    return k == FileDialogKind::Open ? "abrir" : k == FileDialogKind::Save ? "salvar" : "pasta";
}
}  // namespace

std::string ShownDialog::describe() const {
    if (what == "mensagem")
        return "[" + kindName(kind) + "] " + caption + ": \"" + text + "\" (" + buttonsText(buttons) + ")";
    return what + " " + caption + ": \"" + text + "\"";
}

std::string ScriptedAgent::Step::describe() const {
    if (what == "mensagem")
        return "[" + kindName(kind) + "] " + (caption.empty() ? "" : caption + ": ") + "\"" + text + "\" (" +
               buttonsText(buttons) + ") -> " + buttonName(answer);
    if (what == "arquivo") return "arquivo (" + fileKindName(fileKind) + ") -> " + value.value_or("<cancela>");
    // A form step has no value set by expectForm, so it prints <ação>; for an input or printer
    // step a missing value means the user cancels.
    return what + " \"" + text + "\" -> " + value.value_or(what == "tela" ? "<ação>" : "<cancela>");
}

// The agent found here is kept as a plain pointer and put back by the destructor, so it must
// outlive this one, and nested agents must go in reverse order of their creation.
ScriptedAgent::ScriptedAgent() : previous_(installedAgent()) { setAgent(this); }
ScriptedAgent::~ScriptedAgent() { setAgent(previous_); }

ScriptedAgent& ScriptedAgent::expectMessage(DialogKind kind, const std::string& text, DialogButtons buttons,
                                            int answer, const std::string& caption) {
    Step s;
    s.what = "mensagem";
    s.kind = kind;
    s.text = text;
    s.buttons = std::move(buttons);
    s.answer = answer;
    s.caption = caption;
    steps_.push_back(std::move(s));
    return *this;
}

ScriptedAgent& ScriptedAgent::expectInput(const std::string& prompt, std::optional<std::string> answer) {
    Step s;
    s.what = "entrada";
    s.text = prompt;
    s.value = std::move(answer);
    steps_.push_back(std::move(s));
    return *this;
}

ScriptedAgent& ScriptedAgent::expectFile(FileDialogKind kind, std::optional<std::string> path, int filterIndex) {
    Step s;
    s.what = "arquivo";
    s.fileKind = kind;
    s.value = std::move(path);
    s.filterIndex = filterIndex;
    steps_.push_back(std::move(s));
    return *this;
}

ScriptedAgent& ScriptedAgent::expectPrinter(std::optional<std::string> printer) {
    Step s;
    s.what = "impressora";
    s.value = std::move(printer);
    steps_.push_back(std::move(s));
    return *this;
}

ScriptedAgent& ScriptedAgent::expectForm(const std::string& form, std::function<void(Form&)> turn) {
    Step s;
    s.what = "tela";
    s.text = form;
    s.turn = std::move(turn);
    steps_.push_back(std::move(s));
    return *this;
}

std::vector<std::string> ScriptedAgent::pending() const {
    std::vector<std::string> out;
    for (auto& s : steps_) out.push_back(s.describe());
    return out;
}

void ScriptedAgent::fail(const std::string& why) {
    // Recorded before the throw, so that done() stays false even if a caller swallows the
    // exception.
    failures_.push_back(why);
    throw AgentFailure(why);
}

ScriptedAgent::Step ScriptedAgent::next(const std::string& what, const ShownDialog& seen) {
    // Logged before any check, so shown() also holds the dialog that failed. A step of another
    // kind stays in the queue and still appears in pending(); one of the right kind is removed
    // before its details are compared.
    shown_.push_back(seen);
    if (steps_.empty()) fail("diálogo sem roteiro: " + seen.describe());
    if (steps_.front().what != what)
        fail("diálogo fora do roteiro: " + seen.describe() + "; esperado: " + steps_.front().describe());
    Step s = std::move(steps_.front());
    steps_.pop_front();
    return s;
}

int ScriptedAgent::message(const MessageRequest& r) {
    ShownDialog seen{"mensagem", r.kind, r.caption, r.text, r.buttons, "", r.defaultButton};
    Step s = next("mensagem", seen);
    // Text and buttons must match exactly, the order of the buttons included.
    if (s.kind != r.kind || s.text != r.text || s.buttons != r.buttons || (!s.caption.empty() && s.caption != r.caption))
        fail("diálogo diferente do roteiro: " + seen.describe() + "; esperado: " + s.describe());
    // next() has just pushed this dialog, so back() is its entry. A mismatch throws earlier and
    // leaves the answer empty.
    shown_.back().answer = buttonName(s.answer);
    return s.answer;
}

std::optional<std::string> ScriptedAgent::input(const InputRequest& r) {
    ShownDialog seen{"entrada", mtCustom, r.caption, r.prompt, {}, ""};
    Step s = next("entrada", seen);
    if (s.text != r.prompt) fail("entrada diferente do roteiro: " + seen.describe() + "; esperado: " + s.describe());
    shown_.back().answer = s.value.value_or("<cancela>");
    return s.value;
}

std::optional<FileAnswer> ScriptedAgent::file(const FileRequest& r) {
    // Stored before the step is checked, so the request can be read even when the dialog fails.
    lastFile_ = r;
    ShownDialog seen{"arquivo", mtCustom, r.title, fileKindName(r.kind) + " " + r.filter, {}, ""};
    Step s = next("arquivo", seen);
    if (s.fileKind != r.kind) fail("diálogo de arquivo diferente do roteiro: " + seen.describe() + "; esperado: " + s.describe());
    shown_.back().answer = s.value.value_or("<cancela>");
    if (!s.value) return std::nullopt;
    // A step's filter index of 0 keeps the one asked for: with a request of 2, a step of 0 answers
    // 2 and a step of 3 answers 3.
    return FileAnswer{{*s.value}, s.filterIndex ? s.filterIndex : r.filterIndex};
}

std::optional<std::string> ScriptedAgent::printer(const PrinterRequest& r) {
    ShownDialog seen{"impressora", mtCustom, "", r.current, {}, ""};
    Step s = next("impressora", seen);
    shown_.back().answer = s.value.value_or("<cancela>");
    return s.value;
}

bool ScriptedAgent::modalTurn(Form& form) {
    ShownDialog seen{"tela", mtCustom, form.Caption(), form.ClassName(), {}, ""};
    // Checked before next() because a form may match by class name or by component name, and
    // next() compares the kind of step alone. A form that does not match leaves the step in the
    // queue.
    if (steps_.empty() || steps_.front().what != "tela" ||
        (steps_.front().text != form.ClassName() && steps_.front().text != form.Name())) {
        shown_.push_back(seen);
        fail("tela sem roteiro: " + form.ClassName() + " \"" + form.Caption() + "\"" +
             (steps_.empty() ? "" : "; esperado: " + steps_.front().describe()));
    }
    Step s = next("tela", seen);
    // What the step throws would otherwise leave ShowModal to the screen's opener, whose handler or
    // guarded block swallows it: the step is used up, the later ones never run, and the test passes.
    // An abort is the screens' own silent stop and goes on as one.
    try {
        // The step has already left the queue and is held locally, so dialogs and forms opened
        // during the turn take the steps after it.
        s.turn(form);
    } catch (const AgentFailure&) {
        // Handlers are tried in order, so this one and the abort's stay ahead of the general one;
        // a failure already recorded then goes on without being recorded again.
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        fail("o roteiro da tela " + seen.text + " \"" + seen.caption + "\" falhou: " + e.what());
    }
    return true;
}

}  // namespace ui
