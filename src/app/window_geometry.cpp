/*
 * Takes the window's geometry from the preference store to the window about to open, and back
 * again. window_to_open reads the store through saved_window, hands the result to fit_to_displays
 * and lays the command-line options over it last, so a size given there is neither raised to the
 * minimum nor shrunk to a display. save_window writes the keys that saved_window reads, so the two
 * have to change together.
 */
#include "app/window_geometry.hpp"

#include <algorithm>
#include <cstdint>

namespace nl::app {
namespace {

constexpr const char* kX = "WindowX";
constexpr const char* kY = "WindowY";
constexpr const char* kWidth = "WindowWidth";
constexpr const char* kHeight = "WindowHeight";
constexpr const char* kFullScreen = "WindowFullScreen";

// In 64 bits: saved values may be anything an int holds.
std::int64_t overlap(const ScreenRect& d, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  // On one axis the overlap runs from the larger start to the smaller end: a window at x 1800, 640
  // wide, on a display spanning 0 to 1920 shares 1920 - 1800 = 120 columns. Both axes are tested
  // below because two negative spans would multiply to a positive area.
  const std::int64_t ox = std::min<std::int64_t>(x + w, std::int64_t{d.x} + d.w) - std::max<std::int64_t>(x, d.x);
  const std::int64_t oy = std::min<std::int64_t>(y + h, std::int64_t{d.y} + d.h) - std::max<std::int64_t>(y, d.y);
  return ox > 0 && oy > 0 ? ox * oy : 0;
}

int clamp_to(int v, int lo, int hi) { return hi < lo ? lo : std::clamp(v, lo, hi); }

}  // namespace

WindowGeometry saved_window(Prefs& prefs) {
  WindowGeometry g;
  g.width = prefs.get_int(kWidth, g.width);
  g.height = prefs.get_int(kHeight, g.height);
  if (prefs.has_key(kX) && prefs.has_key(kY)) {
    g.x = prefs.get_int(kX, 0);
    g.y = prefs.get_int(kY, 0);
  }
  g.fullscreen = prefs.get_int(kFullScreen, 0) != 0;
  return g;
}

void save_window(Prefs& prefs, const WindowGeometry& g) {
  // Only what changed: a drag across the screen is many events.
  auto put = [&prefs](const char* key, int v) {
    // Without the has_key test a first value of 0 would match the fallback and not be written.
    if (!prefs.has_key(key) || prefs.get_int(key, 0) != v) prefs.set_int(key, v);
  };
  put(kWidth, g.width);
  put(kHeight, g.height);
  if (g.x && g.y) {
    put(kX, *g.x);
    put(kY, *g.y);
  }
  put(kFullScreen, g.fullscreen ? 1 : 0);
}

WindowGeometry fit_to_displays(WindowGeometry g, const std::vector<ScreenRect>& displays) {
  g.width = std::max(g.width, kMinWindowWidth);
  g.height = std::max(g.height, kMinWindowHeight);
  if (displays.empty()) return g;
  // The display showing most of the window; none: the primary, centred.
  const ScreenRect* on = nullptr;
  std::int64_t best = 0;
  if (g.x && g.y)
    for (const ScreenRect& d : displays)
      if (const std::int64_t a = overlap(d, *g.x, *g.y, g.width, g.height); a > best) {
        best = a;
        on = &d;
      }
  const bool placed = on != nullptr;
  if (!on) on = &displays.front();
  g.width = std::min(g.width, on->w);
  g.height = std::min(g.height, on->h);
  if (placed) {
    // The size was cut to the display first, so the range is not inverted: a width of 1280 on a
    // 1920 display at 0 allows 0 to 640, and a saved x of 1800 becomes 640.
    g.x = clamp_to(*g.x, on->x, on->x + on->w - g.width);
    g.y = clamp_to(*g.y, on->y, on->y + on->h - g.height);
  } else {
    g.x = on->x + (on->w - g.width) / 2;
    g.y = on->y + (on->h - g.height) / 2;
  }
  return g;
}

WindowGeometry window_to_open(Prefs* prefs, const RunOptions& o, const std::vector<ScreenRect>& displays) {
  WindowGeometry g;
  if (prefs) {
    const WindowGeometry saved = saved_window(*prefs);
    // Nothing saved yet: the default size, centred, as on a first start.
    if (saved.x || prefs->has_key(kWidth)) g = fit_to_displays(saved, displays);
    g.fullscreen = saved.fullscreen;
  }
  if (o.window_size) {
    g.width = o.window_size->width;
    g.height = o.window_size->height;
  }
  if (o.fullscreen) g.fullscreen = true;
  // Tested last, so windowed wins if both options are given.
  if (o.windowed) g.fullscreen = false;
  return g;
}

}  // namespace nl::app
