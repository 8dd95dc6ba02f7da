#pragma once
// What the replay button's playback sets aside while it runs (replay_in_game.cpp).
#include "platform/ads/ads.hpp"
#include "platform/vehicle/drive_bindings.hpp"
#include "replays/replay_player.hpp"
#include "replays/replay_recorder.hpp"

namespace nl::replays {

struct Recorder::Playing {
  Replay replay;
  MemoryPrefs prefs;
  Player player{replay, prefs};
  Prefs* game_prefs = nullptr;
  ads::NetworkSettings network;
  DriveBindings bindings;
  std::int32_t vehicle_no = 0, area = 0, memory_mb = 0;
  bool is_home_screen = false, is_mode_screen = false;
  bool chased = false;
  double ended_for = 0;
};

}  // namespace nl::replays
