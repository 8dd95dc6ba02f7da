#pragma once
// Where the window opens: the size, position and full-screen state saved in
// the preference store at the last run, unless the command line says
// otherwise, kept on a display that is there now.
#include <optional>
#include <vector>

#include "app/options.hpp"
#include "platform/engine/prefs.hpp"

namespace nl::app {

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct WindowGeometry {
  /// The windowed size and position (kept while the window is full screen).
  int width = 1280, height = 720;
  std::optional<int> x, y;  // none: centred
  bool fullscreen = false;
};

/// Smallest saved size worth opening: the game's screens stay readable.
inline constexpr int kMinWindowWidth = 640, kMinWindowHeight = 360;

/// What the store holds from the last run (nothing saved: the defaults).
WindowGeometry saved_window(Prefs& prefs);
void save_window(Prefs& prefs, const WindowGeometry& g);

/// A saved window on today's displays (the first is the primary): one off
/// every display goes to the middle of the primary; a size below the
/// minimum is raised to it, one larger than its display shrinks to fit, and
/// then the window is moved to lie wholly on that display.
WindowGeometry fit_to_displays(WindowGeometry g, const std::vector<ScreenRect>& displays);

/// The window this run opens: the saved one fitted to the displays, with
/// --size, --fullscreen and --windowed winning over what was saved.
WindowGeometry window_to_open(Prefs* prefs, const RunOptions& o, const std::vector<ScreenRect>& displays);

}  // namespace nl::app
