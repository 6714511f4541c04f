/*
 * Runs a save again and again with a fault at its first, second and later points, and tells what
 * each failed run changed in the database. Each round takes a fresh scenario, keeps the database's
 * bytes, arms the fault, saves, and then compares bytes first and tables only when the bytes
 * differ. The table comparison reads both databases into sorted text rows and subtracts one list
 * from the other. Reads made for checking run under a Pause or after disarm, so they neither count
 * as points nor meet the fault. A power loss is handed over to its own walk.
 */
#include "SaveWalk.h"

#include <sqlite3.h>

#include <algorithm>
#include <sstream>

namespace zvtest::faults {

namespace {

// Text is quoted and NULL is not, so the text NULL and a missing value read differently. A real
// gets 17 significant digits, enough to tell any two doubles apart.
std::string cell(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL: return "NULL";
        case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(st, i));
        case SQLITE_FLOAT: {
            std::ostringstream o;
            o.precision(17);
            o << sqlite3_column_double(st, i);
            return o.str();
        }
        case SQLITE_BLOB: return "blob:" + std::to_string(sqlite3_column_bytes(st, i));
        default: return "'" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i))) + "'";
    }
}

// Throws when the statement does not compile, for instance on a table it cannot read. The column
// named by skipColumn is left out of each row, whatever its case.
std::vector<std::string> rows(sqlite3* db, const std::string& sql, const std::string& skipColumn) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error("snapshot: " + sql + ": " + sqlite3_errmsg(db));
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) {
            if (sqlite3_stricmp(sqlite3_column_name(st, i), skipColumn.c_str()) == 0) continue;
            row += (i ? "|" : "") + cell(st, i);
        }
        out.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    // SQL promises no row order here, and std::set_difference in differences() needs both lists
    // sorted the same way.
    std::sort(out.begin(), out.end());
    return out;
}

Snapshot snapshotOf(sqlite3* db) {
    Pause quiet;
    Snapshot snap;
    for (const std::string& table :
         rows(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", "")) {
        // cell() put a quote at each end: 'ITEMS' is 7 characters, and the 5 from index 1 are the
        // name.
        const std::string name = table.substr(1, table.size() - 2);  // unquote the text cell
        std::string quoted = "\"";
        // A quote inside the name is doubled, so a"b is asked for as "a""b".
        for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += "\"";
        snap.tables[name] = rows(db, "SELECT * FROM " + quoted, name == "SEQUENCES" ? "LAST_NUMBER" : "");
    }
    return snap;
}

// What a failed save changed: none when the database's bytes are what they were, which is the rule;
// else both are read table by table, where a sequence's LAST_NUMBER may move.
std::string changes(const std::vector<unsigned char>& before, db::Session& s) {
    // Covers serialize() and both table reads: none of them may count as a point.
    Pause quiet;
    // Most of the work is spared here: equal bytes mean equal tables. Different bytes prove
    // nothing yet, since a sequence may have moved or pages may have been rewritten with the same
    // rows.
    if (s.serialize() == before) return {};
    sqlite3* earlier = nullptr;
    sqlite3_open(":memory:", &earlier);
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(before.size()));
    std::copy(before.begin(), before.end(), bytes);
    // A database kept in WAL mode says so in its header, and a copy in memory has no WAL to open: it
    // would fail every read with "unable to open database file". The copy is read as a rollback one.
    if (before.size() >= 20 && bytes[18] == 2) bytes[18] = bytes[19] = 1;
    // With FREEONCLOSE the buffer belongs to SQLite from here on, and it frees it even when this
    // call fails, so neither path below frees it.
    if (sqlite3_deserialize(earlier, "main", bytes, sqlite3_int64(before.size()), sqlite3_int64(before.size()),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK) {
        sqlite3_close(earlier);
        throw std::runtime_error("snapshot: the database before the save cannot be read back");
    }
    std::string out;
    try {
        out = differences(snapshotOf(earlier), snapshot(s));
    } catch (...) {
        // A table that cannot be read throws out of rows(); the copy is closed before the error
        // goes on to walk(), which reports it.
        sqlite3_close(earlier);
        throw;
    }
    sqlite3_close(earlier);
    return out;
}

}  // namespace

Snapshot snapshot(db::Session& s) { return snapshotOf(s.handle()); }

