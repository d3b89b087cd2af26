// A fresh folder for one test, removed with everything in it when the test ends, and helpers
// that put bytes into its files and read them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, with a trailing slash.
  const std::string& Path() const { return path_; }
  // The path of a file in the folder.
  std::string File(const std::string& name) const { return path_ + name; }
  // The names of the entries in the folder, sorted.
  std::vector<std::string> Names() const;

  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
  // The file's bytes; empty when it does not exist.
  std::vector<uint8_t> ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace korvane::testing
