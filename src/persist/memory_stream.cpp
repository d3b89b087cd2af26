/*
 * Moves bytes to and from one vector: reads advance a position, writes append at the end.
 */
#include "persist/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace korvane {

ObjectStream::Transfer MemoryStream::ReadBytes(void* buffer, std::size_t count) {
  // With 3 bytes left and 4 asked for, n is 3, which StreamRead turns into ReadError.
  std::size_t n = std::min(count, bytes_.size() - position_);
  if (n != 0) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return {n, 0};
}

ObjectStream::Transfer MemoryStream::WriteBytes(const void* buffer, std::size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  bytes_.insert(bytes_.end(), bytes, bytes + count);
  return {count, 0};
}

}  // namespace korvane
