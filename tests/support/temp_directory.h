// A fresh directory under the system's temporary folder, removed with everything in it when
// the object goes. Path() ends with a slash, like the program's own directories.
#pragma once

#include <string>

namespace korvane::testing {

class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::string& Path() const { return path_; }
  // Path() + name.
  std::string File(const std::string& name) const { return path_ + name; }

  // The whole content of a file as bytes; empty when it cannot be read.
  static std::string ReadAll(const std::string& path);
  // Writes bytes to a file, replacing it; false on failure.
  static bool WriteAll(const std::string& path, const std::string& bytes);

 private:
  std::string path_;
};

}  // namespace korvane::testing
