// The kinds of script statement, an 8-bit code in the .SCR file. The names are also those of
// the icons that picture the kinds. Codes above 5 do not occur in scripts the program writes.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvane {

enum class StatementKind : uint8_t {
  DELAY = 0,     // waits until more than Value milliseconds have passed
  WAITFOR = 1,   // waits until the received line contains Text
  PUTSTR = 2,    // sends Text as a line
  STARTLOG = 3,  // starts a new capture file named Text
  STOPLOG = 4,   // stops capturing and closes the capture file
  EMPTY = 5,     // the editor's placeholder; the script does not advance past it
};

inline constexpr int kStatementKindCount = 6;

// True for the codes 0 to 5.
constexpr bool IsKnownKind(StatementKind kind) {
  return static_cast<uint8_t>(kind) < kStatementKindCount;
}

// "DELAY", "WAITFOR", "PUTSTR", "STARTLOG", "STOPLOG", "EMPTY"; "" for an unknown code.
constexpr std::string_view StatementKindName(StatementKind kind) {
  constexpr std::string_view kNames[kStatementKindCount] = {"DELAY",    "WAITFOR", "PUTSTR",
                                                            "STARTLOG", "STOPLOG", "EMPTY"};
  return IsKnownKind(kind) ? kNames[static_cast<uint8_t>(kind)] : std::string_view();
}

}  // namespace korvane
