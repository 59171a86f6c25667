// Sounds and images by name: their data paths are taken from the program's own folder (or
// an installed copy's data folder) and the files handed to the platform to load.
#include <string>

#include "engine/core/engine.h"
#include "engine/platform.h"
#include "engine/qe.h"

namespace engine {

namespace {

std::string programFolder;  // empty: not asked yet

// A relative path taken from a folder, with its leading "../" folded into the folder so log
// lines name the file plainly. The program's folder comes from /proc/self/exe and holds no
// symbolic links, so this changes no meaning.
std::string joinFolded(std::string folder, std::string text) {
  while (text.rfind("../", 0) == 0 && folder.rfind('/', 0) == 0) {
    size_t slash = folder.rfind('/');
    folder = slash == 0 ? "/" : folder.substr(0, slash);  // the root's parent is the root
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
  if (installedData != nullptr && !platform::fileExists(beside.c_str())) {
    std::string installed =
        joinFolded(joinFolded(programFolder, std::string(installedData) + "/bin"), text);
    if (platform::fileExists(installed.c_str())) return installed;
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
  return engine::platform::loadImage(name, engine::resolveDataPath(path).c_str());
}

int qeTexBind(const char* name) { return engine::platform::bindTexture(name ? name : ""); }
