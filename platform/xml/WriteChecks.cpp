/*
 * Vets names and content before they go into a tree and throws at the first thing refused. The
 * character check is the base: it walks the text one decoded code point at a time, and the comment
 * and CDATA checks run it before looking for the sequences their own syntax forbids. The check by
 * node picks among these by the node's kind. Nothing is altered or escaped, and no state is kept
 * between calls.
 */
#include "platform/xml/WriteChecks.h"

#include "platform/xml/ParseError.h"

#include <libxml/tree.h>

#include <cstdio>
#include <string>

namespace xml::detail {

namespace {

[[noreturn]] void refuse(std::string_view what, const std::string& why) {
  throw Error(std::string(what) + " cannot be written as XML: " + why);
}

std::string codePoint(unsigned long c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04lX", c);
  return buf;
}

// The code point starting at text[i] and its length in bytes; 0 length for malformed UTF-8.
unsigned long decode(std::string_view text, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  length = 0;
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  std::size_t n;
  unsigned long c;
  unsigned long least;
  // The lead byte gives the length, the first payload bits and the smallest value that needs this
  // length. For C3 A9, n is 2 and c starts as 3; the loop then makes (3 << 6) | 0x29 = 0xE9, which
  // passes the 0x80 minimum.
  if ((lead & 0xE0) == 0xC0) n = 2, c = lead & 0x1F, least = 0x80;
  else if ((lead & 0xF0) == 0xE0) n = 3, c = lead & 0x0F, least = 0x800;
  else if ((lead & 0xF8) == 0xF0) n = 4, c = lead & 0x07, least = 0x10000;
  else return 0;
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not UTF-8.
  if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
  // Set only on success: U+0000 also returns 0, but with length 1, so callers must test length and
  // not the value.
  length = n;
  return c;
}

}  // namespace

void checkCharacters(std::string_view text, std::string_view what) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length;
    const unsigned long c = decode(text, i, length);
    if (length == 0) refuse(what, "it is not valid UTF-8 (byte " + std::to_string(i + 1) + ")");
    const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
    if (!allowed) refuse(what, "it holds " + codePoint(c) + " (byte " + std::to_string(i + 1) + ")");
    i += length;
  }
}

void checkComment(std::string_view text) {
  checkCharacters(text, "Comment");
  if (text.find("--") != std::string_view::npos) refuse("Comment", "it holds \"--\"");
  // A final '-' would run into the closing "-->" and form "--" there.
  if (!text.empty() && text.back() == '-') refuse("Comment", "it ends in '-'");
}

void checkCData(std::string_view text) {
  checkCharacters(text, "CDATA section");
  if (text.find("]]>") != std::string_view::npos) refuse("CDATA section", "it holds \"]]>\"");
}

void checkNodeText(const _xmlNode* node, std::string_view text) {
  switch (node->type) {
    case XML_COMMENT_NODE: checkComment(text); break;
    case XML_CDATA_SECTION_NODE: checkCData(text); break;
    case XML_ATTRIBUTE_NODE: checkCharacters(text, "Attribute value"); break;
    default: checkCharacters(text, "Text"); break;
  }
}

void checkName(std::string_view qname) {
  const std::string name(qname);
  // Comes first because an embedded NUL would end the C string early and let xmlValidateQName
  // judge only the part before it.
  checkCharacters(name, "Name");
  if (name.empty() || xmlValidateQName(BAD_CAST name.c_str(), 0) != 0)
    refuse("Name \"" + name + "\"", "it is no qualified XML name");
}

}  // namespace xml::detail
