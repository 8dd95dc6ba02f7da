// Vibration: counted and logged; the window plugs gamepad rumble in.
#include <functional>
#include <utility>

#include "platform/engine/log.hpp"
#include "platform/engine/statics.hpp"
#include "platform/services/services.hpp"

namespace nl::services {
namespace {

int g_count = 0;
std::function<void()> g_rumble;  // the window's; kept across runs like the window itself
const StaticReset g_reset([] { g_count = 0; });

}  // namespace

void vibrate() {
  ++g_count;
  log::info("vibrate");
  if (g_rumble) g_rumble();
}

int vibration_count() { return g_count; }

void set_rumble_handler(std::function<void()> rumble) { g_rumble = std::move(rumble); }

}  // namespace nl::services
