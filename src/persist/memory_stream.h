// An object stream over bytes in memory: it reads the bytes it was given, or collects what is
// written to it. Used where a stored form is needed without a file.
#pragma once

#include <cstdint>
#include <vector>

#include "persist/object_stream.h"

namespace korvane {

class MemoryStream final : public ObjectStream {
 public:
  // An empty stream to write to.
  explicit MemoryStream(const TypeRegistry& registry) : ObjectStream(registry) {}
  // A stream that reads `bytes` from the first one.
  explicit MemoryStream(std::vector<uint8_t> bytes, const TypeRegistry& registry)
      : ObjectStream(registry), bytes_(std::move(bytes)) {}

  // Everything written so far (or the bytes given to read).
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  // How many bytes have been read.
  std::size_t Position() const { return position_; }
  std::optional<std::size_t> RemainingBytes() const override { return bytes_.size() - position_; }

 protected:
  Transfer ReadBytes(void* buffer, std::size_t count) override;
  Transfer WriteBytes(const void* buffer, std::size_t count) override;

 private:
  std::vector<uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace korvane
