// Draws the game's icon: the ship, a white outline triangle, flying at a wire rock on a dark
// rounded square, with a shot between them. Writes one PNG per size asked for.
//
// Usage: icongen OUT_DIR SIZE...   (writes OUT_DIR/vorlane-SIZE.png)
//
// The drawing is laid out on a 256-unit square; each pixel's coverage comes from its distance
// to the strokes, so the edges are smooth at every size. The pixels depend on nothing but
// this program and its arguments.
#include <stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../common/strokes.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double units = 256.0;  // the drawing's square
constexpr int smallest = 16;
constexpr int largest = 1024;

// The backdrop: a rounded square, dark blue-black.
constexpr double backdropInset = 4.0;
constexpr double backdropCorner = 36.0;
constexpr double backdropColour[3] = {10, 12, 26};

// Strokes: white, this far from their centre line; the rock's inner lines are finer, and
// those on its far side dimmer.
constexpr double outlineHalfWidth = 4.5;
constexpr double wireHalfWidth = 3.0;
constexpr double farSideShade = 0.35;

// The ship: the game's own triangle (nose (0, 20), tail corners (+-10, -10), centroid at the
// origin), scaled and turned to the right, nose towards the rock.
constexpr double shipX = 78.0;
constexpr double shipY = 178.0;
constexpr double shipScale = 2.7;
constexpr double shipTurnDegrees = 45.0;

// The rock: a wire sphere like the game's, meridians and parallels, seen a little from above.
constexpr double rockX = 176.0;
constexpr double rockY = 80.0;
constexpr double rockRadius = 52.0;
constexpr double rockTiltDegrees = 24.0;                // towards the viewer, about the horizontal
constexpr double rockSpinDegrees = 20.0;                // about its own axis
constexpr double rockLeanDegrees = 18.0;                // in the picture, to the right
constexpr int rockMeridians = 4;                        // great circles through the poles
constexpr double rockParallels[] = {-45.0, 0.0, 45.0};  // latitudes, degrees

// The shot: a small disc on the ship's course.
constexpr double shotX = 128.0;
constexpr double shotY = 128.0;
constexpr double shotRadius = 5.0;

using raster::Point;
using raster::Segment;

// A piece of a stroke, with the pen it is drawn with.
struct Stroke {
  Segment line;
  double halfWidth;
  double shade;
};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "icongen: %s\n", message.c_str());
  std::exit(1);
}

double radians(double degrees) { return degrees * pi / 180; }

struct Vector3 {
  double x;
  double y;
  double z;
};

// The rock's frame: a point on the unit sphere (y up, z towards the viewer) to the picture.
class RockView {
 public:
  // The point turned by the tilt; its z is the depth, positive on the near side.
  Vector3 tilted(Vector3 v) const {
    double tilt = radians(rockTiltDegrees);
    return {v.x, v.y * std::cos(tilt) - v.z * std::sin(tilt),
            v.y * std::sin(tilt) + v.z * std::cos(tilt)};
  }
  Point picture(Vector3 v) const {
    Vector3 t = tilted(v);
    double lean = radians(rockLeanDegrees);
    double x = t.x * std::cos(lean) + t.y * std::sin(lean);
    double y = -t.x * std::sin(lean) + t.y * std::cos(lean);
    return {rockX + rockRadius * x, rockY - rockRadius * y};
  }
};

// A circle on the sphere, given by a point of it at parameter t, as fine segments; those on
// the far side are dimmer.
template <typename OnCircle>
void addSphereCircle(std::vector<Stroke>& strokes, const RockView& view, OnCircle on) {
  constexpr int steps = 128;
  for (int i = 0; i < steps; ++i) {
    Vector3 a = on(2 * pi * i / steps);
    Vector3 b = on(2 * pi * (i + 1) / steps);
    double depth = view.tilted({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}).z;
    strokes.push_back(
        {{view.picture(a), view.picture(b)}, wireHalfWidth, depth >= 0 ? 1.0 : farSideShade});
  }
}

