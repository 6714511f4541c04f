// The test program defines SQLite's prepare, step, exec and errmsg itself: the statically linked
// database stand-in binds to these, and each forwards to the shared library's own through
// dlsym(RTLD_NEXT). Calls SQLite makes inside itself (exec steps its statements) pass straight on.
#include "DbFaults.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace zvtest::faults {

namespace {

// One armed fault for the whole process: arm() fills the first three fields, strikes() counts in
// seen and sets fired, and fail() files the message that sqlite3_errmsg then gives.
struct State {
    // Number of the point to fail, counted from 1; 0 counts points without failing one.
    int at = 0;
    Fault fault = Fault::Lock;
    Points where = 0;
    int seen = 0;
    bool fired = false;
    // A count and not a flag, so Pause objects can nest; above zero, points are neither counted
    // nor failed.
    int paused = 0;
    // The message SQLite would give for the fault, per connection, until its next real call.
    std::unordered_map<sqlite3*, std::string> messages;
};

State& state() {
    static State s;
    return s;
}

// Depth of the wrappers: SQLite's own nested calls are not the application's points.
thread_local int depth = 0;

// Raises the depth for one scope, so each way out of a wrapper lowers it again.
struct Enter {
    Enter() { ++depth; }
    ~Enter() { --depth; }
};

// RTLD_NEXT searches the objects after this one, so it finds the library's function and not the
// wrapper of the same name, which would call itself without end. The callers are C entry points
// that could not run without the function, hence the abort.
template <class F>
F real(const char* symbol) {
    void* p = dlsym(RTLD_NEXT, symbol);
    if (!p) {
        std::fprintf(stderr, "dbfaults: %s not found after the test program\n", symbol);
        std::abort();
    }
    return reinterpret_cast<F>(p);
}

int codeOf(Fault f) {
    switch (f) {
        case Fault::Lock: return SQLITE_BUSY;
        // An extended code: 2067, whose low byte 19 is SQLITE_CONSTRAINT. It is returned as it
        // stands, whether or not the connection has extended codes switched on.
        case Fault::Unique: return SQLITE_CONSTRAINT_UNIQUE;
        case Fault::NoSpace: return SQLITE_FULL;
        case Fault::DiskIo: return SQLITE_IOERR_WRITE;
        // Kill ends the process inside strikes(), so only PowerLoss gets as far as this code.
        case Fault::Kill:
        case Fault::PowerLoss: return SQLITE_ERROR;
    }
    return SQLITE_ERROR;
}

const char* messageOf(Fault f) {
    switch (f) {
        case Fault::Lock: return "database is locked";
        case Fault::Unique: return "UNIQUE constraint failed: FAULT.INJECTED";
        case Fault::NoSpace: return "database or disk is full";
        case Fault::DiskIo: return "disk I/O error";
        case Fault::Kill: return "killed";
        case Fault::PowerLoss: return "power loss";
    }
    return "fault";
}

// ZV_FAULTS_TRACE set: each point counted is written to stderr, to find what a number stands for.
const bool kTrace = std::getenv("ZV_FAULTS_TRACE") != nullptr;

// Counts one point; true when it is the one to fail (the process ends here for Kill).
bool strikes(Point p, const char* what = nullptr) {
    State& s = state();
    // Only the kinds in where are numbered. With Step and Commit armed at 3, the run prepare,
    // step, prepare, step, commit counts 1, 2, 3 on the last three of those kinds and fails the
    // commit.
    if (s.paused || !(s.where & p)) return false;
    ++s.seen;
    if (kTrace) std::fprintf(stderr, "fault point %d %s: %.160s\n", s.seen, name(Points(p)).c_str(), what ? what : "");
    // The fault fires once; later points pass but still raise seen, until arm() starts over.
    if (s.fired || s.at == 0 || s.seen != s.at) return false;
    s.fired = true;
    // SIGKILL cannot be caught, so no destructor, rollback or SQLite cleanup runs and the files
    // stay as they are at this moment.
    if (s.fault == Fault::Kill) std::raise(SIGKILL);
    return true;
}

// SQLite itself saw no error, so the message is kept here for sqlite3_errmsg to match the code
// returned.
int fail(sqlite3* db) {
    State& s = state();
    if (db) s.messages[db] = messageOf(s.fault);
    return codeOf(s.fault);
}

// Called just before a real call, so an old injected message does not hide what SQLite reports
// next.
void forget(sqlite3* db) {
    auto& m = state().messages;
    if (!m.empty()) m.erase(db);
}

// Skips leading blanks and compares a prefix without regard to case, so "  commit;" matches
// COMMIT. Null text matches nothing.
bool startsWith(const char* sql, const char* word) {
    if (!sql) return false;
    while (*sql == ' ' || *sql == '\t' || *sql == '\n' || *sql == '\r') ++sql;
    return strncasecmp(sql, word, std::strlen(word)) == 0;
}

// The point a statement text stands for, or 0 for one that is never failed.
Points pointOf(const char* sql) {
    // Left out so that the application's own cleanup after a fault can go through. Disk writes
    // made during it still count as Write and Sync points.
    if (startsWith(sql, "ROLLBACK")) return 0;
    if (startsWith(sql, "COMMIT") || startsWith(sql, "END")) return Commit;
    return Step;
}

}  // namespace

