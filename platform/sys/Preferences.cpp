/*
 * Keeps typed preferences in a text file laid out like a registry: keys as [path] sections, values
 * as name=t:value lines. A caller opens a key, which becomes the current one, and then reads or
 * writes values by name. Operations that change the store reload the file first and save it whole
 * afterwards, so entries written earlier by another store are kept. Value reads use what the last
 * load brought into memory.
 */
#include "platform/sys/Preferences.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/sys/HostNames.h"

namespace sys {

namespace {

// The registry takes "\Software\X\" and "Software\X" for the same key.
std::string trimSeparators(std::string path) {
    while (!path.empty() && path.front() == '\\') path.erase(0, 1);
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// Folds ASCII letters alone, so the bytes of accented UTF-8 characters pass unchanged and the
// result does not depend on the locale.
std::string fold(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Values and names may hold any character; the file keeps one entry per line.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        // With '=' escaped, the first one in a line is the separator, and with '[' escaped no name
        // can pass for a section header: "[a=b" is stored as "\oa\eb".
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '=': out += "\\e"; break;
            case '[': out += "\\o"; break;
            default: out += c;
        }
    }
    return out;
}

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A lone backslash at the end of the text has nothing to escape and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        switch (s[++i]) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 'e': out += '='; break;
            case 'o': out += '['; break;
            // Covers the doubled backslash; an unknown escape yields the character after the
            // backslash.
            default: out += s[i];
        }
    }
    return out;
}

}  // namespace

// Uses XDG_CONFIG_HOME, then HOME/.config, then ./.config, and the result ends in a slash. The
// lookups go through environment(), so its overrides apply here too.
std::string configFolder() {
    std::string base = environment("XDG_CONFIG_HOME");
    if (base.empty()) {
        std::string home = environment("HOME");
        base = (home.empty() ? std::string(".") : home) + "/.config";
    }
    if (base.back() != '/') base += '/';
    return base + "zarvento/";
}

std::string preferenceKey(const std::string& formKey) {
    return "Software\\Zarvento\\preferencias\\" + formKey;
}

Preferences::Preferences() : Preferences(std::filesystem::path(configFolder()) / "preferencias.ini") {}

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) { load(); }

void Preferences::load() {
    // Emptied before the file is opened, so a missing file means an empty store. Pointers from
    // currentKey do not survive a load.
    keys_.clear();
    std::ifstream in(file_);
    if (!in) return;
    std::string line;
    std::pair<std::string, Key>* key = nullptr;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line.front() == '[' && line.back() == ']') {
            std::string path = unescape(line.substr(1, line.size() - 2));
            key = &keys_[fold(path)];
            // The map is indexed by the folded path, while the spelling in the file is kept for
            // the next save.
            key->first = path;
            continue;
        }
        auto eq = line.find('=');
        // Lines before the first header and lines without a type are skipped, not reported.
        if (!key || eq == std::string::npos || eq + 2 > line.size()) continue;
        // name=t:value, t being the value's type
        std::string rest = line.substr(eq + 1);
        if (rest.size() < 2 || rest[1] != ':') continue;
        // "Margem=i:12" gives the name Margem, type 'i' and text "12". Later colons belong to the
        // value, because just the second character after '=' is checked.
        key->second[unescape(line.substr(0, eq))] = Value{rest[0], unescape(rest.substr(2))};
    }
}

void Preferences::save() const {
    std::error_code ec;
    // A failure here is left to show when the temporary file cannot be written.
    std::filesystem::create_directories(file_.parent_path(), ec);
    std::ostringstream out;
    for (auto& [folded, key] : keys_) {
        out << '[' << escape(key.first) << "]\n";
        for (auto& [name, v] : key.second) out << escape(name) << '=' << v.type << ':' << escape(v.text) << '\n';
    }
    // The new content goes to a temporary file in the same folder and then takes the old one's
    // place by rename, so a failed write leaves the previous preferences intact.
    auto tmp = file_;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::trunc);
        f << out.str();
        // Pushes the buffered data out so that a write error is visible in the test below; the
        // block then closes the file before the rename.
        f.flush();
        if (!f) throw PreferencesError("não foi possível gravar as preferências em " + file_.string());
    }
    std::filesystem::rename(tmp, file_, ec);
    if (ec) throw PreferencesError("não foi possível gravar as preferências em " + file_.string());
}

