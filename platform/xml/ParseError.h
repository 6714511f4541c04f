#pragma once

#include <stdexcept>
#include <string>

namespace xml {

// Any failure of the XML layer that is not a parse error.
class Error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A text that is not well formed or that the safe parser refuses. what() gives the parser's reason,
// the line and the beginning of the text at that line.
class ParseError : public Error {
public:
  ParseError(std::string reason, int line, std::string nearText);
  const std::string& reason() const { return reason_; }
  int line() const { return line_; }
  const std::string& nearText() const { return nearText_; }

private:
  std::string reason_;
  int line_;
  std::string nearText_;
};

}  // namespace xml
