/*
 * Collects reset callbacks and runs them in registration order, then clears the recent log.
 */
#include "platform/engine/statics.hpp"

#include <vector>

#include "platform/engine/log.hpp"

namespace nl {
namespace {
std::vector<std::function<void()>>& resets() {
  // Created on first use, so registration works whichever file's initialisers run first.
  static std::vector<std::function<void()>> r;  // built by static initialisers
  return r;
}
}  // namespace

StaticReset::StaticReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void StaticReset::reset_all() {
  for (auto& r : resets()) r();
  log::clear_recent();
}

}  // namespace nl
