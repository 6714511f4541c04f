/*
 * Simulates a power loss beneath SQLite: a VFS wrapped around the default one keeps, for each
 * watched file, the bytes that every write or truncation covered until that file is synced. Writes
 * and syncs are numbered as points; at the chosen one strike() works out in memory what the files
 * would hold with the unsynced changes undone, and later writes and syncs are refused. The images
 * then go to a folder, from which restore() puts them in place, even from another process. All of
 * this shares one State. install() must come before the connections are opened, and watch() before
 * cutAt(), because watch() clears everything.
 */
#include "PowerLoss.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace zvtest::powerloss {

namespace {

// A write (or truncation) not yet synced: the bytes it covered before, and the file's size before.
struct Unsynced {
    // A truncation is not a point itself and carries the number of the last point counted before
    // it.
    int point;
    sqlite3_int64 offset;
    sqlite3_int64 length;  // of the write
    // Shorter than the write when that runs past the end of the file, and empty when it only
    // appends.
    std::string before;
    sqlite3_int64 sizeBefore;
    bool truncation;
};

// One per process, without a lock of its own. watch() and stop() replace it whole, so counts, logs
// and images of an earlier run go with it.
struct State {
    // Compared as a plain prefix, so it may also be a database's path: its -wal, -journal and -seq
    // companions begin with the same text.
    std::string folder;
    bool watching = false;
    int points = 0;
    // An absolute point number, 0 for no cut.
    int cutAt = 0;
    bool tear = false;
    bool struck = false;
    int lastOutsideSequences = 0;  // the point of the last write or sync of a file other than the sequences'
    std::map<std::string, std::vector<Unsynced>> unsynced;  // by file name
    // Files written by other means than SQLite, as outsideWrite() was told, and not synced since.
    std::set<std::string> outsideUnsynced;
    // Kept when the power went.
    std::map<std::string, std::string> images, handed;
    std::set<std::string> outsideLost;
};

State& state() {
    static State s;
    return s;
}

bool endsWith(const std::string& s, const char* tail) {
    // The size is tested first, since s.size() - n would wrap around for a name shorter than the
    // tail.
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool isSequenceFile(const std::string& name) { return endsWith(name, "-seq") || endsWith(name, "-seq-wal"); }

// The lock companion holds nothing that outlives its processes: not watched.
bool watched(const std::string& name) {
    const State& s = state();
    if (!s.watching || name.rfind(s.folder, 0) != 0) return false;
    return !(endsWith(name, "-lock") || endsWith(name, "-lock-wal") || endsWith(name, "-lock-journal"));
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file's content with its unsynced writes after `after` undone, newest first; the write at
// `tornPoint` comes back half written (its first half there).
std::string undone(std::string content, const std::vector<Unsynced>& log, int after, int tornPoint) {
    // Newest first, because each entry's old bytes were read with the earlier writes already in
    // place. The log is in point order, so the first entry at or before `after` ends the search.
    for (auto u = log.rbegin(); u != log.rend(); ++u) {
        if (u->point <= after) break;
        const std::size_t at = std::size_t(u->offset);
        if (u->truncation) {
            // Cuts back to the truncated length and appends the lost tail, which gives the size
            // before the truncation.
            content.resize(at, '\0');
            content += u->before;
            continue;
        }
        // For a torn write of 4096 bytes keep is 2048: the first 2048 new bytes stay and the old
        // ones return from there on. Any other write keeps nothing.
        const std::size_t keep = u->point == tornPoint ? std::size_t(u->length) / 2 : 0;
        if (u->before.size() > keep) {
            // replace() needs the whole range to exist, so a content that is too short is filled
            // up with zeros first.
            if (content.size() < at + u->before.size()) content.resize(at + u->before.size(), '\0');
            content.replace(at + keep, u->before.size() - keep, u->before, keep, std::string::npos);
        }
        // An append of 4096 bytes at 8192 to a file of 8192 shrinks back to 8192, or to 10240 when
        // torn. Overwriting inside the file leaves its size alone.
        const std::size_t size = std::max(std::size_t(u->sizeBefore), at + keep);
        if (content.size() > size) content.resize(size);
    }
    return content;
}

// The power goes: what each watched file holds once it is back.
void strike() {
    State& s = state();
    s.struck = true;
    // At most one write is torn, the newest unsynced one over all files. A truncation has no half
    // to leave and is passed over.
    int torn = 0;
    if (s.tear)
        for (const auto& [name, log] : s.unsynced)
            for (const Unsynced& u : log)
                if (!u.truncation) torn = std::max(torn, u.point);
    // A file without a log is already on the disk as synced and needs no image. One deleted since
    // its last write has nothing to read and gets none.
    for (const auto& [name, log] : s.unsynced)
        if (fs::exists(name)) s.images[name] = undone(readAll(name), log, 0, torn);
    // The sequences' files as they stood at the last point outside them: a number drawn since was
    // not handed out yet (its draw is what the power cut short).
    const fs::path watchedPath(s.folder);
    // watch() may have been given a database file instead of a folder; its companions lie beside
    // it.
    const fs::path parent = fs::is_directory(watchedPath) ? watchedPath : watchedPath.parent_path();
    for (const auto& e : fs::directory_iterator(parent)) {
        const std::string name = e.path().string();
        if (!isSequenceFile(name) || name.rfind(s.folder, 0) != 0) continue;
        auto log = s.unsynced.find(name);
        // With the last outside point at 12, a sequence write at 13 is undone and an unsynced one
        // at 11 stays. The image above undoes both, so a number that was handed out but never
        // synced shows up as a difference between the two.
        s.handed[name] = log == s.unsynced.end() ? readAll(name) : undone(readAll(name), log->second, s.lastOutsideSequences, 0);
    }
    s.outsideLost = s.outsideUnsynced;
}

// Counts a point; false when the power is gone (this point included).
bool point(const std::string& name) {
    State& s = state();
    if (s.struck) return false;
    ++s.points;
    // The cut comes before the write or sync is carried out or logged: what meets it never reaches
    // the file. It is still counted in points().
    if (s.cutAt > 0 && s.points == s.cutAt) {
        strike();
        return false;
    }
    // Moves only after the cut has been ruled out, so strike() sees the last outside point that
    // was really passed.
    if (!isSequenceFile(name)) s.lastOutsideSequences = s.points;
    return true;
}

// ---- the VFS ----

sqlite3_vfs* base = nullptr;

// `file` must come first: SQLite hands back a pointer to it, which is cast to the whole struct.
// The struct owns `name`; `real` points into the same block of memory.
struct File {
    sqlite3_file file;
    sqlite3_file* real;
    std::string* name;  // watched files only
};

sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
std::string* nameOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->name; }

int xClose(sqlite3_file* f) {
    sqlite3_file* r = inner(f);
    // The wrapped file has no methods when its open failed, and then there is nothing to close.
    int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    delete nameOf(f);
    reinterpret_cast<File*>(f)->name = nullptr;
    f->pMethods = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return inner(f)->pMethods->xRead(inner(f), b, n, o); }
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    std::string* name = nameOf(f);
    if (name && watched(*name)) {
        // Asked before anything is logged or written, so a refused write leaves both the file and
        // its log untouched.
        if (!point(*name)) return SQLITE_IOERR_WRITE;
        sqlite3_int64 size = 0;
        inner(f)->pMethods->xFileSize(inner(f), &size);
        Unsynced u{state().points, o, n, {}, size, false};
        if (o < size) {
            // Only bytes that exist can be kept: 4096 bytes written at 4096 into a file of 6144
            // cover 2048 old ones.
            u.before.resize(std::size_t(std::min<sqlite3_int64>(n, size - o)));
            inner(f)->pMethods->xRead(inner(f), u.before.data(), int(u.before.size()), o);
        }
        // The old bytes are read and logged before the real write below replaces them.
        state().unsynced[*name].push_back(std::move(u));
    }
    return inner(f)->pMethods->xWrite(inner(f), b, n, o);
}
// Refused once the power is gone but not counted as a point, so a cut cannot be aimed at a
// truncation.
int xTruncate(sqlite3_file* f, sqlite3_int64 n) {
    std::string* name = nameOf(f);
    if (name && watched(*name)) {
        if (state().struck) return SQLITE_IOERR_TRUNCATE;
        sqlite3_int64 size = 0;
        inner(f)->pMethods->xFileSize(inner(f), &size);
        // Only shrinking loses bytes, so only that is logged, with the whole tail from n on.
        if (n < size) {
            Unsynced u{state().points, n, 0, std::string(std::size_t(size - n), '\0'), size, true};
            inner(f)->pMethods->xRead(inner(f), u.before.data(), int(u.before.size()), n);
            state().unsynced[*name].push_back(std::move(u));
        }
    }
    return inner(f)->pMethods->xTruncate(inner(f), n);
}
int xSync(sqlite3_file* f, int flags) {
    std::string* name = nameOf(f);
    if (name && watched(*name)) {
        if (!point(*name)) return SQLITE_IOERR_FSYNC;
        int rc = inner(f)->pMethods->xSync(inner(f), flags);
        // Only a sync that succeeded makes the writes final. The log goes by file name, so it also
        // settles what other connections wrote to the same file.
        if (rc == SQLITE_OK) state().unsynced.erase(*name);
        return rc;
    }
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* n) { return inner(f)->pMethods->xFileSize(inner(f), n); }
int xLock(sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); }
int xUnlock(sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) { return inner(f)->pMethods->xCheckReservedLock(inner(f), r); }
int xFileControl(sqlite3_file* f, int op, void* a) { return inner(f)->pMethods->xFileControl(inner(f), op, a); }
int xSectorSize(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
int xShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
    return inner(f)->pMethods->xShmMap(inner(f), i, sz, ext, p);
}
int xShmLock(sqlite3_file* f, int o, int n, int fl) { return inner(f)->pMethods->xShmLock(inner(f), o, n, fl); }
void xShmBarrier(sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return inner(f)->pMethods->xShmUnmap(inner(f), del); }
// Pages are read through xRead, never mapped: a write must pass where it is recorded.
int xFetch(sqlite3_file*, sqlite3_int64, int, void** p) {
    *p = nullptr;
    // A null page with SQLITE_OK tells SQLite to fall back on xRead.
    return SQLITE_OK;
}
int xUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// The version limits what SQLite will call. Offering the shared memory methods for a file of
// version 1 would lead to calls through pointers the real file does not have.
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

