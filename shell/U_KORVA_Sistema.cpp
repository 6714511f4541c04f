/*
 * Reads the workstation name and user folders from the environment, with fixed Linux paths for the
 * system folders, and tests whether a shared library loads. PastaEspecial maps the folder
 * identifiers, and PastaDadosComuns is one of its cases. The installing, registering and elevating
 * calls do nothing.
 */
#include "shell/U_KORVA_Sistema.h"

#include <dlfcn.h>

#include "platform/sys/HostNames.h"
#include "shell/U_KORVA_Texto.h"
#include "shell/Utf16.h"

namespace shell {

namespace {

std::string ambienteOu(const char* nome, const std::string& padrao) {
    const std::string v = sys::environment(nome);
    return v.empty() ? padrao : v;
}

std::string home() {
    return ambienteOu("HOME", ".");
}

}  // namespace

std::string NomeEstacaoCliente() {
    // Trimming comes first, so a name of blanks alone counts as empty. The length test counts
    // UTF-16 units and not bytes: "São" takes 4 bytes but counts 3, and gives way to the computer
    // name.
    const std::string cliente = AparaTexto(sys::environment("ClientName"));
    // Names that are no client: the console session, a font name some terminals leave there, too
    // short a name, or one that came through a wrong code page.
    const bool invalido = cliente.empty() || cliente == "Console" || cliente == "MS Sans Serif" ||
                          comprimentoUtf16(cliente) < 4 || cliente.find('?') != std::string::npos ||
                          cliente.find("ÿ") != std::string::npos;
    return maiusculas(invalido ? sys::computerName() : cliente);
}

std::string PastaSistema() {
    return "/usr/lib";
}

std::string PastaEspecial(int Csidl) {
    switch (Csidl) {
        case CSIDL_DESKTOP: return home() + "/Desktop";
        case CSIDL_PERSONAL: return home();
        case CSIDL_APPDATA: return ambienteOu("XDG_CONFIG_HOME", home() + "/.config");
        case CSIDL_LOCAL_APPDATA: return ambienteOu("XDG_DATA_HOME", home() + "/.local/share");
        case CSIDL_COMMON_APPDATA: return "/var/lib";
        default: return {};
    }
}

std::string PastaDadosComuns() {
    return PastaEspecial(CSIDL_COMMON_APPDATA);
}

std::string CaminhoRegsvr32() {
    return {};
}

bool DLLCarregavel(const std::string& Arquivo) {
    // Loading runs the library's own initialisers. With RTLD_LAZY functions are resolved at their
    // first call, so success does not prove that each function the library needs exists;
    // RTLD_LOCAL keeps its symbols away from libraries loaded later.
    void* h = ::dlopen(Arquivo.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (h == nullptr) return false;
    ::dlclose(h);
    return true;
}

void InstalaPDFSplitMerge(bool) {}

void RegistraDLL(const std::string&, const std::string&, bool, bool) {}

bool ExecutaElevado(const std::string&, const std::string&) {
    return false;
}

}  // namespace shell
