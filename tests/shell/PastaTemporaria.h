#pragma once
// A folder of its own for a test, removed with everything in it when the test ends.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace shell::teste {

struct PastaTemporaria {
    std::filesystem::path caminho;
    PastaTemporaria() {
        std::string modelo = (std::filesystem::temp_directory_path() / "zv-shell-XXXXXX").string();
        caminho = ::mkdtemp(modelo.data());
    }
    ~PastaTemporaria() { std::filesystem::remove_all(caminho); }
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;
};

}  // namespace shell::teste
