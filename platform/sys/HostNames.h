#pragma once
// Names of the machine and the session, with overrides so tests can play a remote-desktop client or
// a given workstation.
#include <optional>
#include <string>

namespace sys {

// The computer name as the original's system gave it: the host name's first label, at most 15
// characters (the old workstation-name limit).
std::string computerName();
// The full host name.
std::string hostName();
// An environment variable; empty when unset.
std::string environment(const std::string& name);

// Test overrides; std::nullopt removes one.
void setComputerName(std::optional<std::string> name);
void setEnvironment(const std::string& name, std::optional<std::string> value);

}  // namespace sys
