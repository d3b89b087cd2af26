/*
 * Makes a uniquely named directory in the constructor and deletes the whole tree in the
 * destructor. The members taking a name go through File(), which puts it after path_, so path_ has
 * to keep its trailing slash. ReadFile and WriteFile convert between byte vectors and strings
 * around the static ReadAll and WriteAll, which take full paths.
 */
#include "support/temp_directory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace korvane::testing {

TempDirectory::TempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = std::string(buf.data()) + "/";
}

TempDirectory::~TempDirectory() {
  // With an error_code a failed removal is not thrown; an exception leaving a destructor would end
  // the test program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDirectory::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  // directory_iterator promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

bool TempDirectory::Exists(const std::string& name) const {
  return std::filesystem::exists(File(name));
}

std::vector<uint8_t> TempDirectory::ReadFile(const std::string& name) const {
  std::string bytes = ReadAll(File(name));
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void TempDirectory::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
  if (!WriteAll(File(name), std::string(bytes.begin(), bytes.end())))
    throw std::runtime_error("cannot write " + File(name));
}

std::string TempDirectory::ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDirectory::WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream failed too, so one check covers open and write.
  return static_cast<bool>(out);
}

}  // namespace korvane::testing
