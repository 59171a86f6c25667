#include "support/soundMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>

#include "support/wavReader.h"

namespace soundMatch {
namespace {

constexpr double Pi = 3.14159265358979323846;

using Bins = std::vector<std::complex<double>>;

void fft(Bins& a, bool inverse) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    double angle = (inverse ? 2.0 : -2.0) * Pi / static_cast<double>(length);
    for (size_t start = 0; start < n; start += length) {
      for (size_t k = 0; k < length / 2; ++k) {
        std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
        std::complex<double> even = a[start + k];
        std::complex<double> odd = a[start + k + length / 2] * w;
        a[start + k] = even + odd;
        a[start + k + length / 2] = even - odd;
      }
    }
  }
  if (inverse) {
    for (auto& x : a) x /= static_cast<double>(n);
  }
}

// The resampler's reach each side, in samples of the lower of the two rates.
constexpr double ResamplerTaps = 32;

double sinc(double x) { return x == 0 ? 1.0 : std::sin(Pi * x) / (Pi * x); }

// Blackman's window over [-1, 1]: its side lobes lie 58 dB down or more.
double blackman(double x) { return 0.42 + 0.5 * std::cos(Pi * x) + 0.08 * std::cos(2 * Pi * x); }

}  // namespace

std::string soundFolderOf(const std::string& program) {
  std::string bin = program.substr(0, program.rfind('/'));
  return bin.substr(0, bin.rfind('/')) + "/snd/";
}

std::vector<double> soundSamples(const std::string& folder, const std::string& name) {
  WavSound wav = decodeWav(readWholeFile(folder + name));
  EXPECT_EQ(wav.error, "") << name;
  return wav.channels > 0 ? wav.channel(0) : std::vector<double>{};
}

std::vector<double> s16Samples(const std::string& raw) {
  std::vector<double> samples;
  for (size_t at = 0; at + 2 <= raw.size(); at += 2) {
    int16_t sample = 0;
    std::memcpy(&sample, raw.data() + at, sizeof sample);  // the machine's own byte order
    samples.push_back(sample);
  }
  return samples;
}

std::vector<double> floatSamples(const std::string& raw) {
  std::vector<double> samples;
  for (size_t at = 0; at + 4 <= raw.size(); at += 4) {
    float sample = 0;
    std::memcpy(&sample, raw.data() + at, sizeof sample);
    samples.push_back(32768.0 * sample);
  }
  return samples;
}

std::vector<double> resampled(const std::vector<double>& samples, double from, double to) {
  if (from == to || samples.empty()) return samples;
  // Below the lower rate's half, where neither rate can hold more.
  const double cutoff = std::min(1.0, to / from);
  const double reach = ResamplerTaps / cutoff;  // in input samples
  const double step = from / to;
  const auto length = static_cast<size_t>(static_cast<double>(samples.size()) / step);
  const auto last = static_cast<long>(samples.size()) - 1;
  std::vector<double> out(length);
  for (size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) * step;
    const long first = std::max(0L, static_cast<long>(std::ceil(t - reach)));
    const long end = std::min(last, static_cast<long>(std::floor(t + reach)));
    double sum = 0;
    for (long k = first; k <= end; ++k) {
      const double x = t - static_cast<double>(k);
      sum += samples[static_cast<size_t>(k)] * cutoff * sinc(cutoff * x) * blackman(x / reach);
    }
    out[i] = sum;
  }
  return out;
}

Match bestMatch(const std::vector<double>& signal, const std::vector<double>& pattern) {
  Match best;
  const size_t m = pattern.size();
  if (m == 0 || signal.size() < m) return best;
  size_t n = 1;
  while (n < signal.size() + m) n <<= 1;
  Bins a(n);
  Bins b(n);
  std::copy(signal.begin(), signal.end(), a.begin());
  std::copy(pattern.begin(), pattern.end(), b.begin());
  fft(a, false);
  fft(b, false);
  for (size_t i = 0; i < n; ++i) a[i] *= std::conj(b[i]);
  fft(a, true);
  double patternEnergy = 0;
  for (double p : pattern) patternEnergy += p * p;
  std::vector<double> energy(signal.size() + 1, 0.0);  // running sums of the signal squared
  for (size_t i = 0; i < signal.size(); ++i) energy[i + 1] = energy[i] + signal[i] * signal[i];
  for (size_t lag = 0; lag + m <= signal.size(); ++lag) {
    double window = energy[lag + m] - energy[lag];
    if (window < 1e-3 * patternEnergy) continue;
    double score = a[lag].real() / std::sqrt(patternEnergy * window);
    if (score > best.score) best = {score, a[lag].real() / patternEnergy, lag};
  }
  return best;
}

double peakDb(const std::vector<double>& samples) {
  double peak = 0;
  for (double s : samples) peak = std::max(peak, std::fabs(s));
  return 20.0 * std::log10(std::max(peak, 1.0) / 32768.0);
}

ScriptedGameSound expectScriptedGameSound(const std::vector<double>& heard,
                                          const std::string& soundFolder, bool fires) {
  ScriptedGameSound found;
  EXPECT_GE(heard.size(), Rate / 2) << "the capture is shorter than half a second";
  if (heard.size() < Rate / 2) return found;

  // The first thing heard is the music's opening, within half a second of the device opening.
  std::vector<double> opening = soundSamples(soundFolder, "vorlaneSolariumSuspende.wav");
  opening.resize(std::min(opening.size(), Rate / 40));
  std::vector<double> firstHalfSecond(heard.begin(), heard.begin() + Rate / 2);
  found.music = bestMatch(firstHalfSecond, opening);
  EXPECT_GT(found.music.score, 0.95) << "the music's opening is not in the first half second";

  // Mixing only adds, so the shot is in the capture at the level the mix gives it, whatever
  // else sounds over it; what sounds over it only lowers the match, never the level. Without
  // a press nothing in the capture is like it.
  found.shot = bestMatch(heard, soundSamples(soundFolder, "vorlaneFire.wav"));
  const Match& shot = found.shot;
  std::string where = "best match " + std::to_string(shot.score) + " at sample " +
                      std::to_string(shot.at) + " of " + std::to_string(heard.size()) + ", level " +
                      std::to_string(shot.gain);
  if (fires) {
    EXPECT_GT(shot.score, 0.5) << "no shot heard: " << where;
    // Every voice plays at one level, the files setting the balance: the shot and the music
    // are each found in the mix at the same gain over their files.
    EXPECT_NEAR(shot.gain / found.music.gain, 1.0, 0.15)
        << "the shot is not at the music's level (" << found.music.gain << "): " << where;
  } else {
    EXPECT_LT(shot.score, 0.3) << "a shot heard with no fire pressed: " << where;
  }
  return found;
}

}  // namespace soundMatch
