// The stand-in's schema, prepared image, fixture builder and shell routines.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "database/Database.h"
#include "database/FileCheck.h"
#include "database/Fixture.h"
#include "database/TestDatabase.h"
#include "platform/db/Rewrite.h"
#include "tests/support/Files.h"

namespace {

TEST(DatabaseShell, CompanyNlsAndDigits) {
  database::TestDatabase t;
  db::Session& s = t.session();
  auto st = s.prepare("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
  // The company goes in as the floating-point 3.0 and has to come back equal to the integer value
  // 3.
  st.bind("empresa", 3.0).execute();
  auto rs = s.query("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual");
  EXPECT_EQ(rs.columns[0].name, "EMPRESA");
  EXPECT_EQ(rs.rows[0][0], db::Value(3));
  // The session is first moved to other conventions, so the comma and DD/MM/YYYY checked below can
  // come from SET_NLS_PARAMETERS alone.
  s.setNls({'.', ',', "YYYY-MM-DD"});
  s.execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
  EXPECT_EQ(s.nls().decimal, ',');
  EXPECT_EQ(s.nls().dateFormat, "DD/MM/YYYY");
  EXPECT_EQ(s.scalar("SELECT KORVA.SO_NUMERO('12.345.678/0001-90') FROM DUAL").asString(), "12345678000190");
  // With no digit to keep, the result is NULL, as Oracle treats an empty string.
  EXPECT_TRUE(s.scalar("SELECT KORVA.SO_NUMERO('abc') FROM DUAL").isNull());
}

// The import's save looks each item's supplier link up by the digits of the own material's code;
// the stand-in reads it by index, or every item of a save would read the whole table.
TEST(DatabaseShell, TheSupplierLinkSearchByMaterialReadsByIndex) {
  database::TestDatabase t;
  // SQLite can plan only the rewritten statement, not the Oracle text, so the plan is asked for
  // what the rewriter produces.
  const auto r = db::sql::rewrite(
      "SELECT MF.CODIGO_MATERIAL, M.NOME DESCRICAO, MF.CODIGO_MATERIAL_FORNECEDOR, MF.SEQUENCIAL_MATERIAL_FORNECEDOR\n"
      "FROM KORVA_MAT.MATERIAL_FORNECEDOR MF, KORVA_MAT.MATERIAL M\n"
      "WHERE M.CODIGO_MATERIAL = MF.CODIGO_MATERIAL\n"
      "  AND MF.CODIGO_MATERIAL = KORVA.SO_NUMERO(:CODIGO_MATERIAL)\n"
      "  AND MF.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
      "ORDER BY MF.SEQUENCIAL_MATERIAL_FORNECEDOR");
  sqlite3_stmt* plano = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(t.session().handle(), ("EXPLAIN QUERY PLAN " + r->text).c_str(), -1, &plano, nullptr),
            SQLITE_OK);
  // Column 3 of EXPLAIN QUERY PLAN holds the readable step, such as "SCAN MF" for a walk through
  // the whole table or "SEARCH MF USING INDEX ..." for a look-up.
  std::vector<std::string> passos;
  while (sqlite3_step(plano) == SQLITE_ROW) passos.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(plano, 3)));
  sqlite3_finalize(plano);
  // An empty plan would let the loop below pass without checking anything.
  ASSERT_FALSE(passos.empty());
  // rfind with position 0 tests the start of the step. The alias MF in the query is part of that
  // text, so renaming it there would make this check pass for a full scan as well.
  for (const auto& p : passos) EXPECT_NE(p.rfind("SCAN MF", 0), 0u) << p;
}

