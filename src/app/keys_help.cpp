/*
 * Builds the key list for the help text: first a fixed table for the menus and the window, then a
 * line for each driving action, taken from the default bindings so that the text follows them.
 */
#include "app/keys_help.hpp"

#include <fmt/format.h>

#include "platform/vehicle/drive_bindings.hpp"

namespace nl::app {
namespace {

struct KeyLine {
  const char* keys;
  const char* what;
};

// The keys of the menus and the window; the car's are the bindings' below.
constexpr KeyLine kFixed[] = {
    {"arrow keys, D-pad", "menus and dialogs: move the focus to the nearest button that way"},
    {"Enter, pad A", "press the focused button"},
    {"Left, Right", "move a focused slider; step the level list a card (also the shoulder buttons)"},
    {"mouse", "click the buttons; drag or turn the wheel over the level list"},
    {"Escape, pad B, Start, Back", "back: the exit question in the menus, pause in a level"},
    {"Down", "completion dialog: replay the star reveal"},
    {"F3", "show or hide the frame rate (the settings' \"Show frame rate\" switch)"},
    {"F11, Alt+Enter", "full screen on or off"},
};

}  // namespace

std::string keys_help() {
  std::string out = "\nKeys:\n";
  // Pads the keys to 28 columns so the descriptions line up; longer text is not cut, it pushes its
  // description to the right.
  for (const KeyLine& k : kFixed) out += fmt::format("  {:<28}{}\n", k.keys, k.what);
  // Named as controls.json names them, so a player can find them there.
  out += "\nDriving (the defaults; controls.json in the config dir changes them):\n";
  const DriveBindings d = DriveBindings::defaults();
  for (std::size_t i = 0; i < kDriveActions; ++i) {
    std::string keys, pad;
    // The comma goes in front of a name only when the string already holds one, so a single key
    // prints without a separator.
    for (Key k : d.keys[i]) keys += (keys.empty() ? "" : ", ") + std::string(keyboard_key_name(k));
    for (const PadControl& c : d.pad[i]) pad += (pad.empty() ? "" : ", ") + pad_control_name(c);
    out += fmt::format("  {:<28}{}; gamepad: {}\n", action_name(static_cast<DriveAction>(i)), keys, pad);
  }
  return out;
}

}  // namespace nl::app
