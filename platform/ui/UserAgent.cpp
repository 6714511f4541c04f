/*
 * Keeps the current agent as one plain pointer it does not own, so an installed agent has to be
 * removed before it is destroyed. With none installed, agent() hands out a fallback whose
 * questions throw AgentFailure and whose modal turn reports nothing to do. The remaining functions
 * turn dialog kinds and modal results into Portuguese words, read a button's name back into its
 * result, and unify line breaks.
 */
#include "platform/ui/UserAgent.h"

#include <cctype>
#include <cstdlib>
#include <utility>

#include "platform/ui/Form.h"

namespace ui {

namespace {

class NoAgent : public UserAgent {
public:
    int message(const MessageRequest& r) override {
        throw AgentFailure("nenhum agente para responder à caixa [" + kindName(r.kind) + "] \"" + r.text + "\"");
    }
    std::optional<std::string> input(const InputRequest& r) override {
        throw AgentFailure("nenhum agente para responder a \"" + r.caption + "\": " + r.prompt);
    }
    std::optional<FileAnswer> file(const FileRequest& r) override {
        throw AgentFailure("nenhum agente para escolher o arquivo \"" + r.title + "\"");
    }
    std::optional<std::string> printer(const PrinterRequest&) override {
        throw AgentFailure("nenhum agente para escolher a impressora");
    }
    bool modalTurn(Form&) override { return false; }
};

UserAgent* installed = nullptr;

const std::pair<int, const char*> kButtons[] = {
    {mrOk, "OK"}, {mrCancel, "Cancelar"}, {mrAbort, "Anular"}, {mrRetry, "Repetir"}, {mrIgnore, "Ignorar"},
    {mrYes, "Sim"}, {mrNo, "Não"}, {mrAll, "Todos"}, {mrNoToAll, "Não para todos"},
    {mrYesToAll, "Sim para todos"}, {mrClose, "Fechar"},
};
// The keys are compared as they stand with folded input, so they must be lower case and hold no
// '&'.
const std::pair<const char*, int> kAliases[] = {
    {"ok", mrOk}, {"cancel", mrCancel}, {"cancela", mrCancel}, {"abort", mrAbort}, {"retry", mrRetry},
    {"ignore", mrIgnore}, {"yes", mrYes}, {"no", mrNo}, {"nao", mrNo}, {"all", mrAll}, {"close", mrClose},
};

std::string folded(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '&') out += char(std::tolower((unsigned char)c));
    return out;
}

}  // namespace

UserAgent& agent() {
    static NoAgent none;
    return installed ? *installed : none;
}

void setAgent(UserAgent* a) { installed = a; }
UserAgent* installedAgent() { return installed; }

std::string kindName(DialogKind k) {
    switch (k) {
        case mtWarning: return "Aviso";
        case mtError: return "Erro";
        case mtInformation: return "Informação";
        case mtConfirmation: return "Confirmação";
        case mtCustom: return "Mensagem";
    }
    return "Mensagem";
}

std::string buttonName(int mr) {
    for (auto& [r, n] : kButtons)
        if (r == mr) return n;
    return std::to_string(mr);
}

// Captions are tried first, then the aliases, then a leading digit: "&Sim" folds to "sim" and
// gives 6, while "12" matches no name and comes back as 12.
int buttonFromName(const std::string& name) {
    std::string f = folded(name);
    for (auto& [r, n] : kButtons)
        if (folded(n) == f) return r;
    for (auto& [n, r] : kAliases)
        if (n == f) return r;
    if (!f.empty() && std::isdigit((unsigned char)f[0])) return std::atoi(f.c_str());
    return mrNone;
}

std::string plainLines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // A CR before an LF is dropped and that LF copied; a CR elsewhere, also at the end, becomes an
    // LF, so "a\r\r\nb" gives two breaks.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') out += text[i];
        else if (i + 1 >= text.size() || text[i + 1] != '\n') out += '\n';
    }
    return out;
}

}  // namespace ui
