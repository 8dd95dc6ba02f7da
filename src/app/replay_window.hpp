#pragma once
// Shared by the headless and windowed replays.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>

#include "app/options.hpp"
#include "replays/replay_player.hpp"

namespace nl::app {

struct Session;

/// The file read and checked whole; nothing on a refusal (the reason on `err`).
std::optional<replays::Replay> read_replay(const std::filesystem::path& file, std::ostream& err);
/// The run's options for playing `r` back (its device memory).
RunOptions replay_options(const RunOptions& o, const replays::Replay& r);
/// Prints the summary of a finished replay; 0 when it played as recorded, else 1.
int finish_replay(const replays::Player& player, std::ostream& out, std::ostream& err);
/// Plays `r` in the window the session's engine draws into (0 frames: no bound).
int play_replay_in_window(Session& s, const replays::Replay& r, SDL_Window* window, std::uint64_t max_frames,
                          std::ostream& out, std::ostream& err);

}  // namespace nl::app