TEST(DatabaseShell, RightsOfTheSessionUser) {
  database::TestDatabase t({.user = "joao"});
  const char* sql =
      "SELECT NVL(korva.pkg_korva.get_NO_INSERT,0) NO_INSERT, NVL(korva.pkg_korva.get_NO_UPDATE,0) NO_UPDATE, "
      "NVL(korva.pkg_korva.get_NO_DELETE,0) NO_DELETE from DUAL";
  // Before joao has a row of rights, NVL turns the missing answer into 0, so nothing is forbidden.
  auto none = t->query(sql);
  EXPECT_EQ(none.at(0, "NO_INSERT").asInt(), 0);
  // The flags stand for insert, update and delete, and true forbids. Maria's are the exact
  // opposite of joao's, so reading the wrong user's row would fail all three checks.
  database::Fixture(t.session()).rights("joao", true, false, true).rights("maria", false, true, false);
  auto rs = t->query(sql);
  EXPECT_EQ(rs.at(0, "NO_INSERT").asInt(), 1);
  EXPECT_EQ(rs.at(0, "NO_UPDATE").asInt(), 0);
  EXPECT_EQ(rs.at(0, "NO_DELETE").asInt(), 1);
}

TEST(DatabaseShell, ErrorMessagesForTheUser) {
  database::TestDatabase t;
  db::Session& s = t.session();
  std::string unique;
  // The duplicate error is provoked rather than typed in, so the cases work on the text the
  // session really raises. If neither insert threw, the text would stay empty and the ASSERT would
  // end the test.
  try {
    s.execute("INSERT INTO KORVA.DIREITO_USUARIO (USUARIO) VALUES ('A')");
    s.execute("INSERT INTO KORVA.DIREITO_USUARIO (USUARIO) VALUES ('A')");
  } catch (const db::Error& e) {
    unique = e.what();
  }
  ASSERT_EQ(unique.rfind("ORA-00001: ", 0), 0u);
  // MENSAGEM_PKG answers only for the error raised with ORA-20001 and gives NULL for the other
  // cases, while MENSAGEM_ERRO has a text for all of them. For ORA-20001 both drop the code and
  // the ORA-06512 line, leaving "Nota já fechada"; a text without a code comes back unchanged.
  struct Case {
    std::string raw;
    const char* erro;  // MENSAGEM_ERRO
    const char* pkg;   // MENSAGEM_PKG; nullptr = NULL
  } cases[] = {
      {unique, "Registro duplicado: já existe um registro com esta chave (KORVA.DIREITO_USUARIO.USUARIO).", nullptr},
      {"ORA-20001: Nota já fechada\nORA-06512: at line 1", "Nota já fechada", "Nota já fechada"},
      {"ORA-01400: cannot insert NULL into (\"KORVA_MAT\".\"NOTA_ENTRADA\".\"SITUACAO\")",
       "Campo obrigatório não preenchido: SITUACAO.", nullptr},
      {"ORA-02292: integrity constraint violated - child record found",
       "Este registro não pode ser excluído, pois possui registros dependentes.", nullptr},
      {"Erro qualquer", "Erro qualquer", nullptr},
  };
  for (auto& c : cases) {
    EXPECT_EQ(s.scalar("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", c.raw}}).asString(), c.erro);
    db::Value pkg = s.scalar("select korva.pkg_erro.MENSAGEM_PKG(:mensagem) mensagem from dual", {{"mensagem", c.raw}});
    if (c.pkg) EXPECT_EQ(pkg.asString(), c.pkg);
    else EXPECT_TRUE(pkg.isNull()) << c.raw;
  }
}

TEST(DatabaseShell, ReplicationModeAndAccountingInconsistencies) {
  database::TestDatabase t;
  db::Session& s = t.session();
  // The package call shares its block with an ordinary UPDATE, so the session has to run both
  // kinds of statement in one block.
  s.execute("BEGIN KORVA.PKG_RPL.DISABLE_REPLICATION_MODE; UPDATE DUAL SET DUMMY = DUMMY; END;");
  EXPECT_FALSE(s.replicationEnabled());
  s.execute("BEGIN KORVA.PKG_RPL.ENABLE_REPLICATION_MODE; END;");
  EXPECT_TRUE(s.replicationEnabled());
  // One pending row is the input: grava_inconsistencia has to turn it into one recorded
  // inconsistency.
  database::Fixture(s).row("KORVA_FIS.INCONSISTENCIA_PENDENTE",
                           {{"CODIGO_EMPRESA", 1}, {"ESPECIE", "NFE"}, {"DESCRICAO_ERRO", "Conta sem plano"}});
  s.execute("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM korva_fis.inconsistencia_contabilizacao").asInt(), 1);
  // DELETE without FROM is valid in Oracle and has to work here too, even behind a package call in
  // the same block.
  s.execute("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM korva_fis.inconsistencia_contabilizacao").asInt(), 0);
}

