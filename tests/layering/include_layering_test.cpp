// The program's layers as its sources include them: every folder under src/ includes only the
// folders below it (so the libraries built from them have no cycle), and only the window
// folders (ui/) and the pictures use Qt. A header included across the layers the wrong way
// fails here with the file and the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// What each folder of src/ may include besides itself.
const std::map<std::string, std::set<std::string>>& AllowedIncludes() {
  static const std::map<std::string, std::set<std::string>> allowed = {
      {"platform", {}},
      {"session", {"platform"}},
      {"persist", {"platform"}},
      {"transfer", {"platform"}},
      {"terminal", {"session", "persist", "platform"}},
      {"directory", {"session", "persist", "platform"}},
      {"script", {"session", "persist", "platform"}},
      {"shell", {"directory", "session", "persist", "platform", "transfer"}},
      {"toolkit", {"resources"}},
      {"terminal/ui", {"toolkit", "terminal", "session", "persist", "platform"}},
      {"script/ui", {"toolkit", "script", "session", "persist", "platform", "resources"}},
      {"directory/ui", {"toolkit", "directory", "session", "persist", "platform", "resources"}},
      {"shell/ui",
       {"shell", "toolkit", "terminal/ui", "terminal", "script/ui", "script", "directory/ui",
        "directory", "session", "persist", "platform", "transfer", "resources"}},
  };
  return allowed;
}

// The layer a source file belongs to: its folder under src/, with ui/ as a layer of its own.
std::string LayerOf(const fs::path& relative) {
  const std::string path = relative.generic_string();
  for (const char* ui : {"terminal/ui/", "script/ui/", "directory/ui/", "shell/ui/"}) {
    if (path.rfind(ui, 0) == 0) return std::string(ui, std::char_traits<char>::length(ui) - 1);
  }
  return path.substr(0, path.find('/'));
}

// The layer an included project header belongs to ("" for a header of the same folder).
std::string LayerOfInclude(const std::string& header) {
  if (header.find('/') == std::string::npos) return "resources";  // "pictures.h"
  return LayerOf(header);
}

TEST(IncludeLayeringTest, EveryFolderIncludesOnlyTheLayersBelowIt) {
  const fs::path src = fs::path(KORVANE_SOURCE_DIR) / "src";
  const std::regex project(R"(^\s*#\s*include\s*"([^"]+)\")");
  const std::regex qt(R"(^\s*#\s*include\s*<Q)");
  std::vector<std::string> wrong;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".h" && extension != ".cpp") continue;
    ++files;
    const std::string layer = LayerOf(fs::relative(entry.path(), src));
    const auto allowed = AllowedIncludes().find(layer);
    ASSERT_NE(allowed, AllowedIncludes().end()) << "a folder without a layer: " << layer;
    const bool windows = layer.ends_with("/ui") || layer == "toolkit";
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      auto where = [&] { return entry.path().string() + ":" + std::to_string(number) + ": "; };
      std::smatch match;
      if (std::regex_search(line, match, project)) {
        const std::string included = LayerOfInclude(match[1]);
        if (included != layer && allowed->second.count(included) == 0) {
          wrong.push_back(where() + layer + " includes " + std::string(match[1]));
        }
      } else if (!windows && std::regex_search(line, qt)) {
        wrong.push_back(where() + "Qt in the window-free " + layer);
      }
    }
  }
  EXPECT_GT(files, 100);
  for (const std::string& w : wrong) ADD_FAILURE() << w;
}

}  // namespace
}  // namespace korvane
