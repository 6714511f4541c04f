#pragma once
// Tokens of an Oracle SQL or PL/SQL text. Comments and blanks are kept as tokens so that a text can
// be written back unchanged where nothing is rewritten (program-number comments, macro markers).
#include <string>
#include <string_view>
#include <vector>

namespace db::sql {

enum class Tok { Word, Quoted, String, Number, Bind, Op, Comment, Space };

struct Token {
  Tok kind;
  std::string text;  // as written (Word/Bind keep their case; Quoted/String keep their quotes)
  bool is(Tok k) const { return kind == k; }
  bool isWord(std::string_view upper) const;  // case-insensitive keyword test
  bool isOp(std::string_view op) const { return kind == Tok::Op && text == op; }
  bool blank() const { return kind == Tok::Comment || kind == Tok::Space; }
  std::string upper() const;
};

// Throws db::Error (ORA-00900 family) on an unterminated string, quoted name or comment.
std::vector<Token> tokenize(std::string_view text);
std::string join(const std::vector<Token>& tokens);
std::string upperAscii(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace db::sql
