#include "engine/platform/desktopScale.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine::platform::desktop {
namespace {

// Far past any screen made: a larger number is junk, and would overflow a window's size.
constexpr long ScaleMost = 64;
// The dpi of a desktop drawn at its own size, and the least that a desktop means as scaled
// (below it, 120 dpi say, the window keeps the game's own size).
constexpr double DpiUnscaled = 96.0;
constexpr double DpiScaledFrom = 144.0;
// Scales go in quarters: a window of 800 x 600 then always has whole pixels.
constexpr double ScaleStep = 0.25;

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

double dpiInResources(const char* resources) {
  static const char Name[] = "Xft.dpi";
  double found = 0.0;
  if (resources == nullptr) return found;
  for (const char* line = resources; *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    if (end == nullptr) end = line + std::strlen(line);
    const char* at = line;
    while (at < end && blank(*at)) ++at;
    if (std::strncmp(at, Name, sizeof Name - 1) == 0) {
      at += sizeof Name - 1;
      while (at < end && blank(*at)) ++at;
      if (at < end && *at == ':') {
        char* parsed = nullptr;
        const double dpi = std::strtod(at + 1, &parsed);
        while (parsed < end && blank(*parsed)) ++parsed;
        // A later line overrides an earlier one, as in a resource database.
        if (parsed == end && std::isfinite(dpi) && dpi > 0.0) found = dpi;
      }
    }
    line = *end == '\0' ? end : end + 1;
  }
  return found;
}

double desktopScale(double dpi, const char* gdkScale) {
  if (gdkScale != nullptr && *gdkScale != '\0') {
    errno = 0;
    char* end = nullptr;
    const long scale = std::strtol(gdkScale, &end, 10);
    if (errno == 0 && *end == '\0' && scale >= 1 && scale <= ScaleMost) {
      return static_cast<double>(scale);
    }
  }
  if (!(dpi >= DpiScaledFrom)) return 1.0;  // NaN too
  const double steps = std::floor(dpi / DpiUnscaled / ScaleStep);
  return std::fmin(steps * ScaleStep, static_cast<double>(ScaleMost));
}

double windowMultiple(double scale, int width, int height, int screenWidth, int screenHeight) {
  if (width <= 0 || height <= 0 || !(scale > 1.0)) return 1.0;
  double multiple = std::floor(scale / ScaleStep) * ScaleStep;
  while (multiple > 1.0 && (scaledSide(width, multiple) > screenWidth ||
                            scaledSide(height, multiple) > screenHeight)) {
    multiple -= ScaleStep;
  }
  return multiple > 1.0 ? multiple : 1.0;
}

int scaledSide(int side, double multiple) {
  const double scaled = std::round(side * multiple);
  // Past what a window can be: the screen it must fit is smaller anyway.
  return scaled < INT_MAX ? static_cast<int>(scaled) : INT_MAX;
}

}  // namespace engine::platform::desktop