bool Preferences::OpenKey(const std::string& key, bool canCreate) {
    const std::string path = trimSeparators(key);
    load();  // another store may have written since
    auto it = keys_.find(fold(path));
    if (it == keys_.end()) {
        // On failure the key that was open before stays current.
        if (!canCreate) return false;
        keys_[fold(path)].first = path;
        save();
    }
    current_ = path;
    return true;
}

void Preferences::CloseKey() { current_.clear(); }

bool Preferences::KeyExists(const std::string& key) {
    load();
    return keys_.count(fold(trimSeparators(key))) != 0;
}

bool Preferences::DeleteKey(const std::string& key) {
    load();
    // Removes this one key; keys with longer paths are entries of their own and remain.
    if (!keys_.erase(fold(trimSeparators(key)))) return false;
    save();
    return true;
}

Preferences::Key* Preferences::currentKey() {
    // Looked up by path on each call because a load rebuilds the map. The result is null if the
    // current key has since been deleted.
    auto it = keys_.find(fold(current_));
    return it == keys_.end() ? nullptr : &it->second.second;
}

const Preferences::Key* Preferences::currentKey() const {
    auto it = keys_.find(fold(current_));
    return it == keys_.end() ? nullptr : &it->second.second;
}

bool Preferences::ValueExists(const std::string& name) const {
    auto* k = currentKey();
    return k && k->count(name);
}

std::string Preferences::ReadString(const std::string& name) const {
    auto* k = currentKey();
    if (!k) return "";
    auto it = k->find(name);
    // The type is not checked, so an integer 12 reads as "12"; a missing value reads as empty
    // text.
    return it == k->end() ? "" : it->second.text;
}

int Preferences::ReadInteger(const std::string& name) const {
    auto* k = currentKey();
    auto it = k ? k->find(name) : Key::const_iterator{};
    // The test for a null key comes first because the iterator is then a blank one that must not
    // be compared. Unlike ReadString, a missing value raises an error here.
    if (!k || it == k->end() || it->second.type != 'i')
        throw PreferencesError("Tipo de dado inválido para '" + name + "'");
    // The whole text must be one int: "12abc" and "99999999999" are no integers.
    const std::string& text = it->second.text;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so the end must also be compared:
    // "12abc" parses 12 but stops early.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw PreferencesError("Tipo de dado inválido para '" + name + "'");
    return value;
}

bool Preferences::ReadBool(const std::string& name) const { return ReadInteger(name) != 0; }

void Preferences::write(const std::string& name, Value v) {
    if (current_.empty()) throw PreferencesError("nenhuma chave aberta para gravar '" + name + "'");
    std::string path = current_;
    // Reloading before the change keeps values that another store has saved since the key was
    // opened.
    load();
    auto& key = keys_[fold(path)];
    // Creates the key again if it was deleted meanwhile, and gives its header the spelling used in
    // the last OpenKey.
    key.first = path;
    key.second[name] = std::move(v);
    save();
}

void Preferences::WriteString(const std::string& name, const std::string& value) { write(name, {'s', value}); }
void Preferences::WriteInteger(const std::string& name, int value) { write(name, {'i', std::to_string(value)}); }
// Stored as integer 1 or 0, because ReadBool goes through ReadInteger, which accepts no type but
// 'i'.
void Preferences::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

bool Preferences::DeleteValue(const std::string& name) {
    load();
    auto* k = currentKey();
    // When there is nothing to delete, the file is not rewritten.
    if (!k || !k->erase(name)) return false;
    save();
    return true;
}

}  // namespace sys