const char* name(Fault f) {
    switch (f) {
        case Fault::Lock: return "lock";
        case Fault::Unique: return "unique";
        case Fault::NoSpace: return "no space";
        case Fault::DiskIo: return "disk I/O";
        case Fault::Kill: return "kill";
        case Fault::PowerLoss: return "power loss";
    }
    return "?";
}

// Joins the names of the bits set: Step and Commit together give "step/commit".
std::string name(Points p) {
    std::string out;
    const std::pair<Points, const char*> names[] = {
        {Prepare, "prepare"}, {Step, "step"}, {Commit, "commit"}, {Write, "write"}, {Sync, "sync"}};
    for (const auto& [bit, text] : names)
        if (p & bit) out += (out.empty() ? "" : "/") + std::string(text);
    return out;
}

// Starts a fresh count, so the next matching point is number 1, and drops messages left by an
// earlier fault.
void arm(int at, Fault fault, Points where) {
    State& s = state();
    s.at = at;
    s.fault = fault;
    s.where = where;
    s.seen = 0;
    s.fired = false;
    s.messages.clear();
}

// With no kinds armed nothing is counted, and seen and fired are reset, so read them before this
// call.
void disarm() { arm(0, Fault::Lock, 0); }
int seen() { return state().seen; }
bool fired() { return state().fired; }

Pause::Pause() { ++state().paused; }
Pause::~Pause() { --state().paused; }

// ---- The disk: a VFS over the default one that counts writes and syncs. ----

