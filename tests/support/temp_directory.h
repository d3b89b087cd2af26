// A fresh directory under the system's temporary folder, removed with everything in it when
// the object goes. Path() ends with a slash, like the program's own directories.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

  // The names of the entries in the directory, sorted.
  std::vector<std::string> Names() const;
  bool Exists(const std::string& name) const;
  // A file of the directory as a byte vector; empty when it does not exist.
  std::vector<uint8_t> ReadFile(const std::string& name) const;
  // Writes a file of the directory; throws when it cannot.
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const;

  // The whole content of a file as bytes; empty when it cannot be read.
  static std::string ReadAll(const std::string& path);
  // Writes bytes to a file, replacing it; false on failure.
  static bool WriteAll(const std::string& path, const std::string& bytes);

 private:
  std::string path_;
};

}  // namespace korvane::testing