// SQLite keeps the pointer for as long as a file is open, so the tables are static. Versions above
// 3 are served as 3.
const sqlite3_io_methods* methods(int version) {
    static const sqlite3_io_methods v1 = methodsFor(1), v2 = methodsFor(2), v3 = methodsFor(3);
    return version >= 3 ? &v3 : version == 2 ? &v2 : &v1;
}

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
    auto* file = reinterpret_cast<File*>(f);
    // The real file lives directly behind the wrapper, in the room that install() asks for through
    // szOsFile.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->real->pMethods = nullptr;
    file->name = nullptr;
    int rc = base->xOpen(base, name, file->real, flags, out);
    // SQLite calls xClose whenever pMethods is set, even after a failed open. Following the real
    // file here gets it closed exactly when it needs to be.
    f->pMethods = file->real->pMethods ? methods(file->real->pMethods->iVersion) : nullptr;
    // Temporary files come without a name; they stay unnamed and are never watched.
    if (rc == SQLITE_OK && name) file->name = new std::string(name);
    return rc;
}
int vDelete(sqlite3_vfs*, const char* n, int s) {
    // Gone with the power: the file stays as it was.
    if (n && watched(n) && state().struck) return SQLITE_OK;
    return base->xDelete(base, n, s);
}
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

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void install() {
    // Static because SQLite keeps the pointer after registration.
    static sqlite3_vfs vfs{};
    if (base) return;
    base = sqlite3_vfs_find(nullptr);
    if (!base) throw std::runtime_error("no default VFS");
    vfs.iVersion = 2;
    // SQLite allocates this many bytes per open file: the wrapper plus what the real VFS needs
    // behind it.
    vfs.szOsFile = int(sizeof(File)) + base->szOsFile;
    vfs.mxPathname = base->mxPathname;
    vfs.zName = "zvtest-powerloss";
    vfs.xOpen = vOpen;
    vfs.xDelete = vDelete;
    vfs.xAccess = vAccess;
    vfs.xFullPathname = vFullPathname;
    vfs.xDlOpen = vDlOpen;
    vfs.xDlError = vDlError;
    vfs.xDlSym = vDlSym;
    vfs.xDlClose = vDlClose;
    vfs.xRandomness = vRandomness;
    vfs.xSleep = vSleep;
    vfs.xCurrentTime = vCurrentTime;
    vfs.xGetLastError = vGetLastError;
    // An older base VFS lacks this method; with a null pointer SQLite uses xCurrentTime instead.
    vfs.xCurrentTimeInt64 = base->iVersion >= 2 && base->xCurrentTimeInt64 ? vCurrentTimeInt64 : nullptr;
    // The 1 makes it the default, so connections opened from now on pass through it without naming
    // it. Files already open keep their old methods.
    if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK) throw std::runtime_error("cannot register the power-loss VFS");
}

