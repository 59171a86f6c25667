// Sounds and images by name: their data paths are taken from the program's own folder (or
// an installed copy's data folder) and the files handed to the platform to load. An image may
// have larger drawings of itself beside it (NAME@2x.tga and NAME@4x.tga beside NAME.tga): they
// and the image are one texture's levels, largest first, so whatever is drawn large is
// filtered from a large drawing and whatever is drawn small from the image itself, at any
// window size.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform.h"
#include "engine/qe.h"

namespace engine {

namespace {

std::string programFolder;  // empty: not asked yet

// The larger drawings an image may have, in pixels per pixel of the image itself: each twice
// the one before, as a texture's levels are.
constexpr int LargerScales[] = {2, 4};

// NAME.EXT becomes NAME@2x.EXT: the file's extension stays last, where its tools look.
std::string largerPath(const std::string& path, int scale) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const size_t at = extension ? dot : path.size();
  return path.substr(0, at) + "@" + std::to_string(scale) + "x" + path.substr(at);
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
  // The larger drawings that are there, up to the first that is not: a texture's levels
  // cannot skip one. Most images have none, which is no news.
  std::vector<std::string> levels = {resolved};
  for (int scale : engine::LargerScales) {
    std::string file = engine::largerPath(resolved, scale);
    if (!engine::platform::fileExists(file.c_str())) break;
    levels.insert(levels.begin(), std::move(file));
  }
  return engine::platform::loadImage(name, levels);
}

int qeTexBind(const char* name) { return engine::platform::bindTexture(name ? name : ""); }
