/*
 * Defines the shared preference keys and the in-memory choices, and registers a reset that gives
 * the choices their initial values again.
 */
#include "saved-state/game_constant.hpp"

#include "platform/engine/statics.hpp"

const std::string GameConstant::currentLevelpref = "Selected Level";
const std::string GameConstant::unlockLevelsPref = "Levels Unlocked";
const std::string GameConstant::ModePref = "Mode";
const std::string GameConstant::Deficulti = "Deficulti_Level";
const std::string GameConstant::Season = "Season_Level";

bool GameConstant::isHomeScreen = false;
bool GameConstant::isModeScreen = false;
std::int32_t GameConstant::area = 0;
std::int32_t GameConstant::vehicle_no = 0;

namespace {
// A new mutable static needs a line here too, or its value would carry over into the next run.
const nl::StaticReset reset_game_constant([] {
  GameConstant::isHomeScreen = false;
  GameConstant::isModeScreen = false;
  GameConstant::area = 0;
  GameConstant::vehicle_no = 0;
});
}  // namespace
