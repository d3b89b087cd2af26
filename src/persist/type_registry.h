// A registry of stored types: each record pairs a non-zero 16-bit type id with the C++ type and
// the function that loads an object of it from a stream. Each kind of file has a registry of
// the types it may hold, built once and then only read; a stream knows only the types of the
// registry it was given, and any other id it meets is an unregistered one.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>

#include "persist/streamable_object.h"

namespace korvane {

class TypeRegistry {
 public:
  // Reads an object's fields from the stream (its type id has been read already).
  using Loader = std::function<std::unique_ptr<StreamableObject>(ObjectStream&)>;

  struct Record {
    uint16_t id;
    std::type_index type;
    Loader load;
  };

  // Registers `type` under `id`. False when the id is 0, or when the id or the type is
  // already registered with a different partner; registering the same pair again is accepted
  // and changes nothing.
  bool Register(uint16_t id, std::type_index type, Loader load);

  // Registers T, which offers `static std::unique_ptr<StreamableObject> Load(ObjectStream&)`.
  template <class T>
  bool Register(uint16_t id) {
    return Register(id, std::type_index(typeid(T)), &T::Load);
  }

  // The record of an id, or nullptr.
  const Record* Find(uint16_t id) const;
  // True when the object's TypeId is registered for exactly the object's own type.
  bool IsRegistered(const StreamableObject& object) const;

 private:
  std::map<uint16_t, Record> records_;
};

}  // namespace korvane
