/*
 * Registers a type that has no fields or operations of its own.
 */
#include "ads-and-services/extra_big_banner_left_disable_script.hpp"

#include "platform/scene_data/reflect.hpp"

NL_REGISTER_TYPE(ExtraBigBannerLeftDisableScript) {}
