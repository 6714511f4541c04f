/*
 * Builds the process's shared screen on the first call to screen().
 */
#include "platform/ui/Screen.h"

namespace ui {

Screen& screen() {
    static Screen s;
    return s;
}

}  // namespace ui
