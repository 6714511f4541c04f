// Anonymous blocks and stored routines of the registry.
#include <gtest/gtest.h>

#include "platform/db/Ddl.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace {

// SetUp calls this before each test, but the registry is global to the process, so the static flag
// lets the routines be added once.
void registerTestRoutines() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& r = db::Routines::global();
  // Writes through the session it is handed, so the row lands in the same database the calling
  // block works on.
  r.addProcedure("KORVA_MAT.PKG_TESTE.GUARDA", {db::in("P_VALOR")}, [](db::Session& s, std::vector<db::Value>& a) {
    s.execute("INSERT INTO KORVA_MAT.REGISTRO (VALOR) VALUES (:V)", {{"V", a[0]}});
    return db::Value();
  });
  // Arguments come in one vector, in the order they are declared. Assigning to a[1] and a[2] is
  // how the out and in-out values get back to the caller.
  r.addProcedure("KORVA_MAT.PKG_TESTE.DOBRA", {db::in("P_ENTRADA"), db::out("P_SAIDA"), db::inOut("P_CONTA")},
                 [](db::Session&, std::vector<db::Value>& a) {
                   a[1] = a[0].asDouble() * 2;
                   a[2] = a[2].asInt() + 1;
                   return db::Value();
                 });
  r.addFunction("KORVA_MAT.PKG_TESTE.SOMA", {db::in("A"), db::in("B")},
                [](db::Session&, std::vector<db::Value>& a) { return db::Value(a[0].asDouble() + a[1].asDouble()); });
  r.addFunction("OUTRO.PKG_FORA.DOBRO", {db::in("A")},
                [](db::Session&, std::vector<db::Value>& a) { return db::Value(a[0].asDouble() * 2); });
  r.addProcedure("KORVA_MAT.PKG_TESTE.FALHA", {}, [](db::Session&, std::vector<db::Value>&) -> db::Value {
    throw db::Error::oracle(20001, "Nota já fechada");
  });
  // Cells follow the order of rs.columns. P_QTDE = 3 gives rows 1 to 3, and zero or less gives an
  // empty set.
  r.addTableFunction("KORVA_MAT.PKG_TESTE.PARCELAS", {db::in("P_QTDE")}, {"NUMERO", "DESCRICAO"},
                     [](db::Session&, const std::vector<db::Value>& a) {
                       db::ResultSet rs;
                       rs.columns = {{"NUMERO", ""}, {"DESCRICAO", ""}};
                       for (int i = 1; i <= a[0].asInt(); ++i) rs.rows.push_back({i, "Parcela " + std::to_string(i)});
                       return rs;
                     });
}

class DbBlocks : public ::testing::Test {
 protected:
  // The session is a member of the fixture, so each test starts with a new in-memory database and
  // an empty table. The primary key on VALOR is what lets a test provoke an error by inserting the
  // same value twice.
  void SetUp() override {
    registerTestRoutines();
    db::applyDdl(s, "CREATE TABLE KORVA_MAT.REGISTRO (VALOR NUMBER(10) PRIMARY KEY, TEXTO VARCHAR2(20))");
  }
  long long count() { return s.scalar("SELECT COUNT(*) FROM KORVA_MAT.REGISTRO").asInt(); }
  db::Session s{":memory:"};
};

TEST_F(DbBlocks, CallsWithBoundAndLiteralArgumentsAndOutParameters) {
  // One call takes a bound value and the other a literal, with the routine's name in both letter
  // cases; each adds a row, hence a count of 2.
  auto st = s.prepare("BEGIN korva_mat.pkg_teste.guarda(:v); KORVA_MAT.PKG_TESTE.GUARDA(2); END;");
  EXPECT_TRUE(st.isBlock());
  st.bind("V", 1).execute();
  EXPECT_EQ(count(), 2);
  auto out = s.prepare("begin KORVA_MAT.PKG_TESTE.DOBRA(:E, :S, :C); :T := korva_mat.pkg_teste.soma(:E, 1); end;");
  // S and T are not bound, since the block fills them. E is bound once and used twice: 21 * 2 = 42
  // for S and 21 + 1 = 22 for T, while C goes in as 5 and comes back as 6.
  out.bind("E", 21).bind("C", 5).execute();
  EXPECT_EQ(out.parameter("S").asInt(), 42);
  EXPECT_EQ(out.parameter(":c").asInt(), 6);
  EXPECT_EQ(out.parameter("T").asInt(), 22);
  EXPECT_EQ(s.scalar("SELECT KORVA_MAT.PKG_TESTE.SOMA(2, 3) R FROM DUAL").asInt(), 5);
  EXPECT_EQ(s.scalar("SELECT outro.pkg_fora.dobro(4) FROM DUAL").asInt(), 8);  // a schema outside KORVA's
}

