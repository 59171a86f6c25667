// Finding a sound in a captured mix: where a sound file's samples line up best with what was
// heard, by normalised cross-correlation (through an FFT, as captures run to seconds).
#pragma once

#include <cstddef>
#include <vector>

struct Match {
  double score = 0;  // 1 where the signal is exactly the pattern, at any level
  double gain = 0;   // the pattern's level there: 1 when it is in the mix as it was made
  size_t at = 0;
};

// Where `pattern` lines up best in `signal`, by normalised cross-correlation. Other sound
// mixed over the pattern lowers the score; silence matches nothing.
Match bestMatch(const std::vector<double>& signal, const std::vector<double>& pattern);
