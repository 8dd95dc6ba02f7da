// SDL2 is opened on its first call, not linked: with its X11, Wayland, sound
// server and codec libraries it is most of what the loader does at every
// start, and a headless run (tests, benchmarks, the autopilot) never calls it.
// The functions the game calls are defined here and hand on to the library.
#include <SDL.h>
#include <dlfcn.h>

#include <string>

#include "platform/engine/opened_library.hpp"

// Every SDL function the game calls, but SDL_InitSubSystem and SDL_GetError
// (below): return type, name, parameters, the call's arguments.
#define NL_SDL_FUNCTIONS(X)                                                                                        \
  X(int, SDL_BuildAudioCVT,                                                                                       \
    (SDL_AudioCVT * cvt, SDL_AudioFormat sf, Uint8 sc, int sr, SDL_AudioFormat df, Uint8 dc, int dr),             \
    (cvt, sf, sc, sr, df, dc, dr))                                                                                \
  X(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev))                                                   \
  X(int, SDL_ConvertAudio, (SDL_AudioCVT * cvt), (cvt))                                                           \
  X(SDL_Window*, SDL_CreateWindow, (const char* t, int x, int y, int w, int h, Uint32 f), (t, x, y, w, h, f))     \
  X(void, SDL_Delay, (Uint32 ms), (ms))                                                                           \
  X(void, SDL_DestroyWindow, (SDL_Window * w), (w))                                                               \
  X(void, SDL_FreeWAV, (Uint8 * buf), (buf))                                                                      \
  X(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * w), (w))                                                   \
  X(void, SDL_GL_DeleteContext, (SDL_GLContext c), (c))                                                           \
  X(void, SDL_GL_GetDrawableSize, (SDL_Window * win, int* w, int* h), (win, w, h))                                \
  X(int, SDL_GL_MakeCurrent, (SDL_Window * w, SDL_GLContext c), (w, c))                                           \
  X(int, SDL_GL_SetAttribute, (SDL_GLattr a, int v), (a, v))                                                      \
  X(int, SDL_GL_SetSwapInterval, (int i), (i))                                                                    \
  X(void, SDL_GL_SwapWindow, (SDL_Window * w), (w))                                                               \
  X(void, SDL_GameControllerClose, (SDL_GameController * c), (c))                                                 \
  X(Sint16, SDL_GameControllerGetAxis, (SDL_GameController * c, SDL_GameControllerAxis a), (c, a))                \
  X(SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * c), (c))                                  \
  X(SDL_GameController*, SDL_GameControllerOpen, (int i), (i))                                                    \
  X(int, SDL_GameControllerRumble, (SDL_GameController * c, Uint16 lo, Uint16 hi, Uint32 ms), (c, lo, hi, ms))    \
  X(const char*, SDL_GetCurrentVideoDriver, (void), ())                                                          \
  X(int, SDL_GetCurrentDisplayMode, (int i, SDL_DisplayMode * m), (i, m))                                         \
  X(int, SDL_GetDisplayBounds, (int i, SDL_Rect * r), (i, r))                                                     \
  X(int, SDL_GetNumVideoDisplays, (void), ())                                                                     \
  X(SDL_Scancode, SDL_GetScancodeFromKey, (SDL_Keycode k), (k))                                                   \
  X(int, SDL_GetWindowDisplayIndex, (SDL_Window * w), (w))                                                        \
  X(Uint32, SDL_GetWindowFlags, (SDL_Window * w), (w))                                                            \
  X(SDL_Window*, SDL_GetWindowFromID, (Uint32 id), (id))                                                          \
  X(Uint32, SDL_GetWindowID, (SDL_Window * w), (w))                                                               \
  X(void, SDL_GetWindowPosition, (SDL_Window * win, int* x, int* y), (win, x, y))                                 \
  X(void, SDL_GetWindowSize, (SDL_Window * win, int* w, int* h), (win, w, h))                                     \
  X(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * j), (j))                                              \
  X(SDL_AudioSpec*, SDL_LoadWAV_RW, (SDL_RWops * src, int freesrc, SDL_AudioSpec* format, Uint8** buf, Uint32* len), \
    (src, freesrc, format, buf, len))                                                                               \
  X(SDL_AudioDeviceID, SDL_OpenAudioDevice,                                                                       \
    (const char* d, int cap, const SDL_AudioSpec* want, SDL_AudioSpec* got, int allowed),                         \
    (d, cap, want, got, allowed))                                                                                 \
  X(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause), (dev, pause))                                 \
  X(int, SDL_PollEvent, (SDL_Event * e), (e))                                                                     \
  X(int, SDL_PushEvent, (SDL_Event * e), (e))                                                                     \
  X(void, SDL_QuitSubSystem, (Uint32 flags), (flags))                                                             \
  X(SDL_RWops*, SDL_RWFromFile, (const char* file, const char* mode), (file, mode))                               \
  X(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))                                  \
  X(int, SDL_SetWindowFullscreen, (SDL_Window * w, Uint32 f), (w, f))                                             \
  X(void, SDL_SetWindowPosition, (SDL_Window * w, int x, int y), (w, x, y))                                       \
  X(void, SDL_SetWindowSize, (SDL_Window * win, int w, int h), (win, w, h))                                       \
  X(void, SDL_SetWindowTitle, (SDL_Window * w, const char* t), (w, t))                                            \
  X(int, SDL_ShowSimpleMessageBox, (Uint32 f, const char* t, const char* m, SDL_Window* w), (f, t, m, w))

