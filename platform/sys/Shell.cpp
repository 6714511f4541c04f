/*
 * Hands out the installed Shell, which it does not own, or else the recorder.
 */
#include "platform/sys/Shell.h"

namespace sys {

namespace {
Shell* installed = nullptr;
}

RecordingShell& shellRecorder() {
    static RecordingShell r;
    return r;
}

Shell& shell() { return installed ? *installed : shellRecorder(); }

void setShell(Shell* s) { installed = s; }

}  // namespace sys
