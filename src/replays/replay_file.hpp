#pragma once
// A recorded level: how the level was set up when it loaded, every frame's
// time and input as it reached the game, and the summary of how it ended.
//
// On disk: "NLRP", the format version, the length and CRC-32 of the
// compressed body, then the body (zlib). A file is read whole and checked
// before anything plays; read() throws ReplayError saying what is wrong.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/input.hpp"
#include "platform/engine/prefs.hpp"

namespace nl::replays {

/// Bumped whenever a change to the game makes old runs play differently
/// (physics, traffic, timing, the level's rules): files of other versions
/// are refused rather than played wrong.
constexpr std::uint32_t kFormatVersion = 1;

class ReplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// How the level stood when it was built.
struct Setup {
  std::string mode;  // "career" or "race"
  std::int32_t level = 0, env = 0, vehicle = 0, difficulty = 0;
  std::vector<PrefEntry> prefs;  // the whole store, as the level read it
  // The choices the menus hand to the level outside the store.
  std::int32_t vehicle_no = 0, area = 0;
  bool is_home_screen = false, is_mode_screen = false;
  std::string random_state;
  double physics_backlog = 0;
  float time_scale = 1, fixed_step = 0.02f;
  double frame_time = 1.0 / 60.0;  // the frame time of the run, for the frames before the level
  std::int32_t memory_mb = 0;
  bool ads_auto_close = true;
  /// Whether the UI's focus was laid out every frame (the window) or only on
  /// frames with a key or press that could use it (headless).
  bool focus_every_frame = false;
  /// The keys and pad controls that drove the car (controls.json as it was),
  /// as {action: {"keys": [names], "pad": [names]}}: the recorded keys mean
  /// what they meant then, whatever the viewer's controls.json says.
  std::string bindings;
};

struct Frame {
  double dt = 0;
  bool held = false;
  Input::State input;
  glm::vec2 pointer_screen{0, 0}, focus_screen{0, 0};  // the sizes the UI met the pointer and focus at
  bool has_pedals = false;
  float pedals[5] = {0, 0, 0, 0, 1};  // throttle, brake, steer, handbrake, boost
  /// Buttons pressed from outside the frame (the autopilot, the console), in order.
  std::vector<std::string> presses;
  /// Full-screen ads the player closed before this frame.
  std::uint8_t ad_closes = 0;
  /// Where the player's car stood after the frame: what a ghost drives.
  bool has_pose = false;
  double game_seconds = 0;  // since the level was built, at the end of the frame
  glm::vec3 position{0, 0, 0};
  glm::quat rotation{1, 0, 0, 0};
};

/// How the level ended, as the player saw it.
struct Summary {
  std::string result;  // "complete" or "fail"
  std::string mode;
  std::int32_t level = 0, stars = 0, xp = 0;  // xp: what the outcome paid
  std::uint64_t frames = 0;
  double game_seconds = 0;
  bool operator==(const Summary&) const = default;
  /// One JSON line, without the newline.
  std::string line() const;
};

struct Replay {
  Setup setup;
  std::vector<Frame> frames;
  Summary summary;
  /// Game seconds from the load at which the car first reached each tenth
  /// of the way along the level's path (as many as it reached).
  std::vector<double> splits;
};

void write(const std::filesystem::path& file, const Replay& r);
/// Writes what encode() made (one run kept under two names is packed once).
void write_encoded(const std::filesystem::path& file, const std::string& bytes);
Replay read(const std::filesystem::path& file);
/// The same from and to bytes (tests, and read()).
std::string encode(const Replay& r);
Replay decode(const std::string& bytes);

}  // namespace nl::replays
