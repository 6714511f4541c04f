#pragma once
// The functions a shared library exports, read from the file without loading it.
#include <string>
#include <vector>

namespace host {

// Defined, global function symbols whose names start with `prefix`, sorted; empty when the file is not
// a 64-bit ELF library.
std::vector<std::string> exportedFunctions(const std::string& libraryPath, const std::string& prefix);

}  // namespace host
