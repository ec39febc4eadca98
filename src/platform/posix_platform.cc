// Interim POSIX platform: plain reads and writes, no terminal handling yet.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/sjis_codec.h"

namespace mondlst {
namespace {

class PosixPlatform : public Platform {
 public:
  void fastConsoleOutput(std::string_view bytes) override { out(sjis::toUtf8(bytes)); }
  void directConsoleOutput(std::string_view bytes) override { out(std::string(bytes)); }
  bool keyboardStatus(bool wait) override {
    if (pending_ >= 0) return true;
    unsigned char c;
    if (!wait) {
      pollfd p{0, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) return false;
    }
    if (read(0, &c, 1) != 1) return false;
    pending_ = c;
    return true;
  }
  std::optional<uint8_t> directConsoleInput() override {
    if (!keyboardStatus(false)) return std::nullopt;
    auto b = static_cast<uint8_t>(pending_);
    pending_ = -1;
    return b;
  }
  long bufferedKeyboardInput(char* buffer, size_t capacity) override {
    size_t n = 0;
    for (;;) {
      if (!keyboardStatus(true)) return -1;
      auto b = static_cast<char>(*directConsoleInput());
      if (b == '\r' || b == '\n') break;
      if (n < capacity) buffer[n++] = b;
    }
    return static_cast<long>(n);
  }
  bool openFile(std::string_view name, FileHandle* handle, std::string* err) override {
    int fd = ::open(std::string(name).c_str(), O_RDONLY);
    if (fd < 0) { *err = strerror(errno); return false; }
    *handle = fd;
    return true;
  }
  bool createFile(std::string_view name, FileHandle* handle, std::string* err) override {
    int fd = ::open(std::string(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) { *err = strerror(errno); return false; }
    *handle = fd;
    return true;
  }
  long readFile(FileHandle h, char* buffer, size_t count, std::string* err) override {
    ssize_t got = ::read(h, buffer, count);
    if (got < 0) *err = strerror(errno);
    return got;
  }
  bool writeFile(FileHandle h, const char* buffer, size_t count, std::string* err) override {
    if (::write(h, buffer, count) != static_cast<ssize_t>(count)) { *err = strerror(errno); return false; }
    return true;
  }
  bool closeFile(FileHandle h, std::string* err) override {
    if (::close(h) != 0) { *err = strerror(errno); return false; }
    return true;
  }
  void terminate(int status, std::string_view diagnostic) override {
    if (!diagnostic.empty()) {
      std::string line = sjis::toUtf8(diagnostic) + "\n";
      (void)!::write(2, line.data(), line.size());
    }
    std::_Exit(status);
  }

 private:
  void out(const std::string& s) { (void)!::write(1, s.data(), s.size()); }
  int pending_ = -1;
};

}  // namespace

std::unique_ptr<Platform> Platform::createPosix() { return std::make_unique<PosixPlatform>(); }

}  // namespace mondlst
