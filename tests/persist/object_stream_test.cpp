/*
 * Pins down the byte form of stored objects and what a load makes of damaged bytes. Objects go out
 * through a MemoryStream, led by a type id that the TypeRegistry maps back to a class on reading;
 * a collection adds count, limit and delta before its items. The first error sticks: later reads
 * give zeros or nothing, later writes add nothing, and the items loaded before it are kept. The
 * last tests cover the registry and the collection on their own, without a stream.
 */
#include "persist/object_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "persist/memory_stream.h"
#include "persist/stream_test_types.h"

namespace korvane {
namespace {

using testing::Card;
using testing::CardBox;
using testing::Number;
using Bytes = std::vector<uint8_t>;

class ObjectStreamTest : public ::testing::Test {
 protected:
  // Each call uses a new stream, so the bytes returned are those of this one object.
  Bytes Stored(const StreamableObject* object) {
    MemoryStream out(registry_);
    out.WriteObject(object);
    EXPECT_TRUE(out.Ok());
    return out.Bytes();
  }

  TypeRegistry registry_ = testing::TestRegistry();
};

// Two cards: "Box"/"123"/none and "A"/none/"S".
const Bytes kTwoCards = {0xE9, 0x03, 0x02, 0x00, 0x14, 0x00, 0x0A, 0x00,  // header
                         0xE8, 0x03, 0x03, 0x00, 'B',  'o',  'x',  0x03, 0x00, '1',
                         '2',  '3',  0x00, 0x00,                                      // card 1
                         0xE8, 0x03, 0x01, 0x00, 'A',  0x00, 0x00, 0x01, 0x00, 'S'};  // card 2

TEST_F(ObjectStreamTest, StoresTheKnownByteForms) {
  CardBox empty;
  // Type id 1001, count 0, limit 20 and delta 10, each as a word with the low byte first.
  EXPECT_EQ(Stored(&empty), (Bytes{0xE9, 0x03, 0x00, 0x00, 0x14, 0x00, 0x0A, 0x00}));

  Card box("Box", "123");
  EXPECT_EQ(Stored(&box), (Bytes{0xE8, 0x03, 0x03, 0x00, 0x42, 0x6F, 0x78, 0x03, 0x00, 0x31, 0x32,
                                 0x33, 0x00, 0x00}));

  CardBox two;
  two.Append(std::make_unique<Card>("Box", "123"));
  two.Append(std::make_unique<Card>("A", std::nullopt, "S"));
  EXPECT_EQ(Stored(&two), kTwoCards);

  // No object is stored as the word 0 in place of a type id, which is why 0 can never be a real
  // id.
  EXPECT_EQ(Stored(nullptr), (Bytes{0x00, 0x00}));
}

TEST_F(ObjectStreamTest, LoadsTheStoredFormBack) {
  MemoryStream in(kTwoCards, registry_);
  auto object = in.ReadObject();
  ASSERT_TRUE(in.Ok());
  auto* box = dynamic_cast<CardBox*>(object.get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Count(), 2);
  EXPECT_EQ(box->Limit(), 20);
  EXPECT_EQ(box->Delta(), 10);
  EXPECT_EQ(box->At(0).first, "Box");
  EXPECT_EQ(box->At(0).second, "123");
  EXPECT_EQ(box->At(0).third, std::nullopt);
  EXPECT_EQ(box->At(1).first, "A");
  EXPECT_EQ(box->At(1).second, std::nullopt);
  EXPECT_EQ(box->At(1).third, "S");
  // The load must end exactly behind the last item, or whatever followed in the stream would be
  // read from the wrong place.
  EXPECT_EQ(in.Position(), kTwoCards.size());
}

TEST_F(ObjectStreamTest, FirstWordZeroIsNoObjectWithoutError) {
  MemoryStream in(Bytes{0x00, 0x00}, registry_);
  EXPECT_EQ(in.ReadObject(), nullptr);
  EXPECT_EQ(in.Status(), StreamStatus::Ok);
}

TEST_F(ObjectStreamTest, LoadedLimitIsKeptRaisedToCountAndCappedAt16380) {
  struct Case {
    int16_t count, limit, delta;
    int16_t loaded_limit;
  } cases[] = {
      {2, 5, 3, 5},          // kept
      {2, 1, 3, 2},          // raised to Count
      {0, -4, 0, 0},         // never below 0
      {1, 20000, 7, 16380},  // lowered to the ceiling
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "count " << c.count << " limit " << c.limit);
    MemoryStream out(registry_);
    // The header is written by hand, so that count and limit can contradict each other.
    out.WriteWord(CardBox::kTypeId);
    out.WriteInt16(c.count);
    out.WriteInt16(c.limit);
    out.WriteInt16(c.delta);
    for (int i = 0; i < c.count; ++i) out.WriteObject(Card("x"));

    MemoryStream in(out.Bytes(), registry_);
    auto object = in.ReadObject();
    ASSERT_TRUE(in.Ok());
    auto& box = dynamic_cast<CardBox&>(*object);
    EXPECT_EQ(box.Count(), c.count);
    EXPECT_EQ(box.Limit(), c.loaded_limit);
    EXPECT_EQ(box.Delta(), c.delta);
  }
}

TEST_F(ObjectStreamTest, ImpossibleCountIsAReadError) {
  // One below and one above the valid range of 0 to 16380.
  for (int16_t count : {int16_t{-1}, int16_t{16381}}) {
    MemoryStream out(registry_);
    out.WriteWord(CardBox::kTypeId);
    out.WriteInt16(count);
    out.WriteInt16(20);
    out.WriteInt16(10);
    MemoryStream in(out.Bytes(), registry_);
    auto object = in.ReadObject();
    EXPECT_EQ(in.Status(), StreamStatus::ReadError) << count;
    // The collection itself still comes back, only empty, so a caller gets an object even with the
    // error set.
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(dynamic_cast<CardBox&>(*object).Count(), 0);
  }
}

// A cut file reads zeros past its end: the cut item is dropped, the whole ones before stay.
TEST_F(ObjectStreamTest, CutFileKeepsTheWholeItemsAndReportsAReadError) {
  struct Case {
    std::ptrdiff_t length;
    int kept;
  } cases[] = {{1, -1}, {5, 0}, {8, 0}, {9, 0}, {15, 0}, {21, 0}, {22, 1}, {29, 1}, {31, 1}};
  // The header takes bytes 0 to 7, card 1 bytes 8 to 21 and card 2 the last ten, 32 in all. A cut
  // to 1 splits the type id, so there is no object. A cut to 21 lacks one byte of card 1 and keeps
  // nothing; 22 keeps card 1; 31 lacks just the final "S" and still drops card 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cut to " << c.length << " bytes");
    MemoryStream in(Bytes(kTwoCards.begin(), kTwoCards.begin() + c.length), registry_);
    auto object = in.ReadObject();
    EXPECT_EQ(in.Status(), StreamStatus::ReadError);
    EXPECT_EQ(in.Info(), 0);
    if (c.kept < 0) {
      EXPECT_EQ(object, nullptr);
      continue;
    }
    auto& box = dynamic_cast<CardBox&>(*object);
    ASSERT_EQ(box.Count(), c.kept);
    if (c.kept > 0) {
      EXPECT_EQ(box.At(0).second, "123");
    }
  }
}

