#pragma once
// Walking one save through every failure point: the save is run with its 1st, 2nd, ... point
// failing until a run sees no fault (and so saves); after each failed run the whole database must
// equal what it was before the first run, and the screen must still hold what the user typed.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DbFaults.h"
#include "platform/db/Session.h"

namespace zvtest::faults {

// Every table of a database, each row as text, rows sorted. Sequence numbers drawn are allowed to
// move (a sequence is not transactional in Oracle either): the sequences' LAST_NUMBER is left out.
struct Snapshot {
    std::map<std::string, std::vector<std::string>> tables;
};
Snapshot snapshot(db::Session& s);
// The first few differences, one per line; empty when both hold the same.
std::string differences(const Snapshot& before, const Snapshot& after);

// One save as the user makes it, on a scenario of its own.
struct Attempt {
    db::Session* session = nullptr;
    // Runs the save once, as the user would (a button press); errors reach the screen's handler.
    std::function<void()> save;
    // Whether the save went through (the screen closed, the record stored).
    std::function<bool()> saved;
    // After a failed save: empty when the screen still shows the user's values and lets them save
    // again, else what is wrong.
    std::function<std::string()> screen;
    // After a save that went through: empty when all the user typed is stored, else what is missing.
    std::function<std::string()> stored;
    // For a save that commits step by step by design (a run over several records, a step run after
    // the commit): after a failed save, empty when what it left stored is whole, else what is wrong.
    // When given, the database is not compared with what it was before the save.
    std::function<std::string()> consistent;
};

// Builds a fresh scenario, lets the user type, and calls `body` with the attempt (inside the
// screen's modal turn, where it has one).
using Scenario = std::function<void(const std::function<void(Attempt&)>& body)>;

struct WalkReport {
    int points = 0;    // the points the save runs when nothing fails
    std::vector<int> absorbed;  // the points whose fault the save got over by itself (and saved whole)
    std::vector<std::string> problems;  // "point 7 (lock): ..." for each run that lost something
};

// For N = 1, 2, ...: a fresh scenario whose save meets `fault` at its Nth point of `where`; a
// failed save must leave the database as it was before it and the screen with the user's values,
// and pressing save again (no fault) must then store it all. Ends at the first N the save does not
// reach, whose save must store it all too.
// With Fault::PowerLoss (a scenario on a database file): the power goes at sampled writes and syncs
// of the save, each cut in a child process of its own that dies there; the files the power loss
// leaves must pass SQLite's integrity check and hold exactly what the save's session had committed
// (all of a save that reported success, none of one that failed, each step of one that commits step
// by step), and no sequence may hand out again a number it handed out before the cut.
WalkReport walk(Fault fault, Points where, const Scenario& scenario);

// The power-loss walk itself: `samples` cut points drawn from the save's own (all of them when it
// runs fewer), every other one tearing the last write not yet synced; the seed is printed.
WalkReport walkPowerLoss(const Scenario& scenario, int samples = 8);

}  // namespace zvtest::faults
