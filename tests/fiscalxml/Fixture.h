/*
 * Reads test XML from the source tree and turns what an action throws into text, so that a test
 * can compare a failure by its message.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fiscalxml_test {

inline std::string fixture(const std::string& name) {
  std::ifstream in(std::string(ZV_SOURCE_DIR) + "/tests/fixtures/xml/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline std::string errorOf(auto&& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace fiscalxml_test
