#include "database/FileCheck.h"

#include "database/LockTimeout.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "database/Database.h"

namespace database {

namespace fs = std::filesystem;

namespace {

constexpr char kSqliteMagic[] = "SQLite format 3";  // 16 bytes with its NUL
constexpr std::size_t kHeaderSize = 100;

std::uint32_t bigEndian(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

[[noreturn]] void refuse(const std::string& text) { throw OpenError(text); }

std::string folderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

// Permission bits as well as access(): a superuser passes access() on any file, and a file its owner
// marked read-only must still not be written by the host.
bool allows(const struct stat& st, const std::string& path, int how, mode_t bits) {
  return ::access(path.c_str(), how) == 0 && (st.st_mode & bits) != 0;
}

// What the file's own header says of its size, pages and stamp; the text of what is wrong, or empty.
std::string headerFault(const std::array<unsigned char, kHeaderSize>& h, std::uintmax_t size) {
  std::uint32_t pageSize = bigEndian(&h[16], 2);
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
    return "o cabeçalho do arquivo está corrompido";
  if (size % pageSize != 0) return "o arquivo está truncado ou corrompido (o tamanho não é múltiplo da página)";
  // The page count in the header is trusted only while its "valid for" counter matches the change
  // counter, as SQLite itself does.
  const std::uint32_t pages = bigEndian(&h[28], 4);
  if (pages != 0 && bigEndian(&h[92], 4) == bigEndian(&h[24], 4) && std::uintmax_t(pages) * pageSize > size)
    return "o arquivo está truncado: tem " + std::to_string(size) + " bytes e o banco precisa de " +
           std::to_string(std::uintmax_t(pages) * pageSize);
  return {};
}

std::string uriOf(const std::string& path, bool immutable) {
  std::string uri = "file:";
  for (unsigned char c : fs::absolute(path).string()) {
    if (std::isalnum(c) || std::strchr("/-_.~", c)) {
      uri += char(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri + (immutable ? "?immutable=1" : "?mode=ro");
}

struct Inside {
  int userVersion = 0;
  int tables = 0;        // every table of the file
  bool moduleTables = false;
  std::string fault;     // SQLite's reason when it could not read the schema
};

// Looks inside without a byte written and without a journal, WAL index or sequence file made: the file
// is opened immutable unless a WAL file is already beside it (then the WAL holds the latest pages and
// its index exists or belongs to whoever uses the file).
Inside lookInside(const std::string& path) {
  Inside r;
  const bool walBeside = fs::exists(path + "-wal");
  sqlite3* h = nullptr;
  int rc = sqlite3_open_v2(uriOf(path, !walBeside).c_str(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  auto fail = [&] {
    r.fault = h ? sqlite3_errmsg(h) : sqlite3_errstr(rc);
    return r;
  };
  if (rc != SQLITE_OK) {
    fail();
    sqlite3_close(h);
    return r;
  }
  // Another program writing the file (one starting at the same moment) holds its lock for a moment: the
  // look waits for it as a session does, within the lock timeout, rather than take it for damage.
  sqlite3_busy_timeout(h, int(lockTimeoutSetting() * 1000));
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) != SQLITE_OK) {
    fail();
    sqlite3_close(h);
    return r;
  }
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    ++r.tables;
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (name && std::strcmp(name, "KORVA.CONFIG_KORVA") == 0) r.moduleTables = true;
  }
  if (rc != SQLITE_DONE) fail();
  sqlite3_finalize(st);
  if (r.fault.empty() && sqlite3_prepare_v2(h, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK) {
    if (sqlite3_step(st) == SQLITE_ROW) r.userVersion = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  // A damaged page past the schema shows only when the pages are walked.
  if (r.fault.empty() && r.moduleTables) {
    if (sqlite3_prepare_v2(h, "PRAGMA quick_check(1)", -1, &st, nullptr) != SQLITE_OK) {
      fail();
    } else {
      rc = sqlite3_step(st);
      const auto* verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : nullptr;
      if (rc != SQLITE_ROW) fail();
      else if (!verdict || std::strcmp(verdict, "ok") != 0) r.fault = verdict ? verdict : "?";
      sqlite3_finalize(st);
    }
  }
  sqlite3_close(h);
  return r;
}

}  // namespace

FileState checkDatabaseFile(const std::string& path) {
  const std::string folder = folderOf(path);
  std::error_code ec;
  if (!fs::exists(folder, ec)) refuse("A pasta " + folder + " do banco de dados " + path + " não existe.");
  if (!fs::is_directory(folder, ec)) refuse("O caminho " + folder + " do banco de dados " + path + " não é uma pasta.");

  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    // A new database is made here, with its journal and sequence files beside it.
    struct stat dir{};
    if (::stat(folder.c_str(), &dir) != 0 || !allows(dir, folder, W_OK | X_OK, S_IWUSR | S_IWGRP | S_IWOTH))
      refuse("Não é possível criar o banco de dados " + path + ": a pasta " + folder + " não permite gravação.");
    return FileState::Missing;
  }
  if (!S_ISREG(st.st_mode)) refuse("O caminho " + path + " não é um arquivo de banco de dados.");
  if (!allows(st, path, R_OK, S_IRUSR | S_IRGRP | S_IROTH))
    refuse("O banco de dados " + path + " não pode ser lido: o arquivo não tem permissão de leitura.");
  if (!allows(st, path, W_OK, S_IWUSR | S_IWGRP | S_IWOTH))
    refuse("O banco de dados " + path + " não pode ser aberto: o arquivo não tem permissão de gravação.");
  struct stat dir{};
  if (::stat(folder.c_str(), &dir) != 0 || !allows(dir, folder, W_OK | X_OK, S_IWUSR | S_IWGRP | S_IWOTH))
    refuse("O banco de dados " + path + " não pode ser aberto: a pasta " + folder +
           " não permite gravação (o banco grava arquivos de diário ao lado).");
  const auto size = std::uintmax_t(st.st_size);
  if (size == 0) return FileState::Empty;

  std::array<unsigned char, kHeaderSize> header{};
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(header.data()), std::streamsize(header.size()));
  if (std::size_t(in.gcount()) < kHeaderSize || std::memcmp(header.data(), kSqliteMagic, sizeof kSqliteMagic) != 0)
    refuse("O arquivo " + path + " não é um banco de dados: não é um arquivo SQLite.");
  if (const std::string fault = headerFault(header, size); !fault.empty())
    refuse("O banco de dados " + path + " não pode ser aberto: " + fault + ".");

  const Inside inside = lookInside(path);
  if (inside.fault == "database is locked")
    refuse("O banco de dados " + path + " está em uso por outro programa, que não o liberou no tempo de espera.");
  if (!inside.fault.empty())
    refuse("O banco de dados " + path + " não pode ser aberto: o arquivo está corrompido (" + inside.fault + ").");
  if (!inside.moduleTables) {
    if (inside.tables > 0 || inside.userVersion != 0)
      refuse("O arquivo " + path + " não é um banco de dados deste módulo: é um banco SQLite com " +
             std::to_string(inside.tables) + " tabela(s) de outro sistema. Indique o banco da empresa ou um arquivo novo.");
    refuse("O arquivo " + path + " não é um banco de dados deste módulo: é um banco SQLite vazio, sem as tabelas do "
           "módulo. Indique o banco da empresa ou um arquivo novo.");
  }
  if (inside.userVersion != schemaStamp())
    refuse("O banco de dados " + path +
           " foi criado por outra versão do módulo e o seu esquema não confere com o desta versão. "
           "Crie um banco novo para esta versão.");
  return FileState::Module;
}

}  // namespace database
