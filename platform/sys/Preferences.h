#pragma once
// The per-user preferences store, standing in for the current user's registry hive. Keys are paths
// such as "Software\Zarvento\preferencias\NotaEntradaImportacaoXML" (compared without regard to case,
// as the registry does); values are named texts, integers or booleans. Everything lives in one file
// under $XDG_CONFIG_HOME/zarvento/, rewritten whole (through a temporary file and a rename) on each
// write, so another store opened later reads what was written.
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

namespace sys {

class PreferencesError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// $XDG_CONFIG_HOME/zarvento/ (else $HOME/.config/zarvento/), with its final separator.
std::string configFolder();
// "Software\Zarvento\preferencias\" + formKey.
std::string preferenceKey(const std::string& formKey);

class Preferences {
public:
    // The default file is configFolder() + "preferencias.ini".
    Preferences();
    explicit Preferences(std::filesystem::path file);

    // Opens a key for reading and writing; false when it does not exist and canCreate is false.
    bool OpenKey(const std::string& key, bool canCreate);
    void CloseKey();
    const std::string& CurrentPath() const { return current_; }
    bool KeyExists(const std::string& key);
    bool DeleteKey(const std::string& key);

    bool ValueExists(const std::string& name) const;
    // A missing value reads as the empty text, as the registry does.
    std::string ReadString(const std::string& name) const;
    // A missing or non-integer value raises PreferencesError.
    int ReadInteger(const std::string& name) const;
    bool ReadBool(const std::string& name) const;
    void WriteString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int value);
    void WriteBool(const std::string& name, bool value);
    bool DeleteValue(const std::string& name);

    const std::filesystem::path& file() const { return file_; }

private:
    struct Value {
        char type;  // 's' text, 'i' integer
        std::string text;
    };
    using Key = std::map<std::string, Value>;
    void load();
    void save() const;
    Key* currentKey();
    const Key* currentKey() const;
    void write(const std::string& name, Value v);

    std::filesystem::path file_;
    std::map<std::string, std::pair<std::string, Key>> keys_;  // folded key -> (path as written, values)
    std::string current_;
};

}  // namespace sys
