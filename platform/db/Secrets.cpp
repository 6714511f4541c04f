#include "platform/db/Secrets.h"

#include <algorithm>
#include <cctype>

namespace db {

namespace {

constexpr std::string_view kMask = "***";

bool wordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

// A scan of the statement by words, skipping literals and comments, that stops at nothing: the lexer
// refuses malformed text, and the errors raised for such text are the ones that most need masking.
class Scan {
 public:
  explicit Scan(std::string_view s) : s_(s) {}

  // Moves past blanks and comments; false at the end of the text.
  bool skipBlank() {
    while (i_ < s_.size()) {
      unsigned char c = s_[i_];
      if (std::isspace(c)) {
        ++i_;
      } else if (s_.substr(i_, 2) == "--") {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
      } else if (s_.substr(i_, 2) == "/*") {
        size_t e = s_.find("*/", i_ + 2);
        i_ = e == std::string_view::npos ? s_.size() : e + 2;
      } else {
        return true;
      }
    }
    return false;
  }

  // The next word (upper-case), or empty when what follows is not a word; moves past it either way.
  std::string word() {
    if (!skipBlank()) return {};
    size_t b = i_;
    if (!wordChar((unsigned char)s_[i_]) || std::isdigit((unsigned char)s_[i_])) {
      bool closed = skipOther();
      if (s_[b] == '\'') literals_.push_back({b + 1, closed ? i_ - 1 : i_});
      return {};
    }
    while (i_ < s_.size() && wordChar((unsigned char)s_[i_])) ++i_;
    std::string w(s_.substr(b, i_ - b));
    for (char& c : w) c = char(std::toupper((unsigned char)c));
    return w;
  }

  // A password as written: quoted, or the run of characters up to a blank or one of `stops`.
  // Returns its range; false when none follows.
  bool secret(std::string_view stops, size_t& b, size_t& e) {
    if (!skipBlank()) return false;
    b = i_;
    char q = s_[i_];
    if (q == '"' || q == '\'') {
      size_t close = s_.find(q, i_ + 1);
      i_ = close == std::string_view::npos ? s_.size() : close + 1;
    } else {
      while (i_ < s_.size() && !std::isspace((unsigned char)s_[i_]) && stops.find(s_[i_]) == std::string_view::npos)
        ++i_;
    }
    e = i_;
    return e > b;
  }

  bool at(char c) {
    if (!skipBlank() || s_[i_] != c) return false;
    ++i_;
    return true;
  }

  // The insides of the string literals passed over (a statement run by EXECUTE IMMEDIATE, say).
  const std::vector<std::pair<size_t, size_t>>& literals() const { return literals_; }
  size_t pos() const { return i_; }
  void seek(size_t p) { i_ = p; }
  bool done() const { return i_ >= s_.size(); }

 private:
  // One token that is not a word: a literal, a quoted name, a number or a sign. False for a literal
  // or name left open (it then takes the rest of the text).
  bool skipOther() {
    char c = s_[i_];
    if (c == '\'' || c == '"') {
      for (++i_; i_ < s_.size(); ++i_) {
        if (s_[i_] != c) continue;
        if (c == '\'' && i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
          ++i_;
          continue;
        }
        ++i_;
        return true;
      }
      return false;
    } else if (std::isdigit((unsigned char)c)) {
      while (i_ < s_.size() && (wordChar((unsigned char)s_[i_]) || s_[i_] == '.')) ++i_;
    } else {
      ++i_;
    }
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
  std::vector<std::pair<size_t, size_t>> literals_;
};

struct Range {
  size_t b, e;
};

// The passwords of `sql` as ranges from `base`, also those of the statements its literals hold.
void findSecrets(std::string_view sql, size_t base, bool inLiterals, std::vector<Range>& found) {
  Scan scan(sql);
  std::string prev;
  while (!scan.done()) {
    std::string w = scan.word();
    size_t b = 0, e = 0;
    if (prev == "IDENTIFIED" && w == "BY") {
      size_t at = scan.pos();
      if (scan.word() != "VALUES") scan.seek(at);
      if (scan.secret(";,)", b, e)) found.push_back({base + b, base + e});
      at = scan.pos();
      if (scan.word() == "REPLACE" && scan.secret(";,)", b, e)) found.push_back({base + b, base + e});
      else scan.seek(at);
    } else if (w == "CONNECT") {
      // CONNECT user/password[@database]; CONNECT BY and CONNECT TO carry none.
      size_t at = scan.pos();
      bool named = false;
      if (scan.skipBlank() && sql[scan.pos()] == '"') {
        named = scan.secret("/", b, e);
      } else {
        std::string user = scan.word();
        named = !user.empty() && user != "BY" && user != "TO";
      }
      if (named && scan.at('/') && scan.secret("@;", b, e)) found.push_back({base + b, base + e});
      else scan.seek(at);
    }
    prev = w;
  }
  if (!inLiterals) return;
  for (auto& [b, e] : scan.literals()) findSecrets(sql.substr(b, e - b), base + b, false, found);
}

}  // namespace

MaskedText maskSecrets(std::string_view sql) {
  std::vector<Range> found;
  findSecrets(sql, 0, true, found);
  std::sort(found.begin(), found.end(), [](const Range& a, const Range& b) { return a.b < b.b; });
  MaskedText out;
  size_t from = 0;
  for (auto& r : found) {
    if (r.b < from) continue;  // within one masked already
    out.text.append(sql.substr(from, r.b - from)).append(kMask);
    out.secrets.emplace_back(sql.substr(r.b, r.e - r.b));
    from = r.e;
  }
  out.text.append(sql.substr(from));
  return out;
}

std::string maskWords(std::string text, const std::vector<std::string>& secrets) {
  for (auto& secret : secrets) {
    if (secret.empty()) continue;
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
      bool alone = (at == 0 || !wordChar((unsigned char)text[at - 1])) &&
                   (at + secret.size() >= text.size() || !wordChar((unsigned char)text[at + secret.size()]));
      if (!alone) {
        at += 1;
        continue;
      }
      text.replace(at, secret.size(), kMask);
      at += kMask.size();
    }
  }
  return text;
}

}  // namespace db
