#pragma once
// Passwords written into a statement (CREATE USER u IDENTIFIED BY pw, SET ROLE r IDENTIFIED BY pw,
// CONNECT u/pw@db) must not travel on in the errors that quote the statement.
#include <string>
#include <string_view>
#include <vector>

namespace db {

struct MaskedText {
  std::string text;                  // the statement with each password written as ***
  std::vector<std::string> secrets;  // the passwords as they were written
};

// Never throws on malformed text (the errors raised for such text quote it too): a quoted password
// left open is masked to the end of the text.
MaskedText maskSecrets(std::string_view sql);

// `text` with each secret that stands as a word of its own (not inside a longer name) written as ***.
std::string maskWords(std::string text, const std::vector<std::string>& secrets);

}  // namespace db