// Image coordinates: x to the right, y down.
std::vector<Stroke> drawing() {
  std::vector<Stroke> strokes;

  // The ship, from the game's coordinates (y up) to the image's (y down).
  const Point shipCorners[3] = {{0, 20}, {-10, -10}, {10, -10}};
  double turn = radians(shipTurnDegrees);
  Point ship[3];
  for (int i = 0; i < 3; ++i) {
    Point p = shipCorners[i];
    double x = p.x * std::cos(turn) + p.y * std::sin(turn);
    double y = -p.x * std::sin(turn) + p.y * std::cos(turn);
    ship[i] = {shipX + shipScale * x, shipY - shipScale * y};
  }
  for (int i = 0; i < 3; ++i) {
    strokes.push_back({{ship[i], ship[(i + 1) % 3]}, outlineHalfWidth, 1});
  }

  RockView view;
  for (int k = 0; k < rockMeridians; ++k) {
    double longitude = radians(rockSpinDegrees) + pi * k / rockMeridians;
    addSphereCircle(strokes, view, [&](double t) {
      return Vector3{std::cos(t) * std::sin(longitude), std::sin(t),
                     std::cos(t) * std::cos(longitude)};
    });
  }
  for (double latitude : rockParallels) {
    double y = std::sin(radians(latitude));
    double r = std::cos(radians(latitude));
    addSphereCircle(strokes, view, [&](double t) {
      return Vector3{r * std::sin(t), y, r * std::cos(t)};
    });
  }
  // The outline: the sphere's edge as the viewer sees it.
  constexpr int steps = 128;
  for (int i = 0; i < steps; ++i) {
    double a = 2 * pi * i / steps;
    double b = 2 * pi * (i + 1) / steps;
    strokes.push_back({{{rockX + rockRadius * std::cos(a), rockY + rockRadius * std::sin(a)},
                        {rockX + rockRadius * std::cos(b), rockY + rockRadius * std::sin(b)}},
                       outlineHalfWidth,
                       1});
  }
  return strokes;
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Signed distance to the backdrop's edge: negative inside.
double backdropDistance(Point p) {
  double half = units / 2 - backdropInset - backdropCorner;
  double qx = std::fabs(p.x - units / 2) - half;
  double qy = std::fabs(p.y - units / 2) - half;
  double ox = qx > 0 ? qx : 0;
  double oy = qy > 0 ? qy : 0;
  double inside = qx > qy ? qx : qy;
  return std::sqrt(ox * ox + oy * oy) + (inside < 0 ? inside : 0) - backdropCorner;
}

std::vector<uint8_t> render(int size, const std::vector<Stroke>& strokes) {
  double pixel = units / size;  // drawing units per pixel
  const size_t side = static_cast<size_t>(size);
  std::vector<uint8_t> rgba(side * side * 4);
  // Filled row by row, a pixel at a time, in the order the pixels lie in the buffer.
  uint8_t* out = rgba.data();
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Point p = {(x + 0.5) * pixel, (y + 0.5) * pixel};
      double ink = 0;
      for (const Stroke& s : strokes) {
        // Strokes whose box is out of reach leave this pixel alone; most are.
        if (!raster::reachOf(s.line, s.halfWidth + pixel).contains(p)) continue;
        double cover = clamp01((s.halfWidth - raster::distance(s.line, p)) / pixel + 0.5) * s.shade;
        if (cover > ink) ink = cover;
      }
      double sx = p.x - shotX;
      double sy = p.y - shotY;
      double shot = clamp01((shotRadius - std::sqrt(sx * sx + sy * sy)) / pixel + 0.5);
      ink = ink > shot ? ink : shot;
      double cover = clamp01(0.5 - backdropDistance(p) / pixel);
      for (int k = 0; k < 3; ++k) {
        out[k] =
            static_cast<uint8_t>(std::lround(backdropColour[k] + (255 - backdropColour[k]) * ink));
      }
      out[3] = static_cast<uint8_t>(std::lround(255 * cover));
      out += 4;
    }
  }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) fail("usage: icongen OUT_DIR SIZE...");
  std::vector<Stroke> strokes = drawing();
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    long size = std::strtol(argv[i], &end, 10);
    if (*end != '\0' || size < smallest || size > largest) {
      fail(std::string("size ") + argv[i] + " is not a number from 16 to 1024");
    }
    int side = static_cast<int>(size);
    std::vector<uint8_t> rgba = render(side, strokes);
    std::string path = std::string(argv[1]) + "/vorlane-" + argv[i] + ".png";
    if (!stbi_write_png(path.c_str(), side, side, 4, rgba.data(), side * 4)) {
      fail("cannot write " + path);
    }
  }
  return 0;
}
