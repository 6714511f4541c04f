/*
 * Stores database users with salted password hashes and checks logons against them. setPassword()
 * draws a new salt, hashes the password with it and replaces the user's row; lookUp() hashes the
 * given password with the stored salt and compares the results. Writes go through the session's
 * SQL, while reads use the engine handle directly, where the schema and table form one quoted name
 * containing a dot.
 */
#include "platform/db/Users.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/db/Lexer.h"
#include "platform/db/SessionImpl.h"

namespace db::users {

namespace {
std::string hex(const unsigned char* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}
constexpr const char* kTable = "KORVA.USUARIO_BANCO";
bool tableExists(Session& s) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(s.handle(), "SELECT 1 FROM sqlite_master WHERE name = ?1", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, kTable, -1, SQLITE_STATIC);
  bool found = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  return found;
}
[[noreturn]] void denied() { throw Error::oracle(1017, "invalid username/password; logon denied"); }
}  // namespace

// The salt enters as its hex text, not as decoded bytes, and the result is 64 hex digits for 32
// bytes. Changing the rounds, the digest or the length makes the stored hashes stop matching.
std::string hashPassword(const std::string& password, const std::string& salt) {
  unsigned char out[32];
  PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                    int(salt.size()), 10000, EVP_sha256(), sizeof out, out);
  return hex(out, sizeof out);
}

std::string newSalt() {
  unsigned char b[16];
  // RAND_bytes returns 1 only on success; on failure no salt is made, so setPassword() stops
  // before it deletes the old row.
  if (RAND_bytes(b, sizeof b) != 1) throw Error::oracle(604, "no random source for the password salt");
  return hex(b, sizeof b);
}

void setPassword(Session& session, const std::string& user, std::int64_t uid, const std::string& password) {
  std::string salt = newSalt();
  // Names are stored in upper case, while lookUp() compares the name exactly as given, so its
  // caller passes it in upper case.
  session.execute("DELETE KORVA.USUARIO_BANCO WHERE USERNAME = :U", {{"U", sql::upperAscii(user)}});
  session.execute("INSERT INTO KORVA.USUARIO_BANCO (USERNAME, USER_ID, SALT, PASSWORD_HASH) VALUES (:U, :I, :S, :H)",
                  {{"U", sql::upperAscii(user)}, {"I", uid}, {"S", salt}, {"H", hashPassword(password, salt)}});
}

std::int64_t lookUp(Session& session, const std::string& user, const std::optional<std::string>& password) {
  if (!tableExists(session)) {
    if (password) denied();
    return 0;
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(session.handle(),
                     "SELECT USER_ID, SALT, PASSWORD_HASH FROM \"KORVA.USUARIO_BANCO\" WHERE USERNAME = ?1", -1, &st,
                     nullptr);
  sqlite3_bind_text(st, 1, user.c_str(), int(user.size()), SQLITE_TRANSIENT);
  std::int64_t uid = 0;
  bool found = sqlite3_step(st) == SQLITE_ROW;
  std::string salt, hash;
  if (found) {
    uid = sqlite3_column_int64(st, 0);
    // The texts are copied here because finalizing the statement frees the engine's memory behind
    // them.
    if (auto* p = sqlite3_column_text(st, 1)) salt = reinterpret_cast<const char*>(p);
    if (auto* p = sqlite3_column_text(st, 2)) hash = reinterpret_cast<const char*>(p);
  }
  sqlite3_finalize(st);
  if (password) {
    if (!found) denied();
    std::string given = hashPassword(*password, salt);
    // CRYPTO_memcmp needs equal lengths, hence the size test first; its time does not depend on
    // where the bytes differ. An unknown user and a wrong password raise the same error.
    if (given.size() != hash.size() || CRYPTO_memcmp(given.data(), hash.data(), hash.size()) != 0) denied();
  }
  return uid;
}

}  // namespace db::users
