/*
 * Decides which file names belong to the program and has the leftovers of their saves removed.
 * RemoveStaleSaves passes IsProgramFile as the filter for each folder it sweeps, so a name refused
 * there keeps its temporaries.
 */
#include "shell/stale_saves.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/atomic_file.h"

namespace korvane {

namespace {

constexpr std::array<std::string_view, 3> kProgramFiles = {"KORVANE.STM", "KORVANE.PRM",
                                                           "KORVANE.INI"};
constexpr std::string_view kScriptExtension = ".SCR";

bool SameLetters(std::string_view a, std::string_view b) {
  // Equal sizes are checked first, since std::equal would otherwise read past the end of a shorter
  // `b`. The casts are needed because toupper is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // The slash is kept so that the result compares with programDirectory, which ends with one.
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace

bool IsProgramFile(std::string_view name) {
  for (std::string_view file : kProgramFiles)
    if (SameLetters(name, file)) return true;
  // Strictly longer, so "A.SCR" counts and a bare ".SCR" does not.
  return name.size() > kScriptExtension.size() &&
         SameLetters(name.substr(name.size() - kScriptExtension.size()), kScriptExtension);
}

int RemoveStaleSaves(const MainWindowFiles& files) {
  int removed = RemoveLeftTemporaries(files.programDirectory, IsProgramFile);
  const std::string profileFolder = FolderOf(files.profile);
  if (profileFolder != files.programDirectory)
    removed += RemoveLeftTemporaries(profileFolder, IsProgramFile);
  return removed;
}

}  // namespace korvane
