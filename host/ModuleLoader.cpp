#include "host/ModuleLoader.h"

#include <dlfcn.h>

namespace host {

ModuleLoader::ModuleLoader(const std::string& path) : path_(path) {
    // NODELETE: the module's process-wide objects (pools, registries) stay mapped until the process
    // ends; its finalization then runs at exit instead of at dlclose.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_) {
        const char* why = dlerror();
        throw LoadError("não foi possível carregar o módulo " + path + ": " + (why ? why : "?"));
    }
}

ModuleLoader::~ModuleLoader() {
    if (handle_) dlclose(handle_);
}

void* ModuleLoader::symbol(const char* name) const {
    return dlsym(handle_, name);
}

}  // namespace host
