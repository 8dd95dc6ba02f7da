// Feeds arbitrary bytes to the controls.json reader. It never throws; a fault
// names a line of the text; bindings it accepts are written out and read back
// the same. Anything else, a crash, a sanitizer report or a hang is a bug.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/vehicle/controls_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const nl::ParsedControls parsed = nl::parse_controls(text);
  if (!parsed.bindings) {
    const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (parsed.fault.line < 1 || parsed.fault.line > lines || parsed.fault.what.empty()) std::abort();
    return 0;
  }
  const nl::ParsedControls again = nl::parse_controls(nl::controls_json(*parsed.bindings));
  if (again.bindings != parsed.bindings) std::abort();
  return 0;
}
