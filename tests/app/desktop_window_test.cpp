// The window's full-screen keys, fed as SDL events into an offscreen window
// (no display, no GL): Alt+Enter is the window's and never presses the
// focused button, F11 switches back, and the store follows at once.
#include "app/desktop_window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/sdl_input.hpp"
#include "platform/engine/engine.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace nl::app {
namespace {

// Each test gets a real window at 50,60 sized 800 by 500. Keys pushed into SDL's queue or tapped
// straight into the engine's input are taken up by the next run_frame, and the checks then compare
// the window's own state with what the store holds.
class DesktopWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL picks its video driver during initialisation, so the hint has to come first.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    window_ = SDL_CreateWindow("test", 50, 60, 800, 500, SDL_WINDOW_RESIZABLE);
    if (!window_) GTEST_SKIP() << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // Googletest calls this even after a skip in SetUp, when window_ may still be null.
  void TearDown() override {
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Press and release are queued together, so one frame gets both; the plain Enter check relies on
  // the key still counting as down in that frame.
  static void enter(Uint16 mod) {
    for (bool down : {true, false}) {
      SDL_Event ev{};
      ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      ev.key.keysym.sym = SDLK_RETURN;
      ev.key.keysym.mod = mod;
      SDL_PushEvent(&ev);
    }
  }
  bool full() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }
  SDL_Window* window_ = nullptr;
};

TEST_F(DesktopWindowTest, AltEnterAndF11SwitchFullScreenAndTheStoreFollows) {
  auto prefs = SqlitePrefs::open(":memory:");
  WindowGeometry opened;
  opened.width = 800;
  opened.height = 500;
  DesktopWindow desktop(window_, prefs.get(), opened);
  Engine engine;
  SdlInput input(window_);
  input.set_desktop(&desktop);
  engine.set_input_source(&input);

  enter(KMOD_LALT);
  engine.run_frame();
  EXPECT_TRUE(full());
  EXPECT_FALSE(engine.input().key_down(Key::Enter)) << "Alt+Enter reached the game";
  EXPECT_EQ(prefs->get_int("WindowFullScreen", -1), 1);
  EXPECT_EQ(prefs->get_int("WindowWidth", 0), 800) << "the windowed size is kept while full screen";

  enter(KMOD_NONE);
  engine.run_frame();
  EXPECT_TRUE(engine.input().key_down(Key::Enter)) << "plain Enter is the game's";
  EXPECT_TRUE(full());

  engine.input().queue_tap(Key::F11);
  engine.run_frame();
  desktop.after_input(engine.input());
  EXPECT_FALSE(full());
  int w = 0, h = 0, x = 0, y = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GetWindowPosition(window_, &x, &y);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 500);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  EXPECT_EQ(prefs->get_int("WindowFullScreen", -1), 0);

  // A player's resize is saved as it happens.
  SDL_SetWindowSize(window_, 900, 600);
  // The size fields of this event stay zero, so the 900 by 600 expected below cannot come from it.
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  SDL_PushEvent(&ev);
  engine.run_frame();
  EXPECT_EQ(prefs->get_int("WindowWidth", 0), 900);
  EXPECT_EQ(prefs->get_int("WindowHeight", 0), 600);
  // The input is declared after the engine and destroyed before it, so it is detached first.
  engine.set_input_source(nullptr);
}

}  // namespace
}  // namespace nl::app
