/*
 * Sends one fixed analytics event per operation, with constant names and values and no state kept
 * between calls.
 */
#include "ads-and-services/analytics_events_script.hpp"

#include "platform/scene_data/reflect.hpp"
#include "platform/services/analytics.hpp"

namespace an = nl::analytics;

void AnalyticsEventsScript::Event1() { an::log_event(an::kEventLogin); }
void AnalyticsEventsScript::Event2() { an::log_event("progress", "percent", 0.4); }
// The explicit type keeps the score a 32-bit integer.
void AnalyticsEventsScript::Event3() { an::log_event(an::kEventPostScore, an::kParameterScore, std::int32_t{42}); }
void AnalyticsEventsScript::Event4() {
  an::log_event(an::kEventJoinGroup, an::kParameterGroupId, std::string_view("spoon_welders"));
}

NL_REGISTER_TYPE(AnalyticsEventsScript) {
  // Event5 has an empty body but is listed too, so its name still resolves.
  t.op("Event1", &AnalyticsEventsScript::Event1)
      .op("Event2", &AnalyticsEventsScript::Event2)
      .op("Event3", &AnalyticsEventsScript::Event3)
      .op("Event4", &AnalyticsEventsScript::Event4)
      .op("Event5", &AnalyticsEventsScript::Event5);
}
