#pragma once
// Installation settings: values that the original built in (endpoints, the database role password,
// service tokens) and that here come from the environment or a settings file, with the original value
// as the default. A setting named "role_password" is read from the environment variable
// ZARVENTO_ROLE_PASSWORD, else from the line "role_password=..." of configFolder() + "settings.conf",
// else the default.
//
// Secrets are read the same way, but the file is only trusted when it is a regular file owned by the
// current user and readable by nobody else; and a secret is handed out as a Secret, which prints as
// asterisks. Neither the log nor any error text ever carries a secret's value.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace sys {

class SettingsError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Secret {
public:
    Secret() = default;
    explicit Secret(std::string value) : value_(std::move(value)) {}
    // The only way to the clear text: to hand it to the peer that needs it.
    const std::string& reveal() const { return value_; }
    bool empty() const { return value_.empty(); }
    // What a secret shows wherever it would be printed.
    static constexpr const char* mask = "********";

private:
    std::string value_;
};

class Settings {
public:
    // The default file is configFolder() + "settings.conf".
    Settings();
    explicit Settings(std::filesystem::path file);

    std::string get(const std::string& name, const std::string& defaultValue = "") const;
    // Raises SettingsError (naming the file, never a value) when the file is open to others.
    Secret secret(const std::string& name, const std::string& defaultValue = "") const;

    static std::string environmentName(const std::string& name);
    const std::filesystem::path& file() const { return file_; }

private:
    std::optional<std::string> fromFile(const std::string& name, bool mustBePrivate) const;
    std::filesystem::path file_;
};

}  // namespace sys
