#pragma once
// A power loss on purpose, for tests only: a VFS around the default one records every write and sync
// of the database files under a watched folder (the database, its WAL and the companion files of
// sequences), and at a chosen point the power goes: that write or sync and every one after it fail,
// and what the disk would hold when the power comes back is kept aside: each file as it stood at its
// last sync (optionally with the last write not yet synced torn, half of it there). Files outside
// SQLite (the XML export's documents) join through `outsideWrite` and `outsideSync`: a document
// renamed into place since the last sync comes back empty, as a journaling file system leaves it.
//
// A test watches the folder, arms the cut, runs the work (in a child process, or closing its
// sessions itself), writes the kept images out and puts them in place of the files, then reopens.
#include <map>
#include <string>

namespace zvtest::powerloss {

// Registers the VFS as the default (once per process); connections opened afterwards go through it.
void install();

// Watches the files whose paths begin with `prefix` (a folder, or a database file and so its
// companions) from now on: points are counted from 0 and nothing is armed.
void watch(const std::string& prefix);
// Stops watching; what was kept is forgotten.
void stop();

// The `at`-th point (a write or sync, 1-based) from now on is where the power goes (0: never).
// With `tear`, the last write not yet synced comes back half written.
void cutAt(int at, bool tear = false);
// The power goes now, between two points.
void cutNow();
// Points seen since watch; whether the power went.
int points();
bool struck();

// A write of a file outside SQLite (its whole new content renamed into place), and a sync of all
// such files. false when the power is gone (the write does not happen).
bool outsideWrite(const std::string& path);
bool outsideSync();

// What the power loss left, written into `dir` (one file per watched file, by its name); empty when
// the power did not go. Also the sequence companion file as it stood when the last number it handed
// out was handed out (for what has been handed out before the cut), under `handedDir`.
void writeImages(const std::string& dir, const std::string& handedDir);
// Puts the images of `dir` in place of the files of `folder`; the shared-memory and lock companions
// go, as they do when every process ends. Outside files written since their last sync come back empty.
void restore(const std::string& dir, const std::string& folder);

// The last number drawn of each sequence in a sequence companion file ("<database>-seq" and its WAL
// as written by writeImages' handed-out images), read with the plain default VFS.
std::map<std::string, double> drawnIn(const std::string& seqFile);

}  // namespace zvtest::powerloss
