// The fault seam itself: each fault in the stand-in's Oracle words, points counted per kind, the
// disk faults on a file database, its sequence companion and the writes that outlive a rollback;
// and none of it in the module's library.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "DbFaults.h"
#include "SaveWalk.h"
#include "platform/db/Ddl.h"
#include "platform/db/Session.h"
#include "platform/sys/Log.h"

namespace fs = std::filesystem;
using namespace zvtest::faults;

namespace {

const char* kSchema = R"(
CREATE TABLE KORVA_MAT.T (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60));
CREATE SEQUENCE KORVA_MAT.SQ_T START WITH 1 INCREMENT BY 1;
)";

struct Disarm {
    ~Disarm() { disarm(); }
};

std::string oracleError(const std::function<void()>& f) {
    try {
        f();
    } catch (const db::Error& e) {
        return e.what();
    }
    return "";
}

// A scratch directory removed with the test.
struct Dir {
    Dir() : path(fs::temp_directory_path() / ("zv_faults_" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Dir() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
    fs::path path;
};

// A block is one statement: when its COMMIT, or the release of its savepoint that ends the
// transaction it opened, fails, its work is undone and no transaction is left open for the
// session's later statements to pile onto.
TEST(DbFaultSeam, ABlockWhoseEndFailsLeavesNoTransactionOpen) {
    struct Caso {
        const char* bloco;
        int at;
        Points where;
    } casos[] = {
        {"BEGIN UPDATE KORVA_MAT.T SET NOME = 'dois' WHERE ID = 1; COMMIT; END;", 1, Commit},
        // The savepoint, the update, the release.
        {"BEGIN UPDATE KORVA_MAT.T SET NOME = 'dois' WHERE ID = 1; END;", 3, Step},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.bloco);
        Disarm d;
        db::Session s(":memory:");
        db::applyDdl(s, kSchema);
        s.execute("INSERT INTO KORVA_MAT.T (ID, NOME) VALUES (1, 'um')");
        arm(c.at, Fault::Lock, c.where);
        EXPECT_NE(oracleError([&] { s.execute(c.bloco); }), "");
        EXPECT_TRUE(fired());
        disarm();
        EXPECT_FALSE(s.inTransaction());
        EXPECT_EQ(s.scalar("SELECT NOME FROM KORVA_MAT.T WHERE ID = 1").asString(), "um");
        // The block runs whole the next time.
        s.execute(c.bloco);
        EXPECT_FALSE(s.inTransaction());
        EXPECT_EQ(s.scalar("SELECT NOME FROM KORVA_MAT.T WHERE ID = 1").asString(), "dois");
    }
}

TEST(DbFaultSeam, EachFaultReachesTheCallerInOracleWords) {
    struct Caso {
        Fault fault;
        Points where;
        const char* error;
    } casos[] = {
        {Fault::Lock, Step, "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"},
        {Fault::Unique, Step, "ORA-00001: unique constraint (FAULT.INJECTED) violated"},
        {Fault::NoSpace, Prepare, "ORA-00604: error occurred at recursive SQL level 1: database or disk is full"},
        {Fault::DiskIo, Commit, "ORA-00604: error occurred at recursive SQL level 1: disk I/O error"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(name(c.fault));
        Disarm d;
        db::Session s(":memory:");
        db::applyDdl(s, kSchema);
        s.startTransaction();
        arm(1, c.fault, c.where);
        const std::string error = oracleError([&] {
            s.execute("INSERT INTO KORVA_MAT.T (ID, NOME) VALUES (1, 'um')");
            s.commit();
        });
        EXPECT_TRUE(fired());
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
        disarm();
        s.rollback();
        EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.T").asInt(), 0);
        // The next statement runs as usual and the message of the fault is gone.
        s.execute("INSERT INTO KORVA_MAT.T (ID, NOME) VALUES (1, 'um')");
        EXPECT_EQ(s.scalar("SELECT NOME FROM KORVA_MAT.T").asString(), "um");
    }
}

TEST(DbFaultSeam, PointsAreCountedByKindAndOnlyTheArmedOneFails) {
    Disarm d;
    db::Session s(":memory:");
    db::applyDdl(s, kSchema);
    arm(0, Fault::Lock, Commit);
    s.startTransaction();
    s.execute("INSERT INTO KORVA_MAT.T (ID, NOME) VALUES (1, 'um')");
    s.execute("INSERT INTO KORVA_MAT.T (ID, NOME) VALUES (2, 'dois')");
    s.commit();
    EXPECT_EQ(seen(), 1) << "one commit";
    EXPECT_FALSE(fired());
    // The third execution of a kept statement fails, the others pass.
    db::Statement st = s.prepare("INSERT INTO KORVA_MAT.T (ID, NOME) VALUES (:I, 'n')");
    arm(3, Fault::Unique, Step);
    int passed = 0;
    for (int id = 10; id < 14; ++id) {
        st.reset();
        st.bind("I", db::Value(id));
        try {
            st.execute();
            ++passed;
        } catch (const db::Error& e) {
            EXPECT_EQ(e.oracleCode(), 1);
        }
    }
    EXPECT_EQ(passed, 3);
    EXPECT_EQ(seen(), 4);
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.T WHERE ID = 12").asInt(), 0);
}

// A rollback is never failed, and reading a snapshot counts nothing.
TEST(DbFaultSeam, RollbackAndSnapshotsAreNoPoints) {
    Disarm d;
    db::Session s(":memory:");
    db::applyDdl(s, kSchema);
    const Snapshot before = snapshot(s);
    arm(1, Fault::Lock);
    EXPECT_THROW(s.startTransaction(), db::Error) << "BEGIN is the first point";
    EXPECT_TRUE(fired());
    EXPECT_FALSE(s.inTransaction());
    arm(1, Fault::Lock);
    (void)snapshot(s);
    EXPECT_EQ(seen(), 0);
    disarm();
    s.startTransaction();
    s.execute("INSERT INTO KORVA_MAT.T (ID, NOME) VALUES (1, 'um')");
    EXPECT_EQ(differences(before, snapshot(s)), "KORVA_MAT.T: new 1|'um'\n");
    arm(1, Fault::DiskIo, kStatements);
    s.rollback();
    EXPECT_EQ(seen(), 0);
    EXPECT_EQ(differences(before, snapshot(s)), "");
}

TEST(DbFaultSeam, DiskWritesAndSyncsOfAFileDatabaseFail) {
    installDiskShim();
    Disarm d;
    Dir dir;
    db::Session s(dir.file("t.db"));
    db::applyDdl(s, kSchema);
    s.execute("INSERT INTO KORVA_MAT.T (ID, NOME) VALUES (1, 'um')");
    // Count the writes and syncs of one committed insert, then fail each in turn.
    arm(0, Fault::DiskIo, kDisk);
    s.execute("INSERT INTO KORVA_MAT.T (ID, NOME) VALUES (2, 'dois')");
    const int points = seen();
    ASSERT_GT(points, 0);
    for (int at = 1; at <= points; ++at) {
        SCOPED_TRACE(at);
        arm(at, Fault::DiskIo, kDisk);
        const std::string error = oracleError([&] { s.execute("INSERT INTO KORVA_MAT.T (ID, NOME) VALUES (3, 'tres')"); });
        EXPECT_TRUE(fired());
        disarm();
        // Failed: the row is not there; or the failure came after the commit was durable.
        const auto n = s.scalar("SELECT COUNT(*) FROM KORVA_MAT.T WHERE ID = 3").asInt();
        if (!error.empty()) {
            EXPECT_NE(error.find("disk I/O error"), std::string::npos) << error;
            EXPECT_EQ(n, 0);
        }
        s.execute("DELETE FROM KORVA_MAT.T WHERE ID = 3");
        EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.T").asInt(), 2);
    }
    EXPECT_EQ(s.scalar("PRAGMA integrity_check").asString(), "ok");
}

// The sequence companion file is written through the same disk: a failed draw gives no number,
// the next draw gives a new one.
TEST(DbFaultSeam, TheSequenceCompanionFileFailsToo) {
    installDiskShim();
    Disarm d;
    Dir dir;
    db::Session s(dir.file("t.db"));
    db::applyDdl(s, kSchema);
    EXPECT_EQ(s.scalar("SELECT KORVA_MAT.SQ_T.NEXTVAL FROM DUAL").asInt(), 1);
    arm(1, Fault::NoSpace, Write);
    const std::string error = oracleError([&] { s.scalar("SELECT KORVA_MAT.SQ_T.NEXTVAL FROM DUAL"); });
    EXPECT_TRUE(fired());
    EXPECT_NE(error.find("ORA-"), std::string::npos) << error;
    disarm();
    const auto next = s.scalar("SELECT KORVA_MAT.SQ_T.NEXTVAL FROM DUAL").asInt();
    EXPECT_GE(next, 2);
    EXPECT_EQ(s.scalar("SELECT KORVA_MAT.SQ_T.NEXTVAL FROM DUAL").asInt(), next + 1);
}

// A write that outlives the rollback and fails when it is applied again is kept, never lost unseen.
TEST(DbFaultSeam, ASurvivingWriteThatFailsAfterTheRollbackIsReported) {
    Disarm d;
    std::vector<std::string> lines;
    auto previous = sys::setLogSink([&](const std::string& line) { lines.push_back(line); });
    db::Session s(":memory:");
    db::applyDdl(s, kSchema);
    s.startTransaction();
    s.executeSurviving("INSERT INTO KORVA_MAT.T (ID, NOME) VALUES (7, 'log')");
    arm(1, Fault::Lock, Step);  // the write's second run, after the ROLLBACK
    s.rollback();
    EXPECT_TRUE(fired());
    disarm();
    sys::setLogSink(previous);
    EXPECT_EQ(s.takeSurvivingFailures().size(), 1u);
    EXPECT_FALSE(lines.empty());
}

// The seam lives in the test programs that link it: the module's library defines none of SQLite's
// entry points and carries none of the seam's names.
TEST(DbFaultSeam, TheModuleLibraryHasNoneOfIt) {
    const std::string cmd = "nm -C \"" ZV_MODULE_LIBRARY "\" 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    ASSERT_TRUE(p);
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p.get())) out.append(buf.data(), n);
    ASSERT_NE(out.find("Ex_F_Nota_Entrada_Novo"), std::string::npos) << "nm read the library: " << out.substr(0, 200);
    EXPECT_EQ(out.find("zvtest"), std::string::npos);
    EXPECT_EQ(out.find("T sqlite3_step"), std::string::npos);
    EXPECT_EQ(out.find("T sqlite3_prepare_v2"), std::string::npos);
}

}  // namespace
