#pragma once
// controls.json: the player's driving keys, one list of names per action for
// the keyboard and for the gamepad:
//
//   {"keyboard": {"gas": ["up", "w"], ...}, "gamepad": {"gas": ["right_trigger"], ...}}
//
// An action left out keeps its default; an empty list leaves it unbound.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/vehicle/drive_bindings.hpp"

namespace nl {

struct ControlsFault {
  int line = 0;
  std::string what;
};

/// The bindings the text sets, or its first fault and the line it is on.
struct ParsedControls {
  std::optional<DriveBindings> bindings;
  ControlsFault fault;
};
ParsedControls parse_controls(std::string_view text);

/// The file's text for these bindings: every action, one a line.
std::string controls_json(const DriveBindings& b);

/// The bindings of `file`. A missing file is written with the defaults (the
/// player's copy to edit). A file that cannot be read or has a fault keeps
/// the defaults, says on the log which line is wrong, and is left as it is.
DriveBindings load_controls(const std::filesystem::path& file);

}  // namespace nl
