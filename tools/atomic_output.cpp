#include "tools/atomic_output.h"
#include "platform/file.h"
#include "platform/program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
// MinGW's C runtime: files not inherited and in binary mode; _commit flushes to disk.
#include <io.h>
#define O_CLOEXEC (O_NOINHERIT | O_BINARY)
#define fsync _commit
#endif

#include <cerrno>
#include <cstring>

namespace korvel::tool {

AtomicOutput::AtomicOutput(std::string path) : path_(std::move(path)) {}

AtomicOutput::~AtomicOutput() { discard(); }

bool AtomicOutput::open() {
  discard();
  failed_ = false;
  if (path_ == "-") {
    file_ = stdout;
    return true;
  }
  struct stat st;
  if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    file_ = korvel::openStdioFile(path_.c_str(), "wb");
    if (file_ == nullptr) {
      fail(errno);
      return false;
    }
    return true;
  }
  const size_t slash = path_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  // O_EXCL with a fresh name each try; mode 0666 so that the umask applies as for fopen.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%ld-%u", static_cast<long>(::getpid()), attempt);
    const std::string temp = folder + "." + name + suffix;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      fail(errno);
      return false;
    }
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
      const int error = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      fail(error);
      return false;
    }
    temp_ = temp;
    return true;
  }
  fail(EEXIST);
  return false;
}

bool AtomicOutput::write(const void* data, size_t size) {
  if (file_ == nullptr || failed_) return false;
  if (size == 0 || std::fwrite(data, 1, size, file_) == size) return true;
  fail(errno);
  return false;
}

bool AtomicOutput::commit() {
  if (file_ == nullptr || failed_) {
    discard();
    return false;
  }
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) {
    fail(errno);
    return false;
  }
  if (file_ == stdout) {
    file_ = nullptr;
    return true;
  }
  if (!temp_.empty() && ::fsync(::fileno(file_)) != 0 && errno != EINVAL) {
    fail(errno);
    return false;
  }
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0) {
    const int error = errno;
    fail(error);
    return false;
  }
  if (!temp_.empty()) {
    if (const int error = replaceFile(temp_.c_str(), path_.c_str()); error != 0) {
      fail(error);
      return false;
    }
  }
  temp_.clear();
  return true;
}

void AtomicOutput::discard() {
  if (file_ != nullptr && file_ != stdout) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void AtomicOutput::fail(int error) {
  if (!failed_) {
    std::fprintf(stderr, "cannot write %s: %s\n", path_.c_str(), std::strerror(error != 0 ? error : EIO));
  }
  failed_ = true;
  discard();
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  AtomicOutput out(path);
  return out.open() && out.write(bytes) && out.commit();
}

}  // namespace korvel::tool
