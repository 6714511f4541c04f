#pragma once
// The edit-mask formatter of fields and controls, compatible with the original's masks:
// "mask;save-literals;blank", where the mask characters are 0 (digit), 9 (digit or blank),
// # (digit, sign or blank), L/l (letter), A/a (letter or digit), C/c (any character), > < to
// change case, \ for a literal, and anything else a literal. With save-literals 0 the stored value
// holds only the typed characters; the shown text puts the literals back.
#include <string>
#include <string_view>

namespace data {

struct EditMaskParts {
  std::string mask;       // the mask proper, without the two trailing sections
  bool saveLiterals = true;
  char blank = '_';
};

EditMaskParts ParseEditMask(std::string_view editMask);

// The stored value shown through the mask. A value shorter than the mask leaves the rest blank; with
// "!" in a mask that does not save literals, the blanks come first and the value fills the last slots.
std::string FormatMaskText(std::string_view editMask, std::string_view value);

// The value to store from a text typed or shown through the mask: literals dropped unless the mask
// saves them, blanks dropped.
std::string MaskedTextToValue(std::string_view editMask, std::string_view text);

}  // namespace data
