// The window's icon, as a taskbar or a window switcher shows it: every size the build drew,
// decoded from its PNG and set as _NET_WM_ICON on our own connection (freeglut sets none).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/platform/x11/x11.h"

namespace engine::platform {
namespace {

// Larger than any icon a desktop shows; a larger file is not ours.
constexpr int IconSideMost = 1024;
constexpr size_t IconBytesMost = size_t{4} * IconSideMost * IconSideMost + (size_t{1} << 16);

// The icon files in a folder, NAME-SIZE.png, in the order of their sizes.
std::vector<std::string> iconFiles(const std::string& folder, const std::string& name) {
  std::vector<std::pair<long, std::string>> found;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
  if (!listing) return {};
  const std::string start = name + "-";
  while (const dirent* entry = readdir(listing.get())) {
    const std::string file = entry->d_name;
    if (file.rfind(start, 0) != 0) continue;
    char* end = nullptr;
    const long size = std::strtol(file.c_str() + start.size(), &end, 10);
    if (size > 0 && end != file.c_str() + start.size() && std::strcmp(end, ".png") == 0) {
      found.emplace_back(size, folder + "/" + file);
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> files;
  for (auto& entry : found) files.push_back(std::move(entry.second));
  return files;
}

// _NET_WM_ICON's layout for one picture: its width, its height, then a pixel a CARDINAL, ARGB,
// rows top first. Xlib hands 32-bit items as longs.
bool appendIcon(const std::string& file, std::vector<unsigned long>& cardinals,
                std::string& reason) {
  std::vector<unsigned char> bytes;
  if (!backend::readFile(file.c_str(), IconBytesMost, bytes, reason)) return false;
  const backend::DecodedImage image =
      backend::decodeImage(bytes.data(), bytes.size(), IconSideMost, reason);
  if (!image.rgba) return false;
  cardinals.push_back(static_cast<unsigned long>(image.width));
  cardinals.push_back(static_cast<unsigned long>(image.height));
  const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  for (const unsigned char* p = image.rgba.get(); p != image.rgba.get() + 4 * pixels; p += 4) {
    cardinals.push_back(static_cast<unsigned long>(p[3]) << 24 |
                        static_cast<unsigned long>(p[0]) << 16 |
                        static_cast<unsigned long>(p[1]) << 8 | p[2]);
  }
  return true;
}

}  // namespace

void setWindowIcon(const char* folder, const char* name) {
  _XDisplay* display = backend::ownDisplay();
  const unsigned long window = backend::watchedWindow();
  if (folder == nullptr || name == nullptr || display == nullptr || window == 0) return;
  const std::vector<std::string> files = iconFiles(folder, name);
  // The whole property goes in one request, which the server refuses past its largest (and
  // Xlib then ends the program): the largest sizes, last, are left out where all would not fit.
  // Items of 32 bits are one unit of the request each, after its header of six and the big
  // request's length.
  long most = XExtendedMaxRequestSize(display);
  if (most == 0) most = XMaxRequestSize(display);
  const size_t itemsMost = most > 7 ? static_cast<size_t>(most - 7) : 0;
  std::vector<unsigned long> cardinals;
  std::string failed;
  for (const std::string& file : files) {
    std::string reason;
    const size_t before = cardinals.size();
    if (!appendIcon(file, cardinals, reason)) {
      if (failed.empty()) failed = file + ": " + reason;
    } else if (cardinals.size() > itemsMost) {
      cardinals.resize(before);
      if (failed.empty()) failed = file + ": too large for the X server, left out with any larger";
      break;
    }
  }
  if (files.empty()) failed = std::string("no ") + name + "-SIZE.png in " + folder;
  // One line, however many sizes are missing: the game plays the same without.
  if (!failed.empty()) writeLog((std::string(name) + ": the window's icon: " + failed).c_str());
  if (cardinals.empty()) return;
  const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
  XChangeProperty(display, window, property, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(cardinals.data()),
                  static_cast<int>(cardinals.size()));
  XFlush(display);
}

}  // namespace engine::platform
