/*
 * Explains in Portuguese why a file could not be created. cannotCreateFile must be called right
 * after the failure, while errno still holds its cause. The path itself is examined first, because
 * a missing or wrong folder says more than the error code, which is consulted last.
 */
#include "platform/sys/FileCreation.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sys {

namespace {

std::string reason(const std::string& path, int error) {
    namespace fs = std::filesystem;
    // The error_code overloads keep these checks from throwing while an error message is being
    // built.
    std::error_code ec;
    const fs::path p(path);
    if (path.empty()) return "nenhum caminho informado";
    if (fs::is_directory(p, ec)) return "o caminho é uma pasta, não um arquivo";
    // The nearest folder on the way that exists tells what is missing.
    fs::path parent = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::exists(parent, ec)) {
        fs::path missing = parent;
        // Climbs to the topmost missing folder: for /a/b/c/f.txt where just /a exists, it stops at
        // /a/b. The comparison with the parent ends the climb at the root.
        while (missing.has_parent_path() && missing.parent_path() != missing && !fs::exists(missing.parent_path(), ec))
            missing = missing.parent_path();
        // The climb may have stopped below a plain file, which blocks the path even though it
        // exists.
        if (missing.has_parent_path() && fs::exists(missing.parent_path(), ec) && !fs::is_directory(missing.parent_path(), ec))
            return "\"" + missing.parent_path().string() + "\" é um arquivo, não uma pasta";
        return "a pasta \"" + missing.string() + "\" não existe";
    }
    if (!fs::is_directory(parent, ec)) return "\"" + parent.string() + "\" é um arquivo, não uma pasta";
    if (::access(parent.c_str(), W_OK) != 0) return "sem permissão para gravar na pasta \"" + parent.string() + "\"";
    if (error == ENOSPC) return "não há espaço no disco";
    if (error == EROFS) return "o disco é somente leitura";
    if (error == ENAMETOOLONG) return "o nome é longo demais";
    if (error == EACCES || error == EPERM) return "sem permissão para gravar o arquivo";
    return error ? std::strerror(error) : "motivo não informado pelo sistema";
}

}  // namespace

std::string cannotCreateFile(const std::string& path) {
    // Saved before anything else, since the checks in reason make system calls that can overwrite
    // errno.
    const int error = errno;
    return "Não foi possível criar o arquivo " + path + ": " + reason(path, error) + ".";
}

}  // namespace sys