TEST_F(DbBlocks, CommitInsideBlockCommitsPendingWork) {
  s.startTransaction();
  s.execute("INSERT INTO KORVA_MAT.REGISTRO (VALOR) VALUES (1)");
  // V = 99 matches no row, so the delete removes nothing and the block adds 5 to the pending row
  // 1. Its COMMIT closes the transaction opened outside the block, which leaves the later rollback
  // nothing to undo: both rows stay.
  s.execute("BEGIN\n  DELETE FROM KORVA_MAT.REGISTRO WHERE VALOR = :V;\n  INSERT INTO KORVA_MAT.REGISTRO (VALOR) VALUES (5);\n  COMMIT; \nEND;",
            {{"V", 99}});
  EXPECT_FALSE(s.inTransaction());
  s.rollback();
  EXPECT_EQ(count(), 2);
}

TEST_F(DbBlocks, NestedHandlerSwallowsAndOuterGoesOn) {
  s.execute("INSERT INTO KORVA_MAT.REGISTRO (VALOR) VALUES (1)");
  // The inner insert repeats key 1 and fails. Its handler ends only the inner block, so the outer
  // one still inserts 2, and the table holds 1 and 2.
  s.execute(
      "begin\n begin\n  insert into KORVA_MAT.REGISTRO (VALOR) values (1);\n EXCEPTION WHEN others THEN\n   null;\n end;\n"
      " insert into KORVA_MAT.REGISTRO (VALOR) values (2);\nend;");
  EXPECT_EQ(count(), 2);
}

TEST_F(DbBlocks, FailingBlockUndoesItsWorkAndRaisesUserErrors) {
  try {
    // The insert of 7 succeeds before FALHA raises. No transaction was started here, so the count
    // of 0 below shows that the block undoes its own work when an error leaves it.
    s.execute("BEGIN INSERT INTO KORVA_MAT.REGISTRO (VALOR) VALUES (7); KORVA_MAT.PKG_TESTE.FALHA; END;");
    FAIL();
  } catch (const db::Error& e) {
    EXPECT_EQ(e.oracleCode(), 20001);
    EXPECT_STREQ(e.what(), "ORA-20001: Nota já fechada");
  }
  EXPECT_EQ(count(), 0);
  try {
    // The message is an expression, joined before the error is raised, and the negative number
    // -20005 shows as ORA-20005.
    s.execute("BEGIN RAISE_APPLICATION_ERROR(-20005, 'Sem ' || 'saldo'); END;");
    FAIL();
  } catch (const db::Error& e) {
    EXPECT_STREQ(e.what(), "ORA-20005: Sem saldo");
  }
  try {
    // A bare RAISE passes on the error that was caught, so the code is still the 20001 of FALHA.
    s.execute("BEGIN BEGIN KORVA_MAT.PKG_TESTE.FALHA; EXCEPTION WHEN OTHERS THEN RAISE; END; END;");
    FAIL();
  } catch (const db::Error& e) {
    EXPECT_EQ(e.oracleCode(), 20001);
  }
}

