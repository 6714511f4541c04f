#include "platform/sys/TempFolder.h"

#include <cstdlib>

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
    return withSeparator(t && *t ? t : "/tmp");
}

void setTempFolder(const std::string& folder) { overridden = folder; }

}  // namespace sys
