// --help and the README name every option the parser accepts (from the
// parser's own table, so a new option cannot be left out), and --help lists
// the keys.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "platform/vehicle/drive_bindings.hpp"

namespace nl::app {
namespace {

CommandLine parse(std::vector<const char*> args) {
  args.insert(args.begin(), "nitrolane");
  return parse_command_line(static_cast<int>(args.size()), args.data());
}

// An option named in running text: not the front of a longer one.
bool names(const std::string& text, const std::string& option) {
  for (std::size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
    const std::size_t end = at + option.size();
    if (end == text.size() || !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-')) return true;
  }
  return false;
}

TEST(Help, EveryOptionIsInTheHelpAndTheReadme) {
  const CommandLine table = parse({});
  ASSERT_GT(table.accepted.size(), 20u);
  const CommandLine help = parse({"--help"});
  ASSERT_EQ(help.exit_code, 0);
  std::stringstream readme;
  readme << std::ifstream(std::string(NL_SOURCE_DIR) + "/README.md").rdbuf();
  for (const std::string& o : table.accepted) {
    EXPECT_TRUE(names(help.out, o)) << o << " is not in --help";
    EXPECT_TRUE(names(readme.str(), o)) << o << " is not in the README";
  }
}

// Every default driving binding, on its action's line, as controls.json names it.
TEST(Help, ListsTheKeysAndTheDefaultDrivingBindings) {
  const std::string out = parse({"--help"}).out;
  for (const char* k : {"F3", "F11", "Alt+Enter", "Escape", "Enter", "arrow keys"})
    EXPECT_NE(out.find(k), std::string::npos) << k;
  const DriveBindings d = DriveBindings::defaults();
  for (std::size_t i = 0; i < kDriveActions; ++i) {
    const std::string action(action_name(static_cast<DriveAction>(i)));
    const std::size_t at = out.find("\n  " + action + " ");
    ASSERT_NE(at, std::string::npos) << action;
    const std::string line = out.substr(at + 1, out.find('\n', at + 1) - at - 1);
    for (Key k : d.keys[i]) EXPECT_TRUE(names(line, std::string(keyboard_key_name(k)))) << line;
    for (const PadControl& c : d.pad[i]) EXPECT_TRUE(names(line, pad_control_name(c))) << line;
  }
}

}  // namespace
}  // namespace nl::app
