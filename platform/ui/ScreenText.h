#pragma once
// A form as text for the console: caption, then each visible control with its name, kind, caption and
// value, indented by parent; grids list their visible rows.
#include <string>

#include "platform/ui/Form.h"

namespace ui {

std::string describeForm(const Form& form);

}  // namespace ui
