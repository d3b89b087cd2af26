// Files put into the program's home before an end-to-end run, written with the program's own
// file code so that it reads them as its own: a script (.SCR) from a table of statements, and
// the phone directory KORVANE.STM from a list of entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/statement_kind.h"

namespace korvane::testing::e2e {

// One statement of a script: its kind and its text (ANSI; empty for none).
struct ScriptLine {
  StatementKind kind;
  std::string_view text;
};

// Saves the statements, in order, as the script file `path`. True when it was written.
bool SaveScriptFile(const std::string& path, const std::vector<ScriptLine>& statements);

// One entry of the phone directory (ANSI texts; the script's name without ".SCR").
struct DirectoryLine {
  std::string name;
  std::string number;
  std::string script;
};

// Saves the entries, in order, as KORVANE.STM in `home` (ending with a slash). True when it
// was written.
bool SaveDirectoryFile(const std::string& home, const std::vector<DirectoryLine>& entries);

}  // namespace korvane::testing::e2e
