// Program and profile folders, and case-blind lookup of file names.

#include "platform/program_paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace korvane {
namespace {

// An empty string becomes "/", the root, so callers handle unset values first.
std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string Or(const std::string& value, const std::string& fallback) {
  return value.empty() ? fallback : value;
}

// Where a user's folders are when HOME is not set.
constexpr const char* kNoHome = "/tmp";

// Compares byte by byte, so multi-byte UTF-8 letters are not folded as whole characters. The
// unsigned char parameters matter: tolower is undefined for negative values other than EOF.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

}  // namespace

std::string ResolveProgramDirectory(const FolderEnvironment& environment) {
  // The override is used as given: no "korvane/" is added and the folder is not created.
  if (!environment.korvaneHome.empty()) return WithSlash(environment.korvaneHome);
  const std::string home = Or(environment.home, kNoHome);
  // With home "/home/u" and no dataHome this gives "/home/u/.local/share/korvane/".
  std::string data = WithSlash(Or(environment.dataHome, home + "/.local/share")) + "korvane/";
  std::error_code ec;
  // With ec passed, a failure does not throw; the path is returned either way.
  std::filesystem::create_directories(data, ec);
  return data;
}

std::string ProfileDirectory(const FolderEnvironment& environment) {
  if (!environment.korvaneHome.empty()) return WithSlash(environment.korvaneHome);
  const std::string home = Or(environment.home, kNoHome);
  return WithSlash(Or(environment.configHome, home + "/.config")) + "korvane/";
}

std::string ProfilePath(const FolderEnvironment& environment) {
  return ProfileDirectory(environment) + "KORVANE.INI";
}

std::optional<std::string> FindFileIgnoringCase(const std::string& directory,
                                                const std::string& name) {
  std::error_code ec;
  // An empty name would match the directory itself, and a slash could lead out of it.
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  std::string exact = directory + name;
  if (std::filesystem::exists(exact, ec)) return exact;
  std::optional<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    if (!SameIgnoringCase(entry.path().filename().string(), name)) continue;
    // With "A.TXT" and "a.txt" present, "A.txt" finds nothing, while either exact spelling has
    // already returned above.
    if (found) return std::nullopt;  // ambiguous
    found = entry.path().string();
  }
  return found;
}

}  // namespace korvane
