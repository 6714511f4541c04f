#pragma once
// Database faults on purpose, for tests only: the Nth prepare, execution, commit, file write or file
// sync that the process runs fails with a chosen error, or kills the process there. Statements are
// caught by standing in for SQLite's own entry points in the test program (the module's library
// calls the real ones: nothing of this is linked into it); file writes and syncs by a VFS wrapped
// around the default one. Counting goes over every connection of the process, so the sequence
// companion file and the lock file fail as well as the database itself.
#include <string>

namespace zvtest::faults {

// Where a fault may strike.
enum Point : unsigned {
    Prepare = 1,  // compiling a statement
    Step = 2,     // the first step of one execution (also BEGIN, SAVEPOINT, RELEASE)
    Commit = 4,   // COMMIT
    Write = 8,    // a write to a database, journal, WAL or companion file
    Sync = 16,    // a sync of one of them
};
using Points = unsigned;
constexpr Points kStatements = Prepare | Step | Commit;
constexpr Points kDisk = Write | Sync;

// What the point does when it strikes. The database stand-in reports each in Oracle's words:
// Lock is ORA-00054, Unique ORA-00001, NoSpace and DiskIo the engine's reason under ORA-00604.
// A rollback is never failed: nothing the application could do would follow one.
// PowerLoss is no fault of one point: a walk given it cuts the power at sampled points of the save
// (tests/support/powerloss) instead of failing one.
enum class Fault { Lock, Unique, NoSpace, DiskIo, Kill, PowerLoss };

const char* name(Fault f);
std::string name(Points p);

// Counts the points of `where` from now on; the `at`-th fails with `fault` (once). at 0 only counts.
void arm(int at, Fault fault, Points where = kStatements);
void disarm();
// The points of the armed kinds seen since arm.
int seen();
bool fired();

// Wraps the default VFS (once per process; connections opened afterwards count their file writes
// and syncs). Databases in memory have no files and count none.
void installDiskShim();

// Counting and faults off while it lives (snapshots, test bookkeeping).
class Pause {
public:
    Pause();
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
};

}  // namespace zvtest::faults
