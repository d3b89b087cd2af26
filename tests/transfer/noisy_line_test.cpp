// Transfers over a line that flips bits, drops and repeats bytes: each ends either with the
// exact file and 0 or with a failure code, never with a wrong file and 0.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_directory.h"
#include "transfer/line_session.h"
#include "transfer/lrzsz.h"
#include "transfer/paketo.h"
#include "transfer/sample_files.h"

namespace korvane {
namespace {

using testing::Bytes;
using testing::LineNoise;
using testing::LineOutcome;
using testing::LineSession;

constexpr int kSeeds = 4;
constexpr size_t kFileSize = 4000;
// Empty polls wait a tenth of the usual time, so the library's time-outs last about a second,
// like those of rx -t 10.
constexpr int32_t kWaitDivisor = 10;

bool IsFailureCode(int16_t r) {
  return r >= PAKETO_ABORT_NOT_SENT && r <= PAKETO_STOPPED;
}

class NoisyLine : public ::testing::TestWithParam<bool> {};  // true: the library sends

TEST_P(NoisyLine, EndsWithTheExactFileOrAFailure) {
  if (!testing::LrzszInstalled()) GTEST_SKIP() << "lrzsz (sx, rx) is not installed";
  bool librarySends = GetParam();
  int successes = 0;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    testing::TempDirectory folder;
    LineNoise noise{.flip = 1.0 / 2500,
                    .drop = 1.0 / 4000,
                    .repeat = 1.0 / 4000,
                    .seed = static_cast<uint32_t>(seed)};
    LineSession session(noise, kWaitDivisor);
    ASSERT_TRUE(session.Ready());
    Bytes content = testing::SampleBytes(kFileSize, static_cast<unsigned>(seed));
    LineOutcome out;
    Bytes received;
    if (librarySends) {
      std::string source = folder.File("source.bin");
      testing::WriteWholeFile(source, content);
      out = session.Send(source, {"rx", "-c", "-t", "10", "in.bin"}, folder.Path());
      received = testing::ReadWholeFile(folder.File("in.bin"));
      received.resize(std::min(received.size(), content.size()));  // rx keeps the padding
    } else {
      testing::WriteWholeFile(folder.File("out.bin"), content);
      std::string target = folder.File("received.bin");
      out = session.Receive(target, {"sx", "out.bin"}, folder.Path());
      received = testing::ReadWholeFile(target);
    }
    EXPECT_GT(session.link().Damage(), 0u);
    // A lost final ACK of rx (the hang-up after rx left) is no wrong file either.
    bool lostFinalAck =
        librarySends && out.hungUp && out.result == PAKETO_TIMED_OUT && out.peerExit == 0;
    if (out.result == 0 || lostFinalAck) {
      EXPECT_EQ(received, content) << "result " << out.result;
      ++successes;
    } else {
      EXPECT_TRUE(IsFailureCode(out.result)) << out.result;
    }
  }
  // The noise leaves some transfers through, so the exact-file check did run.
  EXPECT_GT(successes, 0);
}

// YMODEM batches of two files with sb and rb over the same line: each file that the batch
// reports as received is exact, and a batch that does not end with success ends with a
// failure code. From sb some batches get through; to rb, the 1024-byte blocks under this
// noise seldom do (a block is damaged or its answer lost five times in a row), so there only
// the safety is checked.

class NoisyYmodem : public ::testing::TestWithParam<bool> {};  // true: the library sends

TEST_P(NoisyYmodem, EndsWithExactFilesOrAFailure) {
  if (!testing::LrzszInstalled()) GTEST_SKIP() << "lrzsz (sb, rb) is not installed";
  const bool librarySends = GetParam();
  int successes = 0;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    testing::TempDirectory folder;
    testing::TempDirectory other;
    LineNoise noise{.flip = 1.0 / 2500,
                    .drop = 1.0 / 4000,
                    .repeat = 1.0 / 4000,
                    .seed = static_cast<uint32_t>(seed + 10)};
    LineSession session(noise, kWaitDivisor);
    ASSERT_TRUE(session.Ready());
    const std::string names[] = {"eins.bin", "zwei.bin"};
    Bytes contents[2];
    for (int i = 0; i < 2; ++i) {
      contents[i] = testing::SampleBytes(kFileSize + static_cast<size_t>(i) * 1500,
                                         static_cast<unsigned>(seed * 2 + i));
      testing::WriteWholeFile((librarySends ? other : folder).File(names[i]), contents[i]);
    }
    LineOutcome out;
    if (librarySends) {
      const std::string a = other.File(names[0]);
      const std::string b = other.File(names[1]);
      const char* files[] = {a.c_str(), b.c_str()};
      out = session.SendWith(
          [&](uint8_t port) { return PAKETO_SEND(PAKETO_YMODEM, files, 2, port, nullptr); },
          {"rb", "-t", "10"}, folder.Path());
    } else {
      out = session.ReceiveWith(
          [&](uint8_t port) {
            return PAKETO_RECEIVE(PAKETO_YMODEM, other.Path().c_str(), nullptr,
                                  PAKETO_EXISTING_KEEP_BOTH, port, nullptr);
          },
          {"sb", "-t", "10", names[0], names[1]}, folder.Path(), false);
    }
    EXPECT_GT(session.link().Damage(), 0u);
    const bool lostFinalAck =
        librarySends && out.hungUp && out.result == PAKETO_TIMED_OUT && out.peerExit == 0;
    const testing::TempDirectory& received = librarySends ? folder : other;
    if (out.result == 0 || lostFinalAck) {
      for (int i = 0; i < 2; ++i) EXPECT_EQ(received.ReadFile(names[i]), contents[i]) << names[i];
      ++successes;
    } else {
      EXPECT_TRUE(IsFailureCode(out.result) || out.result == PAKETO_REMOTE_CANCELLED) << out.result;
    }
  }
  if (!librarySends) {
    EXPECT_GT(successes, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Directions, NoisyYmodem, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "LibraryToRb" : "SbToLibrary");
                         });

INSTANTIATE_TEST_SUITE_P(Directions, NoisyLine, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "LibraryToRx" : "SxToLibrary");
                         });

}  // namespace
}  // namespace korvane
