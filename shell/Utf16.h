#pragma once
// The original counted and indexed text in UTF-16 code units; our texts are UTF-8. These helpers let
// the routines that count characters (padding, deleting, scrambling) keep the original's arithmetic.
#include <string>
#include <string_view>

namespace shell {

// A byte that is not valid UTF-8 is read as the Latin-1 character of that code, so nothing is lost.
std::u16string paraUtf16(std::string_view texto);
std::string deUtf16(std::u16string_view texto);

// Length in UTF-16 code units, as the original's Length.
std::size_t comprimentoUtf16(std::string_view texto);

// Upper case of ASCII and of the Latin-1 letters (à..þ), enough for Portuguese names.
std::string maiusculas(std::string_view texto);

// Upper case of every letter that has a single upper-case form, as a pt_BR UTF-8 locale gives it,
// whatever the process locale is; letters without one (ß) stay as they are.
std::string maiusculasUnicode(std::string_view texto);

}  // namespace shell
