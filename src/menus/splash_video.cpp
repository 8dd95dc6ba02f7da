/*
 * Loads build index 1 as soon as the component starts.
 */
#include "menus/splash_video.hpp"

#include "platform/engine/engine.hpp"
#include "platform/scene_data/reflect.hpp"

void SplashVideo::on_start() { engine().scenes().load(kMenuBuildIndex); }

NL_REGISTER_TYPE(SplashVideo) {}
