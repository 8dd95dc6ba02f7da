#pragma once
// Shared key strings and the state carried from one scene to the next within
// one run. Nothing here is saved; the run-wide reset restores the launch values.
#include <cstdint>
#include <string>

struct GameConstant {
  // Keys that several scenes share, so every reader and writer agrees.
  static const std::string currentLevelpref;
  static const std::string unlockLevelsPref;
  static const std::string ModePref;
  static const std::string Deficulti;
  static const std::string Season;

  static bool isHomeScreen;
  static bool isModeScreen;
  static std::int32_t area;
  static std::int32_t vehicle_no;
};
