// A script: the statements in execution order, addressed by index from 0. It owns them.
// Stored as type 1002, a plain collection of 1003 objects (Count, Limit, Delta, then the
// statements). A new script has room for 10 statements and grows by one slot at a time; Limit
// never shrinks, so it is part of what is saved. At most 16380 statements.
//
// Collection operations: Count(), At(i), Append, Insert(i) (the statements from i on move up),
// Free(i) (removes and destroys; those behind move down), Detach(i), FreeAll().
#pragma once

#include <cstdint>
#include <memory>

#include "persist/object_collection.h"
#include "script/script_statement.h"

namespace korvane {

class Script final : public Collection<ScriptStatement> {
 public:
  static constexpr uint16_t kTypeId = 1002;
  static constexpr int16_t kNewLimit = 10;
  static constexpr int16_t kNewDelta = 1;

  Script() : Collection<ScriptStatement>(kNewLimit, kNewDelta) {}
  Script(int16_t limit, int16_t delta) : Collection<ScriptStatement>(limit, delta) {}

  // The load function of type 1002. A missing statement is left out (Rejected()); anything that
  // is not a statement ends the load with the stream's error.
  static std::unique_ptr<StreamableObject> Load(ObjectStream& stream);

  uint16_t TypeId() const override { return kTypeId; }

  // True when every statement has a kind code from 0 to 5.
  bool HasOnlyKnownKinds() const;
};

}  // namespace korvane
