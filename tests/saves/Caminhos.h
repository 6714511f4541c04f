#pragma once
// What the walk's table and its scenario files share: the ways a save is made to fail, a scratch
// database file, and the walks written in files of their own.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "SaveWalk.h"

namespace saves_teste {

// One way a save can be made to fail.
struct Variant {
    const char* name;
    zvtest::faults::Fault fault;
    zvtest::faults::Points where;
    bool onFile;  // the disk faults need a database file
};

// A scratch database file, removed with its companions.
struct Arquivo {
    Arquivo()
        : path((std::filesystem::temp_directory_path() / ("zv_saves_" + std::to_string(::getpid()) + ".db")).string()) {
        limpa();
    }
    ~Arquivo() { limpa(); }
    void limpa() {
        for (const char* suffix : {"", "-wal", "-shm", "-seq", "-seq-wal", "-seq-shm", "-lock", "-journal"})
            std::filesystem::remove(path + suffix);
    }
    std::string path;
};

using zvtest::faults::WalkReport;

// The invoice header's record forms: an attachment of the invoice, a related document, a cost line,
// an advance linked and unlinked, an occurrence bulletin linked and unlinked.
WalkReport anexoNota(const Variant& v);
WalkReport anexoTitulo(const Variant& v);

}  // namespace saves_teste
