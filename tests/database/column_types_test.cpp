// The KORVA tables keep Oracle's column types on every write path: numbers rounded to their scale,
// too many integer digits, non-numbers and too long texts refused with Oracle's errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "database/TestDatabase.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/db/ColumnTypes.h"
#include "platform/db/Error.h"

namespace {

struct Case {
  const char* column;
  db::Value given;
  db::Value stored;      // null when refused
  const char* error;     // the Oracle text, when refused
};

const Case kCases[] = {
    {"VALOR_IPI", 4526.535, 4526.54, nullptr},  // NUMBER(15,2)
    {"VALOR_IPI", -4526.535, -4526.54, nullptr},
    {"VALOR_IPI", 4526.54, 4526.54, nullptr},
    {"CODIGO_EMPRESA", 12.7, std::int64_t(13), nullptr},  // NUMBER(5)
    {"CODIGO_EMPRESA", 12.5, std::int64_t(13), nullptr},
    {"CODIGO_EMPRESA", -12.5, std::int64_t(-13), nullptr},
    {"VALOR_UNITARIO_ITEM", 1.23456749, 1.234567, nullptr},  // NUMBER(18,6)
    {"ICMS", 99999.99994, 99999.9999, nullptr},  // NUMBER(9,4)
    {"VALOR_IPI", "12,5", 12.5, nullptr},
    {"VALOR_IPI", "12.5", 12.5, nullptr},
    {"VALOR_IPI", "1234567890123,45", 1234567890123.45, nullptr},
    {"VALOR_IPI", 12345678901234.5, {}, "ORA-01438: value larger than specified precision allowed for this column"},
    {"ICMS", 99999.99995, {}, "ORA-01438: value larger than specified precision allowed for this column"},
    {"CODIGO_EMPRESA", std::int64_t(100000), {}, "ORA-01438: value larger than specified precision allowed for this column"},
    {"CODIGO_EMPRESA", 99999.5, {}, "ORA-01438: value larger than specified precision allowed for this column"},
    {"VALOR_IPI", "abc", {}, "ORA-01722: invalid number"},
    {"CODIGO_SITUACAO_TRIBUTARIA", "060", "060", nullptr},  // VARCHAR2(3)
    {"CODIGO_SITUACAO_TRIBUTARIA", "ÇÃO", "ÇÃO", nullptr},
    {"CODIGO_SITUACAO_TRIBUTARIA", "ABCDEF", {},
     "ORA-12899: value too large for column \"KORVA_MAT\".\"ITEM_ENTRADA\".\"CODIGO_SITUACAO_TRIBUTARIA\" (actual: 6, "
     "maximum: 3)"},
    {"DATA_DESEMBARACO", "15/03/2023", db::Value::dateTime(45000), nullptr},  // DATE
};

class DatabaseColumnTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    s().setNls({.decimal = ',', .group = '.', .dateFormat = "DD/MM/YYYY"});
    db::registerDatabase("Data_Base", s());
  }
  void TearDown() override { db::unregisterDatabase("Data_Base"); }
  db::Session& s() { return t.session(); }

  // Runs one way of writing the case's value into item 1 (the item is new or already there); nullopt
  // when it went through, else the error's text. The table is left as the write left it.
  using Write = std::function<void(const Case&)>;
  std::optional<std::string> attempt(const Write& write, const Case& c) {
    try {
      write(c);
      return std::nullopt;
    } catch (const db::Error& e) {
      return e.oracleText();
    }
  }
  void check(const char* way, const Write& write, bool rowExists, const std::function<bool(const Case&)>& skip = {}) {
    for (const Case& c : kCases) {
      if (skip && skip(c)) continue;
      s().execute("DELETE FROM KORVA_MAT.ITEM_ENTRADA");
      if (rowExists) s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA) VALUES (1)");
      const std::string what = std::string(way) + " " + c.column + " = " + c.given.asString();
      auto error = attempt(write, c);
      if (c.error) {
        EXPECT_EQ(error.value_or("(gravou)"), c.error) << what;
        // The refused statement left nothing of itself.
        EXPECT_EQ(s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE " + std::string(c.column) +
                             " IS NOT NULL").asInt(), 0)
            << what;
        continue;
      }
      ASSERT_FALSE(error) << what << ": " << *error;
      db::Value v = s().scalar("SELECT " + std::string(c.column) + " FROM KORVA_MAT.ITEM_ENTRADA WHERE "
                               "SEQUENCIAL_ITEM_ENTRADA = 1");
      EXPECT_EQ(v.type(), c.stored.type()) << what;
      EXPECT_EQ(v.asString(), c.stored.asString()) << what;
      if (c.stored.isNumber()) {
        EXPECT_EQ(v.asDouble(), c.stored.asDouble()) << what;  // the exact double
      }
    }
  }
  // The rows of a query, one a line, their values as text between bars.
  std::string rows(const std::string& sql) {
    std::string out;
    for (const auto& row : s().query(sql).rows) {
      for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + row[i].asString();
      out += "\n";
    }
    return out;
  }
  database::TestDatabase t;
};

