/*
 * Builds a request for each box or dialog, has the agent answer it inside the application's
 * withDialog, and turns the answer into a modal result or the caller's values. Message boxes meet
 * in ask, which checks the buttons before and after the agent's turn. MessageDlg and
 * MessageDlgCaption reach it through askOrHold, where the innermost MessageHold may keep a notice
 * instead; ShowMessage, MessageBox and Show call ask directly. InputQuery and the file, folder and
 * printer choices return false without an answer and leave the caller's values as they were.
 */
#include "platform/ui/Dialogs.h"

#include <cctype>
#include <stdexcept>
#include <utility>

#include "platform/ui/Application.h"

namespace ui {

namespace {

int resultOf(MsgDlgBtn b) {
    switch (b) {
        case mbYes: return mrYes;
        case mbNo: return mrNo;
        case mbOK: return mrOk;
        case mbCancel: return mrCancel;
        case mbAbort: return mrAbort;
        case mbRetry: return mrRetry;
        case mbIgnore: return mrIgnore;
        case mbAll: return mrAll;
        case mbNoToAll: return mrNoToAll;
        case mbYesToAll: return mrYesToAll;
        case mbClose: return mrClose;
    }
    return mrNone;
}

int ask(MessageRequest r) {
    // A request without buttons becomes a plain OK box, so the checks below have at least one
    // button to compare with.
    if (r.buttons.empty()) r.buttons = {mrOk};
    const auto isOffered = [&](int button) {
        for (int b : r.buttons)
            if (b == button) return true;
        return false;
    };
    // Checked before the agent is asked, so a wrong default fails even if the person would have
    // pressed another button; mrNone means no default and skips the check.
    if (r.defaultButton != mrNone && !isOffered(r.defaultButton))
        throw std::logic_error("o botão padrão " + buttonName(r.defaultButton) + " não é um botão da caixa \"" + r.text + "\"");
    int answer = application().withDialog([&] { return agent().message(r); });
    const bool offered = isOffered(answer);
    // Callers branch on the result, so an answer outside the offered buttons raises instead of
    // reaching them as a choice nobody could make.
    if (!offered)
        throw AgentFailure("a resposta " + buttonName(answer) + " não é um botão da caixa \"" + r.text + "\"");
    return answer;
}

// The innermost living hold, or null; each hold remembers the one before it, which makes a stack.
MessageHold* holdAtivo = nullptr;

// A notice (its only button OK) waits in the current hold, if any.
int askOrHold(MessageRequest r) {
    // An empty list counts as a notice too, since ask would turn it into OK alone. The caller gets
    // mrOk without waiting.
    if (holdAtivo && (r.buttons.empty() || (r.buttons.size() == 1 && r.buttons[0] == mrOk))) {
        holdAtivo->Keep(std::move(r));
        return mrOk;
    }
    return ask(std::move(r));
}

}  // namespace

MessageHold::MessageHold() : previous_(holdAtivo) { holdAtivo = this; }
// Restores the outer hold, so holds must end in the reverse order of their creation, as scoped
// locals do. Boxes not fetched with Take by then go with it.
MessageHold::~MessageHold() { holdAtivo = previous_; }
// Leaves the list empty, so a second Take returns only boxes kept since the first.
std::vector<MessageRequest> MessageHold::Take() { return std::exchange(held_, {}); }

// Goes round askOrHold, so a kept box is really shown even while another hold lives, and is not
// kept again.
void Show(const MessageRequest& r) { ask(r); }

int MessageDlgCaption(const std::string& caption, const std::string& text, DialogKind kind,
                      const std::vector<MsgDlgBtn>& buttons) {
    MessageRequest r{kind, caption, text, {}};
    for (MsgDlgBtn b : buttons) r.buttons.push_back(resultOf(b));
    return askOrHold(std::move(r));
}

int MessageDlgCaption(const std::string& caption, const std::string& text, DialogKind kind,
                      const std::vector<MsgDlgBtn>& buttons, MsgDlgBtn defaultButton) {
    // The default must also be among `buttons`; ask checks that when the box is shown.
    MessageRequest r{kind, caption, text, {}, resultOf(defaultButton)};
    for (MsgDlgBtn b : buttons) r.buttons.push_back(resultOf(b));
    return askOrHold(std::move(r));
}

int MessageDlg(const std::string& text, DialogKind kind, const std::vector<MsgDlgBtn>& buttons) {
    return MessageDlgCaption(kind == mtCustom ? application().Title : kindName(kind), text, kind, buttons);
}

int MessageDlg(const std::string& text, DialogKind kind, std::initializer_list<MsgDlgBtn> buttons, int) {
    // The explicit vector picks the other overload; the help context is not used.
    return MessageDlg(text, kind, std::vector<MsgDlgBtn>(buttons));
}

void ShowMessage(const std::string& text) { ask({mtCustom, application().Title, text, {mrOk}}); }

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    MessageRequest r{mtCustom, caption, text, {}};
    // The low four bits choose the buttons and the next four the icon: 0x24 is MB_YESNO (4) with
    // MB_ICONQUESTION (0x20), giving Yes and No with mtConfirmation.
    switch (flags & 0xF) {
        case MB_OKCANCEL: r.buttons = {mrOk, mrCancel}; break;
        case MB_ABORTRETRYIGNORE: r.buttons = {mrAbort, mrRetry, mrIgnore}; break;
        case MB_YESNOCANCEL: r.buttons = {mrYes, mrNo, mrCancel}; break;
        case MB_YESNO: r.buttons = {mrYes, mrNo}; break;
        case MB_RETRYCANCEL: r.buttons = {mrRetry, mrCancel}; break;
        // Takes MB_OK and any value not listed above.
        default: r.buttons = {mrOk};
    }
    switch (flags & 0xF0) {
        case MB_ICONERROR: r.kind = mtError; break;
        case MB_ICONQUESTION: r.kind = mtConfirmation; break;
        case MB_ICONWARNING: r.kind = mtWarning; break;
        case MB_ICONINFORMATION: r.kind = mtInformation; break;
        default: break;
    }
    return ask(std::move(r));  // the ID values equal the modal results
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value, bool password) {
    InputRequest r{caption, prompt, value, password};
    auto answer = application().withDialog([&] { return agent().input(r); });
    if (!answer) return false;
    // Written only after an answer, so a cancel keeps the caller's default.
    value = *answer;
    return true;
}

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue) {
    std::string v = defaultValue;
    return InputQuery(caption, prompt, v) ? v : defaultValue;
}

