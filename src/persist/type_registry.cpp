/*
 * Keeps ids and C++ types paired one to one, so loading can go by id and storing can check the
 * type.
 */
#include "persist/type_registry.h"

namespace korvane {

bool TypeRegistry::Register(uint16_t id, std::type_index type, Loader load) {
  if (id == 0 || !load) return false;
  for (const auto& [known_id, record] : records_) {
    // A known type is settled here; its first loader stays.
    if (record.type == type) return known_id == id;
  }
  if (records_.count(id) != 0) return false;
  records_.emplace(id, Record{id, type, std::move(load)});
  return true;
}

const TypeRegistry::Record* TypeRegistry::Find(uint16_t id) const {
  auto it = records_.find(id);
  return it == records_.end() ? nullptr : &it->second;
}

bool TypeRegistry::IsRegistered(const StreamableObject& object) const {
  const Record* record = Find(object.TypeId());
  // typeid gives the dynamic type, so a subclass that merely inherits TypeId is refused.
  return record != nullptr && record->type == std::type_index(typeid(object));
}

}  // namespace korvane