TEST_F(DbBlocks, DeclareSelectIntoIfAndCursorLoop) {
  s.execute("INSERT INTO KORVA_MAT.REGISTRO (VALOR, TEXTO) VALUES (1, 'um')");
  s.execute("INSERT INTO KORVA_MAT.REGISTRO (VALOR, TEXTO) VALUES (2, 'dois')");
  // The loop adds 1 + 2, so v_total is 3 and the first branch gives 'maior 3'. The loop also
  // updates the table its cursor reads, and each row must get its '!' exactly once.
  auto st = s.prepare(
      "DECLARE\n  v_total NUMBER := 0;\n  v_max NUMBER;\nBEGIN\n"
      "  SELECT MAX(VALOR) INTO v_max FROM KORVA_MAT.REGISTRO;\n"
      "  FOR r IN (SELECT VALOR, TEXTO FROM KORVA_MAT.REGISTRO ORDER BY VALOR) LOOP\n"
      "    v_total := v_total + r.VALOR;\n"
      "    UPDATE KORVA_MAT.REGISTRO SET TEXTO = r.TEXTO || '!' WHERE VALOR = r.VALOR;\n"
      "  END LOOP;\n"
      "  IF v_total > 2 THEN :RES := 'maior ' || v_total; ELSIF v_total = 0 THEN :RES := 'zero'; ELSE :RES := 'menor'; END IF;\n"
      "  :MAX := v_max;\nEND;");
  try {
    st.execute();
  } catch (const db::Error& e) {
    FAIL() << e.what() << " | " << e.sql() << " | " << e.detail();
  }
  EXPECT_EQ(st.parameter("RES").asString(), "maior 3");
  EXPECT_EQ(st.parameter("MAX").asInt(), 2);
  EXPECT_EQ(s.scalar("SELECT TEXTO FROM KORVA_MAT.REGISTRO WHERE VALOR = 2").asString(), "dois!");
  try {
    // No row has VALOR 9, and SELECT INTO without a row is an error, ORA-01403, rather than a NULL
    // in v.
    s.execute("DECLARE v NUMBER; BEGIN SELECT VALOR INTO v FROM KORVA_MAT.REGISTRO WHERE VALOR = 9; END;");
    FAIL();
  } catch (const db::Error& e) {
    EXPECT_EQ(e.oracleCode(), 1403);
  }
}

TEST_F(DbBlocks, OneLineBlocksWithDeleteAndLock) {
  s.execute("INSERT INTO KORVA_MAT.REGISTRO (VALOR) VALUES (1)");
  // Oracle allows DELETE without FROM, which SQLite does not.
  s.execute("BEGIN DELETE KORVA_MAT.REGISTRO; END;");
  EXPECT_EQ(count(), 0);
  s.startTransaction();
  // The lock must not end the transaction opened before the block.
  s.execute("Begin \nlock table korva_mat.registro in exclusive mode; \nEnd; ");
  EXPECT_TRUE(s.inTransaction());
  s.commit();
}

TEST_F(DbBlocks, TableFunctionYieldsRowsAndUnknownRoutinesAreNamed) {
  auto rs = s.query("SELECT P.NUMERO, P.DESCRICAO FROM TABLE(KORVA_MAT.PKG_TESTE.PARCELAS(:Q)) P ORDER BY 1",
                    {{"Q", 3}});
  ASSERT_EQ(rs.rows.size(), 3u);
  EXPECT_EQ(rs.columns[1].name, "DESCRICAO");
  EXPECT_EQ(rs.rows[2][1].asString(), "Parcela 3");
  // The missing routine is called from a block and from a query; both errors must carry its full
  // name.
  for (const char* sql : {"BEGIN KORVA_MAT.PKG_TESTE.NAO_HA(1); END;", "SELECT KORVA_MAT.PKG_TESTE.NAO_HA(1) FROM DUAL"}) {
    try {
      s.execute(sql);
      ADD_FAILURE() << sql;
    } catch (const db::Error& e) {
      EXPECT_NE(std::string(e.what()).find("KORVA_MAT.PKG_TESTE.NAO_HA"), std::string::npos) << e.what();
    }
  }
  try {
    // This loop has no end, so the block must be refused with an error that names WHILE instead of
    // being run.
    s.execute("BEGIN WHILE 1 = 1 LOOP NULL; END LOOP; END;");
    FAIL();
  } catch (const db::Error& e) {
    EXPECT_NE(std::string(e.what()).find("WHILE"), std::string::npos) << e.what();
  }
}

}  // namespace
