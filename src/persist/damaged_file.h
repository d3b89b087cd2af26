// A stored file that could not be read whole is copied aside before the program writes over
// it, so the user can still get at what the damaged part held.
#pragma once

#include <optional>
#include <string>

namespace korvane {

// Copies the file at `path` to a new file beside it whose name says it is damaged:
// NAME.defekt, or NAME.defekt-2, NAME.defekt-3, ... when that exists already (an earlier copy
// is never overwritten). Returns the copy's path, or nothing when no copy could be made.
std::optional<std::string> KeepDamagedCopy(const std::string& path);

}  // namespace korvane
