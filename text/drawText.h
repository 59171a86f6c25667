// Strings drawn from the bitmap font as textured, alpha-blended quads in the current camera,
// and numbers formatted into fixed-width fields for them.
#pragma once

#include <cstdint>

#include "text/BitmapFont.h"

// Draws text with its first line's top at y and every line starting at x; size is a line's
// height in camera units, colour is RGBA packed from the most significant byte down, spacing
// an extra advance per glyph in texels. "\n" breaks the line; characters without a glyph are
// skipped. One GL_QUADS batch per call. Leaves texturing and blending off, front faces
// filled, and the colour, texture environment, blend function and texture as it set them.
int drawText(const BitmapFont& font, const char* text, float size, float x, float y,
             uint32_t colour, float spacing);

// Writes value right-aligned into length - 1 characters and a terminator, padded with "0"
// (zeroPad) or blanks; the units digit always shows, and digits that do not fit are dropped
// from the left. length must be at least 1.
void formatNumber(char* buffer, int length, uint32_t value, bool zeroPad);
