/*
 * Answers for the machine name and environment variables, looking at the overrides before asking
 * the system. The overrides are process-wide and last until they are removed with std::nullopt.
 */
#include "platform/sys/HostNames.h"

#include <unistd.h>

#include <cstdlib>
#include <map>

namespace sys {

namespace {
std::optional<std::string> computerOverride;
std::map<std::string, std::optional<std::string>>& envOverrides() {
    static std::map<std::string, std::optional<std::string>> m;
    return m;
}
}  // namespace

std::string hostName() {
    char buf[256] = {};
    // The last byte of the zeroed buffer is left out of the size, so the name stays terminated
    // even if it is cut.
    if (gethostname(buf, sizeof buf - 1) != 0) return "localhost";
    return buf;
}

std::string computerName() {
    std::string n = computerOverride ? *computerOverride : hostName();
    // Just the real host name loses its domain, "caixa-01.loja.local" giving "caixa-01"; an
    // override keeps its dots but is still cut to 15 characters.
    if (!computerOverride) n = n.substr(0, n.find('.'));
    return n.substr(0, 15);
}

std::string environment(const std::string& name) {
    auto& o = envOverrides();
    if (auto it = o.find(name); it != o.end()) return it->second.value_or("");
    const char* v = std::getenv(name.c_str());
    return v ? v : "";
}

void setComputerName(std::optional<std::string> name) { computerOverride = std::move(name); }

void setEnvironment(const std::string& name, std::optional<std::string> value) {
    // An empty string hides the real variable, while std::nullopt lets it show again.
    if (value) envOverrides()[name] = std::move(value);
    else envOverrides().erase(name);
}

}  // namespace sys
