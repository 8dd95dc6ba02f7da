/*
 * Paints the test ads from the rectangles layout_ads gives, the same ones the pointer is tested
 * against. AdsPass::draw takes one layout and one scale for the frame, then hands each banner and
 * the full-screen ad to helpers that issue painter calls between begin and end. The helpers keep
 * no state, and text sizes follow the same scale as the boxes, so everything grows together.
 */
#include "platform/render/gl_ads_pass.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "platform/render/ad_layout.hpp"

namespace nl::gl {
namespace {

const Color kBannerFill{1.0f, 0.95f, 0.72f, 1};
const Color kInk{0.12f, 0.12f, 0.14f, 1};
const Color kBadge{0.98f, 0.75f, 0.1f, 1};
const Color kBackdrop{0.06f, 0.07f, 0.1f, 1};
const Color kCard{0.93f, 0.94f, 0.96f, 1};
const Color kCloseFill{0.97f, 0.97f, 0.97f, 1};
const Color kCountdownFill{0.18f, 0.2f, 0.26f, 1};
const Color kCountdownInk{1.0f, 0.85f, 0.2f, 1};
const Color kBarTrack{0.75f, 0.77f, 0.8f, 1};
const Color kBarFill{0.2f, 0.65f, 0.3f, 1};

UiRect inset(const UiRect& r, float d) { return {r.min + glm::vec2(d), r.max - glm::vec2(d)}; }

/// A size at which `s` fits `width`, at most `px`.
float fitting(const Font* font, const std::string& s, float px, float width) {
  if (!font) return px;
  const float w = font->measure(s, px);
  // Text width is taken to grow in step with its size: 200 wide at 20 px for a space of 100 gives
  // 10 px.
  return w > width && w > 0 ? px * width / w : px;
}

/// The small "Ad" mark in a creative's top left corner.
void badge(Painter& p, const Font* font, const UiRect& inside, float k) {
  const UiRect b{inside.min, inside.min + glm::vec2(26, 16) * k};
  p.rect(b, kBadge);
  p.text(font, "Ad", 12 * k, b, kInk);
}

void banner(Painter& p, const Font* font, const BannerOnScreen& b, float k) {
  p.rect(b.rect, kBannerFill);
  // The frame stays at least one pixel thick on small framebuffers, where k drops below 1.
  const float frame = std::max(1.0f, k);
  p.outline(b.rect, frame, kInk);
  const UiRect body = inset(b.rect, frame);
  badge(p, font, body, k);
  const std::string size = fmt::format("{} x {}", b.size.width, b.size.height);
  // The 56 units taken off are a little more than twice the badge's 26, so long text shrinks
  // before it fills the body.
  const float h = body.size().y, w = body.size().x - 56 * k;
  // Tall banners get two lines, low ones a single line. At k = 1.5 the limit is 84 pixels: a
  // 320x50 banner has a body of 72 and takes one line, a 320x100 one has 147 and takes two.
  if (h >= 56 * k) {
    const UiRect top{body.min, {body.max.x, body.min.y + h * 0.55f}}, bottom{{body.min.x, top.max.y}, body.max};
    p.text(font, "Test ad", fitting(font, "Test ad", 22 * k, w), top, kInk);
    p.text(font, size, fitting(font, size, 14 * k, w), bottom, kInk);
  } else {
    const std::string line = "Test ad  " + size;
    p.text(font, line, fitting(font, line, std::min(18 * k, h * 0.6f), w), body, kInk);
  }
}

void close_button(Painter& p, const Font* font, const UiRect& r, float k) {
  p.rect(r, kCloseFill);
  p.outline(r, std::max(1.0f, 2 * k), kInk);
  p.text(font, "X", r.size().y * 0.6f, r, kInk);
}

void fullscreen(Painter& p, const Font* font, const FullscreenOnScreen& f, float k) {
  using Kind = FullscreenOnScreen::Kind;
  p.rect(f.screen, kBackdrop);
  p.rect(f.card, kCard);
  const UiRect body = inset(f.card, 8 * k);
  badge(p, font, body, k);
  const glm::vec2 size = body.size();
  // A full-width strip between two fractions of the body's height, so the rows keep their places
  // at any screen size.
  auto band = [&](float from, float to) {
    return UiRect{{body.min.x, body.min.y + size.y * from}, {body.max.x, body.min.y + size.y * to}};
  };
  const bool video = f.kind == Kind::Rewarded;
  const std::string title = video ? "Rewarded video" : "Interstitial";
  p.text(font, "Test ad", 40 * k, band(0.12f, 0.32f), kInk);
  p.text(font, title, fitting(font, title, 28 * k, size.x * 0.9f), band(0.34f, 0.5f), kInk);
  p.text(font, f.unit, fitting(font, f.unit, 12 * k, size.x * 0.9f), band(0.5f, 0.6f), {0.35f, 0.37f, 0.42f, 1});
  if (video) {
    const std::string note = f.closable ? "Reward granted" : fmt::format("Reward in {} s", f.seconds_left);
    p.text(font, note, 20 * k, band(0.64f, 0.78f), kInk);
    UiRect bar = band(0.84f, 0.9f);
    // A tenth is cut from each side, leaving the bar 80% of the body's width; played then fills it
    // from the left, a quarter of the bar at 0.25.
    bar.min.x += size.x * 0.1f;
    bar.max.x -= size.x * 0.1f;
    p.rect(bar, kBarTrack);
    p.rect({bar.min, {bar.min.x + bar.size().x * f.played, bar.max.y}}, kBarFill);
  } else {
    p.text(font, "Close it with X", 16 * k, band(0.7f, 0.85f), {0.35f, 0.37f, 0.42f, 1});
  }
  if (f.closable) {
    close_button(p, font, f.corner, k);
  } else {
    // No skipping: the corner counts down where the close button will be.
    p.rect(f.corner, kCountdownFill);
    p.text(font, std::to_string(f.seconds_left), f.corner.size().y * 0.6f, f.corner, kCountdownInk);
  }
}

}  // namespace

void AdsPass::draw(glm::vec2 size, const Font* font) {
  const AdsOnScreen on = layout_ads(size);
  // Returns before begin, so a frame without ads makes no painter calls.
  if (on.banners.empty() && on.fullscreen.kind == FullscreenOnScreen::Kind::None) return;
  const float k = ad_unit_scale(size);
  painter_.begin(size);
  // Banners go in list order and the full-screen ad last, so what ends up on top is also what
  // AdPointer::target_at finds first.
  for (const BannerOnScreen& b : on.banners) banner(painter_, font, b, k);
  if (on.fullscreen.kind != FullscreenOnScreen::Kind::None) fullscreen(painter_, font, on.fullscreen, k);
  painter_.end();
}

}  // namespace nl::gl
