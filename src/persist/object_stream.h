// The object stream: the binary encoding of the program's data files (KORVANE.STM,
// KORVANE.PRM, .SCR). Integers are little-endian; a text is a 16-bit length and its bytes
// (length 0 = no text); a typed object is its 16-bit type id and its fields, a missing object
// the single word 0. The stream keeps a status (stream_status.h): once it is not Ok, reads
// fill their buffers with zeros and writes do nothing, so every later ReadObject gives no
// object and every later ReadText no text. Concrete streams (file, memory, fingerprint)
// supply the byte transfer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "persist/owned_text.h"
#include "persist/stream_status.h"
#include "persist/streamable_object.h"
#include "persist/type_registry.h"

namespace korvane {

class ObjectStream {
 public:
  explicit ObjectStream(const TypeRegistry& registry) : registry_(&registry) {}
  virtual ~ObjectStream() = default;
  ObjectStream(const ObjectStream&) = delete;
  ObjectStream& operator=(const ObjectStream&) = delete;

  StreamStatus Status() const { return status_; }
  int32_t Info() const { return info_; }
  bool Ok() const { return status_ == StreamStatus::Ok; }
  const TypeRegistry& Registry() const { return *registry_; }

  // Reads `count` bytes. On a system error (Error) or too few bytes left (ReadError), and
  // always once the status is not Ok, the whole buffer is filled with zeros.
  void StreamRead(void* buffer, std::size_t count);
  // Writes `count` bytes; a system error sets Error, a short write WriteError. Nothing is
  // written once the status is not Ok.
  void StreamWrite(const void* buffer, std::size_t count);

  uint8_t ReadByte();
  uint16_t ReadWord();
  int16_t ReadInt16() { return static_cast<int16_t>(ReadWord()); }
  void WriteByte(uint8_t value);
  void WriteWord(uint16_t value);
  void WriteInt16(int16_t value) { WriteWord(static_cast<uint16_t>(value)); }

  // A typed object, or nothing for the word 0. An unregistered id sets GetError (info = the
  // id) and gives nothing.
  std::unique_ptr<StreamableObject> ReadObject();
  // Writes the object's type id and fields, or the word 0 for nothing. An object whose type
  // is not registered sets PutError (info = its TypeId) and writes nothing.
  void WriteObject(const StreamableObject* object);
  void WriteObject(const StreamableObject& object) { WriteObject(&object); }

  // A text, or nothing for length 0. The text ends at its first zero byte; a text cut by a
  // read error is dropped, so only whole texts come back.
  OwnedText ReadText();
  // The length word (0 for no text) and the bytes. A text longer than 65535 bytes cannot be
  // stored: it sets WriteError and writes nothing.
  void WriteText(std::optional<std::string_view> text);
  void WriteText(const OwnedText& text) {
    WriteText(text ? std::optional<std::string_view>(*text) : std::nullopt);
  }
  void WriteText(std::nullopt_t) { WriteText(std::optional<std::string_view>()); }
  void WriteText(std::string_view text) { WriteText(std::optional<std::string_view>(text)); }
  void WriteText(const std::string& text) { WriteText(std::optional<std::string_view>(text)); }
  void WriteText(const char* text) {
    WriteText(text ? std::optional<std::string_view>(text) : std::nullopt);
  }

  // Records a failure. Only the first one counts: a status that is not Ok stays as it is.
  void SetError(StreamStatus status, int32_t info = 0);

  // How many bytes are left to read, when the stream knows; nothing when it does not.
  virtual std::optional<std::size_t> RemainingBytes() const { return std::nullopt; }

 protected:
  // Result of a byte transfer: how many bytes moved, and the system error (errno) if any.
  struct Transfer {
    std::size_t bytes = 0;
    int error = 0;
  };
  virtual Transfer ReadBytes(void* buffer, std::size_t count) = 0;
  virtual Transfer WriteBytes(const void* buffer, std::size_t count) = 0;

 private:
  const TypeRegistry* registry_;
  StreamStatus status_ = StreamStatus::Ok;
  int32_t info_ = 0;
};

}  // namespace korvane
