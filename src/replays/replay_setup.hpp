#pragma once
// The level's set-up as a run found it when the level was built, and the
// summary of how it ended: taken by the recording, put back by the replay.
#include "platform/engine/engine.hpp"
#include "platform/store/memory_prefs.hpp"
#include "replays/replay_file.hpp"

class Gameplay_Script_Handler;

namespace nl::replays {

Setup capture_setup(Engine& e);
/// Puts the recorded store, choices, random numbers and clock back, just
/// before the level is built. Throws ReplayError for a random state that
/// does not read.
void apply_setup(Engine& e, const Setup& s, MemoryPrefs& prefs);
Summary summarize(Engine& e, Gameplay_Script_Handler& g, std::uint64_t frames, double seconds,
                  std::int32_t xp_before);

}  // namespace nl::replays
