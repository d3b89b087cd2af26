// Small stored types for the stream tests, of the same shape as the program's: a card with
// three texts (like a directory entry), a box of cards (a plain collection) and a number.
#pragma once

#include <memory>

#include "persist/object_collection.h"
#include "persist/object_stream.h"

namespace korvane::testing {

class Card final : public StreamableObject {
 public:
  static constexpr uint16_t kTypeId = 1000;
  Card() = default;
  explicit Card(std::optional<std::string_view> first,
                std::optional<std::string_view> second = std::nullopt,
                std::optional<std::string_view> third = std::nullopt)
      : first(MakeOwnedText(first)), second(MakeOwnedText(second)), third(MakeOwnedText(third)) {}

  uint16_t TypeId() const override { return kTypeId; }
  void Store(ObjectStream& stream) const override {
    stream.WriteText(first);
    stream.WriteText(second);
    stream.WriteText(third);
  }
  static std::unique_ptr<StreamableObject> Load(ObjectStream& stream) {
    auto card = std::make_unique<Card>();
    card->first = stream.ReadText();
    card->second = stream.ReadText();
    card->third = stream.ReadText();
    return card;
  }

  OwnedText first, second, third;
};

class CardBox final : public Collection<Card> {
 public:
  static constexpr uint16_t kTypeId = 1001;
  CardBox(int16_t limit = 20, int16_t delta = 10) : Collection<Card>(limit, delta) {}

  uint16_t TypeId() const override { return kTypeId; }
  static std::unique_ptr<StreamableObject> Load(ObjectStream& stream) {
    auto box = std::make_unique<CardBox>(0, 0);
    box->LoadFrom(stream);
    return box;
  }
};

class Number final : public StreamableObject {
 public:
  static constexpr uint16_t kTypeId = 1002;
  explicit Number(uint16_t value = 0) : value(value) {}

  uint16_t TypeId() const override { return kTypeId; }
  void Store(ObjectStream& stream) const override { stream.WriteWord(value); }
  static std::unique_ptr<StreamableObject> Load(ObjectStream& stream) {
    return std::make_unique<Number>(stream.ReadWord());
  }

  uint16_t value;
};

// A registry that knows the three types.
inline TypeRegistry TestRegistry() {
  TypeRegistry registry;
  registry.Register<Card>(Card::kTypeId);
  registry.Register<CardBox>(CardBox::kTypeId);
  registry.Register<Number>(Number::kTypeId);
  return registry;
}

}  // namespace korvane::testing
