// The power-loss walk: each cut runs in a child process that saves, loses the power at its point and
// checks, on a copy of the files as the power left them, what a restart would find.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "PowerLoss.h"
#include "SaveWalk.h"
#include "platform/db/Session.h"

namespace zvtest::faults {

namespace {

namespace fs = std::filesystem;

// Each number a sequence hands out after the restart comes after every one it handed out before.
std::string numbersAgain(db::Session& s, const std::map<std::string, double>& handed) {
    std::string out;
    for (const auto& [name, last] : handed) {
        const double step = s.scalar("SELECT INCREMENT_BY FROM SEQUENCES WHERE SEQUENCE_NAME = :N", {{"N", name}}).asDouble();
        const double next = s.scalar("SELECT " + name + ".NEXTVAL FROM DUAL").asDouble();
        if (step < 0 ? next >= last : next <= last)
            out += name + " hands out " + std::to_string(static_cast<long long>(next)) + " again (handed out up to " +
                   std::to_string(static_cast<long long>(last)) + " before the power went); ";
    }
    return out;
}

void writeSnapshot(const fs::path& file, const Snapshot& snap) {
    std::ofstream out(file, std::ios::binary);
    for (const auto& [table, rows] : snap.tables) {
        out << "T " << table.size() << " " << table << " " << rows.size() << "\n";
        for (const std::string& r : rows) out << r.size() << " " << r << "\n";
    }
}

Snapshot readSnapshot(const fs::path& file) {
    Snapshot snap;
    std::ifstream in(file, std::ios::binary);
    auto text = [&in](std::size_t n) {
        std::string t(n, '\0');
        in.read(t.data(), std::streamsize(n));
        return t;
    };
    std::string mark;
    while (in >> mark && mark == "T") {
        std::size_t n = 0, count = 0;
        in >> n;
        in.get();
        const std::string table = text(n);
        in >> count;
        in.get();
        auto& rows = snap.tables[table];
        for (std::size_t i = 0; i < count; ++i) {
            in >> n;
            in.get();
            rows.push_back(text(n));
            in.get();
        }
    }
    return snap;
}

// The child's run: saves with the power going at `cut`, keeps aside what the disk would hold and
// what the session had committed, writes the outcome into work/outcome and ends there, as the
// power loss ends it (nothing of it is closed).
[[noreturn]] void cutRun(const Scenario& scenario, int cut, bool tear, const fs::path& work) {
    fs::create_directories(work / "tmp");
    ::setenv("TMPDIR", (work / "tmp").c_str(), 1);
    std::ofstream out(work / "outcome");
    auto end = [&out]() {
        out.flush();
        std::fflush(nullptr);
        ::_exit(0);
    };
    bool ran = false;
    try {
        scenario([&](Attempt& a) {
            ran = true;
            const std::string path = a.session->path();
            out << "path " << path << "\n";
            if (!a.consistent) writeSnapshot(work / "before", snapshot(*a.session));
            powerloss::watch(path);
            powerloss::cutAt(cut, tear);
            a.save();
            const bool saved = a.saved();
            out << "points " << powerloss::points() << "\n";
            out << "saved " << saved << "\n";
            if (!powerloss::struck()) {
                if (!saved) out << "problem a save that met no cut did not go through\n";
                else if (std::string missing = a.stored(); !missing.empty()) out << "problem saved without " << missing << "\n";
                end();
            }
            out << "struck 1\n";
            if (a.session->inTransaction()) out << "problem the save left its transaction open\n";
            // What the session has committed: what the disk must hold after the restart.
            writeSnapshot(work / "committed", snapshot(*a.session));
            powerloss::writeImages((work / "images").string(), (work / "handed").string());
            end();
        });
    } catch (const std::exception& e) {
        out << "problem the run ended with " << e.what() << "\n";
    }
    if (!ran) out << "problem the scenario never reached its save\n";
    end();
    std::abort();  // end() does not return
}

std::vector<std::string> runCut(const Scenario& scenario, int cut, bool tear, const fs::path& work, int& points) {
    fs::remove_all(work);
    fs::create_directories(work);
    std::cout.flush();
    const pid_t pid = ::fork();
    if (pid == 0) cutRun(scenario, cut, tear, work);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::vector<std::string> problems;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) problems.push_back("the run ended abnormally (" + std::to_string(status) + ")");
    std::string path;
    bool saved = false, struck = false;
    std::ifstream in(work / "outcome");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("points ", 0) == 0) points = std::stoi(line.substr(7));
        else if (line.rfind("path ", 0) == 0) path = line.substr(5);
        else if (line == "saved 1") saved = true;
        else if (line == "struck 1") struck = true;
        else if (line.rfind("problem ", 0) == 0) problems.push_back(line.substr(8));
    }
    if (!struck || path.empty()) return problems;
    // The power is back: the files as the loss left them, in their own places (the sequence file
    // knows its database by the file itself), every process gone.
    powerloss::restore((work / "images").string(), fs::path(path).parent_path().string());
    try {
        db::Session again(path);
        if (std::string ok = again.scalar("PRAGMA integrity_check").asString(); ok != "ok") problems.push_back("integrity: " + ok);
        const Snapshot found = snapshot(again);
        if (std::string d = differences(readSnapshot(work / "committed"), found); !d.empty())
            problems.push_back(std::string("the disk holds other than what was committed (") + (saved ? "saved" : "not saved") +
                               "): " + d);
        if (!saved && fs::exists(work / "before"))
            if (std::string d = differences(readSnapshot(work / "before"), found); !d.empty())
                problems.push_back("part of a failed save is there: " + d);
        const std::string seq = (work / "handed" / (fs::path(path).filename().string() + "-seq")).string();
        if (std::string n = numbersAgain(again, powerloss::drawnIn(seq)); !n.empty()) problems.push_back(n);
    } catch (const std::exception& e) {
        problems.push_back(std::string("reopening after the power loss: ") + e.what());
    }
    return problems;
}

}  // namespace

WalkReport walkPowerLoss(const Scenario& scenario, int samples) {
    powerloss::install();
    WalkReport report;
    // In memory where there is such a place: the power loss is the simulation's, real syncs prove
    // nothing more here.
    const fs::path work = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                          ("zv_power_" + std::to_string(::getpid()));
    for (const std::string& p : runCut(scenario, 0, false, work, report.points)) report.problems.push_back("without a cut: " + p);
    if (report.points <= 0) {
        fs::remove_all(work);
        report.problems.push_back("the save ran no write nor sync");
        return report;
    }
    // ZV_POWER_SEED replays a run.
    const char* given = std::getenv("ZV_POWER_SEED");
    const unsigned seed = given ? unsigned(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::vector<int> cuts(std::size_t(report.points));
    std::iota(cuts.begin(), cuts.end(), 1);
    if (int(cuts.size()) > samples) {
        std::shuffle(cuts.begin(), cuts.end(), std::mt19937(seed));
        cuts.resize(std::size_t(samples));
        std::sort(cuts.begin(), cuts.end());
    }
    std::cout << "power cut at " << cuts.size() << " of " << report.points << " writes and syncs (ZV_POWER_SEED=" << seed << "):";
    for (int c : cuts) std::cout << " " << c;
    std::cout << "\n";
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const bool tear = i % 2 == 1;
        int seen = 0;
        for (const std::string& p : runCut(scenario, cuts[i], tear, work, seen))
            report.problems.push_back("power cut at point " + std::to_string(cuts[i]) + (tear ? " (torn)" : "") + ", seed " +
                                      std::to_string(seed) + ": " + p);
    }
    fs::remove_all(work);
    return report;
}

}  // namespace zvtest::faults