void watch(const std::string& folder) {
    State& s = state();
    s = State{};
    // SQLite opens files by their full path, and a relative prefix would match none of them.
    s.folder = fs::absolute(folder).string();
    s.watching = true;
}

void stop() { state() = State{}; }

void cutAt(int at, bool tear) {
    State& s = state();
    // Counts from now: after 5 points, cutAt(3) strikes at point 8.
    s.cutAt = at == 0 ? 0 : s.points + at;
    s.tear = tear;
}

// Strikes between two points, so the count does not move. A second call changes nothing, and the
// first images stay.
void cutNow() {
    if (state().watching && !state().struck) strike();
}

int points() { return state().points; }
bool struck() { return state().struck; }

// For writes made outside SQLite: a false return means the power is gone. The path is noted only
// after the point has passed, so a write that met the cut is not listed as lost.
bool outsideWrite(const std::string& path) {
    State& s = state();
    if (!s.watching) return true;
    if (!point(path)) return false;
    s.outsideUnsynced.insert(path);
    return true;
}

bool outsideSync() {
    State& s = state();
    if (!s.watching) return true;
    if (!point("")) return false;
    // One sync settles all the outside files noted so far, not a single one.
    s.outsideUnsynced.clear();
    return true;
}

void writeImages(const std::string& dir, const std::string& handedDir) {
    fs::create_directories(dir);
    fs::create_directories(handedDir);
    // Only file names are kept, as the images come from one folder and go back into one; the
    // outside files are listed by their whole path.
    for (const auto& [name, content] : state().images) writeFile(fs::path(dir) / fs::path(name).filename(), content);
    for (const auto& [name, content] : state().handed) writeFile(fs::path(handedDir) / fs::path(name).filename(), content);
    std::ofstream lost(fs::path(dir) / ".outside-lost");
    for (const std::string& path : state().outsideLost) lost << path << "\n";
}

