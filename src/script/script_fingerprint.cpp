/*
 * Sends a script through the same WriteObject call and types as SaveScript, but only counts and
 * sums the bytes.
 */
#include "script/script_fingerprint.h"

#include <cerrno>

#include "script/script_file.h"

namespace korvane {

ObjectStream::Transfer FingerprintStream::ReadBytes(void*, std::size_t) {
  return {0, EBADF};
}

ObjectStream::Transfer FingerprintStream::WriteBytes(const void* buffer, std::size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  byte_count_ += static_cast<uint32_t>(count);
  // The sum wraps at 16 bits: 65530 plus a byte of 10 gives 4.
  for (std::size_t i = 0; i < count; ++i) byte_sum_ = static_cast<uint16_t>(byte_sum_ + bytes[i]);
  return {count, 0};
}

uint32_t ScriptFingerprint(const Script& script) {
  FingerprintStream stream(ScriptFileTypes());
  stream.WriteObject(script);
  return stream.Fingerprint();
}

}  // namespace korvane
