#pragma once
// Loads libzarvento_entrada.so the way the ERP does: dlopen, then look up the exports by name.
#include <string>
#include <vector>

namespace host {

class ModuleLoader {
public:
    explicit ModuleLoader(const std::string& path);   // throws std::runtime_error with dlerror()
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    void* symbol(const char* name) const;             // nullptr when the module does not export it
    const std::string& path() const { return path_; }

private:
    std::string path_;
    void* handle_ = nullptr;
};

// The entry points the ERP calls, in the order it uses them.
const std::vector<std::string>& knownExports();

}  // namespace host
