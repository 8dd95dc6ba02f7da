#pragma once
// Small outside services: opening a URL, vibration, quitting.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nl::services {

/// Opens an http or https address in the desktop's browser (no shell is
/// involved); anything else is refused and logged. Headless runs only record
/// it. Returns whether it was accepted.
bool open_url(std::string_view url);
/// Every address accepted by open_url this run (tests and the console read it).
const std::vector<std::string>& opened_urls();
/// Windowed runs hand accepted addresses to xdg-open; headless runs (the
/// default) only record them. Set by the app, it lasts for the process.
void set_desktop(bool desktop);

/// Vibrates once (gamepad rumble where present); counted for tests.
void vibrate();
int vibration_count();
/// The window plugs gamepad rumble in here (an empty function unplugs it);
/// it lasts for the process, like set_desktop.
void set_rumble_handler(std::function<void()> rumble);

/// Asks the game to quit at the end of the frame.
void quit();

}  // namespace nl::services
