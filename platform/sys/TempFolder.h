#pragma once
#include <stdexcept>
#include <string>

namespace sys {

// The temporary folder with its final separator, as the original's system call gave it: $TMPDIR when
// set, else /tmp/.
std::string tempFolder();
// Points the temporary folder elsewhere (tests); an empty text goes back to the default.
void setTempFolder(const std::string& folder);

// The user's own folder under tempFolder(), with its final separator: made with mode 0700 on first
// use, so that files with predictable names cannot be planted by another user. An existing one that
// is not a directory of this user with no rights for group and others raises TempFolderError.
std::string privateTempFolder();

// This process's own folder under tempFolder(), with its final separator: made once per process with
// a name nobody can guess beforehand (mkdtemp) and mode 0700, and removed with what it holds when the
// process exits. Downloads, prints and other files the module writes for a moment go here.
std::string processTempFolder();
// Removes the process folder and its content now (the exit does it otherwise); the next call of
// processTempFolder() makes a new one.
void removeProcessTempFolder();

// A new empty file in `folder` (with its final separator), named after the letters and digits of
// `stem` and a part nobody can guess (mkstemps), ending in `extension` (".pdf"); its path. Raises
// TempFolderError when it cannot be made.
std::string newFileIn(const std::string& folder, const std::string& stem, const std::string& extension);

class TempFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace sys
