/*
 * Chooses the temporary folder and makes folders and empty files for the program.
 * privateTempFolder reuses one fixed name per user and checks it on each call, while
 * processTempFolder makes a random name once and remembers it under processMutex. An exit hook or
 * removeProcessTempFolder deletes the remembered folder.
 */
#include "platform/sys/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace sys {

namespace {
std::string overridden;
std::string withSeparator(std::string s) {
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}
}  // namespace

std::string tempFolder() {
    if (!overridden.empty()) return withSeparator(overridden);
    const char* t = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return withSeparator(t && *t ? t : "/tmp");
}

void setTempFolder(const std::string& folder) { overridden = folder; }

std::string privateTempFolder() {
    const std::string folder = tempFolder() + "zarvento-" + std::to_string(::geteuid());
    // A folder that already exists goes through the same checks as a new one.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw TempFolderError("Não foi possível criar a pasta temporária " + folder + ": " + std::strerror(errno));
    struct stat st {};
    // lstat does not follow a symbolic link, so a link under this name fails the directory test
    // below.
    if (::lstat(folder.c_str(), &st) != 0)
        throw TempFolderError("Não foi possível ler a pasta temporária " + folder + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        throw TempFolderError("A pasta temporária " + folder +
                              " não é uma pasta só do usuário (dono ou permissões diferentes de 0700)");
    return folder + "/";
}

namespace {
std::mutex processMutex;
std::string processFolder;
pid_t processFolderOwner = 0;  // a forked child makes its own and never removes its parent's
bool exitHookInstalled = false;

void removeAtExit() { removeProcessTempFolder(); }
}  // namespace

std::string processTempFolder() {
    std::lock_guard<std::mutex> lock(processMutex);
    // After a fork the child's copy still names the parent's folder; the differing process id
    // makes it create its own.
    if (!processFolder.empty() && processFolderOwner == ::getpid()) return processFolder;
    std::string pattern = tempFolder() + "zarvento-" + std::to_string(::geteuid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw TempFolderError("Não foi possível criar a pasta temporária " + pattern + ": " + std::strerror(errno));
    // mkdtemp makes it 0700 whatever the umask; said again so that the rule stands written here.
    ::chmod(pattern.c_str(), 0700);
    processFolder = pattern + "/";
    processFolderOwner = ::getpid();
    // The flag outlives the folder, so the hook is registered once however many folders are made.
    if (!exitHookInstalled) {
        std::atexit(removeAtExit);
        exitHookInstalled = true;
    }
    return processFolder;
}

void removeProcessTempFolder() {
    std::lock_guard<std::mutex> lock(processMutex);
    if (processFolder.empty()) return;
    if (processFolderOwner != ::getpid()) {
        processFolder.clear();
        return;
    }
    // With an error code, a failed removal does not throw, which would end the program if it
    // happened in the exit hook.
    std::error_code ec;
    std::filesystem::remove_all(processFolder, ec);
    processFolder.clear();
}

std::string newFileIn(const std::string& folder, const std::string& stem, const std::string& extension) {
    std::string nome;
    // Slashes and dots are dropped too, so the stem cannot lead out of the folder: "../nota 12"
    // becomes "nota12".
    for (char c : stem)
        if (std::isalnum(static_cast<unsigned char>(c))) nome += c;
    if (nome.empty()) nome = "arquivo";
    const std::string caminho = folder + nome + "_XXXXXX" + extension;
    std::vector<char> modelo(caminho.begin(), caminho.end());
    modelo.push_back('\0');
    // mkstemps needs the length of what follows the six X, 4 for ".pdf", and writes the final name
    // into the buffer.
    const int fd = ::mkstemps(modelo.data(), int(extension.size()));
    if (fd < 0) throw TempFolderError("O arquivo " + caminho + " não pôde ser criado: " + std::strerror(errno));
    ::close(fd);
    return modelo.data();
}

}  // namespace sys
