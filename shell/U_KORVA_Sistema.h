#pragma once
// Workstation name, system folders and library checks of the common unit.
//
// The original installed and registered an outside PDF split-and-merge COM server and ran programs
// elevated for it. Here the merge is built in (MesclaPDFs), so InstalaPDFSplitMerge, RegistraDLL and
// ExecutaElevado have nothing to do: they run no program and elevate nothing.
#include <string>

namespace shell {

// ClientName of a remote-desktop session when it names a client, else the computer name (at most
// 15 characters); upper case.
std::string NomeEstacaoCliente();

// Folder identifiers of the shell the module asks for.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;

// The folders without a final separator; empty when there is no counterpart.
std::string PastaSistema();
std::string PastaEspecial(int Csidl);
std::string PastaDadosComuns();
// There is no regsvr32: always empty.
std::string CaminhoRegsvr32();

// True when the shared library can be loaded; it is unloaded again at once.
bool DLLCarregavel(const std::string& Arquivo);

void InstalaPDFSplitMerge(bool Avisar);
void RegistraDLL(const std::string& Regsvr32, const std::string& Dll, bool Registrar, bool Avisar);
// Starts nothing: False.
bool ExecutaElevado(const std::string& Programa, const std::string& Parametros);

}  // namespace shell
