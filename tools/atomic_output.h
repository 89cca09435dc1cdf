// An output file that appears only when it is complete.
//
// open() creates a temporary file beside the final name (".NAME.XXXXXX" in the same
// folder, so that the rename stays on one file system); commit() flushes, syncs, closes
// and renames it over the final name. Anything that goes wrong removes the temporary
// file and prints "cannot write PATH: reason" on standard error; an output that is
// never committed is removed by the destructor. "-" is standard output, and a final name
// that exists as something other than a regular file (/dev/null, a FIFO) is written in
// place: neither can be renamed over.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace korvel::tool {

class AtomicOutput {
 public:
  explicit AtomicOutput(std::string path);
  ~AtomicOutput();
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  // Creates the temporary file; false (reason printed) when it cannot be made.
  bool open();
  // The stream to write to; valid between open() and commit()/discard().
  std::FILE* file() const { return file_; }
  const std::string& path() const { return path_; }
  // Writes bytes; false (reason printed, temporary removed) on a write error.
  bool write(const void* data, size_t size);
  bool write(const std::vector<uint8_t>& bytes) { return write(bytes.data(), bytes.size()); }
  // Makes the file appear under its final name; false (reason printed, nothing left
  // behind) when a flush, sync, close or the rename fails, or an earlier write failed.
  bool commit();
  // Removes what was written (after a failure the caller reports itself).
  void discard();
  // Reports a failure of this output with the system's reason (errno) and discards it.
  void fail(int error);

 private:
  std::string path_;
  std::string temp_;  // empty when writing in place
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// One whole file written through an AtomicOutput; false (reason printed) on failure.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace korvel::tool
