// Draws the game's icon: the ship, a white outline triangle, flying at a wire rock on a dark
// rounded square, with a shot between them. Under 40 pixels the rock's wires run together into
// a smear, and the ship beside it is a few pixels: there the icon is the ship alone, larger,
// drawn with a pen as wide as a pixel and a half. Writes one PNG per size asked for.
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

constexpr double Pi = 3.14159265358979323846;
constexpr double Units = 256.0;  // the drawing's square
constexpr int Smallest = 16;
constexpr int Largest = 1024;

// The backdrop: a rounded square, dark blue-black.
constexpr double BackdropInset = 4.0;
constexpr double BackdropCorner = 36.0;
constexpr double BackdropColour[3] = {10, 12, 26};

// Strokes: white, this far from their centre line; the rock's inner lines are finer, and
// those on its far side dimmer.
constexpr double OutlineHalfWidth = 4.5;
constexpr double WireHalfWidth = 3.0;
constexpr double FarSideShade = 0.35;

// The ship: the game's own triangle (nose (0, 20), tail corners (+-10, -10), centroid at the
// origin), scaled and turned to the right, nose towards the rock.
constexpr double ShipX = 78.0;
constexpr double ShipY = 178.0;
constexpr double ShipScale = 2.7;
constexpr double ShipTurnDegrees = 45.0;

// The rock: a wire sphere like the game's, meridians and parallels, seen a little from above.
constexpr double RockX = 176.0;
constexpr double RockY = 80.0;
constexpr double RockRadius = 52.0;
constexpr double RockTiltDegrees = 24.0;                // towards the viewer, about the horizontal
constexpr double RockSpinDegrees = 20.0;                // about its own axis
constexpr double RockLeanDegrees = 18.0;                // in the picture, to the right
constexpr int RockMeridians = 4;                        // great circles through the poles
constexpr double RockParallels[] = {-45.0, 0.0, 45.0};  // latitudes, degrees

// The small sizes: the ship alone, at the middle of its box, turned as above, in strokes this
// many pixels wide.
constexpr int ShipAloneBelow = 40;
constexpr double ShipAloneScale = 5.5;
constexpr double ShipAlonePixels = 1.5;

// The shot: a small disc on the ship's course.
constexpr double ShotX = 128.0;
constexpr double ShotY = 128.0;
constexpr double ShotRadius = 5.0;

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

double radians(double degrees) { return degrees * Pi / 180; }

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
    double tilt = radians(RockTiltDegrees);
    return {v.x, v.y * std::cos(tilt) - v.z * std::sin(tilt),
            v.y * std::sin(tilt) + v.z * std::cos(tilt)};
  }
  Point picture(Vector3 v) const {
    Vector3 t = tilted(v);
    double lean = radians(RockLeanDegrees);
    double x = t.x * std::cos(lean) + t.y * std::sin(lean);
    double y = -t.x * std::sin(lean) + t.y * std::cos(lean);
    return {RockX + RockRadius * x, RockY - RockRadius * y};
  }
};

// A circle on the sphere, given by a point of it at parameter t, as fine segments; those on
// the far side are dimmer.
template <typename OnCircle>
void addSphereCircle(std::vector<Stroke>& strokes, const RockView& view, OnCircle on) {
  constexpr int Steps = 128;
  for (int i = 0; i < Steps; ++i) {
    Vector3 a = on(2 * Pi * i / Steps);
    Vector3 b = on(2 * Pi * (i + 1) / Steps);
    double depth = view.tilted({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}).z;
    strokes.push_back(
        {{view.picture(a), view.picture(b)}, WireHalfWidth, depth >= 0 ? 1.0 : FarSideShade});
  }
}

// The ship's three corners, from the game's coordinates (y up) to the image's (y down): turned,
// scaled, and placed at (x, y), its centroid there.
void shipCorners(double x, double y, double scale, Point corners[3]) {
  const Point ShipCorners[3] = {{0, 20}, {-10, -10}, {10, -10}};
  double turn = radians(ShipTurnDegrees);
  for (int i = 0; i < 3; ++i) {
    Point p = ShipCorners[i];
    double tx = p.x * std::cos(turn) + p.y * std::sin(turn);
    double ty = -p.x * std::sin(turn) + p.y * std::cos(turn);
    corners[i] = {x + scale * tx, y - scale * ty};
  }
}

