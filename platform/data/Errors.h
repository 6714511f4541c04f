#pragma once
// Exceptions of the dataset layer. Abort is the silent exception: a Before event throws it to stop
// the operation, and the application's handler shows nothing for it.
#include <stdexcept>
#include <string>

namespace data {

class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text or value that cannot become the field's or parameter's type.
class ConversionError : public DataError {
 public:
  using DataError::DataError;
};

class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort() { throw EAbort(); }

}  // namespace data
