#include "engine/platform/desktopScale.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine::platform::desktop {
namespace {

// Far past any screen made: a larger number is junk, and would overflow a window's size.
constexpr long ScaleMost = 64;
// The dpi of a desktop drawn at its own size.
constexpr double DpiUnscaled = 96.0;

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

int desktopScale(double dpi, const char* gdkScale) {
  if (gdkScale != nullptr && *gdkScale != '\0') {
    errno = 0;
    char* end = nullptr;
    const long scale = std::strtol(gdkScale, &end, 10);
    if (errno == 0 && *end == '\0' && scale >= 1 && scale <= ScaleMost) {
      return static_cast<int>(scale);
    }
  }
  if (!(dpi >= DpiUnscaled)) return 1;  // NaN too
  return static_cast<int>(std::fmin(std::floor(dpi / DpiUnscaled), ScaleMost));
}

int windowMultiple(int scale, int width, int height, int screenWidth, int screenHeight) {
  if (width <= 0 || height <= 0) return 1;
  int multiple = scale;
  while (multiple > 1 && (static_cast<long>(multiple) * width > screenWidth ||
                          static_cast<long>(multiple) * height > screenHeight)) {
    --multiple;
  }
  return multiple > 1 ? multiple : 1;
}

}  // namespace engine::platform::desktop
