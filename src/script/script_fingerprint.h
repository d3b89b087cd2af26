// Change detection for the script editor without a copy of the script or a dirty flag: the
// fingerprint of a script's stored form. FingerprintStream is an object stream that stores
// nothing; it counts the bytes written to it and adds them up. The fingerprint packs the byte
// count (low 16 bits) into the high word and the byte sum (modulo 65536) into the low word, so
// two scripts whose stored forms have the same length and byte sum modulo 65536 look alike.
#pragma once

#include <cstdint>

#include "persist/object_stream.h"
#include "script/script.h"

namespace korvane {

class FingerprintStream final : public ObjectStream {
 public:
  explicit FingerprintStream(const TypeRegistry& registry) : ObjectStream(registry) {}

  uint32_t ByteCount() const { return byte_count_; }
  uint16_t ByteSum() const { return byte_sum_; }
  uint32_t Fingerprint() const { return ((byte_count_ & 0xFFFFu) << 16) | byte_sum_; }
  // The stream never moves: its position is 0 and its size what was written.
  uint32_t Position() const { return 0; }
  uint32_t Size() const { return byte_count_; }

 protected:
  // Reading is not offered: it is a stream error.
  Transfer ReadBytes(void* buffer, std::size_t count) override;
  Transfer WriteBytes(const void* buffer, std::size_t count) override;

 private:
  uint32_t byte_count_ = 0;
  uint16_t byte_sum_ = 0;
};

// The fingerprint of exactly the bytes SaveScript writes for the script.
uint32_t ScriptFingerprint(const Script& script);

}  // namespace korvane
