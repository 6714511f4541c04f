/*
 * Converts bytes to base64 text and back, three bytes to four characters. Encoding appends to the
 * caller's string; decoding collects six bits per character and emits a byte whenever eight are
 * ready.
 */
#include "platform/net/soap/Base64.h"

#include "platform/net/soap/XSValues.h"

namespace soap {
namespace {
const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int decodeChar(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

void appendBase64(std::string& out, const Bytes& bytes) {
  std::size_t i = 0;
  // Written as i + 2 < size because size() - 2 would wrap around for fewer than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  if (i + 1 == bytes.size()) {
    // The missing bytes count as zero bits: the single byte 0x4D gives indexes 19 and 16, so
    // "TQ==".
    const unsigned v = bytes[i] << 16;
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += '=';
  }
}

Bytes decodeBase64(std::string_view text) {
  Bytes out;
  unsigned acc = 0;
  int bits = 0, pad = 0;
  std::size_t count = 0;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    ++count;
    if (c == '=') {
      ++pad;
      continue;
    }
    const int v = decodeChar(c);
    // Once a '=' has been seen, only more '=' or blanks may follow.
    if (v < 0 || pad) throw ValueError("invalid base64Binary text");
    // Old bits shift out of the top harmlessly, since fewer than 14 low bits are in use.
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<unsigned char>((acc >> bits) & 0xFF));
    }
  }
  if (count % 4 != 0 || pad > 2) throw ValueError("invalid base64Binary text");
  return out;
}

}  // namespace soap