TEST(DatabaseImage, EachTestStartsFresh) {
  {
    // The inner scope destroys the first database before the second is made. The setting is read
    // back first, since the zero counts below would prove nothing if it had never been stored.
    database::TestDatabase t;
    database::Fixture(t.session()).config({{"ATIVA_LOG_AUDITORIA", 0}}).sessionParameter("LANGUAGE", "2", 1);
    EXPECT_EQ(t->scalar("SELECT ATIVA_LOG_AUDITORIA FROM KORVA.CONFIG_KORVA").asInt(), 0);
  }
  database::TestDatabase t;
  EXPECT_EQ(t->scalar("SELECT COUNT(*) FROM KORVA.CONFIG_KORVA").asInt(), 0);
  EXPECT_EQ(t->scalar("SELECT COUNT(*) FROM korva.korva_session").asInt(), 0);
  // A sequence starts over with the image as well: its first NEXTVAL is 1.
  EXPECT_EQ(t->scalar("SELECT korva_mat.sq_integracao_log.NEXTVAL FROM DUAL").asInt(), 1);
}

TEST(DatabaseImage, InListStagingAndAuditBlock) {
  database::TestDatabase t;
  db::Session& s = t.session();
  // Element 0 is the start of the statement and elements 1 to 3 each close it with one column, so
  // add's column argument must be 1, 2 or 3.
  const char* insert[] = {"INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , ", "NUMERO ) ", "DATA )", "CARACTER ) "};
  auto add = [&](int column, db::Value v) {
    s.execute(std::string(insert[0]) + insert[column] + "VALUES ( :CHAVE , :DADOS )", {{"CHAVE", 16}, {"DADOS", v}});
  };
  // The three values are bound as text and the column decides what they become: "5" has to match
  // the number 5 below, and "31/12/2024", read as DD/MM/YYYY, has to give 20241231.
  add(1, "5");
  add(2, "31/12/2024");
  add(3, "abc");
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM DUAL WHERE 5 IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 16)").asInt(), 1);
  EXPECT_EQ(s.scalar("SELECT TO_CHAR(DATA, 'YYYYMMDD') FROM KORVA.CLAUSULA_IN WHERE DATA IS NOT NULL").asString(), "20241231");
  // Placeholder and bound name are written Chave here and CHAVE in the insert; each statement
  // binds under its own spelling.
  s.execute("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave", {{"Chave", 16}});
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN").asInt(), 0);

  // The audit block commits by itself, which also ends the transaction opened here and keeps the
  // caller's UPDATE. That is why inTransaction is expected to be false without a commit from the
  // test.
  s.startTransaction();
  s.execute("UPDATE DUAL SET DUMMY = 'X'");
  s.execute(
      "begin\n begin\n  insert into KORVA.LOG_KORVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO)\n"
      "    values (USER, sysdate, :form, :action, :log ); \n  commit;\n EXCEPTION WHEN others THEN\n   null;\n end;\nend;",
      {{"form", "TF_Nota"}, {"action", "Alterar"}, {"log", "nota 10"}});
  EXPECT_FALSE(s.inTransaction());
  // The block swallows its errors with WHEN others, so a failed insert would raise nothing;
  // reading the row back is what proves it was written.
  EXPECT_EQ(s.scalar("SELECT USUARIO || '/' || FORM FROM KORVA.LOG_KORVA").asString(), "KORVA/TF_Nota");
}

