/*
 * Ties the test component types to the names scene data uses for their fields and operations. Each
 * registration fills a table through t, and on_create leaves a record of what the fields held when
 * the engine woke the component.
 */
#include "platform/scene_data/test_types.hpp"

#include "platform/scene_data/reflect.hpp"

namespace nl::test {

// Joins the label and the target's path with "|". A label "A" with an unset target gives "A|-", so
// a test can tell whether fields and references were filled in before this call.
void TestFieldKinds::on_create() { seen_at_create = label + "|" + (target ? target->path() : std::string("-")); }

}  // namespace nl::test

using nl::test::TestAbstract;
using nl::test::TestDerivedTarget;
using nl::test::TestFieldKinds;
using nl::test::TestTarget;

// flag and hits have no field entry: through this table they change only by way of SetFlag and
// Hit.
NL_REGISTER_TYPE(TestTarget) {
  t.field("count", &TestTarget::count)
      .field("speed", &TestTarget::speed)
      .field("label", &TestTarget::label)
      .op("Hit", &TestTarget::Hit)
      .op("SetCount", &TestTarget::SetCount)
      .op("SetSpeed", &TestTarget::SetSpeed)
      .op("SetLabel", &TestTarget::SetLabel)
      .op("SetFlag", &TestTarget::SetFlag)
      .op("Explode", &TestTarget::Explode);
}

NL_REGISTER_TYPE(TestDerivedTarget) { t.base<TestTarget>(); }

NL_REGISTER_TYPE(TestAbstract) {}

NL_REGISTER_TYPE(TestFieldKinds) {
  t.field("flag", &TestFieldKinds::flag)
      .field("count", &TestFieldKinds::count)
      .field("speed", &TestFieldKinds::speed)
      .field("label", &TestFieldKinds::label)
      .field("tint", &TestFieldKinds::tint)
      .field("v2", &TestFieldKinds::v2)
      .field("v3", &TestFieldKinds::v3)
      .field("v4", &TestFieldKinds::v4)
      .field("times", &TestFieldKinds::times)
      .field("names", &TestFieldKinds::names)
      .field("target", &TestFieldKinds::target)
      .field("other", &TestFieldKinds::other)
      .field("targets", &TestFieldKinds::targets)
      .field("on_click", &TestFieldKinds::on_click);
}