TEST_F(DatabaseColumnTypes, StatementsInsertAndUpdate) {
  check("insert", [&](const Case& c) {
    s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, " + std::string(c.column) + ") VALUES (1, :V)",
                {{"V", c.given}});
  }, false);
  check("update", [&](const Case& c) {
    s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET " + std::string(c.column) + " = :V WHERE SEQUENCIAL_ITEM_ENTRADA = 1",
                {{"V", c.given}});
  }, true);
  // A copy of rows reads its values from a query: they are kept the same way.
  check("insert select", [&](const Case& c) {
    s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, " + std::string(c.column) +
                    ") SELECT 1, :V FROM DUAL",
                {{"V", c.given}});
  }, false);
}

// Statements whose written values the session does not take for its own (a value computed by the
// statement, a bound value that is compared too) leave the whole row to the table's trigger.
TEST_F(DatabaseColumnTypes, ValuesTheStatementComputesOrComparesToo) {
  check("insert computed", [&](const Case& c) {
    s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, " + std::string(c.column) +
                    ") VALUES (1, NVL(:V, NULL))",
                {{"V", c.given}});
  }, false);
  check("update compared", [&](const Case& c) {
    s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET " + std::string(c.column) +
                    " = :V WHERE SEQUENCIAL_ITEM_ENTRADA = 1 AND :V IS NOT NULL",
                {{"V", c.given}});
  }, true);
}

// A row with a value to round and, far along the table, a text too long: the text is refused, whatever
// the order of the columns and whoever checks the row.
TEST_F(DatabaseColumnTypes, ATooLongTextFarAlongTheRowIsRefusedBesideAValueToRound) {
  const std::string longText(61, 'X');
  const std::string expected =
      "ORA-12899: value too large for column \"KORVA_MAT\".\"ITEM_ENTRADA\".\"NUMERO_PLACA_REGISTRO\" (actual: 61, "
      "maximum: 60)";
  for (const char* values : {"VALUES (1, :V, :T)", "SELECT 1, :V, :T FROM DUAL"}) {
    try {
      s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, VALOR_IPI, NUMERO_PLACA_REGISTRO) " +
                      std::string(values),
                  {{"V", 4526.535}, {"T", longText}});
      ADD_FAILURE() << values << ": stored";
    } catch (const db::Error& e) {
      EXPECT_EQ(e.oracleText(), expected) << values;
    }
    EXPECT_EQ(s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA").asInt(), 0) << values;
  }
}

TEST_F(DatabaseColumnTypes, Blocks) {
  check("block insert", [&](const Case& c) {
    auto st = s().prepare("BEGIN INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, " + std::string(c.column) +
                          ") VALUES (1, :V); END;");
    st.bind("V", c.given);
    st.execute();
  }, false);
  check("block update", [&](const Case& c) {
    auto st = s().prepare("BEGIN UPDATE KORVA_MAT.ITEM_ENTRADA SET " + std::string(c.column) +
                          " = :V WHERE SEQUENCIAL_ITEM_ENTRADA = 1; END;");
    st.bind("V", c.given);
    st.execute();
  }, true);
}

