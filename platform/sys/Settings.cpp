/*
 * Looks up a setting by name in the environment, then in a file of name=value lines, then in the
 * caller's default. get and secret share that order, but secret also demands that the file be
 * private. The file is read anew on each lookup that gets past the environment, so an edit is seen
 * without a restart.
 */
#include "platform/sys/Settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/sys/HostNames.h"
#include "platform/sys/Log.h"
#include "platform/sys/Preferences.h"

namespace sys {

Settings::Settings() : Settings(std::filesystem::path(configFolder()) / "settings.conf") {}

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) {}

// Bytes outside ASCII letters and digits become underscores, so "role-password" and
// "role_password" share one variable.
std::string Settings::environmentName(const std::string& name) {
    std::string env = "ZARVENTO_";
    for (char c : name) {
        if (c >= 'a' && c <= 'z') env += char(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) env += c;
        else env += '_';
    }
    return env;
}

std::optional<std::string> Settings::fromFile(const std::string& name, bool mustBePrivate) const {
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) return std::nullopt;
    if (mustBePrivate) {
        // The mask 077 covers the rights of group and others: mode 0640 leaves 040 and raises.
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
            throw SettingsError("o arquivo de configuração " + file_.string() +
                                " guarda segredos e deve pertencer ao usuário e ser legível só por ele (chmod 600)");
    }
    std::ifstream in(file_);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        // Blanks around the equals sign are dropped, but those at the end of the value stay. The
        // first matching line wins.
        auto key = line.substr(0, eq);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        if (key != name) continue;
        auto value = line.substr(eq + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
        return value;
    }
    return std::nullopt;
}

std::string Settings::get(const std::string& name, const std::string& defaultValue) const {
    std::string env = environment(environmentName(name));
    // An empty variable counts as unset, while an empty value in the file is returned and hides
    // the default.
    if (!env.empty()) return env;
    return fromFile(name, false).value_or(defaultValue);
}

Secret Settings::secret(const std::string& name, const std::string& defaultValue) const {
    std::string env = environment(environmentName(name));
    if (!env.empty()) {
        log("configuração: segredo '" + name + "' lido do ambiente");
        return Secret(env);
    }
    if (auto v = fromFile(name, true)) {
        log("configuração: segredo '" + name + "' lido de " + file_.string());
        return Secret(*v);
    }
    log("configuração: segredo '" + name + "' com o valor padrão da instalação");
    return Secret(defaultValue);
}

}  // namespace sys
