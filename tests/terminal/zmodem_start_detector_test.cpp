// The ZMODEM sender's start in the received stream, whole or split over reads.
#include "terminal/zmodem_start_detector.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

TEST(ZmodemStartDetector, FindsTheStartInAnyCutOfTheStream) {
  struct Case {
    std::string stream;
    bool found;
    size_t end;  // offset after the start
  };
  // In the first case "rz\r" takes 3 bytes and the start 6, so the end is 9. A third star in front
  // only shifts the end to 7. In the last case 5 bytes of a broken-off start come before a whole
  // one, giving 11.
  const Case cases[] = {
      {std::string("rz\r**\x18"
                   "B00000000000000\r\x8a\x11"),
       true, 9},
      {std::string("***\x18"
                   "B00"),
       true, 7},
      {std::string("*\x18"
                   "B00"),
       false, 0},
      {std::string("**B00"), false, 0},
      {std::string("**\x18"
                   "B01"),
       false, 0},  // a receiver's ZRINIT, no sender
      {std::string("**\x18"
                   "A00"),
       false, 0},
      {std::string("**\x18"
                   "B0**\x18"
                   "B00"),
       true, 11},
  };
  for (const Case& c : cases) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.stream.data());
    // Whole, and cut in two at every place.
    for (size_t cut = 0; cut <= c.stream.size(); ++cut) {
      SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(c.stream) << " cut " << cut);
      ZmodemStartDetector detector;
      size_t end = 0;
      // A cut at 0 makes this an empty read, which must find nothing and leave the detector as it
      // was.
      bool found = detector.Take(bytes, cut, &end);
      size_t offset = 0;
      if (!found) {
        found = detector.Take(bytes + cut, c.stream.size() - cut, &end);
        // The end counts from the buffer of its own call: with the first stream cut at 5, the
        // second call gives 4, and 5 + 4 = 9.
        offset = cut;
      }
      EXPECT_EQ(found, c.found);
      if (found) EXPECT_EQ(offset + end, c.end);
    }
  }
}

TEST(ZmodemStartDetector, LooksForTheNextStartAfterOneAndAfterAReset) {
  // The literal is split because B is a hex digit and would otherwise be read as part of the \x18
  // escape.
  const std::string start(
      "**\x18"
      "B00");
  const auto* bytes = reinterpret_cast<const uint8_t*>(start.data());
  ZmodemStartDetector detector;
  EXPECT_TRUE(detector.Take(bytes, start.size()));
  EXPECT_TRUE(detector.Take(bytes, start.size()));
  EXPECT_FALSE(detector.Take(bytes, 3));
  // Without the reset, the three bytes already taken would join the rest into a whole start.
  detector.Reset();
  EXPECT_FALSE(detector.Take(bytes + 3, start.size() - 3));
}

}  // namespace
}  // namespace korvane
