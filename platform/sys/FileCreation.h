#pragma once
// Why a file could not be created, in the words the screens and the host print.
#include <string>

namespace sys {

// "Não foi possível criar o arquivo <path>: <reason>." The reason names what is in the way: the path
// is a folder, a folder on the way does not exist or is a file, the folder denies writing; else the
// system's own text.
std::string cannotCreateFile(const std::string& path);

}  // namespace sys
