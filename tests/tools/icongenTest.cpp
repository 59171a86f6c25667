// The icon generator's drawings, read as a player sees them: white strokes on a dark square. At
// the sizes where the rock's wires would run together (a taskbar's 16 to 32 pixels), the icon
// is the ship alone: one closed outline around one dark inside, with nothing else beside it.
// From 40 pixels on it is the ship flying at the rock, the rock's cells dark between its wires.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A drawing's pixels: ink where a stroke covers most of a pixel.
struct Ink {
  int side = 0;
  std::vector<bool> at;
  bool ink(int x, int y) const { return at[static_cast<size_t>(y * side + x)]; }
};

Ink drawn(const fs::path& folder, int side) {
  const std::string command =
      std::string(ICONGEN) + " '" + folder.string() + "' " + std::to_string(side);
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::string file = (folder / ("vorlane-" + std::to_string(side) + ".png")).string();
  int width = 0;
  int height = 0;
  int channels = 0;
  unsigned char* rgba = stbi_load(file.c_str(), &width, &height, &channels, 4);
  Ink ink;
  if (rgba == nullptr || width != side || height != side) {
    ADD_FAILURE() << file << " is no picture of " << side << " pixels";
    stbi_image_free(rgba);
    return ink;
  }
  ink.side = side;
  for (int i = 0; i < side * side; ++i) ink.at.push_back(rgba[4 * i] > 128);
  stbi_image_free(rgba);
  return ink;
}

// The regions of pixels that are ink (`of` true), or not, each a region of neighbours: 8 of
// them for ink, 4 for the dark between, so that a diagonal stroke closes what it goes round.
// Counted with or without those touching the picture's edge.
int regions(const Ink& picture, bool of, bool countEdge) {
  const int side = picture.side;
  std::vector<bool> seen(static_cast<size_t>(side * side), false);
  int count = 0;
  for (int start = 0; start < side * side; ++start) {
    if (seen[static_cast<size_t>(start)] || picture.at[static_cast<size_t>(start)] != of) continue;
    bool edge = false;
    std::vector<int> next = {start};
    seen[static_cast<size_t>(start)] = true;
    while (!next.empty()) {
      const int at = next.back();
      next.pop_back();
      const int x = at % side;
      const int y = at / side;
      edge = edge || x == 0 || y == 0 || x == side - 1 || y == side - 1;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if ((dx == 0 && dy == 0) || (!of && dx != 0 && dy != 0)) continue;
          const int nx = x + dx;
          const int ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= side || ny >= side) continue;
          const size_t n = static_cast<size_t>(ny * side + nx);
          if (seen[n] || picture.at[n] != of) continue;
          seen[n] = true;
          next.push_back(ny * side + nx);
        }
      }
    }
    count += countEdge || !edge;
  }
  return count;
}

TEST(IconGen, SmallSizesAreTheShipAloneAndLargerOnesTheShipAtTheRock) {
  const fs::path folder =
      fs::temp_directory_path() / ("vorlane-icongen-" + std::to_string(getpid()));
  fs::create_directories(folder);
  for (int side : {16, 20, 24, 32, 40, 48, 64, 128, 256}) {
    SCOPED_TRACE(side);
    const Ink picture = drawn(folder, side);
    if (picture.side == 0) continue;
    const int pieces = regions(picture, true, true);
    const int insides = regions(picture, false, false);
    if (side < 40) {
      EXPECT_EQ(pieces, 1) << "not one outline";
      // The triangle's inside, and at its nose a pixel or so that the two strokes close off.
      EXPECT_GE(insides, 1) << "an outline open";
      EXPECT_LE(insides, 2) << "more than the triangle's inside";
    } else {
      EXPECT_GE(insides, 10) << "the ship's inside and the rock's cells";
    }
  }
  fs::remove_all(folder);
}

}  // namespace