TEST(DatabaseImage, OpenOrCreateMakesAFileWithTheSchema) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  auto dir = std::filesystem::temp_directory_path() / ("zv_database_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "empresa.db").string();
  {
    // The scope closes the session, so the second openOrCreate has to find the value 2 in the file
    // itself.
    auto s = database::openOrCreate(path);
    database::Fixture(*s).config({{"CALCULO_FATURAMENTO", 2}});
  }
  auto s = database::openOrCreate(path);
  EXPECT_EQ(s->scalar("SELECT CALCULO_FATURAMENTO FROM KORVA.CONFIG_KORVA").asInt(), 2);
  // The image is written from the prepared schema and not from the open file, hence no
  // configuration row in the copy.
  database::TestDatabase::writeImage((dir / "copia.db").string());
  db::Session copy((dir / "copia.db").string());
  EXPECT_EQ(copy.scalar("SELECT COUNT(*) FROM KORVA.CONFIG_KORVA").asInt(), 0);
  s.reset();
  // A file whose schema came from another version is refused at opening, and left as it was.
  {
    // A plain Session is used because it does not make openOrCreate's version check. It gives the
    // file another number in user_version, the integer SQLite keeps in the file header for the
    // application.
    db::Session old(path);
    sqlite3_exec(old.handle(), "PRAGMA user_version = 12345", nullptr, nullptr, nullptr);
  }
  try {
    database::openOrCreate(path);
    ADD_FAILURE() << "opened a database of another schema";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("foi criado por outra versão do módulo"), std::string::npos) << e.what();
  }
  db::Session again(path);
  EXPECT_EQ(again.scalar("SELECT CALCULO_FATURAMENTO FROM KORVA.CONFIG_KORVA").asInt(), 2);
  std::filesystem::remove_all(dir);
}

namespace fs = std::filesystem;

using testsupport::bytesOf;
using testsupport::listing;
using testsupport::sqliteExec;

