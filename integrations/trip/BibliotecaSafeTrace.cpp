// The traceability service's own library: loaded for each call from the installation's library folder,
// its export envioXML called with texts in the workstations' code page, and unloaded again.
#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "integrations/console/ConexaoPropria.h"
#include "integrations/trip/U_IntegracaoSafeTrace.h"
#include "platform/sys/CodePage1252.h"

namespace integrations::safetrace {

namespace {

// Delivers one XML message through envioXML, using either a sender supplied by the program or the
// shared library on disk. DefineEnvioSafeTrace stores a factory in the static held here, and
// ChamaEnvioXMLSafeTrace consults it first; only without one does it build the path from the
// configuration, check file and folder, and pass the call to Biblioteca. The static is created on
// first use, so a factory can be installed even during another file's static initialization.
std::function<std::unique_ptr<TEnvioSafeTrace>()>& fabrica() {
    static std::function<std::unique_ptr<TEnvioSafeTrace>()> f;
    return f;
}

const char* const kNaoLocalizada = "DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique.";

// Anybody but the owner may change it: a library there could be anybody's code.
bool outrosPodemEscrever(const std::string& caminho) {
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0) return false;
    // Either bit is enough: mode 0775 has group write and gives true, 0755 gives false. stat
    // follows symbolic links, so the mode is that of the target.
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

using EnvioXML = const char* (*)(const char*, const char*, const char*, const char*);

// Holds only the path, so constructing it loads nothing and a load error appears in envioXML.
class Biblioteca final : public TEnvioSafeTrace {
public:
    explicit Biblioteca(std::string caminho) : caminho_(std::move(caminho)) {}

    std::string envioXML(const std::string& Endereco, const std::string& XML, const std::string& Usuario,
                         const std::string& Senha) override {
        // RTLD_NOW resolves the library's symbols at once, so a missing function fails here and
        // not in the middle of a call. RTLD_LOCAL keeps its symbols from being used by libraries
        // loaded later.
        void* h = ::dlopen(caminho_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* erro = ::dlerror();
            throw std::runtime_error(erro ? erro : "dlopen");
        }
        // Closes the handle on every exit, including exceptions. It is declared outside the try,
        // so the library is still loaded while the catch copies ex.what().
        struct Descarrega {
            void* h;
            ~Descarrega() { ::dlclose(h); }
        } descarrega{h};
        try {
            ::dlerror();
            // dlerror was called just before to drop any older message, so the text read on
            // failure belongs to this lookup.
            auto envio = reinterpret_cast<EnvioXML>(::dlsym(h, "envioXML"));
            if (!envio) {
                const char* erro = ::dlerror();
                throw std::runtime_error(erro ? erro : "envioXML");
            }
            // The encoded copies are named variables because the library receives raw pointers
            // into them, which must stay valid throughout the call.
            const auto e = sys::EncodeWindows1252(Endereco), x = sys::EncodeWindows1252(XML),
                       u = sys::EncodeWindows1252(Usuario), s = sys::EncodeWindows1252(Senha);
            // A null reply is returned as an empty string, not as an error.
            const char* r = envio(e.bytes.c_str(), x.bytes.c_str(), u.bytes.c_str(), s.bytes.c_str());
            // the text belongs to the library: copied before it is unloaded
            return r ? sys::DecodeWindows1252(r) : std::string();
        } catch (const std::exception& ex) {
            // Adds the prefix to the missing-export error too; a failed dlopen is thrown before
            // the try and keeps its plain text.
            throw std::runtime_error(std::string("Falha na comunicação com o WebService Safe Trace ") + ex.what());
        }
    }

private:
    std::string caminho_;
};

}  // namespace

// Replaces any earlier factory; passing an empty function brings back the library on disk.
void DefineEnvioSafeTrace(std::function<std::unique_ptr<TEnvioSafeTrace>()> Fabrica) { fabrica() = std::move(Fabrica); }

// An unset folder gives an empty path, which the caller reports as library not found.
std::string CaminhoBibliotecaSafeTrace() {
    const std::string pasta = console::Configuracoes().get("safetrace_library_folder");
    if (pasta.empty()) return {};
    return (std::filesystem::path(pasta) / "DLLSafeTrace.so").string();
}

std::string ChamaEnvioXMLSafeTrace(const std::string& Endereco, const std::string& XML, const std::string& Usuario,
                                   const std::string& Senha) {
    // The factory is asked for a new sender on each call and must not return null, since the
    // result is used directly. The sender is destroyed once the call finishes.
    if (fabrica()) return fabrica()()->envioXML(Endereco, XML, Usuario, Senha);
    const std::string caminho = CaminhoBibliotecaSafeTrace();
    std::error_code erro;
    // The error_code overload makes an absent or unreadable path return false instead of throwing,
    // so it ends in the same message as an unset folder.
    if (caminho.empty() || !std::filesystem::is_regular_file(caminho, erro)) throw std::runtime_error(kNaoLocalizada);
    const std::string pasta = std::filesystem::path(caminho).parent_path().string();
    // The folder counts as well as the file: whoever can write to the folder can replace a file
    // that is itself write-protected.
    if (outrosPodemEscrever(pasta) || outrosPodemEscrever(caminho))
        throw std::runtime_error("DLLSafeTrace em uma pasta que outros usuários podem alterar: " + caminho +
                                 ". A biblioteca não foi carregada.");
    Biblioteca biblioteca(caminho);
    return biblioteca.envioXML(Endereco, XML, Usuario, Senha);
}

}  // namespace integrations::safetrace
