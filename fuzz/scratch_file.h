// A scratch file for the targets whose parser reads a file by name: each run writes its input
// into the same file (in memory-backed /dev/shm when there is one, so saves that flush to disk
// stay fast) and hands the path on. The folder is made once per process and removed at exit.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace korvane::fuzz {

class ScratchFolder {
 public:
  ScratchFolder() {
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/korvane-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern + "/";
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder, ending with a slash.
  const std::string& Path() const { return path_; }

  // Replaces the file `name` in the folder with the bytes and returns its path.
  std::string Write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
    std::string file = path_ + name;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::write(fd, data + done, size - done);
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return file;
  }

 private:
  std::string path_;
};

// The one scratch folder of the fuzz program.
inline const ScratchFolder& Scratch() {
  static const ScratchFolder folder;
  return folder;
}

}  // namespace korvane::fuzz
