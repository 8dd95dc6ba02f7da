// pref-int, pref-float, pref-string, pref-delete: saved values, written
// through the run's store as the game would write them. They need no scene,
// so a script can set up saved values before the first scene starts.
#include "app/console/script.hpp"
#include "app/console/values.hpp"
#include "platform/engine/engine.hpp"

namespace nl::console {
namespace {

void pref_int(Context& ctx, const Line& line) {
  ctx.engine.prefs().set_int(line.arg(0).text, parse_int32(line.arg(1), "the value"));
}

void pref_float(Context& ctx, const Line& line) {
  ctx.engine.prefs().set_float(line.arg(0).text, parse_float(line.arg(1), "the value"));
}

void pref_string(Context& ctx, const Line& line) { ctx.engine.prefs().set_string(line.arg(0).text, line.arg(1).text); }

void pref_delete(Context& ctx, const Line& line) { ctx.engine.prefs().delete_key(line.arg(0).text); }

}  // namespace

void add_pref_commands(CommandTable& t) {
  t["pref-int"] = {pref_int, 2, 2, false};
  t["pref-float"] = {pref_float, 2, 2, false};
  t["pref-string"] = {pref_string, 2, 2, false};
  t["pref-delete"] = {pref_delete, 1, 1, false};
}

}  // namespace nl::console