TEST_F(DatabaseColumnTypes, CachedUpdatesApplied) {
  for (bool insert : {true, false}) {
    check(insert ? "cached insert" : "cached update", [&](const Case& c) {
      const std::string col = c.column;
      data::UpdateSQL upd("UPD_Item");
      upd.InsertSQL.Add("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, " + col + ")");
      upd.InsertSQL.Add("VALUES (:SEQUENCIAL_ITEM_ENTRADA, :" + col + ")");
      upd.ModifySQL.Add("UPDATE KORVA_MAT.ITEM_ENTRADA SET " + col + " = :" + col);
      upd.ModifySQL.Add("WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA");
      data::Query q("Q_Item");
      q.SQL().Add("SELECT SEQUENCIAL_ITEM_ENTRADA, " + col + " FROM KORVA_MAT.ITEM_ENTRADA");
      q.CachedUpdates = true;
      q.UpdateObject = &upd;
      q.Open();
      if (insert) {
        q.Insert();
        q.FieldByName("SEQUENCIAL_ITEM_ENTRADA").SetAsInteger(1);
      } else {
        q.Edit();
      }
      // The field keeps what it is given as the screen gave it; the table decides what it stores.
      data::Field& f = q.FieldByName(col);
      if (c.given.type() == db::ValueType::Text) f.SetAsString(c.given.asString());
      else if (c.given.type() == db::ValueType::Integer) f.SetAsInteger(c.given.asInt());
      else f.SetAsFloat(c.given.asDouble());
      q.Post();
      s().startTransaction();
      try {
        q.ApplyUpdates();
        s().commit();
      } catch (...) {
        s().rollback();
        throw;
      }
    }, !insert, [](const Case& c) {
      // A screen's number field refuses a text that is no number itself; the table sees only numbers.
      return c.given.type() == db::ValueType::Text && std::string(c.column) != "CODIGO_SITUACAO_TRIBUTARIA";
    });
  }
}

// Inside an open transaction a refused write undoes itself only: neither the rows it wrote before the
// refused one nor the writes before it in the transaction.
TEST_F(DatabaseColumnTypes, ARefusalInsideATransactionUndoesItsStatementOnly) {
  const char* tooLong =
      "ORA-12899: value too large for column \"KORVA_MAT\".\"ITEM_ENTRADA\".\"CODIGO_SITUACAO_TRIBUTARIA\" (actual: 6, "
      "maximum: 3)";
  s().startTransaction();
  s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, VALOR_IPI) VALUES (1, 1.5)");
  s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, VALOR_IPI) VALUES (2, 2.5)");
  const char* writes[] = {
      // Row 1 is written and put in form before row 2 is refused.
      "UPDATE KORVA_MAT.ITEM_ENTRADA SET VALOR_IPI = VALOR_IPI + 0.005, CODIGO_SITUACAO_TRIBUTARIA = "
      "DECODE(SEQUENCIAL_ITEM_ENTRADA, 2, 'ABCDEF', '060')",
      "INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, VALOR_IPI, CODIGO_SITUACAO_TRIBUTARIA) "
      "SELECT SEQUENCIAL_ITEM_ENTRADA + 10, 4526.535, DECODE(SEQUENCIAL_ITEM_ENTRADA, 2, 'ABCDEF', '060') "
      "FROM KORVA_MAT.ITEM_ENTRADA ORDER BY SEQUENCIAL_ITEM_ENTRADA",
  };
  for (const char* write : writes) {
    try {
      s().execute(write);
      ADD_FAILURE() << write << ": stored";
    } catch (const db::Error& e) {
      EXPECT_EQ(e.oracleText(), tooLong) << write;
    }
    EXPECT_EQ(rows("SELECT SEQUENCIAL_ITEM_ENTRADA, VALOR_IPI, CODIGO_SITUACAO_TRIBUTARIA FROM KORVA_MAT.ITEM_ENTRADA "
                   "ORDER BY 1"),
              "1|1.5|\n2|2.5|\n")
        << write;
  }
  s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET VALOR_IPI = VALOR_IPI + 0.005");
  s().commit();
  EXPECT_EQ(rows("SELECT VALOR_IPI FROM KORVA_MAT.ITEM_ENTRADA ORDER BY 1"), "1.51\n2.51\n");
}

