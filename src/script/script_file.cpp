#include "script/script_file.h"

#include "persist/file_stream.h"

namespace korvane {

bool SaveScript(const Script& script, const std::string& path) {
  FileStream out(path, StreamMode::Create);
  out.WriteObject(script);
  out.Close();
  return out.Ok();
}

std::unique_ptr<Script> LoadScript(const std::string& path) {
  FileStream in(path, StreamMode::Open);
  if (!in.IsOpen()) return nullptr;
  std::unique_ptr<StreamableObject> object = in.ReadObject();
  in.Close();
  if (!in.Ok()) return nullptr;
  auto* script = dynamic_cast<Script*>(object.get());
  if (script == nullptr || script->Rejected() != 0 || !script->HasOnlyKnownKinds()) {
    return nullptr;
  }
  object.release();
  return std::unique_ptr<Script>(script);
}

}  // namespace korvane
