// What the tree builders check before they store text, so that saveXml never writes a document
// that the safe parser would refuse to read back. Each throws xml::Error naming what it refused.
#pragma once

#include <string_view>

struct _xmlNode;

namespace xml::detail {

// Text and attribute values: valid UTF-8 holding only characters XML 1.0 can carry (no control
// character but tab, LF and CR; no U+FFFE, U+FFFF). what names the value in the message.
void checkCharacters(std::string_view text, std::string_view what);
// A comment: characters as above, no "--" inside and no '-' at the end.
void checkComment(std::string_view text);
// A CDATA section: characters as above and no "]]>", which would end it early.
void checkCData(std::string_view text);
// The new content of a node as its setText would store it: text for an element or a text node,
// and the rules of its own kind for a comment, a CDATA section or an attribute.
void checkNodeText(const _xmlNode* node, std::string_view text);
// An element or attribute name: a qualified name ("local" or "prefix:local").
void checkName(std::string_view qname);

}  // namespace xml::detail
