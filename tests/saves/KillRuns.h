#pragma once
// Saves killed in child processes: a child saves and dies with SIGKILL at its Nth statement, commit,
// file write or sync; the database it leaves must pass SQLite's integrity check and hold the whole
// save or none of it. What the kill tests share: the folder in memory, the child's run, the runs at
// points drawn without repeating one, and the report.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "DbFaults.h"
#include "platform/db/Session.h"

namespace saves_teste {

namespace fs = std::filesystem;
using namespace zvtest::faults;

inline const char* const kCompanions[] = {"", "-wal", "-shm", "-seq", "-seq-wal", "-seq-shm", "-lock", "-lock-wal", "-lock-shm", "-journal"};

inline void removeAll(const std::string& path) {
    for (const char* s : kCompanions) fs::remove(path + s);
}

inline void copyAll(const std::string& from, const std::string& to) {
    removeAll(to);
    for (const char* s : kCompanions)
        if (fs::exists(from + s)) fs::copy_file(from + s, to + s);
}

// A kill loses nothing the kernel holds, so the files live in memory where there is such a place:
// the syncs of 200 saves on a shared disk are slow and prove nothing more here.
struct KillFolder {
    KillFolder(const char* what)
        : dir((fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
              ("zv_kill_" + std::string(what) + "_" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
    }
    ~KillFolder() { fs::remove_all(dir); }
    std::string file(const char* name) const { return (dir / name).string(); }
    fs::path dir;
};

// The save under the kill: arms it at `killAt` (0: never), runs `save` and, with `counted`, writes
// there the points the save ran.
inline void killAt(int at, const std::string& counted, const std::function<void()>& save) {
    arm(at, Fault::Kill, kStatements | kDisk);
    save();
    const int n = seen();
    disarm();
    if (!counted.empty()) std::ofstream(counted) << n;
}

// Runs `child` in a child process whose temporary files go under `dir`; its exit code (0 saved, 2
// not saved, 3 an error reached the screen), or minus the signal that ended it.
inline int runChild(const fs::path& dir, const std::function<int()>& child) {
    const pid_t pid = fork();
    if (pid == 0) {
        // A killed child leaves its scratch folders behind: they go with the test's folder.
        ::setenv("TMPDIR", dir.c_str(), 1);
        int code = 2;
        {
            installDiskShim();
            code = child();
        }
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// Runs of `child(killAt, counted)` on `run`, each from `prepare` (which leaves the file to start
// from), killed at one of the points the save runs when nothing kills it: every one of them, or `most`
// drawn at random without repeating one when it runs more (a point killed twice leaves what it left
// once). After each, `check(session)` tells what is wrong (empty: whole) and `stored(session)`
// whether the save is in.
struct KillReport {
    int points = 0, runs = 0, killed = 0, saved = 0, partial = 0;
};
inline KillReport killRuns(int most, const KillFolder& folder, const std::string& run, const std::function<void()>& prepare,
                           const std::function<int(int, const std::string&)>& child,
                           const std::function<std::string(db::Session&)>& check,
                           const std::function<bool(db::Session&)>& stored) {
    KillReport r;
    prepare();
    const std::string counted = folder.file("points");
    EXPECT_EQ(runChild(folder.dir, [&] { return child(0, counted); }), 0) << "the save passes when nothing kills it";
    std::ifstream(counted) >> r.points;
    if (r.points <= 0) {
        ADD_FAILURE() << "the save ran no point";
        return r;
    }
    std::vector<int> points(std::size_t(r.points));
    std::iota(points.begin(), points.end(), 1);
    std::shuffle(points.begin(), points.end(), std::mt19937(20261216));
    points.resize(std::min<std::size_t>(points.size(), std::size_t(most)));
    for (std::size_t i = 0; i < points.size(); ++i) {
        prepare();
        const int point = points[i];
        ++r.runs;
        const int result = runChild(folder.dir, [&] { return child(point, ""); });
        if (result != -SIGKILL && result != 0) {
            ADD_FAILURE() << "run " << i << " at " << point << " ended with " << result;
            return r;
        }
        r.killed += result == -SIGKILL;
        db::Session s(run);
        if (s.scalar("PRAGMA integrity_check").asString() != "ok") {
            ADD_FAILURE() << "run " << i << " at " << point << ": integrity";
            return r;
        }
        const std::string wrong = check(s);
        r.partial += !wrong.empty();
        EXPECT_EQ(wrong, "") << "run " << i << " at " << point;
        r.saved += stored(s);
    }
    return r;
}

inline void report(const char* what, const KillReport& r, int most = 200) {
    std::cout << what << ": " << r.points << " kill points, " << r.runs << " runs, " << r.killed << " kills, "
              << r.saved << " saved, " << r.partial << " partial\n";
    EXPECT_EQ(r.partial, 0);
    EXPECT_EQ(r.runs, std::min(r.points, most));
    EXPECT_GT(r.killed, r.runs * 3 / 4);
}

// At every point, or at 200 of them.
inline KillReport killTwoHundred(const KillFolder& folder, const std::string& run, const std::function<void()>& prepare,
                                 const std::function<int(int, const std::string&)>& child,
                                 const std::function<std::string(db::Session&)>& check,
                                 const std::function<bool(db::Session&)>& stored) {
    return killRuns(200, folder, run, prepare, child, check, stored);
}

}  // namespace saves_teste
