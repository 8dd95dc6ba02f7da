#pragma once
// The window's own keys and memory: F11 and Alt+Enter switch between the
// window and the desktop's full screen, and the windowed size and position
// and the full-screen state are saved in the preference store as they change
// (and once more when the window closes), for the next start.
#include <SDL.h>

#include "app/window_geometry.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/prefs.hpp"

namespace nl::app {

class DesktopWindow {
 public:
  /// `opened` is what the window was opened with; `prefs` may be null (nothing saved).
  DesktopWindow(SDL_Window* window, Prefs* prefs, const WindowGeometry& opened);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  /// True when the event was the window's (Alt+Enter): the game does not see it.
  bool handle(const SDL_Event& ev);
  /// F11 is a game key first (a console script can press it too); it acts here.
  void after_input(const Input& input);

  void toggle_fullscreen();
  bool fullscreen() const;
  /// The windowed geometry, also while full screen.
  const WindowGeometry& geometry() const { return g_; }

 private:
  void note_geometry();
  void save();
  SDL_Window* window_;
  Prefs* prefs_;
  WindowGeometry g_;
};

}  // namespace nl::app
