#include "platform/data/EditMask.h"

#include <cctype>
#include <vector>

namespace data {

namespace {

struct Slot {
  bool literal;
  char ch;  // the literal, or the mask character of an input slot
  int caseShift;  // 1 upper, -1 lower, 0 as typed
};

std::vector<Slot> Slots(std::string_view mask) {
  std::vector<Slot> slots;
  int shift = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    char c = mask[i];
    switch (c) {
      case '>': shift = (i + 1 < mask.size() && mask[i + 1] == '<') ? (++i, 0) : 1; break;
      case '<': shift = -1; break;
      case '!': break;
      case '\\':
        if (i + 1 < mask.size()) slots.push_back({true, mask[++i], 0});
        break;
      case '0': case '9': case '#': case 'L': case 'l': case 'A': case 'a': case 'C': case 'c':
        slots.push_back({false, c, shift});
        break;
      default: slots.push_back({true, c, 0}); break;
    }
  }
  return slots;
}

bool Accepts(char maskChar, char c) {
  unsigned char u = static_cast<unsigned char>(c);
  switch (maskChar) {
    case '0': case '9': return std::isdigit(u);
    case '#': return std::isdigit(u) || c == '+' || c == '-';
    case 'L': case 'l': return std::isalpha(u) || u >= 0x80;
    case 'A': case 'a': return std::isalnum(u) || u >= 0x80;
    default: return true;
  }
}

// "!" (outside a "\\" literal) puts the slots a short value leaves empty in front instead of behind.
bool LeadingBlanks(std::string_view mask) {
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == '\\') ++i;
    else if (mask[i] == '!') return true;
  }
  return false;
}

char Shift(char c, int shift) {
  if (shift > 0) return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (shift < 0) return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c;
}

}  // namespace

EditMaskParts ParseEditMask(std::string_view m) {
  EditMaskParts p;
  // The two trailing sections are found from the end, so that a ';' inside the mask survives.
  size_t last = m.rfind(';');
  if (last != std::string_view::npos && last > 0) {
    size_t prev = m.rfind(';', last - 1);
    if (prev != std::string_view::npos && last - prev == 2) {
      p.mask = std::string(m.substr(0, prev));
      p.saveLiterals = m[prev + 1] != '0';
      p.blank = last + 1 < m.size() ? m[last + 1] : ' ';
      return p;
    }
    if (last + 2 == m.size() && (m[last + 1] == '0' || m[last + 1] == '1')) {
      p.mask = std::string(m.substr(0, last));
      p.saveLiterals = m[last + 1] == '1';
      return p;
    }
  }
  p.mask = std::string(m);
  return p;
}

std::string FormatMaskText(std::string_view editMask, std::string_view value) {
  EditMaskParts parts = ParseEditMask(editMask);
  auto slots = Slots(parts.mask);
  std::string padded;
  if (!parts.saveLiterals && LeadingBlanks(parts.mask)) {
    size_t inputs = 0;
    for (const Slot& s : slots) inputs += s.literal ? 0 : 1;
    // The mask fills from its end: a short value is led by blanks, a long one loses its first
    // characters (a CNPJ kept as fifteen digits shows its last fourteen).
    if (value.size() < inputs) {
      padded = std::string(inputs - value.size(), ' ') + std::string(value);
      value = padded;
    } else if (value.size() > inputs) {
      value.remove_prefix(value.size() - inputs);
    }
  }
  std::string out;
  size_t v = 0;
  for (const Slot& s : slots) {
    if (s.literal) {
      out += s.ch;
      // A value stored with its literals carries them at the same place.
      if (parts.saveLiterals && v < value.size() && value[v] == s.ch) ++v;
      continue;
    }
    if (v < value.size()) {
      char c = value[v++];
      out += c == ' ' ? parts.blank : Shift(c, s.caseShift);
    } else {
      out += parts.blank;
    }
  }
  return out;
}

std::string MaskedTextToValue(std::string_view editMask, std::string_view text) {
  EditMaskParts parts = ParseEditMask(editMask);
  auto slots = Slots(parts.mask);
  std::string out;
  size_t t = 0;
  for (const Slot& s : slots) {
    if (t >= text.size()) break;
    if (s.literal) {
      if (text[t] == s.ch) {
        if (parts.saveLiterals) out += s.ch;
        ++t;
      }
      continue;
    }
    // Skip what this slot cannot take (a bare value typed without the literals lines up anyway).
    char c = text[t++];
    if (c == parts.blank || c == ' ') {
      if (parts.saveLiterals) out += ' ';
      continue;
    }
    if (Accepts(s.ch, c)) out += Shift(c, s.caseShift);
  }
  if (parts.saveLiterals) {
    while (!out.empty() && out.back() == ' ') out.pop_back();
  }
  return out;
}

}  // namespace data