namespace {

// A bare soname with no slash in it, so dlopen looks for it along the system's library search
// path. The error texts below use it too.
constexpr const char* kLibrary = "libSDL2-2.0.so.0";

// One pointer per SDL function, filled once by sdl(). Check that error is empty before using a
// pointer: after a failed open they are all null, and after a failed lookup the table cannot be
// relied on either.
struct Sdl {
// decltype takes the pointer's type from the declaration in SDL.h and does not evaluate its
// operand, so nothing is called or linked here. The leading :: is needed because the slot has the
// same name as the function.
#define NL_SDL_SLOT(ret, name, params, args) decltype(&::name) name = nullptr;
  NL_SDL_FUNCTIONS(NL_SDL_SLOT)
#undef NL_SDL_SLOT
  decltype(&::SDL_InitSubSystem) init_subsystem = nullptr;
  // Kept out of the table, like init_subsystem, because its wrapper has to return a real message
  // when the library is absent, where a table row would return an empty result.
  decltype(&::SDL_GetError) get_error = nullptr;
  std::string error;  // why it could not be opened; empty once it is
};

using nl::opened_library::find;

const Sdl& sdl() {
  // The initialiser of a local static runs once, on the first call, and other threads arriving
  // meanwhile wait for it. A failure is kept just like a success: the library is not tried again
  // in this process.
  static const Sdl api = [] {
    Sdl s;
    // RTLD_NOW resolves the library's undefined functions here, so a broken dependency fails the
    // open instead of a later call. RTLD_LOCAL keeps its names from being used to resolve
    // libraries loaded afterwards. The handle is not closed, since the pointers taken from it are
    // used until the process ends.
    void* lib = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      // dlerror clears its message once read, so the result is kept instead of calling it twice.
      // It may be null, which must not be appended to a std::string; the library's name then
      // stands in.
      const char* why = dlerror();
      s.error = std::string("cannot load SDL2: ") + (why ? why : kLibrary);
      // The pointers are all still null here; the text in error is what keeps the wrappers from
      // calling through them.
      return s;
    }
    // Shared by all the lookups and tested once after the last, so the first name that is not
    // found does not end the search.
    std::string missing;
// For the SDL_Delay row this expands to find(lib, "SDL_Delay", s.SDL_Delay, missing): the same
// token gives both the text to look up and the slot to fill.
#define NL_SDL_FIND(ret, name, params, args) find(lib, #name, s.name, missing);
    NL_SDL_FUNCTIONS(NL_SDL_FIND)
#undef NL_SDL_FIND
    find(lib, "SDL_InitSubSystem", s.init_subsystem, missing);
    find(lib, "SDL_GetError", s.get_error, missing);
    // One absent function rules out the whole library, even if the game would not have called it
    // in this run. That way a wrapper needs to test only error, not its own pointer.
    if (!missing.empty()) s.error = std::string("cannot load SDL2: ") + kLibrary + " has no " + missing;
    return s;
  }();
  return api;
}

// A call SDL could not be opened for gives nothing (no window, no event, no
// device); SDL_InitSubSystem, which every use of SDL starts with, fails
// instead and SDL_GetError says why.
using nl::opened_library::nothing;

}  // namespace

extern "C" {

// Defines the function under SDL's own name, with the linkage SDL.h declared, so a row whose types
// disagree with the header does not compile. args carries its own parentheses: SDL_Delay ends in
// "return s.SDL_Delay (ms);", which is valid for void too. No parameter in the table may be called
// s, as it would clash with the local. When the library is not open, output parameters stay
// unwritten: SDL_GetWindowSize returns without touching w and h.
#define NL_SDL_DEFINE(ret, name, params, args) \
  ret SDLCALL name params {                    \
    const Sdl& s = sdl();                      \
    if (!s.error.empty()) return nothing<ret>(); \
    return s.name args;                        \
  }
// Slot, lookup and definition all come from the same row, so a further SDL function needs only a
// new row, with its arguments listed in the order of its parameters.
NL_SDL_FUNCTIONS(NL_SDL_DEFINE)
#undef NL_SDL_DEFINE

int SDLCALL SDL_InitSubSystem(Uint32 flags) {
  const Sdl& s = sdl();
  // -1 is how SDL reports failure here; 0 would mean success and let the caller carry on without a
  // library.
  return s.error.empty() ? s.init_subsystem(flags) : -1;
}

const char* SDLCALL SDL_GetError(void) {
  const Sdl& s = sdl();
  // The text belongs to the static table, so the pointer outlives the call and each call after a
  // failed open gives the same reason.
  return s.error.empty() ? s.get_error() : s.error.c_str();
}

}  // extern "C"
