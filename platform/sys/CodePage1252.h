#pragma once
// Windows-1252, the code page of the workstations whose files (bank collection files and the other
// fixed-width exchanges) the module writes and reads. Texts inside the module stay UTF-8.
#include <string>
#include <string_view>
#include <vector>

namespace sys {

struct Windows1252 {
    std::string bytes;
    // The characters of the input that Windows-1252 cannot hold, in order of appearance (a byte
    // that is no UTF-8 counts as U+FFFD); each became '?' in bytes.
    std::vector<char32_t> unmapped;
};

Windows1252 EncodeWindows1252(std::string_view utf8);
// Every byte has a character: the five bytes the code page leaves undefined become the C1 controls
// of the same value, as Windows reads them, so a decode followed by an encode gives the bytes back.
std::string DecodeWindows1252(std::string_view bytes);

}  // namespace sys
