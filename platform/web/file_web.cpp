// Movie files in the browser: the page copies each chosen, dropped or fetched movie into
// the program's memory (korvel_web_add_file) under a path of its own (/movies/NAME), and
// reads come straight from there. So the reader thread never waits for the page's main
// thread, which owns the browser's file system.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file.h"

namespace korvel {

namespace {

struct MemoryFile {
  std::string path;
  uint8_t* bytes = nullptr;  // owned (malloc); kept while a handle reads it
  int64_t size = 0;
  int openCount = 0;
};

struct OpenFile {
  MemoryFile* file = nullptr;
  int64_t position = 0;
};

std::mutex filesLock;
std::vector<MemoryFile*> files;
std::vector<OpenFile> handles;  // a FileHandle's fd is its index here

OpenFile* openOf(const FileHandle& handle) {
  if (handle.fd < 0 || static_cast<std::size_t>(handle.fd) >= handles.size()) return nullptr;
  OpenFile& open = handles[static_cast<std::size_t>(handle.fd)];
  return open.file != nullptr ? &open : nullptr;
}

}  // namespace

bool openFileRead(const char* path, FileHandle& file, const char** reason) {
  std::lock_guard<std::mutex> hold(filesLock);
  file.fd = -1;
  auto found = std::find_if(files.begin(), files.end(), [&](const MemoryFile* f) { return f->path == path; });
  if (path == nullptr || found == files.end()) {
    if (reason != nullptr) *reason = "No such file or directory";
    return false;
  }
  std::size_t slot = 0;
  while (slot < handles.size() && handles[slot].file != nullptr) ++slot;
  if (slot == handles.size()) handles.emplace_back();
  handles[slot] = OpenFile{*found, 0};
  ++(*found)->openCount;
  file.fd = static_cast<int>(slot);
  return true;
}

int64_t readFile(FileHandle& file, void* buffer, std::size_t bytes) {
  std::lock_guard<std::mutex> hold(filesLock);
  OpenFile* open = openOf(file);
  if (open == nullptr || (buffer == nullptr && bytes != 0)) return -1;
  const int64_t left = std::max<int64_t>(0, open->file->size - open->position);
  const int64_t count = std::min<int64_t>(left, static_cast<int64_t>(bytes));
  if (count > 0) std::memcpy(buffer, open->file->bytes + open->position, static_cast<std::size_t>(count));
  open->position += count;
  return count;
}

int64_t seekFileTo(FileHandle& file, int64_t offset) {
  std::lock_guard<std::mutex> hold(filesLock);
  OpenFile* open = openOf(file);
  if (open == nullptr || offset < 0) return -1;
  open->position = offset;
  return offset;
}

int64_t seekFileBy(FileHandle& file, int64_t delta) {
  std::lock_guard<std::mutex> hold(filesLock);
  OpenFile* open = openOf(file);
  if (open == nullptr || open->position + delta < 0) return -1;
  open->position += delta;
  return open->position;
}

int64_t filePositionOf(FileHandle& file) {
  std::lock_guard<std::mutex> hold(filesLock);
  OpenFile* open = openOf(file);
  return open != nullptr ? open->position : -1;
}

int64_t fileLength(FileHandle& file) {
  std::lock_guard<std::mutex> hold(filesLock);
  OpenFile* open = openOf(file);
  return open != nullptr ? open->file->size : -1;
}

void closeFile(FileHandle& file) {
  std::lock_guard<std::mutex> hold(filesLock);
  if (OpenFile* open = openOf(file)) {
    --open->file->openCount;
    *open = OpenFile{};
  }
  file.fd = -1;
}

std::FILE* openStdioFile(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  return std::fopen(path, mode);
}

}  // namespace korvel

// A new choice in the dialog: the movies of earlier choices go (none is open between
// playbacks; one still open would stay until closed).
extern "C" EMSCRIPTEN_KEEPALIVE void korvel_web_forget_files() {
  using namespace korvel;
  std::lock_guard<std::mutex> hold(filesLock);
  for (auto it = files.begin(); it != files.end();) {
    if ((*it)->openCount == 0) {
      std::free((*it)->bytes);
      delete *it;
      it = files.erase(it);
    } else {
      (*it)->path.clear();
      ++it;
    }
  }
}

// The page hands over a movie: bytes (from malloc, now owned here) of size bytes under
// path. A movie of the same path is replaced; its old bytes go once no handle reads them.
extern "C" EMSCRIPTEN_KEEPALIVE void korvel_web_add_file(const char* path, uint8_t* bytes, uint32_t size) {
  using namespace korvel;
  if (path == nullptr || (bytes == nullptr && size != 0)) return;
  std::lock_guard<std::mutex> hold(filesLock);
  for (auto it = files.begin(); it != files.end();) {
    if ((*it)->path == path && (*it)->openCount == 0) {
      std::free((*it)->bytes);
      delete *it;
      it = files.erase(it);
    } else {
      if ((*it)->path == path) (*it)->path.clear();  // still read: unnamed until closed
      ++it;
    }
  }
  auto* file = new MemoryFile{path, bytes, size, 0};
  files.push_back(file);
}
