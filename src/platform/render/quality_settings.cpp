// The quality level (an index into the game's six levels), vertical sync and
// anti-aliasing. The renderer and the window read them every frame, so there
// is nothing expensive to apply at once.
#include <algorithm>
#include <cstddef>

#include "platform/engine/log.hpp"
#include "platform/engine/statics.hpp"
#include "platform/render/quality_levels.hpp"
#include "platform/render/scene_settings.hpp"

namespace nl {
namespace {
constexpr int kLowest = 0;
constexpr int kHighest = kQualityLevels - 1;
constexpr int kDefaultLevel = 3;
}  // namespace

int QualitySettings::level = kDefaultLevel;
int QualitySettings::vsync_count = 1;
int QualitySettings::anti_aliasing = kQualityTable[kDefaultLevel].anti_aliasing;

namespace {
const StaticReset g_reset([] {
  QualitySettings::level = kDefaultLevel;
  QualitySettings::vsync_count = 1;
  QualitySettings::anti_aliasing = kQualityTable[kDefaultLevel].anti_aliasing;
});
}  // namespace

const QualityLevel& quality_level(int level) { return kQualityTable[static_cast<std::size_t>(std::clamp(level, kLowest, kHighest))]; }

int multisample_count(int anti_aliasing) { return anti_aliasing <= 0 ? 1 : std::max(2, anti_aliasing); }

void QualitySettings::set_quality_level(int requested, bool /*apply_expensive_changes*/) {
  const int next = std::clamp(requested, kLowest, kHighest);
  if (next != requested) log::warnf("quality level {} is out of range {}..{}; using {}", requested, kLowest, kHighest, next);
  if (next != level) log::infof("quality level {} -> {} ({})", level, next, quality_level(next).name);
  level = next;
  // A level brings its own anti-aliasing; a caller may set another after it.
  anti_aliasing = quality_level(next).anti_aliasing;
}

}  // namespace nl
