#pragma once
// Abort is the silent exception: the screens show their own message and then stop the action with it;
// the application's handler shows nothing for it. It is the same exception the datasets raise from a
// Before event, so one catch serves both.
#include "platform/data/Errors.h"

namespace ui {

using data::Abort;
using data::EAbort;

}  // namespace ui
