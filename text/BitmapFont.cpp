#include "text/BitmapFont.h"

// The tables are generated with the font image (tools/fontgen) and describe it.
const BitmapFont gameFont = {
    32, 95, 47, "victor28pt", "../img/victor28pt.tga", 512, gameGlyphMetrics, gameGlyphUvs};
