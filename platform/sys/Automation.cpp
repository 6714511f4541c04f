/*
 * Keeps a process-wide table from ProgID to factory and creates automation objects from it.
 * Registration, removal and creation fold the ProgID to lower case first, so they meet on the same
 * entry. The file also holds the text form of a value and the default invoke, which reduces a call
 * with named arguments to a plain positional one.
 */
#include "platform/sys/Automation.h"

#include <cctype>
#include <cstdio>
#include <map>

namespace sys {

namespace {

std::string chave(const std::string& progId) {
    std::string c;
    for (char ch : progId) c += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return c;
}

// ProgIDs are compared without regard to case, as the system's class registry does.
std::map<std::string, Automation::Factory>& classes() {
    // Built on first use, so a class can be registered from another file's static initialiser.
    static std::map<std::string, Automation::Factory> c;
    return c;
}

}  // namespace

std::string automationText(const AutomationValue& v) {
    if (std::holds_alternative<bool>(v)) return std::get<bool>(v) ? "True" : "False";
    if (std::holds_alternative<std::int64_t>(v)) return std::to_string(std::get<std::int64_t>(v));
    if (std::holds_alternative<double>(v)) {
        char b[64];
        // Fifteen significant digits hide binary rounding and drop trailing zeros: 0.1 gives "0.1"
        // and 3.0 gives "3".
        std::snprintf(b, sizeof b, "%.15g", std::get<double>(v));
        return b;
    }
    if (std::holds_alternative<std::string>(v)) return std::get<std::string>(v);
    return {};
}

AutomationResult AutomationObject::invoke(const std::string& path, const AutomationArgs& args) {
    if (!args.objects.empty())
        throw AutomationError("O método \"" + path + "\" do objeto de automação não aceita objetos como argumento.");
    // The names are dropped and their order decides: values {1} with named {X: 2} reach call as
    // {1, 2}.
    std::vector<AutomationValue> todos = args.values;
    for (const auto& par : args.named) todos.push_back(par.second);
    return {call(path, todos), nullptr};
}

void Automation::registerClass(const std::string& progId, Factory factory) {
    // An empty factory is never stored, so create can call whatever it finds.
    if (!factory) {
        unregisterClass(progId);
        return;
    }
    classes()[chave(progId)] = std::move(factory);
}

void Automation::unregisterClass(const std::string& progId) { classes().erase(chave(progId)); }

std::shared_ptr<AutomationObject> Automation::create(const std::string& progId) {
    auto it = classes().find(chave(progId));
    if (it == classes().end())
        throw AutomationError("Não foi possível criar o objeto de automação \"" + progId +
                              "\": o componente não está instalado.");
    auto objeto = it->second();
    if (!objeto)
        throw AutomationError("Não foi possível criar o objeto de automação \"" + progId + "\".");
    return objeto;
}

}  // namespace sys
