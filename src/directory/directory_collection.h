// The phone directory: the user's entries in the user's order (new ones are appended). It owns
// its entries. Stored as type 1001, a plain collection of 1000 objects; a new directory has
// room for 20 entries and grows by 10.
#pragma once

#include <cstdint>
#include <memory>

#include "directory/directory_entry.h"
#include "persist/object_collection.h"
#include "persist/type_registry.h"

namespace korvane {

class DirectoryCollection final : public Collection<DirectoryEntry> {
 public:
  static constexpr uint16_t kTypeId = 1001;
  static constexpr int16_t kInitialLimit = 20;
  static constexpr int16_t kGrowth = 10;

  DirectoryCollection() : Collection<DirectoryEntry>(kInitialLimit, kGrowth) {}
  DirectoryCollection(int16_t limit, int16_t delta) : Collection<DirectoryEntry>(limit, delta) {}

  // The load function of type 1001. A missing entry is left out; anything that is not an entry
  // ends the load with the stream's error.
  static std::unique_ptr<StreamableObject> Load(ObjectStream& stream);

  uint16_t TypeId() const override { return kTypeId; }
};

// Registers 1000 DirectoryEntry and 1001 DirectoryCollection. False when either id or type is
// taken by something else.
bool RegisterDirectoryTypes(TypeRegistry& registry);

}  // namespace korvane
