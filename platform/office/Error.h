#pragma once

#include <stdexcept>

namespace office {

// A word-processing file that cannot be read, filled or written; the text names the file and why.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace office
