// The sounds go out as the plainest WAV there is: mono, 16-bit PCM, 44100 Hz.
#pragma once

#include <string>

#include "synth.h"

namespace soundgen {

// Writes the samples rounded to 16 bits; a sample beyond full scale is an error, never
// clipped quietly.
void writeWav(const std::string& path, const Samples& samples);

}  // namespace soundgen
