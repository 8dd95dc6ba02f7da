/*
 * Each operation and each frame appends one line of the form name(argument)@frame to the same log,
 * so a test can compare order, argument and timing in a single check.
 */
#include "platform/ui/ui_test_receiver.hpp"

#include <fmt/format.h>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl::test {

namespace {
std::uint64_t frame_of(const Component& c) { return c.engine().time().frame(); }
}  // namespace

void UiTestReceiver::Tap() { seen.push_back(fmt::format("Tap@{}", frame_of(*this))); }
void UiTestReceiver::SetLevel(std::int32_t level) { seen.push_back(fmt::format("SetLevel({})@{}", level, frame_of(*this))); }
// fmt prints the shortest text that reads back as the same float, so 1 gives "1" and 0.9f gives
// "0.9"; expected strings rely on this.
void UiTestReceiver::SetVolume(float volume) { seen.push_back(fmt::format("SetVolume({})@{}", volume, frame_of(*this))); }
void UiTestReceiver::on_frame() { seen.push_back(fmt::format("frame@{}", frame_of(*this))); }

}  // namespace nl::test

using nl::test::UiTestReceiver;

// These names are what bindings and scene files use to reach the methods.
NL_REGISTER_TYPE(UiTestReceiver) {
  t.op("Tap", &UiTestReceiver::Tap).op("SetLevel", &UiTestReceiver::SetLevel).op("SetVolume", &UiTestReceiver::SetVolume);
}
