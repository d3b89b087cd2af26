/*
 * Turns byte transfers into words, texts and typed objects. Reads and writes all pass through
 * StreamRead and StreamWrite, which fold the result of the virtual transfer into the status.
 * ReadObject and WriteObject hand this same stream to the object's loader or Store, so nested
 * fields share one position and one status.
 */
#include "persist/object_stream.h"

#include <cstring>
#include <limits>

namespace korvane {

void ObjectStream::SetError(StreamStatus status, int32_t info) {
  // Passing Ok is ignored too, so a recorded failure cannot be cleared here.
  if (status_ != StreamStatus::Ok || status == StreamStatus::Ok) return;
  status_ = status;
  info_ = info;
}

void ObjectStream::StreamRead(void* buffer, std::size_t count) {
  if (count == 0) return;
  if (Ok()) {
    Transfer done = ReadBytes(buffer, count);
    if (done.error != 0) {
      SetError(StreamStatus::Error, done.error);
    } else if (done.bytes < count) {
      SetError(StreamStatus::ReadError);
    }
  }
  // This also wipes the bytes a short read did deliver: ReadWord with one byte left gives 0, not
  // half a value.
  if (!Ok()) std::memset(buffer, 0, count);
}

void ObjectStream::StreamWrite(const void* buffer, std::size_t count) {
  if (count == 0 || !Ok()) return;
  Transfer done = WriteBytes(buffer, count);
  if (done.error != 0) {
    SetError(StreamStatus::Error, done.error);
  } else if (done.bytes < count) {
    SetError(StreamStatus::WriteError);
  }
}

uint8_t ObjectStream::ReadByte() {
  uint8_t value;
  StreamRead(&value, 1);
  return value;
}

uint16_t ObjectStream::ReadWord() {
  uint8_t bytes[2];
  StreamRead(bytes, 2);
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void ObjectStream::WriteByte(uint8_t value) {
  StreamWrite(&value, 1);
}

void ObjectStream::WriteWord(uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
  StreamWrite(bytes, 2);
}

std::unique_ptr<StreamableObject> ObjectStream::ReadObject() {
  uint16_t id = ReadWord();
  // A failed read gives 0 as well; only the status tells it from a stored missing object.
  if (id == 0) return nullptr;
  const TypeRegistry::Record* record = registry_->Find(id);
  if (record == nullptr) {
    SetError(StreamStatus::GetError, id);
    return nullptr;
  }
  return record->load(*this);
}

void ObjectStream::WriteObject(const StreamableObject* object) {
  if (object == nullptr) {
    WriteWord(0);
    return;
  }
  // Checked before the id is written, so a refused object leaves no stray id word.
  if (!registry_->IsRegistered(*object)) {
    SetError(StreamStatus::PutError, object->TypeId());
    return;
  }
  WriteWord(object->TypeId());
  object->Store(*this);
}

OwnedText ObjectStream::ReadText() {
  uint16_t length = ReadWord();
  if (length == 0) return std::nullopt;
  std::string text(length, '\0');
  StreamRead(text.data(), length);
  if (!Ok()) return std::nullopt;
  return MakeOwnedText(text);
}

void ObjectStream::WriteText(std::optional<std::string_view> text) {
  std::size_t length = text ? text->size() : 0;
  // Checked before the cast below, which would turn 65536 into 0, the mark for no text.
  if (length > std::numeric_limits<uint16_t>::max()) {
    SetError(StreamStatus::WriteError);
    return;
  }
  WriteWord(static_cast<uint16_t>(length));
  if (length != 0) StreamWrite(text->data(), length);
}

}  // namespace korvane
