/*
 * Carries a banner from request to removal: loads are logged and answered later through the shared
 * scheduler, and each change that can affect what is on screen passes one check that logs only
 * real transitions. The network lists banners by weak pointer, so the caller of create owns them,
 * and a pending callback does nothing once its banner is gone.
 */
#include "platform/ads/network_state.hpp"

namespace nl::ads {

using Kind = LogEntry::Kind;

std::shared_ptr<BannerView> BannerView::create(std::string unit, AdSize size, AdPosition position) {
  std::shared_ptr<BannerView> b(new BannerView(std::move(unit), size, position));
  auto& list = NetworkState::get().banners;
  std::erase_if(list, [](const std::weak_ptr<BannerView>& w) { return w.expired(); });
  list.push_back(b);
  return b;
}

BannerView::BannerView(std::string unit, AdSize size, AdPosition position)
    : unit_(std::move(unit)), size_(size), position_(position) {}

BannerView::~BannerView() = default;

void BannerView::load(const AdRequest& request) {
  if (destroyed_) return;
  detail::record_request(Kind::Banner, unit_, request);
  // A second load raises load_seq_ from 1 to 2, so the first answer, still holding 1, is dropped
  // below.
  std::uint64_t seq = ++load_seq_;
  std::weak_ptr<BannerView> weak = weak_from_this();
  detail::answer_load([weak, seq](std::optional<AdError> error) {
    auto self = weak.lock();
    if (!self || self->destroyed_ || seq != self->load_seq_) return;
    if (error) {
      detail::record(Kind::Banner, self->unit_, "failed");
      self->on_failed_to_load.emit(*error);
      return;
    }
    self->loaded_ = true;
    detail::record(Kind::Banner, self->unit_, "loaded");
    self->note_visibility();
    self->on_loaded.emit();
  });
}

void BannerView::show() {
  shown_ = true;
  note_visibility();
}

void BannerView::hide() {
  shown_ = false;
  note_visibility();
}

void BannerView::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  note_visibility();
  detail::record(Kind::Banner, unit_, "destroyed");
}

void BannerView::note_visibility() {
  // Hiding a banner that has not loaded changes nothing on screen, so it logs nothing.
  if (visible() == was_visible_) return;
  was_visible_ = visible();
  detail::record(Kind::Banner, unit_, was_visible_ ? "shown" : "hidden");
}

void click_banner(const std::string& unit) {
  for (auto& w : NetworkState::get().banners) {
    auto b = w.lock();
    if (!b || !b->visible() || b->unit() != unit) continue;
    detail::record(Kind::Banner, unit, "clicked");
    std::weak_ptr<BannerView> weak = b;
    detail::soon([weak] {
      // Locks again for each event, since a handler may release the last owner.
      if (auto self = weak.lock()) self->on_opening.emit();
      if (auto self = weak.lock()) self->on_left_application.emit();
      if (auto self = weak.lock()) self->on_closed.emit();
    });
    return;
  }
}

}  // namespace nl::ads
