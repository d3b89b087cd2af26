/*
 * Keeps a script as one stored object in a file and reads it back, using the same type registry
 * both ways.
 */
#include "script/script_file.h"

#include "persist/file_stream.h"

namespace korvane {

bool RegisterScriptTypes(TypeRegistry& registry) {
  bool script = registry.Register<Script>(Script::kTypeId);
  bool statement = registry.Register<ScriptStatement>(ScriptStatement::kTypeId);
  // Combined only here, so a failed first registration does not skip the second.
  return script && statement;
}

const TypeRegistry& ScriptFileTypes() {
  static const TypeRegistry types = [] {
    TypeRegistry registry;
    RegisterScriptTypes(registry);
    return registry;
  }();
  return types;
}

bool SaveScript(const Script& script, const std::string& path) {
  FileStream out(path, StreamMode::Create, ScriptFileTypes());
  out.WriteObject(script);
  // Closed before Ok is asked, so an error that shows up only on closing counts too.
  out.Close();
  return out.Ok();
}

std::unique_ptr<Script> LoadScript(const std::string& path) {
  FileStream in(path, StreamMode::Open, ScriptFileTypes());
  if (!in.IsOpen()) return nullptr;
  std::unique_ptr<StreamableObject> object = in.ReadObject();
  in.Close();
  if (!in.Ok()) return nullptr;
  // Checked while object still owns what was read, so each refusal destroys it; a null object
  // fails the cast as well.
  const auto* script = dynamic_cast<const Script*>(object.get());
  if (script == nullptr || script->Rejected() != 0 || !script->HasOnlyKnownKinds()) {
    return nullptr;
  }
  return std::unique_ptr<Script>(static_cast<Script*>(object.release()));
}

}  // namespace korvane
