// The print commands: one JSON object per line on stdout.
#include <nlohmann/json.hpp>

#include "app/console/script.hpp"
#include "app/console/target.hpp"
#include "app/console/values.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/screen.hpp"
#include "platform/render/ui_focus.hpp"
#include "platform/services/services.hpp"
#include "platform/store/prefs_json.hpp"

namespace nl::console {
namespace {

using ojson = nlohmann::ordered_json;

// Resolves the target, then the field on it, as set does, so a script can read back what it set
// with the same two arguments.
void print(Context& ctx, const Line& line) {
  Target t = resolve_target(ctx.engine, line.arg(0));
  FieldRef f = FieldRef::find(t, line.arg(1).text);
  // An ordered_json prints its keys in the order they are set here, so the output line keeps a
  // fixed layout.
  ojson j;
  j["target"] = t.text;
  j["field"] = line.arg(1).text;
  j["value"] = ojson(f.get());
  ctx.emit(dump(j));
}

void print_active(Context& ctx, const Line& line) {
  Target t = resolve_target(ctx.engine, line.arg(0));
  ojson j;
  j["target"] = t.text;
  // False also when the object itself is on but a parent is off.
  j["active"] = t.object->active_in_hierarchy();
  ctx.emit(dump(j));
}

void print_drawn(Context& ctx, const Line& line) {
  Target t = resolve_target(ctx.engine, line.arg(0));
  const glm::vec3 p = ctx.engine.drawn_position(*t.object);
  ojson j;
  j["target"] = t.text;
  j["position"] = {p.x, p.y, p.z};
  ctx.emit(dump(j));
}

// Joined as text, not parsed into an ojson, so prefs_to_json must return a complete JSON value.
void print_prefs(Context& ctx, const Line&) {
  // The same text as `nitrolane --prefs`, so floats keep their float form.
  ctx.emit("{\"prefs\":" + prefs_to_json(ctx.engine.prefs().all()) + "}");
}

void print_time(Context& ctx, const Line&) {
  Time& time = ctx.engine.time();
  ojson j;
  j["time_scale"] = static_cast<double>(time.scale());
  j["fixed_step"] = static_cast<double>(time.fixed_step());
  j["frame"] = time.frame();
  j["game_time"] = time.game_time();
  j["real_time"] = time.real_time();
  ctx.emit(dump(j));
}

void print_log(Context& ctx, const Line& line) {
  ojson j;
  j["log"] = log::recent(parse_count(line.arg(0), "the line count"));
  ctx.emit(dump(j));
}

void print_scene(Context& ctx, const Line&) {
  std::size_t objects = 0;
  ctx.engine.for_each_object([&](SceneObject&) { ++objects; });
  ojson j;
  j["scene"] = ctx.engine.scenes().active_name();
  j["index"] = ctx.engine.scenes().active_index();
  j["objects"] = objects;
  ctx.emit(dump(j));
}

void print_urls(Context& ctx, const Line&) {
  ojson j;
  j["urls"] = services::opened_urls();
  ctx.emit(dump(j));
}

void print_vibrations(Context& ctx, const Line&) {
  ojson j;
  j["vibrations"] = services::vibration_count();
  ctx.emit(dump(j));
}

void print_quit(Context& ctx, const Line&) {
  ojson j;
  j["quit"] = ctx.engine.quit_requested();
  ctx.emit(dump(j));
}

void print_focus(Context& ctx, const Line&) {
  UiFocus& focus = ui_focus();
  // Brings the shared focus up to date with the UI at the current window size before it is read;
  // otherwise the line could show a focus from before the last command.
  focus.update(ctx.engine, ctx.screen.size());
  ojson j;
  const SceneObject* o = focus.focused();
  // Both branches are made ojson so that no focus gives a JSON null and not a string.
  j["focus"] = o ? ojson(o->path()) : ojson(nullptr);
  ctx.emit(dump(j));
}

}  // namespace

// The numbers are the fewest and most arguments. A trailing false marks a command that needs no
// scene, so it can run before the first one starts; the commands that look up objects, count them
// or read the focus leave it out.
void add_print_commands(CommandTable& t) {
  t["print"] = {print, 2, 2};
  t["print-active"] = {print_active, 1, 1};
  t["print-drawn"] = {print_drawn, 1, 1};
  t["print-prefs"] = {print_prefs, 0, 0, false};
  t["print-time"] = {print_time, 0, 0, false};
  t["print-log"] = {print_log, 1, 1, false};
  t["print-scene"] = {print_scene, 0, 0};
  t["print-urls"] = {print_urls, 0, 0, false};
  t["print-vibrations"] = {print_vibrations, 0, 0, false};
  t["print-quit"] = {print_quit, 0, 0, false};
  t["print-focus"] = {print_focus, 0, 0};
}

}  // namespace nl::console
