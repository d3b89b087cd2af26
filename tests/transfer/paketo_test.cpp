// The library's entry points: what happens before any byte moves, and the arguments.
#include "transfer/paketo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_directory.h"
#include "transfer/fake_port.h"
#include "transfer/progress_log.h"
#include "transfer/sample_files.h"
#include "transfer/xmodem_peers.h"

namespace korvane {
namespace {

using testing::AttachedFakePort;
using testing::Bytes;
using testing::ProgressLog;

TEST(Transfer, FileErrorsReturnBeforeAnyByteMoves) {
  testing::TempDirectory folder;
  std::filesystem::create_directory(folder.File("sub"));
  // A FIFO without a writer would hold an open for reading forever.
  ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0600), 0);
  // send 1 reads the named file and send 0 creates it, so the same folder "sub" gives 103 as a
  // source and 5 as a target.
  struct Case {
    std::string name;
    uint8_t send;
    int16_t result;
  };
  for (const Case& c :
       {Case{folder.File("missing.bin"), 1, 103}, Case{folder.File("sub"), 1, 103},
        Case{folder.File("fifo"), 1, 103}, Case{"/dev/zero", 1, 103},
        Case{folder.File("nodir/in.bin"), 0, 3}, Case{folder.File("sub"), 0, 5}, Case{"", 0, 3}}) {
    AttachedFakePort fake;
    fake.port().Queue(0x43);  // a peer ready to go
    // The log is static and shared by all cases; without the reset, values from an earlier case
    // could fail the check below.
    ProgressLog::Reset();
    EXPECT_EQ(TRANSFER(c.name.c_str(), fake.id(), c.send, 0, ProgressLog::Callback), c.result)
        << c.name << " send " << int(c.send);
    // Nothing was written to the port, although the queued byte was there to be answered.
    EXPECT_TRUE(fake.port().Chunks().empty());
    EXPECT_TRUE(ProgressLog::values().empty());
  }
}

TEST(Transfer, AccessDeniedOnCreate) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  testing::TempDirectory folder;
  // Read and search permission remain, so the path still resolves and only the creation of in.bin
  // is refused.
  std::filesystem::permissions(
      folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  AttachedFakePort fake;
  EXPECT_EQ(TRANSFER(folder.File("in.bin").c_str(), fake.id(), 0, 0, nullptr), 5);
  // The EXPECT above does not leave the test on a mismatch, so the owner gets write permission
  // back either way before the folder is destroyed.
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
}

// The queued byte stands for a waiting peer, yet the call must return before it creates the target
// or writes to the port.
TEST(Transfer, ReservedOtherThanZeroIsRefusedUntouched) {
  testing::TempDirectory folder;
  AttachedFakePort fake;
  fake.port().Queue(0x43);
  std::string target = folder.File("in.bin");
  EXPECT_EQ(TRANSFER(target.c_str(), fake.id(), 0, 1, nullptr), PAKETO_RESERVED_REJECTED);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_TRUE(fake.port().Chunks().empty());
}

TEST(Transfer, NullCallbackRunsToTheEnd) {
  testing::TempDirectory folder;
  AttachedFakePort fake;
  testing::ReceiverPeer peer(fake.port(), true);
  peer.Start();
  std::string name = folder.File("out.bin");
  Bytes content = testing::SampleBytes(1000);
  testing::WriteWholeFile(name, content);
  ASSERT_EQ(TRANSFER(name.c_str(), fake.id(), 1, 0, nullptr), 0);
  // 1000 bytes fill seven blocks of 128 and 104 bytes of an eighth, so the peer holds 8 * 128 =
  // 1024 bytes, the last 24 of them 0x1A padding.
  content.resize(1024, 0x1A);
  EXPECT_EQ(peer.Data(), content);
}

TEST(Transfer, EveryCallClosesItsFile) {
  // Many failing and succeeding calls leave no descriptor behind.
  testing::TempDirectory folder;
  // The iterator's own descriptor on /proc/self/fd is listed too, but it adds one to both counts
  // and cancels out.
  auto openDescriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  long before = openDescriptors();
  // Nothing is queued on the port, so each receive ends with 258. The fake port goes out of scope
  // in each round, before the final count, and one descriptor left per call would raise that count
  // by 20.
  for (int i = 0; i < 20; ++i) {
    AttachedFakePort fake;
    EXPECT_EQ(TRANSFER(folder.File("in.bin").c_str(), fake.id(), 0, 0, nullptr), 258);
  }
  EXPECT_EQ(openDescriptors(), before);
}

TEST(Wep, ReturnsOne) {
  EXPECT_EQ(WEP(0), 1);
}

}  // namespace
}  // namespace korvane
