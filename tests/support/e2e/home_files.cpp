/*
 * Turns plain rows into a script or phone directory in memory and saves it, reporting success as a
 * bool.
 */
#include "home_files.h"

#include <memory>

#include "directory/directory_collection.h"
#include "directory/directory_entry.h"
#include "directory/directory_file.h"
#include "script/script.h"
#include "script/script_file.h"
#include "script/script_statement.h"
#include "support/scripted_questions.h"

namespace korvane::testing::e2e {

bool SaveScriptFile(const std::string& path, const std::vector<ScriptLine>& statements) {
  Script script;
  for (const ScriptLine& s : statements) {
    script.Append(std::make_unique<ScriptStatement>(s.kind, 0, s.text));
  }
  return SaveScript(script, path);
}

bool SaveDirectoryFile(const std::string& home, const std::vector<DirectoryLine>& entries) {
  DirectoryCollection directory;
  for (const DirectoryLine& e : entries) {
    directory.Append(DirectoryEntry::Create(e.name, e.number, e.script));
  }
  // A save that would have asked the user anything has failed.
  ScriptedQuestions questions;
  // The save runs first, so the messages are read only after it has had its chance to ask; a
  // failed save gives false without looking at them.
  return SaveDirectory(directory, questions, DirectoryFilePath(home)) &&
         questions.Messages().empty();
}

}  // namespace korvane::testing::e2e
