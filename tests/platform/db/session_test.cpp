#include <gtest/gtest.h>

#include "platform/db/Session.h"

namespace {

TEST(DbSession, BindsValuesAndColumns) {
  db::Session s(":memory:");
  s.execute("CREATE TABLE \"KORVA_MAT.NOTA\" (SEQ NUMBER(10), NOME VARCHAR2(60), VALOR NUMBER(15,2), DATA DATE)");
  s.execute("INSERT INTO korva_mat.nota (SEQ, NOME, VALOR, DATA) VALUES (:seq, :Nome, :VALOR, :data)",
            {{"SEQ", 1}, {"nome", "Ana"}, {"valor", 2.5}, {"DATA", db::Value::dateTime(45000)}});
  auto st = s.prepare("select seq, nome n, valor \"Valor\", data from KORVA_MAT.NOTA where seq = :1");
  st.bind(1, 1);
  ASSERT_TRUE(st.next());
  EXPECT_EQ(st.columns()[0].name, "SEQ");
  EXPECT_EQ(st.columns()[1].name, "N");
  EXPECT_EQ(st.columns()[2].name, "Valor");
  EXPECT_EQ(st.columns()[2].declaredType, "NUMBER(15,2)");
  EXPECT_EQ(st.value("n").asString(), "Ana");
  EXPECT_EQ(st.value(3).type(), db::ValueType::DateTime);
  EXPECT_FALSE(st.next());
}

}  // namespace
