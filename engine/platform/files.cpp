// Files as every system keeps them: data read whole into memory, so the decoders can check what
// a header claims against the bytes that are really there; and what the program writes, a
// replay as it is played and a screenshot whole, never leaving part of one under its name. The
// system calls beneath are each system's own (files.h); what is called when is decided here.
#include "engine/platform/files.h"

#include <string>
#include <utility>
#include <vector>

namespace engine::platform {

// The system's calls are this file's words.
using namespace backend;

namespace {

// Why what is not a regular file cannot be a data file: a directory reads as nothing, and a
// pipe, a socket or a device may never end, or block before a byte comes.
std::string notAFile(FileKind kind) {
  return kind == FileKind::Directory ? "a directory, not a file" : "not a regular file";
}

// Through short writes, to the last byte or the first error.
bool writeAll(const OpenFile& file, const unsigned char* bytes, size_t size, std::string& reason) {
  while (size > 0) {
    size_t put = 0;
    if (!writeSome(file, bytes, size, put, reason)) return false;
    if (put == 0) {
      reason = "nothing more could be written";
      return false;
    }
    bytes += put;
    size -= put;
  }
  return true;
}

// Closes a file written to, whose last writes may fail only now; the first failure is the one
// `reason` keeps.
bool closeWritten(OpenFile& file, bool written, std::string& reason) {
  if (!file.close() && written) {
    reason = lastSystemMessage();
    return false;
  }
  return written;
}

// Where a file is written before it takes its name: in the same folder, so that the rename
// is one step of the file system's.
std::string partialName(const std::string& path) {
  return path + ".partial-" + std::to_string(processId());
}

// The replay being recorded.
struct Recording {
  OpenFile file;
  std::string path;
  // Until the first frame: what the file begins with, not yet written under its name.
  std::vector<unsigned char> header;
  bool awaitsFirstFrame = false;
  bool inPlace = false;          // a device or a pipe
  unsigned long long whole = 0;  // bytes of whole records written
};

Recording recording;

// Makes the file beside its name with the header and the first frame, and gives it the name
// once they are on the disk: an older replay there is replaced by one that plays, or not at all.
bool beginRecording(const unsigned char* bytes, size_t size, std::string& reason) {
  const std::string partial = partialName(recording.path);
  OpenFile file = createNew(partial, reason);
  if (!file.isOpen()) return false;
  std::vector<unsigned char> first = recording.header;
  first.insert(first.end(), bytes, bytes + size);
  if (!writeAll(file, first.data(), first.size(), reason) || !flushToDisk(file, reason) ||
      !renameOver(partial, recording.path, reason)) {
    file.close();
    removeFile(partial);
    return false;
  }
  recording.file = std::move(file);
  recording.awaitsFirstFrame = false;
  recording.whole = first.size();
  recording.header = {};
  return true;
}

}  // namespace

bool mayWrite(const char* path, std::string& reason) {
  if (!writeProtected(path)) return true;
  reason = "the file is write-protected";
  return false;
}

bool createRecording(const char* path, const unsigned char* header, size_t size,
                     std::string& reason) {
  closeRecording();
  if (!mayWrite(path, reason)) return false;
  bool refused = false;
  OpenFile inPlace = openInPlace(path, refused, reason);
  if (refused) return false;
  if (inPlace.isOpen()) {
    if (!writeAll(inPlace, header, size, reason)) return false;
    recording.file = std::move(inPlace);
    recording.inPlace = true;
    return true;
  }
  // Tried beside the name and removed again: the folder takes a new file and the disk the
  // header, and nothing is left behind should the run end before its first frame.
  const std::string partial = partialName(path);
  OpenFile file = createNew(partial, reason);
  if (!file.isOpen()) return false;
  const bool written = writeAll(file, header, size, reason);
  file.close();
  removeFile(partial);
  if (!written) return false;
  recording.path = path;
  recording.header.assign(header, header + size);
  recording.awaitsFirstFrame = true;
  return true;
}

bool appendRecording(const unsigned char* bytes, size_t size, std::string& reason) {
  if (recording.awaitsFirstFrame) return beginRecording(bytes, size, reason);
  if (!recording.file.isOpen()) {
    reason = "the file is not open";
    return false;
  }
  // Unbuffered: a frame is in the system's hands as soon as it is drawn, so killing the program
  // loses nothing before it.
  if (writeAll(recording.file, bytes, size, reason)) {
    recording.whole += size;
    return true;
  }
  // A full disk takes part of a record: cut back to the last whole one, so the file plays.
  std::string why;
  if (!recording.inPlace && !cutTo(recording.file, recording.whole, why)) {
    reason += ", and the file cannot be cut back to its last whole frame: " + why;
  }
  return false;
}

void closeRecording() { recording = Recording{}; }

bool sameFile(const char* a, const char* b) {
  FileIdentity identityA;
  FileIdentity identityB;
  const bool hasA = identify(a, identityA);
  const bool hasB = identify(b, identityB);
  if (hasA != hasB) return false;
  if (hasA && identityA.numbered && identityB.numbered) {
    return identityA.volume == identityB.volume && identityA.number == identityB.number;
  }
  // Neither there yet, or a device, which has no number: by their names.
  return sameResolvedName(a, b);
}

bool readWholeFile(const char* path, size_t maxBytes, std::vector<unsigned char>& bytes,
                   std::string& reason) {
  return backend::readFile(path, maxBytes, bytes, reason);
}

namespace backend {

bool readFile(const char* path, size_t maxBytes, std::vector<unsigned char>& bytes,
              std::string& reason) {
  bytes.clear();
  FileKind kind = FileKind::Regular;
  if (!lookAt(path, kind, reason)) return false;
  if (kind != FileKind::Regular) {
    reason = notAFile(kind);
    return false;
  }
  // Looked at again once open, before a byte is read, should it have become something else
  // meanwhile (or be a device that its name could not tell).
  const OpenFile file = openToRead(path, reason);
  if (!file.isOpen()) return false;
  unsigned long long size = 0;
  if (!describe(file, kind, size, reason)) return false;
  if (kind != FileKind::Regular) {
    reason = notAFile(kind);
    return false;
  }
  if (size > maxBytes) {
    // Refused before anything is allocated for it.
    reason =
        std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " allowed";
    return false;
  }
  bytes.resize(static_cast<size_t>(size));
  size_t done = 0;
  while (done < bytes.size()) {
    size_t got = 0;
    if (!readSome(file, bytes.data() + done, bytes.size() - done, got, reason)) break;
    if (got == 0) {
      reason = "the file shrank while it was read";
      break;
    }
    done += got;
  }
  if (done == bytes.size()) return true;
  bytes.clear();
  return false;
}

bool writeFileWhole(const char* path, const std::vector<unsigned char>& bytes,
                    std::string& reason) {
  if (!mayWrite(path, reason)) return false;
  bool refused = false;
  OpenFile inPlace = openInPlace(path, refused, reason);
  if (refused) return false;
  if (inPlace.isOpen()) {
    // Renaming over a device or a pipe would replace it: written to instead.
    return closeWritten(inPlace, writeAll(inPlace, bytes.data(), bytes.size(), reason), reason);
  }
  const std::string partial = partialName(path);
  OpenFile file = createNew(partial, reason);
  if (!file.isOpen()) return false;
  // On the disk before it takes the name: a full disk shows here, not later.
  const bool onDisk =
      writeAll(file, bytes.data(), bytes.size(), reason) && flushToDisk(file, reason);
  const bool written = closeWritten(file, onDisk, reason) && renameOver(partial, path, reason);
  if (!written) removeFile(partial);
  return written;
}

std::string plainReason(const char* reason, const char* fallback) {
  std::string text = reason != nullptr ? reason : "";
  for (char& c : text) {
    if (c < ' ' || c > '~') c = '?';
  }
  return text.empty() ? fallback : text;
}

}  // namespace backend

}  // namespace engine::platform
