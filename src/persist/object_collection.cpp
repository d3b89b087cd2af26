#include "persist/object_collection.h"

#include <algorithm>

namespace korvane {

namespace {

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
  items_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<StreamableObject> item = stream.ReadObject();
    // An item during which the stream failed is incomplete; it and the rest are lost.
    if (!stream.Ok()) break;
    if (item == nullptr || !Accepts(*item)) {
      ++rejected_;
      continue;
    }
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
