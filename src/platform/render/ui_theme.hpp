#pragma once
// The one look of every screen: rounded panels and buttons with a soft
// shadow, lit from above, and how a button shows that it is pointed at,
// pressed or out of use. Sizes are in canvas units (they scale with the UI).
#include "platform/scene_data/color.hpp"

namespace nl::theme {

inline constexpr float kCornerRadius = 12;
/// Buttons are lighter at the top and darker at the bottom by this share.
inline constexpr float kButtonShade = 0.14f;
inline constexpr float kPanelShade = 0.05f;
inline constexpr float kShadowSoftness = 10;
inline constexpr float kShadowDrop = 4;
inline constexpr float kShadowAlpha = 0.35f;

/// A pressed button sinks by this much, darkens, and its shadow tightens.
inline constexpr float kPressedSink = 3;
inline constexpr float kPressedShade = 0.78f;
inline constexpr float kPressedShadowSoftness = 3;
inline constexpr float kPressedShadowDrop = 1;
inline constexpr float kHoverLight = 1.12f;
inline constexpr float kDisabledShade = 0.6f;

inline constexpr Color kSliderFill{0.98f, 0.72f, 0.16f, 1};
inline constexpr Color kSliderKnob{1, 1, 1, 1};
inline constexpr Color kFocusRing{1, 0.85f, 0.2f, 1};
inline constexpr float kFocusRingWidth = 4;

}  // namespace nl::theme