TEST_F(ObjectStreamTest, UnknownTypeIdGivesNoObjectAndStopsTheStream) {
  // The first word is 0x3039, an id nobody registered. Its length is unknown, so the stream cannot
  // skip it and has to stop.
  MemoryStream in(Bytes{0x39, 0x30, 0x01, 0x00, 0x05, 0x00, 'x'}, registry_);
  EXPECT_EQ(in.ReadObject(), nullptr);
  EXPECT_EQ(in.Status(), StreamStatus::GetError);
  EXPECT_EQ(in.Info(), 0x3039);
  // The bytes after it are not read any more.
  EXPECT_EQ(in.ReadWord(), 0);
  EXPECT_EQ(in.ReadText(), std::nullopt);
  EXPECT_EQ(in.ReadObject(), nullptr);
  EXPECT_EQ(in.Status(), StreamStatus::GetError);
}

TEST_F(ObjectStreamTest, UnknownItemInACollectionKeepsTheItemsBeforeIt) {
  // The first 22 bytes are the header and card 1. The header still promises two items, and the
  // second one now begins with the unknown id 0x77.
  Bytes bytes(kTwoCards.begin(), kTwoCards.begin() + 22);
  bytes.insert(bytes.end(), {0x77, 0x00, 0x01, 0x00});
  MemoryStream in(bytes, registry_);
  auto object = in.ReadObject();
  EXPECT_EQ(in.Status(), StreamStatus::GetError);
  EXPECT_EQ(in.Info(), 0x77);
  EXPECT_EQ(dynamic_cast<CardBox&>(*object).Count(), 1);
}

