/*
 * Hands out the installed clipboard, which must outlive its installation, or else one shared
 * memory clipboard.
 */
#include "platform/sys/Clipboard.h"

namespace sys {

namespace {
Clipboard* installed = nullptr;
}

Clipboard& clipboard() {
    static MemoryClipboard fallback;
    return installed ? *installed : fallback;
}

void setClipboard(Clipboard* c) { installed = c; }

}  // namespace sys
