// quality, print-quality: the quality level as the engine's own setting, so a
// script can draw any of the six levels and read what the game last set.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/console/script.hpp"
#include "app/console/values.hpp"
#include "platform/render/quality_levels.hpp"
#include "platform/render/scene_settings.hpp"

namespace nl::console {
namespace {

using ojson = nlohmann::ordered_json;

void quality(Context&, const Line& line) {
  const std::int32_t level = parse_int32(line.arg(0), "the quality level");
  if (level < 0 || level >= kQualityLevels)
    throw ScriptError(fmt::format("quality {}: the levels are 0 to {}", level, kQualityLevels - 1));
  QualitySettings::set_quality_level(level, false);
}

void print_quality(Context& ctx, const Line&) {
  ojson j;
  j["level"] = QualitySettings::level;
  j["name"] = quality_level(QualitySettings::level).name;
  j["anti_aliasing"] = QualitySettings::anti_aliasing;
  j["vsync_count"] = QualitySettings::vsync_count;
  ctx.emit(dump(j));
}

}  // namespace

void add_quality_commands(CommandTable& t) {
  t["quality"] = {quality, 1, 1, false};
  t["print-quality"] = {print_quality, 0, 0, false};
}

}  // namespace nl::console
