/*
 * Cuts SQL text into tokens in one pass from left to right, and joins them again. Each branch of
 * tokenize moves i past one token and pushes the slice from b to i, so every byte lands in exactly
 * one token and join gives back the input. Text left open at the end goes to bad, which throws
 * with the whole input as the statement.
 */
#include "platform/db/Lexer.h"

#include <cctype>

#include "platform/db/Error.h"

namespace db::sql {

// Changes only a to z and leaves other bytes alone, so the result has the same length and UTF-8
// sequences stay intact whatever the locale.
std::string upperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return r;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper((unsigned char)a[i]) != std::toupper((unsigned char)b[i])) return false;
  return true;
}

bool Token::isWord(std::string_view upper) const { return kind == Tok::Word && equalsNoCase(text, upper); }
std::string Token::upper() const { return upperAscii(text); }

namespace {
// Bytes from 0x80 up count as letters, which keeps a name with UTF-8 characters in one word.
// Digits, $ and # may continue a word but not start it.
bool wordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool wordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

[[noreturn]] void bad(std::string_view what, std::string_view text) {
  throw Error::oracle(ora::InvalidSql, std::string(what), {}, std::string(text));
}
}  // namespace

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  out.reserve(s.size() / 3 + 4);
  size_t i = 0, n = s.size();
  // Uses the current i as the end of the token, so a branch must advance i before calling it.
  auto push = [&](Tok k, size_t from) { out.push_back({k, std::string(s.substr(from, i - from))}); };
  while (i < n) {
    size_t b = i;
    unsigned char c = s[i];
    if (std::isspace(c)) {
      while (i < n && std::isspace((unsigned char)s[i])) ++i;
      push(Tok::Space, b);
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      size_t e = s.find("*/", i + 2);
      if (e == std::string_view::npos) bad("comment not terminated", s);
      i = e + 2;
      push(Tok::Comment, b);
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
      push(Tok::Comment, b);
    } else if (c == '\'') {
      ++i;
      for (;;) {
        if (i >= n) bad("quoted string not properly terminated", s);
        if (s[i] == '\'') {
          // A doubled quote stands for one quote inside the string, so 'it''s' stays a single
          // token.
          if (i + 1 < n && s[i + 1] == '\'') { i += 2; continue; }
          ++i;
          break;
        }
        ++i;
      }
      push(Tok::String, b);
    } else if (c == '"') {
      size_t e = s.find('"', i + 1);
      if (e == std::string_view::npos) bad("missing double quote in identifier", s);
      i = e + 1;
      push(Tok::Quoted, b);
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit((unsigned char)s[i + 1]))) {
      while (i < n && std::isdigit((unsigned char)s[i])) ++i;
      // A point followed by another point is left for the range operator: 1..5 gives 1, .. and 5,
      // while 1.5 is one number.
      if (i < n && s[i] == '.' && !(i + 1 < n && s[i + 1] == '.')) {
        ++i;
        while (i < n && std::isdigit((unsigned char)s[i])) ++i;
      }
      // The exponent is taken only if a digit follows, with or without a sign: 2e3 is one number,
      // but 2em gives the number 2 and the word em.
      if (i < n && (s[i] == 'e' || s[i] == 'E') && i + 1 < n &&
          (std::isdigit((unsigned char)s[i + 1]) ||
           ((s[i + 1] == '+' || s[i + 1] == '-') && i + 2 < n && std::isdigit((unsigned char)s[i + 2])))) {
        i += 2;
        while (i < n && std::isdigit((unsigned char)s[i])) ++i;
      }
      push(Tok::Number, b);
    } else if (wordStart(c)) {
      while (i < n && wordChar((unsigned char)s[i])) ++i;
      push(Tok::Word, b);
    } else if (c == ':' && i + 1 < n && (wordChar((unsigned char)s[i + 1]) || s[i + 1] == '"')) {
      ++i;
      if (s[i] == '"') {
        size_t e = s.find('"', i + 1);
        if (e == std::string_view::npos) bad("missing double quote in identifier", s);
        i = e + 1;
      } else {
        while (i < n && wordChar((unsigned char)s[i])) ++i;
      }
      push(Tok::Bind, b);
    } else if (c == '(' && s.substr(i, 3) == "(+)") {
      i += 3;
      push(Tok::Op, b);
    } else {
      // Pairs are tried before single characters, or := would split in two. Any other byte becomes
      // a one-character operator, so the loop always advances.
      static const char* two[] = {"||", "<=", ">=", "<>", "!=", ":=", "=>", "^=", "::", ".."};
      bool done = false;
      for (const char* t : two)
        if (s.substr(i, 2) == t) { i += 2; done = true; break; }
      if (!done) ++i;
      push(Tok::Op, b);
    }
  }
  return out;
}

std::string join(const std::vector<Token>& tokens) {
  std::string r;
  size_t len = 0;
  for (auto& t : tokens) len += t.text.size();
  r.reserve(len);
  for (auto& t : tokens) r += t.text;
  return r;
}

}  // namespace db::sql
