#pragma once
// Operations for controls that log analytics events.
#include "platform/engine/component.hpp"

class AnalyticsEventsScript : public nl::Behaviour {
 public:
  /// The standard login event.
  void Event1();
  /// "progress" with "percent" = 0.4.
  void Event2();
  /// The standard post-score event, score 42.
  void Event3();
  /// The standard join-group event, group "spoon_welders".
  void Event4();
  /// Logs nothing.
  void Event5() {}
};
