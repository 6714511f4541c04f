/*
 * Builds a small database for one test: SetUp opens a session, creates three tables, fills them
 * and registers the session under a name, and the two helpers read single values through that
 * session. TearDown removes the name while the session still exists, since the session member dies
 * later, with the fixture object.
 */
#pragma once
// A fresh in-memory database with the invoice tables the dataset tests use, bound as "Data_Base".
#include <gtest/gtest.h>

#include <memory>

#include "platform/db/Session.h"

class DataQueryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<db::Session>(":memory:");
    db::Session& s = *session;
    s.execute(
        "CREATE TABLE KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10) PRIMARY KEY, "
        "NUMERO_NOTA NUMBER(10), SERIE VARCHAR2(3), SITUACAO VARCHAR2(1), VALOR_TOTAL NUMBER(15,2), "
        "DATA_ENTRADA DATE, OBSERVACAO CLOB, XML BLOB)");
    s.execute(
        "CREATE TABLE KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA NUMBER(10) PRIMARY KEY, "
        "SEQUENCIAL_NOTA_ENTRADA NUMBER(10), CODIGO_MATERIAL NUMBER(10), QUANTIDADE NUMBER(15,4))");
    s.execute("CREATE TABLE KORVA_MAT.MATERIAL (CODIGO_MATERIAL NUMBER(10) PRIMARY KEY, NOME_MATERIAL VARCHAR2(60))");
    // Note 1 has two items, note 2 none and note 3 one, so a join repeats one note and drops
    // another. Dates are day serials with the time as fraction: 45001.5 is noon.
    const char* rows[] = {
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA VALUES (1, 100, '1', 'P', 150.5, 45000, NULL, NULL)",
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA VALUES (2, 101, '1', 'F', 20, 45001.5, NULL, NULL)",
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA VALUES (3, 102, '2', 'P', 99.9, 45002, NULL, NULL)",
        "INSERT INTO KORVA_MAT.MATERIAL VALUES (10, 'PREGO')",
        "INSERT INTO KORVA_MAT.MATERIAL VALUES (11, 'PARAFUSO')",
        "INSERT INTO KORVA_MAT.ITEM_ENTRADA VALUES (1, 1, 10, 5)",
        "INSERT INTO KORVA_MAT.ITEM_ENTRADA VALUES (2, 1, 11, 2)",
        "INSERT INTO KORVA_MAT.ITEM_ENTRADA VALUES (3, 3, 11, 7)",
    };
    for (const char* r : rows) s.execute(r);
    db::registerDatabase("Data_Base", s);
  }
  void TearDown() override { db::unregisterDatabase("Data_Base"); }

  // Reads through the session itself, not through the registered name.
  double Scalar(const char* sql) { return session->scalar(sql).asDouble(); }
  std::string Text(const char* sql) { return session->scalar(sql).asString(); }

  std::unique_ptr<db::Session> session;
};