void addShip(std::vector<Stroke>& strokes, const Point corners[3], double halfWidth) {
  for (int i = 0; i < 3; ++i) {
    strokes.push_back({{corners[i], corners[(i + 1) % 3]}, halfWidth, 1});
  }
}

// The small sizes' drawing: the ship alone, its box centred on the square.
std::vector<Stroke> shipAlone(int size) {
  Point corners[3];
  shipCorners(0, 0, ShipAloneScale, corners);
  double left = corners[0].x;
  double right = left;
  double top = corners[0].y;
  double bottom = top;
  for (const Point& p : corners) {
    left = std::fmin(left, p.x);
    right = std::fmax(right, p.x);
    top = std::fmin(top, p.y);
    bottom = std::fmax(bottom, p.y);
  }
  shipCorners(Units / 2 - (left + right) / 2, Units / 2 - (top + bottom) / 2, ShipAloneScale,
              corners);
  std::vector<Stroke> strokes;
  addShip(strokes, corners, ShipAlonePixels / 2 * Units / size);
  return strokes;
}

// Image coordinates: x to the right, y down.
std::vector<Stroke> drawing() {
  std::vector<Stroke> strokes;

  Point ship[3];
  shipCorners(ShipX, ShipY, ShipScale, ship);
  addShip(strokes, ship, OutlineHalfWidth);

  RockView view;
  for (int k = 0; k < RockMeridians; ++k) {
    double longitude = radians(RockSpinDegrees) + Pi * k / RockMeridians;
    addSphereCircle(strokes, view, [&](double t) {
      return Vector3{std::cos(t) * std::sin(longitude), std::sin(t),
                     std::cos(t) * std::cos(longitude)};
    });
  }
  for (double latitude : RockParallels) {
    double y = std::sin(radians(latitude));
    double r = std::cos(radians(latitude));
    addSphereCircle(strokes, view, [&](double t) {
      return Vector3{r * std::sin(t), y, r * std::cos(t)};
    });
  }
  // The outline: the sphere's edge as the viewer sees it.
  constexpr int Steps = 128;
  for (int i = 0; i < Steps; ++i) {
    double a = 2 * Pi * i / Steps;
    double b = 2 * Pi * (i + 1) / Steps;
    strokes.push_back({{{RockX + RockRadius * std::cos(a), RockY + RockRadius * std::sin(a)},
                        {RockX + RockRadius * std::cos(b), RockY + RockRadius * std::sin(b)}},
                       OutlineHalfWidth,
                       1});
  }
  return strokes;
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Signed distance to the backdrop's edge: negative inside.
double backdropDistance(Point p) {
  double half = Units / 2 - BackdropInset - BackdropCorner;
  double qx = std::fabs(p.x - Units / 2) - half;
  double qy = std::fabs(p.y - Units / 2) - half;
  double ox = qx > 0 ? qx : 0;
  double oy = qy > 0 ? qy : 0;
  double inside = qx > qy ? qx : qy;
  return std::sqrt(ox * ox + oy * oy) + (inside < 0 ? inside : 0) - BackdropCorner;
}

std::vector<uint8_t> render(int size, const std::vector<Stroke>& strokes, bool shot) {
  double pixel = Units / size;  // drawing units per pixel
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
      double sx = p.x - ShotX;
      double sy = p.y - ShotY;
      double disc = shot ? clamp01((ShotRadius - std::sqrt(sx * sx + sy * sy)) / pixel + 0.5) : 0;
      ink = ink > disc ? ink : disc;
      double cover = clamp01(0.5 - backdropDistance(p) / pixel);
      for (int k = 0; k < 3; ++k) {
        out[k] =
            static_cast<uint8_t>(std::lround(BackdropColour[k] + (255 - BackdropColour[k]) * ink));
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
    if (*end != '\0' || size < Smallest || size > Largest) {
      fail(std::string("size ") + argv[i] + " is not a number from 16 to 1024");
    }
    int side = static_cast<int>(size);
    const bool small = side < ShipAloneBelow;
    std::vector<uint8_t> rgba = render(side, small ? shipAlone(side) : strokes, !small);
    std::string path = std::string(argv[1]) + "/vorlane-" + argv[i] + ".png";
    if (!stbi_write_png(path.c_str(), side, side, 4, rgba.data(), side * 4)) {
      fail("cannot write " + path);
    }
  }
  return 0;
}
