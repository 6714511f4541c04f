// Values in and out of SQLite.
#include "platform/db/SessionImpl.h"

namespace db {

// Copies the value out, so the result outlives the SQLite value. SQLite has no date type: a date
// arrives as a double and comes back as a real, never as a DateTime.
Value valueOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Value::integer(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return Value::real(sqlite3_value_double(v));
    case SQLITE_TEXT: {
      auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      // The byte count, not a terminator, sets the length, so text with embedded zero bytes stays
      // whole.
      return Value::text(std::string(p, size_t(sqlite3_value_bytes(v))));
    }
    case SQLITE_BLOB: {
      auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
      // SQLite gives a null pointer for a zero-length blob; the range is then empty and so is the
      // Blob.
      return Value::blob(Blob(p, p + sqlite3_value_bytes(v)));
    }
    default: return Value();
  }
}

void resultOf(sqlite3_context* ctx, const Value& v) {
  switch (v.type()) {
    case ValueType::Null: sqlite3_result_null(ctx); break;
    case ValueType::Integer: sqlite3_result_int64(ctx, v.asInt()); break;
    case ValueType::Float:
    case ValueType::DateTime: sqlite3_result_double(ctx, v.asDouble()); break;
    case ValueType::Text: {
      std::string s = v.asString();
      // The text is a local string, so SQLite has to take its own copy before the function
      // returns.
      sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
      break;
    }
    case ValueType::Blob: {
      const Blob& b = v.asBlob();
      sqlite3_result_blob(ctx, b.data(), int(b.size()), SQLITE_TRANSIENT);
      break;
    }
  }
}

// Positions count from 1, as SQLite's do, while columnValue counts from 0.
void bindValue(sqlite3_stmt* st, int i, const Value& v) {
  switch (v.type()) {
    case ValueType::Null: sqlite3_bind_null(st, i); break;
    case ValueType::Integer: sqlite3_bind_int64(st, i, v.asInt()); break;
    case ValueType::Float:
    case ValueType::DateTime: sqlite3_bind_double(st, i, v.asDouble()); break;
    case ValueType::Text: {
      const std::string_view s = v.textView();
      // Oracle treats an empty string as NULL, so it is bound as NULL and IS NULL finds it.
      if (s.empty()) sqlite3_bind_null(st, i);
      else sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
      break;
    }
    case ValueType::Blob: {
      const Blob& b = v.asBlob();
      sqlite3_bind_blob(st, i, b.data(), int(b.size()), SQLITE_TRANSIENT);
      break;
    }
  }
}

Value columnValue(sqlite3_stmt* st, int i) {
  // One call into the engine per cell: the protected value is read without further API calls.
  sqlite3_value* v = sqlite3_column_value(st, i);
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Value(std::int64_t(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return Value(sqlite3_value_double(v));
    case SQLITE_TEXT: {
      auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      // The pointer is only good until the statement steps or is reset, so the length is read
      // right along with it.
      return Value::textOf(p, size_t(sqlite3_value_bytes(v)));
    }
    case SQLITE_BLOB: {
      auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
      return Value::blob(Blob(p, p + sqlite3_value_bytes(v)));
    }
    default: return Value();
  }
}

}  // namespace db
