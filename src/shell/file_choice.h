// The rules of the file dialog "Dateiwahl", without a window system: which names a file
// mask ("*.LOG", "*.SCR", "*.*") matches, what a folder lists, and what a typed name
// means: a folder or a pattern changes the listing, anything else is the chosen file, with the
// extension of the initial mask added when the name has none.
//
// Paths here are host paths (UTF-8, "/" between folders). Patterns match without regard to
// case, as the program's own file names (KORVANE.STM, *.SCR) are written in capitals while
// files on disk are often in small letters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Whether `name` matches the pattern: "*" any run of characters, "?" one character, every
// other character itself without regard to case. "*.*" matches every name, also one without
// a dot.
bool MatchesFilePattern(std::string_view name, std::string_view pattern);

struct FolderListing {
  std::vector<std::string> files;    // matching regular files, sorted
  std::vector<std::string> folders;  // ".." (except at "/") and the subfolders, sorted
};

// Lists `folder` (absolute, ending with "/"); nothing when it cannot be read. Hidden entries
// (starting with ".") are left out, ".." excepted.
std::optional<FolderListing> ListFolder(const std::string& folder, std::string_view pattern);

// `path` with "." and ".." steps and repeated slashes removed; an absolute path, and for a
// folder one that ends with "/".
std::string NormalFolder(std::string_view path);

// What a name typed into the dialog (or picked from a list) means.
struct TypedChoice {
  // Set when the listing changes instead of the dialog closing: the new folder and pattern.
  std::optional<std::string> folder;
  std::string pattern;
  // Set when a file is chosen: its full path.
  std::optional<std::string> file;
};

// Interprets `typed` against the dialog's current `folder` (absolute, ending with "/") and
// `pattern`; `initialMask` gives the extension added to a name without one ("*.LOG" adds
// ".log"; "*.*" adds nothing). A name that ends with "/", holds "*" or "?", or names an
// existing folder changes the listing; any other name chooses the file. Empty text changes
// nothing (both unset).
TypedChoice InterpretTypedName(std::string_view typed, const std::string& folder,
                               const std::string& pattern, std::string_view initialMask);

}  // namespace korvane