// Splits the filter at the bars into name and mask pairs and takes the extension from the first
// mask of the chosen pair. With "Web|*.htm;*.html|All|*.*", index 1 reads part 1 and gives "htm";
// index 2 reads part 3 and gives "".
std::string filterExtension(const std::string& filter, int index) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // Index 0 wraps to a huge unsigned value here, which is harmless because the next line refuses
    // any index below 1 before `mask` is used.
    size_t mask = size_t(index) * 2 - 1;
    if (index < 1 || mask >= parts.size()) return "";
    std::string m = parts[mask];
    m = m.substr(0, m.find(';'));
    auto dot = m.rfind('.');
    if (dot == std::string::npos) return "";
    std::string ext = m.substr(dot + 1);
    return ext == "*" ? "" : ext;
}

bool FileDialog::Execute() {
    FileRequest r{kind_, Title, Filter, FilterIndex, DefaultExt, InitialDir, FileName, MultiSelect};
    auto answer = application().withDialog([&] { return agent().file(r); });
    // An empty file list counts as a cancel; returning here also guarantees that front() below has
    // an element.
    if (!answer || answer->files.empty()) return false;
    // Must come before the loop, which derives the extension from the filter the person ended on,
    // not the one first offered.
    FilterIndex = answer->filterIndex;
    Files.clear();
    for (std::string f : answer->files) {
        const auto slash = f.rfind('/');
        // Looks for a dot only from the last slash on, so the folder's dot in "/v1.2/notes" does
        // not pass for an extension.
        const bool hasExt = f.find('.', slash == std::string::npos ? 0 : slash) != std::string::npos;
        std::string ext = AutoFilterExt ? filterExtension(Filter, FilterIndex) : "";
        if (ext.empty()) ext = DefaultExt;
        if (!hasExt && !ext.empty() && kind_ != FileDialogKind::Folder) f += "." + ext;
        Files.push_back(f);
    }
    FileName = Files.front();
    return true;
}

bool SelectDirectory(const std::string& caption, const std::string& root, std::string& folder) {
    FileRequest r{FileDialogKind::Folder, caption, "", 1, "", root, folder, false};
    auto answer = application().withDialog([&] { return agent().file(r); });
    if (!answer || answer->files.empty()) return false;
    folder = answer->files.front();
    return true;
}

// Hands out the one shared list by reference, so printers added by a caller are offered by later
// ChoosePrinter calls. It is built at the first call.
std::vector<std::string>& knownPrinters() {
    static std::vector<std::string> printers = {"PDF"};
    return printers;
}

bool ChoosePrinter(std::string& printer) {
    PrinterRequest r{knownPrinters(), printer};
    auto answer = application().withDialog([&] { return agent().printer(r); });
    if (!answer) return false;
    printer = *answer;
    return true;
}

}  // namespace ui
