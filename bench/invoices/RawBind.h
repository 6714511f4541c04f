// A session value bound straight on a SQLite statement, as the raw counterparts of these benchmarks
// bind the values the screen's query ran with.
#pragma once

#include <sqlite3.h>

#include <string>

#include "platform/db/Value.h"

inline void bindRaw(sqlite3_stmt* st, int i, const db::Value& v) {
    switch (v.type()) {
        case db::ValueType::Null: sqlite3_bind_null(st, i); break;
        case db::ValueType::Integer: sqlite3_bind_int64(st, i, v.asInt()); break;
        case db::ValueType::Text: {
            const std::string t = v.asString();
            sqlite3_bind_text(st, i, t.c_str(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        default: sqlite3_bind_double(st, i, v.asDouble()); break;
    }
}
