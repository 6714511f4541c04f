/*
 * Passes diagnostic lines to one process-wide sink, which starts empty, so lines are dropped until
 * one is installed.
 */
#include "platform/sys/Log.h"

namespace sys {

namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
}  // namespace

void log(const std::string& line) {
    if (sink()) sink()(line);
}

LogSink setLogSink(LogSink s) {
    LogSink previous = std::move(sink());
    sink() = std::move(s);
    return previous;
}

}  // namespace sys
