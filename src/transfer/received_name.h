// The name a received file is stored under, made from the name the other side sent. That name
// is untrusted: it may carry a path ("../../.profile", "/etc/passwd", "C:\DOS\X.EXE"), control
// characters that would garble a listing or a terminal, a leading "-" that a shell command
// would take for an option, a leading "." that would hide the file or replace a dot file, or
// bytes that are no text at all. What is stored is one plain name in the download folder:
//
// - only the last path component: whatever follows the last "/" or "\";
// - every control character (below 0x20, 0x7F) and every byte that is not part of a well-formed
//   UTF-8 character becomes "_";
// - a leading "-" or "." becomes "_";
// - an empty name, "." and ".." become kFallbackName;
// - a name longer than kMaxNameBytes is cut there, at a character's start.
//
// The result never contains "/", never is "." or "..", never is empty, and is valid UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

// The name for a file whose sent name leaves nothing usable.
inline constexpr const char* kFallbackName = "empfangen";
// Room is left below the system's 255 for the " (n)" of a second file of the same name and for
// the temporary file's prefix and suffix.
inline constexpr size_t kMaxNameBytes = 200;

std::string SafeReceivedName(std::string_view sent);

// The n-th name (n >= 1) for a file whose name is taken: "Bericht (1).txt", "Bericht (2).txt";
// a name without an extension (or one whose only dot leads it) gets the number at its end.
std::string NumberedName(const std::string& name, int n);

}  // namespace korvane