void restore(const std::string& dir, const std::string& folder) {
    // Shared memory and locks do not outlive the processes. An old -shm would also describe a WAL
    // that may have changed, and SQLite builds it anew when it is missing.
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (endsWith(name, "-shm") || endsWith(name, "-lock") || endsWith(name, "-lock-wal") || endsWith(name, "-lock-shm"))
            fs::remove(e.path());
    }
    if (!fs::exists(dir)) return;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name == ".outside-lost" || !e.is_regular_file()) continue;
        // Only files that had unsynced writes have an image; the others stay as they are in the
        // folder.
        fs::copy_file(e.path(), fs::path(folder) / name, fs::copy_options::overwrite_existing);
    }
    std::ifstream lost(fs::path(dir) / ".outside-lost");
    // An outside file that was never synced comes back empty. One that does not exist is not
    // created.
    for (std::string path; std::getline(lost, path);)
        if (!path.empty() && fs::exists(path)) fs::resize_file(path, 0);
}

// Gives the last number drawn per sequence, and an empty map when the file is missing or has no
// DRAWN table to read.
std::map<std::string, double> drawnIn(const std::string& seqFile) {
    std::map<std::string, double> out;
    if (!fs::exists(seqFile)) return out;
    // A copy beside it, opened through the plain VFS: recovering its WAL writes nothing watched.
    const fs::path copy = fs::path(seqFile).parent_path() / "drawn-read";
    fs::copy_file(seqFile, copy, fs::copy_options::overwrite_existing);
    // A -wal left from an earlier read must not be applied to the new copy.
    fs::remove(copy.string() + "-wal");
    fs::remove(copy.string() + "-shm");
    // Commits may still be in the WAL alone, so it is copied under the name SQLite will look for
    // beside the copy.
    if (fs::exists(seqFile + "-wal")) fs::copy_file(seqFile + "-wal", copy.string() + "-wal");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, base ? base->zName : nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT SEQUENCE_NAME, LAST_DRAWN FROM DRAWN", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_double(st, 1);
        sqlite3_finalize(st);
    }
    // Closed after a failed open too, as SQLite usually hands out a handle even then.
    sqlite3_close(db);
    for (const char* s : {"", "-wal", "-shm"}) fs::remove(copy.string() + s);
    return out;
}

}  // namespace zvtest::powerloss
