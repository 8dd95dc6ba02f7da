#pragma once
// The game's six quality levels, 0 to 5: what each one changes in the
// picture. `QualitySettings::level` indexes this table; the renderer reads
// it every frame, so a change shows on the next frame with nothing reloaded.
// Level 3 draws the scenes as they are made; the levels below it give up
// distance, scenery and resolution for speed, the ones above add distance and
// smoother edges.
#include <array>

namespace nl {

enum class TextureFilter {
  Bilinear,   // no mipmaps: distant patterns shimmer
  Mipmapped,  // bilinear in the nearest mipmap
  Trilinear,  // blended between mipmaps
  Anisotropic,  // trilinear, sharp at grazing angles (`anisotropy` samples)
};

struct QualityLevel {
  const char* name;
  /// Times the scene's own camera far plane and fog distances.
  float draw_distance;
  /// The share of each scenery scatter's placements drawn, spread evenly along its list.
  float scenery_density;
  /// The sun's shadow map, texels square; 0: no map, a soft patch of shade under each vehicle instead.
  int shadow_map_size;
  /// The level's own anti-aliasing value (see QualitySettings::anti_aliasing).
  int anti_aliasing;
  TextureFilter texture_filter;
  int anisotropy;  // with TextureFilter::Anisotropic
  /// The 3D scene is drawn at this share of the window's width and height and
  /// stretched to it; the UI is always drawn at the window's own resolution.
  float render_scale;
};

inline constexpr int kQualityLevels = 6;

inline constexpr std::array<QualityLevel, kQualityLevels> kQualityTable{{
    {"lowest", 0.4f, 0.3f, 0, 0, TextureFilter::Bilinear, 1, 0.5f},
    {"very low", 0.6f, 0.5f, 0, 0, TextureFilter::Mipmapped, 1, 0.7f},
    {"low", 0.8f, 0.75f, 0, 0, TextureFilter::Trilinear, 1, 0.85f},
    {"medium", 1.0f, 1.0f, 1024, 0, TextureFilter::Trilinear, 1, 1.0f},
    {"high", 1.25f, 1.0f, 2048, 2, TextureFilter::Anisotropic, 4, 1.0f},
    {"highest", 1.5f, 1.0f, 4096, 4, TextureFilter::Anisotropic, 8, 1.0f},
}};

/// The entry of `level`, clamped into the table.
const QualityLevel& quality_level(int level);

/// Multisampling for an anti-aliasing value: 0 is off (one sample), 1 the
/// fewest samples that smooth an edge (2), larger values that many samples.
int multisample_count(int anti_aliasing);

}  // namespace nl
