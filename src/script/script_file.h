// The .SCR file: one stored Script and nothing else (no signature, version or trailer).
#pragma once

#include <memory>
#include <string>

#include "persist/type_registry.h"
#include "script/script.h"

namespace korvane {

// Registers 1002 Script, then 1003 ScriptStatement. False when either is taken by something
// else.
bool RegisterScriptTypes(TypeRegistry& registry);

// The stored types of a .SCR file: Script and ScriptStatement.
const TypeRegistry& ScriptFileTypes();

// Saves the script at `path`, replacing an existing file only when the whole script was
// written; a failed save leaves the old file as it was. True when the script was saved.
bool SaveScript(const Script& script, const std::string& path);

// The script stored at `path`, or nullptr when the file cannot be opened, the stream reports
// any error while reading (a short file, a type id a script does not hold), or what it holds is
// not a script as the program writes one: another stored object (such as KORVANE.STM or
// KORVANE.PRM), no object, an item that is not a statement, or a kind code above 5. Whatever
// was read is released on failure.
std::unique_ptr<Script> LoadScript(const std::string& path);

}  // namespace korvane
