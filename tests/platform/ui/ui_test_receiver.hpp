#pragma once
// A component that receives button and slider operations and writes what
// reached it, and each of its frames, into one ordered log.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"

namespace nl::test {

class UiTestReceiver : public Component {
 public:
  std::vector<std::string> seen;

  void Tap();
  void SetLevel(std::int32_t level);
  void SetVolume(float volume);
  void on_frame() override;
};

}  // namespace nl::test
