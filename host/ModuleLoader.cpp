#include "host/ModuleLoader.h"

#include <dlfcn.h>

#include <stdexcept>

namespace host {

ModuleLoader::ModuleLoader(const std::string& path) : path_(path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        throw std::runtime_error("não foi possível carregar o módulo " + path + ": " + (why ? why : "?"));
    }
}

ModuleLoader::~ModuleLoader() {
    if (handle_) dlclose(handle_);
}

void* ModuleLoader::symbol(const char* name) const {
    return dlsym(handle_, name);
}

const std::vector<std::string>& knownExports() {
    static const std::vector<std::string> names = {
        "DBSync", "Ex_F_Nota_Entrada_Novo", "executa_nota_entrada", "LibExit"};
    return names;
}

}  // namespace host
