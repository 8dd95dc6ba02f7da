// A replay in the window: the recorded frames play against the clock at the
// viewer's speed (½×, 1×, 2×, 4×), only the last frame of each drawn; while
// paused the window keeps drawing the frame it stands on. The viewer's keys:
// Space pauses, Up and Down change the speed, C cycles the cameras (chase,
// near, top, cinematic), Escape ends the replay.
#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ostream>

#include "app/app.hpp"
#include "app/replay_window.hpp"
#include "app/session.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "platform/engine/log.hpp"
#include "platform/vehicle/vehicle_camera.hpp"

namespace nl::app {
namespace {

constexpr std::array<double, 4> kSpeeds = {0.5, 1, 2, 4};
// Behind by more than this (a stall), the replay skips ahead no further than it.
constexpr double kMaxOwed = 0.25;
// The outcome stays on screen this long before the window closes.
constexpr double kHoldAtEnd = 3;

double now_seconds() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

std::string speed_name(double s) { return s == 0.5 ? "\u00bd\u00d7" : fmt::format("{:g}\u00d7", s); }

void next_camera(Engine& e) {
  VehicleCamera* cam = e.find_first<VehicleCamera>();
  if (!cam) return;
  if (cam->mode == VehicleCamera::Top)
    cam->set_cinematic();
  else
    cam->next_mode();
}

void draw_only(Engine& e) {
  if (!e.renderer()) return;
  Engine::DrawnPoses drawn(e);
  e.renderer()->render(e);
}

}  // namespace

int play_replay_in_window(Session& s, const replays::Replay& r, SDL_Window* window, std::uint64_t max_frames,
                          std::ostream& out, std::ostream& err) {
  Engine& e = *s.engine;
  replays::Player player(r, *s.replay_prefs);
  e.set_frame_tap(&player);
  player.begin(e);
  Renderer* renderer = e.renderer();
  std::size_t speed = 1;
  bool paused = false, chased = false;
  double last = now_seconds(), owed = 0, ended_at = -1;
  std::uint64_t drawn = 0;
  auto title = [&] {
    SDL_SetWindowTitle(window, fmt::format("Nitro Lane \u2014 replay {}{}", speed_name(kSpeeds[speed]),
                                           paused ? " (paused)" : "")
                                   .c_str());
  };
  title();
  auto viewer_keys = [&](const Input& in) {
    if (in.key_down(Key::Space)) paused = !paused;
    if (in.key_down(Key::Up)) speed = std::min(speed + 1, kSpeeds.size() - 1);
    if (in.key_down(Key::Down) && speed > 0) --speed;
    if (in.key_down(Key::C)) next_camera(e);
    if (in.key_down(Key::Back)) e.request_quit();
    if (in.key_down(Key::Space) || in.key_down(Key::Up) || in.key_down(Key::Down)) title();
  };
  while (!e.quit_requested() && (max_frames == 0 || drawn < max_frames)) {
    const double now = now_seconds();
    const double real = now - last;
    last = now;
    if (player.finished()) {
      if (ended_at < 0) ended_at = now;
      if (now - ended_at >= kHoldAtEnd) break;
    }
    if (paused || player.finished()) {
      Input* viewer = player.viewer_input();
      if (InputSource* src = e.input_source()) src->poll(e, *viewer);
      viewer->begin_frame();
      viewer_keys(*viewer);
      draw_only(e);
      ++drawn;
      SDL_Delay(10);
      continue;
    }
    owed = std::min(owed + real * kSpeeds[speed], kMaxOwed);
    // Frames whose recorded time has come; the last of them is drawn.
    int frames = 0;
    for (;;) {
      const std::size_t at = player.frames_played();
      const double dt = at < r.frames.size() ? r.frames[at].dt : r.setup.frame_time;
      if (owed < dt || player.finished()) break;
      owed -= dt;
      ++frames;
      e.set_renderer(nullptr);
      const bool last_of_them = owed < dt;
      if (last_of_them) e.set_renderer(renderer);
      e.run_frame();
      e.set_renderer(renderer);
      viewer_keys(*player.viewer_input());
      if (!chased && Gameplay_Script_Handler::gsh) {
        // The chase camera to begin with, whatever the recorded player chose.
        if (VehicleCamera* cam = e.find_first<VehicleCamera>()) cam->set_mode(VehicleCamera::Chase);
        chased = true;
      }
      if (last_of_them) break;
    }
    if (frames == 0) draw_only(e);
    ++drawn;
  }
  e.set_frame_tap(nullptr);
  if (!player.finished()) {
    log::infof("replay left at frame {} of {}", player.frames_played(), player.frame_count());
    return 0;
  }
  return finish_replay(player, out, err);
}

}  // namespace nl::app
