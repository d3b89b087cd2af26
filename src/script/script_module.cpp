/*
 * Registers the script types globally and runs the icon loader on the first call; later calls do
 * nothing and return false.
 */
#include "script/script_module.h"

#include "script/script.h"
#include "script/script_statement.h"

namespace korvane {

namespace {
bool initialised = false;
}  // namespace

bool RegisterScriptTypes(TypeRegistry& registry) {
  bool script = registry.Register<Script>(Script::kTypeId);
  bool statement = registry.Register<ScriptStatement>(ScriptStatement::kTypeId);
  return script && statement;
}

bool InitScriptModule(const std::function<void()>& load_statement_icons) {
  if (initialised) return false;
  // Set before the work, so a call made from within load_statement_icons returns false instead of
  // starting over.
  initialised = true;
  RegisterScriptTypes(TypeRegistry::Global());
  if (load_statement_icons) load_statement_icons();
  return true;
}

bool ScriptModuleInitialised() {
  return initialised;
}

}  // namespace korvane
