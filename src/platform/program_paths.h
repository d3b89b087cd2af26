// Where the program keeps its files. The program directory (phone directory, port parameters,
// the directory's scripts) is worked out once at start-up and ends with a slash; the profile
// KORVANE.INI has a folder of its own. KORVANE_HOME, when set, holds both. The program reads its
// environment once, when it starts, and passes what it found here.
#pragma once

#include <optional>
#include <string>

namespace korvane {

// The environment variables the folders depend on, as the program found them at start ("" for
// one that is not set, or set empty).
struct FolderEnvironment {
  std::string korvaneHome;  // KORVANE_HOME
  std::string dataHome;     // XDG_DATA_HOME
  std::string configHome;   // XDG_CONFIG_HOME
  std::string home;         // HOME
};

// Works out the program directory: KORVANE_HOME when set, else $XDG_DATA_HOME/korvane/
// (~/.local/share/korvane/), created when missing. Never the folder of the executable: that is
// the build tree or a system folder, and cleaning a build must not take the user's phone
// directory with it. Always ends with a slash.
std::string ResolveProgramDirectory(const FolderEnvironment& environment);

// The folder of the profile: KORVANE_HOME when set, else $XDG_CONFIG_HOME/korvane/
// (~/.config/korvane/). Ends with a slash; not created here.
std::string ProfileDirectory(const FolderEnvironment& environment);

// The full path of KORVANE.INI.
std::string ProfilePath(const FolderEnvironment& environment);

// The path of `name` in `directory` (which ends with a slash): the exact name when it exists,
// else the one entry whose name matches without regard to case; nothing when there is none or
// more than one.
std::optional<std::string> FindFileIgnoringCase(const std::string& directory,
                                                const std::string& name);

}  // namespace korvane
