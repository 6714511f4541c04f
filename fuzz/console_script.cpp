// A script typed at the console, line by line, over the current invoice list on the demo database
// put back to its state: the console's commands and their quoting, on whatever screen the lines lead to. A
// line that fits nothing on the screen ends the run with the console's own failure naming the line, as
// the end of the script does; anything else that escapes the screens is a finding. The whole input is
// the script.
#include "fuzz/DemoConsole.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* console = new zvfuzz::DemoConsole("console");  // the module stays loaded to the end
  console->fresh();
  (void)console->run(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