TEST_F(ObjectStreamTest, MissingItemsAreLeftOutAndAForeignOneEndsTheLoad) {
  MemoryStream out(registry_);
  out.WriteWord(CardBox::kTypeId);
  // Four items are announced. The empty one is left out, "kept" is loaded, the Number ends the
  // load with its own id as the error info, and "after" is never reached.
  out.WriteInt16(4);
  out.WriteInt16(4);
  out.WriteInt16(1);
  out.WriteObject(nullptr);
  out.WriteObject(Card("kept"));
  out.WriteObject(Number(7));  // registered, but no card
  out.WriteObject(Card("after"));
  MemoryStream in(out.Bytes(), registry_);
  auto object = in.ReadObject();
  EXPECT_EQ(in.Status(), StreamStatus::GetError);
  EXPECT_EQ(in.Info(), Number::kTypeId);
  auto& box = dynamic_cast<CardBox&>(*object);
  ASSERT_EQ(box.Count(), 1);
  EXPECT_EQ(box.Rejected(), 1);
  EXPECT_EQ(box.At(0).first, "kept");
}

TEST_F(ObjectStreamTest, CollectionsNestedInCollectionsAreRefusedNotFollowed) {
  // 60000 boxes, each holding the next: loading them one inside the other would run out of
  // stack. Each level also claims the most items a collection holds.
  Bytes bytes;
  for (int level = 0; level < 60000; ++level) {
    // Type id 1001, then 0x3FFC, which is 16380, as count and as limit, and a delta of 1.
    bytes.insert(bytes.end(), {0xE9, 0x03, 0xFC, 0x3F, 0xFC, 0x3F, 0x01, 0x00});
  }
  MemoryStream in(bytes, registry_);
  auto object = in.ReadObject();
  EXPECT_EQ(in.Status(), StreamStatus::GetError);
  EXPECT_EQ(in.Info(), CardBox::kTypeId);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(dynamic_cast<CardBox&>(*object).Count(), 0);
  // Eight bytes of header and two of type id: the load stops before it reads the inner header.
  EXPECT_EQ(in.Position(), 10u);  // the outer header and the inner box's type id
}

TEST_F(ObjectStreamTest, ReadsAfterAnErrorFillTheBufferWithZeros) {
  MemoryStream in(Bytes{1, 2, 3}, registry_);
  uint8_t buffer[4];
  // The filling makes zeros written by the read differ from bytes it left alone.
  std::memset(buffer, 0xAA, sizeof buffer);
  in.StreamRead(buffer, 4);  // one byte short: the whole buffer is zeroed
  EXPECT_EQ(in.Status(), StreamStatus::ReadError);
  EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes(4, 0));

  MemoryStream rest(Bytes{1, 2, 3}, registry_);
  // The bytes are there, but after an error they are not handed out and the position does not
  // move.
  rest.SetError(StreamStatus::Error, 5);
  std::memset(buffer, 0xAA, sizeof buffer);
  rest.StreamRead(buffer, 2);
  EXPECT_EQ(Bytes(buffer, buffer + 2), Bytes(2, 0));
  EXPECT_EQ(rest.Position(), 0u);
  // The first error stays.
  rest.SetError(StreamStatus::ReadError);
  EXPECT_EQ(rest.Status(), StreamStatus::Error);
  EXPECT_EQ(rest.Info(), 5);
}

TEST_F(ObjectStreamTest, UnregisteredObjectIsAPutErrorAndStopsTheWrites) {
  TypeRegistry only_cards;
  only_cards.Register<Card>(Card::kTypeId);
  MemoryStream out(only_cards);
  // This word is written before the error and is all that remains in the end, low byte first. Not
  // even the type id of the refused Number gets into the stream.
  out.WriteWord(0x0102);
  out.WriteObject(Number(9));
  EXPECT_EQ(out.Status(), StreamStatus::PutError);
  EXPECT_EQ(out.Info(), Number::kTypeId);
  out.WriteText("more");
  out.WriteObject(Card("x"));
  EXPECT_EQ(out.Bytes(), (Bytes{0x02, 0x01}));
}

