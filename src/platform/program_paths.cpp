// Program and profile folders, and case-blind lookup of file names.

#include "platform/program_paths.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace korvane {
namespace {

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

std::string HomeDirectory() { return EnvOr("HOME", "/tmp"); }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

}  // namespace

std::string ResolveProgramDirectory() {
  if (const char* home = std::getenv("KORVANE_HOME"); home && *home) return WithSlash(home);
  std::string data = WithSlash(EnvOr("XDG_DATA_HOME", HomeDirectory() + "/.local/share")) + "korvane/";
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  return data;
}

std::string ProfileDirectory() {
  if (const char* home = std::getenv("KORVANE_HOME"); home && *home) return WithSlash(home);
  return WithSlash(EnvOr("XDG_CONFIG_HOME", HomeDirectory() + "/.config")) + "korvane/";
}

std::string ProfilePath() { return ProfileDirectory() + "KORVANE.INI"; }

std::optional<std::string> FindFileIgnoringCase(const std::string& directory,
                                                const std::string& name) {
  std::error_code ec;
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  std::string exact = directory + name;
  if (std::filesystem::exists(exact, ec)) return exact;
  std::optional<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    if (!SameIgnoringCase(entry.path().filename().string(), name)) continue;
    if (found) return std::nullopt;  // ambiguous
    found = entry.path().string();
  }
  return found;
}

}  // namespace korvane
