/*
 * Turns the words of a grid command into one call of a user:: action on the form, after checking
 * the word count and reading the row number.
 */
#include "platform/ui/ConsoleCells.h"

#include "platform/ui/Actions.h"

namespace ui {

int parseRowNumber(const std::string& text) {
    // Nine digits at most keep std::stoi within int, so it cannot throw here. "007" reads as 7,
    // while "", "+3" and "0" end up as 0 and are refused below.
    const bool plain = !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
    const int row = plain ? std::stoi(text) : 0;
    if (row < 1) throw AgentFailure("'" + text + "' não é um número de linha (1 é a primeira linha da grade)");
    return row;
}

bool consoleGridCommand(Form& form, const std::vector<std::string>& w) {
    if (w.empty()) return false;
    const std::string& cmd = w[0];
    auto need = [&](size_t n, const char* usage) {
        if (w.size() < n) throw AgentFailure(std::string("uso: ") + usage);
    };
    if (cmd == "cell") {
        need(5, "cell <grade> <linha> <coluna> <texto>");
        user::cell(form, w[1], parseRowNumber(w[2]), w[3], w[4]);
    } else if (cmd == "click") {
        need(4, "click <grade> <linha> <coluna>");
        user::cellClick(form, w[1], parseRowNumber(w[2]), w[3]);
    } else if (cmd == "expand" || cmd == "collapse") {
        need(3, cmd == "expand" ? "expand <grade> <linha>" : "collapse <grade> <linha>");
        user::expand(form, w[1], parseRowNumber(w[2]), cmd == "expand");
    } else {
        return false;
    }
    return true;
}

}  // namespace ui
