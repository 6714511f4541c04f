#pragma once
#include <string>

namespace sys {

// The temporary folder with its final separator, as the original's system call gave it: $TMPDIR when
// set, else /tmp/.
std::string tempFolder();
// Points the temporary folder elsewhere (tests); an empty text goes back to the default.
void setTempFolder(const std::string& folder);

}  // namespace sys
