// Finding a sound in a captured mix (soundMatch.h).
#include "support/soundMatch.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

using Bins = std::vector<std::complex<double>>;

// In-place radix-2 transform: the length must be a power of two. Only the inverse divides by n, so
// forward then inverse restores the input.
void fft(Bins& a, bool inverse) {
  const size_t n = a.size();
  // Bit-reversed order lets the butterflies work in place: with n = 8, index 1 swaps with 4.
  // Testing i < j swaps each pair once, not back again.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    double angle = (inverse ? 2.0 : -2.0) * M_PI / static_cast<double>(length);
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

}  // namespace

Match bestMatch(const std::vector<double>& signal, const std::vector<double>& pattern) {
  Match best;
  const size_t m = pattern.size();
  if (m == 0 || signal.size() < m) return best;
  // Zero padding keeps the circular correlation from wrapping: 5 samples and a pattern of 3 give n
  // = 8.
  size_t n = 1;
  while (n < signal.size() + m) n <<= 1;
  Bins a(n);
  Bins b(n);
  std::copy(signal.begin(), signal.end(), a.begin());
  std::copy(pattern.begin(), pattern.end(), b.begin());
  fft(a, false);
  fft(b, false);
  // The conjugate gives correlation, not convolution: a[lag] becomes the sum of signal[lag + i] *
  // pattern[i].
  for (size_t i = 0; i < n; ++i) a[i] *= std::conj(b[i]);
  fft(a, true);
  double patternEnergy = 0;
  for (double p : pattern) patternEnergy += p * p;
  std::vector<double> energy(signal.size() + 1, 0.0);  // running sums of the signal squared
  for (size_t i = 0; i < signal.size(); ++i) energy[i + 1] = energy[i] + signal[i] * signal[i];
  for (size_t lag = 0; lag + m <= signal.size(); ++lag) {
    double window = energy[lag + m] - energy[lag];
    // Windows 30 dB under the pattern are skipped, as dividing by almost nothing would inflate
    // rounding noise.
    if (window < 1e-3 * patternEnergy) continue;
    double score = a[lag].real() / std::sqrt(patternEnergy * window);
    // A lone half-level copy scores 1 with gain 0.5; ties keep the earliest lag.
    if (score > best.score) best = {score, a[lag].real() / patternEnergy, lag};
  }
  return best;
}
