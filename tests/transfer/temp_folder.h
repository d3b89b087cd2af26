// A fresh folder under the system's temporary directory, removed with everything in it when
// the object goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korvane::testing {

using Bytes = std::vector<uint8_t>;

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

void WriteWholeFile(const std::string& name, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadWholeFile(const std::string& name);
// Bytes that never contain 0x1A, so no padding cut can touch them; varied by seed.
std::vector<uint8_t> SampleBytes(size_t n, unsigned seed = 1);

}  // namespace korvane::testing
