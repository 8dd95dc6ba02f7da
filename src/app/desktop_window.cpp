#include "app/desktop_window.hpp"

#include "platform/engine/log.hpp"

namespace nl::app {

DesktopWindow::DesktopWindow(SDL_Window* window, Prefs* prefs, const WindowGeometry& opened)
    : window_(window), prefs_(prefs), g_(opened) {
  note_geometry();
}

DesktopWindow::~DesktopWindow() {
  note_geometry();
  save();
}

bool DesktopWindow::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void DesktopWindow::note_geometry() {
  g_.fullscreen = fullscreen();
  // Full screen and minimised sizes are not the window's own.
  if (g_.fullscreen || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return;
  int x = 0, y = 0;
  SDL_GetWindowSize(window_, &g_.width, &g_.height);
  SDL_GetWindowPosition(window_, &x, &y);
  g_.x = x;
  g_.y = y;
}

void DesktopWindow::save() {
  if (prefs_) save_window(*prefs_, g_);
}

void DesktopWindow::toggle_fullscreen() {
  note_geometry();
  const bool to_full = !g_.fullscreen;
  if (SDL_SetWindowFullscreen(window_, to_full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::warnf("cannot {} full screen: {}", to_full ? "go" : "leave", SDL_GetError());
    return;
  }
  if (!to_full) {
    // Not every video driver gives the window its size back.
    SDL_SetWindowSize(window_, g_.width, g_.height);
    if (g_.x && g_.y)
      SDL_SetWindowPosition(window_, *g_.x, *g_.y);
    else  // opened full screen on a first start: never had a place of its own
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  note_geometry();
  save();
}

bool DesktopWindow::handle(const SDL_Event& ev) {
  if (ev.type == SDL_WINDOWEVENT) {
    if (ev.window.event == SDL_WINDOWEVENT_MOVED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      note_geometry();
      save();
    }
    return false;
  }
  if (ev.type != SDL_KEYDOWN && ev.type != SDL_KEYUP) return false;
  const SDL_Keycode k = ev.key.keysym.sym;
  // Alt+Enter must not also press the focused button.
  if ((k != SDLK_RETURN && k != SDLK_KP_ENTER) || !(ev.key.keysym.mod & KMOD_ALT)) return false;
  if (ev.type == SDL_KEYDOWN && !ev.key.repeat) toggle_fullscreen();
  return true;
}

void DesktopWindow::after_input(const Input& input) {
  if (input.key_down(Key::F11)) toggle_fullscreen();
}

}  // namespace nl::app
