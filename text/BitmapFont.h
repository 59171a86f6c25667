// The game's bitmap font: where each glyph of the printable ASCII characters lies in the
// font image, and how wide it is.
#pragma once

#include <cstdint>

struct GlyphMetrics {
  int32_t bearing;   // texels before the glyph; may be negative
  int32_t width;     // texels
  int32_t trailing;  // texels after the glyph; may be negative
};

struct GlyphUv {
  float uLeft;
  float uRight;
  float vTop;
};

struct BitmapFont {
  int32_t firstChar;
  int32_t glyphCount;
  int32_t cellHeight;
  const char* textureName;
  const char* texturePath;
  int32_t textureHeight;
  const GlyphMetrics* metrics;
  const GlyphUv* uvs;
};

extern const BitmapFont gameFont;
extern const GlyphMetrics gameGlyphMetrics[95];
extern const GlyphUv gameGlyphUvs[95];
