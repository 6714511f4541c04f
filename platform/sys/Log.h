#pragma once
// One place every layer writes its diagnostic lines to. Secrets never reach it: settings log names
// and sources only.
#include <functional>
#include <string>

namespace sys {

using LogSink = std::function<void(const std::string& line)>;

void log(const std::string& line);
// Installs a sink and returns the previous one; an empty sink discards lines.
LogSink setLogSink(LogSink sink);

}  // namespace sys
