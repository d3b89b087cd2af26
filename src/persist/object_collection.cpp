#include "persist/object_collection.h"

#include <algorithm>
#include <optional>

namespace korvane {

namespace {

// The smallest stored item: a missing one, the word 0.
constexpr std::size_t kSmallestItemBytes = 2;

int16_t ClampLimit(int value) {
  return static_cast<int16_t>(std::clamp(value, 0, static_cast<int>(ObjectCollection::kMaxCount)));
}

}  // namespace

ObjectCollection::ObjectCollection(int16_t limit, int16_t delta)
    : limit_(ClampLimit(limit)), delta_(delta) {}

void ObjectCollection::Store(ObjectStream& stream) const {
  stream.WriteInt16(static_cast<int16_t>(Count()));
  stream.WriteInt16(limit_);
  stream.WriteInt16(delta_);
  for (const auto& item : items_) stream.WriteObject(item.get());
}

void ObjectCollection::LoadFrom(ObjectStream& stream) {
  int16_t count = stream.ReadInt16();
  int16_t limit = stream.ReadInt16();
  delta_ = stream.ReadInt16();
  if (count < 0 || count > kMaxCount) {
    stream.SetError(StreamStatus::ReadError);
    limit_ = ClampLimit(limit);
    return;
  }
  limit_ = ClampLimit(std::max(limit, count));
  // Every item takes at least its type id word: a count the rest of the stream cannot hold
  // reserves no more than it could.
  std::size_t slots = static_cast<std::size_t>(count);
  if (std::optional<std::size_t> left = stream.RemainingBytes()) {
    slots = std::min(slots, *left / kSmallestItemBytes);
  }
  items_.reserve(slots);
  for (int i = 0; i < count; ++i) {
    const uint16_t id = stream.ReadWord();
    if (!stream.Ok()) break;
    if (id == 0) {
      ++rejected_;
      continue;
    }
    // Only this collection's own items are read here; anything else (a collection among them,
    // which would nest loads without end) ends the load.
    if (id != ItemTypeId()) {
      stream.SetError(StreamStatus::GetError, id);
      break;
    }
    std::unique_ptr<StreamableObject> item = LoadItem(stream);
    // An item during which the stream failed is incomplete; it and the rest are lost.
    if (!stream.Ok()) break;
    items_.push_back(std::move(item));
  }
}

bool ObjectCollection::InsertItem(int index, std::unique_ptr<StreamableObject> item) {
  if (item == nullptr || index < 0 || index > Count() || Count() >= kMaxCount) return false;
  if (Count() >= limit_) {
    limit_ = ClampLimit(limit_ + std::max<int>(delta_, 1));
  }
  items_.insert(items_.begin() + index, std::move(item));
  return true;
}

std::unique_ptr<StreamableObject> ObjectCollection::DetachItem(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  std::unique_ptr<StreamableObject> item = std::move(items_[static_cast<std::size_t>(index)]);
  items_.erase(items_.begin() + index);
  return item;
}

}  // namespace korvane
