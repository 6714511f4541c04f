#pragma once
// The users table of the stand-in: KORVA.USUARIO_BANCO (USERNAME, USER_ID, SALT, PASSWORD_HASH).
// Passwords are kept only as salted PBKDF2-SHA256 hashes.
#include <cstdint>
#include <optional>
#include <string>

namespace db {
class Session;
namespace users {

std::string hashPassword(const std::string& password, const std::string& salt);
std::string newSalt();
// Creates or replaces a user (the table must exist).
void setPassword(Session& session, const std::string& user, std::int64_t uid, const std::string& password);
// The user's id; 0 when the table or the user is missing and no password is asked for. With a password,
// a missing user or a wrong password raises ORA-01017.
std::int64_t lookUp(Session& session, const std::string& user, const std::optional<std::string>& password);

}  // namespace users
}  // namespace db