TEST_F(ObjectStreamTest, TextsAbsentAndEmptyAreStoredAlikeAndLongOnesRoundTrip) {
  MemoryStream out(registry_);
  out.WriteText(std::nullopt);
  out.WriteText(std::string_view(""));
  // 300 is 0x012C, stored as 2C 01. It needs both bytes of the length word, so swapped or lost
  // bytes would show.
  std::string long_text(300, 'q');
  long_text[299] = static_cast<char>(0xE4);  // 8-bit characters pass as they are
  out.WriteText(long_text);
  out.WriteText(std::string_view("ab\0cd", 5));
  ASSERT_TRUE(out.Ok());
  // The absent and the empty text take two zero bytes each, and the length of the long one
  // follows.
  EXPECT_EQ(Bytes(out.Bytes().begin(), out.Bytes().begin() + 6), (Bytes{0, 0, 0, 0, 0x2C, 0x01}));

  MemoryStream in(out.Bytes(), registry_);
  EXPECT_EQ(in.ReadText(), std::nullopt);
  EXPECT_EQ(in.ReadText(), std::nullopt);
  EXPECT_EQ(in.ReadText(), long_text);
  EXPECT_EQ(in.ReadText(), "ab");  // a text ends at its first zero byte
  EXPECT_TRUE(in.Ok());
}

TEST_F(ObjectStreamTest, TextTooLongForItsLengthWordIsNotStored) {
  MemoryStream out(registry_);
  // One more than the 65535 a length word can hold. Nothing is stored, not even a length, so no
  // wrapped length of 0 can slip in.
  out.WriteText(std::string(65536, 'x'));
  EXPECT_EQ(out.Status(), StreamStatus::WriteError);
  EXPECT_TRUE(out.Bytes().empty());
}

TEST(TypeRegistryTest, EachIdAndEachTypeIsRegisteredOnce) {
  TypeRegistry registry;
  // 0 marks a missing object in a stream, so it is refused as an id.
  EXPECT_FALSE(registry.Register<Card>(0));
  EXPECT_TRUE(registry.Register<Card>(1000));
  EXPECT_TRUE(registry.Register<Card>(1000));     // the same pair again
  EXPECT_FALSE(registry.Register<Number>(1000));  // id taken
  EXPECT_FALSE(registry.Register<Card>(1005));    // type taken
  ASSERT_NE(registry.Find(1000), nullptr);
  // The refused registration has left nothing behind under its id.
  EXPECT_EQ(registry.Find(1005), nullptr);
}

TEST(CollectionTest, GrowsByDeltaAndNeverShrinks) {
  CardBox box(2, 3);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(box.Append(std::make_unique<Card>()));
  // The third item finds the limit of 2 reached, and the delta of 3 raises it to 5.
  EXPECT_EQ(box.Limit(), 5);
  box.Free(0);
  box.FreeAll();
  EXPECT_EQ(box.Count(), 0);
  EXPECT_EQ(box.Limit(), 5);

  CardBox no_delta(1, 0);  // a full collection without Delta still takes one more
  no_delta.Append(std::make_unique<Card>());
  no_delta.Append(std::make_unique<Card>());
  // A delta of 0 must not block the append, so the limit rises by one, from 1 to 2.
  EXPECT_EQ(no_delta.Limit(), 2);
}

TEST(CollectionTest, InsertAndDetachKeepTheOrder) {
  CardBox box;
  box.Append(std::make_unique<Card>("a"));
  box.Append(std::make_unique<Card>("c"));
  EXPECT_TRUE(box.Insert(1, std::make_unique<Card>("b")));
  // With three items, index 4 lies beyond the end and would leave a gap.
  EXPECT_FALSE(box.Insert(4, std::make_unique<Card>()));
  EXPECT_FALSE(box.Append(nullptr));
  ASSERT_EQ(box.Count(), 3);
  EXPECT_EQ(box.At(1).first, "b");
  // Detach hands the item over to the caller, who can still use it, and the items behind it move
  // up by one.
  auto taken = box.Detach(0);
  EXPECT_EQ(taken->first, "a");
  EXPECT_EQ(box.At(0).first, "b");
  EXPECT_EQ(box.Detach(7), nullptr);
}

TEST(CollectionTest, HoldsAtMost16380Items) {
  CardBox box(ObjectCollection::kMaxCount, 10);
  // The box starts with the highest limit, so filling it never makes it grow.
  for (int i = 0; i < ObjectCollection::kMaxCount; ++i) box.Append(std::make_unique<Card>());
  // The delta of 10 would allow another step, but the maximum comes first: the item is refused,
  // and count and limit stay at 16380.
  EXPECT_FALSE(box.Append(std::make_unique<Card>()));
  EXPECT_EQ(box.Count(), ObjectCollection::kMaxCount);
  EXPECT_EQ(box.Limit(), ObjectCollection::kMaxCount);
}

}  // namespace
}  // namespace korvane
