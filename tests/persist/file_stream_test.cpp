/*
 * Checks that a save through FileStream replaces a file completely or not at all, and that opening
 * and reading report their errors. A stream in Create mode commits when it is closed or destroyed
 * without an error; after a failed write or during an exception the old file stays. The folder's
 * listing is compared as well, so that a leftover helper file would show.
 */
#include "persist/file_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "persist/stream_test_types.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::Card;
using testing::CardBox;
using testing::Number;
using Bytes = std::vector<uint8_t>;

// Words are stored low byte first. E8 03 is type id 1000, then come length 3 with "Box", length 3
// with "123", and length 0 for the absent third text.
const Bytes kBoxCard = {0xE8, 0x03, 0x03, 0x00, 0x42, 0x6F, 0x78,
                        0x03, 0x00, 0x31, 0x32, 0x33, 0x00, 0x00};
// An empty collection: type id 1001, count 0, limit 20 and delta 10. It differs from kBoxCard, so
// a test can tell which save the file holds.
const Bytes kOldFile = {0xE9, 0x03, 0x00, 0x00, 0x14, 0x00, 0x0A, 0x00};

class FileStreamTest : public ::testing::Test {
 protected:
  TypeRegistry registry_ = testing::TestRegistry();
  testing::TempDirectory dir_;
  const Card box_card_{"Box", "123"};
};

TEST_F(FileStreamTest, SaveWritesExactlyTheStoredBytesAndNothingElse) {
  {
    FileStream out(dir_.File("KORVANE.STM"), StreamMode::Create, registry_);
    ASSERT_TRUE(out.IsOpen());
    out.WriteObject(box_card_);
    out.Close();
    EXPECT_TRUE(out.Ok());
  }
  EXPECT_EQ(dir_.ReadFile("KORVANE.STM"), kBoxCard);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"KORVANE.STM"});

  FileStream in(dir_.File("KORVANE.STM"), StreamMode::Open, registry_);
  auto object = in.ReadObject();
  in.Close();
  EXPECT_TRUE(in.Ok());
  auto& card = dynamic_cast<Card&>(*object);
  EXPECT_EQ(card.first, "Box");
  EXPECT_EQ(card.second, "123");
  EXPECT_EQ(card.third, std::nullopt);
}

TEST_F(FileStreamTest, GoodSaveReplacesTheOldFileKeepingItsPermissions) {
  dir_.WriteFile("A.SCR", kOldFile);
  // An unusual mode, so that a replacement with default permissions would be noticed.
  ASSERT_EQ(chmod(dir_.File("A.SCR").c_str(), 0640), 0);
  {
    FileStream out(dir_.File("A.SCR"), StreamMode::Create, registry_);
    out.WriteObject(box_card_);
  }  // closing by destruction commits as well
  EXPECT_EQ(dir_.ReadFile("A.SCR"), kBoxCard);
  struct stat info;
  ASSERT_EQ(stat(dir_.File("A.SCR").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FileStreamTest, FailedSaveLeavesTheOldFile) {
  dir_.WriteFile("KORVANE.STM", kOldFile);
  TypeRegistry only_numbers;
  only_numbers.Register<Number>(Number::kTypeId);
  {
    FileStream out(dir_.File("KORVANE.STM"), StreamMode::Create, only_numbers);
    // This object is written without error, so the failure comes when the save is already under
    // way.
    out.WriteObject(Number(3));
    out.WriteObject(box_card_);  // not registered there: PutError
    out.Close();
    EXPECT_EQ(out.Status(), StreamStatus::PutError);
  }
  EXPECT_EQ(dir_.ReadFile("KORVANE.STM"), kOldFile);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"KORVANE.STM"});
}

TEST_F(FileStreamTest, SaveAbandonedByAnExceptionLeavesTheOldFile) {
  dir_.WriteFile("KORVANE.STM", kOldFile);
  try {
    FileStream out(dir_.File("KORVANE.STM"), StreamMode::Create, registry_);
    out.WriteObject(box_card_);
    // The stream is destroyed while the exception unwinds. That must not commit, unlike the
    // ordinary destruction in the test before.
    throw std::runtime_error("interrupted");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(dir_.ReadFile("KORVANE.STM"), kOldFile);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"KORVANE.STM"});
}

TEST_F(FileStreamTest, FileThatCannotBeCreatedIsAnInitErrorAndGetsNoBytes) {
  FileStream out(dir_.File("missing/KORVANE.STM"), StreamMode::Create, registry_);
  EXPECT_FALSE(out.IsOpen());
  EXPECT_EQ(out.Status(), StreamStatus::InitError);
  EXPECT_EQ(out.Info(), ENOENT);
  out.WriteObject(box_card_);
  out.Close();
  EXPECT_TRUE(dir_.Names().empty());

  // A folder already has the name, so no file can take its place.
  ASSERT_EQ(mkdir(dir_.File("folder").c_str(), 0755), 0);
  FileStream onto_folder(dir_.File("folder"), StreamMode::Create, registry_);
  EXPECT_EQ(onto_folder.Status(), StreamStatus::InitError);
}

TEST_F(FileStreamTest, MissingFileIsAnInitErrorAndReadsNoObject) {
  FileStream in(dir_.File("NONE.SCR"), StreamMode::Open, registry_);
  EXPECT_FALSE(in.IsOpen());
  EXPECT_EQ(in.Status(), StreamStatus::InitError);
  EXPECT_EQ(in.Info(), ENOENT);
  EXPECT_EQ(in.ReadObject(), nullptr);
  in.Close();
}

TEST_F(FileStreamTest, CutFileIsAReadError) {
  // Ten bytes hold the type id, the whole first text (7 bytes so far), the second length and just
  // one of its three characters.
  dir_.WriteFile("CUT.STM", Bytes(kBoxCard.begin(), kBoxCard.begin() + 10));
  FileStream in(dir_.File("CUT.STM"), StreamMode::Open, registry_);
  auto object = in.ReadObject();
  EXPECT_EQ(in.Status(), StreamStatus::ReadError);
  auto& card = dynamic_cast<Card&>(*object);
  EXPECT_EQ(card.first, "Box");
  EXPECT_EQ(card.second, std::nullopt);  // cut inside: dropped, not half kept
}

}  // namespace
}  // namespace korvane
