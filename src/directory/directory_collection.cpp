/*
 * Rebuilds a stored directory from a stream and makes both types known to a registry by their ids.
 */
#include "directory/directory_collection.h"

namespace korvane {

std::unique_ptr<StreamableObject> DirectoryCollection::Load(ObjectStream& stream) {
  auto directory = std::make_unique<DirectoryCollection>(0, 0);
  directory->LoadFrom(stream);
  return directory;
}

bool RegisterDirectoryTypes(TypeRegistry& registry) {
  // Both registrations run before their results are combined, so a failed first one does not skip
  // the second.
  bool entries = registry.Register<DirectoryEntry>(DirectoryEntry::kTypeId);
  bool directory = registry.Register<DirectoryCollection>(DirectoryCollection::kTypeId);
  return entries && directory;
}

}  // namespace korvane
