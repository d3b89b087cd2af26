/*
 * Decides what the file dialog lists and what a typed name leads to. A typed name is first joined
 * to the current folder, then tested as folder, pattern or file, and its path is tidied by
 * NormalFolder, whose closing slash lets ListFolder append entry names directly. No state is kept
 * between calls; the disk is asked afresh each time.
 */
#include "shell/file_choice.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace korvane {

namespace {

// The cast matters: tolower is undefined for negative values, which the bytes of UTF-8 letters can
// be where char is signed.
char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// On a mismatch the last star takes one more character and matching resumes behind it. "a.b.log"
// against "*.log": the try at the first dot fails at "b", so `resume` moves on to 2, then 3, where
// ".log" fits to the end.
bool Match(std::string_view name, std::string_view pattern) {
  // Iterative glob with back-tracking to the last star.
  size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so only stars may be left over: "ab" matches "ab*" but not "ab?".
  return p == pattern.size();
}

// stat follows links, so a link to a folder counts as one; a path that cannot be examined does
// not.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

// The extension of the initial mask in small letters, with its dot ("" for "*.*").
std::string ExtensionOf(std::string_view mask) {
  const size_t dot = mask.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(mask.substr(dot));
  // A wildcard or a lone dot is no extension to add: "*.LOG" gives ".log", "*.*" and "*." give
  // nothing.
  if (HasWildcard(extension) || extension.size() < 2) return {};
  std::transform(extension.begin(), extension.end(), extension.begin(), Lower);
  return extension;
}

}  // namespace

bool MatchesFilePattern(std::string_view name, std::string_view pattern) {
  // Match would insist on a dot here and leave out a name such as "README".
  if (pattern == "*.*") return true;
  return Match(name, pattern);
}

std::optional<FolderListing> ListFolder(const std::string& folder, std::string_view pattern) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  FolderListing listing;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || (name != ".." && name.front() == '.')) continue;
    if (name == "..") {
      if (folder != "/") listing.folders.push_back(name);
      continue;
    }
    const std::string path = folder + name;
    // Folders skip the pattern, so the user can still move about under a mask like "*.LOG".
    if (IsFolder(path)) {
      listing.folders.push_back(name);
    } else if (MatchesFilePattern(name, pattern)) {
      listing.files.push_back(name);
    }
  }
  ::closedir(dir);
  // readdir promises no order. The sort compares bytes, so "B" comes before "a".
  std::sort(listing.files.begin(), listing.files.end());
  std::sort(listing.folders.begin(), listing.folders.end());
  return listing;
}

// Works on the text alone, without looking at the disk: "/a//b/../c" becomes "/a/c/". A ".." at
// the top is dropped, so the result never climbs above "/".
std::string NormalFolder(std::string_view path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    const size_t slash = std::min(path.find('/', i), path.size());
    const std::string_view part = path.substr(i, slash - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    i = slash + 1;
  }
  std::string result = "/";
  for (const std::string& part : parts) result += part + "/";
  return result;
}

TypedChoice InterpretTypedName(std::string_view typedText, const std::string& folder,
                               const std::string& pattern, std::string_view initialMask) {
  TypedChoice choice;
  choice.pattern = pattern;
  std::string typed(typedText);
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  while (!typed.empty() && typed.front() == ' ') typed.erase(typed.begin());
  if (typed.empty()) return choice;

  // The text is not empty here, which front() and back() rely on.
  const std::string full = typed.front() == '/' ? typed : folder + typed;
  if (full.back() == '/') {
    choice.folder = NormalFolder(full);
    return choice;
  }
  const size_t slash = full.rfind('/');
  const std::string head = full.substr(0, slash + 1);
  const std::string last = full.substr(slash + 1);
  if (HasWildcard(last)) {
    choice.folder = NormalFolder(head);
    choice.pattern = last;
    return choice;
  }
  // Asked before an extension is added, so typing "logs" enters an existing folder of that name
  // instead of choosing "logs.log".
  if (IsFolder(full)) {
    choice.folder = NormalFolder(full);
    return choice;
  }
  std::string name = last;
  if (name == "." || name == "..") {
    choice.folder = NormalFolder(full);
    return choice;
  }
  // With "*.LOG", "notes" becomes "notes.log" and "notes.txt" stays. Whether the file exists is
  // not asked.
  if (name.find('.') == std::string::npos) name += ExtensionOf(initialMask);
  choice.file = NormalFolder(head) + name;
  return choice;
}

}  // namespace korvane