namespace {

// The VFS that was the default before the shim; non-null also marks the shim as installed.
sqlite3_vfs* base = nullptr;

// SQLite hands over a block of szOsFile bytes as a sqlite3_file pointer, so file must stay the
// first member for the casts to hold.
struct ShimFile {
    sqlite3_file file;
    sqlite3_file* real;  // the base VFS's file, allocated right after this one
};

sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

// Turns a strike into a code a disk could give: kinds with no disk meaning, such as Unique, become
// a sync or write I/O error. SQLITE_OK is 0, so callers go on to the real operation only when
// nothing struck.
int diskFault(Point p) {
    if (!strikes(p)) return SQLITE_OK;
    switch (state().fault) {
        case Fault::NoSpace: return SQLITE_FULL;
        case Fault::Lock: return SQLITE_BUSY;
        default: return p == Sync ? SQLITE_IOERR_FSYNC : SQLITE_IOERR_WRITE;
    }
}

int xClose(sqlite3_file* f) {
    sqlite3_file* r = inner(f);
    int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    // SQLite takes a null pMethods to mean the file is not open.
    f->pMethods = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return inner(f)->pMethods->xRead(inner(f), b, n, o); }
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    // A struck write returns before the base file is touched, so none of its bytes get there.
    if (int rc = diskFault(Write)) return rc;
    return inner(f)->pMethods->xWrite(inner(f), b, n, o);
}
// Forwarded without counting: only xWrite and xSync are fault points.
int xTruncate(sqlite3_file* f, sqlite3_int64 n) { return inner(f)->pMethods->xTruncate(inner(f), n); }
int xSync(sqlite3_file* f, int flags) {
    if (int rc = diskFault(Sync)) return rc;
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* n) { return inner(f)->pMethods->xFileSize(inner(f), n); }
int xLock(sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); }
int xUnlock(sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) { return inner(f)->pMethods->xCheckReservedLock(inner(f), r); }
int xFileControl(sqlite3_file* f, int op, void* a) {
    // The VFS name asked for is the base one: the stand-in tells files in memory apart by it.
    return inner(f)->pMethods->xFileControl(inner(f), op, a);
}
int xSectorSize(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
int xShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
    return inner(f)->pMethods->xShmMap(inner(f), i, sz, ext, p);
}
int xShmLock(sqlite3_file* f, int o, int n, int fl) { return inner(f)->pMethods->xShmLock(inner(f), o, n, fl); }
void xShmBarrier(sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return inner(f)->pMethods->xShmUnmap(inner(f), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return inner(f)->pMethods->xFetch(inner(f), o, n, p); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return inner(f)->pMethods->xUnfetch(inner(f), o, p); }

// One method table per version of the base file's, so SQLite sees the same abilities.
sqlite3_io_methods methodsFor(int version) {
    sqlite3_io_methods m{};
    m.iVersion = version;
    m.xClose = xClose;
    m.xRead = xRead;
    m.xWrite = xWrite;
    m.xTruncate = xTruncate;
    m.xSync = xSync;
    m.xFileSize = xFileSize;
    m.xLock = xLock;
    m.xUnlock = xUnlock;
    m.xCheckReservedLock = xCheckReservedLock;
    m.xFileControl = xFileControl;
    m.xSectorSize = xSectorSize;
    m.xDeviceCharacteristics = xDeviceCharacteristics;
    // SQLite looks at iVersion before using the shared-memory methods (2) or the mapped-page ones
    // (3), so they stay null in the lower tables.
    if (version >= 2) {
        m.xShmMap = xShmMap;
        m.xShmLock = xShmLock;
        m.xShmBarrier = xShmBarrier;
        m.xShmUnmap = xShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = xFetch;
        m.xUnfetch = xUnfetch;
    }
    return m;
}

// Each open file points at its table, so the tables are static. A version above 3 gets the version
// 3 table, which has no entries for newer methods.
const sqlite3_io_methods* methods(int version) {
    static const sqlite3_io_methods v1 = methodsFor(1), v2 = methodsFor(2), v3 = methodsFor(3);
    return version >= 3 ? &v3 : version == 2 ? &v2 : &v1;
}

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    // The base file's memory starts right after the shim, in the extra room asked for through
    // szOsFile.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    // Cleared first, so a base open that fails without setting it is not read as an open file.
    shim->real->pMethods = nullptr;
    int rc = base->xOpen(base, name, shim->real, flags, out);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so the shim's
    // pointer must be null exactly when the base's is.
    f->pMethods = shim->real->pMethods ? methods(shim->real->pMethods->iVersion) : nullptr;
    return rc;
}
// This and the forwards below pass base in place of the shim's own pointer, since the base VFS
// expects its own structure.
int vDelete(sqlite3_vfs*, const char* n, int s) { return base->xDelete(base, n, s); }
int vAccess(sqlite3_vfs*, const char* n, int fl, int* r) { return base->xAccess(base, n, fl, r); }
int vFullPathname(sqlite3_vfs*, const char* n, int sz, char* out) { return base->xFullPathname(base, n, sz, out); }
void* vDlOpen(sqlite3_vfs*, const char* n) { return base->xDlOpen(base, n); }
void vDlError(sqlite3_vfs*, int n, char* m) { base->xDlError(base, n, m); }
void (*vDlSym(sqlite3_vfs*, void* h, const char* s))(void) { return base->xDlSym(base, h, s); }
void vDlClose(sqlite3_vfs*, void* h) { base->xDlClose(base, h); }
int vRandomness(sqlite3_vfs*, int n, char* out) { return base->xRandomness(base, n, out); }
int vSleep(sqlite3_vfs*, int us) { return base->xSleep(base, us); }
int vCurrentTime(sqlite3_vfs*, double* t) { return base->xCurrentTime(base, t); }
int vGetLastError(sqlite3_vfs*, int n, char* m) { return base->xGetLastError(base, n, m); }
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return base->xCurrentTimeInt64(base, t); }

}  // namespace

