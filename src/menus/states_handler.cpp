/*
 * Registers the four stat fields by name; the garage reads them as bar targets.
 */
#include "menus/states_handler.hpp"

#include "platform/scene_data/reflect.hpp"

NL_REGISTER_TYPE(StatesHandler) {
  t.field("sterngth", &StatesHandler::sterngth)
      .field("speed", &StatesHandler::speed)
      .field("handling", &StatesHandler::handling)
      .field("accelaration", &StatesHandler::accelaration);
}
