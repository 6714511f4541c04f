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

class TempFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace sys