// Affects only files opened afterwards; connections already open keep the VFS they were opened
// with.
void installDiskShim() {
    static sqlite3_vfs shim{};
    // A second pass would find the shim as the default and make it its own base, so each forward
    // would call itself.
    if (base) return;
    base = sqlite3_vfs_find(nullptr);
    if (!base) throw std::runtime_error("no default VFS");
    shim.iVersion = 2;
    // Room for both files in one block: with a 16-byte ShimFile and a base asking for 120, SQLite
    // allocates 136.
    shim.szOsFile = int(sizeof(ShimFile)) + base->szOsFile;
    shim.mxPathname = base->mxPathname;
    shim.zName = "zvtest-faults";
    shim.xOpen = vOpen;
    shim.xDelete = vDelete;
    shim.xAccess = vAccess;
    shim.xFullPathname = vFullPathname;
    shim.xDlOpen = vDlOpen;
    shim.xDlError = vDlError;
    shim.xDlSym = vDlSym;
    shim.xDlClose = vDlClose;
    shim.xRandomness = vRandomness;
    shim.xSleep = vSleep;
    shim.xCurrentTime = vCurrentTime;
    shim.xGetLastError = vGetLastError;
    // Left null when the base lacks it; SQLite then falls back to xCurrentTime.
    shim.xCurrentTimeInt64 = base->iVersion >= 2 && base->xCurrentTimeInt64 ? vCurrentTimeInt64 : nullptr;
    // The 1 makes the shim the default, so connections that name no VFS go through it. SQLite
    // keeps the pointer, which is why shim is static.
    if (sqlite3_vfs_register(&shim, 1) != SQLITE_OK) throw std::runtime_error("cannot register the fault VFS");
}

}  // namespace zvtest::faults

// ---- SQLite's entry points, as the test program defines them. ----

using namespace zvtest::faults;

namespace {

// Both prepare entry points: a prepare point that strikes fails without compiling anything.
template <class Real>
int prepare(sqlite3* db, const char* sql, sqlite3_stmt** st, const char** tail, Real next) {
    // Inside another wrapper this is SQLite's own call and passes on uncounted.
    if (depth) return next();
    Enter e;
    if (pointOf(sql) && strikes(Prepare, sql)) {
        // Leaves what a failed prepare leaves: no statement. The tail stays at the start, as no
        // text was consumed.
        if (st) *st = nullptr;
        if (tail) *tail = sql;
        return fail(db);
    }
    forget(db);
    return next();
}

}  // namespace

extern "C" {

int sqlite3_prepare_v2(sqlite3* db, const char* sql, int n, sqlite3_stmt** st, const char** tail) {
    // Looked up once, at the first call, and kept; the other wrappers do the same.
    static auto next = real<int (*)(sqlite3*, const char*, int, sqlite3_stmt**, const char**)>("sqlite3_prepare_v2");
    return prepare(db, sql, st, tail, [&] { return next(db, sql, n, st, tail); });
}

int sqlite3_prepare_v3(sqlite3* db, const char* sql, int n, unsigned flags, sqlite3_stmt** st, const char** tail) {
    static auto next =
        real<int (*)(sqlite3*, const char*, int, unsigned, sqlite3_stmt**, const char**)>("sqlite3_prepare_v3");
    return prepare(db, sql, st, tail, [&] { return next(db, sql, n, flags, st, tail); });
}

int sqlite3_step(sqlite3_stmt* st) {
    static auto next = real<int (*)(sqlite3_stmt*)>("sqlite3_step");
    if (depth || !st) return next(st);
    Enter e;
    sqlite3* db = sqlite3_db_handle(st);
    // Only the step that starts a run is a point. A query giving three rows takes four steps but
    // counts once, because the statement is busy until it finishes or is reset.
    if (!sqlite3_stmt_busy(st)) {
        const Points p = pointOf(sqlite3_sql(st));
        // pointOf gives a single bit here, Step or Commit, so the cast to Point is sound.
        if (p && strikes(Point(p), sqlite3_sql(st))) return fail(db);
    }
    forget(db);
    return next(st);
}

int sqlite3_exec(sqlite3* db, const char* sql, int (*cb)(void*, int, char**, char**), void* arg, char** err) {
    static auto next = real<int (*)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**)>(
        "sqlite3_exec");
    if (depth) return next(db, sql, cb, arg, err);
    Enter e;
    // The whole text is one point, judged by its first statement: "BEGIN; INSERT ...; COMMIT"
    // counts as one Step. The raised depth keeps the prepares and steps inside it from counting
    // again.
    const Points p = pointOf(sql);
    if (p && strikes(Point(p), sql)) {
        // Callers release this text with sqlite3_free, so it must come from SQLite's allocator.
        if (err) *err = sqlite3_mprintf("%s", messageOf(state().fault));
        return fail(db);
    }
    forget(db);
    return next(db, sql, cb, arg, err);
}

const char* sqlite3_errmsg(sqlite3* db) {
    static auto next = real<const char* (*)(sqlite3*)>("sqlite3_errmsg");
    auto& m = state().messages;
    if (!m.empty())
        if (auto it = m.find(db); it != m.end()) return it->second.c_str();
    return next(db);
}

}  // extern "C"
