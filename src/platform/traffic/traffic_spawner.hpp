#pragma once
// Spawns the traffic cars that drive a road's lanes.
#include <cstdint>

#include "platform/engine/component.hpp"

namespace nl {

class TrafficSpawner : public Component {
 public:
  /// How many traffic cars the road holds at most.
  std::int32_t total_cars = 0;
  /// How many are on the road now; never more than total_cars.
  std::int32_t current_cars = 0;

  /// Sets both counts (negative values count as 0; current is kept within total).
  void set_counts(std::int32_t total, std::int32_t current);
};

}  // namespace nl
