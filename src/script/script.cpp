/*
 * Fills a fresh script from a stream, and checks the statement kinds, a check LoadScript makes
 * before accepting a file.
 */
#include "script/script.h"

namespace korvane {

std::unique_ptr<StreamableObject> Script::Load(ObjectStream& stream) {
  auto script = std::make_unique<Script>(0, 0);
  script->LoadFrom(stream);
  return script;
}

bool Script::HasOnlyKnownKinds() const {
  for (int i = 0; i < Count(); ++i) {
    if (!IsKnownKind(At(i).Kind())) return false;
  }
  return true;
}

}  // namespace korvane
