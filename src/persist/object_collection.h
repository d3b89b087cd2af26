// Collections of stored objects: an ordered list that owns its items, with the three header
// numbers of the stored form, Count, Limit (slots allocated) and Delta (slots added when Count
// reaches Limit). Limit and Delta are kept across save and load; a loaded Limit is raised to
// Count and lowered to 16380, the most items a collection holds. Stored form: Count, Limit,
// Delta as signed 16-bit words, then each item as a typed object.
//
// Collection<Item> holds only objects of one type, and a load reads only that type: a missing
// item (word 0) is dropped and counted in Rejected(); any other type id (a collection inside
// the collection among them) stops the load with GetError, as does a stream error. The items
// read whole before that are kept. The slots reserved for a load are never more than the rest
// of the stream could hold, whatever Count claims.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "persist/object_stream.h"
#include "persist/streamable_object.h"

namespace korvane {

class ObjectCollection : public StreamableObject {
 public:
  static constexpr int16_t kMaxCount = 16380;

  int Count() const { return static_cast<int>(items_.size()); }
  int16_t Limit() const { return limit_; }
  int16_t Delta() const { return delta_; }
  // Items of a load that were missing and so were left out.
  int Rejected() const { return rejected_; }

  // Count, Limit, Delta, then the items.
  void Store(ObjectStream& stream) const override;

 protected:
  // A new collection; a negative limit counts as 0, and a limit above kMaxCount as kMaxCount.
  ObjectCollection(int16_t limit, int16_t delta);

  // Reads the header and the items (the load function of a derived type calls it on a new,
  // empty collection). A Count below 0 or above kMaxCount cannot be right: it sets ReadError
  // and reads no items.
  void LoadFrom(ObjectStream& stream);
  // The type id of the items, and how one is read once its type id has been read.
  virtual uint16_t ItemTypeId() const = 0;
  virtual std::unique_ptr<StreamableObject> LoadItem(ObjectStream& stream) const = 0;

  // The item at 0 <= index < Count (std::out_of_range otherwise).
  StreamableObject& ItemAt(int index) const { return *items_.at(static_cast<std::size_t>(index)); }
  // Inserts at 0 <= index <= Count; the items from there on move up. When Count has reached
  // Limit, Limit grows by Delta (by 1 when Delta is below 1). False, and nothing changes, for a
  // null item, a bad index or a full collection (kMaxCount items).
  bool InsertItem(int index, std::unique_ptr<StreamableObject> item);
  // Takes the item out (the items behind it move down); Limit stays. nullptr for a bad index.
  std::unique_ptr<StreamableObject> DetachItem(int index);
  // Frees every item; Limit stays.
  void ClearItems() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<StreamableObject>> items_;
  int16_t limit_;
  int16_t delta_;
  int rejected_ = 0;
};

template <class Item>
class Collection : public ObjectCollection {
 public:
  Item& At(int index) { return static_cast<Item&>(ItemAt(index)); }
  const Item& At(int index) const { return static_cast<const Item&>(ItemAt(index)); }

  // Appends at the end.
  bool Append(std::unique_ptr<Item> item) { return InsertItem(Count(), std::move(item)); }
  bool Insert(int index, std::unique_ptr<Item> item) { return InsertItem(index, std::move(item)); }
  std::unique_ptr<Item> Detach(int index) {
    return std::unique_ptr<Item>(static_cast<Item*>(DetachItem(index).release()));
  }
  // Removes and destroys the item at the index.
  void Free(int index) { DetachItem(index); }
  void FreeAll() { ClearItems(); }

 protected:
  using ObjectCollection::ObjectCollection;
  uint16_t ItemTypeId() const override { return Item::kTypeId; }
  std::unique_ptr<StreamableObject> LoadItem(ObjectStream& stream) const override {
    return Item::Load(stream);
  }
};

}  // namespace korvane
