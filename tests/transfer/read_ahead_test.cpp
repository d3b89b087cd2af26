// The sender's read-ahead against plain reads of the same file.
#include "transfer/read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_directory.h"
#include "transfer/sample_files.h"

namespace korvane {
namespace {

using testing::Bytes;

class ReadAheadTest : public ::testing::Test {
 protected:
  int Open(const Bytes& content) {
    testing::WriteWholeFile(name, content);
    fd = ::open(name.c_str(), O_RDONLY);
    return fd;
  }
  void TearDown() override {
    if (fd >= 0) ::close(fd);
  }
  testing::TempDirectory folder;
  std::string name = folder.File("source.bin");
  int fd = -1;
};

TEST_F(ReadAheadTest, HandsOutTheFileInBlocksAndEndsWhereItEnds) {
  // Sizes around a block and around the read-ahead's piece, where a cut could go wrong.
  for (size_t size : {size_t{0}, size_t{1}, size_t{128}, size_t{200}, ReadAhead::kChunk,
                      ReadAhead::kChunk + 1, 2 * ReadAhead::kChunk + 77}) {
    SCOPED_TRACE(size);
    const Bytes content = testing::SampleBytes(size, static_cast<unsigned>(size));
    ReadAhead source(Open(content));
    Bytes got;
    uint8_t block[128];
    for (;;) {
      IoTransfer read = source.Read(block, sizeof block);
      ASSERT_EQ(read.error, 0);
      got.insert(got.end(), block, block + read.bytes);
      if (read.bytes < sizeof block) break;
    }
    EXPECT_EQ(got, content);
    ::close(fd);
    fd = -1;
  }
}

TEST_F(ReadAheadTest, AfterTheEndTheFileIsReadAgain) {
  ReadAhead source(Open(testing::SampleBytes(100)));
  uint8_t block[128];
  EXPECT_EQ(source.Read(block, sizeof block).bytes, 100u);
  // Bytes added to the file later are found by the next read, as a plain read finds them.
  const int writer = ::open(name.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  const uint8_t more[3] = {7, 8, 9};
  ASSERT_EQ(::write(writer, more, sizeof more), 3);
  ::close(writer);
  IoTransfer read = source.Read(block, sizeof block);
  ASSERT_EQ(read.bytes, 3u);
  EXPECT_EQ(block[2], 9);
}

TEST_F(ReadAheadTest, AFailedReadIsReported) {
  // A folder opens but cannot be read.
  fd = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ReadAhead source(fd);
  uint8_t block[128];
  IoTransfer read = source.Read(block, sizeof block);
  EXPECT_EQ(read.bytes, 0u);
  EXPECT_NE(read.error, 0);
}

}  // namespace
}  // namespace korvane
