// The script module's start: it registers the stored types 1002 Script and 1003
// ScriptStatement, in that order, before the program's start-up registers its own types, and
// then lets the window code load the six statement icons.
#pragma once

#include <functional>

#include "persist/type_registry.h"

namespace korvane {

// Registers 1002 Script, then 1003 ScriptStatement. False when either is taken by something
// else.
bool RegisterScriptTypes(TypeRegistry& registry = TypeRegistry::Global());

// Runs once per program, as the very first step of start-up: registers the script types with
// the global registry and then calls `load_statement_icons` (the window code's loading of the
// icons DELAY ... EMPTY), when given. Later calls do nothing and return false.
bool InitScriptModule(const std::function<void()>& load_statement_icons = {});

// Whether InitScriptModule has run.
bool ScriptModuleInitialised();

}  // namespace korvane
