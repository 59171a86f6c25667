#include "text/BitmapFont.h"

// The glyph tables arrive with the font image; until then the font draws nothing.
const BitmapFont gameFont = {32,  0,       47,     "victor28pt", "../img/victor28pt.tga",
                             512, nullptr, nullptr};
