// click, hold, release, drag, wheel, resize, print-rect, print-hit, print-layout-faults: the
// commands by screen position; screenshot and print-particles: what the window drew.
// The pointer takes the way a player's does (the test ads first,
// then the UI laid out on the run's window), so what a click reaches is what
// the screen shows there.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/console/script.hpp"
#include "app/console/target.hpp"
#include "app/console/values.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/ad_layout.hpp"
#include "platform/render/ad_pointer.hpp"
#include "platform/render/gl_font.hpp"
#include "platform/render/layout_check.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/screen.hpp"
#include "platform/render/screen_input.hpp"
#include "platform/render/ui_layout.hpp"

namespace nl::console {
namespace {

using ojson = nlohmann::ordered_json;

/// The point (args i, i+1), inside the window.
glm::vec2 point(const Context& ctx, const Line& line, std::size_t i) {
  const float x = parse_float(line.arg(i), "x");
  const float y = parse_float(line.arg(i + 1), "y");
  const glm::vec2 size = ctx.screen.size();
  if (x < 0 || y < 0 || x >= size.x || y >= size.y)
    throw ScriptError(fmt::format("{}, {} is outside the {}x{} window", line.arg(i).text, line.arg(i + 1).text,
                                  size.x, size.y));
  return {x, y};
}

// Pixels to a hundredth: what a rect of the layout's floats means on a screen.
double px(float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; }

/// Where `target` is drawn on the run's window: an object (its visible rect)
/// or a part of the test ads as print-hit names it; empty when it is not.
UiRect drawn_rect(Context& ctx, const Target& target) {
  const glm::vec2 size = ctx.screen.size();
  for (const UiNode& n : layout_ui(ctx.engine, size))
    if (n.object == target.object) return n.visible().clipped_to({{0, 0}, size});
  return {};
}

UiRect ad_rect(Context& ctx, const std::string& name) {
  const glm::vec2 size = ctx.screen.size();
  const AdsOnScreen on = layout_ads(size);
  const FullscreenOnScreen& f = on.fullscreen;
  UiRect r;
  if (name.ends_with(":close")) r = f.corner;
  else if (name.ends_with(":creative")) r = f.card;
  for (const BannerOnScreen& b : on.banners)
    if (name == "ad:banner:" + b.unit) r = b.rect;
  r = r.clipped_to({{0, 0}, size});
  // Only what a press there reaches (a countdown is no close button).
  if (r.empty() || AdPointer::target_name((r.min + r.max) * 0.5f, size) != name) return {};
  return r;
}

void click(Context& ctx, const Line& line) {
  glm::vec2 p;
  if (line.arg_count() == 1) {
    // Where the target is drawn at this window's size, so a script clicks the same thing at any size.
    const std::string& name = line.arg(0).text;
    const UiRect r = name.starts_with("ad:") ? ad_rect(ctx, name) : drawn_rect(ctx, resolve_target(ctx.engine, line.arg(0)));
    if (r.empty()) throw ScriptError(name + " is not drawn on the screen");
    p = (r.min + r.max) * 0.5f;
  } else {
    p = point(ctx, line, 0);
  }
  ctx.screen.pointer_down(p);
  ctx.screen.pointer_up(p);
  ctx.run_frames(1);
}

void hold(Context& ctx, const Line& line) {
  ctx.screen.pointer_down(point(ctx, line, 0));
  ctx.run_frames(1);
}

void release(Context& ctx, const Line& line) {
  ctx.screen.pointer_up(point(ctx, line, 0));
  ctx.run_frames(1);
}

void drag(Context& ctx, const Line& line) {
  const glm::vec2 from = point(ctx, line, 0);
  const glm::vec2 to = point(ctx, line, 2);
  const double seconds = parse_seconds(line.arg(4), "the drag time");
  const double frame = ctx.engine.settings().frame_time;
  const auto moves = static_cast<std::uint64_t>(std::max(1.0, std::ceil(seconds / frame - 1e-9)));
  ctx.screen.pointer_down(from);
  ctx.run_frames(1);
  for (std::uint64_t i = 1; i <= moves; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(moves);
    ctx.screen.pointer_move(from + (to - from) * t);
    ctx.run_frames(1);
  }
  ctx.screen.pointer_up(to);
  ctx.run_frames(1);
}

void wheel(Context& ctx, const Line& line) {
  const glm::vec2 p = point(ctx, line, 0);
  ctx.screen.wheel(p, static_cast<float>(parse_int32(line.arg(2), "the notch count")));
  ctx.run_frames(1);
}

void resize(Context& ctx, const Line& line) {
  const std::int32_t w = parse_int32(line.arg(0), "the width");
  const std::int32_t h = parse_int32(line.arg(1), "the height");
  if (w < 1 || h < 1 || w > 16384 || h > 16384) throw ScriptError(fmt::format("no window of {}x{}", w, h));
  ctx.screen.resize({static_cast<float>(w), static_cast<float>(h)});
  ctx.run_frames(1);
}

void print_rect(Context& ctx, const Line& line) {
  Target t = resolve_target(ctx.engine, line.arg(0));
  ojson j;
  j["target"] = t.text;
  j["rect"] = nullptr;
  if (const UiRect r = drawn_rect(ctx, t); !r.empty()) j["rect"] = {px(r.min.x), px(r.min.y), px(r.size().x), px(r.size().y)};
  ctx.emit(dump(j));
}

void print_hit(Context& ctx, const Line& line) {
  const glm::vec2 p = point(ctx, line, 0);
  ojson j;
  if (auto hit = pointer_hit(ctx.engine, p, ctx.screen.size()))
    j["hit"] = *hit;
  else
    j["hit"] = nullptr;
  ctx.emit(dump(j));
}

void print_layout_faults(Context& ctx, const Line&) {
  // Measured only: no GL context is needed, so headless scripts check texts too.
  static const std::unique_ptr<gl::Font> font = gl::Font::load_default(false);
  ojson j;
  j["size"] = {ctx.screen.size().x, ctx.screen.size().y};
  j["faults"] = layout_faults(ctx.engine, ctx.screen.size(), font.get());
  ctx.emit(dump(j));
}

void print_particles(Context& ctx, const Line&) {
  ojson j;
  const ParticleField* field = ParticleField::on_screen();
  j["particles"] = field ? field->live() : 0;
  if (field && field->live()) {
    const glm::vec3 c = field->centre();
    j["centre"] = {c.x, c.y, c.z};
  } else {
    j["centre"] = nullptr;
  }
  ctx.emit(dump(j));
}

void screenshot(Context& ctx, const Line& line) {
  std::string why;
  if (!ctx.screen.screenshot(line.arg(0).text, why)) throw ScriptError("no screenshot: " + why);
}

}  // namespace

void add_screen_commands(CommandTable& t) {
  t["click"] = {click, 1, 2};
  t["drag"] = {drag, 5, 5};
  t["hold"] = {hold, 2, 2};
  t["release"] = {release, 2, 2};
  t["wheel"] = {wheel, 3, 3};
  t["resize"] = {resize, 2, 2};
  t["print-rect"] = {print_rect, 1, 1};
  t["print-hit"] = {print_hit, 2, 2};
  t["print-layout-faults"] = {print_layout_faults, 0, 0};
  t["screenshot"] = {screenshot, 1, 1};
  t["print-particles"] = {print_particles, 0, 0};
}

}  // namespace nl::console
