#pragma once
// The keys for --help: every key the game answers to, in a window and in
// the menus, with the driving keys as controls.json has them by default.
#include <string>

namespace nl::app {

std::string keys_help();

}  // namespace nl::app
