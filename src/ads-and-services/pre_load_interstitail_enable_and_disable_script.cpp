/*
 * Registers the type with no fields and no operations.
 */
#include "ads-and-services/pre_load_interstitail_enable_and_disable_script.hpp"

#include "platform/scene_data/reflect.hpp"

NL_REGISTER_TYPE(PreLoadInterstitailEnableAndDisableScript) {}