// A changed row shows as two lines, one lost and one new. Duplicates count: a row held twice
// before and once after is reported lost once.
std::string differences(const Snapshot& before, const Snapshot& after) {
    std::ostringstream out;
    int shown = 0;
    auto note = [&](const std::string& line) {
        // Counts each difference but prints the first six: with nine, six lines come out and then
        // "(3 more)".
        if (shown++ < 6) out << line << "\n";
    };
    for (const auto& [table, rowsBefore] : before.tables) {
        auto it = after.tables.find(table);
        if (it == after.tables.end()) {
            note(table + ": table gone");
            continue;
        }
        std::vector<std::string> gone, added;
        std::set_difference(rowsBefore.begin(), rowsBefore.end(), it->second.begin(), it->second.end(),
                            std::back_inserter(gone));
        std::set_difference(it->second.begin(), it->second.end(), rowsBefore.begin(), rowsBefore.end(),
                            std::back_inserter(added));
        for (const auto& r : gone) note(table + ": lost " + r);
        for (const auto& r : added) note(table + ": new " + r);
    }
    for (const auto& [table, rowsAfter] : after.tables)
        if (!before.tables.count(table)) note(table + ": new table");
    if (shown > 6) out << "(" << shown - 6 << " more)\n";
    return out.str();
}

// A save with three points takes four rounds when each fault makes it fail: rounds 1 to 3 are
// struck, round 4 is not, and its count of 3 becomes report.points.
WalkReport walk(Fault fault, Points where, const Scenario& scenario) {
    if (fault == Fault::PowerLoss) return walkPowerLoss(scenario);
    WalkReport report;
    bool done = false;
    for (int at = 1; !done; ++at) {
        // Stops a save that meets a fault in each round, for instance one that keeps retrying and
        // so runs ever more points.
        if (at > 5000) {
            report.problems.push_back("the save never ran without a fault");
            break;
        }
        const std::string where_ = "point " + std::to_string(at) + " (" + name(fault) + "): ";
        const auto attempt = [&](Attempt& a) {
            std::vector<unsigned char> before;
            // A save that commits step by step may rightly leave something stored, so its own
            // check replaces the comparison and no bytes are kept.
            if (!a.consistent) {
                Pause quiet;
                before = a.session->serialize();
            }
            // Armed after the bytes are taken and directly before the save, so that point 1 is the
            // save's own first point.
            arm(at, fault, where);
            a.save();
            const bool struck = fired();
            const int seenNow = seen();
            // From here on no fault can strike: the checks and the second save below run
            // undisturbed.
            disarm();
            if (!struck || a.saved()) {
                // Nothing failed, or the save got over the fault: all of it must be stored.
                if (!struck) {
                    report.points = seenNow;
                    done = true;
                } else {
                    // The fault struck and the save still went through, by a retry for instance.
                    // The walk goes on, as later points have yet to be tried.
                    report.absorbed.push_back(at);
                }
                if (!a.saved()) report.problems.push_back(where_ + "a save that met no fault did not go through");
                else if (std::string missing = a.stored(); !missing.empty())
                    report.problems.push_back(where_ + "saved without " + missing);
                return;
            }
            std::string lost = a.consistent ? a.consistent() : changes(before, *a.session);
            std::string screen = a.screen();
            // Once something is lost, saving again would prove nothing, so the round ends here;
            // the walk still tries the next point.
            if (!lost.empty() || !screen.empty()) {
                report.problems.push_back(where_ + lost + screen);
                return;
            }
            // The user tries again.
            a.save();
            if (!a.saved()) report.problems.push_back(where_ + "saving again did not go through");
            else if (std::string missing = a.stored(); !missing.empty())
                report.problems.push_back(where_ + "saving again stored it without " + missing);
        };
        bool ran = false;
        scenario([&](Attempt& a) {
            ran = true;
            // The body runs inside a screen's turn or handler, whose guard would swallow a check that
            // cannot run: the walk would then pass without having compared anything.
            try {
                attempt(a);
            } catch (const std::exception& e) {
                // The exception may have come before the disarm above, and a fault left armed
                // would strike whatever runs next.
                disarm();
                report.problems.push_back(where_ + "the checks could not run: " + e.what());
                done = true;
            }
        });
        // Without a call of the body nothing sets done, and the loop would go on to its limit for
        // nothing.
        if (!ran) {
            report.problems.push_back("the scenario never reached its save");
            break;
        }
    }
    return report;
}

}  // namespace zvtest::faults
