#pragma once
// Loads libzarvento_entrada.so the way the ERP does: dlopen, then the exports looked up by name.
#include <stdexcept>
#include <string>

namespace host {

// The library could not be loaded, or lacks an export; the text names it.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ModuleLoader {
public:
    explicit ModuleLoader(const std::string& path);  // LoadError with dlerror()'s text
    ~ModuleLoader();                                  // dlclose
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    void* symbol(const char* name) const;  // nullptr when the module does not export it
    // The export as a function pointer; LoadError naming the export when it is missing.
    template <class F>
    F resolve(const std::string& name) const {
        void* p = symbol(name.c_str());
        if (!p) throw LoadError("o módulo " + path_ + " não exporta " + name);
        return reinterpret_cast<F>(p);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    void* handle_ = nullptr;
};

}  // namespace host
