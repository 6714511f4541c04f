#pragma once
// The Interleaved 2 of 5 symbol of some digits as narrow/wide letters ("n"/"w", bars and spaces
// alternating from a bar), encoded by libzint on its own: the reference the slip bar patterns are
// checked against.
#include <string>

namespace testsupport {

std::string ReferenceInterleavedPattern(const std::string& digits);

}  // namespace testsupport
