// SQL functions that read the session: the clock, the user, the routines of the registry.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/db/Formats.h"
#include "platform/db/Lexer.h"
#include "platform/db/Routines.h"
#include "platform/db/Sequences.h"
#include "platform/db/SessionImpl.h"

namespace db {

// Must be called from inside a catch block: the bare throw raises the exception in flight again so
// its type can be sorted out here, and with none in flight it would end the process. The error
// goes two ways: whole into pendingError, for the caller to rethrow, and as plain text to SQLite,
// which makes the running statement fail.
void reportFunctionError(sqlite3_context* ctx, Session::Impl* s) {
  try {
    throw;
  } catch (const Error& e) {
    s->pendingError = e;
    sqlite3_result_error(ctx, e.what(), -1);
  } catch (const std::exception& e) {
    // Other exceptions carry no Oracle code, so they are wrapped under 604 and pendingError holds
    // an Error in both cases.
    s->pendingError = Error::oracle(604, e.what());
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

namespace {

Session::Impl* sessionOf(sqlite3_context* ctx) { return static_cast<Session::Impl*>(sqlite3_user_data(ctx)); }

void sysdate(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3_result_double(ctx, sessionOf(ctx)->self->now());
  // The subtype marks the double as a date; concat looks for this 'D' to write a date rather than
  // a number.
  sqlite3_result_subtype(ctx, 'D');
}

void user(sqlite3_context* ctx, int, sqlite3_value**) {
  auto& u = sessionOf(ctx)->user;
  // SQLITE_STATIC makes no copy, so the text must be the session's own string, taken by reference;
  // a local copy would be gone when SQLite reads it.
  sqlite3_result_text(ctx, u.data(), int(u.size()), SQLITE_STATIC);
}

void uid(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int64(ctx, sessionOf(ctx)->uid); }

void timezone(sqlite3_context* ctx, int, sqlite3_value**) {
  // The offset of the session's clock from UTC, as Oracle writes it ("-03:00").
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Both parts are minutes: tm_gmtoff is in seconds, clockOffset in days. The half added by sign
  // rounds to the nearest minute, since the cast cuts towards zero. With tm_gmtoff -10800 and
  // clockOffset 1/24, -180 + 60 gives -120, written "-02:00".
  long off = tm.tm_gmtoff / 60 + long(sessionOf(ctx)->clockOffset * 1440.0 + (sessionOf(ctx)->clockOffset >= 0 ? 0.5 : -0.5));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", off < 0 ? '-' : '+', std::labs(off) / 60, std::labs(off) % 60);
  sqlite3_result_text(ctx, buf, -1, SQLITE_TRANSIENT);
}

// Oracle's ||: NULL operands are skipped, numbers written as Oracle writes them.
void concat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string out;
  for (int i = 0; i < argc; ++i) {
    switch (sqlite3_value_type(argv[i])) {
      case SQLITE_NULL: break;
      case SQLITE_FLOAT:
      case SQLITE_INTEGER:
        // The subtype is tested before the storage class, because a date is a plain double
        // otherwise.
        if (sqlite3_value_subtype(argv[i]) == 'D')
          out += fmt::dateToText(sqlite3_value_double(argv[i]), sessionOf(ctx)->nls.dateFormat);
        else if (sqlite3_value_type(argv[i]) == SQLITE_FLOAT)
          out += fmt::nlsNumberText(sqlite3_value_double(argv[i]), sessionOf(ctx)->nls);
        else
          out += std::to_string(sqlite3_value_int64(argv[i]));
        break;
      default:
        out.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])), size_t(sqlite3_value_bytes(argv[i])));
    }
  }
  // Operands that are all NULL or empty give NULL, as Oracle does not tell an empty string from
  // NULL.
  if (out.empty()) sqlite3_result_null(ctx);
  else sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

// User data of a routine's SQL function, in place of the bare session the other functions get, so
// sessionOf must not be used in callRoutine.
struct RoutineCall {
  Session::Impl* session;
  const Routine* routine;
};

void callRoutine(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* call = static_cast<RoutineCall*>(sqlite3_user_data(ctx));
  try {
    const Routine& r = *call->routine;
    if (!r.body)
      throw Error::oracle(ora::RoutineNotFound, r.name + " is not a valid function or procedure name");
    std::vector<Value> args;
    args.reserve(r.params.size());
    for (int i = 0; i < argc; ++i) args.push_back(valueOf(argv[i]));
    // Fills the parameters the call left out. With three parameters and one argument, positions 1
    // and 2 take their default, or an empty Value if they are not plain IN; an IN parameter
    // without default is an error.
    for (size_t i = args.size(); i < r.params.size(); ++i) {
      if (!r.params[i].defaultValue && r.params[i].mode == ParamMode::In)
        throw Error::oracle(ora::PlsqlError, "wrong number or types of arguments in call to '" + r.name + "'");
      if (r.params[i].defaultValue) args.push_back(*r.params[i].defaultValue);
      else args.emplace_back();
    }
    // What the routine writes is not the calling statement's: the type triggers look at it.
    struct Untrusted {
      Session::Impl* s;
      const std::string* saved;
      // Runs also when the body throws, so the calling statement gets its trust back before the
      // error is reported.
      ~Untrusted() { s->typesTrusted = saved; }
    } untrusted{call->session, call->session->typesTrusted};
    call->session->typesTrusted = nullptr;
    resultOf(ctx, r.body(*call->session->self, args));
  } catch (...) {
    reportFunctionError(ctx, call->session);
  }
}

}  // namespace

void registerSessionFunctions(sqlite3* db, Session::Impl* s) {
  const int flags = SQLITE_UTF8;
  sqlite3_create_function_v2(db, "zv_sysdate", 0, flags, s, sysdate, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "zv_user", 0, flags, s, user, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "zv_uid", 0, flags, s, uid, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "zv_sessiontimezone", 0, flags, s, timezone, nullptr, nullptr, nullptr);
  registerSequenceFunctions(db, s);
  sqlite3_create_function_v2(db, "zv_concat", -1, flags | SQLITE_DETERMINISTIC, s, concat, nullptr, nullptr, nullptr);
}

void registerTableFunction(sqlite3* db, Session::Impl* s, const std::string& name);

void registerRoutineFunctions(sqlite3* db, Session::Impl* s) {
  for (const Routine* r : Routines::global().all()) {
    // A new name is inserted as null, which is how a first registration is told from a replaced
    // routine; firstTime must be read before known is overwritten.
    auto& known = s->registered[r->name];
    if (known == r) continue;
    bool firstTime = known == nullptr;
    known = r;
    if (r->isTable()) {
      if (firstTime) registerTableFunction(db, s, r->name);
      continue;
    }
    auto* call = new RoutineCall{s, r};
    // Registering a name again replaces the old function, and SQLite then frees its RoutineCall
    // through the callback, as it does when the connection closes.
    sqlite3_create_function_v2(db, r->name.c_str(), -1, SQLITE_UTF8, call, callRoutine, nullptr, nullptr,
                               [](void* p) { delete static_cast<RoutineCall*>(p); });
  }
}

}  // namespace db
