/*
 * Counts, cuts and changes the case of UTF-8 text by character. Characters are found by skipping
 * continuation bytes, those of the form 10xxxxxx; the text is not validated.
 */
#include "platform/db/Utf8.h"

namespace db::utf8 {

// For "aé" the result is 0, 1, 3, so character k spans o[k] to o[k + 1], the last one included.
std::vector<size_t> offsets(std::string_view s) {
  std::vector<size_t> o;
  o.reserve(s.size() + 1);
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) o.push_back(i);
  o.push_back(s.size());
  return o;
}

size_t length(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string_view prefix(std::string_view s, size_t characters) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    // The cut falls where the next character starts, so a multi-byte character stays whole. The
    // result is a view into `s`.
    if (n == characters) return s.substr(0, i);
    ++n;
  }
  return s;
}

namespace {
// ASCII and the Latin-1 letters (U+00C0..U+00FE without the multiplication and division signs).
std::string change(std::string_view s, bool toUpper) {
  std::string r(s);
  for (size_t i = 0; i < r.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(r[i]);
    if (c < 0x80) {
      if (toUpper && c >= 'a' && c <= 'z') r[i] = char(c - 32);
      if (!toUpper && c >= 'A' && c <= 'Z') r[i] = char(c + 32);
    } else if (c == 0xC3 && i + 1 < r.size()) {
      unsigned char d = static_cast<unsigned char>(r[i + 1]);
      // Both cases share the lead byte C3 and differ by 0x20 in the second: é is C3 A9, É is C3
      // 89. The length never changes.
      if (toUpper && d >= 0xA0 && d <= 0xBE && d != 0xB7) r[i + 1] = char(d - 0x20);
      if (!toUpper && d >= 0x80 && d <= 0x9E && d != 0x97) r[i + 1] = char(d + 0x20);
      ++i;
    }
  }
  return r;
}
}  // namespace

std::string upper(std::string_view s) { return change(s, true); }
std::string lower(std::string_view s) { return change(s, false); }

}  // namespace db::utf8
