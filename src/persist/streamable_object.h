// The base of every object that can be stored in an object stream. A stored object is written
// as its 16-bit type id followed by what its Store writes; the type registry pairs the id with
// the type and its load function, which reads the same fields back in the same order.
// Stored objects are owned through std::unique_ptr.
#pragma once

#include <cstdint>

namespace korvane {

class ObjectStream;

class StreamableObject {
 public:
  virtual ~StreamableObject() = default;

  // The id under which the type is registered (never 0).
  virtual uint16_t TypeId() const = 0;
  // Writes the object's fields (not its type id).
  virtual void Store(ObjectStream& stream) const = 0;

 protected:
  StreamableObject() = default;
  StreamableObject(const StreamableObject&) = default;
  StreamableObject& operator=(const StreamableObject&) = default;
};

}  // namespace korvane
