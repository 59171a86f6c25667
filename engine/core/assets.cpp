// Sounds and images by name: their data paths are taken from the program's own folder (or
// an installed copy's data folder) and the files handed to the platform to load. An image may
// have larger drawings of itself beside it (NAME@2x.tga and NAME@4x.tga beside NAME.tga), for
// pictures scaled up; binding the image binds the drawing nearest the picture's scale,
// loading it the first time it is wanted.
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform.h"
#include "engine/qe.h"

namespace engine {

namespace {

std::string programFolder;  // empty: not asked yet

// The larger drawings an image may have, in pixels per pixel of the image itself.
constexpr int LargerScales[] = {2, 4};

// A larger drawing that is there beside its image. It is loaded when a picture scaled up
// first binds it: a window at the game's own size never needs it, and the largest is
// megabytes of texture.
struct LargerImage {
  int scale = 0;
  std::string path;
  enum class State { Waiting, Loaded, Failed } state = State::Waiting;
};
// The larger drawings there are, by image name.
std::unordered_map<std::string, std::vector<LargerImage>> largerImages;

// NAME.EXT becomes NAME@2x.EXT: the file's extension stays last, where its tools look.
std::string largerPath(const std::string& path, int scale) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const size_t at = extension ? dot : path.size();
  return path.substr(0, at) + "@" + std::to_string(scale) + "x" + path.substr(at);
}

// What the platform knows a larger drawing by.
std::string largerName(const std::string& name, int scale) {
  return name + "@" + std::to_string(scale) + "x";
}

// The drawing of an image nearest a picture scale, by ratio: a texture magnified or shrunk
// by some factor blurs or thins alike whichever way. 1 at the game's own size.
// Of the drawings that have not failed to load. Null for the image itself.
LargerImage* nearestDrawing(std::vector<LargerImage>& larger, double scale) {
  LargerImage* best = nullptr;
  if (!(scale > 0.0)) return best;
  double bestDistance = std::fabs(std::log(1.0 / scale));
  for (LargerImage& candidate : larger) {
    const double distance = std::fabs(std::log(candidate.scale / scale));
    if (candidate.state != LargerImage::State::Failed && distance < bestDistance) {
      best = &candidate;
      bestDistance = distance;
    }
  }
  return best;
}

// How long the root at the start of an absolute folder is: 1 for "/", 3 for a Windows drive's
// "C:/" (the Windows platform names its folders with forward slashes); 0 for a folder that is
// not absolute.
size_t rootLength(const std::string& folder) {
  if (folder.rfind('/', 0) == 0) return 1;
  const bool drive =
      folder.size() >= 3 && folder[1] == ':' && folder[2] == '/' &&
      ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z'));
  return drive ? 3 : 0;
}

// A relative path taken from a folder, with its leading "./" and "../" folded into the folder so
// log lines name the file plainly. The program's folder comes from /proc/self/exe and holds no
// symbolic links, so this changes no meaning (on Windows, which resolves ".." by the name
// alone, neither does a link).
std::string joinFolded(std::string folder, std::string text) {
  while (text.rfind("./", 0) == 0) text = text.substr(2);
  const size_t root = rootLength(folder);
  while (text.rfind("../", 0) == 0 && root > 0) {
    size_t slash = folder.rfind('/');
    // The root's parent is the root.
    folder = slash < root ? folder.substr(0, root) : folder.substr(0, slash);
    text = text.substr(3);
  }
  return folder + (folder.back() == '/' ? "" : "/") + text;
}

}  // namespace

void setProgramFolder(const std::string& folder) { programFolder = folder; }

void forgetLargerImages() { largerImages.clear(); }

// Beside the program's folder first, as in a build tree (the program in bin/, its data in
// folders beside bin/). Then the installed data folder, which the program gives relative to
// the installed program's folder (games/ beside share/games/NAME/, say), so a prefix that
// moves as a whole still finds its data: the data folder stands where the build tree's root
// stands, and the path is taken from a bin/ inside it as from the build's bin/. A file in
// neither place is named where the build tree would have it.
//
// A copy that keeps its data in its own folder (the installed data folder "."; an unpacked
// Windows zip, its img/ beside the program) reads its data there alone once that data's folder
// is there: the build tree's place would be the folder above, outside the copy, where any file
// of that name would take the place of its own.
std::string resolveDataPath(const char* path) {
  std::string text = path ? path : "";
  if (text.empty() || text[0] == '/') return text;
  if (programFolder.empty()) {
    std::string reason;
    programFolder = platform::programFolder(invocationName(), reason);
    if (programFolder.empty()) {
      platform::writeLog((std::string(program().name) +
                          ": cannot tell which folder the program is in (" + reason +
                          "), so its data is looked for from the current folder")
                             .c_str());
      programFolder = ".";
    }
  }
  std::string beside = joinFolded(programFolder, text);
  const char* installedData = program().installedData;
  if (installedData == nullptr) return beside;
  std::string installed =
      joinFolded(joinFolded(programFolder, std::string(installedData) + "/bin"), text);
  if (std::string(installedData) == "." &&
      platform::fileExists(installed.substr(0, installed.rfind('/')).c_str())) {
    return installed;
  }
  if (!platform::fileExists(beside.c_str()) && platform::fileExists(installed.c_str())) {
    return installed;
  }
  return beside;
}

}  // namespace engine

int qeSndNew(const char* name, unsigned flags, int reserved, const char* path) {
  if (!name || !path || reserved != 0) return -1;
  // The stop-all entry names no file.
  std::string resolved = (flags & QeSoundStopAll) ? path : engine::resolveDataPath(path);
  return engine::platform::loadSound(name, flags, resolved.c_str());
}

int qeSndPlay(const char* name) { return name ? engine::platform::playSound(name) : -1; }

int qeImgNew(const char* name, int flags, const char* path) {
  if (!name || !path || flags != 0) return -1;
  // From the folder the image itself came from, so the drawings always belong together.
  const std::string resolved = engine::resolveDataPath(path);
  std::vector<engine::LargerImage>& larger = engine::largerImages[name];
  larger.clear();
  const int result = engine::platform::loadImage(name, resolved.c_str());
  if (result != 0) return result;
  for (int scale : engine::LargerScales) {
    // Most images have no larger drawings, which is no news.
    std::string file = engine::largerPath(resolved, scale);
    if (engine::platform::fileExists(file.c_str())) larger.push_back({scale, std::move(file)});
  }
  return result;
}

int qeTexBind(const char* name) {
  if (!name) return engine::platform::bindTexture("");
  const auto found = engine::largerImages.find(name);
  if (found == engine::largerImages.end()) return engine::platform::bindTexture(name);
  using State = engine::LargerImage::State;
  engine::LargerImage* drawing = nullptr;
  // One that will not load is named in the platform's log line once, and never tried again.
  while ((drawing = engine::nearestDrawing(found->second, engine::pictureScale())) != nullptr &&
         drawing->state == State::Waiting) {
    const std::string larger = engine::largerName(name, drawing->scale);
    const bool loaded = engine::platform::loadImage(larger.c_str(), drawing->path.c_str()) == 0;
    drawing->state = loaded ? State::Loaded : State::Failed;
  }
  return engine::platform::bindTexture(
      drawing == nullptr ? name : engine::largerName(name, drawing->scale).c_str());
}
