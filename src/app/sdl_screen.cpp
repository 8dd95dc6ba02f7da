/*
 * Turns calls into made-up SDL events, which wait in the queue until SdlInput::poll takes them
 * along the path of real ones. Input therefore has no effect at the call itself, while size,
 * resize and screenshot act on the window directly. Pad keys become controller events and other
 * keys keyboard events, so both tables here must agree with the mappings in SdlInput or a key
 * arrives as another one, or not at all.
 */
#include "app/sdl_screen.hpp"

#include "app/screenshot.hpp"

#include <cmath>
#include <string_view>

namespace nl::app {
namespace {

// Rounds to the nearest point, halves away from zero: 10.5 gives 11, where a plain cast would give
// 10.
Sint32 coord(float v) { return static_cast<Sint32>(std::lround(v)); }

// The keys a player would press for each of the game's keys (the first of
// each pair the window maps).
SDL_Keycode keycode(Key k) {
  // Letters and digits are their own keycodes.
  if (const std::string_view name = key_name(k); name.size() == 1) return static_cast<SDL_Keycode>(name[0]);
  switch (k) {
    case Key::Back: return SDLK_ESCAPE;
    case Key::Up: return SDLK_UP;
    case Key::Down: return SDLK_DOWN;
    case Key::Left: return SDLK_LEFT;
    case Key::Right: return SDLK_RIGHT;
    case Key::Space: return SDLK_SPACE;
    case Key::Shift: return SDLK_LSHIFT;
    case Key::Ctrl: return SDLK_LCTRL;
    case Key::Alt: return SDLK_LALT;
    case Key::Tab: return SDLK_TAB;
    case Key::Enter: return SDLK_RETURN;
    case Key::F3: return SDLK_F3;
    case Key::F11: return SDLK_F11;
    default: return SDLK_UNKNOWN;
  }
}

// The gamepad's buttons for the game's pad keys.
SDL_GameControllerButton pad_button(Key k) {
  switch (k) {
    case Key::ShoulderLeft: return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    case Key::ShoulderRight: return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    case Key::PadUp: return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case Key::PadDown: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case Key::PadLeft: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case Key::PadRight: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    case Key::PadA: return SDL_CONTROLLER_BUTTON_A;
    case Key::PadX: return SDL_CONTROLLER_BUTTON_X;
    case Key::PadY: return SDL_CONTROLLER_BUTTON_Y;
    case Key::PadStart: return SDL_CONTROLLER_BUTTON_START;
    // Not a pad key: key() goes on to try the keyboard.
    default: return SDL_CONTROLLER_BUTTON_INVALID;
  }
}

// SDL copies the event into its queue, so the caller's local may go out of scope.
void push(SDL_Event& ev) { SDL_PushEvent(&ev); }

}  // namespace

glm::vec2 SdlScreen::size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlScreen::resize(glm::vec2 size) { SDL_SetWindowSize(window_, coord(size.x), coord(size.y)); }

void SdlScreen::button(glm::vec2 p, bool down) {
  SDL_Event ev{};
  ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  ev.button.windowID = SDL_GetWindowID(window_);
  ev.button.button = SDL_BUTTON_LEFT;
  ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.button.clicks = 1;
  ev.button.x = coord(p.x);
  ev.button.y = coord(p.y);
  // Kept for pointer_move, whose events then say whether the left button is down, as in a drag.
  held_ = down;
  push(ev);
}

void SdlScreen::pointer_move(glm::vec2 p) {
  SDL_Event ev{};
  ev.type = SDL_MOUSEMOTION;
  ev.motion.windowID = SDL_GetWindowID(window_);
  ev.motion.state = held_ ? SDL_BUTTON_LMASK : 0;
  ev.motion.x = coord(p.x);
  ev.motion.y = coord(p.y);
  push(ev);
}

void SdlScreen::wheel(glm::vec2 p, float notches) {
  SDL_Event ev{};
  ev.type = SDL_MOUSEWHEEL;
  ev.wheel.windowID = SDL_GetWindowID(window_);
  // A small turn such as 0.25 rounds to 0 here; preciseY keeps the fraction, and SdlInput prefers
  // it.
  ev.wheel.y = static_cast<Sint32>(std::lround(notches));
  ev.wheel.preciseY = notches;
  ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  ev.wheel.mouseX = coord(p.x);
  ev.wheel.mouseY = coord(p.y);
  push(ev);
}

void SdlScreen::key(Key k, bool down) {
  // Zeroed, so `repeat` is 0; poll would drop the key event otherwise.
  SDL_Event ev{};
  if (const SDL_GameControllerButton b = pad_button(k); b != SDL_CONTROLLER_BUTTON_INVALID) {
    ev.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    ev.cbutton.button = static_cast<Uint8>(b);
    ev.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    push(ev);
    return;
  }
  const SDL_Keycode code = keycode(k);
  // A key with no keycode is skipped silently.
  if (code == SDLK_UNKNOWN) return;
  ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  ev.key.windowID = SDL_GetWindowID(window_);
  ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.key.keysym.sym = code;
  ev.key.keysym.scancode = SDL_GetScancodeFromKey(code);
  push(ev);
}

bool SdlScreen::screenshot(const std::string& file, std::string& why) {
  // The last frame is still in the back buffer until the next one starts.
  int w = 0, h = 0;
  // Drawable pixels, not the window points of size(): on a high-DPI display the back buffer is
  // larger than the window's size in points.
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return write_screenshot(file, w, h, why);
}

}  // namespace nl::app