// What the schema's own triggers write is kept as well: an occurrence that changes the title writes
// its complement into the title's number, which holds 20 characters.
TEST_F(DatabaseColumnTypes, WritesOfTheSchemasOwnTriggers) {
  s().execute("INSERT INTO KORVA_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, CAMPO_MODIFICACAO, ATUALIZA_TITULO) "
              "VALUES (1, 'U', 1)");
  s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO) VALUES (7, 'NF 1')");
  const std::string insert =
      "INSERT INTO KORVA_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, SEQUENCIAL_TITULO_PAGAR, "
      "ID_OCORRENCIA_PAGAR, COMPLEMENTO) VALUES (:ID, 7, 1, :C)";
  try {
    s().execute(insert, {{"ID", 1}, {"C", std::string(21, '9')}});
    ADD_FAILURE() << "stored";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.oracleText(),
              "ORA-12899: value too large for column \"KORVA_FIN\".\"TITULO_PAGAR\".\"NUMERO_TITULO\" (actual: 21, "
              "maximum: 20)");
  }
  EXPECT_EQ(s().scalar("SELECT COUNT(*) FROM KORVA_FIN.HISTORICO_OCORRENCIA").asInt(), 0);
  EXPECT_EQ(s().scalar("SELECT NUMERO_TITULO FROM KORVA_FIN.TITULO_PAGAR").asString(), "NF 1");
  s().execute(insert, {{"ID", 2}, {"C", std::string(20, '9')}});
  EXPECT_EQ(s().scalar("SELECT NUMERO_TITULO FROM KORVA_FIN.TITULO_PAGAR").asString(), std::string(20, '9'));
}

// A table whose other triggers write only through routines (the item's assets follow the item through
// the schema's routines, whose writes are checked as any) has the session convert the values of its own
// statements; one whose trigger writes rows itself (an occurrence's history rewrites its title) leaves
// the whole row to the table's trigger.
TEST_F(DatabaseColumnTypes, OnlyATriggerThatWritesRowsItselfTakesTheTablesWritesFromTheSession) {
  EXPECT_FALSE(db::tableShape(s().impl(), "KORVA_MAT.ITEM_ENTRADA").otherTriggers);
  EXPECT_TRUE(db::tableShape(s().impl(), "KORVA_FIN.HISTORICO_OCORRENCIA").otherTriggers);
}

// A write at a linked file puts the linked file's row in form, and leaves the session's own file alone.
TEST_F(DatabaseColumnTypes, WritesAtALinkedFile) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zv_types_link_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string master = (dir / "master.db").string();
  database::TestDatabase::writeImage(master);
  {
    s().attachLink("MASTER", master);
    s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, VALOR_IPI) VALUES (1, 1)");
    s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA@MASTER (SEQUENCIAL_ITEM_ENTRADA, VALOR_IPI) VALUES (1, :V)",
                {{"V", 4526.535}});
    s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA@MASTER SET CODIGO_EMPRESA = 12.7 WHERE SEQUENCIAL_ITEM_ENTRADA = 1");
    EXPECT_EQ(rows("SELECT VALOR_IPI, CODIGO_EMPRESA FROM KORVA_MAT.ITEM_ENTRADA@MASTER"), "4526.54|13\n");
    EXPECT_EQ(rows("SELECT VALOR_IPI, CODIGO_EMPRESA FROM KORVA_MAT.ITEM_ENTRADA"), "1|\n");
    try {
      s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA@MASTER SET CODIGO_SITUACAO_TRIBUTARIA = 'ABC' || 'DEF'");
      ADD_FAILURE() << "stored";
    } catch (const db::Error& e) {
      EXPECT_EQ(e.oracleCode(), 12899) << e.what();
    }
  }
  std::filesystem::remove_all(dir);
}

// The error dialog shows what KORVA.PKG_ERRO.MENSAGEM_ERRO makes of the refusal.
TEST_F(DatabaseColumnTypes, TheErrorDialogTextOfEachRefusal) {
  struct Refusal {
    const char* column;
    db::Value given;
    const char* message;
  } const refusals[] = {
      {"CODIGO_SITUACAO_TRIBUTARIA", "ABCDEF",
       "Valor maior que o tamanho do campo CODIGO_SITUACAO_TRIBUTARIA (6 caracteres; o máximo é 3)."},
      {"VALOR_IPI", "abc", "Número inválido."},
      {"DATA_DESEMBARACO", "31/02/2023", "Data inválida."},
      {"CODIGO_EMPRESA", std::int64_t(123456), "ORA-01438: value larger than specified precision allowed for this column"},
  };
  for (const Refusal& r : refusals) {
    try {
      s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, " + std::string(r.column) + ") VALUES (1, :V)",
                  {{"V", r.given}});
      ADD_FAILURE() << r.column << " took " << r.given.asString();
    } catch (const db::Error& e) {
      EXPECT_EQ(s().scalar("SELECT KORVA.PKG_ERRO.MENSAGEM_ERRO(:M) FROM DUAL", {{"M", e.oracleText()}}).asString(), r.message)
          << e.oracleText();
    }
  }
}

}  // namespace