// A folder of its own for one test, removed with its contents at the end of the scope. The
// constructor lets mkdtemp replace the XXXXXX with a unique ending, which needs a writable buffer
// and so a non-const string. The destructor first gives the owner full rights on the folder and
// its direct entries, because tests take rights away and a locked folder could not be emptied. A
// test that locks something deeper has to unlock it itself.
struct Scratch {
  fs::path dir;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "zv-dbfile-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
  }
  ~Scratch() {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::permissions(e.path(), fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
};

TEST(DatabaseFile, AFileThatIsNotThisModulesDatabaseIsRefusedAndLeftAsItWas) {
  // Here make builds the file at the given path, and says is a piece of the message its refusal
  // must contain.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* says;
  };
  const Case cases[] = {
      {"sqlite of another system",
       [](const fs::path& f) { sqliteExec(f, "CREATE TABLE t(a); INSERT INTO t VALUES (1);"); },
       "não é um banco de dados deste módulo"},
      {"sqlite without tables", [](const fs::path& f) { sqliteExec(f, "PRAGMA user_version = 7;"); },
       "não é um banco de dados deste módulo"},
      {"text file", [](const fs::path& f) { std::ofstream(f) << "CODIGO;NOME\n1;ZARVENTO\n"; },
       "não é um arquivo SQLite"},
      {"half of a database",
       [](const fs::path& f) {
         database::TestDatabase::writeImage(f.string());
         // The header survives and still states the full number of pages, so the file is
         // recognised as SQLite but is shorter than it claims.
         fs::resize_file(f, fs::file_size(f) / 2);
       },
       "truncado"},
      {"short header", [](const fs::path& f) { std::ofstream(f) << std::string("SQLite format 3\0", 16); },
       "não é um arquivo SQLite"},
      {"damaged first page",
       [](const fs::path& f) {
         database::TestDatabase::writeImage(f.string());
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         // The SQLite header takes the first 100 bytes. Writing from byte 100 leaves it whole and
         // destroys the start of the first page's contents, so the file has to be reported as
         // damaged, not as a foreign format.
         io.seekp(100);
         io << std::string(400, '\x7f');
       },
       "corrompido"},
      {"another schema version",
       [](const fs::path& f) {
         database::TestDatabase::writeImage(f.string());
         // The image is otherwise a valid database of this module, so the refusal can rest on the
         // version number alone.
         sqliteExec(f, "PRAGMA user_version = 12345;");
       },
       "foi criado por outra versão do módulo"},
      {"read-only file",
       [](const fs::path& f) {
         database::TestDatabase::writeImage(f.string());
         fs::permissions(f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "não tem permissão de gravação"},
      {"unreadable file",
       [](const fs::path& f) {
         database::TestDatabase::writeImage(f.string());
         fs::permissions(f, fs::perms::owner_write);
       },
       "não tem permissão de leitura"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    const fs::path file = scratch.dir / "empresa.db";
    c.make(file);
    // Contents and folder listing are taken after make and before the opening, so a difference
    // later on is the work of openOrCreate.
    const std::string before = bytesOf(file);
    const auto names = listing(scratch.dir);
    std::string message;
    try {
      database::openOrCreate(file.string());
      ADD_FAILURE() << "opened";
    } catch (const database::OpenError& e) {
      message = e.what();
    }
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    // The owner's rights are added back, or the contents of the unreadable file could not be
    // compared.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(bytesOf(file), before) << "the file was changed";
    // Opening a database can leave a journal beside it; a refused file must not gain one.
    EXPECT_EQ(listing(scratch.dir), names) << "files were left beside it";
  }
}

TEST(DatabaseFile, FoldersThatCannotHoldTheDatabaseAreNamed) {
  Scratch scratch;
  // The expected texts contain the run's own folder, so they are kept as std::string; a const
  // char* into such a temporary would dangle.
  struct Case {
    fs::path file;
    std::string says;
  } cases[] = {
      {scratch.dir / "nenhuma" / "empresa.db", "A pasta " + (scratch.dir / "nenhuma").string() + " do banco de dados"},
      {scratch.dir / "fixa" / "empresa.db", "a pasta " + (scratch.dir / "fixa").string() + " não permite gravação"},
      {scratch.dir, "não é um arquivo de banco de dados"},
  };
  fs::create_directory(scratch.dir / "fixa");
  // Read and execute let the folder be entered and listed, but nothing can be created in it.
  fs::permissions(scratch.dir / "fixa", fs::perms::owner_read | fs::perms::owner_exec);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    try {
      database::openOrCreate(c.file.string());
      ADD_FAILURE() << "opened";
    } catch (const database::OpenError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // A refusal must not create the missing folder on the way, nor leave a file in the locked one.
  EXPECT_FALSE(fs::exists(scratch.dir / "nenhuma"));
  EXPECT_TRUE(fs::is_empty(scratch.dir / "fixa"));
}

TEST(DatabaseFile, OnlyAMissingOrEmptyFileBecomesANewDatabase) {
  Scratch scratch;
  // Opening and closing the stream leaves a file of zero bytes, which has to count as a missing
  // one, unlike the SQLite file without tables refused above.
  std::ofstream(scratch.dir / "vazio.db").close();
  for (const char* name : {"novo.db", "vazio.db"}) {
    SCOPED_TRACE(name);
    const std::string file = (scratch.dir / name).string();
    bool created = false;
    {
      auto s = database::openOrCreate(file, {}, &created);
      EXPECT_TRUE(created);
      EXPECT_TRUE(database::schemaLoaded(*s));
      database::Fixture(*s).config({{"CALCULO_FATURAMENTO", 3}});
    }
    // The flag is still true from the first opening, so false here shows that openOrCreate writes
    // it in both cases. The 3 stored earlier confirms that the file was opened and not built
    // again.
    auto again = database::openOrCreate(file, {}, &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(again->scalar("SELECT CALCULO_FATURAMENTO FROM KORVA.CONFIG_KORVA").asInt(), 3);
  }
}

}  // namespace
